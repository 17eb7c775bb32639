#include "frmliberarm.h"

#include "estoqueliberarrmhandle.h"
#include "rm.h"

#include "telasdocumento.h"

#include "erpinfo.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxprotege.h"
#include "runtimesession.h"

#include <QAction>
#include <QDateEdit>
#include <QPushButton>

TFrmLiberaRM::TFrmLiberaRM(QWidget* parent) : TFrmLiberarBase(parent)
{
    setObjectName(QStringLiteral("FrmLiberaRM"));
    setWindowTitle(QString::fromUtf8("Liberar Requisições de Material"));
    resize(800, 560);

    TDesenho desenho;
    desenho.Introducao = QString::fromUtf8("Liberação de Requisições em Lote");
    desenho.NomeEmpresa = QStringLiteral("edtEmpresa");
    desenho.NomeData = QStringLiteral("dtpEmissao");
    desenho.NomePagina = QStringLiteral("tbsRequisicoes");
    desenho.TituloPagina = QStringLiteral("Requisições em Aberto");
    desenho.NomeGrade = QStringLiteral("gridRequisicoes");
    desenho.TituloMarca = QStringLiteral("Selecionar");
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    desenho.Colunas = {coluna(QStringLiteral("Pk_Rm"), QStringLiteral("No. RM"), 80),
                       coluna(QStringLiteral("Data"), QStringLiteral("Data "), 90),
                       coluna(QStringLiteral("Solicitante"), QStringLiteral("Solicitante "), 300)};
    desenho.Cores = true;
    desenho.PainelAlcada = true;
    desenho.Liberar = {QString::fromUtf8("&Liberar Requisições"), QStringLiteral("btnLiberar")};
    desenho.Detalhes = {QString::fromUtf8("Detalhes da Requisição"), QStringLiteral("btnDetalhes")};
    desenho.Marcar = {QStringLiteral("Marcar Todos"), QStringLiteral("btnMarcarTodos")};
    desenho.Desmarcar = {QStringLiteral("Desmarcar Todos"), QStringLiteral("btnDesmarcarTodos")};
    desenho.CampoChave = QStringLiteral("pk_rm");
    desenho.Ordem = TOrdemDasChaves::Lista;
    desenho.NenhumMarcado = QStringLiteral("Não existem Requisições selecionadas !");
    desenho.ForaDaAlcada = QStringLiteral("Requisição de Material fora de alçada\n\rnão pode ser Liberado!");
    desenho.Confirmacao = QString::fromUtf8("Confirma liberação das RMs selecinodas?");
    desenho.Aguarde = QStringLiteral("Aguarde... Liberando Requisições de Material");
    Monta(desenho);

    edtEmpresa = m_edtEmpresa;
    dtpEmissao = m_dtpData;
    tbsRequisicoes = m_paginaDocumentos;
    gridRequisicoes = m_grade;
    pnlAlcada = m_pnlAlcada;
    btnSolicitar = m_btnSolicitar;
    btnRever = m_btnRever;
    btnLiberar = m_btnLiberar;
    btnDetalhes = m_btnDetalhes;
    btnMarcarTodos = m_btnMarcar;
    btnDesmarcarTodos = m_btnDesmarcar;
    connect(btnDetalhes, &QPushButton::clicked, this, [this] { KxProtege([this] { DetalhesRequisicao(); }); });
}

TFrmLiberaRM::~TFrmLiberaRM()
{
    m_dsDocumentos->SetDataSet(nullptr);
}

void TFrmLiberaRM::ConfiguraAlcada(TAlcadaLiberacao& alcada)
{
    alcada.SetTipoAlcada(14);
    alcada.TipoDocumento = 44;
    alcada.Atividade = QStringLiteral("actRM");
    alcada.CampoId = QStringLiteral("pk_rm");
    alcada.CampoValor = QStringLiteral("valor");
    alcada.CampoInfo = QStringLiteral("pk_rm");
    alcada.Descricao = QStringLiteral("RM: %s");
    alcada.CamposDescricao = {QStringLiteral("pk_rm")};
}

void TFrmLiberaRM::PaginaExibida(QWidget* sheet)
{
    if (sheet != tbsRequisicoes)
        return;
    KxProtege([this] {
        CarregaRequisicoes();
        Alcada().VerificaDocumentos(gridRequisicoes);
    });
}

void TFrmLiberaRM::CarregaRequisicoes()
{
    TEstoqueLiberarRMHandle handle;
    std::unique_ptr<TKxDataSet> lista =
        handle.CarregaRequisicoes(RunTimeSession()->GetERPInfo()->IdEmpresa, dtpEmissao->date());
    m_dsDocumentos->SetDataSet(nullptr);
    m_lista = std::move(lista);
    handle.LigaRequisicoes(m_dsDocumentos);
    gridRequisicoes->Rebind();
    btnDetalhes->setEnabled(!m_lista->IsEmpty());
}

void TFrmLiberaRM::Libera(const QVector<qint64>& chaves, const std::function<void()>& passo)
{
    for (const qint64 rm : chaves) {
        TEstoqueLiberarRMHandle::LiberaRequisicao(rm);
        passo();
    }
}

void TFrmLiberaRM::DetalhesRequisicao()
{
    TKxClientDataSet* dados = m_dsDocumentos->DataSet();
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
