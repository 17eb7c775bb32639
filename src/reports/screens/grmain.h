#pragma once

#include "grprocessor.h"
#include "grreportrender.h"

#include <QString>
#include <QStringList>

class TGRMetaData;

// The report generator as other areas use it: running a stored report and
// the generator's rights.
class TGRMain final {
public:
    // Runs a stored report on the run screen ("Consulta") without showing the
    // generator; the produced files come back in outFiles. The run screen
    // closes in every case; an error of printing is raised again here.
    static void ExecuteQuery(const QString& queryKey, const QStringList& paramTexts, TGRReportRenderOutFiles& outFiles,
                             bool stopOnParams, TGRRenderOutPutMode outputMode, TGRReportPrintMode printMode,
                             TGRMetaData* metaData = nullptr);

    // The rights string of the activity when the user has access to it; "".
    static QString Rights(const QString& activity);
    static QString GetCatRights() { return Rights(QStringLiteral("actGREditCat")); }
    static QString GetModelRights() { return Rights(QStringLiteral("actGREditModRel")); }
    static QString GetPrintRights() { return Rights(QStringLiteral("actGRImpRel")); }
    static QString GetImportExportRights() { return Rights(QStringLiteral("actGRImportExportModRel")); }
    // Character n (from 1) of the rights is "1", or the user is an administrator.
    static bool HasRight(const QString& rights, int n, bool administrator);
    static bool IsAdministrator();
    static bool CanInsertCat() { return HasRight(GetCatRights(), 1, IsAdministrator()); }
    static bool CanEditCat() { return HasRight(GetCatRights(), 2, IsAdministrator()); }
    static bool CanDeleteCat() { return HasRight(GetCatRights(), 3, IsAdministrator()); }
    static bool CanInsertModel() { return HasRight(GetModelRights(), 1, IsAdministrator()); }
    static bool CanEditModel() { return HasRight(GetModelRights(), 2, IsAdministrator()); }
    static bool CanDeleteModel() { return HasRight(GetModelRights(), 3, IsAdministrator()); }
    static bool CanPrint() { return !GetPrintRights().isEmpty() || IsAdministrator(); }
    static bool CanImportExport() { return !GetImportExportRights().isEmpty() || IsAdministrator(); }
    static QString VersionText() { return QStringLiteral("1.2.4  (build 116)"); }
};
