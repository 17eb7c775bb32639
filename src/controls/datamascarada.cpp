#include "datamascarada.h"

#include "kxdateutils.h"
#include "kxedit.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>

namespace datamascarada {

const QString kFormatoData = QStringLiteral("dd/MM/yyyy");

}  // namespace datamascarada

TDataMascarada::TDataMascarada(const QString& caption, const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(caption, this), 0, 0, 1, 2);
    Edit = new TKxEdit(this);
    Edit->setObjectName(QStringLiteral("edt") + name);
    Edit->SetMascara(QStringLiteral("!99/99/9999;1; "));
    Edit->setMinimumWidth(100);
    Edit->setMaximumWidth(110);
    Picker = new QDateEdit(this);
    Picker->setObjectName(QStringLiteral("dtp") + name);
    Picker->setCalendarPopup(true);
    Picker->setDisplayFormat(datamascarada::kFormatoData);
    Picker->setMaximumWidth(120);
    layout->addWidget(Edit, 1, 0);
    layout->addWidget(Picker, 1, 1);
    layout->setColumnStretch(2, 1);
    connect(Picker, &QDateEdit::dateChanged, this, [this](const QDate& data) { Edit->setText(data.toString(datamascarada::kFormatoData)); });
    connect(Edit, &QLineEdit::editingFinished, this, [this] { EdtExit(); });
}

QDate TDataMascarada::Data() const
{
    return Picker->date();
}

void TDataMascarada::SetData(const QDate& data)
{
    Picker->setDate(data);
    Edit->setText(data.toString(datamascarada::kFormatoData));
}

void TDataMascarada::EdtExit()
{
    QDate data;
    if (KxTryStrToDate(Edit->text().trimmed(), &data) && data.isValid())
        Picker->setDate(data);
    Edit->setText(Picker->date().toString(datamascarada::kFormatoData));
}
