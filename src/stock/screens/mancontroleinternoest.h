#pragma once

#include "controleinternoesthandle.h"
#include "formpadraosql.h"

#include <QString>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;
class TKxDataSet;
class TKxDbGrid;
class TKxLocateCode;
class TLabelDBComboBox;
class TLabelDBEdit;
class TLabelDBLookupCmb;
class TLabelDBMemo;
class TLookUpForm;
class TToolNavigator;

// Internal stock control documents ("Controle Interno de Estoque"): stock
// that enters, leaves or comes back without a fiscal note, with its shipping
// guide and protocol. Opened by "actImplantacaoSaldo" it keeps the opening
// balances instead, or the rotating inventory where the configuration asks.
// Saving posts the items and their average cost in the saving transaction,
// unless the guide or the protocol is in use: then printing posts them.
// Another screen opens one document through the message "CONTROLEINTERNOEST"
// (key, and optionally whether to start editing its guide).
class TManControleInternoEst : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TManControleInternoEst(QWidget* parent = nullptr);
    ~TManControleInternoEst() override;

    using TModo = TControleInternoEstHandle::TModo;

    bool ModoImplantacao() const { return m_modo != TModo::Ordinario; }
    bool InventarioRotativo() const { return m_modo == TModo::InventarioRotativo; }
    TModo Modo() const { return m_modo; }
    // The document the search page has chosen (or the message named); 0 when none.
    int ChaveEscolhida() const;
    // Opens the document with its items and guide, or closes them.
    void AbreDocumento(bool abrir);
    // The guide box, tab and protocol button as the configuration allows.
    void AtualizaImpressoes();
    // The fields the guide print needs before saving; false after saying so.
    bool PreChecaGuia();
    void ImprimeGuia();
    void ImprimeProtocolo();
    // Appends the lines of a collector file to the document being edited.
    void ImportaColetor(const QString& arquivo);

    // Item fields left (as their exit handlers run them).
    void ProdutoSaiu();
    void QtdeSolicitadaSaiu();
    void QtdeContadaSaiu();
    void UnitarioSaiu();
    void TotalSaiu();

    void PopMessage(const TMsgObject& object, const TParamsArray& params) override;

    TKxDataSet* qFatControleInternoEst;
    TKxDataSet* qFatControleInternoAdj;
    TKxDataSet* qControleInternoGuiaRem;

    TLookUpForm* lkfPesquisa;
    QWidget* pnlCabecalho;
    TLabelDBEdit* ldbSolicitante;
    TLabelDBEdit* ldbSequencia;
    TLabelDBEdit* ldbData;
    TLabelDBComboBox* cbTipoMovimento;
    TLabelDBLookupCmb* ldbFK_Empresas;
    TKxLocateCode* lcFK_CentroCusto;
    QCheckBox* chkGuiaRemessa;
    TLabelDBEdit* ldbHora;
    TKxLocateCode* lcFK_CliFor;

    QTabWidget* pgcItens;
    QWidget* tsProdutos;
    QWidget* tsGuia;
    TToolNavigator* tnItens;
    QPushButton* btnImportarColetor;
    QGroupBox* grpDados;
    QLabel* lblInforme;
    TLabelDBEdit* ldbQtdeSolicitada;
    TLabelDBEdit* ldbQtdeEntregue;
    TLabelDBEdit* ldbUnidade;
    TKxLocateCode* lcFK_Produto;
    TKxLocateCode* lcFK_OperFisica;
    TLabelDBEdit* ldbDocumento;
    TLabelDBEdit* ldbUnitario;
    TKxLocateCode* lcFK_CentroCustoItem;
    TLabelDBEdit* ldbTotal;
    TKxLocateCode* lcFK_OperFisicaSaida;
    TLabelDBEdit* ldbQtdeContada;
    TKxDbGrid* grdItens;

    QWidget* pnlGuia;
    QPushButton* btnImprimirGuia;
    TKxLocateCode* lcCliForOrigem;
    TKxLocateCode* lcEndOrigem;
    TKxLocateCode* lcCliForDestino;
    TKxLocateCode* lcEndDestino;
    TKxLocateCode* lcTransportadora;
    TLabelDBEdit* ldbGuia;
    TLabelDBEdit* ldbVolumes;
    TLabelDBEdit* ldbPeso;
    QGroupBox* rgPreview;
    QButtonGroup* grpPreview;

    QWidget* pnlObs;
    TLabelDBMemo* mmObs;
    QPushButton* btnImprimirProtocolo;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void tnItensBeforeManagerRec(int operation, bool& trap);
    void tnItensAfterManagerRec(int operation, bool erroTrans);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CriaCabecalho();
    void CriaItens();
    void CriaGuia();
    void CriaObservacoes();
    void AjustaModo();
    bool Editando() const;
    bool ValidaCabecalho();
    bool ValidaItem();
    void ProdutoMudou();
    void FiltraOperacoes();
    QString TipoMovimento() const;
    int Empresa() const;
    int Documento() const;
    int PreviewEscolhido() const;
    void EnderecoPadrao(const char* parte, const char* endereco);
    void MostraSaldo(bool fixo);

    TModo m_modo = TModo::Ordinario;
    bool m_usaGuia = false;
    bool m_usaProtocolo = false;
    bool m_centroCustoPorProduto = false;
    bool m_usaOperacaoArvore = false;
    QString m_ultimoDocumento;
    TKxDecimal m_solicitadaAnterior;
    QString m_produtoAnterior;
    int m_chaveMensagem = 0;
    int m_chaveGravada = 0;
    bool m_pesquisaFeita = false;
};
