#include "frmliberarscnff.h"

#include "frmsc.h"

#include "sc.h"
#include "scfacade.h"
#include "schandle.h"

#include "liberacaotelas.h"
#include "telasdocumento.h"

#include "erpinfo.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "runtimesession.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace frmliberarscnff {

using namespace liberacaotelas;

} // namespace frmliberarscnff

TFrmLiberarScNFF::TFrmLiberarScNFF(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    using namespace frmliberarscnff;
    setObjectName(QStringLiteral("FrmLiberarScNFF"));
    setWindowTitle(QString::fromUtf8("Liberação de S.C. em Lote"));
    resize(760, 520);
    m_ds = new TKxDataSource(this);

    Pages->setTabText(Pages->indexOf(tsBegin), QString::fromUtf8("Liberação de Solicitações em Lote"));
    Label2->setText(QString::fromUtf8("Liberação de Solicitações em Lote"));
    auto* inicio = static_cast<QVBoxLayout*>(tsBegin->layout());
    auto* filtros = new QGroupBox(QStringLiteral("Filtos"), tsBegin);
    auto* campos = new QFormLayout(filtros);
    dtpEmissao = new QDateEdit(filtros);
    dtpEmissao->setObjectName(QStringLiteral("dtpEmissao"));
    dtpEmissao->setCalendarPopup(true);
    dtpEmissao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    campos->addRow(QString::fromUtf8("Emissão até"), dtpEmissao);
    inicio->addWidget(filtros);
    inicio->addStretch(1);

    tbsSolicitacoes = new QWidget;
    tbsSolicitacoes->setObjectName(QStringLiteral("tbsSolicitacoes"));
    auto* pagina = new QVBoxLayout(tbsSolicitacoes);
    gridSolicitacoes = new TKxDbGrid(tbsSolicitacoes);
    gridSolicitacoes->setObjectName(QStringLiteral("gridSolicitacoes"));
    gridSolicitacoes->SetDataSource(m_ds);
    TKxDbGridColumn seleciona;
    seleciona.FieldName = QStringLiteral("Check");
    seleciona.Title = QStringLiteral("Seleciona");
    seleciona.Width = 60;
    seleciona.Alignment = Qt::AlignCenter;
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    gridSolicitacoes->Columns() = {seleciona, coluna(QStringLiteral("PK_SC"), QString::fromUtf8("Código"), 70),
                                   coluna(QStringLiteral("OBSERVACAO"), QString::fromUtf8("Observação"), 400),
                                   coluna(QStringLiteral("DATA"), QStringLiteral("Data"), 90)};
    gridSolicitacoes->ColumnsChanged();
    gridSolicitacoes->SetCheckField(true);
    gridSolicitacoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pagina->addWidget(gridSolicitacoes, 1);
    auto* botoes = new QHBoxLayout;
    btnMarcarTodas = Botao(QStringLiteral("Marcar Todas"), "btnMarcarTodas", tbsSolicitacoes);
    btnDesmarcarTodas = Botao(QStringLiteral("Desmarcar Todas"), "btnDesmarcarTodas", tbsSolicitacoes);
    btnLiberar = Botao(QStringLiteral("&Liberar S.C.'s"), "btnLiberar", tbsSolicitacoes);
    btnDetalhes = Botao(QStringLiteral("Detalhes da S.C."), "btnDetalhes", tbsSolicitacoes);
    for (QPushButton* botao : {btnMarcarTodas, btnDesmarcarTodas, btnLiberar, btnDetalhes})
        botoes->addWidget(botao);
    botoes->addStretch(1);
    pagina->addLayout(botoes);
    Pages->addTab(tbsSolicitacoes, QStringLiteral("Solicitações de Compra em Aberto."));

    connect(btnMarcarTodas, &QPushButton::clicked, this, [this] { KxProtege([this] { MarcaTodas(true); }); });
    connect(btnDesmarcarTodas, &QPushButton::clicked, this, [this] { KxProtege([this] { MarcaTodas(false); }); });
    connect(btnLiberar, &QPushButton::clicked, this, [this] { KxProtege([this] { LiberarSolicitacoes(); }); });
    connect(btnDetalhes, &QPushButton::clicked, this, [this] { KxProtege([this] { DetalhesSC(); }); });
}

TFrmLiberarScNFF::~TFrmLiberarScNFF()
{
    m_ds->SetDataSet(nullptr);
}

void TFrmLiberarScNFF::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    dtpEmissao->setDate(GetDefaultConnection()->DATE());
}

void TFrmLiberarScNFF::PaginaExibida(QWidget* sheet)
{
    if (sheet == tbsSolicitacoes)
        KxProtege([this] { CarregaSolicitacoes(); });
}

void TFrmLiberarScNFF::CarregaSolicitacoes()
{
    // Each list belongs to this wizard and goes with it.
    TScHandle::AbreSolicitacoesALiberar(RunTimeSession()->GetERPInfo()->IdEmpresa, m_ds, dtpEmissao->date());
    gridSolicitacoes->Rebind();
    gridSolicitacoes->SelectAllRows(false);
}

void TFrmLiberarScNFF::MarcaTodas(bool marcar)
{
    TKxClientDataSet* dados = m_ds->DataSet();
    if (!dados || !dados->Active())
        return;
    dados->DisableControls();
    gridSolicitacoes->SelectAllRows(marcar);
    dados->First();
    dados->EnableControls();
}

void TFrmLiberarScNFF::LiberarSolicitacoes()
{
    TKxClientDataSet* dados = m_ds->DataSet();
    if (!dados || !dados->Active() || gridSolicitacoes->SelectedCount() == 0) {
        Mensagem(QString::fromUtf8("Nenhuma S.C. selecionada para a liberação"));
        return;
    }
    if (Pergunta(QString::fromUtf8("Confirma Liberação das Solicitações Selecionadas ?")) != IDYES)
        return;
    // The keys in list order, read before the first release changes anything.
    QVector<qint64> chaves;
    TKxField* chave = dados->FieldByName(QStringLiteral("PK_SC"));
    dados->DisableControls();
    for (int linha = 0; linha < dados->RecordCount(); ++linha)
        if (gridSolicitacoes->RowTicked(linha)) {
            dados->SetRecNo(linha + 1);
            chaves << chave->AsLargeInt();
        }
    dados->First();
    dados->EnableControls();
    // A refusal stops the run and is shown; those before it stay released and
    // the list is left as it was.
    for (const qint64 sc : chaves)
        TScFacade::LiberarPorCodigo(sc);
    CarregaSolicitacoes();
}

void TFrmLiberarScNFF::DetalhesSC()
{
    TKxClientDataSet* dados = m_ds->DataSet();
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
