#include "frmliberarpedidosaida.h"

#include "frmanalisecreditonnf.h"

#include "pedidosaidahandle.h"
#include "pedidosaidaliberacaohandle.h"
#include "telasdocumento.h"

#include "checkacess.h"
#include "empresa.h"
#include "erpinfo.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "pedidosaida.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace frmliberarpedidosaida {

bool UtilizaLimiteCredito()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    return empresa && empresa->Active() && !empresa->IsEmpty()
           && empresa->GetPrefComercial()->GetFieldAsBoolean(TPrefComercial::utilizarLimiteCredito);
}

} // namespace frmliberarpedidosaida

TfrmLiberarPedidoSaida::TfrmLiberarPedidoSaida(QWidget* parent)
    : TFrmLiberarBase(parent), m_handle(std::make_unique<TPedidoSaidaLiberacaoHandle>())
{
    setObjectName(QStringLiteral("frmLiberarPedidoSaida"));
    setWindowTitle(QStringLiteral("Liberação de Pedidos de Venda"));
    resize(860, 600);
    m_dsClientes = new TKxDataSource(this);

    const TPaginaParticipantes clientes =
        MontaParticipantes(QStringLiteral("tbsSelClientes"), QStringLiteral("Selecione os Clientes"),
                           QStringLiteral("chkTodosClientes"), QStringLiteral("Todos os Clientes"),
                           QStringLiteral("gridClientes"), m_dsClientes);
    tbsSelClientes = clientes.Pagina;
    chkTodosClientes = clientes.Todos;
    gridClientes = clientes.Grade;
    lblClientes = new QLabel(tbsSelClientes);
    lblClientes->setObjectName(QStringLiteral("lblClientes"));
    clientes.Layout->addWidget(lblClientes);

    TDesenho desenho;
    desenho.Introducao = QStringLiteral("Liberação de Pedidos de Venda");
    desenho.TextoIntroducao = QStringLiteral("Liberação de Pedidos em Lote");
    desenho.NomeEmpresa = QStringLiteral("edtEmpresa");
    desenho.NomeData = QStringLiteral("dtpEmissao");
    desenho.NomePagina = QStringLiteral("tbsPedidos");
    desenho.TituloPagina = QStringLiteral("Pedidos em Aberto");
    desenho.NomeGrade = QStringLiteral("gridPedidos");
    desenho.LarguraMarca = 30;
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    desenho.Colunas = {coluna(QStringLiteral("numero"), QStringLiteral("Número"), 80),
                       coluna(QStringLiteral("nomeresumido"), QStringLiteral("Cliente"), 200),
                       coluna(QStringLiteral("TotalGeral"), QStringLiteral("Total Pedido"), 100),
                       coluna(QStringLiteral("LimiteCredito"), QStringLiteral("Limite de Crédito"), 100),
                       coluna(QStringLiteral("LimiteUtilizado"), QStringLiteral("Limite Utilizado"), 100),
                       coluna(QStringLiteral("dataGeracao"), QStringLiteral("Data Geração"), 90),
                       coluna(QStringLiteral("StatusDescricao"), QStringLiteral("Status"), 150)};
    desenho.Cores = true;
    desenho.PainelAlcada = true;
    desenho.PainelDepoisDosBotoes = true;
    desenho.Liberar = {QStringLiteral("&Liberar Pedidos"), QStringLiteral("btnLiberar")};
    desenho.Detalhes = {QStringLiteral("Detalhes do Pedido"), QStringLiteral("btnDetalhes")};
    desenho.Marcar = {QStringLiteral("Marcar Todos"), QStringLiteral("btnMarcarTodos")};
    desenho.Desmarcar = {QStringLiteral("Desmarcar Todos"), QStringLiteral("btnDesmarcarTodos")};
    desenho.Extras = {{QStringLiteral("Análise de Crédito"), QStringLiteral("btnAnaliseCredito")}};
    desenho.CampoChave = QStringLiteral("pk_pedidoNota");
    desenho.NenhumMarcado = QStringLiteral("Não existem pedido selecionados !");
    desenho.ForaDaAlcada = QStringLiteral("Documento fora de alçada, não pode ser Liberado!");
    desenho.Confirmacao = QStringLiteral("Confirma liberação dos Pedidos marcados?");
    desenho.Aguarde = QStringLiteral("Aguarde... Liberando Pedidos");
    Monta(desenho);

    edtEmpresa = m_edtEmpresa;
    dtpEmissao = m_dtpData;
    tbsPedidos = m_paginaDocumentos;
    gridPedidos = m_grade;
    pnlAlcada = m_pnlAlcada;
    btnSolicitar = m_btnSolicitar;
    btnRever = m_btnRever;
    btnLiberar = m_btnLiberar;
    btnDetalhes = m_btnDetalhes;
    btnMarcarTodos = m_btnMarcar;
    btnDesmarcarTodos = m_btnDesmarcar;
    btnAnaliseCredito = m_extras.value(0);
    lblPedidos = new QLabel(tbsPedidos);
    lblPedidos->setObjectName(QStringLiteral("lblPedidos"));
    m_layoutDocumentos->addWidget(lblPedidos);

    connect(btnDetalhes, &QPushButton::clicked, this, [this] { KxProtege([this] { DetalhesPedido(); }); });
    connect(btnAnaliseCredito, &QPushButton::clicked, this, [this] { KxProtege([this] { AnaliseCredito(); }); });
    gridPedidos->OnTitleClick = [this](const TKxDbGridColumn& column) {
        TKxClientDataSet* dados = m_dsDocumentos->DataSet();
        if (column.IsCheck() || !dados || !dados->Active())
            return;
        dados->SetIndexFieldNames(column.FieldName);
        dados->First();
    };
}

TfrmLiberarPedidoSaida::~TfrmLiberarPedidoSaida()
{
    m_dsClientes->SetDataSet(nullptr);
    m_dsDocumentos->SetDataSet(nullptr);
}

void TfrmLiberarPedidoSaida::ConfiguraAlcada(TAlcadaLiberacao& alcada)
{
    alcada.SetTipoAlcada(7);
    alcada.TipoDocumento = 37;
    alcada.Atividade = QStringLiteral("actPedidoSaida");
    alcada.CampoId = QStringLiteral("pk_pedidonota");
    alcada.CampoValor = QStringLiteral("totalGeral");
    alcada.CampoInfo = QStringLiteral("numero");
    alcada.Descricao = QStringLiteral("Cliente: %s - %s ");
    alcada.CamposDescricao = {QStringLiteral("pk_cliFor"), QStringLiteral("nomeresumido")};
}

bool TfrmLiberarPedidoSaida::PodeAvancar(QWidget* nextPage)
{
    if (nextPage != tbsPedidos)
        return true;
    // The ticks of the client grid become the handle's selection.
    if (TKxClientDataSet* clientes = m_handle->Clientes(); clientes && clientes->Active()) {
        const TKxBookmark atual = clientes->GetBookmark();
        for (TKxBookmark marca : gridClientes->SelectedBookmarks()) {
            clientes->GotoBookmark(marca);
            m_handle->SelecionaCliente(clientes->FieldByName(QStringLiteral("pk_cliFor"))->AsLargeInt(), true);
        }
        if (atual != 0 && clientes->BookmarkValid(atual))
            clientes->GotoBookmark(atual);
    }
    return KxProtege([this] { CarregaPedidos(); });
}

void TfrmLiberarPedidoSaida::PaginaExibida(QWidget* sheet)
{
    KxProtege([&] {
        if (sheet == tbsSelClientes && PaginaAnterior() == tsBegin) {
            HabilitaBotoes({bwAvancar, bwVoltar, bwFinalizar, bwCancelar});
            m_handle->SetData(dtpEmissao->date());
            m_handle->SetEmpresa(RunTimeSession()->GetERPInfo()->IdEmpresa);
            m_handle->PesquisarClientes();
            m_handle->SetDataSourceClientes(m_dsClientes);
            gridClientes->Rebind();
            gridClientes->SelectAllRows(false);
            lblClientes->setText(QString::number(m_handle->Clientes()->RecordCount()) + QStringLiteral(" cliente(s)"));
        } else if (sheet == tbsPedidos && PaginaAnterior() == tbsSelClientes) {
            btnAnaliseCredito->setVisible(CheckAcess()->TemAcesso(QStringLiteral("actAnaliseCredito")));
            if (frmliberarpedidosaida::UtilizaLimiteCredito())
                TPedidoSaidaLiberacaoHandle::CalculaLimiteUtilizado(m_handle->Pedidos());
            gridPedidos->viewport()->update();
        }
    });
}

void TfrmLiberarPedidoSaida::CarregaPedidos()
{
    m_handle->SetTodosClientes(chkTodosClientes->isChecked());
    m_handle->PesquisarPedidos();
    if (TKxField* total = m_handle->CampoPedido(QStringLiteral("TotalGeral")))
        total->DisplayFormat = ValueMask();
    m_handle->SetDataSourcePedidos(m_dsDocumentos);
    gridPedidos->Rebind();
    lblPedidos->setText(QString::number(m_handle->Pedidos()->RecordCount()) + QStringLiteral(" pedido(s)"));
    Alcada().VerificaDocumentos(gridPedidos);
}

void TfrmLiberarPedidoSaida::Libera(const QVector<qint64>& chaves, const std::function<void()>& passo)
{
    m_handle->LiberarPedidos(chaves, passo);
}

void TfrmLiberarPedidoSaida::DepoisDeFalhar()
{
    KxProtege([this] { CarregaPedidos(); });
}

void TfrmLiberarPedidoSaida::DetalhesPedido()
{
    TKxClientDataSet* dados = m_dsDocumentos->DataSet();
    if (!dados || !dados->Active() || dados->IsEmpty())
        return;
    QAction* acao = telasdocumento::AcaoHabilitada(QStringLiteral("actPedidoSaida"));
    if (!acao)
        throw EKxError(QStringLiteral("-A tela de pedidos de venda não está disponível."));
    TPedidoSaida pedido;
    if (!pedido.LoadByPk(dados->FieldByName(QStringLiteral("pk_pedidoNota"))->AsLargeInt()) || pedido.IsEmpty())
        return;
    // Read-only, without the operations: the release is this screen's.
    pedido.setProperty("ModoConsulta", 1);
    telasdocumento::AbreNaAcao(acao, &pedido);
}

void TfrmLiberarPedidoSaida::AnaliseCredito()
{
    TKxClientDataSet* dados = m_dsDocumentos->DataSet();
    if (!dados || !dados->Active() || dados->IsEmpty())
        return;
    TfrmAnaliseCreditoNNF::Executa(dados->FieldByName(QStringLiteral("pk_cliFor"))->AsLargeInt());
}
