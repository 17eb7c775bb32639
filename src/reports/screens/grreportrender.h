#pragma once

#include "grprocessor.h"
#include "grprogram.h"
#include "grxmllayout.h"
#include "relatoriodocumento.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

class TGRBreak;
class TGRQueryColumn;

enum TGRRenderOutPutMode { roNone, roPreview, roPrinter };
// Element 0: the file-name pattern holding "{%PAGENO%}"; the page files follow.
using TGRReportRenderOutFiles = QStringList;
using TGRTextArray = QStringList;

// Walks a processed report's layouts, bands, records and pages and places
// every layout object on a grid of text lines and columns; the renderers
// below turn the grid into sheets, HTML pages or JPEG pages.
class TGRReportRender : public QObject {
    Q_OBJECT
public:
    explicit TGRReportRender(QObject* owner = nullptr);
    ~TGRReportRender() override;

    TGRProcessor* Processor() const { return m_processor; }
    void SetProcessor(TGRProcessor* processor);
    TGRProgram* Program() const { return m_program.get(); }
    TGRXMLLayoutReader* Reader() const { return m_reader.get(); }
    bool DebugFunctions() const { return m_program->Debug(); }
    void SetDebugFunctions(bool value) { m_program->SetDebug(value); }

    TGRRenderOutPutMode OutPutMode = roPreview;
    TGRReportRenderOutFiles OutFiles;
    QStringList Diagnostics;
    std::function<void(TGRReportRender* sender, const QString& macro, QString& text)> OnGetMacroText;
    std::function<void(int page)> OnPrintPage;
    std::function<void(TGRReportRender* sender)> OnEndRender;
    TGRProgram::TRequestFuncEvent OnProgramExtFunc;

    int Page() const { return m_page; }
    int LayoutIndex() const { return m_layoutIndex; }
    bool Cancelled() const { return m_cancelled; }
    void Execute();
    void Cancel();
    // The function calls of layout functions: GETPROP, SETPROP, then the host's.
    void HandleExternalFunction(const QString& name, const QVariantList& params, QVariant& result);

    // Shows the diagnostic lines of a failed rendering; the run screen installs
    // the error form. Without one the lines stay in Diagnostics.
    static std::function<void(const QStringList& lines)> ShowDiagnostics;

    // The wrapping rule shared by the renderers: a spaceless text is cut to
    // WidthCols characters; pieces join while `fits` accepts the line.
    static void WrapPieces(const QString& text, int maxLines, int widthCols,
                           const std::function<bool(const QString& line)>& fits, TGRTextArray& lines);
    static void FitImage(double& w, double& h, double maxH, double maxW);

protected:
    virtual QString RenderClassName() const = 0;
    virtual void BeginRender() = 0;
    virtual void EndRender() = 0;
    virtual void NewPage() = 0;
    virtual void EndPage() = 0;
    virtual void PrintText(const QString& text, int line, int leftCol, int widthCols, int alignment) = 0;
    virtual void PrintImage(const QByteArray& picture, int topLine, int leftCol, int heightLines, int widthCols) = 0;
    virtual void SetFont(const TGRLayoutFont& font) = 0;
    virtual void AbortOutput() = 0;
    virtual void DrawVLine(int fromLine, int col, int toLine, qint32 color, int penWidth) = 0;
    virtual void DrawHLine(int line, int fromCol, int toCol, qint32 color, int penWidth) = 0;
    virtual void WrapText(const QString& text, int maxLines, int widthCols, TGRTextArray& lines) = 0;
    virtual QString FileExtension() const = 0;

    bool NextLayout();
    void RenderAll();
    QString OutFileName();
    QString PageFileName(const QString& page) const;
    void SetPage(int page) { m_page = page; }
    TGRLayoutFont CurrentFont() const { return m_font; }

    static QColor ColorOf(qint32 bgr);
    static QImage PictureImage(const QByteArray& picture);

private:
    int PrintDetailBand(TGRXMLLayoutBand* band, int line);
    bool PrintBand(TGRXMLLayoutBand* band, int& line);
    void PrintBandObjects(TGRXMLLayoutBand* band, int& line);
    void PrintObject(TGRXMLLayoutPanel* object, int line, int col);
    void PageBreak(int& line);
    int StartPage(bool withHeaders);
    int LastBodyLine();
    void DrawBorders(int top, int left, const TGRBorders& borders, int cols, int lines);
    QVariant ColumnValue(TGRQueryColumn* column);
    double CalcColumnFormula(TGRQueryColumn* column);
    QString FormatColumnValue(TGRQueryColumn* column, const QVariant& value);
    void ResetSummaries(TGRXMLLayoutPanelList* objects);
    void AddToSummaries(TGRXMLLayoutBand* band);
    void SplitText(const QString& text, int lines, int cols, TGRTextArray& out);
    void Separator();
    void AddScenario(const QString& message);
    TGRBreak* Deepest() const;

    TGRProcessor* m_processor = nullptr;
    std::unique_ptr<TGRProgram> m_program;
    std::unique_ptr<TGRXMLLayoutReader> m_reader;
    int m_layoutIndex = -1;
    int m_page = 0;
    bool m_cancelled = false;
    TGRLayoutFont m_font;
    bool m_fontSet = false;
    TGRXMLLayoutBand* m_currentBand = nullptr;
    int m_pageFooterPage = -1;
    // The first body line of the page: a band taller than the body prints
    // there instead of breaking page after page.
    int m_bodyStart = 0;
};

// Sheets in millimetres: to the preview, the default printer, or a PDF file
// when the output is roNone and a file name is given.
class TGRGraphicReportRender final : public TGRReportRender {
public:
    using TGRReportRender::TGRReportRender;
    const TRelatorioDocumento& Document() const { return m_document; }

protected:
    QString RenderClassName() const override { return QStringLiteral("TGRGraphicReportRender"); }
    void BeginRender() override;
    void EndRender() override;
    void NewPage() override;
    void EndPage() override {}
    void PrintText(const QString& text, int line, int leftCol, int widthCols, int alignment) override;
    void PrintImage(const QByteArray& picture, int topLine, int leftCol, int heightLines, int widthCols) override;
    void SetFont(const TGRLayoutFont& font) override;
    void AbortOutput() override;
    void DrawVLine(int fromLine, int col, int toLine, qint32 color, int penWidth) override;
    void DrawHLine(int line, int fromCol, int toCol, qint32 color, int penWidth) override;
    void WrapText(const QString& text, int maxLines, int widthCols, TGRTextArray& lines) override;
    QString FileExtension() const override { return QString(); }

private:
    double TextWidthMm(const QString& text) const;
    void Line(double x1, double y1, double x2, double y2, qint32 color, int penWidth);

    TRelatorioDocumento m_document;
    QPageLayout m_pageLayout;
    QSizeF m_pageSize;
    QFont m_qfont;
    // The metrics of m_qfont at 1200 dots per inch, made again only when the font changes.
    std::optional<QFontMetricsF> m_metrics;
    QColor m_color;
    double m_lineHeight = 0;
    double m_colWidth = 0;
    bool m_aborted = false;
};

// One HTML page per report page, paged by a small script, in Windows-1252.
class TGRHTMLReportRender final : public TGRReportRender {
public:
    using TGRReportRender::TGRReportRender;
    // Windows-1252 bytes; a character outside it as a numeric reference.
    static QByteArray ToWindows1252(const QString& text);
    // Escapes "&", "<", ">" and quotes, then every blank becomes "&nbsp;".
    static QString HtmlText(const QString& text);

protected:
    QString RenderClassName() const override { return QStringLiteral("TGRHTMLReportRender"); }
    void BeginRender() override;
    void EndRender() override;
    void NewPage() override;
    void EndPage() override {}
    void PrintText(const QString& text, int line, int leftCol, int widthCols, int alignment) override;
    void PrintImage(const QByteArray& picture, int topLine, int leftCol, int heightLines, int widthCols) override;
    void SetFont(const TGRLayoutFont& font) override { m_workFont = font; }
    void AbortOutput() override { m_pages.clear(); }
    void DrawVLine(int, int, int, qint32, int) override {}
    void DrawHLine(int, int, int, qint32, int) override {}
    void WrapText(const QString& text, int maxLines, int widthCols, TGRTextArray& lines) override;
    QString FileExtension() const override { return QStringLiteral("html"); }

private:
    QString Div(int left, int top, int width, int alignment, const QString& userText) const;

    struct TImageBuf {
        QString FileName;
        QByteArray Data;
    };
    QVector<QStringList> m_pages;
    QVector<TImageBuf> m_images;
    TGRLayoutFont m_workFont;
};

// One JPEG picture per page, 11 by 17 pixels a grid cell.
class TGRJPegReportRender final : public TGRReportRender {
public:
    using TGRReportRender::TGRReportRender;

protected:
    QString RenderClassName() const override { return QStringLiteral("TGRJPegReportRender"); }
    void BeginRender() override;
    void EndRender() override;
    void NewPage() override;
    void EndPage() override;
    void PrintText(const QString& text, int line, int leftCol, int widthCols, int alignment) override;
    void PrintImage(const QByteArray& picture, int topLine, int leftCol, int heightLines, int widthCols) override;
    void SetFont(const TGRLayoutFont& font) override;
    void AbortOutput() override {}
    void DrawVLine(int fromLine, int col, int toLine, qint32 color, int penWidth) override;
    void DrawHLine(int line, int fromCol, int toCol, qint32 color, int penWidth) override;
    void WrapText(const QString& text, int maxLines, int widthCols, TGRTextArray& lines) override;
    QString FileExtension() const override { return QStringLiteral("jpg"); }

private:
    QImage m_bitmap;
    QFont m_qfont;
    QColor m_color;
    bool m_pageOpen = false;
};

// The component a screen uses to run a renderer on its processor.
class TGRReportPrint final : public QObject {
    Q_OBJECT
public:
    explicit TGRReportPrint(QObject* owner = nullptr) : QObject(owner) {}
    TGRProcessor* Processor = nullptr;
    bool DebugFunctions = false;
    TGRRenderOutPutMode OutPutMode = roPreview;
    TGRReportPrintMode PrintMode = pmHTML;
    std::function<void(TGRReportRender* sender, const QString& macro, QString& text)> OnGetMacroText;
    std::function<void(int page)> OnPrintPage;
    std::function<void(TGRReportRender* sender)> OnEndRender;
    TGRProgram::TRequestFuncEvent OnProgramExtFunc;

    int CurrentPageNumber() const { return m_render ? m_render->Page() : 0; }
    TGRReportRender* Render() const { return m_render; }
    void Execute(TGRReportRenderOutFiles& outFiles);
    void Cancel();

private:
    TGRReportRender* m_render = nullptr;
};
