#pragma once

#include <QString>
#include <QStringList>

class TKxClientDataSet;
class TRelatorioControle;
class TRelatorioProjeto;
struct TRelatorioVisao;

// The output choices a report screen offers. Only the PDF output exists
// here; the text, RTF and HTML flags are kept for the screens that set them.
struct TRenderOptions {
    bool Ativo = false;
    bool Reservado1 = false;
    bool Reservado2 = false;
    bool Texto = false;
    bool PDF = false;
    bool HTML = false;
    bool RTF = false;
    bool UsaPadrao = false;
    QString NomePadrao;  // "TXT", "PDF", "RTF" or "HTML"
};

// The routines the report screens share over the report layer: binding the
// data, the standard header and footer, and setting controls found by report
// (counted from 1), page (or band) and name. A control that is not found is
// left alone; one of another kind than the routine sets is refused.
class TRaveReportHandle final {
public:
    TRaveReportHandle() = delete;

    // Refreshes the data view and, with fillHeader, writes the standard texts:
    // company, server date and time, user and logo on "Cab" of report 1, the
    // program's name and version on "Rod" of report 2 (and of report 1, where a
    // report laid out in code keeps its footer). A missing data view is
    // refused naming it.
    static void PrepareReport(TRelatorioProjeto* project, const QString& dataViewName, bool fillHeader,
                              const QString& logoFileName);
    // False (and the view left as it was) when the data set is not open.
    static bool ConnectDataSet(TKxClientDataSet* dataSet, TRelatorioVisao* connection);
    static void SetFieldDisplayFormat(const QString& fieldName, const QString& displayFormat,
                                      const QString& dataViewName, TRelatorioProjeto* project);
    static void SetText(const QString& name, const QString& pageName, const QString& text,
                        TRelatorioProjeto* project, int reportIndex);
    // Hidden; shown again with the picture of the file when a file is given.
    static void SetBitmap(const QString& name, const QString& pageName, const QString& fileName,
                          TRelatorioProjeto* project, int reportIndex);
    static void SetDataText(const QString& name, const QString& pageName, const QString& dataField,
                            TRelatorioProjeto* project, int reportIndex, bool visible);
    // The lines joined by CR LF, none after the last.
    static void SetMemoLines(const QString& name, const QString& pageName, const QStringList& lines,
                             TRelatorioProjeto* project, int reportIndex);
    static void SetupSystem(TRelatorioProjeto* project, const QString& title);
    // Of the outputs only PDF is made; it becomes the default output when
    // asked by its exact name "PDF".
    static void CreateRenderers(const TRenderOptions& options, TRelatorioProjeto* project);
    static void FreeRenderers(TRelatorioProjeto* project);
    // The session company's logo file ("" when it has none).
    static void LogotipoEmpresa(QString& fileName);

    // The located control, or nil.
    static TRelatorioControle* FindControl(TRelatorioProjeto* project, int reportIndex, const QString& pageName,
                                           const QString& name);
};
