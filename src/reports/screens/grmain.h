#pragma once

#include "grprocessor.h"
#include "grreportrender.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QPushButton;
class TGRMetaData;

// "Configurador de Relatórios": the generator's home window, from which the
// administration screens open by class name (a button stays disabled while
// its screen is not part of the program); and the generator as other areas
// use it: running a stored report and the generator's rights.
class TGRMain final : public QDialog {
    Q_OBJECT
public:
    explicit TGRMain(QWidget* parent = nullptr);
    // The single window, made on first use; closing it only hides it.
    static TGRMain* GetInstance();
    // Opens a registered screen modally; false when it is not registered.
    static bool OpenScreen(const QString& className, QWidget* owner);
    // "Imprimir um relatório": the report selection screen, modal.
    static void ShowReportSelection();
    // "Selecionar uma consulta" over these groups (none: all groups); the
    // chosen report's key, "" when cancelled.
    static QString SelectQuery(const QStringList& groupKeys);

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

    QPushButton* Button(const QString& name) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* AddButton(QLayout* layout, const QString& name, const QString& caption, const QString& hint,
                           const QString& screen);
};

// "Log de correções do gerador de relatórios".
class TGRFrmVersionLog final : public QDialog {
    Q_OBJECT
public:
    explicit TGRFrmVersionLog(QWidget* parent = nullptr);
    static QString History();
};
