/*
 * Seeds a report database with two groups, three categories each owning one report, and one screen
 * linked to both groups. It then loads cooperator 10 and records a grant on workflow id 7 before
 * pointing the report data module at the test connection. The destructor undoes both steps, so no
 * login or connection carries over into the next test. Helpers read a column back as trimmed
 * strings, take a snapshot of all four tables for before-and-after checks, select a list row by
 * its caption, and make writes to a chosen table fail.
 */
#pragma once

// Two report groups, three categories with a report each, a screen offering
// both groups; ANA is logged in and granted category 7 only.
#include "grcategorias_fixture.h"

#include "checkacess.h"
#include "checkautorizacao.h"
#include "dmgr.h"
#include "grfrasel.h"
#include "kxmessagesink.h"

class RelGruposTest : public RelCategoriaTest {
protected:
    RelGruposTest()
    {
        m_db.Execute({
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'ANA', 'ANA', '0')",
            "INSERT INTO GRGRP (PK_GRP, DESCRIP) VALUES ('G1', 'Vendas')",
            "INSERT INTO GRGRP (PK_GRP, DESCRIP) VALUES ('G2', 'Compras')",
            "INSERT INTO GRCAT (PK_CAT, DESCRIP, MASTERTABLE, FK_GRP, WFID) VALUES ('C1', 'Pedidos', 'RGPEDIDO', 'G1', 7)",
            "INSERT INTO GRCAT (PK_CAT, DESCRIP, MASTERTABLE, FK_GRP, WFID) VALUES ('C2', 'Itens', 'RGITEM', 'G1', 0)",
            "INSERT INTO GRCAT (PK_CAT, DESCRIP, MASTERTABLE, FK_GRP, WFID) VALUES ('C3', 'Notas', 'RGITEM', 'G2', 0)",
            "INSERT INTO GRQUERY (PK_QUERY, DESCRIP, FK_CAT, WFID) VALUES ('Q1', 'Pedidos do dia', 'C1', 0)",
            "INSERT INTO GRQUERY (PK_QUERY, DESCRIP, FK_CAT, WFID) VALUES ('Q2', 'Itens', 'C2', 0)",
            "INSERT INTO GRQUERY (PK_QUERY, DESCRIP, FK_CAT, WFID) VALUES ('Q3', 'Notas', 'C3', 0)",
            "INSERT INTO GRFORMGRP (CLASSNAME, FK_GRP) VALUES ('TFRMCLIENTES', 'G1')",
            "INSERT INTO GRFORMGRP (CLASSNAME, FK_GRP) VALUES ('TFRMCLIENTES', 'G2')",
        });
        // Frees any access object an earlier test left, so that cooperator 10, inserted above, is
        // the only login loaded.
        FreeCheckAcess();
        CheckAcess()->Carrega(10, false, false);
        CheckAutorizacao()->GravaAutorizacao(QString(), QString(), QStringLiteral("7"), QStringLiteral("actGRUsaCat"),
                                             11, QString());
        DMGR()->SetConnection(m_db.Connection());
    }
    ~RelGruposTest() override
    {
        // Cleared before the fixture's database goes away, so the data module holds no connection
        // to it.
        DMGR()->SetConnection(nullptr);
        FreeCheckAcess();
    }

    QStringList Chaves(const QString& sql)
    {
        QStringList out;
        for (const kxsql::TRow& row : kxsql::Select(m_db.Connection(), sql))
            out << row.value(0).toString().trimmed();
        return out;
    }

    QStringList Tudo()
    {
        // The order is groups, categories, reports, then screen links as CLASS/GROUP, each sorted.
        // With the seed rows this reads G1, G2, C1, C2, C3, Q1, Q2, Q3, TFRMCLIENTES/G1,
        // TFRMCLIENTES/G2.
        return Chaves("SELECT PK_GRP FROM GRGRP ORDER BY 1") + Chaves("SELECT PK_CAT FROM GRCAT ORDER BY 1") +
               Chaves("SELECT PK_QUERY FROM GRQUERY ORDER BY 1") +
               Chaves("SELECT CLASSNAME || '/' || FK_GRP FROM GRFORMGRP ORDER BY 1");
    }

    static void Seleciona(TGRFraSel* sel, const QString& caption)
    {
        const int row = sel->IndexOfCaption(caption);
        // A fatal assertion in a void helper leaves only this helper, so the calling test goes on
        // with whatever row was selected before.
        ASSERT_GE(row, 0) << caption.toStdString();
        sel->List->setCurrentItem(sel->Item(row));
    }

    void Falha(const QString& table, const QString& when)
    {
        // The trigger raises the exception on the given event, so the statement fails with the
        // text 'falha de teste', which tests look for. The names are fixed, so call this once per
        // test.
        m_db.Execute({QStringLiteral("CREATE EXCEPTION RG_FALHA 'falha de teste'"),
                      QStringLiteral("CREATE TRIGGER RG_FALHA_T FOR %1 %2 AS BEGIN EXCEPTION RG_FALHA; END")
                          .arg(table, when)});
    }
};

