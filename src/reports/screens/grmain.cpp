/*
 * Builds the generator's home window and the static entry points other areas call. Each
 * home-window button stores its screen's class name in a "screen" property. A click opens that
 * screen through OpenScreen. Each show checks the property against the screen registry and the
 * user's rights to enable or disable the button. ExecuteQuery drives the run screen directly. The
 * rights helpers read the access checker for an activity and test one character of its rights
 * string.
 */
#include "grmain.h"

#include "checkacess.h"
#include "erpinfo.h"
#include "dm.h"
#include "frmprocessquery.h"
#include "grfraquerytree.h"
#include "grfrmquerysel.h"
#include "kxexception.h"
#include "screenregistry.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

TGRMain::TGRMain(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TGRMain"));
    auto* layout = new QVBoxLayout(this);
    // Each group is a titled box added to the window's column; the box's own column is returned
    // for its buttons.
    const auto group = [&](const QString& title) {
        auto* box = new QGroupBox(title, this);
        layout->addWidget(box);
        return new QVBoxLayout(box);
    };
    QVBoxLayout* grupos = group(QStringLiteral("Grupos e Categorias"));
    AddButton(grupos, QStringLiteral("btnGrp"), QStringLiteral("Editar Grupos"),
              QStringLiteral("Criar, editar ou excluir grupos de relatórios. Os grupos são utilizados para organizar "
                             "os relatórios por assunto."),
              QStringLiteral("TFrmGrp"));
    AddButton(grupos, QStringLiteral("btnCat"), QStringLiteral("Editar Categorias"),
              QStringLiteral("Criar, editar ou excluir as categorias de relatórios.  As categorias definem os campos "
                             "que serão usados para construir as consultas."),
              QStringLiteral("TGRFrmCat"));
    QVBoxLayout* modelos = group(QStringLiteral("Importar e Exportar Modelos de Relátorios"));
    AddButton(modelos, QStringLiteral("btnImportExport"), QStringLiteral("Importar / Exportar"),
              QStringLiteral("Importar ou exportar modelos de relatórios para arquivos. "), QStringLiteral("TGRFrmIEWizard"));
    AddButton(modelos, QStringLiteral("SpeedButton1"), QStringLiteral("Catalogar Relatório (*.kq)"), QString(),
              QStringLiteral("TFrmImportaRel"));
    QVBoxLayout* relatorios = group(QStringLiteral("Relatórios"));
    AddButton(relatorios, QStringLiteral("btnMod"), QStringLiteral("Editar modelos"),
              QStringLiteral("Criar, editar ou excluir os modelos de relatórios."), QStringLiteral("TGRFrmQuery"));
    AddButton(relatorios, QStringLiteral("btnImpRel"), QStringLiteral("Imprimir um relatório"),
              QStringLiteral("Gerar relatórios em tela, impressora ou arquivo, nos formatos HTML e PDF."),
              QStringLiteral("TFrmSelQuery"));
    // The version-log and close buttons have no "screen" property, so showEvent never disables
    // them.
    auto* bottom = new QHBoxLayout;
    auto* log = new QPushButton(QStringLiteral("Log de versão"), this);
    log->setObjectName(QStringLiteral("LogLab"));
    log->setFlat(true);
    log->setCursor(Qt::PointingHandCursor);
    connect(log, &QPushButton::clicked, this, [this] {
        TGRFrmVersionLog form(this);
        form.exec();
    });
    auto* close = new QPushButton(QStringLiteral("&Fechar"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    // Closing only hides the window, so the instance kept by GetInstance stays for the next show.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    bottom->addWidget(log);
    bottom->addStretch();
    bottom->addWidget(close);
    layout->addLayout(bottom);
}

QPushButton* TGRMain::AddButton(QLayout* layout, const QString& name, const QString& caption, const QString& hint,
                                const QString& screen)
{
    auto* row = new QHBoxLayout;
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    // Read back by showEvent to decide whether the button is enabled.
    button->setProperty("screen", screen);
    row->addWidget(button);
    // The hint label takes the row's spare width and wraps; an empty hint makes no label.
    if (!hint.isEmpty()) {
        auto* label = new QLabel(hint, this);
        label->setWordWrap(true);
        row->addWidget(label, 1);
    }
    // Callers pass the box layouts made in the constructor, which this cast relies on.
    static_cast<QBoxLayout*>(layout)->addLayout(row);
    // Report selection goes through ShowReportSelection, owned by the single instance; any other
    // screen opens with this window as owner.
    connect(button, &QPushButton::clicked, this, [this, screen] {
        if (screen == QLatin1String("TFrmSelQuery"))
            ShowReportSelection();
        else
            OpenScreen(screen, this);
    });
    return button;
}

QPushButton* TGRMain::Button(const QString& name) const
{
    return findChild<QPushButton*>(name);
}

void TGRMain::showEvent(QShowEvent* event)
{
    setWindowTitle(QStringLiteral("DUvo - Gerador de Relatórios [vs ") + VersionText() + QStringLiteral("]"));
    // Re-evaluated on every show; a screen the program lacks stays disabled.
    const QList<QPushButton*> buttons = findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        const QString screen = button->property("screen").toString();
        if (screen.isEmpty())
            continue;
        // A button is enabled only when its screen is registered. Printing and import/export also
        // need their right, which an administrator always passes.
        bool enabled = TScreenRegistry::IsRegistered(screen);
        if (button->objectName() == QLatin1String("btnImpRel"))
            enabled = enabled && CanPrint();
        else if (button->objectName() == QLatin1String("btnImportExport"))
            enabled = enabled && CanImportExport();
        button->setEnabled(enabled);
    }
    QDialog::showEvent(event);
}

TGRMain* TGRMain::GetInstance()
{
    // The QPointer turns null if the window is deleted, so the next call makes a new, parentless
    // one.
    static QPointer<TGRMain> instance;
    if (!instance)
        instance = new TGRMain(nullptr);
    return instance;
}

bool TGRMain::OpenScreen(const QString& className, QWidget* owner)
{
    const TScreenRegistry::TEntry* entry = TScreenRegistry::Find(className);
    if (!entry)
        return false;
    // Owned here: a dialog runs modally and is deleted on return. Any other widget is shown
    // modeless, marked to delete itself on close, and released.
    std::unique_ptr<QWidget> screen(entry->Create(owner));
    if (auto* dialog = qobject_cast<QDialog*>(screen.get()))
        dialog->exec();
    else {
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->show();
        screen.release();
    }
    return true;
}

void TGRMain::ShowReportSelection()
{
    OpenScreen(QStringLiteral("TFrmSelQuery"), GetInstance());
}

QString TGRMain::SelectQuery(const QStringList& groupKeys)
{
    // The tree is limited to the given groups before the dialog opens; a cancelled dialog yields
    // an empty key.
    TGRFrmQuerySel dialog(GetInstance());
    dialog.Tree->SetCustomGroups(groupKeys);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.Tree->GetSelectedKey();
}

TGRFrmVersionLog::TGRFrmVersionLog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Log de correções do gerador de relatórios"));
    auto* layout = new QVBoxLayout(this);
    // Read-only and unwrapped, so each entry stays on one line.
    auto* memo = new QPlainTextEdit(this);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setPlainText(History());
    layout->addWidget(memo);
    auto* close = new QPushButton(QStringLiteral("&Fechar"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(640, 480);
}

QString TGRFrmVersionLog::History()
{
    return QStringLiteral(
        "1.2.4  (build 116)\n"
        " - Relatórios gravados impressos na visualização, na impressora e em PDF, e gravados como páginas HTML e "
        "JPEG.\n"
        " - Textos das páginas HTML protegidos (\"&\", \"<\", \">\" e aspas) antes dos espaços.\n"
        " - Funções de estoque, custo e saldo das consultas com os valores ligados, nunca colados no comando.\n"
        " - Tela de execução da consulta com situação, registro e cancelamento.\n");
}

void TGRMain::ExecuteQuery(const QString& queryKey, const QStringList& paramTexts, TGRReportRenderOutFiles& outFiles,
                           bool stopOnParams, TGRRenderOutPutMode outputMode, TGRReportPrintMode printMode,
                           TGRMetaData* metaData)
{
    // Owned here, not freed by its own closing: its files are read after the run.
    auto form = std::make_unique<TFrmProcessQuery>(metaData);
    // All settings are put in before show and Execute.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->SetQueryID(queryKey);
    form->PresetValues = paramTexts;
    form->Processor()->StopOnParams = stopOnParams;
    form->OutFiles = outFiles;
    form->Render()->OutPutMode = outputMode;
    form->Processor()->PrintMode = printMode;
    form->show();
    try {
        form->Execute();
    } catch (...) {
        form->close();
        throw;
    }
    // Files and error text are read before closing; the unique_ptr frees the form on return. A
    // reported error is raised only after the screen has closed.
    outFiles = form->OutFiles;
    const QString error = form->LastError;
    form->close();
    if (!error.isEmpty())
        throw EKxError(error);
}

QString TGRMain::Rights(const QString& activity)
{
    TCheckAcess* access = CheckAcess();
    // Empty when there is no access checker, it is inactive, or the user lacks the activity.
    if (!access || !access->Ativo() || !access->TemAcesso(activity))
        return QString();
    return access->GetDireitos();
}

bool TGRMain::HasRight(const QString& rights, int n, bool administrator)
{
    // With rights "101", n = 2 reads '0' and gives false. n = 4 is past the end and n = 0 is below
    // 1, both false. An administrator passes regardless.
    return administrator || (n >= 1 && rights.size() >= n && rights.at(n - 1) == QLatin1Char('1'));
}

bool TGRMain::IsAdministrator()
{
    TERPInfo* info = TDM::GetERPInfo();
    // Either admin flag counts; no ERP info means no administrator.
    return info && (info->IsAdmin || info->AdminLogin);
}
