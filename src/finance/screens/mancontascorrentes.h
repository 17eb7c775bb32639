#pragma once

#include "formpadraosql.h"

class QGroupBox;
class QLineEdit;
class QTabWidget;
class TKxDataSet;
class TKxDataSource;
class TKxLocateCode;
class TLabelDBEdit;
class TLabelDBLookupCmb;
class TLabelDBMemo;
class TLabelDbCheckBox;
class TLookUpForm;

// The company's bank accounts ("Contas Correntes"): the account's code is
// unique over every account, and a new account belongs to the session
// company. Besides the account itself it keeps what cheques, slips, bank
// files and the bank's online interface read of it. The online interface's
// secret and key are kept encrypted under the installation's key and never
// shown again: the edits start blank, and leaving them blank keeps what is
// stored.
class TManContasCorrentes : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TManContasCorrentes(QWidget* parent = nullptr);
    ~TManContasCorrentes() override;

    QString ChaveEscolhida() const;
    // The statement of the search: the accounts of the session company.
    static QString SqlPesquisa(int empresa);

    TKxDataSet* qContaCorrente;
    TLookUpForm* lkfContaCorrente;
    QTabWidget* pgcDados;
    QGroupBox* grpDados;
    TLabelDBEdit* lDbCodigo;
    TKxLocateCode* FK_AGENCIABANCARIA;
    TLabelDBEdit* lDbNumero;
    TLabelDBEdit* lDbDigito;
    TLabelDBEdit* lDbUltimoCheque;
    TLabelDBEdit* ldbDescricao;
    TLabelDbCheckBox* ckbCompoeFluxoCaixa;
    TLabelDBEdit* ldbCtaCtb;
    TLabelDBEdit* edtSaldoMinimo;
    TLabelDBLookupCmb* FK_LAYOUT;
    TLabelDbCheckBox* ckbAtivo;
    TLabelDBEdit* codigocedente;
    TLabelDBEdit* carteira;
    TLabelDBEdit* convenio;
    TLabelDbCheckBox* ckbPadraoPerda;
    TLabelDBEdit* DbEdtCopiaChq;
    TLabelDBEdit* edtAssuntoMail;
    TLabelDBMemo* mmoCorpoMail;
    TLabelDBEdit* edtClientId;
    QLineEdit* edtClientSecret;
    QLineEdit* edtChave;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    // The checks of Gravar, in order; false after showing the first failure.
    bool ValidaDados();
    // The file dialog of the cheque-copy layout.
    void DbEdtCopiaChqButtonClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Fecha();
    // What was typed in the secret edits goes in encrypted; blank keeps.
    void GravaCredenciais();
    void LimpaCredenciais();

    TKxDataSet* m_qLayouts;
    TKxDataSource* m_dsLayouts;
    bool m_pesquisaFeita = false;
};
