#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

// The one reader of every spreadsheet import: the rows of the first worksheet
// of an .xlsx file, or of a .csv file (";" or "," separated). Rows and columns
// are counted from 1, as the imports name them; a cell past the end of its row
// reads as empty. Files of the old binary .xls format are refused: they must be
// saved again as .xlsx.
class TLeitorPlanilha final {
public:
    // Reads the whole file; refused ("-" message) when it cannot be read.
    // Empty rows are left out unless kept: a sheet whose cells have fixed
    // places keeps them, so every row is read under its own number.
    explicit TLeitorPlanilha(const QString& arquivo, bool comLinhasVazias = false);

    const QVector<QStringList>& Linhas() const { return m_linhas; }
    int QuantidadeLinhas() const { return int(m_linhas.size()); }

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
    bool Numerica(int linha, int coluna) const;
    [[noreturn]] void Recusa(int linha, int coluna, const QString& oQue) const;

    QVector<QStringList> m_linhas;
    // Cells (row << 16 | column, 0-based) that the .xlsx stores as numbers.
    QSet<qint64> m_numericas;
};
