#pragma once

#include "exportacaoscihandle.h"

// The outgoing goods notes of a period ("Mov. de Saída"): one line of 251
// fields and the cost-centre block per note and combination of ICMS rate,
// CFOP, PIS and COFINS situations and tax origin.
class TExportacaoSCISaidaHandle final : public TExportacaoSCIHandle {
public:
    void GeraArquivo(const QString& caminho, const QDate& inicio, const QDate& fim);

protected:
    QString MontaLinha() override;
};
