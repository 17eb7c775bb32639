/*
 * Keeps an order's or note's messages numbered in their order. Editing a message's text marks the
 * row as typed. Before an edit or insert, the orders already in use are reloaded into Ordens, and
 * a new row takes the next free order from that list. After each post, unless validation is
 * disabled, every row is renumbered from 1 up.
 */
#include "pedidonotamensagem.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

#include <QSet>

#include <algorithm>

TPedidoNotaMensagem::TPedidoNotaMensagem(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(obs);
    // The typed mark set here is what Reordena later spreads to other rows that share the same
    // standard message.
    SetFieldChangeEvent(mensagem, [this](TBusinessFieldInfo*) { MensagemChange(); });
}

TPedidoNotaMensagem::~TPedidoNotaMensagem() = default;

void TPedidoNotaMensagem::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("PEDIDONOTAMENSAGEM"));
    info->KeyField = QStringLiteral("PK_PEDIDONOTAMENSAGEM");
    info->MasterField = QStringLiteral("FK_PEDIDONOTA");
    SetOrderField(QStringLiteral("ordem"));
    AddFields({QStringLiteral("pk_pedidonotamensagem"), QStringLiteral("fk_menspadrao"),
               QStringLiteral("fk_pedidonota"), QStringLiteral("digitado"), QStringLiteral("obs"),
               QStringLiteral("mensagem"), QStringLiteral("ordem")});
}

void TPedidoNotaMensagem::MensagemChange()
{
    SetFieldAsBoolean(digitado, true);
}

void TPedidoNotaMensagem::CarregaOrdens()
{
    Ordens.clear();
    if (!Active())
        return;
    // Walking the rows moves the cursor, so the bookmark puts the caller back on its own row, even
    // when the walk throws.
    PushBookmark();
    try {
        for (First(); !Eof(); Next()) {
            if (!IsFieldNull(ordem))
                Ordens << QString::number(GetFieldAsInteger(ordem));
        }
    } catch (...) {
        PopBookmark();
        throw;
    }
    PopBookmark();
}

int TPedidoNotaMensagem::ProximaOrdem(int ordemAtual)
{
    if (Ordens.isEmpty())
        return ordemAtual > 0 ? ordemAtual : 0;
    QVector<int> ordens;
    for (const QString& texto : std::as_const(Ordens))
        ordens << texto.toInt();
    std::sort(ordens.begin(), ordens.end());
    if (!IsEmpty() && !IsFieldNull(ordem) && ordens.contains(GetFieldAsInteger(ordem)))
        return GetFieldAsInteger(ordem);
    // For example, Ordens "3","1","2" sort to 1,2,3, so a row not yet listed gets 4.
    return ordens.last() + 1;
}

void TPedidoNotaMensagem::Reordena()
{
    if (!Active() || IsEmpty())
        return;
    // The keys in their order first: renumbering moves rows within the order.
    QVector<QVariant> chaves;
    QSet<int> padroesDigitados;
    for (First(); !Eof(); Next()) {
        chaves << PKValue();
        if (GetFieldAsBoolean(digitado) && GetFieldAsInteger(fk_menspadrao) > 0)
            padroesDigitados.insert(GetFieldAsInteger(fk_menspadrao));
    }
    // The counter runs from n down, so with three keys the last gets 3 and the first 1.
    int contador = int(chaves.size());
    for (int i = int(chaves.size()) - 1; i >= 0; --i, --contador) {
        if (!LocatePK(chaves[i]))
            continue;
        Edit();
        if (padroesDigitados.contains(GetFieldAsInteger(fk_menspadrao)))
            SetFieldAsBoolean(digitado, true);
        SetFieldAsInteger(ordem, contador);
        Post();
    }
}

void TPedidoNotaMensagem::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    switch (code) {
    case beBeforeEdit:
    case beBeforeInsert:
        CarregaOrdens();
        break;
    case beAfterInsert:
        // A new message goes after the others; the renumbering after its post closes any gap.
        SetFieldAsInteger(ordem, ProximaOrdem(0));
        break;
    case beAfterPost:
        if (!ValidationDisabled())
            Reordena();
        break;
    default:
        break;
    }
}
