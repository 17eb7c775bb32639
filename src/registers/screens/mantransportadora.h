#pragma once

#include "formpadraosql.h"

class QCloseEvent;
class QPushButton;
class QTabWidget;
class TDmCli;
class TKxDbGrid;
class TKxLocateCode;
class TLabelDBComboBox;
class TLabelDBEdit;
class TLabelDBMemo;
class TLabelDbCheckBox;
class TLookUpForm;
class TToolNavigator;

// "Transportadoras": the carriers, parties flagged Transportadora with one
// default billing address and their contacts, edited through the carrier sets
// of the client data module. A supplier can be turned into a carrier. How
// strictly the fields are checked follows the general setting
// "ValidarCamposTransp" and the company's blank-document preference, both
// read when the screen is made.
class TManTransportadora final : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TManTransportadora(QWidget* parent = nullptr);
    ~TManTransportadora() override;

    TLookUpForm* lkfTransportadora;
    TLookUpForm* lkfSelForn;
    QWidget* pnlCabecalho;
    TLabelDBEdit* edtNome;
    TLabelDBEdit* edtCodigo;
    QPushButton* btnFornecedor;
    QTabWidget* pgcDados;
    QWidget* tabInformacoes;
    QWidget* tabContatos;
    QWidget* pnlInformacoes;
    TLabelDBEdit* edtNomeResumido;
    TLabelDBEdit* edtDataCadastro;
    TLabelDBEdit* edtEmail;
    TLabelDBEdit* edtHomePage;
    TLabelDBMemo* mmObs;
    TLabelDBComboBox* cbTipoPessoa;
    TLabelDBEdit* edtCNPJ;
    TLabelDBEdit* edtIE;
    TLabelDbCheckBox* chkTranspPropria;
    TLabelDBComboBox* cbSituacao;
    TLabelDBEdit* edtEndereco;
    TLabelDBEdit* edtComplemento;
    TLabelDBEdit* edtCEP;
    TLabelDBEdit* edtBairro;
    TLabelDBEdit* edtCCM;
    TLabelDBEdit* edtCEI;
    TKxLocateCode* ldbMunicipio;
    TKxLocateCode* ldbEstado;
    TLabelDBEdit* edtNumero;
    QPushButton* btnLicencaQuimica;
    TToolNavigator* tnContatos;
    TKxDbGrid* grdContatos;
    QWidget* gbDadosContato;
    TLabelDBEdit* edtContatoNome;
    TLabelDBEdit* edtContatoDepto;
    TLabelDBEdit* edtContatoFone;
    TLabelDBEdit* edtContatoFax;
    TLabelDBEdit* edtContatoRamal;
    TLabelDBEdit* edtContatoAniversario;
    TLabelDBEdit* edtContatoEmail;
    TLabelDbCheckBox* chkContatoPadrao;

    TDmCli* Dm() const { return m_dm; }
    bool CamposRigidos() const { return m_camposRigidos; }
    bool PermiteDocumentoEmBranco() const { return m_permiteBranco; }

    // The checks of the save (nullptr) or of the field left; a refusal is
    // told, focuses the field and raises a silent abort.
    void ValidaDados(QWidget* campo);
    // Leaving the document: another carrier with it is refused.
    void DocumentoSai();
    // Leaving the code while inserting: a code already used is refused.
    void CodigoSai();
    void CepSai();
    void MunicipioSai();
    void TipoPessoaMudou();
    // The supplier of that key opened and put in edit, to be saved as a carrier.
    void ImportaFornecedor(qint64 chave);

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Abre(const QVariant& chave);
    void Fecha();
    void HabilitaPaineis(bool habilita);
    void ExecutaPesquisa();
    void BuscaFornecedor();
    void AbreLicencaQuimica();
    void tnContatosBeforeManagerRec(int operation, bool& trap);
    void tnContatosAfterManagerRec(int operation, bool erroTrans);

    TDmCli* m_dm;
    bool m_camposRigidos = false;
    bool m_permiteBranco = false;
    qint64 m_fornecedor = 0;  // the supplier chosen through "&Fornecedor"
};
