/*
 * Keeps the parameter panels created on a form and sums their sizes for the form's layout.
 * NewPanel parents each panel to the current form and holds it through a QPointer, so a panel
 * deleted elsewhere reads as null and is skipped by every size query. Clear and the destructor
 * delete the panels that remain.
 */
#include "grparampanellist.h"

#include "grparampanel.h"

TGRParamPanelList::~TGRParamPanelList()
{
    Clear();
}

TGRParamPanel* TGRParamPanelList::NewPanel()
{
    auto* panel = new TGRParamPanel(m_form);
    if (!m_panels.contains(panel))
        m_panels.append(panel);
    return panel;
}

void TGRParamPanelList::Clear()
{
    // The list is copied and emptied first, so it is already empty while the panels are deleted.
    const auto panels = m_panels;
    m_panels.clear();
    for (const QPointer<TGRParamPanel>& panel : panels)
        delete panel.data();
}

TGRParamPanel* TGRParamPanelList::Item(int index) const
{
    // Returns null for an index out of range or for a panel already deleted.
    return index >= 0 && index < m_panels.size() ? m_panels.at(index).data() : nullptr;
}

int TGRParamPanelList::MaxEditWidth() const
{
    int width = 0;
    for (const QPointer<TGRParamPanel>& panel : m_panels) {
        if (panel)
            width = qMax(width, panel->WantedEditWidth());
    }
    return width;
}

int TGRParamPanelList::MaxLabelWidth() const
{
    int width = 0;
    for (const QPointer<TGRParamPanel>& panel : m_panels) {
        if (panel)
            width = qMax(width, panel->LabelTextWidth());
    }
    return width;
}

int TGRParamPanelList::TotalHeight() const
{
    int height = 0;
    for (const QPointer<TGRParamPanel>& panel : m_panels) {
        if (panel)
            height += panel->height();
    }
    return height;
}
