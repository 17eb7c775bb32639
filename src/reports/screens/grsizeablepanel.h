#pragma once

#include "grobject.h"
#include "grobjectpointerlist.h"
#include "grxmllayout.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

class QPainter;
class TGRPublishedProps;
class TGRXMLProp;

// The requests a design-surface control posts to itself, so that a burst of
// changes is handled once when the event loop next runs. The numbers keep
// the codes the layout screen knows.
namespace grdesign {
constexpr QEvent::Type kGridChange = QEvent::Type(QEvent::User + 1325);
constexpr QEvent::Type kFit = QEvent::Type(QEvent::User + 1326);
constexpr QEvent::Type kPlacement = QEvent::Type(QEvent::User + 1328);
constexpr QEvent::Type kPageBorderRecalc = QEvent::Type(QEvent::User + 1331);
constexpr QEvent::Type kBorderChange = QEvent::Type(QEvent::User + 1332);

// Change codes of report objects (panel codes) and of bands (band codes).
enum TCode : int {
    pcResized = 1375,
    pcMoved = 1376,
    pcAttached = 1377,
    pcDetached = 1378,
    pcMouseEnter = 1379,
    pcMouseLeave = 1380,
    pcActivated = 1381,
    pcDeactivated = 1382,
    pcNoneActive = 1383,
    pcTextChanged = 1384,
    pcKeyDown = 1385,
    bcResized = 1425,
    bcAttached = 1426,
    bcDetached = 1427,
    bcMouseDown = 1428,
    bcDropped = 1429,
    bcDragOver = 1430,
    bcKeyDown = 1431,
    bcCaptionChanged = 1432,
};

// A layout colour (BGR, system colours with 0xFF in the high byte) as Qt paints it.
QColor ToQColor(qint32 color);
constexpr qint32 kInfoBk = qint32(0xFF000018);
} // namespace grdesign

// What is being dragged over (or was dropped on) a panel, in its coordinates.
struct TGRDragDropInfo {
    QObject* Source = nullptr;
    int X = 0;
    int Y = 0;
    int State = 0;  // 0 entering, 1 leaving, 2 moving
    bool Accept = false;
};

struct TGRKeyDownInfo {
    int Key = 0;
    Qt::KeyboardModifiers Shift;
};

// The base of everything on the band layout surface: a panel the user moves
// by its body and sizes by its last two pixel columns and rows, with border
// lines, an object ID and its XML and property-list hooks.
class TGRSizeablePanel : public QWidget, public TGRObject {
    Q_OBJECT
public:
    explicit TGRSizeablePanel(QWidget* parent = nullptr);
    ~TGRSizeablePanel() override;

    enum TZone { zNone, zRight, zBottom, zBody };

    QString ClassName() const { return QString::fromLatin1(metaObject()->className()); }
    QString GetObjectID() const { return GetID(); }
    void EnsureObjectID() const { GetID(); }

    bool AllowMove = true;
    bool AllowRightSize = true;
    bool AllowBottomSize = true;

    TGRBorders& Borders() { return m_borders; }
    const TGRBorders& Borders() const { return m_borders; }
    TGRDragDropInfo& DragDropInfo() { return m_dropInfo; }
    TGRKeyDownInfo& KeyDownInfo() { return m_keyInfo; }

    // The face colour; with ParentColor the colour of the panel it sits on.
    qint32 Color() const;
    void SetColor(qint32 value);
    bool ParentColor() const { return m_parentColor; }
    void SetParentColor(bool value);

    // Every change of place and size by code passes here, so that the grid
    // follows at once whether the widget is shown or not.
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int v) { SetBounds(v, y(), width(), height()); }
    void SetTop(int v) { SetBounds(x(), v, width(), height()); }
    void SetWidth(int v) { SetBounds(x(), y(), v, height()); }
    void SetHeight(int v) { SetBounds(x(), y(), width(), v); }

    TZone ZoneAt(int x, int y) const;
    bool Moving() const { return m_moving; }
    bool SizingRight() const { return m_sizingRight; }
    bool SizingBottom() const { return m_sizingBottom; }
    QPoint StartPos() const { return m_startPos; }

    // The mouse as the panel sees it, in its own coordinates; the Qt events
    // come here and the tests drive them directly.
    virtual void MouseDown(Qt::MouseButton button, int x, int y);
    virtual void MouseMove(int x, int y);
    virtual void MouseUp(Qt::MouseButton button, int x, int y);
    virtual void KeyDown(int key, Qt::KeyboardModifiers shift);
    virtual void DragOver(QObject* source, int x, int y, int state, bool& accept);
    virtual void DragDrop(QObject* source, int x, int y);

    virtual void UpdateCursor();
    virtual void PaintBorders(QPainter& painter);
    virtual TGRXMLProp* SaveToXML(TGRXMLProp* parent);
    virtual void LoadFromXML(TGRXMLProp* element);
    // A new list the caller frees.
    virtual TGRPublishedProps* GetPublishedProps();
    virtual void SetPublishedProps(TGRPublishedProps* list);

    // Frees the panel later, from the event loop (Delete key, cutting).
    void Release();

protected:
    // Runs after every change of size (and when the borders change).
    virtual void DoResize() {}
    // Runs after every change of place.
    virtual void DoMove() {}

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    void PaintFace(QPainter& painter);
    void CheckGeometry();

private:
    TGRBorders m_borders;
    TGRDragDropInfo m_dropInfo;
    TGRKeyDownInfo m_keyInfo;
    qint32 m_color = 0xFFFFFF;
    bool m_parentColor = false;
    QPoint m_down;
    QPoint m_startPos;
    bool m_moving = false;
    bool m_sizingRight = false;
    bool m_sizingBottom = false;
    bool m_borderChangePending = false;
    QSize m_handledSize;
    QPoint m_handledPos;
};

// A plain list of panels; it frees nothing unless asked.
class TGRSizeablePanelList : public TGRObjectPointerList {
public:
    TGRSizeablePanel* Panel(int index) const { return dynamic_cast<TGRSizeablePanel*>(GetItem(index)); }
};
