#include "fincrecrateio.h"

#include "fincrec.h"
#include "fincampos.h"
#include "finpreferencia.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"

namespace fincrecrateio {

using fincampos::U;
using fincampos::Inteiro;
using fincampos::Valor;
using fincampos::Decimal;

} // namespace fincrecrateio


// --- apportionment

void TfinCRecApropFinanRateio::DefineEntity()
{
    SetTableName(QStringLiteral("FINCRECAPROPRATEIO"));
    SetKeyField(QStringLiteral("PK_CRecApropRateio"));
}

void TfinCRecApropFinanRateio::ValidField(const QString& fieldName, bool allFields)
{
    TEntidadeCustom::ValidField(fieldName, allFields);
    TKxDataSet* ds = GetValidQry();
    const auto checa = [&](const char* campo) { return allFields || fieldName == QLatin1String(campo); };
    if (checa("FK_CREC") && fincrecrateio::Inteiro(ds, "FK_CREC") == 0)
        AddError(fincrecrateio::U("Obrigatório informar o Campo \"Código ID do Contas à Receber\" !"), QStringLiteral("FK_CREC"));
    if (checa("FK_APROPFINAN") && fincrecrateio::Inteiro(ds, "FK_APROPFINAN") == 0)
        AddError(fincrecrateio::U("Obrigatório informar o Campo \"Código da Apropriação\" !"), QStringLiteral("FK_ApropFinan"));
    if (checa("FK_CENTROCUSTO") && fincrecrateio::Inteiro(ds, "FK_CENTROCUSTO") == 0) {
        auto preferencia = TEntidadeCustom::Create<TfinPreferencia>();
        preferencia->CarregaPreferencia(QStringLiteral("CR"));
        if (TfinPreferencia::ExigeCentroCusto())
            AddError(fincrecrateio::U("Obrigatório informar o Campo \"Código do Centro de Custo\" !!"),
                     QStringLiteral("FK_CentroCusto"));
    }
    if (checa("VALORRATEIO") && fincrecrateio::Valor(ds, "VALORRATEIO").IsZero())
        AddError(fincrecrateio::U("Obrigatório informar o Campo \"Valor do Rateio\" !"), QStringLiteral("ValorRateio"));
}

// The rows follow the instalment value in cents and always add up to it: each
// positive row keeps its share, the last one takes what rounding left over. A
// title's only row takes the whole value; among several, a row of 0 or less
// keeps 0 (it had no share to keep).
void TfinCRec::RecalculaRateio(qint64 titulo)
{
    TKxConnection* c = Connection();
    TKxDecimal parcela;
    TKxDataSet* ds = GetValidQry();
    if (ds->Active() && !ds->IsEmpty() && fincrecrateio::Inteiro(ds, "PK_CREC") == titulo) {
        parcela = fincrecrateio::Valor(ds, "VALORPARCELA");
    } else {
        const auto linhas = kxsql::Select(c, QStringLiteral("SELECT VALORPARCELA FROM FINCREC WHERE PK_CREC = :K"),
                                          {{"K", titulo}});
        if (linhas.isEmpty())
            return;
        parcela = fincrecrateio::Decimal(linhas[0][0]);
    }
    const auto linhas = kxsql::Select(c,
                                      QStringLiteral("SELECT PK_CRECAPROPRATEIO, VALORRATEIO FROM FINCRECAPROPRATEIO "
                                                     "WHERE FK_CREC = :K ORDER BY PK_CRECAPROPRATEIO"),
                                      {{"K", titulo}});
    if (linhas.isEmpty())
        return;

    QVector<TKxDecimal> novos(linhas.size());
    if (linhas.size() == 1) {
        novos[0] = parcela;
    } else {
        TKxDecimal soma;
        int ultimo = -1;
        for (int i = 0; i < linhas.size(); ++i) {
            const TKxDecimal v = fincrecrateio::Decimal(linhas[i][1]);
            if (v.Sign() > 0) {
                soma += v;
                ultimo = i;
            }
        }
        TKxDecimal distribuido;
        for (int i = 0; i < linhas.size(); ++i) {
            const TKxDecimal v = fincrecrateio::Decimal(linhas[i][1]);
            if (v.Sign() <= 0) {
                novos[i] = TKxDecimal();
            } else if (i == ultimo) {
                novos[i] = parcela - distribuido;
            } else {
                novos[i] = (parcela * v).Dividido(soma, 2);
                distribuido += novos[i];
            }
        }
    }
    kxsql::Grava(c, [&] {
        for (int i = 0; i < linhas.size(); ++i)
            kxsql::Exec(c,
                        QStringLiteral("UPDATE FINCRECAPROPRATEIO SET VALORRATEIO = :V WHERE PK_CRECAPROPRATEIO = :K"),
                        {{"V", QVariant::fromValue(novos[i])}, {"K", linhas[i][0]}});
    });
}

// --- taxes

void TfinCRecImposto::DefineEntity()
{
    SetTableName(QStringLiteral("finCRecImposto"));
    SetKeyField(QStringLiteral("PK_CRECIMPOSTO"));
}

void TfinCRecImposto::AfterSave()
{
    TEntidadeCustom::AfterSave();
    TKxDataSet* ds = GetValidQry();
    const TKxDecimal valor = fincrecrateio::Valor(ds, "VALOR");
    if (valor.Sign() <= 0)
        throw EKxError(fincrecrateio::U("-O valor do imposto do título não poderá ser zero ou negativo !"));
    if (!m_owner)
        return;
    TKxDataSet* titulo = m_owner->GetValidQry();
    if (!titulo->Active() || titulo->State() != dsBrowse)
        return;
    const qint64 imposto = fincrecrateio::Inteiro(ds, "FK_IMPOSTO");
    const auto existe = kxsql::Select(Connection(),
                                      QStringLiteral("SELECT DESCRICAO FROM FINIMPOSTO WHERE PK_IMPOSTO = :K"),
                                      {{"K", imposto}});
    if (existe.isEmpty())
        throw EKxError(fincrecrateio::U("-Imposto ID \"") + QString::number(imposto) +
                       fincrecrateio::U("\" lançado não foi encontrado na tabela de impostos !"));
    if (fincrecrateio::Valor(titulo, "VALORPARCELA") < valor)
        throw EKxError(fincrecrateio::U("-O valor do imposto não poderá ser maior do que o valor do título !"));
    titulo->Edit();
    titulo->FieldByName(QStringLiteral("VALORABATIMENTO"))->SetAsBCD(TKxDecimal());
    TKxField* tipo = titulo->FieldByName(QStringLiteral("FK_TIPODOC"));
    if (tipo->IsNull() || tipo->AsString().trimmed().isEmpty())
        tipo->SetAsInteger(100);
    TKxField* descricao = titulo->FieldByName(QStringLiteral("DESCRICAO"));
    if (descricao->IsNull() || descricao->AsString().trimmed().isEmpty())
        descricao->SetAsString(fincrecrateio::U("ENTRADA DE TÍTULO"));
    titulo->Post();
    fincrec::AplicaAgora(titulo);
}
