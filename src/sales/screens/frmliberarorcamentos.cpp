#include "frmliberarorcamentos.h"

#include "liberacaotelas.h"
#include "orcamentoliberacaohandle.h"
#include "telasdocumento.h"

#include "erpinfo.h"
#include "grfrmmsg.h"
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
#include "runtimesession.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace frmliberarorcamentos {

using namespace liberacaotelas;

} // namespace frmliberarorcamentos

TfrmLiberarOrcamentos::TfrmLiberarOrcamentos(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_handle(std::make_unique<TOrcamentoLiberacaoHandle>())
{
    using namespace frmliberarorcamentos;
    setObjectName(QStringLiteral("frmLiberarOrcamentos"));
    setWindowTitle(QString::fromUtf8("Liberar Orçamentos"));
    resize(820, 560);
    m_dsClientes = new TKxDataSource(this);
    m_dsOrcamentos = new TKxDataSource(this);

    Pages->setTabText(Pages->indexOf(tsBegin), QString::fromUtf8("Liberação de Orçamentos em Lote"));
    Label2->setText(QString::fromUtf8("Liberação de Orçamentos em Lote"));
    auto* inicio = static_cast<QVBoxLayout*>(tsBegin->layout());
    auto* filtros = new QGroupBox(QStringLiteral(" Filtros "), tsBegin);
    auto* campos = new QFormLayout(filtros);
    pkEmpresa = new QLineEdit(filtros);
    pkEmpresa->setObjectName(QStringLiteral("pkEmpresa"));
    pkEmpresa->setReadOnly(true);
    pkEmpresa->setEnabled(false);
    campos->addRow(QStringLiteral("Empresa"), pkEmpresa);
    dtpProcessamento = new QDateEdit(filtros);
    dtpProcessamento->setObjectName(QStringLiteral("dtpProcessamento"));
    dtpProcessamento->setCalendarPopup(true);
    dtpProcessamento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    campos->addRow(QString::fromUtf8("Emissão até"), dtpProcessamento);
    inicio->addWidget(filtros);
    inicio->addStretch(1);

    TbsClientes = new QWidget;
    TbsClientes->setObjectName(QStringLiteral("TbsClientes"));
    auto* clientes = new QVBoxLayout(TbsClientes);
    cbTodosClientes = new QCheckBox(QStringLiteral("Todos os Clientes"), TbsClientes);
    cbTodosClientes->setObjectName(QStringLiteral("cbTodosClientes"));
    cbTodosClientes->setChecked(true);
    clientes->addWidget(cbTodosClientes);
    dbgClientes = new TKxDbGrid(TbsClientes);
    dbgClientes->setObjectName(QStringLiteral("dbgClientes"));
    dbgClientes->SetDataSource(m_dsClientes);
    TKxDbGridColumn seleciona;
    seleciona.FieldName = QStringLiteral("Check");
    seleciona.Title = QStringLiteral("Seleciona");
    seleciona.Width = 60;
    seleciona.Alignment = Qt::AlignCenter;
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    dbgClientes->Columns() = {seleciona, coluna(QStringLiteral("pk_cliFor"), QString::fromUtf8("Código"), 70),
                              coluna(QStringLiteral("nome"), QStringLiteral("Nome"), 400)};
    dbgClientes->ColumnsChanged();
    dbgClientes->SetCheckField(true);
    dbgClientes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgClientes->setEnabled(false);
    clientes->addWidget(dbgClientes, 1);
    pnlClientes = new QLabel(TbsClientes);
    pnlClientes->setObjectName(QStringLiteral("pnlClientes"));
    clientes->addWidget(pnlClientes);
    Pages->addTab(TbsClientes, QStringLiteral("Selecione os Clientes"));

    TbsOrcamento = new QWidget;
    TbsOrcamento->setObjectName(QStringLiteral("TbsOrcamento"));
    auto* orcamentos = new QVBoxLayout(TbsOrcamento);
    dbgOrcamento = new TKxDbGrid(TbsOrcamento);
    dbgOrcamento->setObjectName(QStringLiteral("dbgOrcamento"));
    dbgOrcamento->SetDataSource(m_dsOrcamentos);
    dbgOrcamento->Columns() = {seleciona, coluna(QStringLiteral("Numero"), QString::fromUtf8("Número"), 80),
                               coluna(QStringLiteral("NOME_CLIENTE"), QStringLiteral("Cliente"), 260),
                               coluna(QStringLiteral("TotalGeral"), QStringLiteral("Total Pedido"), 100),
                               coluna(QStringLiteral("Data_Geracao"), QString::fromUtf8("Data Geração"), 90)};
    dbgOrcamento->ColumnsChanged();
    dbgOrcamento->SetCheckField(true);
    dbgOrcamento->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The client column shows the code and the name.
    dbgOrcamento->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn&) {
        TKxClientDataSet* dados = m_dsOrcamentos->DataSet();
        if (!field || !dados || field->FieldName().toUpper() != QLatin1String("NOME_CLIENTE"))
            return;
        const int linha = dbgOrcamento->MaskRow();
        if (linha < 0)
            return;
        const QVariant codigo = dados->ValueAt(linha, dados->FieldByName(QStringLiteral("Codigo_Cliente"))->Index());
        text = codigo.toString() + QStringLiteral(" - ") + text;
    };
    orcamentos->addWidget(dbgOrcamento, 1);
    auto* botoes = new QHBoxLayout;
    BitBtn1 = Botao(QString::fromUtf8("&Liberar Orçamentos"), "BitBtn1", TbsOrcamento);
    btDetalhesNota = Botao(QString::fromUtf8("Detalhes do Orçamento"), "btDetalhesNota", TbsOrcamento);
    BtnMarcarTodos = Botao(QStringLiteral("Marcar Todos"), "BtnMarcarTodos", TbsOrcamento);
    BtnDesmarcarTodos = Botao(QStringLiteral("Desmarcar Todos"), "BtnDesmarcarTodos", TbsOrcamento);
    for (QPushButton* botao : {BitBtn1, btDetalhesNota, BtnMarcarTodos, BtnDesmarcarTodos})
        botoes->addWidget(botao);
    botoes->addStretch(1);
    orcamentos->addLayout(botoes);
    Pages->addTab(TbsOrcamento, QString::fromUtf8("Orçamento em Aberto"));

    connect(cbTodosClientes, &QCheckBox::toggled, this, [this](bool todos) { dbgClientes->setEnabled(!todos); });
    dbgClientes->OnAfterSelect = [this](TKxDbGrid* grade) {
        TKxClientDataSet* dados = m_dsClientes->DataSet();
        if (dados && dados->Active() && !dados->IsEmpty())
            m_handle->MarcaCliente(dados->FieldByName(QStringLiteral("pk_cliFor"))->AsLargeInt(),
                                   grade->GetRowSelected());
    };
    connect(BitBtn1, &QPushButton::clicked, this, [this] { KxProtege([this] { LiberaMarcados(); }); });
    connect(btDetalhesNota, &QPushButton::clicked, this, [this] { KxProtege([this] { DetalhesOrcamento(); }); });
    connect(BtnMarcarTodos, &QPushButton::clicked, this, [this] { KxProtege([this] { MarcaTodos(true); }); });
    connect(BtnDesmarcarTodos, &QPushButton::clicked, this, [this] { KxProtege([this] { MarcaTodos(false); }); });
}

TfrmLiberarOrcamentos::~TfrmLiberarOrcamentos()
{
    dbgClientes->OnAfterSelect = nullptr;
    m_dsClientes->SetDataSet(nullptr);
    m_dsOrcamentos->SetDataSet(nullptr);
}

void TfrmLiberarOrcamentos::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    dtpProcessamento->setDate(GetDefaultConnection()->DATE());
    const TERPInfo* info = RunTimeSession()->GetERPInfo();
    pkEmpresa->setText(QString::number(info->IdEmpresa) + QStringLiteral(" - ") + info->NomeEmpresa);
}

bool TfrmLiberarOrcamentos::PodeAvancar(QWidget* nextPage)
{
    if (nextPage != TbsOrcamento)
        return true;
    try {
        CarregaOrcamentos();
    } catch (...) {
        KxShowError(std::current_exception());
        return false;
    }
    return true;
}

void TfrmLiberarOrcamentos::PaginaExibida(QWidget* sheet)
{
    KxProtege([&] {
        if (sheet == TbsClientes && PaginaAnterior() == tsBegin) {
            HabilitaBotoes({bwAvancar, bwVoltar, bwFinalizar, bwCancelar});
            m_handle->SetDataProcessamento(dtpProcessamento->date());
            m_handle->Empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
            m_handle->CarregaClientes();
            m_handle->LigaClientes(m_dsClientes);
            dbgClientes->Rebind();
            dbgClientes->SelectAllRows(false);
            pnlClientes->setText(QString::number(m_handle->Clientes()->RecordCount()) + QStringLiteral(" cliente(s)"));
        }
    });
}

void TfrmLiberarOrcamentos::CarregaOrcamentos()
{
    m_handle->TodosClientes = cbTodosClientes->isChecked();
    m_handle->CarregaOrcamentos();
    if (TKxField* total = m_handle->Orcamentos()->FindField(QStringLiteral("TotalGeral")))
        total->DisplayFormat = ValueMask();
    m_handle->LigaOrcamentos(m_dsOrcamentos);
    dbgOrcamento->Rebind();
    dbgOrcamento->SelectAllRows(false);
}

void TfrmLiberarOrcamentos::MarcaTodos(bool marcar)
{
    TKxClientDataSet* dados = m_dsOrcamentos->DataSet();
    if (!dados || !dados->Active())
        return;
    dados->DisableControls();
    dbgOrcamento->SelectAllRows(marcar);
    dados->First();
    dados->EnableControls();
}

void TfrmLiberarOrcamentos::LiberaMarcados()
{
    TKxClientDataSet* dados = m_dsOrcamentos->DataSet();
    if (!dados || !dados->Active() || dbgOrcamento->SelectedCount() == 0) {
        Mensagem(QString::fromUtf8("Não existem Orçamentos selecionados !"));
        return;
    }
    if (Pergunta(QString::fromUtf8("Confirma liberação dos Orçamentos marcados?")) != IDYES)
        return;
    const QVector<qint64> marcados = liberacaotelas::ChavesMarcadas(dbgOrcamento, dados, QStringLiteral("ID"));

    TMessage::Show(QString::fromUtf8("Aguarde... Liberando Orçamentos"), dados->RecordCount());
    // The handle reads the list again whatever happens: those released
    // before a refusal leave it.
    try {
        m_handle->LiberaMarcados(marcados, [] { TMessage::Step(); });
    } catch (...) {
        TMessage::Hide();
        dbgOrcamento->Rebind();
        dbgOrcamento->SelectAllRows(false);
        throw;
    }
    TMessage::Hide();
    dbgOrcamento->Rebind();
    dbgOrcamento->SelectAllRows(false);
}

void TfrmLiberarOrcamentos::DetalhesOrcamento()
{
    TKxClientDataSet* dados = m_dsOrcamentos->DataSet();
    if (!dados || !dados->Active() || dados->IsEmpty())
        return;
    QAction* acao = telasdocumento::AcaoHabilitada(QStringLiteral("actOrcamento"));
    if (!acao)
        throw EKxError(QString::fromUtf8("-A tela de orçamentos não está disponível."));
    TPedidoSaida orcamento;
    if (!orcamento.LoadByPk(dados->FieldByName(QStringLiteral("ID"))->AsLargeInt()) || orcamento.IsEmpty())
        return;
    // The hand-over value 1; the screen shows it for reading, without its operations.
    orcamento.setProperty("Parametro", 1);
    orcamento.setProperty("ModoConsulta", 1);
    telasdocumento::AbreNaAcao(acao, &orcamento);
}
