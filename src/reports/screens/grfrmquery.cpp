/*
 * A dialog that lists the stored report queries in a group tree and adds, edits or deletes them.
 * The buttons are enabled from the current user's model rights and from the tree's selection. The
 * tree calls `UpdateButtons` back through `OnChange`. Add and Edit open `TGRFrmQueryWizard`
 * modally, while an entry without an XML root is sent to the catalogued-report editor instead.
 * Standard reports (`PADRAO` = "1") are refused for editing or deleting unless the session used
 * the ADMIN login. The tree is refreshed after every wizard run and every deletion.
 */
#include "grfrmquery.h"

#include "dm.h"
#include "dmgr.h"
#include "erpinfo.h"
#include "frmimportarel.h"
#include "grfraquerytree.h"
#include "grfrmquerywizard.h"
#include "grmain.h"
#include "grmetadata.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "kxwaitsink.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

// The `\r` inside both messages breaks the text onto two lines.
const QString TGRFrmQuery::MsgPadraoEditar =
    QStringLiteral("Este relatório está enquadrado na condição\rde Relatório Padrão e não pode ser Editado!");
const QString TGRFrmQuery::MsgPadraoExcluir =
    QStringLiteral("Este relatório está enquadrado na condição\rde Relatório Padrão e não pode ser Excluído!");

TGRFrmQuery::TGRFrmQuery(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TGRFrmQuery"));
    setWindowTitle(QStringLiteral("Consultas"));
    auto* layout = new QVBoxLayout(this);
    Tree = new TFraQueryTree(this);
    layout->addWidget(Tree, 1);
    auto* buttons = new QHBoxLayout;
    const auto button = [&](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    btnAdd = button(QStringLiteral("btnAdd"), QStringLiteral("&Adicionar"));
    btnEdit = button(QStringLiteral("btnEdit"), QStringLiteral("&Editar"));
    btnDelete = button(QStringLiteral("btnDelete"), QStringLiteral("E&xcluir"));
    buttons->addStretch();
    btnClose = button(QStringLiteral("btnClose"), QStringLiteral("&Fechar"));
    layout->addLayout(buttons);
    // Each action runs inside `KxProtege`, so an error in the wizard or the deletion stays inside
    // that call and does not escape the click handler.
    connect(btnAdd, &QPushButton::clicked, this, [this] { KxProtege([this] { OpenWizard(QStringLiteral("ADICIONAR")); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { KxProtege([this] { OpenWizard(QStringLiteral("EDITAR")); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { KxProtege([this] { DeleteSelected(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // A double click acts as Edit, but only while Edit is enabled, so it obeys the same rights and
    // selection rules.
    connect(Tree->Tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (btnEdit->isEnabled())
            btnEdit->click();
    });
    UpdateButtons();
    resize(480, 520);
}

TGRFrmQuery::~TGRFrmQuery()
{
    // `qSelQuery` is a shared dataset, so it is closed when this dialog goes.
    DMGR()->qSelQuery->Close();
}

void TGRFrmQuery::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Tree->Activity = QStringLiteral("actGRImpRel");
    // Administrators see every query; other users see only those allowed by the `actGRImpRel`
    // activity.
    Tree->ShowAll = TGRMain::IsAdministrator();
    Tree->OnChange = [this] { UpdateButtons(); };
    // Groups are reloaded on every showing, so changes made elsewhere appear.
    KxProtege([this] { Tree->LoadGroups(); });
    UpdateButtons();
}

void TGRFrmQuery::UpdateButtons()
{
    btnAdd->setEnabled(TGRMain::CanInsertModel());
    btnEdit->setEnabled(!Tree->GetSelectedKey().isEmpty() && TGRMain::CanEditModel());
    // Deleting needs the edit right as well.
    btnDelete->setEnabled(btnEdit->isEnabled() && TGRMain::CanDeleteModel());
}

bool TGRFrmQuery::AdminLogin()
{
    TERPInfo* info = TDM::GetERPInfo();
    // With no ERP info available, the session counts as not administrative.
    return info && info->AdminLogin;
}

void TGRFrmQuery::OpenWizard(const QString& mode)
{
    auto wizard = std::make_unique<TGRFrmQueryWizard>(this);
    if (mode == QLatin1String("EDITAR")) {
        const QString key = Tree->GetSelectedKey();
        // Edit with nothing selected opens no wizard.
        if (key.isEmpty())
            return;
        TGRMetaData* meta = DMGR()->Meta;
        const QString data = meta->GetQueryField(key, QStringLiteral("DATA"));
        // Stored data without an XML root is a catalogued report file: it goes to the cataloguing
        // editor, and the unused wizard is destroyed first.
        if (!data.contains(QLatin1String("<ROOT>"))) {
            wizard.reset();
            TFrmImportaRel::EditCataloguedReport(key);
            Tree->Refresh();
            return;
        }
        wizard->SetQueryKey(key, data);
        // The rights check runs after the key is set but before `exec`, so a refused standard
        // report never shows the wizard, and the `unique_ptr` discards it.
        if (meta->GetQueryField(key, QStringLiteral("PADRAO")).trimmed() == QLatin1String("1") && !AdminLogin()) {
            Mensagem(MsgPadraoEditar, 0);
            return;
        }
    }
    // Its destructor runs at scope exit even when `exec` throws, so the tree is still refreshed
    // and the wait indicator hidden. The early returns above come before it and do neither.
    struct Finally {
        TGRFrmQuery* self;
        ~Finally()
        {
            KxProtege([this] { self->Tree->Refresh(); });
            KxWaitHide();
        }
    } finally{this};
    // The wizard's `FormActivate` hides this indicator once it is on screen.
    KxWaitShow(QStringLiteral("Aguarde..."));
    wizard->SetMode(mode);
    wizard->exec();
    // Destroys the wizard before `finally` runs, so the wizard's own cleanup (closing shared
    // datasets, removing its category filter) happens before the tree reloads. Without this line
    // the wizard, declared earlier, would outlive `finally`.
    wizard.reset();
}

void TGRFrmQuery::DeleteSelected()
{
    const QString key = Tree->GetSelectedKey();
    if (key.isEmpty())
        return;
    // Values such as "1 " still count as standard, because the field is trimmed.
    if (DMGR()->Meta->GetQueryField(key, QStringLiteral("PADRAO")).trimmed() == QLatin1String("1") && !AdminLogin()) {
        Mensagem(MsgPadraoExcluir, 0);
        return;
    }
    if (Pergunta(QStringLiteral("Deseja excluir este consulta?")) != IDYES)
        return;
    // Runs only after the standard-report check and the user's Yes.
    DeleteReport(key);
    Tree->Refresh();
}

void TGRFrmQuery::DeleteReport(const QString& key)
{
    // Both statements or neither: a report must not go while its layouts stay.
    TKxConnection* connection = DMGR()->Meta->Connection();
    kxsql::Grava(connection, [&] {
        // One parameter map serves both statements: the layouts are found by the report key stored
        // in their `DESCRICAO` column.
        const QVariantMap params{{QStringLiteral("K"), key}};
        kxsql::Exec(connection, QStringLiteral("DELETE FROM GRQUERY WHERE PK_QUERY = :K"), params);
        kxsql::Exec(connection, QStringLiteral("DELETE FROM GRLAYOUT WHERE DESCRICAO = :K"), params);
    });
}
