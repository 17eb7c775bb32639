/*
 * Describes the lot register's table FatProdCtrlLote to the business base class: its key field,
 * its nineteen columns and the lot number as a required field.
 */
#include "mancontrolelote.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TManControleLote::TManControleLote(QObject* owner)
    : TBusiness(owner)
{
    // NumeroLote is enum position 2, the second name given to AddFields.
    SetRequired(NumeroLote);
}

TManControleLote::~TManControleLote() = default;

void TManControleLote::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FatProdCtrlLote"));
    info->KeyField = QStringLiteral("pk_ProdCtrlLote");
    // The names follow the order of TColumn, so position 1 is the key and each enum value
    // addresses the field listed at its place.
    AddFields({QStringLiteral("Pk_ProdCtrlLote"), QStringLiteral("NumeroLote"), QStringLiteral("Fk_Produto"),
               QStringLiteral("Fk_LocalEstoque"), QStringLiteral("DataGarantia"), QStringLiteral("TipoEmbalagem"),
               QStringLiteral("Classificacao"), QStringLiteral("NumLoteInterno"), QStringLiteral("Fk_CliFor"),
               QStringLiteral("QtdeDisponivel"), QStringLiteral("Observacao"), QStringLiteral("DataEntrada"),
               QStringLiteral("ValorOriginal"), QStringLiteral("ValorMensal"), QStringLiteral("ValorResidual"),
               QStringLiteral("DefinidoManual"), QStringLiteral("DataBaixa"), QStringLiteral("DtInicioDeprec"),
               QStringLiteral("CtaContabil")});
}

bool TManControleLote::Validate()
{
    // With validation disabled the record passes without any of the base class's checks.
    if (ValidationDisabled())
        return true;
    return TBusiness::Validate();
}
