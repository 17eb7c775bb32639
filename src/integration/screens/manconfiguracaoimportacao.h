#pragma once

#include "formpadraosql.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class TKxDataSet;
class TKxDbGrid;
class TKxRtfView;
class TKxToolNavigator;
class TLabelDBComboBox;
class TLabelDBEdit;
class TLabelDBLookupCmb;
class TLookUpForm;

// "Configuração de lay-outs de importação de dados": fixed-width data-import
// layouts, each a kind of import and its fields (start, size, decimals)
// taken from the catalogue the kind offers, and the layout printed as a
// table that can be saved as RTF or printed.
class TManConfiguracaoImportacao final : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TManConfiguracaoImportacao(QWidget* parent = nullptr);
    ~TManConfiguracaoImportacao() override;

    // Handlers, also for tests.
    void AbreCatalogo();
    void MontaLayout();
    void SalvaLayout(const QString& arquivo);
    void ImprimeLayout();
    QString ChaveEscolhida() const;

    TKxDataSet* qConfigImportacao;
    TKxDataSet* qConfigImportacaoAdj;
    TKxDataSet* qCamposImportacao;
    TLookUpForm* LookUpForm1;
    QTabWidget* pgcDados;
    QWidget* tsDados;
    QWidget* tsLayout;
    QGroupBox* grpDados;
    TLabelDBEdit* ldbDescricao;
    TLabelDBComboBox* cboTipo;
    TKxToolNavigator* ToolNavigator2;
    TKxDbGrid* dbgCampos;
    QGroupBox* grpAtributos;
    TLabelDBLookupCmb* cboCampo;
    TLabelDBEdit* ldbPosicao;
    TLabelDBEdit* ldbTamanho;
    TLabelDBEdit* ldbDecimal;
    TKxRtfView* rtfLayout;
    QPushButton* btnSalvarLayout;
    QPushButton* btnImprimirLayout;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void FormActivate() override;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void AbreLayout(const QVariant& chave);
    void AtualizaTipo();
    void CampoEscolhido();

    bool m_pesquisaCriada = false;
};
