// The economic indices register, offscreen: a code typed once and never
// repeated, and locked once the index exists.
#include "manindice.h"

#include "dcmetamanager.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QGroupBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace indice_screens_test {

QStringList Clica(TKxToolNavigator* navigator, int button, std::initializer_list<int> respostas = {})
{
    TKxScriptedMessageSink sink(respostas);
    navigator->ButtonClick(button);
    return sink.Texts();
}

QVariant Valor(const QString& sql)
{
    std::unique_ptr<TKxDataSet> query = OpenSQL(sql);
    return query->IsEmpty() ? QVariant() : query->Fields(0)->Value();
}

class IndiceScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        m_db.Execute({"INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO, VLRMENSAL) VALUES ('USD', 'DOLAR', '0')"});
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_tela = std::make_unique<TManIndice>();
        m_tela->CreateForm();
        m_tela->show();
        m_tela->FormActivate();
    }

    void TearDown() override
    {
        m_tela->hide();
        m_tela->DestroyForm();
        m_tela.reset();
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TManIndice> m_tela;
};

TEST_F(IndiceScreen, CodigoRepetidoERecusadoEFicaTravadoNaEdicao)
{
    TManIndice* tela = m_tela.get();
    EXPECT_EQ(tela->CaptionBase(), QStringLiteral("Índices"));
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    Clica(tela->ToolNavigator1, nbNovo);
    TKxDataSet* indice = tela->qAllIndice;
    indice->FieldByName(QStringLiteral("PK_INDICE"))->SetAsString(QStringLiteral("USD"));
    indice->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("OUTRO DOLAR"));
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{QStringLiteral("Este código já existe.")});
    EXPECT_EQ(indice->State(), dsInsert);

    indice->FieldByName(QStringLiteral("PK_INDICE"))->SetAsString(QStringLiteral("EUR"));
    indice->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("EURO"));
    indice->FieldByName(QStringLiteral("SIGLAMUNDIAL"))->SetAsString(QStringLiteral("EUR"));
    const QStringList gravar = Clica(tela->ToolNavigator1, nbGravar);
    EXPECT_TRUE(gravar.isEmpty()) << gravar.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT SIGLAMUNDIAL FROM ALLINDICE WHERE PK_INDICE = 'EUR'")).toString(),
              QStringLiteral("EUR"));

    // Editing never offers the code again.
    tela->KxPageControl->setCurrentWidget(tela->KxPagPesquisa);
    ASSERT_NE(tela->LookUpForm1->Form(), nullptr);
    tela->LookUpForm1->Form()->Search();
    ASSERT_TRUE(tela->LookUpForm1->Form()->Query->Locate(QStringLiteral("CODIGO"), QStringLiteral("EUR")));
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    Clica(tela->ToolNavigator1, nbEditar);
    EXPECT_EQ(indice->State(), dsEdit);
    EXPECT_FALSE(tela->ldbIndice->isEnabled());
    Clica(tela->ToolNavigator1, nbCancelar, {IDYES});
    EXPECT_TRUE(tela->ldbIndice->isEnabledTo(tela->grpDados));
}

TEST_F(IndiceScreen, ExclusaoSoComSimNaPergunta)
{
    TManIndice* tela = m_tela.get();
    tela->KxPageControl->setCurrentWidget(tela->KxPagPesquisa);
    ASSERT_NE(tela->LookUpForm1->Form(), nullptr);
    tela->LookUpForm1->Form()->Search();
    ASSERT_TRUE(tela->LookUpForm1->Form()->Query->Locate(QStringLiteral("CODIGO"), QStringLiteral("USD")));
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    const QString pergunta = QStringLiteral("Você deseja excluir esse Registro?");
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbDeletar, {IDNO}), QStringList{pergunta});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ALLINDICE WHERE PK_INDICE = 'USD'")).toInt(), 1);
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbDeletar, {IDYES}).value(0), pergunta);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ALLINDICE WHERE PK_INDICE = 'USD'")).toInt(), 0);
}

}  // namespace indice_screens_test
