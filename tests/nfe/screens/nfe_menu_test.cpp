// The NF-e screens are reachable from the menu: each leaf sits under the NF-e
// branch of sales, the administration cell may use it, and its action opens a
// screen the start-up registration made known.
#include "nfescreens.h"

#include "actioncatalogue.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxfield.h"
#include "screenregistry.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

TEST(NfeMenuTest, EveryNfeScreenHasAMenuLeafTheAdministratorMayUse)
{
    TKxTestDatabase db;
    RegisterNfeScreens();
    for (const char* apelido : {"actEnviaNfeSped", "actRetornoNfeSped", "actInutNFe", "actConfigNFeSefaz", "actImprimeDanfe",
                                "actEnvioXmlLoteNFe", "actTresvelNFe", "actOcorrenciaCartaCorrecao", "actManifestoNFe"}) {
        SCOPED_TRACE(apelido);
        auto linha = OpenSQL(QStringLiteral(
            "SELECT P.Apelido AS PAI, (SELECT COUNT(*) FROM WFCELULAATIVIDADE C "
            "WHERE C.FK_Celula = 1 AND C.FK_Atividade = A.PK_Atividade) AS DIREITOS "
            "FROM WFATIVIDADE A LEFT JOIN WFATIVIDADE P ON P.PK_Atividade = A.FK_Atividade "
            "WHERE A.Apelido = '%1'").arg(QLatin1String(apelido)));
        ASSERT_FALSE(linha->IsEmpty());
        EXPECT_EQ(linha->FieldByName(QStringLiteral("PAI"))->AsString().trimmed(), "actVendasNFE");
        EXPECT_EQ(linha->FieldByName(QStringLiteral("DIREITOS"))->AsInteger(), 1);
        const TAcaoCatalogo* acao = FindAcaoCatalogo(QString::fromLatin1(apelido));
        ASSERT_NE(acao, nullptr);
        EXPECT_TRUE(TScreenRegistry::IsRegistered(QString::fromLatin1(acao->FormClass))) << acao->FormClass;
    }
}
