#include "manautorizacaosolicsend.h"

#include "checkautorizacao.h"
#include "manautorizacaosolic.h"

#include "grxmlreader.h"
#include "kxchecklist.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

TmanAutorizacaoSolicSend::TmanAutorizacaoSolicSend(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("manAutorizacaoSolicSend"));
    setWindowTitle(QStringLiteral("Solicitação de Autorizacao"));
    resize(640, 560);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Solicitação de Autorização"));
    Label2->setText(QStringLiteral("Selecione os Documentos para os quais deseja a Autorização"));
    pnlInfo = new QWidget(tsBegin);
    pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
    static_cast<QVBoxLayout*>(tsBegin->layout())->addWidget(pnlInfo, 1);
    auto* info = new QVBoxLayout(pnlInfo);
    info->setContentsMargins(0, 0, 0, 0);
    Frame = nullptr;

    tbsDestinatario = new QWidget;
    tbsDestinatario->setObjectName(QStringLiteral("tbsDestinatario"));
    lblEnviada = new QLabel(QStringLiteral("Ok! Solicitação de Autorização foi enviada."), tbsDestinatario);
    auto* sent = new QVBoxLayout(tbsDestinatario);
    sent->addWidget(lblEnviada);
    sent->addStretch(1);
    Pages->addTab(tbsDestinatario, QStringLiteral("Solicitação de Autorização Enviada"));
}

void TmanAutorizacaoSolicSend::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    Frame = new TmanAutorizacaoSolic(pnlInfo);
    pnlInfo->layout()->addWidget(Frame);
    Frame->SetAutorizacao(m_checker);
}

void TmanAutorizacaoSolicSend::SetAutorizacao(TCheckAutorizacao* checker)
{
    m_checker = checker;
    if (Frame)
        Frame->SetAutorizacao(checker);
}

void TmanAutorizacaoSolicSend::Carrega()
{
    CreateForm();
    Frame->SetAutorizacao(m_checker);
    Frame->Carrega();
    m_carregado = true;
}

void TmanAutorizacaoSolicSend::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    // The opener loads before showing, so that a request without documents
    // never opens; a screen shown without that still gets its page.
    if (!m_carregado && m_checker) {
        KxProtege([&] {
            Carrega();
        });
    }
}

bool TmanAutorizacaoSolicSend::PodeAvancar(QWidget* nextPage)
{
    if (nextPage != tbsDestinatario)
        return true;
    // Sent here, before the page says so: a failure leaves the user on the
    // request to correct it or give up.
    if (Frame->DestinatariosMarcados().isEmpty()) {
        Mensagem(QStringLiteral("Selecione o(s) Colaborador(es) a quem deseja solicitar a Autorização!"), 0);
        Frame->LstCoop->setFocus();
        return false;
    }
    TCheckAutorizacao* checker = Frame->Autorizacao();
    // Kept documents leave the request only once it went: after a failure
    // the user may tick again a document he had dropped.
    const QString original = checker ? checker->Documento()->GetXMLText() : QString();
    try {
        Frame->Guarda();
        m_resultado = Frame->Envia() > 0;
    } catch (...) {
        if (checker)
            checker->CarregaParametros(original);
        KxShowError(std::current_exception());
        return false;
    }
    return true;
}

void TmanAutorizacaoSolicSend::PaginaExibida(QWidget* sheet)
{
    // Once sent there is no way back: only Finalizar closes.
    if (sheet == tbsDestinatario)
        DesabilitaBotoes({bwVoltar, bwCancelar});
}
