#pragma once

#include "kxprint.h"
#include "kxvalues.h"
#include "royaltieshandle.h"

#include <QDate>
#include <QVector>

// "RELATÓRIO  DIREITOS AUTORAIS": the royalties of a period per licensor and
// product, landscape, with a dollar column at the rate typed, a page break and
// totals at each licensor.
class TRelatorioRoyaltiesHandle final : public TKxPrint {
public:
    TRelatorioRoyaltiesHandle();
    ~TRelatorioRoyaltiesHandle() override;

    QDate DataInicio;
    QDate DataFim;
    qint64 Licenciador = 0;  // 0: every licensor
    TKxDecimal Dolar;
    int Empresa = 0;
    QString NomeEmpresa;
    QDate Hoje;

    int Paginas() const { return m_pagina; }

protected:
    void PrintReport() override;

private:
    void ImprimeCabecalho(const TRoyaltiesHandle::TRoyalty* linha);
    void ImprimeTotais();
    // Whether a new page began (the previous licensor's totals printed first when it changed).
    bool QuebraPagina(int linhas, bool mudouLicenciador, const TRoyaltiesHandle::TRoyalty* linha);

    int m_pagina = 0;
    int m_linha = 0;
    TKxDecimal m_somas[7];
};
