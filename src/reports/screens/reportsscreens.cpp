#include "reportsscreens.h"

#include "debugfuncform.h"
#include "frmparamlist.h"
#include "frmprocessquery.h"
#include "geradorrelatorio.h"
#include "grmain.h"
#include "grprocessor.h"
#include "grprogram.h"
#include "screenregistry.h"

void RegisterReportsScreens()
{
    // The generator's home window: one instance, hidden when closed.
    TScreenRegistry::Register(QStringLiteral("TGRMain"), &TGRMain::staticMetaObject,
                              [](QWidget*) -> QWidget* { return TGRMain::GetInstance(); });
    TGRProcessor::ParamFormFactory = [] { return std::make_unique<TGRParamDialog>(); };
    TGRProgram::DebuggerFactory = [](TGRProgram*) { return std::make_unique<TDebugFuncForm>(); };
    TGRReportRender::ShowDiagnostics = [](const QStringList& lines) {
        TGRExceptionForm form;
        form.MostraDetalhesErro(lines);
        form.exec();
    };
    TGeradorRelatorio::Hooks.ExecutaConsulta = [](const QString& consulta, const QStringList& parametros,
                                                  QStringList& arquivos, bool paraNosParametros, int modoSaida,
                                                  int modoImpressao) {
        TGRMain::ExecuteQuery(consulta, parametros, arquivos, paraNosParametros, TGRRenderOutPutMode(modoSaida),
                              TGRReportPrintMode(modoImpressao));
    };
}
