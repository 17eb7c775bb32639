#include "frmlicencaquimica.h"

#include "actioncatalogue.h"
#include "cliforgeneric.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbedit.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "licencaquimica.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "registersscreens.h"
#include "screenregistry.h"
#include "testdatabase.h"
#include "dcmetamanager.h"
#include "kxdbgrid.h"
#include "runtimesession.h"

#include <QAction>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Parties 1 (two licences) and 2 (one).
class LicencaQuimicaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        RunTimeSession()->SetCompany(1);
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (1, 'QUIMICA ALFA', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (2, 'TRANSPORTES BETA', '1')",
            "INSERT INTO LICENCAQUIMICA (PK_LICQUIMICA, NUMLIC, ORGAO, VALIDADE, FK_CLIFOR) "
            "VALUES (1, 'PF-100', 'POLICIA FEDERAL', '2027-01-31', 1)",
            "INSERT INTO LICENCAQUIMICA (PK_LICQUIMICA, NUMLIC, ORGAO, VALIDADE, FK_CLIFOR) "
            "VALUES (2, 'EX-200', 'EXERCITO', '2026-12-31', 1)",
            "INSERT INTO LICENCAQUIMICA (PK_LICQUIMICA, NUMLIC, ORGAO, VALIDADE, FK_CLIFOR) "
            "VALUES (3, 'PC-300', 'POLICIA CIVIL', '2027-06-30', 2)",
            "ALTER SEQUENCE LICENCAQUIMICA RESTART WITH 10",
        });
    }

    // The screen as the launcher shows it, with the party the action may carry.
    std::unique_ptr<TFrmLicencaQuimica> Abre(TCliForGeneric* cliFor)
    {
        m_acao = std::make_unique<QAction>();
        m_acao->setObjectName(QStringLiteral("actLicQuimica"));
        if (cliFor)
            m_acao->setProperty(TFrmLicencaQuimica::PropriedadeCliFor, QVariant::fromValue<QObject*>(cliFor));
        auto screen = std::make_unique<TFrmLicencaQuimica>();
        screen->SetAcao(m_acao.get());
        screen->CreateForm();
        screen->show();
        return screen;
    }

    static QStringList Listadas(TFrmLicencaQuimica& screen)
    {
        QStringList numeros;
        if (!screen.LookUpForm->Form())
            return numeros;
        TKxDataSet* query = screen.LookUpForm->Form()->Query;
        for (query->First(); !query->Eof(); query->Next())
            numeros << query->FieldByName(QStringLiteral("NUMERO"))->AsString();
        numeros.sort();
        return numeros;
    }

    TKxTestDatabase m_db;
    std::unique_ptr<QAction> m_acao;
};

TEST_F(LicencaQuimicaTest, FromTheMenuEveryLicenceAndANewOneWithoutHolder)
{
    auto screen = Abre(nullptr);
    EXPECT_EQ(screen->windowTitle().left(15), QStringLiteral("Licença Quimica"));
    EXPECT_EQ(screen->CliFor(), 0);
    EXPECT_EQ(Listadas(*screen),
              (QStringList{QStringLiteral("EX-200"), QStringLiteral("PC-300"), QStringLiteral("PF-100")}));
    EXPECT_TRUE(screen->edtCodigo->ReadOnly());
    screen->KxPageControl->setCurrentWidget(screen->KxPagDados);
    screen->ToolNavigator1->ButtonClick(nbNovo);
    EXPECT_TRUE(screen->Licenca()->GetInternalDataSet()->FieldByName(QStringLiteral("FK_CLIFOR"))->IsNull());
    EXPECT_TRUE(screen->pnlDados->isEnabled());
}

TEST_F(LicencaQuimicaTest, FromAPartyItsLicencesOnlyAndNewOnesAreItsOwn)
{
    TCliForGeneric cliFor;
    ASSERT_TRUE(cliFor.LoadByPk(2));
    auto screen = Abre(&cliFor);
    EXPECT_EQ(screen->CliFor(), 2);
    EXPECT_EQ(Listadas(*screen), QStringList{QStringLiteral("PC-300")});

    screen->KxPageControl->setCurrentWidget(screen->KxPagDados);
    screen->ToolNavigator1->ButtonClick(nbNovo);
    TLicencaQuimica* licenca = screen->Licenca();
    EXPECT_EQ(licenca->GetFieldAsLargeInt(TLicencaQuimica::Fk_clifor), 2);
    licenca->GetInternalDataSet()->FieldByName(QStringLiteral("NUMLIC"))->SetAsString(QStringLiteral("PF-999"));
    licenca->GetInternalDataSet()->FieldByName(QStringLiteral("ORGAO"))->SetAsString(QStringLiteral("POLICIA FEDERAL"));
    TKxScriptedMessageSink sink;
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(sink.Count(), 0) << sink.Texts().join(QLatin1Char('|')).toStdString();
    auto gravada = OpenSQL(QStringLiteral("SELECT FK_CLIFOR, PK_LICQUIMICA FROM LICENCAQUIMICA WHERE NUMLIC = 'PF-999'"));
    ASSERT_FALSE(gravada->IsEmpty());
    EXPECT_EQ(gravada->Fields(0)->AsInteger(), 2);
    EXPECT_GE(gravada->Fields(1)->AsInteger(), 10);
}

TEST_F(LicencaQuimicaTest, MenuLeafOpensTheRegisteredScreen)
{
    RegisterRegistersScreens();
    auto folha = OpenSQL(QStringLiteral(
        "SELECT P.Apelido, (SELECT COUNT(*) FROM WFCELULAATIVIDADE C WHERE C.FK_Celula = 1 AND C.FK_Atividade = "
        "A.PK_Atividade) FROM WFATIVIDADE A LEFT JOIN WFATIVIDADE P ON P.PK_Atividade = A.FK_Atividade "
        "WHERE A.Apelido = 'actLicQuimica'"));
    ASSERT_FALSE(folha->IsEmpty());
    EXPECT_EQ(folha->Fields(0)->AsString().trimmed(), QStringLiteral("ACTTABGER"));
    EXPECT_EQ(folha->Fields(1)->AsInteger(), 1);
    const TAcaoCatalogo* acao = FindAcaoCatalogo(QStringLiteral("actLicQuimica"));
    ASSERT_NE(acao, nullptr);
    EXPECT_TRUE(TScreenRegistry::IsRegistered(QString::fromLatin1(acao->FormClass)));
    EXPECT_TRUE(TScreenRegistry::IsRegistered(QStringLiteral("TManFiltros")));
}

} // namespace
