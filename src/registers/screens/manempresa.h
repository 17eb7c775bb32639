#pragma once

#include "formpadraosql.h"

#include <QString>
#include <QStringList>

#include <functional>

class QCloseEvent;
class QPushButton;
class QTabWidget;
class TDmCom;
class TKxDbGrid;
class TKxLocateCode;
class TLabelDBComboBox;
class TLabelDBEdit;
class TLabelDbCheckBox;
class TLookUpForm;
class TToolNavigator;

// "Empresas": the companies the installation runs (ALLEMPRESAS), with their
// registrations as tax substitute in other states (ALLEMPRESAIESUBST), kept
// by the administrators. The company and its substitute registrations are
// written in one transaction; a saved company goes to the outside export.
class TManEmpresa final : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TManEmpresa(QWidget* parent = nullptr);
    ~TManEmpresa() override;

    // The names of the certificates "Certificado NFS-e" offers; by default
    // the holders' names of the program's certificate store.
    static std::function<QStringList()> ListaCertificados;

    TDmCom* Dm() const { return m_dm; }

    TLookUpForm* LookUpForm1;
    QTabWidget* pgcDados;
    QWidget* tsCadastrais;
    QWidget* tsAdicionais;
    QWidget* tsConfiguracoes;
    QWidget* tsNFSe;
    // Informações Cadastrais.
    TLabelDBEdit* edtCodigo;
    TLabelDBEdit* edtNome;
    TLabelDBEdit* edtNomeReduzido;
    TLabelDBComboBox* cbTipoPessoa;
    TLabelDBEdit* edtCNPJ;
    TLabelDBEdit* edtIE;
    TLabelDBEdit* edtCCM;
    TKxLocateCode* lcMatriz;
    TLabelDBEdit* edtEndereco;
    TLabelDBEdit* edtNumero;
    TLabelDBEdit* edtComplemento;
    TLabelDBEdit* edtBairro;
    TLabelDBEdit* edtDistrito;
    TLabelDBEdit* edtSubDistrito;
    TLabelDBEdit* edtCep;
    TKxLocateCode* lcMunicipio;
    TKxLocateCode* lcUF;
    TLabelDBEdit* edtTelefone;
    TLabelDBEdit* edtFax;
    TLabelDBEdit* edtRamal;
    // Substitute registrations.
    TKxDbGrid* grdIESubst;
    TToolNavigator* tnIESubst;
    QWidget* pnlIESubst;
    TKxLocateCode* lcUFSubst;
    TLabelDBEdit* edtIESubst;
    // Dados Adicionais.
    TKxLocateCode* lcAtividade;
    TLabelDBEdit* edtDescrAtividade;
    TLabelDBEdit* edtJucesp;
    TLabelDBEdit* edtDataAbertura;
    TLabelDBEdit* edtDtInicio;
    TLabelDBEdit* edtDtTermino;
    TLabelDbCheckBox* ckOptanteSimples;
    TLabelDBEdit* edtTetoSimples;
    TLabelDbCheckBox* ckMsgSimples;
    TLabelDBComboBox* cbTipoLucro;
    TLabelDBEdit* edtCNAE;
    TLabelDBComboBox* cbPerfilSped;
    TLabelDBEdit* edtLogotipo;
    QPushButton* btnLogotipo;
    // Configurações.
    TKxLocateCode* lcPreferencia;
    TKxLocateCode* lcFinPreferencia;
    TKxLocateCode* lcInstrucaoCobranca;
    TKxLocateCode* lcEmpDestCPag;
    TKxLocateCode* lcEmpDestCRec;
    TLabelDBEdit* edtContador;
    TLabelDBEdit* edtCrcContador;
    TKxLocateCode* lcUfContador;
    TLabelDBEdit* edtCPFContador;
    TLabelDBEdit* edtEmailContador;
    // Config. NFS-e.
    TLabelDBComboBox* cbCertificado;
    TLabelDBComboBox* cbAmbiente;
    TLabelDBComboBox* cbTpCertificado;
    TLabelDBEdit* edtBrasao;
    QPushButton* btnBrasao;
    TLabelDBEdit* edtCodigoAtividadePrefeitura;
    TLabelDBEdit* edtLinkNFSePref;

    // Tests replace it: the file a chooser returns ("" cancelled); the filter
    // names the kind of file.
    static std::function<QString(QWidget* parent, const QString& filter)> EscolheArquivo;

    // The checks of the company in screen order: every one (nullptr) or the
    // one of the control that asks. A refusal is told, brings its page
    // forward, focuses its control and raises a silent abort.
    void ValidaDados(QWidget* sender);
    // The CNPJ field's caption and mask follow the person type.
    void TipoPessoaMudou();
    // The person type is "JURÍDICA" (stored "J").
    bool Juridica() const;
    // The municipality's state goes into UF.
    void MunicipioSai();
    // The postal-code look-up (when the commercial preference asks for it).
    void ConsultaCep();
    // Valor Teto and the message flag show only for a company in the Simples.
    void AjustaSimples();
    // The certificate names offered on the NFS-e page.
    void CarregaCertificados();

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CriaCadastrais();
    void CriaAdicionais();
    void CriaConfiguracoes();
    void CriaNFSe();
    void HabilitaPaineis(bool habilita);
    void FechaDados();
    void Exporta();
    bool UtilizaCepOnLine() const;

    TDmCom* m_dm;
    bool m_lookupsAbertos = false;
    bool m_certificadosCarregados = false;
    bool m_pesquisaFeita = false;
};
