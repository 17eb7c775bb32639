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

// The writer of the EFD-Contribuições file, layout "003". The program fills
// the record objects of a block and then asks for the block; the writer
// emits the blocks in the standard's order (0, A, C, D, F, I from 2014, M,
// P, 1, 9), each with its opening indicator and closing count, and block 9
// with the count of every record type. The text is kept in memory and
// written once, Windows-1252 with CR LF, under a temporary name that is
// renamed over the destination when complete.
class TSpedPisCofinsEscritor final {
public:
    TSpedPisCofinsEscritor();
    ~TSpedPisCofinsEscritor();
    TSpedPisCofinsEscritor(const TSpedPisCofinsEscritor&) = delete;
    TSpedPisCofinsEscritor& operator=(const TSpedPisCofinsEscritor&) = delete;

    QDate DataInicial;
    QDate DataFinal;
    QString Arquivo;  // folder and name

    static const QString Versao;  // "003"
    // The first and last day of the periods layout "003" covers.
    static QDate InicioLeiaute();
    static QDate FimLeiaute();

    // Refuses a missing start or end date, an empty folder or file name and a
    // period outside layout "003" (EKxError); nothing is written then.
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
    // Fields of each record type of layout "003" that the writer knows, REG included.
    static const QHash<QString, int>& CamposDoLeiaute();

private:
    void Emite(const TRegistroEfd& r);
    void Linha(const QString& registro, const QStringList& campos);
    QString OrdemBlocos() const;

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
