#pragma once

#include "formpadraosql.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class TfraLayout;
class TKxDataSet;
class TLabelDBEdit;
class TLookUpForm;

// "Layout de Cheques - Impressão": the cheque layouts, rows of GRLAYOUT in
// group "CHEQUE". The cheque's fields are placed as macros on a character
// grid; the printer settings are kept at the root of the layout's XML. A
// layout is exported to and imported from "*.ch" files.
class TmanLayoutCheque : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TmanLayoutCheque(QWidget* parent = nullptr);
    ~TmanLayoutCheque() override;

    TKxDataSet* qGrLayout;
    TLookUpForm* LookUpForm1;
    QWidget* pnlDados;
    TLabelDBEdit* DESCRICAO;
    QSpinBox* qtdLinhas;
    QSpinBox* qtdColunas;
    QCheckBox* chkMatricial;
    QSpinBox* edtChequesPorPagina;
    QLineEdit* edtAlturaCheque;
    QLineEdit* edtLarguraCheque;
    QSpinBox* edtLinhasMargem;
    QLineEdit* edtPortaCheque;
    QComboBox* cbModeloImpressora;
    TfraLayout* fraLayout;
    QAction* btSaveLayout;
    QAction* btLoadLayout;

    // The file chosen in the save (true) or open dialog; empty when cancelled.
    std::function<QString(bool salvar)> EscolheArquivo;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

    void HabilitaEdicao(bool editando);
    void MostraLayout(const QString& xml);
    bool ValidaDados();
    void GravaLayout();
    void btSaveLayoutClick();
    void btLoadLayoutClick();

    void FormActivate() override;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_pesquisaCriada = false;
};
