#include "frmapplypatch.h"

#include "frmfiltropatches.h"
#include "kxexception.h"
#include "kxinputboxtext.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "patchrequisicoes.h"
#include "tools.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace frmapplypatch {

// Corrections over products ask which one first.
bool PedeProdutoPara(const TCustomPatch* patch)
{
    return patch->ID == 1 || patch->ID == 8;
}

QString ProdutoPorInputBox()
{
    const QString texto = InputBoxText(QStringLiteral("Produto"),
                                       QStringLiteral("Entre com o Código do produto ou CANCELE para todos!"), QString());
    return InputBoxConfirmado() ? texto.trimmed().toUpper() : QString();
}

// A typed answer a correction asks for; empty when cancelled.
QString TextoPorInputBox(const QString& titulo, const QString& rotulo)
{
    const QString texto = InputBoxText(titulo, rotulo, QString());
    return InputBoxConfirmado() ? texto : QString();
}

} // namespace frmapplypatch

using namespace frmapplypatch;

std::function<QString()> TFrmApplyPatch::PedeProduto = &ProdutoPorInputBox;

TFrmApplyPatch::TFrmApplyPatch(QWidget* parent) : TGRFrmPadrao(parent)
{
    setObjectName(QStringLiteral("FrmApplyPatch"));
    setWindowTitle(QStringLiteral("Aplicação de correções no sistema"));
    resize(560, 420);
    auto* layout = new QVBoxLayout(ClientArea());
    pgcPatch = new QTabWidget(ClientArea());
    layout->addWidget(pgcPatch);

    auto* selecao = new QWidget;
    auto* layoutSelecao = new QVBoxLayout(selecao);
    layoutSelecao->addWidget(new QLabel(QStringLiteral("Correções"), selecao));
    lstCorrecoes = new QListWidget(selecao);
    lstCorrecoes->setObjectName(QStringLiteral("lstCorrecoes"));
    layoutSelecao->addWidget(lstCorrecoes);
    btnExecutar = new QPushButton(QStringLiteral("&Executar"), selecao);
    btnExecutar->setObjectName(QStringLiteral("btnExecutar"));
    auto* linhaBotao = new QHBoxLayout;
    linhaBotao->addStretch();
    linhaBotao->addWidget(btnExecutar);
    layoutSelecao->addLayout(linhaBotao);
    pgcPatch->addTab(selecao, QStringLiteral("Selecione o patch"));

    auto* execucao = new QWidget;
    auto* layoutExecucao = new QVBoxLayout(execucao);
    layoutExecucao->addWidget(new QLabel(
        QStringLiteral("O sistema está aplicando as correções necessárias. Aguarde por favor..."), execucao));
    lblStatus = new QLabel(execucao);
    layoutExecucao->addWidget(lblStatus);
    pbGauge = new QProgressBar(execucao);
    layoutExecucao->addWidget(pbGauge);
    lstExecucao = new QListWidget(execucao);
    layoutExecucao->addWidget(lstExecucao);
    pgcPatch->addTab(execucao, QStringLiteral("Executando..."));

    connect(btnExecutar, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            Executar();
        });
    });

    m_manager.OnInicio = [this](int maximo) {
        pbGauge->setMaximum(maximo);
        pbGauge->setValue(0);
        pbGauge->show();
    };
    m_manager.OnPasso = [this](TCustomPatch*) { pbGauge->setValue(pbGauge->value() + 1); };
    m_manager.OnMensagem = [this](const QString& texto) { lblStatus->setText(texto); };
    TPatchRequisicoes::PedeFiltros = &TFrmFiltroPatches::PedeFiltros;
    TPatchRequisicoes::PedeTexto = &TextoPorInputBox;
}

TFrmApplyPatch::~TFrmApplyPatch()
{
    TPatchRequisicoes::PedeFiltros = nullptr;
    TPatchRequisicoes::PedeTexto = nullptr;
}

void TFrmApplyPatch::FormShow()
{
    TGRFrmPadrao::FormShow();
    if (m_mostrado)
        return;
    m_mostrado = true;
    pgcPatch->tabBar()->hide();
    pgcPatch->setCurrentIndex(0);
    lblStatus->clear();
    lstCorrecoes->clear();
    for (int i = 0; i < TPatchManager::PatchCount(); ++i) {
        auto* item = new QListWidgetItem(TPatchManager::GetPatch(i)->Descricao, lstCorrecoes);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    if (AutoRecalculo || TTools::Argumentos().value(3) == QLatin1String("RECALC"))
        QTimer::singleShot(0, this, [this] {
            KxProtege([&] {
                Recalculo();
            });
        });
}

void TFrmApplyPatch::Recalculo()
{
    m_manager.Limpa();
    if (TCustomPatch* patch = TPatchManager::PatchPorId(23))
        m_manager.Adiciona(patch);
    Roda();
    close();
}

void TFrmApplyPatch::Executar()
{
    m_manager.Limpa();
    for (int i = 0; i < lstCorrecoes->count(); ++i)
        if (lstCorrecoes->item(i)->checkState() == Qt::Checked)
            m_manager.Adiciona(TPatchManager::GetPatch(i));
    Roda();
    Mensagem(QStringLiteral("Fim da aplicação das correções."));
    close();
}

void TFrmApplyPatch::Roda()
{
    pgcPatch->setCurrentIndex(1);
    lstExecucao->clear();
    const QIcon aguardando = style()->standardIcon(QStyle::SP_MediaPause);
    const QIcon rodando = style()->standardIcon(QStyle::SP_MediaPlay);
    const QIcon feito = style()->standardIcon(QStyle::SP_DialogApplyButton);
    const TPatchArray patches = m_manager.GetPatches();
    for (TCustomPatch* patch : patches) {
        patch->Produto = PedeProdutoPara(patch) && PedeProduto ? PedeProduto() : QString();
        new QListWidgetItem(aguardando, patch->Descricao, lstExecucao);
    }
    int linha = 0;
    m_manager.OnAntesPatch = [&](TCustomPatch*) {
        if (QListWidgetItem* item = lstExecucao->item(linha))
            item->setIcon(rodando);
    };
    m_manager.OnDepoisPatch = [&](TCustomPatch*) {
        if (QListWidgetItem* item = lstExecucao->item(linha))
            item->setIcon(feito);
        ++linha;
    };
    m_manager.Executa();
    m_manager.OnAntesPatch = nullptr;
    m_manager.OnDepoisPatch = nullptr;
    lblStatus->clear();
}
