#include "frapedidosaidadados.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdbcheckbox.h"
#include "kxdbcombobox.h"
#include "kxdbedit.h"
#include "kxeditnum.h"
#include "kxlocatecode.h"
#include "telasdocumento.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frapedidosaidadados {

using telasdocumento::Busca;
using telasdocumento::Combo;
using telasdocumento::Edit;
using telasdocumento::Grade;

} // namespace frapedidosaidadados

TfraPedidoSaidaDados::TfraPedidoSaidaDados(TKxDataSource* ds, TKxDataSource* dsImpTot, QWidget* parent)
    : QWidget(parent)
{
    using namespace frapedidosaidadados;
    setObjectName(QStringLiteral("fraPedidoSaidaDados"));
    auto* pagina = new QVBoxLayout(this);

    grpA = new QGroupBox(this);
    grpA->setObjectName(QStringLiteral("grpA"));
    FK_OPERNOTA = Busca(grpA, "FK_OPERNOTA", QStringLiteral("Finalidade do Pedido"), ds, "FK_OPERNOTA", "FatOperNota",
                        "PK_OPERNOTA", "DESCRICAO", "Sentido = 'S'");
    FK_Empresa = Busca(grpA, "FK_Empresa", QStringLiteral("Empresa"), ds, "FK_EMPRESA", "VIEWALLEMPRESAS",
                       "PK_EMPRESAS", "NOME");
    FK_Empresa->setEnabled(false);
    FK_CLIFOR = Busca(grpA, "FK_CLIFOR", QStringLiteral("Cliente"), ds, "FK_CLIFOR", "AllCliFor", "PK_CLIFOR", "NOME");
    preCliente = new QCheckBox(QStringLiteral("Pré-Cliente"), grpA);
    preCliente->setObjectName(QStringLiteral("preCliente"));
    fk_ContatoCliFor = Busca(grpA, "fk_ContatoCliFor", QStringLiteral("Contato"), ds, "FK_CONTATOCLIFOR",
                             "AllContatoCliFor", "PK_CONTATOCLIFOR", "NOME");
    ConsumidorFinal = Combo(grpA, "ConsumidorFinal", QStringLiteral("Consumidor Final"), ds, "CONSUMIDORFINAL",
                            {QStringLiteral("0 - Não"), QStringLiteral("1 - Sim")});
    auto* gradeA = Grade(grpA);
    gradeA->addWidget(FK_OPERNOTA, 0, 0, 1, 2);
    gradeA->addWidget(FK_Empresa, 0, 2, 1, 2);
    gradeA->addWidget(FK_CLIFOR, 1, 0, 1, 3);
    gradeA->addWidget(preCliente, 1, 3);
    gradeA->addWidget(fk_ContatoCliFor, 2, 0, 1, 2);
    gradeA->addWidget(ConsumidorFinal, 2, 2);
    pagina->addWidget(grpA);

    grpB = new QGroupBox(this);
    grpB->setObjectName(QStringLiteral("grpB"));
    Numero = Edit(grpB, "Numero", QStringLiteral("Número do Pedido"), ds, "NUMERO");
    DataValidade = Edit(grpB, "DataValidade", QStringLiteral("Data Validade"), ds, "DATAVALIDADE");
    FK_PEDIDOSAIDASTATUS = Busca(grpB, "FK_PEDIDOSAIDASTATUS", QStringLiteral(" Status"), ds, "FK_PEDIDOSAIDASTATUS",
                                 "PEDIDOSAIDASTATUS", "PK_PEDIDOSAIDASTATUS", "DESCRICAO");
    FK_PEDIDOSAIDASTATUS->setEnabled(false);
    SeuPedido = Edit(grpB, "SeuPedido", QStringLiteral("Seu Pedido"), ds, "SEUPEDIDO");
    DataEnvio = Edit(grpB, "DataEnvio", QStringLiteral("Data Envio"), ds, "DATAENVIO");
    DataPrevisaoFechamento =
        Edit(grpB, "DataPrevisaoFechamento", QStringLiteral("Data Previsão Fechamento"), ds, "DATAPREVISAOFECHAMENTO");
    IndPresenca = Combo(grpB, "IndPresenca", QStringLiteral("Indicador de Presença"), ds, "INDPRESENCA",
                        {QStringLiteral("0 - Não"), QStringLiteral("1 - Oper presencial"),
                         QStringLiteral("2 - Oper Não pres, Internet."),
                         QStringLiteral("3 - Oper Não pres, teleatendimento."),
                         QStringLiteral("9 - Oper Não pres, outros.")});
    RenumerarPedido = new QCheckBox(QStringLiteral("Renumerar"), grpB);
    RenumerarPedido->setObjectName(QStringLiteral("RenumerarPedido"));
    DataGeracao = Edit(grpB, "DataGeracao", QStringLiteral("Data Geração"), ds, "DATAGERACAO");
    DataGeracao->setReadOnly(true);
    Fk_UfDest = Busca(grpB, "Fk_UfDest", QStringLiteral("UF Destino"), ds, "FK_ENDENTREGA", "AllEndCliFor",
                      "PK_ENDCLIFOR", "FK_UF");
    Fk_UfDest->hide();
    auto* gradeB = Grade(grpB);
    gradeB->addWidget(Numero, 0, 0);
    gradeB->addWidget(DataValidade, 0, 1);
    gradeB->addWidget(FK_PEDIDOSAIDASTATUS, 0, 2, 1, 2);
    gradeB->addWidget(SeuPedido, 1, 0);
    gradeB->addWidget(DataEnvio, 1, 1);
    gradeB->addWidget(DataPrevisaoFechamento, 1, 2);
    gradeB->addWidget(IndPresenca, 1, 3);
    gradeB->addWidget(RenumerarPedido, 2, 0);
    gradeB->addWidget(DataGeracao, 2, 1);
    gradeB->addWidget(Fk_UfDest, 2, 2);
    pagina->addWidget(grpB);

    PageDados = new QTabWidget(this);
    PageDados->setObjectName(QStringLiteral("PageDados"));
    tbsPagamento = new QWidget;
    tbsPagamento->setObjectName(QStringLiteral("tbsPagamento"));
    FK_CONDPAGTO = Busca(tbsPagamento, "FK_CONDPAGTO", QStringLiteral("Condição de Pagamento"), ds, "FK_CONDPAGTO",
                         "FatCondPagto", "PK_CONDPAGTO", "DESCRICAO");
    btPagamentoCustomizavel = new QPushButton(QStringLiteral("Pagamento Customizável"), tbsPagamento);
    btPagamentoCustomizavel->setObjectName(QStringLiteral("btPagamentoCustomizavel"));
    DesdobrIPI = Combo(tbsPagamento, "DesdobrIPI", QStringLiteral("Desdobramento de IPI"), ds, "DESDOBRAMENTOIPI",
                       {QStringLiteral("1 - IPI DISTRIBUIDO NAS PARCELAS"), QStringLiteral("2 - IPI EM PARCELA SEPARADA"),
                        QStringLiteral("3 - IPI ADICIONADO SOMENTE NA 1º PARCELA")});
    FK_EndComercial = Busca(tbsPagamento, "FK_EndComercial", QStringLiteral("Endereço Comercial (Faturamento)"), ds,
                            "FK_ENDCOMERCIAL", "AllEndCliFor", "PK_ENDCLIFOR", "ENDERECO");
    FK_Historico = Busca(tbsPagamento, "FK_Historico", QStringLiteral("Historico do Item"), ds, "FK_HISTORICOITEM",
                         "HISTORICOITEM", "PK_HISTORICO", "DESCRICAO");
    FK_PedidoSaidaOrigem = Busca(tbsPagamento, "FK_PedidoSaidaOrigem", QStringLiteral("Origem do Contato"), ds,
                                 "FK_PEDIDOSAIDAORIGEM", "PEDIDOSAIDAORIGEM", "PK_PEDIDOSAIDAORIGEM", "DESCRICAO");
    FK_TABPRECO = Busca(tbsPagamento, "FK_TABPRECO", QStringLiteral("Tabela de Preço"), ds, "FK_TABPRECO",
                        "FatTabPreco", "PK_TABPRECO", "DESCRICAO", "ativo='1'");
    grpOrcamentoPDV = new QGroupBox(QStringLiteral("Vendedor - Orçamento PDV"), tbsPagamento);
    grpOrcamentoPDV->setObjectName(QStringLiteral("grpOrcamentoPDV"));
    FK_VENDEDORORCAMENTO = Busca(grpOrcamentoPDV, "FK_VENDEDORORCAMENTO", QStringLiteral("Vendedor"), ds,
                                 "FK_VENDEDORORCAMENTO", "AllCliFor", "PK_CLIFOR", "NOME", "Vendedor = '1' ");
    Grade(grpOrcamentoPDV)->addWidget(FK_VENDEDORORCAMENTO, 0, 0);
    auto* gradePag = Grade(tbsPagamento);
    gradePag->addWidget(FK_CONDPAGTO, 0, 0, 1, 2);
    gradePag->addWidget(btPagamentoCustomizavel, 0, 2);
    gradePag->addWidget(DesdobrIPI, 0, 3);
    gradePag->addWidget(FK_EndComercial, 1, 0, 1, 2);
    gradePag->addWidget(FK_Historico, 1, 2, 1, 2);
    gradePag->addWidget(FK_PedidoSaidaOrigem, 2, 0, 1, 2);
    gradePag->addWidget(FK_TABPRECO, 2, 2, 1, 2);
    gradePag->addWidget(grpOrcamentoPDV, 3, 0, 1, 4);
    PageDados->addTab(tbsPagamento, QStringLiteral("Pagamento"));

    tbsEntrega = new QWidget;
    tbsEntrega->setObjectName(QStringLiteral("tbsEntrega"));
    FK_ENDENTREGA = Busca(tbsEntrega, "FK_ENDENTREGA", QStringLiteral("Endereço Entrega"), ds, "FK_ENDENTREGA",
                          "AllEndCliFor", "PK_ENDCLIFOR", "ENDERECO");
    FK_TRANSP = Busca(tbsEntrega, "FK_TRANSP", QStringLiteral("Transportadora"), ds, "FK_TRANSP", "AllCliFor",
                      "PK_CLIFOR", "NOME", "Transportadora = '1'");
    FK_TRANSPREDESP = Busca(tbsEntrega, "FK_TRANSPREDESP", QStringLiteral("Transportadora Redespacho"), ds,
                            "FK_TRANSPREDESP", "AllCliFor", "PK_CLIFOR", "NOME", "Transportadora = '1'");
    Fk_EventoFilto = Busca(tbsEntrega, "Fk_EventoFilto", QStringLiteral("Evento"), ds, "FK_FILTRO", "AllFiltro",
                           "PK_FILTRO", "DESCRICAO", "Tipo = 23");
    DtEvento = Edit(tbsEntrega, "DtEvento", QStringLiteral("Data Evento"), ds, "DTEVENTO");
    FK_MUNICIPIO_Prest = Busca(tbsEntrega, "FK_MUNICIPIO_Prest", QStringLiteral("Município de Prestação"), ds,
                               "FK_MUNICIPIO_PREST", "AllMunicipio", "PK_MUNICIPIO", "MUNICIPIO");
    // The CEP is kept as its eight digits.
    CepCliFor = Edit(tbsEntrega, "CepCliFor", QStringLiteral("CEP"), ds, "CEPENTREGA");
    CepCliFor->SetMascara(QStringLiteral("99999-999;0; "));
    EnderecoEntrega = Edit(tbsEntrega, "EnderecoEntrega", QStringLiteral("Endereço"), ds, "ENDERECOENTREGA");
    EntregaRetira = new TKxDbCheckBox(tbsEntrega);
    EntregaRetira->setObjectName(QStringLiteral("EntregaRetira"));
    EntregaRetira->setText(QStringLiteral("Retira"));
    EntregaRetira->SetValueChecked(QStringLiteral("1"));
    EntregaRetira->SetValueUnchecked(QStringLiteral("0"));
    EntregaRetira->SetDataSource(ds);
    EntregaRetira->SetDataField(QStringLiteral("ENTREGARETIRA"));
    ObsEntrega = Edit(tbsEntrega, "ObsEntrega", QStringLiteral("Observação de Entrega"), ds, "OBSENTREGA");
    auto* gradeEnt = Grade(tbsEntrega);
    gradeEnt->addWidget(FK_ENDENTREGA, 0, 0, 1, 2);
    gradeEnt->addWidget(FK_MUNICIPIO_Prest, 0, 2, 1, 2);
    gradeEnt->addWidget(CepCliFor, 1, 0);
    gradeEnt->addWidget(EnderecoEntrega, 1, 1, 1, 2);
    gradeEnt->addWidget(EntregaRetira, 1, 3);
    gradeEnt->addWidget(ObsEntrega, 2, 0, 1, 4);
    gradeEnt->addWidget(FK_TRANSP, 3, 0);
    gradeEnt->addWidget(FK_TRANSPREDESP, 3, 1);
    gradeEnt->addWidget(Fk_EventoFilto, 3, 2);
    gradeEnt->addWidget(DtEvento, 3, 3);
    PageDados->addTab(tbsEntrega, QStringLiteral("Entrega"));

    tbsFrete = new QWidget;
    tbsFrete->setObjectName(QStringLiteral("tbsFrete"));
    TipoFrete = Combo(tbsFrete, "TipoFrete", QStringLiteral("Tipo Frete"), ds, "TIPOFRETE",
                      {QStringLiteral("1 - REMETENTE"), QStringLiteral("2 - DESTINATÁRIO"), QStringLiteral("3 - TERCEIROS"),
                       QStringLiteral("4 - TRANSP. PRÓP. POR CONTA DO REM."),
                       QStringLiteral("5 - TRANSP. PRÓP. POR CONTA DO DEST."), QStringLiteral("9 - SEM FRETE")});
    VlrSeguro = Edit(tbsFrete, "VlrSeguro", QStringLiteral("Valor Seguro"), ds, "VLRSEGURO");
    VlrFrete = Edit(tbsFrete, "VlrFrete", QStringLiteral("Valor Frete "), ds, "VLRFRETE");
    VlrOutrasDesp = Edit(tbsFrete, "VlrOutrasDesp", QStringLiteral("Valor Outros"), ds, "VLROUTRASDESP");
    grpMotivo = new QGroupBox(tbsFrete);
    grpMotivo->setObjectName(QStringLiteral("grpMotivo"));
    motivoCancelamento =
        Edit(grpMotivo, "motivoCancelamento", QStringLiteral("Motivo do cancelamento"), ds, "MOTIVOCANCELAMENTO");
    motivoCancelamento->setReadOnly(true);
    Grade(grpMotivo)->addWidget(motivoCancelamento, 0, 0);
    // Codes the printed order shows as typed.
    FK_CARACCONDICAO = Edit(tbsFrete, "FK_CARACCONDICAO", QStringLiteral("Condição de Pagamento"), ds, "FK_CARACCONDICAO");
    FK_CARACINSTRUCAO =
        Edit(tbsFrete, "FK_CARACINSTRUCAO", QStringLiteral("Instrução de Cobrança"), ds, "FK_CARACINSTRUCAO");
    auto* caracteristicas = new QGroupBox(QStringLiteral(" Características "), tbsFrete);
    informouPesoManualmente = new QCheckBox(QStringLiteral("Peso informado manualmente"), caracteristicas);
    informouPesoManualmente->setObjectName(QStringLiteral("informouPesoManualmente"));
    caracEspecie = Edit(caracteristicas, "caracEspecie", QStringLiteral("Espécie"), ds, "CARACESPECIE");
    caracVolumes = Edit(caracteristicas, "caracVolumes", QStringLiteral("Volumes"), ds, "CARACVOLUMES");
    caracVolumes->setMaxLength(9);
    caracMarca = Edit(caracteristicas, "caracMarca", QStringLiteral("Marca"), ds, "CARACMARCA");
    informouVolumeManualmente = new QCheckBox(QStringLiteral("Volume informado manualmente"), caracteristicas);
    informouVolumeManualmente->setObjectName(QStringLiteral("informouVolumeManualmente"));
    caracPlaca = Edit(caracteristicas, "caracPlaca", QStringLiteral("Placa"), ds, "CARACPLACA");
    auto* gradeCarac = Grade(caracteristicas);
    gradeCarac->addWidget(informouPesoManualmente, 0, 0);
    gradeCarac->addWidget(caracEspecie, 0, 1);
    gradeCarac->addWidget(caracVolumes, 0, 2);
    gradeCarac->addWidget(caracMarca, 1, 0);
    gradeCarac->addWidget(informouVolumeManualmente, 1, 1);
    gradeCarac->addWidget(caracPlaca, 1, 2);
    auto* gradeFrete = Grade(tbsFrete);
    gradeFrete->addWidget(TipoFrete, 0, 0);
    gradeFrete->addWidget(VlrSeguro, 0, 1);
    gradeFrete->addWidget(VlrFrete, 0, 2);
    gradeFrete->addWidget(VlrOutrasDesp, 0, 3);
    gradeFrete->addWidget(grpMotivo, 1, 0, 1, 4);
    gradeFrete->addWidget(FK_CARACCONDICAO, 2, 0, 1, 2);
    gradeFrete->addWidget(FK_CARACINSTRUCAO, 2, 2, 1, 2);
    gradeFrete->addWidget(caracteristicas, 3, 0, 1, 4);
    PageDados->addTab(tbsFrete, QStringLiteral("Frete/Seguro/Outros/Características"));
    pagina->addWidget(PageDados, 1);

    pnlTotGeral = new QWidget(this);
    pnlTotGeral->setObjectName(QStringLiteral("pnlTotGeral"));
    auto* totGeral = new QVBoxLayout(pnlTotGeral);
    lblTotaisIndisponiveis = new QLabel(pnlTotGeral);
    lblTotaisIndisponiveis->setObjectName(QStringLiteral("lblTotaisIndisponiveis"));
    lblTotaisIndisponiveis->hide();
    totGeral->addWidget(lblTotaisIndisponiveis);
    pnlTotais = new QWidget(pnlTotGeral);
    pnlTotais->setObjectName(QStringLiteral("pnlTotais"));
    TotalProduto = Edit(pnlTotais, "TotalProduto", QStringLiteral("Total Produto"), ds, "TOTALPRODUTO");
    TotalServico = Edit(pnlTotais, "TotalServico", QStringLiteral("Total Serviço"), ds, "TOTALSERVICO");
    TotalICMS = Edit(pnlTotais, "TotalICMS", QStringLiteral("Total ICMS"), dsImpTot, "VLRICMS");
    TotalIPI = Edit(pnlTotais, "TotalIPI", QStringLiteral("Total IPI"), dsImpTot, "VLRIPI");
    TotalDescItem = Edit(pnlTotais, "TotalDescItem", QStringLiteral("Tot. Desc.Item"), ds, "TOTALDESCONTOITEM");
    PercDesconto = Edit(pnlTotais, "PercDesconto", QStringLiteral("Percentual Desconto"), ds, "PERCDESCONTO");
    PercDesconto->SetDecimais(5);
    PercEncargoFinan = Edit(pnlTotais, "PercEncargoFinan", QStringLiteral("Encargo Financeiro"), ds, "PERCENCARGOFINAN");
    PercEncargoFinan->SetDecimais(5);
    vlrDesconto = new TKxEditNum(pnlTotais);
    vlrDesconto->setObjectName(QStringLiteral("vlrDesconto"));
    vlrDesconto->setReadOnly(true);
    vlrEncargoFinan = new TKxEditNum(pnlTotais);
    vlrEncargoFinan->setObjectName(QStringLiteral("vlrEncargoFinan"));
    TotalGeral = Edit(pnlTotais, "TotalGeral", QStringLiteral("Total"), ds, "TOTALGERAL");
    for (TKxDBEdit* leitura : {TotalProduto, TotalServico, TotalICMS, TotalIPI, TotalDescItem, TotalGeral})
        leitura->setReadOnly(true);
    auto* totais = new QHBoxLayout(pnlTotais);
    totais->setContentsMargins(4, 20, 4, 4);
    for (QWidget* w : std::initializer_list<QWidget*>{TotalProduto, TotalServico, TotalICMS, TotalIPI, TotalDescItem,
                                                      PercDesconto, vlrDesconto, PercEncargoFinan, vlrEncargoFinan,
                                                      TotalGeral})
        totais->addWidget(w);
    totGeral->addWidget(pnlTotais);
    pagina->addWidget(pnlTotGeral);
    MostraMotivoCancelamento(false);
}

TfraPedidoSaidaDados::~TfraPedidoSaidaDados() = default;

void TfraPedidoSaidaDados::HabilitaEdicao(bool editando)
{
    for (QWidget* w : std::initializer_list<QWidget*>{grpA, grpB, tbsPagamento, tbsEntrega, tbsFrete, pnlTotGeral})
        w->setEnabled(editando);
}

void TfraPedidoSaidaDados::MostraMotivoCancelamento(bool mostra)
{
    motivoCancelamento->setVisible(mostra);
    grpMotivo->setFixedHeight(mostra ? 111 : 95);
}
