#pragma once

#include "formpadraosql.h"

#include "kxvalues.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QAction;
class QPushButton;
class QTabWidget;
class TDmCli;
class TFraCliForComercial;
class TFraCliForContato;
class TFraCliForEndereco;
class TFraCliForGeral;
class TKxDataSet;
class TKxDataSource;
class TKxLocateCode;
class TLabelDBComboBox;
class TLabelDBEdit;
class TLabelDbCheckBox;
class TLayoutUsuario;
class TLookUpForm;

// "Clientes e Fornecedores": the register of every client and supplier with
// its addresses, contacts, commercial data, own prices, sellers, filters and
// standard messages. The party and all the rows that hang on it are written
// in one transaction; the default address and contact are checked on the rows
// in memory before anything is written, so a refused save writes nothing.
//
// Other screens push to "ManCliFor" (command, party key): "CLIENTES" or
// "FORNECEDORES" restrict the search list (and open the party when the key is
// above 0); "CONTATOS", "INCLUIR_CONTATOS" and "ENDERECOS" open the party on
// its contacts or addresses.
class TManCliFor final : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TManCliFor(QWidget* parent = nullptr);
    ~TManCliFor() override;

    void PopMessage(const TMsgObject& object, const TParamsArray& params) override;

    // The credit analysis of a client, installed by the sales screens; the
    // button stays hidden without it.
    static std::function<void(qint64 cliFor)> AbreAnaliseCredito;
    // Tests only: the certificate authority the look-up services are checked against.
    static QString CaConsultas;

    TDmCli* Dm() const { return m_dm; }
    TKxDataSet* qCliFor;
    TKxDataSet* qEndCliFor;
    TKxDataSet* qContatoCliFor;
    TKxDataSet* qFatPrecoCliente;
    TKxDataSet* qFatVendedorPorCliente;
    TKxDataSet* QryMsgPadrao;
    TKxDataSource* dsCliFor;
    // The party's related parties, edited by their own form and saved with the party.
    TKxDataSet* qRelacionados;

    // Search page.
    TLookUpForm* LookUpForm1;
    // Header.
    QWidget* PanelEmpresa;
    TLabelDBEdit* ldbPK_CliFor;
    TLabelDBEdit* ldbNome;
    TLabelDBEdit* ldbCPF;
    TLabelDBComboBox* ldbTipoPessoa;
    TLabelDbCheckBox* ldbCliente;
    TLabelDbCheckBox* ldbFornecedor;
    TLabelDbCheckBox* ldbOrgaoPublico;
    TKxLocateCode* ldbAtividade;
    QPushButton* btnRelacionados;
    QPushButton* btnTransportadora;
    QPushButton* btnConsultaOnLine;
    QTabWidget* PageCliFor;
    TFraCliForGeral* fraGeral;
    TFraCliForEndereco* fraEndereco;
    TFraCliForContato* fraContato;
    TFraCliForComercial* fraComercial;
    // Toolbar.
    QAction* btnAnaliseCredito;
    QAction* btnContratos;
    QAction* btnVisibilidade;
    QAction* btnDesigner;
    QAction* btnDiscador;
    TLayoutUsuario* Layout() const { return m_layout; }

    // --- state the pages share
    bool PermiteDocumentoEmBranco() const { return m_permiteDocumentoEmBranco; }
    // First letter of what "Tipo de Pessoa" shows.
    QString TipoPessoa() const;
    bool Editando() const;
    // The session company's preference for the postal-code service.
    bool UtilizaCepOnLine() const;
    qint64 ChaveCliFor() const;
    // The key to load: a carrier chosen, the search list's choice, a message's key, else -1.
    QString ChaveEscolhida() const;
    // Rights of the contacts navigator a message set ("" none).
    QString DireitosContatos() const { return m_direitosContatos; }
    const QList<int>& FiltrosObrigatorios() const { return m_filtrosObrigatorios; }

    // Loads the party of ChaveEscolhida with every set that hangs on it.
    void CarregaCliFor();
    // The tabs the party's roles show.
    void AjustaAbasPapel();
    // Person type changed: captions, masks and "RG" follow the type letter.
    void TipoPessoaMudou();
    // Runs one field's check (ValidaDados with that control), or all of them
    // with ToolNavigator1; a refusal is told, focuses the field and raises a silent abort.
    void ValidaDados(QObject* sender);
    // "Consulta On-Line": the registry look-up filling a new legal person.
    void ConsultaOnLine();
    // Shows a control's tab of PageCliFor and focuses it.
    void Foca(QWidget* controle);

    void KxPagDadosShow() override;
    void KxPagPesquisaShow() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void FormActivate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CriaPesquisa();
    void CriaCabecalho();
    void CriaBotoes();
    void AbreRelacionados();
    void AbreRelacionadosDe(qint64 chave);
    void MostraLimiteCredito();
    void HabilitaPaineis(bool habilita);
    void Gravar(bool& trap);
    void GravaDependentes();
    bool ChecaPadroes();
    void Transportadora();
    void AbreTelaRegistrada(const char* classe);

    TDmCli* m_dm;
    TKxDataSource* m_dsRelacionados;
    TLayoutUsuario* m_layout = nullptr;
    bool m_permiteDocumentoEmBranco = false;
    QString m_chaveMensagem;
    QString m_chaveTransportadora;
    QString m_comando;
    QString m_direitosContatos;
    // Rights of the main navigator a message set ("" the user's own).
    QString m_direitosNavegador;
    // With limits per company: the party's own column as loaded, kept apart
    // from the company's limit the field shows while editing.
    QVariant m_limiteCliFor;
    TKxDecimal m_limiteEmpresa{0, 2};
    bool m_limitePorEmpresa = false;
    QList<int> m_filtrosObrigatorios;
    bool m_pesquisaFeita = false;
    bool m_layoutAplicado = false;
    bool m_carregado = false;
};
