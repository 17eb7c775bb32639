/*
 * Catalogues a report file as a GRQUERY row in a three-page wizard, or reopens an existing row by
 * its key. The first page only offers cataloguing. Showing the information page loads the groups
 * and, for an existing key, fills name, file, group and workflow id from the row. Showing the
 * security page reserves a workflow id if none is known and loads its grants. Finish runs Salva,
 * which writes the row and the grants through kxsql::Grava. m_key and m_wfid are shared by these
 * steps: an empty key means insert, a non-empty key means update.
 */
#include "frmimportarel.h"

#include "geradorrelatorio.h"
#include "grfrmpadraowizardpaginas.h"
#include "grobject.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "manautorizacaodest.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace wizardpaginas;

TFrmImportaRel::TFrmImportaRel(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("TFrmImportaRel"));
    setWindowTitle(QStringLiteral("Catalogar relatório"));
    resize(600, 460);
    Label2->setText(QStringLiteral("Selecione o arquivo do relatorio"));
    auto* group = new QGroupBox(QStringLiteral("O que deseja fazer"), tsBegin);
    auto* groupLayout = new QVBoxLayout(group);
    rbCatalogar = new QRadioButton(QStringLiteral("Catalogar arquivo de relatório."), group);
    rbCriar = new QRadioButton(QStringLiteral("Criar novo relatorio"), group);
    rbEditar = new QRadioButton(QStringLiteral("Editar relatório"), group);
    // The report host has no designer here: a new report cannot be drawn.
    rbCriar->setEnabled(false);
    // Editing is also disabled for the user, but SetKey still checks this button in code when a
    // key is given.
    rbEditar->setEnabled(false);
    rbCatalogar->setChecked(true);
    for (QRadioButton* rb : {rbCatalogar, rbCriar, rbEditar})
        groupLayout->addWidget(rb);
    Layout(tsBegin)->addWidget(group);
    Layout(tsBegin)->addStretch();

    TabSheet2 = NovaPagina(Pages, QStringLiteral("Informações do Relatório"), "TabSheet2");
    auto* form = new QFormLayout;
    auto* fileRow = new QHBoxLayout;
    edArquivo = new QLineEdit(TabSheet2);
    edArquivo->setObjectName(QStringLiteral("edArquivo"));
    auto* browse = new QPushButton(QStringLiteral("..."), TabSheet2);
    btnEditar = new QPushButton(QStringLiteral("Editar"), TabSheet2);
    btnEditar->setEnabled(false);
    fileRow->addWidget(edArquivo, 1);
    fileRow->addWidget(browse);
    fileRow->addWidget(btnEditar);
    form->addRow(QStringLiteral("Arquivo "), fileRow);
    Fk_Grupo = new QComboBox(TabSheet2);
    Fk_Grupo->setObjectName(QStringLiteral("Fk_Grupo"));
    form->addRow(QStringLiteral("Grupo"), Fk_Grupo);
    edNome = new QLineEdit(TabSheet2);
    edNome->setObjectName(QStringLiteral("edNome"));
    form->addRow(QStringLiteral("Nome"), edNome);
    Layout(TabSheet2)->addLayout(form);
    Layout(TabSheet2)->addStretch();
    // The dialog opens in the reports folder and lists only .kr files. A cancelled dialog returns
    // an empty name, which leaves the current path untouched.
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QString(), TGeradorRelatorio::PastaRelatorios(),
                                                          QStringLiteral("Kova Report (*.kr)"));
        if (!file.isEmpty())
            edArquivo->setText(file);
    });

    TabSheet1 = NovaPagina(Pages, QStringLiteral("Segurança"), "TabSheet1");
    Seguranca = new TmanAutorizacaoDest(TabSheet1);
    Layout(TabSheet1)->addWidget(Seguranca, 1);
    // Every connection already on btnFinish is dropped, so Finish only goes through btnFinishClick
    // and its save.
    disconnect(btnFinish, nullptr, nullptr, nullptr);
    connect(btnFinish, &QPushButton::clicked, this, [this] { btnFinishClick(); });
}

void TFrmImportaRel::EditCataloguedReport(const QString& key)
{
    // The dialog has no parent and lives on the stack for the modal run. Its result is not passed
    // back to the caller.
    TFrmImportaRel form(nullptr);
    form.SetKey(key);
    form.exec();
}

void TFrmImportaRel::SetKey(const QString& key)
{
    m_key = key;
    // An empty key selects cataloguing, which Salva treats as a new row. A non-empty key selects
    // editing, and Salva updates that row.
    rbEditar->setChecked(!key.isEmpty());
    rbCatalogar->setChecked(key.isEmpty());
}

void TFrmImportaRel::CarregaGrupos()
{
    // The selected group's id is kept across the reload. findData returns -1 when that id is gone
    // (or nothing was selected), which leaves the combo with no selection. Salva then refuses the
    // form.
    const QString current = Fk_Grupo->currentData().toString();
    Fk_Grupo->clear();
    for (const kxsql::TRow& row :
         kxsql::Select(TKxConnection::GetDefault(), QStringLiteral("SELECT PK_GRP, DESCRIP FROM GRGRP ORDER BY DESCRIP")))
        Fk_Grupo->addItem(kxsql::Text(row[1]).trimmed(), kxsql::Text(row[0]).trimmed());
    Fk_Grupo->setCurrentIndex(Fk_Grupo->findData(current));
}

void TFrmImportaRel::PaginaExibida(QWidget* sheet)
{
    if (sheet == TabSheet2) {
        KxProtege([this] {
            CarregaGrupos();
            // The stored row is read only for an existing key and only while the name is still
            // empty. On later visits to the page, the user's edits are kept.
            if (m_key.isEmpty() || !edNome->text().isEmpty())
                return;
            const QVector<kxsql::TRow> rows = kxsql::Select(
                TKxConnection::GetDefault(),
                QStringLiteral("SELECT DESCRIP, DATA, FK_GRP, WFID FROM GRQUERY WHERE PK_QUERY = :K"),
                {{QStringLiteral("K"), m_key}});
            // When no row exists for the key, the fields stay as they were.
            if (rows.isEmpty())
                return;
            edNome->setText(kxsql::Text(rows[0][0]).trimmed());
            edArquivo->setText(kxsql::Text(rows[0][1]).trimmed());
            Fk_Grupo->setCurrentIndex(Fk_Grupo->findData(kxsql::Text(rows[0][2]).trimmed()));
            // The stored workflow id is reused, so the security page loads this row's own grants
            // instead of reserving a new id.
            m_wfid = rows[0][3].toInt();
        });
    } else if (sheet == TabSheet1) {
        // One row however often the page is shown: its WFID is taken once.
        KxProtege([this] {
            if (m_wfid == 0)
                m_wfid = int(TKxConnection::GetDefault()->NextID(QStringLiteral("GR_WORKFLOWID"), false));
            // All three descriptors are assigned before Load is called.
            Seguranca->DocumentId = QString::number(m_wfid);
            Seguranca->DocumentType = 10;
            Seguranca->Activity = QStringLiteral("actGRImpRel");
            Seguranca->Load();
        });
    }
}

QString TFrmImportaRel::NomeArmazenado(const QString& file)
{
    // When ResolveModelo hands back the trimmed input unchanged and it is a relative name, it is
    // kept as typed. Any other result is stored relative to the reports folder. For example, a
    // folder /r and a resolved /r/sub/a.kr give "sub/a.kr".
    const QString resolved = TGeradorRelatorio::ResolveModelo(file);
    if (resolved == file.trimmed() && !QDir::isAbsolutePath(resolved))
        return resolved;
    // The folder is canonicalised so that its path compares with the resolved file path when
    // building the relative name.
    const QDir folder(QFileInfo(TGeradorRelatorio::PastaRelatorios()).canonicalFilePath());
    return folder.relativeFilePath(resolved);
}

QString TFrmImportaRel::Salva()
{
    // Both checks run before anything is written; the messages carry the leading "-" used by
    // EKxError here.
    if (edNome->text().trimmed().isEmpty())
        throw EKxError(QStringLiteral("-Informe o nome do relatório."));
    const QString group = Fk_Grupo->currentData().toString();
    if (group.isEmpty())
        throw EKxError(QStringLiteral("-Informe o grupo do relatório."));
    // The stored name is worked out before the write begins. An exception from it leaves the
    // database untouched.
    const QString stored = NomeArmazenado(edArquivo->text());
    TKxConnection* connection = TKxConnection::GetDefault();
    const bool novo = m_key.isEmpty();
    const QString key = novo ? TGRObject::NewID() : m_key;
    kxsql::Grava(connection, [&] {
        // If the security page was never shown, the workflow id is reserved here instead.
        if (m_wfid == 0)
            m_wfid = int(connection->NextID(QStringLiteral("GR_WORKFLOWID"), false));
        const QVariantMap values{{QStringLiteral("K"), key},
                                 {QStringLiteral("D"), edNome->text().trimmed()},
                                 {QStringLiteral("A"), stored},
                                 {QStringLiteral("G"), group},
                                 {QStringLiteral("W"), m_wfid}};
        if (novo)
            kxsql::Exec(connection,
                        QStringLiteral("INSERT INTO GRQUERY (PK_QUERY, DESCRIP, DATA, FK_GRP, WFID) VALUES (:K, :D, :A, "
                                       ":G, :W)"),
                        values);
        else
            kxsql::Exec(connection,
                        QStringLiteral("UPDATE GRQUERY SET DESCRIP = :D, DATA = :A, FK_GRP = :G, WFID = COALESCE(WFID, "
                                       ":W) WHERE PK_QUERY = :K"),
                        values);
        // Grants are saved only when the security control was loaded for this same workflow id. If
        // the security page was never opened, DocumentId does not match and no grants are written.
        if (Seguranca->DocumentId == QString::number(m_wfid))
            Seguranca->Save();
    });
    // The key is stored only after Grava returns, so a failed write leaves a new form still
    // inserting.
    m_key = key;
    return m_key;
}

void TFrmImportaRel::btnFinishClick()
{
    // The dialog is accepted only when KxProtege reports that Salva ran without throwing.
    // Otherwise the wizard stays open.
    if (KxProtege([this] { Salva(); }))
        accept();
}
