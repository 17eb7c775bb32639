/*
 * Defines the seller rows of a contract item and, under each seller, the instalment rows that
 * seller earns on. TContratoItemVendedor is a child business linked to its item by
 * fk_ContratoItem. It owns one TContratoItemVendedorParcela child named ItemVendedorParcela,
 * linked by fk_contratoItemVendedor.
 */
#include "contratoitemvendedor.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TContratoItemVendedorParcela::TContratoItemVendedorParcela(QObject* owner)
    : TBusiness(owner)
{
    // The master key and the instalment number are marked required on every row.
    for (int coluna : {fk_contratoItemVendedor, parcela})
        SetRequired(coluna);
}

TContratoItemVendedorParcela::~TContratoItemVendedorParcela() = default;

void TContratoItemVendedorParcela::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ContratoItemVendedorParc"));
    info->KeyField = QStringLiteral("pk_ContratoItemVendedorParc");
    info->MasterField = QStringLiteral("fk_ContratoItemVendedor");
    AddFields({QStringLiteral("pk_contratoItemVendedorParc"), QStringLiteral("fk_contratoItemVendedor"), QStringLiteral("parcela")});
}

TContratoItemVendedor::TContratoItemVendedor(QObject* owner)
    : TBusiness(owner)
{
    // The item, the seller and the commission scope are required. The percentage, base and
    // fixed-value fields stay optional.
    for (int coluna : {fk_contratoItem, fk_vendedor, escopoComissao})
        SetRequired(coluna);
    // This child name must match the name GetItemVendedorParcela looks up.
    AddChild<TContratoItemVendedorParcela>(QStringLiteral("ItemVendedorParcela"));
}

TContratoItemVendedor::~TContratoItemVendedor() = default;

TContratoItemVendedorParcela* TContratoItemVendedor::GetItemVendedorParcela() const
{
    return FindChild<TContratoItemVendedorParcela>(QStringLiteral("ItemVendedorParcela"));
}

void TContratoItemVendedor::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ContratoItemVendedor"));
    info->KeyField = QStringLiteral("pk_ContratoItemVendedor");
    info->MasterField = QStringLiteral("fk_ContratoItem");
    AddFields({QStringLiteral("pk_contratoItemVendedor"), QStringLiteral("fk_contratoItem"), QStringLiteral("fk_vendedor"), QStringLiteral("escopoComissao"), QStringLiteral("percComissao"), QStringLiteral("percBaseComissao"), QStringLiteral("valorFixoComissao"), QStringLiteral("valoritem"), QStringLiteral("observacao")});
}
