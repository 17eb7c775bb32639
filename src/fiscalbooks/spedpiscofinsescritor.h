#pragma once

#include "kxvalues.h"

#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

// One record of the EFD-Contribuições file: its type, its fields in the
// guide's order (already formatted) and the records that hang under it.
class TRegistroEfd final {
public:
    explicit TRegistroEfd(const QString& registro) : Registro(registro) {}

    QString Registro;
    QStringList Campos;
    std::vector<std::unique_ptr<TRegistroEfd>> Filhos;

    // A child record, written right after this one (and after earlier children).
    TRegistroEfd& Filho(const QString& registro);

    // Field setters, each appending the next field.
    TRegistroEfd& Txt(const QString& texto);        // trimmed
    TRegistroEfd& Num(const TKxDecimal& valor, int casas);
    TRegistroEfd& Vl(const TKxDecimal& valor) { return Num(valor, 2); }
    TRegistroEfd& Int(qint64 valor);
    TRegistroEfd& Data(const QDate& data);          // ddmmyyyy, empty when invalid
};

// One layout version of the EFD-Contribuições: its code (COD_VER of 0000),
// the version of the program it belongs to, the act that published it and
// the first period it serves (it serves up to the day before the next one).
struct TLeiauteEfd {
    const char* Codigo;
    const char* Versao;
    const char* Ato;
    QDate Inicio;
};

// A field the layout added to a record the writer emits after "003": the
// record, the field's name, its position (REG is 1) and the layout from
// which it is written.
struct TCampoLeiauteEfd {
    const char* Registro;
    const char* Campo;
    int Posicao;
    const char* Leiaute;
};

// The writer of the EFD-Contribuições file. The program fills the record
// objects of a block and then asks for the block; the writer emits the
// blocks in the standard's order (0, A, C, D, F, I from 2014, M, P, 1, 9),
// each with its opening indicator and closing count, and block 9 with the
// count of every record type. The layout version follows the period (table
// 3.1.1 of the Guia Prático), and each line is checked against that
// version's field count. The text is kept in memory and written once,
// Windows-1252 with CR LF, under a temporary name that is renamed over the
// destination when complete.
class TSpedPisCofinsEscritor final {
public:
    TSpedPisCofinsEscritor();
    ~TSpedPisCofinsEscritor();
    TSpedPisCofinsEscritor(const TSpedPisCofinsEscritor&) = delete;
    TSpedPisCofinsEscritor& operator=(const TSpedPisCofinsEscritor&) = delete;

    QDate DataInicial;
    QDate DataFinal;
    QString Arquivo;  // folder and name
    // The day the run takes as today (the last period it accepts is this
    // day's month); the machine's date when not set.
    QDate Hoje;

    // The layout versions from "003" on, oldest first.
    static const std::vector<TLeiauteEfd>& Leiautes();
    // The fields added after "003" to the records this writer emits.
    static const std::vector<TCampoLeiauteEfd>& CamposNovos();
    // The layout of the period that starts on the day; nullptr before "003".
    static const TLeiauteEfd* LeiauteDoPeriodo(const QDate& inicio);
    // The first day the writer accepts (that of layout "003").
    static QDate InicioLeiaute();

    // The code of the layout of the started run ("003", "004", ...).
    QString Versao() const { return m_leiaute ? QString::fromLatin1(m_leiaute->Codigo) : QString(); }
    // Whether the started run's layout has this field of this record.
    bool TemCampo(const QString& registro, const QString& campo) const;

    // Refuses a missing start or end date, an empty folder or file name, a
    // period before July 2012 or ending after the current month, and one
    // that spans two layouts (EKxError); nothing is written then.
    void IniciaGeracao();

    // 0000, the file's first record.
    TRegistroEfd& Registro0000();
    // A record at the top of a block, under its opening record.
    TRegistroEfd& Adiciona(QChar bloco, const QString& registro);
    // Opening indicator of a block: with data ("0", the default) or without ("1").
    void SemDados(QChar bloco, bool semDados);
    bool TemRegistros(QChar bloco) const;

    // Emits the block (and, first, any earlier block not yet emitted).
    void EscreveBloco(QChar bloco);
    // Emits what is left up to block 1, then block 9, and writes the file.
    void Conclui();

    // The bytes written, once the file is complete.
    QByteArray Conteudo() const { return m_saida; }
    int Linhas() const { return m_total; }
    // Fields of each record type that the writer knows, REG included: those
    // of layout "003", and of a later layout with the fields it added.
    static const QHash<QString, int>& CamposDoLeiaute();
    static QHash<QString, int> CamposDoLeiaute(const QString& versao);

private:
    void Emite(const TRegistroEfd& r);
    void Linha(const QString& registro, const QStringList& campos);
    QString OrdemBlocos() const;

    const TLeiauteEfd* m_leiaute = nullptr;
    QHash<QString, int> m_campos;
    std::unique_ptr<TRegistroEfd> m_0000;
    std::map<char16_t, std::vector<std::unique_ptr<TRegistroEfd>>> m_blocos;
    QHash<QChar, bool> m_semDados;
    QString m_escritos;
    QString m_texto;
    QByteArray m_saida;
    QStringList m_tipos;          // record types in the order first written
    QHash<QString, int> m_contagem;
    int m_total = 0;
    int m_linhasBloco = 0;
    bool m_iniciado = false;
};
