/*
 * Test fixture that writes notes and their items straight into the database with parameterised
 * INSERTs and reads single values back. SetUp first runs the DocumentosTest setup and then adds
 * the rows that InsereNota refers to: delivery address 1002 and note series '1'. InsereNota and
 * InsereItem each insert the tax row before the header or item that points to it, then the base
 * row, the NOTA or ITEMNOTA row, and the incoming or outgoing subtype row. Callers can override
 * defaults column by column through maps. Valor and Decimal turn the first column of a query's
 * first row into an integer or a decimal.
 */
#pragma once

// Notes and orders written straight into the tables and read back through
// their objects, so that a test of what a note posts controls every value
// the posting reads (quantities, converted quantities, tax rows, links).
#include "../documents/documentos_fixture.h"

#include "kxconnection.h"
#include "kxsql.h"

#include <QDate>
#include <QStringList>
#include <QVariantMap>

class LancamentosTest : public DocumentosTest {
protected:
    void SetUp() override
    {
        DocumentosTest::SetUp();
        // GERAFINANCEIRO is switched on for every macro row, with no WHERE clause. Row 1002 is the
        // delivery address that every outgoing note's FK_ENDENTREGA uses, and series '1' is the
        // FK_SERIENOTA of every NOTA row.
        m_db.Execute({"UPDATE FATMACRO SET GERAFINANCEIRO = '1'",
                      "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, ENDERECO, FK_UF) "
                      "VALUES (1002, 100, 1, '1', 'RUA DA ENTREGA', 'RJ')",
                      "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO) VALUES ('1', 'UM', '1')"});
    }

    // One row; the column names are the test's own text.
    void Insere(const QString& tabela, const QVariantMap& colunas)
    {
        // Column names and the table name go into the SQL text, while values are bound as named
        // parameters. Because both lists come from one pass over the map, names and placeholders
        // stay aligned; for example {A:1, B:2} gives INSERT INTO T (A,B) VALUES (:A,:B).
        QStringList nomes, parametros;
        for (auto it = colunas.constBegin(); it != colunas.constEnd(); ++it) {
            nomes << it.key();
            parametros << QLatin1Char(':') + it.key();
        }
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(tabela, nomes.join(QLatin1Char(',')), parametros.join(QLatin1Char(','))),
                    colunas);
    }

    // Wraps Dec's parse of the text in a QVariant so decimal columns can be bound from literals
    // such as "2.5".
    static QVariant D(const char* texto) { return QVariant::fromValue(Dec(texto)); }

    // A note header (outgoing with status, or incoming) with its tax row,
    // whose key is the note's key + 900000.
    void InsereNota(int pk, bool saida, const QVariantMap& cabecalho = {}, int status = 2,
                    const QDate& data = QDate(2026, 3, 10), const QVariantMap& imposto = {})
    {
        // The caller's imposto map is copied first and the key is assigned afterwards, so the key
        // always follows the note (note 5 gets tax row 900005), even if the map contains one. The
        // tax row is written before PEDIDONOTA because the header's FK_PEDIDONOTAIMPOSTO points to
        // it.
        QVariantMap linhaImposto = imposto;
        linhaImposto[QStringLiteral("PK_PEDIDONOTAIMPOSTO")] = 900000 + pk;
        Insere(QStringLiteral("PEDIDONOTAIMPOSTO"), linhaImposto);
        // Default header: company 1, client 100, operation 1, condition 1, NUMERO equal to the key
        // as text, and TIPODOCUMENTO "4" for outgoing or "3" for incoming.
        QVariantMap pn{{QStringLiteral("PK_PEDIDONOTA"), pk},
                       {QStringLiteral("FK_EMPRESA"), 1},
                       {QStringLiteral("FK_CLIFOR"), 100},
                       {QStringLiteral("FK_OPERNOTA"), 1},
                       {QStringLiteral("FK_CONDPAGTO"), 1},
                       {QStringLiteral("NUMERO"), QString::number(pk)},
                       {QStringLiteral("FK_PEDIDONOTAIMPOSTO"), 900000 + pk},
                       {QStringLiteral("DESDOBRAMENTOIPI"), QStringLiteral("1")},
                       {QStringLiteral("DESDOBRAMENTOSUBSTRIB"), QStringLiteral("1")},
                       {QStringLiteral("FK_ENDCOMERCIAL"), 1001},
                       {QStringLiteral("TIPODOCUMENTO"), saida ? QStringLiteral("4") : QStringLiteral("3")}};
        // Header entries from cabecalho replace the defaults. The NOTA and subtype rows below
        // still use pk, so only non-key columns are meant to change here.
        for (auto it = cabecalho.constBegin(); it != cabecalho.constEnd(); ++it)
            pn[it.key()] = it.value();
        Insere(QStringLiteral("PEDIDONOTA"), pn);
        // The NOTA row holds the issue date, which defaults to the fixture's fixed date, and
        // always uses series '1'.
        Insere(QStringLiteral("NOTA"), {{QStringLiteral("PK_PEDIDONOTA"), pk},
                                         {QStringLiteral("DATAEMISSAO"), data},
                                         {QStringLiteral("FK_SERIENOTA"), QStringLiteral("1")}});
        // Status goes to the status column of whichever subtype is written. An incoming note also
        // gets data as its entry date.
        if (saida)
            Insere(QStringLiteral("NOTASAIDA"),
                   {{QStringLiteral("PK_PEDIDONOTA"), pk},
                    {QStringLiteral("FK_NOTASAIDASTATUS"), status},
                    {QStringLiteral("FK_ENDENTREGA"), 1002}});
        else
            Insere(QStringLiteral("NOTAENTRADA"), {{QStringLiteral("PK_PEDIDONOTA"), pk},
                                                    {QStringLiteral("FK_NOTAENTRADASTATUS"), status},
                                                    {QStringLiteral("DATAENTRADA"), data}});
    }

    // A note item with its tax row (key item + 800000); extra columns of
    // ITEMPEDIDONOTA in `item`, of ITEMNOTA in `itemNota`.
    void InsereItem(int pk, int nota, bool saida, const char* produto, const char* quantidade, const char* unitario,
                    const QVariantMap& item = {}, const QVariantMap& itemNota = {}, const QVariantMap& imposto = {})
    {
        // Item tax rows use key 800000 + item, so item 7 gets 800007. This stays apart from the
        // header range 900000 + note only while keys are below 100000.
        QVariantMap linhaImposto = imposto;
        linhaImposto[QStringLiteral("PK_PEDIDONOTAIMPOSTO")] = 800000 + pk;
        Insere(QStringLiteral("PEDIDONOTAIMPOSTO"), linhaImposto);
        // NUMEROITEM is the key modulo 100, so item 1203 becomes item number 3. Both totals are
        // quantity times unit price, so "2" and "3.5" give 7.
        QVariantMap ipn{{QStringLiteral("PK_ITEMPEDIDONOTA"), pk},
                        {QStringLiteral("FK_PEDIDONOTA"), nota},
                        {QStringLiteral("FK_PRODUTO"), QString::fromLatin1(produto)},
                        {QStringLiteral("FK_OPERNOTA"), 1},
                        {QStringLiteral("FK_MACRO"), QStringLiteral("M1")},
                        {QStringLiteral("FK_UNIDADEFISICA"), QStringLiteral("UN")},
                        {QStringLiteral("FK_PEDIDONOTAIMPOSTO"), 800000 + pk},
                        {QStringLiteral("NUMEROITEM"), pk % 100},
                        {QStringLiteral("FK_OPERFISICA"), 1},
                        {QStringLiteral("DESCRICAO"), QString::fromLatin1(produto)},
                        {QStringLiteral("DESCRICAORED"), QString::fromLatin1(produto)},
                        {QStringLiteral("STATUSCALC"), QStringLiteral("N")},
                        {QStringLiteral("DESCZFM"), QStringLiteral("0")},
                        {QStringLiteral("GRUPOIMPRESSAO"), QStringLiteral("0")},
                        {QStringLiteral("QUANTIDADE"), D(quantidade)},
                        {QStringLiteral("VLRUNITARIO"), D(unitario)},
                        {QStringLiteral("TOTALBRUTO"), QVariant::fromValue(Dec(quantidade) * Dec(unitario))},
                        {QStringLiteral("TOTALLIQUIDO"), QVariant::fromValue(Dec(quantidade) * Dec(unitario))}};
        // Overrides from item are applied after the totals are computed, so a test can set
        // TOTALLIQUIDO apart from the gross total.
        for (auto it = item.constBegin(); it != item.constEnd(); ++it)
            ipn[it.key()] = it.value();
        Insere(QStringLiteral("ITEMPEDIDONOTA"), ipn);
        // The converted quantity defaults to the plain quantity; itemNota can replace it to test
        // unit conversion.
        QVariantMap in{{QStringLiteral("PK_ITEMPEDIDONOTA"), pk}, {QStringLiteral("QTDCONVREAL"), D(quantidade)}};
        for (auto it = itemNota.constBegin(); it != itemNota.constEnd(); ++it)
            in[it.key()] = it.value();
        Insere(QStringLiteral("ITEMNOTA"), in);
        // The subtype row carries only the key, and it is what marks the item as outgoing or
        // incoming.
        Insere(saida ? QStringLiteral("ITEMNOTASAIDA") : QStringLiteral("ITEMNOTAENTRADA"),
               {{QStringLiteral("PK_ITEMPEDIDONOTA"), pk}});
    }

    // Returns the first column of the first row as a 64-bit integer, or -1 when there is no row or
    // the value is NULL. A COUNT(*) therefore gives 0, not -1, on an empty table.
    qint64 Valor(const QString& sql, const QVariantMap& params = {})
    {
        const QVector<kxsql::TRow> linhas = kxsql::Select(m_db.Connection(), sql, params);
        return linhas.isEmpty() || linhas[0][0].isNull() ? -1 : linhas[0][0].toLongLong();
    }

    // Parses the first cell through its text form. When there is no row, the value is NULL, or
    // TryParse fails, it returns a default-constructed TKxDecimal.
    TKxDecimal Decimal(const QString& sql, const QVariantMap& params = {})
    {
        const QVector<kxsql::TRow> linhas = kxsql::Select(m_db.Connection(), sql, params);
        TKxDecimal valor;
        if (!linhas.isEmpty() && !linhas[0][0].isNull())
            TKxDecimal::TryParse(linhas[0][0].toString(), &valor);
        return valor;
    }
};
