#include "reportsscreens.h"

#include "debugfuncform.h"
#include "dmgr.h"
#include "frmparamlist.h"
#include "frmprocessquery.h"
#include "geradorrelatorio.h"
#include "grfrmquerysel.h"
#include "grmain.h"
#include "grprocessor.h"
#include "grprogram.h"
#include "kxexception.h"
#include "screenregistry.h"

void RegisterReportsScreens()
{
    // The generator's home window: one instance, hidden when closed.
    TScreenRegistry::Register(QStringLiteral("TGRMain"), &TGRMain::staticMetaObject,
                              [](QWidget*) -> QWidget* { return TGRMain::GetInstance(); });
    TScreenRegistry::Register(QStringLiteral("TGRFrmQuerySel"), &TGRFrmQuerySel::staticMetaObject,
                              [](QWidget* owner) -> QWidget* { return new TGRFrmQuerySel(owner); });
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
        TGRMain::ExecuteQuery(consulta, parametros, arquivos, paraNosParametros, TGRRenderOutPutMode(modoSaida),
                              TGRReportPrintMode(modoImpressao));
    };
    // "Consultas" of a register screen: one report of the screen's groups,
    // run to the preview (a catalogued report file through the report host).
    hooks.SelQuery = [](QWidget*, const QStringList& grupos) {
        const QString key = TGRMain::SelectQuery(grupos);
        if (key.isEmpty())
            return;
        const QString data = TGeradorRelatorio::DadosConsulta(key);
        if (!data.contains(QLatin1String("<ROOT>"))) {
            if (!TGeradorRelatorio::Hooks.ExibeModelo)
                throw EKxError(TGeradorRelatorio::MsgIndisponivel);
            TGeradorRelatorio::Hooks.ExibeModelo(TGeradorRelatorio::ResolveModelo(data), QString());
            return;
        }
        TGRReportRenderOutFiles files;
        TGRMain::ExecuteQuery(key, {}, files, true, roPreview, pmGraphic);
    };
}
