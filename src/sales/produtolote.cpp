#include "produtolote.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TItemPedidoProdLoteRegistro::TItemPedidoProdLoteRegistro(QObject* owner) : TBusiness(owner) {}

TItemPedidoProdLoteRegistro::~TItemPedidoProdLoteRegistro() = default;

void TItemPedidoProdLoteRegistro::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ItemPedidoProdLoteRegistro"));
    info->KeyField = QStringLiteral("pk_ItemPedidoProdLoteRegistro");
    info->MasterField = QStringLiteral("fk_ProdutoLoteRegistro");
    AddFields({QStringLiteral("pk_ItemPedidoProdLoteRegistro"), QStringLiteral("fk_ItemPedido"),
               QStringLiteral("fk_ProdutoLoteRegistro")});
}

TProdutoLoteRegistro::TProdutoLoteRegistro(QObject* owner)
    : TBusiness(owner)
{
    AddChild<TItemPedidoProdLoteRegistro>(QStringLiteral("ItemPedidoProdLoteRegistro"));
}

TProdutoLoteRegistro::~TProdutoLoteRegistro() = default;

void TProdutoLoteRegistro::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ProdutoLoteRegistro"));
    info->KeyField = QStringLiteral("pk_produtoLoteRegistro");
    info->MasterField = QStringLiteral("fk_produtoLote");
    AddFields({QStringLiteral("pk_produtoLoteRegistro"), QStringLiteral("fk_produtoLote"), QStringLiteral("registro"),
               QStringLiteral("descricao"), QStringLiteral("fk_produtoLoteRegistroStatus")});
}

TItemPedidoProdLoteRegistro* TProdutoLoteRegistro::GetItensPedido() const
{
    return FindChild<TItemPedidoProdLoteRegistro>(QStringLiteral("ItemPedidoProdLoteRegistro"));
}

TProdutoLote::TProdutoLote(QObject* owner)
    : TBusiness(owner)
{
    for (int coluna = pk_produtoLote; coluna <= fk_produtoLoteStatus; ++coluna)
        SetRequired(coluna);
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
