// The price tables screen, offscreen: required fields and repeated codes,
// the mass adjustment saved with the table, a changed price saved with its
// history and the product's change date in one go, a product never twice in
// a table, the copy with a factor, and the product search.
#include "manlistapreco.h"

#include "dmprecos.h"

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
#include "lookupform.h"
#include "lookupfrm.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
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

// Table 1 "VAREJO" in REAL: P1 PARAFUSO at 100 (tolerances 10 and 5), P2
// PORCA at 55,55. Table 2 "VAZIA". Product P3 ARRUELA in no table.
class ManListaPrecoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        m_db.Execute({
            "INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO) VALUES ('REAL', 'REAL')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P1', 'PARAFUSO', 'PARAFUSO')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P2', 'PORCA', 'PORCA')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P3', 'ARRUELA', 'ARRUELA')",
            "UPDATE OR INSERT INTO FATTABPRECO (PK_TABPRECO, FK_ALLINDICE, DESCRICAO, ICMSINCLUSO) VALUES (1, 'REAL', 'VAREJO', '0') MATCHING (PK_TABPRECO)",
            "INSERT INTO FATTABPRECO (PK_TABPRECO, FK_ALLINDICE, DESCRICAO) VALUES (2, 'REAL', 'VAZIA')",
            "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO, TOLERANCIAMAX, TOLERANCIAMIN) "
            "VALUES (1, 1, 'P1', 100, 10, 5)",
            "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO) VALUES (2, 1, 'P2', 55.55)",
            "ALTER SEQUENCE FATTABPRECO RESTART WITH 10",
            "ALTER SEQUENCE FATPRECOVENDA RESTART WITH 10",
        });
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        TDmPrecos::PedeTexto = [this](const QString& titulo, const QString&, QString& texto) {
            m_titulos << titulo;
            texto = m_respostas.isEmpty() ? QString() : m_respostas.takeFirst();
            return true;
        };
        screen = std::make_unique<TManListaPreco>();
        screen->CreateForm();
        screen->show();
    }
    void TearDown() override
    {
        TDmPrecos::PedeTexto = nullptr;
        if (screen) {
            screen->hide();
            screen->DestroyForm();
            screen.reset();
        }
    }

    void Abre(int tabela)
    {
        ASSERT_NE(screen->LookUpForm1->Form(), nullptr);
        TKxDataSet* lista = screen->LookUpForm1->Form()->Query;
        ASSERT_TRUE(lista->Locate(QStringLiteral("PK_TABPRECO"), tabela));
        screen->KxPageControl->setCurrentWidget(screen->KxPagDados);
        ASSERT_TRUE(screen->qTabPreco->Active());
        ASSERT_EQ(screen->qTabPreco->FieldByName(QStringLiteral("PK_TABPRECO"))->AsInteger(), tabela);
    }

    TKxField* Preco(const char* nome) { return screen->qFatPrecoVenda->FieldByName(QString::fromLatin1(nome)); }

    TKxTestDatabase m_db;
    std::unique_ptr<TManListaPreco> screen;
    QStringList m_respostas;
    QStringList m_titulos;
};

TEST_F(ManListaPrecoTest, OpensATableWithItsPrices)
{
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Listas de preço"));
    Abre(1);
    EXPECT_EQ(screen->qFatPrecoVenda->RecordCount(), 2);
    EXPECT_TRUE(screen->btnComissoes->isVisible());
    EXPECT_TRUE(screen->btnCopiar->isEnabled());
    EXPECT_FALSE(screen->btnReajuste->isEnabled());
    EXPECT_TRUE(screen->tnPrecos->isEnabled());
    QAbstractItemModel* model = screen->grdPrecos->model();
    EXPECT_EQ(model->data(model->index(0, 0)).toString(),
              QStringLiteral("P1").leftJustified(30, QLatin1Char(' ')) + QStringLiteral(" - PARAFUSO"));
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), QStringLiteral("REAL 100,00"));
}

TEST_F(ManListaPrecoTest, PriceGridPaintsEachRowsOwnProductAndPrice)
{
    Abre(1);
    QAbstractItemModel* model = screen->grdPrecos->model();
    const auto linhas = [model] {
        QStringList textos;
        for (int linha = 0; linha < model->rowCount(); ++linha)
            textos << model->data(model->index(linha, 0)).toString().simplified() + QLatin1Char('|')
                          + model->data(model->index(linha, 1)).toString();
        return textos;
    };
    const QStringList esperadas{"P1 - PARAFUSO|REAL 100,00", "P2 - PORCA|REAL 55,55"};
    // Whichever price is current, every row shows its own.
    for (const char* atual : {"P1", "P2"}) {
        SCOPED_TRACE(atual);
        ASSERT_TRUE(screen->qFatPrecoVenda->Locate(QStringLiteral("FK_PRODUTO"), QString::fromLatin1(atual)));
        EXPECT_EQ(linhas(), esperadas);
    }
}

TEST_F(ManListaPrecoTest, AMassAdjustmentIsSavedWithTheTable)
{
    Abre(1);
    screen->ToolNavigator1->ButtonClick(nbEditar);
    EXPECT_TRUE(screen->btnReajuste->isEnabled());
    EXPECT_FALSE(screen->tnPrecos->isEnabled());
    m_respostas << QStringLiteral("-10");
    screen->btnReajuste->click();
    EXPECT_EQ(m_titulos, QStringList{QStringLiteral("Percentual de reajuste")});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT PRECO FROM FATPRECOVENDA WHERE FK_TABPRECO = 1 ORDER BY FK_PRODUTO")),
              (QStringList{"100.0000", "55.5500"}));
    TKxScriptedMessageSink mensagens;
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), QStringList{});
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(Linhas(QStringLiteral("SELECT PRECO FROM FATPRECOVENDA WHERE FK_TABPRECO = 1 ORDER BY FK_PRODUTO")),
              (QStringList{"90.0000", "49.9950"}));
}

TEST_F(ManListaPrecoTest, TableRefusals)
{
    Abre(1);
    screen->ToolNavigator1->ButtonClick(nbNovo);
    ASSERT_EQ(screen->qTabPreco->State(), dsInsert);
    EXPECT_EQ(screen->qTabPreco->FieldByName(QStringLiteral("ICMSINCLUSO"))->AsString(), QStringLiteral("1"));
    EXPECT_EQ(screen->qFatPrecoVenda->RecordCount(), 0);
    TKxScriptedMessageSink mensagens;
    screen->qTabPreco->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("NOVA"));
    screen->ToolNavigator1->ButtonClick(nbGravar);
    ASSERT_EQ(mensagens.Count(), 1);
    EXPECT_TRUE(mensagens.Last().Text.contains(QStringLiteral("Índice"))) << mensagens.Last().Text.toStdString();
    mensagens.Clear();
    screen->qTabPreco->FieldByName(QStringLiteral("FK_ALLINDICE"))->SetAsString(QStringLiteral("REAL"));
    screen->qTabPreco->FieldByName(QStringLiteral("PK_TABPRECO"))->SetAsInteger(2);
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("Este código já existe.")});
    EXPECT_EQ(screen->qTabPreco->State(), dsInsert);
    mensagens.Clear();
    screen->qTabPreco->FieldByName(QStringLiteral("PK_TABPRECO"))->SetAsInteger(30);
    screen->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), QStringList{});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT DESCRICAO, ICMSINCLUSO FROM FATTABPRECO WHERE PK_TABPRECO = 30")),
              QStringList{"NOVA|1"});
}

TEST_F(ManListaPrecoTest, AChangedPriceIsSavedWithItsHistory)
{
    Abre(1);
    ASSERT_TRUE(screen->qFatPrecoVenda->Locate(QStringLiteral("FK_PRODUTO"), QStringLiteral("P1")));
    screen->tnPrecos->ButtonClick(nbEditar);
    ASSERT_EQ(screen->qFatPrecoVenda->State(), dsEdit);
    EXPECT_TRUE(screen->grpPreco->isEnabled());
    Preco("PRECO")->SetAsString(QStringLiteral("120"));
    m_respostas << QStringLiteral("NOVO CUSTO");
    TKxScriptedMessageSink mensagens;
    screen->tnPrecos->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), QStringList{});
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(m_titulos, QStringList{QStringLiteral("Alteração de preços")});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT PRECO, CAST(DATAALT AS DATE) = CURRENT_DATE FROM FATPRECOVENDA "
                                    "WHERE FK_PRODUTO = 'P1'")),
              QStringList{"120.0000|True"});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT FK_TABPRECO, FK_PRODUTO, DESCRICAO, VALORANTERIOR FROM FATTABPRECOLOG")),
              QStringList{"1|P1|NOVO CUSTO|100.0000"});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT PK_PRODUTO FROM FATPRODUTO WHERE DATAALTERACAO IS NOT NULL")),
              QStringList{"P1"});

    // Giving up the reason still saves the price, without a history row.
    screen->tnPrecos->ButtonClick(nbEditar);
    Preco("PRECO")->SetAsString(QStringLiteral("130"));
    mensagens.Answer(IDYES);
    screen->tnPrecos->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Count(), 1);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT PRECO FROM FATPRECOVENDA WHERE FK_PRODUTO = 'P1'")),
              QStringList{"130.0000"});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM FATTABPRECOLOG")), QStringList{"1"});
}

TEST_F(ManListaPrecoTest, AProductIsNeverTwiceInATable)
{
    Abre(1);
    screen->tnPrecos->ButtonClick(nbNovo);
    ASSERT_EQ(screen->qFatPrecoVenda->State(), dsInsert);
    Preco("FK_PRODUTO")->SetAsString(QStringLiteral("P2"));
    Preco("PRECO")->SetAsString(QStringLiteral("10"));
    TKxScriptedMessageSink mensagens;
    screen->tnPrecos->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("Este produto já existe nesta tabela de preços.")});
    EXPECT_EQ(screen->qFatPrecoVenda->State(), dsInsert);

    mensagens.Clear();
    Preco("FK_PRODUTO")->SetAsString(QStringLiteral("P3"));
    screen->tnPrecos->ButtonClick(nbGravar);
    EXPECT_EQ(mensagens.Texts(), QStringList{});
    EXPECT_TRUE(m_titulos.isEmpty());  // a new price has no former value to explain
    EXPECT_EQ(Linhas(QStringLiteral("SELECT FK_PRODUTO, PRECO FROM FATPRECOVENDA WHERE FK_TABPRECO = 1 ORDER BY 1")),
              (QStringList{"P1|100.0000", "P2|55.5500", "P3|10.0000"}));
}

TEST_F(ManListaPrecoTest, CopyAndPasteMakesANewTable)
{
    Abre(1);
    screen->btnCopiar->click();
    EXPECT_EQ(screen->btnCopiar->text(), QStringLiteral("&Colar"));
    m_respostas << QStringLiteral("5.00");
    TKxScriptedMessageSink mensagens;
    screen->btnCopiar->click();
    EXPECT_EQ(screen->btnCopiar->text(), QStringLiteral("&Copiar"));
    EXPECT_EQ(mensagens.Texts(), QStringList{});
    EXPECT_EQ(m_titulos, QStringList{QStringLiteral("Percentual")});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT T.DESCRICAO, P.FK_PRODUTO, P.PRECO FROM FATTABPRECO T INNER JOIN "
                                    "FATPRECOVENDA P ON P.FK_TABPRECO = T.PK_TABPRECO WHERE T.PK_TABPRECO >= 10 "
                                    "ORDER BY 2")),
              (QStringList{"VAREJO(Copia)|P1|105.0000", "VAREJO(Copia)|P2|58.3275"}));
}

TEST_F(ManListaPrecoTest, FindsAProductByCodeOrDescription)
{
    Abre(1);
    struct Caso {
        const char* texto;
        const char* produto;  // nullptr: not found
    } casos[] = {{"p2", "P2"}, {"rafu", "P1"}, {"ARRUELA", nullptr}, {"X' OR '1'='1", nullptr}};
    for (const Caso& caso : casos) {
        screen->qFatPrecoVenda->First();
        screen->edtLocalizar->setText(QString::fromLatin1(caso.texto));
        TKxScriptedMessageSink mensagens;
        if (caso.produto) {
            screen->LocalizaProduto();
            EXPECT_EQ(Preco("FK_PRODUTO")->AsString(), QString::fromLatin1(caso.produto)) << caso.texto;
            EXPECT_EQ(mensagens.Count(), 0) << caso.texto;
        } else {
            EXPECT_THROW(screen->LocalizaProduto(), EKxAbort) << caso.texto;
            EXPECT_EQ(mensagens.Texts(),
                      QStringList{QStringLiteral("Produto: [") + QString::fromLatin1(caso.texto).toUpper() +
                                  QStringLiteral("] não localizado!")});
        }
    }
}

}  // namespace

TEST_F(ManListaPrecoTest, CommissionsOpenTheCommissionTablesBesideThePriceTables)
{
    Abre(1);
    TKxScriptedMessageSink caixas;
    screen->btnComissoes->click();
    EXPECT_TRUE(caixas.Texts().isEmpty()) << caixas.Texts().join('|').toStdString();
    QWidget* comissoes = nullptr;
    for (QWidget* janela : QApplication::topLevelWidgets())
        if (janela->objectName() == QLatin1String("frmComissoesTabPreco") && janela->isVisible())
            comissoes = janela;
    ASSERT_NE(comissoes, nullptr);
    EXPECT_FALSE(comissoes->isModal());
    EXPECT_EQ(comissoes->windowTitle(), QStringLiteral("Comissões por Tabela de preço"));
    comissoes->close();
}
