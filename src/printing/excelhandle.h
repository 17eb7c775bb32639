#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

class TExcelHandle;

// The look of a cell as the workbook keeps it. Colours are the spreadsheet's
// colour numbers (red + green * 256 + blue * 65536: 255 is red); -1 is unset.
struct TExcelEstilo {
    bool Bold = false;
    int FontColor = -1;
    QString FontName;
    double FontSize = 0;
    int HAlign = 0;                       // 0 general, else the alignment code + 3
    QString NumberFormat;                 // as the file keeps it ("#,##0.00")
    int BorderWeight[4] = {-1, -1, -1, -1};  // left, right, top, bottom; -1 none
    int BorderColor[4] = {-1, -1, -1, -1};
    bool operator==(const TExcelEstilo& o) const;
};
size_t qHash(const TExcelEstilo& estilo, size_t seed = 0);

// A range of cells of the sheet, by its first and last row and column
// (1-based, as the spreadsheet counts them).
struct TExcelArea {
    int Linha1 = 1, Coluna1 = 1, Linha2 = 1, Coluna2 = 1;
};

// One border of the addressed range: its weight and colour.
class TExcelBorderItem {
public:
    explicit TExcelBorderItem(TExcelHandle* handle) : m_handle(handle) {}
    // 0 hairline, 1 medium, 2 thick, 3 thin; any other value changes nothing.
    void SetWeight(int weight);
    void SetColor(int color);
    int Borda = 0;  // 0 left, 1 right, 2 top, 3 bottom of each cell

private:
    TExcelHandle* m_handle;
};

// The borders of the addressed range; the top and bottom edges are offered.
class TExcelBorder {
public:
    explicit TExcelBorder(TExcelHandle* handle) : Item(handle) {}
    TExcelBorderItem& GetBottom();
    TExcelBorderItem& GetTop();
    TExcelBorderItem Item;
};

// The font of the addressed range.
class TExcelFont {
public:
    explicit TExcelFont(TExcelHandle* handle) : m_handle(handle) {}
    void SetBold(bool bold);
    void SetColor(int color);
    void SetName(const QString& name);
    void SetSize(double size);

private:
    TExcelHandle* m_handle;
};

// The current cell or range of the sheet, with its font and borders.
class TExcelCell {
public:
    explicit TExcelCell(TExcelHandle* handle) : m_handle(handle), m_font(handle), m_border(handle) {}
    TExcelFont& GetFont() { return m_font; }
    TExcelBorder& GetBorder() { return m_border; }
    void SetColumnWidth(double width);
    // 0 centres, 1 aligns right, -1 aligns left.
    void SetAlignment(int code);
    // A number format written the Brazilian way ("#.##0,00").
    void SetNumberFormat(const QString& text);
    // A number, a date, a text; an empty text or a null clears the value.
    void SetValue(const QVariant& value);
    TExcelArea Range;

private:
    TExcelHandle* m_handle;
    TExcelFont m_font;
    TExcelBorder m_border;
};

// A workbook of one sheet built in memory and written as an .xlsx file
// through libxlsxwriter: cells, ranges, values, fonts, borders, widths,
// alignment and number formats, set in any order before the file is written.
class TExcelHandle {
public:
    TExcelHandle();
    virtual ~TExcelHandle();
    TExcelHandle(const TExcelHandle&) = delete;
    TExcelHandle& operator=(const TExcelHandle&) = delete;

    // Starts an empty workbook.
    void NovaPlanilha();
    // Addresses one cell (1-based).
    TExcelCell& Cells(int row, int column);
    // Addresses a range by its names ("B2", "B2:D5"); the second name may be blank.
    TExcelCell& Range(const QString& from, const QString& to = QString());
    TExcelCell& Cell() { return m_cell; }

    void SetCaption(const QString& text) { m_caption = text; }
    const QString& Caption() const { return m_caption; }
    // The file "show" writes; a unique name in the temporary folder when blank.
    void SetArquivo(const QString& fileName) { m_arquivo = fileName; }
    const QString& Arquivo() const { return m_arquivo; }

    // Writes the workbook and hands it to the desktop's handler.
    void Show();
    // Writes the workbook under a temporary name and renames it over the file.
    void SaveAs(const QString& fileName);
    void Close(const QString& fileName = QString());
    void PrintPreview() { Show(); }

    // The format as the file keeps it: "#.##0,00" becomes "#,##0.00".
    static QString FormatoArquivo(const QString& formato);
    // "B12" as (12, 2); false for a name that is no cell.
    static bool ParseCelula(const QString& nome, int* linha, int* coluna);

    // Opens a written file; the desktop's handler unless replaced (tests).
    static std::function<bool(const QString& fileName)> AbreArquivo;

    // The sheet as kept, for the classes of the wrapper.
    struct TValor {
        enum Tipo : unsigned char { Vazio, Num, Txt, Data } TipoValor = Vazio;
        double Numero = 0;
        QString Texto;
    };
    struct TCelula {
        TValor Valor;
        int Estilo = 0;
    };
    void AlteraEstilo(const std::function<void(TExcelEstilo&)>& altera);
    void DefineValor(const TValor& valor);
    void DefineLargura(double largura);
    const TCelula* Celula(int row, int column) const;
    const TExcelEstilo& Estilo(int indice) const { return m_estilos[indice]; }

private:
    TCelula& Referencia(int row, int column);
    int Interna(const TExcelEstilo& estilo);

    TExcelCell m_cell;
    QString m_caption;
    QString m_arquivo;
    QVector<QVector<TCelula>> m_linhas;  // by row, then column (0-based)
    QVector<TExcelEstilo> m_estilos;     // index 0: the default look
    QHash<TExcelEstilo, int> m_indices;
    QHash<int, double> m_larguras;
};
