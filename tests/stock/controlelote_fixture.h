/*
 * Builds a gtest fixture around a test database and a TProdControleLoteHandle. SetUp seeds one
 * lot-controlled product, two places and four physical operations, with one place row per
 * direction; the per-place rows carry the entry or exit type. The helpers insert headers and lots,
 * then read balances, movements and lot places back as short strings that tests compare whole.
 * Digita and Escolhe drive a handle's lot dataset the way a user would, by typing a new lot or
 * setting a chosen quantity. TearDown clears the static screen hook, so a test that installs one
 * does not leave it for the next.
 */
#pragma once

// Lot-controlled product LT (UN) at places 1 and 2 of company 1; physical
// operations 20 (exit at 1), 21 (entry at 1), 22 (entry at 2) and 23 (a
// transfer: exit at 1, entry at 2). Documents are order/note headers whose
// items carry the operation.
#include "prodcontrolelotehandle.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <QDate>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

// Shared base for the lot tests; ControleLoteConcorrenteTest extends it and calls its SetUp and
// TearDown.
class ControleLoteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every helper and test below depends on these keys: product 'LT', places 1 and 2,
        // operations 20 to 23, and their place rows 201 to 232.
        m_db.Execute({
            // Lots and movements typed below take keys under the generators'.
            "ALTER SEQUENCE FATPRODCTRLLOTE RESTART WITH 100",
            "ALTER SEQUENCE FATMOVCTRLLOTE RESTART WITH 100",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE, CONTROLELOTE) "
            "VALUES ('LT', 'VACINA', 'VACINA', 'UN', '1')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (2, 'LOJA', 1)",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (20, 'SAIDA', 1)",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (21, 'ENTRADA 1', 1)",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (22, 'ENTRADA 2', 1)",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (23, 'TRANSFERENCIA', 1)",
            "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
            "TIPOBAIXA) VALUES (201, 20, 1, 'S', 'N')",
            "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
            "TIPOBAIXA) VALUES (211, 21, 1, 'E', 'N')",
            "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
            "TIPOBAIXA) VALUES (221, 22, 2, 'E', 'N')",
            "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
            "TIPOBAIXA) VALUES (231, 23, 1, 'S', 'N')",
            "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
            "TIPOBAIXA) VALUES (232, 23, 2, 'E', 'N')",
        });
    }

    // Hooks.TelaLotes is static, so a callback a test installed would otherwise still be set in
    // later tests.
    void TearDown() override { TProdControleLoteHandle::Hooks.TelaLotes = nullptr; }

    void Config(const char* coluna, const char* valor)
    {
        // Updates every row of CONFIGGERAL. The column and value go straight into the statement
        // text, so callers pass literal names such as GERARNUMLOTEINTERNO and values like '1'.
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET %1 = '%2'")
                          .arg(QLatin1String(coluna), QLatin1String(valor))});
    }

    // A header with one item of LT under the operation.
    void Documento(int id, int operacao, const char* quantidade)
    {
        // The item key is id * 10, so Documento(100, 21, "1") writes header 100 and item 1000. The
        // quantity goes in unquoted, so "2.5" becomes a numeric literal.
        m_db.Execute({QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA) VALUES (%1)").arg(id),
                      QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, "
                                     "FK_OPERFISICA, QUANTIDADE) VALUES (%1, %2, 'LT', %3, %4)")
                          .arg(id * 10)
                          .arg(id)
                          .arg(operacao)
                          .arg(QLatin1String(quantidade))});
    }

    // A lot of LT at the place holding `saldo`, by an entry of document "NE" 1.
    void Lote(int pk, const char* numero, int local, const char* saldo, const char* qtdeDisponivel = "0",
              const char* garantia = "2027-05-01")
    {
        // The lot's QTDEDISPONIVEL and its balance are set independently. The balance is the
        // single 'E' movement whose key equals the lot key. Lote(1, "L1", 1, "5", "7") gives a
        // column of 7 but a balance of 5, which lets tests see which of the two the code reads.
        m_db.Execute({QStringLiteral("INSERT INTO FATPRODCTRLLOTE (PK_PRODCTRLLOTE, NUMEROLOTE, FK_PRODUTO, "
                                     "FK_LOCALESTOQUE, QTDEDISPONIVEL, DATAGARANTIA) VALUES (%1, '%2', 'LT', %3, %4, "
                                     "'%5')")
                          .arg(pk)
                          .arg(QLatin1String(numero))
                          .arg(local)
                          .arg(QLatin1String(qtdeDisponivel), QLatin1String(garantia)),
                      QStringLiteral("INSERT INTO FATMOVCTRLLOTE (PK_MOVCTRLLOTE, FK_PRODCTRLLOTE, DOCUMENTO, ID, TIPO, "
                                     "QTDE) VALUES (%1, %1, 'NE', 1, 'E', %2)")
                          .arg(pk)
                          .arg(QLatin1String(saldo))});
    }

    QString Texto(const QString& sql)
    {
        const QVector<kxsql::TRow> linhas = kxsql::Select(m_db.Connection(), sql);
        return linhas.isEmpty() || linhas[0][0].isNull() ? QStringLiteral("<none>") : kxsql::Text(linhas[0][0]);
    }

    QString Saldo(qint64 lote)
    {
        // Entries add and every other type subtracts. COALESCE turns a lot with no movements into
        // 0, and the cast gives four decimals, so 5 in and 3 out reads "2.0000".
        return Texto(QStringLiteral("SELECT CAST(COALESCE(SUM(CASE WHEN TIPO = 'E' THEN QTDE ELSE -QTDE END), 0) "
                                    "AS NUMERIC(18,4)) FROM FATMOVCTRLLOTE WHERE FK_PRODCTRLLOTE = %1")
                         .arg(lote));
    }

    // "kind tipo qtde" of each movement of a lot, in key order.
    QString Movimentos(qint64 lote)
    {
        QStringList partes;
        for (const kxsql::TRow& linha :
             kxsql::Select(m_db.Connection(),
                           QStringLiteral("SELECT DOCUMENTO, TIPO, CAST(QTDE AS VARCHAR(20)) FROM FATMOVCTRLLOTE "
                                          "WHERE FK_PRODCTRLLOTE = %1 ORDER BY PK_MOVCTRLLOTE")
                               .arg(lote)))
            partes << kxsql::Text(linha[0]).trimmed() + QLatin1Char(' ') + kxsql::Text(linha[1]) + QLatin1Char(' ') +
                          kxsql::Text(linha[2]);
        // Each part is "document type quantity", for example "NE E 5.0000|NS S 3.0000". The
        // document is trimmed so padded values compare equal.
        return partes.join(QLatin1Char('|'));
    }

    // "number@place" of every lot of LT, in key order.
    QString Lotes()
    {
        QStringList partes;
        for (const kxsql::TRow& linha :
             kxsql::Select(m_db.Connection(), QStringLiteral("SELECT NUMEROLOTE, FK_LOCALESTOQUE FROM FATPRODCTRLLOTE "
                                                             "ORDER BY PK_PRODCTRLLOTE")))
            partes << kxsql::Text(linha[0]).trimmed() + QLatin1Char('@') + kxsql::Text(linha[1]);
        // Gives a result such as "A@1 A@2", covering every lot in the table and not only those of
        // a single document.
        return partes.join(QLatin1Char(' '));
    }

    // A lot typed on an entry.
    static void Digita(TProdControleLoteHandle& handle, const char* numero, int local, const char* qtde,
                       const char* sentido = "E")
    {
        // Lotes() returns the handle's own dataset, so the appended row is part of what
        // GravaMovimentos later writes.
        TKxDataSet* lotes = handle.Lotes();
        lotes->Append();
        lotes->FieldByName(QStringLiteral("fk_produto"))->SetAsString(QStringLiteral("LT"));
        lotes->FieldByName(QStringLiteral("fk_localestoque"))->SetAsInteger(local);
        lotes->FieldByName(QStringLiteral("NumeroLote"))->SetAsString(QString::fromLatin1(numero));
        // The typed quantity goes into qtdeDisp as text. Sentido defaults to "E", an entry.
        lotes->FieldByName(QStringLiteral("qtdeDisp"))->SetAsString(QString::fromLatin1(qtde));
        lotes->FieldByName(QStringLiteral("pk_prodctrllote"))->SetAsInteger(0);
        lotes->FieldByName(QStringLiteral("Sentido"))->SetAsString(QString::fromLatin1(sentido));
        lotes->Post();
    }

    // Chooses a quantity of the loaded lot with that number.
    static void Escolhe(TProdControleLoteHandle& handle, const char* numero, const char* qtde)
    {
        TKxDataSet* lotes = handle.Lotes();
        // Clears any range on the dataset, so Locate searches every loaded row and not only the
        // rows the range leaves visible.
        lotes->CancelRange();
        // A fatal assertion inside this helper returns from the helper only; the calling test
        // keeps running.
        ASSERT_TRUE(lotes->Locate(QStringLiteral("NumeroLote"), QString::fromLatin1(numero)));
        lotes->Edit();
        lotes->FieldByName(QStringLiteral("qtdeSelec"))->SetAsString(QString::fromLatin1(qtde));
        lotes->Post();
    }

    static QString MensagemDe(const std::function<void()>& acao)
    {
        try {
            // Returns the EKxError message, or an empty string when the action completes. Other
            // exception types propagate to the test.
            acao();
        } catch (const EKxError& erro) {
            return erro.Message();
        }
        return QString();
    }

    // The database every helper writes and reads through its connection.
    TKxTestDatabase m_db;
};
