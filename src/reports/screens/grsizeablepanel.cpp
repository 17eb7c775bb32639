/*
 * Implements the movable, resizable panel that every object on the band layout surface builds on,
 * plus the conversion of stored layout colours to Qt colours. Qt mouse, key and drag events are
 * turned into plain-coordinate calls (MouseDown, MouseMove, MouseUp and the rest), which
 * subclasses and tests can also call directly. Dragging moves or sizes the widget through
 * SetBounds. Every geometry change, whether made by code or reported by Qt, passes through
 * CheckGeometry, which calls the DoResize and DoMove hooks once per real change. Border edits are
 * gathered into one posted event, and the border settings round-trip through XML and the property
 * list.
 */
#include "grsizeablepanel.h"

#include "grpublishedprops.h"
#include "grxmlprop.h"
#include "grxmlproplist.h"
#include "grxmlutil.h"

#include <QCoreApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

QColor grdesign::ToQColor(qint32 color)
{
    const auto v = static_cast<quint32>(color);
    // When all high-byte bits are set, the value is a system colour chosen by its low byte. Only
    // three are known, and any other gives black.
    if ((v & 0xFF000000u) == 0xFF000000u) {
        // The few system colours the surface uses, as the desktop shows them.
        switch (v & 0xFF) {
        case 0x18:
            return QColor(255, 255, 225);  // tooltip background
        case 0x0F:
            return QColor(240, 240, 240);  // button face
        case 0x05:
            return QColor(255, 255, 255);  // window
        default:
            return QColor(0, 0, 0);
        }
    }
    // Otherwise the bytes are read as blue, green, red from high to low, so 0x00336699 becomes red
    // 153, green 102, blue 51.
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

TGRSizeablePanel::TGRSizeablePanel(QWidget* parent)
    : QWidget(parent)
{
    m_borders.Width = 0;
    // After a change, no further event is posted until event() handles the first and clears the
    // flag. Setting several border properties in a row therefore costs one DoResize and one
    // repaint.
    m_borders.OnChanged = [this] {
        if (m_borderChangePending)
            return;
        m_borderChangePending = true;
        QCoreApplication::postEvent(this, new QEvent(grdesign::kBorderChange));
    };
    // Mouse tracking delivers moves with no button held, which UpdateCursor needs to show the
    // sizing cursors while hovering.
    setMouseTracking(true);
    setAcceptDrops(true);
    // Seeding the baseline with the initial geometry keeps the first CheckGeometry from reporting
    // a change that has not happened.
    m_handledSize = size();
    m_handledPos = pos();
}

TGRSizeablePanel::~TGRSizeablePanel()
{
    // Dropping the callback removes the lambda that captures this, so a later border change no
    // longer posts to this panel.
    m_borders.OnChanged = nullptr;
}

qint32 TGRSizeablePanel::Color() const
{
    // With ParentColor set, the colour is asked of the parent panel, which may in turn defer to
    // its own parent. A parent that is not a TGRSizeablePanel leaves the panel's own colour in
    // use.
    if (m_parentColor) {
        if (auto* panel = qobject_cast<TGRSizeablePanel*>(parentWidget()))
            return panel->Color();
    }
    return m_color;
}

void TGRSizeablePanel::SetColor(qint32 value)
{
    // Setting an explicit colour always leaves parent-colour mode, even when the value is
    // unchanged.
    m_parentColor = false;
    if (m_color != value) {
        m_color = value;
        update();
    }
}

void TGRSizeablePanel::SetParentColor(bool value)
{
    if (m_parentColor != value) {
        m_parentColor = value;
        update();
    }
}

void TGRSizeablePanel::SetBounds(int left, int top, int width, int height)
{
    // Negative sizes are clamped to zero; the position is not clamped.
    setGeometry(left, top, qMax(0, width), qMax(0, height));
    // This is called directly because Qt may postpone resize and move events for hidden widgets.
    // When those events arrive later, CheckGeometry finds nothing new and the hooks do not run
    // twice.
    CheckGeometry();
}

void TGRSizeablePanel::CheckGeometry()
{
    const bool resized = size() != m_handledSize;
    const bool moved = pos() != m_handledPos;
    // The baseline is stored before the hooks run. A hook that changes the geometry again is then
    // measured against the new state, and its own change is reported by the nested call.
    m_handledSize = size();
    m_handledPos = pos();
    // When both changed, resize is reported before move.
    if (resized)
        DoResize();
    if (moved)
        DoMove();
}

void TGRSizeablePanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    CheckGeometry();
}

void TGRSizeablePanel::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    CheckGeometry();
}

TGRSizeablePanel::TZone TGRSizeablePanel::ZoneAt(int x, int y) const
{
    // The right strip is the last two pixel columns: with width 100, an x of 98 or 99 is zRight.
    // It is tested first, so the bottom-right corner sizes the width.
    if (AllowRightSize && x > width() - 3)
        return zRight;
    if (AllowBottomSize && y > height() - 3)
        return zBottom;
    // Anywhere else is the body, which counts only when moving is allowed.
    return AllowMove ? zBody : zNone;
}

void TGRSizeablePanel::MouseDown(Qt::MouseButton button, int x, int y)
{
    // The press point is kept for every button; moving uses it as the grab offset.
    m_down = QPoint(x, y);
    if (button == Qt::LeftButton) {
        switch (ZoneAt(x, y)) {
        case zRight:
            m_sizingRight = true;
            break;
        case zBottom:
            m_sizingBottom = true;
            break;
        case zBody:
            m_moving = true;
            break;
        case zNone:
            break;
        }
        // The position at the start of a drag stays available to callers through StartPos.
        if (m_moving || m_sizingRight || m_sizingBottom)
            m_startPos = pos();
    }
    // Any button brings the panel to the front of its siblings.
    raise();
}

void TGRSizeablePanel::MouseMove(int x, int y)
{
    // The edge follows the cursor so that the pixel under it becomes the last column: an x of 149
    // gives width 150. A cursor left of the panel is clamped to width 0 by SetBounds.
    if (m_sizingRight)
        SetWidth(x + 1);
    else if (m_sizingBottom) {
        if (height() != y + 1)
            SetHeight(y + 1);
    } else if (m_moving)
        SetBounds(this->x() + x - m_down.x(), this->y() + y - m_down.y(), width(), height());
    // The cursor is refreshed after every move, including plain hovering.
    UpdateCursor();
}

void TGRSizeablePanel::MouseUp(Qt::MouseButton, int, int)
{
    // Releasing any button ends every drag mode.
    m_moving = m_sizingRight = m_sizingBottom = false;
    UpdateCursor();
    // DoResize runs on every release, whether or not the size changed, which gives subclasses a
    // point to settle after a drag.
    DoResize();
}

void TGRSizeablePanel::KeyDown(int key, Qt::KeyboardModifiers shift)
{
    // Only the last key is kept; keyPressEvent still hands the event on to QWidget.
    m_keyInfo.Key = key;
    m_keyInfo.Shift = shift;
}

void TGRSizeablePanel::DragOver(QObject* source, int x, int y, int state, bool& accept)
{
    // The base panel refuses every drag, and Accept in the stored info is reset too; subclasses
    // override this to accept.
    m_dropInfo = {source, x, y, state, false};
    accept = false;
}

void TGRSizeablePanel::DragDrop(QObject* source, int x, int y)
{
    // State and Accept keep what the last DragOver stored.
    m_dropInfo.Source = source;
    m_dropInfo.X = x;
    m_dropInfo.Y = y;
}

void TGRSizeablePanel::UpdateCursor()
{
    // The cursor is read globally rather than from an event, so this also works when called from
    // code.
    const QPoint point = mapFromGlobal(QCursor::pos());
    const TZone zone = ZoneAt(point.x(), point.y());
    // An active drag keeps its cursor even when the pointer leaves that zone.
    if (zone == zRight || m_sizingRight)
        setCursor(Qt::SizeHorCursor);
    else if (zone == zBottom || m_sizingBottom)
        setCursor(Qt::SizeVerCursor);
    else if (zone == zBody || m_moving)
        setCursor(Qt::SizeAllCursor);
    else
        unsetCursor();
}

// Nothing is drawn here; subclasses paint the lines.
void TGRSizeablePanel::PaintBorders(QPainter&) {}

void TGRSizeablePanel::PaintFace(QPainter& painter)
{
    painter.fillRect(rect(), grdesign::ToQColor(Color()));
}

void TGRSizeablePanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The face is painted first and the borders second, so the lines stay on top of the fill.
    PaintFace(painter);
    PaintBorders(painter);
}

TGRXMLProp* TGRSizeablePanel::SaveToXML(TGRXMLProp* parent)
{
    // The element is found or created by object ID among the parent's children, so saving twice
    // reuses the same element.
    TGRXMLProp* element = parent->Children()->FindOrCreate(GetObjectID(), QStringLiteral("None"), true);
    grxml::Write(element, QStringLiteral("ClassName"), ClassName());
    grxml::Write(element, QStringLiteral("Object_ID"), GetObjectID());
    const QString boolean = QStringLiteral("Boolean");
    grxml::Write(element, QStringLiteral("Border.Top"), grxml::BoolText(m_borders.Top()), boolean);
    grxml::Write(element, QStringLiteral("Border.Left"), grxml::BoolText(m_borders.Left()), boolean);
    grxml::Write(element, QStringLiteral("Border.Right"), grxml::BoolText(m_borders.Right()), boolean);
    grxml::Write(element, QStringLiteral("Border.Bottom"), grxml::BoolText(m_borders.Bottom()), boolean);
    grxml::Write(element, QStringLiteral("Border.Color"), TGRXMLProp::ColorToText(m_borders.Color),
                 QStringLiteral("Color"));
    grxml::Write(element, QStringLiteral("Border.Width"), QString::number(m_borders.Width), QStringLiteral("Integer"));
    return element;
}

void TGRSizeablePanel::LoadFromXML(TGRXMLProp* element)
{
    // The class name is not read back; only the ID and the border settings are.
    SetID(grxml::Text(element, QStringLiteral("Object_ID")));
    // Edge indexes are 0 top, 1 bottom, 2 left and 3 right, the same order SetPublishedProps uses.
    m_borders.SetEdge(0, grxml::Flag(element, QStringLiteral("Border.Top")));
    m_borders.SetEdge(2, grxml::Flag(element, QStringLiteral("Border.Left")));
    m_borders.SetEdge(3, grxml::Flag(element, QStringLiteral("Border.Right")));
    m_borders.SetEdge(1, grxml::Flag(element, QStringLiteral("Border.Bottom")));
    qint32 color = 0;
    const QString colorText = grxml::Text(element, QStringLiteral("Border.Color")).trimmed();
    // A missing or unparsable colour gives 0.
    if (colorText.isEmpty() || !TGRXMLProp::TextToColor(colorText, &color))
        color = 0;
    m_borders.SetColor(color);
    // The width from the file is clamped to 0..100.
    m_borders.SetWidth(qBound(0, grxml::Integer(element, QStringLiteral("Border.Width")), 100));
}

TGRPublishedProps* TGRSizeablePanel::GetPublishedProps()
{
    // The labels are the keys SetPublishedProps reads back, so the two lists must spell them
    // identically.
    auto* list = new TGRPublishedProps();
    const QStringList yesNo = TGRPublishedProps::YesNoChoices();
    list->AddProp(QStringLiteral("_ClassName"), ClassName());
    list->AddProp(QStringLiteral("Borda: Acima"), TGRPublishedProps::YesNo(m_borders.Top()), yesNo);
    list->AddProp(QStringLiteral("Borda: Esquerda"), TGRPublishedProps::YesNo(m_borders.Left()), yesNo);
    list->AddProp(QStringLiteral("Borda: Direita"), TGRPublishedProps::YesNo(m_borders.Right()), yesNo);
    list->AddProp(QStringLiteral("Borda: Abaixo"), TGRPublishedProps::YesNo(m_borders.Bottom()), yesNo);
    list->AddProp(QStringLiteral("Borda: Cor"), TGRPublishedProps::ColorWord(m_borders.Color),
                  TGRPublishedProps::ColorChoices());
    // Only 1 to 5 are offered as width choices, though loading from XML accepts up to 100.
    list->AddProp(QStringLiteral("Borda: Largura"), QString::number(m_borders.Width),
                  {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                   QStringLiteral("5")});
    return list;
}

void TGRSizeablePanel::SetPublishedProps(TGRPublishedProps* list)
{
    m_borders.SetEdge(0, TGRPublishedProps::IsYes(list->ValueOf(QStringLiteral("Borda: Acima"))));
    m_borders.SetEdge(2, TGRPublishedProps::IsYes(list->ValueOf(QStringLiteral("Borda: Esquerda"))));
    m_borders.SetEdge(3, TGRPublishedProps::IsYes(list->ValueOf(QStringLiteral("Borda: Direita"))));
    m_borders.SetEdge(1, TGRPublishedProps::IsYes(list->ValueOf(QStringLiteral("Borda: Abaixo"))));
    m_borders.SetColor(TGRPublishedProps::ColorFromWord(list->ValueOf(QStringLiteral("Borda: Cor"))));
    // A width that is not a number gives 0 through toInt, and no range is applied here.
    m_borders.SetWidth(list->ValueOf(QStringLiteral("Borda: Largura")).trimmed().toInt());
}

void TGRSizeablePanel::Release()
{
    // Hiding first takes the panel off screen at once, while deletion waits for the event loop so
    // that handlers still on the stack can finish with it.
    hide();
    deleteLater();
}

bool TGRSizeablePanel::event(QEvent* event)
{
    if (event->type() == grdesign::kBorderChange) {
        // The flag is cleared before DoResize, so border changes made inside DoResize post a fresh
        // event instead of being dropped.
        m_borderChangePending = false;
        DoResize();
        update();
        return true;
    }
    return QWidget::event(event);
}

void TGRSizeablePanel::mousePressEvent(QMouseEvent* event)
{
    // Fractional event positions are rounded to whole pixels.
    const QPoint p = event->position().toPoint();
    MouseDown(event->button(), p.x(), p.y());
}

void TGRSizeablePanel::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    MouseMove(p.x(), p.y());
}

void TGRSizeablePanel::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    MouseUp(event->button(), p.x(), p.y());
}

void TGRSizeablePanel::keyPressEvent(QKeyEvent* event)
{
    KeyDown(event->key(), event->modifiers());
    // The base handler leaves the key unconsumed, so the event can still propagate.
    QWidget::keyPressEvent(event);
}

void TGRSizeablePanel::dragEnterEvent(QDragEnterEvent* event)
{
    bool accept = false;
    const QPoint p = event->position().toPoint();
    // Entering passes state 0.
    DragOver(event->source(), p.x(), p.y(), 0, accept);
    event->setAccepted(accept);
}

void TGRSizeablePanel::dragMoveEvent(QDragMoveEvent* event)
{
    bool accept = false;
    const QPoint p = event->position().toPoint();
    // Moving passes state 2.
    DragOver(event->source(), p.x(), p.y(), 2, accept);
    event->setAccepted(accept);
}

void TGRSizeablePanel::dropEvent(QDropEvent* event)
{
    const QPoint p = event->position().toPoint();
    DragDrop(event->source(), p.x(), p.y());
    // The drop is accepted with the proposed action whatever DragDrop did.
    event->acceptProposedAction();
}
