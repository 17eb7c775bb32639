#include "frmliberarpedidosaida.h"

#include "frmanalisecreditonnf.h"
#include "liberacaotelas.h"

#include "pedidosaidahandle.h"
#include "pedidosaidaliberacaohandle.h"
#include "telasdocumento.h"

#include "checkacess.h"
#include "empresa.h"
#include "erpinfo.h"
#include "grfrmmsg.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "pedidosaida.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>
#include <functional>

namespace frmliberarpedidosaida {

using namespace liberacaotelas;

bool UtilizaLimiteCredito()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    return empresa && empresa->Active() && !empresa->IsEmpty()
           && empresa->GetPrefComercial()->GetFieldAsBoolean(TPrefComercial::utilizarLimiteCredito);
}

} // namespace frmliberarpedidosaida

TfrmLiberarPedidoSaida::TfrmLiberarPedidoSaida(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_handle(std::make_unique<TPedidoSaidaLiberacaoHandle>())
{
    using namespace frmliberarpedidosaida;
    setObjectName(QStringLiteral("frmLiberarPedidoSaida"));
    setWindowTitle(QStringLiteral("Liberação de Pedidos de Venda"));
    resize(860, 600);
    m_dsClientes = new TKxDataSource(this);
    m_dsPedidos = new TKxDataSource(this);

    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Liberação de Pedidos de Venda"));
    Label2->setText(QStringLiteral("Liberação de Pedidos em Lote"));
    auto* inicio = static_cast<QVBoxLayout*>(tsBegin->layout());
    auto* filtros = new QGroupBox(QStringLiteral(" Filtros "), tsBegin);
    auto* campos = new QFormLayout(filtros);
    edtEmpresa = new QLineEdit(filtros);
    edtEmpresa->setObjectName(QStringLiteral("edtEmpresa"));
    edtEmpresa->setReadOnly(true);
    edtEmpresa->setEnabled(false);
    campos->addRow(QStringLiteral("Empresa"), edtEmpresa);
    dtpEmissao = new QDateEdit(filtros);
    dtpEmissao->setObjectName(QStringLiteral("dtpEmissao"));
    dtpEmissao->setCalendarPopup(true);
    dtpEmissao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    campos->addRow(QStringLiteral("Emissão até"), dtpEmissao);
    inicio->addWidget(filtros);
    inicio->addStretch(1);

    tbsSelClientes = new QWidget;
    tbsSelClientes->setObjectName(QStringLiteral("tbsSelClientes"));
    auto* clientes = new QVBoxLayout(tbsSelClientes);
    chkTodosClientes = new QCheckBox(QStringLiteral("Todos os Clientes"), tbsSelClientes);
    chkTodosClientes->setObjectName(QStringLiteral("chkTodosClientes"));
    chkTodosClientes->setChecked(true);
    clientes->addWidget(chkTodosClientes);
    gridClientes = new TKxDbGrid(tbsSelClientes);
    gridClientes->setObjectName(QStringLiteral("gridClientes"));
    gridClientes->SetDataSource(m_dsClientes);
    TKxDbGridColumn seleciona;
    seleciona.FieldName = QStringLiteral("Check");
    seleciona.Title = QStringLiteral("Seleciona");
    seleciona.Width = 60;
    seleciona.Alignment = Qt::AlignCenter;
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    gridClientes->Columns() = {seleciona, coluna(QStringLiteral("pk_cliFor"), QStringLiteral("Código"), 70),
                               coluna(QStringLiteral("nome"), QStringLiteral("Nome"), 400)};
    gridClientes->ColumnsChanged();
    gridClientes->SetCheckField(true);
    gridClientes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridClientes->setEnabled(false);
    clientes->addWidget(gridClientes, 1);
    lblClientes = new QLabel(tbsSelClientes);
    lblClientes->setObjectName(QStringLiteral("lblClientes"));
    clientes->addWidget(lblClientes);
    Pages->addTab(tbsSelClientes, QStringLiteral("Selecione os Clientes"));

    tbsPedidos = new QWidget;
    tbsPedidos->setObjectName(QStringLiteral("tbsPedidos"));
    auto* pedidos = new QVBoxLayout(tbsPedidos);
    gridPedidos = new TKxDbGrid(tbsPedidos);
    gridPedidos->setObjectName(QStringLiteral("gridPedidos"));
    gridPedidos->SetDataSource(m_dsPedidos);
    TKxDbGridColumn marca = seleciona;
    marca.Title = QString();
    marca.Width = 30;
    gridPedidos->Columns() = {marca,
                              coluna(QStringLiteral("numero"), QStringLiteral("Número"), 80),
                              coluna(QStringLiteral("nomeresumido"), QStringLiteral("Cliente"), 200),
                              coluna(QStringLiteral("TotalGeral"), QStringLiteral("Total Pedido"), 100),
                              coluna(QStringLiteral("LimiteCredito"), QStringLiteral("Limite de Crédito"), 100),
                              coluna(QStringLiteral("LimiteUtilizado"), QStringLiteral("Limite Utilizado"), 100),
                              coluna(QStringLiteral("dataGeracao"), QStringLiteral("Data Geração"), 90),
                              coluna(QStringLiteral("StatusDescricao"), QStringLiteral("Status"), 150)};
    gridPedidos->ColumnsChanged();
    gridPedidos->SetCheckField(true);
    gridPedidos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridPedidos->setItemDelegate(new TCorDaLinha(gridPedidos, [this](int linha) { return CorDaLinha(linha); }));
    pedidos->addWidget(gridPedidos, 1);

    auto* botoes = new QHBoxLayout;
    btnLiberar = Botao(QStringLiteral("&Liberar Pedidos"), "btnLiberar", tbsPedidos);
    btnDetalhes = Botao(QStringLiteral("Detalhes do Pedido"), "btnDetalhes", tbsPedidos);
    btnMarcarTodos = Botao(QStringLiteral("Marcar Todos"), "btnMarcarTodos", tbsPedidos);
    btnDesmarcarTodos = Botao(QStringLiteral("Desmarcar Todos"), "btnDesmarcarTodos", tbsPedidos);
    btnAnaliseCredito = Botao(QStringLiteral("Análise de Crédito"), "btnAnaliseCredito", tbsPedidos);
    for (QPushButton* botao : {btnLiberar, btnDetalhes, btnMarcarTodos, btnDesmarcarTodos, btnAnaliseCredito})
        botoes->addWidget(botao);
    botoes->addStretch(1);
    pedidos->addLayout(botoes);

    pnlAlcada = new QGroupBox(QStringLiteral("Alçada"), tbsPedidos);
    pnlAlcada->setObjectName(QStringLiteral("pnlAlcada"));
    auto* alcada = new QHBoxLayout(pnlAlcada);
    alcada->addWidget(Legenda(QStringLiteral("Aguardando Autorização"), QColor(0, 0, 255), pnlAlcada));
    alcada->addWidget(Legenda(QStringLiteral("Fora da Alçada"), QColor(255, 0, 0), pnlAlcada));
    alcada->addWidget(Legenda(QStringLiteral("Liberados ou dentro da Alçada"), QColor(0, 128, 0), pnlAlcada));
    alcada->addStretch(1);
    btnSolicitar = Botao(QStringLiteral("&Solicitar Autorização"), "btnSolicitar", pnlAlcada);
    btnRever = Botao(QStringLiteral("&Rever Autorização"), "btnRever", pnlAlcada);
    alcada->addWidget(btnSolicitar);
    alcada->addWidget(btnRever);
    pedidos->addWidget(pnlAlcada);
    lblPedidos = new QLabel(tbsPedidos);
    lblPedidos->setObjectName(QStringLiteral("lblPedidos"));
    pedidos->addWidget(lblPedidos);
    Pages->addTab(tbsPedidos, QStringLiteral("Pedidos em Aberto"));

    connect(chkTodosClientes, &QCheckBox::toggled, this, [this](bool todos) { gridClientes->setEnabled(!todos); });
    connect(btnLiberar, &QPushButton::clicked, this, [this] { KxProtege([this] { LiberarPedidos(); }); });
    connect(btnDetalhes, &QPushButton::clicked, this, [this] { KxProtege([this] { DetalhesPedido(); }); });
    connect(btnMarcarTodos, &QPushButton::clicked, this, [this] { KxProtege([this] { MarcaTodos(true); }); });
    connect(btnDesmarcarTodos, &QPushButton::clicked, this, [this] { KxProtege([this] { MarcaTodos(false); }); });
    connect(btnAnaliseCredito, &QPushButton::clicked, this, [this] { KxProtege([this] { AnaliseCredito(); }); });
    connect(btnSolicitar, &QPushButton::clicked, this, [this] { KxProtege([this] { SolicitarAutorizacao(); }); });
    connect(btnRever, &QPushButton::clicked, this, [this] { KxProtege([this] { ReverAutorizacao(); }); });
    gridPedidos->OnTitleClick = [this](const TKxDbGridColumn& column) {
        TKxClientDataSet* dados = m_dsPedidos->DataSet();
        if (column.IsCheck() || !dados || !dados->Active())
            return;
        dados->SetIndexFieldNames(column.FieldName);
        dados->First();
    };
}

TfrmLiberarPedidoSaida::~TfrmLiberarPedidoSaida()
{
    m_dsClientes->SetDataSet(nullptr);
    m_dsPedidos->SetDataSet(nullptr);
}

void TfrmLiberarPedidoSaida::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    dtpEmissao->setDate(GetDefaultConnection()->DATE());
    const TERPInfo* info = RunTimeSession()->GetERPInfo();
    edtEmpresa->setText(QString::number(info->IdEmpresa) + QStringLiteral(" - ") + info->NomeEmpresa);
    m_alcada.SetTipoAlcada(7);
    m_alcada.TipoDocumento = 37;
    m_alcada.Atividade = QStringLiteral("actPedidoSaida");
    m_alcada.DataSource = m_dsPedidos;
    m_alcada.CampoId = QStringLiteral("pk_pedidonota");
    m_alcada.CampoValor = QStringLiteral("totalGeral");
    m_alcada.CampoInfo = QStringLiteral("numero");
    m_alcada.Descricao = QStringLiteral("Cliente: %s - %s ");
    m_alcada.CamposDescricao = {QStringLiteral("pk_cliFor"), QStringLiteral("nomeresumido")};
    pnlAlcada->setVisible(m_alcada.EmUso());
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
    try {
        CarregaPedidos();
    } catch (...) {
        KxShowError(std::current_exception());
        return false;
    }
    return true;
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
    m_handle->SetDataSourcePedidos(m_dsPedidos);
    gridPedidos->Rebind();
    lblPedidos->setText(QString::number(m_handle->Pedidos()->RecordCount()) + QStringLiteral(" pedido(s)"));
    m_alcada.VerificaDocumentos(gridPedidos);
}

QColor TfrmLiberarPedidoSaida::CorDaLinha(int linha) const
{
    TKxClientDataSet* dados = m_dsPedidos->DataSet();
    if (!m_alcada.EmUso() || !dados || !dados->Active() || linha < 0 || linha >= dados->RecordCount())
        return {};
    // The current row keeps the grid's own colours.
    if (linha == dados->RecNo() - 1)
        return {};
    const QString id = dados->ValueAt(linha, dados->FieldByName(QStringLiteral("pk_pedidonota"))->Index())
                           .toString()
                           .trimmed();
    if (m_alcada.DentroDoLimite(id))
        return QColor(0, 128, 0);
    return m_alcada.AutorizacaoSolicitada(id) ? QColor(0, 0, 255) : QColor(255, 0, 0);
}

void TfrmLiberarPedidoSaida::MarcaTodos(bool marcar)
{
    TKxClientDataSet* dados = m_dsPedidos->DataSet();
    if (!dados || !dados->Active())
        return;
    dados->DisableControls();
    gridPedidos->SelectAllRows(marcar);
    dados->First();
    dados->EnableControls();
}

void TfrmLiberarPedidoSaida::LiberarPedidos()
{
    TKxClientDataSet* dados = m_dsPedidos->DataSet();
    if (!dados || !dados->Active() || gridPedidos->SelectedCount() == 0) {
        Mensagem(QStringLiteral("Não existem pedido selecionados !"));
        return;
    }
    if (m_alcada.EmUso() && !m_alcada.TodosDentroDoLimite(gridPedidos)) {
        Mensagem(QStringLiteral("Documento fora de alçada, não pode ser Liberado!"));
        return;
    }
    if (Pergunta(QStringLiteral("Confirma liberação dos Pedidos marcados?")) != IDYES)
        return;

    const QVector<qint64> selecionados = liberacaotelas::ChavesMarcadas(gridPedidos, dados, QStringLiteral("pk_pedidoNota"));

    TMessage::Show(QStringLiteral("Aguarde... Liberando Pedidos"), dados->RecordCount());
    // Whatever happens, the list is read again: the orders released before a
    // failure stay released.
    try {
        m_handle->LiberarPedidos(selecionados, [] { TMessage::Step(); });
    } catch (...) {
        TMessage::Hide();
        KxProtege([this] { CarregaPedidos(); });
        throw;
    }
    TMessage::Hide();
    CarregaPedidos();
}

void TfrmLiberarPedidoSaida::SolicitarAutorizacao()
{
    if (!m_alcada.EmUso())
        return;
    if (m_alcada.SolicitaAutorizacao(gridPedidos))
        m_alcada.VerificaDocumentos(gridPedidos);
}

void TfrmLiberarPedidoSaida::ReverAutorizacao()
{
    m_alcada.VerificaDocumentos(gridPedidos);
    gridPedidos->viewport()->update();
}

void TfrmLiberarPedidoSaida::DetalhesPedido()
{
    TKxClientDataSet* dados = m_dsPedidos->DataSet();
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
    TKxClientDataSet* dados = m_dsPedidos->DataSet();
    if (!dados || !dados->Active() || dados->IsEmpty())
        return;
    TfrmAnaliseCreditoNNF::Executa(dados->FieldByName(QStringLiteral("pk_cliFor"))->AsLargeInt());
}
