#include "frmeventosnfe.h"

#include "eventodestinatario.h"

#include "kxexception.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "notaentrada.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

const QString TFrmEventosNFe::MsgSemChave = QStringLiteral("Não existe Chave para a NF-e selecionada. Verifique.");

TFrmEventosNFe::TFrmEventosNFe(const QString& chave, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmEventosNFe"));
    setWindowTitle(QStringLiteral("Eventos NF-e"));
    edtChave = new QLineEdit(chave, this);
    edtChave->setObjectName(QStringLiteral("edtChave"));
    edtChave->setReadOnly(true);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    btnManifestacao = new QPushButton(QStringLiteral("Enviar Manifestação"), this);
    btnManifestacao->setObjectName(QStringLiteral("btnManifestacao"));
    btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Chave da NF-e"), this));
    layout->addWidget(edtChave);
    layout->addWidget(Memo, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnManifestacao);
    botoes->addWidget(btnFechar);
    layout->addLayout(botoes);
    connect(btnManifestacao, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btnManifestacaoClick();
        });
    });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
}

void TFrmEventosNFe::btnManifestacaoClick()
{
    if (!TEventoDestinatario::Envia)
        throw EKxError(QStringLiteral("-O envio de eventos da NF-e não está disponível."));
    Memo->appendPlainText(TEventoDestinatario::Envia(edtChave->text().trimmed(), QStringLiteral("210200"), QString()));
}

void TFrmEventosNFe::Executa(TNotaEntrada* nota, QWidget* parent)
{
    const QString chave = nota ? nota->GetFieldAsString(TNota::Id_Nfe).trimmed() : QString();
    if (chave.isEmpty()) {
        Mensagem(MsgSemChave);
        return;
    }
    TFrmEventosNFe tela(chave, parent);
    if (Mostra)
        Mostra(tela);
    else
        tela.exec();
}
