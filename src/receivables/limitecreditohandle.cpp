#include "limitecreditohandle.h"

#include "clientefacade.h"
#include "config.h"
#include "crecfacade.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxrounding.h"
#include "runtimesession.h"
#include "session.h"

#include <memory>

namespace limitecredito {

TKxDecimal Valor(const TSqlComando& comando, const char* coluna)
{
    std::unique_ptr<TKxDataSet> query = comando.CriaQuery();
    query->Open();
    if (query->IsEmpty())
        return TKxDecimal();
    TKxField* campo = query->FieldByName(QString::fromLatin1(coluna));
    return campo->IsNull() ? TKxDecimal() : campo->AsBCD();
}

QString Formata(const TKxDecimal& valor)
{
    return KxFormatDecimal(RoundByMask(QStringLiteral("#,##0.00"), valor));
}

}  // namespace limitecredito

TSqlComando TLimiteCreditoHandle::SqlChequesRetidos(int empresa, qint64 cliente)
{
    return {QStringLiteral("SELECT SUM(CH.VALOR) AS TOTAL FROM FINCHEQUETERCEIRO CH "
                           "WHERE CH.FK_CHEQUETERCEIROSTATUS IN (1, 2, 5) AND EXISTS (SELECT 1 "
                           "FROM FINCRECCHEQUETERCEIROLINK CL "
                           "INNER JOIN FINCRECDOCBAIXALINK BL ON BL.FK_CRECDOCBAIXA = CL.FK_CRECDOCBAIXA "
                           "INNER JOIN FINCREC CR ON CR.PK_CREC = BL.FK_CREC "
                           "WHERE CL.FK_CHEQUETERCEIRO = CH.PK_CHEQUETERCEIRO AND CR.FK_CLIFOR = :CLIENTE "
                           "AND CR.FK_EMPRESAS = :EMPRESA)"),
            {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("CLIENTE"), cliente}}};
}

void TLimiteCreditoHandle::VerificaLimiteCredito(int empresa, qint64 cliente, const TKxDecimal& totalVenda)
{
    using limitecredito::Formata;
    using limitecredito::Valor;
    const TKxDecimal limite = Valor(TClienteFacade::SqlDadosCredito(cliente), "LIMITECREDITO");
    const TSqlComando credito = TCRecFacade::SqlCreditoCliente(empresa, cliente);
    TKxDecimal disponivel = Valor(credito, "CREDITODISPONIVEL");
    const TKxDecimal utilizado = Valor(credito, "CREDITOUTILIZADO");

    if (RunTimeSession()->GetSession()->GetConfig()->GetValue(QStringLiteral("LimiteCreditoChqTerc")).toString().trimmed() ==
        QLatin1String("1")) {
        const TKxDecimal cheques = Valor(SqlChequesRetidos(empresa, cliente), "TOTAL");
        if (cheques > TKxDecimal())
            disponivel = disponivel - cheques;
    }
    if (disponivel >= totalVenda)
        return;

    const QString quebra = QStringLiteral("\n\r\n\r");
    throw EKxError(QStringLiteral("-Valor da Venda mais os títulos em aberto superam o valor do limite de crédito do "
                                  "cliente.: ") +
                   QString::number(cliente) + quebra + QStringLiteral("Limite de Crédito: ") + Formata(limite) + quebra +
                   QStringLiteral("Crédito Utilizado: ") + Formata(utilizado) + quebra + QStringLiteral("Disponível: ") +
                   Formata(disponivel) + quebra + QStringLiteral("Total da Venda: ") + Formata(totalVenda));
}
