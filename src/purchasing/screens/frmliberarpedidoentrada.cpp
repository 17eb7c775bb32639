#include "frmliberarpedidoentrada.h"

#include "pedidocompraliberacaohandle.h"

#include "telasdocumento.h"

#include "pedidoentrada.h"

#include "erpinfo.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "runtimesession.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>

TfrmLiberarPedidoEntrada::TfrmLiberarPedidoEntrada(QWidget* parent)
    : TFrmLiberarBase(parent), m_handle(std::make_unique<TPedidoCompraLiberacaoHandle>())
{
    setObjectName(QStringLiteral("frmLiberarPedidoEntrada"));
    setWindowTitle(QStringLiteral("Liberação de Pedidos de Compra"));
    resize(860, 600);
    m_dsFornecedores = new TKxDataSource(this);

    const TPaginaParticipantes fornecedores =
        MontaParticipantes(QStringLiteral("tbsFornecedores"), QStringLiteral("Selecione os Fornecedores"),
                           QStringLiteral("chkTodosFornecedores"), QStringLiteral("Todos os Fornecedores"),
                           QStringLiteral("gridFornecedores"), m_dsFornecedores);
    tbsFornecedores = fornecedores.Pagina;
    chkTodosFornecedores = fornecedores.Todos;
    gridFornecedores = fornecedores.Grade;

    TDesenho desenho;
    desenho.Introducao = QString::fromUtf8("Liberação de Pedidos em Lote");
    desenho.NomeEmpresa = QStringLiteral("edtEmpresa");
    desenho.NomeData = QStringLiteral("dtpEmissao");
    desenho.NomePagina = QStringLiteral("tbsPedidos");
    desenho.TituloPagina = QStringLiteral("Pedidos em Aberto");
    desenho.NomeGrade = QStringLiteral("gridPedidos");
    desenho.TituloMarca = QStringLiteral("Seleciona");
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    desenho.Colunas = {coluna(QStringLiteral("numero"), QString::fromUtf8("Número"), 80),
                       coluna(QStringLiteral("nome"), QStringLiteral("Fornecedor"), 240),
                       coluna(QStringLiteral("TotalGeral"), QStringLiteral("Total Pedido"), 100),
                       coluna(QStringLiteral("dataGeracao"), QString::fromUtf8("Data Geração"), 90),
                       coluna(QStringLiteral("StatusDescricao"), QStringLiteral("Status"), 150)};
    desenho.Cores = true;
    desenho.PainelAlcada = true;
    desenho.Liberar = {QStringLiteral("&Liberar Pedidos"), QStringLiteral("btnLiberar")};
    desenho.Detalhes = {QStringLiteral("Detalhes do Pedido"), QStringLiteral("btnDetalhes")};
    desenho.Marcar = {QStringLiteral("Marcar Todos"), QStringLiteral("btnMarcarTodos")};
    desenho.Desmarcar = {QStringLiteral("Desmarcar Todos"), QStringLiteral("btnDesmarcarTodos")};
    desenho.CampoChave = QStringLiteral("pk_pedidoNota");
    desenho.NenhumMarcado = QStringLiteral("Não existem pedido selecionados !");
    desenho.ForaDaAlcada = QStringLiteral("Documento fora de alçada, não pode ser Liberado!");
    desenho.Confirmacao = QString::fromUtf8("Confirma liberação dos Pedidos marcados?");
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

    gridFornecedores->OnAfterSelect = [this](TKxDbGrid* grade) {
        if (TKxField* chave = m_handle->CampoFornecedor(QStringLiteral("pk_cliFor")))
            m_handle->MarcaFornecedor(chave->AsLargeInt(), grade->GetRowSelected());
    };
    connect(btnDetalhes, &QPushButton::clicked, this, [this] { KxProtege([this] { DetalhesPedido(); }); });
}

TfrmLiberarPedidoEntrada::~TfrmLiberarPedidoEntrada()
{
    gridFornecedores->OnAfterSelect = nullptr;
    m_dsFornecedores->SetDataSet(nullptr);
    m_dsDocumentos->SetDataSet(nullptr);
}

void TfrmLiberarPedidoEntrada::ConfiguraAlcada(TAlcadaLiberacao& alcada)
{
    alcada.SetTipoAlcada(15);
    alcada.TipoDocumento = 45;
    alcada.Atividade = QStringLiteral("actPedidoCompra");
    alcada.CampoId = QStringLiteral("pk_pedidonota");
    alcada.CampoValor = QStringLiteral("totalGeral");
    alcada.CampoInfo = QStringLiteral("numero");
    alcada.Descricao = QStringLiteral("Forn.:%s-%s");
    alcada.CamposDescricao = {QStringLiteral("pk_cliFor"), QStringLiteral("nomeresumido")};
}

bool TfrmLiberarPedidoEntrada::PodeAvancar(QWidget* nextPage)
{
    return nextPage != tbsPedidos || KxProtege([this] { CarregaPedidos(); });
}

void TfrmLiberarPedidoEntrada::PaginaExibida(QWidget* sheet)
{
    KxProtege([&] {
        if (sheet == tbsFornecedores) {
            HabilitaBotoes({bwAvancar, bwVoltar, bwFinalizar, bwCancelar});
            if (PaginaAnterior() != tsBegin)
                return;
            m_handle->SetDataProcessamento(dtpEmissao->date());
            m_handle->Empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
            m_handle->CarregaFornecedores();
            m_handle->LigaFornecedores(m_dsFornecedores);
            gridFornecedores->Rebind();
            gridFornecedores->SelectAllRows(false);
        }
    });
}

void TfrmLiberarPedidoEntrada::CarregaPedidos()
{
    m_handle->TodosFornecedores = chkTodosFornecedores->isChecked();
    m_handle->CarregaPedidos();
    if (TKxField* total = m_handle->CampoPedido(QStringLiteral("TotalGeral")))
        total->DisplayFormat = ValueMask();
    m_handle->LigaPedidos(m_dsDocumentos);
    gridPedidos->Rebind();
    Alcada().VerificaDocumentos(gridPedidos);
    btnDetalhes->setEnabled(m_handle->QryPedidos()->Active() && !m_handle->QryPedidos()->IsEmpty());
}

void TfrmLiberarPedidoEntrada::Libera(const QVector<qint64>& chaves, const std::function<void()>& passo)
{
    m_handle->LiberaMarcados(chaves, passo);
}

void TfrmLiberarPedidoEntrada::DepoisDeFalhar()
{
    KxProtege([this] { CarregaPedidos(); });
}

void TfrmLiberarPedidoEntrada::DetalhesPedido()
{
    TKxClientDataSet* dados = m_dsDocumentos->DataSet();
    if (!dados || !dados->Active() || dados->IsEmpty())
        return;
    QAction* acao = telasdocumento::AcaoHabilitada(QStringLiteral("actPedidoCompra"));
    if (!acao)
        throw EKxError(QString::fromUtf8("-A tela de pedidos de compra não está disponível."));
    TPedidoEntrada pedido;
    if (!pedido.LoadByPk(dados->FieldByName(QStringLiteral("pk_pedidoNota"))->AsLargeInt()) || pedido.IsEmpty())
        return;
    // Consultation only: the release is this screen's.
    pedido.setProperty("Parametro", 1);
    telasdocumento::AbreNaAcao(acao, &pedido);
}
