/*
 * Lets the user pick stored reports from a tree and runs them one after another. Executar sorts
 * the selection and collects the keys. Catalogued reports go straight to ShowCatalogued, and the
 * others are added to m_queue before ProcessSpool is called. ProcessSpool runs Runner on the head
 * of the queue and pumps events between reports. While it does, another Executar can add entries,
 * and Cancelar can cut the queue back to the running head. m_processing makes sure only one loop
 * drains the queue. The labels and the cancel button are refreshed from the queue after every
 * change.
 */
#include "frmselquery.h"

#include "erpinfo.h"
#include "dm.h"
#include "geradorrelatorio.h"
#include "grfraquerytree.h"
#include "grmain.h"
#include "kxexception.h"
#include "kxprotege.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TFrmSelQuery::TFrmSelQuery(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrmSelQuery"));
    setWindowTitle(QStringLiteral("Consultas"));
    auto* layout = new QVBoxLayout(this);
    Tree = new TFraQueryTree(this);
    Tree->Activity = QStringLiteral("actGRImpRel");
    TERPInfo* info = TDM::GetERPInfo();
    // ShowAll is granted only to an admin or an admin login. With no ERP info it is false.
    Tree->ShowAll = info && (info->IsAdmin || info->AdminLogin);
    Tree->Tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Tree->OnChange = [this] { TreeSelectionChanged(); };
    layout->addWidget(Tree, 1);

    auto* group = new QGroupBox(QStringLiteral("Imprimindo..."), this);
    auto* groupLayout = new QHBoxLayout(group);
    auto* labels = new QVBoxLayout;
    lbCurrent = new QLabel(group);
    lbCurrent->setObjectName(QStringLiteral("lbCurrent"));
    lbSpool = new QLabel(group);
    lbSpool->setObjectName(QStringLiteral("lbSpool"));
    labels->addWidget(lbCurrent);
    labels->addWidget(lbSpool);
    groupLayout->addLayout(labels, 1);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), group);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    groupLayout->addWidget(btnCancelar);
    layout->addWidget(group);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnExecutar = new QPushButton(QStringLiteral("&Executar"), this);
    btnExecutar->setObjectName(QStringLiteral("btnExecutar"));
    btnExecutar->setEnabled(false);
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    buttons->addWidget(btnExecutar);
    buttons->addWidget(btnFechar);
    layout->addLayout(buttons);

    connect(btnExecutar, &QPushButton::clicked, this, [this] { KxProtege([this] { Executar(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { Cancelar(); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click runs the selection only when the execute button is enabled, that is, when a
    // key is selected.
    connect(Tree->Tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (btnExecutar->isEnabled())
            btnExecutar->click();
    });

    // The default runner previews the report and throws away the output files it collected.
    Runner = [](const QString& key) {
        TGRReportRenderOutFiles files;
        TGRMain::ExecuteQuery(key, {}, files, true, roPreview, pmGraphic);
    };
    ShowCatalogued = [](const QString& key) {
        // With no model hook installed, the report is not shown and an EKxError with the
        // unavailable message is raised instead.
        if (!TGeradorRelatorio::Hooks.ExibeModelo)
            throw EKxError(TGeradorRelatorio::MsgIndisponivel);
        TGeradorRelatorio::Hooks.ExibeModelo(TGeradorRelatorio::ResolveModelo(TGeradorRelatorio::DadosConsulta(key)),
                                             QString());
    };
    UpdateSpoolLabels();
    UpdateButtons();
    resize(460, 560);
}

TFrmSelQuery::~TFrmSelQuery() = default;

void TFrmSelQuery::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The groups are reloaded every time the dialog is shown, not once at construction.
    KxProtege([this] { Tree->LoadGroups(); });
}

void TFrmSelQuery::TreeSelectionChanged()
{
    btnExecutar->setEnabled(!Tree->GetSelectedKey().isEmpty());
}

void TFrmSelQuery::Executar()
{
    // Selected nodes from the last to the first; a group node adds nothing.
    // A catalogued report file is shown by the report host at once and never
    // queued, so it cannot hold up or break the generator's queue.
    QList<QTreeWidgetItem*> nodes = Tree->Tree->selectedItems();
    // Items are ordered by their top-level row, and inside one group the group node (-1) comes
    // before its children by row. A group at row 1 sorts as (1,-1) and its child at row 2 as
    // (1,2), so the group comes first. The loop below then walks the result backwards.
    std::sort(nodes.begin(), nodes.end(), [this](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        const QModelIndex ia = Tree->Tree->indexFromItem(a);
        const QModelIndex ib = Tree->Tree->indexFromItem(b);
        const int pa = ia.parent().isValid() ? ia.parent().row() : ia.row();
        const int pb = ib.parent().isValid() ? ib.parent().row() : ib.row();
        return pa != pb ? pa < pb : (ia.parent().isValid() ? ia.row() : -1) < (ib.parent().isValid() ? ib.row() : -1);
    });
    QStringList catalogued;
    for (auto it = nodes.crbegin(); it != nodes.crend(); ++it) {
        const QString key = Tree->KeyOfNode(*it);
        if (key.isEmpty())
            continue;
        if (Tree->IsCatalogued(*it))
            catalogued << key;
        else
            m_queue.append({key, (*it)->text(0)});
    }
    // Catalogued reports are shown before any queued report starts.
    for (const QString& key : std::as_const(catalogued))
        ShowCatalogued(key);
    ProcessSpool();
}

void TFrmSelQuery::ProcessSpool()
{
    UpdateSpoolLabels();
    UpdateButtons();
    // A call made while the loop is already running, for example from Executar during
    // processEvents, only refreshes the labels. The running loop picks up the entries that were
    // added.
    if (m_processing || m_queue.isEmpty())
        return;
    m_processing = true;
    try {
        while (!m_queue.isEmpty()) {
            // The head stays in the queue while it runs, so the labels show it as the current job
            // and Cancelar keeps it.
            Runner(m_queue.first().Key);
            QApplication::processEvents();
            if (!m_queue.isEmpty())
                m_queue.removeFirst();
            UpdateSpoolLabels();
            UpdateButtons();
        }
    } catch (...) {
        // A failed report ends the queue; the screen stays usable.
        m_queue.clear();
        m_processing = false;
        UpdateSpoolLabels();
        UpdateButtons();
        throw;
    }
    m_processing = false;
}

void TFrmSelQuery::Cancelar()
{
    // The running head is kept and only the waiting entries are dropped. A queue of 4 entries
    // becomes 1.
    if (m_queue.size() > 1)
        m_queue.resize(1);
    UpdateSpoolLabels();
    UpdateButtons();
}

void TFrmSelQuery::UpdateButtons()
{
    // Cancelling is possible only while something is waiting behind the head.
    btnCancelar->setEnabled(m_queue.size() > 1);
}

void TFrmSelQuery::UpdateSpoolLabels()
{
    lbCurrent->setText(QStringLiteral("Trabalho Corrente: ") +
                       (m_queue.isEmpty() ? QStringLiteral("Pronto.") : m_queue.first().Caption));
    // The head is not counted as waiting. A queue of 3 entries shows "2", and 0 or 1 entries show
    // "Nenhum.".
    lbSpool->setText(QStringLiteral("Trabalhos na fila: ") +
                     (m_queue.size() < 2 ? QStringLiteral("Nenhum.") : QString::number(m_queue.size() - 1)));
}
