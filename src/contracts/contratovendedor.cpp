/*
 * Maps a contract's sellers and each seller's paid instalments onto TBusiness as a master-detail
 * pair. A TContratoVendedor row hangs on a contract through fk_Contrato and owns a child
 * TContratoVendedorParcela dataset, linked through fk_ContratoVendedor and reached by
 * GetVendedorParcela.
 */
#include "contratovendedor.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TContratoVendedorParcela::TContratoVendedorParcela(QObject* owner)
    : TBusiness(owner)
{
    // Each instalment row requires its seller and its instalment number.
    for (int coluna : {fk_contratoVendedor, parcela})
        SetRequired(coluna);
}

TContratoVendedorParcela::~TContratoVendedorParcela() = default;

void TContratoVendedorParcela::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ContratoVendedorParc"));
    info->KeyField = QStringLiteral("pk_ContratoVendedorParc");
    info->MasterField = QStringLiteral("fk_ContratoVendedor");
    AddFields({QStringLiteral("pk_contratoVendedorParc"), QStringLiteral("fk_contratoVendedor"), QStringLiteral("parcela")});
}

TContratoVendedor::TContratoVendedor(QObject* owner)
    : TBusiness(owner)
{
    for (int coluna : {fk_vendedor, escopoComissao})
        SetRequired(coluna);
    // The child registered here under "VendedorParcela" is the one GetVendedorParcela finds by
    // that name.
    AddChild<TContratoVendedorParcela>(QStringLiteral("VendedorParcela"));
}

TContratoVendedor::~TContratoVendedor() = default;

TContratoVendedorParcela* TContratoVendedor::GetVendedorParcela() const
{
    return FindChild<TContratoVendedorParcela>(QStringLiteral("VendedorParcela"));
}

void TContratoVendedor::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ContratoVendedor"));
    info->KeyField = QStringLiteral("pk_ContratoVendedor");
    // Links the seller rows to their contract.
    info->MasterField = QStringLiteral("fk_Contrato");
    AddFields({QStringLiteral("pk_contratoVendedor"), QStringLiteral("fk_contrato"), QStringLiteral("fk_vendedor"), QStringLiteral("escopoComissao"), QStringLiteral("percComissao"), QStringLiteral("percBaseComissao"), QStringLiteral("valorFixoComissao"), QStringLiteral("observacao")});
}
