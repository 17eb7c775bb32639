// The outgoing-note status list for the search forms.
#include "notasaidafacade.h"
#include "notasaidahandle.h"

#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

// Checks that the outgoing-note status list is every key, a semicolon, then every description,
// each comma-joined in key order (rows stored as 2 then 1 come out 1,2), and that an empty table
// gives only ";".
TEST(NotaSaidaHandleTest, ListaStatusJoinsKeysThenDescriptions)
{
    TKxTestDatabase db;
    db.Execute({"DELETE FROM NOTASAIDASTATUS"});
    EXPECT_EQ(TNotaSaidaHandle::ListaStatus(), QStringLiteral(";"));
    db.Execute({
        "INSERT INTO NOTASAIDASTATUS (PK_NOTASAIDASTATUS, DESCRICAO) VALUES (2, 'Emitida')",
        "INSERT INTO NOTASAIDASTATUS (PK_NOTASAIDASTATUS, DESCRICAO) VALUES (1, 'Digitada')",
    });
    EXPECT_EQ(TNotaSaidaFacade::ListaStatus(), QStringLiteral("1,2;Digitada,Emitida"));
}

} // namespace
