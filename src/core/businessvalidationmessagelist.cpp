#include "businessvalidationmessagelist.h"

#include "businessvalidationmessage.h"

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
        text += message->FieldName() + QLatin1String(" - ") + message->Text + QLatin1String("\r\n");
    }
    return text;
}
