/*
 * Sets up the product lot business object: its seven columns, all required, its one table and its
 * child registrations.
 */
#include "produtolote.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TProdutoLote::TProdutoLote(QObject* owner)
    : TBusiness(owner)
{
    // Marks columns 1 to 7 as required; the range relies on the enum order.
    for (int coluna = pk_produtoLote; coluna <= fk_produtoLoteStatus; ++coluna)
        SetRequired(coluna);
    // GetRegistros finds the child by this same name, so the two names must match.
    AddChild<TProdutoLoteRegistro>(QStringLiteral("ProdutoLoteRegistro"));
}

TProdutoLote::~TProdutoLote() = default;

void TProdutoLote::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("produtoLote"));
    info->KeyField = QStringLiteral("pk_produtoLote");
    AddFields({QStringLiteral("pk_produtoLote"), QStringLiteral("fk_produto"), QStringLiteral("fk_cliFor"),
               QStringLiteral("serieInicial"), QStringLiteral("serieFinal"), QStringLiteral("dataEntrada"),
               QStringLiteral("fk_produtoLoteStatus")});
}

TProdutoLoteRegistro* TProdutoLote::GetRegistros() const
{
    return FindChild<TProdutoLoteRegistro>(QStringLiteral("ProdutoLoteRegistro"));
}
