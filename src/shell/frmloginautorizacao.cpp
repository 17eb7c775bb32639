#include "frmloginautorizacao.h"

#include "formlauncher.h"
#include "manlogin.h"

#include "kxedit.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

TFrmLoginAutorizacao::TFrmLoginAutorizacao(QWidget* parent) : TFormPadraoGeral(parent)
{
    setObjectName(QStringLiteral("FrmLoginAutorizacao"));
    setWindowTitle(QStringLiteral("Autorização"));

    auto* layout = new QVBoxLayout(this);
    // Room above each edit for its caption.
    layout->setContentsMargins(16, 28, 16, 8);
    layout->setSpacing(24);
    auto novoEdit = [this](const QString& name, const QString& caption) {
        auto* edit = new TKxEdit(this);
        edit->setObjectName(name);
        edit->SetCaption(caption);
        edit->SetCaptionPosition(lpAbove);
        return edit;
    };
    kxeUsuario = novoEdit(QStringLiteral("kxeUsuario"), QStringLiteral("Usuário"));
    kxeSenha = novoEdit(QStringLiteral("kxeSenha"), QStringLiteral("Senha"));
    kxeSenha->setEchoMode(QLineEdit::Password);
    kxeCargo = novoEdit(QStringLiteral("kxeCargo"), QString());
    kxeCargo->setEchoMode(QLineEdit::Password);
    kxeCargo->setVisible(false);
    layout->addWidget(kxeUsuario);
    layout->addWidget(kxeSenha);

    auto* bar = new QHBoxLayout;
    BtnOk = new QPushButton(QStringLiteral("&Ok"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    bar->addStretch(1);
    bar->addWidget(BtnOk);
    bar->addWidget(BtnCancelar);
    layout->addLayout(bar);
    resize(300, 200);

    connect(BtnOk, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            Ok();
        });
    });
    connect(BtnCancelar, &QPushButton::clicked, this, [this] { Cancelar(); });
}

TFrmLoginAutorizacao::~TFrmLoginAutorizacao() = default;

void TFrmLoginAutorizacao::Ok()
{
    TmanLogin login;
    login.kxeUsuario->setText(kxeUsuario->text());
    login.kxeSenha->setText(kxeSenha->text());
    m_autorizado = false;
    QString cargo;
    if (login.ValidaLoginCargo(cargo)) {
        m_autorizado = true;
        kxeCargo->setText(cargo);
        accept();
        return;
    }
    Mensagem(QStringLiteral("Login incorreto, verifique."), 0);
    kxeUsuario->setFocus();
}

void TFrmLoginAutorizacao::Cancelar()
{
    m_autorizado = false;
    reject();
}

bool TFrmLoginAutorizacao::Autoriza(QString& usuario, QString& senha, QString& cargo)
{
    usuario.clear();
    senha.clear();
    cargo.clear();
    TFrmLoginAutorizacao dialog;
    dialog.CreateForm();
    KxExecModal(&dialog);
    usuario = dialog.kxeUsuario->text().trimmed();
    senha = dialog.kxeSenha->text().trimmed();
    cargo = dialog.kxeCargo->text().trimmed();
    return dialog.Autorizado();
}
