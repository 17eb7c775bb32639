#pragma once

#include <QDialog>
#include <QStringList>

class QPushButton;
class TKxDataSet;
class TKxDbGrid;

// Picks the products, among those bound to no automation, that a fiscal
// formula automation takes.
class TFrmAdicProdAutomacaoMacro : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAdicProdAutomacaoMacro(QWidget* parent = nullptr);
    ~TFrmAdicProdAutomacaoMacro() override;

    // The keys of the ticked products, in list order.
    QStringList Selecionados() const;
    // Ticks or unticks every product, keeping the current row.
    void MarcaTodos(bool marca);

    TKxDataSet* qSelProdAutomacao;
    TKxDbGrid* grdProdutos;
    QPushButton* btnAdicionar;
    QPushButton* btnCancelar;
    QPushButton* btnMarcarTodos;
    QPushButton* btnDesmarcarTodos;
};
