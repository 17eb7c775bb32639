#include "frmcancelarnfseabrasf.h"

#include "nfeentrada.h"

#include "notaeletronica.h"

#include "formlauncher.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmCancelarNFSeAbrasf::TFrmCancelarNFSeAbrasf(QWidget* parent) : TGRFrmPadrao(parent)
{
    setObjectName(QStringLiteral("FrmCancelarNFSeAbrasf"));
    setWindowTitle(QStringLiteral("Cancelar NFS-e"));
    auto* layout = new QVBoxLayout(ClientArea());
    auto* form = new QFormLayout;
    edNumero = new QLineEdit(ClientArea());
    edNumero->setObjectName(QStringLiteral("edNumero"));
    edNumero->setReadOnly(true);
    form->addRow(QStringLiteral("Número NFS-e "), edNumero);
    layout->addLayout(form);
    auto* botoes = new QHBoxLayout;
    SpeedButton2 = new QPushButton(QStringLiteral("Cancelar NFS-e"), ClientArea());
    btnFechar = new QPushButton(QStringLiteral("Fechar"), ClientArea());
    botoes->addStretch(1);
    botoes->addWidget(SpeedButton2);
    botoes->addWidget(btnFechar);
    layout->addLayout(botoes);
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { CancelarClick(); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
}

TFrmCancelarNFSeAbrasf::~TFrmCancelarNFSeAbrasf() = default;

void TFrmCancelarNFSeAbrasf::FormShow()
{
    TGRFrmPadrao::FormShow();
    KxProtege([&] {
        Carrega();
    });
}

void TFrmCancelarNFSeAbrasf::Carrega()
{
    // The NFS-e the city returned is kept with the note.
    edNumero->setText(m_pkNota ? TNFEEletronicaConsultaDAO::NumeroNFSeDaNota(m_pkNota) : QString());
}

void TFrmCancelarNFSeAbrasf::CancelarClick()
{
    // The city's cancellation goes through a service this installation does
    // not reach: the note stays as it is.
    Mensagem(QStringLiteral("O cancelamento da NFS-e junto à Prefeitura não está disponível neste sistema. Cancele a "
                            "NFS-e no portal da Prefeitura e depois cancele a nota."),
             0);
    accept();
}

void ExecutaCancelarNFSe(qint64 pkNota)
{
    TFrmCancelarNFSeAbrasf tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.SetNota(pkNota);
    tela.CreateForm();
    KxExecModal(&tela);
}
