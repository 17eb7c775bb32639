// The withheld-tax frame, offscreen: the total of a title's taxes, a new or
// edited tax held to the title's value with the others, one row per tax, and
// rows that change only on an open title.
#include "manimpostorateio.h"

#include "dcmetamanager.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace impostorateio_test {

TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    EXPECT_TRUE(TKxDecimal::TryParse(QString::fromLatin1(texto), &valor)) << texto;
    return valor;
}

// Payable title 1 of 500,00 with IR 15,00 and PIS 30,00; taxes 901 IR, 902 PIS, 903 ISS.
class ImpostoRateioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        m_db.Execute({
            "INSERT INTO FINCPAG (PK_CPAG) VALUES (1)",
            "INSERT INTO FINIMPOSTO (PK_IMPOSTO, DESCRICAO) VALUES (901, 'IR')",
            "INSERT INTO FINIMPOSTO (PK_IMPOSTO, DESCRICAO) VALUES (902, 'PIS')",
            "INSERT INTO FINIMPOSTO (PK_IMPOSTO, DESCRICAO) VALUES (903, 'ISS')",
            "INSERT INTO FINCPAGIMPOSTO (PK_CPAGIMPOSTO, FK_CPAG, FK_IMPOSTO, VALOR) VALUES (1, 1, 901, 15)",
            "INSERT INTO FINCPAGIMPOSTO (PK_CPAGIMPOSTO, FK_CPAG, FK_IMPOSTO, VALOR) VALUES (2, 1, 902, 30)",
            "ALTER SEQUENCE FINCPAGIMPOSTO RESTART WITH 10",
        });
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_frame = std::make_unique<TmanImpostoRateio>(nullptr);
        m_frame->show();
        m_frame->HabilitaGrade = false;
        m_frame->TabelaImposto = QStringLiteral("FinCPagImposto");
        m_frame->CampoFK = QStringLiteral("FK_CPag");
        m_frame->TabelaTitulo = QStringLiteral("FinCPag");
        m_frame->CampoPK = QStringLiteral("PK_CPAG");
        m_frame->SetPkTitulo(1);
        m_frame->ValorTitulo = Dec("500");
        m_frame->HabilitaEdicao(false);
        m_frame->CarregaRateio();
    }

    QStringList Grava()
    {
        TKxScriptedMessageSink sink;
        try {
            m_frame->ToolNavigatorFrame->ButtonClick(nbGravar);
        } catch (const EKxAbort&) {
        }
        return sink.Texts();
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TmanImpostoRateio> m_frame;
};

TEST_F(ImpostoRateioTest, TaxesAreHeldToTheTitleValueWhetherNewOrEdited)
{
    EXPECT_EQ(m_frame->edtValorTotal->text(), QStringLiteral("45,00"));
    m_frame->SetSituacao(100);

    // 460 more would make 505,00.
    m_frame->ToolNavigatorFrame->ButtonClick(nbNovo);
    m_frame->qImpostos->FieldByName(QStringLiteral("FK_IMPOSTO"))->SetAsInteger(903);
    m_frame->qImpostos->FieldByName(QStringLiteral("VALOR"))->SetAsBCD(Dec("460"));
    QStringList textos = Grava();
    ASSERT_FALSE(textos.isEmpty());
    EXPECT_TRUE(textos.last().contains(QStringLiteral("505,000 dos valores de rateio,"))) << textos.last().toStdString();
    EXPECT_EQ(m_frame->qImpostos->State(), dsInsert);
    m_frame->qImpostos->FieldByName(QStringLiteral("VALOR"))->SetAsBCD(Dec("455"));
    EXPECT_TRUE(Grava().isEmpty());
    EXPECT_EQ(m_frame->edtValorTotal->text(), QStringLiteral("500,00"));

    // The PIS edited from 30 to 31 counts with the others: 501,00.
    ASSERT_TRUE(m_frame->qImpostos->Locate(QStringLiteral("FK_IMPOSTO"), 902));
    m_frame->ToolNavigatorFrame->ButtonClick(nbEditar);
    m_frame->qImpostos->FieldByName(QStringLiteral("VALOR"))->SetAsBCD(Dec("31"));
    textos = Grava();
    ASSERT_FALSE(textos.isEmpty());
    EXPECT_TRUE(textos.last().contains(QStringLiteral("501,000"))) << textos.last().toStdString();
    m_frame->qImpostos->FieldByName(QStringLiteral("VALOR"))->SetAsBCD(Dec("20"));
    EXPECT_TRUE(Grava().isEmpty());
    EXPECT_EQ(m_frame->edtValorTotal->text(), QStringLiteral("490,00"));
}

TEST_F(ImpostoRateioTest, ATaxOccursOncePerTitle)
{
    m_frame->SetSituacao(100);
    m_frame->ToolNavigatorFrame->ButtonClick(nbNovo);
    m_frame->qImpostos->FieldByName(QStringLiteral("FK_IMPOSTO"))->SetAsInteger(902);
    TKxScriptedMessageSink sink;
    EXPECT_FALSE(m_frame->FK_ImpostoExit());
    EXPECT_EQ(sink.Texts(), QStringList({QStringLiteral("\"Imposto já lançado no rateio !")}));
    m_frame->qImpostos->FieldByName(QStringLiteral("FK_IMPOSTO"))->SetAsInteger(903);
    EXPECT_TRUE(m_frame->FK_ImpostoExit());
}

TEST_F(ImpostoRateioTest, OnlyAnOpenTitleTakesChangesAndTheGridFollowsTheOwner)
{
    struct Caso {
        int situacao;
        bool grade;
        bool navegador;
        bool edicao;
        bool lista;
    };
    const Caso casos[] = {{100, false, true, true, false}, {3, true, false, false, true}, {0, false, false, false, false}};
    for (const Caso& caso : casos) {
        m_frame->HabilitaGrade = caso.grade;
        m_frame->HabilitaEdicao(false);
        m_frame->SetSituacao(caso.situacao);
        EXPECT_EQ(m_frame->ToolNavigatorFrame->isEnabled(), caso.navegador) << caso.situacao;
        EXPECT_EQ(m_frame->pnlEdit2->isEnabled(), caso.edicao) << caso.situacao;
        EXPECT_EQ(m_frame->pnlEdit->isEnabled(), caso.lista) << caso.situacao;
    }
    // Shown whatever the situation.
    EXPECT_EQ(m_frame->qImpostos->RecordCount(), 2);
}

}  // namespace impostorateio_test
