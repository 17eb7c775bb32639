#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// "Seleciona Fornecedores": the suppliers with received incoming notes of the
// company in a period, ticked to narrow a transfer of material.
class TFrmDevolucaoRetornoSelFornecedores final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDevolucaoRetornoSelFornecedores(QWidget* parent = nullptr);
    ~TFrmDevolucaoRetornoSelFornecedores() override;

    // Shows the picker modally and answers the comma list of the ticked
    // suppliers' keys; empty when none was ticked or it was closed without
    // "Finalizar".
    static QString Executa(int empresa, const QDate& inicio, const QDate& fim);

    // Loads the suppliers of the period (the picker's show).
    void Carrega(int empresa, const QDate& inicio, const QDate& fim);
    // Moves to the first supplier whose name or code begins with the text.
    void Localiza(const QString& texto);
    // "Finalizar": the ticked keys joined with commas, then closes.
    void Finaliza();
    QString Resultado() const { return m_resultado; }
    TKxDataSet* Fornecedores() const { return m_fornecedores.get(); }

    TKxDbGrid* dbgFornecedor;
    QLineEdit* EditLocate;
    QComboBox* CbFiltro;
    QPushButton* SpeedButton1;

private:
    std::unique_ptr<TKxDataSet> m_fornecedores;
    TKxDataSource* m_ds;
    QString m_resultado;
};
