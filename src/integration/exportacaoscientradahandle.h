#pragma once

#include "exportacaoscihandle.h"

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
