#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// The viewer "Log de Dados": the history of one record in a grid.
class TmanLogTable : public QDialog {
    Q_OBJECT
public:
    TmanLogTable(TKxDataSet* dataSet, const QString& panelText, QWidget* parent = nullptr);

    QLabel* Panel() const { return m_panel; }
    TKxDbGrid* Grid() const { return m_grid; }

    // Shows the viewer modally over the data set, with the panel text given
    // (title + " - Chave " + key).
    static void MostraLog(TKxDataSet* dataSet, const QString& panelText);
    // Runs the modal viewer; tests replace it so that nothing waits.
    static std::function<int(TmanLogTable*)>& ModalRunner();

private:
    QLabel* m_panel;
    TKxDbGrid* m_grid;
    TKxDataSource* m_source;
    QPushButton* m_fechar;
};
