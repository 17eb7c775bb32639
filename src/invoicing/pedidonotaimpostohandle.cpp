/*
 * Lets the user override a note's tax totals and spreads the change over its items.
 * CarregaImpostos fills a one-row in-memory dataset with the note's current totals and leaves it
 * in edit. Ajusta then runs three steps in order: AjustaImpostos scales each item's tax columns by
 * new/old total, AcertaDiferencas puts each column's rounding remainder on the last item, and
 * GravaNota posts and applies the note in a transaction. Each step keeps the note's validation off
 * while it runs through TSemValidacao.
 */
#include "pedidonotaimpostohandle.h"

#include "formulafiscal.h"
#include "itemnota.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "nota.h"
#include "pedidonotaimposto.h"

#include <QHash>

const QString TPedidoNotaImpostoHandle::MsgImpostosZerados =
    QString::fromUtf8("-Não é permitido zerar todos os impostos!");

namespace pedidonotaimpostohandle {

// Keeps the note's validation off for a scope, also when it is left by an exception.
class TSemValidacao final {
public:
    // Validation is turned off on construction and back on in the destructor. Copying is deleted,
    // so the pair runs exactly once per scope.
    explicit TSemValidacao(TBusiness* business) : m_business(business) { m_business->DisableValidation(); }
    ~TSemValidacao() { m_business->EnableValidation(); }
    TSemValidacao(const TSemValidacao&) = delete;
    TSemValidacao& operator=(const TSemValidacao&) = delete;

private:
    TBusiness* m_business;
};

// An index of 0 or below is treated as unknown and throws, so every name in Campos must exist on
// both the note totals and the item taxes.
int Coluna(TPedidoNotaImposto* imposto, const QString& campo)
{
    const int coluna = imposto->IndexOfColumn(campo);
    if (coluna <= 0)
        throw EKxError(QStringLiteral("Coluna de imposto desconhecida: %1").arg(campo));
    return coluna;
}

TKxDecimal Valor(TKxDataSet* memoria, const QString& campo)
{
    TKxField* field = memoria->FindField(campo);
    // A missing or null field reads as 0.00. Every value is brought to two decimals so that
    // comparisons are made at the same scale.
    return field && !field->IsNull() ? field->AsBCD().Rescaled(2) : TKxDecimal(0, 2);
}

TKxDecimal Valor(TBusiness* business, int coluna)
{
    return business->GetFieldAsDecimal(coluna).Rescaled(2);
}

// The note's total follows its IPI and substitution; so does the financial
// total when the items' formula bills.
void AcertaTotalGeral(TNota* nota, const TKxDecimal& diferenca)
{
    // Example: with a total of 1000.00, IPI 50.00 and substitution 20.00, the first call subtracts
    // 70.00 to get 930.00. After the new IPI of 60.00 is set, the second call adds 80.00, giving
    // 1010.00.
    nota->Edit();
    const TKxDecimal total = nota->GetFieldAsDecimal(TPedidoNota::totalGeral) + diferenca;
    nota->SetFieldMoney(TPedidoNota::totalGeral, total);
    // The formula is read only when the note has items. A formula that bills copies the updated
    // total into the financial total.
    TFormulaFiscal* formula = nota->GetItems()->IsEmpty() ? nullptr : nota->GetItems()->GetFormulaFiscal();
    if (formula && !formula->IsEmpty() && formula->GetFieldAsBoolean(TFormulaFiscal::geraFinanceiro))
        nota->SetFieldMoney(TPedidoNota::totalGeralFinanceiro, nota->GetFieldAsDecimal(TPedidoNota::totalGeral));
}

// A changed column whose old note total is 0 while items hold values: no
// proportion exists, so the note's totals are out of step with its items.
void VerificaColunasSemTotal(TKxDataSet* memoria, TNota* nota)
{
    TPedidoNotaImposto* totais = nota->GetImposto();
    TItemNota* itens = nota->GetItems();
    TPedidoNotaImposto* impostoItem = itens->GetImposto();
    for (const QString& campo : TPedidoNotaImpostoHandle::Campos()) {
        const TKxDecimal antigo = Valor(totais, Coluna(totais, campo));
        // Only columns whose old total is zero and whose value was changed are checked. Any other
        // change is safely proportional.
        if (!antigo.IsZero() || Valor(memoria, campo) == antigo)
            continue;
        const int coluna = Coluna(impostoItem, campo);
        // The bookmark restores the items' cursor after the scan, which stops at the first item
        // with a positive value.
        itens->PushBookmark();
        bool comValor = false;
        for (itens->First(); !itens->Eof() && !comValor; itens->Next())
            comValor = Valor(impostoItem, coluna).Sign() > 0;
        itens->PopBookmark();
        if (comValor)
            throw EKxError(QString::fromUtf8("-O total de %1 da nota está zerado, mas há itens com valor nesta "
                                             "coluna; recalcule a nota antes de ajustar este imposto.")
                               .arg(campo));
    }
}

} // namespace pedidonotaimpostohandle

const QStringList& TPedidoNotaImpostoHandle::Campos()
{
    // Twenty-eight tax columns. Their order drives the memory fields, the load, the proportional
    // spread and the rounding pass alike.
    static const QStringList campos{
        QStringLiteral("BASESUBST"),    QStringLiteral("VLRSUBST"),     QStringLiteral("BASEIR"),
        QStringLiteral("VLRIR"),        QStringLiteral("VLRISS"),       QStringLiteral("VLRISSRETIDO"),
        QStringLiteral("BASEISS"),      QStringLiteral("BASEIPI"),      QStringLiteral("VLRIPI"),
        QStringLiteral("ISENTOIPI"),    QStringLiteral("OUTROSIPI"),    QStringLiteral("BASEICMS"),
        QStringLiteral("VLRICMS"),      QStringLiteral("ISENTOICMS"),   QStringLiteral("OUTROSICMS"),
        QStringLiteral("BASEINSS"),     QStringLiteral("VLRINSS"),      QStringLiteral("BASECOFINS"),
        QStringLiteral("VLRCOFINS"),    QStringLiteral("BASEPIS"),      QStringLiteral("VLRPIS"),
        QStringLiteral("BASECSLL"),     QStringLiteral("VLRCSLL"),      QStringLiteral("BASEIPIFRETE"),
        QStringLiteral("VLRIPIFRETE"),  QStringLiteral("BASEREDICMS"),  QStringLiteral("VLRREDICMS"),
        QStringLiteral("VLRREPASSEICMS"),
    };
    return campos;
}

void TPedidoNotaImpostoHandle::DefineCampos(TKxDataSet* memoria)
{
    // The dataset is closed before its field definitions are replaced. Every field is BCD with
    // precision 15 and two decimals.
    memoria->Close();
    memoria->FieldDefs().clear();
    for (const QString& campo : Campos()) {
        TKxFieldDef def;
        def.Name = campo;
        def.DataType = ftBCD;
        def.Size = 2;
        def.Precision = 15;
        memoria->FieldDefs().append(def);
    }
}

void TPedidoNotaImpostoHandle::CarregaImpostos(TKxDataSet* memoria, TNota* nota)
{
    using namespace pedidonotaimpostohandle;
    DefineCampos(memoria);
    // A single row holds all totals. It is posted and then reopened for editing so that the user's
    // changes land in that same row.
    memoria->CreateDataSet();
    memoria->Append();
    TPedidoNotaImposto* totais = nota->GetImposto();
    for (const QString& campo : Campos())
        memoria->FindField(campo)->SetAsBCD(Valor(totais, Coluna(totais, campo)));
    memoria->Post();
    memoria->Edit();
}

bool TPedidoNotaImpostoHandle::ImpostosZerados(TKxDataSet* memoria)
{
    using namespace pedidonotaimpostohandle;
    for (const QString& campo : Campos()) {
        // Negative values count as zero here, so the check fails only when some column is
        // positive.
        if (Valor(memoria, campo).Sign() > 0)
            return false;
    }
    return true;
}

// Example: item 30.00, new total 120.00, old total 100.00 gives 3600 / 100 = 36.00. The old total
// is never zero when AjustaImpostos calls this, because a zero old total with a positive item
// value is rejected by VerificaColunasSemTotal first.
TKxDecimal TPedidoNotaImpostoHandle::Proporcao(const TKxDecimal& valorItem, const TKxDecimal& novoTotal,
                                               const TKxDecimal& antigoTotal)
{
    // Multiplied before dividing, so the share is exact up to its last rounding.
    return (valorItem * novoTotal).Dividido(antigoTotal, 10).Rescaled(2);
}

void TPedidoNotaImpostoHandle::AjustaImpostos(TKxDataSet* memoria, TNota* nota)
{
    using namespace pedidonotaimpostohandle;
    // A pending edit is posted first, so the checks and the spread read the values the user typed.
    if (memoria->State() == dsEdit || memoria->State() == dsInsert)
        memoria->Post();
    if (ImpostosZerados(memoria))
        throw EKxError(MsgImpostosZerados);
    VerificaColunasSemTotal(memoria, nota);

    // Both checks have run before anything changes, so a rejected adjustment leaves the note
    // untouched.
    TSemValidacao semValidacao(nota);
    TPedidoNotaImposto* totais = nota->GetImposto();
    TItemNota* itens = nota->GetItems();
    TPedidoNotaImposto* impostoItem = itens->GetImposto();

    // The old IPI and substitution are taken out of the note total now and the new ones added back
    // after the totals are replaced.
    AcertaTotalGeral(nota, TKxDecimal(0, 2) - Valor(totais, TPedidoNotaImposto::vlrIPI) -
                               Valor(totais, TPedidoNotaImposto::vlrSubst));

    // The old totals are captured before any row changes and serve as the denominators for every
    // item.
    QHash<QString, TKxDecimal> antigos;
    for (const QString& campo : Campos())
        antigos.insert(campo, Valor(totais, Coluna(totais, campo)));

    for (itens->First(); !itens->Eof(); itens->Next()) {
        impostoItem->Edit();
        for (const QString& campo : Campos()) {
            const TKxDecimal antigo = antigos.value(campo);
            const TKxDecimal novo = Valor(memoria, campo);
            const int coluna = Coluna(impostoItem, campo);
            const TKxDecimal valor = Valor(impostoItem, coluna);
            // A column is rescaled only when its total changed and the item holds a positive
            // value. Zero and negative item values are kept.
            if (novo != antigo && valor.Sign() > 0)
                impostoItem->SetFieldDecimal(coluna, Proporcao(valor, novo, antigo));
        }
        impostoItem->Post();
        itens->Edit();
        // Each item is marked "R", and its accounting value is rebuilt from its net total plus the
        // adjusted IPI, the financial charge and the adjusted substitution.
        itens->SetFieldAsString(TItemPedidoNota::statusCalc, QStringLiteral("R"));
        const TKxDecimal contabil = itens->GetFieldAsDecimal(TItemPedidoNota::totalLiquido) +
                                    Valor(impostoItem, TPedidoNotaImposto::vlrIPI) +
                                    itens->GetValorEncargoFinanItem() +
                                    Valor(impostoItem, TPedidoNotaImposto::vlrSubst);
        itens->SetFieldMoney(TItemPedidoNota::valorContabil, contabil);
        itens->Post();
    }

    totais->Edit();
    // The note totals become exactly the typed values, even where the item values do not yet sum
    // to them. AcertaDiferencas reconciles that remainder.
    for (const QString& campo : Campos())
        totais->SetFieldDecimal(Coluna(totais, campo), Valor(memoria, campo));
    totais->Post();

    AcertaTotalGeral(nota, Valor(totais, TPedidoNotaImposto::vlrIPI) + Valor(totais, TPedidoNotaImposto::vlrSubst));
    nota->Post();
    // The adjusted rows are the truth now: the save must not sum them again.
    itens->RecalcularTotais = false;
}

bool TPedidoNotaImpostoHandle::AcertaDiferencas(TNota* nota)
{
    using namespace pedidonotaimpostohandle;
    TSemValidacao semValidacao(nota);
    TPedidoNotaImposto* totais = nota->GetImposto();
    TItemNota* itens = nota->GetItems();
    TPedidoNotaImposto* impostoItem = itens->GetImposto();
    bool corrigiu = false;
    for (const QString& campo : Campos()) {
        // Only positive totals are reconciled. Zero or negative totals are skipped.
        const TKxDecimal total = Valor(totais, Coluna(totais, campo));
        if (total.Sign() <= 0)
            continue;
        const int coluna = Coluna(impostoItem, campo);
        TKxDecimal soma(0, 2);
        QVariant ultimo;
        // Sums the column over all items and remembers the last item's key. With no items, the key
        // stays invalid and the column is skipped.
        for (itens->First(); !itens->Eof(); itens->Next()) {
            soma = soma + Valor(impostoItem, coluna);
            ultimo = itens->FieldOf(TItemPedidoNota::pk_itemPedidoNota)->Value();
        }
        if (soma == total || !ultimo.isValid())
            continue;
        // Example: a total of 100.00 spread as 33.33 on three items sums to 99.99, so the last
        // item gets +0.01 and becomes 33.34. The next column restarts from the first item, so
        // moving the cursor here is harmless.
        itens->LocatePK(ultimo);
        impostoItem->Edit();
        impostoItem->SetFieldDecimal(coluna, Valor(impostoItem, coluna) + (total - soma));
        impostoItem->Post();
        corrigiu = true;
    }
    itens->RecalcularTotais = false;
    return corrigiu;
}

void TPedidoNotaImpostoHandle::GravaNota(TNota* nota)
{
    using namespace pedidonotaimpostohandle;
    TSemValidacao semValidacao(nota);
    // Commit is reached only when posting and ApplyUpdates return without throwing.
    TKxTransacao transacao;
    if (nota->IsEditing())
        nota->Post();
    nota->ApplyUpdates(0);
    transacao.Commit();
}

void TPedidoNotaImpostoHandle::Ajusta(TKxDataSet* memoria, TNota* nota)
{
    // The order is required: the rounding pass must see the scaled item values and the final
    // totals, and the save must come last.
    AjustaImpostos(memoria, nota);
    AcertaDiferencas(nota);
    GravaNota(nota);
}
