#pragma once

#include "formpadraosql.h"

#include <QList>
#include <QString>
#include <QStringList>

class QCloseEvent;
class QPushButton;
class QTabWidget;
class TDmCli;
class TKxClientDataSet;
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

// "Pré-Cliente Avançado": prospective clients (parties flagged PreCliente)
// with their addresses, contacts, sellers, ten filters and related parties.
// The party and every row that hangs on it are written in one transaction;
// the default contact and the default address of each kind are checked on
// the rows in memory first, so a refused save writes nothing.
//
// Other screens push to "ManPreClienteAvancado" (command, party key):
// "CLIENTES" or "FORNECEDORES" restrict the search list (and open the party
// when the key is above 0, to edit only); "CONTATOS", "INCLUIR_CONTATOS" and
// "ENDERECOS" open the party on that tab alone.
class TManPreClienteAvancado final : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TManPreClienteAvancado(QWidget* parent = nullptr);
    ~TManPreClienteAvancado() override;

    void PopMessage(const TMsgObject& object, const TParamsArray& params) override;

    TDmCli* Dm() const { return m_dm; }
    TKxDataSet* qCliFor;
    TKxDataSet* qEndCliFor;
    TKxDataSet* qContatoCliFor;
    TKxDataSet* qFatVendedorPorCliente;
    // The party's related parties, saved with it.
    TKxDataSet* qRelacionados;

    TLookUpForm* LookUpForm1;
    QWidget* PanelCliFor;
    TLabelDBEdit* ldbPK_CliFor;
    TLabelDBEdit* ldbNome;
    TLabelDBEdit* ldbNomeResumido;
    TLabelDBComboBox* ldbTipoPessoa;
    TLabelDBEdit* ldbCPF;
    TLabelDBEdit* ldbRG;
    TKxLocateCode* ldbAtividade;
    QPushButton* btnRelacionados;
    QPushButton* btnConfiguracoes;
    QTabWidget* PageCliFor;
    QWidget* tsDadosAdicionais;
    QWidget* tsEnderecos;
    QWidget* tsContatos;
    QWidget* tsVendedores;
    QWidget* tsFiltros;
    // Dados adicionais.
    TLabelDBEdit* ldbDataCadastro;
    TLabelDBEdit* ldbDataAltSit;
    TLabelDBEdit* ldbEmail;
    TLabelDBEdit* ldbHomePage;
    TLabelDBComboBox* ldbSituacao;
    TLabelDBEdit* ldbReferencia;
    TLabelDbCheckBox* ldbSubTributaria;
    TLabelDBMemo* ldbObs;
    // Endereços.
    TToolNavigator* tnEndereco;
    TKxDbGrid* grdEndereco;
    QWidget* gbEndereco;
    TLabelDBEdit* ldbEndereco;
    TLabelDBEdit* ldbNumero;
    TLabelDBEdit* ldbComplemento;
    TLabelDBEdit* ldbBairro;
    TLabelDBEdit* ldbCep;
    TKxLocateCode* ldbMunicipio;
    TKxLocateCode* ldbEstado;
    TKxLocateCode* ldbPais;
    TLabelDBEdit* ldbPontoRef;
    TLabelDBEdit* ldbEstacionamento;
    TLabelDbCheckBox* ldbEndDefault;
    TLabelDbCheckBox* ldbComercial;
    TLabelDbCheckBox* ldbCobranca;
    TLabelDbCheckBox* ldbFaturamento;
    TLabelDbCheckBox* ldbEntrega;
    // Contatos.
    TToolNavigator* tnContatos;
    TKxDbGrid* grdContatos;
    QWidget* gbContato;
    TLabelDBEdit* ldbContatoNome;
    TLabelDBEdit* ldbContatoDepto;
    TLabelDBEdit* ldbContatoFone;
    TLabelDBEdit* ldbContatoRamal;
    TLabelDBEdit* ldbContatoFax;
    TLabelDBEdit* ldbContatoCelular;
    TLabelDBEdit* ldbContatoEmail;
    TLabelDBEdit* ldbContatoAniversario;
    TLabelDBEdit* ldbContatoIM;
    TLabelDBEdit* ldbContatoIndicacao;
    TLabelDBEdit* ldbContatoRG;
    TLabelDbCheckBox* ldbContatoPadrao;
    // Vendedores.
    TToolNavigator* tnVendedores;
    TKxDbGrid* grdVendedores;
    QWidget* gbVendedor;
    TKxLocateCode* ldbVendedor;
    TLabelDBEdit* ldbVendedorInicio;
    TLabelDBEdit* ldbVendedorTermino;
    // Filtros.
    QList<TKxLocateCode*> Filtros;
    QList<QPushButton*> BotoesFiltro;

    // First letter of what "Tipo de Pessoa" shows.
    QString TipoPessoa() const;
    // The document field follows the person type (mask, caption, RG).
    void TipoPessoaMudou();
    // The party's checks in screen order: all for nullptr, else the control's own.
    // A refusal is told, brings the first tab forward, focuses the field and
    // raises a silent abort.
    void ValidaDados(QWidget* sender);
    // The address checks (all for nullptr), after the postal-code look-up.
    void ValidaDadosEndereco(QWidget* sender);
    // The filter captions from the rows of code "1" of kinds 1 to 10.
    void AtualizaCaptionsFiltros();
    // Opens the numbered-filter register for one kind.
    void AbreFiltros(int tipo);
    // The command a message brought ("" none).
    QString Comando() const { return m_comando; }

    void KxPagDadosShow() override;
    void KxPagPesquisaShow() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;
    void FormDestroy() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CriaPesquisa();
    void CriaCabecalho();
    void CriaDadosAdicionais();
    void CriaEnderecos();
    void CriaContatos();
    void CriaVendedores();
    void CriaFiltros();
    void CarregaCliFor();
    void AbreRelacionadosDe(qint64 chave);
    void HabilitaPaineis(bool habilita);
    void Foca(QWidget* controle);
    bool Gravar();
    void MunicipioSai();
    void ConsultaCep();
    void Captura(TKxDataSet* dados, const char* campo);
    qint64 ChaveCliFor() const;

    TDmCli* m_dm;
    TKxDataSource* m_dsRelacionados;
    QString m_comando;
    QString m_chaveMensagem;
    QString m_direitosNavegador;
    QString m_direitosContatos;
    bool m_pesquisaFeita = false;
    bool m_carregado = false;
    bool m_podeSituacao = true;
};
