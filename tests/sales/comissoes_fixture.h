/*
 * Shared base fixture for the commission tests: it seeds the commission registers, sets company 1
 * as the session company and clears the company's commission priority order before each test.
 * Tests derive from ComissoesTest and add their own rows through m_db. They can set a priority
 * order with Prioridades, run one statement with Executa and read a single number with Valor. Perc
 * turns decimal text into a TKxDecimal so rates can be compared with what the DAO returns.
 * Prioridades reads the preferences through the session's company, so it works only after
 * SetCompany(1).
 */
#pragma once

// Company 1 as the session company and the commission registers the
// generator's resolver reads: salesman 200 (4 %, condition table 30) and 201,
// client 100 (2,5 %), products P1 (0 %, resale cost 90, base 40), P2 (-2 %)
// and P3 (6 %) of group 9, P1 by salesman 200 (7 %), P1 in SP (8 %),
// condition 5 in table 30 (1,5 %) and the price-table grid for activity 3,
// table 4 and group 9 (9,5 %).
#include "empresa.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

namespace comissoestest {

// The result of TryParse is not checked; the tests pass plain numbers with '.' as separator, such
// as "9.5" or a base read back from a query.
inline TKxDecimal Perc(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

} // namespace comissoestest

class ComissoesTest : public ::testing::Test {
protected:
    // Company 1 must be set before Prioridades, because Prioridades reloads the preferences
    // through the session's company. Prioridades({}) leaves the company with no priority rows, so
    // each test starts without a priority order.
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (9, 'GRUPO')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO, COMISSAO, PRECOCUSTOREVENDA, "
            "PERCBASECOMISSAO, FK_GRUPOPROD) VALUES ('P1', 'PRODUTO 1', 'P', 0, 90, 40, 9)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO, COMISSAO, FK_GRUPOPROD) "
            "VALUES ('P2', 'PRODUTO 2', 'P', -2, 9)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO, COMISSAO, FK_GRUPOPROD) "
            "VALUES ('P3', 'PRODUTO 3', 'P', 6, 9)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, PERCCOMISSAO) VALUES (100, 'CLIENTE', '1', 2.5)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, FK_ATIVIDADEEMPRESA) VALUES (200, 'VENDEDOR A', '1', 3)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (201, 'VENDEDOR B', '1')",
            "INSERT INTO FATCOMISSAOCONDPAGTO (PK_COMISSAOCONDPAGTO, DESCRICAO) VALUES (30, 'PRAZOS')",
            "INSERT INTO FATCOMISSAOCONDPAGTOADJ (PK_COMISSAOCONDPAGTOADJ, FK_COMISSAOCONDPAGTO, FK_CONDPAGTO, "
            "PERCCOMISSAO) VALUES (31, 30, 5, 1.5)",
            "INSERT INTO FATCLIFORVEND (PK_CLIFORVEND, FK_CLIFOR, PERCCOMISSAO, PAGTOCOMISSAO, FK_COMISSAOCONDPAGTO) "
            "VALUES (20, 200, 4, '2', 30)",
            "INSERT INTO FATCLIFORVEND (PK_CLIFORVEND, FK_CLIFOR, PERCCOMISSAO, PAGTOCOMISSAO) "
            "VALUES (21, 201, 1, '3')",
            "INSERT INTO FATCOMISSAOVENDEDORPRODUTO (PK_COMISSAOVENDEDORPRODUTO, FK_PRODUTO, FK_CLIFOR, "
            "PERCCOMISSAO) VALUES (1, 'P1', 200, 7)",
            "INSERT INTO FATCOMISSAOUFPRODUTO (PK_COMISSAOUFPRODUTO, FK_PRODUTO, FK_UF, PERCCOMISSAO) "
            "VALUES (1, 'P1', 'SP', 8)",
            "INSERT INTO COMISSOESTABPRECO (PK_COMISSOESTABPRECO, FK_ATIVIDADEEMPRESA, FK_TABPRECO) VALUES (40, 3, 4)",
            "INSERT INTO COMISSOESTABPRECOITEM (PK_COMISSOESTABPRECOITEM, FK_COMISSOESTABPRECO, FK_GRUPOPROD, "
            "PERCCOMISSAO, FK_ATIVIDADEEMPRESA) VALUES (41, 40, 9, 9.5, 3)",
        });
        RunTimeSession()->SetCompany(1);
        Prioridades({});
    }

    TPrefComercial* Preferencias() { return RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial(); }

    // The company's priority order: rule codes for slots 1, 2, ...
    void Prioridades(std::initializer_list<int> regras)
    {
        QStringList comandos{QStringLiteral("DELETE FROM FATPREFERENCIAPRIORCOMISSAO")};
        int ordem = 0;
        for (int regra : regras) {
            ++ordem;
            comandos << QStringLiteral("INSERT INTO FATPREFERENCIAPRIORCOMISSAO (PK_PREFERENCIAPRIORCOMISSAO, "
                                       "FK_PREFERENCIA, FK_COMISSAOPRIOR, ORDEM) VALUES (%1, 1, %2, %1)")
                            .arg(ordem)
                            .arg(regra);
        }
        m_db.Execute(comandos);
        // Reloads preference 1 so the in-memory preferences see the rows just written.
        Preferencias()->LoadByPk(1);
    }

    void Executa(const QString& sql) { m_db.Execute({sql}); }

    // Returns the first column of the first row as an integer, or -1 when the select returns no
    // row.
    qint64 Valor(const QString& sql)
    {
        const QVector<kxsql::TRow> linhas = kxsql::Select(m_db.Connection(), sql, {});
        return linhas.isEmpty() ? -1 : linhas[0][0].toLongLong();
    }

    TKxTestDatabase m_db;
};
