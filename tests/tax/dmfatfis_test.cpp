// The fiscal data module and the commercial module's company sets: every
// statement opens on a new database, and a new row gets its key from the
// table's generator exactly where the user does not type it.
#include "dmcom.h"
#include "dmfatfis.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxfield.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

TEST(DmFatFisTest, EverySetOpensAndNewRowsTakeTheGeneratorKeyOnlyWhereNoCodeIsTyped)
{
    TKxTestDatabase db;
    TDmFatFis dm;
    struct Caso {
        TKxDataSet* dataSet;
        bool chaveGerada;
        bool lista;  // a list: read only
    } const casos[] = {
        {dm.qFatSitTributaria, false, false},
        {dm.qFatMensPadrao, true, false},
        {dm.qFatCFOP, false, false},
        {dm.qFatMensCFOP, true, false},
        {dm.qMacro, false, false},
        {dm.qClasseIcms, true, false},
        {dm.qClasseIcmsAliq, true, false},
        {dm.qClasseIcmsOrigDest, true, false},
        {dm.qFatOperNota, true, false},
        {dm.qFatOperNotaAdj, true, false},
        {dm.qAutoFiscalPadrao, true, false},
        {dm.qFatSerieNota, false, false},
        {dm.qFatSerieNotaEmpresa, true, false},
        {dm.qAutomacaoMacro, true, false},
        {dm.qAutomacaoMacroAdj, true, false},
        {dm.qCodigoServico, false, false},
        {dm.qSelFatMacro, false, true},
        {dm.qSelFatClasFiscal, false, true},
        {dm.qSelFatOperNota, false, true},
        {dm.qSelFatMacroDev, false, true},
    };
    // Masters first: a detail opens under its master's (empty) record.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.dataSet->Name.toStdString());
        EXPECT_FALSE(caso.dataSet->Active());
        ASSERT_NO_THROW(caso.dataSet->Open());
        EXPECT_TRUE(caso.dataSet->IsEmpty());
    }
    for (const Caso& caso : casos) {
        if (caso.lista)
            continue;
        SCOPED_TRACE(caso.dataSet->Name.toStdString());
        caso.dataSet->Insert();
        ASSERT_NE(caso.dataSet->PKField(), nullptr);
        EXPECT_EQ(!caso.dataSet->PKField()->IsNull(), caso.chaveGerada);
        caso.dataSet->Cancel();
    }
}

TEST(DmFatFisTest, TheReturnFormulasOfOneDirection)
{
    TKxTestDatabase db;
    db.Execute({
        "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, SAIDA, ENTRADA, DEVOLUCAO) VALUES ('DEVS', 'DEV SAIDA', '1', '0', '1')",
        "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, SAIDA, ENTRADA, DEVOLUCAO) VALUES ('DEVE', 'DEV ENTRADA', '0', '1', '1')",
        "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, SAIDA, ENTRADA, DEVOLUCAO) VALUES ('VENDA', 'VENDA', '1', '0', '0')",
    });
    TDmFatFis dm;
    dm.qSelFatMacroDev->SetParamByName(QStringLiteral("SAIDA"), QStringLiteral("1"));
    dm.qSelFatMacroDev->SetParamByName(QStringLiteral("ENTRADA"), QStringLiteral("0"));
    dm.qSelFatMacroDev->Open();
    ASSERT_EQ(dm.qSelFatMacroDev->RecordCount(), 1);
    EXPECT_EQ(dm.qSelFatMacroDev->FieldByName(QStringLiteral("PK_MACRO"))->AsString(), QStringLiteral("DEVS"));
}

TEST(DmComTest, TheCompanyAndTheCompanyList)
{
    TKxTestDatabase db;
    TDmCom dm;
    dm.qEmpresa->SetParamByName(QStringLiteral("PK_EMPRESAS"), 1);
    dm.qEmpresa->Open();
    ASSERT_EQ(dm.qEmpresa->RecordCount(), 1);
    dm.qSelEmpresa->Open();
    ASSERT_EQ(dm.qSelEmpresa->RecordCount(), 1);
    EXPECT_EQ(dm.qSelEmpresa->FieldByName(QStringLiteral("NOMEEMPRESA"))->AsString(), QStringLiteral("Empresa"));
    EXPECT_EQ(dm.qSelEmpresa->FieldByName(QStringLiteral("FK_PREFERENCIA"))->AsInteger(), 1);
    EXPECT_EQ(dm.DsSelEmpresa->DataSet(), dm.qSelEmpresa);
}

}  // namespace
