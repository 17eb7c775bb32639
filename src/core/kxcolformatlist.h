#pragma once

#include "kxcolformat.h"

#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

class TKxFormatText;

// One record layout (one kind of line: header, detail, trailer...): a named
// list of columns in the order they were added. Names are kept trimmed and in
// upper case and looked up without regard to case.
class TKxColFormatList {
public:
    explicit TKxColFormatList(const QString& nome = QString(), TKxFormatText* engine = nullptr);
    ~TKxColFormatList();
    TKxColFormatList(const TKxColFormatList&) = delete;
    TKxColFormatList& operator=(const TKxColFormatList&) = delete;

    const QString& Nome() const { return m_nome; }
    TKxFormatText* Engine() const { return m_engine; }

    // Finds or appends the column, then sets its type letter and positions
    // (its decimals stay as they were).
    TKxColFormat* AddCol(const QString& nome, const QString& formato, int inicio, int fim);
    // Finds or appends the column without changing it.
    TKxColFormat* Col(const QString& nome);
    // The column of that name; for an unknown name a spare column, cleared, so
    // that a value written to it goes nowhere and it reads as empty.
    TKxColFormat* ColByName(const QString& nome);
    int IndexOfCol(const QString& nome) const;
    TKxColFormat* GetCol(int index) const;
    int Count() const { return int(m_cols.size()); }
    void Clear();

    // The fillable columns of a definition (names holding "#") get their default
    // again; called before each new record is filled.
    void ResetConstantes();

    // The record's line laid over `texto` (padded with blanks to the engine's line width).
    QString FormataLinha(const QString& texto);
    QString Linha() { return FormataLinha(QString()); }
    // Splits a line into the columns' values.
    void LeLinha(QStringView linha);

    // Lays the columns over `linha` in place (the engine's writing path).
    void SobrepoeLinha(QString& linha);

private:
    int LarguraLinha() const;

    std::vector<std::unique_ptr<TKxColFormat>> m_cols;
    QString m_nome;
    TKxFormatText* m_engine = nullptr;
    TKxColFormat m_reserva;
    QString m_texto;               // scratch for formatted column texts
    mutable size_t m_proxima = 0;  // where the next name lookup starts
};
