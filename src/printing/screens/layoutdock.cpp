#include "layoutdock.h"

#include "kxdataset.h"
#include "layoutdecorator.h"
#include "xmllayout.h"

#include <QMouseEvent>
#include <QPainter>

TLayoutDock::TLayoutDock(QWidget* parent)
    : QWidget(parent)
    , m_selection(std::make_unique<TSelectionManager>())
    , m_layout(std::make_unique<TXMLLayout>())
{
    setObjectName(QStringLiteral("LayoutDock"));
    m_selection->OnChange = [this](TLayoutArea* area, int kind) { SelectionChanged(area, kind); };
    m_painter = std::make_unique<TLayoutCanvasDecorator>(m_layout.get(), this);
}

TLayoutDock::~TLayoutDock()
{
    m_selection->OnChange = nullptr;
    m_painter.reset();
}

QString TLayoutDock::GetXML() const
{
    return m_layout->SaveToXML();
}

void TLayoutDock::LoadXML(const QString& text)
{
    m_selection->ClearSelection();
    m_layout->LoadFromXML(text);
    FitToLayout();
    update();
}

void TLayoutDock::FitToLayout()
{
    m_painter->FitControl();
}

TLayoutArea* TLayoutDock::ObjectAt(const QPoint& pixel) const
{
    const TKxRect cells = m_painter->Grid().PixelsToCells({pixel.x(), pixel.y(), pixel.x() + 1, pixel.y() + 1});
    return m_painter->HitTest(QPoint(cells.Left, cells.Top));
}

void TLayoutDock::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    TKxTracer* tracer = GetTracer();
    if (tracer->Active)
        tracer->Add(static_cast<const QObject*>(nullptr), QStringLiteral("Painting..."));
    QPainter painter(this);
    m_painter->PaintAll(painter);
}

void TLayoutDock::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    TLayoutArea* object = ObjectAt(event->position().toPoint());
    if (!object || m_selection->IsSelected(object))
        return;
    m_selection->Select(object);
}

void TLayoutDock::SelectionChanged(TLayoutArea* area, int kind)
{
    update();
    if (OnSelectionChange)
        OnSelectionChange(area, kind);
}
