#pragma once

#include "grrulepanel.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class TGRReportDockPanel;
class TGRReportPanelManager;

class TGRXMLReader;

// The character-grid layout: a page of lines × columns (as a dot-matrix
// printer prints) on which text objects are placed by cell, the manager that
// tracks them and the selected one, and the layout as a property tree. A cell
// is PixelsPerCol × PixelsPerLine pixels with a one-pixel separator after it;
// cell (column c, line l) starts at pixel ((c − 1) × (PixelsPerCol + 1) + 2,
// (l − 1) × (PixelsPerLine + 1) + 2).

enum TGRDockMode { dmInsert, dmEdit, dmCancel, dmInserted };
enum TGRPanelChangeEvent { ceResize, ceMove, ceRegistered, ceRemoved, ceFocused, ceMouseEnter, ceMouseLeave };
enum TGRActiveChangeEvent { acLostFocus, acGetFocus, acOutFocus };

// One object on the page: moved by a drag, widened by its right edge and
// heightened by its bottom edge (3 pixels each); the page snaps it to the
// cells when the mouse is released.
class TGRCustomReportPnl : public QWidget {
    Q_OBJECT
public:
    explicit TGRCustomReportPnl(QWidget* parent = nullptr);
    ~TGRCustomReportPnl() override;

    bool AllowMove() const { return m_allowMove; }
    void SetAllowMove(bool value);
    TGRReportPanelManager* PanelManager() const { return m_manager; }
    // Registers with the new manager after leaving the old one.
    void SetPanelManager(TGRReportPanelManager* manager);
    // A colour of the layouts (BGR, or a system colour with the high byte
    // set); until one is set the object takes its page's colour.
    qint32 Color() const;
    void SetColor(qint32 value);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& value) { m_caption = value; }

    virtual void AdjustInner();
    virtual void AdjustFont() = 0;
    virtual QString Text() const { return {}; }
    virtual void SetText(const QString&) {}
    virtual void SaveToXML(TGRXMLReader& reader);
    virtual void LoadFromXML(TGRXMLReader& reader, int index);
    virtual void EditProperties() = 0;

    // Columns × lines: how many characters the object holds; 0 off a page.
    int CellCount() const;
    QWidget* Inner() const { return m_inner; }
    QWidget* FocusFrame() const { return m_focusFrame; }
    // Keeps the focus frame one pixel around the object.
    void PlaceFocusFrame();
    // What entering and leaving the object do (also run on a press, so the
    // active object never depends on the window being active).
    void DoEnter();
    void DoExit();

    // The mouse editing zone of a local point.
    enum TEditMode { emNone, emMove, emWidth, emHeight };
    TEditMode ZoneAt(const QPoint& pos) const;
    TEditMode EditMode() const { return m_editMode; }

    std::function<void(TGRCustomReportPnl*)> OnDblClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void Notify(TGRPanelChangeEvent event);
    void UpdateCursor(const QPoint& pos);
    // The page the object lies on through its manager, or nil.
    TGRReportDockPanel* Dock() const;

private:
    friend class TGRReportPanelManager;
    bool m_allowMove = true;
    QPointer<TGRReportPanelManager> m_manager;
    bool m_ownColor = false;
    qint32 m_color = 0;
    QString m_caption;
    QWidget* m_inner;
    // On the parent, which may free it first.
    QPointer<QWidget> m_focusFrame;
    TEditMode m_editMode = emNone;
    QPoint m_pressPoint;
};

// A free text or a macro ("[" + macro name + "]") on the page.
class TGRReportLabelPnl : public TGRCustomReportPnl {
    Q_OBJECT
public:
    explicit TGRReportLabelPnl(QWidget* parent = nullptr);

    bool IsMacro() const { return m_isMacro; }
    void SetIsMacro(bool value) { m_isMacro = value; }
    // 0 left, 1 right, 2 centred.
    int Alignment() const { return m_alignment; }
    void SetAlignment(int value);
    QLabel* Label() const { return m_label; }

    void AdjustInner() override;
    void AdjustFont() override;
    QString Text() const override;
    void SetText(const QString& value) override;
    void SaveToXML(TGRXMLReader& reader) override;
    void LoadFromXML(TGRXMLReader& reader, int index) override;
    void EditProperties() override;

    // For a macro object just inserted: the macro chosen becomes its text;
    // without a choice the object is freed (false).
    bool ChooseMacro();

private:
    QLabel* m_label;
    bool m_isMacro = false;
    int m_alignment = 0;
};

// The objects of one page in registration order (their numbers in the
// layout's XML), the active one and the macros the user may place.
class TGRReportPanelManager : public QObject {
    Q_OBJECT
public:
    explicit TGRReportPanelManager(QObject* owner = nullptr);
    ~TGRReportPanelManager() override;

    TGRCustomReportPnl* ActivePanel() const { return m_active; }
    void SetActivePanel(TGRCustomReportPnl* panel);
    QStringList Macros() const { return m_macros; }
    void SetMacros(const QStringList& macros) { m_macros = macros; }
    TGRReportDockPanel* PanelDock() const { return m_dock; }
    void SetPanelDock(TGRReportDockPanel* dock);

    const QList<TGRCustomReportPnl*>& Panels() const { return m_panels; }
    int IndexOf(const TGRCustomReportPnl* panel) const { return int(m_panels.indexOf(panel)); }

    void RegisterPanel(TGRCustomReportPnl* panel);
    void UnregisterPanel(TGRCustomReportPnl* panel);
    void NotifyPanelChange(TGRCustomReportPnl* panel, TGRPanelChangeEvent event);
    // Only TGRReportLabelPnl is made (nil for another class); throws
    // EKxError without a page.
    TGRCustomReportPnl* CreatePanel(const QMetaObject* panelClass);
    // The macro the user picks in "Selecione um macro"; empty when none.
    QString SelectMacro();

    std::function<void(TGRCustomReportPnl*, TGRPanelChangeEvent)> OnPanelChange;
    std::function<void(TGRCustomReportPnl*, TGRActiveChangeEvent)> OnActiveChange;

private:
    friend class TGRReportDockPanel;
    QPointer<TGRCustomReportPnl> m_active;
    QStringList m_macros;
    QPointer<TGRReportDockPanel> m_dock;
    QList<TGRCustomReportPnl*> m_panels;
};

// The page: the grid with its dots, the rulers beside it, the objects on it
// and the insertion of new ones by a click on a cell.
class TGRReportDockPanel : public QWidget {
    Q_OBJECT
public:
    explicit TGRReportDockPanel(QWidget* parent = nullptr);
    ~TGRReportDockPanel() override;

    // The edge the snapping counts from: no border, the panel's bevel of 1.
    static constexpr int BorderWidth = 0;
    static constexpr int BevelWidth = 1;
    // The largest grid a layout may ask for.
    static constexpr int MaxCells = 999;

    int LinesPerInch() const { return m_linesPerInch; }
    void SetLinesPerInch(int value);
    int PixelsPerLine() const { return m_pixelsPerLine; }
    void SetPixelsPerLine(int value);
    int PixelsPerCol() const { return m_pixelsPerCol; }
    void SetPixelsPerCol(int value);
    int Lines() const { return m_lines; }
    void SetLines(int value);
    int Cols() const { return m_cols; }
    void SetCols(int value);
    bool ShowDots() const { return m_showDots; }
    void SetShowDots(bool value);
    qint32 DotColor() const { return m_dotColor; }
    void SetDotColor(qint32 value);
    qint32 Color() const { return m_color; }
    void SetColor(qint32 value);
    TGRRules Rules() const { return m_rules; }
    void SetRules(TGRRules value);
    qint32 RuleSpaceColor() const { return m_ruleSpaceColor; }
    void SetRuleSpaceColor(qint32 value);
    qint32 RuleIntervalColor() const { return m_ruleIntervalColor; }
    void SetRuleIntervalColor(qint32 value);
    qint32 RuleColor() const { return m_ruleColor; }
    void SetRuleColor(qint32 value);
    qint32 BorderColor() const { return m_borderColor; }
    void SetBorderColor(qint32 value);
    TGRDockMode DockMode() const { return m_dockMode; }
    TGRReportPanelManager* PanelManager() const { return m_manager; }
    void SetPanelManager(TGRReportPanelManager* manager);

    TGRRulePanel* VerticalRule() const { return m_vRule; }
    TGRRulePanel* HorizontalRule() const { return m_hRule; }
    QWidget* Frame() const { return m_frame; }
    QWidget* InsertMark() const { return m_mark; }
    QPoint LastClick() const { return m_lastClick; }

    void CellAt(int x, int y, int& col, int& line) const;
    void CellOrigin(int col, int line, int& x, int& y) const;
    int SnapToGrid(int p, int cellSize, int count) const;
    void SnapPanelPosition(TGRCustomReportPnl* panel);
    void SnapPanelSize(TGRCustomReportPnl* panel);
    void GetCellPos(const TGRCustomReportPnl* panel, int& col, int& line) const;
    void GetCellSize(const TGRCustomReportPnl* panel, int& cols, int& lines) const;
    void SetCellPos(TGRCustomReportPnl* panel, int col, int line);
    void SetCellSize(TGRCustomReportPnl* panel, int cols, int lines);
    // Brings an object wholly onto the grid, by whole cells: a resized one
    // by its size, a moved one by its position.
    void KeepInside(TGRCustomReportPnl* panel, bool resizing);
    void SizeFromGrid();
    void GridFromSize();
    void PanelChanged(TGRCustomReportPnl* panel, TGRPanelChangeEvent event);

    void BeginInsert(const QMetaObject* panelClass);
    void CancelInsert();
    void FinishInsert();
    void SetDockMode(TGRDockMode mode);

    void SaveToXML(TGRXMLReader& reader);
    void LoadFromXML(TGRXMLReader& reader);

    // What a press and a move of the mouse at a point of the page do.
    void PressAt(const QPoint& pos);
    void OverAt(const QPoint& pos);

    // The pixels per inch of the screen that LinesPerInch counts in.
    static int ScreenPixelsPerInch();
    // A colour of the layouts as Qt paints it.
    static QColor ToQColor(qint32 color);

    std::function<void(TGRCustomReportPnl*, TGRPanelChangeEvent)> OnPanelChanged;
    std::function<void(int line, int col)> OnDockClick;
    std::function<void(int line, int col)> OnOverCell;
    std::function<void(TGRDockMode mode)> OnDockModeChanged;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    friend class TGRReportPanelManager;
    void UpdateRulers();
    void PlaceRulers();
    void PlaceFrame();
    void PlaceMark(const QPoint& pos);

    int m_linesPerInch = 6;
    int m_pixelsPerLine;
    int m_pixelsPerCol = 10;
    int m_lines = 60;
    int m_cols = 80;
    bool m_showDots = true;
    qint32 m_dotColor = 0;
    qint32 m_color = 0xFFFFFF;
    TGRRules m_rules = rpNone;
    qint32 m_ruleSpaceColor = 0x808080;
    qint32 m_ruleIntervalColor = 0x0000FF;
    qint32 m_ruleColor = 0xFFFFFF;
    qint32 m_borderColor = 0;
    TGRDockMode m_dockMode = dmEdit;
    QPointer<TGRReportPanelManager> m_manager;
    // On the parent, which may free them first.
    QPointer<TGRRulePanel> m_vRule;
    QPointer<TGRRulePanel> m_hRule;
    QPointer<QWidget> m_frame;
    QWidget* m_mark;
    const QMetaObject* m_insertClass = nullptr;
    QPoint m_lastClick;
    bool m_sizing = false;
};
