/*
 * A gtest fixture for the product tests, holding one TKxTestDatabase per test whose SetUp makes
 * company 1 the runtime session's company. TemTabela and TemColuna read the Firebird system tables
 * to learn which tables and columns exist. CriaTabelasDeDocumentos uses GaranteTabela to create
 * each missing document table or add its missing columns, then adds a view over the item rows.
 * Valor reads a single scalar. Derived fixtures call CriaTabelasDeDocumentos after the base SetUp
 * when they need those tables.
 */
#pragma once

#include "runtimesession.h"
#include "kxsql.h"

#include "kxconnection.h"
#include "testdatabase.h"

#include <QStringList>

#include <gtest/gtest.h>

// A database with the company 1 as the session company, and the order, note
// and coupon tables the product queries read. Those belong to the documents
// area: each table, view and column is created here only when the schema does
// not have it yet.
class ProdutoTest : public ::testing::Test {
protected:
    // Derived fixtures call this first, so every query they build sees company 1 as the session
    // company.
    void SetUp() override { RunTimeSession()->SetCompany(1); }

    // Names are upper-cased because Firebird stores unquoted names in capitals. RDB$RELATIONS also
    // lists views, which is how the view check below works.
    bool TemTabela(const QString& nome)
    {
        return !kxsql::Select(m_db.Connection(),
                              QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NOME"),
                              {{QStringLiteral("NOME"), nome.toUpper()}})
                    .isEmpty();
    }
    // True when the table has a column of that name; both names are upper-cased for the system
    // table's stored form.
    bool TemColuna(const QString& tabela, const QString& coluna)
    {
        return !kxsql::Select(m_db.Connection(),
                              QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T "
                                             "AND RDB$FIELD_NAME = :C"),
                              {{QStringLiteral("T"), tabela.toUpper()}, {QStringLiteral("C"), coluna.toUpper()}})
                    .isEmpty();
    }
    // A table with its key, or the columns it lacks.
    void GaranteTabela(const QString& tabela, const QStringList& colunas)
    {
        // A missing table is created from the whole definition list, primary key included, and
        // none of its columns is checked afterwards.
        if (!TemTabela(tabela)) {
            m_db.Execute({QStringLiteral("CREATE TABLE ") + tabela + QStringLiteral(" (") + colunas.join(QStringLiteral(", ")) +
                          QLatin1Char(')')});
            return;
        }
        for (const QString& coluna : colunas) {
            // The column name is the text before the first space of its definition, e.g. "NUMERO"
            // from "NUMERO VARCHAR(20)". Only absent columns are added; an existing column of
            // another type is left as it is.
            const QString nome = coluna.section(QLatin1Char(' '), 0, 0);
            if (!TemColuna(tabela, nome))
                m_db.Execute({QStringLiteral("ALTER TABLE ") + tabela + QStringLiteral(" ADD ") + coluna});
        }
    }

    void CriaTabelasDeDocumentos()
    {
        // No definition declares a foreign key, so the tables can be ensured in any order.
        GaranteTabela(QStringLiteral("PEDIDONOTA"),
                      {"PK_PEDIDONOTA INTEGER NOT NULL PRIMARY KEY", "NUMERO VARCHAR(20)", "FK_CLIFOR INTEGER",
                       "FK_EMPRESA INTEGER", "FK_OPERNOTA INTEGER", "DATAGERACAO TIMESTAMP", "TIPODOCUMENTO CHAR(1)"});
        GaranteTabela(QStringLiteral("ITEMPEDIDONOTA"),
                      {"PK_ITEMPEDIDONOTA INTEGER NOT NULL PRIMARY KEY", "FK_PEDIDONOTA INTEGER", "FK_PRODUTO VARCHAR(30)",
                       "FK_CFOP VARCHAR(6)", "FK_PEDIDONOTAIMPOSTO INTEGER", "QUANTIDADE NUMERIC(15,4)",
                       "FK_UNIDADEFISICA VARCHAR(6)", "VLRUNITARIO NUMERIC(18,6)", "DESCRICAO VARCHAR(200)",
                       "TOTALLIQUIDO NUMERIC(15,2)"});
        GaranteTabela(QStringLiteral("PEDIDONOTAIMPOSTO"), {"PK_PEDIDONOTAIMPOSTO INTEGER NOT NULL PRIMARY KEY",
                                                            "VLRIPI NUMERIC(15,2)", "VLRSUBST NUMERIC(15,2)"});
        GaranteTabela(QStringLiteral("NOTA"), {"PK_PEDIDONOTA INTEGER NOT NULL PRIMARY KEY", "DATAEMISSAO DATE"});
        GaranteTabela(QStringLiteral("NOTAENTRADA"), {"PK_PEDIDONOTA INTEGER NOT NULL PRIMARY KEY", "DATAENTRADA DATE",
                                                      "FK_NOTAENTRADASTATUS INTEGER"});
        GaranteTabela(QStringLiteral("NOTASAIDA"),
                      {"PK_PEDIDONOTA INTEGER NOT NULL PRIMARY KEY", "FK_NOTASAIDASTATUS INTEGER"});
        GaranteTabela(QStringLiteral("PEDIDO"), {"PK_PEDIDONOTA INTEGER NOT NULL PRIMARY KEY"});
        GaranteTabela(QStringLiteral("PEDIDOSAIDA"),
                      {"PK_PEDIDONOTA INTEGER NOT NULL PRIMARY KEY", "FK_PEDIDOSAIDASTATUS INTEGER"});
        GaranteTabela(QStringLiteral("PEDIDOSAIDASTATUS"),
                      {"PK_PEDIDOSAIDASTATUS INTEGER NOT NULL PRIMARY KEY", "DESCRICAO VARCHAR(60)"});
        GaranteTabela(QStringLiteral("NOTASAIDASTATUS"),
                      {"PK_NOTASAIDASTATUS INTEGER NOT NULL PRIMARY KEY", "DESCRICAO VARCHAR(60)"});
        GaranteTabela(QStringLiteral("ITEMLINK"),
                      {"PK_ITEMLINK INTEGER NOT NULL PRIMARY KEY", "FK_ORIGEM INTEGER", "FK_DESTINO INTEGER"});
        GaranteTabela(QStringLiteral("ITEMPEDIDONOTALINK"), {"PK_ITEMPEDIDONOTALINK INTEGER NOT NULL PRIMARY KEY",
                                                             "FK_ITEMPEDIDO INTEGER", "FK_ITEMNOTA INTEGER"});
        GaranteTabela(QStringLiteral("CFE"), {"PK_CFE INTEGER NOT NULL PRIMARY KEY", "NUMERO INTEGER", "DATAEMIS DATE",
                                              "STATUS INTEGER", "FK_CLIFOR INTEGER", "FK_EMPRESA INTEGER"});
        // CFEITEM gets no primary key here; its two NOT NULL columns are only non-null
        // constraints.
        GaranteTabela(QStringLiteral("CFEITEM"),
                      {"FK_CFE INTEGER NOT NULL", "ITEM INTEGER NOT NULL", "FK_PRODUTO VARCHAR(30)",
                       "VLRUNIT NUMERIC(18,6)", "DESCRICAO VARCHAR(200)", "QTDE NUMERIC(15,4)"});
        GaranteTabela(QStringLiteral("FATCFOP"), {"PK_CFOP VARCHAR(6) NOT NULL PRIMARY KEY", "OPERCOMPRAVENDA CHAR(1)"});
        GaranteTabela(QStringLiteral("FATOPERNOTA"), {"PK_OPERNOTA INTEGER NOT NULL PRIMARY KEY", "DEVOLUCAO CHAR(1)",
                                                      "VENDA CHAR(1)"});
        // The view is created only when no table or view of that name exists. It passes the
        // ITEMPEDIDONOTA columns through with no filter, so every item row appears in it.
        if (!TemTabela(QStringLiteral("VIEW_NOTASAIDAITEM")))
            m_db.Execute({"CREATE VIEW VIEW_NOTASAIDAITEM (FK_PRODUTO, DESCRICAO, TOTALLIQUIDO, QUANTIDADE, FK_PEDIDONOTA) AS "
                          "SELECT I.FK_PRODUTO, I.DESCRICAO, I.TOTALLIQUIDO, I.QUANTIDADE, I.FK_PEDIDONOTA "
                          "FROM ITEMPEDIDONOTA I"});
    }

    // First column of the first row, or a null QVariant when the query returns nothing.
    QVariant Valor(const QString& sql, const QVariantMap& params = {})
    {
        const QVector<kxsql::TRow> rows = kxsql::Select(m_db.Connection(), sql, params);
        return rows.isEmpty() ? QVariant() : rows[0][0];
    }

    // Built with the fixture, before SetUp runs, so SetUp and every helper already have a
    // connection.
    TKxTestDatabase m_db;
};
