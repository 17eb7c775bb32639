/*
 * Renders a report query's stored layouts into pages and hands them to an output. The base render
 * loads each layout not marked Deleted and walks its bands over the formula's break levels: page
 * header, detail bands with their linked headers, sub-details, summaries and footers, page-end
 * bands and the page footer. It places each object's text or picture by line and column and
 * collects diagnostic lines when something throws. The graphic, HTML and JPEG renderers turn these
 * placements into a document of sheets, page files or page bitmaps. TGRReportPrint picks a
 * renderer by print mode, copies its hooks and file list in, runs Execute and copies the file list
 * back out.
 */
#include "grreportrender.h"

#include "grbreak.h"
#include "grformula.h"
#include "grfunctionsource.h"
#include "grfunctionvalue.h"
#include "grmetadata.h"
#include "grquery.h"
#include "grquerybreak.h"
#include "grqueryparam.h"
#include "grequation.h"
#include "kovareports.h"
#include "kxexception.h"
#include "kxrounding.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QWidget>
#include <cmath>

namespace {

// The page-number mark in output file patterns. OutFileName makes sure the pattern holds it, and
// PageFileName replaces it with a page's label.
const QString kPageNo = QStringLiteral("{%PAGENO%}");

// The 59-dash rule that opens each block of diagnostic lines.
QString Separator59()
{
    return QString(59, QLatin1Char('-'));
}

// Writes bytes under a temporary name and renames them when whole.
void SaveBytes(const QString& fileName, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and commit renames it over fileName only when all bytes
    // were written, so a failed write leaves any earlier file in place. A short write or a failed
    // commit throws EKxError naming the file.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EKxError(QStringLiteral("Não foi possível gravar o arquivo ") + fileName + QStringLiteral("."));
}

// Same write-then-commit scheme for pictures. A negative quality leaves the writer's default, and
// a failed write adds the writer's error text to the message.
void SaveImage(const QString& fileName, const QImage& image, const QByteArray& format, int quality)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EKxError(QStringLiteral("Não foi possível gravar o arquivo ") + fileName + QStringLiteral("."));
    QImageWriter writer(&file, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image) || !file.commit())
        throw EKxError(QStringLiteral("Não foi possível gravar o arquivo ") + fileName + QStringLiteral(". ") +
                       writer.errorString());
}

// Turns a layout font into a QFont. A zero or negative layout size becomes 1 point.
QFont QtFont(const TGRLayoutFont& font)
{
    QFont f(font.Name);
    f.setPointSize(qMax(1, font.Size));
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setUnderline(font.Underline);
    return f;
}

// True only when the value compares equal to 1. Null or empty values, and values whose comparison
// throws EKxError, count as false. PrintBand uses it to judge a band's PrintIF result.
bool IsOne(const QVariant& value)
{
    if (GRIsNull(value) || GRIsEmpty(value))
        return false;
    try {
        return GRVarCompare(value, QVariant(1)) == 0;
    } catch (const EKxError&) {
        return false;
    }
}

} // namespace

// A static hook shared by every renderer. Execute calls it with the diagnostic lines when a render
// fails with EKxError.
std::function<void(const QStringList&)> TGRReportRender::ShowDiagnostics;

// The renderer owns its script program. The program's requests for external functions come back to
// HandleExternalFunction, which answers GETPROP and SETPROP and passes every other name on.
TGRReportRender::TGRReportRender(QObject* owner)
    : QObject(owner)
    , m_program(std::make_unique<TGRProgram>())
{
    m_program->OnRequestExternalFunction = [this](const QString& name, const QVariantList& params, QVariant& result) {
        HandleExternalFunction(name, params, result);
    };
}

TGRReportRender::~TGRReportRender() = default;

// The processor must be set before Execute. The program takes its function library from the
// processor's metadata when there is any; otherwise the library stays as it was.
void TGRReportRender::SetProcessor(TGRProcessor* processor)
{
    m_processor = processor;
    if (processor && processor->MetaData())
        m_program->SetLibrary(processor->MetaData()->FunctionSources());
}

// Layout colours are stored as 0xBBGGRR integers, so the low byte is red. Only the low 24 bits are
// used. For example, 0x00FF80 gives red 0x80, green 0xFF and blue 0.
QColor TGRReportRender::ColorOf(qint32 bgr)
{
    const quint32 c = quint32(bgr) & 0xFFFFFFu;
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Bytes that hold no readable picture give a null image, which every PrintImage skips.
QImage TGRReportRender::PictureImage(const QByteArray& picture)
{
    QImage image;
    image.loadFromData(picture);
    return image;
}

// Sets the flag that every render loop and print step checks, then lets the renderer stop its
// output. Execute clears the flag again when it starts.
void TGRReportRender::Cancel()
{
    m_cancelled = true;
    AbortOutput();
}

// Both checks throw before anything renders. EndRender runs whether BeginRender ends normally or
// throws. An EKxError, including one from EndRender, adds the scenario block and shows the
// diagnostics before it is rethrown. Exceptions of other types pass through without diagnostics.
void TGRReportRender::Execute()
{
    if (!m_processor)
        throw EKxError(QStringLiteral("Processor não definido. (") + RenderClassName() + QStringLiteral(")"));
    if (!m_processor->Query() || !m_processor->Query()->Layouts())
        throw EKxError(QStringLiteral("Layouts não definidos. (") + RenderClassName() + QStringLiteral(")"));
    // Page count and cancel flag are reset, so a second Execute starts at page 0.
    m_page = 0;
    m_cancelled = false;
    try {
        try {
            BeginRender();
        } catch (...) {
            EndRender();
            throw;
        }
        EndRender();
    } catch (const EKxError& e) {
        AddScenario(e.Message());
        if (ShowDiagnostics)
            ShowDiagnostics(Diagnostics);
        throw;
    }
}

// Appends the context of a failure: the message, the query's SQL, the layout's name, ID and index,
// the print and output modes, facts about the function library, and each parameter with its
// values.
void TGRReportRender::AddScenario(const QString& message)
{
    // If gathering any of this throws, every line added after the first new one is dropped and a
    // single notice takes their place. The kept first line is the separator that opened the block.
    const int before = Diagnostics.size();
    try {
        TGRQuery* query = m_processor->Query();
        Diagnostics << Separator59() << QStringLiteral("CENARIO: ")
                    << QStringLiteral("Mensagem: \r  ") + message + QStringLiteral("\r")
                    << QStringLiteral("SQL: ") + query->GetSQL() << QString() << QStringLiteral("Layout:")
                    << QStringLiteral("   Nome: ") + query->Name << QStringLiteral("   ID  : ") + query->QueryID()
                    << QStringLiteral("   Sub : ") + QString::number(m_layoutIndex) << QString()
                    << QStringLiteral("Modo de Renderização: ") + QString::number(int(m_processor->PrintMode))
                    << QStringLiteral("Modo de saída: ") + QString::number(int(OutPutMode))
                    << QStringLiteral("Biblioteca de funcoes: ");
        TGRFunctionSourceList* library = m_program->Library();
        Diagnostics << QStringLiteral("   Numero: ") + QString::number(library ? library->Count() : 0)
                    << QStringLiteral("   PassCount: ") + QString::number(m_program->PassCount())
                    << QStringLiteral("   DebugMode: ") + QString::number(m_program->Debug() ? 1 : 0) << QString()
                    << QStringLiteral("Parametros") << QStringLiteral("----------");
        for (int i = 0; i < query->Params()->Count(); ++i) {
            TGRQueryParam* param = query->Params()->Item(i);
            Diagnostics << QStringLiteral("   ") + param->Caption;
            // Values are read by index. Both tests stop at the first empty value text, so a
            // parameter lists its values from index 0 up to the first empty one, and one whose
            // first value is empty lists none.
            for (int v = 0;; ++v) {
                const QString value = param->ValueText(v);
                if (value.isEmpty() && v >= 1)
                    break;
                if (v == 0 && value.isEmpty())
                    break;
                Diagnostics << QStringLiteral("      ") + value;
            }
            Diagnostics << QString();
        }
    } catch (...) {
        while (Diagnostics.size() > before + 1)
            Diagnostics.removeLast();
        Diagnostics << QStringLiteral("NÃO FOI POSSIVEL COLETAR AS INFORMAÇÕES SOBRE O RELATÓRIO");
    }
}

// Advances to the next layout not marked Deleted. For example, from index 0 with layout 1 deleted
// and layout 2 live, it loads layout 2. It returns false, keeping the current reader, when no live
// layout is left or the render was cancelled.
bool TGRReportRender::NextLayout()
{
    TGRQueryXMLLayoutBufList* layouts = m_processor->Query()->Layouts();
    int next = m_layoutIndex + 1;
    while (next < layouts->Count() && layouts->Item(next)->Deleted)
        ++next;
    if (next >= layouts->Count() || m_cancelled)
        return false;
    m_layoutIndex = next;
    // A fresh reader is built for each layout, so bands and objects of the previous layout are not
    // reused.
    m_reader = std::make_unique<TGRXMLLayoutReader>();
    m_reader->SetQuery(m_processor->Query());
    m_reader->Load(layouts->Item(next)->GetXMLText());
    // Clears the page-footer mark so the new layout's page footer is printed again.
    m_pageFooterPage = -1;
    return true;
}

// One pass per layout: the page header, then the detail band tree, then the page footer unless it
// was already printed on this page. If another live layout follows, a new page opens and the loop
// takes that layout. The last page is closed only when not cancelled, and OnEndRender fires in
// either case.
void TGRReportRender::RenderAll()
{
    for (;;) {
        if (TGRFormula* formula = m_processor->Formula(); formula && formula->TopLevel())
            formula->ActivateLevels();
        int line = m_reader->PrintArea.Top;
        // m_bodyStart marks where body bands begin. PrintBand breaks the page only for a band that
        // starts below it, so a band too tall even for an empty page is printed instead of
        // breaking the page again and again.
        m_bodyStart = line;
        if (TGRXMLLayoutBand* header = m_reader->Bands()->PageHeader()) {
            PrintBand(header, line);
            m_bodyStart = line;
        }
        if (TGRXMLLayoutBand* detail = m_reader->Bands()->FindBand(TGRXMLLayoutBand::btDetail))
            line = PrintDetailBand(detail, line);
        TGRXMLLayoutBand* footer = m_reader->Bands()->PageFooter();
        // m_pageFooterPage equals m_page when a page break has already printed the footer on this
        // page, so it is not printed twice.
        if (footer && m_pageFooterPage != m_page && !m_cancelled) {
            // The footer sits just below the last body line, not right after the detail output.
            int l = LastBodyLine() + 1;
            PrintBandObjects(footer, l);
        }
        // Is there another layout to come?
        TGRQueryXMLLayoutBufList* layouts = m_processor->Query()->Layouts();
        // This look-ahead skips deleted layouts just as NextLayout does, so StartPage runs only
        // when a layout will follow.
        bool another = false;
        for (int i = m_layoutIndex + 1; i < layouts->Count() && !another; ++i)
            another = !layouts->Item(i)->Deleted;
        if (!another || m_cancelled)
            break;
        // The new page is opened without headers. The next pass prints the page header of the new
        // layout instead.
        StartPage(false);
        if (!NextLayout())
            break;
    }
    if (!m_cancelled)
        EndPage();
    if (OnEndRender)
        OnEndRender(this);
}

// The formula's deepest break level, or null when there is no formula or it has no top level.
TGRBreak* TGRReportRender::Deepest() const
{
    TGRFormula* formula = m_processor->Formula();
    return formula && formula->TopLevel() ? formula->TopLevel()->Deepest() : nullptr;
}

// Prints a detail or sub-detail band once per record of its break level. The linked header comes
// first. Each record then prints the band, adds to the summaries and recurses into the linked
// sub-detail. The linked summary, a reset of totals and the linked footer come last. It returns
// the line after the last output. Errors are logged and rethrown with a short message.
int TGRReportRender::PrintDetailBand(TGRXMLLayoutBand* band, int line)
{
    try {
        if (band->BandType != TGRXMLLayoutBand::btDetail && band->BandType != TGRXMLLayoutBand::btSubDetail)
            throw EKxError(QStringLiteral("PrintDetaiBand so imprime bandas do tipo Detalhe e subdetalhe"));
        if (!band->QueryBreak)
            throw EKxError(QStringLiteral("Nao ha uma classe TGRQueryBreak definida para a banda. (") +
                           RenderClassName() + QStringLiteral(")"));
        if (TGRXMLLayoutBand* header = band->GetLinkedBand(TGRXMLLayoutBand::lrHeader))
            PrintBand(header, line);
        // The formula level that matches this band's query break drives the record loop, so each
        // TGRQueryBreak needs a TGRBreak.
        TGRBreak* level = m_processor->Formula() ? m_processor->Formula()->FindLevel(band->QueryBreak) : nullptr;
        if (!level)
            throw EKxError(QStringLiteral("Quebra da formula nao encontrada. Deve existir uma classe TGRBreak para "
                                          "cada TGRQueryBreak. (") +
                           RenderClassName() + QStringLiteral(")"));
        while (!level->Eof() && !m_cancelled) {
            try {
                // A record rejected by PrintIF (or a cancelled print) still advances the level, so
                // the loop moves on to the next record.
                if (!PrintBand(band, line)) {
                    level->Next();
                    continue;
                }
                AddToSummaries(band);
                // Recursion prints the sub-detail's records for this parent record. The check
                // against band itself stops a band linked to itself from recursing without end.
                if (TGRXMLLayoutBand* sub = band->GetLinkedBand(TGRXMLLayoutBand::lrSubDetail); sub && sub != band)
                    line = PrintDetailBand(sub, line);
                level->Next();
            } catch (const EKxError& e) {
                Separator();
                Diagnostics << QStringLiteral("Erro na impressão da banda") << QStringLiteral("Informações")
                            << QStringLiteral("Classe         : TGRXMLLayoutBand")
                            << QStringLiteral("Nivel da Quebra: ") + QString::number(level->Depth())
                            << QStringLiteral("Pagina         : ") + QString::number(m_page)
                            << QStringLiteral("Linha          : ") + QString::number(line)
                            << QStringLiteral("Formula        : ") + level->GetID()
                            << QStringLiteral("Break          : ") + band->QueryBreak->GetID()
                            << QStringLiteral("Registro       : ") + QString::number(level->RecNo())
                            << QStringLiteral("Mensagem       : ") + e.Message();
                throw EKxError(QStringLiteral("Erro ao imprimir banda"));
            }
        }
        // The summary band prints the running totals gathered over the records. Then its objects
        // and the band's own objects are reset, so the next group starts from zero.
        if (TGRXMLLayoutBand* summary = band->GetLinkedBand(TGRXMLLayoutBand::lrSummary)) {
            PrintBand(summary, line);
            ResetSummaries(summary->Objects());
        }
        ResetSummaries(band->Objects());
        if (TGRXMLLayoutBand* footer = band->GetLinkedBand(TGRXMLLayoutBand::lrFooter))
            PrintBand(footer, line);
        return line;
    } catch (const EKxError& e) {
        Separator();
        Diagnostics << QStringLiteral("Erro na seção de impressão de Detalhe e SubDetalhe")
                    << QStringLiteral("Mensagem: ") + e.Message();
        throw EKxError(QStringLiteral("Erro na seção de impressão de Detalhe e SubDetalhe"));
    }
}

void TGRReportRender::Separator()
{
    Diagnostics << Separator59();
}

// Returns false when cancelled or when the band's PrintIF script does not return 1. Otherwise it
// prints the band and returns true with line moved past it.
bool TGRReportRender::PrintBand(TGRXMLLayoutBand* band, int& line)
{
    if (m_cancelled)
        return false;
    if (!band->PrintIF.trimmed().isEmpty()) {
        QVariant result;
        // PrintIF runs with one empty-string parameter, and only a result equal to 1 lets the band
        // print.
        m_program->RunSource(band->PrintIF, {QString()}, result);
        if (!IsOne(result))
            return false;
    }
    // BeforePrintBand 1 forces a new page before the band, but not on page 1.
    if (band->BeforePrintBand == 1 && m_page > 1)
        PageBreak(line);
    m_currentBand = band;
    if (LastBodyLine() < line + band->Lines && band->BandType != TGRXMLLayoutBand::btPageHeader &&
        line > m_bodyStart) {
        PageBreak(line);
        // Set again after the break because the page header printed during the break replaced it.
        // PrintObject reads its type to decide how column values are taken.
        m_currentBand = band;
    }
    if (m_cancelled)
        return false;
    // Band borders start at the print area's left edge and span the band's columns and lines.
    DrawBorders(line, m_reader->PrintArea.Left, band->Borders, band->Columns, band->Lines);
    PrintBandObjects(band, line);
    if (band->AfterPrintBand == 1)
        PageBreak(line);
    // processEvents keeps the interface responsive during long renders and lets a Cancel call
    // arrive between bands.
    QCoreApplication::processEvents();
    return true;
}

void TGRReportRender::PrintBandObjects(TGRXMLLayoutBand* band, int& line)
{
    if (band->BandType == TGRXMLLayoutBand::btPageFooter)
        m_pageFooterPage = m_page;
    for (int i = 0; i < band->Objects()->Count() && !m_cancelled; ++i) {
        TGRXMLLayoutPanel* object = band->Objects()->Item(i);
        PrintObject(object, line + object->Y_Pos - 1, m_reader->PrintArea.Left + object->X_Pos);
    }
    if (band->Objects()->Count() > 0)
        line += band->Lines;
}

// The last line body bands may use: the print area's bottom minus the page footer's lines and each
// page-end band's lines. For example, a bottom of 66, a 3-line footer and a 2-line page-end band
// give 61.
int TGRReportRender::LastBodyLine()
{
    int last = m_reader->PrintArea.Bottom;
    if (TGRXMLLayoutBand* footer = m_reader->Bands()->PageFooter())
        last -= footer->Lines;
    for (int i = 0; i < m_reader->PageEndBands()->Count(); ++i)
        last -= m_reader->PageEndBands()->Item(i)->Lines;
    return last;
}

// Closes the page. Page-end bands print in the reserved area below the body and their totals are
// reset, then the page footer prints. A new page then opens with its headers, and line moves to
// the body's first line there.
void TGRReportRender::PageBreak(int& line)
{
    if (m_cancelled)
        return;
    int l = LastBodyLine() + 1;
    TGRXMLLayoutBandList* ends = m_reader->PageEndBands();
    for (int i = 0; i < ends->Count(); ++i) {
        TGRXMLLayoutBand* band = ends->Item(i);
        DrawBorders(l, m_reader->PrintArea.Left, band->Borders, band->Columns, band->Lines);
        PrintBandObjects(band, l);
        ResetSummaries(band->Objects());
    }
    if (TGRXMLLayoutBand* footer = m_reader->Bands()->PageFooter())
        PrintBandObjects(footer, l);
    // For example, with top 1 and a 5-line page header, StartPage moves r from 1 to 6 and returns
    // 6, so line becomes 7. Without a header it returns top minus 1, and line becomes top.
    line = StartPage(true) + 1;
}

// Ends the current page if any, counts and announces the new one, and opens it. It can then print
// the page header and, from page 2 on, the page-start bands, except the band that caused the
// break, which prints itself next.
int TGRReportRender::StartPage(bool withHeaders)
{
    const int top = m_reader->PrintArea.Top;
    // When cancelled, no page opens. Returning top minus 1 still lets a caller's +1 land on the
    // top line.
    if (m_cancelled)
        return top - 1;
    if (m_page > 0)
        EndPage();
    ++m_page;
    if (OnPrintPage)
        OnPrintPage(m_page);
    NewPage();
    // A new page starts from its renderer's own font.
    m_fontSet = false;
    int r = top;
    TGRXMLLayoutBand* header = m_reader->Bands()->PageHeader();
    if (withHeaders && header) {
        TGRXMLLayoutBand* current = m_currentBand;
        PrintBand(header, r);
        if (m_page > 1) {
            TGRXMLLayoutBandList* starts = m_reader->PageStartBands();
            for (int i = 0; i < starts->Count(); ++i) {
                if (starts->Item(i) != current) {
                    m_bodyStart = r + 1;  // a repeated band never breaks the page
                    PrintBand(starts->Item(i), r);
                }
            }
        }
        // Restores the band that was printing before the break, because printing the headers
        // replaced it and PrintObject reads its type.
        m_currentBand = current;
        m_bodyStart = r + 1;
        return r;
    }
    m_bodyStart = r;
    return r - 1;
}

// Borders run over the outer cells. The right column is left+cols-1 and the bottom line is
// top+lines-1, so left 5 with 10 columns puts the right border on column 14.
void TGRReportRender::DrawBorders(int top, int left, const TGRBorders& borders, int cols, int lines)
{
    if (!borders.Any() || m_cancelled)
        return;
    const int right = left + cols - 1;
    const int bottom = top + lines - 1;
    if (borders.Top())
        DrawHLine(top, left, right, borders.Color, borders.Width);
    if (borders.Bottom())
        DrawHLine(bottom, left, right, borders.Color, borders.Width);
    if (borders.Left())
        DrawVLine(top, left, bottom, borders.Color, borders.Width);
    if (borders.Right())
        DrawVLine(top, right, bottom, borders.Color, borders.Width);
}

// An object gives up its border cells. A top or left border shifts the text area by one, and each
// bordered side removes one line or column. For example, Y_Size 3 with top and bottom borders
// leaves one text line, starting at line+1.
void TGRReportRender::PrintObject(TGRXMLLayoutPanel* object, int line, int col)
{
    QString text;
    try {
        int top = line;
        int left = col;
        int lines = object->Y_Size;
        int cols = object->X_Size;
        if (object->Borders.Top()) {
            ++top;
            --lines;
        }
        if (object->Borders.Bottom())
            --lines;
        if (object->Borders.Left()) {
            ++left;
            --cols;
        }
        if (object->Borders.Right())
            --cols;
        if (object->Kind == TGRXMLLayoutPanel::pkImage) {
            PrintImage(object->Picture, top, left, lines, cols);
        } else {
            switch (object->Kind) {
            case TGRXMLLayoutPanel::pkLabel:
                text = object->Text;
                object->Value = text;
                break;
            case TGRXMLLayoutPanel::pkMacro:
                text = object->Text;
                if (OnGetMacroText)
                    OnGetMacroText(this, object->Text, text);
                object->Value = text;
                break;
            case TGRXMLLayoutPanel::pkColumn: {
                QVariant v;
                // In page headers and summary bands, a summing column shows its stored total
                // without adding the current record, while a plain column reads the current
                // record. In other bands, a summing column adds the current value to its running
                // total and shows it.
                const bool stored = m_currentBand && (m_currentBand->BandType == TGRXMLLayoutBand::btPageHeader ||
                                                      m_currentBand->BandType == TGRXMLLayoutBand::btSummary);
                if (!stored) {
                    v = ColumnValue(object->QueryColumn);
                    if (object->Summarize) {
                        object->Value = GRVarAdd(object->Value, v);
                        v = object->Value;
                    } else {
                        object->Value = v;
                    }
                } else if (object->Summarize) {
                    v = object->Value;
                } else {
                    v = ColumnValue(object->QueryColumn);
                    object->Value = v;
                }
                text = FormatColumnValue(object->QueryColumn, v);
                break;
            }
            case TGRXMLLayoutPanel::pkParam:
                // ValueIndex picks which of the parameter's values is shown. An object without a
                // parameter prints nothing.
                text = object->Param ? object->Param->GetDisplayText(object->ValueIndex) : QString();
                break;
            default:
                break;
            }
            // The object's function code runs with the text and an empty string as its parameters.
            // Its result replaces the text, and null becomes empty.
            if (!object->Function_Code.trimmed().isEmpty()) {
                QVariant result;
                m_program->RunSource(object->Function_Code, {text, QString()}, result);
                text = GRIsNull(result) ? QString() : GRVarText(result);
            }
            // The renderer's font changes only when the object's font differs. It is switched back
            // afterwards if a font was already set, so later objects keep theirs. If none was set,
            // the object's font stays until StartPage clears m_fontSet.
            const TGRLayoutFont previous = m_font;
            const bool hadFont = m_fontSet;
            if (!m_fontSet || !(object->Font == m_font)) {
                SetFont(object->Font);
                m_font = object->Font;
                m_fontSet = true;
            }
            TGRTextArray pieces;
            // Text is split at line breaks and wrapped to the object's width. Piece i goes to line
            // top+i, and empty pieces still take their line.
            SplitText(text, lines, cols, pieces);
            for (int i = 0; i < pieces.size(); ++i) {
                if (!pieces.at(i).isEmpty())
                    PrintText(pieces.at(i), top + i, left, cols, object->Alignment);
            }
            if (hadFont && !(previous == m_font)) {
                SetFont(previous);
                m_font = previous;
            }
        }
        // Borders use the object's full box, not the area shrunk for the text.
        DrawBorders(line, col, object->Borders, object->X_Size, object->Y_Size);
    } catch (const EKxError& e) {
        Separator();
        Diagnostics << QStringLiteral("Erro ao imprimir objeto") << QStringLiteral("Classe  : ") + object->ClassName
                    << QStringLiteral("ID      : ") + object->GetID() << QStringLiteral("Texto   : ") + text;
        switch (object->Kind) {
        case TGRXMLLayoutPanel::pkLabel:
            Diagnostics << QStringLiteral("Tipo    : label");
            break;
        case TGRXMLLayoutPanel::pkMacro:
            Diagnostics << QStringLiteral("Tipo    : macro");
            break;
        case TGRXMLLayoutPanel::pkColumn: {
            Diagnostics << QStringLiteral("Tipo    : field");
            if (TGRQueryColumn* column = object->QueryColumn) {
                TGRMetaColumnInfo* info = column->Column();
                Diagnostics << QStringLiteral(" QryFld : ") + column->GetID()
                            << QStringLiteral(" MetaFld: ") + (info ? info->GetID() : QString())
                            << QStringLiteral(" DataFld: ") +
                                   (info ? info->TableName() + QLatin1Char('.') + info->ColumnName() : QString());
            }
            break;
        }
        case TGRXMLLayoutPanel::pkImage:
            Diagnostics << QStringLiteral("Tipo    : imagem");
            break;
        default:
            break;
        }
        if (!object->Function_Code.trimmed().isEmpty())
            Diagnostics << QStringLiteral("O objeto tem codigo de função.");
        Diagnostics << QStringLiteral("Mensagem: ") + e.Message();
        throw EKxError(QStringLiteral("Erro ao imprimir objeto"));
    }
}

// A calculated column evaluates its equation. Any other column is read from the deepest break
// level that holds it, walking up through the parents; if no level holds it, the deepest level is
// asked anyway. Null or invalid values become 0 for integer, decimal and date kinds and an empty
// string for the rest.
QVariant TGRReportRender::ColumnValue(TGRQueryColumn* column)
{
    if (!column)
        return QVariant();
    if (column->IsCalculated())
        return CalcColumnFormula(column);
    // The deepest level holds every column once the wizard merged them; a
    // column only an upper level holds is read there.
    TGRBreak* level = Deepest();
    if (!level)
        throw EKxError(QStringLiteral("Quebra da formula nao encontrada. Deve existir uma classe TGRBreak para cada "
                                      "TGRQueryBreak. (") +
                       RenderClassName() + QStringLiteral(")"));
    TGRBreak* holder = level;
    while (holder && holder->DataColumns()->IndexOf(column) < 0)
        holder = holder->Parent();
    QVariant value = GRFromOutside((holder ? holder : level)->GetValue(column->GetID()));
    if (GRIsNull(value) || !value.isValid()) {
        switch (column->Column() ? column->Column()->ColumnKind() : ckOther) {
        case ckInteger:
        case ckDecimal:
        case ckDate:
            return 0;
        default:
            return QString();
        }
    }
    return value;
}

// The equation's identifiers have the form prefix:rest. "&" reads a metadata variable named rest,
// giving 0 without metadata. "@" takes rest up to its next colon as a meta column ID, so "@X:Y"
// looks for "X", and uses the first non-calculated query column with that ID. A missing column or
// a null value gives 0, and any other prefix throws.
double TGRReportRender::CalcColumnFormula(TGRQueryColumn* column)
{
    TGREquation equation;
    equation.SetExpression(column->Equation);
    equation.SetOnGetValue([this](const QString& identifier, double& value) {
        const int colon = identifier.indexOf(QLatin1Char(':'));
        const QString prefix = colon < 0 ? identifier : identifier.left(colon);
        const QString rest = colon < 0 ? QString() : identifier.mid(colon + 1);
        if (prefix == QLatin1String("&")) {
            value = m_processor->MetaData() ? m_processor->MetaData()->GetVariable(rest) : 0;
        } else if (prefix == QLatin1String("@")) {
            const QString metaID = rest.section(QLatin1Char(':'), 0, 0);
            TGRQuery* query = m_processor->Query();
            TGRQueryColumn* source = nullptr;
            for (int i = 0; i < query->Columns()->Count() && !source; ++i) {
                TGRQueryColumn* c = query->Columns()->Item(i);
                if (!c->IsCalculated() && c->Column() && c->Column()->GetID() == metaID)
                    source = c;
            }
            if (!source) {
                value = 0;
                return;
            }
            const QVariant v = ColumnValue(source);
            // The source column is never calculated, so ColumnValue reads it straight from a break
            // level.
            value = GRIsNull(v) ? 0 : GRToDouble(v);
        } else {
            throw EKxError(QStringLiteral("Tipo de simbolo nao reconhecido."));
        }
    });
    try {
        return equation.Calculate();
    } catch (const EKxError& e) {
        Separator();
        Diagnostics << QStringLiteral("Erro ao resolver a formula de um campo calculado.")
                    << QStringLiteral("Calculo : ") + column->Equation << QStringLiteral("Mensagem: ") + e.Message();
        throw EKxError(QStringLiteral("Erro ao resolver a formula de um campo calculado."));
    }
}

// Calculated columns always use the mask #,##0.00. Other columns go by their meta kind: integers
// as whole numbers, decimals as #,##0.00 with empty read as 0, dates as dd/MM/yyyy, and other
// kinds as plain text. Image columns throw.
QString TGRReportRender::FormatColumnValue(TGRQueryColumn* column, const QVariant& value)
{
    if (column && column->IsCalculated())
        return FormatByMask(QStringLiteral("#,##0.00"), GRToDouble(value));
    switch (column && column->Column() ? column->Column()->ColumnKind() : ckOther) {
    case ckInteger:
        return QString::number(GRToInteger(value));
    case ckDecimal:
        return FormatByMask(QStringLiteral("#,##0.00"), GRIsEmpty(value) ? 0.0 : GRToDouble(value));
    case ckDate: {
        QDate date;
        // A value that is neither QDate nor QDateTime leaves the date invalid and prints empty
        // text.
        if (value.typeId() == QMetaType::QDate)
            date = value.toDate();
        else if (value.typeId() == QMetaType::QDateTime)
            date = value.toDateTime().date();
        return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    case ckImage:
        throw EKxError(QStringLiteral("O tipo de campo Image(ctImg) não é suportado pelo gerador. (") +
                       RenderClassName() + QStringLiteral(")"));
    default:
        return GRVarText(value);
    }
}

// Zeroes the totals of objects with SummaryMethod 0. String values are skipped, so label and macro
// texts stay. Totals with SummaryMethod 1 are not cleared here.
void TGRReportRender::ResetSummaries(TGRXMLLayoutPanelList* objects)
{
    for (int i = 0; i < objects->Count(); ++i) {
        TGRXMLLayoutPanel* object = objects->Item(i);
        if (object->SummaryMethod == 0 && object->Value.typeId() != QMetaType::QString)
            object->SetValue(0);
    }
}

// Only detail and sub-detail bands add. Each of the band's summary objects adds the current
// record's column value, once per printed record.
void TGRReportRender::AddToSummaries(TGRXMLLayoutBand* band)
{
    if (band->BandType != TGRXMLLayoutBand::btDetail && band->BandType != TGRXMLLayoutBand::btSubDetail)
        return;
    for (int i = 0; i < band->Summaries()->Count(); ++i) {
        TGRXMLLayoutPanel* object = band->Summaries()->Item(i);
        object->Value = GRVarAdd(object->Value, ColumnValue(object->QueryColumn));
    }
}

// Carriage returns are dropped and the text is split at line feeds. Each part is wrapped by the
// renderer's WrapText and appended, and an empty part yields one empty piece, which keeps a blank
// line.
void TGRReportRender::SplitText(const QString& text, int lines, int cols, TGRTextArray& out)
{
    QString clean = text;
    clean.remove(QLatin1Char('\r'));
    const QStringList parts = clean.split(QLatin1Char('\n'));
    for (const QString& part : parts) {
        TGRTextArray pieces;
        WrapText(part, lines, cols, pieces);
        out << pieces;
    }
}

// Wraps greedily: pieces join the current line while the fits test passes, and a line's first
// piece always goes in. At most maxLines lines come out. Text without blanks is not measured but
// cut to widthCols characters.
void TGRReportRender::WrapPieces(const QString& text, int maxLines, int widthCols,
                                 const std::function<bool(const QString& line)>& fits, TGRTextArray& lines)
{
    if (!text.contains(QLatin1Char(' '))) {
        lines << text.left(qMax(0, widthCols));
        return;
    }
    // The first piece runs to the second blank; every later one from a blank
    // to the next.
    QStringList pieces;
    // Pieces keep their leading blank, so joining them restores the text. For example, "a bc de f"
    // gives "a bc", " de" and " f". A wrapped line after the first starts with that blank.
    const int first = text.indexOf(QLatin1Char(' '));
    int second = text.indexOf(QLatin1Char(' '), first + 1);
    if (second < 0)
        second = text.size();
    pieces << text.left(second);
    for (int start = second; start < text.size();) {
        int next = text.indexOf(QLatin1Char(' '), start + 1);
        if (next < 0)
            next = text.size();
        pieces << text.mid(start, next - start);
        start = next;
    }
    QString current;
    int emitted = 0;
    for (const QString& piece : pieces) {
        if (current.isEmpty() || fits(current + piece)) {
            current += piece;
            continue;
        }
        // Once maxLines lines are out, the rest of the text is dropped. With maxLines 1, the
        // pieces after the first full line are lost, including the final one.
        if (emitted >= maxLines)
            return;
        lines << current;
        ++emitted;
        current = piece;
    }
    if (emitted < maxLines)
        lines << current;
}

// Scales w and h by the same factor. Both grow in 2.5% steps while both are under the box, then
// shrink in 2.5% steps until both fit. For example, 100×50 in maxH 60, maxW 200 grows eight steps
// to about 122×61, then shrinks once to about 119×59. Non-positive sizes are left unchanged.
void TGRReportRender::FitImage(double& w, double& h, double maxH, double maxW)
{
    if (w <= 0 || h <= 0)
        return;
    while (w < maxW && h < maxH) {
        w *= 1.025;
        h *= 1.025;
    }
    while (w > maxW || h > maxH) {
        w *= 0.975;
        h *= 0.975;
    }
}

// Makes sure OutFiles[0] is a pattern holding the page mark. An empty entry becomes a new
// temporary folder named from the current minutes, seconds and milliseconds, holding
// RL<time>_<mark>.<ext>. Otherwise the mark goes before the extension, or at the end when there is
// none: "out/rep.html" becomes "out/rep_<mark>.html". A pattern already holding the mark is kept.
QString TGRReportRender::OutFileName()
{
    if (OutFiles.isEmpty())
        OutFiles << QString();
    QString pattern = OutFiles.at(0);
    if (pattern.trimmed().isEmpty()) {
        const QString time = QTime::currentTime().toString(QStringLiteral("mmsszzz"));
        const QString dir = QDir::tempPath() + QStringLiteral("/RL") + time;
        if (!QDir().mkpath(dir))
            throw EKxError(QStringLiteral("Não foi possível criar a pasta ") + dir + QStringLiteral("."));
        pattern = dir + QStringLiteral("/RL") + time + QStringLiteral("_") + kPageNo + QLatin1Char('.') +
                  FileExtension();
    } else if (!pattern.contains(kPageNo)) {
        const QFileInfo info(pattern);
        const int dot = pattern.lastIndexOf(QLatin1Char('.'));
        // A dot counts as the extension's only when it comes after the last slash or backslash, so
        // "dir.v/rep" gets the mark appended.
        const int slash = qMax(pattern.lastIndexOf(QLatin1Char('/')), pattern.lastIndexOf(QLatin1Char('\\')));
        if (dot > slash)
            pattern.insert(dot, QStringLiteral("_") + kPageNo);
        else
            pattern += QStringLiteral("_") + kPageNo;
    }
    OutFiles[0] = pattern;
    return pattern;
}

// The name for one page or picture: OutFiles[0] with the mark replaced by a label such as "3" or
// "I0".
QString TGRReportRender::PageFileName(const QString& page) const
{
    QString name = OutFiles.value(0);
    return name.replace(kPageNo, page);
}

// GETPROP and SETPROP, matched trimmed and in any case, address a layout object by name; the
// second parameter is the property. GETPROP VALUE returns the stored value, or a parameter
// object's display text for the value index in the third parameter. FIELDVALUE reads the column's
// current value. SETPROP VALUE stores the third parameter. Unknown objects or properties throw.
// Other names go to OnProgramExtFunc and leave result unchanged without a handler.
void TGRReportRender::HandleExternalFunction(const QString& name, const QVariantList& params, QVariant& result)
{
    const QString upper = name.trimmed().toUpper();
    if (upper == QLatin1String("GETPROP") || upper == QLatin1String("SETPROP")) {
        const QString objectName = GRVarText(params.value(0));
        const QString property = GRVarText(params.value(1)).trimmed().toUpper();
        TGRXMLLayoutPanel* object = m_reader ? m_reader->Objects()->FindByName(objectName) : nullptr;
        if (!object)
            throw EKxError(upper + QStringLiteral(": Objeto não encontrado :: ") + objectName +
                           QStringLiteral("\rVerifique o nome do objeto."));
        if (upper == QLatin1String("GETPROP")) {
            if (property == QLatin1String("VALUE")) {
                result = object->Kind == TGRXMLLayoutPanel::pkParam && object->Param
                    ? QVariant(object->Param->GetDisplayText(GRVarText(params.value(2))))
                    : object->Value;
            } else if (property == QLatin1String("FIELDVALUE")) {
                // An object that shows no column answers Null.
                result = object->QueryColumn ? ColumnValue(object->QueryColumn) : GRNull();
            } else {
                throw EKxError(QStringLiteral("GETPROP: Propriedade não encontrada :: ") + GRVarText(params.value(1)));
            }
            return;
        }
        if (property != QLatin1String("VALUE"))
            throw EKxError(QStringLiteral("SETPROP: Propriedade não encontrada :: ") + GRVarText(params.value(1)));
        object->SetValue(params.value(2));
        return;
    }
    if (OnProgramExtFunc)
        OnProgramExtFunc(name, params, result);
}

// ---------------------------------------------------------------- graphic

void TGRGraphicReportRender::BeginRender()
{
    // Starts a fresh document titled with the query's name. Without a live layout nothing more is
    // set up, and EndRender finds no sheets.
    SetPage(1);
    m_document = TRelatorioDocumento();
    m_document.Titulo = Processor()->Query()->Name;
    if (!NextLayout())
        return;
    TGRXMLLayoutReader* reader = Reader();
    // Paper type 2 gives Letter and any other value A4; orientation 1 is landscape. Margins are
    // zero, so the layout's grid covers the whole sheet.
    const QPageSize size(reader->PaperType == 2 ? QPageSize::Letter : QPageSize::A4);
    const QPageLayout::Orientation orientation =
        reader->PageOrientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
    m_pageLayout = QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    m_pageSize = m_pageLayout.fullRect(QPageLayout::Millimeter).size();
    // Lines and columns divide the sheet evenly. For example, an A4 portrait page of 297 mm over
    // 66 lines gives 4.5 mm per line. A zero count gives 0.
    m_lineHeight = reader->Lines > 0 ? m_pageSize.height() / reader->Lines : 0;
    m_colWidth = reader->Columns > 0 ? m_pageSize.width() / reader->Columns : 0;
    // Starts from a default font, and resetting the metrics makes the first SetFont build them.
    m_qfont = QtFont(TGRLayoutFont());
    m_metrics.reset();
    // SetPage(1) and this first sheet make page 1. StartPage adds every later sheet through
    // NewPage.
    NewPage();
    RenderAll();
}

// Each sheet carries the page layout and its size in millimetres. Items always go to the last
// sheet.
void TGRGraphicReportRender::NewPage()
{
    TRelatorioFolha folha;
    folha.Layout = m_pageLayout;
    folha.TamanhoMm = m_pageSize;
    m_document.Folhas.append(folha);
}

// Delivers the document unless aborted, cancelled or empty. Preview passes it to the preview hook,
// if one is set. Printer draws it on the system's default printer. With no output mode, a PDF is
// written only when a file name was given, with the page mark removed because the PDF is a single
// file.
void TGRGraphicReportRender::EndRender()
{
    if (m_aborted || Cancelled() || m_document.Folhas.isEmpty())
        return;
    switch (OutPutMode) {
    case roPreview:
        if (TKovaReports::PreviewHook)
            TKovaReports::PreviewHook(m_document, m_document.Titulo);
        break;
    case roPrinter: {
        QPrinter printer(QPrinterInfo::defaultPrinter());
        printer.setDocName(m_document.Titulo);
        m_document.Desenha(&printer);
        break;
    }
    case roNone:
        // A file name asked for: the sheets go to it as PDF.
        if (!OutFiles.value(0).trimmed().isEmpty()) {
            QString name = OutFiles.at(0);
            name.remove(QStringLiteral("{%PAGENO%}"));
            m_document.GeraPDF(name);
        }
        break;
    }
}

// Only sets the flag EndRender checks; the sheets already built stay in the document.
void TGRGraphicReportRender::AbortOutput()
{
    m_aborted = true;
}

namespace {

// Texts are measured at 1200 dots per inch and turned into millimetres.
QPaintDevice* MeasureDevice()
{
    // A 1×1 image built once; 47244 dots per metre is 1200 / 0.0254, the 1200 dots per inch used
    // below.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(47244);
        image.setDotsPerMeterY(47244);
        return image;
    }();
    return &device;
}

} // namespace

double TGRGraphicReportRender::TextWidthMm(const QString& text) const
{
    if (!m_metrics)
        return QFontMetricsF(m_qfont, MeasureDevice()).horizontalAdvance(text) * 25.4 / 1200.0;
    return m_metrics->horizontalAdvance(text) * 25.4 / 1200.0;
}

// Metrics are rebuilt only when the font changes; the colour is taken every time.
void TGRGraphicReportRender::SetFont(const TGRLayoutFont& font)
{
    const QFont qfont = QtFont(font);
    if (!m_metrics || qfont != m_qfont) {
        m_qfont = qfont;
        m_metrics.emplace(m_qfont, MeasureDevice());
    }
    m_color = ColorOf(font.Color);
}

// x starts at the column's left edge. Right alignment moves the text so it ends 2% of its width
// inside the box, and centring splits the free space. For example, 10 columns of 3 mm with a 20 mm
// text centred put x 5 mm in.
void TGRGraphicReportRender::PrintText(const QString& text, int line, int leftCol, int widthCols, int alignment)
{
    if (text.isEmpty() || m_document.Folhas.isEmpty())
        return;
    const double width = TextWidthMm(text);
    double x = leftCol * m_colWidth;
    if (alignment == 1)
        x += widthCols * m_colWidth - width - 0.02 * width;
    else if (alignment == 2)
        x += (widthCols * m_colWidth - width) / 2;
    // The line's position is the text's base line.
    const double baseline = line * m_lineHeight;
    if (!m_metrics)
        m_metrics.emplace(m_qfont, MeasureDevice());
    const double ascent = m_metrics->ascent() * 25.4 / 1200.0;
    const double height = m_metrics->height() * 25.4 / 1200.0;
    TRelatorioItem item;
    item.Tipo = TRelatorioItem::ItemTexto;
    // The item's box starts one ascent above the base line and is widened by 5% plus 0.5 mm over
    // the measured width.
    item.Retangulo = QRectF(x, baseline - ascent, width * 1.05 + 0.5, height);
    item.Texto = text;
    item.Fonte = m_qfont;
    item.Cor = m_color.isValid() ? m_color : QColor(Qt::black);
    item.Flags = int(Qt::AlignLeft | Qt::AlignTop) | Qt::TextSingleLine | Qt::TextDontClip;
    m_document.Folhas.last().Itens.append(item);
}

// The picture's box is heightLines line heights by widthCols column widths, and the fitted picture
// sits at its top-left corner.
void TGRGraphicReportRender::PrintImage(const QByteArray& picture, int topLine, int leftCol, int heightLines,
                                        int widthCols)
{
    const QImage image = PictureImage(picture);
    if (image.isNull() || m_document.Folhas.isEmpty())
        return;
    // The picture's size in millimetres at 96 dots per inch, fitted to its box.
    double w = image.width() * 25.4 / 96.0;
    double h = image.height() * 25.4 / 96.0;
    FitImage(w, h, heightLines * m_lineHeight, widthCols * m_colWidth);
    TRelatorioItem item;
    item.Tipo = TRelatorioItem::ItemFigura;
    item.Retangulo = QRectF((leftCol - 1) * m_colWidth, (topLine - 1) * m_lineHeight, w, h);
    item.Figura = image;
    m_document.Folhas.last().Itens.append(item);
}

// The colour is not used here. Width is 0.25 mm per pen unit with at least one unit, so pen 2
// gives 0.5 mm.
void TGRGraphicReportRender::Line(double x1, double y1, double x2, double y2, qint32, int penWidth)
{
    if (m_document.Folhas.isEmpty())
        return;
    TRelatorioItem item;
    item.Tipo = TRelatorioItem::ItemLinha;
    item.Retangulo = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    item.Espessura = 0.25 * qMax(1, penWidth);
    m_document.Folhas.last().Itens.append(item);
}

// Lines run through cell middles: column 5 at 4 mm per column gives x = 18 mm.
void TGRGraphicReportRender::DrawVLine(int fromLine, int col, int toLine, qint32 color, int penWidth)
{
    const double x = (col - 0.5) * m_colWidth;
    Line(x, (fromLine - 0.5) * m_lineHeight, x, (toLine - 0.5) * m_lineHeight, color, penWidth);
}

void TGRGraphicReportRender::DrawHLine(int line, int fromCol, int toCol, qint32 color, int penWidth)
{
    const double y = (line - 0.5) * m_lineHeight;
    Line((fromCol - 0.5) * m_colWidth, y, (toCol - 0.5) * m_colWidth, y, color, penWidth);
}

// A line fits only while it is strictly narrower, in millimetres, than the box's columns.
void TGRGraphicReportRender::WrapText(const QString& text, int maxLines, int widthCols, TGRTextArray& lines)
{
    const double limit = widthCols * m_colWidth;
    WrapPieces(text, maxLines, widthCols, [&](const QString& line) { return TextWidthMm(line) < limit; }, lines);
}

// ---------------------------------------------------------------- HTML

QByteArray TGRHTMLReportRender::ToWindows1252(const QString& text)
{
    // The printable characters Windows-1252 places at 0x80 to 0x9F.
    static const char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    // Turns text into single bytes. ASCII and U+00A0–U+00FF keep their own byte, and a character
    // found in the table becomes 0x80 plus its index. Anything else becomes a numeric reference,
    // as U+1F600 gives "&#128512;". A surrogate pair is read as one code point and both halves are
    // skipped.
    QByteArray out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const char32_t code = text.at(i).isHighSurrogate() && i + 1 < text.size()
            ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
            : text.at(i).unicode();
        if (code > 0xFFFF)
            ++i;
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            out.append(char(code));
            continue;
        }
        int found = -1;
        for (int k = 0; k < 32 && found < 0; ++k) {
            // Zero entries in the table never match a character.
            if (kHigh[k] && kHigh[k] == code)
                found = k;
        }
        if (found >= 0)
            out.append(char(0x80 + found));
        else
            out.append("&#" + QByteArray::number(quint32(code)) + ';');
    }
    return out;
}

QString TGRHTMLReportRender::HtmlText(const QString& text)
{
    // toHtmlEscaped covers <, >, & and double quotes. Apostrophes and blanks are replaced too, so
    // runs of blanks keep their width inside the positioned DIVs.
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    escaped.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
    return escaped;
}

// Clears pages and pictures and fixes the file pattern before any page exists, so page and picture
// names can be made from it.
void TGRHTMLReportRender::BeginRender()
{
    m_pages.clear();
    m_images.clear();
    OutFileName();
    if (!NextLayout())
        return;
    SetPage(1);
    NewPage();
    RenderAll();
}

// Fills a DIV template with pixel positions and the working font's style, size and name. The
// colour is "$" plus six uppercase hex digits taken straight from the stored integer, so 0x0000FF
// writes "$0000FF".
QString TGRHTMLReportRender::Div(int left, int top, int width, int alignment, const QString& userText) const
{
    static const QString kTemplate = QStringLiteral(
        "<DIV ALIGN=\"%align%\" STYLE=\"left:%left%;top:%top%;width:%width%;"
        "font:%style1% %style2% %fsize%pt '%fontname%';color:%fontcolor%\">%usertext%</DIV>");
    const QString align = alignment == 1 ? QStringLiteral("right")
        : alignment == 2                 ? QStringLiteral("center")
                                         : QStringLiteral("left");
    const QString color = QStringLiteral("$") +
        QStringLiteral("%1").arg(quint32(m_workFont.Color) & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
    QString div = kTemplate;
    div.replace(QStringLiteral("%align%"), align, Qt::CaseInsensitive);
    div.replace(QStringLiteral("%left%"), QString::number(left), Qt::CaseInsensitive);
    div.replace(QStringLiteral("%top%"), QString::number(top), Qt::CaseInsensitive);
    div.replace(QStringLiteral("%width%"), QString::number(width), Qt::CaseInsensitive);
    div.replace(QStringLiteral("%style1%"), m_workFont.Italic ? QStringLiteral("italic") : QStringLiteral("normal"),
                Qt::CaseInsensitive);
    div.replace(QStringLiteral("%style2%"), m_workFont.Bold ? QStringLiteral("bold") : QStringLiteral("normal"),
                Qt::CaseInsensitive);
    div.replace(QStringLiteral("%fsize%"), QString::number(m_workFont.Size), Qt::CaseInsensitive);
    div.replace(QStringLiteral("%fontname%"), m_workFont.Name, Qt::CaseInsensitive);
    div.replace(QStringLiteral("%fontcolor%"), color, Qt::CaseInsensitive);
    // Last: the user's text may hold any of the marks above.
    div.replace(QStringLiteral("%usertext%"), userText, Qt::CaseInsensitive);
    return div;
}

// Each page starts with a script that moves between page files by putting a page number into the
// mark in the file pattern. The number, count and file placeholders are filled in EndRender, once
// the page count is known. A link DIV in Verdana 10 spanning the layout's width follows.
void TGRHTMLReportRender::NewPage()
{
    static const char* const kHead[] = {
        "<SCRIPT Language=Javascript>",
        "var GPageURL = \"###FILENAME###\";",
        "var GPageNo = ###PAGENUMBER###;",
        "var GPageCount = ###PAGECOUNT###;",
        "",
        "function GotoPage(APageNo) {",
        "location.href = GPageURL.replace(/{%PAGENO%}/,APageNo);",
        "}",
        "",
        "function NextPage() {",
        "if (GPageNo < GPageCount)",
        "{GotoPage(GPageNo + 1);}",
        "else",
        "{window.alert(\"Esta é a ultima página.\")}",
        "}",
        "",
        "function PrevPage() {",
        "if (GPageNo > 1)",
        "{GotoPage(GPageNo - 1);}",
        "else",
        "{window.alert(\"Esta é a primeira página.\")}",
        "}",
        "",
        "</SCRIPT>",
        "<HTML><HEAD>",
        "<STYLE TYPE=\"text/css\">",
        "<!--",
        "DIV {position:absolute}>",
        "-->",
        "</STYLE>",
        "</HEAD>",
        "<BODY>",
    };
    QStringList page;
    // Lines are trimmed, and every placeholder lies within the first six lines, which EndRender
    // scans.
    for (const char* line : kHead)
        page << QString::fromUtf8(line).trimmed();
    m_pages.append(page);
    // m_workFont is the font Div writes into each DIV, and it is reset for every page.
    m_workFont = TGRLayoutFont();
    m_workFont.Name = QStringLiteral("Verdana");
    m_workFont.Size = 10;
    const int columns = Reader() ? Reader()->Columns : 0;
    m_pages.last() << Div(1, 13, 11 * columns, 0,
                          QStringLiteral("<A HREF=\"javascript:PrevPage();\">Anterior</A>&nbsp;--&nbsp;"
                                         "<A HREF=\"javascript:NextPage();\">Pr&oacute;xima</A>"));
}

void TGRHTMLReportRender::PrintText(const QString& text, int line, int leftCol, int widthCols, int alignment)
{
    if (m_pages.isEmpty())
        return;
    // Text uses a grid of 11 pixels per column and 15 per line.
    m_pages.last() << Div(leftCol * 11, line * 15, widthCols * 11, alignment, HtmlText(text));
}

void TGRHTMLReportRender::PrintImage(const QByteArray& picture, int topLine, int leftCol, int heightLines,
                                     int widthCols)
{
    // Each distinct picture is written once as a PNG named from the page pattern with label I<n>.
    // Later uses of identical bytes reuse that file. The IMG tag names only the file, so pictures
    // and pages must stay in the same folder.
    if (m_pages.isEmpty() || picture.isEmpty())
        return;
    const QImage image = PictureImage(picture);
    if (image.isNull())
        return;
    QString fileName;
    for (const TImageBuf& written : std::as_const(m_images)) {
        if (written.Data == picture)
            fileName = written.FileName;
    }
    if (fileName.isEmpty()) {
        fileName = PageFileName(QStringLiteral("I") + QString::number(m_images.size()));
        // "html" in any case is replaced anywhere in the name, not only in the extension.
        fileName.replace(QRegularExpression(QStringLiteral("html"), QRegularExpression::CaseInsensitiveOption),
                         QStringLiteral("tmp"));
        SaveImage(fileName, image, "png", -1);
        m_images.append({fileName, picture});
    }
    double w = image.width();
    double h = image.height();
    // Fitted to 13 pixels per line and 11 per column. The DIV is centred and as wide as the
    // picture.
    FitImage(w, h, heightLines * 13, widthCols * 11);
    const int iw = int(w);
    const int ih = int(h);
    m_pages.last() << Div(leftCol * 11, topLine * 13, iw, 2,
                          QStringLiteral("<IMG SRC=") + QFileInfo(fileName).fileName() + QStringLiteral(" width=") +
                              QString::number(iw) + QStringLiteral(" height=") + QString::number(ih) +
                              QStringLiteral(">"));
}

void TGRHTMLReportRender::WrapText(const QString& text, int maxLines, int widthCols, TGRTextArray& lines)
{
    // Measured as the application's first window would show the text; with
    // no window every text is one line cut to its width.
    const QWidgetList windows = qobject_cast<QApplication*>(QCoreApplication::instance())
        ? QApplication::topLevelWidgets()
        : QWidgetList();
    if (windows.isEmpty()) {
        lines << text.left(qMax(0, widthCols));
        return;
    }
    // Measured with the current font on the first top-level widget; a line must stay under 11
    // pixels per column.
    const QFontMetricsF metrics(QtFont(CurrentFont()), windows.first());
    const double limit = widthCols * 11.0;
    WrapPieces(text, maxLines, widthCols, [&](const QString& line) { return metrics.horizontalAdvance(line) < limit; },
               lines);
}

// Fills each page's placeholders with its number, the page count and the file pattern, with
// backslashes doubled for the script string. Each page is written in Windows-1252 with CRLF line
// ends under its number and appended to OutFiles after the pattern. Preview opens the first page
// file.
void TGRHTMLReportRender::EndRender()
{
    if (Cancelled())
        return;
    const int count = m_pages.size();
    QString fileNameText = OutFiles.value(0);
    fileNameText.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    for (int i = 0; i < count; ++i) {
        QStringList& page = m_pages[i];
        // Only the first six lines hold placeholders, so user text further down is never replaced.
        for (int l = 0; l < 6 && l < page.size(); ++l) {
            page[l].replace(QStringLiteral("###PAGENUMBER###"), QString::number(i + 1));
            page[l].replace(QStringLiteral("###PAGECOUNT###"), QString::number(count));
            page[l].replace(QStringLiteral("###FILENAME###"), fileNameText);
        }
        const QString name = PageFileName(QString::number(i + 1));
        SaveBytes(name, ToWindows1252(page.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        OutFiles << name;
    }
    if (OutPutMode == roPreview && count > 0)
        QDesktopServices::openUrl(QUrl::fromLocalFile(OutFiles.value(1)));
}

// ---------------------------------------------------------------- JPEG

void TGRJPegReportRender::BeginRender()
{
    // The file pattern is fixed first, then the first page's bitmap opens before RenderAll.
    OutFileName();
    if (!NextLayout())
        return;
    SetPage(1);
    NewPage();
    RenderAll();
}

void TGRJPegReportRender::NewPage()
{
    TGRXMLLayoutReader* reader = Reader();
    // The page bitmap is 11 pixels per column by 17 per line, white, and at least 1×1.
    m_bitmap = QImage(qMax(1, 11 * reader->Columns), qMax(1, 17 * reader->Lines), QImage::Format_RGB32);
    m_bitmap.fill(Qt::white);
    m_pageOpen = true;
}

// Saves the open page as JPEG at quality 70 under its page number and adds the name to OutFiles.
// m_pageOpen keeps a page from being saved twice, and cancelled pages are not written.
void TGRJPegReportRender::EndPage()
{
    if (!m_pageOpen || Cancelled())
        return;
    m_pageOpen = false;
    const QString name = PageFileName(QString::number(Page()));
    SaveImage(name, m_bitmap.convertToFormat(QImage::Format_RGB888), "jpeg", 70);
    OutFiles << name;
}

// Pages were already written in EndPage; preview opens the first page file.
void TGRJPegReportRender::EndRender()
{
    if (OutPutMode == roPreview && OutFiles.size() > 1 && !Cancelled())
        QDesktopServices::openUrl(QUrl::fromLocalFile(OutFiles.value(1)));
}

// Only stores font and colour; each painter below picks them up.
void TGRJPegReportRender::SetFont(const TGRLayoutFont& font)
{
    m_qfont = QtFont(font);
    m_color = ColorOf(font.Color);
}

// Columns and lines are 1-based here, so column 1 starts at pixel 0. Right alignment leaves 2
// pixels, and centring is floored. For example, leftCol 3, 10 columns and a 70-pixel text centred
// give x = 22 + 20 = 42. The text is drawn on its base line, one ascent below the line's top.
void TGRJPegReportRender::PrintText(const QString& text, int line, int leftCol, int widthCols, int alignment)
{
    if (!m_pageOpen || text.isEmpty())
        return;
    QPainter painter(&m_bitmap);
    painter.setFont(m_qfont);
    painter.setPen(m_color.isValid() ? m_color : QColor(Qt::black));
    const QFontMetricsF metrics(m_qfont, &m_bitmap);
    const double width = metrics.horizontalAdvance(text);
    double offset = 0;
    if (alignment == 1)
        offset = widthCols * 11 - width - 2;
    else if (alignment == 2)
        offset = std::floor((widthCols * 11 - width) / 2);
    const double x = 11 * (leftCol - 1) + offset;
    const double y = 17 * (line - 1);
    painter.drawText(QPointF(x, y + metrics.ascent()), text);
}

void TGRJPegReportRender::PrintImage(const QByteArray& picture, int topLine, int leftCol, int heightLines,
                                     int widthCols)
{
    const QImage image = PictureImage(picture);
    if (!m_pageOpen || image.isNull())
        return;
    double w = image.width();
    double h = image.height();
    // Fitted to 17 pixels per line and 11 per column, and truncated to whole pixels when drawn.
    FitImage(w, h, heightLines * 17, widthCols * 11);
    QPainter painter(&m_bitmap);
    painter.drawImage(QRectF(leftCol * 11, topLine * 17, int(w), int(h)), image);
}

void TGRJPegReportRender::DrawVLine(int fromLine, int col, int toLine, qint32 color, int penWidth)
{
    if (!m_pageOpen)
        return;
    QPainter painter(&m_bitmap);
    painter.setPen(QPen(ColorOf(color), qMax(1, penWidth)));
    const int x = int((col - 0.5) * 11);
    // Lines run through cell middles: column 3 gives x = int(2.5 × 11) = 27.
    painter.drawLine(x, int((fromLine - 0.5) * 17), x, int((toLine - 0.5) * 17));
}

void TGRJPegReportRender::DrawHLine(int line, int fromCol, int toCol, qint32 color, int penWidth)
{
    if (!m_pageOpen)
        return;
    QPainter painter(&m_bitmap);
    painter.setPen(QPen(ColorOf(color), qMax(1, penWidth)));
    const int y = int((line - 0.5) * 17);
    painter.drawLine(int((fromCol - 0.5) * 11), y, int((toCol - 0.5) * 11), y);
}

void TGRJPegReportRender::WrapText(const QString& text, int maxLines, int widthCols, TGRTextArray& lines)
{
    // Measured on the page bitmap's own device, against 11 pixels per column.
    const QFontMetricsF metrics(m_qfont, &m_bitmap);
    const double limit = widthCols * 11.0;
    WrapPieces(text, maxLines, widthCols, [&](const QString& line) { return metrics.horizontalAdvance(line) < limit; },
               lines);
}

// ---------------------------------------------------------------- the component

void TGRReportPrint::Execute(TGRReportRenderOutFiles& outFiles)
{
    if (!Processor)
        throw EKxError(QStringLiteral("TGRProcessor não definido."));
    // Activates the processor. If it does not become active, nothing renders and outFiles is left
    // as it was.
    Processor->SetActive(true);
    if (!Processor->Active())
        return;
    // outFiles[0] is the pattern slot every renderer reads. A name the processor holds overrides
    // the caller's.
    if (outFiles.isEmpty())
        outFiles << QString();
    // The file chosen on the parameter form; without one, the caller's.
    if (!Processor->OutFiles.value(0).trimmed().isEmpty())
        outFiles[0] = Processor->OutFiles.value(0);
    std::unique_ptr<TGRReportRender> render;
    switch (PrintMode) {
    case pmGraphic:
        render = std::make_unique<TGRGraphicReportRender>();
        break;
    case pmHTML:
        render = std::make_unique<TGRHTMLReportRender>();
        break;
    case pmJPeg:
        render = std::make_unique<TGRJPegReportRender>();
        break;
    }
    render->SetProcessor(Processor);
    render->OutPutMode = OutPutMode;
    render->SetDebugFunctions(DebugFunctions);
    render->OnGetMacroText = OnGetMacroText;
    render->OnPrintPage = OnPrintPage;
    render->OnEndRender = OnEndRender;
    render->OnProgramExtFunc = OnProgramExtFunc;
    render->OutFiles = outFiles;
    // m_render lets Cancel reach the running renderer. It is cleared on both exit paths before the
    // renderer is destroyed.
    m_render = render.get();
    try {
        render->Execute();
    } catch (...) {
        // Files written before a failure are still handed back to the caller.
        outFiles = render->OutFiles;
        m_render = nullptr;
        throw;
    }
    outFiles = render->OutFiles;
    m_render = nullptr;
}

void TGRReportPrint::Cancel()
{
    // Does nothing when no render is running.
    if (m_render)
        m_render->Cancel();
}
