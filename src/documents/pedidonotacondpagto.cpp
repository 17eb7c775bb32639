/*
 * Maps the custom instalment rows of a document, ordered by due date and tied to the header
 * through fk_pedidoNota. The rows derive their values from the header's totalGeralFinanceiro.
 * GetValorParcela is the rule for one row; GetTotalParcelas and AtualizaValores walk every row
 * with it, and RecalculaValores redistributes the total by percentage. Before an edit or insert,
 * DoEvent stores in TotalOutrasParcelas what the other rows add up to.
 */
#include "pedidonotacondpagto.h"

#include "pedidonota.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "kxexception.h"
#include "kxrounding.h"

TPedidoNotaCondPagto::TPedidoNotaCondPagto(QObject* owner)
    : TBusiness(owner)
{
    // The due date is free: whether the rows add up to the total is the
    // document handle's check, within the company's tolerance.
    SetFieldValidateEvent(datapagto, [](TBusinessFieldInfo*) { return true; });
}

TPedidoNotaCondPagto::~TPedidoNotaCondPagto() = default;

void TPedidoNotaCondPagto::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("PedidoNotaCondPagto"));
    info->KeyField = QStringLiteral("pk_pedidoNotaCondPagto");
    info->MasterField = QStringLiteral("fk_pedidoNota");
    SetOrderField(QStringLiteral("datapagto"));
    AddFields({QStringLiteral("pk_pedidonotacondpagto"), QStringLiteral("fk_pedidonota"), QStringLiteral("percentual"),
               QStringLiteral("datapagto"), QStringLiteral("valor")});
}

TPedidoNota* TPedidoNotaCondPagto::GetPedidoNota() const
{
    // The header is the Qt parent; without a TPedidoNota parent, every value derived from the
    // total throws.
    auto* pedidoNota = qobject_cast<TPedidoNota*>(parent());
    if (!pedidoNota) {
        throw EKxError(QStringLiteral("-objeto parent não encontrado %1.%2 !")
                           .arg(QStringLiteral("TPedidoNotaCondPagto"), QStringLiteral("PedidoNota")));
    }
    return pedidoNota;
}

TKxDecimal TPedidoNotaCondPagto::GetValorParcela()
{
    const TKxDecimal valorParcela = GetFieldAsDecimal(valor);
    // A typed value wins over the percentage; for example, valor 0, percentual 25 and a total of
    // 1000.00 give 250.0000.
    if (!valorParcela.IsZero())
        return valorParcela.Rescaled(4);
    const TKxDecimal total = GetPedidoNota()->GetFieldAsDecimal(TPedidoNota::totalGeralFinanceiro);
    return RoundDecimals(GetFieldAsDecimal(percentual) * total / TKxDecimal::FromInt(100), 4);
}

TKxDecimal TPedidoNotaCondPagto::GetTotalParcelas()
{
    // An inactive list gives 0 at scale 4 without moving anything.
    TKxDecimal total(0, 4);
    if (!Active())
        return total;
    // The bookmark is restored on both the normal and the throwing path, so the caller's current
    // row is kept.
    PushBookmark();
    try {
        for (First(); !Eof(); Next())
            total += GetValorParcela();
    } catch (...) {
        PopBookmark();
        throw;
    }
    PopBookmark();
    return total;
}

void TPedidoNotaCondPagto::AtualizaValores()
{
    if (!Active())
        return;
    // Unlike GetTotalParcelas, this loop does not restore the position; the list is left past its
    // last row.
    for (First(); !Eof(); Next()) {
        const TKxDecimal parcela = GetValorParcela();
        Edit();
        // The 4-decimal parcel goes through RoundValue before it is stored.
        SetFieldDecimal(valor, RoundValue(parcela));
        Post();
    }
}

void TPedidoNotaCondPagto::RecalculaValores()
{
    if (!Active() || IsEmpty())
        return;
    // A pending edit is posted first, so both passes read its values.
    if (IsEditing())
        Post();
    const TKxDecimal total = GetPedidoNota()->GetFieldAsDecimal(TPedidoNota::totalGeralFinanceiro);
    const TKxDecimal cem = TKxDecimal::FromInt(100);
    TKxDecimal somaPercentuais(0, 4);
    // The first pass sums the non-zero percentages and remembers the index of the last row that
    // has one.
    int ultima = -1;
    int linha = 0;
    for (First(); !Eof(); Next(), ++linha) {
        const TKxDecimal perc = GetFieldAsDecimal(percentual);
        if (perc.IsZero())
            continue;
        somaPercentuais += perc;
        ultima = linha;
    }
    // Both sides are compared after RoundValue, so a small difference in the sum can still count
    // as the whole.
    const bool inteiro = RoundValue(somaPercentuais) == RoundValue(cem);
    TKxDecimal lancado(0, 2);
    linha = 0;
    for (First(); !Eof(); Next(), ++linha) {
        const TKxDecimal perc = GetFieldAsDecimal(percentual);
        TKxDecimal parcela = RoundValue(GetFieldAsDecimal(valor));
        if (!perc.IsZero())
            parcela = inteiro && linha == ultima ? RoundValue(total - lancado) : RoundValue(perc * total / cem);
        lancado += parcela;
        Edit();
        SetFieldDecimal(valor, parcela);
        Post();
    }
}

void TPedidoNotaCondPagto::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    switch (code) {
    case beBeforeEdit:
        // The total includes this row's own valor, so it is taken off; a row about to be inserted
        // is not yet in the total.
        TotalOutrasParcelas = GetTotalParcelas() - GetFieldAsDecimal(valor);
        break;
    case beBeforeInsert:
        TotalOutrasParcelas = GetTotalParcelas();
        break;
    default:
        break;
    }
}
