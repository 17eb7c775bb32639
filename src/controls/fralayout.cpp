#include "fralayout.h"

#include "grreportconfigpanel.h"

#include "grxmlprop.h"
#include "grxmlreader.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace fralayout {

// Where the page lies in the scroll box: room for its rulers and frame.
constexpr int kMargemEsquerda = 42;
constexpr int kMargemTopo = 37;

} // namespace fralayout

TfraLayout::TfraLayout(QWidget* parent) : QFrame(parent), m_xmlId(TGRXMLReader::NewXMLGUID())
{
    using namespace fralayout;
    setObjectName(QStringLiteral("fraLayout"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto* barra = new QHBoxLayout;
    barra->setSpacing(0);
    const auto botao = [this, barra](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        b->setToolTip(dica);
        b->setStatusTip(dica);
        b->setAutoRaise(true);
        b->setMinimumSize(45, 40);
        b->setFocusPolicy(Qt::NoFocus);
        barra->addWidget(b);
        return b;
    };
    const auto U = [](const char* texto) { return QString::fromUtf8(texto); };
    tnMouse = botao("tnMouse", U("\u2196"), U("Mode seleção. Permite que os objetos sejam selecionados."));
    tnAddLabel = botao("tnAddLabel", QStringLiteral("Adicionar Label"),
                       U("Inserir um Label. Adiciona um campo de texto livro."));
    tnAddMacro = botao("tnAddMacro", QStringLiteral("Adicionar Macro"),
                       U("Inserir Macro. Uma macro é um campo que simboliza um valor. Ex: a macro 'Nome da "
                         "Empresa' será substituída pelo nome da empresa selecionada."));
    tnProp = botao("tnProp", QStringLiteral("&Propriedades"), QStringLiteral("Propriedades do objeto."));
    tnDel = botao("tnDel", QStringLiteral("&Excluir"), QStringLiteral("Excluir o objeto selecionado."));
    tnPageProp = botao("tnPageProp", QString(), QString());
    tnPageProp->hide();
    barra->addStretch(1);
    v->addLayout(barra);
    m_modos = new QButtonGroup(this);
    m_modos->setExclusive(true);
    for (QToolButton* b : {tnMouse, tnAddLabel, tnAddMacro}) {
        b->setCheckable(true);
        m_modos->addButton(b);
    }
    tnMouse->setChecked(true);
    tnProp->setEnabled(false);
    tnDel->setEnabled(false);

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setWidgetResizable(false);
    ScrollBox->setMinimumSize(200, 120);
    m_conteudo = new QWidget;
    m_conteudo->setObjectName(QStringLiteral("Conteudo"));
    Dock = new TGRReportDockPanel(m_conteudo);
    Dock->move(kMargemEsquerda, kMargemTopo);
    ScrollBox->setWidget(m_conteudo);
    v->addWidget(ScrollBox, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    lblPosicao = new QLabel(U("Posição do Mouse: 00,00"), StatusBar);
    lblPosicao->setObjectName(QStringLiteral("lblPosicao"));
    lblPosicao->setMinimumWidth(130);
    lblSelecao = new QLabel(StatusBar);
    lblSelecao->setObjectName(QStringLiteral("lblSelecao"));
    lblSelecao->setMinimumWidth(70);
    StatusBar->addWidget(lblPosicao);
    StatusBar->addWidget(lblSelecao, 1);
    v->addWidget(StatusBar);

    PM = new TGRReportPanelManager(this);
    PM->setObjectName(QStringLiteral("PM"));
    PM->SetPanelDock(Dock);
    XMLRep = new TGRXMLReader(this);
    XMLRep->setObjectName(QStringLiteral("XMLRep"));
    XMLRep->SetCreateOnSeek(false);
    XMLRep->SetActive(true);

    // The page as designed: a 20 × 61 grid of 10 × 16 cells at 6 lines an inch.
    Dock->SetLinesPerInch(6);
    Dock->SetPixelsPerLine(16);
    Dock->SetPixelsPerCol(10);
    Dock->SetLines(20);
    Dock->SetCols(61);
    Dock->SetShowDots(true);
    Dock->SetDotColor(0x000000);
    Dock->SetRuleSpaceColor(0x808080);
    Dock->SetRuleIntervalColor(0x0000FF);
    Dock->SetRuleColor(0xFFFFFF);
    Dock->SetBorderColor(0x000000);
    Dock->SetRules(rpBoth);
    Dock->installEventFilter(this);
    PlaceDock();

    connect(tnMouse, &QToolButton::clicked, this, [this] { Dock->CancelInsert(); });
    connect(tnAddLabel, &QToolButton::clicked, this, [this] {
        Dock->BeginInsert(&TGRReportLabelPnl::staticMetaObject);
        m_macroFlag = false;
    });
    connect(tnAddMacro, &QToolButton::clicked, this, [this] {
        Dock->BeginInsert(&TGRReportLabelPnl::staticMetaObject);
        m_macroFlag = true;
    });
    connect(tnProp, &QToolButton::clicked, this, [this] {
        if (TGRCustomReportPnl* ativo = PM->ActivePanel())
            ativo->EditProperties();
        UpdateSelection();
        if (Dock->DockMode() != dmEdit)
            Dock->CancelInsert();
    });
    connect(tnDel, &QToolButton::clicked, this, [this] {
        delete PM->ActivePanel();
        if (Dock->DockMode() != dmEdit)
            Dock->CancelInsert();
    });

    Dock->OnPanelChanged = [this](TGRCustomReportPnl* objeto, TGRPanelChangeEvent evento) {
        switch (evento) {
        case ceRegistered:
            if (auto* texto = qobject_cast<TGRReportLabelPnl*>(objeto))
                texto->SetIsMacro(m_macroFlag);
            m_macroFlag = false;
            break;
        case ceResize:
        case ceMove:
        case ceFocused:
        case ceMouseEnter:
            UpdateSelection(objeto);
            break;
        default:
            break;
        }
    };
    Dock->OnDockModeChanged = [this](TGRDockMode modo) {
        if (modo == dmEdit || modo == dmCancel) {
            tnMouse->setChecked(true);
            return;
        }
        if (modo != dmInserted)
            return;
        auto* texto = qobject_cast<TGRReportLabelPnl*>(PM->ActivePanel());
        if (!texto)
            return;
        if (texto->IsMacro())
            texto->ChooseMacro();
        else
            texto->EditProperties();
    };
    Dock->OnOverCell = [this](int linha, int coluna) {
        lblPosicao->setText(QString::fromUtf8("Posição do Mouse: %1, %2").arg(linha).arg(coluna));
    };
    PM->OnActiveChange = [this](TGRCustomReportPnl*, TGRActiveChangeEvent evento) {
        if (evento == acGetFocus) {
            tnProp->setEnabled(true);
            tnDel->setEnabled(true);
        } else if (evento == acOutFocus) {
            tnProp->setEnabled(false);
            tnDel->setEnabled(false);
            lblSelecao->clear();
        }
    };
}

TfraLayout::~TfraLayout()
{
    // The objects go first, while the frame that listens to them still stands.
    Dock->OnPanelChanged = nullptr;
    Dock->OnDockModeChanged = nullptr;
    Dock->OnOverCell = nullptr;
    Dock->removeEventFilter(this);
    PM->OnActiveChange = nullptr;
    PM->OnPanelChange = nullptr;
    delete PM;
}

bool TfraLayout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Dock && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        PlaceDock();
    return QFrame::eventFilter(watched, event);
}

void TfraLayout::PlaceDock()
{
    // The rulers and the frame lie left of and above the page, in the margins.
    m_conteudo->resize(Dock->x() + Dock->width() + 3, Dock->y() + Dock->height() + 3);
}

void TfraLayout::UpdateSelection(TGRCustomReportPnl* panel)
{
    if (!panel)
        panel = PM->ActivePanel();
    if (!panel) {
        lblSelecao->clear();
        return;
    }
    int coluna = 0;
    int linha = 0;
    Dock->GetCellPos(panel, coluna, linha);
    int colunas = 0;
    int linhas = 0;
    Dock->GetCellSize(panel, colunas, linhas);
    lblSelecao->setText(QString::fromUtf8("Objeto selecionado:   Posição: %1, %2  Tamanho: %3x%4")
                            .arg(linha)
                            .arg(coluna)
                            .arg(linhas)
                            .arg(colunas));
}

void TfraLayout::GetXML(QString& text)
{
    Dock->SaveToXML(*XMLRep);
    text = XMLRep->GetXMLText();
}

void TfraLayout::SetXML(const QString& text)
{
    // Read apart first: a text that does not parse leaves the layout as it was.
    if (!text.trimmed().isEmpty()) {
        TGRXMLReader prova;
        prova.SetActive(true);
        prova.SetXMLText(text);
    }
    XMLRep->Clear();
    XMLRep->SetActive(true);
    if (!text.trimmed().isEmpty())
        XMLRep->SetXMLText(text);
    Dock->LoadFromXML(*XMLRep);
    UpdateSelection();
}

int TfraLayout::Lines() const
{
    return Dock->Lines();
}

void TfraLayout::SetLines(int linhas)
{
    Dock->SetLines(linhas);
    for (TGRCustomReportPnl* objeto : PM->Panels())
        Dock->KeepInside(objeto, true);
}

int TfraLayout::Cols() const
{
    return Dock->Cols();
}

void TfraLayout::SetCols(int colunas)
{
    Dock->SetCols(colunas);
    for (TGRCustomReportPnl* objeto : PM->Panels())
        Dock->KeepInside(objeto, true);
}

QStringList TfraLayout::Macros() const
{
    return PM->Macros();
}

void TfraLayout::SetMacros(const QStringList& macros)
{
    PM->SetMacros(macros);
}

const QList<TGRCustomReportPnl*>& TfraLayout::Objetos() const
{
    return PM->Panels();
}

TGRCustomReportPnl* TfraLayout::Objeto(int indice) const
{
    return indice >= 0 && indice < PM->Panels().size() ? PM->Panels().at(indice) : nullptr;
}

int TfraLayout::Adiciona(const QString& texto, bool macro, int linha, int coluna)
{
    auto* objeto = static_cast<TGRReportLabelPnl*>(PM->CreatePanel(&TGRReportLabelPnl::staticMetaObject));
    objeto->SetIsMacro(macro);
    objeto->SetText(texto);
    Dock->SetCellSize(objeto, qMax(1, int(texto.size())), 1);
    Dock->SetCellPos(objeto, linha > 0 ? coluna : 1, linha > 0 ? linha : 1);
    Dock->KeepInside(objeto, false);
    PM->SetActivePanel(objeto);
    return PM->IndexOf(objeto);
}

int TfraLayout::AdicionaTexto(const QString& texto, int linha, int coluna)
{
    return Adiciona(texto, false, linha, coluna);
}

int TfraLayout::AdicionaMacro(const QString& nome, int linha, int coluna)
{
    return Adiciona(QLatin1Char('[') + nome + QLatin1Char(']'), true, linha, coluna);
}

void TfraLayout::Move(int indice, int linha, int coluna)
{
    if (TGRCustomReportPnl* objeto = Objeto(indice)) {
        Dock->SetCellPos(objeto, qMax(1, coluna), qMax(1, linha));
        Dock->KeepInside(objeto, false);
    }
}

void TfraLayout::Redimensiona(int indice, int linhas, int colunas)
{
    if (TGRCustomReportPnl* objeto = Objeto(indice)) {
        Dock->SetCellSize(objeto, qMax(1, colunas), qMax(1, linhas));
        Dock->KeepInside(objeto, true);
    }
}

void TfraLayout::Remove(int indice)
{
    delete Objeto(indice);
}

QString TfraLayout::GetXML()
{
    XMLRep->ForceProp(QStringLiteral("XML_ID"))->SetTypedValue(QStringLiteral("String"), m_xmlId);
    QString texto;
    GetXML(texto);
    return texto;
}

void TfraLayout::LoadXML(const QString& xml)
{
    SetXML(xml);
    m_xmlId = XMLRep->FindProp(QStringLiteral("XML_ID")) ? XMLRep->XMLGUID() : TGRXMLReader::NewXMLGUID();
}
