#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TKxField;

// The field forms of the accounting package's comma files (SCI): every field
// is followed by a comma, and the line's last comma becomes a blank.
class TLinhaSCI final {
public:
    // Quoted as it stands: quotes and commas inside are neither escaped nor removed.
    void Texto(const QString& valor, int vezes = 1);
    // Two decimals, a point, a leading minus, rounded as a person rounds.
    void Numero(const TKxDecimal& valor);
    void Inteiro(qint64 valor);
    // "yyyymmdd" quoted; an empty date is day 0 of the date-time scale.
    void Data(const QDate& valor);
    // A value written as it stands, unquoted (0, 1, 0.00, ...).
    void Fixo(const QString& valor, int vezes = 1);
    // Fields already written with their commas (the cost-centre block).
    void Bloco(const QString& campos);
    // The line: its trailing comma replaced by one blank.
    QString Fecha() const;

private:
    QString m_linha;
};

namespace exportacaosci {

// "0.00": two decimals with a point, half away from zero.
QString NumeroTexto(const TKxDecimal& valor);
// The column as the data set gives its text: Null is empty, a number its
// shortest decimal text with a comma ("12,5"), a date "dd/mm/yyyy".
QString TextoDaColuna(const TKxField* campo);
TKxDecimal NumeroDaColuna(const TKxField* campo);
// The column's integer; a text that is not one raises naming it.
qint64 InteiroDaColuna(const TKxField* campo);
qint64 InteiroDoTexto(const QString& texto);
QDate DataDaColuna(const TKxField* campo);
QString DataTexto(const QDate& data);
// The lines in Windows-1252, each ended by CR LF, written whole under a
// temporary name and renamed; a character the code page lacks is refused
// by name and nothing is written.
void GravaArquivo(const QString& caminho, const QStringList& linhas);

extern const char* const kNenhumaNota;

}  // namespace exportacaosci
