#include "frmfreeboletoimg.h"

#include "freeboletoimagem.h"
#include "freeboletolist.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

std::function<bool(QWidget*, QPrinter&, int)> TfrmFreeBoletoImg::EscolheImpressora =
    [](QWidget* parent, QPrinter& impressora, int boletos) {
        QPrintDialog dialogo(&impressora, parent);
        dialogo.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintSelection);
        dialogo.setMinMax(1, boletos);
        impressora.setFromTo(1, boletos);
        return dialogo.exec() == QDialog::Accepted;
    };

std::function<void(QWidget*, QPrinter&)> TfrmFreeBoletoImg::ConfiguraImpressora = [](QWidget* parent,
                                                                                        QPrinter& impressora) {
    QPageSetupDialog dialogo(&impressora, parent);
    dialogo.exec();
};

std::function<QString(QWidget*)> TfrmFreeBoletoImg::EscolheArquivo = [](QWidget* parent) {
    QFileDialog dialogo(parent, QStringLiteral("Salvar imagem..."));
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setDefaultSuffix(QStringLiteral("jpg"));
    dialogo.setNameFilters({QStringLiteral("Jpeg (*.jpg)"), QStringLiteral("Todos os arquivos (*.*)")});
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return QString();
    return dialogo.selectedFiles().first();
};

TfrmFreeBoletoImg::TfrmFreeBoletoImg(TFreeBoletoImagem* boletos, QWidget* parent)
    : QDialog(parent), m_boletos(boletos)
{
    setObjectName(QStringLiteral("frmFreeBoletoImg"));
    setWindowTitle(QStringLiteral("Visualização de Boleto"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(760, 600);
    setWindowState(Qt::WindowMaximized);

    auto acao = [this](const char* nome, const QString& texto, const QString& dica, QStyle::StandardPixmap icone,
                       const QKeySequence& atalho = QKeySequence()) {
        auto* a = new QAction(style()->standardIcon(icone), texto, this);
        a->setObjectName(QString::fromLatin1(nome));
        a->setToolTip(dica);
        a->setStatusTip(dica);
        a->setShortcut(atalho);
        addAction(a);
        return a;
    };
    ActionConfigurarImpressora =
        acao("ActionConfigurarImpressora", QStringLiteral("C&onfigurar Impressora"),
             QStringLiteral("Configurar impressora padrão para impressão"), QStyle::SP_FileDialogDetailedView);
    ActionConfigurarImpressora->setIconText(QStringLiteral("C&onfigurar"));
    ActionImprimir = acao("ActionImprimir", QStringLiteral("&Imprimir"), QStringLiteral("Imprimir boleto"),
                          QStyle::SP_DialogSaveButton, QKeySequence(Qt::CTRL | Qt::Key_P));
    ActionAnterior = acao("ActionAnterior", QStringLiteral("&Anterior"), QStringLiteral("Vai para o boleto anterior"),
                          QStyle::SP_ArrowBack);
    ActionProxima = acao("ActionProxima", QStringLiteral("&Próximo"), QStringLiteral("Vai para o próximo boleto"),
                         QStyle::SP_ArrowForward);
    ActionCopiar = acao("ActionCopiar", QStringLiteral("&Copiar"),
                        QStringLiteral("Copiar boleto para área de transferência"), QStyle::SP_FileIcon,
                        QKeySequence(Qt::CTRL | Qt::Key_C));
    ActionSalvarImagem = acao("ActionSalvarImagem", QStringLiteral("&Salvar Imagem"),
                              QStringLiteral("Salva imagem do boleto em um arquivo externo"),
                              QStyle::SP_DriveFDIcon, QKeySequence(Qt::CTRL | Qt::Key_S));
    ActionFecharJanela = acao("ActionFecharJanela", QStringLiteral("&Fechar"), QStringLiteral("Fechar Janela"),
                              QStyle::SP_DialogCloseButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->addAction(ActionConfigurarImpressora);
    ToolBar1->addAction(ActionImprimir);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ActionAnterior);
    ToolBar1->addAction(ActionProxima);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ActionCopiar);
    ToolBar1->addAction(ActionSalvarImagem);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ActionFecharJanela);
    layout->addWidget(ToolBar1);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // A picture narrower than the box stays in its middle.
    ScrollBox1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    BMPBoleto = new QLabel;
    BMPBoleto->setObjectName(QStringLiteral("BMPBoleto"));
    BMPBoleto->setPixmap(QPixmap::fromImage(TFreeBoletoImagem::FormularioEmBranco()));
    BMPBoleto->adjustSize();
    BMPBoleto->setContextMenuPolicy(Qt::CustomContextMenu);
    ScrollBox1->setWidget(BMPBoleto);
    layout->addWidget(ScrollBox1, 1);

    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setMinimum(1);
    TrackBar1->setMaximum(1);
    TrackBar1->setPageStep(1);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    layout->addWidget(TrackBar1);

    TrackTimer = new QTimer(this);
    TrackTimer->setObjectName(QStringLiteral("TrackTimer"));
    TrackTimer->setSingleShot(true);
    TrackTimer->setInterval(600);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(ActionImprimir);
    PopupMenu1->addAction(ActionConfigurarImpressora);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(ActionSalvarImagem);
    PopupMenu1->addAction(ActionCopiar);

    connect(BMPBoleto, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& ponto) { PopupMenu1->popup(BMPBoleto->mapToGlobal(ponto)); });
    connect(ActionConfigurarImpressora, &QAction::triggered, this,
            [this] { Protegido([this] { ConfiguraImpressora(this, m_impressora); }); });
    connect(ActionImprimir, &QAction::triggered, this, [this] { Protegido([this] { Imprimir(); }); });
    connect(ActionAnterior, &QAction::triggered, this, [this] { Protegido([this] { Anterior(); }); });
    connect(ActionProxima, &QAction::triggered, this, [this] { Protegido([this] { Proxima(); }); });
    connect(ActionCopiar, &QAction::triggered, this, [this] { Protegido([this] { Copiar(); }); });
    connect(ActionSalvarImagem, &QAction::triggered, this, [this] { Protegido([this] { SalvarImagem(); }); });
    connect(ActionFecharJanela, &QAction::triggered, this, &QDialog::close);
    connect(TrackBar1, &QSlider::valueChanged, this,
            [this](int posicao) { Protegido([this, posicao] { TrackBar1Change(posicao); }); });
    connect(TrackTimer, &QTimer::timeout, this, [this] { Protegido([this] { Exibir(); }); });
}

TfrmFreeBoletoImg::~TfrmFreeBoletoImg() = default;

void TfrmFreeBoletoImg::Protegido(const std::function<void()>& acao)
{
    KxProtege([&] {
        acao();
    });
}

void TfrmFreeBoletoImg::Prepara()
{
    Exibir();
    TrackTimer->setInterval(m_boletos->TrackBarDelay());
    const QSignalBlocker bloqueio(TrackBar1);
    TrackBar1->setMaximum(qMax(1, m_boletos->Boletos().Count()));
    TrackBar1->setValue(m_boletos->Indice() + 1);
}

void TfrmFreeBoletoImg::Exibir()
{
    BMPBoleto->setPixmap(QPixmap::fromImage(m_boletos->DesenhaBoleto()));
    BMPBoleto->adjustSize();
    ActionAnterior->setEnabled(m_boletos->Indice() > 0);
    ActionProxima->setEnabled(m_boletos->Indice() < m_boletos->Boletos().Count() - 1);
}

void TfrmFreeBoletoImg::Anterior()
{
    if (m_boletos->Boletos().Count() == 0 || m_boletos->Indice() <= 0)
        return;
    m_boletos->SetIndice(m_boletos->Indice() - 1);
    {
        const QSignalBlocker bloqueio(TrackBar1);
        TrackBar1->setValue(m_boletos->Indice() + 1);
    }
    Exibir();
}

void TfrmFreeBoletoImg::Proxima()
{
    if (m_boletos->Indice() >= m_boletos->Boletos().Count() - 1)
        return;
    m_boletos->SetIndice(m_boletos->Indice() + 1);
    {
        const QSignalBlocker bloqueio(TrackBar1);
        TrackBar1->setValue(m_boletos->Indice() + 1);
    }
    Exibir();
}

void TfrmFreeBoletoImg::TrackBar1Change(int posicao)
{
    m_boletos->SetIndice(posicao - 1);
    // Dragging the bar redraws only when it rests.
    const bool descansou = !m_ultimaMudanca.isValid() || m_ultimaMudanca.elapsed() > m_boletos->TrackBarDelay();
    m_ultimaMudanca.start();
    if (descansou) {
        TrackTimer->stop();
        Exibir();
    } else {
        TrackTimer->start(m_boletos->TrackBarDelay());
    }
}

void TfrmFreeBoletoImg::Imprimir()
{
    const int total = m_boletos->Boletos().Count();
    if (total == 0 || !EscolheImpressora(this, m_impressora, total))
        return;
    ImprimirBoletos(m_impressora);
}

void TfrmFreeBoletoImg::ImprimirBoletos(QPrinter& impressora)
{
    const int total = m_boletos->Boletos().Count();
    int primeiro = 0;
    int ultimo = total - 1;
    switch (impressora.printRange()) {
    case QPrinter::Selection:
    case QPrinter::CurrentPage:
        primeiro = ultimo = qBound(0, m_boletos->Indice(), total - 1);
        break;
    case QPrinter::PageRange:
        primeiro = qMax(0, impressora.fromPage() - 1);
        ultimo = qMin(total - 1, impressora.toPage() - 1);
        break;
    case QPrinter::AllPages:
        break;
    }
    if (total == 0 || primeiro > ultimo)
        return;
    impressora.setPageOrientation(QPageLayout::Portrait);
    QPainter pintor;
    if (!pintor.begin(&impressora))
        throw EKxError(QStringLiteral("Não foi possível iniciar a impressão na impressora \"%1\".")
                           .arg(impressora.printerName()));
    // The job is closed also when a slip is refused half-way.
    struct Fecha {
        QPainter& p;
        ~Fecha() { p.end(); }
    } fecha{pintor};
    for (int i = primeiro; i <= ultimo; ++i) {
        m_boletos->SetIndice(i);
        {
            const QSignalBlocker bloqueio(TrackBar1);
            TrackBar1->setValue(i + 1);
        }
        // Drawn before its page is opened: a slip its bank refuses leaves no blank page.
        Exibir();
        if (i > primeiro)
            impressora.newPage();
        pintor.drawImage(pintor.viewport(), m_boletos->Imagem());
    }
}

void TfrmFreeBoletoImg::Copiar()
{
    QApplication::clipboard()->setImage(m_boletos->Imagem().isNull() ? BMPBoleto->pixmap().toImage()
                                                                     : m_boletos->Imagem());
}

void TfrmFreeBoletoImg::SalvarImagem()
{
    const QString arquivo = EscolheArquivo(this);
    if (arquivo.isEmpty())
        return;
    TFreeBoletoImagem::GravaJpeg(m_boletos->Imagem().isNull() ? BMPBoleto->pixmap().toImage() : m_boletos->Imagem(),
                                 arquivo);
}
