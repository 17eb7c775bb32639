#include "mantabrateiocc.h"

#include "dcmetamanager.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "msgstack.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kCompleto = QStringLiteral("Rateio já totalizou 100% !!!");
const QString kAcima = QStringLiteral("Total de rateio superior a 100% !!!");

// Cost centres 101 to 103 of company 1 (103 in no appropriation, 104 inactive);
// table 1 "ADM" split 60 on 101; table 2 "CHEIA" split 40 + 60, used by a purchase order.
class ManTabRateioCCTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        m_db.Execute({
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, FK_EMPRESAS, ATIVO) "
            "VALUES (101, 'CC1', 'ADMINISTRATIVO', 1, '1')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, FK_EMPRESAS, ATIVO) "
            "VALUES (102, 'CC2', 'COMERCIAL', 1, '1')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, FK_EMPRESAS, ATIVO) "
            "VALUES (103, 'CC3', 'FABRICA', 1, '1')",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO) VALUES (1, 'DESP', 'DESPESAS')",
            "INSERT INTO FINAPROPFINANCCUSTO (PK_APROPFINANCCUSTO, FK_APROPFINAN, FK_CENTROCUSTO) VALUES (1, 1, 101)",
            "INSERT INTO FINAPROPFINANCCUSTO (PK_APROPFINANCCUSTO, FK_APROPFINAN, FK_CENTROCUSTO) VALUES (2, 1, 102)",
            "INSERT INTO FATRATEIOCC (PK_RATEIOCC, CODIGOTAB, DESCRICAO, PADRAO, FK_APROPFINAN) "
            "VALUES (1, 'ADM', 'ADMINISTRACAO', '1', 1)",
            "INSERT INTO FATRATEIOCC (PK_RATEIOCC, CODIGOTAB, DESCRICAO, PADRAO, FK_APROPFINAN) "
            "VALUES (2, 'CHEIA', 'RATEIO COMPLETO', '0', 1)",
            "INSERT INTO FATRATEIOCCADJ (PK_RATEIOCCADJ, FK_RATEIOCC, FK_CENTROCUSTO, PERCRATEIO) VALUES (1, 1, 101, 60)",
            "INSERT INTO FATRATEIOCCADJ (PK_RATEIOCCADJ, FK_RATEIOCC, FK_CENTROCUSTO, PERCRATEIO) VALUES (2, 2, 101, 40)",
            "INSERT INTO FATRATEIOCCADJ (PK_RATEIOCCADJ, FK_RATEIOCC, FK_CENTROCUSTO, PERCRATEIO) VALUES (3, 2, 102, 60)",
            "INSERT INTO FATPEDIDO (PK_PEDIDO, FK_RATEIOCC) VALUES (1, 2)",
            "ALTER SEQUENCE FATRATEIOCC RESTART WITH 10",
            "ALTER SEQUENCE FATRATEIOCCADJ RESTART WITH 10",
        });
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        screen = std::make_unique<TManTabRateioCC>();
        screen->CreateForm();
        screen->show();
    }
    void TearDown() override
    {
        if (screen) {
            screen->hide();
            screen->DestroyForm();
        }
    }

    // The table as a purchase order opens it.
    void Abre(int tabela)
    {
        screen->PopMessage(TMsgObject(), {QStringLiteral("PEDIDO"), tabela});
        ASSERT_EQ(screen->KxPageControl->currentWidget(), screen->KxPagDados);
        ASSERT_TRUE(screen->qRateioCC->Active());
    }
    TKxField* Linha(const char* nome) { return screen->qRateioCCAdj->FieldByName(QString::fromLatin1(nome)); }
    QString Soma(int tabela)
    {
        std::unique_ptr<TKxDataSet> q = OpenSQL(
            QStringLiteral("SELECT COALESCE(SUM(PERCRATEIO), 0) FROM FATRATEIOCCADJ WHERE FK_RATEIOCC = ") +
            QString::number(tabela));
        return q->Fields(0)->AsBCD().Rescaled(2).ToString();
    }

    QList<int> Tabelas()
    {
        QList<int> keys;
        std::unique_ptr<TKxDataSet> q = OpenSQL(QStringLiteral("SELECT PK_RATEIOCC FROM FATRATEIOCC ORDER BY 1"));
        for (q->First(); !q->Eof(); q->Next())
            keys.append(q->Fields(0)->AsInteger());
        return keys;
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TManTabRateioCC> screen;
};

TEST_F(ManTabRateioCCTest, OpensFromAnOrderWithItsTotal)
{
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Manutenção de tabela de rateio por centro de custo"));
    Abre(2);
    EXPECT_FALSE(screen->KxPageControl->isTabVisible(screen->KxPageControl->indexOf(screen->KxPagPesquisa)));
    EXPECT_EQ(screen->qRateioCC->FieldByName(QStringLiteral("CODIGOTAB"))->AsString(), QStringLiteral("CHEIA"));
    EXPECT_EQ(screen->qRateioCCAdj->RecordCount(), 2);
    EXPECT_EQ(screen->edtTotalRateio->text(), QStringLiteral("100,00"));
    EXPECT_FALSE(screen->pnlCabecalho->isEnabled());
    EXPECT_FALSE(screen->pnlRateio->isEnabled());
    // The grid names each row's cost centre by its code and description.
    QAbstractItemModel* model = screen->grdRateio->model();
    QStringList linhas;
    for (int row = 0; row < model->rowCount(); ++row)
        linhas << model->data(model->index(row, 0)).toString() + QLatin1Char('|') +
                      model->data(model->index(row, 1)).toString();
    linhas.sort();
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("CC1|ADMINISTRATIVO"), QStringLiteral("CC2|COMERCIAL")}));
}

TEST_F(ManTabRateioCCTest, AFullTableRefusesANewRow)
{
    Abre(2);
    screen->ToolNavigator1->ButtonClick(nbEditar);
    TKxScriptedMessageSink mensagens;
    screen->tnRateio->ButtonClick(nbNovo);
    EXPECT_EQ(mensagens.Texts(), QStringList{kCompleto});
    EXPECT_EQ(screen->qRateioCCAdj->State(), dsBrowse);
    EXPECT_EQ(screen->qRateioCCAdj->RecordCount(), 2);
}

TEST_F(ManTabRateioCCTest, ANewRowProposesWhatIsLeftAndTheTableSavesWhole)
{
    Abre(1);
    EXPECT_EQ(screen->edtTotalRateio->text(), QStringLiteral("60,00"));
    screen->ToolNavigator1->ButtonClick(nbEditar);
    EXPECT_TRUE(screen->pnlCabecalho->isEnabled());
    screen->tnRateio->ButtonClick(nbNovo);
    ASSERT_EQ(screen->qRateioCCAdj->State(), dsInsert);
    EXPECT_TRUE(screen->pnlRateio->isEnabled());
    EXPECT_FALSE(screen->grdRateio->isEnabled());
    EXPECT_EQ(Linha("PERCRATEIO")->AsBCD().Rescaled(2).ToString(), QStringLiteral("40.00"));

    Linha("FK_CENTROCUSTO")->SetAsInteger(102);
    TKxScriptedMessageSink mensagens;
    screen->tnRateio->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), QStringList{});
    EXPECT_EQ(screen->qRateioCCAdj->State(), dsBrowse);
    EXPECT_EQ(screen->edtTotalRateio->text(), QStringLiteral("100,00"));
    EXPECT_EQ(Soma(1), QStringLiteral("60.00"));  // rows wait for the table's save

    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), QStringList{});
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(Soma(1), QStringLiteral("100.00"));
    EXPECT_FALSE(screen->pnlCabecalho->isEnabled());
}

TEST_F(ManTabRateioCCTest, ARowTakingTheTotalAbove100IsRefused)
{
    Abre(1);
    screen->ToolNavigator1->ButtonClick(nbEditar);
    screen->tnRateio->ButtonClick(nbNovo);
    Linha("FK_CENTROCUSTO")->SetAsInteger(102);
    Linha("PERCRATEIO")->SetAsString(QStringLiteral("40,01"));
    TKxScriptedMessageSink mensagens;
    screen->tnRateio->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), QStringList{kAcima});
    EXPECT_EQ(screen->qRateioCCAdj->State(), dsInsert);

    // Below 100 stays allowed.
    mensagens.Clear();
    Linha("PERCRATEIO")->SetAsString(QStringLiteral("30"));
    screen->tnRateio->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), QStringList{});
    EXPECT_EQ(screen->edtTotalRateio->text(), QStringLiteral("90,00"));

    // Editing a row counts its own old share only once: 60 -> 70 fits, 71 does not.
    ASSERT_TRUE(screen->qRateioCCAdj->Locate(QStringLiteral("PK_RATEIOCCADJ"), 1));
    screen->tnRateio->ButtonClick(nbEditar);
    Linha("PERCRATEIO")->SetAsString(QStringLiteral("71"));
    screen->tnRateio->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), QStringList{kAcima});
    mensagens.Clear();
    Linha("PERCRATEIO")->SetAsString(QStringLiteral("70"));
    screen->tnRateio->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), QStringList{});
    EXPECT_EQ(screen->edtTotalRateio->text(), QStringLiteral("100,00"));
}

TEST_F(ManTabRateioCCTest, LeavingAFittingPercentageGoesBackToTheCostCentre)
{
    Abre(1);
    screen->ToolNavigator1->ButtonClick(nbEditar);
    screen->tnRateio->ButtonClick(nbNovo);
    Linha("FK_CENTROCUSTO")->SetAsInteger(102);
    screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));

    // Over the 100 the focus stays where it is (the exit is refused).
    Linha("PERCRATEIO")->SetAsString(QStringLiteral("45"));
    screen->ldbPercRateio->setFocus();
    {
        TKxScriptedMessageSink mensagens;
        EXPECT_THROW(screen->ldbPercRateio->OnExit(screen->ldbPercRateio), EKxAbort);
        EXPECT_EQ(mensagens.Texts(), QStringList{kAcima});
    }
    QTest::qWait(20);
    EXPECT_TRUE(screen->ldbPercRateio->hasFocus());

    Linha("PERCRATEIO")->SetAsString(QStringLiteral("40"));
    TKxScriptedMessageSink mensagens;
    screen->ldbPercRateio->OnExit(screen->ldbPercRateio);
    QTest::qWait(20);
    EXPECT_TRUE(screen->ldbFK_CentroCusto->hasFocus());
    EXPECT_EQ(mensagens.Texts(), QStringList{});
}

TEST_F(ManTabRateioCCTest, CancellingTheTableDropsItsNewRows)
{
    Abre(1);
    screen->ToolNavigator1->ButtonClick(nbEditar);
    screen->tnRateio->ButtonClick(nbNovo);
    Linha("FK_CENTROCUSTO")->SetAsInteger(102);
    {
        TKxScriptedMessageSink mensagens;
        screen->tnRateio->ButtonClick(nbGravar);
        EXPECT_EQ(mensagens.Texts(), QStringList{});
    }
    EXPECT_EQ(screen->edtTotalRateio->text(), QStringLiteral("100,00"));
    TKxScriptedMessageSink mensagens({IDYES});
    screen->ToolNavigator1->ButtonClick(nbCancelar);
    EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("Cancelar as alterações efetuadas?")});
    EXPECT_EQ(screen->qRateioCC->State(), dsBrowse);
    EXPECT_EQ(screen->qRateioCCAdj->RecordCount(), 1);
    EXPECT_EQ(screen->qRateioCCAdj->ChangeCount(), 0);
    EXPECT_EQ(screen->edtTotalRateio->text(), QStringLiteral("60,00"));
    EXPECT_FALSE(screen->pnlCabecalho->isEnabled());

    // A later save of the table writes nothing of the cancelled row.
    screen->ToolNavigator1->ButtonClick(nbEditar);
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(Soma(1), QStringLiteral("60.00"));
}

TEST_F(ManTabRateioCCTest, RowRefusals)
{
    Abre(1);
    screen->ToolNavigator1->ButtonClick(nbEditar);
    struct Caso {
        const char* nome;
        int centro;  // 0: none
        const char* perc;
        const char* mensagem;
    } casos[] = {
        {"no cost centre", 0, "10", "O campo Centro Custo não pode estar em branco!"},
        {"no percentage", 102, "0", "O campo Perc.Rateio não pode estar em branco!"},
        {"a negative percentage", 102, "-10", "O campo Perc.Rateio não pode ser negativo!"},
        {"a cost centre of no appropriation", 103, "10",
         "Este centro de custo não está cadastrado na apropriação financeira"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        screen->tnRateio->ButtonClick(nbNovo);
        if (caso.centro)
            Linha("FK_CENTROCUSTO")->SetAsInteger(caso.centro);
        Linha("PERCRATEIO")->SetAsString(QString::fromLatin1(caso.perc));
        TKxScriptedMessageSink mensagens;
        screen->tnRateio->ButtonClick(nbGravar);
        EXPECT_EQ(mensagens.Texts(), QStringList{QString::fromUtf8(caso.mensagem)});
        EXPECT_EQ(screen->qRateioCCAdj->State(), dsInsert);
        screen->qRateioCCAdj->Cancel();
    }
}

TEST_F(ManTabRateioCCTest, ATableUsedByAnOrderIsNeverDeleted)
{
    Abre(2);
    {
        TKxScriptedMessageSink mensagens;
        screen->ToolNavigator1->ButtonClick(nbDeletar);
        EXPECT_EQ(mensagens.Texts(),
                  QStringList{QStringLiteral(
                      "Tabela de rateio de centro de custo não pode ser excluída !!!\rJá utilizada no pedido !!!")});
    }
    EXPECT_EQ(Tabelas(), (QList<int>{1, 2}));

    // A table no order uses goes, with its rows, once confirmed.
    Abre(1);
    TKxScriptedMessageSink mensagens({IDYES});
    screen->ToolNavigator1->ButtonClick(nbDeletar);
    EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("Confirma Exclusão?")});
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(Tabelas(), (QList<int>{2}));
    EXPECT_EQ(Soma(1), QStringLiteral("0.00"));
}

TEST_F(ManTabRateioCCTest, ANewTableNeedsCodeDescriptionAndAppropriation)
{
    Abre(1);
    screen->ToolNavigator1->ButtonClick(nbNovo);
    EXPECT_EQ(screen->edtTotalRateio->text(), QStringLiteral("0,00"));
    {
        TKxScriptedMessageSink mensagens;
        screen->ToolNavigator1->ButtonClick(nbGravar);
        EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("O campo Código não pode estar em branco!\n"
                                                                "O campo Descrição não pode estar em branco!\n"
                                                                "O campo Apropriação Financeira não pode estar em branco!")});
        EXPECT_EQ(screen->qRateioCC->State(), dsInsert);
    }
    screen->qRateioCC->FieldByName(QStringLiteral("CODIGOTAB"))->SetAsString(QStringLiteral("adm"));
    screen->qRateioCC->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("nova"));
    {
        // A code already in use is told on leaving the field.
        TKxScriptedMessageSink mensagens;
        EXPECT_THROW(screen->ldbCodigo->OnExit(screen->ldbCodigo), EKxAbort);
        EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("Código da tabela de rateio já cadastrado !!!")});
        mensagens.Clear();
        screen->ToolNavigator1->ButtonClick(nbGravar);
        EXPECT_EQ(mensagens.Texts(),
                  QStringList{QStringLiteral("O campo Apropriação Financeira não pode estar em branco!")});
    }
    screen->qRateioCC->FieldByName(QStringLiteral("CODIGOTAB"))->SetAsString(QStringLiteral("nova"));
    screen->qRateioCC->FieldByName(QStringLiteral("FK_APROPFINAN"))->SetAsInteger(1);
    screen->tnRateio->ButtonClick(nbNovo);
    EXPECT_EQ(Linha("PERCRATEIO")->AsBCD().Rescaled(2).ToString(), QStringLiteral("100.00"));
    Linha("FK_CENTROCUSTO")->SetAsInteger(101);
    TKxScriptedMessageSink mensagens;
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), QStringList{});
    std::unique_ptr<TKxDataSet> q = OpenSQL(QStringLiteral(
        "SELECT R.CODIGOTAB, R.DESCRICAO, A.PERCRATEIO FROM FATRATEIOCC R "
        "INNER JOIN FATRATEIOCCADJ A ON (A.FK_RATEIOCC = R.PK_RATEIOCC) WHERE R.PK_RATEIOCC >= 10"));
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->Fields(0)->AsString(), QStringLiteral("NOVA"));
    EXPECT_EQ(q->Fields(1)->AsString(), QStringLiteral("NOVA"));
    EXPECT_EQ(q->Fields(2)->AsBCD().Rescaled(2).ToString(), QStringLiteral("100.00"));
}

}  // namespace
