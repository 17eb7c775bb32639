#pragma once

#include "grfrmpadraowizard.h"

#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TKxDataSet;
class TRelatorio;

// "Relatório de Faturamento": the billing summary of the contract items of one
// client, or of many, for an emission period and optionally a due-date
// period: printed, previewed or written as one PDF per client, e-mailed as a
// PDF, or exported to a spreadsheet.
class TFrmRelatorioFaturamentoContrato final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmRelatorioFaturamentoContrato(QWidget* parent = nullptr);
    ~TFrmRelatorioFaturamentoContrato() override;

    QWidget* tsRelatorio;
    QDateEdit* edtDataInicial;
    QDateEdit* edtDataFinal;
    QComboBox* cbCliente;
    QCheckBox* chkTodos;
    QLineEdit* edtLetraInicial;
    QCheckBox* chkVencimento;
    QDateEdit* edtVencimentoInicial;
    QDateEdit* edtVencimentoFinal;
    QPushButton* btnImprimir;
    QPushButton* btnVisualizar;
    QPushButton* btnEmail;
    QPushButton* btnExcel;
    QGroupBox* grpLog;
    QPlainTextEdit* memLog;

    // Asks the folder of the PDFs ("" when the user gives up), opens it, and
    // shows a report: tests answer them themselves.
    std::function<QString()> PedePasta;
    std::function<void(const QString& pasta)> AbrePasta;
    std::function<void(const TRelatorio& relatorio)> Mostra;
    // The spreadsheet of a client's rows.
    std::function<void(TKxDataSet* dados)> Exporta;

    void Imprime();
    void Visualiza();
    void EnviaEmail();
    void ExportaExcel();

    const QStringList& Log() const { return m_log; }

    static const QString MsgPasta;
    static const QString MsgConcluido;

protected:
    void FormCreate() override;

private:
    struct TCliente {
        qint64 chave = 0;
        QString nome;
    };
    // The chosen client, or the list (all clients or the configured ones)
    // filtered by the initial letter.
    QVector<TCliente> Clientes(bool configurados);
    // The client's rows; null when it has none in the period.
    std::unique_ptr<TKxDataSet> Dados(qint64 cliente);
    std::unique_ptr<TRelatorio> Relatorio(TKxDataSet* dados, const TCliente& cliente);

    QStringList m_log;
    std::unique_ptr<TKxDataSet> m_dados;
};
