/*
 * Maps one GrupoLoteRegistro row, tied to its lot group through the master field fk_GrupoLote, and
 * registers three children: the note items, the order items and the pictures of the registration.
 * Each accessor finds its child by the same name the constructor gave it.
 */
#include "grupoloteregistro.h"

#include "grupoloteregistroimagens.h"
#include "itemnotagrupoloteregistro.h"
#include "itempedidogrupoloteregistro.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TGrupoLoteRegistro::TGrupoLoteRegistro(QObject* owner)
    : TBusiness(owner)
{
    // Only the key, the number, the lot group and the status are required; description, seller,
    // document and warranty date may stay empty.
    for (int coluna : {pk_GrupoLoteRegistro, Registro, fk_GrupoLote, fk_produtoLoteRegistroStatus})
        SetRequired(coluna);
    // The registrations are kept ordered by their number.
    SetOrderField(QStringLiteral("Registro"));
    AddChild<TItemNotaGrupoLoteRegistro>(QStringLiteral("ItemNotaGrupoLoteRegistro"));
    AddChild<TItemPedidoGrupoLoteRegistro>(QStringLiteral("ItemPedidoGrupoLoteRegistro"));
    AddChild<TGrupoLoteRegistroImagens>(QStringLiteral("GrupoLoteRegistroImagens"));
}

TGrupoLoteRegistro::~TGrupoLoteRegistro() = default;

void TGrupoLoteRegistro::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("GrupoLoteRegistro"));
    info->KeyField = QStringLiteral("pk_GrupoLoteRegistro");
    info->MasterField = QStringLiteral("fk_GrupoLote");
    // The fields are listed in the same order as TColumn, whose positions callers use.
    AddFields({QStringLiteral("pk_GrupoLoteRegistro"), QStringLiteral("Registro"), QStringLiteral("fk_GrupoLote"),
               QStringLiteral("Descricao"), QStringLiteral("fk_produtoLoteRegistroStatus"),
               QStringLiteral("fk_vendedor"), QStringLiteral("Fk_Doc"), QStringLiteral("DataGarantia")});
}

TItemNotaGrupoLoteRegistro* TGrupoLoteRegistro::ItensNota() const
{
    return FindChild<TItemNotaGrupoLoteRegistro>(QStringLiteral("ItemNotaGrupoLoteRegistro"));
}

TItemPedidoGrupoLoteRegistro* TGrupoLoteRegistro::ItensPedido() const
{
    return FindChild<TItemPedidoGrupoLoteRegistro>(QStringLiteral("ItemPedidoGrupoLoteRegistro"));
}

TGrupoLoteRegistroImagens* TGrupoLoteRegistro::Imagens() const
{
    return FindChild<TGrupoLoteRegistroImagens>(QStringLiteral("GrupoLoteRegistroImagens"));
}
