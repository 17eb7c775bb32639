// Questionnaires offscreen: the position of new questions, the reorder
// dialog, and the answers frame that documents embed.
#include "campotelas_fixture.h"

#include "manconsseqperguntas.h"
#include "manfraresposta.h"
#include "manperguntasrespostas.h"
#include "manquestionario.h"

#include "kxdataset.h"
#include "kxfield.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

namespace campotest {
namespace {

// Two questionnaires of company 1, 20 and 21, each with a different FK_REGRANEGOCIO. Each test
// adds its own questions through Questao.
class QuestionarioTelasTest : public CampoTelasTest {
protected:
    void SetUp() override
    {
        CampoTelasTest::SetUp();
        m_db.Execute({"INSERT INTO ALLQUESTIONARIO (PK_QUESTIONARIO, FK_EMPRESAS, FK_REGRANEGOCIO, DESCRICAO) VALUES "
                      "(20, 1, 1, 'REVISAO')",
                      "INSERT INTO ALLQUESTIONARIO (PK_QUESTIONARIO, FK_EMPRESAS, FK_REGRANEGOCIO, DESCRICAO) VALUES "
                      "(21, 1, 4, 'CHAMADO')"});
    }

    // Inserts a question with bound parameters. Tipo fills TIPOOBJETO and defaults to "T";
    // TIPORESPOSTA is always 'T'. A question given "L" gets the option list in the answers frame.
    void Questao(int chave, int questionario, int ordem, const QString& texto, const char* tipo = "T")
    {
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("INSERT INTO ALLPERGUNTA (PK_PERGUNTA, FK_QUESTIONARIO, DESCRICAO, ORDEMPERGUNTA, "
                                   "TIPOOBJETO, TIPORESPOSTA) VALUES (:K, :Q, :D, :O, :T, 'T')"),
                    {{QStringLiteral("K"), chave},
                     {QStringLiteral("Q"), questionario},
                     {QStringLiteral("D"), texto},
                     {QStringLiteral("O"), ordem},
                     {QStringLiteral("T"), QString::fromLatin1(tipo)}});
    }

    // Every question as key and position, ordered by position. With three questions in order this
    // reads "1 1|2 2|3 3".
    QString Ordem() { return Texto(QStringLiteral("SELECT PK_PERGUNTA, ORDEMPERGUNTA FROM ALLPERGUNTA ORDER BY ORDEMPERGUNTA")); }
};

TEST_F(QuestionarioTelasTest, NewQuestionsTakeTheNextPosition)
{
    TmanQuestionario tela;
    tela.CreateForm();
    tela.show();
    // The record buttons work on the record page only.
    tela.KxPageControl->setCurrentWidget(tela.KxPagDados);
    // Loads questionnaire 20 directly through its parameter instead of going through a search. It
    // has no questions yet, so the next sequence is 1.
    tela.qAllQuestionario->Close();
    tela.qAllQuestionario->SetParamByName(QStringLiteral("PK_QUESTIONARIO"), 20);
    tela.qAllQuestionario->Open();
    tela.fraPerguntas->DefineQuestionario(20);
    tela.fraPerguntas->CarregaPerguntas();
    EXPECT_EQ(tela.fraPerguntas->ProximaSequencia(), 1);

    // The questionnaire is put in edit before the question navigator adds a row. Clica returns the
    // texts of the boxes shown during the click; an empty list means none.
    ASSERT_EQ(Clica(tela.ToolNavigator1, nbEditar), QStringList{});
    ASSERT_EQ(Clica(tela.fraPerguntas->ToolNavigatorPergunta, nbNovo), QStringList{});
    TKxDataSet* q = tela.qAllPergunta;
    EXPECT_EQ(q->FieldByName(QStringLiteral("ORDEMPERGUNTA"))->AsInteger(), 1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("FK_QUESTIONARIO"))->AsInteger(), 20);
    EXPECT_EQ(q->FieldByName(QStringLiteral("TIPOOBJETO"))->AsString(), "T");
    EXPECT_EQ(tela.fraPerguntas->pgcPerguntas->currentWidget(), tela.fraPerguntas->tsCadastro);
    // A question without a description is refused with the required-field message. Once one is
    // given, the same save goes through.
    EXPECT_EQ(Clica(tela.fraPerguntas->ToolNavigatorPergunta, nbGravar),
              QStringList{"Obrigatório informar o campo \"Descrição\""});
    q->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("NIVEL DO OLEO"));
    EXPECT_EQ(Clica(tela.fraPerguntas->ToolNavigatorPergunta, nbGravar), QStringList{});
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_QUESTIONARIO, DESCRICAO, ORDEMPERGUNTA FROM ALLPERGUNTA")),
              "20 NIVEL DO OLEO 1");

    // Positions with a gap: the highest + 1.
    Questao(900, 20, 5, QStringLiteral("FILTRO"));
    // The question inserted outside the screen at position 5 is seen: the highest position is 5,
    // so the next is 6, not 3.
    EXPECT_EQ(tela.fraPerguntas->ProximaSequencia(), 6);
    // The edit is dropped without the question so that the close does not ask.
    tela.ToolNavigator1->CancelaSemPerguntar();
    tela.close();
}

TEST_F(QuestionarioTelasTest, ReorderMovesQuestionsButNotPastTheEnds)
{
    Questao(1, 20, 1, QStringLiteral("A"));
    Questao(2, 20, 2, QStringLiteral("B"));
    Questao(3, 20, 3, QStringLiteral("C"));
    QWidget pai;
    std::unique_ptr<TKxDataSet> questionario(TKxDataSet::CreateQuery(
        QStringLiteral("SELECT * FROM ALLQUESTIONARIO WHERE PK_QUESTIONARIO = 20")));
    std::unique_ptr<TKxDataSet> perguntas(TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM ALLPERGUNTA")));
    // The dialog works on the two datasets it is given; the parent widget outlives it within the
    // test.
    TmanConsSeqPerguntas dialogo(&pai, questionario.get(), perguntas.get());
    EXPECT_EQ(dialogo.windowTitle(), "Consulta Sequência de Perguntas");
    ASSERT_EQ(perguntas->RecordCount(), 3);
    perguntas->Last();
    dialogo.Desce();  // the last question cannot go down
    perguntas->First();
    dialogo.Sobe();   // nor the first up
    // The two refused moves leave the order untouched, as stored.
    dialogo.Grava();
    EXPECT_EQ(Ordem(), "1 1|2 2|3 3");
    perguntas->First();
    // Desce on the first row gives the order 2, 1, 3 with the cursor still on question 1. Sobe on
    // the last row, question 3, then gives 2, 3, 1, which Grava stores as positions 1 to 3.
    dialogo.Desce();
    EXPECT_EQ(perguntas->FieldByName(QStringLiteral("PK_PERGUNTA"))->AsInteger(), 1);
    perguntas->Last();
    dialogo.Sobe();
    dialogo.Grava();
    EXPECT_EQ(Ordem(), "2 1|3 2|1 3");
}

TEST_F(QuestionarioTelasTest, AnswersFrame)
{
    // Sixty characters, of which the stored answer takes the first 50 through a bound parameter.
    const QString longa = QString(60, QLatin1Char('X'));
    Questao(1, 20, 1, QStringLiteral("NIVEL DO OLEO"));
    Questao(2, 20, 2, QStringLiteral("ESTADO DOS FILTROS"), "L");
    Questao(3, 21, 1, QStringLiteral("CLIENTE SATISFEITO"));
    // Question 2 has two options. Answer 902 shares origin 77 but has type 'C', so a frame loaded
    // for type "O" must neither show it nor touch it.
    m_db.Execute({"INSERT INTO ALLRESPOSTAOPCAO (PK_RESPOSTAOPCAO, FK_PERGUNTA, DESCRICAO) VALUES (1, 2, 'BOM')",
                  "INSERT INTO ALLRESPOSTAOPCAO (PK_RESPOSTAOPCAO, FK_PERGUNTA, DESCRICAO) VALUES (2, 2, 'TROCAR')",
                  "INSERT INTO ALLRESPOSTA (PK_RESPOSTA, FK_ORIGEM, TIPO, FK_PERGUNTA, RESPOSTA) VALUES (901, 77, 'O', 1, "
                  "'NORMAL')",
                  "INSERT INTO ALLRESPOSTA (PK_RESPOSTA, FK_ORIGEM, TIPO, FK_PERGUNTA, RESPOSTA) VALUES (902, 77, 'C', 1, "
                  "'DE OUTRO DONO')"});
    kxsql::Exec(m_db.Connection(), QStringLiteral("UPDATE ALLRESPOSTA SET RESPOSTA = :R WHERE PK_RESPOSTA = 901"),
                {{QStringLiteral("R"), longa.left(50)}});
    // The frame selects its answers by questionnaire, origin and origin type; all three are set
    // before CarregaRespostas.
    TManFraResposta frame;
    frame.Questionario = 20;
    frame.Origem = 77;
    frame.TipoOrigem = QStringLiteral("O");
    frame.CarregaRespostas();
    TKxDataSet* lista = frame.cdsRespostas;
    // Questions 1 and 2 of questionnaire 20 only. Question 3 belongs to 21, and the cursor starts
    // on the first row.
    ASSERT_EQ(lista->RecordCount(), 2);
    EXPECT_EQ(lista->RecNo(), 1);
    EXPECT_EQ(lista->FieldByName(QStringLiteral("RESPOSTA"))->AsString(), longa.left(50));

    // The first answer cleared, the second chosen from its list, in lower case typed.
    lista->Edit();
    lista->FieldByName(QStringLiteral("RESPOSTA"))->SetAsString(QString());
    lista->Post();
    lista->Next();
    // On the list-type question the combo is shown with that question's two options.
    EXPECT_TRUE(frame.cmbOpcoes->isVisibleTo(&frame));
    EXPECT_EQ(frame.cmbOpcoes->count(), 2);
    // Activating index 1 writes the second option into the answer.
    frame.cmbOpcoes->activated(1);
    EXPECT_EQ(lista->FieldByName(QStringLiteral("RESPOSTA"))->AsString(), "TROCAR");
    // New rows are refused.
    EXPECT_THROW(lista->Append(), EKxAbort);
    EXPECT_EQ(lista->RecordCount(), 2);
    // Afterwards the 'C' row is unchanged, answer 901 still holds its 50 characters, and question
    // 2 has a new 'O' row with the chosen option.
    frame.GravaRespostas();
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_PERGUNTA, TIPO, RESPOSTA FROM ALLRESPOSTA WHERE FK_ORIGEM = 77 ORDER BY "
                                   "TIPO, FK_PERGUNTA")),
              "1 C DE OUTRO DONO|1 O " + longa.left(50) + "|2 O TROCAR");

    // 9999: every question of every questionnaire.
    frame.Questionario = TManFraResposta::TodosQuestionarios;
    // The questions of both questionnaires: two from 20 and one from 21.
    frame.CarregaRespostas();
    EXPECT_EQ(lista->RecordCount(), 3);
    // A questionnaire without questions leaves the grid off.
    frame.Questionario = 55;
    // Questionnaire 55 has no questions, so the grid is disabled.
    frame.CarregaRespostas();
    EXPECT_FALSE(frame.dbgRespostas->isEnabled());
}

} // namespace
} // namespace campotest
