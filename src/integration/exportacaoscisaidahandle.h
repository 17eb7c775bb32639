#pragma once

#include "exportacaosci.h"

// The outgoing goods notes of a period ("Mov. de Saída"): one line of 251
// fields and the cost-centre block per note and combination of ICMS rate,
// CFOP, PIS and COFINS situations and tax origin.
class TExportacaoSCISaidaHandle final : public TExportacaoSCIHandle {
public:
    void GeraArquivo(const QString& caminho, const QDate& inicio, const QDate& fim);

protected:
    QString MontaLinha() override;
};

// The incoming purchase notes of a period ("Mov. de Entrada"): 236 fields and
// the cost-centre block per line.
class TExportacaoSCIEntradaHandle final : public TExportacaoSCIHandle {
public:
    void GeraArquivo(const QString& caminho, const QDate& inicio, const QDate& fim);
    // Whether the note's carrier is the company's own.
    static bool TransportadoraPropria(qint64 nota);

protected:
    QString MontaLinha() override;
};
