#include "orccentrocustohandle.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "sqlcomando.h"

namespace orccentrocusto {

// The budget of one cost centre: nothing is kept yet.
void Realiza(int /*centroCusto*/, const TKxDecimal& /*valor*/, const QDate& /*data*/) {}
void Estorna(int /*centroCusto*/, const TKxDecimal& /*valor*/, const QDate& /*data*/) {}

}  // namespace orccentrocusto

void TOrcCentroCustoHandle::AtualizaOrcamento(qint64 titulo, bool realiza, const TKxDecimal& valorPago,
                                              const TKxDecimal& valorParcela, const QDate& dataPagamento)
{
    Q_UNUSED(valorPago);
    Q_UNUSED(valorParcela);
    std::unique_ptr<TKxDataSet> rateio =
        TSqlComando{QStringLiteral("SELECT FK_CENTROCUSTO, VALORRATEIO FROM FINCPAGAPROPRATEIO WHERE FK_CPAG = :CPAG"),
                    {{QStringLiteral("CPAG"), titulo}}}
            .CriaQuery();
    rateio->Open();
    for (rateio->First(); !rateio->Eof(); rateio->Next()) {
        const int centro = rateio->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->AsInteger();
        const TKxDecimal valor = rateio->FieldByName(QStringLiteral("VALORRATEIO"))->AsBCD();
        if (realiza)
            orccentrocusto::Realiza(centro, valor, dataPagamento);
        else
            orccentrocusto::Estorna(centro, valor, dataPagamento);
    }
}
