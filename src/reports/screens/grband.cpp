/*
 * Implements a design-time report band: a grid panel of one kind that owns its report panels in
 * m_objects. A band can follow another band through m_linkBand. The band it follows keeps its
 * followers in m_linked, keyed by KindOrder, so each order holds at most one band. Changes to
 * links, panels and captions are passed on through BandMessage and PanelMessage to the master
 * band. Restack posts a placement event, and Place computes the line position from the print area
 * or from the followed band's chain, then places the followers. TGRBreakBand adds a query-break ID
 * and drops panels whose column or parameter no longer exists. TGRBandList saves and loads the set
 * of bands.
 */
#include "grband.h"

#include "grmasterband.h"
#include "grpublishedprops.h"
#include "grquery.h"
#include "grquerybreak.h"
#include "grqueryparam.h"
#include "grxmlprop.h"
#include "grxmlutil.h"
#include "kxexception.h"

#include <QCoreApplication>
#include <QPainter>

namespace {

const QString kGrBandInteger = QStringLiteral("Integer");

// Unknown kinds get an empty name, so their caption is empty too.
QString GrBandKindName(quint8 kind)
{
    switch (kind) {
    case TGRBand::bkPageHeader:
        return QStringLiteral("Cabeçalho da página");
    case TGRBand::bkHeader:
        return QStringLiteral("Cabeçalho");
    case TGRBand::bkPageFooter:
        return QStringLiteral("Rodapé da página");
    case TGRBand::bkFooter:
        return QStringLiteral("Rodapé");
    case TGRBand::bkDetail:
        return QStringLiteral("Detalhe");
    case TGRBand::bkSubDetail:
        return QStringLiteral("Sub-detalhe");
    case TGRBand::bkSummary:
        return QStringLiteral("Sumário");
    default:
        return QString();
    }
}

// Index 0 means no action and index 1 means a page skip. AfterPrint and BeforePrint use 1 for the
// second entry.
QStringList GrPrintActions()
{
    return {QStringLiteral("Não fazer nada"), QStringLiteral("Saltar página")};
}

} // namespace

TGRBand::TGRBand(QWidget* parent)
    : TGRCustomBand(parent)
    , m_objects(std::make_unique<TGRReportLabelPanelList>(this))
{
    // A new band starts at 4 lines by 10 columns before it is sized to the grid.
    m_lines = 4;
    m_cols = 10;
    SizeFromGrid();
    m_caption = GetCaption(true);
}

TGRBand::~TGRBand()
{
    if (m_masterBand)
        m_masterBand->BandMessage(grdesign::bcDetached, this);
    // bcAttached is the code that removes a band from its followed band's m_linked (see
    // BandMessage), so the followed band stops listing this one.
    if (m_linkBand) {
        BeginUpdate();
        m_linkBand->BandMessage(grdesign::bcAttached, this);
        EndUpdate();
        m_linkBand = nullptr;
    }
    // Each linked band leaves the list as it goes.
    while (!m_linked.isEmpty()) {
        // Deleting a child runs its destructor, which sends bcAttached back here and removes it.
        // The check below removes the entry only if it is still present, so every pass shortens
        // the map.
        const int order = m_linked.firstKey();
        TGRBand* child = m_linked.first();
        delete child;
        if (m_linked.value(order) == child)
            m_linked.remove(order);
    }
    BeginLoad();
    // Panels are deleted from the last one backwards, and each is removed from the list after its
    // deletion, so the loop ends even if a panel does not detach itself.
    while (m_objects->Count() > 0) {
        TGRCustomReportPanel* panel = m_objects->Item(m_objects->Count() - 1);
        delete panel;
        m_objects->Remove(panel);
    }
    EndLoad();
    m_masterBand = nullptr;
}

// Maps a kind to its slot in m_linked. Kind 4 gives order 2, and kinds above 6 give 0.
int TGRBand::KindOrder(quint8 kind)
{
    static const int kOrders[7] = {0, 1, 6, 5, 2, 3, 4};
    return kind <= 6 ? kOrders[kind] : 0;
}

void TGRBand::SetKind(quint8 kind)
{
    m_kind = kind;
    UpdateCaption();
    ApplyKindColor();
}

void TGRBand::ApplyKindColor()
{
    // Without a master band, or with a kind above 6, the current color is kept.
    if (!m_masterBand || m_kind > 6)
        return;
    switch (m_kind) {
    case bkPageHeader:
    case bkHeader:
        SetColor(m_masterBand->BandHeaderColor());
        break;
    case bkPageFooter:
    case bkFooter:
        SetColor(m_masterBand->BandFooterColor());
        break;
    case bkDetail:
        SetColor(m_masterBand->BandDetailColor());
        break;
    case bkSubDetail:
        SetColor(m_masterBand->BandSubDetailColor());
        break;
    default:
        SetColor(m_masterBand->BandSummaryColor());
        break;
    }
}

QString TGRBand::GetCaption(bool withLink) const
{
    QString caption = GrBandKindName(m_kind);
    // Only header, footer, sub-detail and summary bands show a link. The linked caption is asked
    // for without its own link, so one hop is shown. A sub-detail following a sub-detail that
    // follows a detail reads "Sub-detalhe 2 --> Sub-detalhe 1".
    if (m_linkBand && (m_kind == bkHeader || m_kind == bkFooter || m_kind == bkSubDetail || m_kind == bkSummary)) {
        if (m_kind == bkSubDetail)
            caption += QStringLiteral(" ") + QString::number(SubDetailLevel());
        if (withLink)
            caption += QStringLiteral(" --> ") + m_linkBand->GetCaption(false);
    }
    return caption;
}

int TGRBand::SubDetailLevel() const
{
    if (m_kind != bkSubDetail)
        return 0;
    // Counts the chain of sub-detail links. The first band of another kind returns 0, and a
    // sub-detail with no link is level 1.
    return m_linkBand ? m_linkBand->SubDetailLevel() + 1 : 1;
}

void TGRBand::UpdateCaption()
{
    const QString caption = GetCaption(true);
    // The band is repainted and the master is told only when the caption text actually changes.
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
    if (m_masterBand)
        m_masterBand->BandMessage(grdesign::bcCaptionChanged, this);
}

void TGRBand::SetLinkBand(TGRBand* value)
{
    if (m_linkBand == value)
        return;
    // A band never follows itself, however far down the chain.
    for (TGRBand* band = value; band; band = band->m_linkBand) {
        if (band == this)
            return;
    }
    // The old band gets bcAttached, which removes this band from its m_linked. The new band gets
    // bcResized, which adds this band under its order and restacks it.
    if (m_linkBand)
        m_linkBand->BandMessage(grdesign::bcAttached, this);
    m_linkBand = value;
    if (m_linkBand)
        m_linkBand->BandMessage(grdesign::bcResized, this);
    // The caption depends on the link, so it is rebuilt after every change of link.
    UpdateCaption();
}

TGRBand* TGRBand::AddLinkedBand(const QMetaObject* bandClass, quint8 kind)
{
    // Without a master band no band can be created, and null is returned.
    if (!m_masterBand)
        return nullptr;
    TGRBand* band = m_masterBand->AddBand(bandClass, kind);
    band->SetLinkBand(this);
    return band;
}

TGRBand* TGRBand::GetLinkedBand(int index) const
{
    // The index counts positions in key order, not order values. With bands at orders 2 and 5,
    // index 1 returns the band at order 5.
    return index >= 0 && index < m_linked.size() ? m_linked.values().at(index) : nullptr;
}

int TGRBand::LastLine(const TGRBand* band, bool withChildren)
{
    int last = band->LinePos() + band->Lines() - 1;
    if (withChildren) {
        for (const TGRBand* child : band->m_linked) {
            if (!child->m_settled)
                break;
            last = LastLine(child, true);
        }
    }
    return last;
}

TGRCustomReportPanel* TGRBand::CreatePanel(TGRBand* band, const QMetaObject* panelClass, int column, int line)
{
    // The panel is created with the band as parent. An object that is not a report panel is
    // deleted and an EKxError is raised. A column or line of -1 keeps the cell the panel already
    // has.
    QObject* created = panelClass->newInstance(Q_ARG(QWidget*, band));
    auto* panel = qobject_cast<TGRCustomReportPanel*>(created);
    if (!panel) {
        delete created;
        throw EKxError(QStringLiteral("Classe não reconhecida: ") + QString::fromLatin1(panelClass->className()));
    }
    panel->SetBand(band);
    const QPoint cell = band->GetCellPos(panel);
    band->SetCellPos(panel, column == -1 ? cell.x() : column, line == -1 ? cell.y() : line);
    panel->show();
    return panel;
}

TGRCustomReportPanel* TGRBand::CreateDroppedPanel(TGRBand* band, const QMetaObject* panelClass)
{
    // The drop point in the band's drag-drop info is turned into the cell where the panel goes.
    const QPoint cell = band->CellAt(band->DragDropInfo().X, band->DragDropInfo().Y);
    return CreatePanel(band, panelClass, cell.x(), cell.y());
}

void TGRBand::NotifyPanelChange(TGRBand* band, TGRCustomReportPanel* panel, int code)
{
    band->PanelMessage(code, panel);
}

void TGRBand::SelectPanel(TGRBand* band, TGRCustomReportPanel* panel)
{
    if (band->m_masterBand)
        band->m_masterBand->SetActivePanel(panel);
}

void TGRBand::SyncWithMaster()
{
    TGRCustomBand::SyncWithMaster();
    ApplyKindColor();
}

void TGRBand::PanelMessage(int code, TGRCustomReportPanel* panel)
{
    switch (code) {
    // While loading, panels keep their stored position and size. Outside loading, a moved or
    // resized panel is snapped to the grid and fitted into the band.
    case grdesign::pcResized:
        if (!IsLoading() && panel) {
            SnapPanelSize(panel);
            FitPanel(panel);
            panel->update();
        }
        break;
    case grdesign::pcMoved:
        if (!IsLoading() && panel) {
            SnapPanelPosition(panel);
            FitPanel(panel);
            panel->update();
        }
        break;
    case grdesign::pcAttached:
        // A panel attached outside loading is placed at cell (1,1) with size 10 by 1. It is added
        // to the list only once, and the first panel causes a repaint that removes the hatched
        // fill of the empty band.
        if (!IsLoading() && panel) {
            BeginUpdate();
            SetCellPos(panel, 1, 1);
            SetCellSize(panel, 10, 1);
            EndUpdate();
        }
        if (panel && m_objects->IndexOf(panel) < 0) {
            m_objects->Add(panel);
            if (m_objects->Count() == 1)
                update();
        }
        break;
    case grdesign::pcDetached:
        m_objects->Remove(panel);
        break;
    default:
        break;
    }
    // Every panel message is passed on to the master band, including the ones not handled above.
    if (m_masterBand)
        m_masterBand->PanelMessage(code, panel);
}

void TGRBand::BandMessage(int code, TGRCustomBand* sender)
{
    auto* band = qobject_cast<TGRBand*>(sender);
    // Senders that are not TGRBand are ignored.
    if (!band)
        return;
    const int order = KindOrder(band->Kind());
    if (code == grdesign::bcResized) {
        // A follower is added only if its order slot is free, but it is restacked either way.
        if (!m_linked.contains(order))
            m_linked.insert(order, band);
        band->Restack(false);
    } else if (code == grdesign::bcAttached) {
        // Only the band held under its order leaves; another of the same
        // order was never entered.
        if (m_linked.value(order) == band)
            m_linked.remove(order);
    } else {
        // Other codes return here without asking the master to lay the bands out again.
        return;
    }
    // The master lays the bands out again unless this band is inside BeginUpdate/EndUpdate.
    if (m_masterBand && !IsUpdating())
        m_masterBand->Relayout(false);
}

void TGRBand::Restack(bool force)
{
    // A band that is already unsettled is not posted again unless force is set. m_placementPosted
    // allows only one pending placement event until it is handled.
    if (!m_settled && !force)
        return;
    m_settled = false;
    if (!m_placementPosted) {
        m_placementPosted = true;
        QCoreApplication::postEvent(this, new QEvent(grdesign::kPlacement));
    }
}

void TGRBand::Place()
{
    if (m_settled)
        return;
    if (m_kind == bkPageHeader) {
        if (m_masterBand)
            SetLinePos(m_masterBand->PrintArea().GetValue(TGRPrintArea::paTop));
    } else if (m_kind == bkPageFooter && m_masterBand) {
        SetLinePos(m_masterBand->PrintArea().GetValue(TGRPrintArea::paBottom) - m_lines + 2);
    } else if (m_linkBand) {
        if (!m_linkBand->m_settled) {
            // The link band places itself and then its linked bands, this one among them.
            m_linkBand->Place();
            // Placing the followed band may already have placed this one, and then there is
            // nothing left to do.
            if (m_settled)
                return;
        }
        SetLinePos(LastLine(m_linkBand, true) + 1);
    }
    m_settled = true;
    // Followers are placed from a copy of the list, in order of their order key.
    const QList<TGRBand*> linked = m_linked.values();
    for (TGRBand* child : linked)
        child->Place();
}

bool TGRBand::event(QEvent* event)
{
    if (event->type() == grdesign::kPlacement) {
        // The flag is cleared before Place, so a Restack called during placement can post a new
        // event.
        m_placementPosted = false;
        Place();
        return true;
    }
    return TGRCustomBand::event(event);
}

TGRXMLProp* TGRBand::SaveToXML(TGRXMLProp* parent)
{
    TGRXMLProp* element = TGRCustomBand::SaveToXML(parent);
    grxml::Write(element, QStringLiteral("BandType"), QString::number(m_kind), kGrBandInteger);
    grxml::Write(element, QStringLiteral("PrintOption"), QString::number(PrintOption), kGrBandInteger);
    // LinkBand is written only when the band follows another band, using that band's object ID.
    if (m_linkBand)
        grxml::Write(element, QStringLiteral("LinkBand"), m_linkBand->GetObjectID());
    grxml::Write(element, QStringLiteral("AfterPrintBand"), QString::number(AfterPrint), kGrBandInteger);
    grxml::Write(element, QStringLiteral("BeforePrintBand"), QString::number(BeforePrint), kGrBandInteger);
    grxml::Write(element, QStringLiteral("PrintIF"), PrintIf);
    m_objects->SaveToXML(element);
    return element;
}

void TGRBand::LoadFromXML(TGRXMLProp* element)
{
    TGRCustomBand::LoadFromXML(element);
    // SetKind also refreshes the caption and the color for the loaded kind.
    SetKind(quint8(grxml::Integer(element, QStringLiteral("BandType"))));
    AfterPrint = quint8(grxml::Integer(element, QStringLiteral("AfterPrintBand")));
    BeforePrint = quint8(grxml::Integer(element, QStringLiteral("BeforePrintBand")));
    PrintOption = quint8(grxml::Integer(element, QStringLiteral("PrintOption")));
    PrintIf = grxml::Text(element, QStringLiteral("PrintIf"));
    if (TGRXMLProp* controls = element->FindProp(QStringLiteral("Controls"))) {
        // EndLoad also runs on failure, so the band never stays in loading state after an
        // exception.
        BeginLoad();
        try {
            m_objects->LoadFromXML(controls);
        } catch (...) {
            EndLoad();
            throw;
        }
        EndLoad();
    }
}

TGRPublishedProps* TGRBand::GetPublishedProps()
{
    TGRPublishedProps* list = TGRSizeablePanel::GetPublishedProps();
    const QStringList actions = GrPrintActions();
    list->AddProp(QStringLiteral("Após Imprimir"), actions.at(AfterPrint == 1 ? 1 : 0), actions);
    list->AddProp(QStringLiteral("Antes de Imprimir"), actions.at(BeforePrint == 1 ? 1 : 0), actions);
    list->AddProp(QStringLiteral("Imprimir Se"), PrintIf);
    // The page-end choice applies only to summary and footer bands (PrintOption 2), and the
    // page-start choice only to header bands (PrintOption 1).
    if (m_kind == bkSummary || m_kind == bkFooter)
        list->AddProp(QStringLiteral("Imp fim pág"), TGRPublishedProps::YesNo(PrintOption == 2),
                      TGRPublishedProps::YesNoChoices());
    if (m_kind == bkHeader)
        list->AddProp(QStringLiteral("Imp inic pág"), TGRPublishedProps::YesNo(PrintOption == 1),
                      TGRPublishedProps::YesNoChoices());
    return list;
}

void TGRBand::SetPublishedProps(TGRPublishedProps* list)
{
    const QString skip = QStringLiteral("Saltar página");
    AfterPrint = list->ValueOf(QStringLiteral("Após Imprimir")) == skip ? 1 : 0;
    BeforePrint = list->ValueOf(QStringLiteral("Antes de Imprimir")) == skip ? 1 : 0;
    PrintIf = list->ValueOf(QStringLiteral("Imprimir Se"));
    // PrintOption is reset first. If both choices were present and set, page start wins because it
    // is checked last.
    PrintOption = 0;
    if (list->FindProp(QStringLiteral("Imp fim pág")) &&
        TGRPublishedProps::IsYes(list->ValueOf(QStringLiteral("Imp fim pág"))))
        PrintOption = 2;
    if (list->FindProp(QStringLiteral("Imp inic pág")) &&
        TGRPublishedProps::IsYes(list->ValueOf(QStringLiteral("Imp inic pág"))))
        PrintOption = 1;
    TGRSizeablePanel::SetPublishedProps(list);
}

void TGRBand::PaintBorders(QPainter& painter)
{
    const TGRBorders& b = Borders();
    if (!b.Any())
        return;
    // The border runs from half a cell inside the top left to half a cell, less 2 pixels, past the
    // origin of cell (m_cols, m_lines-1). The pen width is at least 1.
    const int pc = m_pixelsPerCol;
    const int pl = m_pixelsPerLine;
    const QPoint end = CellOrigin(m_cols, m_lines - 1) + QPoint(pc / 2 - 2, pl / 2 - 2);
    const QRect r(QPoint(pc / 2, pl / 2), end);
    painter.setPen(QPen(grdesign::ToQColor(b.Color), qMax(1, b.Width), Qt::SolidLine));
    if (b.Top())
        painter.drawLine(r.left(), r.top(), r.right(), r.top());
    if (b.Left())
        painter.drawLine(r.left(), r.top(), r.left(), r.bottom());
    if (b.Right())
        painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
    if (b.Bottom())
        painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
}

void TGRBand::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintFace(painter);
    PaintBorders(painter);
    PaintDots(painter);
    const QColor dots = grdesign::ToQColor(m_dotColor);
    painter.setPen(QPen(dots, 1, Qt::DotLine));
    // A band with no panels is filled with a hatch pattern inside its dotted frame.
    if (m_objects->Count() == 0)
        painter.setBrush(QBrush(grdesign::ToQColor(m_dotColor + 255), Qt::FDiagPattern));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setBrush(Qt::NoBrush);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    painter.setFont(font);
    painter.setPen(dots);
    // The caption sits at the bottom left. It moves right by one column when there is a left
    // border and up by half a line when there is a bottom border.
    const int x = 2 + (Borders().Left() ? m_pixelsPerCol : 0);
    const int y = height() - 14 - (Borders().Bottom() ? m_pixelsPerLine / 2 : 0);
    painter.drawText(QRect(x, y, width() - x, 14), Qt::AlignLeft | Qt::AlignTop, m_caption);
}

void TGRBand::DragOver(QObject* source, int x, int y, int state, bool& accept)
{
    TGRSizeablePanel::DragOver(source, x, y, state, accept);
    // Without a master band a drop is always refused. Otherwise the master decides through
    // DragDropInfo().Accept after bcDragOver.
    if (!m_masterBand) {
        accept = false;
        return;
    }
    m_masterBand->BandMessage(grdesign::bcDragOver, this);
    accept = DragDropInfo().Accept;
}

void TGRBand::DragDrop(QObject* source, int x, int y)
{
    TGRSizeablePanel::DragDrop(source, x, y);
    if (m_masterBand)
        m_masterBand->BandMessage(grdesign::bcDropped, this);
}

// ---------------------------------------------------------------- break bands

TGRBreakBand::TGRBreakBand(QWidget* parent)
    : TGRBand(parent)
{
}

void TGRBreakBand::SetQueryBreak(TGRQueryBreak* value)
{
    m_queryBreak = value;
    // The ID is kept separately, so QueryBreakID still answers after the pointer is cleared.
    m_queryBreakID = value ? value->GetID() : QString();
}

QString TGRBreakBand::QueryBreakID() const
{
    // A live query break's ID is preferred over the stored one.
    return m_queryBreak ? m_queryBreak->GetID() : m_queryBreakID;
}

TGRXMLProp* TGRBreakBand::SaveToXML(TGRXMLProp* parent)
{
    TGRXMLProp* element = TGRBand::SaveToXML(parent);
    if (!QueryBreakID().isEmpty())
        grxml::Write(element, QStringLiteral("QueryBreakID"), QueryBreakID());
    return element;
}

void TGRBreakBand::LoadFromXML(TGRXMLProp* element)
{
    TGRBand::LoadFromXML(element);
    // The pointer is cleared, and only the ID read from XML remains after loading.
    m_queryBreak = nullptr;
    m_queryBreakID = grxml::Text(element, QStringLiteral("QueryBreakID"));
    auto* master = qobject_cast<TGRQueryMasterBand*>(m_masterBand);
    TGRQuery* query = master ? master->Query() : nullptr;
    if (!query)
        return;
    // Objects whose column or parameter the query no longer holds go.
    for (int i = Objects()->Count() - 1; i >= 0; --i) {
        TGRCustomReportPanel* panel = Objects()->Item(i);
        if (auto* column = qobject_cast<TGRQueryColumnPanel*>(panel)) {
            auto* found = dynamic_cast<TGRQueryColumn*>(query->Columns()->FindByID(column->ColumnID));
            if (column->ColumnID.trimmed().isEmpty() || !found)
                delete column;
            else
                column->SetColumn(found);
        } else if (auto* param = qobject_cast<TGRReportParamPanel*>(panel)) {
            auto* found = dynamic_cast<TGRQueryParam*>(query->Params()->FindByID(param->ParamID));
            if (param->ParamID.trimmed().isEmpty() || !found)
                delete param;
            else
                param->SetParam(found);
        }
    }
}

// ---------------------------------------------------------------- list

void TGRBandList::SaveToXML(TGRXMLProp* parent)
{
    // The "Bands" element is found or created under the parent, and each band writes itself into
    // it.
    TGRXMLProp* bands = grxml::Force(parent, QStringLiteral("Bands"));
    for (int i = 0; i < Count(); ++i)
        Item(i)->SaveToXML(bands);
}

void TGRBandList::LoadFromXML(TGRXMLProp* bands)
{
    // An element of another class takes the class of the one before it; the
    // first one then is a plain band.
    const QMetaObject* previous = &TGRBand::staticMetaObject;
    for (int i = 0; i < grxml::ChildCount(bands); ++i) {
        TGRXMLProp* element = grxml::Child(bands, i);
        const QString name = grxml::Text(element, QStringLiteral("ClassName")).trimmed();
        // An unknown class name reuses the previous element's class. "TGRBreakBand" followed by
        // "X" gives two break bands.
        const QMetaObject* bandClass = previous;
        if (name.compare(QLatin1String("TGRBand"), Qt::CaseInsensitive) == 0)
            bandClass = &TGRBand::staticMetaObject;
        else if (name.compare(QLatin1String("TGRBreakBand"), Qt::CaseInsensitive) == 0)
            bandClass = &TGRBreakBand::staticMetaObject;
        previous = bandClass;
        TGRBand* band = m_master->CreateBand(bandClass);
        band->LoadFromXML(element);
        // A repeated ID would merge two bands into one element when saved.
        for (int j = 0; j < Count(); ++j) {
            if (Item(j) != band && Item(j)->GetObjectID() == band->GetObjectID()) {
                band->SetID(TGRObject::NewID());
                break;
            }
        }
    }
}

int TGRBandList::IndexOfID(const QString& id) const
{
    // The search runs from the end, so the last band with a duplicate ID is the one found.
    for (int i = Count() - 1; i >= 0; --i) {
        if (Item(i)->GetObjectID() == id)
            return i;
    }
    return -1;
}

TGRBand* TGRBandList::FindByID(const QString& id) const
{
    const int index = IndexOfID(id);
    return index < 0 ? nullptr : Item(index);
}
