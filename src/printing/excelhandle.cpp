/*
 * Keeps a spreadsheet in memory and writes it as an xlsx file with libxlsxwriter. TExcelCell,
 * TExcelFont and TExcelBorderItem are views on a single cursor, m_cell.Range, which Cells or Range
 * set first. Each setter then changes every cell in that range through AlteraEstilo or
 * DefineValor. Cells live in a grid of rows that grows on demand and is indexed from 1. Each cell
 * holds a value and the index of a style interned in m_estilos, where index 0 is the default.
 * SaveAs turns each distinct style into one file format and writes the cells to a temporary file
 * before renaming it, and Show picks the file name and opens it.
 */
#include "excelhandle.h"

#include "kxexception.h"

#include <QDate>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QUrl>

#include <xlsxwriter.h>

#include <utility>

namespace excelhandle {

// Closes the workbook on every path; a workbook closed twice is not.
class TPasta final {
public:
    explicit TPasta(const QByteArray& arquivo) : m_pasta(workbook_new(arquivo.constData())) {}
    ~TPasta()
    {
        if (m_pasta)
            workbook_close(m_pasta);
    }
    TPasta(const TPasta&) = delete;
    TPasta& operator=(const TPasta&) = delete;
    lxw_workbook* Get() const { return m_pasta; }
    lxw_error Fecha() { return workbook_close(std::exchange(m_pasta, nullptr)); }

private:
    lxw_workbook* m_pasta;
};

// The spreadsheet's colour number (red in the low byte) as the file's RGB.
lxw_color_t Rgb(int cor)
{
    // The low byte is red and goes to the top of the RGB value, e.g. 255 becomes 0xFF0000 and
    // 0xFF0000 becomes 0x0000FF.
    const int r = cor & 0xFF, g = (cor >> 8) & 0xFF, b = (cor >> 16) & 0xFF;
    return lxw_color_t((r << 16) | (g << 8) | b);
}

// Maps weights 0 to 3 onto the library's border styles; any other weight means no border.
uint8_t Borda(int peso)
{
    switch (peso) {
    case 0:
        return LXW_BORDER_HAIR;
    case 1:
        return LXW_BORDER_MEDIUM;
    case 2:
        return LXW_BORDER_THICK;
    case 3:
        return LXW_BORDER_THIN;
    default:
        return LXW_BORDER_NONE;
    }
}

// Day zero of the spreadsheet's serial dates, so 1900-01-01 is serial 2 and noon adds 0.5.
const QDate kDataBase(1899, 12, 30);

}  // namespace excelhandle

bool TExcelEstilo::operator==(const TExcelEstilo& o) const
{
    return Bold == o.Bold && FontColor == o.FontColor && FontName == o.FontName && FontSize == o.FontSize
           && HAlign == o.HAlign && NumberFormat == o.NumberFormat
           && std::equal(BorderWeight, BorderWeight + 4, o.BorderWeight)
           && std::equal(BorderColor, BorderColor + 4, o.BorderColor);
}

// Hashes the same members that operator== compares, so that equal styles share one entry in
// m_indices.
size_t qHash(const TExcelEstilo& e, size_t seed)
{
    size_t h = qHashMulti(seed, e.Bold, e.FontColor, e.FontName, e.FontSize, e.HAlign, e.NumberFormat);
    for (int i = 0; i < 4; ++i)
        h = qHashMulti(h, e.BorderWeight[i], e.BorderColor[i]);
    return h;
}

void TExcelBorderItem::SetWeight(int weight)
{
    // Weights outside 0 to 3 are ignored and leave the cell's current weight unchanged.
    if (weight < 0 || weight > 3)
        return;
    // The side is copied before the call because GetTop and GetBottom reuse the same item and
    // change Borda.
    const int borda = Borda;
    m_handle->AlteraEstilo([&](TExcelEstilo& e) { e.BorderWeight[borda] = weight; });
}

void TExcelBorderItem::SetColor(int color)
{
    const int borda = Borda;
    m_handle->AlteraEstilo([&](TExcelEstilo& e) {
        e.BorderColor[borda] = color;
        // Colouring a side that has no border, shown by a negative weight, also gives it weight 3,
        // which SaveAs writes as a thin border.
        if (e.BorderWeight[borda] < 0)
            e.BorderWeight[borda] = 3;
    });
}

TExcelBorderItem& TExcelBorder::GetBottom()
{
    // Border sides are indexed left 0, right 1, top 2 and bottom 3, the order SaveAs writes them
    // in.
    Item.Borda = 3;
    return Item;
}

TExcelBorderItem& TExcelBorder::GetTop()
{
    Item.Borda = 2;
    return Item;
}

void TExcelFont::SetBold(bool bold)
{
    m_handle->AlteraEstilo([&](TExcelEstilo& e) { e.Bold = bold; });
}

void TExcelFont::SetColor(int color)
{
    m_handle->AlteraEstilo([&](TExcelEstilo& e) { e.FontColor = color; });
}

void TExcelFont::SetName(const QString& name)
{
    m_handle->AlteraEstilo([&](TExcelEstilo& e) { e.FontName = name; });
}

void TExcelFont::SetSize(double size)
{
    m_handle->AlteraEstilo([&](TExcelEstilo& e) { e.FontSize = size; });
}

void TExcelCell::SetColumnWidth(double width)
{
    m_handle->DefineLargura(width);
}

void TExcelCell::SetAlignment(int code)
{
    // The code is stored as code + 3. SaveAs applies it only when above 1 and passes HAlign - 1,
    // so code 1 becomes 3 in the file.
    m_handle->AlteraEstilo([&](TExcelEstilo& e) { e.HAlign = code + 3; });
}

void TExcelCell::SetNumberFormat(const QString& text)
{
    // The format is converted once, outside the lambda, rather than once for each cell in the
    // range.
    const QString formato = TExcelHandle::FormatoArquivo(text);
    m_handle->AlteraEstilo([&](TExcelEstilo& e) { e.NumberFormat = formato; });
}

void TExcelCell::SetValue(const QVariant& value)
{
    TExcelHandle::TValor v;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QDateTime momento = value.toDateTime();
        if (momento.isValid()) {
            v.TipoValor = TExcelHandle::TValor::Data;
            // Whole days since the base date plus the fraction of the day, e.g. 2024-01-01 12:00
            // gives 45292.5.
            v.Numero = double(excelhandle::kDataBase.daysTo(momento.date()))
                       + momento.time().msecsSinceStartOfDay() / 86400000.0;
        }
        break;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        v.TipoValor = TExcelHandle::TValor::Num;
        v.Numero = value.toDouble();
        break;
    default:
        v.Texto = value.toString();
        if (!v.Texto.isEmpty())
            v.TipoValor = TExcelHandle::TValor::Txt;
        break;
    }
    m_handle->DefineValor(v);
}

std::function<bool(const QString&)> TExcelHandle::AbreArquivo = [](const QString& fileName) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
};

TExcelHandle::TExcelHandle() : m_cell(this)
{
    NovaPlanilha();
}

TExcelHandle::~TExcelHandle() = default;

void TExcelHandle::NovaPlanilha()
{
    // Also resets the style table to the default style alone at index 0, which every new cell
    // refers to.
    m_linhas.clear();
    m_estilos = {TExcelEstilo()};
    m_indices.clear();
    m_indices.insert(m_estilos.first(), 0);
    m_larguras.clear();
    m_cell.Range = TExcelArea();
}

TExcelCell& TExcelHandle::Cells(int row, int column)
{
    // Only the lower bound is checked; the grid grows later to fit any larger row or column.
    if (row < 1 || column < 1)
        throw EKxError(QStringLiteral("-Célula inválida: linha %1, coluna %2.").arg(row).arg(column));
    m_cell.Range = {row, column, row, column};
    return m_cell;
}

bool TExcelHandle::ParseCelula(const QString& nome, int* linha, int* coluna)
{
    // Accepts one to three letters and up to seven digits, with optional "$", e.g. "$AB$12".
    static const QRegularExpression celula(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7})$"));
    const QRegularExpressionMatch m = celula.match(nome.trimmed());
    if (!m.hasMatch())
        return false;
    int c = 0;
    for (const QChar letra : m.captured(1).toUpper())
        c = c * 26 + (letra.unicode() - 'A' + 1);
    const int l = m.captured(2).toInt();
    if (l < 1 || c > 16384)
        return false;
    *linha = l;
    *coluna = c;
    return true;
}

TExcelCell& TExcelHandle::Range(const QString& from, const QString& to)
{
    // Accepts "A1:C3" in from, or "A1" with "C3" in to. More than two names in total are refused.
    QStringList nomes = from.split(QLatin1Char(':'));
    if (!to.trimmed().isEmpty())
        nomes << to;
    TExcelArea area;
    bool primeiro = true;
    for (const QString& nome : nomes) {
        int l = 0, c = 0;
        if (nomes.size() > 2 || !ParseCelula(nome, &l, &c))
            throw EKxError(QStringLiteral("-Intervalo inválido: ") + from
                           + (to.trimmed().isEmpty() ? QString() : QStringLiteral(", ") + to) + QStringLiteral("."));
        if (primeiro) {
            area = {l, c, l, c};
            primeiro = false;
        } else {
            // Corners are put in order, so "C3" with "A1" gives rows 1 to 3 and columns 1 to 3.
            area = {qMin(area.Linha1, l), qMin(area.Coluna1, c), qMax(area.Linha1, l), qMax(area.Coluna1, c)};
        }
    }
    m_cell.Range = area;
    return m_cell;
}

TExcelHandle::TCelula& TExcelHandle::Referencia(int row, int column)
{
    // Rows and columns are 1-based and grow on demand. Cells created this way take style 0 and an
    // empty value.
    if (m_linhas.size() < row)
        m_linhas.resize(row);
    QVector<TCelula>& linha = m_linhas[row - 1];
    if (linha.size() < column)
        linha.resize(column);
    return linha[column - 1];
}

// Read-only lookup: returns null for any cell outside the grid instead of growing it.
const TExcelHandle::TCelula* TExcelHandle::Celula(int row, int column) const
{
    if (row < 1 || column < 1 || row > m_linhas.size() || column > m_linhas[row - 1].size())
        return nullptr;
    return &m_linhas[row - 1][column - 1];
}

int TExcelHandle::Interna(const TExcelEstilo& estilo)
{
    // Identical styles share one index, so the number of file formats depends on the distinct
    // looks and not on the number of cells.
    const auto it = m_indices.constFind(estilo);
    if (it != m_indices.constEnd())
        return it.value();
    m_estilos << estilo;
    m_indices.insert(estilo, m_estilos.size() - 1);
    return m_estilos.size() - 1;
}

void TExcelHandle::AlteraEstilo(const std::function<void(TExcelEstilo&)>& altera)
{
    const TExcelArea& a = m_cell.Range;
    for (int l = a.Linha1; l <= a.Linha2; ++l)
        for (int c = a.Coluna1; c <= a.Coluna2; ++c) {
            TCelula& celula = Referencia(l, c);
            // Each cell's style is copied, changed and then re-interned, so cells that shared a
            // style before are not affected by one another.
            TExcelEstilo estilo = m_estilos[celula.Estilo];
            altera(estilo);
            celula.Estilo = Interna(estilo);
        }
}

void TExcelHandle::DefineValor(const TValor& valor)
{
    const TExcelArea& a = m_cell.Range;
    for (int l = a.Linha1; l <= a.Linha2; ++l)
        for (int c = a.Coluna1; c <= a.Coluna2; ++c)
            Referencia(l, c).Valor = valor;
}

void TExcelHandle::DefineLargura(double largura)
{
    // Widths are stored per column number, so a later call on the same column replaces the earlier
    // width.
    for (int c = m_cell.Range.Coluna1; c <= m_cell.Range.Coluna2; ++c)
        m_larguras[c] = largura;
}

QString TExcelHandle::FormatoArquivo(const QString& formato)
{
    // Swaps "." and "," to turn the program's number format into the file's, e.g. "#.##0,00"
    // becomes "#,##0.00".
    QString arquivo = formato;
    for (QChar& c : arquivo) {
        if (c == QLatin1Char('.'))
            c = QLatin1Char(',');
        else if (c == QLatin1Char(','))
            c = QLatin1Char('.');
    }
    return arquivo;
}

void TExcelHandle::SaveAs(const QString& fileName)
{
    using namespace excelhandle;
    // The sheet is written under a ".tmp" name and only renamed at the end, so a failed save
    // leaves the earlier file in place.
    const QString temporario = fileName + QStringLiteral(".tmp");
    QFile::remove(temporario);
    const auto recusa = [&] {
        QFile::remove(temporario);
        return EKxError(QStringLiteral("-Não foi possível gravar a planilha ") + fileName);
    };
    {
        // The inner block ensures the workbook is closed before the rename, including when a write
        // fails and the exception leaves the block.
        TPasta pasta(QFile::encodeName(temporario));
        if (!pasta.Get())
            throw recusa();
        QByteArray caption = m_caption.toUtf8();
        if (!m_caption.isEmpty()) {
            lxw_doc_properties propriedades{};
            propriedades.title = caption.data();
            workbook_set_properties(pasta.Get(), &propriedades);
        }
        lxw_worksheet* folha = workbook_add_worksheet(pasta.Get(), nullptr);
        for (auto it = m_larguras.constBegin(); it != m_larguras.constEnd(); ++it)
            worksheet_set_column(folha, lxw_col_t(it.key() - 1), lxw_col_t(it.key() - 1), it.value(), nullptr);

        // One file format per look in use; the default look needs none.
        QVector<lxw_format*> formatos(m_estilos.size(), nullptr);
        // Index 0 is the default style and keeps a null format, so cells using it are written
        // without a format.
        for (int i = 1; i < m_estilos.size(); ++i) {
            const TExcelEstilo& e = m_estilos[i];
            lxw_format* f = workbook_add_format(pasta.Get());
            if (e.Bold)
                format_set_bold(f);
            if (e.FontColor >= 0)
                format_set_font_color(f, Rgb(e.FontColor));
            if (!e.FontName.isEmpty())
                format_set_font_name(f, e.FontName.toUtf8().constData());
            if (e.FontSize > 0)
                format_set_font_size(f, e.FontSize);
            if (e.HAlign > 1)
                format_set_align(f, uint8_t(qBound(0, e.HAlign - 1, 6)));
            if (!e.NumberFormat.isEmpty())
                format_set_num_format(f, e.NumberFormat.toUtf8().constData());
            const int bordas[4] = {0, 1, 2, 3};
            for (int b : bordas) {
                if (e.BorderWeight[b] < 0)
                    continue;
                const uint8_t estilo = Borda(e.BorderWeight[b]);
                const lxw_color_t cor = Rgb(qMax(0, e.BorderColor[b]));
                switch (b) {
                case 0:
                    format_set_left(f, estilo);
                    format_set_left_color(f, cor);
                    break;
                case 1:
                    format_set_right(f, estilo);
                    format_set_right_color(f, cor);
                    break;
                case 2:
                    format_set_top(f, estilo);
                    format_set_top_color(f, cor);
                    break;
                default:
                    format_set_bottom(f, estilo);
                    format_set_bottom_color(f, cor);
                    break;
                }
            }
            formatos[i] = f;
        }
        // A date without a number format of its own shows the program's date.
        QHash<int, lxw_format*> datas;
        const auto formatoData = [&](int estilo) {
            if (!m_estilos[estilo].NumberFormat.isEmpty())
                return formatos[estilo];
            auto it = datas.find(estilo);
            if (it != datas.end())
                return it.value();
            lxw_format* f = workbook_add_format(pasta.Get());
            const TExcelEstilo& e = m_estilos[estilo];
            if (e.Bold)
                format_set_bold(f);
            if (e.FontColor >= 0)
                format_set_font_color(f, Rgb(e.FontColor));
            if (!e.FontName.isEmpty())
                format_set_font_name(f, e.FontName.toUtf8().constData());
            if (e.FontSize > 0)
                format_set_font_size(f, e.FontSize);
            format_set_num_format(f, "dd/mm/yyyy");
            datas.insert(estilo, f);
            return f;
        };

        // Grid positions are written 0-based, so cell (1, 1) becomes the library's row 0, column
        // 0.
        for (int l = 0; l < m_linhas.size(); ++l) {
            const QVector<TCelula>& linha = m_linhas[l];
            for (int c = 0; c < linha.size(); ++c) {
                const TCelula& celula = linha[c];
                lxw_format* f = formatos[celula.Estilo];
                lxw_error erro = LXW_NO_ERROR;
                switch (celula.Valor.TipoValor) {
                case TValor::Vazio:
                    // An empty cell is written only when it has a format of its own; empty cells
                    // with the default style are skipped.
                    if (f)
                        erro = worksheet_write_blank(folha, lxw_row_t(l), lxw_col_t(c), f);
                    break;
                case TValor::Num:
                    erro = worksheet_write_number(folha, lxw_row_t(l), lxw_col_t(c), celula.Valor.Numero, f);
                    break;
                case TValor::Data:
                    erro = worksheet_write_number(folha, lxw_row_t(l), lxw_col_t(c), celula.Valor.Numero,
                                                  formatoData(celula.Estilo));
                    break;
                case TValor::Txt:
                    erro = worksheet_write_string(folha, lxw_row_t(l), lxw_col_t(c),
                                                  celula.Valor.Texto.toUtf8().constData(), f);
                    break;
                }
                if (erro != LXW_NO_ERROR)
                    throw recusa();
            }
        }
        // Closing writes the file, so a failure to close refuses the save just as a failed write
        // does.
        if (pasta.Fecha() != LXW_NO_ERROR)
            throw recusa();
    }
    // The old file is removed first so that the rename can take its name.
    QFile::remove(fileName);
    if (!QFile::rename(temporario, fileName))
        throw recusa();
}

void TExcelHandle::Show()
{
    QString arquivo = m_arquivo;
    if (arquivo.isEmpty()) {
        // A name of its own, so that an open earlier sheet is never overwritten.
        QTemporaryFile reserva(QDir(QDir::tempPath()).filePath(QStringLiteral("Planilha-XXXXXX.xlsx")));
        // The empty reserved file is kept as the name's placeholder and is overwritten by SaveAs.
        reserva.setAutoRemove(false);
        if (!reserva.open())
            throw EKxError(QStringLiteral("-Não foi possível criar a planilha na pasta temporária."));
        arquivo = reserva.fileName();
        reserva.close();
        m_arquivo = arquivo;
    }
    SaveAs(arquivo);
    // AbreArquivo can be replaced or cleared. When it is empty, the file is saved but not opened.
    if (AbreArquivo)
        AbreArquivo(arquivo);
}

void TExcelHandle::Close(const QString& fileName)
{
    // The name is ignored; closing only clears the sheet for a new one.
    Q_UNUSED(fileName);
    NovaPlanilha();
}
