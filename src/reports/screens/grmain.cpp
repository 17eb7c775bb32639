#include "grmain.h"

#include "checkacess.h"
#include "erpinfo.h"
#include "dm.h"
#include "frmprocessquery.h"
#include "kxexception.h"

#include <memory>

void TGRMain::ExecuteQuery(const QString& queryKey, const QStringList& paramTexts, TGRReportRenderOutFiles& outFiles,
                           bool stopOnParams, TGRRenderOutPutMode outputMode, TGRReportPrintMode printMode,
                           TGRMetaData* metaData)
{
    // Owned here, not freed by its own closing: its files are read after the run.
    auto form = std::make_unique<TFrmProcessQuery>(metaData);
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
    outFiles = form->OutFiles;
    const QString error = form->LastError;
    form->close();
    if (!error.isEmpty())
        throw EKxError(error);
}

QString TGRMain::Rights(const QString& activity)
{
    TCheckAcess* access = CheckAcess();
    if (!access || !access->Ativo() || !access->TemAcesso(activity))
        return QString();
    return access->GetDireitos();
}

bool TGRMain::HasRight(const QString& rights, int n, bool administrator)
{
    return administrator || (n >= 1 && rights.size() >= n && rights.at(n - 1) == QLatin1Char('1'));
}

bool TGRMain::IsAdministrator()
{
    TERPInfo* info = TDM::GetERPInfo();
    return info && (info->IsAdmin || info->AdminLogin);
}
