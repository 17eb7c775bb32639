#include "registersscreens.h"

#include "actioncatalogue.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxfield.h"
#include "screenregistry.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

// Every register screen is reachable from the menu: its leaf exists under the
// right branch, the administration cell may use it, and its action opens a
// screen that the start-up registration made known.
TEST(RegistersMenuTest, EveryRegisterScreenHasAMenuLeafTheAdministratorMayUse)
{
    TKxTestDatabase db;
    RegisterRegistersScreens();
    const struct {
        const char* Apelido;
        const char* Pai;
    } leaves[] = {
        {"ACTTABGERUNFED", "ACTTABGER"},    {"ACTTABGERPAIS", "ACTTABGER"},  {"ACTTABGERMUN", "ACTTABGER"},
        {"ACTTABGERREG", "ACTTABGER"},      {"ACTTABGERFER", "ACTTABGER"},   {"ACTCOMTABFISCLAFIS", "ACTCOMTABFIS"},
        {"ACTTABELARATEIOCC", "actFin"},
        {"ACTTABGEREMP", "ACTTABGER"},      {"ACTTABGERPRECLIAVANCADO", "ACTTABGER"},
        {"ACTTABGERCLITRANSFCARTEIRA", "ACTTABGER"}, {"ACTTABGERCLIFIL_LIXO", "ACTTABGER"},
        {"ACTCOMTABFISCODSER", "ACTCOMTABFIS"},
    };
    for (const auto& leaf : leaves) {
        SCOPED_TRACE(leaf.Apelido);
        const QString apelido = QString::fromLatin1(leaf.Apelido);
        auto linha = OpenSQL(QStringLiteral(
            "SELECT P.Apelido AS PAI, (SELECT COUNT(*) FROM WFCELULAATIVIDADE C "
            "WHERE C.FK_Celula = 1 AND C.FK_Atividade = A.PK_Atividade) AS DIREITOS "
            "FROM WFATIVIDADE A LEFT JOIN WFATIVIDADE P ON P.PK_Atividade = A.FK_Atividade "
            "WHERE A.Apelido = '%1'").arg(apelido));
        ASSERT_FALSE(linha->IsEmpty());
        EXPECT_EQ(linha->FieldByName(QStringLiteral("PAI"))->AsString().trimmed(), QString::fromLatin1(leaf.Pai));
        EXPECT_EQ(linha->FieldByName(QStringLiteral("DIREITOS"))->AsInteger(), 1);
        const TAcaoCatalogo* acao = FindAcaoCatalogo(apelido);
        ASSERT_NE(acao, nullptr);
        EXPECT_TRUE(TScreenRegistry::IsRegistered(QString::fromLatin1(acao->FormClass))) << acao->FormClass;
    }
}
