/*
 * Binds the manifest business object to the ROMANEIO table and its nine fields, listed in the same
 * order as the TColumn enum, and gives it one child of the manifest-note kind under the name
 * "Itens", created by the constructor and looked up again by that name.
 */
#include "romaneio.h"

#include "romaneiopedidonota.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TRomaneio::TRomaneio(QObject* owner)
    : TBusiness(owner)
{
    // GetItens finds the child by this same string, so the two names must stay equal.
    AddChild<TRomaneioPedidoNota>(QStringLiteral("Itens"));
}

TRomaneio::~TRomaneio() = default;

TRomaneioPedidoNota* TRomaneio::GetItens() const
{
    return FindChild<TRomaneioPedidoNota>(QStringLiteral("Itens"));
}

void TRomaneio::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ROMANEIO"));
    info->KeyField = QStringLiteral("pk_romaneio");
    AddFields({QStringLiteral("pk_romaneio"), QStringLiteral("placa"), QStringLiteral("motorista"),
               QStringLiteral("fk_ufveiculo"), QStringLiteral("data_saida"), QStringLiteral("hora_saida"),
               QStringLiteral("Fk_TipoVeiculo"), QStringLiteral("Coleta"), QStringLiteral("fk_transp")});
}
