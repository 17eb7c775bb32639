#pragma once

#include "grsizeablepanel.h"

#include <QPoint>

class TGRCustomReportPanel;
class TGRMasterBand;

// A panel carrying a grid of cells, PixelsPerCol x PixelsPerLine pixels with
// a one-pixel separator; positions and sizes on it are whole columns and
// lines, 1-based. The base of the bands and of the page itself. The update
// and load counters are those of the outermost master.
class TGRCustomBand : public TGRSizeablePanel {
    Q_OBJECT
public:
    explicit TGRCustomBand(QWidget* parent = nullptr);
    ~TGRCustomBand() override;

    int PixelsPerLine() const { return m_pixelsPerLine; }
    virtual void SetPixelsPerLine(int value);
    int PixelsPerCol() const { return m_pixelsPerCol; }
    virtual void SetPixelsPerCol(int value);
    int Lines() const { return m_lines; }
    void SetLines(int value);
    int Cols() const { return m_cols; }
    void SetCols(int value);
    bool ShowDots() const { return m_showDots; }
    virtual void SetShowDots(bool value);
    qint32 DotColor() const { return m_dotColor; }
    virtual void SetDotColor(qint32 value);
    TGRMasterBand* MasterBand() const { return m_masterBand; }
    virtual void SetMasterBand(TGRMasterBand* value);
    virtual void SyncWithMaster();

    // The band's line and column on its master's grid; -1 without master.
    int LinePos() const;
    void SetLinePos(int value);
    int ColPos() const;
    void SetColPos(int value);

    // Border plus bevel width of the surface's panels.
    static constexpr int kEdge = 1;
    // Bounds of what a stored layout may ask for.
    static constexpr int kMaxCells = 2000;
    static constexpr int kMaxCellPixels = 200;

    QPoint CellAt(int x, int y) const;
    QPoint CellOrigin(int column, int line) const;
    QPoint GetCellPos(const QWidget* panel) const;
    QPoint GetCellSize(const QWidget* panel) const;
    bool SetCellPos(TGRSizeablePanel* panel, int column, int line);
    bool SetCellSize(TGRSizeablePanel* panel, int columns, int lines);
    int SnapToGrid(int v, int s, int n) const;
    void SnapPanelPosition(TGRSizeablePanel* panel);
    void SnapPanelSize(TGRSizeablePanel* panel);
    void FitPanel(TGRSizeablePanel* panel);
    void SizeFromGrid();
    void GridFromSize();

    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const;
    void BeginLoad();
    void EndLoad();
    bool IsLoading() const;

    // A report object of this band reports a change (its panel code).
    virtual void PanelMessage(int code, TGRCustomReportPanel* panel);
    // A band reports a change (its band code) to this band.
    virtual void BandMessage(int code, TGRCustomBand* band);
    // The master's grid changed: copy its settings and columns.
    virtual void GridChange(TGRMasterBand* master);
    // Re-stack request of the master; bands override.
    virtual void Restack(bool force);
    // Every report object of the band fits itself into it again.
    void FitObjects();

    TGRXMLProp* SaveToXML(TGRXMLProp* parent) override;
    void LoadFromXML(TGRXMLProp* element) override;

    void MouseDown(Qt::MouseButton button, int x, int y) override;
    void MouseUp(Qt::MouseButton button, int x, int y) override;
    void KeyDown(int key, Qt::KeyboardModifiers shift) override;

protected:
    void DoResize() override { GridFromSize(); }
    void paintEvent(QPaintEvent* event) override;
    void PaintDots(QPainter& painter);
    TGRCustomBand* Outermost();
    const TGRCustomBand* Outermost() const;
    // Grid values read from a layout, kept without re-sizing.
    void StoreGrid(int pixelsPerLine, int pixelsPerCol, int lines, int cols);

    int m_pixelsPerLine = 16;
    int m_pixelsPerCol = 16;
    int m_lines = 0;
    int m_cols = 0;
    bool m_showDots = false;
    qint32 m_dotColor = 0;
    TGRMasterBand* m_masterBand = nullptr;

private:
    int m_updateCount = 0;
    int m_loadCount = 0;
    bool m_inGridFromSize = false;
};
