#pragma once

#include <QList>
#include <QPointer>

class QWidget;
class TGRParamPanel;

// The parameter panels of a form and the sizes the form takes from them.
class TGRParamPanelList final {
public:
    explicit TGRParamPanelList(QWidget* form = nullptr) : m_form(form) {}
    ~TGRParamPanelList();
    TGRParamPanelList(const TGRParamPanelList&) = delete;
    TGRParamPanelList& operator=(const TGRParamPanelList&) = delete;

    QWidget* Form() const { return m_form; }
    // Where the panels are put: the form, or a part of it.
    void SetForm(QWidget* form) { m_form = form; }

    // A panel on the form, kept once.
    TGRParamPanel* NewPanel();
    // Frees every panel.
    void Clear();
    int Count() const { return m_panels.size(); }
    TGRParamPanel* Item(int index) const;
    int MaxEditWidth() const;
    int MaxLabelWidth() const;
    int TotalHeight() const;

private:
    QPointer<QWidget> m_form;
    QList<QPointer<TGRParamPanel>> m_panels;
};
