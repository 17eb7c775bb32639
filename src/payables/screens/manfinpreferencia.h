#pragma once

#include "finpreferencia.h"
#include "formpadraosql.h"

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TKxDBComboBox;
class TKxDBEdit;
class TKxDataSet;
class TKxDbCheckBox;
class TKxDbGrid;
class TKxLocateCode;
class TKxToolNavigator;
class TLookUpForm;

// "Preferências do Financeiro": the finance preferences of the session
// company, with who is paid each tax and when. After a save the company is
// offered the link to the saved preference, inside the same transaction.
class TmanFinPreferencia : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TmanFinPreferencia(QWidget* parent = nullptr);
    ~TmanFinPreferencia() override;

    TKxDataSet* qFinPreferencia;
    TKxDataSet* qPreferenciaImposto;
    TLookUpForm* LookUpForm1;
    QGroupBox* pnlCabecalho;
    TKxDBEdit* edtCodigo;
    TKxDBEdit* edtDescricao;
    TKxLocateCode* lcIndice;
    QPushButton* btnTabelaVencimentos;
    QPushButton* btnImportar;
    QTabWidget* pgOpcoes;
    QWidget* tsReceitas;
    QWidget* tsDespesas;
    QWidget* pnlOpcoes;
    QWidget* tsCheques;
    QWidget* tsImpostos;
    QGroupBox* grpLayoutDuplicata;
    TKxDbCheckBox* chkSelLancBaixaRetCnab;
    TKxDBEdit* edtSimbolo;
    QPushButton* btnSimbolo;

    // Tax rows.
    TKxToolNavigator* ToolNavigator2;
    TKxDbGrid* grdImpostos;
    QGroupBox* grpConfigImpostos;
    TKxLocateCode* lcImposto;
    QGroupBox* rgProgramacao;
    QRadioButton* rbDiaFixoMes;
    QRadioButton* rbDiaFixoSemana;
    QRadioButton* rbTabela;
    TKxDBEdit* edtDiaFixo;
    TKxDBComboBox* cbDiaSemana;
    TKxDBComboBox* cbSemana;
    TKxDBComboBox* cbCalculo;
    QComboBox* cbTipoFornecedor;
    TKxLocateCode* lcFornecedor;
    TKxLocateCode* lcImpostoConfig;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void ToolNavigator2BeforeManagerRec(int operation, bool& trap);
    void ToolNavigator2AfterManagerRec(int operation, bool erroTrans);

    void HabilitaEdicao(bool ligado);
    // The preference's own checks (the whole record); false after showing them.
    bool ValidaDados();
    // The checks of the current tax row; false after showing the first refusal.
    bool ValidaImposto();
    // "FORNECEDOR" offers suppliers, "DESPESA" expense classifications.
    void DefineTipoFornecedor(const QString& tipo);
    // The schedule kind chosen on the current tax row: "D", "S" or "T".
    void EscolheProgramacao(const QString& tipo);
    void btnTabelaVencimentosClick();
    void btnImportarClick();
    void btnSimboloClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool PreferenciaEditando() const;
    bool ImpostoEditando() const;
    void AtualizaProgramacao();
    void VinculaEmpresa();

    TEntidadeCustom::Ptr<TfinPreferencia> m_preferencia;
    // The key of the last preference saved, opened again when it is edited
    // right after its insertion.
    int m_chaveGravada = 0;
};
