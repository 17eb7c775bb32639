#pragma once

#include "selectionmanager.h"

#include <QWidget>

#include <functional>
#include <memory>

class TLayoutArea;
class TLayoutCanvasDecorator;
class TXMLLayout;

// The panel a print layout is drawn and clicked on, one cell 10 by 16 pixels
// plus its grid lines. It owns the layout it shows (an editable copy), the
// selection and the painter. Objects are selected by clicking; positions and
// sizes change through the editor's property sheet.
class TLayoutDock : public QWidget {
    Q_OBJECT
public:
    explicit TLayoutDock(QWidget* parent = nullptr);
    ~TLayoutDock() override;

    TXMLLayout* Layout() const { return m_layout.get(); }
    TLayoutCanvasDecorator* Painter() const { return m_painter.get(); }
    TSelectionManager* Selection() const { return m_selection.get(); }

    QString GetXML() const;
    // Replaces the whole layout by the text's and fits the dock to it.
    void LoadXML(const QString& text);
    void FitToLayout();
    // The object under a pixel of the dock, as a click finds it.
    TLayoutArea* ObjectAt(const QPoint& pixel) const;

    TSelectionManager::TChangeEvent OnSelectionChange;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void SelectionChanged(TLayoutArea* area, int kind);

    std::unique_ptr<TSelectionManager> m_selection;
    std::unique_ptr<TXMLLayout> m_layout;
    std::unique_ptr<TLayoutCanvasDecorator> m_painter;
};
