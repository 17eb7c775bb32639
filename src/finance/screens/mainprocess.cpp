#include "mainprocess.h"

#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mainprocess {

const QString kPassagem = QStringLiteral(">>");
const QString kFim = QStringLiteral("@FIM");

}  // namespace mainprocess

TmainProcess::TmainProcess(QWidget* parent)
    : TFormPadraoGeral(parent)
{
    setObjectName(QStringLiteral("mainProcess"));
    SetCaption(QStringLiteral("mainProcess"));
    resize(550, 500);
    setMinimumSize(250, 146);
    setMaximumSize(750, 550);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlObjetivoPagina = new QFrame(this);
    pnlObjetivoPagina->setObjectName(QStringLiteral("pnlObjetivoPagina"));
    pnlObjetivoPagina->setFixedHeight(35);
    pnlObjetivoPagina->setAutoFillBackground(true);
    QPalette branco = pnlObjetivoPagina->palette();
    branco.setColor(QPalette::Window, Qt::white);
    pnlObjetivoPagina->setPalette(branco);
    pnlObjetivoPagina->setFrameShape(QFrame::NoFrame);
    auto* faixa = new QVBoxLayout(pnlObjetivoPagina);
    TituloDaPagina = new QLabel(QStringLiteral("O Caption de cada TabSheet será copiado para este título"),
                                pnlObjetivoPagina);
    TituloDaPagina->setObjectName(QStringLiteral("TituloDaPagina"));
    QFont fonte = TituloDaPagina->font();
    fonte.setBold(true);
    fonte.setPixelSize(16);
    TituloDaPagina->setFont(fonte);
    faixa->addWidget(TituloDaPagina);
    layout->addWidget(pnlObjetivoPagina);
    auto* linhaTopo = new QFrame(this);
    linhaTopo->setObjectName(QStringLiteral("Bevel2"));
    linhaTopo->setFrameShape(QFrame::HLine);
    layout->addWidget(linhaTopo);

    pgcProcess = new QTabWidget(this);
    pgcProcess->setObjectName(QStringLiteral("pgcProcess"));
    pgcProcess->tabBar()->hide();
    pgcProcess->setDocumentMode(true);
    tbsPrimeiro = AdicionaPagina(QStringLiteral("Selecione os Dados Necessários"));
    tbsPrimeiro->setObjectName(QStringLiteral("tbsPrimeiro"));
    layout->addWidget(pgcProcess, 1);

    auto* linhaBase = new QFrame(this);
    linhaBase->setObjectName(QStringLiteral("Bevel1"));
    linhaBase->setFrameShape(QFrame::HLine);
    layout->addWidget(linhaBase);
    pnlButtons = new QFrame(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setFixedHeight(41);
    auto botao = [this](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, pnlButtons);
        b->setObjectName(QString::fromLatin1(nome));
        b->resize(103, 26);
        return b;
    };
    btVoltar = botao("btVoltar", QStringLiteral("&Voltar"));
    btContinuar = botao("btContinuar", QStringLiteral("&Avançar"));
    btCancel = botao("btCancel", QStringLiteral("&Cancelar"));
    layout->addWidget(pnlButtons);

    connect(btVoltar, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btVoltarClick();
        });
    });
    connect(btContinuar, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btContinuarClick();
        });
    });
    connect(btCancel, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btCancelClick();
        });
    });
    connect(pgcProcess, &QTabWidget::currentChanged, this, [this] {
        if (m_semEntrada)
            return;
        // A page's failure ends at the screen: no exception crosses the event loop.
        KxProtege([&] {
            pgcProcessChange();
        });
    });
}

TmainProcess::~TmainProcess() = default;

QWidget* TmainProcess::AdicionaPagina(const QString& caption)
{
    auto* pagina = new QWidget(pgcProcess);
    m_semEntrada = true;
    pgcProcess->addTab(pagina, caption);
    m_semEntrada = false;
    return pagina;
}

void TmainProcess::FormCreate()
{
    TFormPadraoGeral::FormCreate();
    m_processando = false;
    m_cancelado = false;
    m_podeContinuar = true;
    pgcProcess->tabBar()->hide();
    m_semEntrada = true;
    pgcProcess->setCurrentIndex(0);
    m_semEntrada = false;
    pgcProcessChange();
    SetPodeVoltar(true);
}

void TmainProcess::FormShow()
{
    TFormPadraoGeral::FormShow();
    AlinhaBotoes();
}

void TmainProcess::resizeEvent(QResizeEvent* event)
{
    TFormPadraoGeral::resizeEvent(event);
    AlinhaBotoes();
}

void TmainProcess::AlinhaBotoes()
{
    const int topo = (pnlButtons->height() - btCancel->height()) / 2;
    btCancel->move(pnlButtons->width() - btCancel->width() - 5, topo);
    btContinuar->move(btCancel->x() - 5 - btContinuar->width(), topo);
    btVoltar->move(btContinuar->x() - 5 - btVoltar->width(), topo);
}

bool TmainProcess::PaginaDePassagem(const QString& caption)
{
    return caption.contains(mainprocess::kPassagem);
}

void TmainProcess::SetPodeVoltar(bool flag)
{
    m_podeVoltar = flag;
}

void TmainProcess::SetCanContinue(bool flag)
{
    m_podeContinuar = flag;
    btContinuar->setEnabled(flag);
}

void TmainProcess::AjustaVoltar()
{
    btVoltar->setVisible(pgcProcess->currentIndex() != 0 && m_podeVoltar);
    btVoltar->setEnabled(btVoltar->isVisibleTo(pnlButtons));
    btCancel->setText(btVoltar->isVisibleTo(pnlButtons) ? QStringLiteral("&Fechar") : QStringLiteral("&Cancelar"));
}

void TmainProcess::pgcProcessChange()
{
    using namespace mainprocess;
    const int indice = pgcProcess->currentIndex();
    const QString caption = pgcProcess->tabText(indice);
    AjustaVoltar();
    const bool ultima = indice == pgcProcess->count() - 1 || caption.contains(kFim);
    btContinuar->setText(ultima ? QStringLiteral("&Finalizar") : QStringLiteral("&Avançar >"));
    QString titulo = caption;
    const int passagem = titulo.indexOf(kPassagem);
    if (passagem >= 0)
        titulo.remove(passagem, kPassagem.size());
    const int fim = titulo.indexOf(kFim);
    if (fim >= 0)
        titulo.remove(fim, kFim.size());
    TituloDaPagina->setText(titulo.trimmed());
    btCancel->setEnabled(true);
    SetCanContinue(false);
    m_processando = true;
    try {
        ProcessPage();
    } catch (...) {
        m_processando = false;
        SetCanContinue(true);
        throw;
    }
    m_processando = false;
    SetCanContinue(true);
    ValidateToContinue(pgcProcess->currentWidget());
}

void TmainProcess::btContinuarClick()
{
    QCoreApplication::processEvents();
    if (btContinuar->text() == QLatin1String("&Finalizar")) {
        close();
        return;
    }
    if (pgcProcess->currentIndex() + 1 < pgcProcess->count())
        pgcProcess->setCurrentIndex(pgcProcess->currentIndex() + 1);
    AjustaVoltar();
}

void TmainProcess::NextPage()
{
    btContinuarClick();
    btVoltar->setEnabled(true);
    btVoltar->setVisible(true);
    btCancel->setText(QStringLiteral("&Fechar"));
}

void TmainProcess::btVoltarClick()
{
    const int indice = pgcProcess->currentIndex();
    if (indice <= 0)
        return;
    if (PaginaDePassagem(pgcProcess->tabText(indice - 1))) {
        // A pass-through page is not run again, nor the page before it.
        m_semEntrada = true;
        pgcProcess->setCurrentIndex(qMax(0, indice - 2));
        m_semEntrada = false;
        return;
    }
    pgcProcess->setCurrentIndex(indice - 1);
    AjustaVoltar();
}

void TmainProcess::btCancelClick()
{
    if (!m_processando) {
        close();
        return;
    }
    if (Pergunta(QStringLiteral("Confirma cancelamento do processo?")) == IDYES)
        m_cancelado = true;
}
