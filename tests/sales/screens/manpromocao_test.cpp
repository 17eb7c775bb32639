// The promotions screen, offscreen: a code from the generator that may not
// name another promotion, the header's required fields, the period of a saved
// promotion kept, price tables and products saved row by row, "V" stored by a
// box never ticked, and the product look-up limited to the promotion's tables.
#include "manpromocao.h"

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

// Promotion 1 "VERAO" (january 2026) on table 1; tables 1 "VAREJO" and 2
// "ATACADO"; products P1 (on table 1) and P2.
class ManPromocaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P1', 'PARAFUSO', 'PARAF')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P2', 'PORCA', 'PORCA')",
            "UPDATE OR INSERT INTO FATTABPRECO (PK_TABPRECO, DESCRICAO) VALUES (1, 'VAREJO') MATCHING (PK_TABPRECO)",
            "INSERT INTO FATTABPRECO (PK_TABPRECO, DESCRICAO) VALUES (2, 'ATACADO')",
            "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO) VALUES (1, 1, 'P1', 10)",
            "INSERT INTO FATTABPROMOCAO (PK_TABPROMOCAO, DESCRICAO, DATAINICIO, DATATERMINO) "
            "VALUES (1, 'VERAO', '2026-01-01', '2026-01-31')",
            "INSERT INTO FATTABPROMADJ (PK_TABPROMADJ, FK_TABPRECO, FK_TABPROMOCAO) VALUES (1, 1, 1)",
            "ALTER SEQUENCE FATTABPROMOCAO RESTART WITH 10",
            "ALTER SEQUENCE FATTABPROMADJ RESTART WITH 10",
            "ALTER SEQUENCE FATPRECOPROMPROD RESTART WITH 10",
        });
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        screen = std::make_unique<TManPromocao>();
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

    void Abre(int promocao)
    {
        ASSERT_NE(screen->LookUpForm1->Form(), nullptr);
        TKxDataSet* lista = screen->LookUpForm1->Form()->Query;
        if (promocao > 0) {
            ASSERT_TRUE(lista->Locate(QStringLiteral("Código"), promocao));
        } else {
            lista->Filter = QStringLiteral("Código = -5");
            lista->SetFiltered(true);
        }
        screen->KxPageControl->setCurrentWidget(screen->KxPagDados);
        ASSERT_TRUE(screen->qFatTabPromocao->Active());
    }

    TKxField* Cabecalho(const char* nome) { return screen->qFatTabPromocao->FieldByName(QString::fromLatin1(nome)); }
    TKxField* Produto(const char* nome) { return screen->qFatPrecoPromProd->FieldByName(QString::fromLatin1(nome)); }

    TKxTestDatabase m_db;
    std::unique_ptr<TManPromocao> screen;
};

TEST_F(ManPromocaoTest, ANewPromotionTakesItsCodeFromTheGeneratorAndChecksIt)
{
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Lista de promoção"));
    Abre(0);
    screen->ToolNavigator1->ButtonClick(nbNovo);
    ASSERT_EQ(screen->qFatTabPromocao->State(), dsInsert);
    EXPECT_GE(Cabecalho("PK_TABPROMOCAO")->AsInteger(), 10);
    EXPECT_TRUE(screen->pnlCabecalho->isEnabled());

    struct Caso {
        const char* nome;
        int codigo;
        const char* descricao;
        bool datas;
        QString mensagem;
    } casos[] = {
        {"another promotion's code", 1, "INVERNO", true, QStringLiteral("Código já cadastrado !!!")},
        {"code 0", 0, "INVERNO", true, QStringLiteral("Código")},
        {"no description", 20, "", true, QStringLiteral("Descrição")},
        {"no dates", 20, "INVERNO", false, QStringLiteral("Data de início")},
    };
    for (const Caso& caso : casos) {
        Cabecalho("PK_TABPROMOCAO")->SetAsInteger(caso.codigo);
        if (*caso.descricao)
            Cabecalho("DESCRICAO")->SetAsString(QString::fromLatin1(caso.descricao));
        else
            Cabecalho("DESCRICAO")->Clear();
        if (caso.datas) {
            Cabecalho("DATAINICIO")->SetValue(QDate(2026, 7, 1));
            Cabecalho("DATATERMINO")->SetValue(QDate(2026, 7, 31));
        } else {
            Cabecalho("DATAINICIO")->Clear();
            Cabecalho("DATATERMINO")->Clear();
        }
        TKxScriptedMessageSink mensagens;
        screen->ToolNavigator1->ButtonClick(nbGravar);
        ASSERT_EQ(mensagens.Count(), 1) << caso.nome;
        EXPECT_TRUE(mensagens.Last().Text.contains(caso.mensagem)) << caso.nome << ": " << mensagens.Last().Text.toStdString();
        EXPECT_EQ(screen->qFatTabPromocao->State(), dsInsert) << caso.nome;
    }
    // The code is checked on leaving it too.
    Cabecalho("PK_TABPROMOCAO")->SetAsInteger(1);
    {
        TKxScriptedMessageSink mensagens;
        EXPECT_THROW(screen->ldbCodigo->OnExit(screen->ldbCodigo), EKxAbort);
    }
    Cabecalho("PK_TABPROMOCAO")->SetAsInteger(20);
    Cabecalho("DESCRICAO")->SetAsString(QStringLiteral("INVERNO"));
    Cabecalho("DATAINICIO")->SetValue(QDate(2026, 7, 1));
    Cabecalho("DATATERMINO")->SetValue(QDate(2026, 7, 31));
    TKxScriptedMessageSink mensagens;
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), QStringList{});
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(Linhas(QStringLiteral("SELECT PK_TABPROMOCAO, DESCRICAO, DATAINICIO, DATATERMINO FROM FATTABPROMOCAO "
                                    "WHERE PK_TABPROMOCAO = 20")),
              QStringList{"20|INVERNO|2026-07-01|2026-07-31"});
    EXPECT_FALSE(screen->pnlCabecalho->isEnabled());
    EXPECT_TRUE(screen->tnTabelas->isEnabled());
}

TEST_F(ManPromocaoTest, TheDatesOfASavedPromotionAreReadOnlyInEdit)
{
    Abre(1);
    EXPECT_EQ(screen->qFatTabPromAdj->RecordCount(), 1);
    screen->ToolNavigator1->ButtonClick(nbEditar);
    EXPECT_FALSE(screen->ldbDataInicio->isEnabled());
    EXPECT_FALSE(screen->ldbDataTermino->isEnabled());
    EXPECT_FALSE(screen->ldbCodigo->isEnabled());
    EXPECT_TRUE(screen->ldbDescricao->isEnabled());
    TKxScriptedMessageSink mensagens({IDYES});
    screen->ToolNavigator1->ButtonClick(nbCancelar);
    EXPECT_FALSE(screen->ldbDataInicio->testAttribute(Qt::WA_ForceDisabled));
    EXPECT_EQ(screen->qFatTabPromAdj->RecordCount(), 1);
}

TEST_F(ManPromocaoTest, TablesAndProductsAreSavedRowByRow)
{
    Abre(1);
    screen->tnTabelas->ButtonClick(nbNovo);
    ASSERT_EQ(screen->qFatTabPromAdj->State(), dsInsert);
    TKxScriptedMessageSink mensagens;
    screen->tnTabelas->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Count(), 1);
    EXPECT_TRUE(mensagens.Last().Text.contains(QStringLiteral("Tabela de preço")));
    screen->qFatTabPromAdj->FieldByName(QStringLiteral("FK_TABPRECO"))->SetAsInteger(2);
    screen->tnTabelas->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Count(), 1);
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(Linhas(QStringLiteral("SELECT FK_TABPRECO FROM FATTABPROMADJ WHERE FK_TABPROMOCAO = 1 ORDER BY 1")),
              (QStringList{"1", "2"}));

    // The products may come only from the promotion's tables.
    screen->pgDetalhes->setCurrentWidget(screen->tsPromocao);
    EXPECT_EQ(screen->ldbProduto->LocateWhere(), QStringLiteral("FK_TABPRECO IN ('1','2') AND CONSTALISTAPRECOS = 1"));

    mensagens.Clear();
    screen->tnProdutos->ButtonClick(nbNovo);
    ASSERT_EQ(screen->qFatPrecoPromProd->State(), dsInsert);
    Produto("FK_PRODUTO")->SetAsString(QStringLiteral("P1"));
    screen->tnProdutos->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Count(), 1);
    EXPECT_TRUE(mensagens.Last().Text.contains(QStringLiteral("Valor")));
    Produto("PERVLR")->SetAsString(QStringLiteral("9,5"));
    Produto("QUANTIDADE")->SetAsString(QStringLiteral("10"));
    // Entering and leaving the box without ticking it stores "V".
    screen->ldbPercentual->OnExit(screen->ldbPercentual);
    screen->tnProdutos->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Count(), 1);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT FK_PRODUTO, PERVLR, QUANTIDADE, PERCOUVLR FROM FATPRECOPROMPROD "
                                    "WHERE FK_TABPROMOCAO = 1")),
              QStringList{"P1|9.5000|10.0000|V"});
}

}  // namespace
