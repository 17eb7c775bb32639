/*
 * Drives the filter maintenance screen through its navigator as a user would, against a test
 * database seeded in SetUp, and checks both the messages raised and the rows left in ALLFILTRO.
 * Each test opens the screen with Abre, which passes the kind as text through PopMessage. It then
 * picks a row on the search tab with Escolhe before clicking buttons through Clica. Scripted
 * message sinks capture every dialog text and supply the answers to confirmations, so Abre must
 * run before any helper that touches screen.
 */
#include "manfiltros.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "msgstack.h"
#include "testdatabase.h"
#include "dcmetamanager.h"
#include "kxdbgrid.h"
#include "runtimesession.h"

#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Kind 3 (party filter "REGIÃO", codes 1, N, S; S used by party 1 in slot 7),
// kind 12 (product filter "LINHA", codes 1, P; P used by product 1).
class ManFiltrosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        RunTimeSession()->SetCompany(1);
        // Five filter rows across kinds 3 and 12, plus one party and one product that each
        // reference a filter. Restarting the sequence at 10 puts keys it hands out above the
        // seeded 1 to 5.
        m_db.Execute({
            "DELETE FROM ALLFILTRO",
            "INSERT INTO ALLFILTRO (PK_FILTRO, CODIGO, DESCRICAO, TIPO) VALUES (1, '1', 'REGIÃO', 3)",
            "INSERT INTO ALLFILTRO (PK_FILTRO, CODIGO, DESCRICAO, TIPO) VALUES (2, 'N', 'NORTE', 3)",
            "INSERT INTO ALLFILTRO (PK_FILTRO, CODIGO, DESCRICAO, TIPO) VALUES (3, 'S', 'SUL', 3)",
            "INSERT INTO ALLFILTRO (PK_FILTRO, CODIGO, DESCRICAO, TIPO) VALUES (4, '1', 'LINHA', 12)",
            "INSERT INTO ALLFILTRO (PK_FILTRO, CODIGO, DESCRICAO, TIPO) VALUES (5, 'P', 'PREMIUM', 12)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FK_FILTRO7) VALUES (1, 'CLIENTE SUL', 3)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, FK_FILTRO2) VALUES ('1', 5)",
            "ALTER SEQUENCE ALLFILTRO RESTART WITH 10",
        });
    }

    void TearDown() override
    {
        // A test that fails before Abre leaves screen empty, and this check keeps TearDown from
        // dereferencing it.
        if (screen) {
            screen->hide();
            screen->DestroyForm();
        }
    }

    // The screen as a filter's link button opens it: the kind as text.
    void Abre(const QString& tipo)
    {
        // This sink lasts only for the opening, so any message raised while creating or showing
        // the form is captured here. The expectation requires there be none and prints their texts
        // joined by '|' otherwise.
        TKxScriptedMessageSink sink;
        screen = std::make_unique<TManFiltros>();
        screen->CreateForm();
        // The kind travels as the single string argument of the message. Non-numeric text such as
        // "abc" leaves Tipo() at 0, as the last test shows.
        screen->PopMessage(TMsgObject(), {tipo});
        screen->show();
        EXPECT_EQ(sink.Count(), 0) << sink.Texts().join(QLatin1Char('|')).toStdString();
    }

    QStringList Listados() const
    {
        QStringList codigos;
        // Returns an empty list when no lookup form exists, rather than dereferencing a null form.
        if (!screen->LookUpForm1->Form())
            return codigos;
        TKxDataSet* query = screen->LookUpForm1->Form()->Query;
        // Walks the lookup query from its first row, so the list keeps the query's own order and
        // the cursor ends at Eof.
        for (query->First(); !query->Eof(); query->Next())
            codigos << query->FieldByName(QStringLiteral("CODIGO"))->AsString();
        return codigos;
    }

    void Escolhe(int chave)
    {
        // Shows the search tab first when it is not current, then requires its lookup form to
        // exist before locating the key.
        if (screen->KxPageControl->currentWidget() != screen->KxPagPesquisa)
            screen->KxPageControl->setCurrentWidget(screen->KxPagPesquisa);
        ASSERT_NE(screen->LookUpForm1->Form(), nullptr);
        ASSERT_TRUE(screen->LookUpForm1->Form()->Query->Locate(QStringLiteral("PK_FILTRO"), chave));
        // After returning to the data tab, qFiltro must be active for the tests to read and edit
        // the chosen row's fields.
        screen->KxPageControl->setCurrentWidget(screen->KxPagDados);
        ASSERT_TRUE(screen->qFiltro->Active());
    }

    QStringList Clica(int botao, std::initializer_list<int> respostas = {})
    {
        // respostas scripts the replies (IDYES, IDNO) to confirmations raised by the click. The
        // returned texts are only those shown during this click, since the sink ends with the
        // call.
        TKxScriptedMessageSink sink(respostas);
        screen->ToolNavigator1->ButtonClick(botao);
        return sink.Texts();
    }

    TKxField* Campo(const char* nome) { return screen->qFiltro->FieldByName(QString::fromLatin1(nome)); }

    // Counts rows of every kind, which is 5 right after SetUp.
    static int Filtros()
    {
        return OpenSQL(QStringLiteral("SELECT COUNT(*) FROM ALLFILTRO"))->Fields(0)->AsInteger();
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TManFiltros> screen;
};

TEST_F(ManFiltrosTest, CaptionByKindWithTheNameOfItsCodeOneRow)
{
    // Kinds 3 and 12 have a code '1' row, whose description is appended after " - ". Kinds 10 and
    // 11 have none, so only the family name remains; 3 and 10 share the party family, 11 and 12
    // the product one.
    const struct {
        int tipo;
        const char* caption;
    } casos[] = {
        {3, "Filtros de Clientes/Fornecedores - REGIÃO"},
        {10, "Filtros de Clientes/Fornecedores"},
        {11, "Filtros de Produtos"},
        {12, "Filtros de Produtos - LINHA"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.tipo);
        EXPECT_EQ(TManFiltros::CaptionDoTipo(caso.tipo), QString::fromUtf8(caso.caption));
    }
    Abre(QStringLiteral("12"));
    EXPECT_EQ(screen->Tipo(), 12);
    // Only the first 27 characters, the length of the expected caption, are compared, so anything
    // the window appends is ignored.
    EXPECT_EQ(screen->windowTitle().left(27), QStringLiteral("Filtros de Produtos - LINHA"));
    // Only the kind's own rows, by code.
    EXPECT_EQ(Listados(), (QStringList{QStringLiteral("1"), QStringLiteral("P")}));
}

TEST_F(ManFiltrosTest, NewRowTakesTheKindAndCodesRepeatOnlyAcrossKinds)
{
    Abre(QStringLiteral("3"));
    Escolhe(2);
    // The data panel is disabled while browsing and enabled once Novo starts an insert.
    EXPECT_FALSE(screen->pnlDados->isEnabled());
    EXPECT_TRUE(Clica(nbNovo).isEmpty());
    EXPECT_TRUE(screen->pnlDados->isEnabled());
    EXPECT_EQ(Campo("TIPO")->AsInteger(), 3);
    // With both required fields blank, the save reports both in one message, one per line.
    EXPECT_EQ(Clica(nbGravar), QStringList{QStringLiteral("O campo Código não pode estar em branco!\n"
                                                          "O campo Descrição não pode estar em branco!")});

    // "P" exists in kind 12 only: accepted in kind 3.
    Campo("CODIGO")->SetAsString(QStringLiteral("P"));
    Campo("DESCRICAO")->SetAsString(QStringLiteral("PARANÁ"));
    // Leaving the code editor runs the duplicate check, which must not throw for a code used only
    // in another kind.
    EXPECT_NO_THROW(screen->edtCodigo->OnExit(screen->edtCodigo));
    EXPECT_TRUE(Clica(nbGravar).isEmpty());
    // A successful save leaves no transaction open on the test connection.
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_FALSE(screen->pnlDados->isEnabled());
    EXPECT_EQ(OpenSQL(QStringLiteral("SELECT COUNT(*) FROM ALLFILTRO WHERE CODIGO = 'P' AND TIPO = 3"))
                  ->Fields(0)
                  ->AsInteger(),
              1);

    // "N" of the same kind: told on leaving the field, and the save refused too.
    Clica(nbNovo);
    Campo("CODIGO")->SetAsString(QStringLiteral("N"));
    Campo("DESCRICAO")->SetAsString(QStringLiteral("NORDESTE"));
    {
        TKxScriptedMessageSink sink;
        // For a code already in this kind, the exit check shows the duplicate message and then
        // aborts with EKxAbort.
        EXPECT_THROW(screen->edtCodigo->OnExit(screen->edtCodigo), EKxAbort);
        EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Código de filtro já cadastrado !!!")});
    }
    // The save repeats the same check on its own, and the row stays in dsInsert.
    EXPECT_EQ(Clica(nbGravar), QStringList{QStringLiteral("Código de filtro já cadastrado !!!")});
    EXPECT_EQ(screen->qFiltro->State(), dsInsert);
    // Cancelling is confirmed with yes, which leaves the 5 seeded rows plus the kind-3 'P' row, so
    // 6.
    Clica(nbCancelar, {IDYES});
    EXPECT_EQ(Filtros(), 6);
}

TEST_F(ManFiltrosTest, EditingKeepsTheRowInTheScreensKind)
{
    Abre(QStringLiteral("3"));
    Escolhe(2);
    EXPECT_TRUE(Clica(nbEditar).isEmpty());
    // After Edit, TIPO still holds the screen's kind 3, and the saved row keeps it.
    EXPECT_EQ(Campo("TIPO")->AsInteger(), 3);
    Campo("DESCRICAO")->SetAsString(QStringLiteral("NORTE E NORDESTE"));
    EXPECT_TRUE(Clica(nbGravar).isEmpty());
    auto linha = OpenSQL(QStringLiteral("SELECT TIPO, DESCRICAO FROM ALLFILTRO WHERE PK_FILTRO = 2"));
    EXPECT_EQ(linha->Fields(0)->AsInteger(), 3);
    EXPECT_EQ(linha->Fields(1)->AsString(), QStringLiteral("NORTE E NORDESTE"));
    // A row of another kind cannot even be chosen here.
    screen->KxPageControl->setCurrentWidget(screen->KxPagPesquisa);
    // PK_FILTRO 5 belongs to kind 12, so the kind-3 lookup list does not contain it.
    EXPECT_FALSE(screen->LookUpForm1->Form()->Query->Locate(QStringLiteral("PK_FILTRO"), 5));
}

TEST_F(ManFiltrosTest, AFilterInUseIsNeverDeleted)
{
    struct Caso {
        const char* tipo;
        int chave;
        const char* mensagem;
    };
    // Key 3 is referenced by the party's FK_FILTRO7 and key 5 by the product's FK_FILTRO2. Each
    // delete is refused even after a yes, with a message naming the referencing register, and the
    // count stays 5.
    const Caso casos[] = {
        {"3", 3, "Filtro não pode ser excluído !!! Já cadastrado no Cliente/Fornecedor !!!"},
        {"12", 5, "Filtro não pode ser excluído !!! Já cadastrado no Produto !!!"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.tipo);
        Abre(QString::fromLatin1(caso.tipo));
        Escolhe(caso.chave);
        EXPECT_EQ(Clica(nbDeletar, {IDYES}), QStringList{QString::fromUtf8(caso.mensagem)});
        EXPECT_EQ(Filtros(), 5);
        // Destroys this form before the next Abre replaces the pointer.
        screen->DestroyForm();
    }

    // An unused one goes once confirmed, and stays on No.
    Abre(QStringLiteral("3"));
    Escolhe(2);
    // Key 2 is unused. The confirmation appears on each click; No keeps the row, and Yes removes
    // it, taking the count from 5 to 4.
    EXPECT_EQ(Clica(nbDeletar, {IDNO}), QStringList{QStringLiteral("Confirma Exclusão?")});
    EXPECT_EQ(Filtros(), 5);
    EXPECT_EQ(Clica(nbDeletar, {IDYES}), QStringList{QStringLiteral("Confirma Exclusão?")});
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(Filtros(), 4);
}

TEST_F(ManFiltrosTest, WithoutAKindNoRowIsMadeOrChanged)
{
    // With non-numeric kind text, Tipo() is 0 and the caption falls back to the party family's
    // name with no code-one suffix.
    Abre(QStringLiteral("abc"));
    EXPECT_EQ(screen->Tipo(), 0);
    EXPECT_EQ(screen->windowTitle().left(32), QStringLiteral("Filtros de Clientes/Fornecedores"));
    Escolhe(2);
    const QStringList mensagens = Clica(nbNovo);
    ASSERT_EQ(mensagens.size(), 1);
    // With kind 0, Novo is refused by a single message starting with '-', and the dataset stays in
    // browse, so no row is started.
    EXPECT_TRUE(mensagens.first().startsWith(QLatin1Char('-')));
    EXPECT_EQ(screen->qFiltro->State(), dsBrowse);
}

} // namespace
