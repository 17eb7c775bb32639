/*
 * Shows report-run progress and errors in two dialogs. TGRExceptionForm puts a fixed heading above
 * caller-supplied lines in a read-only memo. TFrmProcessQuery ties a TGRProcessor to a
 * TGRReportPrint and drives both through callbacks. Execute picks the query by ID or XML, adds the
 * preset parameter values and activates the processor. The processor's load, start, progress and
 * end callbacks write the status, the progress bar and the log, and the end callback runs Print.
 * Print renders into OutFiles, keeps any EKxError message in LastError and closes the dialog.
 * While pages render, the render callbacks answer layout macros and host functions.
 */
#include "frmprocessquery.h"

#include "erpinfo.h"
#include "grformula.h"
#include "grbreak.h"
#include "grmetadata.h"
#include "grquery.h"
#include "grvalues.h"
#include "dm.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxexception.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TGRExceptionForm::TGRExceptionForm(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Erro na impressão do relatório"));
    auto* layout = new QVBoxLayout(this);
    m_memo = new QPlainTextEdit(this);
    m_memo->setReadOnly(true);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(m_memo);
    auto* close = new QPushButton(QStringLiteral("&Fechar"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(560, 420);
}

// The memo gets a title, an underline and a blank line, then the given lines, all joined with
// newlines.
void TGRExceptionForm::MostraDetalhesErro(const QStringList& lines)
{
    QStringList text({QStringLiteral("Detalhes do erro"), QStringLiteral("----------------"), QString()});
    text << lines;
    m_memo->setPlainText(text.join(QLatin1Char('\n')));
}

QString TGRExceptionForm::Text() const
{
    return m_memo->toPlainText();
}

TFrmProcessQuery::TFrmProcessQuery(TGRMetaData* metaData, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Consulta"));
    // Qt deletes the dialog after close(), and Print and the OnCancel callback both call it, so a
    // pointer to the dialog is not usable once a run has ended.
    setAttribute(Qt::WA_DeleteOnClose);
    // Only the title hint is set, so the title bar has no close button and the run itself decides
    // when the dialog closes.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_processor = new TGRProcessor(this);
    // A null metaData falls back to GetReportMetaData().
    m_processor->SetMetaData(metaData ? metaData : GetReportMetaData());
    m_processor->StopOnParams = true;
    m_processor->PrintMode = pmJPeg;
    m_render = new TGRReportPrint(this);
    m_render->Processor = m_processor;
    m_render->OutPutMode = roPreview;

    auto* layout = new QVBoxLayout(this);
    m_status = new QLabel(QStringLiteral("Carregando..."), this);
    layout->addWidget(m_status);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    layout->addWidget(m_progress);
    auto* buttons = new QHBoxLayout;
    m_cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    // The cancel button stays hidden until OnPrintPage reports the first page, so it only appears
    // while pages are being rendered.
    m_cancel->hide();
    m_details = new QPushButton(QStringLiteral("Detalhes >>"), this);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_details);
    layout->addLayout(buttons);
    m_group = new QGroupBox(QStringLiteral("Detalhes"), this);
    auto* groupLayout = new QVBoxLayout(m_group);
    m_log = new QPlainTextEdit(m_group);
    m_log->setReadOnly(true);
    groupLayout->addWidget(m_log);
    m_group->hide();
    layout->addWidget(m_group);

    // The status is set before the render is cancelled, and SetStatus pumps events, so
    // "Cancelando..." is painted before Cancel runs.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        SetStatus(QStringLiteral("Cancelando..."));
        m_render->Cancel();
    });
    connect(m_details, &QPushButton::clicked, this, [this] {
        m_group->setVisible(!m_group->isVisible());
        m_details->setText(m_group->isVisible() ? QStringLiteral("Detalhes <<") : QStringLiteral("Detalhes >>"));
    });

    m_processor->OnQueryLoaded = [this](TGRProcessor*) {
        SetStatus(QStringLiteral("Aguardando usuário..."));
        Log(QStringLiteral("OK... consulta carregada."));
    };
    m_processor->OnStartProcess = [this](TGRProcessor*) {
        m_progress->setValue(0);
        SetStatus(QStringLiteral("Consultando o banco de dados..."));
        Log(QStringLiteral("Consultando o banco de dados..."));
        Log(QStringLiteral("Comando SQL: ") + m_processor->Query()->GetSQL());
    };
    // Status changes only when the percentage changes, because each SetStatus repaints and pumps
    // events. Right after OnStartProcess has set the bar to 0, a run of calls at 0% changes
    // nothing until 1% arrives.
    m_processor->OnProcProgress = [this](TGRObject*, int, int percent) {
        if (percent != m_progress->value()) {
            m_progress->setValue(percent);
            SetStatus(QStringLiteral("Processando %1%").arg(percent));
        }
    };
    // The end of processing goes straight into Print, so rendering runs inside the processor's own
    // callback.
    m_processor->OnEndProcess = [this](TGRProcessor*) { Print(); };
    m_processor->OnCancel = [this](TGRProcessor*) { close(); };

    m_render->OnPrintPage = [this](int page) {
        m_cancel->show();
        // F10 pressed while the pages are made (the status pumps the
        // events) switches the function debugger on.
        SetStatus(QStringLiteral("Gerando página %1").arg(page));
    };
    m_render->OnGetMacroText = [this](TGRReportRender*, const QString& macro, QString& text) { text = MacroText(macro); };
    m_render->OnEndRender = [this](TGRReportRender*) {
        Log(QStringLiteral("Renderização OK."));
        raise();
        activateWindow();
    };
    m_render->OnProgramExtFunc = [this](const QString& name, const QVariantList& params, QVariant& result) {
        HostFunction(name, params, result);
    };
}

TFrmProcessQuery::~TFrmProcessQuery() = default;

// The repaint draws the label at once, and processEvents lets clicks and keys (Cancel, F10)
// through during long work. Every call is added to StatusHistory, repeats included.
void TFrmProcessQuery::SetStatus(const QString& text)
{
    m_status->setText(text);
    StatusHistory << text;
    m_status->repaint();
    QCoreApplication::processEvents();
}

void TFrmProcessQuery::Log(const QString& line)
{
    m_log->appendPlainText(line);
}

QString TFrmProcessQuery::Status() const
{
    return m_status->text();
}

QString TFrmProcessQuery::LogText() const
{
    return m_log->toPlainText();
}

void TFrmProcessQuery::Execute()
{
    Log(QStringLiteral("Iniciando a consulta..."));
    SetStatus(QStringLiteral("Carregando..."));
    // The processor is switched off before the query source and parameters change, and it is
    // switched on again only after all of them are set.
    m_processor->SetActive(false);
    if (m_useXML) {
        Log(QStringLiteral(" Sem ID da consulta, receber o XML."));
        // An empty ID makes the XML text given below the only source of the query.
        m_processor->SetQueryID(QString());
        m_processor->Query()->SetXMLText(m_queryXML);
    } else {
        Log(QStringLiteral(" ID: ") + m_queryID);
        m_processor->SetQueryID(m_queryID);
    }
    // The preset values are appended with Add, and values already in ParamValues are not cleared
    // here.
    for (const QString& value : std::as_const(PresetValues))
        m_processor->ParamValues()->Add(value);
    Log(QStringLiteral("Carregando a consulta..."));
    m_processor->SetActive(true);
}

void TFrmProcessQuery::Print()
{
    TGRFormula* formula = m_processor->Formula();
    int records = 0;
    int levels = 0;
    // Levels are counted by following Child() down from the top break, and records come from the
    // deepest level's rows. A top level with one child gives levels 2. With no formula or no top
    // level, both counts stay 0.
    if (formula && formula->TopLevel()) {
        for (TGRBreak* level = formula->TopLevel(); level; level = level->Child())
            ++levels;
        records = formula->TopLevel()->Deepest()->Rows()->RecordCount();
    }
    Log(QStringLiteral("Processamento completo.."));
    Log(QString());
    Log(QStringLiteral("Dados da consulta."));
    Log(QStringLiteral("  Linhas retornadas: %1").arg(records));
    Log(QStringLiteral("  Niveis de quebra : %1").arg(levels));
    Log(QString());
    Log(QStringLiteral("Iniciando a impressão..."));
    m_render->PrintMode = m_processor->PrintMode;
    // LastError is cleared before every render, so it is empty after a run that succeeds. Only
    // EKxError is caught. Any other exception leaves this method before OutFiles is copied back
    // and before close.
    LastError.clear();
    try {
        m_render->Execute(OutFiles);
    } catch (const EKxError& e) {
        LastError = e.Message();
    }
    // The output files go back to the processor even when rendering failed.
    m_processor->OutFiles = OutFiles;
    close();
}

QString TFrmProcessQuery::MacroText(const QString& macro)
{
    TGRMacroContext context;
    context.Page = m_render->CurrentPageNumber();
    // Macros are matched in lower case, so "[Hora]" and "[hora]" are the same. ERP information and
    // the server clock are only read for the macros that need them.
    const QString key = macro.toLower();
    if (key == QStringLiteral("[usuário]") || key == QStringLiteral("[empresa selecionada]")) {
        if (TERPInfo* info = TDM::GetERPInfo()) {
            context.UserName = info->NomeCooperador;
            context.CompanyName = info->NomeEmpresa;
        }
    }
    if (key.startsWith(QStringLiteral("[data")) || key == QStringLiteral("[hora]"))
        context.ServerNow = TKxConnection::GetDefault()->DATETIME();
    if (TGRQuery* query = m_processor->Query())
        context.ReportTitle = query->Name;
    // The layout name is filled in only when a render exists and its layout index falls inside the
    // query's layout list.
    if (TGRReportRender* render = m_render->Render(); render && m_processor->Query()) {
        TGRQueryXMLLayoutBufList* layouts = m_processor->Query()->Layouts();
        if (render->LayoutIndex() >= 0 && render->LayoutIndex() < layouts->Count())
            context.LayoutName = layouts->Item(render->LayoutIndex())->Description;
    }
    return GRMacroText(macro, context);
}

void TFrmProcessQuery::HostFunction(const QString& name, const QVariantList& params, QVariant& result)
{
    m_host.Call(name, params, result);
}

void TFrmProcessQuery::keyPressEvent(QKeyEvent* event)
{
    // F10 turns on function debugging both on the print object and on its current render, if there
    // is one. The key is consumed.
    if (event->key() == Qt::Key_F10) {
        m_render->DebugFunctions = true;
        if (TGRReportRender* render = m_render->Render())
            render->SetDebugFunctions(true);
        return;
    }
    // Escape is swallowed so that QDialog does not reject and close the dialog in the middle of a
    // run.
    if (event->key() == Qt::Key_Escape)
        return;  // closed by the run only
    QDialog::keyPressEvent(event);
}
