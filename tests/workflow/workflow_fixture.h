/*
 * Shared gtest fixture for the workflow tests. SetUp seeds users, cells, an activity and approval
 * levels into a test database and then logs ANA in. TearDown frees the program-wide checker and
 * task-manager objects, so each test starts without the previous test's state. Small helpers run
 * SQL on the fixture's connection and return rows, one value or a row count.
 */
#pragma once

#include "checkacess.h"
#include "checkalcada.h"
#include "checkautorizacao.h"
#include "tarefamanager.h"
#include "kxsql.h"

#include "kxconnection.h"
#include "kxvalues.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

// Users ANA (10, cell COMPRAS 202, level 0..1.000,00 of kind 7), BRUNO (11,
// cell VENDAS 201, level 0..50.000,00), CARLA (12, cell VENDAS, level
// 100,00..500,00), DIEGO (13, no cell, no level). Both cells hold the
// activity actPedidoSaida (300); kind 7 is in use, kind 1 is not.
class WorkflowTest : public ::testing::Test {
protected:
    // These numbers must match the keys inserted in SetUp.
    enum { Ana = 10, Bruno = 11, Carla = 12, Diego = 13, Vendas = 201, Compras = 202, TipoPedido = 37 };

    void SetUp() override
    {
        // Keys are fixed here so that the enum above and the tests can refer to these rows by
        // number.
        m_db.Execute({
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'ANA', 'ANA', '0')",
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (11, 'BRUNO', 'BRUNO', '0')",
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (12, 'CARLA', 'CARLA', '0')",
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (13, 'DIEGO', 'DIEGO', '0')",
            // The menu's own order activity steps aside: the one these tests rule is 300.
            "UPDATE WFATIVIDADE SET APELIDO = 'actPedidoSaidaMenu' WHERE UPPER(APELIDO) = 'ACTPEDIDOSAIDA'",
            "INSERT INTO WFATIVIDADE (PK_ATIVIDADE, FK_ATIVIDADE, APELIDO, NOME, GRUPO, ORDEM, STATUS) "
            "VALUES (300, 3, 'actPedidoSaida', 'Pedido de Venda', '0', 1, '0')",
            "INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (201, 'VENDAS')",
            "INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (202, 'COMPRAS')",
            "INSERT INTO WFCELULACOOPERADOR (PK_CELULACOOPERADOR, FK_CELULA, FK_COOPERADOR) VALUES (901, 202, 10)",
            "INSERT INTO WFCELULACOOPERADOR (PK_CELULACOOPERADOR, FK_CELULA, FK_COOPERADOR) VALUES (902, 201, 11)",
            "INSERT INTO WFCELULACOOPERADOR (PK_CELULACOOPERADOR, FK_CELULA, FK_COOPERADOR) VALUES (903, 201, 12)",
            "INSERT INTO WFCELULAATIVIDADE (PK_CELULAATIVIDADE, FK_CELULA, FK_ATIVIDADE) VALUES (901, 201, 300)",
            "INSERT INTO WFCELULAATIVIDADE (PK_CELULAATIVIDADE, FK_CELULA, FK_ATIVIDADE) VALUES (902, 202, 300)",
            "INSERT INTO WFALCADA (PK_ALCADA, APELIDO, DESCRICAO, INICIO, FINAL, FK_ALCADATIPO) "
            "VALUES (1, 'BAIXA', 'BAIXA', 0, 1000, 7)",
            "INSERT INTO WFALCADA (PK_ALCADA, APELIDO, DESCRICAO, INICIO, FINAL, FK_ALCADATIPO) "
            "VALUES (2, 'ALTA', 'ALTA', 0, 50000, 7)",
            "INSERT INTO WFALCADA (PK_ALCADA, APELIDO, DESCRICAO, INICIO, FINAL, FK_ALCADATIPO) "
            "VALUES (3, 'FAIXA', 'FAIXA', 100, 500, 7)",
            "INSERT INTO WFALCADA (PK_ALCADA, APELIDO, DESCRICAO, INICIO, FINAL, FK_ALCADATIPO) "
            "VALUES (4, 'PAGAR', 'PAGAR', 0, 10, 1)",
            "INSERT INTO WFALCADACOOPERADOR (PK_ALCADACOOPERADOR, FK_ALCADA, FK_COOPERADOR) VALUES (1, 1, 10)",
            "INSERT INTO WFALCADACOOPERADOR (PK_ALCADACOOPERADOR, FK_ALCADA, FK_COOPERADOR) VALUES (2, 2, 11)",
            "INSERT INTO WFALCADACOOPERADOR (PK_ALCADACOOPERADOR, FK_ALCADA, FK_COOPERADOR) VALUES (3, 3, 12)",
            "INSERT INTO WFALCADAUSO (PK_ALCADAUSO, FK_ALCADATIPO) VALUES (1, 7)",
        });
        // Every test therefore starts as ANA, and follow-ups are expected to carry her key as
        // their cooperator.
        Entra(Ana);
    }

    void TearDown() override
    {
        // Telas is static and outlives a test, so it is emptied along with the freed objects.
        TCheckAutorizacao::Telas = {};
        FreeTarefaManager();
        FreeCheckAlcada();
        FreeCheckAutorizacao();
        FreeCheckAcess();
    }

    // Logs a user in: the program-wide checkers now answer for him.
    void Entra(qint64 usuario)
    {
        // The previous user's checker is freed before Carrega loads the new user.
        FreeCheckAcess();
        CheckAcess()->Carrega(usuario, false, false);
    }

    QVector<kxsql::TRow> Linhas(const QString& sql, const QVariantMap& params = {})
    {
        return kxsql::Select(m_db.Connection(), sql, params);
    }
    QVariant Valor(const QString& sql, const QVariantMap& params = {})
    {
        const QVector<kxsql::TRow> rows = Linhas(sql, params);
        // An empty result gives an invalid QVariant, which the callers' toInt or toString turn
        // into 0 or an empty string.
        return rows.isEmpty() ? QVariant() : rows[0][0];
    }
    int Conta(const QString& tabela)
    {
        // The table name is concatenated into the SQL text, so only fixed table names from the
        // tests belong here.
        return Valor(QStringLiteral("SELECT COUNT(*) FROM ") + tabela).toInt();
    }

    static TKxDecimal D(const char* text)
    {
        TKxDecimal value;
        TKxDecimal::TryParse(QString::fromLatin1(text), &value);
        // The parsed text is returned rescaled to four decimal places.
        return value.Rescaled(4);
    }

    // Each test gets its own database object, and tests read its connection's InTransaction to
    // check that no transaction was left open.
    TKxTestDatabase m_db;
};
