#include "manautorizacaoretorno.h"

#include "autorizacaodoclist.h"
#include "autorizacaotelas.h"
#include "checkautorizacao.h"
#include "dm.h"

#include "grxmlprop.h"
#include "grxmlreader.h"
#include "kxedit.h"
#include "kxmemo.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "msgstack.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>
#include <memory>

TmanAutorizacaoRetorno::TmanAutorizacaoRetorno(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("manAutorizacaoRetorno"));
    setWindowTitle(QStringLiteral("Retorno de Solicitação de Autorização"));
    resize(640, 520);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Execute os Documentos Autorizados"));
    Label2->hide();

    QGridLayout* layout = TAutorizacaoTelas::Cabecalho(tsBegin, QStringLiteral("Autorizado pelo Colaborador"),
                                                       Atividade, TipoDoc, ColaboradorSol);
    QWidget* page = layout->parentWidget();
    layout->addWidget(ColaboradorSol, 1, 0);
    btExecutar = new QPushButton(QStringLiteral("&Executar"), page);
    btExecutar->setObjectName(QStringLiteral("btExecutar"));
    btExecutar->setEnabled(false);
    layout->addWidget(btExecutar, 1, 1, Qt::AlignRight | Qt::AlignBottom);

    TAutorizacaoTelas::Documentos(
        layout, {QStringLiteral("Documento"), QStringLiteral("Valor"), QStringLiteral("Informações Adicionais")},
        false, lvDocInfo, mmInfo, Comentarios);
    Comentarios->setReadOnly(true);

    lvDocInfo->OnChange = [this](int row) { lvDocInfoChange(row); };
    auto executa = [this] {
        KxProtege([&] {
            lvDocInfoDblClick();
        });
    };
    connect(lvDocInfo, &QTreeWidget::itemDoubleClicked, this, executa);
    connect(btExecutar, &QPushButton::clicked, this, executa);
}

void TmanAutorizacaoRetorno::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_resultado = false;
}

void TmanAutorizacaoRetorno::Carrega()
{
    CreateForm();
    TCheckAutorizacao& checker = *m_checker;
    TAutorizacaoTelas::CarregaCabecalho(checker, Atividade, TipoDoc, Comentarios);
    lvDocInfo->clear();
    TAutorizacaoTelas::CarregaDocumentos(checker, lvDocInfo, QStringLiteral("-Documentos não foram informados!"));
    ColaboradorSol->setText(TAutorizacaoTelas::NomeCooperador(checker.IdAutorizador()));
    btExecutar->setEnabled(false);
}

void TmanAutorizacaoRetorno::lvDocInfoChange(int row)
{
    btExecutar->setEnabled(row >= 0 && lvDocInfo->StateIndex(row) == 0);
    if (row >= 0)
        mmInfo->setPlainText(lvDocInfo->InfoDoc(row));
}

void TmanAutorizacaoRetorno::lvDocInfoDblClick()
{
    const int row = lvDocInfo->Selecionado();
    QAction* action = m_acaoExecutar;
    if (row < 0 || !action || lvDocInfo->StateIndex(row) != 0)
        return;
    const qint64 idDoc = lvDocInfo->IdDoc(row);

    // The activity's screen takes the tree at its first show and answers in it.
    auto tree = std::make_unique<TGRXMLReader>();
    tree->SetActive(true);
    tree->SetCreateOnSeek(true);
    tree->ForceProp(QStringLiteral("ENTRADAS.ID_DOC"))->SetTypedValue(QStringLiteral("Integer"), idDoc);
    TMsgStack* stack = DM() ? DM()->MsgStack() : nullptr;
    const int antes = stack ? stack->Count() : 0;
    if (stack)
        stack->Push(TMsgObject(tree->GetRoot()), QString(), {QStringLiteral("xml"), idDoc});

    struct TLimpaHint {
        QPointer<QAction> action;
        ~TLimpaHint()
        {
            if (action)
                action->setToolTip(QString());
        }
    } limpa{action};
    action->setToolTip(QStringLiteral("MODAL"));
    action->trigger();

    // A screen that never took the message must not hand it to the next one.
    if (stack && stack->Count() > antes && stack->Addressee(antes).isEmpty()) {
        TMsgObject object;
        TParamsArray params;
        stack->Pop(QString(), object, params);
    }
    const TGRXMLProp* executado = tree->FindProp(QStringLiteral("SAIDAS.EXECUTADO"));
    if (executado && executado->GetTypedValue(QStringLiteral("Boolean")).toBool()) {
        lvDocInfo->SetStateIndex(row, 1);
        btExecutar->setEnabled(false);
    }
}

void TmanAutorizacaoRetorno::closeEvent(QCloseEvent* event)
{
    TGRFrmPadraoWizard::closeEvent(event);
    if (!event->isAccepted())
        return;
    if (Pergunta(QStringLiteral("Atividade Completada?")) == IDYES)
        m_resultado = true;
}
