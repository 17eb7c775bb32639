/*
 * Manages report groups and categories, and links groups to screens, through three list dialogs
 * and two small name editors over shared datasets of the DMGR data module. The grgrupos functions
 * do the writes. Each one runs inside a single kxsql::Grava call, so a failure undoes all of its
 * statements: deleting a group with its categories and reports, deleting a category with its
 * reports, and replacing a screen's group rows. TFrmGrp and TGRFrmCat reload their TGRFraSel list
 * when the program shows them and again after each change. All three close the shared datasets
 * when they are destroyed.
 */
#include "grgrupos.h"

#include "checkautorizacao.h"
#include "dmgr.h"
#include "grfrasel.h"
#include "grfrmcatwizard.h"
#include "grmain.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A null connection means the default one, so every grgrupos function accepts nullptr.
TKxConnection* Conexao(TKxConnection* connection)
{
    return connection ? connection : TKxConnection::GetDefault();
}

} // namespace

namespace grgrupos {

// Removes a group and everything under it. For a group with categories 3 and 5 it deletes the
// reports of 3, then category 3, then the reports of 5, then category 5, and finally the group's
// screen links and the group row. Reports always go before their category, and categories before
// the group.
void ExcluiGrupo(TKxConnection* connection, const QString& groupKey)
{
    TKxConnection* db = Conexao(connection);
    const QVariantMap grupo{{QStringLiteral("GRP"), groupKey}};
    // Grava runs the body as one write. If any statement fails, none of the deletions remain.
    kxsql::Grava(db, [&] {
        const auto categorias =
            kxsql::Select(db, QStringLiteral("SELECT PK_CAT FROM GRCAT WHERE FK_GRP = :GRP"), grupo);
        for (const kxsql::TRow& categoria : categorias) {
            const QVariantMap cat{{QStringLiteral("CAT"), categoria.value(0)}};
            kxsql::Exec(db, QStringLiteral("DELETE FROM GRQUERY WHERE FK_CAT = :CAT"), cat);
            kxsql::Exec(db, QStringLiteral("DELETE FROM GRCAT WHERE PK_CAT = :CAT"), cat);
        }
        kxsql::Exec(db, QStringLiteral("DELETE FROM GRFORMGRP WHERE FK_GRP = :GRP"), grupo);
        kxsql::Exec(db, QStringLiteral("DELETE FROM GRGRP WHERE PK_GRP = :GRP"), grupo);
    });
}

// Deletes the category row and then its reports in one Grava call, so either both go or neither
// does.
void ExcluiCategoria(TKxConnection* connection, const QString& categoryKey)
{
    TKxConnection* db = Conexao(connection);
    const QVariantMap cat{{QStringLiteral("CAT"), categoryKey}};
    kxsql::Grava(db, [&] {
        kxsql::Exec(db, QStringLiteral("DELETE FROM GRCAT WHERE PK_CAT = :CAT"), cat);
        kxsql::Exec(db, QStringLiteral("DELETE FROM GRQUERY WHERE FK_CAT = :CAT"), cat);
    });
}

// Replaces all of a screen's group links: it deletes every row for the class, then inserts one row
// per key. Empty keys and repeats are skipped, so the keys "4", "", "4", "9" store two rows, 4 and
// 9. An empty list leaves the screen with no groups.
void GravaGruposDaTela(TKxConnection* connection, const QString& className, const QStringList& groupKeys)
{
    TKxConnection* db = Conexao(connection);
    // The class name is stored in uppercase, the same form GruposDaTela searches with, so the case
    // of the caller's name does not matter.
    const QString classe = className.toUpper();
    kxsql::Grava(db, [&] {
        kxsql::Exec(db, QStringLiteral("DELETE FROM GRFORMGRP WHERE CLASSNAME = :CLASSE"),
                    {{QStringLiteral("CLASSE"), classe}});
        QStringList feitos;
        for (const QString& key : groupKeys) {
            if (key.isEmpty() || feitos.contains(key))
                continue;
            feitos << key;
            kxsql::Exec(db, QStringLiteral("INSERT INTO GRFORMGRP (CLASSNAME, FK_GRP) VALUES (:CLASSE, :GRP)"),
                        {{QStringLiteral("CLASSE"), classe}, {QStringLiteral("GRP"), key}});
        }
    });
}

// Returns the group keys linked to the screen class, each one trimmed. A class with no rows gives
// an empty list.
QStringList GruposDaTela(TKxConnection* connection, const QString& className)
{
    QStringList keys;
    const auto rows = kxsql::Select(Conexao(connection),
                                    QStringLiteral("SELECT FK_GRP FROM GRFORMGRP WHERE CLASSNAME = :CLASSNAME"),
                                    {{QStringLiteral("CLASSNAME"), className.toUpper()}});
    for (const kxsql::TRow& row : rows)
        keys << row.value(0).toString().trimmed();
    return keys;
}

} // namespace grgrupos

// --- TGRFrmEdit

TGRFrmEdit::TGRFrmEdit(QWidget* parent)
    : QDialog(parent)
{
    // The typed text stays in edCap for the caller to read. OK is the default button, so Enter
    // accepts.
    setWindowTitle(QStringLiteral("Editar..."));
    auto* layout = new QVBoxLayout(this);
    edCap = new QLineEdit(this);
    edCap->setObjectName(QStringLiteral("edCap"));
    layout->addWidget(edCap);
    auto* buttons = new QHBoxLayout();
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// --- TFrmCadGRP

TFrmCadGRP::TFrmCadGRP(QWidget* parent)
    : QDialog(parent, Qt::Tool)
{
    setWindowTitle(QStringLiteral("Grupo"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Nome do grupo"), this));
    edNome = new QLineEdit(this);
    // The object name matches the group's DESCRIP field, and the field takes at most 100
    // characters.
    edNome->setObjectName(QStringLiteral("DESCRIP"));
    edNome->setMaxLength(100);
    layout->addWidget(edNome);
    auto* buttons = new QHBoxLayout();
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TFrmCadGRP::btnOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Only a name with something besides spaces closes the dialog. For example, "   " trims to empty,
// so the message is shown and focus returns to the field.
void TFrmCadGRP::btnOKClick()
{
    if (edNome->text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Indique um nome para o grupo."), 0);
        edNome->setFocus();
        return;
    }
    accept();
}

// --- TFrmGrp

namespace {

// Creates a button owned by the dialog and adds it to the side layout. The object name lets it be
// found with findChild.
QPushButton* Botao(QWidget* owner, QLayout* layout, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, owner);
    button->setObjectName(name);
    layout->addWidget(button);
    return button;
}

} // namespace

TFrmGrp::TFrmGrp(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Grupos de relatório"));
    resize(420, 360);
    auto* layout = new QHBoxLayout(this);
    fraSel = new TGRFraSel(this);
    layout->addWidget(fraSel, 1);
    auto* side = new QVBoxLayout();
    btnAdd = Botao(this, side, QStringLiteral("btnAdd"), QStringLiteral("&Adicionar"));
    btnRename = Botao(this, side, QStringLiteral("btnRename"), QStringLiteral("&Renomear"));
    btnDelete = Botao(this, side, QStringLiteral("btnDelete"), QStringLiteral("E&xcluir"));
    side->addStretch();
    auto* close = Botao(this, side, QStringLiteral("btnClose"), QStringLiteral("&Fechar"));
    layout->addLayout(side);
    // Each handler runs inside KxProtege, so an error raised in it is caught and shown instead of
    // leaving the slot.
    connect(btnAdd, &QPushButton::clicked, this, [this] { KxProtege([this] { OpenEditor(true); }); });
    connect(btnRename, &QPushButton::clicked, this, [this] { KxProtege([this] { OpenEditor(false); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { KxProtege([this] { btnDeleteClick(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The frame's own ListChange runs first, so the buttons are recomputed from the list after it
    // has changed.
    fraSel->OnListChange = [this](TGRFraSel* frame, QTreeWidgetItem* item, TGRListChange change) {
        frame->ListChange(item, change);
        UpdateButtons();
    };
    connect(fraSel->List, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
}

// qSelGrp and qGrp belong to the shared data module and outlive this dialog, so they are closed
// here.
TFrmGrp::~TFrmGrp()
{
    DMGR()->qSelGrp->Close();
    DMGR()->qGrp->Close();
}

// Spontaneous show events come from the window system, for example when a minimized window is
// restored. Only a show by the program reloads the list.
void TFrmGrp::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        KxProtege([this] { Reload(); });
}

// Reopens the group list on this dialog's Connection and refills the frame from it, keyed by
// PK_GRP. The buttons are updated afterwards to match the new current item.
void TFrmGrp::Reload()
{
    TKxDataSet* grupos = DMGR()->qSelGrp;
    grupos->Close();
    grupos->SetConnection(Connection);
    grupos->Open();
    fraSel->Bind(grupos, QStringLiteral("DESCRIP"), QString(), QStringLiteral("PK_GRP"));
    fraSel->SetupColumns({}, -1, QStringLiteral("Grupos"), QString());
    fraSel->Load();
    UpdateButtons();
}

// Adding needs only the permission, while rename and delete also need a current item. Groups use
// the same category permissions as TGRFrmCat.
void TFrmGrp::UpdateButtons()
{
    const bool selected = fraSel->List->currentItem() != nullptr;
    btnAdd->setEnabled(TGRMain::CanInsertCat());
    btnRename->setEnabled(selected && TGRMain::CanEditCat());
    btnDelete->setEnabled(selected && TGRMain::CanDeleteCat());
}

// Edits one group row through qGrp. Adding opens the query with the fixed key below. Renaming uses
// the current row's key and does nothing when no row is current.
void TFrmGrp::OpenEditor(bool adding)
{
    QString key = QStringLiteral("A");
    if (!adding) {
        const int row = fraSel->List->indexOfTopLevelItem(fraSel->List->currentItem());
        if (row < 0)
            return;
        key = fraSel->Chave(row);
    }
    TKxDataSet* grupo = DMGR()->qGrp;
    grupo->Close();
    grupo->SetConnection(Connection);
    grupo->SetParamByName(QStringLiteral("PK_GRP"), key);
    grupo->Open();
    // Whether a record is appended or edited depends only on whether the key found a row, not on
    // the adding flag.
    if (grupo->IsEmpty())
        grupo->Append();
    else
        grupo->Edit();
    TFrmCadGRP dialog(this);
    dialog.edNome->setText(grupo->FieldByName(QStringLiteral("DESCRIP"))->AsString().trimmed());
    // When ExecDialog is set, it decides the outcome in place of the modal exec.
    const bool ok = ExecDialog ? ExecDialog(&dialog) : dialog.exec() == QDialog::Accepted;
    // On OK the trimmed name is posted and applied. Otherwise the pending append or edit is
    // discarded. Both paths close qGrp and reload the list.
    if (ok) {
        grupo->FieldByName(QStringLiteral("DESCRIP"))->SetAsString(dialog.edNome->text().trimmed());
        grupo->Post();
        grupo->ApplyChanges();
    } else {
        grupo->Cancel();
    }
    grupo->Close();
    Reload();
}

// Deletes only after the user answers yes. The list is reloaded whether or not the delete
// succeeded.
void TFrmGrp::btnDeleteClick()
{
    const int row = fraSel->List->indexOfTopLevelItem(fraSel->List->currentItem());
    if (row < 0)
        return;
    if (Pergunta(QStringLiteral("Tem certeza que deseja excluir este grupo? \r"
                                "todas as categorias e relatórios deste grupos serão excluídos.")) != IDYES)
        return;
    const QString key = fraSel->Chave(row);
    // The error is shown after the rollback; the list shows the rows as they are.
    KxProtege([&] { grgrupos::ExcluiGrupo(Connection, key); });
    Reload();
}

// --- TGRFrmCat

TGRFrmCat::TGRFrmCat(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Categorias"));
    resize(560, 400);
    auto* layout = new QHBoxLayout(this);
    fraSel = new TGRFraSel(this);
    layout->addWidget(fraSel, 1);
    auto* side = new QVBoxLayout();
    btnAdd = Botao(this, side, QStringLiteral("btnAdd"), QStringLiteral("&Adicionar"));
    btnEdit = Botao(this, side, QStringLiteral("btnEdit"), QStringLiteral("&Editar"));
    btnDelete = Botao(this, side, QStringLiteral("btnDelete"), QStringLiteral("E&xcluir"));
    side->addStretch();
    auto* close = Botao(this, side, QStringLiteral("btnClose"), QStringLiteral("&Fechar"));
    layout->addLayout(side);
    connect(btnAdd, &QPushButton::clicked, this, [this] { KxProtege([this] { OpenWizard(true); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { KxProtege([this] { OpenWizard(false); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { KxProtege([this] { btnDeleteClick(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    fraSel->OnListChange = [this](TGRFraSel* frame, QTreeWidgetItem* item, TGRListChange change) {
        frame->ListChange(item, change);
        UpdateButtons();
    };
    connect(fraSel->List, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
    connect(fraSel->List, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (btnEdit->isEnabled())
            btnEdit->click();
    });
}

// The filter lambda captures this, so filtering is turned off and the lambda removed before
// closing. This way no later filtering of qSelCat calls into a destroyed dialog.
TGRFrmCat::~TGRFrmCat()
{
    TKxDataSet* categorias = DMGR()->qSelCat;
    categorias->SetFiltered(false);
    categorias->OnFilterRecord = nullptr;
    categorias->Close();
}

void TGRFrmCat::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        KxProtege([this] { Reload(); });
}

// The filter is turned off before reopening. The authorized ids are gathered before the new filter
// is installed, because the filter reads m_authorized for each record.
void TGRFrmCat::Reload()
{
    TKxDataSet* categorias = DMGR()->qSelCat;
    categorias->SetFiltered(false);
    categorias->Close();
    categorias->SetConnection(Connection);
    categorias->Open();
    m_authorized.clear();
    TCheckAutorizacao checker(Connection);
    checker.DocumentosAutorizados(m_authorized, 11, QStringLiteral("actGRUsaCat"));
    // Unlike reports, a category without workflow id is for administrators only.
    categorias->OnFilterRecord = [this](TKxClientDataSet* ds) {
        if (TGRMain::IsAdministrator())
            return true;
        TKxField* wfid = ds->FieldByName(QStringLiteral("WFID"));
        // A null WFID counts as 0 and so is hidden from non-administrators. With m_authorized
        // holding 7 and 9, a category with WFID 7 is shown and one with WFID 12 is not.
        const qint64 id = wfid->IsNull() ? 0 : wfid->AsLargeInt();
        return id != 0 && m_authorized.contains(id);
    };
    categorias->SetFiltered(true);
    fraSel->Bind(categorias, QStringLiteral("DESCRIP"), QStringLiteral("MASTERTABLE"), QStringLiteral("PK_CAT"));
    fraSel->SetupColumns({}, -1, QStringLiteral("Nome da Categoria"), QStringLiteral("Tabela mestre"));
    fraSel->Load();
    UpdateButtons();
}

void TGRFrmCat::UpdateButtons()
{
    const bool selected = fraSel->List->currentItem() != nullptr;
    btnAdd->setEnabled(TGRMain::CanInsertCat());
    btnEdit->setEnabled(selected && TGRMain::CanEditCat());
    btnDelete->setEnabled(selected && TGRMain::CanDeleteCat());
}

// Runs the category wizard in add or edit mode, then reloads the list. Edit mode passes the
// current row's key and its DATA field to the wizard.
void TGRFrmCat::OpenWizard(bool adding)
{
    QString key;
    QString data;
    if (!adding) {
        const int row = fraSel->List->indexOfTopLevelItem(fraSel->List->currentItem());
        if (row < 0)
            return;
        // Moves qSelCat to the selected row, so the DATA read below belongs to that category.
        fraSel->LocateSelected();
        key = fraSel->Chave(row);
        data = DMGR()->qSelCat->FieldByName(QStringLiteral("DATA"))->AsString();
    }
    {
        TGRFrmCatWizard wizard(this);
        wizard.Connection = Connection;
        if (!adding) {
            wizard.CategoryKey = key;
            wizard.CategoryData = data;
        }
        wizard.SetMode(adding ? QStringLiteral("ADICIONAR") : QStringLiteral("EDITAR"));
        // An error inside the wizard is caught here, so the list is still reloaded.
        KxProtege([&] { wizard.exec(); });
    }
    Reload();
}

// The prompt names the category from the row's first column. The list reloads whether or not the
// delete succeeded.
void TGRFrmCat::btnDeleteClick()
{
    QTreeWidgetItem* item = fraSel->List->currentItem();
    const int row = fraSel->List->indexOfTopLevelItem(item);
    if (row < 0)
        return;
    if (Pergunta(QStringLiteral("Deseja excluir a categoria ") + item->text(0) +
                 QStringLiteral("?\rOs relatórios construídos com ela \rserão excluídos também.")) != IDYES)
        return;
    const QString key = fraSel->Chave(row);
    KxProtege([&] { grgrupos::ExcluiCategoria(Connection, key); });
    Reload();
}

// --- TManConfigGruposRelat

TManConfigGruposRelat::TManConfigGruposRelat(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Definir grupos de relatório"));
    resize(380, 360);
    auto* layout = new QVBoxLayout(this);
    auto* label =
        new QLabel(QStringLiteral("Marque os grupos de relatório que serão exibidos  na emissão de relatórios."), this);
    label->setWordWrap(true);
    layout->addWidget(label);
    fraSel = new TGRFraSel(this);
    layout->addWidget(fraSel, 1);
    auto* buttons = new QHBoxLayout();
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (btnOKClick())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Closes the shared qSelGrp, which TFrmGrp also uses.
TManConfigGruposRelat::~TManConfigGruposRelat()
{
    DMGR()->qSelGrp->Close();
}

// Call this before showing the dialog. It stores the class in uppercase and reads the class's
// current groups into m_keys, which Load binds to the list.
void TManConfigGruposRelat::SetFormClass(const QString& className)
{
    m_className = className.toUpper();
    m_keys = grgrupos::GruposDaTela(Connection, m_className);
}

void TManConfigGruposRelat::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        KxProtege([this] { Load(); });
}

// Lists every group from qSelGrp on this dialog's Connection.
void TManConfigGruposRelat::Load()
{
    TKxDataSet* grupos = DMGR()->qSelGrp;
    grupos->Close();
    grupos->SetConnection(Connection);
    grupos->Open();
    fraSel->Bind(grupos, QStringLiteral("DESCRIP"), QString(), QStringLiteral("PK_GRP"));
    fraSel->SetupColumns({}, -1, QStringLiteral("Grupos"), QString());
    fraSel->Load();
    // The screen's groups ticked.
    fraSel->BindSelection(&m_keys);
}

// accept runs only when this returns true, which is KxProtege's result for the write. What gets
// written is m_keys, the list bound to the selection in Load.
bool TManConfigGruposRelat::btnOKClick()
{
    // The old rows stay when the write fails; the user learns why.
    return KxProtege([this] { grgrupos::GravaGruposDaTela(Connection, m_className, m_keys); });
}
