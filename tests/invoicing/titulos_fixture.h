/*
 * Seeds the test database with the clients, operations, formula, appropriation and payment
 * conditions that note tests build on, then writes billed outgoing notes row by row and reads back
 * the receivable titles made from them. SetUp runs the seed inserts, reloads commercial preference
 * row 1 and calls InstalaFaturamento, in that order. A test may call Preferencias to change
 * preference columns before it builds notes with Nota, which inserts every row of one note from a
 * single key and loads it. Titulos and Coluna then query m_db, the same connection every insert
 * went through.
 */
#pragma once

// Billed outgoing notes written straight into the tables (no tax engine, no
// numbering) for the finance postings of notes: client 100 and its branch 101
// (tax-number root 12345678), a service operation that generates finance (1), a freight
// complement (2), a formula M1 generating finance to appropriation 7, a
// condition of two halves at 30 and 60 days (2), one of three thirds (3) and
// a single one at sight (4).
#include "faturamento.h"
#include "notasaida.h"

#include "empresa.h"
#include "fintestes.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// gtest prints a value in a failure message through a PrintTo overload it can find for the value's
// type; this one shows a QString as quoted text converted with toStdString.
inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

// Describes one note to write; the defaults give key 1, a total of 1000 split by condition 2,
// operation 1, status 2 and client 100. Amounts are pasted into the SQL unquoted, so they must be
// valid SQL literals with a dot as decimal separator.
struct TNotaTeste {
    // Key of the note's header rows and of its header tax row; Nota makes the item key and item
    // tax key chave * 10 and the note number chave padded to six digits, so key 3 gives item 30
    // and number 000003.
    int chave = 1;
    const char* total = "1000";
    int condicao = 2;
    int operacao = 1;
    const char* emissao = "2026-03-10";
    const char* ir = "0";
    const char* inss = "0";
    const char* iss = "0";
    const char* frete = "0";
    const char* quantidade = "1";
    int status = 2;
    int cliente = 100;
    QStringList extras;  // run before the note is loaded (more items, cost centres)
};

class TitulosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fintestes::SessaoPadrao();
        // Preference row 1 is updated, not inserted, so it must already exist in the test
        // database. The percentages of condition 3 add to exactly 100 (33.3333 + 33.3333 +
        // 33.3334).
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA, CPF) VALUES (100, 'CLIENTE', '1', 'J', "
            "'12345678000199')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA, CPF) VALUES (101, 'CLIENTE FILIAL', '1', 'J', "
            "'12345678000280')",
            fintestes::kContaCaixa,
            "UPDATE FINPREFERENCIA SET FK_CONTACORRENTE_CREC = 1 WHERE PK_PREFERENCIA = 1",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, GERAFINANCEIRO, SERVICO) VALUES (1, 'SERVIÇO', '1', '1')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, COMPLFRETE) VALUES (2, 'COMPL FRETE', '1')",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, DESCRICAO) VALUES (7, 'VENDAS')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_APROPFINAN, GERAFINANCEIRO) VALUES ('M1', 'VENDA', 7, '1')",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, DIASDIRETOS) VALUES (2, '30/60', '1')",
            "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (21, 2, 30, 50)",
            "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (22, 2, 60, 50)",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, DIASDIRETOS) VALUES (4, 'A VISTA', '1')",
            "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (41, 4, 0, 100)",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, DIASDIRETOS) VALUES (3, '3X', '1')",
            "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (31, 3, 30, 33.3333)",
            "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (32, 3, 60, 33.3333)",
            "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (33, 3, 90, 33.3334)",
        });
        Preferencias({});
        InstalaFaturamento();
    }

    // Sets commercial preference columns and makes the session read them again.
    void Preferencias(const QStringList& atribuicoes)
    {
        // Each entry is one "COLUMN = value" assignment, and they are joined into a single UPDATE
        // with no WHERE, so every FATPREFERENCIA row changes. An empty list skips the statement,
        // which would otherwise have nothing to set.
        if (!atribuicoes.isEmpty())
            m_db.Execute({QStringLiteral("UPDATE FATPREFERENCIA SET ") + atribuicoes.join(QLatin1String(", "))});
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    }

    // One note with one item of the whole value, written and loaded.
    std::unique_ptr<TNotaSaida> Nota(const TNotaTeste& n)
    {
        const QString k = QString::number(n.chave);
        const QString ki = QString::number(n.chave * 10);
        const QString total = QString::fromLatin1(n.total);
        // Rows go in parent-first order: each tax row before the row that names it, PEDIDONOTA
        // before NOTA and NOTASAIDA, and ITEMPEDIDONOTA before ITEMNOTA and ITEMNOTASAIDA.
        // QString::arg fills the lowest placeholder left, so the header chain puts the key in both
        // %1 slots, then operation, condition, the padded number, the total in both %5 slots, the
        // freight, and last the client into %7.
        m_db.Execute({
            QStringLiteral("INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO, VLRIR, VLRINSS, VLRISSRETIDO) "
                           "VALUES (%1, %2, %3, %4)")
                .arg(k, QString::fromLatin1(n.ir), QString::fromLatin1(n.inss), QString::fromLatin1(n.iss)),
            QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, FK_CONDPAGTO, "
                           "NUMERO, FK_PEDIDONOTAIMPOSTO, TOTALGERAL, TOTALGERALFINANCEIRO, TIPODOCUMENTO, VLRFRETE, "
                           "TIPOFRETE, TRANSPORTADORAPROPRIA) VALUES (%1, 1, %7, %2, %3, '%4', %1, %5, %5, '4', %6, '2', '1')")
                .arg(k)
                .arg(n.operacao)
                .arg(n.condicao)
                .arg(QStringLiteral("%1").arg(n.chave, 6, 10, QLatin1Char('0')), total, QString::fromLatin1(n.frete))
                .arg(n.cliente),
            QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (%1, '%2')")
                .arg(k, QString::fromLatin1(n.emissao)),
            QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (%1, %2)").arg(k).arg(n.status),
            QStringLiteral("INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO) VALUES (%1)").arg(ki),
            QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_MACRO, NUMEROITEM, "
                           "QUANTIDADE, TOTALLIQUIDO, VALORCONTABIL, FK_PEDIDONOTAIMPOSTO) VALUES (%1, %2, 'M1', 1, %3, "
                           "%4, %4, %1)")
                .arg(ki, k, QString::fromLatin1(n.quantidade), total),
            QStringLiteral("INSERT INTO ITEMNOTA (PK_ITEMPEDIDONOTA) VALUES (%1)").arg(ki),
            QStringLiteral("INSERT INTO ITEMNOTASAIDA (PK_ITEMPEDIDONOTA) VALUES (%1)").arg(ki),
        });
        // Only the freight-complement operation 2 gets an extra-nature row, keyed by the note key
        // and tied to formula M1.
        if (n.operacao == 2)
            m_db.Execute({QStringLiteral("INSERT INTO PEDIDONOTANATUREZAEXTRA (PK_PEDIDONOTANATUREZAEXTRA, FK_PEDIDONOTA, "
                                         "FK_CFOP, FK_MACRO) VALUES (%1, %1, '5.102', 'M1')")
                              .arg(k)});
        // Extras run after the base rows and before loading, so they can update those rows by key
        // or add items and cost centres to the note.
        if (!n.extras.isEmpty())
            m_db.Execute(n.extras);
        auto nota = std::make_unique<TNotaSaida>();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void; a failed load is recorded and the object is still returned.
        EXPECT_TRUE(nota->LoadByPk(n.chave));
        return nota;
    }

    // "value|value" of the note's titles in instalment order.
    QString Titulos(int nota)
    {
        QStringList valores;
        // Titles are picked by origin code 215 and the note key, and ordering by NUMDOCTO follows
        // their /01, /02 suffixes. Values are rescaled to two places, so 500 reads as 500.00, and
        // a note with no titles yields an empty string.
        for (const kxsql::TRow& linha :
             kxsql::Select(m_db.Connection(),
                           QStringLiteral("SELECT VALORPARCELA FROM FINCREC WHERE FK_ORIGEMDOC = 215 AND "
                                          "FK_ORIGEMDOCID = :N ORDER BY NUMDOCTO"),
                           {{QStringLiteral("N"), nota}}))
            valores << linha[0].value<TKxDecimal>().Rescaled(2).ToString();
        return valores.join(QLatin1Char('|'));
    }

    QString Coluna(const QString& sql) { return fintestes::Coluna(m_db.Connection(), sql); }

    TKxTestDatabase m_db;
};
