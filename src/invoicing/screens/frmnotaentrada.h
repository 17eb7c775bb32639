#pragma once

#include "frmnotasaidaacoes.h"
#include "frmpadraobusiness.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QTabWidget;
class QToolBar;
class TEnvironmentPesist;
class TfraMensagensCfop;
class TfraNotaEntradaImportacao;
class TfraNotaEntradaItem;
class TfraNotaSaidaTotais;
class TfraPedidoNotaImposto;
class TKxCheckList;
class TKxDataSource;
class TKxDBComboBox;
class TKxDbCheckBox;
class TKxDBEdit;
class TKxLocateCode;
class TLookUpForm;
class TmanFollowUp;
class TNotaEntrada;

// What the incoming note on screen is, as the operation actions' rules read it.
struct TEstadoNotaEntrada {
    bool Ativa = false;          // a stored note is loaded
    bool Editando = false;       // its header is being edited or inserted
    int Status = 0;
    int Modo = 0;                // how a calling screen handed it over (2, 3, 4)
    bool Importacao = false;     // its operation is an import one
    bool Beneficiamento = false; // its operation is a processing one
    bool EmissaoPropria = false;
    bool SemNumero = false;      // numbered "######"
    bool SerieNFe = false;       // the series' document model is 55
    bool Recibo = false;         // the NF-e has a receipt number
    bool Protocolo = false;      // the NF-e has an authorisation protocol
    bool Autorizada = false;     // the NF-e's return text tells it was authorised
    bool Rejeitada = false;      // the NF-e's return text tells it was refused
    bool ProtocoloCancelamento = false;
    bool EnviaEventos = false;   // the recipient-event sender is installed
    bool OsBeneficiamento = false; // the processing service orders are installed
};

// The buyers' and fiscal clerk's screen of incoming notes: searched by
// status (kept per user), typed with their items, messages and follow-ups,
// and driven through the physical and fiscal receipts, their cancelling,
// printing and the own-issue NF-e steps on "&Operações". Another screen may
// hand it a note through the opening action (view only, restricted edit, a
// generated note, or the receipt of a devolution that the caller saves).
class TfrmNotaEntrada final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmNotaEntrada(QWidget* parent = nullptr);
    ~TfrmNotaEntrada() override;

    TNotaEntrada* Nota() const { return m_nota; }
    bool NotaAtiva() const;
    bool Editando() const;
    bool Restrita() const { return m_restrita; }
    bool RecebimentoDevolucao() const { return m_devolucao; }

    // Each operation action's rule by its name.
    static QHash<QString, TRegraAcao> Regras(const TEstadoNotaEntrada& estado);
    // The statuses the ticked boxes of " Somente status " list, in box order;
    // none ticked lists every status.
    static QVector<int> StatusMarcados(const QVector<bool>& marcados);
    TEstadoNotaEntrada Estado() const;
    void AtualizaEstado();
    void MontaPesquisa();
    void RecarregaNota();

    // --- what the actions run
    void ProcessarRecebimentoFisico();
    void ProcessarRecebimentoFiscal();
    void CancelarRecebimentoFisico();
    void CancelarRecebimentoFiscal();
    void CancelarNFe();
    void Imprimir();
    void Reimprimir();
    void Preview();
    void EnviaNFe();
    void RetornoNFe();
    void BtnCopiaNotaClick();
    void emissaoPropriaClick();
    // The note built from the spreadsheet the user chose, left to be reviewed and saved.
    void btnImportExcelClick();
    // The tabs an operation shows: import data for an import operation, the
    // complementary NF-e for a complement or return on a model-55 series.
    void AtualizaAbasOperacao();
    void vlrDescontoExit();
    void vlrEncargoFinanExit();
    void btPagamentoCustomizavelClick();
    void pnlTotGeralDblClick();
    // A date after today's only warns; true when it warned.
    bool dataEmissaoExit();
    bool DATAENTRADAExit();
    // The commercial address's register link: the client/supplier register
    // opens on the note's supplier, showing its addresses.
    void FK_EndComercialBeforeLink();
    // The item frame learns whether the note's operation is an import one.
    void tsItensShow();

    // The spreadsheet the import reads; the open dialog unless a test puts its own.
    static std::function<QString(QWidget* parent)> EscolhePlanilha;
    static const QString MsgTotaisIndisponiveis;
    static const QString MsgImportaEmEdicao;

    // The steps of the facade and the checks of other areas, replaceable by tests.
    struct TPassos {
        std::function<void(TNotaEntrada*)> RecebeFisico;
        std::function<void(TNotaEntrada*)> RecebeFiscal;
        std::function<void(TNotaEntrada*)> CancelaFisico;
        std::function<void(TNotaEntrada*)> CancelaFiscal;
        std::function<void(TNotaEntrada*)> CancelaNFe;
        std::function<void(TNotaEntrada*)> Imprimir;
        std::function<void(TNotaEntrada*, bool preview)> Reimprimir;
        std::function<bool(qint64 fornecedor)> FornecedorBloqueado;
        std::function<bool(const QString& atividade)> TemAcesso;
        std::function<QDate()> UltimoFechamento;
    };
    static TPassos Passos;

    static const QString MsgFornecedorBloqueado;
    static const QString MsgTolerancia;
    static const QString MsgDataEntrada;
    static const QString MsgPeriodoFechado;
    static const QString MsgEmissaoFutura;
    static const QString MsgEntradaFutura;

    void PopMessage(const TMsgObject& object, const TParamsArray& params) override;
    void KxPagPesquisaShow() override;
    void KxPagDadosShow() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

    // --- controls
    QPushButton* BtnCopiaNota;
    QPushButton* btnImportExcel;
    QGroupBox* grpStatus;
    TKxCheckList* cbStatus;
    QTabWidget* PagePedido;
    QWidget* tbsNota;
    QWidget* tsItens;
    QWidget* tsbTotalImpostos;
    QWidget* tbsFollowUp;
    QWidget* TabSheet1;
    QGroupBox* grPedidoA;
    QGroupBox* grPedidoB;
    QTabWidget* PageDados;
    QWidget* tbsPagamento;
    QWidget* tsEnderecos;
    QWidget* tbsFrete;
    QWidget* TbsComplemeto;
    QWidget* TbsDadosImport;
    TKxDBEdit* DbEdtChaveNFeOrig;
    TLookUpForm* LookUpForm1;
    TfraNotaEntradaImportacao* fraImportacao;
    TfraMensagensCfop* fraMensagensImport;
    TfraNotaSaidaTotais* pnlTotGeral;
    QPushButton* btPagamentoCustomizavel;
    TKxDBComboBox* DESDOBRAMENTOIPI;
    TKxLocateCode* FK_EndComercial;
    TKxDBComboBox* IdDest;
    QGroupBox* grTransportadoras;
    QLabel* CartaCorrecao;
    TKxLocateCode* fk_opernota;
    TKxLocateCode* FK_Empresa;
    TKxLocateCode* FK_CLIFOR;
    TKxDBEdit* edtCHV_NFE;
    TKxDBEdit* Numero;
    TKxLocateCode* FK_NOTAENTRADASTATUS;
    TKxDBEdit* dataEmissao;
    TKxLocateCode* FK_SERIENOTA;
    TKxDBEdit* DATAENTRADA;
    TKxDbCheckBox* emissaoPropria;
    TKxLocateCode* FK_CONDPAGTO;
    TKxLocateCode* FK_TRANSP;
    TKxLocateCode* FK_TranspRedesp;
    TKxDBComboBox* TipoFrete;
    TKxDBEdit* VlrFrete;
    TKxDBEdit* vlrSeguro;
    TKxDBEdit* vlrOutrasDesp;
    TKxDBEdit* vlrCustoBeneficiamento;
    QGroupBox* grCaracteristicas;
    TKxDBEdit* CARACESPECIE;
    TKxDBEdit* CARACPLACA;
    TKxDBEdit* CARACMARCA;
    TKxDBEdit* CARACNUMERO;
    TKxDBEdit* CARACVOLUMES;
    TKxDBEdit* PESOLIQUIDO;
    TKxDBEdit* PESOBRUTO;
    TKxDbCheckBox* informouPesoManualmente;
    TKxDbCheckBox* informouVolumeManualmente;
    TfraNotaEntradaItem* fraItens;
    TfraPedidoNotaImposto* fraImpostos;
    TfraMensagensCfop* fraMensagens;
    TmanFollowUp* fraFollowUp;
    TKxDataSource* dsImpTot;
    QToolBar* ToolBarNotaEntrada;

    QAction* actProcessarRecebimentoFisico;
    QAction* actCancelarRecebimentoFisico;
    QAction* actConsultaNotaFin;
    QAction* actAjustesImpostos;
    QAction* ActConsultaPedidoOrigem;
    QAction* actProcessarRecebimentoFiscal;
    QAction* actCancelarRecebimentoFiscal;
    QAction* actNaturezaExtraNotaEntrada;
    QAction* actPreviewNF;
    QAction* actEnviaNfeSped;
    QAction* actRetornoNfeSped;
    QAction* actImprimeDanfe;
    QAction* actGeraOsBenef;
    QAction* ActCCe;
    QAction* actEventosNFe;
    QAction* actImprimirNota;
    QAction* actReimprimir;
    QAction* actCancelarNFe;
    QAction* actInfoNFe;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The note's operation is an import one.
    bool OperacaoImportacao() const;
    QAction* NovaAcao(const char* nome, const QString& legenda, std::function<void()> executa);
    QList<QAction*> Acoes() const;
    void LigaNota(TNotaEntrada* nota);
    void RecebeNota();
    void HabilitaEdicao(bool editando);
    void DSDataChange(const QString& campo);
    void HabilitaMensagens();
    void AtualizaValores();
    void ItemGravado();
    // The blocked-supplier and tolerance checks of both receipts.
    bool PodeReceber();
    // A receipt or cancel step: the action states recomputed however it ends.
    void Passo(const std::function<void()>& passo);

    TNotaEntrada* m_nota = nullptr;
    TNotaEntrada* m_propria = nullptr;
    std::unique_ptr<TEnvironmentPesist> m_ambiente;
    bool m_restrita = false;
    bool m_devolucao = false;
    bool m_recebida = false;
    // The operation offers the tax adjustments (an import or a future delivery).
    bool m_ajustesPorOperacao = false;
};
