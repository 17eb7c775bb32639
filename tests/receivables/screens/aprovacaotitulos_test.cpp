// The approval of payable titles offscreen: the step each opening action
// lists, the titles moved one step with their occurrence, "Não", and a
// failure that stops the loop after the titles already approved.
#include "../../payables/cpag_fixture.h"

#include "frmaprovacaotitulos.h"

#include "checkacess.h"
#include "cooperador.h"

#include "kxdbgrid.h"
#include "kxmessagesink.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>

#include <memory>

namespace {

using namespace cpagtest;

class AprovacaoTitulosTest : public CPagTest {
protected:
    // Titles 1 and 2 in 23, 3 in 25, 4 in 24, 5 open; 6 in 23 of company 2.
    void SetUp() override
    {
        CPagTest::SetUp();
        const int situacoes[] = {23, 23, 25, 24, 1, 23};
        for (int i = 0; i < 6; ++i)
            NovoTitulo({.chave = i + 1, .numero = QStringLiteral("A-%1").arg(i + 1), .situacao = situacoes[i]});
        kxsql::Exec(C(), QStringLiteral("UPDATE FINCPAG SET FK_EMPRESAS = 2 WHERE PK_CPAG = 6"));
    }

    std::unique_ptr<TFrmAprovacaoTitulos> Abre(const char* acao)
    {
        m_acao = std::make_unique<QAction>();
        m_acao->setObjectName(QString::fromLatin1(acao));
        auto tela = std::make_unique<TFrmAprovacaoTitulos>();
        tela->SetAcao(m_acao.get());
        tela->CreateForm();
        tela->show();
        return tela;
    }

    static QStringList Listados(TFrmAprovacaoTitulos& tela)
    {
        QStringList ids;
        TKxDataSet* titulos = tela.Titulos();
        for (titulos->First(); !titulos->Eof(); titulos->Next())
            ids << titulos->FieldByName(QStringLiteral("ID"))->AsString();
        return ids;
    }

    QString Situacoes()
    {
        QStringList linhas;
        for (const kxsql::TRow& linha :
             kxsql::Select(C(), QStringLiteral("SELECT FK_SITUACAO FROM FINCPAG ORDER BY PK_CPAG")))
            linhas << kxsql::Text(linha[0]).trimmed();
        return linhas.join(QLatin1Char(' '));
    }

    std::unique_ptr<QAction> m_acao;
};

TEST_F(AprovacaoTitulosTest, EachActionListsItsStepOfTheSessionCompany)
{
    struct Caso {
        const char* Acao;
        const char* Titulo;
        QStringList Ids;
    };
    const Caso casos[] = {
        {"actAprovaTitulo", "Aprovação de Titulos - Alçada", {"1", "2"}},
        {"actAprovacaoFiscal", "Aprovação de Titulos - Fiscal", {"3"}},
        {"actAprovacaoControladoria", "Aprovação de Titulos - Controladoria", {"4"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Acao);
        auto tela = Abre(caso.Acao);
        EXPECT_TRUE(tela->windowTitle().startsWith(QString::fromUtf8(caso.Titulo))) << tela->windowTitle().toStdString();
        EXPECT_EQ(Listados(*tela), caso.Ids);
        tela->hide();
    }
}

TEST_F(AprovacaoTitulosTest, AUserWithTheCellRightSeesOnlyHisFirstCell)
{
    // User 50 is in cells 3 and 7; cell 8 gives him the right.
    m_db.Execute({"INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (50, 'APROVADOR', 'APROVADOR', '0')",
                  "INSERT INTO WFATIVIDADE (PK_ATIVIDADE, APELIDO, NOME, GRUPO, ORDEM, STATUS) "
                  "VALUES (900, 'actVisualizarTitulosPorCelula', 'Títulos por célula', '0', 1, '0')",
                  "INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (3, 'TRES')",
                  "INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (7, 'SETE')",
                  "INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (8, 'OITO')",
                  "INSERT INTO WFCELULAATIVIDADE (PK_CELULAATIVIDADE, FK_CELULA, FK_ATIVIDADE) "
                  "VALUES (GEN_ID(WFCELULAATIVIDADE, 1), 8, 900)",
                  "INSERT INTO WFCELULACOOPERADOR (PK_CELULACOOPERADOR, FK_CELULA, FK_COOPERADOR) VALUES (9001, 3, 50)",
                  "INSERT INTO WFCELULACOOPERADOR (PK_CELULACOOPERADOR, FK_CELULA, FK_COOPERADOR) VALUES (9002, 7, 50)",
                  "INSERT INTO WFCELULACOOPERADOR (PK_CELULACOOPERADOR, FK_CELULA, FK_COOPERADOR) VALUES (9003, 8, 50)",
                  "UPDATE FINCPAG SET FK_CELULA = 3 WHERE PK_CPAG = 1",
                  "UPDATE FINCPAG SET FK_CELULA = 7 WHERE PK_CPAG = 2"});
    const int anterior = GetCooperador()->Id();
    FreeCheckAcess();
    GetCooperador()->SetId(50);
    CheckAcess()->Carrega(50, false, false);
    auto tela = Abre("actAprovaTitulo");
    EXPECT_EQ(Listados(*tela), QStringList{"1"});
    tela->hide();
    GetCooperador()->SetId(anterior);
    FreeCheckAcess();
}

TEST_F(AprovacaoTitulosTest, ApprovedTitlesMoveOneStepAndLeaveTheList)
{
    struct Caso {
        int Resposta;
        const char* Situacoes;
        QStringList Restantes;
        int Ocorrencias;
    };
    const Caso casos[] = {
        {IDNO, "23 23 25 24 1 23", {"1", "2"}, 0},
        {IDYES, "25 25 25 24 1 23", {}, 2},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Resposta);
        TKxScriptedMessageSink caixas;
        caixas.Answer(caso.Resposta);
        auto tela = Abre("actAprovaTitulo");
        tela->CkbTodos->setChecked(true);
        tela->CkbTodosClick();
        EXPECT_EQ(tela->DbgTitulos->SelectedCount(), 2);
        tela->BtnAprovar->click();
        EXPECT_EQ(caixas.Texts(), QStringList{"Confirma a Aprovação do(s) Titulo(s) Selecionado(s) ?"});
        EXPECT_EQ(Situacoes(), QString::fromLatin1(caso.Situacoes));
        EXPECT_EQ(Listados(*tela), caso.Restantes);
        EXPECT_EQ(Conta("FINCPAGOCORRENCIA"), caso.Ocorrencias);
        tela->hide();
    }
}

TEST_F(AprovacaoTitulosTest, AFailureStopsTheLoopWithTheTitlesBeforeItApproved)
{
    m_db.Execute({"CREATE EXCEPTION E_TESTE_APROVACAO 'titulo bloqueado'",
                  "CREATE TRIGGER T_TESTE_APROVACAO FOR FINCPAG BEFORE UPDATE AS BEGIN "
                  "IF (NEW.PK_CPAG = 2 AND NEW.FK_SITUACAO <> OLD.FK_SITUACAO) THEN EXCEPTION E_TESTE_APROVACAO; END"});
    TKxScriptedMessageSink caixas;
    caixas.Answer(IDYES);
    auto tela = Abre("actAprovaTitulo");
    tela->DbgTitulos->SelectAllRows(true);
    EXPECT_THROW(tela->BtnAprovarClick(), EKxError);
    EXPECT_EQ(Situacoes(), "25 23 25 24 1 23");
    EXPECT_EQ(Listados(*tela), QStringList{"2"});
    tela->hide();
}

} // namespace
