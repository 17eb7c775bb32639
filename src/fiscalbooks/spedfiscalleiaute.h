#pragma once

#include <QDate>
#include <QString>
#include <QVector>

// The layouts of the EFD ICMS/IPI by period: the version code that record
// 0000 declares and, for every record this program writes, the number of its
// fields in the layout of the period. The file's records grow only by fields
// added at their end, so a writer fills the newest layout and the line keeps
// the first fields that the period's layout has.
class TSpedFiscalLeiaute final {
public:
    // A change of the layout: from `Ano` on, record `Registro` has field
    // number `Campo` (REG is field 1) named `Nome`; `Campo` 0 with `Nome`
    // "(registro)" marks a record the layout of that year asks for in every file.
    struct TAlteracao {
        const char* Registro;
        int Campo;
        const char* Nome;
        int Ano;
    };

    // First and last years this program writes.
    static constexpr int PrimeiroAno = 2014;
    static constexpr int UltimoAno = 2026;

    // COD_VER of a period by the year of its first day; empty for a year
    // whose layout is not known here.
    static QString CodigoVersao(const QDate& dataInicial);
    // Fields of a record (REG included) in the layout of the year; 0 for a
    // record this program does not write in that year.
    static int Campos(const QString& registro, int ano);
    // Whether the file of the year carries the record (block B, register
    // 1010, the IPI seal's C177).
    static bool Escreve(const QString& registro, int ano);
    static const QVector<TAlteracao>& Alteracoes();
};
