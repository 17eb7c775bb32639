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
    edtNome = new QLineEdit(this);
    edtNome->setObjectName(QStringLiteral("edtNome"));
    edtValor = new QLineEdit(this);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    campos->addRow(QStringLiteral("Nome:"), edtNome);
    campos->addRow(QStringLiteral("Valor:"), edtValor);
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
    edtNome->installEventFilter(this);
}

void TGRFrmEditVar::Prepara(const QString& nome, const QString& valor)
{
    edtNome->setText(nome);
    edtNome->setReadOnly(true);
    edtValor->setText(valor);
}

QString TGRFrmEditVar::Nome() const
{
    return edtNome->text();
}

QString TGRFrmEditVar::Valor() const
{
    return edtValor->text().trimmed().isEmpty() ? QStringLiteral("0") : edtValor->text().trimmed();
}

void TGRFrmEditVar::Confirma()
{
    if (edtNome->text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Digite um nome para a variavel."));
        edtNome->setFocus();
        return;
    }
    accept();
}

// A name holds no operator or parenthesis: the formula could not tell it apart.
bool TGRFrmEditVar::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == edtNome && evento->type() == QEvent::KeyPress) {
        const QString texto = static_cast<QKeyEvent*>(evento)->text();
        if (texto.size() == 1 && QStringLiteral("()*+-/").contains(texto.at(0))) {
            QApplication::beep();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
