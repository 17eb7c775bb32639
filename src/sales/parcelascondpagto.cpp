/*
 * Computes and edits a payment condition's instalment rows inside a client dataset.
 * CalculaDiasPercent sums percentages and days over every row and then returns to the row that was
 * current. GeraParcelas uses those totals to append evenly split rows after the existing ones.
 * ValidaGravacao checks the current row and the rounded total before a save. Percentages are
 * four-place decimals, and a null or missing field counts as 0.
 */
#include "parcelascondpagto.h"

#include "kxclientdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxrounding.h"

namespace parcelascondpagto {

TKxDecimal Percentual(const TKxField* field)
{
    // A missing or null field reads as 0 at four places, so blank rows add nothing to the totals.
    if (!field || field->IsNull())
        return TKxDecimal(0, 4);
    return field->AsBCD();
}

TKxDecimal Cem() { return TKxDecimal::FromInt(100); }

}  // namespace parcelascondpagto

TParcelasCondPagto::TTotais TParcelasCondPagto::CalculaDiasPercent(TKxClientDataSet* parcelas)
{
    using namespace parcelascondpagto;
    TTotais totais;
    if (parcelas && parcelas->Active() && !parcelas->IsEmpty()) {
        // The set is brought to browse mode before the rows are walked, so navigation never meets
        // an open edit.
        parcelas->CheckBrowseMode();
        const TKxBookmark atual = parcelas->GetBookmark();
        parcelas->DisableControls();
        for (parcelas->First(); !parcelas->Eof(); parcelas->Next()) {
            const TKxDecimal perc = Percentual(parcelas->FieldByName(QStringLiteral("PERCENTUAL")));
            totais.Total += perc;
            // Rows are compared by bookmark, so only the current row is left out of TotalSemAtual,
            // even when another row holds the same values.
            if (parcelas->GetBookmark() != atual)
                totais.TotalSemAtual += perc;
            totais.SomaDias += parcelas->FieldByName(QStringLiteral("DIAS"))->AsInteger();
        }
        parcelas->GotoBookmark(atual);
        parcelas->EnableControls();
    }
    // Falta is negative when the rows add up to more than 100. On an inactive or empty set it is
    // 100.
    totais.Falta = Cem() - totais.Total;
    return totais;
}

TParcelasCondPagto::TGeracao TParcelasCondPagto::GeraParcelas(TKxClientDataSet* parcelas, int quantidade,
                                                               int intervalo, bool redefine, bool fracionada)
{
    using namespace parcelascondpagto;
    parcelas->CheckBrowseMode();
    if (redefine) {
        // Dropped here, deleted with the condition's save: a redefinition
        // must not leave the old rows stored beside the new ones.
        parcelas->First();
        parcelas->DeleteAll();
    }
    const TTotais totais = CalculaDiasPercent(parcelas);
    // A split condition ignores the existing percentages, and `parcela` and `resto` below stay 0.
    const TKxDecimal jaRateado = fracionada ? TKxDecimal(0, 4) : totais.Total;
    // After `redefine` the rows are gone and the total is 0, so this early return applies only
    // when the kept rows already total 100.
    if (!redefine && !fracionada && jaRateado == Cem())
        return TGeracao::RateioCompleto;
    // A quantity of 0 or less still appends one row.
    quantidade = qMax(1, quantidade);
    TKxDecimal parcela(0, 4);
    TKxDecimal resto(0, 4);
    if (!fracionada) {
        // Example: 100 left over 3 rows. If RoundValue yields 33.33, then resto = 100 − 3 × 33.33
        // = 0.01, and the last row gets 33.34.
        parcela = RoundValue((Cem() - jaRateado).Dividido(TKxDecimal::FromInt(quantidade), 10));
        resto = Cem() - jaRateado - TKxDecimal::FromInt(quantidade) * parcela;
    }
    int dias = totais.SomaDias;
    for (int i = 1; i <= quantidade; ++i) {
        parcelas->Append();
        // Days continue from the existing rows' sum. With existing days summing 30 and an interval
        // of 30, the new rows get 60, 90 and so on.
        dias += intervalo;
        parcelas->FieldByName(QStringLiteral("DIAS"))->SetAsInteger(dias);
        parcelas->FieldByName(QStringLiteral("PERCENTUAL"))
            ->SetAsBCD((i == quantidade ? parcela + resto : parcela).Rescaled(4));
        parcelas->Post();
    }
    parcelas->First();
    return TGeracao::Gerou;
}

TParcelasCondPagto::TValidacao TParcelasCondPagto::ValidaGravacao(TKxClientDataSet* parcelas)
{
    using namespace parcelascondpagto;
    const bool vazia = !parcelas || !parcelas->Active() || parcelas->IsEmpty();
    const TKxDecimal atual =
        vazia ? TKxDecimal(0, 4) : Percentual(parcelas->FieldByName(QStringLiteral("PERCENTUAL")));
    // The whole number of the percentage, as an integer reading of the column gives it.
    if (atual.Rescaled(4).Units() / 10000 == 0)
        return TValidacao::PercentualZero;
    // The total is rounded by the value mask before it is compared, so differences finer than the
    // mask cannot count against 100.
    const TKxDecimal total = RoundByMask(ValueMask(), CalculaDiasPercent(parcelas).Total);
    if (total.IsZero()) {
        // Only a Yes answer accepts a zero total. Any other answer refuses the save.
        if (Pergunta(QStringLiteral("Se deixar o percentual zerado, o sistema não irá gerar financeiro - Confirma ?")) !=
            IDYES)
            return TValidacao::TotalZeradoRecusado;
        return TValidacao::Valida;
    }
    // Only a whole 100 splits a value without losing or inventing any of it.
    if (total != Cem())
        return TValidacao::TotalDiferente100;
    return TValidacao::Valida;
}
