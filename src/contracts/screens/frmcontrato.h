#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

#include <QVector>

#include <functional>
#include <memory>

class QAction;
class QGroupBox;
class QLineEdit;
class QTabWidget;
class QToolButton;
class TContrato;
class TEnvironmentPesist;
class TFraContratoEquipamento;
class TFraContratoItem;
class TKxDBEdit;
class TKxField;
class TKxDBMemo;
class TKxDbCheckBox;
class TKxLocateCode;
class TmanFollowUp;

// "Contrato": service and maintenance contracts searched, kept and moved
// through their statuses (every change of status through the contract
// facade, in a transaction), with their items, equipment and follow-ups.
class TFrmContrato final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmContrato(QWidget* parent = nullptr);
    ~TFrmContrato() override;

    TContrato* Contrato() const { return m_contrato; }

    // The client the search is restricted to (0: none) and the licence
    // number; both take effect at the next search.
    qint64 FiltroCliFor = 0;
    void SetRegistro(const QString& registro) { m_registro = registro; }
    QString Registro() const { return m_registro; }

    // The status codes of the check list's boxes, in their order.
    static const QVector<int> CodigosStatus;
    QVector<int> StatusMarcados() const;
    // The search again, with the client, licence and status filters.
    void ExecutaLookUpForm();
    // The search's statement and parameters, without running it.
    void PreparaPesquisa();
    // The licence button: the list restricted to the contracts with the typed
    // licence, or unrestricted when the edit is empty.
    void btnLicencaClick();

    // The actions' work, also for tests.
    void actLiberarExecute();
    void actFinalizarExecute();
    void actCancelarExecute();
    void actBloquearExecute();
    void actDesbloquearExecute();
    void actAprovarCobrancaExecute();
    void actComissaoExecute();
    void actConsultaNotaExecute();
    void CepExit();
    void EscolheContratoVinculado(qint64 chave);

    void KxPagDadosShow() override;
    void KxPagPesquisaShow() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;

    // Search page
    QToolButton* btnStatus;
    QVector<QAction*> chkStatus;  // in the order of CodigosStatus
    QLineEdit* edtLicenca;
    QToolButton* btnLicenca;
    QAction* btnQuadroHorario;
    // Data page
    QTabWidget* pgContrato;
    QWidget* tsContrato;
    QWidget* tsItens;
    QWidget* tsObservacoes;
    QWidget* tsEquipamentos;
    QWidget* tsFollowUp;
    QWidget* tsOperacoes;
    QGroupBox* grpDadosCadastrais;
    QGroupBox* grpDatas;
    QGroupBox* grpPrestacao;
    QGroupBox* grpMotivoCancelamento;
    TKxLocateCode* FK_EMPRESA;
    TKxLocateCode* FK_CLIFOR;
    TKxLocateCode* FK_CONTRATOSTATUS;
    TKxLocateCode* fk_contratoTipo;
    TKxLocateCode* FK_INDICE;
    TKxDbCheckBox* COBRANCAPELAMATRIZ;
    TKxDBEdit* numeroContrato;
    TKxDBEdit* seuPedido;
    TKxDbCheckBox* gerarNotaSeparada;
    QLineEdit* edtValorUltimaCobranca;
    TKxDbCheckBox* GeraNotaContrato;
    TKxDbCheckBox* CONTRATONAOEXPIRA;
    TKxDBEdit* FK_ContratoVinculado;
    QToolButton* btnContratoVinculado;
    TKxDBEdit* DATAINICIOVALIDADE;
    TKxDBEdit* DATAFINALVALIDADE;
    TKxDBEdit* DATAASSINATURA;
    TKxDBEdit* DATACADASTRO;
    TKxDBEdit* HORACADASTRO;
    TKxDBEdit* StatusCustom;
    TKxDBEdit* MargemLiquida;
    TKxDBEdit* MargemBruta;
    TKxDBEdit* DATAENVIO;
    TKxDBEdit* DataCancelamento;
    TKxDBEdit* DataBloqueio;
    TKxDBEdit* cep;
    TKxDBEdit* endereco;
    TKxDBEdit* numero;
    TKxDBEdit* complemento;
    TKxDBEdit* pontoReferencia;
    TKxDBEdit* bairro;
    TKxLocateCode* FK_MUNICIPIO;
    TKxLocateCode* FK_UF;
    TKxLocateCode* FK_CLIENTEEMUSO;
    TKxDBMemo* motivoCancelamento;
    TKxDBMemo* obscontrato;
    TKxLocateCode* Fk_HistoricoItem;
    TKxLocateCode* FK_ApropFinan;
    TFraContratoItem* fraItens;
    TFraContratoEquipamento* fraEquipamentos;
    TmanFollowUp* fraFollowUp;

    QAction* actContratoStatusLiberado;
    QAction* actContratoStatusFinalizado;
    QAction* actContratoStatusCancelado;
    QAction* actContratoStatusSuspender;
    QAction* actContratoStatusDesbloquear;
    QAction* actContratoComissao;
    QAction* actContratoAprovarCobranca;
    QAction* actConsultaNota;
    // No control: the history dialogs of the current item.
    QAction* actExcluirReajuste;
    QAction* actCobranca;

    // The linked-contract search; tests put their own answer (0: none chosen).
    static std::function<qint64(QWidget* parent)> EscolheVinculado;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;
    void FormDestroy() override;

private:
    void CreateFrames();
    void DSStateChange();
    void DSDataChange(TKxField* campo);
    void AtualizaAcoes();
    void CarregaStatus();
    void SalvaStatus();
    void LeCliForDoCadastro();
    void Protege(const std::function<void()>& acao);

    TContrato* m_contrato = nullptr;
    std::unique_ptr<TEnvironmentPesist> m_ambiente;
    QString m_registro;
    bool m_comissaoPorNota = false;
    bool m_cliForLido = false;
    bool m_pesquisou = false;
    bool m_carregandoStatus = false;
};
