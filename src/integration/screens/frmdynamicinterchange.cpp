/*
 * Lists the orders waiting in the order system's staging table and turns the current one into an
 * outgoing note. The grid on "Dados" shows the handle's pending data set through m_ds, loaded on
 * the first activation. The current row's "xml" field is what both Exclui and Importa hand to the
 * handle. Showing "Importação" imports that row and, on success, reloads the list.
 */
#include "frmdynamicinterchange.h"

#include "notasaidainteghandle.h"

#include "grfrmpadraowizardpaginas.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxprotege.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

TfrmDynamicInterchange::TfrmDynamicInterchange(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_handle(std::make_unique<TNotaSaidaIntegHandle>()), m_ds(new TKxDataSource(this))
{
    using namespace wizardpaginas;
    setObjectName(QStringLiteral("frmDynamicInterchange"));
    setWindowTitle(QStringLiteral("Kova Dynamic Interchange"));
    resize(720, 480);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Integração Kova"));
    Label2->setText(QString::fromUtf8("Pedidos do sistema de pedidos aguardando a emissão da nota."));

    tsDados = NovaPagina(Pages, QStringLiteral("Dados"), "tsDados");
    dbgPendentes = new TKxDbGrid(tsDados);
    dbgPendentes->setObjectName(QStringLiteral("dbgPendentes"));
    dbgPendentes->SetDataSource(m_ds);
    // Every column is read-only, and the grid also blocks editing, so the page only selects rows.
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    dbgPendentes->Columns() = {coluna(QStringLiteral("dtPostagem"), QStringLiteral("Data de Postagem"), 140),
                               coluna(QStringLiteral("origem"), QStringLiteral("Ordem"), 80),
                               coluna(QStringLiteral("codref"), QString::fromUtf8("Referência"), 100),
                               coluna(QStringLiteral("nome"), QStringLiteral("Cliente"), 280)};
    dbgPendentes->ColumnsChanged();
    dbgPendentes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Layout(tsDados)->addWidget(dbgPendentes, 1);
    auto* botoes = new QHBoxLayout;
    btnExcluir = new QPushButton(QStringLiteral("&Excluir"), tsDados);
    btnExcluir->setObjectName(QStringLiteral("btnExcluir"));
    botoes->addStretch(1);
    botoes->addWidget(btnExcluir);
    Layout(tsDados)->addLayout(botoes);
    connect(btnExcluir, &QPushButton::clicked, this, [this] { KxProtege([this] { Exclui(); }); });

    tsImportacao = NovaPagina(Pages, QString::fromUtf8("Importação"), "tsImportacao");
    lblResultado = new QLabel(tsImportacao);
    lblResultado->setObjectName(QStringLiteral("lblResultado"));
    Layout(tsImportacao)->addWidget(lblResultado);
    Layout(tsImportacao)->addStretch(1);
    SetPaginas({tsBegin, tsDados, tsImportacao});
}

// The data source is a child widget that outlives m_handle, because child objects are deleted only
// after the members are destroyed. Detaching it first keeps it from referring to the handle's data
// set after that data set is gone.
TfrmDynamicInterchange::~TfrmDynamicInterchange()
{
    m_ds->SetDataSet(nullptr);
}

void TfrmDynamicInterchange::FormActivate()
{
    // This is read before the base FormActivate runs, so the pending list loads on the first
    // activation only.
    const bool primeira = !FormAtivado();
    TGRFrmPadraoWizard::FormActivate();
    if (primeira)
        KxProtege([this] { CarregaPendentes(); });
}

void TfrmDynamicInterchange::CarregaPendentes()
{
    // The source is detached while the handle reloads and is rebound afterwards, then the grid is
    // rebound so it sees the new data set.
    m_ds->SetDataSet(nullptr);
    m_handle->CarregaPendentes();
    m_handle->SetDataSource(m_ds);
    dbgPendentes->Rebind();
}

void TfrmDynamicInterchange::Exclui()
{
    TKxDataSet* pendentes = m_handle->Pendentes();
    // Does nothing, and asks nothing, when there is no open data or no row.
    if (!pendentes->Active() || pendentes->IsEmpty())
        return;
    if (Pergunta(QStringLiteral("Confirma a exclusão ?")) != IDYES)
        return;
    // The current row's "xml" value identifies the order to remove.
    m_handle->Exclui(pendentes->FieldByName(QStringLiteral("xml"))->AsString());
    dbgPendentes->Rebind();
}

void TfrmDynamicInterchange::Importa()
{
    lblResultado->clear();
    TKxDataSet* pendentes = m_handle->Pendentes();
    if (!pendentes->Active() || pendentes->IsEmpty())
        throw EKxError(QStringLiteral("-Nenhum pedido selecionado."));
    const QString xml = pendentes->FieldByName(QStringLiteral("xml"))->AsString();
    // A false result from the handle stops here silently, leaving the label empty and the list as
    // it was.
    if (!m_handle->Importa(xml))
        return;
    lblResultado->setText(QStringLiteral("Dados Importados com Sucesso"));
    Mensagem(QStringLiteral("Dados Importados com Sucesso"));
    // The list is reloaded so the order just imported is no longer shown.
    CarregaPendentes();
}

void TfrmDynamicInterchange::PaginaExibida(QWidget* sheet)
{
    // Runs only on the import page, and only once the form is active.
    if (sheet != tsImportacao || !FormAtivado())
        return;
    KxProtege([this] { Importa(); });
}
