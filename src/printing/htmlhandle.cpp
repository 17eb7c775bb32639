/*
 * Builds an HTML report from a TKxClientDataSet: BuildReport walks the records from first to last
 * and appends to m_html a title, optional text lines, the header lines and one table row per
 * record, with nested group headers, group footers carrying sums and counts, and column-total rows
 * when the value of the last break field changes. Cells are made from fields by CellFromField,
 * passed to FormatCell and rendered by WriteCell, which chooses escaping, number masks or blanks
 * by field type. Groups are added before BuildReport, which looks up every named field once and
 * keeps the pointers in m_camposNivel in the same order as m_groups. SaveToFile then writes the
 * text as UTF-8, and Exibe hands a file to the installed hook.
 */
#include "htmlhandle.h"

#include "mascaratexto.h"

#include "kxclientdataset.h"
#include "kxfieldvalue.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxrounding.h"

#include <QSaveFile>
#include <QTime>

namespace htmlhandle {

// LastKey of a level that has seen no record yet; it differs from every key WriteGroupBreaks
// builds, so the first record opens each level, and no footer is written for a level still holding
// it except at the end.
const QString kSentinela = QStringLiteral("@&¨#@&#");
const QString kBranco = QStringLiteral("&nbsp;");

// The text as HTML; most texts have nothing to escape and are kept as they are.
QString Escapa(const QString& texto)
{
    // E.g. "Ana & Cia" becomes "Ana &amp; Cia", while "Ana" comes back as it is.
    for (const QChar c : texto)
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('&') || c == QLatin1Char('"'))
            return texto.toHtmlEscaped();
    return texto;
}

bool Decimal(TFieldType tipo)
{
    return tipo == ftFloat || tipo == ftCurrency || tipo == ftBCD || tipo == ftFMTBcd;
}

bool Inteiro(TFieldType tipo)
{
    // A BIGINT or NUMERIC(18,0) key is a whole number like any other.
    return tipo == ftInteger || tipo == ftLargeint;
}

bool Numero(TFieldType tipo)
{
    return Decimal(tipo) || Inteiro(tipo);
}

double ComoDouble(const QVariant& valor)
{
    return valor.userType() == qMetaTypeId<TKxDecimal>() ? valor.value<TKxDecimal>().ToDouble() : valor.toDouble();
}

qint64 ComoInteiro(const QVariant& valor)
{
    // A decimal is rescaled to no fractional digits before its units are taken, so the integer
    // branch of WriteCell also takes the TKxDecimal values that totals are stored as.
    return valor.userType() == qMetaTypeId<TKxDecimal>() ? valor.value<TKxDecimal>().Rescaled(0).Units()
                                                          : valor.toLongLong();
}

bool Horario(TFieldType tipo)
{
    return tipo == ftDate || tipo == ftTime || tipo == ftTimeStamp;
}

// The field's value as a decimal: exact for the decimal types, seconds of the
// day for a time.
TKxDecimal ValorSomado(const TKxField* campo)
{
    // A null field adds the default decimal, as does text that does not parse.
    if (campo->IsNull())
        return TKxDecimal();
    switch (campo->DataType()) {
    case ftTime:
        // E.g. 01:30:15 gives 5415; milliseconds are dropped by the integer division.
        return TKxDecimal::FromInt(campo->AsTime().msecsSinceStartOfDay() / 1000);
    case ftFloat:
        return TKxDecimal::FromDouble(campo->AsFloat(), 6);
    case ftString:
    case ftMemo: {
        TKxDecimal d;
        return TKxDecimal::TryParse(campo->AsString(), &d) ? d : TKxDecimal();
    }
    default:
        // Dates, timestamps and any type IsNumeric rejects add the default decimal.
        return campo->IsNumeric() ? campo->AsBCD() : TKxDecimal();
    }
}

}  // namespace htmlhandle

std::function<void(const QString&, const QString&)> THtmlHandle::ExibeHook;

void THtmlHandle::Exibe(const QString& fileName, const QString& title)
{
    // With no hook installed nothing is shown.
    if (ExibeHook)
        ExibeHook(fileName, title);
}

void THtmlHandle::AddHeaderLine(const QString& text, const QString& attributes)
{
    // The attributes go into the tag as given while the text is escaped; BuildReport joins these
    // lines into the first table row.
    m_headerLines << QStringLiteral("<div ") + attributes + QStringLiteral(">") + text.toHtmlEscaped()
                         + QStringLiteral("</div>");
}

void THtmlHandle::AddGroup(const QStringList& breakFields, const QString& caption, const QStringList& headerFields,
                           const QStringList& totalFields)
{
    THtmlTotal nivel;
    nivel.Caption = caption;
    nivel.BreakFields = breakFields;
    nivel.HeaderFields = headerFields;
    nivel.TotalFields = totalFields;
    // One sum and one count per total field; BuildReport resets them and LastKey again, so each
    // report starts every group afresh.
    nivel.Sums.fill(TKxDecimal(), totalFields.size());
    nivel.Counts.fill(0, totalFields.size());
    nivel.LastKey = htmlhandle::kSentinela;
    m_groups << nivel;
}

QString THtmlHandle::TextoCampo(const TKxField* field)
{
    // A null field gives an empty string, which becomes part of the break keys and prints as
    // nothing in headers.
    if (field->IsNull())
        return QString();
    // A display mask on a number is applied here when no formatter is
    // installed on the fields; a decimal goes through its exact text.
    if (!field->DisplayFormat.isEmpty() && !TKxField::MaskFormatter && field->IsNumeric()) {
        // BCD, FMTBcd and currency go through AsBCD before becoming a double for the mask; other
        // numeric types use AsFloat.
        const bool exato = field->DataType() == ftBCD || field->DataType() == ftFMTBcd
                           || field->DataType() == ftCurrency;
        return FormatByMask(field->DisplayFormat, exato ? field->AsBCD().ToDouble() : field->AsFloat());
    }
    return field->DisplayText();
}

QString THtmlHandle::TextoHoras(qint64 seconds)
{
    // Hours are not wrapped at 24 and the sign covers the whole span, e.g. -3725 gives "-01:02:05"
    // and 90000 gives "25:00:00".
    const bool negativo = seconds < 0;
    const qint64 s = negativo ? -seconds : seconds;
    return (negativo ? QStringLiteral("-") : QString())
           + QStringLiteral("%1:%2:%3")
                 .arg(s / 3600, 2, 10, QLatin1Char('0'))
                 .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
                 .arg(s % 60, 2, 10, QLatin1Char('0'));
}

THtmlCell THtmlHandle::CellFromField(const TKxField* field) const
{
    using namespace htmlhandle;
    THtmlCell cell;
    cell.FieldType = field->DataType();
    // A null number shows as 0; whole numbers are stored as qint64 and decimals as TKxDecimal, a
    // float taken with 9 fractional digits.
    if (Numero(cell.FieldType)) {
        if (field->IsNull())
            cell.Value = 0;
        else if (Inteiro(cell.FieldType))
            cell.Value = field->AsLargeInt();
        else
            cell.Value = QVariant::fromValue(field->DataType() == ftFloat ? TKxDecimal::FromDouble(field->AsFloat(), 9)
                                                                          : field->AsBCD());
    } else if (Horario(cell.FieldType)) {
        // The field's own text; a null stays null and shows a blank.
        const QString texto = TextoCampo(field);
        if (!texto.isEmpty())
            cell.Value = texto;
    } else {
        cell.Value = field->Value();
    }
    // A blank display format on a decimal falls back to the report's value mask; times get no
    // format, and other types take their trimmed edit mask, which WriteCell applies only to
    // strings.
    if (Decimal(cell.FieldType))
        cell.Format = field->DisplayFormat.trimmed().isEmpty() ? m_mascaraValor : field->DisplayFormat;
    else if (!Horario(cell.FieldType))
        cell.Format = field->EditMask.trimmed();
    // WriteCell right-aligns code 2, so every number cell sits right.
    cell.Alignment = Numero(cell.FieldType) ? 2 : 0;
    return cell;
}

void THtmlHandle::WriteCell(QString& html, const THtmlCell& cell, int colSpan) const
{
    using namespace htmlhandle;
    html += QStringLiteral("<td valign=top ");
    if (cell.Alignment == 2)
        html += QStringLiteral(" align=right ");
    else if (cell.Alignment == 1)
        html += QStringLiteral(" align=center ");

    const THtmlFont& f = cell.Font;
    // A style attribute is written only when some font setting is present; the size is in pixels,
    // and a named font is followed by fallback families.
    if (f.Size != 0 || f.Bold || !f.Name.trimmed().isEmpty() || !f.Color.trimmed().isEmpty()) {
        html += QStringLiteral(" style=\"");
        if (f.Size != 0)
            html += QStringLiteral(" FONT-SIZE: ") + QString::number(f.Size) + QStringLiteral("px; ");
        if (!f.Color.trimmed().isEmpty())
            html += QStringLiteral(" COLOR: ") + f.Color.toHtmlEscaped() + QStringLiteral("; ");
        if (!f.Name.trimmed().isEmpty())
            html += QStringLiteral(" FONT-FAMILY:") + f.Name.toHtmlEscaped()
                    + QStringLiteral(", verdana, 'Courier New', sans-serif;");
        if (f.Bold)
            html += QStringLiteral(" FONT-WEIGHT:BOLD; ");
        html += QStringLiteral("\" ");
    }
    if (colSpan > 0)
        html += QStringLiteral(" colspan=") + QString::number(colSpan);
    html += QLatin1Char('>');

    // The value's own text, escaped.
    const auto simples = [&] {
        return cell.Value.userType() == qMetaTypeId<TKxDecimal>()
                   ? Escapa(KxFormatDecimal(cell.Value.value<TKxDecimal>()))
                   : Escapa(cell.Value.toString());
    };
    // Raw cells, such as titles, print their value's text whatever the field type.
    if (cell.Raw) {
        html += simples();
    } else if (Decimal(cell.FieldType)) {
        // The value becomes a double before masking; an empty format uses the report's value mask.
        html += Escapa(FormatByMask(cell.Format.isEmpty() ? m_mascaraValor : cell.Format, ComoDouble(cell.Value)));
    } else if (Inteiro(cell.FieldType)) {
        html += QString::number(ComoInteiro(cell.Value));
    } else if (Horario(cell.FieldType)) {
        if (cell.Value.isNull())
            html += QStringLiteral("&nbsp;");
        else
            html += simples();
    } else if (cell.FieldType == ftString) {
        // Only ftString cells apply a format here, through KxFormatMaskText; memo, boolean and
        // other types print a blank unless the cell is raw.
        if (cell.Value.isNull())
            html += kBranco;
        else if (cell.Format.isEmpty())
            html += simples();
        else
            html += Escapa(KxFormatMaskText(cell.Format, cell.Value.toString()));
    } else {
        html += kBranco;
    }
    html += QStringLiteral("</td>");
}

QString THtmlHandle::BreakValue() const
{
    // Without a break field every record gives the same empty value, so WriteColumnTotals never
    // writes a row.
    return m_campoQuebra ? TextoCampo(m_campoQuebra) : QString();
}

void THtmlHandle::WriteTitles()
{
    // The titles stand in a row of their own, so the table stays well formed.
    m_html += QStringLiteral("<tr>");
    for (const TKxField* campo : m_visible) {
        THtmlCell cell = CellFromField(campo);
        // Titles show the display label, or the field name when the label is empty; FormatCell
        // still sees each title cell.
        cell.Value = campo->DisplayLabel.isEmpty() ? campo->FieldName() : campo->DisplayLabel;
        cell.Font.Bold = true;
        cell.Raw = true;
        FormatCell(cell);
        WriteCell(m_html, cell);
    }
    m_html += QStringLiteral("</tr>");
}

void THtmlHandle::WriteColumnTotals(const QString& breakValue)
{
    // Nothing is written while the break value is unchanged, nor when no groups were added;
    // BuildReport starts m_lastBreak at the first record's value, so the first record writes no
    // totals row.
    if (breakValue == m_lastBreak || m_groups.isEmpty())
        return;
    m_html += QStringLiteral("<tr>");
    for (const TKxField* campo : m_visible) {
        int indice = -1;
        // The search does not stop at a match, so a name listed twice uses its last position.
        for (int t = 0; t < TotalFields.size(); ++t)
            if (TotalFields[t].compare(campo->FieldName(), Qt::CaseInsensitive) == 0)
                indice = t;
        if (indice >= 0) {
            THtmlCell cell = CellFromField(campo);
            cell.Value = QVariant::fromValue(m_columnTotals[indice]);
            cell.Font.Bold = true;
            FormatCell(cell);
            WriteCell(m_html, cell);
        } else {
            m_html += QStringLiteral("<td align=right>&nbsp;</td>");
        }
    }
    // The caller adds the current record after this call, so that record belongs to the new run.
    m_lastBreak = breakValue;
    m_columnTotals.fill(TKxDecimal());
    m_html += QStringLiteral("</tr>");
}

void THtmlHandle::WriteGroupFooter(const THtmlTotal& group)
{
    using namespace htmlhandle;
    // A group without total fields writes no footer at all, not even its label.
    if (group.TotalFields.isEmpty())
        return;
    const auto total = [&](const TKxField* campo) {
        for (int t = 0; t < group.TotalFields.size(); ++t)
            if (group.TotalFields[t].compare(campo->FieldName(), Qt::CaseInsensitive) == 0)
                return t;
        return -1;
    };
    int coluna = -1;
    // The label goes in the column just left of the rightmost total column: with visible A, B, C,
    // D and a total on D only, it lands in C. When that column is itself a total, or the rightmost
    // total is the first column, no label is written.
    for (int i = m_visible.size() - 1; i >= 0 && coluna < 0; --i)
        if (total(m_visible[i]) >= 0)
            coluna = i - 1;

    THtmlCell rotulo;
    rotulo.FieldType = ftString;
    rotulo.Alignment = 2;
    rotulo.Font.Bold = true;
    // Every count of a level grows once per record, so the first is the group's record count, e.g.
    // "Total Cliente: [3] ".
    rotulo.Value = ShowCount ? QStringLiteral("Total ") + group.Caption + QStringLiteral(": [")
                                   + QString::number(group.Counts.value(0)) + QStringLiteral("] ")
                             : QStringLiteral("Total ") + group.Caption + QStringLiteral(": ");

    m_html += QStringLiteral("<tr>");
    for (int i = 0; i < m_visible.size(); ++i) {
        const TKxField* campo = m_visible[i];
        const int t = total(campo);
        if (t >= 0) {
            THtmlCell cell = CellFromField(campo);
            // Time sums are seconds and show as hours, minutes and seconds; the text still renders
            // through the time branch of WriteCell because the field type stays ftTime.
            if (campo->DataType() == ftTime)
                cell.Value = TextoHoras(group.Sums[t].Rescaled(0).Units());
            else
                cell.Value = QVariant::fromValue(group.Sums[t]);
            cell.Font.Bold = true;
            FormatCell(cell);
            WriteCell(m_html, cell);
        } else if (i == coluna) {
            WriteCell(m_html, rotulo);
        } else {
            m_html += QStringLiteral("<td>&nbsp;</td>");
        }
    }
    m_html += QStringLiteral("</tr>");
}

void THtmlHandle::WriteGroupHeader(const THtmlTotal& group, bool outermost)
{
    if (group.HeaderFields.isEmpty())
        return;
    QString cabecalho;
    for (const QString& nome : group.HeaderFields)
        cabecalho += TextoCampo(m_dataSet->FieldByName(nome)).toHtmlEscaped() + QStringLiteral("&nbsp;");
    // Already markup: the texts of the data are escaped above.
    const QString texto = (outermost ? QStringLiteral("<br>") : QString()) + group.Caption.toHtmlEscaped()
                          + QStringLiteral(": &nbsp;") + cabecalho;
    // The header spans as many columns as the data set has fields, visible or not.
    m_html += QStringLiteral("<tr><td valign=top  style=\" FONT-WEIGHT:BOLD; \"  colspan=")
              + QString::number(m_dataSet->FieldCount()) + QStringLiteral(">") + texto
              + QStringLiteral("</td></tr>");
}

void THtmlHandle::WriteGroupBreaks(bool end)
{
    // Each level's key joins the texts of its break fields, each followed by ';', e.g. "10;SP;";
    // at the end every key is left empty.
    QStringList chaves;
    chaves.reserve(m_groups.size());
    for (int n = 0; n < m_groups.size(); ++n) {
        QString chave;
        if (!end)
            for (const TKxField* campo : m_camposNivel[n].quebra)
                chave += TextoCampo(campo) + QLatin1Char(';');
        chaves << chave;
    }
    // Footers close innermost first; each level compares only its own key, so an inner level whose
    // key is unchanged stays open when an outer one changes.
    for (int n = m_groups.size() - 1; n >= 0; --n) {
        THtmlTotal& nivel = m_groups[n];
        if (chaves[n] != nivel.LastKey || end) {
            // The sentinel skips the footer of a level that never opened; at the end every footer
            // is written, even with no records.
            if (nivel.LastKey != htmlhandle::kSentinela || end)
                WriteGroupFooter(nivel);
            // Sums are zeroed before the caller adds the current record, so that record counts
            // toward the group it opens.
            nivel.Sums.fill(TKxDecimal());
            nivel.Counts.fill(0);
        }
    }
    if (end)
        return;
    // Headers open outermost first, and the column titles follow each opening of the innermost
    // level.
    for (int n = 0; n < m_groups.size(); ++n) {
        THtmlTotal& nivel = m_groups[n];
        if (chaves[n] != nivel.LastKey) {
            nivel.LastKey = chaves[n];
            WriteGroupHeader(nivel, n == 0);
            if (n == m_groups.size() - 1)
                WriteTitles();
        }
    }
}

void THtmlHandle::BuildReport(TKxClientDataSet* dataSet, const QString& title)
{
    using namespace htmlhandle;
    m_dataSet = dataSet;
    // Controls stay disabled for the walk and are enabled again on the normal path and on an
    // exception, which is rethrown.
    dataSet->DisableControls();
    try {
        dataSet->First();
        m_visible.clear();
        for (int i = 0; i < dataSet->FieldCount(); ++i)
            if (dataSet->Fields(i)->Visible)
                m_visible << dataSet->Fields(i);
        // Every named field is looked up once; a missing one raises here.
        m_mascaraValor = ValueMask();
        m_camposTotal.clear();
        for (const QString& nome : TotalFields)
            m_camposTotal << dataSet->FieldByName(nome);
        // Only the last break field drives the column-total rows; the others are looked up just so
        // a missing name raises.
        m_campoQuebra = BreakFields.isEmpty() ? nullptr : dataSet->FieldByName(BreakFields.last());
        for (const QString& nome : BreakFields)
            dataSet->FieldByName(nome);
        m_columnTotals.fill(TKxDecimal(), TotalFields.size());
        m_camposNivel.clear();
        // Filled in the order of m_groups, so index n in the loops below finds the fields of level
        // n.
        for (THtmlTotal& nivel : m_groups) {
            TCamposNivel campos;
            for (const QString& nome : nivel.BreakFields)
                campos.quebra << dataSet->FieldByName(nome);
            for (const QString& nome : nivel.HeaderFields)
                dataSet->FieldByName(nome);
            for (const QString& nome : nivel.TotalFields)
                campos.total << dataSet->FieldByName(nome);
            m_camposNivel << campos;
            nivel.Sums.fill(TKxDecimal(), nivel.TotalFields.size());
            nivel.Counts.fill(0, nivel.TotalFields.size());
            nivel.LastKey = kSentinela;
        }

        const QString titulo = title.toHtmlEscaped();
        m_html = QStringLiteral("<Html>") + QStringLiteral("<head>")
                 + QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">")
                 + QStringLiteral("<title>") + titulo + QStringLiteral("</title>")
                 + QStringLiteral("<style type=\"text/css\">")
                 + QStringLiteral(".quebrapagina { page-break-after: always;}") + QStringLiteral("</style></head>")
                 + QStringLiteral("<body style=\" FONT-SIZE: ") + QString::number(FontSize)
                 + QStringLiteral("px; COLOR: #020006; FONT-FAMILY: verdana, 'Courier New', sans-serif\">")
                 + QStringLiteral("<font size=4 face=\"arial\">") + QStringLiteral("<div align=\"center\"><b>")
                 + titulo + QStringLiteral("</b></div></font>");
        if (Lines)
            for (const QString& linha : *Lines)
                m_html += QStringLiteral("<p>") + linha.toHtmlEscaped() + QStringLiteral("</p>");
        // The header lines fill a first row spanning 50 columns, above every data row.
        m_html += QStringLiteral("<center><table style=\" FONT-SIZE: ") + QString::number(FontSize)
                  + QStringLiteral("px; COLOR: #020006; FONT-FAMILY: verdana, 'Courier New', sans-serif\" border=")
                  + QString::number(Border) + QStringLiteral(">") + QStringLiteral("<tr><td colspan=50>")
                  + m_headerLines.join(QString()) + QStringLiteral("</td></tr>");

        // With no groups the titles are written once here, since WriteGroupBreaks never writes
        // them then.
        m_lastBreak = BreakValue();
        if (m_groups.isEmpty())
            WriteTitles();
        while (!dataSet->Eof()) {
            // Per record: totals row and group breaks for the values before this record, then this
            // record added to the fresh sums, then its own row, so a closing footer never includes
            // the record that closed it.
            WriteColumnTotals(BreakValue());
            WriteGroupBreaks(false);
            for (int n = 0; n < m_groups.size(); ++n) {
                THtmlTotal& nivel = m_groups[n];
                for (int t = 0; t < nivel.TotalFields.size(); ++t) {
                    nivel.Counts[t] += 1;
                    nivel.Sums[t] = nivel.Sums[t] + ValorSomado(m_camposNivel[n].total[t]);
                }
            }
            m_html += QStringLiteral("<tr>");
            BeginRow();
            for (const TKxField* campo : m_visible) {
                THtmlCell cell = CellFromField(campo);
                FormatCell(cell);
                WriteCell(m_html, cell);
            }
            m_html += QStringLiteral("</tr>");
            // Added after the row and after WriteColumnTotals, so this record counts in the new
            // run.
            for (int t = 0; t < m_camposTotal.size(); ++t)
                m_columnTotals[t] = m_columnTotals[t] + ValorSomado(m_camposTotal[t]);
            dataSet->Next();
        }
        // Closes every level with its footer.
        WriteGroupBreaks(true);
        m_html += QStringLiteral("</table></center>") + QStringLiteral("</body>") + QStringLiteral("</html>");
    } catch (...) {
        dataSet->EnableControls();
        throw;
    }
    dataSet->EnableControls();
}

void THtmlHandle::SaveToFile(const QString& fileName) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves an existing file as it was.
    QSaveFile arquivo(fileName);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw EKxError(QStringLiteral("Não foi possível gravar o arquivo ") + fileName + QStringLiteral("\r\n>> ")
                       + arquivo.errorString());
    // UTF-8 matches the charset declared in the page's meta tag.
    arquivo.write(m_html.toUtf8());
    // A failed open and a failed commit both raise EKxError with the file name and the system's
    // error text.
    if (!arquivo.commit())
        throw EKxError(QStringLiteral("Não foi possível gravar o arquivo ") + fileName + QStringLiteral("\r\n>> ")
                       + arquivo.errorString());
}
