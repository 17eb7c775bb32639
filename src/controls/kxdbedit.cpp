/*
 * Adds display rules by field type to the data-aware edit. On each data change it picks the date
 * mask or the general mask, lets the base class fill the text, and then, outside focused editing,
 * reformats integers, money values and masked texts. UpdateData tidies signs and dates, then lets
 * the base class store the text only in edit or insert state. MaxValor is checked twice: the
 * link's record check throws to stop the post, and BeforeExit shows a message and aborts the exit.
 * A comma key in a decimal field that already has a comma only moves the cursor.
 */
#include "kxdbedit.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxedittext.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxmessages.h"
#include "kxrounding.h"

#include <QKeyEvent>

namespace kxdbedit {

enum TFieldGroup { fgInteger, fgFloat, fgDate, fgOther };

// Groups field types so display and entry rules are chosen per family. Types not listed fall to
// fgOther.
TFieldGroup GroupOf(const TKxField* field)
{
    switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        return fgInteger;
    case ftFloat:
    case ftCurrency:
    case ftFMTBcd:
    // Our driver gives every scaled NUMERIC as ftBCD: those are the money
    // fields, shown with Moeda like the other decimals.
    case ftBCD:
        return fgFloat;
    case ftDate:
    case ftTimeStamp:
        return fgDate;
    default:
        return fgOther;
    }
}

// Only edit and insert count, so browse state never stores text or checks MaxValor.
bool IsEditingState(const TKxField* field)
{
    const TDataSetState state = field->DataSet()->State();
    return state == dsEdit || state == dsInsert;
}

const QString MaxValorMessage = QStringLiteral("Valor acima da faixa permitida!");

} // namespace kxdbedit

TKxDBEdit::TKxDBEdit(QWidget* parent) : TKxDBEditCustom(parent)
{
    DataLink()->OnCheckRecord = [this] {
        // Stops the post as well as the exit: a value above the limit is never saved.
        if (AboveMaxValor())
            throw EKxError(QStringLiteral("-") + kxdbedit::MaxValorMessage);
    };
}

void TKxDBEdit::DataChange()
{
    TKxField* field = GetField();
    if (field && kxdbedit::GroupOf(field) == kxdbedit::fgDate)
        ApplyEditMask(MascaraData());
    else
        ApplyEditMask(Mascara());
    TKxDBEditCustom::DataChange();
    if (!field)
        return;
    // Reformatting is for display only. While focused in a modifiable record, the plain edit text
    // from the base class is kept.
    if (!(Focused() && DataLink()->CanModify()) && !field->IsNull()) {
        const QString shown = text();
        TKxDecimal number;
        switch (kxdbedit::GroupOf(field)) {
        case kxdbedit::fgInteger:
            // Integers are shown through mask '0', and text that does not parse shows as 0.
            setText(FormatByMask(QStringLiteral("0"),
                                 TKxDecimal::TryParse(shown, &number) ? number.ToDouble() : 0.0));
            break;
        case kxdbedit::fgFloat:
            // From the value, not the shown text: a display format or the
            // thousands dots of a decimal would read as another number.
            setText(FormataMoeda(m_moeda, m_decimais, field->AsFloat()));
            break;
        case kxdbedit::fgOther:
            if (!EditMask().IsEmpty() && EditMask().Source.section(QLatin1Char(';'), 0, 0) != QLatin1String("9.9.9.99"))
                setText(RemoveCaracteres(shown, QStringLiteral("/-.")));
            break;
        case kxdbedit::fgDate:
            break;
        }
    }
    LinkUp(field);
}

void TKxDBEdit::UpdateData()
{
    TKxField* field = GetField();
    switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: {
        const QString typed = text();
        // A minus anywhere makes the number negative and moves to the front. For example '12-'
        // becomes '-12' and '+5' becomes '5'.
        const bool negative = typed.contains(QLatin1Char('-'));
        QString rest = RemoveCaracteres(typed, QStringLiteral("-+")).trimmed();
        if (negative)
            rest = QStringLiteral("-") + rest;
        if (rest != typed)
            setText(rest);
        break;
    }
    case ftDate:
    case ftTimeStamp: {
        // A blank date is no date; any other text must be one: it is refused
        // with the field's message, never turned into a null.
        const QString value = MaskedText();
        if (!KxIsBlankText(value)) {
            QDate date;
            if (!KxParseDate(value.trimmed(), &date))
                field->Coerce(value);  // throws the field's own refusal
            // A parsed date is rewritten as dd/MM/yyyy before it is stored.
            if (date.isValid())
                setText(date.toString(QStringLiteral("dd/MM/yyyy")));
        }
        break;
    }
    default:
        break;
    }
    // Outside edit or insert nothing is stored, though the text may already have been tidied.
    if (kxdbedit::IsEditingState(field))
        TKxDBEditCustom::UpdateData();
}

void TKxDBEdit::DoEnter()
{
    TKxDBEditCustom::DoEnter();
    TKxField* field = GetField();
    if (!field)
        return;
    const kxdbedit::TFieldGroup group = kxdbedit::GroupOf(field);
    if (group == kxdbedit::fgInteger || group == kxdbedit::fgFloat) {
        // The modified mark is saved and set again around the cleanup, so a pending change is
        // still written on exit.
        const bool modified = DataLink()->Modified();
        setText(LimpaNumero(text()));
        if (modified)
            DataLink()->SetModified();
    }
}

void TKxDBEdit::keyPressEvent(QKeyEvent* event)
{
    TKxField* field = GetField();
    const QString typed = event->text();
    // A second comma in a decimal field is swallowed. With the cursor left of the existing comma
    // it jumps just past it, e.g. '12|,50' becomes '12,|50'.
    if (field && typed == QStringLiteral(",")) {
        const TFieldType type = field->DataType();
        if (type == ftFloat || type == ftCurrency || type == ftBCD || type == ftFMTBcd) {
            const int separator = text().indexOf(QLatin1Char(','));
            if (separator >= 0) {
                if (!hasSelectedText() && cursorPosition() <= separator)
                    setCursorPosition(separator + 1);
                event->accept();
                return;
            }
        }
    }
    TKxDBEditCustom::keyPressEvent(event);
}

bool TKxDBEdit::AboveMaxValor() const
{
    TKxField* field = GetField();
    // MaxValor of 0 or less means no limit. Null values and records not being edited never count
    // as above it.
    if (!field || m_maxValor <= 0 || !kxdbedit::IsEditingState(field) || field->IsNull())
        return false;
    // Written as a negated <=, so a NaN value also counts as above.
    return !(field->AsFloat() <= m_maxValor);
}

void TKxDBEdit::BeforeExit()
{
    // The base class writes the pending text first, so the check sees the value just typed.
    TKxDBEditCustom::BeforeExit();
    if (AboveMaxValor()) {
        KxShowMessage(kxdbedit::MaxValorMessage);
        throw EKxAbort();
    }
}

void TKxDBEdit::LinkClick()
{
    Captioned()->RunAction();
    if (TKxDataSource* link = LinkSource()) {
        if (TKxDataSource* list = ListSource()) {
            if (list->DataSet()) {
                // Closing and reopening reloads the list source after the action has run.
                list->DataSet()->Close();
                list->DataSet()->Open();
            }
        }
        TKxField* field = GetField();
        auto* linked = dynamic_cast<TKxDataSet*>(link->DataSet());
        // The linked data set's current key is copied into the field only while the record is
        // being edited.
        if (field && linked && kxdbedit::IsEditingState(field))
            field->SetValue(linked->KeyValue());
    }
    setFocus(Qt::OtherFocusReason);
}
