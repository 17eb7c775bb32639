#pragma once

#include "formpadraosql.h"

class QGroupBox;
class QRadioButton;
class TKxDataSet;
class TKxDataSource;
class TKxLocateCode;
class TLabelDBEdit;
class TLookUpForm;

// "Cadastro de Receitas e Despesas": headings of income ("R") and spending
// ("D") kept as parties, so that titles, expenses and tax payments can name
// them wherever a party is expected. A code may be typed on insertion; the
// party generator is then moved past it.
class TManReceitasDespesas : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TManReceitasDespesas(QWidget* parent = nullptr);
    ~TManReceitasDespesas() override;

    TKxDataSet* qCliFor;
    TKxDataSource* dsCliFor;
    TLookUpForm* LookUpForm1;
    QGroupBox* pnlDados;
    TLabelDBEdit* edtCodigo;
    TLabelDBEdit* edtDescricao;
    TLabelDBEdit* edtReferencia;
    QGroupBox* rgTipo;
    QRadioButton* rbReceita;
    QRadioButton* rbDespesa;
    TLabelDBEdit* edtContaContabil;
    TKxLocateCode* lcApropFinan;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    // Checks of a save; false after showing the first refusal.
    bool ValidaDados();
    // Whether the typed code is free; shows the refusal when it is not.
    bool CodigoLivre();

protected:
    void FormCreate() override;
    void FormActivate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool Editando() const;
    void TipoEscolhido(const QString& tipo);
    void AtualizaTipo();
    void HabilitaPainel(bool ligado);

    // The key of the last classification saved, opened again when it is
    // edited right after its insertion.
    qint64 m_chaveGravada = 0;
};
