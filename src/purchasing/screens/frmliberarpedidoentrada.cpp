#include "frmliberarpedidoentrada.h"

#include "pedidocompraliberacaohandle.h"

#include "liberacaotelas.h"
#include "telasdocumento.h"

#include "pedidoentrada.h"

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
#include "runtimesession.h"

#include <QAction>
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

namespace frmliberarpedidoentrada {

using namespace liberacaotelas;

} // namespace frmliberarpedidoentrada

TfrmLiberarPedidoEntrada::TfrmLiberarPedidoEntrada(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_handle(std::make_unique<TPedidoCompraLiberacaoHandle>())
{
    using namespace frmliberarpedidoentrada;
    setObjectName(QStringLiteral("frmLiberarPedidoEntrada"));
    setWindowTitle(QStringLiteral("Liberação de Pedidos de Compra"));
    resize(860, 600);
    m_dsFornecedores = new TKxDataSource(this);
    m_dsPedidos = new TKxDataSource(this);

    Pages->setTabText(Pages->indexOf(tsBegin), QString::fromUtf8("Liberação de Pedidos em Lote"));
    Label2->setText(QString::fromUtf8("Liberação de Pedidos em Lote"));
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
    campos->addRow(QString::fromUtf8("Emissão até"), dtpEmissao);
    inicio->addWidget(filtros);
    inicio->addStretch(1);

    tbsFornecedores = new QWidget;
    tbsFornecedores->setObjectName(QStringLiteral("tbsFornecedores"));
    auto* fornecedores = new QVBoxLayout(tbsFornecedores);
    chkTodosFornecedores = new QCheckBox(QStringLiteral("Todos os Fornecedores"), tbsFornecedores);
    chkTodosFornecedores->setObjectName(QStringLiteral("chkTodosFornecedores"));
    chkTodosFornecedores->setChecked(true);
    fornecedores->addWidget(chkTodosFornecedores);
    gridFornecedores = new TKxDbGrid(tbsFornecedores);
    gridFornecedores->setObjectName(QStringLiteral("gridFornecedores"));
    gridFornecedores->SetDataSource(m_dsFornecedores);
    TKxDbGridColumn seleciona;
    seleciona.FieldName = QStringLiteral("Check");
    seleciona.Title = QStringLiteral("Seleciona");
    seleciona.Width = 60;
    seleciona.Alignment = Qt::AlignCenter;
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    gridFornecedores->Columns() = {seleciona, coluna(QStringLiteral("pk_cliFor"), QString::fromUtf8("Código"), 70),
                                   coluna(QStringLiteral("nome"), QStringLiteral("Nome"), 400)};
    gridFornecedores->ColumnsChanged();
    gridFornecedores->SetCheckField(true);
    gridFornecedores->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridFornecedores->setEnabled(false);
    fornecedores->addWidget(gridFornecedores, 1);
    Pages->addTab(tbsFornecedores, QStringLiteral("Selecione os Fornecedores"));

    tbsPedidos = new QWidget;
    tbsPedidos->setObjectName(QStringLiteral("tbsPedidos"));
    auto* pedidos = new QVBoxLayout(tbsPedidos);
    gridPedidos = new TKxDbGrid(tbsPedidos);
    gridPedidos->setObjectName(QStringLiteral("gridPedidos"));
    gridPedidos->SetDataSource(m_dsPedidos);
    gridPedidos->Columns() = {seleciona,
                              coluna(QStringLiteral("numero"), QString::fromUtf8("Número"), 80),
                              coluna(QStringLiteral("nome"), QStringLiteral("Fornecedor"), 240),
                              coluna(QStringLiteral("TotalGeral"), QStringLiteral("Total Pedido"), 100),
                              coluna(QStringLiteral("dataGeracao"), QString::fromUtf8("Data Geração"), 90),
                              coluna(QStringLiteral("StatusDescricao"), QStringLiteral("Status"), 150)};
    gridPedidos->ColumnsChanged();
    gridPedidos->SetCheckField(true);
    gridPedidos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridPedidos->setItemDelegate(new TCorDaLinha(gridPedidos, [this](int linha) { return CorDaLinha(linha); }));
    pedidos->addWidget(gridPedidos, 1);

    pnlAlcada = new QGroupBox(QString::fromUtf8("Alçada"), tbsPedidos);
    pnlAlcada->setObjectName(QStringLiteral("pnlAlcada"));
    auto* alcada = new QHBoxLayout(pnlAlcada);
    alcada->addWidget(Legenda(QString::fromUtf8("Aguardando Autorização"), QColor(0, 0, 255), pnlAlcada));
    alcada->addWidget(Legenda(QString::fromUtf8("Fora da Alçada"), QColor(255, 0, 0), pnlAlcada));
    alcada->addWidget(Legenda(QString::fromUtf8("Liberados ou dentro da Alçada"), QColor(0, 128, 0), pnlAlcada));
    alcada->addStretch(1);
    btnSolicitar = Botao(QString::fromUtf8("&Solicitar Autorização"), "btnSolicitar", pnlAlcada);
    btnRever = Botao(QString::fromUtf8("&Rever Autorização"), "btnRever", pnlAlcada);
    alcada->addWidget(btnSolicitar);
    alcada->addWidget(btnRever);
    pedidos->addWidget(pnlAlcada);

    auto* botoes = new QHBoxLayout;
    btnLiberar = Botao(QStringLiteral("&Liberar Pedidos"), "btnLiberar", tbsPedidos);
    btnDetalhes = Botao(QStringLiteral("Detalhes do Pedido"), "btnDetalhes", tbsPedidos);
    btnMarcarTodos = Botao(QStringLiteral("Marcar Todos"), "btnMarcarTodos", tbsPedidos);
    btnDesmarcarTodos = Botao(QStringLiteral("Desmarcar Todos"), "btnDesmarcarTodos", tbsPedidos);
    for (QPushButton* botao : {btnLiberar, btnDetalhes, btnMarcarTodos, btnDesmarcarTodos})
        botoes->addWidget(botao);
    botoes->addStretch(1);
    pedidos->addLayout(botoes);
    Pages->addTab(tbsPedidos, QStringLiteral("Pedidos em Aberto"));

    connect(chkTodosFornecedores, &QCheckBox::toggled, this,
            [this](bool todos) { gridFornecedores->setEnabled(!todos); });
    gridFornecedores->OnAfterSelect = [this](TKxDbGrid* grade) {
        if (TKxField* chave = m_handle->CampoFornecedor(QStringLiteral("pk_cliFor")))
            m_handle->MarcaFornecedor(chave->AsLargeInt(), grade->GetRowSelected());
    };
    connect(btnLiberar, &QPushButton::clicked, this, [this] { KxProtege([this] { LiberarPedidos(); }); });
    connect(btnDetalhes, &QPushButton::clicked, this, [this] { KxProtege([this] { DetalhesPedido(); }); });
    connect(btnMarcarTodos, &QPushButton::clicked, this, [this] { KxProtege([this] { MarcaTodos(true); }); });
    connect(btnDesmarcarTodos, &QPushButton::clicked, this, [this] { KxProtege([this] { MarcaTodos(false); }); });
    connect(btnSolicitar, &QPushButton::clicked, this, [this] { KxProtege([this] { SolicitarAutorizacao(); }); });
    connect(btnRever, &QPushButton::clicked, this, [this] { KxProtege([this] { ReverAutorizacao(); }); });
}

TfrmLiberarPedidoEntrada::~TfrmLiberarPedidoEntrada()
{
    gridFornecedores->OnAfterSelect = nullptr;
    m_dsFornecedores->SetDataSet(nullptr);
    m_dsPedidos->SetDataSet(nullptr);
}

void TfrmLiberarPedidoEntrada::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    dtpEmissao->setDate(GetDefaultConnection()->DATE());
    const TERPInfo* info = RunTimeSession()->GetERPInfo();
    edtEmpresa->setText(QString::number(info->IdEmpresa) + QStringLiteral(" - ") + info->NomeEmpresa);
    m_alcada.SetTipoAlcada(15);
    m_alcada.TipoDocumento = 45;
    m_alcada.Atividade = QStringLiteral("actPedidoCompra");
    m_alcada.DataSource = m_dsPedidos;
    m_alcada.CampoId = QStringLiteral("pk_pedidonota");
    m_alcada.CampoValor = QStringLiteral("totalGeral");
    m_alcada.CampoInfo = QStringLiteral("numero");
    m_alcada.Descricao = QStringLiteral("Forn.:%s-%s");
    m_alcada.CamposDescricao = {QStringLiteral("pk_cliFor"), QStringLiteral("nomeresumido")};
    pnlAlcada->setVisible(m_alcada.EmUso());
}

bool TfrmLiberarPedidoEntrada::PodeAvancar(QWidget* nextPage)
{
    if (nextPage != tbsPedidos)
        return true;
    try {
        CarregaPedidos();
    } catch (...) {
        KxShowError(std::current_exception());
        return false;
    }
    return true;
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
    m_handle->LigaPedidos(m_dsPedidos);
    gridPedidos->Rebind();
    m_alcada.VerificaDocumentos(gridPedidos);
    btnDetalhes->setEnabled(m_handle->QryPedidos()->Active() && !m_handle->QryPedidos()->IsEmpty());
}

QColor TfrmLiberarPedidoEntrada::CorDaLinha(int linha) const
{
    TKxClientDataSet* dados = m_dsPedidos->DataSet();
    if (!m_alcada.EmUso() || !dados || !dados->Active() || linha < 0 || linha >= dados->RecordCount())
        return {};
    // The current row keeps the grid's own colours.
    if (linha == dados->RecNo() - 1)
        return {};
    const QString id =
        dados->ValueAt(linha, dados->FieldByName(QStringLiteral("pk_pedidonota"))->Index()).toString().trimmed();
    if (m_alcada.DentroDoLimite(id))
        return QColor(0, 128, 0);
    return m_alcada.AutorizacaoSolicitada(id) ? QColor(0, 0, 255) : QColor(255, 0, 0);
}

void TfrmLiberarPedidoEntrada::MarcaTodos(bool marcar)
{
    TKxClientDataSet* dados = m_dsPedidos->DataSet();
    if (!dados || !dados->Active())
        return;
    dados->DisableControls();
    gridPedidos->SelectAllRows(marcar);
    dados->First();
    dados->EnableControls();
}

void TfrmLiberarPedidoEntrada::LiberarPedidos()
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
    if (Pergunta(QString::fromUtf8("Confirma liberação dos Pedidos marcados?")) != IDYES)
        return;

    const QVector<qint64> selecionados = liberacaotelas::ChavesMarcadas(gridPedidos, dados, QStringLiteral("pk_pedidoNota"));

    TMessage::Show(QStringLiteral("Aguarde... Liberando Pedidos"), dados->RecordCount());
    // Whatever happens, the list is read again and marked afresh: the orders
    // released before a refusal stay released.
    try {
        m_handle->LiberaMarcados(selecionados, [] { TMessage::Step(); });
    } catch (...) {
        TMessage::Hide();
        KxProtege([this] { CarregaPedidos(); });
        throw;
    }
    TMessage::Hide();
    CarregaPedidos();
}

void TfrmLiberarPedidoEntrada::SolicitarAutorizacao()
{
    if (!m_alcada.EmUso())
        return;
    if (m_alcada.SolicitaAutorizacao(gridPedidos))
        m_alcada.VerificaDocumentos(gridPedidos);
}

void TfrmLiberarPedidoEntrada::ReverAutorizacao()
{
    m_alcada.VerificaDocumentos(gridPedidos);
    gridPedidos->viewport()->update();
}

void TfrmLiberarPedidoEntrada::DetalhesPedido()
{
    TKxClientDataSet* dados = m_dsPedidos->DataSet();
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
