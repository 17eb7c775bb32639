/*
 * Maps the PedidoNotaComplemento table, keyed by pk_pedidoNotaComplemento with no master field, so
 * a complement is loaded on its own rather than under a document. The constructor makes
 * desdobramentoIpi required and registers the link child. GetPedidoNotaComplementoLink finds that
 * child again by the same name.
 */
#include "pedidonotacomplemento.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "pedidonotacomplementolink.h"

TPedidoNotaComplemento::TPedidoNotaComplemento(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(desdobramentoIpi);
    AddChild<TPedidoNotaComplementoLink>(QStringLiteral("PedidoNotaComplementoLink"));
}

TPedidoNotaComplemento::~TPedidoNotaComplemento() = default;

void TPedidoNotaComplemento::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("PedidoNotaComplemento"));
    info->KeyField = QStringLiteral("pk_pedidoNotaComplemento");
    // The order of these names must match TColumn, because fields are read by their 1-based
    // position.
    AddFields({QStringLiteral("pk_pedidoNotaComplemento"), QStringLiteral("fk_condPagto"),
               QStringLiteral("fk_operNotaFinalidade"), QStringLiteral("fk_serieNota"),
               QStringLiteral("desdobramentoIpi"), QStringLiteral("fk_macro"), QStringLiteral("fk_operFisica"),
               QStringLiteral("observacao"), QStringLiteral("fk_transp"), QStringLiteral("fk_macroServico"),
               QStringLiteral("fk_macroPesFisica"), QStringLiteral("fk_clasfiscal"), QStringLiteral("ativo"),
               QStringLiteral("descricao"), QStringLiteral("Padrao")});
}

TPedidoNotaComplementoLink* TPedidoNotaComplemento::GetPedidoNotaComplementoLink() const
{
    return FindChild<TPedidoNotaComplementoLink>(QStringLiteral("PedidoNotaComplementoLink"));
}
