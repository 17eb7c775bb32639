#include "nfsetelas.h"

#include "kxedit.h"
#include "kxmessages.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>

#include <exception>

namespace nfsetelas {

namespace {
const QString kFormato = QStringLiteral("dd/MM/yyyy");
}

void Protegido(const std::function<void()>& passo)
{
    try {
        passo();
    } catch (...) {
        KxShowError(std::current_exception());
    }
}

void CriaData(QWidget* pai, QFormLayout* form, const QString& rotulo, TKxEdit*& edit, QDateEdit*& picker,
              const QDate& data)
{
    auto* linha = new QHBoxLayout;
    edit = new TKxEdit(pai);
    edit->SetMascara(QStringLiteral("!99/99/9999;1; "));
    edit->setMaxLength(10);
    edit->setMaximumWidth(100);
    edit->setText(data.toString(kFormato));
    picker = new QDateEdit(data, pai);
    picker->setDisplayFormat(kFormato);
    picker->setCalendarPopup(true);
    linha->addWidget(edit);
    linha->addWidget(picker);
    linha->addStretch(1);
    form->addRow(rotulo, linha);
    TKxEdit* e = edit;
    QDateEdit* p = picker;
    QObject::connect(p, &QDateEdit::dateChanged, e, [e](const QDate& d) { e->setText(d.toString(kFormato)); });
    QObject::connect(e, &QLineEdit::editingFinished, p, [e, p] {
        const QDate d = DataDe(e);
        if (d.isValid())
            p->setDate(d);
    });
}

QDate DataDe(const TKxEdit* edit)
{
    return QDate::fromString(edit->text().trimmed(), kFormato);
}

bool DataVazia(const TKxEdit* edit)
{
    QString texto = edit->text();
    texto.remove(QLatin1Char('/'));
    return texto.trimmed().isEmpty();
}

} // namespace nfsetelas
