#include "frmselempresa.h"

#include "frasel.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFrmSelEmpresa::TFrmSelEmpresa(QWidget* parent) : TFormPadraoGeral(parent)
{
    setObjectName(QStringLiteral("FrmSelEmpresa"));
    SetCaption(QStringLiteral("Selecionar empresas"));
    resize(360, 320);

    auto* layout = new QVBoxLayout(this);
    fraSel1 = new TfraSel(this);
    fraSel1->setObjectName(QStringLiteral("fraSel1"));
    layout->addWidget(fraSel1, 1);

    auto* bar = new QHBoxLayout;
    btnTodos = new QPushButton(QStringLiteral("&Todos"), this);
    btnTodos->setObjectName(QStringLiteral("btnTodos"));
    btnTodos->hide();
    btnNenhum = new QPushButton(QStringLiteral("&Nenhum"), this);
    btnNenhum->setObjectName(QStringLiteral("btnNenhum"));
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    bar->addWidget(btnTodos);
    bar->addWidget(btnNenhum);
    bar->addStretch(1);
    bar->addWidget(btnOK);
    layout->addLayout(bar);

    connect(btnOK, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btnOKClick();
        });
    });
    connect(btnTodos, &QPushButton::clicked, this, [this] { fraSel1->CheckAll(true); });
    connect(btnNenhum, &QPushButton::clicked, this, [this] { fraSel1->CheckAll(false); });
}

TFrmSelEmpresa::~TFrmSelEmpresa() = default;

void TFrmSelEmpresa::FormShow()
{
    TFormPadraoGeral::FormShow();
    btnTodos->setEnabled(!fraSel1->SelecaoUnica);
}

bool TFrmSelEmpresa::VerificaSelecao()
{
    for (int i = 0; i < fraSel1->Count(); ++i)
        if (fraSel1->Marcado(i))
            return true;
    Mensagem(QStringLiteral("Selecione pelo menos uma empresa."), 0);
    return false;
}

void TFrmSelEmpresa::btnOKClick()
{
    if (VerificaSelecao())
        accept();
}

void TFrmSelEmpresa::reject()
{
    VerificaSelecao();
    TFormPadraoGeral::reject();
}
