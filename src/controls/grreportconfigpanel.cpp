#include "grreportconfigpanel.h"

#include "frmlabelprop.h"
#include "frmmacrosel.h"
#include "grrulepanel.h"

#include "grxmlprop.h"
#include "grxmlproplist.h"
#include "grxmlreader.h"
#include "kxexception.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScreen>


namespace grreportconfigpanel {

// A shape drawn over its parent: a rectangle of a pen and an optional brush,
// deaf to the mouse (the focus frame, the page's frame).
class TShape final : public QWidget {
public:
    TShape(QWidget* parent, Qt::PenStyle pen) : QWidget(parent), m_pen(pen)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void SetColors(const QColor& pen, const QColor& brush)
    {
        m_penColor = pen;
        m_brush = brush;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (m_brush.isValid())
            p.fillRect(rect(), m_brush);
        p.setPen(QPen(m_penColor, 1, m_pen));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    Qt::PenStyle m_pen;
    QColor m_penColor = Qt::black;
    QColor m_brush;
};

// The insertion mark: a dotted cell that follows the pointer; a press on it
// is a press on the cell it marks.
class TInsertMark final : public QWidget {
public:
    explicit TInsertMark(TGRReportDockPanel* dock) : QWidget(dock), m_dock(dock) { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_dock->PressAt(pos() + QPoint(1, 1));
    }
    void mouseMoveEvent(QMouseEvent* e) override { m_dock->OverAt(mapToParent(e->position().toPoint())); }

private:
    TGRReportDockPanel* m_dock;
};

constexpr int kEdge = 3;

int Inteiro(TGRXMLReader& reader, const QString& path, int fallback)
{
    TGRXMLProp* prop = reader.FindProp(path);
    if (!prop)
        return fallback;
    bool ok = false;
    const int value = prop->Value().trimmed().toInt(&ok);
    return ok ? value : fallback;
}

void Grava(TGRXMLReader& reader, const QString& path, const char* type, const QVariant& value)
{
    reader.ForceProp(path)->SetTypedValue(QString::fromLatin1(type), value);
}

QString Prefixo(int index)
{
    return QStringLiteral("Objects.Object%1.").arg(index);
}

} // namespace grreportconfigpanel

using namespace grreportconfigpanel;

// ---------------------------------------------------------------------------
// TGRCustomReportPnl

TGRCustomReportPnl::TGRCustomReportPnl(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(2, 2);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    setAutoFillBackground(true);
    m_inner = new QWidget(this);
    m_inner->setObjectName(QStringLiteral("Inner"));
    m_inner->setAttribute(Qt::WA_TransparentForMouseEvents);
    AdjustInner();
}

TGRCustomReportPnl::~TGRCustomReportPnl()
{
    delete m_focusFrame.data();
    if (m_manager)
        m_manager->UnregisterPanel(this);
}

void TGRCustomReportPnl::SetAllowMove(bool value)
{
    m_allowMove = value;
}

void TGRCustomReportPnl::SetPanelManager(TGRReportPanelManager* manager)
{
    if (manager == m_manager)
        return;
    if (m_manager)
        m_manager->UnregisterPanel(this);
    m_manager = manager;
    if (manager)
        manager->RegisterPanel(this);
}

qint32 TGRCustomReportPnl::Color() const
{
    if (m_ownColor)
        return m_color;
    if (const auto* dock = qobject_cast<const TGRReportDockPanel*>(parentWidget()))
        return dock->Color();
    return 0xFFFFFF;
}

void TGRCustomReportPnl::SetColor(qint32 value)
{
    m_ownColor = true;
    m_color = value;
    update();
}

TGRReportDockPanel* TGRCustomReportPnl::Dock() const
{
    return m_manager ? m_manager->PanelDock() : nullptr;
}

void TGRCustomReportPnl::AdjustInner()
{
    m_inner->setGeometry(2, 2, qMax(0, width() - 4), qMax(0, height() - 4));
}

int TGRCustomReportPnl::CellCount() const
{
    TGRReportDockPanel* dock = Dock();
    if (!dock)
        return 0;
    int cols = 0;
    int lines = 0;
    dock->GetCellSize(this, cols, lines);
    return cols * lines;
}

void TGRCustomReportPnl::SaveToXML(TGRXMLReader& reader)
{
    TGRReportDockPanel* dock = Dock();
    if (!dock)
        return;
    const QString p = Prefixo(m_manager->IndexOf(this));
    int col = 0;
    int line = 0;
    dock->GetCellPos(this, col, line);
    int cols = 0;
    int lines = 0;
    dock->GetCellSize(this, cols, lines);
    Grava(reader, p + QStringLiteral("Class"), "String", QString::fromLatin1(metaObject()->className()));
    Grava(reader, p + QStringLiteral("Position.Line"), "Integer", line);
    Grava(reader, p + QStringLiteral("Position.Column"), "Integer", col);
    Grava(reader, p + QStringLiteral("Size.Lines"), "Integer", lines);
    Grava(reader, p + QStringLiteral("Size.Columns"), "Integer", cols);
    Grava(reader, p + QStringLiteral("AllowMove"), "Boolean", m_allowMove);
    Grava(reader, p + QStringLiteral("Color"), "String", TGRXMLProp::ColorToText(Color()));
    Grava(reader, p + QStringLiteral("Enabled"), "Boolean", isEnabled());
    Grava(reader, p + QStringLiteral("Caption"), "String", m_caption);
}

void TGRCustomReportPnl::LoadFromXML(TGRXMLReader& reader, int index)
{
    TGRReportDockPanel* dock = Dock();
    if (!dock)
        return;
    const QString p = Prefixo(index);
    // The size first: the position is then kept on the grid for that size.
    dock->SetCellSize(this, Inteiro(reader, p + QStringLiteral("Size.Columns"), 1),
                      Inteiro(reader, p + QStringLiteral("Size.Lines"), 1));
    dock->SetCellPos(this, Inteiro(reader, p + QStringLiteral("Position.Column"), 1),
                     Inteiro(reader, p + QStringLiteral("Position.Line"), 1));
    bool flag = true;
    if (TGRXMLProp* prop = reader.FindProp(p + QStringLiteral("AllowMove")); prop && TGRXMLProp::TextToBool(prop->Value(), &flag))
        m_allowMove = flag;
    qint32 color = 0;
    if (TGRXMLProp* prop = reader.FindProp(p + QStringLiteral("Color"));
        prop && TGRXMLProp::TextToColor(prop->Value().trimmed(), &color))
        SetColor(color);
    if (TGRXMLProp* prop = reader.FindProp(p + QStringLiteral("Enabled")); prop && TGRXMLProp::TextToBool(prop->Value(), &flag))
        setEnabled(flag);
    if (TGRXMLProp* prop = reader.FindProp(p + QStringLiteral("Caption")))
        m_caption = prop->Value();
}

TGRCustomReportPnl::TEditMode TGRCustomReportPnl::ZoneAt(const QPoint& pos) const
{
    if (pos.x() > width() - kEdge)
        return emWidth;
    if (pos.y() > height() - kEdge)
        return emHeight;
    return m_allowMove ? emMove : emNone;
}

void TGRCustomReportPnl::UpdateCursor(const QPoint& pos)
{
    const TEditMode zone = m_editMode != emNone ? m_editMode : ZoneAt(pos);
    switch (zone) {
    case emWidth:
        setCursor(Qt::SizeHorCursor);
        break;
    case emHeight:
        setCursor(Qt::SizeVerCursor);
        break;
    case emMove:
        setCursor(Qt::SizeAllCursor);
        break;
    default:
        unsetCursor();
        break;
    }
}

void TGRCustomReportPnl::Notify(TGRPanelChangeEvent event)
{
    if (m_manager)
        m_manager->NotifyPanelChange(this, event);
}

void TGRCustomReportPnl::PlaceFocusFrame()
{
    if (m_focusFrame)
        m_focusFrame->setGeometry(x() - 1, y() - 1, width() + 2, height() + 2);
}

void TGRCustomReportPnl::DoEnter()
{
    if (!m_focusFrame && parentWidget())
        m_focusFrame = new TShape(parentWidget(), Qt::DotLine);
    PlaceFocusFrame();
    if (m_focusFrame) {
        m_focusFrame->show();
        m_focusFrame->raise();
    }
    raise();
    if (m_manager && m_manager->ActivePanel() != this) {
        m_manager->SetActivePanel(this);
        Notify(ceFocused);
    }
}

void TGRCustomReportPnl::DoExit()
{
    if (m_focusFrame)
        m_focusFrame->hide();
    if (m_manager && m_manager->ActivePanel() == this)
        m_manager->SetActivePanel(nullptr);
}

void TGRCustomReportPnl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), TGRReportDockPanel::ToQColor(Color()));
    p.setPen(QPen(Qt::blue, 2, Qt::SolidLine, Qt::FlatCap));
    const int right = width() - 1;
    const int bottom = height();
    // Both vertical edges, with short ticks inward at their ends.
    p.drawLine(QPointF(1, 0), QPointF(1, bottom));
    p.drawLine(QPointF(right, 0), QPointF(right, bottom));
    p.drawLine(QPointF(0, 1), QPointF(4, 1));
    p.drawLine(QPointF(0, bottom - 1), QPointF(4, bottom - 1));
    p.drawLine(QPointF(right - 4, 1), QPointF(right + 1, 1));
    p.drawLine(QPointF(right - 4, bottom - 1), QPointF(right + 1, bottom - 1));
    p.end();
    AdjustFont();
}

void TGRCustomReportPnl::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    const QPoint pos = e->position().toPoint();
    // While the page inserts, a press on an object is a press on its cell.
    if (TGRReportDockPanel* dock = Dock(); dock && dock->DockMode() == dmInsert && parentWidget() == dock) {
        dock->PressAt(mapToParent(pos));
        return;
    }
    m_editMode = ZoneAt(pos);
    m_pressPoint = pos;
    setFocus(Qt::MouseFocusReason);
    DoEnter();
    UpdateCursor(pos);
}

void TGRCustomReportPnl::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (TGRReportDockPanel* dock = Dock(); dock && dock->DockMode() == dmInsert && parentWidget() == dock) {
        dock->OverAt(mapToParent(pos));
        return;
    }
    switch (m_editMode) {
    case emWidth:
        resize(qMax(minimumWidth(), pos.x() + 1), height());
        break;
    case emHeight:
        resize(width(), qMax(minimumHeight(), pos.y() + 1));
        break;
    case emMove:
        move(pos.x() + x() - m_pressPoint.x(), pos.y() + y() - m_pressPoint.y());
        break;
    default:
        break;
    }
    PlaceFocusFrame();
    UpdateCursor(pos);
}

void TGRCustomReportPnl::mouseReleaseEvent(QMouseEvent* e)
{
    const TEditMode mode = m_editMode;
    m_editMode = emNone;
    if (mode == emMove)
        Notify(ceMove);
    else if (mode == emWidth || mode == emHeight)
        Notify(ceResize);
    UpdateCursor(e->position().toPoint());
}

void TGRCustomReportPnl::mouseDoubleClickEvent(QMouseEvent* e)
{
    QWidget::mouseDoubleClickEvent(e);
    if (OnDblClick)
        OnDblClick(this);
}

void TGRCustomReportPnl::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    DoEnter();
}

void TGRCustomReportPnl::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    // Another window or a dialog over this one takes the focus only for a
    // while: the object stays the selected one.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)
        return;
    DoExit();
}

void TGRCustomReportPnl::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    Notify(ceMouseEnter);
}

void TGRCustomReportPnl::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    Notify(ceMouseLeave);
}

void TGRCustomReportPnl::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    PlaceFocusFrame();
    AdjustInner();
    AdjustFont();
}

void TGRCustomReportPnl::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    PlaceFocusFrame();
}

// ---------------------------------------------------------------------------
// TGRReportLabelPnl

TGRReportLabelPnl::TGRReportLabelPnl(QWidget* parent) : TGRCustomReportPnl(parent)
{
    m_label = new QLabel(Inner());
    m_label->setObjectName(QStringLiteral("Label"));
    m_label->setWordWrap(true);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(8);
    m_label->setFont(font);
    AdjustInner();
}

void TGRReportLabelPnl::SetAlignment(int value)
{
    m_alignment = qBound(0, value, 2);
    const Qt::Alignment h = m_alignment == 1 ? Qt::AlignRight : m_alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    m_label->setAlignment(h | Qt::AlignTop);
}

void TGRReportLabelPnl::AdjustInner()
{
    TGRCustomReportPnl::AdjustInner();
    if (m_label)
        m_label->setGeometry(Inner()->rect());
}

void TGRReportLabelPnl::AdjustFont()
{
    TGRReportDockPanel* dock = Dock();
    if (!dock)
        return;
    QFont font = m_label->font();
    const int size = dock->PixelsPerCol() + 3;
    if (font.pointSize() == size && font.fixedPitch())
        return;
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(size);
    m_label->setFont(font);
}

QString TGRReportLabelPnl::Text() const
{
    return m_label->text();
}

void TGRReportLabelPnl::SetText(const QString& value)
{
    m_label->setText(value);
}

void TGRReportLabelPnl::SaveToXML(TGRXMLReader& reader)
{
    TGRCustomReportPnl::SaveToXML(reader);
    if (!Dock())
        return;
    const QString p = Prefixo(PanelManager()->IndexOf(this));
    Grava(reader, p + QStringLiteral("IsMacro"), "Boolean", m_isMacro);
    Grava(reader, p + QStringLiteral("Text"), "String", Text());
    Grava(reader, p + QStringLiteral("Alignment"), "Integer", m_alignment);
}

void TGRReportLabelPnl::LoadFromXML(TGRXMLReader& reader, int index)
{
    TGRCustomReportPnl::LoadFromXML(reader, index);
    if (!Dock())
        return;
    const QString p = Prefixo(index);
    bool flag = false;
    TGRXMLProp* macro = reader.FindProp(p + QStringLiteral("IsMacro"));
    m_isMacro = macro && TGRXMLProp::TextToBool(macro->Value(), &flag) && flag;
    TGRXMLProp* text = reader.FindProp(p + QStringLiteral("Text"));
    SetText(text ? text->Value() : QString());
    SetAlignment(Inteiro(reader, p + QStringLiteral("Alignment"), 0));
}

void TGRReportLabelPnl::EditProperties()
{
    TfrmLabelProp form(window());
    form.SetPanel(this);
    form.exec();
}

bool TGRReportLabelPnl::ChooseMacro()
{
    const QString name = PanelManager() ? PanelManager()->SelectMacro() : QString();
    if (name.isEmpty()) {
        delete this;
        return false;
    }
    SetText(QLatin1Char('[') + name + QLatin1Char(']'));
    return true;
}

// ---------------------------------------------------------------------------
// TGRReportPanelManager

TGRReportPanelManager::TGRReportPanelManager(QObject* owner) : QObject(owner) {}

TGRReportPanelManager::~TGRReportPanelManager()
{
    OnPanelChange = nullptr;
    OnActiveChange = nullptr;
    SetPanelDock(nullptr);
    const QList<TGRCustomReportPnl*> panels = m_panels;
    m_panels.clear();
    for (TGRCustomReportPnl* panel : panels) {
        panel->m_manager = nullptr;
        delete panel;
    }
}

void TGRReportPanelManager::SetPanelDock(TGRReportDockPanel* dock)
{
    if (dock == m_dock)
        return;
    TGRReportDockPanel* old = m_dock;
    m_dock = dock;
    if (old && old->m_manager == this)
        old->SetPanelManager(nullptr);
    if (dock)
        dock->SetPanelManager(this);
}

void TGRReportPanelManager::SetActivePanel(TGRCustomReportPnl* panel)
{
    if (panel == m_active)
        return;
    TGRCustomReportPnl* old = m_active;
    m_active = panel;
    if (old && OnActiveChange)
        OnActiveChange(old, acLostFocus);
    if (!panel) {
        if (OnActiveChange)
            OnActiveChange(nullptr, acOutFocus);
        return;
    }
    if (!panel->hasFocus())
        panel->setFocus(Qt::OtherFocusReason);
    panel->DoEnter();
    if (OnActiveChange && m_active == panel)
        OnActiveChange(panel, acGetFocus);
}

void TGRReportPanelManager::RegisterPanel(TGRCustomReportPnl* panel)
{
    if (!panel || m_panels.contains(panel))
        return;
    m_panels.append(panel);
    panel->m_manager = this;
    NotifyPanelChange(panel, ceRegistered);
}

void TGRReportPanelManager::UnregisterPanel(TGRCustomReportPnl* panel)
{
    if (!m_panels.contains(panel))
        return;
    NotifyPanelChange(panel, ceRemoved);
    m_panels.removeAll(panel);
    if (panel->m_manager == this)
        panel->m_manager = nullptr;
    if (m_active == panel) {
        m_active = nullptr;
        if (OnActiveChange)
            OnActiveChange(nullptr, acOutFocus);
    }
}

void TGRReportPanelManager::NotifyPanelChange(TGRCustomReportPnl* panel, TGRPanelChangeEvent event)
{
    if (OnPanelChange)
        OnPanelChange(panel, event);
    if (m_dock)
        m_dock->PanelChanged(panel, event);
    if (event == ceResize)
        panel->update();
}

TGRCustomReportPnl* TGRReportPanelManager::CreatePanel(const QMetaObject* panelClass)
{
    if (!m_dock)
        throw EKxError(QString::fromUtf8("Propriedade DockPanel não definida"));
    if (panelClass != &TGRReportLabelPnl::staticMetaObject)
        return nullptr;
    auto* panel = new TGRReportLabelPnl(m_dock);
    panel->show();
    panel->SetPanelManager(this);
    return panel;
}

QString TGRReportPanelManager::SelectMacro()
{
    TFrmMacroSel form(m_dock ? m_dock->window() : nullptr);
    form.SetMacros(m_macros);
    return form.exec() == QDialog::Accepted ? form.Selected() : QString();
}

// ---------------------------------------------------------------------------
// TGRReportDockPanel

TGRReportDockPanel::TGRReportDockPanel(QWidget* parent)
    : QWidget(parent), m_pixelsPerLine(qMax(3, ScreenPixelsPerInch() / 6))
{
    setObjectName(QStringLiteral("Dock"));
    setAutoFillBackground(true);
    setMouseTracking(true);
    SetColor(m_color);
    m_mark = new TInsertMark(this);
    m_mark->setObjectName(QStringLiteral("InsertMark"));
    m_mark->hide();
    SizeFromGrid();
}

TGRReportDockPanel::~TGRReportDockPanel()
{
    OnPanelChanged = nullptr;
    OnDockClick = nullptr;
    OnOverCell = nullptr;
    OnDockModeChanged = nullptr;
    if (m_manager)
        m_manager->SetPanelDock(nullptr);
    // Rulers and frame lie on the parent; they go with the page.
    delete m_vRule.data();
    delete m_hRule.data();
    delete m_frame.data();
}

int TGRReportDockPanel::ScreenPixelsPerInch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? qRound(screen->logicalDotsPerInchY()) : 0;
    return dpi > 0 ? dpi : 96;
}

QColor TGRReportDockPanel::ToQColor(qint32 color)
{
    const auto v = static_cast<quint32>(color);
    if ((v & 0xFF000000u) == 0)
        return TGRRulePanel::ToQColor(color);
    // System colours by their index, as the palette gives them here.
    switch (v & 0xFFu) {
    case 5: // clWindow
        return QPalette().color(QPalette::Base);
    case 8: // clWindowText
    case 18: // clBtnText
        return QPalette().color(QPalette::WindowText);
    case 13: // clHighlight
        return QPalette().color(QPalette::Highlight);
    case 17: // clGrayText
        return QPalette().color(QPalette::Disabled, QPalette::Text);
    default: // clBtnFace and the rest
        return QPalette().color(QPalette::Button);
    }
}

void TGRReportDockPanel::SetLinesPerInch(int value)
{
    m_linesPerInch = value;
    if (value > 0)
        SetPixelsPerLine(ScreenPixelsPerInch() / value);
}

void TGRReportDockPanel::SetPixelsPerLine(int value)
{
    if (value < 3)
        return;
    m_pixelsPerLine = value;
    GridFromSize();
    if (ScreenPixelsPerInch() % value != 0)
        m_linesPerInch = 0;
    UpdateRulers();
}

void TGRReportDockPanel::SetPixelsPerCol(int value)
{
    if (value <= 2)
        return;
    m_pixelsPerCol = value;
    GridFromSize();
    UpdateRulers();
    for (TGRCustomReportPnl* panel : m_manager ? m_manager->Panels() : QList<TGRCustomReportPnl*>())
        panel->AdjustFont();
}

void TGRReportDockPanel::SetLines(int value)
{
    m_lines = qBound(1, value, MaxCells);
    SizeFromGrid();
}

void TGRReportDockPanel::SetCols(int value)
{
    m_cols = qBound(1, value, MaxCells);
    SizeFromGrid();
}

void TGRReportDockPanel::SetShowDots(bool value)
{
    m_showDots = value;
    update();
}

void TGRReportDockPanel::SetDotColor(qint32 value)
{
    m_dotColor = value;
    update();
}

void TGRReportDockPanel::SetColor(qint32 value)
{
    m_color = value;
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(value));
    setPalette(p);
}

void TGRReportDockPanel::SetRules(TGRRules value)
{
    m_rules = value;
    UpdateRulers();
}

void TGRReportDockPanel::SetRuleSpaceColor(qint32 value)
{
    m_ruleSpaceColor = value;
    UpdateRulers();
}

void TGRReportDockPanel::SetRuleIntervalColor(qint32 value)
{
    m_ruleIntervalColor = value;
    UpdateRulers();
}

void TGRReportDockPanel::SetRuleColor(qint32 value)
{
    m_ruleColor = value;
    UpdateRulers();
}

void TGRReportDockPanel::SetBorderColor(qint32 value)
{
    m_borderColor = value;
    PlaceFrame();
}

void TGRReportDockPanel::SetPanelManager(TGRReportPanelManager* manager)
{
    if (manager == m_manager)
        return;
    TGRReportPanelManager* old = m_manager;
    m_manager = manager;
    if (old && old->m_dock == this)
        old->SetPanelDock(nullptr);
    if (manager)
        manager->SetPanelDock(this);
}

void TGRReportDockPanel::UpdateRulers()
{
    QWidget* host = parentWidget();
    const bool vertical = host && (m_rules == rpVertical || m_rules == rpBoth);
    const bool horizontal = host && (m_rules == rpHorizontal || m_rules == rpBoth);
    if (vertical && !m_vRule) {
        m_vRule = new TGRRulePanel(host);
        m_vRule->setObjectName(QStringLiteral("VerticalRule"));
        m_vRule->SetOrientation(TGRRuleOrientation::rhVertical);
        m_vRule->resize(40, height());
        m_vRule->show();
    } else if (!vertical && m_vRule) {
        delete m_vRule.data();
    }
    if (horizontal && !m_hRule) {
        m_hRule = new TGRRulePanel(host);
        m_hRule->setObjectName(QStringLiteral("HorizontalRule"));
        m_hRule->SetOrientation(TGRRuleOrientation::rhHorizontal);
        m_hRule->resize(width(), 35);
        m_hRule->show();
    } else if (!horizontal && m_hRule) {
        delete m_hRule.data();
    }
    PlaceRulers();
}

void TGRReportDockPanel::PlaceRulers()
{
    if (m_vRule) {
        m_vRule->SetSpace(m_pixelsPerLine + 1);
        m_vRule->SetSpaceColor(m_ruleSpaceColor);
        m_vRule->SetIntervalColor(m_ruleIntervalColor);
        m_vRule->setGeometry(x() - m_vRule->width(), y(), m_vRule->width(), height());
    }
    if (m_hRule) {
        m_hRule->SetSpace(m_pixelsPerCol + 1);
        m_hRule->SetSpaceColor(m_ruleSpaceColor);
        m_hRule->SetIntervalColor(m_ruleIntervalColor);
        m_hRule->setGeometry(x(), y() - m_hRule->height(), width(), m_hRule->height());
    }
    PlaceFrame();
}

void TGRReportDockPanel::PlaceFrame()
{
    QWidget* host = parentWidget();
    if (!host)
        return;
    if (!m_frame) {
        m_frame = new TShape(host, Qt::SolidLine);
        m_frame->setObjectName(QStringLiteral("Frame"));
        m_frame->show();
    }
    static_cast<TShape*>(m_frame.data())->SetColors(ToQColor(m_borderColor), ToQColor(m_ruleColor));
    QRect area = geometry();
    if (m_vRule)
        area = area.united(m_vRule->geometry());
    if (m_hRule)
        area = area.united(m_hRule->geometry());
    m_frame->setGeometry(area.adjusted(-1, -1, 1, 1));
    m_frame->lower();
}

void TGRReportDockPanel::CellAt(int x, int y, int& col, int& line) const
{
    col = x / (m_pixelsPerCol + 1) + 1;
    line = y / (m_pixelsPerLine + 1) + 1;
}

void TGRReportDockPanel::CellOrigin(int col, int line, int& x, int& y) const
{
    x = (col - 1) * (m_pixelsPerCol + 1) + 2;
    y = (line - 1) * (m_pixelsPerLine + 1) + 2;
}

int TGRReportDockPanel::SnapToGrid(int p, int cellSize, int count) const
{
    const int base = BorderWidth + BevelWidth;
    if (p <= 1)
        return base;
    const int k = (p - p / cellSize) / cellSize;
    const int q = base + k * (cellSize + 1);
    if (p == q)
        return p;
    if (k < count && p - q > (cellSize - 1) / 2)
        return q + cellSize + 1;
    return q;
}

void TGRReportDockPanel::SnapPanelPosition(TGRCustomReportPnl* panel)
{
    const int top = SnapToGrid(panel->y(), m_pixelsPerLine, m_lines) + 1;
    const int left = SnapToGrid(panel->x(), m_pixelsPerCol, m_cols) + 1;
    if (top != panel->y() || left != panel->x())
        panel->move(left, top);
}

void TGRReportDockPanel::SnapPanelSize(TGRCustomReportPnl* panel)
{
    const int width = SnapToGrid(panel->x() + panel->width(), m_pixelsPerCol, m_cols) - panel->x();
    const int height = SnapToGrid(panel->y() + panel->height(), m_pixelsPerLine, m_lines) - panel->y();
    if (width != panel->width() || height != panel->height())
        panel->resize(qMax(panel->minimumWidth(), width), qMax(panel->minimumHeight(), height));
}

void TGRReportDockPanel::GetCellPos(const TGRCustomReportPnl* panel, int& col, int& line) const
{
    CellAt(panel->x(), panel->y(), col, line);
}

void TGRReportDockPanel::GetCellSize(const TGRCustomReportPnl* panel, int& cols, int& lines) const
{
    CellAt(panel->width(), panel->height(), cols, lines);
}

void TGRReportDockPanel::SetCellPos(TGRCustomReportPnl* panel, int col, int line)
{
    int x = 0;
    int y = 0;
    CellOrigin(col, line, x, y);
    if (panel->pos() == QPoint(x, y))
        return;
    panel->move(x, y);
    if (m_manager)
        m_manager->NotifyPanelChange(panel, ceMove);
}

void TGRReportDockPanel::SetCellSize(TGRCustomReportPnl* panel, int cols, int lines)
{
    const QSize size(cols * (m_pixelsPerCol + 1) - 1, lines * (m_pixelsPerLine + 1) - 1);
    if (panel->size() == size)
        return;
    panel->resize(size);
    if (m_manager)
        m_manager->NotifyPanelChange(panel, ceResize);
}

void TGRReportDockPanel::KeepInside(TGRCustomReportPnl* panel, bool resizing)
{
    int cols = 0;
    int lines = 0;
    GetCellSize(panel, cols, lines);
    int col = 0;
    int line = 0;
    GetCellPos(panel, col, line);
    int newCol = qBound(1, col, m_cols);
    int newLine = qBound(1, line, m_lines);
    int newCols = qBound(1, cols, m_cols);
    int newLines = qBound(1, lines, m_lines);
    if (resizing) {
        // A size grows only as far as the grid's edge.
        newCols = qMin(newCols, m_cols - newCol + 1);
        newLines = qMin(newLines, m_lines - newLine + 1);
    } else {
        // A move stops where the object's far edge meets the grid's.
        newCol = qMin(newCol, m_cols - newCols + 1);
        newLine = qMin(newLine, m_lines - newLines + 1);
    }
    if (newCols != cols || newLines != lines)
        panel->resize(newCols * (m_pixelsPerCol + 1) - 1, newLines * (m_pixelsPerLine + 1) - 1);
    if (newCol != col || newLine != line) {
        int x = 0;
        int y = 0;
        CellOrigin(newCol, newLine, x, y);
        panel->move(x, y);
    }
}

void TGRReportDockPanel::SizeFromGrid()
{
    const bool sizing = m_sizing;
    m_sizing = true;
    resize(m_cols * (m_pixelsPerCol + 1) + 2, m_lines * (m_pixelsPerLine + 1) + 2);
    m_sizing = sizing;
    PlaceRulers();
}

void TGRReportDockPanel::GridFromSize()
{
    m_cols = qBound(1, width() / (m_pixelsPerCol + 1), MaxCells);
    m_lines = qBound(1, height() / (m_pixelsPerLine + 1), MaxCells);
    SizeFromGrid();
    update();
}

void TGRReportDockPanel::PanelChanged(TGRCustomReportPnl* panel, TGRPanelChangeEvent event)
{
    if (OnPanelChanged)
        OnPanelChanged(panel, event);
    switch (event) {
    case ceRegistered:
        SetCellPos(panel, 1, 1);
        SetCellSize(panel, 10, 1);
        break;
    case ceMove:
        SnapPanelPosition(panel);
        KeepInside(panel, false);
        break;
    case ceResize:
        SnapPanelSize(panel);
        KeepInside(panel, true);
        break;
    default:
        break;
    }
    if (event != ceRemoved)
        panel->PlaceFocusFrame();
}

void TGRReportDockPanel::SetDockMode(TGRDockMode mode)
{
    if (mode == m_dockMode)
        return;
    m_dockMode = mode;
    if (OnDockModeChanged)
        OnDockModeChanged(mode);
}

void TGRReportDockPanel::PlaceMark(const QPoint& pos)
{
    int col = 0;
    int line = 0;
    CellAt(qMax(0, pos.x()), qMax(0, pos.y()), col, line);
    col = qBound(1, col, m_cols);
    line = qBound(1, line, m_lines);
    int x = 0;
    int y = 0;
    CellOrigin(col, line, x, y);
    // The mark surrounds the cell: its left and top edges on the separator
    // before it.
    m_mark->setGeometry(SnapToGrid(x, m_pixelsPerCol, m_cols), SnapToGrid(y, m_pixelsPerLine, m_lines),
                        m_pixelsPerCol + 1, m_pixelsPerLine + 1);
}

void TGRReportDockPanel::BeginInsert(const QMetaObject* panelClass)
{
    if (m_dockMode != dmEdit)
        SetDockMode(dmCancel);
    m_insertClass = panelClass;
    SetDockMode(dmInsert);
    PlaceMark(m_mark->isVisible() ? m_mark->pos() + QPoint(1, 1) : QPoint(2, 2));
    m_mark->show();
    m_mark->raise();
}

void TGRReportDockPanel::CancelInsert()
{
    if (m_dockMode == dmEdit)
        return;
    m_mark->hide();
    SetDockMode(dmCancel);
    SetDockMode(dmEdit);
}

void TGRReportDockPanel::FinishInsert()
{
    m_mark->hide();
    if (!m_manager)
        return;
    QPointer<TGRCustomReportPnl> panel = m_manager->CreatePanel(m_insertClass);
    if (!panel)
        return;
    panel->move(m_lastClick);
    m_manager->NotifyPanelChange(panel, ceMove);
    m_manager->SetActivePanel(panel);
    SetDockMode(dmInserted);
}

void TGRReportDockPanel::PressAt(const QPoint& pos)
{
    m_lastClick = pos;
    // While inserting, the press is on the cell the mark shows under the
    // pointer, not on the nearest cell boundary.
    if (m_dockMode == dmInsert) {
        PlaceMark(pos);
        m_lastClick = m_mark->pos() + QPoint(1, 1);
    }
    int col = 0;
    int line = 0;
    CellAt(m_lastClick.x(), m_lastClick.y(), col, line);
    if (OnDockClick)
        OnDockClick(line, col);
    if (m_dockMode == dmInsert)
        FinishInsert();
    SetDockMode(dmEdit);
}

void TGRReportDockPanel::OverAt(const QPoint& pos)
{
    QPoint cell = pos;
    if (m_dockMode == dmInsert) {
        PlaceMark(pos);
        cell = m_mark->pos() + QPoint(1, 1);
    }
    int col = 0;
    int line = 0;
    CellAt(qMax(0, cell.x()), qMax(0, cell.y()), col, line);
    if (OnOverCell)
        OnOverCell(line, col);
}

void TGRReportDockPanel::SaveToXML(TGRXMLReader& reader)
{
    Grava(reader, QStringLiteral("Page.Size.Width"), "Integer", width());
    Grava(reader, QStringLiteral("Page.Size.Height"), "Integer", height());
    Grava(reader, QStringLiteral("Page.Grid.Lines"), "Integer", m_lines);
    Grava(reader, QStringLiteral("Page.Grid.Column"), "Integer", m_cols);
    Grava(reader, QStringLiteral("Page.Grid.PixelsPerLine"), "Integer", m_pixelsPerLine);
    Grava(reader, QStringLiteral("Page.Grid.PixelsPerCol"), "Integer", m_pixelsPerCol);
    Grava(reader, QStringLiteral("Page.Grid.LinesPerInch"), "Integer", m_linesPerInch);
    // Entries of objects a larger layout left behind would still be found by
    // name: the object list is written anew, the count first.
    if (TGRXMLProp* objects = reader.FindProp(QStringLiteral("Objects")))
        objects->Children()->ReleaseAll();
    const QList<TGRCustomReportPnl*> panels = m_manager ? m_manager->Panels() : QList<TGRCustomReportPnl*>();
    Grava(reader, QStringLiteral("Objects.Count"), "Integer", int(panels.size()));
    for (TGRCustomReportPnl* panel : panels)
        panel->SaveToXML(reader);
}

void TGRReportDockPanel::LoadFromXML(TGRXMLReader& reader)
{
    if (!m_manager)
        return;
    CancelInsert();
    const QList<TGRCustomReportPnl*> panels = m_manager->Panels();
    for (TGRCustomReportPnl* panel : panels)
        delete panel;
    const int width = Inteiro(reader, QStringLiteral("Page.Size.Width"), 0);
    const int height = Inteiro(reader, QStringLiteral("Page.Size.Height"), 0);
    if (width > 0 && height > 0)
        resize(qMin(width, MaxCells * 100), qMin(height, MaxCells * 100));
    SetPixelsPerLine(Inteiro(reader, QStringLiteral("Page.Grid.PixelsPerLine"), 0));
    SetPixelsPerCol(Inteiro(reader, QStringLiteral("Page.Grid.PixelsPerCol"), 0));
    // A layout without its grid opens on the page's start grid.
    SetLines(Inteiro(reader, QStringLiteral("Page.Grid.Lines"), 60));
    SetCols(Inteiro(reader, QStringLiteral("Page.Grid.Column"), 80));
    const int count = Inteiro(reader, QStringLiteral("Objects.Count"), 0);
    TGRXMLProp* objects = reader.FindProp(QStringLiteral("Objects"));
    if (!objects || count <= 0)
        return;
    // The entries Object0 to Object(Count − 1) in their order; the count may
    // be anything, so only entries that exist are visited.
    QMap<int, QString> entries;
    for (int i = 0; i < objects->Children()->Count(); ++i) {
        TGRXMLProp* child = objects->Children()->GetItem(i);
        if (!child || !child->Name().startsWith(QLatin1String("Object"), Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const QString digits = child->Name().mid(6);
        const int n = digits.toInt(&ok);
        if (ok && n >= 0 && n < count && digits == QString::number(n))
            entries.insert(n, child->Name());
    }
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        // An entry without its class (written by hand) can only be a text.
        TGRXMLProp* cls = reader.FindProp(Prefixo(it.key()) + QStringLiteral("Class"));
        if (cls && cls->Value().trimmed() != QLatin1String(TGRReportLabelPnl::staticMetaObject.className()))
            continue;
        if (TGRCustomReportPnl* panel = m_manager->CreatePanel(&TGRReportLabelPnl::staticMetaObject))
            panel->LoadFromXML(reader, it.key());
    }
}

void TGRReportDockPanel::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_showDots)
        return;
    QPainter p(this);
    p.setPen(ToQColor(m_dotColor));
    const int cx = m_pixelsPerCol + 1;
    const int cy = m_pixelsPerLine + 1;
    // Only the dots of the part being painted.
    const QRect r = event->rect();
    const int b0 = qMax(0, (r.left() + m_pixelsPerCol - BorderWidth) / cx);
    const int b1 = qMin(m_cols, (r.right() + m_pixelsPerCol - BorderWidth) / cx + 1);
    const int a0 = qMax(0, (r.top() + m_pixelsPerLine - BorderWidth) / cy);
    const int a1 = qMin(m_lines, (r.bottom() + m_pixelsPerLine - BorderWidth) / cy + 1);
    for (int a = a0; a <= a1; ++a)
        for (int b = b0; b <= b1; ++b)
            p.drawPoint(b * cx + BorderWidth - m_pixelsPerCol, a * cy + BorderWidth - m_pixelsPerLine);
}

void TGRReportDockPanel::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        PressAt(e->position().toPoint());
    QWidget::mousePressEvent(e);
}

void TGRReportDockPanel::mouseMoveEvent(QMouseEvent* e)
{
    OverAt(e->position().toPoint());
    QWidget::mouseMoveEvent(e);
}

void TGRReportDockPanel::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (!m_sizing)
        GridFromSize();
    PlaceRulers();
}

void TGRReportDockPanel::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    PlaceRulers();
}
