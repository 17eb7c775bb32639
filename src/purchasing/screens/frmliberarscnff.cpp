#include "frmliberarscnff.h"

#include "frmsc.h"

#include "sc.h"
#include "scfacade.h"
#include "schandle.h"

#include "telasdocumento.h"

#include "erpinfo.h"
#include "kxclientdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxprotege.h"
#include "runtimesession.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QPushButton>

#include <memory>

TFrmLiberarScNFF::TFrmLiberarScNFF(QWidget* parent) : TFrmLiberarBase(parent)
{
    setObjectName(QStringLiteral("FrmLiberarScNFF"));
    setWindowTitle(QString::fromUtf8("Liberação de S.C. em Lote"));
    resize(760, 520);

    TDesenho desenho;
    desenho.Introducao = QString::fromUtf8("Liberação de Solicitações em Lote");
    desenho.TituloFiltros = QStringLiteral("Filtos");
    desenho.NomeData = QStringLiteral("dtpEmissao");
    desenho.NomePagina = QStringLiteral("tbsSolicitacoes");
    desenho.TituloPagina = QStringLiteral("Solicitações de Compra em Aberto.");
    desenho.NomeGrade = QStringLiteral("gridSolicitacoes");
    desenho.TituloMarca = QStringLiteral("Seleciona");
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    desenho.Colunas = {coluna(QStringLiteral("PK_SC"), QString::fromUtf8("Código"), 70),
                       coluna(QStringLiteral("OBSERVACAO"), QString::fromUtf8("Observação"), 400),
                       coluna(QStringLiteral("DATA"), QStringLiteral("Data"), 90)};
    desenho.Marcar = {QStringLiteral("Marcar Todas"), QStringLiteral("btnMarcarTodas")};
    desenho.Desmarcar = {QStringLiteral("Desmarcar Todas"), QStringLiteral("btnDesmarcarTodas")};
    desenho.Liberar = {QStringLiteral("&Liberar S.C.'s"), QStringLiteral("btnLiberar")};
    desenho.Detalhes = {QStringLiteral("Detalhes da S.C."), QStringLiteral("btnDetalhes")};
    desenho.MarcarPrimeiro = true;
    desenho.CampoChave = QStringLiteral("PK_SC");
    desenho.Ordem = TOrdemDasChaves::ListaDoInicio;
    desenho.NenhumMarcado = QString::fromUtf8("Nenhuma S.C. selecionada para a liberação");
    desenho.Confirmacao = QString::fromUtf8("Confirma Liberação das Solicitações Selecionadas ?");
    Monta(desenho);

    dtpEmissao = m_dtpData;
    tbsSolicitacoes = m_paginaDocumentos;
    gridSolicitacoes = m_grade;
    btnMarcarTodas = m_btnMarcar;
    btnDesmarcarTodas = m_btnDesmarcar;
    btnLiberar = m_btnLiberar;
    btnDetalhes = m_btnDetalhes;
    connect(btnDetalhes, &QPushButton::clicked, this, [this] { KxProtege([this] { DetalhesSC(); }); });
}

void TFrmLiberarScNFF::PaginaExibida(QWidget* sheet)
{
    if (sheet == tbsSolicitacoes)
        KxProtege([this] { CarregaSolicitacoes(); });
}

void TFrmLiberarScNFF::CarregaSolicitacoes()
{
    // Each list belongs to this wizard and goes with it.
    TScHandle::AbreSolicitacoesALiberar(RunTimeSession()->GetERPInfo()->IdEmpresa, m_dsDocumentos, dtpEmissao->date());
    gridSolicitacoes->Rebind();
    gridSolicitacoes->SelectAllRows(false);
}

void TFrmLiberarScNFF::Libera(const QVector<qint64>& chaves, const std::function<void()>&)
{
    for (const qint64 sc : chaves)
        TScFacade::LiberarPorCodigo(sc);
}

void TFrmLiberarScNFF::DetalhesSC()
{
    TKxClientDataSet* dados = m_dsDocumentos->DataSet();
    if (!dados || !dados->Active() || dados->IsEmpty())
        return;
    QAction* acao = telasdocumento::AcaoHabilitada(QStringLiteral("actSC"));
    if (!acao)
        throw EKxError(QString::fromUtf8("-A tela de solicitações de compra não está disponível."));
    auto sc = std::make_unique<TSC>();
    if (!sc->LoadByPk(dados->FieldByName(QStringLiteral("PK_SC"))->AsLargeInt()) || sc->IsEmpty())
        return;
    // Consultation only: the release is this wizard's.
    sc->setProperty("Parametro", 1);
    const QVariant tag = acao->data();
    acao->setData(QVariant::fromValue(static_cast<QObject*>(sc.get())));
    try {
        acao->trigger();
    } catch (...) {
        acao->setData(tag);
        throw;
    }
    acao->setData(tag);
    // The screen that took the request owns it from now on.
    for (QWidget* janela : QApplication::allWidgets())
        if (auto* tela = qobject_cast<TFrmSc*>(janela); tela && tela->Solicitacao() == sc.get()) {
            sc.release()->setParent(tela);
            return;
        }
}
