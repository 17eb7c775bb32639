/*
 * Edits a variable's name and value in a modal dialog. The caller may lock the name with SetVar
 * before showing. showEvent then focuses whichever field can still be edited. Confirma refuses a
 * blank name, an event filter on the name field swallows operator and parenthesis keys, and Valor
 * turns a blank value into "0".
 */
#include "grfrmeditvar.h"

#include "kxmessagesink.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TGRFrmEditVar::TGRFrmEditVar(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Editar variavel"));
    setObjectName(QStringLiteral("TGRFrmEditVar"));
    auto* layout = new QVBoxLayout(this);
    auto* campos = new QFormLayout;
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edValue = new QLineEdit(this);
    edValue->setObjectName(QStringLiteral("edValue"));
    campos->addRow(QStringLiteral("Nome:"), edName);
    campos->addRow(QStringLiteral("Valor:"), edValue);
    layout->addLayout(campos);
    auto* botoes = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    auto* cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    botoes->addStretch();
    botoes->addWidget(ok);
    botoes->addWidget(cancelar);
    layout->addLayout(botoes);
    connect(ok, &QPushButton::clicked, this, &TGRFrmEditVar::Confirma);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Installing the filter here is what routes the name field's key presses through eventFilter;
    // without it the operator keys would reach the field.
    edName->installEventFilter(this);
}

void TGRFrmEditVar::SetVar(const QString& nome, const QString& valor)
{
    edName->setText(nome);
    // The field is both read-only and disabled. Being disabled is also what tells showEvent to put
    // the focus on the value instead.
    edName->setReadOnly(true);
    edName->setEnabled(false);
    edValue->setText(valor);
}

void TGRFrmEditVar::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The name when it may change, else the value.
    if (edName->isEnabled())
        edName->setFocus();
    else
        edValue->setFocus();
}

QString TGRFrmEditVar::Nome() const
{
    return edName->text();
}

QString TGRFrmEditVar::Valor() const
{
    // The value is trimmed before the test and before it is returned. For example, "  " gives "0"
    // and " 12 " gives "12".
    return edValue->text().trimmed().isEmpty() ? QStringLiteral("0") : edValue->text().trimmed();
}

void TGRFrmEditVar::Confirma()
{
    // Only the name is required. A blank value is accepted here and becomes "0" through Valor.
    if (edName->text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Digite um nome para a variavel."));
        edName->setFocus();
        return;
    }
    accept();
}

// A name holds no operator or parenthesis: the formula could not tell it apart.
bool TGRFrmEditVar::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == edName && evento->type() == QEvent::KeyPress) {
        const QString texto = static_cast<QKeyEvent*>(evento)->text();
        // Only key presses that produce exactly one character are checked. Returning true consumes
        // the event, so the character never reaches the field.
        if (texto.size() == 1 && QStringLiteral("()*+-/").contains(texto.at(0))) {
            QApplication::beep();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
