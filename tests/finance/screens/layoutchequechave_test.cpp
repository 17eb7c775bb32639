// A cheque layout is keyed by its document's identifier: the text key is kept
// whole and the account's layout points at it.
#include "fintestes.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace {

TEST(LayoutChequeChave, IdentificadorDoDocumentoEhAChaveDaContaEDoLayout)
{
    TKxTestDatabase db;
    db.Execute({fintestes::kContaCaixa});
    const QString id = QUuid::createUuid().toString();
    ASSERT_EQ(id.size(), 38);
    kxsql::Exec(db.Connection(),
                "INSERT INTO GRLAYOUT (PK_LAYOUT, DESCRICAO, GRUPO) VALUES (:K, 'CHEQUE BANCO', 'CHEQUE')",
                {{"K", id}});
    kxsql::Exec(db.Connection(), "UPDATE ALLCONTACORRENTE SET FK_LAYOUT = :K WHERE PK_CONTACORRENTE = 1",
                {{"K", id}});
    const auto linhas = kxsql::Select(db.Connection(),
                                      "SELECT L.PK_LAYOUT FROM ALLCONTACORRENTE C JOIN GRLAYOUT L "
                                      "ON L.PK_LAYOUT = C.FK_LAYOUT WHERE C.PK_CONTACORRENTE = 1");
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0][0].toString(), id);
    // The key stays unique.
    EXPECT_ANY_THROW(kxsql::Exec(db.Connection(),
                                 "INSERT INTO GRLAYOUT (PK_LAYOUT, DESCRICAO, GRUPO) VALUES (:K, 'OUTRO', 'CHEQUE')",
                                 {{"K", id}}));
}

} // namespace
