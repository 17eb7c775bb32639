// The fiscal data module and the commercial module's company sets: every
// statement opens on a new database, and a new row gets its key from the
// table's generator exactly where the user does not type it.
#include "configuracaoinicial.h"
#include "dmcom.h"
#include "dmfatfis.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxfield.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(DmFatFisTest, EverySetOpensAndNewRowsTakeTheGeneratorKeyOnlyWhereNoCodeIsTyped)
{
    TKxTestDatabase db;
    SemConfiguracaoInicial(db);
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

// A detail is saved with its master: its new rows take the master's key (typed
// or generated) and reach the database when the master's changes are applied.
TEST(DmFatFisTest, DetailRowsAreSavedWithTheirMaster)
{
    TKxTestDatabase db;
    TDmFatFis dm;
    struct Detalhe {
        TKxDataSet* dataSet;
        const char* tabela;
        const char* chaveMestre;
        QVariantMap campos;  // required columns besides the keys
    };
    struct Caso {
        TKxDataSet* mestre;
        QVariant codigo;  // typed key; null where the generator gives it
        QVariantMap campos;
        QVector<Detalhe> detalhes;
    } const casos[] = {
        {dm.qFatOperNota, {}, {{"DESCRICAO", "VENDA"}},
         {{dm.qFatOperNotaAdj, "FATOPERNOTAADJ", "FK_OPERNOTA", {}},
          {dm.qAutoFiscalPadrao, "AUTOFISCALPADRAO", "FK_OPERNOTA", {}}}},
        {dm.qAutomacaoMacro, {}, {},
         {{dm.qAutomacaoMacroAdj, "FATAUTOMACAOMACROADJ", "FK_AUTOMACAOMACRO", {}}}},
        {dm.qClasseIcms, {}, {},
         {{dm.qClasseIcmsAliq, "FATCLASSEICMSALIQ", "FK_CLASSEICMS", {}},
          {dm.qClasseIcmsOrigDest, "FATCLASSEICMSORIGDEST", "FK_CLASSEICMS", {}}}},
        {dm.qFatSerieNota, QStringLiteral("T9"), {{"DESCRICAO", "TESTE"}},
         {{dm.qFatSerieNotaEmpresa, "FATSERIENOTAEMPRESA", "FK_SERIENOTA", {{"FK_EMPRESA", 1}, {"PROXIMANOTA", 7}}}}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.mestre->Name.toStdString());
        caso.mestre->Close();
        caso.mestre->SetParamByName(caso.mestre->ParamNames().value(0), caso.codigo.isNull() ? QVariant(-1) : caso.codigo);
        caso.mestre->Open();
        for (const Detalhe& detalhe : caso.detalhes)
            detalhe.dataSet->Open();
        caso.mestre->Insert();
        if (!caso.codigo.isNull())
            caso.mestre->PKField()->SetValue(caso.codigo);
        for (auto it = caso.campos.constBegin(); it != caso.campos.constEnd(); ++it)
            caso.mestre->FieldByName(it.key())->SetValue(it.value());
        caso.mestre->Post();
        const QVariant chave = caso.mestre->PKField()->Value();
        ASSERT_FALSE(chave.isNull());
        for (const Detalhe& detalhe : caso.detalhes) {
            detalhe.dataSet->Insert();
            for (auto it = detalhe.campos.constBegin(); it != detalhe.campos.constEnd(); ++it)
                detalhe.dataSet->FieldByName(it.key())->SetValue(it.value());
            detalhe.dataSet->Post();
        }
        ASSERT_NO_THROW(caso.mestre->ApplyChanges());
        for (const Detalhe& detalhe : caso.detalhes) {
            SCOPED_TRACE(detalhe.tabela);
            std::unique_ptr<TKxDataSet> conta(TKxDataSet::CreateQuery(
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :CHAVE")
                    .arg(QLatin1String(detalhe.tabela), QLatin1String(detalhe.chaveMestre))));
            conta->SetParamByName(QStringLiteral("CHAVE"), chave);
            conta->Open();
            EXPECT_EQ(conta->Fields(0)->AsInteger(), 1);
        }
        for (const Detalhe& detalhe : caso.detalhes)
            detalhe.dataSet->Close();
        caso.mestre->Close();
    }
}

TEST(DmFatFisTest, TheReturnFormulasOfOneDirection)
{
    TKxTestDatabase db;
    // Only the formulas made here: a new database ships return formulas too.
    SemConfiguracaoInicial(db);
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
