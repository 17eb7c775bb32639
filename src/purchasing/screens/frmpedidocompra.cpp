#include "frmpedidocompra.h"

#include "frapedidocompraitem.h"
#include "frmpedidocomprasnnf.h"
#include "frmpedidoconsultasc.h"
#include "frmpedidovisualizarcotacao.h"

#include "importaritempedcomprahandle.h"
#include "pedidoentradafacade.h"
#include "pedidoentradahandle.h"

#include "frapedidonotaimposto.h"
#include "manfollowup.h"
#include "frmpedidonotacondpagto.h"
#include "framensagenscfop.h"
#include "telasdocumento.h"

#include "condpagto.h"
#include "itempedidoentrada.h"
#include "pedidoentrada.h"
#include "pedidonotahandle.h"
#include "pedidonotamensagem.h"
#include "pedidonotaimposto.h"

#include "checkacess.h"
#include "config.h"
#include "dm.h"
#include "empresa.h"
#include "environmentpesist.h"
#include "erpinfo.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxexception.h"
#include "kxfieldvalue.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "msgstack.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "screenregistry.h"
#include "session.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace frmpedidocompra {

// The boxes of " Somente status ", the statuses they select and the names
// they are kept under for the user.
struct TEntradaStatus {
    const char* Legenda;
    int Status;
    const char* Chave;
};

constexpr TEntradaStatus kStatus[] = {
    {"Aberto", 1, "StatusAberto"},          {"Aguard.Liberação", 2, "StatusAguardLib"},
    {"Liberado", 3, "StatusLiberado"},      {"Faturado Total", 4, "StatusFatTotal"},
    {"Faturado Parcial", 5, "StatusFatParcial"}, {"Liquidado", 6, "StatusLiquidado"},
    {"Cancelado", 7, "StatusCancelado"}};

const char* const kFornecedorBloqueado = "O Fornecedor pode estar bloqueado. Verifique!";

bool TemAcesso(const QString& apelido)
{
    TCheckAcess* acesso = CheckAcess();
    return !acesso || !acesso->Ativo() || acesso->TemAcesso(apelido);
}

bool ConfigLigada(const QString& nome)
{
    try {
        return GetConfigGeral()->GetValue(nome).toString().trimmed() == QLatin1String("1");
    } catch (const EKxError&) {
        return false;
    }
}

} // namespace frmpedidocompra

TfrmPedidoCompra::TfrmPedidoCompra(QWidget* parent)
    : TfrmPadraoBusiness(parent), m_pedido(new TPedidoEntrada(this)), m_proprio(m_pedido)
{
    using namespace frmpedidocompra;
    using telasdocumento::Busca;
    using telasdocumento::Edit;
    setObjectName(QStringLiteral("frmPedidoCompra"));
    dsImpTot = new TKxDataSource(this);
    setWindowTitle(QString::fromUtf8("Pedido de Compra - NOVA VERSÃO EM FASE DE CONSTRUÇÃO @"));

    // Search page: the statuses under the embedded search.
    auto* grupoStatus = new QGroupBox(QStringLiteral(" Somente status "), KxPagPesquisa);
    grupoStatus->setObjectName(QStringLiteral("gbStatus"));
    auto* grade = new QGridLayout(grupoStatus);
    int coluna = 0;
    for (const TEntradaStatus& entrada : kStatus) {
        auto* caixa = new QCheckBox(QString::fromUtf8(entrada.Legenda), grupoStatus);
        caixa->setObjectName(QString::fromLatin1(entrada.Chave));
        caixa->setProperty("Status", entrada.Status);
        grade->addWidget(caixa, 0, coluna++);
        connect(caixa, &QCheckBox::clicked, this, telasdocumento::Protegido([this] { cbStatusClick(); }));
        cbStatus << caixa;
    }
    grupoStatus->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (QVBoxLayout* pesquisa = KxLayoutDaPagina(KxPagPesquisa))
        pesquisa->addWidget(grupoStatus);
    LookUpForm->ReturnFromField = QStringLiteral("ID");
    LookUpForm->AutoExec = true;
    LookUpForm->BeforeExecute = [this](TLookUpForm*) { AtualizaSQLPesquisa(); };

    // Data page.
    QWidget* dados = telasdocumento::ConteudoRolavel(KxPagDados);
    auto* pagina = qobject_cast<QBoxLayout*>(dados->layout());
    pcDados = new QTabWidget(dados);
    pcDados->setObjectName(QStringLiteral("pcDados"));
    pagina->addWidget(pcDados, 1);

    tsPedido = new QWidget;
    tsPedido->setObjectName(QStringLiteral("tsPedido"));
    auto* layoutPedido = new QVBoxLayout(tsPedido);
    gbCabecalho = new QGroupBox(tsPedido);
    gbCabecalho->setObjectName(QStringLiteral("gbCabecalho"));
    auto* cab = new QGridLayout(gbCabecalho);
    FK_OPERNOTA = Busca(gbCabecalho, "FK_OPERNOTA", QStringLiteral("Finalidade do Pedido"), DS, "FK_OPERNOTA",
                        "FatOperNota", "PK_OPERNOTA", "DESCRICAO", "Sentido = 'E'");
    FK_EMPRESA = Busca(gbCabecalho, "FK_EMPRESA", QStringLiteral("Empresa"), DS, "FK_EMPRESA", "VIEWALLEMPRESAS",
                       "PK_EMPRESAS", "NOME");
    FK_CLIFOR = Busca(gbCabecalho, "FK_CLIFOR", QStringLiteral("Fornecedor"), DS, "FK_CLIFOR", "AllCliFor",
                      "PK_CLIFOR", "NOME", "Fornecedor = '1' and  Situacao = 'A'");
    NUMERO = Edit(gbCabecalho, "NUMERO", QString::fromUtf8("Número Pedido"), DS, "NUMERO");
    DATAVALIDADE = Edit(gbCabecalho, "DATAVALIDADE", QStringLiteral("Data Validade"), DS, "DATAVALIDADE");
    FK_PEDIDOENTRADASTATUS = Busca(gbCabecalho, "FK_PEDIDOENTRADASTATUS", QStringLiteral(" Status"), DS,
                                   "FK_PEDIDOENTRADASTATUS", "PEDIDOENTRADASTATUS", "PK_PEDIDOENTRADASTATUS", "DESCRICAO");
    FK_PEDIDOENTRADASTATUS->SetReadOnly(true);
    SEUPEDIDO = Edit(gbCabecalho, "SEUPEDIDO", QStringLiteral("Seu Pedido"), DS, "SEUPEDIDO");
    FK_COMPRADOR = Busca(gbCabecalho, "FK_COMPRADOR", QStringLiteral("Comprador"), DS, "FK_COMPRADOR", "fatcomprador",
                         "PK_COMPRADOR", "NOME", "ATIVO = '1'");
    cbRenumerar = new QCheckBox(QStringLiteral("Renumerar"), gbCabecalho);
    cbRenumerar->setObjectName(QStringLiteral("cbRenumerar"));
    cbRenumerar->setEnabled(false);
    lblCotacao = new QLabel(QString::fromUtf8("Cotação Nº:"), gbCabecalho);
    lblCotacao->setObjectName(QStringLiteral("lblCotacao"));
    lblCotacao->setVisible(false);
    cab->addWidget(FK_OPERNOTA, 0, 0, 1, 2);
    cab->addWidget(FK_EMPRESA, 0, 2, 1, 2);
    cab->addWidget(FK_CLIFOR, 1, 0, 1, 2);
    cab->addWidget(NUMERO, 1, 2);
    cab->addWidget(cbRenumerar, 1, 3);
    cab->addWidget(DATAVALIDADE, 2, 0);
    cab->addWidget(FK_PEDIDOENTRADASTATUS, 2, 1);
    cab->addWidget(SEUPEDIDO, 2, 2);
    cab->addWidget(lblCotacao, 2, 3);
    cab->addWidget(FK_COMPRADOR, 3, 0, 1, 2);
    layoutPedido->addWidget(gbCabecalho);

    pcDetalhe = new QTabWidget(tsPedido);
    pcDetalhe->setObjectName(QStringLiteral("pcDetalhe"));
    tsPagamento = new QWidget;
    tsPagamento->setObjectName(QStringLiteral("tsPagamento"));
    auto* pag = new QGridLayout(tsPagamento);
    FK_CONDPAGTO = Busca(tsPagamento, "FK_CONDPAGTO", QString::fromUtf8("Condição de Pagamento"), DS, "FK_CONDPAGTO",
                         "FatCondPagto", "PK_CONDPAGTO", "DESCRICAO");
    FK_ENDCOMERCIAL = Busca(tsPagamento, "FK_ENDCOMERCIAL", QString::fromUtf8("Endereço Comercial (faturamento)"), DS,
                            "FK_ENDCOMERCIAL", "AllEndCliFor", "PK_ENDCLIFOR", "ENDERECO");
    FK_INDICE = Busca(tsPagamento, "FK_INDICE", QString::fromUtf8("Índice"), DS, "FK_INDICE", "AllIndice", "PK_INDICE",
                      "DESCRICAO");
    btnPagamentoCustomizavel = new QPushButton(QStringLiteral("Pagamento Customizavel"), tsPagamento);
    btnPagamentoCustomizavel->setObjectName(QStringLiteral("btnPagamentoCustomizavel"));
    connect(btnPagamentoCustomizavel, &QPushButton::clicked, this,
            telasdocumento::Protegido([this] { btnPagamentoCustomizavelClick(); }));
    pag->addWidget(FK_CONDPAGTO, 0, 0);
    pag->addWidget(btnPagamentoCustomizavel, 0, 1);
    pag->addWidget(FK_ENDCOMERCIAL, 1, 0);
    pag->addWidget(FK_INDICE, 1, 1);
    pcDetalhe->addTab(tsPagamento, QStringLiteral("Pagamento"));
    tsEntrega = new QWidget;
    tsEntrega->setObjectName(QStringLiteral("tsEntrega"));
    auto* ent = new QGridLayout(tsEntrega);
    FK_TRANSP = Busca(tsEntrega, "FK_TRANSP", QStringLiteral("Transportadora"), DS, "FK_TRANSP", "AllCliFor",
                      "PK_CLIFOR", "NOME", "Transportadora = '1'");
    FK_TRANSPREDESP = Busca(tsEntrega, "FK_TRANSPREDESP", QStringLiteral("Transportadora Redespacho"), DS,
                            "FK_TRANSPREDESP", "AllCliFor", "PK_CLIFOR", "NOME", "Transportadora = '1'");
    ent->addWidget(FK_TRANSP, 0, 0);
    ent->addWidget(FK_TRANSPREDESP, 1, 0);
    pcDetalhe->addTab(tsEntrega, QStringLiteral("Entrega"));
    tsFrete = new QWidget;
    tsFrete->setObjectName(QStringLiteral("tsFrete"));
    auto* fre = new QGridLayout(tsFrete);
    TIPOFRETE = Edit(tsFrete, "TIPOFRETE", QStringLiteral("Tipo Frete"), DS, "TIPOFRETE");
    VLRFRETE = Edit(tsFrete, "VLRFRETE", QStringLiteral("Valor Frete "), DS, "VLRFRETE");
    VLRSEGURO = Edit(tsFrete, "VLRSEGURO", QStringLiteral("Valor Seguro"), DS, "VLRSEGURO");
    VLROUTRASDESP = Edit(tsFrete, "VLROUTRASDESP", QStringLiteral("Valor Outros"), DS, "VLROUTRASDESP");
    fre->addWidget(TIPOFRETE, 0, 0);
    fre->addWidget(VLRFRETE, 0, 1);
    fre->addWidget(VLRSEGURO, 0, 2);
    fre->addWidget(VLROUTRASDESP, 0, 3);
    pcDetalhe->addTab(tsFrete, QStringLiteral("Frete/Seguro/Outros"));
    tsMensagens = new QWidget;
    tsMensagens->setObjectName(QStringLiteral("tsMensagens"));
    auto* mensagens = new QVBoxLayout(tsMensagens);
    mensagens->setContentsMargins(0, 0, 0, 0);
    fraMensagens = new TfraMensagensCfop(tsMensagens);
    mensagens->addWidget(fraMensagens);
    pcDetalhe->addTab(tsMensagens, QStringLiteral("Mensagens para Nota"));
    layoutPedido->addWidget(pcDetalhe, 1);
    pcDados->addTab(tsPedido, QStringLiteral("&Pedido"));

    tsItens = new QWidget;
    tsItens->setObjectName(QStringLiteral("tsItens"));
    new QVBoxLayout(tsItens);
    tsItens->layout()->setContentsMargins(0, 0, 0, 0);
    btnImportarItens = new QPushButton(QStringLiteral("Importar Itens"), tsItens);
    btnImportarItens->setObjectName(QStringLiteral("btnImportarItens"));
    btnImportarItens->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    tsItens->layout()->addWidget(btnImportarItens);
    connect(btnImportarItens, &QPushButton::clicked, this,
            telasdocumento::Protegido([this] { btnImportarItensClick(); }));
    pcDados->addTab(tsItens, QStringLiteral("&Itens"));

    tsImpostos = new QWidget;
    tsImpostos->setObjectName(QStringLiteral("tsImpostos"));
    auto* impostos = new QVBoxLayout(tsImpostos);
    impostos->setContentsMargins(0, 0, 0, 0);
    fraImpostos = new TfraPedidoNotaImposto(tsImpostos);
    impostos->addWidget(fraImpostos);
    pcDados->addTab(tsImpostos, QStringLiteral("Total Impostos"));

    tsFollowUp = new QWidget;
    tsFollowUp->setObjectName(QStringLiteral("tsFollowUp"));
    auto* acompanhamento = new QVBoxLayout(tsFollowUp);
    acompanhamento->setContentsMargins(0, 0, 0, 0);
    fraFollowUp = new TmanFollowUp(tsFollowUp);
    acompanhamento->addWidget(fraFollowUp);
    pcDados->addTab(tsFollowUp, QStringLiteral("Follow-Up"));
    connect(pcDados, &QTabWidget::currentChanged, this, [this](int) {
        if (pcDados->currentWidget() == tsFollowUp)
            telasdocumento::Protegido([this] { MostraFollowUp(); })();
    });

    tsOperacoes = new QWidget;
    tsOperacoes->setObjectName(QStringLiteral("tsOperacoes"));
    auto* operacoes = new QVBoxLayout(tsOperacoes);
    tbOperacoes = new QToolBar(tsOperacoes);
    tbOperacoes->setObjectName(QStringLiteral("tbOperacoes"));
    tbOperacoes->setOrientation(Qt::Vertical);
    tbOperacoes->setToolButtonStyle(Qt::ToolButtonTextOnly);
    operacoes->addWidget(tbOperacoes);
    operacoes->addStretch(1);
    pcDados->addTab(tsOperacoes, QString::fromUtf8("Operações"));

    // Totals panel below the tabs; without on-line calculation it stands
    // aside, with a notice, until a double click recomputes the order.
    gbTotais = new QGroupBox(dados);
    gbTotais->setObjectName(QStringLiteral("gbTotais"));
    auto* totais = new QVBoxLayout(gbTotais);
    totais->setContentsMargins(2, 2, 2, 2);
    lblTotaisIndisponiveis = new QLabel(gbTotais);
    lblTotaisIndisponiveis->setObjectName(QStringLiteral("lblTotaisIndisponiveis"));
    lblTotaisIndisponiveis->hide();
    lblTotaisIndisponiveis->installEventFilter(this);
    totais->addWidget(lblTotaisIndisponiveis);
    pnlTotais = new QWidget(gbTotais);
    pnlTotais->setObjectName(QStringLiteral("pnlTotais"));
    totais->addWidget(pnlTotais);
    auto* tot = new QGridLayout(pnlTotais);
    tot->setContentsMargins(0, 0, 0, 0);
    TOTALPRODUTO = Edit(pnlTotais, "TOTALPRODUTO", QStringLiteral("Total Produto"), DS, "TOTALPRODUTO");
    TOTALSERVICO = Edit(pnlTotais, "TOTALSERVICO", QString::fromUtf8("Total Serviço"), DS, "TOTALSERVICO");
    TOTALICMS = Edit(pnlTotais, "TOTALICMS", QStringLiteral("Total ICMS"), dsImpTot, "VLRICMS");
    TOTALIPI = Edit(pnlTotais, "TOTALIPI", QStringLiteral("Total IPI"), dsImpTot, "VLRIPI");
    TOTALDESCONTOITEM =
        Edit(pnlTotais, "TOTALDESCONTOITEM", QStringLiteral("Tot. Desc.Item"), DS, "TOTALDESCONTOITEM");
    PERCDESCONTO = Edit(pnlTotais, "PERCDESCONTO", QStringLiteral("Desconto Pedido"), DS, "PERCDESCONTO");
    PERCENCARGOFINAN = Edit(pnlTotais, "PERCENCARGOFINAN", QStringLiteral("Encargo Financeiro"), DS, "PERCENCARGOFINAN");
    TOTALGERAL = Edit(pnlTotais, "TOTALGERAL", QStringLiteral("Total Pedido"), DS, "TOTALGERAL");
    TOTALGERAL->installEventFilter(this);
    for (TKxDBEdit* somenteLeitura : {TOTALPRODUTO, TOTALSERVICO, TOTALICMS, TOTALIPI, TOTALDESCONTOITEM, TOTALGERAL})
        somenteLeitura->SetReadOnly(true);
    const auto valor = [this](const char* nome) {
        auto* edit = new QLineEdit(pnlTotais);
        edit->setObjectName(QString::fromLatin1(nome));
        edit->setAlignment(Qt::AlignRight);
        return edit;
    };
    edtVlrDesconto = valor("edtVlrDesconto");
    edtVlrEncargo = valor("edtVlrEncargo");
    connect(edtVlrDesconto, &QLineEdit::editingFinished, this,
            telasdocumento::Protegido([this] { VlrDescontoExit(); }));
    connect(edtVlrEncargo, &QLineEdit::editingFinished, this, telasdocumento::Protegido([this] { VlrEncargoExit(); }));
    tot->addWidget(TOTALPRODUTO, 0, 0);
    tot->addWidget(TOTALSERVICO, 0, 1);
    tot->addWidget(TOTALICMS, 0, 2);
    tot->addWidget(TOTALIPI, 0, 3);
    tot->addWidget(TOTALDESCONTOITEM, 0, 4);
    tot->addWidget(TOTALGERAL, 0, 5);
    tot->addWidget(PERCDESCONTO, 1, 0);
    tot->addWidget(edtVlrDesconto, 1, 1, Qt::AlignBottom);
    tot->addWidget(PERCENCARGOFINAN, 1, 2);
    tot->addWidget(edtVlrEncargo, 1, 3, Qt::AlignBottom);
    pagina->addWidget(gbTotais);

    const auto acao = [this](const char* nome, const QString& legenda, void (TfrmPedidoCompra::*metodo)()) {
        auto* a = new QAction(legenda, this);
        a->setObjectName(QString::fromLatin1(nome));
        connect(a, &QAction::triggered, this, telasdocumento::Protegido([this, metodo] { (this->*metodo)(); }));
        QAction* b = tbOperacoes->addAction(legenda);
        b->setObjectName(a->objectName() + QStringLiteral("Botao"));
        connect(b, &QAction::triggered, a, &QAction::trigger);
        connect(a, &QAction::changed, b, [a, b] {
            b->setEnabled(a->isEnabled());
            b->setVisible(a->isVisible());
        });
        return a;
    };
    actLiberarPedido = acao("actLiberarPedido", QStringLiteral("Liberar Pedido"),
                            &TfrmPedidoCompra::actLiberarPedidoExecute);
    actEstornarLiberacao = acao("actEstornarLiberacao", QString::fromUtf8("Estornar Liberação"),
                                &TfrmPedidoCompra::actEstornarLiberacaoExecute);
    actFinalizarPedido = acao("actFinalizarPedido", QStringLiteral("Finalizar Pedido"),
                              &TfrmPedidoCompra::actFinalizarPedidoExecute);
    actCancelarPedido = acao("actCancelarPedido", QStringLiteral("Cancelar Pedido"),
                             &TfrmPedidoCompra::actCancelarPedidoExecute);
    actAtenderPedido = acao("actAtenderPedido", QStringLiteral("Atender Pedido"),
                            &TfrmPedidoCompra::actAtenderPedidoExecute);
    actImprimirPedido = acao("actImprimirPedido", QStringLiteral("Imprimir Pedido"),
                             &TfrmPedidoCompra::actImprimirPedidoExecute);
    actEnviarEmail = acao("actEnviarEmail", QStringLiteral("Enviar Pedido E-mail"),
                          &TfrmPedidoCompra::actEnviarEmailExecute);
    actConsultarNotaOrigem = acao("actConsultarNotaOrigem", QStringLiteral("Consultar Nota Origem"),
                                  &TfrmPedidoCompra::actConsultarNotaOrigemExecute);
    actConsultarSc = acao("actConsultarSc", QStringLiteral("Consultar S.C."), &TfrmPedidoCompra::actConsultarScExecute);
    actVisualizarCotacao = acao("actVisualizarCotacao", QString::fromUtf8("Visualizar Cotação"),
                                &TfrmPedidoCompra::actVisualizarCotacaoExecute);
    actCopiarPedido = new QAction(QStringLiteral("Copiar Pedido"), this);
    actCopiarPedido->setObjectName(QStringLiteral("actCopiarPedido"));
    connect(actCopiarPedido, &QAction::triggered, this,
            telasdocumento::Protegido([this] { actCopiarPedidoExecute(); }));
    ToolNavigator1->addAction(actCopiarPedido);

    DS->OnStateChange = [this](TKxDataSource*) { AtualizaHabilitacao(); };
    DS->OnDataChange = [this](TKxDataSource*, TKxField* campo) {
        AtualizaHabilitacao();
        if (!campo || campo == m_pedido->FieldOf(TPedidoNota::percDesconto) ||
            campo == m_pedido->FieldOf(TPedidoNota::percEncargoFinan) ||
            campo == m_pedido->FieldOf(TPedidoNota::totalGeral))
            MostraValoresTotais();
    };
}

TfrmPedidoCompra::~TfrmPedidoCompra()
{
    DS->OnStateChange = nullptr;
    DS->OnDataChange = nullptr;
}

void TfrmPedidoCompra::FormCreate()
{
    fraItem = new TfraPedidoCompraItem(tsItens);
    tsItens->layout()->addWidget(fraItem);
    fraItem->OnItemGravado = [this] {
        if (!CalculoOnLine())
            MostraTotais(false, QString::fromUtf8("Totais não disponíveis no momento de um click duplo para recalcular"));
        AtualizaHabilitacao();
    };
    LigaPedido(m_proprio);
    m_ambiente = std::make_unique<TEnvironmentPesist>(this);
    pcDados->setCurrentWidget(tsPedido);
    TfrmPadraoBusiness::FormCreate();
}

void TfrmPedidoCompra::LigaPedido(TPedidoEntrada* pedido)
{
    m_pedido = pedido;
    SetBusiness(pedido);
    fraItem->SetBusiness(pedido->GetItensEntrada(), pedido->GetInternalDataSet());
    fraImpostos->SetImposto(pedido->GetImposto());
    dsImpTot->SetDataSet(pedido->GetImposto() ? pedido->GetImposto()->GetInternalDataSet() : nullptr);
    fraMensagens->SetDataSetMestre(pedido->GetInternalDataSet());
    fraMensagens->SetPedidoNota(pedido);
}

void TfrmPedidoCompra::FormShow()
{
    using frmpedidocompra::TemAcesso;
    TfrmPadraoBusiness::FormShow();
    CarregaFiltroStatus();
    AtualizaSQLPesquisa();
    if (frmpedidocompra::ConfigLigada(QStringLiteral("RESPEITAROPNFEMPRESA")))
        FK_OPERNOTA->SetLocateWhere(QStringLiteral(" Sentido = 'E' and (fk_empresa is null or fk_empresa=0 or fk_empresa=") +
                                    QString::number(RunTimeSession()->GetERPInfo()->IdEmpresa) + QStringLiteral(") "));
    actLiberarPedido->setVisible(TemAcesso(QStringLiteral("actLiberarPedidoCompra")));
    actEstornarLiberacao->setVisible(TemAcesso(QStringLiteral("actEstornaLiberacaoPedido")));
    // The receipt wizard is another screen: its button waits for it.
    actAtenderPedido->setVisible(TemAcesso(QStringLiteral("actAtendimentoPedidoCompra")) &&
                                 TScreenRegistry::IsRegistered(QStringLiteral("TfrmAtenderPedidoCompra")));
    VerificaConsulta();
    AtualizaHabilitacao();
}

QList<int> TfrmPedidoCompra::StatusMarcados() const
{
    QList<int> status;
    for (QCheckBox* caixa : cbStatus)
        if (caixa->isChecked())
            status << caixa->property("Status").toInt();
    return status;
}

QString TfrmPedidoCompra::CondicaoStatus() const
{
    QStringList condicoes;
    for (int status : StatusMarcados())
        condicoes << QStringLiteral("ps.fk_pedidoEntradaStatus = ") + QString::number(status);
    return condicoes.isEmpty() ? QString() : QStringLiteral(" AND (") + condicoes.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

void TfrmPedidoCompra::AtualizaSQLPesquisa()
{
    TPedidoEntradaDAO::TFiltroPesquisa filtro;
    for (int status : StatusMarcados())
        filtro.Status << status;
    const TSqlComando comando = TPedidoEntradaFacade::SqlPesquisa(filtro);
    LookUpForm->SetSQL({comando.Sql});
    for (auto it = comando.Params.cbegin(); it != comando.Params.cend(); ++it) {
        TKxSearchParam& parametro = LookUpForm->Parameters().ParamByName(it.key());
        parametro.DataType = ftInteger;
        parametro.Value = it.value();
    }
}

void TfrmPedidoCompra::cbStatusClick()
{
    AtualizaSQLPesquisa();
    if (LookUpForm->Form())
        LookUpForm->RefreshSearch();
}

void TfrmPedidoCompra::CarregaFiltroStatus()
{
    if (!m_ambiente)
        return;
    for (int i = 0; i < cbStatus.size(); ++i) {
        const QVariant valor = m_ambiente->ReadValue(QString::fromLatin1(frmpedidocompra::kStatus[i].Chave));
        if (!valor.isNull())
            cbStatus[i]->setChecked(valor.toBool());
    }
}

void TfrmPedidoCompra::SalvaFiltroStatus()
{
    if (!m_ambiente)
        return;
    for (int i = 0; i < cbStatus.size(); ++i)
        m_ambiente->SetValue(QString::fromLatin1(frmpedidocompra::kStatus[i].Chave), QStringLiteral("Boolean"),
                             cbStatus[i]->isChecked());
    m_ambiente->Save();
}

void TfrmPedidoCompra::VerificaConsulta()
{
    QAction* acao = Acao();
    if (!acao || m_consulta)
        return;
    auto* recebido = qobject_cast<TPedidoEntrada*>(acao->data().value<QObject*>());
    if (!recebido)
        return;
    m_consulta = true;
    LookUpForm->ValorSelecionado.clear();
    m_somenteLeitura = !m_atendimento && recebido->property("Parametro").toInt() == 1;
    const QString direitos = m_somenteLeitura ? QStringLiteral("00000") : QStringLiteral("00110");
    SetDireitos(direitos);
    ToolNavigator1->SetDireitos(direitos);
    if (m_somenteLeitura)
        pcDados->setTabVisible(pcDados->indexOf(tsOperacoes), false);
    setWindowTitle(QStringLiteral("Consulta de Pedido..."));
    KxPageControl->setTabVisible(KxPageControl->indexOf(KxPagPesquisa), false);
    actCopiarPedido->setEnabled(false);
    LigaPedido(recebido);
    PKAtual = m_pedido->PKValue();
    SetPaginaAtiva(1);
}

void TfrmPedidoCompra::PopMessage(const TMsgObject& object, const TParamsArray& params)
{
    TfrmPadraoBusiness::PopMessage(object, params);
    // A serving process posts its mark to this screen with the order.
    const QString marca = params.isEmpty() ? QString() : params.first().toString();
    if (marca == QLatin1String("ATENDIMENTO_SC") || marca == QLatin1String("ATENDIMENTO_COTACAO"))
        m_atendimento = true;
}

void TfrmPedidoCompra::KxPagPesquisaShow()
{
    TfrmPadraoBusiness::KxPagPesquisaShow();
    actCopiarPedido->setEnabled(!m_consulta);
}

void TfrmPedidoCompra::KxPagDadosShow()
{
    actCopiarPedido->setEnabled(false);
    // An order handed over (served in memory or copied) stays as it is.
    if (m_atendimento || m_copiando)
        TFormPadraoSql::KxPagDadosShow();
    else
        TfrmPadraoBusiness::KxPagDadosShow();
    MostraCotacao();
    if (!Editando() && m_pedido->Active() && !m_pedido->IsEmpty() && !m_somenteLeitura && !m_atendimento) {
        TPedidoNotaMensagem* mensagens = m_pedido->GetMensagens();
        if (mensagens && (!mensagens->Active() || mensagens->IsEmpty())) {
            TPedidoEntradaHandle::AtualizaMensagens(*m_pedido, false);
            if (mensagens->Active() && mensagens->IsEditing())
                mensagens->Post();
        }
    }
    AtualizaHabilitacao();
}

void TfrmPedidoCompra::MostraFollowUp()
{
    if (!m_pedido->Active() || m_pedido->IsEmpty())
        return;
    fraFollowUp->SetDocumento(QStringLiteral("CP"), 225, m_pedido->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota),
                              m_pedido->GetFieldAsLargeInt(TPedidoNota::fk_clifor));
    fraFollowUp->Atualizar();
}

void TfrmPedidoCompra::MostraCotacao()
{
    m_numeroCotacao = QStringLiteral("0");
    if (m_pedido->Active() && !m_pedido->IsEmpty())
        m_numeroCotacao = TPedidoNotaHandle::NumeroCotacao(m_pedido);
    lblCotacao->setText(QString::fromUtf8("Cotação Nº: ") + m_numeroCotacao);
    lblCotacao->setVisible(m_numeroCotacao != QLatin1String("0"));
}

bool TfrmPedidoCompra::Editando() const
{
    return DS->State() == dsEdit || DS->State() == dsInsert;
}

int TfrmPedidoCompra::StatusAtual() const
{
    return m_pedido && m_pedido->Active() && !m_pedido->IsEmpty()
               ? m_pedido->GetFieldAsInteger(TPedidoEntrada::fk_PedidoEntradaStatus)
               : 0;
}

bool TfrmPedidoCompra::FornecedorBloqueado() const
{
    return TPedidoEntradaHandle::FornecedorBloqueado(m_pedido->GetFieldAsLargeInt(TPedidoNota::fk_clifor));
}

void TfrmPedidoCompra::AtualizaHabilitacao()
{
    using frmpedidocompra::TemAcesso;
    const bool editando = Editando();
    const int status = StatusAtual();
    const bool livre = status != 0 && !editando && !m_somenteLeitura && !m_atendimento;
    const bool grupos = editando && !m_atendimento;
    gbCabecalho->setEnabled(grupos);
    tsEntrega->setEnabled(grupos);
    tsPagamento->setEnabled(grupos);
    tsFrete->setEnabled(grupos);
    gbTotais->setEnabled(grupos);
    actLiberarPedido->setEnabled(livre && (status == TPedidoEntrada::stAberto ||
                                           status == TPedidoEntrada::stAguardandoLiberacao));
    actEstornarLiberacao->setEnabled(livre && status == TPedidoEntrada::stLiberado);
    QAction* recebimento = DM() ? DM()->FindAction(QStringLiteral("actAtendimentoPedidoCompra")) : nullptr;
    actAtenderPedido->setEnabled(livre && recebimento && recebimento->isEnabled() &&
                                 (status == TPedidoEntrada::stLiberado || status == TPedidoEntrada::stFaturadoParcial));
    const bool finalizaAberto =
        telasdocumento::Preferencia(TPrefComercial::FinalizarPedCompraAberto) == QLatin1String("1");
    actFinalizarPedido->setEnabled(livre && TemAcesso(QStringLiteral("actFinalizaPedCompra")) &&
                                   (status == TPedidoEntrada::stFaturadoParcial ||
                                    (status == TPedidoEntrada::stAberto && finalizaAberto)));
    actCancelarPedido->setEnabled(livre && TemAcesso(QStringLiteral("actCancelarPedCompra")) &&
                                  (status == TPedidoEntrada::stAberto || status == TPedidoEntrada::stLiberado));
    actImprimirPedido->setEnabled(status != 0 && !editando);
    for (QAction* consulta : {actConsultarNotaOrigem, actConsultarSc})
        consulta->setEnabled(status != 0 && !editando);
    actVisualizarCotacao->setEnabled(status != 0 && !editando && m_numeroCotacao != QLatin1String("0"));
    actEnviarEmail->setEnabled(status != 0 && !editando);
    btnImportarItens->setEnabled(DS->State() == dsInsert && !m_atendimento);
    const bool comTotal = m_pedido->Active() && !m_pedido->IsEmpty() &&
                          m_pedido->GetFieldAsDecimal(TPedidoNota::totalGeral) > TKxDecimal();
    for (QWidget* campo : std::initializer_list<QWidget*>{PERCDESCONTO, edtVlrDesconto, PERCENCARGOFINAN, edtVlrEncargo})
        campo->setEnabled(comTotal);
    bool customizavel = false;
    if (TCondPagto* condicao = m_pedido->Active() && !m_pedido->IsEmpty() ? m_pedido->GetCondPagto() : nullptr)
        customizavel = condicao->GetFieldAsInteger(TCondPagto::fk_condpagtoEspec) == 5;
    btnPagamentoCustomizavel->setEnabled(customizavel && editando);
    if (DS->State() == dsInsert && pcDados->currentWidget() != tsPedido) {
        pcDados->setCurrentWidget(tsPedido);
        if (FK_CLIFOR->isVisible())
            FK_CLIFOR->setFocus();
    }
    FK_CLIFOR->SetLocateWhere(editando ? QStringLiteral("Fornecedor = '1' and  Situacao = 'A'")
                                       : QStringLiteral("Fornecedor = '1'"));
}

bool TfrmPedidoCompra::CalculoOnLine() const
{
    return telasdocumento::Preferencia(TPrefComercial::calculoOnLinePedidoNota) == QLatin1String("1");
}

void TfrmPedidoCompra::MostraTotais(bool disponiveis, const QString& aviso)
{
    pnlTotais->setVisible(disponiveis);
    lblTotaisIndisponiveis->setVisible(!disponiveis);
    if (!aviso.isEmpty())
        lblTotaisIndisponiveis->setText(aviso);
}

void TfrmPedidoCompra::TotalDblClick()
{
    TItemPedidoEntrada* itens = m_pedido->GetItensEntrada();
    if (!m_pedido->Active() || m_pedido->IsEmpty() || (itens && itens->IsEditing()))
        return;
    m_pedido->CalculaTotais();
    MostraTotais(true);
    MostraValoresTotais();
}

bool TfrmPedidoCompra::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && (watched == lblTotaisIndisponiveis || watched == TOTALGERAL))
        telasdocumento::Protegido([this] { TotalDblClick(); })();
    return TfrmPadraoBusiness::eventFilter(watched, event);
}

void TfrmPedidoCompra::MostraValoresTotais()
{
    if (!m_pedido || !m_pedido->Active() || m_pedido->IsEmpty()) {
        edtVlrDesconto->clear();
        edtVlrEncargo->clear();
        return;
    }
    edtVlrDesconto->setText(KxFormatDecimal(m_pedido->GetValorDesconto().Rescaled(2)));
    edtVlrEncargo->setText(KxFormatDecimal(m_pedido->GetValorEncargoFinan().Rescaled(2)));
}

namespace frmpedidocompra {

// The typed value; refused when it is not a number.
TKxDecimal ValorDigitado(QLineEdit* edit)
{
    TKxDecimal valor;
    const QString texto = edit->text().trimmed();
    if (!TKxDecimal::TryParse(texto.isEmpty() ? QStringLiteral("0") : texto, &valor) || valor < TKxDecimal())
        throw EKxError(QString::fromUtf8("-Valor inválido."));
    return valor;
}

} // namespace frmpedidocompra

void TfrmPedidoCompra::VlrDescontoExit()
{
    if (!Editando())
        return;
    try {
        m_pedido->SetValorDesconto(frmpedidocompra::ValorDigitado(edtVlrDesconto));
    } catch (...) {
        MostraValoresTotais();
        throw;
    }
    MostraValoresTotais();
}

void TfrmPedidoCompra::VlrEncargoExit()
{
    if (!Editando())
        return;
    try {
        m_pedido->SetValorEncargoFinan(frmpedidocompra::ValorDigitado(edtVlrEncargo));
    } catch (...) {
        MostraValoresTotais();
        throw;
    }
    MostraValoresTotais();
}

void TfrmPedidoCompra::actLiberarPedidoExecute()
{
    if (FornecedorBloqueado()) {
        Mensagem(QString::fromUtf8(frmpedidocompra::kFornecedorBloqueado));
        return;
    }
    if (Pergunta(QString::fromUtf8("Confirma Liberação de Pedido?")) == IDYES)
        TPedidoEntradaFacade::Liberar(*m_pedido);
    AtualizaHabilitacao();
}

void TfrmPedidoCompra::actEstornarLiberacaoExecute()
{
    if (Pergunta(QString::fromUtf8("Confirma o Estorno da Liberação do Pedido?")) != IDYES)
        return;
    if (!m_pedido->Renumerar) {
        cbRenumerar->setChecked(false);
        cbRenumerar->setEnabled(false);
    }
    TPedidoEntradaFacade::EstornarLiberacao(*m_pedido);
    AtualizaHabilitacao();
}

void TfrmPedidoCompra::actFinalizarPedidoExecute()
{
    if (Pergunta(QStringLiteral("Confirma Finalizar Pedido?")) == IDYES)
        TPedidoEntradaFacade::Finalizar(*m_pedido);
    AtualizaHabilitacao();
}

void TfrmPedidoCompra::actCancelarPedidoExecute()
{
    if (Pergunta(QStringLiteral("Confirma Cancelamento do Pedido?")) == IDYES)
        TPedidoEntradaFacade::Cancelar(*m_pedido);
    AtualizaHabilitacao();
}

void TfrmPedidoCompra::actAtenderPedidoExecute()
{
    if (FornecedorBloqueado()) {
        Mensagem(QString::fromUtf8(frmpedidocompra::kFornecedorBloqueado));
        return;
    }
    telasdocumento::AbreNaAcao(QStringLiteral("actAtendimentoPedidoCompra"), m_pedido);
    CarregaBusiness(PKAtual);
    AtualizaHabilitacao();
}

void TfrmPedidoCompra::actImprimirPedidoExecute()
{
    TPedidoEntradaFacade::Imprimir(*m_pedido);
}

void TfrmPedidoCompra::actEnviarEmailExecute()
{
    TPedidoEntradaHandle::EnviaPorEmail(*m_pedido);
}

void TfrmPedidoCompra::actConsultarNotaOrigemExecute()
{
    TFrmPedidoComprasNNF::Executa(m_pedido->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
}

void TfrmPedidoCompra::actConsultarScExecute()
{
    TFrmPedidoConsultaSc::Executa(m_pedido->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
}

void TfrmPedidoCompra::actVisualizarCotacaoExecute()
{
    TFrmPedidoVisualizarCotacao::Executa(m_numeroCotacao.toLongLong());
}

void TfrmPedidoCompra::btnImportarItensClick()
{
    const QString arquivo = QFileDialog::getOpenFileName(this, QStringLiteral("Importar Itens"), QString(),
                                                         QStringLiteral("Planilha Excel (*.xlsx)"));
    if (arquivo.isEmpty())
        return;
    TImportarItemPedCompraHandle importacao(arquivo, m_pedido);
    importacao.Executa();
    AtualizaHabilitacao();
}

void TfrmPedidoCompra::btnPagamentoCustomizavelClick()
{
    TfrmPedidoNotaCondPagto::EditaPagamentoCustomizado(m_pedido->GetInternalDataSet(), m_pedido);
}

void TfrmPedidoCompra::actCopiarPedidoExecute()
{
    const QVariant origem = LookUpForm->ValorSelecionado;
    if (!origem.isValid() || origem.toLongLong() <= 0)
        throw EKxError(QStringLiteral("-Selecione o pedido a copiar."));
    m_copiando = true;
    actCopiarPedido->setEnabled(false);
    try {
        TPedidoEntradaHandle::CopiaPedido(*m_pedido, origem.toLongLong());
        PKAtual = -1;
        cbRenumerar->setChecked(true);
        SetPaginaAtiva(1);
        m_copiando = false;
        AtualizaHabilitacao();
    } catch (...) {
        m_copiando = false;
        try {
            m_pedido->Cancel();
        } catch (...) {
        }
        actCopiarPedido->setEnabled(true);
        throw;
    }
}

void TfrmPedidoCompra::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    switch (operation) {
    case kxNavNovo:
        cbRenumerar->setChecked(true);
        cbRenumerar->setEnabled(true);
        PKAtual = -1;
        break;
    case kxNavEditar:
    case kxNavCancelar:
        cbRenumerar->setChecked(false);
        cbRenumerar->setEnabled(false);
        break;
    case kxNavDeletar:
        throw EKxError(QString::fromUtf8("-Operação não permitida!"));
    case kxNavGravar:
        cbRenumerar->setEnabled(true);
        m_pedido->Renumerar = cbRenumerar->isChecked();
        if (!TPedidoNotaHandle::ValidaRateioCondPagto(m_pedido)) {
            trap = false;
            return;
        }
        if (FornecedorBloqueado()) {
            Mensagem(QString::fromUtf8(frmpedidocompra::kFornecedorBloqueado));
            trap = false;
            return;
        }
        if (!m_pedido->ValidaValorZeroItens()) {
            trap = false;
            return;
        }
        break;
    default:
        break;
    }
    if (m_atendimento && operation == kxNavCancelar) {
        RespondeAtendimento(-2);
        trap = false;
        close();
        return;
    }
    if (m_atendimento && operation == kxNavGravar) {
        // Served in memory: the caller saves the order.
        TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
        return;
    }
    TfrmPadraoBusiness::ToolNavigator1BeforeManagerRec(operation, trap);
}

void TfrmPedidoCompra::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    if (m_atendimento) {
        if (operation != kxNavGravar || erroTrans)
            return;
        // A post the order's rules refuse leaves it here to be corrected: the
        // caller hears nothing until the user saves or cancels.
        if (m_pedido->IsEditing())
            m_pedido->Post();
        try {
            RespondeAtendimento(-1);
            TPedidoNotaHandle::PostaItens(m_pedido);
        } catch (...) {
            RespondeAtendimento(-2);
            close();
            throw;
        }
        close();
        return;
    }
    TfrmPadraoBusiness::ToolNavigator1AfterManagerRec(operation, erroTrans);
    if (!CalculoOnLine())
        MostraTotais(!Editando(), QString::fromUtf8("Totais não disponíveis no momento"));
    if (operation == kxNavGravar && !erroTrans)
        PKAtual = m_pedido->PKValue();
    if (operation == kxNavNovo && m_pedido->IsEditing()) {
        const int operacao = telasdocumento::Preferencia(TPrefComercial::Fk_OperNotaEntrada).toInt();
        if (operacao > 0)
            m_pedido->SetFieldAsInteger(TPedidoNota::fk_operNota, operacao);
    }
    AtualizaHabilitacao();
}

void TfrmPedidoCompra::RespondeAtendimento(int resposta)
{
    m_respondido = true;
    if (QAction* acao = Acao())
        acao->setData(resposta);
}

void TfrmPedidoCompra::closeEvent(QCloseEvent* event)
{
    KxProtege([&] {
        SalvaFiltroStatus();
    });
    if (m_atendimento) {
        if (!m_respondido)
            RespondeAtendimento(-2);
        QWidget::closeEvent(event);
        return;
    }
    if (Editando() && Pergunta(QString::fromUtf8("Cancelar as alterações efetuadas?")) != IDYES) {
        event->ignore();
        return;
    }
    if (Editando())
        DescartaEdicoes();
    TfrmPadraoBusiness::closeEvent(event);
}
