#pragma once

#include "formpadraosql.h"

class QCloseEvent;
class QGroupBox;
class QPushButton;
class TDmCli;
class TDmVendedor;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;
class TLabelDBComboBox;
class TLabelDBEdit;
class TLabelDBMemo;
class TLabelDbCheckBox;
class TLookUpForm;
class TToolNavigator;

// "Vendedores / Analistas": the sellers, parties flagged Vendedor with their
// address, phones and the commission record the commission calculations
// read (FATCLIFORVEND). A supplier can be turned into a seller; the seller's
// manager is kept among its related parties. The company's preference says
// whether a seller may go without CPF/CNPJ.
class TManVendedores final : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TManVendedores(QWidget* parent = nullptr);
    ~TManVendedores() override;

    TLookUpForm* lkfVendedores;
    TLookUpForm* lkfFornecedores;
    QWidget* pnlDados;
    TLabelDBEdit* edtCodigo;
    TLabelDBEdit* edtNome;
    TLabelDBComboBox* cbTipoPessoa;
    TLabelDBComboBox* cbSituacao;
    TLabelDBEdit* edtDocumento;   // "CPF" of the party, or "CNPJ" of the address
    TLabelDBEdit* edtDocumento2;  // "RG" of the party, or "Inscr.Estadual" of the address
    TLabelDBEdit* edtNomeResumido;
    TLabelDBEdit* edtDataCadastro;
    TLabelDBEdit* edtDataAltSit;
    TLabelDBEdit* edtEmail;
    TLabelDBEdit* edtHomePage;
    TLabelDBEdit* edtSigla;
    TKxLocateCode* ldbCooperador;
    TLabelDBEdit* edtMetaMensal;
    TLabelDBEdit* edtEndereco;
    TLabelDBEdit* edtNumero;
    TLabelDBEdit* edtComplemento;
    TLabelDBEdit* edtCEP;
    TLabelDBEdit* edtBairro;
    TKxLocateCode* ldbMunicipio;
    TKxLocateCode* ldbUF;
    TLabelDBEdit* edtCCM;
    TKxLocateCode* ldbAnalista;
    TKxLocateCode* ldbAtividade;
    TLabelDbCheckBox* chkFiltraCarteira;
    QPushButton* btnFornec;
    QPushButton* btnGerente;
    TLabelDBMemo* mmObs;
    QGroupBox* gbTelefones;
    TToolNavigator* tnContato;
    TKxDbGrid* grdContato;
    TLabelDBEdit* edtTelefone;
    TLabelDBEdit* edtCelular;
    QGroupBox* gbComissao;
    TLabelDBEdit* edtPercComissao;
    TLabelDBComboBox* cbPagtoComissao;
    TKxLocateCode* ldbComissaoCondPagto;
    TLabelDbCheckBox* chkAbaterCusto;
    TLabelDBEdit* edtDiaPagamento;
    TLabelDBEdit* edtDiaBaseComissao;
    // The seller's related parties (its manager among them), saved with it.
    TKxDataSet* qRelacionados;

    TDmCli* Dm() const { return m_dm; }
    TDmVendedor* DmVend() const { return m_dmVendedor; }
    bool PermiteDocumentoEmBranco() const { return m_permiteBranco; }

    // The checks of the save (nullptr) or of the control left; a refusal is
    // told, focuses the control and raises a silent abort.
    void ValidaDados(QWidget* campo);
    void CodigoSai();
    void TipoPessoaMudou();
    void MunicipioSai();
    // The supplier of that key opened and put in edit, to be saved as a seller.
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
    void AbreRelacionadosDe(qint64 chave);
    void HabilitaPaineis(bool habilita);
    void ExecutaPesquisa();
    void ConsultaCep();
    void ChecaDocumento();
    void ChecaDuplicado();
    void LigaDocumentos(bool juridica);
    bool Juridica() const;
    void tnContatoBeforeManagerRec(int operation, bool& trap);
    void tnContatoAfterManagerRec(int operation, bool erroTrans);

    TDmCli* m_dm;
    TDmVendedor* m_dmVendedor;
    TKxDataSource* m_dsRelacionados;
    bool m_permiteBranco = false;
    qint64 m_fornecedor = 0;  // the supplier chosen in the supplier search
};
