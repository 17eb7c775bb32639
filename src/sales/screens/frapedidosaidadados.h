#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class TKxDataSource;
class TKxDBComboBox;
class TKxDBEdit;
class TKxDbCheckBox;
class TKxEditNum;
class TKxLocateCode;

// The "&Pedido" tab of the sales-order screen: the order's header in two
// groups, its payment, delivery and freight sub-tabs, and the totals panel,
// all bound to the screen's order data source. The screen drives it.
class TfraPedidoSaidaDados final : public QWidget {
    Q_OBJECT
public:
    TfraPedidoSaidaDados(TKxDataSource* ds, TKxDataSource* dsImpTot, QWidget* parent = nullptr);
    ~TfraPedidoSaidaDados() override;

    // Enables the groups, sub-tabs and totals while the order is edited.
    void HabilitaEdicao(bool editando);
    // The cancellation reason shows only on a cancelled order.
    void MostraMotivoCancelamento(bool mostra);

    QGroupBox* grpA;
    TKxLocateCode* FK_OPERNOTA;
    TKxLocateCode* FK_Empresa;
    TKxLocateCode* FK_CLIFOR;
    QCheckBox* preCliente;
    TKxLocateCode* fk_ContatoCliFor;
    TKxDBComboBox* ConsumidorFinal;
    QGroupBox* grpB;
    TKxDBEdit* Numero;
    TKxDBEdit* DataValidade;
    TKxLocateCode* FK_PEDIDOSAIDASTATUS;
    TKxDBEdit* SeuPedido;
    TKxDBEdit* DataEnvio;
    TKxDBEdit* DataPrevisaoFechamento;
    TKxDBComboBox* IndPresenca;
    QCheckBox* RenumerarPedido;
    TKxDBEdit* DataGeracao;
    TKxLocateCode* Fk_UfDest;

    QTabWidget* PageDados;
    QWidget* tbsPagamento;
    TKxLocateCode* FK_CONDPAGTO;
    QPushButton* btPagamentoCustomizavel;
    TKxDBComboBox* DesdobrIPI;
    TKxLocateCode* FK_EndComercial;
    TKxLocateCode* FK_Historico;
    TKxLocateCode* FK_PedidoSaidaOrigem;
    TKxLocateCode* FK_TABPRECO;
    QGroupBox* grpOrcamentoPDV;
    TKxLocateCode* FK_VENDEDORORCAMENTO;
    QWidget* tbsEntrega;
    TKxLocateCode* FK_ENDENTREGA;
    TKxLocateCode* FK_MUNICIPIO_Prest;
    TKxDBEdit* CepCliFor;
    TKxDBEdit* EnderecoEntrega;
    TKxDbCheckBox* EntregaRetira;
    TKxDBEdit* ObsEntrega;
    TKxLocateCode* FK_TRANSP;
    TKxLocateCode* FK_TRANSPREDESP;
    TKxLocateCode* Fk_EventoFilto;
    TKxDBEdit* DtEvento;
    QWidget* tbsFrete;
    TKxDBComboBox* TipoFrete;
    TKxDBEdit* VlrSeguro;
    TKxDBEdit* VlrFrete;
    TKxDBEdit* VlrOutrasDesp;
    QGroupBox* grpMotivo;
    TKxDBEdit* motivoCancelamento;
    TKxDBEdit* FK_CARACCONDICAO;
    TKxDBEdit* FK_CARACINSTRUCAO;
    QCheckBox* informouPesoManualmente;
    TKxDBEdit* caracEspecie;
    TKxDBEdit* caracVolumes;
    TKxDBEdit* caracMarca;
    QCheckBox* informouVolumeManualmente;
    TKxDBEdit* caracPlaca;

    QWidget* pnlTotGeral;
    QLabel* lblTotaisIndisponiveis;
    QWidget* pnlTotais;
    TKxDBEdit* TotalProduto;
    TKxDBEdit* TotalServico;
    TKxDBEdit* TotalICMS;
    TKxDBEdit* TotalIPI;
    TKxDBEdit* TotalDescItem;
    TKxDBEdit* PercDesconto;
    TKxDBEdit* PercEncargoFinan;
    TKxEditNum* vlrDesconto;
    TKxEditNum* vlrEncargoFinan;
    TKxDBEdit* TotalGeral;
};
