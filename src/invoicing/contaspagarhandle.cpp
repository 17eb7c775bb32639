#include "contaspagarhandle.h"

#include "colunastitulo.h"
#include "contaspagardao.h"

#include "fincpag.h"
#include "finpreferencia.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxrounding.h"

namespace contaspagarhandle {

void Valida(TfinCPag* titulo)
{
    if (!titulo->ValidateRecord())
        throw EKxError(QString::fromUtf8("-Erro na geração de lançamentos em Contas a Pagar: ") + titulo->ErrorText());
}

} // namespace contaspagarhandle

TEntidadeCustom::Ptr<TfinCPag>
TContasPagarHandle::GeraTitulo(const QString& numDocto, int empresaOrigem, const QDate& vencimento,
                               const TKxDecimal& valor, int empresa, int cliFor, const QString& indice,
                               const QDate& emissao, const QDate& entrada, const QString& descricao, int tipoDoc,
                               int origemDoc, qint64 origemDocId, const QDate& previsao, int contaCorrente,
                               const TKxDecimal& desconto)
{
    TEntidadeCustom::Ptr<TfinCPag> titulo = TEntidadeCustom::Create<TfinCPag>();
    titulo->SetConfirmaRetroativo(false);
    titulo->Load(-1);
    titulo->Insert();
    TKxDataSet* ds = titulo->DataSet();
    PreencheColunasTitulo(ds, {empresaOrigem, empresa, cliFor, indice, tipoDoc, emissao, descricao, origemDoc,
                               origemDocId, numDocto, vencimento});
    ds->FieldByName(QStringLiteral("VALORPARCELA"))->SetAsBCD(RoundValue(valor));
    ds->FieldByName(QStringLiteral("MESREF"))->SetAsString(emissao.toString(QStringLiteral("MM")));
    ds->FieldByName(QStringLiteral("ANOREF"))->SetAsString(emissao.toString(QStringLiteral("yyyy")));
    ds->FieldByName(QStringLiteral("DTENTRADA"))->SetAsDate(entrada);
    if (previsao.isValid())
        ds->FieldByName(QStringLiteral("DTPREVISAOPAG"))->SetAsDate(previsao);
    if (contaCorrente > 0)
        ds->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->SetAsInteger(contaCorrente);
    ds->FieldByName(QStringLiteral("VALORDESCONTO"))->SetAsBCD(desconto);
    contaspagarhandle::Valida(titulo.get());
    return titulo;
}

TEntidadeCustom::Ptr<TfinCPag>
TContasPagarHandle::GeraTituloImposto(const QString& numDocto, int empresaOrigem, const QDate& dataBase,
                                      const TKxDecimal& valor, int empresa, int cliFor, const QString& indice,
                                      const QDate& emissao, const QDate& entrada, const QString& descricao,
                                      int imposto, int origemDoc, qint64 origemDocId)
{
    Q_UNUSED(cliFor);
    const QString descricaoImposto = TContasPagarDAO::GetDescricaoImposto(imposto);
    if (descricaoImposto.isEmpty())
        throw EKxError(QString::fromUtf8("-Imposto ID \"%1\" lançado não foi encontrado na tabela de impostos !").arg(imposto));
    QString numero = descricaoImposto + numDocto;
    if (numero.size() > 15)
        numero = descricaoImposto + QString::number(origemDocId);

    TEntidadeCustom::Ptr<TfinPreferencia> preferencia = TEntidadeCustom::Create<TfinPreferencia>();
    preferencia->CarregaPreferencia(QStringLiteral("CP"), empresa);
    const int credor = preferencia->GetFornecedorImposto(imposto);
    const QDate vencimento = preferencia->CalculaVencimentoImposto(imposto, entrada, dataBase);
    if (!vencimento.isValid())
        throw EKxError(QString::fromUtf8("-Data de Vencimento não informada para o Imposto \"%1\" !").arg(descricaoImposto));
    const QDate previsao = TfinPreferencia::AjustaVencimentoImposto(imposto, vencimento);

    TEntidadeCustom::Ptr<TfinCPag> titulo = TEntidadeCustom::Create<TfinCPag>();
    titulo->Load(-1);
    titulo->Insert();
    TKxDataSet* ds = titulo->DataSet();
    PreencheColunasTitulo(ds, {empresaOrigem, empresa, credor, indice, imposto, emissao, descricao, origemDoc,
                               origemDocId, numero, vencimento});
    ds->FieldByName(QStringLiteral("DTENTRADA"))->SetAsDate(entrada);
    if (previsao.isValid())
        ds->FieldByName(QStringLiteral("DTPREVISAOPAG"))->SetAsDate(previsao);
    ds->FieldByName(QStringLiteral("VALORPARCELA"))->SetAsBCD(RoundValue(valor));
    contaspagarhandle::Valida(titulo.get());
    return titulo;
}
