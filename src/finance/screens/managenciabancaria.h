#pragma once

#include "formpadraosql.h"

class QGroupBox;
class TKxDataSet;
class TKxLocateCode;
class TLabelDBEdit;
class TLookUpForm;

// The bank branches ("Agências Bancárias"): a branch belongs to one bank for
// good; its address may come from the postal code, and its state always
// follows its municipality.
class TManAgenciaBancaria : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TManAgenciaBancaria(QWidget* parent = nullptr);
    ~TManAgenciaBancaria() override;

    QString ChaveEscolhida() const;

    TKxDataSet* qAgenciaBancaria;
    TLookUpForm* LookUpForm1;
    QGroupBox* grpDados;
    TKxLocateCode* DbBanco;
    TLabelDBEdit* DbNumeroAgencia;
    TLabelDBEdit* DbDigito;
    TLabelDBEdit* DbNome;
    TLabelDBEdit* DbEndereco;
    TLabelDBEdit* DbNumero;
    TLabelDBEdit* DbComplemento;
    TLabelDBEdit* DbBairro;
    TLabelDBEdit* DbCep;
    TLabelDBEdit* DbFone;
    TLabelDBEdit* DbFax;
    TLabelDBEdit* lDbRamal;
    TLabelDBEdit* DbContato;
    TKxLocateCode* ldbMunicipio;
    TKxLocateCode* DbEstado;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    // The required controls, all of them or only `campo`; a blank one aborts.
    void ValidaDados(QWidget* campo = nullptr);
    // The address of the postal code typed, and the state of its municipality.
    void DbCepExit();
    void ldbMunicipioExit();

    // Activation readies the search once; the user runs it.
    void FormActivate() override;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_pesquisaCriada = false;
};
