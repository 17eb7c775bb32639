/*
 * Implements the objects placed on report bands: plain labels, macros, query columns, pictures and
 * parameter fields, all built on one base panel. The base panel draws its borders and the
 * selection frame, places an inner text or picture control, and reports its events to the owning
 * band through Notify. Each object saves itself as an XML element and reloads from one; subclasses
 * call their base first and then add their own elements. Settings are also offered as a list of
 * named published properties, and the SetPublishedProps methods read them back by the same names.
 * The object list rebuilds panels from a Controls element, choosing each panel's class by its
 * stored class name.
 */
#include "grreportpanel.h"

#include "grband.h"
#include "grmasterband.h"
#include "grmetacolumninfo.h"
#include "grpublishedprops.h"
#include "grquerybreak.h"
#include "grqueryparam.h"
#include "grxmlprop.h"
#include "grxmlproplist.h"
#include "grxmlutil.h"
#include "kxexception.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QPainter>

namespace {

// The picture of an image object, drawn as large as it fits keeping its proportions.
class TGrImageBox final : public QWidget {
public:
    explicit TGrImageBox(QWidget* parent)
        : QWidget(parent)
    {
        // Mouse events go to the parent panel, so clicking the picture selects and drags the
        // object.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QImage Picture;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (Picture.isNull())
            return;
        QPainter painter(this);
        // Fits the picture into the box without distortion, starting at the top-left corner: a
        // 200x100 picture in a 50x50 box is drawn at 50x25.
        const QSize size = Picture.size().scaled(this->size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(QPoint(0, 0), size), Picture);
    }
};

QFont QtFontOf(const TGRLayoutFont& font)
{
    QFont out(font.Name);
    // A zero or negative size is raised to 1 point.
    out.setPointSize(qMax(1, font.Size));
    out.setBold(font.Bold);
    out.setItalic(font.Italic);
    out.setUnderline(font.Underline);
    return out;
}

// A style flag read by its stored value type and compared with true.
bool GrStoredTrue(TGRXMLProp* parent, const QString& path)
{
    TGRXMLProp* prop = parent->FindProp(path);
    if (!prop)
        return false;
    try {
        const QVariant value = prop->GetValue();
        if (value.typeId() == QMetaType::Bool)
            return value.toBool();
        bool ok = false;
        // A number counts as true only when it is -1, so a stored 1 reads as false. Text that is
        // not a number is passed to TextToBool.
        const qint64 number = value.toLongLong(&ok);
        if (ok)
            return number == -1;
        bool flag = false;
        return TGRXMLProp::TextToBool(value.toString().trimmed(), &flag) && flag;
    } catch (const EKxError&) {
        // A value that cannot be read counts as false instead of stopping the load.
        return false;
    }
}

qint32 GrStoredColor(TGRXMLProp* parent, const QString& path, qint32 fallback)
{
    TGRXMLProp* prop = parent->FindProp(path);
    qint32 color = 0;
    // A missing element, or text that is not a color, returns the caller's fallback.
    if (!prop || !TGRXMLProp::TextToColor(prop->Value().trimmed(), &color))
        return fallback;
    return color;
}

// Type names written beside typed values in SaveToXML.
const QString kGrBoolean = QStringLiteral("Boolean");
const QString kGrInteger = QStringLiteral("Integer");
const QString kGrColor = QStringLiteral("Color");

} // namespace

// ---------------------------------------------------------------- base

TGRCustomReportPanel::TGRCustomReportPanel(QWidget* parent)
    : TGRSizeablePanel(parent)
{
    // Defaults in effect until XML or a property list is applied: Courier New at 8 points, in the
    // parent's color.
    m_font.Name = QStringLiteral("Courier New");
    m_font.Size = 8;
    SetParentColor(true);
    setMinimumSize(2, 2);
    setFocusPolicy(Qt::ClickFocus);
    setToolTip(QString());
}

TGRCustomReportPanel::~TGRCustomReportPanel()
{
    // Detaching reports 1378 (and clears the selection when it was this one).
    SetBand(nullptr);
}

TGRMasterBand* TGRCustomReportPanel::Master() const
{
    // Null while the panel is on no band.
    return m_band ? m_band->MasterBand() : nullptr;
}

void TGRCustomReportPanel::Notify(int code)
{
    if (m_band)
        m_band->PanelMessage(code, this);
}

void TGRCustomReportPanel::SetBand(TGRCustomBand* band)
{
    // The old band receives pcDetached before the new band receives pcAttached. Each message goes
    // through Notify while m_band still points to that band.
    if (m_band == band)
        return;
    if (m_band)
        Notify(grdesign::pcDetached);
    m_band = band;
    if (m_band)
        Notify(grdesign::pcAttached);
}

void TGRCustomReportPanel::SetInnerControl(QWidget* control)
{
    // A null control is stored as it is, and AdjustInnerControl and SetFont then skip it.
    m_inner = control;
    if (!m_inner)
        return;
    // The mouse goes through the text or picture to the object itself.
    m_inner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_inner->setFont(QtFontOf(m_font));
    AdjustInnerControl();
}

void TGRCustomReportPanel::SetText(const QString& value)
{
    // The same text changes nothing and sends no pcTextChanged.
    if (m_text == value)
        return;
    m_text = value;
    setToolTip(value);
    Notify(grdesign::pcTextChanged);
}

void TGRCustomReportPanel::SetFont(const TGRLayoutFont& font)
{
    // The font is kept even without an inner control, so it is still saved. Its color reaches the
    // control through the palette's WindowText.
    m_font = font;
    if (m_inner) {
        m_inner->setFont(QtFontOf(m_font));
        QPalette palette = m_inner->palette();
        palette.setColor(QPalette::WindowText, grdesign::ToQColor(m_font.Color));
        m_inner->setPalette(palette);
    }
    update();
}

bool TGRCustomReportPanel::IsActive() const
{
    // A panel counts as active only when it is on a band whose master band holds it as the active
    // panel.
    TGRMasterBand* master = Master();
    return master && master->ActivePanel() == this;
}

void TGRCustomReportPanel::Activate(bool force)
{
    TGRMasterBand* master = Master();
    // Nothing happens without a band and a master, or while another Activate or Deactivate of this
    // panel is running. It also does nothing when the panel is already active, unless force asks
    // for the highlight to be applied again.
    if (!m_band || !master || m_activating || (master->ActivePanel() == this && !force))
        return;
    // The flag stops calls made while the master switches panels, or while listeners handle
    // pcActivated, from running Activate or Deactivate on this panel again.
    m_activating = true;
    master->SetActivePanel(this);
    SetColor(FocusColor);
    update();
    Notify(grdesign::pcActivated);
    m_activating = false;
}

void TGRCustomReportPanel::Deactivate()
{
    if (!m_band || m_activating || !IsActive())
        return;
    m_activating = true;
    // Only the active panel is deselected. The master clears its active field before the panel's
    // look is reset and pcDeactivated is sent.
    Master()->ClearActiveField();
    DropSelection();
    m_activating = false;
}

void TGRCustomReportPanel::DropSelection()
{
    // Going back to the parent's color undoes the FocusColor that Activate set.
    SetParentColor(true);
    update();
    Notify(grdesign::pcDeactivated);
}

int TGRCustomReportPanel::GetIndex() const
{
    // The index in the master band's object list comes first. A plain TGRBand without a master
    // uses its own list, and anything else gives -1.
    if (TGRMasterBand* master = Master())
        return master->Objects()->IndexOf(this);
    if (auto* band = qobject_cast<TGRBand*>(m_band))
        return band->Objects()->IndexOf(this);
    return -1;
}

void TGRCustomReportPanel::AdjustInnerControl()
{
    if (!m_inner)
        return;
    // Without a band, the inner control sits 2 pixels in from each edge.
    int left = 2, top = 2, w = width() - 4, h = height() - 4;
    if (m_band) {
        const int pc = m_band->PixelsPerCol();
        const int pl = m_band->PixelsPerLine();
        const TGRBorders& b = Borders();
        // Each border that is drawn takes one cell column or line plus a 2-pixel gap. With 8
        // pixels per column, left and right borders and a width of 100, left is 10 and the width
        // is 100 - 8 - 10 - 2 = 80.
        left = b.Left() ? pc + 2 : 2;
        top = b.Top() ? pl + 2 : 2;
        w = width() - (b.Right() ? pc : 0) - left - 2;
        h = height() - (b.Bottom() ? pl : 0) - top - 2;
    }
    // A panel smaller than its borders would give negative sizes, so they are clamped to 0.
    const QRect place(left, top, qMax(0, w), qMax(0, h));
    // The geometry is set only when it differs, which avoids a needless move and resize.
    if (m_inner->geometry() != place)
        m_inner->setGeometry(place);
    m_inner->setFont(QtFontOf(m_font));
}

QRect TGRCustomReportPanel::BorderRect() const
{
    // Without a band, cells are taken as 16 pixels plus a 1-pixel grid line, and the cell count is
    // estimated from the panel's size.
    const int pc = m_band ? m_band->PixelsPerCol() : 16;
    const int pl = m_band ? m_band->PixelsPerLine() : 16;
    const QPoint cells = m_band ? m_band->GetCellSize(this)
                                : QPoint(width() / (pc + 1) + 1, height() / (pl + 1) + 1);
    const int c = cells.x();
    const int l = cells.y();
    // The lines run through the middle of the first and last cell. With 16-pixel cells and 3
    // columns, x runs from 8 to (3 - 1) * 17 + 8 = 42.
    return QRect(QPoint(pc / 2, pl / 2), QPoint((c - 1) * (pc + 1) + pc / 2, (l - 1) * (pl + 1) + pl / 2));
}

void TGRCustomReportPanel::PaintBorders(QPainter& painter)
{
    const TGRBorders& b = Borders();
    if (!b.Any())
        return;
    // A border width of 0 or less is drawn as 1 pixel.
    painter.setPen(QPen(grdesign::ToQColor(b.Color), qMax(1, b.Width), Qt::SolidLine));
    const QRect r = BorderRect();
    if (b.Top())
        painter.drawLine(r.left(), r.top(), r.right(), r.top());
    if (b.Left())
        painter.drawLine(r.left(), r.top(), r.left(), r.bottom());
    if (b.Right())
        painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
    if (b.Bottom())
        painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
}

void TGRCustomReportPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintFace(painter);
    PaintBorders(painter);
    // Only the active panel gets the dotted outline and the corner marks.
    if (!IsActive())
        return;
    const QColor color = grdesign::ToQColor(BorderColor);
    painter.setPen(QPen(color, 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // Thick lines down both sides, with 4-pixel ticks at the top and bottom, draw bracket-shaped
    // marks.
    painter.setPen(QPen(color, 2, Qt::SolidLine));
    const int r = width() - 1;
    const int b = height() - 1;
    painter.drawLine(0, 0, 0, b);
    painter.drawLine(0, 0, 4, 0);
    painter.drawLine(0, b, 4, b);
    painter.drawLine(r, 0, r, b);
    painter.drawLine(r, 0, r - 4, 0);
    painter.drawLine(r, b, r - 4, b);
}

void TGRCustomReportPanel::MouseDown(Qt::MouseButton button, int x, int y)
{
    // The base handler runs first so the drag starts, and then the panel becomes active without
    // forcing.
    TGRSizeablePanel::MouseDown(button, x, y);
    Activate(false);
}

void TGRCustomReportPanel::MouseUp(Qt::MouseButton button, int x, int y)
{
    if (m_band) {
        // Moved is reported only when the drag changed the position; otherwise a drag on the right
        // or bottom edge reports Resized. The drag state is read before the base handler is
        // called.
        if (Moving() && pos() != StartPos())
            Notify(grdesign::pcMoved);
        else if (SizingRight() || SizingBottom())
            Notify(grdesign::pcResized);
    }
    TGRSizeablePanel::MouseUp(button, x, y);
    // Only the left button takes focus, and focusInEvent then calls Activate without force, which
    // does nothing if the panel is already active.
    if (button == Qt::LeftButton)
        setFocus(Qt::MouseFocusReason);
}

void TGRCustomReportPanel::KeyDown(int key, Qt::KeyboardModifiers shift)
{
    TGRSizeablePanel::KeyDown(key, shift);
    // Listeners are told of the key after the base handler has acted on it.
    Notify(grdesign::pcKeyDown);
}

void TGRCustomReportPanel::enterEvent(QEnterEvent* event)
{
    TGRSizeablePanel::enterEvent(event);
    Notify(grdesign::pcMouseEnter);
}

void TGRCustomReportPanel::leaveEvent(QEvent* event)
{
    TGRSizeablePanel::leaveEvent(event);
    Notify(grdesign::pcMouseLeave);
}

void TGRCustomReportPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    TGRSizeablePanel::mouseDoubleClickEvent(event);
    // OnDblClick may be unset; when set, it receives this panel.
    if (OnDblClick)
        OnDblClick(this);
}

void TGRCustomReportPanel::focusInEvent(QFocusEvent* event)
{
    TGRSizeablePanel::focusInEvent(event);
    // Getting keyboard focus selects the panel, just as a click does.
    Activate(false);
}

TGRXMLProp* TGRCustomReportPanel::SaveToXML(TGRXMLProp* parent)
{
    TGRXMLProp* element = TGRSizeablePanel::SaveToXML(parent);
    grxml::Write(element, QStringLiteral("Function_Code"), FuncCode);
    grxml::Write(element, QStringLiteral("Object_Name"), objName);
    if (m_band)
        grxml::Write(element, QStringLiteral("Band_ID"), m_band->GetObjectID());
    grxml::Write(element, QStringLiteral("BorderColor"), TGRXMLProp::ColorToText(BorderColor), kGrColor);
    // Positions and sizes are stored in grid cells, not pixels, and are written as 0 when there is
    // no band.
    const QPoint cell = m_band ? m_band->GetCellPos(this) : QPoint(0, 0);
    const QPoint size = m_band ? m_band->GetCellSize(this) : QPoint(0, 0);
    grxml::Write(element, QStringLiteral("X_Pos"), QString::number(cell.x()), kGrInteger);
    grxml::Write(element, QStringLiteral("Y_Pos"), QString::number(cell.y()), kGrInteger);
    grxml::Write(element, QStringLiteral("X_Size"), QString::number(size.x()), kGrInteger);
    grxml::Write(element, QStringLiteral("Y_Size"), QString::number(size.y()), kGrInteger);
    grxml::Write(element, QStringLiteral("Text"), Text());
    grxml::Write(element, QStringLiteral("Font.Name"), m_font.Name);
    grxml::Write(element, QStringLiteral("Font.Size"), QString::number(m_font.Size), kGrInteger);
    grxml::Write(element, QStringLiteral("Font.Color"), TGRXMLProp::ColorToText(m_font.Color), kGrColor);
    grxml::Write(element, QStringLiteral("Font.Style.Bold"), grxml::BoolText(m_font.Bold), kGrBoolean);
    grxml::Write(element, QStringLiteral("Font.Style.Italic"), grxml::BoolText(m_font.Italic), kGrBoolean);
    grxml::Write(element, QStringLiteral("Font.Style.Underline"), grxml::BoolText(m_font.Underline), kGrBoolean);
    return element;
}

void TGRCustomReportPanel::LoadFromXML(TGRXMLProp* element)
{
    TGRSizeablePanel::LoadFromXML(element);
    FuncCode = grxml::Text(element, QStringLiteral("Function_Code"));
    objName = grxml::Text(element, QStringLiteral("Object_Name"));
    // A missing or unreadable color keeps the current border color.
    BorderColor = GrStoredColor(element, QStringLiteral("BorderColor"), BorderColor);
    if (m_band) {
        // Stored cell values are held between 0 and kMaxCells before the band places the panel.
        // Without a band they are ignored.
        const auto cells = [element](const char* name) {
            return qBound(0, grxml::Integer(element, QString::fromLatin1(name)), TGRCustomBand::kMaxCells);
        };
        m_band->SetCellPos(this, cells("X_Pos"), cells("Y_Pos"));
        m_band->SetCellSize(this, cells("X_Size"), cells("Y_Size"));
    }
    SetText(grxml::Text(element, QStringLiteral("Text")));
    // The font is built from a copy and applied once through SetFont, so the inner control is
    // restyled in one step.
    TGRLayoutFont font = m_font;
    font.Name = grxml::Text(element, QStringLiteral("Font.Name"));
    // The size is held between 1 and 200, and a missing font color becomes 0.
    font.Size = qBound(1, grxml::Integer(element, QStringLiteral("Font.Size")), 200);
    font.Color = GrStoredColor(element, QStringLiteral("Font.Color"), 0);
    font.Bold = GrStoredTrue(element, QStringLiteral("Font.Style.Bold"));
    font.Italic = GrStoredTrue(element, QStringLiteral("Font.Style.Italic"));
    font.Underline = GrStoredTrue(element, QStringLiteral("Font.Style.Underline"));
    SetFont(font);
}

TGRPublishedProps* TGRCustomReportPanel::GetPublishedProps()
{
    TGRPublishedProps* list = TGRSizeablePanel::GetPublishedProps();
    // These display names are the keys that ApplyFontAndBorders and the subclasses read back, so
    // they must match exactly.
    const QStringList yesNo = TGRPublishedProps::YesNoChoices();
    list->AddProp(QStringLiteral("Nome"), objName);
    list->AddProp(QStringLiteral("Funcao"), FuncCode);
    // These are only the choices offered; the current value need not be one of them.
    list->AddProp(QStringLiteral("Fonte: Nome"), m_font.Name,
                  {QStringLiteral("Arial"), QStringLiteral("Tahoma"), QStringLiteral("Courier New"),
                   QStringLiteral("MS Sans Serif"), QStringLiteral("Lucida Console"), QStringLiteral("Monotype Corsiva"),
                   QStringLiteral("Times New Roman")});
    list->AddProp(QStringLiteral("Fonte: Tamanho"), QString::number(m_font.Size),
                  {QStringLiteral("06"), QStringLiteral("08"), QStringLiteral("10"), QStringLiteral("12"),
                   QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"), QStringLiteral("22"),
                   QStringLiteral("28")});
    list->AddProp(QStringLiteral("Fonte: Negrito"), TGRPublishedProps::YesNo(m_font.Bold), yesNo);
    list->AddProp(QStringLiteral("Fonte: Itálico"), TGRPublishedProps::YesNo(m_font.Italic), yesNo);
    list->AddProp(QStringLiteral("Fonte: Sublinhado"), TGRPublishedProps::YesNo(m_font.Underline), yesNo);
    list->AddProp(QStringLiteral("Fonte: Cor"), TGRPublishedProps::ColorWord(m_font.Color),
                  TGRPublishedProps::ColorChoices());
    return list;
}

void TGRCustomReportPanel::ApplyFontAndBorders(TGRPublishedProps* list)
{
    // A list without the font entries, such as a picture's, leaves the font, name and function
    // code unchanged and only passes the list on to the base.
    if (list->FindProp(QStringLiteral("Fonte: Nome"))) {
        TGRLayoutFont font = m_font;
        font.Name = list->ValueOf(QStringLiteral("Fonte: Nome"));
        // A size that is not a number becomes 0, which QtFontOf raises to 1 point.
        font.Size = list->ValueOf(QStringLiteral("Fonte: Tamanho")).trimmed().toInt();
        font.Bold = TGRPublishedProps::IsYes(list->ValueOf(QStringLiteral("Fonte: Negrito")));
        font.Italic = TGRPublishedProps::IsYes(list->ValueOf(QStringLiteral("Fonte: Itálico")));
        font.Underline = TGRPublishedProps::IsYes(list->ValueOf(QStringLiteral("Fonte: Sublinhado")));
        font.Color = TGRPublishedProps::ColorFromWord(list->ValueOf(QStringLiteral("Fonte: Cor")));
        SetFont(font);
        objName = list->ValueOf(QStringLiteral("Nome"));
        FuncCode = list->ValueOf(QStringLiteral("Funcao"));
    }
    TGRSizeablePanel::SetPublishedProps(list);
}

void TGRCustomReportPanel::SetPublishedProps(TGRPublishedProps* list)
{
    ApplyFontAndBorders(list);
}

// ---------------------------------------------------------------- labels

TGRReportLabelPanel::TGRReportLabelPanel(QWidget* parent)
    : TGRCustomReportPanel(parent)
{
    m_kindCaption = QStringLiteral("Label");
    // Word-wrapped, top-aligned text with no background of its own, so the panel's color shows
    // through.
    auto* label = new QLabel(this);
    label->setWordWrap(true);
    label->setAutoFillBackground(false);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetInnerControl(label);
}

QLabel* TGRReportLabelPanel::Label() const
{
    // The cast is valid as long as m_inner is the label that the constructor set.
    return static_cast<QLabel*>(m_inner);
}

void TGRReportLabelPanel::SetAlignment(int value)
{
    // Only 1 (right) and 2 (center) are kept, and any other value means left. This keeps
    // m_alignment in range as the index into kWords.
    m_alignment = value == 1 || value == 2 ? value : 0;
    const Qt::Alignment horizontal =
        m_alignment == 1 ? Qt::AlignRight : m_alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    Label()->setAlignment(horizontal | Qt::AlignTop);
}

void TGRReportLabelPanel::SetText(const QString& value)
{
    TGRCustomReportPanel::SetText(value);
    // The base keeps the text and the tooltip; the label displays it.
    Label()->setText(value);
}

TGRXMLProp* TGRReportLabelPanel::SaveToXML(TGRXMLProp* parent)
{
    TGRXMLProp* element = TGRCustomReportPanel::SaveToXML(parent);
    grxml::Write(element, QStringLiteral("Alignment"), QString::number(m_alignment), kGrInteger);
    grxml::Write(element, QStringLiteral("IsMacro"), grxml::BoolText(IsMacro), kGrBoolean);
    return element;
}

void TGRReportLabelPanel::LoadFromXML(TGRXMLProp* element)
{
    TGRCustomReportPanel::LoadFromXML(element);
    // The alignment changes only when it is stored; otherwise the current one stays.
    if (element->FindProp(QStringLiteral("Alignment")))
        SetAlignment(grxml::Integer(element, QStringLiteral("Alignment")));
    IsMacro = grxml::Flag(element, QStringLiteral("IsMacro"));
}

void TGRReportLabelPanel::AddLabelProps(TGRPublishedProps* list, bool withText)
{
    if (withText)
        list->AddProp(QStringLiteral("Texto"), Text());
    // Indexed by m_alignment: 0 is left, 1 is right, 2 is center.
    static const char16_t* const kWords[3] = {u"Esquerda", u"Direita", u"Centro"};
    list->AddProp(QStringLiteral("Alinhamento"), QString::fromUtf16(kWords[m_alignment]),
                  {QStringLiteral("Centro"), QStringLiteral("Direita"), QStringLiteral("Esquerda")});
}

void TGRReportLabelPanel::ApplyLabelProps(TGRPublishedProps* list)
{
    // Texto is absent for macros, columns and parameters, so their text is not changed here.
    if (list->FindProp(QStringLiteral("Texto")))
        SetText(list->ValueOf(QStringLiteral("Texto")));
    const QString alignment = list->ValueOf(QStringLiteral("Alinhamento"));
    // Any word other than Centro or Direita gives left.
    SetAlignment(alignment == QStringLiteral("Centro") ? 2 : alignment == QStringLiteral("Direita") ? 1 : 0);
}

TGRPublishedProps* TGRReportLabelPanel::GetPublishedProps()
{
    TGRPublishedProps* list = TGRCustomReportPanel::GetPublishedProps();
    // A macro's text is not offered for editing.
    AddLabelProps(list, !IsMacro);
    return list;
}

void TGRReportLabelPanel::SetPublishedProps(TGRPublishedProps* list)
{
    // Label settings are applied first, then the font, name, function code and base properties.
    ApplyLabelProps(list);
    ApplyFontAndBorders(list);
}

TGRReportMacroPanel::TGRReportMacroPanel(QWidget* parent)
    : TGRReportLabelPanel(parent)
{
    m_kindCaption = QStringLiteral("Macro");
    // Set before any load; LoadFromXML then replaces it with the stored flag.
    IsMacro = true;
}

// ---------------------------------------------------------------- query columns

TGRQueryColumnPanel::TGRQueryColumnPanel(QWidget* parent)
    : TGRReportLabelPanel(parent)
{
    m_kindCaption = QStringLiteral("Campo");
}

bool TGRQueryColumnPanel::Numeric() const
{
    if (!m_column || !m_column->Column())
        return false;
    const TGRColumnKind kind = m_column->Column()->ColumnKind();
    // Only integer and decimal columns can be summed; with no column bound, the panel is not
    // numeric.
    return kind == ckInteger || kind == ckDecimal;
}

void TGRQueryColumnPanel::SetSummarize(bool value)
{
    // A request to sum a non-numeric column, or to sum before any column is bound, stores false.
    m_summarize = value && Numeric();
}

void TGRQueryColumnPanel::SetColumn(TGRQueryColumn* column)
{
    if (m_column == column)
        return;
    m_column = column;
    // Unbinding also clears the ID, so a later save writes no QueryColumnID.
    ColumnID.clear();
    if (!m_column)
        return;
    const QString title = m_column->Column() ? m_column->Column()->Description() : QString();
    SetText(QStringLiteral("<") + title + QStringLiteral(">"));
    ColumnID = m_column->GetID();
    // The summary flag is checked again against the new column: a loaded true on a text column
    // turns false here.
    SetSummarize(m_summarize);
}

TGRXMLProp* TGRQueryColumnPanel::SaveToXML(TGRXMLProp* parent)
{
    TGRXMLProp* element = TGRReportLabelPanel::SaveToXML(parent);
    if (!ColumnID.isEmpty())
        grxml::Write(element, QStringLiteral("QueryColumnID"), ColumnID);
    grxml::Write(element, QStringLiteral("Summarize"), grxml::BoolText(m_summarize), kGrBoolean);
    grxml::Write(element, QStringLiteral("SummaryMethod"), QString::number(SummaryMethod), kGrInteger);
    return element;
}

void TGRQueryColumnPanel::LoadFromXML(TGRXMLProp* element)
{
    TGRReportLabelPanel::LoadFromXML(element);
    ColumnID = grxml::Text(element, QStringLiteral("QueryColumnID"));
    // Kept as read until the break band binds the column.
    m_summarize = grxml::Flag(element, QStringLiteral("Summarize"));
    // Narrowed to 8 bits. 0 is shown as A cada quebra and any other value as Nunca limpar.
    SummaryMethod = quint8(grxml::Integer(element, QStringLiteral("SummaryMethod")));
}

TGRPublishedProps* TGRQueryColumnPanel::GetPublishedProps()
{
    TGRPublishedProps* list = TGRCustomReportPanel::GetPublishedProps();
    // The text comes from the bound column, so only the alignment is offered.
    AddLabelProps(list, false);
    // The summary settings appear only for numeric columns, and SetPublishedProps applies them
    // only when they are present.
    if (Numeric()) {
        list->AddProp(QStringLiteral("Sumarizar"), TGRPublishedProps::YesNo(m_summarize),
                      TGRPublishedProps::YesNoChoices());
        list->AddProp(QStringLiteral("Limpar Sumario"),
                      SummaryMethod == 0 ? QStringLiteral("A cada quebra") : QStringLiteral("Nunca limpar"),
                      {QStringLiteral("A cada quebra"), QStringLiteral("Nunca limpar")});
    }
    return list;
}

void TGRQueryColumnPanel::SetPublishedProps(TGRPublishedProps* list)
{
    TGRReportLabelPanel::SetPublishedProps(list);
    if (list->FindProp(QStringLiteral("Sumarizar"))) {
        SetSummarize(TGRPublishedProps::IsYes(list->ValueOf(QStringLiteral("Sumarizar"))));
        // Any choice other than A cada quebra stores 1.
        SummaryMethod = list->ValueOf(QStringLiteral("Limpar Sumario")) == QStringLiteral("A cada quebra") ? 0 : 1;
    }
}

// ---------------------------------------------------------------- images

TGRReportImagePanel::TGRReportImagePanel(QWidget* parent)
    : TGRCustomReportPanel(parent)
{
    m_kindCaption = QStringLiteral("Imagem");
    // The inner control is the picture box, which lets SetPicture cast m_inner to it.
    SetInnerControl(new TGrImageBox(this));
}

void TGRReportImagePanel::SetPicture(const QImage& image, const QByteArray& png)
{
    // The decoded image is what is displayed; the encoded bytes are what is saved.
    m_picture = image;
    m_png = png;
    static_cast<TGrImageBox*>(m_inner)->Picture = image;
    m_inner->update();
}

void TGRReportImagePanel::LoadImageFile(const QString& fileName)
{
    const QString prefix = QStringLiteral("Erro ao carregar a imagem. \rMensagem: ");
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EKxError(prefix + file.errorString());
    // A picture file is small; a larger one is refused before it is decoded.
    if (file.size() > 64 * 1024 * 1024)
        throw EKxError(prefix + QStringLiteral("arquivo grande demais (%1 bytes).").arg(file.size()));
    QImage image;
    // Any format that QImage can read is accepted.
    if (!image.loadFromData(file.readAll()))
        throw EKxError(prefix + QStringLiteral("formato de imagem não reconhecido: ") + fileName);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Re-encoded as PNG, so an image loaded from a file is saved as PNG whatever the file's own
    // format.
    image.save(&buffer, "PNG");
    SetPicture(image, png);
    // The file name and text change only after the picture has loaded; any failure above throws
    // and leaves the panel as it was.
    FileName = fileName;
    SetText(fileName);
}

QString TGRReportImagePanel::GetImageData() const
{
    // Two uppercase hex digits per byte, so the data can be kept in an XML text element.
    return QString::fromLatin1(m_png.toHex().toUpper());
}

void TGRReportImagePanel::SetImageData(const QString& text)
{
    // Empty or undecodable data clears the picture instead of failing the load. Decoded bytes are
    // kept exactly as given.
    const QByteArray bytes = QByteArray::fromHex(text.trimmed().toLatin1());
    QImage image;
    if (!bytes.isEmpty() && image.loadFromData(bytes))
        SetPicture(image, bytes);
    else
        SetPicture(QImage(), QByteArray());
}

TGRXMLProp* TGRReportImagePanel::SaveToXML(TGRXMLProp* parent)
{
    TGRXMLProp* element = TGRCustomReportPanel::SaveToXML(parent);
    grxml::Write(element, QStringLiteral("ImageData"), GetImageData());
    grxml::Write(element, QStringLiteral("FileName"), FileName);
    return element;
}

void TGRReportImagePanel::LoadFromXML(TGRXMLProp* element)
{
    TGRCustomReportPanel::LoadFromXML(element);
    SetImageData(grxml::Text(element, QStringLiteral("ImageData")));
    FileName = grxml::Text(element, QStringLiteral("FileName"));
}

TGRPublishedProps* TGRReportImagePanel::GetPublishedProps()
{
    // Built on the sizeable panel's list, so a picture shows no font, name or function entries.
    TGRPublishedProps* list = TGRSizeablePanel::GetPublishedProps();
    list->AddProp(QStringLiteral("Arquivo"), FileName);
    return list;
}

void TGRReportImagePanel::SetPublishedProps(TGRPublishedProps* list)
{
    // No font entries are found here, so only the base properties are applied.
    ApplyFontAndBorders(list);
    const TGRPublishedProp* file = list->FindProp(QStringLiteral("Arquivo"));
    // The file is loaded again only when its name changed. A load failure throws EKxError to the
    // caller.
    if (file && file->Value != FileName)
        LoadImageFile(file->Value);
}

// ---------------------------------------------------------------- parameters

TGRReportParamPanel::TGRReportParamPanel(QWidget* parent)
    : TGRReportLabelPanel(parent)
{
    m_kindCaption = QStringLiteral("Parâmetro");
}

void TGRReportParamPanel::SetParam(TGRQueryParam* param)
{
    if (m_param == param)
        return;
    m_param = param;
    ParamID.clear();
    // A null parameter leaves the ID cleared. Otherwise the ID is recorded and the text shows #
    // followed by the parameter's caption.
    if (!m_param)
        return;
    ParamID = m_param->GetID();
    SetText(QStringLiteral("#") + m_param->Caption);
}

TGRXMLProp* TGRReportParamPanel::SaveToXML(TGRXMLProp* parent)
{
    TGRXMLProp* element = TGRReportLabelPanel::SaveToXML(parent);
    if (!ParamID.isEmpty())
        grxml::Write(element, QStringLiteral("ParamID"), ParamID);
    grxml::Write(element, QStringLiteral("ValueIndex"), ValueIndex);
    return element;
}

void TGRReportParamPanel::LoadFromXML(TGRXMLProp* element)
{
    TGRReportLabelPanel::LoadFromXML(element);
    // Each value is read only when its element exists; a missing one keeps the current value.
    if (element->FindProp(QStringLiteral("ParamID")))
        ParamID = grxml::Text(element, QStringLiteral("ParamID"));
    if (element->FindProp(QStringLiteral("ValueIndex")))
        ValueIndex = grxml::Text(element, QStringLiteral("ValueIndex"));
}

TGRPublishedProps* TGRReportParamPanel::GetPublishedProps()
{
    TGRPublishedProps* list = TGRCustomReportPanel::GetPublishedProps();
    AddLabelProps(list, false);
    // ValueIndex is offered as 1, 2 or Formatado and is stored as the chosen text.
    list->AddProp(QStringLiteral("Numero do Valor"), ValueIndex,
                  {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("Formatado")});
    return list;
}

void TGRReportParamPanel::SetPublishedProps(TGRPublishedProps* list)
{
    TGRReportLabelPanel::SetPublishedProps(list);
    if (list->FindProp(QStringLiteral("Numero do Valor")))
        ValueIndex = list->ValueOf(QStringLiteral("Numero do Valor"));
}

// ---------------------------------------------------------------- list

void TGRReportLabelPanelList::SaveToXML(TGRXMLProp* parent)
{
    // Finds or creates the Controls element; each panel then adds its own element under it.
    TGRXMLProp* controls = grxml::Force(parent, QStringLiteral("Controls"));
    for (int i = 0; i < Count(); ++i)
        Item(i)->SaveToXML(controls);
}

void TGRReportLabelPanelList::LoadFromXML(TGRXMLProp* controls)
{
    for (int i = 0; i < grxml::ChildCount(controls); ++i) {
        TGRXMLProp* element = grxml::Child(controls, i);
        const QMetaObject* panelClass = ClassByName(grxml::Text(element, QStringLiteral("ClassName")));
        // Each element becomes a new panel of its stored class on this list's band, and the panel
        // then takes its cells from the element.
        TGRCustomReportPanel* panel = TGRBand::CreatePanel(m_band, panelClass, -1, -1);
        panel->LoadFromXML(element);
        // Two objects of one ID would be saved as one element: the later one
        // takes a new ID instead of losing the other.
        TGRMasterBand* master = m_band->MasterBand();
        // Duplicates are searched in the master's list when there is one, otherwise in the band's
        // own list.
        const TGRReportLabelPanelList* all = master ? master->Objects() : m_band->Objects();
        for (int j = 0; j < all->Count(); ++j) {
            if (all->Item(j) != panel && all->Item(j)->GetObjectID() == panel->GetObjectID()) {
                panel->SetID(TGRObject::NewID());
                break;
            }
        }
    }
}

const QMetaObject* TGRReportLabelPanelList::ClassByName(const QString& name)
{
    static const QMetaObject* const kClasses[] = {
        &TGRReportLabelPanel::staticMetaObject, &TGRReportMacroPanel::staticMetaObject,
        &TGRQueryColumnPanel::staticMetaObject, &TGRReportImagePanel::staticMetaObject,
        &TGRReportParamPanel::staticMetaObject};
    for (const QMetaObject* panelClass : kClasses) {
        // Class names are matched after trimming and without regard to case, against the Qt class
        // names.
        if (name.trimmed().compare(QLatin1String(panelClass->className()), Qt::CaseInsensitive) == 0)
            return panelClass;
    }
    // An unknown class name throws and ends the load; panels already created stay on the band.
    throw EKxError(QStringLiteral("Classe não reconhecida: ") + name);
}
