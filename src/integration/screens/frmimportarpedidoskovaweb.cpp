/*
 * A wizard that imports KovaWEB orders into sales. A generation date on the filters page selects
 * which orders PedidosDisponiveis returns; the list is loaded into a tickable grid whenever that
 * page is shown. Showing the last page passes the ID of each ticked order, in grid order, to
 * TImportaPedidosKovaWebHandle::ImportaPedido. Progress lines are written to memLog as the import
 * runs. m_pedidos owns the order dataset, and m_ds binds it to the grid.
 */
#include "frmimportarpedidoskovaweb.h"

#include "importapedidoskovawebhandle.h"

#include "grfrmpadraowizardpaginas.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxprotege.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QPlainTextEdit>
#include <QTabWidget>

TFrmImportarPedidosKovaWeb::TFrmImportarPedidosKovaWeb(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_ds(new TKxDataSource(this))
{
    using namespace wizardpaginas;
    setObjectName(QStringLiteral("FrmImportarPedidosKovaWeb"));
    setWindowTitle(QStringLiteral("Importar Pedidos  do KovaWEB"));
    resize(720, 500);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Importar Pedidos KovaWeb"));
    Label2->setText(QStringLiteral("Pedidos do KovaWEB em vendas."));

    tsFiltros = NovaPagina(Pages, QStringLiteral("Filtros"), "tsFiltros");
    auto* filtros = new QFormLayout;
    // Defaults to today's local date, which decides which orders PedidosDisponiveis returns.
    edtDataGeracao = new QDateEdit(QDate::currentDate(), tsFiltros);
    edtDataGeracao->setObjectName(QStringLiteral("edtDataGeracao"));
    edtDataGeracao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edtDataGeracao->setCalendarPopup(true);
    filtros->addRow(QString::fromUtf8("Data Geração"), edtDataGeracao);
    Layout(tsFiltros)->addLayout(filtros);
    Layout(tsFiltros)->addStretch(1);

    tsPedidos = NovaPagina(Pages, QString::fromUtf8("Pedidos Disponiveis para Importação"), "tsPedidos");
    dbgPedidos = new TKxDbGrid(tsPedidos);
    dbgPedidos->setObjectName(QStringLiteral("dbgPedidos"));
    dbgPedidos->SetDataSource(m_ds);
    // This column is built by hand, unlike the read-only columns below, to give the tick column
    // its own title and centred alignment.
    TKxDbGridColumn seleciona;
    seleciona.FieldName = QStringLiteral("Check");
    seleciona.Title = QStringLiteral("Seleciona");
    seleciona.Width = 70;
    seleciona.Alignment = Qt::AlignCenter;
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    dbgPedidos->Columns() = {seleciona,
                             coluna(QStringLiteral("NUMERO"), QString::fromUtf8("Número"), 90),
                             coluna(QStringLiteral("CLIENTE"), QStringLiteral("Cliente"), 260),
                             coluna(QStringLiteral("DATAEMIS"), QString::fromUtf8("Emissão"), 90),
                             coluna(QStringLiteral("TOTAL"), QStringLiteral("Total"), 90)};
    dbgPedidos->ColumnsChanged();
    dbgPedidos->SetCheckField(true);
    dbgPedidos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Layout(tsPedidos)->addWidget(dbgPedidos, 1);
    chkMarcarTodos = new QCheckBox(QStringLiteral("Marcar Todos"), tsPedidos);
    chkMarcarTodos->setObjectName(QStringLiteral("chkMarcarTodos"));
    Layout(tsPedidos)->addWidget(chkMarcarTodos);
    // clicked fires only on user action, so the setChecked(false) in CarregaPedidos does not
    // trigger MarcaTodos.
    connect(chkMarcarTodos, &QCheckBox::clicked, this, [this](bool marcar) { MarcaTodos(marcar); });

    tsImportando = NovaPagina(Pages, QStringLiteral("Importando Pedidos..."), "tsImportando");
    memLog = new QPlainTextEdit(tsImportando);
    memLog->setObjectName(QStringLiteral("memLog"));
    memLog->setReadOnly(true);
    Layout(tsImportando)->addWidget(memLog);
    SetPaginas({tsBegin, tsFiltros, tsPedidos, tsImportando});
}

TFrmImportarPedidosKovaWeb::~TFrmImportarPedidosKovaWeb()
{
    // m_pedidos is destroyed after this body, while m_ds, a child QObject, lives on until the base
    // destructor. Detaching here keeps m_ds from pointing at a freed dataset in between.
    m_ds->SetDataSet(nullptr);
}

void TFrmImportarPedidosKovaWeb::CarregaPedidos()
{
    // The dataset is detached before m_pedidos is replaced, because the assignment frees the old
    // dataset while m_ds would still refer to it.
    m_ds->SetDataSet(nullptr);
    m_pedidos = TImportaPedidosKovaWebHandle::PedidosDisponiveis(edtDataGeracao->date());
    m_ds->SetDataSet(m_pedidos.get());
    // Each load starts with no order ticked and the box cleared, so ticks from an earlier date do
    // not remain.
    dbgPedidos->Rebind();
    dbgPedidos->SelectAllRows(false);
    chkMarcarTodos->setChecked(false);
}

void TFrmImportarPedidosKovaWeb::MarcaTodos(bool marcar)
{
    dbgPedidos->SelectAllRows(marcar);
}

void TFrmImportarPedidosKovaWeb::ImportaSelecionados()
{
    memLog->clear();
    // Without a loaded list nothing is imported, and the buttons are left as they were.
    if (!m_pedidos || !m_pedidos->Active())
        return;
    // In grid order, whatever order the rows were ticked in.
    QVector<qint64> chaves;
    const QVector<TKxBookmark> marcados = dbgPedidos->SelectedBookmarks();
    TKxField* id = m_pedidos->FieldByName(QStringLiteral("ID"));
    // Walks the whole dataset and keeps the ID of each row whose bookmark is among the ticked
    // ones; the cursor is reset to the first row afterwards.
    for (m_pedidos->First(); !m_pedidos->Eof(); m_pedidos->Next())
        if (marcados.contains(m_pedidos->GetBookmark()))
            chaves << id->AsLargeInt();
    m_pedidos->First();
    TImportaPedidosKovaWebHandle handle;
    // Each log line is appended and pending events are processed, so the log repaints during a
    // long import.
    handle.Log = [this](const QString& linha) {
        memLog->appendPlainText(linha);
        QCoreApplication::processEvents();
    };
    // Back and Next stay disabled after the import. Finish is enabled once every chosen order has
    // been passed to ImportaPedido, even when none was chosen.
    DesabilitaBotoes({bwVoltar, bwAvancar});
    for (qint64 chave : chaves) {
        memLog->appendPlainText(QStringLiteral("Importando pedidos Selecionados..."));
        handle.ImportaPedido(chave);
    }
    HabilitaBotoes({bwFinalizar});
}

void TFrmImportarPedidosKovaWeb::PaginaExibida(QWidget* sheet)
{
    if (!FormAtivado())
        return;
    // The order list is reloaded each time its page is shown, and the import starts as soon as the
    // last page appears.
    if (sheet == tsPedidos)
        KxProtege([this] { CarregaPedidos(); });
    else if (sheet == tsImportando)
        KxProtege([this] { ImportaSelecionados(); });
}
