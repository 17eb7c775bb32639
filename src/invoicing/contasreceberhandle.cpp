#include "contasreceberhandle.h"

#include "colunastitulo.h"

#include "empresa.h"
#include "fincrec.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxrounding.h"
#include "prefcomercial.h"
#include "runtimesession.h"

TEntidadeCustom::Ptr<TfinCRec>
TContasReceberHandle::GeraTitulo(const QString& numDocto, int empresaOrigem, const QDate& vencimento,
                                 const TKxDecimal& valor, int empresa, int cliFor, const QString& indice,
                                 const QDate& emissao, const QString& descricao, int tipoDoc, int origemDoc,
                                 qint64 origemDocId, const QDate& previsao, const QDate& liquidacao, int contaCorrente,
                                 const TKxDecimal& desconto, const QString& doctoInterno)
{
    TPrefComercial* pref = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
    const int fator = pref->GetFieldAsInteger(TPrefComercial::FatorCompetencia);
    const QDate referencia = fator != 0 ? emissao.addMonths(fator) : emissao;

    TEntidadeCustom::Ptr<TfinCRec> titulo = TEntidadeCustom::Create<TfinCRec>();
    titulo->SetInterativo(false);
    titulo->SetUsaInstrucaoCobranca(true);
    titulo->Load(-1);
    titulo->Insert();
    TKxDataSet* ds = titulo->DataSet();
    PreencheColunasTitulo(ds, {empresaOrigem, empresa, cliFor, indice, tipoDoc, emissao, descricao, origemDoc,
                               origemDocId, numDocto, vencimento});
    ds->FieldByName(QStringLiteral("VALORPARCELA"))->SetAsBCD(RoundByMask(QStringLiteral("0,.00"), valor));
    ds->FieldByName(QStringLiteral("MESREF"))->SetAsString(referencia.toString(QStringLiteral("MM")));
    ds->FieldByName(QStringLiteral("ANOREF"))->SetAsString(referencia.toString(QStringLiteral("yyyy")));
    ds->FieldByName(QStringLiteral("DOCTOINTERNO"))->SetAsString(doctoInterno);
    if (previsao.isValid())
        ds->FieldByName(QStringLiteral("DTPREVISAOREC"))->SetAsDate(previsao);
    if (liquidacao.isValid())
        ds->FieldByName(QStringLiteral("DTLIQUIDACAO"))->SetAsDate(liquidacao);
    else
        ds->FieldByName(QStringLiteral("DTLIQUIDACAO"))->Clear();
    if (contaCorrente > 0)
        ds->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->SetAsInteger(contaCorrente);
    ds->FieldByName(QStringLiteral("VALORDESCONTO"))->SetAsBCD(desconto);

    if (!titulo->ValidateRecord())
        throw EKxError(QString::fromUtf8("-Erro na geração de lançamentos em Contas a Receber: ") + titulo->ErrorText());
    return titulo;
}
