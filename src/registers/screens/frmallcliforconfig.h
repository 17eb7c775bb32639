#pragma once

#include "formpadraogeral.h"

class QCloseEvent;
class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxLocateCode;
class TLabelDbCheckBox;

// "Configurações do Cliente": the one ALLCLIFORCONFIG row of a party, flags the
// order, note, tax and NF-e areas read. The row is created empty as soon as
// the form opens on a party without one; only "Fechar" writes the changes.
class TFrmAllCliForConfig final : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TFrmAllCliForConfig(qint64 cliFor, QWidget* parent = nullptr);
    ~TFrmAllCliForConfig() override;

    // Shows the form modally for the party, then frees it.
    static void Executa(qint64 cliFor, QWidget* parent = nullptr);

    qint64 CliFor() const { return m_cliFor; }

    TKxDataSet* qConfig;
    TLabelDbCheckBox* ckbRecebeEmailResumoFat;
    TKxLocateCode* lcMensPadrao;
    TLabelDbCheckBox* ckbDestacaIRNFe;
    TLabelDbCheckBox* ckbContribuinte;
    TLabelDbCheckBox* ckbReterPccProd;
    TLabelDbCheckBox* ckbConsumidorFinal;
    QPushButton* btnFechar;

    // Posts and writes the row in one transaction, then closes.
    void Fechar();

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void AbreConfiguracao();

    qint64 m_cliFor;
    TKxDataSource* m_ds;
    bool m_aberta = false;
};
