/*
 * Lays out a report page in the designer. A master band takes its size from paper and orientation,
 * holds a list of bands and a list of report panels, and keeps optional rulers and a frame as
 * siblings on its parent widget. Bands and panels report changes through BandMessage and
 * PanelMessage, which keep both lists and forward to OnBandChange and OnPanelChange. Grid, size
 * and border changes only request a page-border recomputation; that posts one event, whose handler
 * turns border counts into pixel lines and a print area and moves every band into it. The layout
 * saves to and loads from XML, and the query page adds break links.
 */
#include "grmasterband.h"

#include "grquery.h"
#include "grquerybreak.h"
#include "grxmlprop.h"
#include "grxmlproplist.h"
#include "grxmlutil.h"
#include "kxexception.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace {

// Shared by every master band; zero or less lets the primary screen decide.
int g_grPixelsPerInch = 0;

// The frame drawn around the page and its rulers.
class TGrPageFrame final : public QWidget {
public:
    explicit TGrPageFrame(QWidget* parent)
        : QWidget(parent)
    {
        // Mouse events pass through the frame to the widgets beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    qint32 Fill = 16777215;
    qint32 Pen = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), grdesign::ToQColor(Fill));
        painter.setPen(grdesign::ToQColor(Pen));
        // Shrunk by one pixel right and bottom so the whole outline falls inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

qint32 GrMasterColor(TGRXMLProp* element, const QString& path, qint32 fallback)
{
    // A missing entry, or text that is no color, gives the fallback, so loading keeps the current
    // color.
    TGRXMLProp* prop = element->FindProp(path);
    qint32 color = 0;
    if (!prop || !TGRXMLProp::TextToColor(prop->Value().trimmed(), &color))
        return fallback;
    return color;
}

// Type tags written next to each saved value.
const QString kGrMasterInteger = QStringLiteral("Integer");
const QString kGrMasterColor = QStringLiteral("Color");

} // namespace

// ---------------------------------------------------------------- page border

void TGRPageBorderConstraints::SetValue(int index, int value)
{
    // Indexes outside 0 to 3 are ignored. Values are clamped to 0 .. kMaxCells, and an unchanged
    // value sends no request.
    if (index < 0 || index > 3)
        return;
    value = qBound(0, value, TGRCustomBand::kMaxCells);
    if (m_values[index] == value)
        return;
    m_values[index] = value;
    Changed();
}

void TGRPageBorderConstraints::SetColor(qint32 value)
{
    if (m_color == value)
        return;
    m_color = value;
    Changed();
}

void TGRPageBorderConstraints::Changed()
{
    // A constraint set with no master only stores its values.
    if (m_master)
        m_master->PageBorderRequest();
}

// ---------------------------------------------------------------- master

TGRMasterBand::TGRMasterBand(QWidget* parent)
    : TGRCustomBand(parent)
    , m_bands(std::make_unique<TGRBandList>(this))
    , m_objects(std::make_unique<TGRReportLabelPanelList>())
    , m_pageBorder(std::make_unique<TGRPageBorderConstraints>(this))
    , m_tree(std::make_unique<TGRXMLReader>())
{
    AllowBottomSize = false;
    m_tree->SetCreateOnSeek(true);
    // The frame is a child of the band's parent, not of the band, so it can sit behind band and
    // rulers; it is shown only when there is a parent.
    auto* frame = new TGrPageFrame(parent);
    frame->Fill = m_ruleColor;
    frame->Pen = m_borderColor;
    m_frame = frame;
    if (parent)
        frame->show();
}

TGRMasterBand::~TGRMasterBand()
{
    // Set first, so messages from the bands and panels deleted below reach neither callback and
    // post no page-border recomputation.
    m_destroying = true;
    BeginLoad();
    // Item 0 is deleted, then removed, until the list is empty; the same for the panels. Rulers
    // and frame live on the parent, so they are deleted here by hand.
    while (m_bands->Count() > 0) {
        TGRBand* band = m_bands->Item(0);
        delete band;
        m_bands->Remove(band);
    }
    while (m_objects->Count() > 0) {
        TGRCustomReportPanel* panel = m_objects->Item(0);
        delete panel;
        m_objects->Remove(panel);
    }
    EndLoad();
    delete m_vRuler.data();
    delete m_hRuler.data();
    delete m_frame.data();
}

int TGRMasterBand::PixelsPerInch()
{
    // Set to 120, this gives 120. With no override and no primary screen it gives 96.
    if (g_grPixelsPerInch > 0)
        return g_grPixelsPerInch;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchX()) : 96;
}

void TGRMasterBand::SetPixelsPerInch(int value)
{
    g_grPixelsPerInch = value;
}

void TGRMasterBand::SetParentWidget(QWidget* parent)
{
    setParent(parent);
    // Frame and rulers follow the band to the new parent; absent rulers are skipped. The frame is
    // lowered again, then everything is placed against the band's new position.
    for (QWidget* sibling : {static_cast<QWidget*>(m_frame.data()), static_cast<QWidget*>(m_vRuler.data()),
                             static_cast<QWidget*>(m_hRuler.data())}) {
        if (!sibling)
            continue;
        sibling->setParent(parent);
        if (parent)
            sibling->show();
    }
    if (m_frame)
        m_frame->lower();
    PlaceRulers();
    PlaceFrame();
}

// ---------------------------------------------------------------- selection

void TGRMasterBand::SetActivePanel(TGRCustomReportPanel* value)
{
    if (value == m_activePanel)
        return;
    // During a switch m_switching is set while the old panel deactivates. A nested call made
    // meanwhile, such as setting no panel, neither deactivates again nor reports pcNoneActive.
    // Only a move to no panel at all sends it.
    if (m_activePanel && !m_switching) {
        m_switching = value != nullptr;
        m_activePanel->Deactivate();
        m_switching = false;
    }
    m_activePanel = value;
    if (value)
        value->Activate(true);
    else if (!m_switching)
        PanelMessage(grdesign::pcNoneActive, nullptr);
}

// ---------------------------------------------------------------- properties

void TGRMasterBand::SetRules(TGRRules value)
{
    // Rulers are created or deleted first, then placed, and the frame is resized around them.
    if (m_rules == value)
        return;
    m_rules = value;
    UpdateRulers();
    PlaceRulers();
    PlaceFrame();
}

void TGRMasterBand::SetRuleSpaceColor(qint32 value)
{
    if (m_ruleSpaceColor != value) {
        m_ruleSpaceColor = value;
        PlaceRulers();
    }
}

void TGRMasterBand::SetRuleIntervalColor(qint32 value)
{
    if (m_ruleIntervalColor != value) {
        m_ruleIntervalColor = value;
        PlaceRulers();
    }
}

void TGRMasterBand::SetRuleColor(qint32 value)
{
    if (m_ruleColor != value) {
        m_ruleColor = value;
        PlaceRulers();
    }
}

void TGRMasterBand::SetBorderColor(qint32 value)
{
    if (m_borderColor == value)
        return;
    m_borderColor = value;
    // The frame takes the new pen; the band repaints as well.
    if (auto* frame = dynamic_cast<TGrPageFrame*>(m_frame.data())) {
        frame->Pen = value;
        frame->update();
    }
    update();
}

void TGRMasterBand::SetBandColor(int index, qint32 value)
{
    // Index 0 to 4 are header, footer, detail, sub-detail and summary, as SaveToXML writes them;
    // every band is told.
    if (m_bandColors[index] == value)
        return;
    m_bandColors[index] = value;
    BroadcastGridChange();
}

void TGRMasterBand::SetPaper(TGRPaper value)
{
    if (m_paper == value)
        return;
    m_paper = value;
    ApplyPaperSize();
}

void TGRMasterBand::SetPageOrientation(TGRPageOrientation value)
{
    if (m_orientation == value)
        return;
    m_orientation = value;
    ApplyPaperSize();
}

void TGRMasterBand::ApplyPaperSize()
{
    // Paper types other than A4 and Letter leave the size as it is.
    double widthMM = 0;
    double heightMM = 0;
    switch (m_paper) {
    case ppA4:
        widthMM = 210;
        heightMM = 297;
        break;
    case ppLetter:
        widthMM = 216;
        heightMM = 279;
        break;
    default:
        return;
    }
    if (m_orientation == oLandScape)
        std::swap(widthMM, heightMM);
    const int ppi = PixelsPerInch();
    // Truncated, not rounded.
    const int w = int(widthMM / 25.4 * ppi) + 2;
    const int h = int(heightMM / 25.4 * ppi) + 2;
    SetBounds(x(), y(), w, h);
}

void TGRMasterBand::SetPixelsPerCol(int value)
{
    // Every band learns the new pitch, and a new print area is requested, since border pixels are
    // counts times pitch.
    TGRCustomBand::SetPixelsPerCol(value);
    BroadcastGridChange();
    PageBorderRequest();
}

void TGRMasterBand::SetPixelsPerLine(int value)
{
    TGRCustomBand::SetPixelsPerLine(value);
    BroadcastGridChange();
    PageBorderRequest();
}

void TGRMasterBand::SetShowDots(bool value)
{
    TGRCustomBand::SetShowDots(value);
    BroadcastGridChange();
}

void TGRMasterBand::SetDotColor(qint32 value)
{
    TGRCustomBand::SetDotColor(value);
    BroadcastGridChange();
}

// ---------------------------------------------------------------- bands

TGRBand* TGRMasterBand::CreateBand(const QMetaObject* bandClass)
{
    // newInstance needs a constructor taking a QWidget parent. When it yields nothing, or an
    // object that is no TGRBand, that object is deleted and an error names the class.
    QObject* created = bandClass->newInstance(Q_ARG(QWidget*, this));
    auto* band = qobject_cast<TGRBand*>(created);
    if (!band) {
        delete created;
        throw EKxError(QStringLiteral("Classe não reconhecida: ") + QString::fromLatin1(bandClass->className()));
    }
    band->SetMasterBand(this);
    band->show();
    return band;
}

TGRBand* TGRMasterBand::AddBand(const QMetaObject* bandClass, quint8 kind)
{
    TGRBand* band = CreateBand(bandClass);
    band->SetKind(kind);
    return band;
}

TGRBand* TGRMasterBand::FindBandByKind(quint8 kind) const
{
    // The first band in list order with that kind; nullptr when none.
    for (int i = 0; i < m_bands->Count(); ++i) {
        if (m_bands->Item(i)->Kind() == kind)
            return m_bands->Item(i);
    }
    return nullptr;
}

void TGRMasterBand::SetBandLinePos(TGRBand* band, int line)
{
    // The band keeps its current column and moves to the given line.
    SetCellPos(band, CellAt(band->x(), band->y()).x(), line);
}

void TGRMasterBand::Relayout(bool force)
{
    // A resize report calls Relayout, so a restack that causes one would otherwise recurse.
    if (m_relayoutRunning)
        return;
    m_relayoutRunning = true;
    const QList<TGRObject*> bands = m_bands->Items();
    for (TGRObject* item : bands) {
        if (auto* band = dynamic_cast<TGRBand*>(item))
            band->Restack(force);
    }
    m_relayoutRunning = false;
}

void TGRMasterBand::BroadcastGridChange()
{
    const QList<TGRObject*> bands = m_bands->Items();
    for (TGRObject* item : bands) {
        if (auto* band = dynamic_cast<TGRBand*>(item))
            band->GridChange(this);
    }
}

void TGRMasterBand::ClearLayout()
{
    // The same teardown as the destructor, without setting m_destroying.
    BeginLoad();
    while (m_bands->Count() > 0) {
        TGRBand* band = m_bands->Item(0);
        delete band;
        m_bands->Remove(band);
    }
    while (m_objects->Count() > 0) {
        TGRCustomReportPanel* panel = m_objects->Item(0);
        delete panel;
        m_objects->Remove(panel);
    }
    EndLoad();
}

// ---------------------------------------------------------------- codes

void TGRMasterBand::PanelMessage(int code, TGRCustomReportPanel* panel)
{
    // An attached panel joins the list once. A detached one leaves it and, if active, clears the
    // selection, which reports pcNoneActive.
    if (code == grdesign::pcAttached && panel) {
        m_objects->AddUnique(panel);
    } else if (code == grdesign::pcDetached && panel) {
        m_objects->Remove(panel);
        if (m_activePanel == panel)
            SetActivePanel(nullptr);
    }
    // Callbacks are held back while updating or destroying.
    if (OnPanelChange && !IsUpdating() && !m_destroying)
        OnPanelChange(panel, code);
}

void TGRMasterBand::BandMessage(int code, TGRCustomBand* sender)
{
    auto* band = qobject_cast<TGRBand*>(sender);
    switch (code) {
    case grdesign::bcResized:
        // Outside loading, a resize runs SnapPanelSize, adds one pixel of height, restacks all
        // bands and fits the band's objects.
        if (!IsLoading() && band) {
            SnapPanelSize(band);
            band->SetHeight(band->height() + 1);
            Relayout(false);
            band->FitObjects();
        }
        break;
    case grdesign::bcAttached:
        // A new band starts at the print area's left column and top line, spanning its columns on
        // one line, each value at least 1. It then gets the resize handling, inside BeginUpdate so
        // OnBandChange stays quiet.
        if (!IsLoading() && band) {
            BeginUpdate();
            SetCellPos(band, qMax(1, m_printArea.GetValue(TGRPrintArea::paLeft)),
                       qMax(1, m_printArea.GetValue(TGRPrintArea::paTop)));
            SetCellSize(band, qMax(1, m_printArea.GetValue(TGRPrintArea::paCols)), 1);
            BandMessage(grdesign::bcResized, band);
            band->SyncWithMaster();
            EndUpdate();
        }
        // The band joins the list even while loading, once only.
        if (band)
            m_bands->AddUnique(band);
        break;
    case grdesign::bcDetached:
        if (band)
            m_bands->Remove(band);
        break;
    default:
        break;
    }
    if (sender && OnBandChange && !IsUpdating() && !m_destroying)
        OnBandChange(sender, code);
}

// ---------------------------------------------------------------- page border

void TGRMasterBand::PageBorderRequest()
{
    // The flag stays false until the recomputation runs, so many requests in one pass post a
    // single event. Nothing is posted while destroying.
    if (m_destroying || !m_pageBorderIdle)
        return;
    m_pageBorderIdle = false;
    QCoreApplication::postEvent(this, new QEvent(grdesign::kPageBorderRecalc));
}

void TGRMasterBand::RecomputePageBorder()
{
    const int t = m_pageBorder->Top();
    const int b = m_pageBorder->Bottom();
    const int l = m_pageBorder->Left();
    const int r = m_pageBorder->Right();
    const int pl = m_pixelsPerLine;
    const int pc = m_pixelsPerCol;
    // Counts become pixel lines at pitch + 1. Top 2 at 4 pixels per line gives 10; bottom 2 on a
    // 700-pixel band gives 690. A count of 0 gives 0, which paintEvent reads as no line.
    m_borderLines[1] = t > 0 ? t * (pl + 1) : 0;
    m_borderLines[3] = b > 0 ? height() - b * (pl + 1) : 0;
    m_borderLines[0] = l > 0 ? l * (pc + 1) : 0;
    m_borderLines[2] = r > 0 ? width() - r * (pc + 1) : 0;
    // 60 lines and 80 columns with border top 2, bottom 2, left 1, right 1 give top 3, bottom 57,
    // 55 lines, left 2, right 78 and 78 columns.
    const int top = t + 1;
    const int bottom = m_lines - b - 1;
    const int left = l + 1;
    const int right = m_cols - r - 1;
    m_printArea.SetValue(TGRPrintArea::paTop, top);
    m_printArea.SetValue(TGRPrintArea::paBottom, bottom);
    m_printArea.SetValue(TGRPrintArea::paLeft, left);
    m_printArea.SetValue(TGRPrintArea::paRight, right);
    m_printArea.SetValue(TGRPrintArea::paLines, bottom - top + 1);
    m_printArea.SetValue(TGRPrintArea::paCols, right - left + 2);
    // Each band moves to the left column and takes the print area's width. The resize messages run
    // inside BeginUpdate, so no OnBandChange fires per band.
    BeginUpdate();
    const QList<TGRObject*> bands = m_bands->Items();
    for (TGRObject* item : bands) {
        auto* band = dynamic_cast<TGRBand*>(item);
        if (!band)
            continue;
        band->SetColPos(left);
        band->SetCols(m_printArea.GetValue(TGRPrintArea::paCols));
        BandMessage(grdesign::bcResized, band);
    }
    EndUpdate();
    Relayout(false);
    // Requests made during the recomputation are dropped, since the flag is still false until
    // here.
    m_pageBorderIdle = true;
    ++m_printAreaComputations;
    update();
}

bool TGRMasterBand::event(QEvent* event)
{
    if (event->type() == grdesign::kPageBorderRecalc) {
        // The posted event is consumed here. It recomputes only while a request is pending and the
        // band is not being destroyed.
        if (!m_pageBorderIdle && !m_destroying)
            RecomputePageBorder();
        return true;
    }
    return TGRCustomBand::event(event);
}

void TGRMasterBand::paintEvent(QPaintEvent* event)
{
    TGRCustomBand::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(grdesign::ToQColor(m_pageBorder->Color()), 1, Qt::SolidLine));
    const int lx = m_borderLines[0], ty = m_borderLines[1], rx = m_borderLines[2], by = m_borderLines[3];
    // Each side is drawn only when its pixel line is above 0.
    if (ty > 0)
        painter.drawLine(lx, ty, rx, ty);
    if (lx > 0)
        painter.drawLine(lx, ty, lx, by);
    if (by > 0)
        painter.drawLine(lx, by, rx, by);
    if (rx > 0)
        painter.drawLine(rx, ty, rx, by);
}

void TGRMasterBand::DoResize()
{
    // The grid follows the new size even while destroying; placing and border requests are skipped
    // then.
    GridFromSize();
    if (m_destroying)
        return;
    PlaceRulers();
    PlaceFrame();
    PageBorderRequest();
}

void TGRMasterBand::DoMove()
{
    if (m_destroying)
        return;
    PlaceRulers();
    PlaceFrame();
    PageBorderRequest();
}

// ---------------------------------------------------------------- rulers

void TGRMasterBand::UpdateRulers()
{
    const bool vertical = m_rules == rpVertical || m_rules == rpBoth;
    const bool horizontal = m_rules == rpHorizontal || m_rules == rpBoth;
    // Rulers are made on the parent as siblings and shown only when there is one; a ruler no
    // longer wanted is deleted.
    if (vertical && !m_vRuler) {
        m_vRuler = new TGRRulePanel(parentWidget());
        m_vRuler->resize(40, m_vRuler->height());
        m_vRuler->SetOrientation(TGRRuleOrientation::rhVertical);
        if (parentWidget())
            m_vRuler->show();
    } else if (!vertical && m_vRuler) {
        delete m_vRuler.data();
    }
    if (horizontal && !m_hRuler) {
        m_hRuler = new TGRRulePanel(parentWidget());
        m_hRuler->resize(m_hRuler->width(), 35);
        m_hRuler->SetOrientation(TGRRuleOrientation::rhHorizontal);
        if (parentWidget())
            m_hRuler->show();
    } else if (!horizontal && m_hRuler) {
        delete m_hRuler.data();
    }
}

void TGRMasterBand::PlaceRulers()
{
    const auto paint = [this](TGRRulePanel* ruler) {
        QPalette palette = ruler->palette();
        palette.setColor(QPalette::Window, grdesign::ToQColor(m_ruleColor));
        ruler->setPalette(palette);
        ruler->setAutoFillBackground(true);
        ruler->SetSpaceColor(m_ruleSpaceColor);
        ruler->SetIntervalColor(m_ruleIntervalColor);
    };
    if (m_vRuler) {
        // Spacing is the grid pitch plus one, the same cell pitch the border lines use.
        m_vRuler->SetSpace(m_pixelsPerLine + 1);
        paint(m_vRuler);
        // The vertical ruler sits left of the band over its full height; the horizontal one sits
        // above it over its full width.
        m_vRuler->setGeometry(x() - m_vRuler->width(), y(), m_vRuler->width(), height());
    }
    if (m_hRuler) {
        m_hRuler->SetSpace(m_pixelsPerCol + 1);
        paint(m_hRuler);
        m_hRuler->setGeometry(x(), y() - m_hRuler->height(), width(), m_hRuler->height());
    }
    if (auto* frame = dynamic_cast<TGrPageFrame*>(m_frame.data())) {
        frame->Fill = m_ruleColor;
        frame->update();
    }
}

void TGRMasterBand::PlaceFrame()
{
    if (!m_frame)
        return;
    // Band at x 50 and width 795, vertical ruler 40 wide at x 10: the frame starts at 9 and is 795
    // + 40 + 2 = 837 wide, one pixel past each side.
    const int left = (m_vRuler ? m_vRuler->x() : x()) - 1;
    const int w = width() + (m_vRuler ? m_vRuler->width() : 0) + 2;
    const int top = (m_hRuler ? m_hRuler->y() : y()) - 1;
    const int h = height() + (m_hRuler ? m_hRuler->height() : 0) + 2;
    m_frame->setGeometry(left, top, w, h);
    // Lowered so it stays behind the band and rulers.
    m_frame->lower();
}

// ---------------------------------------------------------------- XML

TGRXMLProp* TGRMasterBand::SaveToXML(TGRXMLProp* parent)
{
    TGRXMLProp* element = TGRCustomBand::SaveToXML(parent);
    element->SetName(QStringLiteral("Master"));
    // Colors are saved as color text and the rest as decimal integers, each with its type tag.
    const auto color = [element](const char* name, qint32 value) {
        grxml::Write(element, QString::fromLatin1(name), TGRXMLProp::ColorToText(value), kGrMasterColor);
    };
    const auto integer = [element](const char* name, int value) {
        grxml::Write(element, QString::fromLatin1(name), QString::number(value), kGrMasterInteger);
    };
    color("BorderColor", m_borderColor);
    integer("PaperType", int(m_paper));
    integer("PageOrientation", int(m_orientation));
    color("BandHeaderColor", m_bandColors[0]);
    color("BandFooterColor", m_bandColors[1]);
    color("BandDetailColor", m_bandColors[2]);
    color("BandSubDetailColor", m_bandColors[3]);
    color("BandSummaryColor", m_bandColors[4]);
    color("RuleSpaceColor", m_ruleSpaceColor);
    color("RuleIntervalColor", m_ruleIntervalColor);
    color("RuleColor", m_ruleColor);
    // This method reads no PrintArea entries back; loading rebuilds the print area from the page
    // border through the recomputation it requests.
    integer("PrintArea.Top", m_printArea.GetValue(0));
    integer("PrintArea.Right", m_printArea.GetValue(3));
    integer("PrintArea.Bottom", m_printArea.GetValue(1));
    integer("PrintArea.Left", m_printArea.GetValue(2));
    integer("PageBorder.Left", m_pageBorder->Left());
    integer("PageBorder.Right", m_pageBorder->Right());
    integer("PageBorder.Top", m_pageBorder->Top());
    integer("PageBorder.Bottom", m_pageBorder->Bottom());
    m_bands->SaveToXML(element);
    return element;
}

void TGRMasterBand::LoadFromXML(TGRXMLProp* element)
{
    TGRCustomBand::LoadFromXML(element);
    SetBorderColor(GrMasterColor(element, QStringLiteral("BorderColor"), m_borderColor));
    // Paper type is clamped to 0 .. 2 and orientation to 0 .. 1; absent colors keep the current
    // ones.
    SetPaper(TGRPaper(qBound(0, grxml::Integer(element, QStringLiteral("PaperType")), 2)));
    SetPageOrientation(TGRPageOrientation(qBound(0, grxml::Integer(element, QStringLiteral("PageOrientation")), 1)));
    static const char* const kBandColors[5] = {"BandHeaderColor", "BandFooterColor", "BandDetailColor",
                                               "BandSubDetailColor", "BandSummaryColor"};
    for (int i = 0; i < 5; ++i)
        m_bandColors[i] = GrMasterColor(element, QString::fromLatin1(kBandColors[i]), m_bandColors[i]);
    m_ruleSpaceColor = GrMasterColor(element, QStringLiteral("RuleSpaceColor"), m_ruleSpaceColor);
    m_ruleIntervalColor = GrMasterColor(element, QStringLiteral("RuleIntervalColor"), m_ruleIntervalColor);
    m_ruleColor = GrMasterColor(element, QStringLiteral("RuleColor"), m_ruleColor);
    // Border entries are read only when PageBorder.Left exists; otherwise the current border
    // stays.
    if (element->FindProp(QStringLiteral("PageBorder.Left"))) {
        m_pageBorder->SetLeft(grxml::Integer(element, QStringLiteral("PageBorder.Left")));
        m_pageBorder->SetRight(grxml::Integer(element, QStringLiteral("PageBorder.Right")));
        m_pageBorder->SetTop(grxml::Integer(element, QStringLiteral("PageBorder.Top")));
        m_pageBorder->SetBottom(grxml::Integer(element, QStringLiteral("PageBorder.Bottom")));
    }
    // Delivers the pending page-border event now, so the recomputation runs before the bands are
    // read.
    QCoreApplication::sendPostedEvents();
    if (TGRXMLProp* bands = element->FindProp(QStringLiteral("Bands"))) {
        m_bands->LoadFromXML(bands);
        // Links are set after every band exists, since a band may link to one listed after it.
        for (int i = 0; i < grxml::ChildCount(bands); ++i) {
            TGRXMLProp* entry = grxml::Child(bands, i);
            const QString linkID = grxml::Text(entry, QStringLiteral("LinkBand"));
            if (linkID.isEmpty())
                continue;
            if (TGRBand* band = m_bands->FindByID(grxml::Text(entry, QStringLiteral("Object_ID"))))
                band->SetLinkBand(m_bands->FindByID(linkID));
        }
    }
    // Bands take the grid and colors read above, and a new print area is requested.
    BroadcastGridChange();
    PageBorderRequest();
}

QString TGRMasterBand::SaveToText()
{
    // The kept tree is cleared and reset, the layout is written under its root, and its text is
    // returned.
    m_tree->Clear();
    m_tree->SetActive(true);
    m_tree->Reset();
    SaveToXML(m_tree->GetRoot());
    return m_tree->GetXMLText();
}

void TGRMasterBand::LoadFromText(const QString& text)
{
    // Parsed first: text that is no XML leaves the current layout as it is.
    m_tree->SetActive(false);
    m_tree->SetXMLText(text);
    m_tree->SetActive(true);
    // The old layout goes only after parsing. A text with no Master entry leaves an empty page.
    ClearLayout();
    TGRXMLProp* master = m_tree->FindProp(QStringLiteral("Master"));
    if (master)
        LoadFromXML(master);
}

// ---------------------------------------------------------------- query page

TGRXMLProp* TGRQueryMasterBand::SaveToXML(TGRXMLProp* parent)
{
    TGRXMLProp* element = TGRMasterBand::SaveToXML(parent);
    // The query key is saved only when a query is set.
    if (m_query)
        grxml::Write(element, QStringLiteral("QueryID"), m_query->GetID());
    return element;
}

void TGRQueryMasterBand::LoadFromXML(TGRXMLProp* element)
{
    TGRMasterBand::LoadFromXML(element);
    TGRXMLProp* bands = element->FindProp(QStringLiteral("Bands"));
    if (!bands || !m_query)
        return;
    for (int i = 0; i < grxml::ChildCount(bands); ++i) {
        TGRXMLProp* entry = grxml::Child(bands, i);
        // Only break bands are linked; other kinds and entries with no break ID are skipped.
        auto* band = qobject_cast<TGRBreakBand*>(Bands()->FindByID(grxml::Text(entry, QStringLiteral("Object_ID"))));
        const QString breakID = grxml::Text(entry, QStringLiteral("QueryBreakID"));
        if (!band || breakID.isEmpty())
            continue;
        auto* queryBreak = dynamic_cast<TGRQueryBreak*>(m_query->Breaks()->FindByID(breakID));
        // A break band whose break the query does not have is deleted.
        if (!queryBreak)
            delete band;
        else
            band->SetQueryBreak(queryBreak);
    }
}
