#pragma once

#include "frapedidosaidaoperacoes.h"
#include "frmpadraobusiness.h"

#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTabWidget;
class TEnvironmentPesist;
class TfraMensagensCfop;
class TfraPedidoNotaImposto;
class TmanFollowUp;
class TfraPedidoSaidaDados;
class TfraPedidoSaidaItem;
class TKxCheckList;
class TKxDataSource;
class TKxEdit;
class TPedidoSaida;
class TPedidoSaidaPesquisa;

// The screen of sales orders and the three kinds of quotation: searched by
// status (the user's choice kept between sessions), typed with their items,
// saved with their automatic commissions in one transaction, copied, and
// moved through their life on the "Operações" tab. The action that opens it
// sets its mode; an action carrying an order opens it read-only on that order.
class TfrmPedidoSaida final : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmPedidoSaida(QWidget* parent = nullptr);
    ~TfrmPedidoSaida() override;

    // An address as the postal-code service gives it for a CEP.
    struct TEnderecoCep {
        QString Logradouro, Bairro, Cidade, Uf;
    };
    static TEnderecoCep ConsultaCepNaWeb(const QString& cep);

    // Dialogs and services outside this screen; tests put scripted ones here.
    struct THooks {
        // The salesman of a new point-of-sale quotation; false when cancelled.
        std::function<bool(qint64& vendedor)> BuscaVendedor;
        // The postal-code service (it tells the user itself when it fails).
        std::function<TEnderecoCep(const QString& cep)> ConsultaCep;
    };
    static THooks Hooks;

    TModoPedidoSaida Modo() const { return m_modo; }
    TPedidoSaida* Pedido() const { return m_pedido; }
    bool Copiando() const { return m_copiando; }
    bool EmConsulta() const { return m_consulta; }
    // The document type the mode searches and saves.
    QString TipoDocumento() const;

    // The statuses of the checked boxes, in the mode's order.
    QVector<int> FiltroStatus() const;
    void LookUpFormBeforeExecute();
    void MontaPesquisa(bool executa);
    void CarregaFiltroStatus();
    void SalvaFiltroStatus();
    // Sets the screen up for the opening action; run at the first show and
    // again only when the action's mode changes.
    void PreparaModo();
    // The mode the opening action asks for.
    TModoPedidoSaida ModoDaAcao() const;
    void VerificaConsulta();
    void CarregaPedido(const QVariant& chave);
    void AtualizaOperacoes();
    void BtnCopiaPedidoClick();
    void GeraTarefaWorkflow();
    void GeraComissaoAutomatica();
    void AnaliseCredito();

    // --- handlers
    void KxPagPesquisaShow() override;
    void KxPagDadosShow() override;
    void KxPageControlChange() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void DSStateChange();
    void DSDataChange();
    void FK_CLIFORExit();
    void FK_CLIFORBeforeSearch();
    void NumeroExit();
    void FK_TABPRECOExit();
    void FK_TRANSPExit();
    void CepCliForExit();
    // The payment conditions the order may take, by its client's own.
    void FiltraCondicaoPagamento();
    void btPagamentoCustomizavelClick();
    void vlrDescontoExit();
    void vlrEncargoFinanExit();
    void pnlTotGeralDblClick();
    void tsbTotalImpostosShow();
    void TbsFollowUpShow();
    void ItemAlterando();
    void ItemGravado();

    // --- controls
    QLabel* Label1;
    TKxEdit* Edt;
    QPushButton* SpeedButton1;
    QPushButton* btnAnaliseCredito;
    QPushButton* BtnCopiaPedido;
    TPedidoSaidaPesquisa* fraPesquisa;
    TKxCheckList* cbStatus;
    QTabWidget* PagePedido;
    QWidget* tbsPedido;
    QWidget* tbsItens;
    QWidget* tbsTotalImpostos;
    QWidget* TbsFollowUp;
    QWidget* tbsOperacoes;
    TfraPedidoSaidaDados* fraDados;
    TfraPedidoSaidaItem* fraItens;
    TfraPedidoNotaImposto* fraImpostos;
    TfraMensagensCfop* fraMensagens;
    TmanFollowUp* fraFollowUp;
    TfraPedidoSaidaOperacoes* fraOperacoes;
    TKxDataSource* dsImpTot;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void LigaPedido(TPedidoSaida* pedido);
    void AtualizaValores();
    void AtualizaPagamentoCustomizavel();
    void MostraTotais(bool disponiveis, const QString& aviso = QString());
    bool PedidoEditando() const;

    TModoPedidoSaida m_modo = TModoPedidoSaida::Pedido;
    TPedidoSaida* m_pedido = nullptr;  // the screen's own, or the one it was handed
    TPedidoSaida* m_proprio = nullptr;
    std::unique_ptr<TEnvironmentPesist> m_ambiente;
    bool m_copiando = false;
    bool m_consulta = false;
    bool m_comissaoPorNota = false;
    bool m_modoPreparado = false;
    bool m_primeiraVezDados = true;
    QString m_tabPrecoAnterior;
    QString m_filtroItem;
    QString m_direitosConsulta;
    // The payment conditions allowed by the client's own, while editing.
    int m_condicaoClienteFiltro = -1;
    QString m_filtroCondicao;
};
