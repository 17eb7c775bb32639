/*
 * Builds the "Parâmetros" dialog, which lists one panel per report parameter in a vertically
 * scrolled box, and the processor-facing dialog that drives it. SetMetaData, SetParams and
 * SetParamValues must come before BuildPanels, which reads them. BuildPanels makes the panels,
 * fills each from a preset or from its stored values, and then sizes the labels, the panels and
 * the form. StackPanels places the panels top to bottom and runs again whenever the box's width
 * changes. Execute fills the form from the processor and then either shows it modally or only
 * applies its values.
 */
#include "frmparamlist.h"

#include "formlauncher.h"
#include "grfrmparamopc.h"
#include "grparampanel.h"
#include "grparamrules.h"
#include "grquery.h"
#include "grqueryparam.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The widths and heights of the form, as its panels ask for them.
constexpr int kMaxClientWidth = 790;
// Client width is the widest label plus the widest edit plus 60, clamped to this range: 120+200+60
// gives 380, 500+400+60 gives 790, and 100+100+60 gives 300.
constexpr int kMinClientWidth = 300;
// Caps the panel area's share of the form height; taller panel stacks scroll instead.
constexpr int kMaxPanelsHeight = 590;

// The scrolled box of the panels: a new width lays them out again.
class TParamBox final : public QWidget {
public:
    explicit TParamBox(std::function<void()> onResize, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_onResize(std::move(onResize))
    {
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Height-only changes, such as the box growing to the minimum height StackPanels sets, do
        // not restack.
        if (event->oldSize().width() != event->size().width())
            m_onResize();
    }

private:
    std::function<void()> m_onResize;
};

} // namespace

TFrmParamList::TFrmParamList(QWidget* parent)
    : TGRFrmPadrao(parent)
{
    setObjectName(QStringLiteral("TFrmParamList"));
    setWindowTitle(QStringLiteral("Parâmetros"));
    // The panels decide the size, past the base form's limits.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    sbPanels = new QScrollArea(ClientArea());
    sbPanels->setObjectName(QStringLiteral("sbPanels"));
    sbPanels->setFrameShape(QFrame::NoFrame);
    // A resizable widget follows the viewport's width, so resizing the form reaches TParamBox and
    // restacks the panels.
    sbPanels->setWidgetResizable(true);
    sbPanels->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_box = new TParamBox([this] { StackPanels(); });
    sbPanels->setWidget(m_box);
    layout->addWidget(sbPanels);
    m_panels.SetForm(m_box);

    btnOpcoes = new QPushButton(QStringLiteral("Opções..."), pnlTop);
    btnOpcoes->setObjectName(QStringLiteral("btnOpcoes"));
    btnOk = new QPushButton(QStringLiteral("&OK"), pnlTop);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), pnlTop);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    auto* bar = static_cast<QHBoxLayout*>(pnlTop->layout());
    bar->insertWidget(0, btnOpcoes);
    bar->addWidget(btnOk);
    bar->addWidget(btnCancelar);

    connect(btnOpcoes, &QPushButton::clicked, this, &TFrmParamList::OpcoesClick);
    connect(btnOk, &QPushButton::clicked, this, &TFrmParamList::OkClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmParamList::~TFrmParamList()
{
    m_panels.Clear();
}

void TFrmParamList::BuildPanels()
{
    // Clearing first keeps a second call from duplicating panels; with no parameter list the form
    // stays empty.
    m_panels.Clear();
    if (!m_params)
        return;
    for (int i = 0; i < m_params->Count(); ++i) {
        TGRQueryParam* param = m_params->Item(i);
        TGRParamPanel* panel = m_panels.NewPanel();
        panel->SetParam(param);
        QString preset;
        if (GRParamPresetValue(m_paramValues, param->Column, preset)) {
            // A list shows values, not a text: the preset becomes its value,
            // as it does when the processor applies presets without the form.
            if (param->ParamType == 2) {
                GRParamApplyPreset(param, preset);
                panel->ShowValues();
            } else {
                panel->SetParamValue(preset);
            }
        } else {
            panel->ShowValues();
        }
        panel->SetMetaData(m_metaData);
        panel->show();
    }
    const int widestLabel = m_panels.MaxLabelWidth();
    // Every panel gets the same width, so all edits start at one column.
    const int clientWidth = qMax(qMin(widestLabel + m_panels.MaxEditWidth() + 60, kMaxClientWidth), kMinClientWidth);
    for (int i = 0; i < m_panels.Count(); ++i) {
        TGRParamPanel* panel = m_panels.Item(i);
        panel->resize(clientWidth, panel->height());
        // The 10 extra pixels leave a gap between the widest label and its edit.
        panel->SetLabelWidth(widestLabel + 10);
    }
    // The box takes the new width before stacking, so StackPanels resizes and arranges any panel
    // that differs from it.
    m_box->resize(clientWidth, m_box->height());
    StackPanels();
    const int bottom = pnlTop->height() + Bevel3->sizeHint().height();
    // Example: panels totalling 800 high give a form 590 plus the button bar and bevel, and the
    // rest scrolls.
    resize(clientWidth, qMin(m_panels.TotalHeight(), kMaxPanelsHeight) + bottom);
}

void TFrmParamList::StackPanels()
{
    int top = 0;
    const int width = m_box->width();
    for (int i = 0; i < m_panels.Count(); ++i) {
        TGRParamPanel* panel = m_panels.Item(i);
        if (!panel)
            continue;
        // A panel is arranged again only when its width really changes.
        if (panel->width() != width) {
            panel->resize(width, panel->height());
            panel->Arrange();
        }
        panel->move(0, top);
        top += panel->height();
    }
    // The minimum height is what makes the scroll area scroll once the panels are taller than the
    // viewport.
    m_box->setMinimumHeight(top);
}

void TFrmParamList::ApplyValues()
{
    for (int i = 0; i < m_panels.Count(); ++i) {
        if (TGRParamPanel* panel = m_panels.Item(i))
            panel->ApplyValues();
    }
}

void TFrmParamList::OkClick()
{
    ApplyValues();
    accept();
}

void TFrmParamList::OpcoesClick()
{
    TGRFrmParamOpc options(this);
    options.SetPrintMode(m_printMode);
    options.SetFileName(m_fileName);
    // On cancel the form keeps its earlier print mode and file name.
    if (KxExecModal(&options) != QDialog::Accepted)
        return;
    m_printMode = options.PrintMode();
    m_fileName = options.FileName();
}

void TFrmParamList::showEvent(QShowEvent* event)
{
    TGRFrmPadrao::showEvent(event);
    if (QScreen* where = screen())
        move(where->availableGeometry().center() - rect().center());
}

bool TGRParamDialog::Execute(TGRProcessor& processor, bool showForm, TGRReportPrintMode& printMode, QString& fileName)
{
    TFrmParamList form(KxMainWindow());
    form.SetMetaData(processor.MetaData());
    form.SetParams(processor.Query()->Params());
    form.SetParamValues(processor.ParamValues());
    form.BuildPanels();
    // An unnamed query leaves the title as "Parâmetros".
    if (!processor.Query()->Name.isEmpty())
        form.setWindowTitle(processor.Query()->Name);
    form.SetPrintMode(printMode);
    form.SetFileName(fileName);
    // Without the form the panels still write their values, presets included, exactly as OK would.
    // Cancel returns false and leaves printMode and fileName unchanged.
    if (showForm) {
        if (KxExecModal(&form) != QDialog::Accepted)
            return false;
    } else {
        form.ApplyValues();
    }
    printMode = form.PrintMode();
    fileName = form.FileName();
    return true;
}
