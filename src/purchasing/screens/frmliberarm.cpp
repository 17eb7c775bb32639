#include "frmliberarm.h"

#include "estoqueliberarrmhandle.h"
#include "rm.h"

#include "liberacaotelas.h"
#include "telasdocumento.h"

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
#include "kxprotege.h"
#include "runtimesession.h"

#include <QAction>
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

namespace frmliberarm {

using namespace liberacaotelas;

} // namespace frmliberarm

TFrmLiberaRM::TFrmLiberaRM(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    using namespace frmliberarm;
    setObjectName(QStringLiteral("FrmLiberaRM"));
    setWindowTitle(QString::fromUtf8("Liberar Requisições de Material"));
    resize(800, 560);
    m_ds = new TKxDataSource(this);

    Pages->setTabText(Pages->indexOf(tsBegin), QString::fromUtf8("Liberação de Requisições em Lote"));
    Label2->setText(QString::fromUtf8("Liberação de Requisições em Lote"));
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

    tbsRequisicoes = new QWidget;
    tbsRequisicoes->setObjectName(QStringLiteral("tbsRequisicoes"));
    auto* pagina = new QVBoxLayout(tbsRequisicoes);
    gridRequisicoes = new TKxDbGrid(tbsRequisicoes);
    gridRequisicoes->setObjectName(QStringLiteral("gridRequisicoes"));
    gridRequisicoes->SetDataSource(m_ds);
    TKxDbGridColumn seleciona;
    seleciona.FieldName = QStringLiteral("Check");
    seleciona.Title = QStringLiteral("Selecionar");
    seleciona.Width = 60;
    seleciona.Alignment = Qt::AlignCenter;
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    gridRequisicoes->Columns() = {seleciona, coluna(QStringLiteral("Pk_Rm"), QStringLiteral("No. RM"), 80),
                                  coluna(QStringLiteral("Data"), QStringLiteral("Data "), 90),
                                  coluna(QStringLiteral("Solicitante"), QStringLiteral("Solicitante "), 300)};
    gridRequisicoes->ColumnsChanged();
    gridRequisicoes->SetCheckField(true);
    gridRequisicoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridRequisicoes->setItemDelegate(
        new TCorDaLinha(gridRequisicoes, [this](int linha) { return CorDaLinha(linha); }));
    pagina->addWidget(gridRequisicoes, 1);

    pnlAlcada = new QGroupBox(QString::fromUtf8("Alçada"), tbsRequisicoes);
    pnlAlcada->setObjectName(QStringLiteral("pnlAlcada"));
    pnlAlcada->setVisible(false);
    auto* alcada = new QHBoxLayout(pnlAlcada);
    alcada->addWidget(Legenda(QString::fromUtf8("Aguardando Autorização"), QColor(0, 0, 255), pnlAlcada));
    alcada->addWidget(Legenda(QString::fromUtf8("Fora da Alçada"), QColor(255, 0, 0), pnlAlcada));
    alcada->addWidget(Legenda(QString::fromUtf8("Liberados ou dentro da Alçada"), QColor(0, 128, 0), pnlAlcada));
    alcada->addStretch(1);
    btnSolicitar = Botao(QString::fromUtf8("&Solicitar Autorização"), "btnSolicitar", pnlAlcada);
    btnRever = Botao(QString::fromUtf8("&Rever Autorização"), "btnRever", pnlAlcada);
    alcada->addWidget(btnSolicitar);
    alcada->addWidget(btnRever);
    pagina->addWidget(pnlAlcada);

    auto* botoes = new QHBoxLayout;
    btnLiberar = Botao(QString::fromUtf8("&Liberar Requisições"), "btnLiberar", tbsRequisicoes);
    btnDetalhes = Botao(QString::fromUtf8("Detalhes da Requisição"), "btnDetalhes", tbsRequisicoes);
    btnMarcarTodos = Botao(QStringLiteral("Marcar Todos"), "btnMarcarTodos", tbsRequisicoes);
    btnDesmarcarTodos = Botao(QStringLiteral("Desmarcar Todos"), "btnDesmarcarTodos", tbsRequisicoes);
    for (QPushButton* botao : {btnLiberar, btnDetalhes, btnMarcarTodos, btnDesmarcarTodos})
        botoes->addWidget(botao);
    botoes->addStretch(1);
    pagina->addLayout(botoes);
    Pages->addTab(tbsRequisicoes, QStringLiteral("Requisições em Aberto"));

    connect(btnLiberar, &QPushButton::clicked, this, [this] { KxProtege([this] { LiberarRequisicoes(); }); });
    connect(btnDetalhes, &QPushButton::clicked, this, [this] { KxProtege([this] { DetalhesRequisicao(); }); });
    connect(btnMarcarTodos, &QPushButton::clicked, this, [this] { KxProtege([this] { MarcaTodos(true); }); });
    connect(btnDesmarcarTodos, &QPushButton::clicked, this, [this] { KxProtege([this] { MarcaTodos(false); }); });
    connect(btnSolicitar, &QPushButton::clicked, this, [this] { KxProtege([this] { SolicitarAutorizacao(); }); });
    connect(btnRever, &QPushButton::clicked, this, [this] { KxProtege([this] { ReverAutorizacao(); }); });
}

TFrmLiberaRM::~TFrmLiberaRM()
{
    m_ds->SetDataSet(nullptr);
}

void TFrmLiberaRM::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    dtpEmissao->setDate(GetDefaultConnection()->DATE());
    const TERPInfo* info = RunTimeSession()->GetERPInfo();
    edtEmpresa->setText(QString::number(info->IdEmpresa) + QStringLiteral(" - ") + info->NomeEmpresa);
    m_alcada.SetTipoAlcada(14);
    m_alcada.TipoDocumento = 44;
    m_alcada.Atividade = QStringLiteral("actRM");
    m_alcada.DataSource = m_ds;
    m_alcada.CampoId = QStringLiteral("pk_rm");
    m_alcada.CampoValor = QStringLiteral("valor");
    m_alcada.CampoInfo = QStringLiteral("pk_rm");
    m_alcada.Descricao = QStringLiteral("RM: %s");
    m_alcada.CamposDescricao = {QStringLiteral("pk_rm")};
    pnlAlcada->setVisible(m_alcada.EmUso());
}

void TFrmLiberaRM::PaginaExibida(QWidget* sheet)
{
    if (sheet != tbsRequisicoes)
        return;
    KxProtege([this] {
        CarregaRequisicoes();
        m_alcada.VerificaDocumentos(gridRequisicoes);
    });
}

void TFrmLiberaRM::CarregaRequisicoes()
{
    TEstoqueLiberarRMHandle handle;
    std::unique_ptr<TKxDataSet> lista =
        handle.CarregaRequisicoes(RunTimeSession()->GetERPInfo()->IdEmpresa, dtpEmissao->date());
    m_ds->SetDataSet(nullptr);
    m_lista = std::move(lista);
    handle.LigaRequisicoes(m_ds);
    gridRequisicoes->Rebind();
    btnDetalhes->setEnabled(!m_lista->IsEmpty());
}

QColor TFrmLiberaRM::CorDaLinha(int linha) const
{
    TKxClientDataSet* dados = m_ds->DataSet();
    if (!m_alcada.EmUso() || !dados || !dados->Active() || linha < 0 || linha >= dados->RecordCount())
        return {};
    if (linha == dados->RecNo() - 1)
        return {};
    const QString id = dados->ValueAt(linha, dados->FieldByName(QStringLiteral("pk_rm"))->Index()).toString().trimmed();
    if (m_alcada.DentroDoLimite(id))
        return QColor(0, 128, 0);
    return m_alcada.AutorizacaoSolicitada(id) ? QColor(0, 0, 255) : QColor(255, 0, 0);
}

void TFrmLiberaRM::MarcaTodos(bool marcar)
{
    TKxClientDataSet* dados = m_ds->DataSet();
    if (!dados || !dados->Active())
        return;
    {
        frmliberarm::TControlesDesligados desligados(dados);
        gridRequisicoes->SelectAllRows(marcar);
    }
    dados->First();
}

void TFrmLiberaRM::LiberarRequisicoes()
{
    TKxClientDataSet* dados = m_ds->DataSet();
    if (!dados || !dados->Active() || gridRequisicoes->SelectedCount() == 0) {
        Mensagem(QStringLiteral("Não existem Requisições selecionadas !"));
        return;
    }
    if (m_alcada.EmUso() && !m_alcada.TodosDentroDoLimite(gridRequisicoes)) {
        Mensagem(QStringLiteral("Requisição de Material fora de alçada\n\rnão pode ser Liberado!"));
        return;
    }
    if (Pergunta(QString::fromUtf8("Confirma liberação das RMs selecinodas?")) != IDYES)
        return;

    QVector<qint64> selecionados;
    const int posicao = dados->RecNo();
    {
        frmliberarm::TControlesDesligados desligados(dados);
        TKxField* chave = dados->FieldByName(QStringLiteral("pk_rm"));
        for (int linha = 0; linha < dados->RecordCount(); ++linha)
            if (gridRequisicoes->RowTicked(linha)) {
                dados->SetRecNo(linha + 1);
                selecionados << chave->AsLargeInt();
            }
        if (posicao > 0)
            dados->SetRecNo(posicao);
    }

    TMessage::Show(QStringLiteral("Aguarde... Liberando Requisições de Material"), dados->RecordCount());
    // A refusal stops the run: those before it stay released and the list is
    // left as it was, the message shown once the wait box is gone.
    try {
        for (const qint64 rm : selecionados) {
            TEstoqueLiberarRMHandle::LiberaRequisicao(rm);
            TMessage::Step();
        }
    } catch (...) {
        TMessage::Hide();
        throw;
    }
    TMessage::Hide();
    // The colours stay those of the last marking until it is run again.
    CarregaRequisicoes();
}

void TFrmLiberaRM::SolicitarAutorizacao()
{
    if (!m_alcada.EmUso())
        return;
    if (m_alcada.SolicitaAutorizacao(gridRequisicoes))
        m_alcada.VerificaDocumentos(gridRequisicoes);
}

void TFrmLiberaRM::ReverAutorizacao()
{
    m_alcada.VerificaDocumentos(gridRequisicoes);
    gridRequisicoes->viewport()->update();
}

void TFrmLiberaRM::DetalhesRequisicao()
{
    TKxClientDataSet* dados = m_ds->DataSet();
    if (!dados || !dados->Active() || dados->IsEmpty())
        return;
    QAction* acao = telasdocumento::AcaoHabilitada(QStringLiteral("actRM"));
    if (!acao)
        throw EKxError(QString::fromUtf8("-A tela de requisições de material não está disponível."));
    TRm rm;
    if (!rm.LoadByPk(dados->FieldByName(QStringLiteral("pk_rm"))->AsLargeInt()) || rm.IsEmpty())
        return;
    // Consultation only, and modal: the requisition lives while its screen does.
    rm.setProperty("Parametro", 1);
    telasdocumento::AbreNaAcao(acao, &rm);
}
