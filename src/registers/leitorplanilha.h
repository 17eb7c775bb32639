#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The one reader of every spreadsheet import: the rows of the first worksheet
// of an .xlsx file, or of a .csv file (";" or "," separated). Rows and columns
// are counted from 1, as the imports name them; a cell past the end of its row
// reads as empty. Files of the old binary .xls format are refused: they must be
// saved again as .xlsx.
//
// The file comes from outside: a workbook is a zip whose few bytes may claim
// gigabytes, so only the parts read are inflated, as they are parsed, and the
// program's own limits below refuse it plainly before it fills the memory.
class TLeitorPlanilha final {
public:
    // The last row and column with a value the imports read; rows beyond the
    // last one that hold nothing (a row height set at the end of the sheet)
    // are ignored.
    static constexpr int MaximoLinhas = 100000;
    static constexpr int MaximoColunas = 256;  // up to column IV
    // The cells kept, each row counted up to its last cell.
    static constexpr qint64 MaximoCelulas = 2000000;
    // The parts read from a workbook, inflated, all together.
    static constexpr qint64 MaximoDescompactado = 64 * 1024 * 1024;

    // Reads the whole file; refused ("-" message) when it cannot be read.
    // Empty rows are left out unless kept: a sheet whose cells have fixed
    // places keeps them, so every row is read under its own number.
    explicit TLeitorPlanilha(const QString& arquivo, bool comLinhasVazias = false);

    // Every row, dense: with the empty rows kept, the rows the file leaves out
    // are made here, once, on the first call.
    const QVector<QStringList>& Linhas() const;
    int QuantidadeLinhas() const;

    // The cell's text, trimmed.
    QString Texto(int linha, int coluna) const;
    // A number written in the program's format ("1.234,56"), or as the
    // spreadsheet stores it ("1234.56", "1E-3"). An empty cell is zero; any
    // other text is refused naming the row and column.
    TKxDecimal Numero(int linha, int coluna) const;
    // A date cell: the spreadsheet's serial day number (days since 30/12/1899)
    // or a text "dd/mm/yyyy". An empty cell gives an invalid date; any other
    // text is refused naming the row and column.
    QDate Data(int linha, int coluna) const;

private:
    // The row kept under the caller's row number; nullptr for an empty one.
    const QStringList* Linha(int linha) const;
    bool Numerica(int linha, int coluna) const;
    [[noreturn]] void Recusa(int linha, int coluna, const QString& oQue) const;

    bool m_comLinhasVazias;
    // Only the rows the file holds, in order, each with its number in the
    // sheet (from 1): a row far down costs no padding.
    QVector<QStringList> m_linhas;
    QVector<int> m_numeros;
    // Cells (sheet row << 16 | column, both 0-based) that the .xlsx stores as numbers.
    QSet<qint64> m_numericas;
    mutable std::optional<QVector<QStringList>> m_densas;
};
