// The payment conditions screen, offscreen: instalments generated, kept or
// redefined (a saved redefinition leaves exactly the new rows), the 100 %
// checks on leaving a percentage and on saving, split conditions and the
// special kinds that cannot be split.
#include "configuracaoinicial.h"
#include "mancondpagto.h"

#include "dmfat.h"

#include "dcmetamanager.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

QStringList Linhas(const QString& sql)
{
    std::unique_ptr<TKxDataSet> q = OpenSQL(sql);
    QStringList linhas;
    for (q->First(); !q->Eof(); q->Next()) {
        QStringList campos;
        for (int i = 0; i < q->FieldCount(); ++i)
            campos << (q->Fields(i)->IsNull() ? QStringLiteral("null") : q->Fields(i)->AsString().trimmed());
        linhas << campos.join(QLatin1Char('|'));
    }
    return linhas;
}

QStringList Parcelas(int condicao)
{
    return Linhas(QStringLiteral("SELECT DIAS, CAST(PERCENTUAL AS NUMERIC(15,2)) FROM FATPARCCONDPAGTO "
                                 "WHERE FK_CONDPAGTO = %1 ORDER BY DIAS")
                      .arg(condicao));
}

// Conditions: 1 "30/60" with 30 and 60 days at 50 % each; 2 "METADE" with 30
// days at 50 %; 3 "FRACIONADA" split with 30 days at 0. Special kind 6.
class ManCondPagtoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        SemConfiguracaoInicial(m_db);
        m_db.Execute({
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, JUROS) VALUES (1, '30/60', 0)",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, JUROS) VALUES (2, 'METADE', 0)",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO, JUROS, FRACIONADA) VALUES (3, 'FRACIONADA', 0, '1')",
            "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (1, 1, 30, 50)",
            "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (2, 1, 60, 50)",
            "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (3, 2, 30, 50)",
            "INSERT INTO FATPARCCONDPAGTO (PK_PARCCONDPAGTO, FK_CONDPAGTO, DIAS, PERCENTUAL) VALUES (4, 3, 30, 0)",
            "INSERT INTO FATCONDPAGTOESPEC (PK_CONDPAGTOESPEC, DESCRICAO) VALUES (6, 'CARTAO')",
            "ALTER SEQUENCE FATCONDPAGTO RESTART WITH 10",
            "ALTER SEQUENCE FATPARCCONDPAGTO RESTART WITH 10",
        });
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        screen = std::make_unique<TManCondPagto>();
        screen->CreateForm();
        screen->show();
    }
    void TearDown() override
    {
        if (screen) {
            screen->hide();
            screen->DestroyForm();
            screen.reset();
        }
    }

    void Abre(int condicao)
    {
        ASSERT_NE(screen->LookUpForm1->Form(), nullptr);
        TKxDataSet* lista = screen->LookUpForm1->Form()->Query;
        ASSERT_TRUE(lista->Locate(QStringLiteral("PK_CONDPAGTO"), condicao));
        screen->KxPageControl->setCurrentWidget(screen->KxPagDados);
        ASSERT_TRUE(screen->qFatCondPagto->Active());
        ASSERT_EQ(screen->qFatCondPagto->FieldByName(QStringLiteral("PK_CONDPAGTO"))->AsInteger(), condicao);
    }

    void Gera(int quantidade, int intervalo, bool redefine)
    {
        screen->pgParcelas->setCurrentWidget(screen->tsGera);
        screen->edtQtdParcelas->setValue(quantidade);
        screen->edtIntervalo->setValue(intervalo);
        (redefine ? screen->rbRedefine : screen->rbMantem)->setChecked(true);
        screen->btnExecutar->click();
    }

    TKxField* Parcela(const char* nome) { return screen->qFatParcCondPagto->FieldByName(QString::fromLatin1(nome)); }

    TKxTestDatabase m_db;
    std::unique_ptr<TManCondPagto> screen;
};

TEST_F(ManCondPagtoTest, OpensAConditionWithItsTotal)
{
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Condições de pagamento"));
    Abre(1);
    EXPECT_EQ(screen->qFatParcCondPagto->RecordCount(), 2);
    EXPECT_EQ(screen->lblTotal->text(), QStringLiteral("Percentual Parcelas 100,00%"));
    EXPECT_FALSE(screen->pnlDados->isEnabled());
    EXPECT_FALSE(screen->grpParcela->isEnabled());
}

TEST_F(ManCondPagtoTest, ASavedRedefinitionLeavesExactlyTheNewRows)
{
    Abre(1);
    screen->ToolNavigator1->ButtonClick(nbEditar);
    TKxScriptedMessageSink mensagens;
    Gera(3, 30, true);
    EXPECT_EQ(mensagens.Texts(), QStringList{});
    EXPECT_EQ(screen->qFatParcCondPagto->RecordCount(), 3);
    EXPECT_EQ(screen->lblTotal->text(), QStringLiteral("Percentual Parcelas 100,00%"));
    // Nothing reaches the database before the condition is saved.
    EXPECT_EQ(Parcelas(1), (QStringList{"30|50.00", "60|50.00"}));

    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), QStringList{});
    EXPECT_EQ(screen->qFatCondPagto->State(), dsBrowse);
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(Parcelas(1), (QStringList{"30|33.33", "60|33.33", "90|33.34"}));
}

TEST_F(ManCondPagtoTest, KeepingRowsAddsAfterTheirDaysAndAFullConditionRefuses)
{
    Abre(2);
    screen->ToolNavigator1->ButtonClick(nbEditar);
    TKxScriptedMessageSink mensagens;
    Gera(2, 30, false);
    EXPECT_EQ(mensagens.Texts(), QStringList{});
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), QStringList{});
    EXPECT_EQ(Parcelas(2), (QStringList{"30|50.00", "60|25.00", "90|25.00"}));

    screen->ToolNavigator1->ButtonClick(nbEditar);
    Gera(1, 30, false);
    EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("Não é possivel adicionar, rateio de parcelas completo")});
    EXPECT_EQ(screen->qFatParcCondPagto->RecordCount(), 3);
}

TEST_F(ManCondPagtoTest, ATotalOtherThan100IsNotSaved)
{
    Abre(2);
    screen->ToolNavigator1->ButtonClick(nbEditar);
    screen->tnParcelas->ButtonClick(nbNovo);
    ASSERT_EQ(screen->qFatParcCondPagto->State(), dsInsert);
    EXPECT_TRUE(screen->grpParcela->isEnabled());
    Parcela("DIAS")->SetAsInteger(60);
    Parcela("PERCENTUAL")->SetAsString(QStringLiteral("49,4"));
    TKxScriptedMessageSink mensagens;
    screen->tnParcelas->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), QStringList{});
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(),
              QStringList{QStringLiteral("Verifique, não posso gravar,o percentual Total das parcelas não resulta 100%")});
    EXPECT_EQ(screen->qFatCondPagto->State(), dsEdit);
    EXPECT_EQ(Parcelas(2), QStringList{"30|50.00"});

    // Exactly 100 saves.
    mensagens.Clear();
    screen->tnParcelas->ButtonClick(nbEditar);
    Parcela("PERCENTUAL")->SetAsString(QStringLiteral("50"));
    screen->tnParcelas->ButtonClick(nbGravar);
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), QStringList{});
    EXPECT_EQ(Parcelas(2), (QStringList{"30|50.00", "60|50.00"}));
}

TEST_F(ManCondPagtoTest, LeavingAPercentageAbove100IsRefused)
{
    Abre(2);
    screen->ToolNavigator1->ButtonClick(nbEditar);
    screen->tnParcelas->ButtonClick(nbNovo);
    Parcela("DIAS")->SetAsInteger(60);
    struct Caso {
        const char* valor;
        bool recusa;
    } casos[] = {{"50,01", true}, {"50", false}, {"10", false}};
    for (const Caso& caso : casos) {
        Parcela("PERCENTUAL")->SetAsString(QString::fromLatin1(caso.valor));
        TKxScriptedMessageSink mensagens;
        if (caso.recusa) {
            EXPECT_THROW(screen->ldbPercentual->OnExit(screen->ldbPercentual), EKxAbort) << caso.valor;
            EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("Percentual supera o total de 100%")});
        } else {
            EXPECT_NO_THROW(screen->ldbPercentual->OnExit(screen->ldbPercentual)) << caso.valor;
            EXPECT_EQ(mensagens.Count(), 0) << caso.valor;
        }
    }
    // Editing the stored row counts its old share once: 50 -> 90 fits beside 10.
    TKxScriptedMessageSink mensagens;
    screen->tnParcelas->ButtonClick(nbGravar);
    ASSERT_TRUE(screen->qFatParcCondPagto->Locate(QStringLiteral("DIAS"), 30));
    screen->tnParcelas->ButtonClick(nbEditar);
    Parcela("PERCENTUAL")->SetAsString(QStringLiteral("90"));
    EXPECT_NO_THROW(screen->ldbPercentual->OnExit(screen->ldbPercentual));
    Parcela("PERCENTUAL")->SetAsString(QStringLiteral("90,01"));
    EXPECT_THROW(screen->ldbPercentual->OnExit(screen->ldbPercentual), EKxAbort);
}

TEST_F(ManCondPagtoTest, ANewConditionWithTwoInstalmentsOnTheSameDay)
{
    Abre(1);
    screen->ToolNavigator1->ButtonClick(nbNovo);
    ASSERT_EQ(screen->qFatCondPagto->State(), dsInsert);
    EXPECT_EQ(screen->qFatParcCondPagto->RecordCount(), 0);
    screen->qFatCondPagto->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("28/56"));
    TKxScriptedMessageSink mensagens;
    for (int i = 0; i < 2; ++i) {
        screen->tnParcelas->ButtonClick(nbNovo);
        Parcela("DIAS")->SetAsInteger(28);
        Parcela("PERCENTUAL")->SetAsString(QStringLiteral("50"));
        if (i == 0)
            screen->tnParcelas->ButtonClick(nbGravar);
        else
            EXPECT_THROW(screen->tnParcelas->ButtonClick(nbGravar), EKxAbort);
    }
    EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("Quantidade de dias já tem percentual.")});
    EXPECT_EQ(screen->qFatParcCondPagto->State(), dsInsert);
    Parcela("DIAS")->SetAsInteger(56);
    screen->tnParcelas->ButtonClick(nbGravar);
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Count(), 1);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT P.DIAS, C.DESCRICAO FROM FATPARCCONDPAGTO P INNER JOIN FATCONDPAGTO C "
                                    "ON C.PK_CONDPAGTO = P.FK_CONDPAGTO WHERE C.PK_CONDPAGTO >= 10 ORDER BY 1")),
              (QStringList{"28|28/56", "56|28/56"}));
}

TEST_F(ManCondPagtoTest, SplitConditionsAndTheKindsThatCannotBeSplit)
{
    Abre(3);
    EXPECT_TRUE(screen->ldbPercentual->testAttribute(Qt::WA_ForceDisabled));
    EXPECT_TRUE(screen->grdParcelas->isColumnHidden(1));
    EXPECT_FALSE(screen->lblTotal->isVisible());
    screen->ToolNavigator1->ButtonClick(nbEditar);
    TKxScriptedMessageSink mensagens;
    Gera(2, 15, false);
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), QStringList{});  // nothing asked of a split condition
    EXPECT_EQ(Parcelas(3), (QStringList{"30|0.00", "45|0.00", "60|0.00"}));

    // Kind 6 clears and locks the split box.
    screen->ToolNavigator1->ButtonClick(nbEditar);
    screen->qFatCondPagto->FieldByName(QStringLiteral("FK_CONDPAGTOESPEC"))->SetAsInteger(6);
    EXPECT_EQ(screen->qFatCondPagto->FieldByName(QStringLiteral("FRACIONADA"))->AsString(), QStringLiteral("0"));
    EXPECT_FALSE(screen->ldbFracionada->isEnabled());
    EXPECT_FALSE(screen->ldbPercentual->testAttribute(Qt::WA_ForceDisabled));
}

}  // namespace
