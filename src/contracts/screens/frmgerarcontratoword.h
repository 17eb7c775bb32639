#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;
class QToolButton;
class TContrato;
class TKxDataSet;

// "Geração de contrato no Word": the contract document made from a template
// (.docx or .odt) whose merge fields are replaced by the contract's data.
class TfrmGerarContratoWord final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGerarContratoWord(QWidget* parent = nullptr);
    ~TfrmGerarContratoWord() override;

    // Shows the dialog modally for a service contract (mode 0).
    static void Executa(TContrato* contrato, int modo);
    // The same for a contract held in data sets (the equipment contracts, mode 1).
    static void ExecutaServico(TKxDataSet* contrato, TKxDataSet* itens, int modo);

    // The file choosers' answers; tests put their own.
    static std::function<QString(QWidget* parent, bool destino)> EscolheArquivo;

    void btnExecutarClick();

    QLineEdit* edtModelo;
    QToolButton* btnModelo;
    QLineEdit* edtDestino;
    QToolButton* btnDestino;
    QPushButton* btnExecutar;
    QPushButton* btnFechar;

    TContrato* Contrato = nullptr;
    TKxDataSet* DataSetContrato = nullptr;
    TKxDataSet* DataSetItens = nullptr;
    int Modo = 0;
};
