#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class TKxDataSet;
class TKxField;
class TProcLibCtbe;
struct TSqlComando;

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

// The base of the movement exporters: the statement's data set, the line
// list, the shared run and the cost-centre block of a note.
class TExportacaoSCIHandle {
public:
    TExportacaoSCIHandle();
    virtual ~TExportacaoSCIHandle();
    TExportacaoSCIHandle(const TExportacaoSCIHandle&) = delete;
    TExportacaoSCIHandle& operator=(const TExportacaoSCIHandle&) = delete;

    const QStringList& Linhas() const { return m_linhas; }
    // Whether the last run wrote its file.
    bool Gravou() const { return m_gravou; }

protected:
    // Opens the statement, orders it and writes one line per row; no rows:
    // the message and no file (an existing one stays as it was).
    void Executa(const QString& caminho, const TSqlComando& comando, const QString& ordem);
    // Runs over an opened data set (from step 4 of the shared run).
    void Escreve(const QString& caminho, bool espera = true);
    virtual QString MontaLinha() = 0;

    TKxField* Campo(const char* nome);
    QString Texto(const char* nome);
    TKxDecimal Numero(const char* nome);
    qint64 Inteiro(const char* nome);
    QDate Data(const char* nome);
    // The note's nine cost-centre pairs.
    QString CentrosCusto(qint64 nota);

    std::unique_ptr<TKxDataSet> m_dados;
    QStringList m_linhas;
    bool m_gravou = false;

private:
    QHash<const char*, TKxField*> m_campos;
    std::unique_ptr<TProcLibCtbe> m_libCtbe;
    QHash<qint64, QString> m_centros;
};
