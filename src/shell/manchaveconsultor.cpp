#include "manchaveconsultor.h"

#include "chaveconsultor.h"
#include "formlauncher.h"

#include "kxedit.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <exception>

TmanChaveConsultor::TmanChaveConsultor(QWidget* parent) : TFormPadraoGeral(parent)
{
    setObjectName(QStringLiteral("manChaveConsultor"));
    setWindowTitle(QStringLiteral("Informe a chave de Consultor do Kova"));

    auto* layout = new QVBoxLayout(this);
    // Room above the edit for its caption.
    layout->setContentsMargins(16, 28, 16, 8);
    layout->setSpacing(16);
    chave = new TKxEdit(this);
    chave->setObjectName(QStringLiteral("chave"));
    chave->SetCaption(QStringLiteral("Chave"));
    chave->SetCaptionPosition(lpAbove);
    chave->setEchoMode(QLineEdit::Password);
    chave->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), chave));
    layout->addWidget(chave);

    auto* bar = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    bar->addStretch(1);
    bar->addWidget(btnOk);
    bar->addWidget(btnCancel);
    layout->addLayout(bar);
    resize(300, 130);

    connect(btnOk, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            OkClick();
        });
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
}

TmanChaveConsultor::~TmanChaveConsultor() = default;

void TmanChaveConsultor::OkClick()
{
    if (TChaveConsultor::Confere(chave->text())) {
        accept();
        return;
    }
    Mensagem(QStringLiteral("Chave não confere!"), 0);
    chave->selectAll();
    chave->setFocus();
}

void TmanChaveConsultor::CancelClick()
{
    reject();
}

bool PedeChaveConsultor()
{
    if (!TChaveConsultor::Definida()) {
        Mensagem(TChaveConsultor::MensagemNaoDefinida, 0);
        return false;
    }
    TmanChaveConsultor dialog;
    dialog.CreateForm();
    return KxExecModal(&dialog) == QDialog::Accepted;
}
