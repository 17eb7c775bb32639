#include "fincpagrateio.h"

#include "fincpag.h"
#include "fincampos.h"
#include "finpreferencia.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "kxvalues.h"

namespace fincpagrateio {

using fincampos::U;
using fincampos::Inteiro;
using fincampos::Valor;

} // namespace fincpagrateio


// --- apportionment

void TfinCPagApropFinanRateio::DefineEntity()
{
    SetTableName(QStringLiteral("FINCPAGAPROPRATEIO"));
    SetKeyField(QStringLiteral("PK_CPagApropRateio"));
}

void TfinCPagApropFinanRateio::ValidField(const QString& fieldName, bool allFields)
{
    TEntidadeCustom::ValidField(fieldName, allFields);
    TKxDataSet* ds = GetValidQry();
    const auto checa = [&](const char* campo) { return allFields || fieldName == QLatin1String(campo); };
    if (checa("FK_CPAG") && fincpagrateio::Inteiro(ds, "FK_CPAG") == 0)
        AddError(fincpagrateio::U("Obrigatório informar o Campo \"Código ID do Contas à Pagar\" !"),
                 QStringLiteral("FK_CPag"));
    if (checa("FK_APROPFINAN") && fincpagrateio::Inteiro(ds, "FK_APROPFINAN") == 0)
        AddError(fincpagrateio::U("Obrigatório informar o Campo \"Código da Apropriação\" !"),
                 QStringLiteral("FK_ApropFinan"));
    if (checa("FK_CENTROCUSTO") && fincpagrateio::Inteiro(ds, "FK_CENTROCUSTO") == 0) {
        auto preferencia = TEntidadeCustom::Create<TfinPreferencia>();
        preferencia->CarregaPreferencia(QStringLiteral("CP"));
        if (TfinPreferencia::ExigeCentroCusto())
            AddError(fincpagrateio::U("Obrigatório informar o Campo \"Código do Centro de Custo\" !!"),
                     QStringLiteral("FK_CentroCusto"));
    }
    if (checa("VALORRATEIO") && fincpagrateio::Valor(ds, "VALORRATEIO").IsZero())
        AddError(fincpagrateio::U("Obrigatório informar o Campo \"Valor do Rateio\" !"),
                 QStringLiteral("ValorRateio"));
}

// --- taxes

void TfinCPagImposto::DefineEntity()
{
    SetTableName(QStringLiteral("FINCPAGIMPOSTO"));
    SetKeyField(QStringLiteral("PK_CPAGIMPOSTO"));
}
