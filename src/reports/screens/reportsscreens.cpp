/*
 * Wires the report generator's screens and hooks into the program at start-up. Each screen is
 * registered by name with a factory that receives the owning widget. The generator, processor,
 * program and render classes get their dialogs and actions through function members assigned here,
 * so those classes need not know the concrete forms. The hooks set on TGeradorRelatorio run
 * queries, pick a report for a register screen, and drive a query browser that is embedded in or
 * made for other screens.
 */
#include "reportsscreens.h"

#include "debugfuncform.h"
#include "dmgr.h"
#include "fraquerybrowser.h"
#include "frmparamlist.h"
#include "frmprocessquery.h"
#include "frmimportarel.h"
#include "frmselquery.h"
#include "geradorrelatorio.h"
#include "grfrmiewizard.h"
#include "grfrmquerysel.h"
#include "grmain.h"
#include "grprocessor.h"
#include "grprogram.h"
#include "kxexception.h"
#include "screenregistry.h"

#include <QPushButton>

namespace {

// Hooks receive the browser as a plain QWidget; anything else raises the generator's unavailable
// message instead of being cast blindly.
TFraQueryBrowser* Browser(QWidget* widget)
{
    auto* browser = qobject_cast<TFraQueryBrowser*>(widget);
    if (!browser)
        throw EKxError(TGeradorRelatorio::MsgIndisponivel);
    return browser;
}

} // namespace

void RegisterReportsScreens()
{
    // The generator's home window: one instance, hidden when closed.
    TScreenRegistry::Register(QStringLiteral("TGRMain"), &TGRMain::staticMetaObject,
                              [](QWidget*) -> QWidget* { return TGRMain::GetInstance(); });
    TScreenRegistry::Register(QStringLiteral("TFrmSelQuery"), &TFrmSelQuery::staticMetaObject,
                              [](QWidget* owner) -> QWidget* { return new TFrmSelQuery(owner); });
    TScreenRegistry::Register(QStringLiteral("TGRFrmQuerySel"), &TGRFrmQuerySel::staticMetaObject,
                              [](QWidget* owner) -> QWidget* { return new TGRFrmQuerySel(owner); });
    TScreenRegistry::Register(QStringLiteral("TGRFrmIEWizard"), &TGRFrmIEWizard::staticMetaObject,
                              [](QWidget* owner) -> QWidget* { return new TGRFrmIEWizard(owner); });
    // The cataloguing wizard belongs to no window.
    TScreenRegistry::Register(QStringLiteral("TFrmImportaRel"), &TFrmImportaRel::staticMetaObject,
                              [](QWidget*) -> QWidget* { return new TFrmImportaRel(nullptr); });
    // Administrator rights are answered by the main window's check.
    TDMGR::Administrator = &TGRMain::IsAdministrator;
    TGRProcessor::ParamFormFactory = [] { return std::make_unique<TGRParamDialog>(); };
    TGRProgram::DebuggerFactory = [](TGRProgram*) { return std::make_unique<TDebugFuncForm>(); };
    TGRReportRender::ShowDiagnostics = [](const QStringList& lines) {
        TGRExceptionForm form;
        form.MostraDetalhesErro(lines);
        form.exec();
    };
    TGeradorRelatorio::THooks& hooks = TGeradorRelatorio::Hooks;
    hooks.ExecutaConsulta = [](const QString& consulta, const QStringList& parametros, QStringList& arquivos,
                               bool paraNosParametros, int modoSaida, int modoImpressao) {
        // The integer modes are cast straight to the render enums.
        TGRMain::ExecuteQuery(consulta, parametros, arquivos, paraNosParametros, TGRRenderOutPutMode(modoSaida),
                              TGRReportPrintMode(modoImpressao));
    };
    // "Consultas" of a register screen: one report of the screen's groups,
    // run to the preview (a catalogued report file through the report host).
    hooks.SelQuery = [](QWidget*, const QStringList& grupos) {
        const QString key = TGRMain::SelectQuery(grupos);
        // An empty key means the selection was cancelled.
        if (key.isEmpty())
            return;
        const QString data = TGeradorRelatorio::DadosConsulta(key);
        // Data without a ROOT tag is treated as a catalogued report file and shown through
        // ExibeModelo, which must be set or the call throws.
        if (!data.contains(QLatin1String("<ROOT>"))) {
            if (!TGeradorRelatorio::Hooks.ExibeModelo)
                throw EKxError(TGeradorRelatorio::MsgIndisponivel);
            TGeradorRelatorio::Hooks.ExibeModelo(TGeradorRelatorio::ResolveModelo(data), QString());
            return;
        }
        TGRReportRenderOutFiles files;
        // Query reports run to the graphic preview with no parameters.
        TGRMain::ExecuteQuery(key, {}, files, true, roPreview, pmGraphic);
    };
    hooks.CriaQueryBrowser = [](QWidget* owner) -> QWidget* {
        auto* browser = new TFraQueryBrowser(owner);
        // The embedded browser has no close button of its own; the screen that hosts it closes it.
        browser->btnFechar->hide();
        return browser;
    };
    hooks.SetParentSheet = [](QWidget* browser, QWidget* sheet) { Browser(browser)->AttachToSheet(sheet); };
    hooks.SetDataSet = [](QWidget* browser, TKxDataSet* dataSet) { Browser(browser)->SetDataSet(dataSet); };
    hooks.ExecuteQuery = [](QWidget* browser, const QString& key) { Browser(browser)->ExecuteQuery(key); };
    // An order's report mailed at once: the browser made hidden, run, "Enviar ".
    hooks.EnviaConsulta = [](const QString& key, TKxDataSet* registro) {
        // A local browser that is never shown runs the query for the given record. Its result is
        // sent only when it is not a PDF, and the browser is destroyed on return.
        TFraQueryBrowser browser;
        browser.SetDataSet(registro);
        browser.ExecuteQuery(key);
        if (!browser.IsPDF())
            browser.Enviar();
    };
}
