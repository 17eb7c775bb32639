/*
 * Maps FatMovEstoque to positional columns and, once the owner's apply has gone through, checks
 * the minimum-stock alert for the product and place of each row.
 */
#include "movestoque.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "estoqueminimo.h"

TMovEstoque::TMovEstoque(QObject* owner)
    : TBusiness(owner)
{
}

TMovEstoque::~TMovEstoque() = default;

void TMovEstoque::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FatMovEstoque"));
    info->KeyField = QStringLiteral("pk_movEstoque");
    AddFields({
        QStringLiteral("pk_movEstoque"), QStringLiteral("fk_localEstoque"), QStringLiteral("fk_produto"),
        QStringLiteral("fk_unidadeFisica"), QStringLiteral("fk_produtoPai"), QStringLiteral("data"),
        QStringLiteral("quantEntrada"), QStringLiteral("quantSaida"), QStringLiteral("tipoLancamento"),
        QStringLiteral("vlrUnitProduto"), QStringLiteral("documento"), QStringLiteral("descricao"),
    });
}

void TMovEstoque::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    // Only the after-apply event starts the check; every event reaches the base class first.
    if (code == beAfterApply)
        VerificaMinimos();
}

void TMovEstoque::VerificaMinimos()
{
    if (!Active() || IsEmpty())
        return;
    TEstoqueMinimo alerta;
    // When the occurrence maps cannot be loaded, no row is checked.
    if (!alerta.CarregaMapas())
        return;
    PushBookmark();
    try {
        for (First(); !Eof(); Next())
            alerta.Verifica(GetFieldAsString(fk_produto), GetFieldAsInteger(fk_localEstoque));
    } catch (...) {
        PopBookmark();
        throw;
    }
    PopBookmark();
}
