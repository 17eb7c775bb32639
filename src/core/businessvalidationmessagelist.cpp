/*
 * Keeps a business object's validation messages in the order added and joins them into one text
 * for display, each line led by the column's caption when it has one.
 */
#include "businessvalidationmessagelist.h"

#include "businessvalidationmessage.h"
#include "kxlegendacoluna.h"

TBusinessValidationMessageList::~TBusinessValidationMessageList() = default;

TBusinessValidationMessage* TBusinessValidationMessageList::Item(int index) const
{
    return static_cast<TBusinessValidationMessage*>(GetItem(index));
}

TBusinessValidationMessage* TBusinessValidationMessageList::AddMessage(const QString& fieldName, const QString& text,
                                                                       bool isWarning)
{
    auto* message = new TBusinessValidationMessage(this, fieldName, text, isWarning);
    Add(message);
    return message;
}

QString TBusinessValidationMessageList::GetText() const
{
    QString text;
    for (int i = 0; i < Count(); ++i) {
        const TBusinessValidationMessage* message = Item(i);
        // The field as a caption reads it; the record's own key names no field.
        const QString campo = message->FieldName().trimmed().toUpper().startsWith(QLatin1String("PK_"))
                                  ? QString()
                                  : KxLegendaDaColuna(message->FieldName());
        // A column named PK_... gets neither caption nor separator, and neither does one whose
        // caption comes back empty: text "X" on a column with caption "C" gives "C - X" and CR LF,
        // while on PK_ITEM it gives just "X" and CR LF.
        text += (campo.isEmpty() ? QString() : campo + QLatin1String(" - ")) + message->Text + QLatin1String("\r\n");
    }
    return text;
}
