#pragma once

#include <QDialog>

#include <functional>

class QPushButton;
class QTableView;
class TKxDataSet;
class TKxDataSetModel;
class TFrmFormlaLibCtbe;

// The library of release formulas shared by every mesh: add, edit, delete.
class TfrmFormulaLibCtbeList : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFormulaLibCtbeList(QWidget* parent = nullptr);
    ~TfrmFormulaLibCtbeList() override;

    TKxDataSet* qFormula;
    QTableView* Grid;
    QPushButton* btnAdicionar;
    QPushButton* btnEditar;
    QPushButton* btnExcluir;
    QPushButton* btnFechar;

    // Runs the formula dialog modally; tests replace it.
    std::function<bool(TFrmFormlaLibCtbe*)> ExecutaDialogo;

    void AbreFormulas();
    void AtualizaBotoes();
    // "ADICIONAR", "EDITAR" or "EXCLUIR".
    void Executa(const QString& acao);

protected:
    void showEvent(QShowEvent* evento) override;

private:
    TKxDataSetModel* m_modelo;
};
