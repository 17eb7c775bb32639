#include "frmliberarorcamentos.h"

#include "orcamentoliberacaohandle.h"
#include "telasdocumento.h"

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
#include "runtimesession.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmLiberarOrcamentos::TfrmLiberarOrcamentos(QWidget* parent)
    : TFrmLiberarBase(parent), m_handle(std::make_unique<TOrcamentoLiberacaoHandle>())
{
    setObjectName(QStringLiteral("frmLiberarOrcamentos"));
    setWindowTitle(QString::fromUtf8("Liberar Orçamentos"));
    resize(820, 560);
    m_dsClientes = new TKxDataSource(this);

    const TPaginaParticipantes clientes =
        MontaParticipantes(QStringLiteral("TbsClientes"), QStringLiteral("Selecione os Clientes"),
                           QStringLiteral("cbTodosClientes"), QStringLiteral("Todos os Clientes"),
                           QStringLiteral("dbgClientes"), m_dsClientes);
    TbsClientes = clientes.Pagina;
    cbTodosClientes = clientes.Todos;
    dbgClientes = clientes.Grade;
    pnlClientes = new QLabel(TbsClientes);
    pnlClientes->setObjectName(QStringLiteral("pnlClientes"));
    clientes.Layout->addWidget(pnlClientes);

    TDesenho desenho;
    desenho.Introducao = QString::fromUtf8("Liberação de Orçamentos em Lote");
    desenho.NomeEmpresa = QStringLiteral("pkEmpresa");
    desenho.NomeData = QStringLiteral("dtpProcessamento");
    desenho.NomePagina = QStringLiteral("TbsOrcamento");
    desenho.TituloPagina = QString::fromUtf8("Orçamento em Aberto");
    desenho.NomeGrade = QStringLiteral("dbgOrcamento");
    desenho.TituloMarca = QStringLiteral("Seleciona");
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    desenho.Colunas = {coluna(QStringLiteral("Numero"), QString::fromUtf8("Número"), 80),
                       coluna(QStringLiteral("NOME_CLIENTE"), QStringLiteral("Cliente"), 260),
                       coluna(QStringLiteral("TotalGeral"), QStringLiteral("Total Pedido"), 100),
                       coluna(QStringLiteral("Data_Geracao"), QString::fromUtf8("Data Geração"), 90)};
    desenho.Liberar = {QString::fromUtf8("&Liberar Orçamentos"), QStringLiteral("BitBtn1")};
    desenho.Detalhes = {QString::fromUtf8("Detalhes do Orçamento"), QStringLiteral("btDetalhesNota")};
    desenho.Marcar = {QStringLiteral("Marcar Todos"), QStringLiteral("BtnMarcarTodos")};
    desenho.Desmarcar = {QStringLiteral("Desmarcar Todos"), QStringLiteral("BtnDesmarcarTodos")};
    desenho.CampoChave = QStringLiteral("ID");
    desenho.NenhumMarcado = QString::fromUtf8("Não existem Orçamentos selecionados !");
    desenho.Confirmacao = QString::fromUtf8("Confirma liberação dos Orçamentos marcados?");
    desenho.Aguarde = QString::fromUtf8("Aguarde... Liberando Orçamentos");
    Monta(desenho);

    pkEmpresa = m_edtEmpresa;
    dtpProcessamento = m_dtpData;
    TbsOrcamento = m_paginaDocumentos;
    dbgOrcamento = m_grade;
    BitBtn1 = m_btnLiberar;
    btDetalhesNota = m_btnDetalhes;
    BtnMarcarTodos = m_btnMarcar;
    BtnDesmarcarTodos = m_btnDesmarcar;

    // The client column shows the code and the name.
    dbgOrcamento->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn&) {
        TKxClientDataSet* dados = m_dsDocumentos->DataSet();
        if (!field || !dados || field->FieldName().toUpper() != QLatin1String("NOME_CLIENTE"))
            return;
        const int linha = dbgOrcamento->MaskRow();
        if (linha < 0)
            return;
        const QVariant codigo = dados->ValueAt(linha, dados->FieldByName(QStringLiteral("Codigo_Cliente"))->Index());
        text = codigo.toString() + QStringLiteral(" - ") + text;
    };
    dbgClientes->OnAfterSelect = [this](TKxDbGrid* grade) {
        TKxClientDataSet* dados = m_dsClientes->DataSet();
        if (dados && dados->Active() && !dados->IsEmpty())
            m_handle->MarcaCliente(dados->FieldByName(QStringLiteral("pk_cliFor"))->AsLargeInt(),
                                   grade->GetRowSelected());
    };
    connect(btDetalhesNota, &QPushButton::clicked, this, [this] { KxProtege([this] { DetalhesOrcamento(); }); });
}

TfrmLiberarOrcamentos::~TfrmLiberarOrcamentos()
{
    dbgClientes->OnAfterSelect = nullptr;
    m_dsClientes->SetDataSet(nullptr);
    m_dsDocumentos->SetDataSet(nullptr);
}

bool TfrmLiberarOrcamentos::PodeAvancar(QWidget* nextPage)
{
    return nextPage != TbsOrcamento || KxProtege([this] { CarregaOrcamentos(); });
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
    m_handle->LigaOrcamentos(m_dsDocumentos);
    dbgOrcamento->Rebind();
    dbgOrcamento->SelectAllRows(false);
}

void TfrmLiberarOrcamentos::Libera(const QVector<qint64>& chaves, const std::function<void()>& passo)
{
    m_handle->LiberaMarcados(chaves, passo);
}

void TfrmLiberarOrcamentos::ReleLista()
{
    dbgOrcamento->Rebind();
    dbgOrcamento->SelectAllRows(false);
}

void TfrmLiberarOrcamentos::DetalhesOrcamento()
{
    TKxClientDataSet* dados = m_dsDocumentos->DataSet();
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
