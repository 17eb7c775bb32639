/*
 * Forms the base of design bands: a sizeable panel laid out on a grid of cells, each
 * m_pixelsPerCol by m_pixelsPerLine pixels plus a one-pixel separator. It converts between pixels
 * and 1-based cell coordinates, snaps and fits child panels to the grid, and keeps the band's
 * pixel size and its line and column counts in step through SizeFromGrid and GridFromSize.
 * SetMasterBand tells the old and new master through BandMessage, which also carries mouse, key
 * and resize events, and SyncWithMaster and GridChange take grid settings from the master. The
 * update and load counters live on the outermost band, so nested begin/end calls pair across the
 * whole tree.
 */
#include "grcustomband.h"

#include "grband.h"
#include "grmasterband.h"
#include "grxmlprop.h"
#include "grxmlutil.h"

#include <QPainter>

TGRCustomBand::TGRCustomBand(QWidget* parent)
    : TGRSizeablePanel(parent)
{
    SetColor(16777215);
    AllowMove = false;
    AllowRightSize = false;
}

TGRCustomBand::~TGRCustomBand() = default;

TGRCustomBand* TGRCustomBand::Outermost()
{
    // Follows master links until a band has no master or is its own master, which ends the walk at
    // a master that points to itself.
    TGRCustomBand* band = this;
    while (band->m_masterBand && band->m_masterBand != band)
        band = band->m_masterBand;
    return band;
}

const TGRCustomBand* TGRCustomBand::Outermost() const
{
    // The const version reuses the other one; the walk itself changes nothing.
    return const_cast<TGRCustomBand*>(this)->Outermost();
}

void TGRCustomBand::SetPixelsPerLine(int value)
{
    // Values of 2 or less are ignored. The count is rebuilt from the current size, so the band
    // keeps its pixels: a width of 101 with 9 pixels per column gives 101 / 10 = 10 columns.
    if (value != m_pixelsPerLine && value > 2) {
        m_pixelsPerLine = value;
        GridFromSize();
    }
}

void TGRCustomBand::SetPixelsPerCol(int value)
{
    if (value != m_pixelsPerCol && value > 2) {
        m_pixelsPerCol = value;
        GridFromSize();
    }
}

void TGRCustomBand::SetLines(int value)
{
    // Changing the count resizes the band: 5 lines at 9 pixels give a height of 5 * 10 + 2 = 52.
    m_lines = value;
    SizeFromGrid();
}

void TGRCustomBand::SetCols(int value)
{
    m_cols = value;
    SizeFromGrid();
}

void TGRCustomBand::SetShowDots(bool value)
{
    if (m_showDots != value) {
        m_showDots = value;
        update();
    }
}

void TGRCustomBand::SetDotColor(qint32 value)
{
    if (m_dotColor != value) {
        m_dotColor = value;
        update();
    }
}

void TGRCustomBand::SetMasterBand(TGRMasterBand* value)
{
    if (m_masterBand == value)
        return;
    // The old master hears bcDetached while it is still set, and the new one hears bcAttached
    // after the pointer changes.
    TGRMasterBand* old = m_masterBand;
    if (old)
        old->BandMessage(grdesign::bcDetached, this);
    m_masterBand = value;
    if (m_masterBand)
        m_masterBand->BandMessage(grdesign::bcAttached, this);
}

void TGRCustomBand::SyncWithMaster()
{
    if (!m_masterBand)
        return;
    // Each pixel setter rebuilds the counts from the band's size, so the band keeps its pixel size
    // and the counts follow.
    SetPixelsPerLine(m_masterBand->PixelsPerLine());
    SetPixelsPerCol(m_masterBand->PixelsPerCol());
    SetDotColor(m_masterBand->DotColor());
    SetShowDots(m_masterBand->ShowDots());
}

void TGRCustomBand::StoreGrid(int pixelsPerLine, int pixelsPerCol, int lines, int cols)
{
    // A stored layout may come from an imported definition: sizes beyond any
    // sheet are cut before they turn into pixels.
    if (pixelsPerLine > 2)
        m_pixelsPerLine = qMin(pixelsPerLine, kMaxCellPixels);
    // Pixel sizes of 2 or less keep the current value, and counts are held between 0 and
    // kMaxCells. The band is not resized here, so callers size it afterwards.
    if (pixelsPerCol > 2)
        m_pixelsPerCol = qMin(pixelsPerCol, kMaxCellPixels);
    m_lines = qBound(0, lines, kMaxCells);
    m_cols = qBound(0, cols, kMaxCells);
}

int TGRCustomBand::LinePos() const
{
    // The master turns the band's position into cells; a band without a master reports -1.
    return m_masterBand ? m_masterBand->CellAt(x(), y()).y() : -1;
}

void TGRCustomBand::SetLinePos(int value)
{
    // Only TGRBand instances move through the master's SetBandLinePos; other bands ignore the
    // call.
    if (m_masterBand)
        if (auto* band = qobject_cast<TGRBand*>(this))
            m_masterBand->SetBandLinePos(band, value);
}

int TGRCustomBand::ColPos() const
{
    return m_masterBand ? m_masterBand->CellAt(x(), y()).x() : -1;
}

void TGRCustomBand::SetColPos(int value)
{
    // The band moves only when the column differs, and it keeps its current line.
    if (m_masterBand && value != ColPos())
        m_masterBand->SetCellPos(this, value, LinePos());
}

QPoint TGRCustomBand::CellAt(int x, int y) const
{
    // Cells are 1-based and each spans the cell plus its separator: with 9 pixels per column, x 0
    // to 9 is column 1 and x 10 is column 2.
    return QPoint(x / (m_pixelsPerCol + 1) + 1, y / (m_pixelsPerLine + 1) + 1);
}

QPoint TGRCustomBand::CellOrigin(int column, int line) const
{
    // Works out to (column - 1) * (size + 1) + 2: with 9 pixels per column, column 1 starts at x 2
    // and column 2 at x 12.
    return QPoint(column + (column - 1) * m_pixelsPerCol + 1, line + (line - 1) * m_pixelsPerLine + 1);
}

QPoint TGRCustomBand::GetCellPos(const QWidget* panel) const
{
    return CellAt(panel->x(), panel->y());
}

QPoint TGRCustomBand::GetCellSize(const QWidget* panel) const
{
    // A size is counted as cells through the same division: a width of 19 at 9 pixels gives 19 /
    // 10 + 1 = 2 columns.
    return CellAt(panel->width(), panel->height());
}

bool TGRCustomBand::SetCellPos(TGRSizeablePanel* panel, int column, int line)
{
    const QPoint origin = CellOrigin(column, line);
    if (panel->pos() == origin)
        return false;
    panel->SetBounds(origin.x(), origin.y(), panel->width(), panel->height());
    return true;
}

bool TGRCustomBand::SetCellSize(TGRSizeablePanel* panel, int columns, int lines)
{
    // N cells take N * (size + 1) - 1 pixels, so 2 columns at 9 pixels are 19 wide. It returns
    // false when nothing changed.
    const int w = columns * (m_pixelsPerCol + 1) - 1;
    const int h = lines * (m_pixelsPerLine + 1) - 1;
    if (panel->width() == w && panel->height() == h)
        return false;
    panel->SetBounds(panel->x(), panel->y(), w, h);
    return true;
}

int TGRCustomBand::SnapToGrid(int v, int s, int n) const
{
    if (v <= 1)
        return kEdge;
    // k approximates how many cells lie before v, for example v 25 and s 9 give (25 - 2) / 9 = 2,
    // and p is that cell boundary measured from kEdge. v rounds up to the next boundary only when
    // it is more than half a cell past p and the count n allows one more cell.
    const int k = (v - v / s) / s;
    const int p = kEdge + k * (s + 1);
    if (v == p)
        return v;
    if (k < n && v - p > (s - 1) / 2)
        return p + s + 1;
    return p;
}

void TGRCustomBand::SnapPanelPosition(TGRSizeablePanel* panel)
{
    const int a = SnapToGrid(panel->y(), m_pixelsPerLine, m_lines);
    const int c = SnapToGrid(panel->x(), m_pixelsPerCol, m_cols);
    // The snapped boundaries plus one become the panel's x and y; SetBounds runs only when they
    // differ.
    if (a + 1 != panel->y() || c + 1 != panel->x())
        panel->SetBounds(c + 1, a + 1, panel->width(), panel->height());
}

void TGRCustomBand::SnapPanelSize(TGRSizeablePanel* panel)
{
    // The right and bottom edges are snapped, and the panel's size becomes the snapped edge minus
    // its own position.
    const int r = SnapToGrid(panel->x() + panel->width(), m_pixelsPerCol, m_cols);
    const int e = SnapToGrid(panel->y() + panel->height(), m_pixelsPerLine, m_lines);
    if (r - panel->x() != panel->width() || e - panel->y() != panel->height())
        panel->SetBounds(panel->x(), panel->y(), r - panel->x(), e - panel->y());
}

void TGRCustomBand::FitPanel(TGRSizeablePanel* panel)
{
    // The size is clamped to 1 up to the cell count first, because the position limit, count -
    // size + 1, needs it. With 10 columns, a panel 3 cells wide at column 9 moves to column 8. The
    // panel is also resized when it is narrower or lower than a single cell.
    BeginUpdate();
    const QPoint size = GetCellSize(panel);
    const int c = qMax(1, qMin(size.x(), m_cols));
    const int l = qMax(1, qMin(size.y(), m_lines));
    if (c != size.x() || l != size.y() || panel->width() < m_pixelsPerCol || panel->height() < m_pixelsPerLine)
        SetCellSize(panel, c, l);
    const QPoint pos = GetCellPos(panel);
    const int x = qMax(1, qMin(pos.x(), m_cols - c + 1));
    const int y = qMax(1, qMin(pos.y(), m_lines - l + 1));
    if (x != pos.x() || y != pos.y())
        SetCellPos(panel, x, y);
    EndUpdate();
}

void TGRCustomBand::SizeFromGrid()
{
    // The extra 2 pixels are the band's border: 5 lines at 9 pixels give 52.
    const int h = m_lines * (m_pixelsPerLine + 1) + 2;
    const int w = m_cols * (m_pixelsPerCol + 1) + 2;
    if (h != height() || w != width())
        SetBounds(x(), y(), w, h);
}

void TGRCustomBand::GridFromSize()
{
    // The guard stops a nested call from recomputing while one is running. The division drops the
    // 2 border pixels: 52 / 10 gives 5 lines.
    if (m_inGridFromSize)
        return;
    m_inGridFromSize = true;
    m_cols = width() / (m_pixelsPerCol + 1);
    m_lines = height() / (m_pixelsPerLine + 1);
    m_inGridFromSize = false;
}

void TGRCustomBand::BeginUpdate()
{
    ++Outermost()->m_updateCount;
}

void TGRCustomBand::EndUpdate()
{
    TGRCustomBand* top = Outermost();
    // An unmatched EndUpdate is ignored instead of pushing the counter below zero.
    if (top->m_updateCount > 0)
        --top->m_updateCount;
}

bool TGRCustomBand::IsUpdating() const
{
    return Outermost()->m_updateCount > 0;
}

void TGRCustomBand::BeginLoad()
{
    TGRCustomBand* top = Outermost();
    ++top->m_loadCount;
    // Loading also raises the update counter, so IsUpdating is true for the whole load; EndLoad
    // lowers both counters.
    ++top->m_updateCount;
}

void TGRCustomBand::EndLoad()
{
    TGRCustomBand* top = Outermost();
    if (top->m_loadCount > 0)
        --top->m_loadCount;
    if (top->m_updateCount > 0)
        --top->m_updateCount;
}

bool TGRCustomBand::IsLoading() const
{
    return Outermost()->m_loadCount > 0;
}

void TGRCustomBand::PanelMessage(int, TGRCustomReportPanel*) {}

void TGRCustomBand::BandMessage(int, TGRCustomBand*) {}

void TGRCustomBand::GridChange(TGRMasterBand* master)
{
    // Only a change from this band's own master applies.
    if (master != m_masterBand || !master)
        return;
    SyncWithMaster();
    // The column count comes from the master and SizeFromGrid resizes the width; the line count
    // stays as it was.
    SetCols(master->Cols());
    update();
}

void TGRCustomBand::Restack(bool) {}

void TGRCustomBand::FitObjects()
{
    for (QObject* child : children()) {
        if (auto* panel = qobject_cast<TGRCustomReportPanel*>(child)) {
            // Only panels whose Band is this band are fitted, not panels parented here for another
            // band.
            if (panel->Band() == this)
                FitPanel(panel);
        }
    }
}

TGRXMLProp* TGRCustomBand::SaveToXML(TGRXMLProp* parent)
{
    TGRXMLProp* element = TGRSizeablePanel::SaveToXML(parent);
    const QString integer = QStringLiteral("Integer");
    // MasterBand_ID is written only while the band is attached.
    if (m_masterBand)
        grxml::Write(element, QStringLiteral("MasterBand_ID"), m_masterBand->GetObjectID());
    grxml::Write(element, QStringLiteral("PixelsPerLine"), QString::number(m_pixelsPerLine), integer);
    grxml::Write(element, QStringLiteral("PixelsPerCol"), QString::number(m_pixelsPerCol), integer);
    grxml::Write(element, QStringLiteral("Lines"), QString::number(m_lines), integer);
    grxml::Write(element, QStringLiteral("Columns"), QString::number(m_cols), integer);
    grxml::Write(element, QStringLiteral("ShowDots"), grxml::BoolText(m_showDots), QStringLiteral("Boolean"));
    grxml::Write(element, QStringLiteral("DotColor"), TGRXMLProp::ColorToText(m_dotColor), QStringLiteral("Color"));
    return element;
}

void TGRCustomBand::LoadFromXML(TGRXMLProp* element)
{
    TGRSizeablePanel::LoadFromXML(element);
    // StoreGrid clamps the read values and does not resize the band.
    StoreGrid(grxml::Integer(element, QStringLiteral("PixelsPerLine")),
              grxml::Integer(element, QStringLiteral("PixelsPerCol")), grxml::Integer(element, QStringLiteral("Lines")),
              grxml::Integer(element, QStringLiteral("Columns")));
    m_showDots = grxml::Flag(element, QStringLiteral("ShowDots"));
    qint32 color = 0;
    // An unreadable DotColor keeps the current colour.
    if (TGRXMLProp::TextToColor(grxml::Text(element, QStringLiteral("DotColor")).trimmed(), &color))
        m_dotColor = color;
}

void TGRCustomBand::MouseDown(Qt::MouseButton button, int x, int y)
{
    TGRSizeablePanel::MouseDown(button, x, y);
    if (m_masterBand)
        m_masterBand->BandMessage(grdesign::bcMouseDown, this);
}

void TGRCustomBand::MouseUp(Qt::MouseButton button, int x, int y)
{
    // The sizing state is read before the base handler runs, and bcResized goes out only when a
    // right or bottom resize was active at release.
    const bool sizing = SizingRight() || SizingBottom();
    TGRSizeablePanel::MouseUp(button, x, y);
    if (sizing && m_masterBand)
        m_masterBand->BandMessage(grdesign::bcResized, this);
}

void TGRCustomBand::KeyDown(int key, Qt::KeyboardModifiers shift)
{
    TGRSizeablePanel::KeyDown(key, shift);
    if (m_masterBand)
        m_masterBand->BandMessage(grdesign::bcKeyDown, this);
}

void TGRCustomBand::PaintDots(QPainter& painter)
{
    if (!m_showDots)
        return;
    painter.setPen(grdesign::ToQColor(m_dotColor));
    for (int a = 0; a <= m_lines; ++a) {
        for (int c = 0; c <= m_cols; ++c)
            painter.drawPoint(c * (m_pixelsPerCol + 1) - m_pixelsPerCol, a * (m_pixelsPerLine + 1) - m_pixelsPerLine);
    }
}

void TGRCustomBand::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Dots are painted last, on top of the face and borders.
    PaintFace(painter);
    PaintBorders(painter);
    PaintDots(painter);
}
