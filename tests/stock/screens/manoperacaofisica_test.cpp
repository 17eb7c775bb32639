// The physical-operations screen, offscreen: operations saved whole with their
// place lines and read back, codes never repeated, required fields, the place
// look-up limited to the operation's company, and the menu leaf.
#include "manoperacaofisica.h"

#include "checkacess.h"
#include "cooperador.h"
#include "dcmetamanager.h"
#include "dm.h"
#include "dmestoq.h"
#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "runtimesession.h"
#include "stockscreens.h"
#include "testdatabase.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

QVariant Valor(const QString& sql)
{
    std::unique_ptr<TKxDataSet> query = OpenSQL(sql);
    return query->IsEmpty() ? QVariant() : query->Fields(0)->Value();
}

// Places 1 "DEPOSITO" and 2 "LOJA" of company 1, 3 "FILIAL" of company 2;
// operation 7 "VENDA" (an exit at place 1).
class ManOperacaoFisicaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        m_db.Execute({
            // Only the places and operations below: the ones a new database ships go.
            "DELETE FROM FATOPERFISICAADJ",
            "DELETE FROM FATOPERFISICA",
            "DELETE FROM FATLOCALESTOQUE",
            "INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, Fk_Municipio, Fk_Preferencia, fk_uf) "
            "VALUES (2, 'Filial Norte', 1, 1, 'SP')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (2, 'LOJA', 1)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (3, 'FILIAL', 2)",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS, ATIVO) VALUES (7, 'VENDA', 1, '1')",
            "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
            "TIPOBAIXA) VALUES (1, 7, 1, 'S', 'N')",
            "ALTER SEQUENCE FATOPERFISICAADJ RESTART WITH 10",
        });
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }

    void TearDown() override
    {
        if (screen) {
            screen->hide();
            screen->DestroyForm();
            screen.reset();
        }
    }

    void Cria()
    {
        screen = std::make_unique<TManOperacaoFisica>();
        screen->CreateForm();
        screen->show();
    }

    // The data page with the operation chosen on the search page (none: -1).
    void Abre(const QString& codigo = QString())
    {
        if (!screen)
            Cria();
        if (screen->KxPageControl->currentWidget() != screen->KxPagPesquisa)
            screen->KxPageControl->setCurrentWidget(screen->KxPagPesquisa);
        ASSERT_NE(screen->lkfOperFisica->Form(), nullptr);
        TKxDataSet* lista = screen->lkfOperFisica->Form()->Query;
        if (codigo.isEmpty()) {
            // Nothing chosen: the search finds no row.
            lista->Filter = QStringLiteral("CODIGO = -5");
            lista->SetFiltered(true);
        } else {
            ASSERT_TRUE(lista->Locate(QStringLiteral("CODIGO"), codigo)) << codigo.toStdString();
        }
        screen->KxPageControl->setCurrentWidget(screen->KxPagDados);
        ASSERT_TRUE(screen->qFatOperFisica->Active());
        ASSERT_TRUE(screen->qFatOperFisicaAdj->Active());
    }

    TKxField* Operacao(const char* nome) { return screen->qFatOperFisica->FieldByName(QString::fromLatin1(nome)); }
    TKxField* Linha(const char* nome) { return screen->qFatOperFisicaAdj->FieldByName(QString::fromLatin1(nome)); }

    // Presses a navigator's button; the boxes shown, in order.
    static QStringList Clica(TKxToolNavigator* navigator, int button, std::initializer_list<int> respostas = {})
    {
        TKxScriptedMessageSink sink(respostas);
        navigator->ButtonClick(button);
        return sink.Texts();
    }

    // A new line of the operation being edited; empty texts leave the field null.
    QStringList NovaLinha(const char* lancamento, int local, const char* baixa)
    {
        EXPECT_TRUE(Clica(screen->tnOperacao, nbNovo).isEmpty());
        EXPECT_TRUE(screen->grpDados->isEnabled());
        if (*lancamento)
            Linha("TIPOLANCAMENTO")->SetAsString(QString::fromLatin1(lancamento));
        if (local)
            Linha("FK_LOCALESTOQUE")->SetAsInteger(local);
        if (*baixa)
            Linha("TIPOBAIXA")->SetAsString(QString::fromLatin1(baixa));
        return Clica(screen->tnOperacao, nbGravar);
    }

    QStringList TextosDaGrade()
    {
        QAbstractItemModel* model = screen->KxDbGrid1->model();
        QStringList linhas;
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList celulas;
            for (int col = 0; col < model->columnCount(); ++col)
                celulas << model->data(model->index(row, col)).toString();
            linhas << celulas.join(QLatin1Char('|'));
        }
        linhas.sort();
        return linhas;
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TManOperacaoFisica> screen;
};

TEST_F(ManOperacaoFisicaTest, ANewOperationIsSavedWithTwoLinesAndReadBack)
{
    Cria();
    EXPECT_EQ(screen->CaptionBase(), QStringLiteral("Operação Física de Estoque"));
    // Without a choice the data page shows an empty operation ready for Novo.
    Abre();
    EXPECT_TRUE(screen->qFatOperFisica->IsEmpty());
    EXPECT_TRUE(screen->qFatOperFisicaAdj->IsEmpty());
    EXPECT_FALSE(screen->pnlCabecalho->isEnabled());

    ASSERT_TRUE(Clica(screen->ToolNavigator1, nbNovo).isEmpty());
    EXPECT_TRUE(screen->pnlCabecalho->isEnabled());
    // The session company comes in by itself.
    EXPECT_EQ(Operacao("FK_EMPRESAS")->AsInteger(), 1);
    Operacao("PK_OPERFISICA")->SetAsInteger(12);
    Operacao("DESCRICAO")->SetAsString(QStringLiteral("transferência"));
    EXPECT_TRUE(NovaLinha("S", 1, "N").isEmpty());
    EXPECT_FALSE(screen->grpDados->isEnabled());
    EXPECT_TRUE(NovaLinha("E", 2, "P").isEmpty());
    EXPECT_EQ(Clica(screen->ToolNavigator1, nbGravar), QStringList{});
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_FALSE(screen->pnlCabecalho->isEnabled());

    EXPECT_EQ(Valor(QStringLiteral("SELECT DESCRICAO FROM FATOPERFISICA WHERE PK_OPERFISICA = 12")).toString(),
              QStringLiteral("TRANSFERÊNCIA"));
    // A new operation is active unless the user says otherwise.
    EXPECT_EQ(Valor(QStringLiteral("SELECT ATIVO FROM FATOPERFISICA WHERE PK_OPERFISICA = 12")).toString(),
              QStringLiteral("1"));
    std::unique_ptr<TKxDataSet> linhas = OpenSQL(QStringLiteral(
        "SELECT FK_LOCALESTOQUE, TIPOLANCAMENTO, TIPOBAIXA FROM FATOPERFISICAADJ WHERE FK_OPERFISICA = 12 "
        "ORDER BY FK_LOCALESTOQUE"));
    QStringList gravadas;
    for (linhas->First(); !linhas->Eof(); linhas->Next())
        gravadas << linhas->Fields(0)->AsString() + linhas->Fields(1)->AsString() + linhas->Fields(2)->AsString();
    EXPECT_EQ(gravadas, (QStringList{QStringLiteral("1SN"), QStringLiteral("2EP")}));

    // Read back through the search page, the grid in words.
    Abre(QStringLiteral("12"));
    EXPECT_EQ(Operacao("DESCRICAO")->AsString(), QStringLiteral("TRANSFERÊNCIA"));
    EXPECT_EQ(TextosDaGrade(), (QStringList{QStringLiteral("ENTRADA|LOJA|ESTOQUE PADRAO"),
                                            QStringLiteral("SAÍDA|DEPOSITO|NORMAL")}));

    // Back on the search page the module's sets are closed for the next screen.
    screen->KxPageControl->setCurrentWidget(screen->KxPagPesquisa);
    EXPECT_FALSE(screen->qFatOperFisica->Active());
    EXPECT_FALSE(screen->qFatOperFisicaAdj->Active());
}

TEST_F(ManOperacaoFisicaTest, HeaderRefusalsLeaveNothingWritten)
{
    struct Caso {
        const char* nome;
        int codigo;  // 0: none
        const char* descricao;
        const char* mensagem;
    } const casos[] = {
        {"a taken code", 7, "OUTRA", "O Código 7 já existe!"},
        {"no code", 0, "OUTRA", "O campo Código não pode estar em branco!"},
        {"no description", 8, "", "O campo Descrição não pode estar em branco!"},
    };
    Abre(QStringLiteral("7"));
    ASSERT_TRUE(Clica(screen->ToolNavigator1, nbNovo).isEmpty());
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (caso.codigo)
            Operacao("PK_OPERFISICA")->SetAsInteger(caso.codigo);
        else
            Operacao("PK_OPERFISICA")->Clear();
        if (*caso.descricao)
            Operacao("DESCRICAO")->SetAsString(QString::fromLatin1(caso.descricao));
        else
            Operacao("DESCRICAO")->Clear();
        EXPECT_EQ(Clica(screen->ToolNavigator1, nbGravar), QStringList{QString::fromUtf8(caso.mensagem)});
        EXPECT_EQ(screen->qFatOperFisica->State(), dsInsert);
    }
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATOPERFISICA")).toInt(), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT DESCRICAO FROM FATOPERFISICA WHERE PK_OPERFISICA = 7")).toString(),
              QStringLiteral("VENDA"));
}

TEST_F(ManOperacaoFisicaTest, ALineNeedsItsKindPlaceAndWriteOff)
{
    struct Caso {
        const char* nome;
        const char* lancamento;
        int local;
        const char* baixa;
        const char* mensagem;
    } const casos[] = {
        {"no posting kind", "", 1, "N", "O campo Lançamento não pode estar em branco!"},
        {"no place", "E", 0, "N", "O campo Local de Estoque não pode estar em branco!"},
        {"no write-off kind", "E", 1, "", "O campo Tipo Baixa não pode estar em branco!"},
    };
    Abre(QStringLiteral("7"));
    ASSERT_TRUE(Clica(screen->ToolNavigator1, nbEditar).isEmpty());
    // Code and company stay as they are while editing.
    EXPECT_FALSE(screen->ldbPK_OperFisica->isEnabled());
    EXPECT_FALSE(screen->ldbFK_Empresas->isEnabled());
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(NovaLinha(caso.lancamento, caso.local, caso.baixa), QStringList{QString::fromUtf8(caso.mensagem)});
        EXPECT_EQ(screen->qFatOperFisicaAdj->State(), dsInsert);
        Clica(screen->tnOperacao, nbCancelar, {IDYES});
    }
    Clica(screen->ToolNavigator1, nbCancelar, {IDYES});
    EXPECT_TRUE(screen->ldbPK_OperFisica->isEnabledTo(screen->pnlCabecalho));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATOPERFISICAADJ")).toInt(), 1);
}

TEST_F(ManOperacaoFisicaTest, ThePlaceLookupOffersTheOperationsCompanyOnly)
{
    struct Caso {
        const char* nome;
        const char* parametro;
        int empresa;  // 0: none chosen
        const char* condicao;
        const char* mensagem;  // "": none
    } const casos[] = {
        {"one company", "0", 2, "Fk_Empresas = 2", ""},
        {"places of every company", "1", 1, "", ""},
        // Nothing refused on reaching the place: the session company's places.
        {"no company yet", "0", 0, "Fk_Empresas = 1", ""},
    };
    Abre();
    ASSERT_TRUE(Clica(screen->ToolNavigator1, nbNovo).isEmpty());
    ASSERT_TRUE(Clica(screen->tnOperacao, nbNovo).isEmpty());
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET UTILIZALOCALORIGDESTESTQ = '%1'")
                          .arg(QLatin1String(caso.parametro))});
        if (caso.empresa)
            Operacao("FK_EMPRESAS")->SetAsInteger(caso.empresa);
        else
            Operacao("FK_EMPRESAS")->Clear();
        screen->lcFk_LocalEstoque->SetLocateWhere(QStringLiteral("X"));
        TKxScriptedMessageSink sink;
        bool abortado = false;
        try {
            screen->lcFk_LocalEstoque->OnEnter(screen->lcFk_LocalEstoque);
        } catch (const EKxAbort&) {
            abortado = true;
        }
        EXPECT_EQ(abortado, *caso.mensagem != 0);
        if (*caso.mensagem)
            EXPECT_EQ(sink.Texts(), QStringList{QString::fromUtf8(caso.mensagem)});
        else
            EXPECT_EQ(screen->lcFk_LocalEstoque->LocateWhere(), QString::fromLatin1(caso.condicao));
    }
}

// Coming to the place of a line before the operation's company is chosen
// (a click, or Tab past the blank company) refuses nothing and keeps the
// focus there; the line's save names the blank company.
TEST_F(ManOperacaoFisicaTest, TheBlankCompanyIsToldOnSavingTheLineNotOnReachingThePlace)
{
    Abre();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    ASSERT_TRUE(Clica(screen->ToolNavigator1, nbNovo).isEmpty());
    Operacao("FK_EMPRESAS")->Clear();
    ASSERT_TRUE(Clica(screen->tnOperacao, nbNovo).isEmpty());
    QApplication::processEvents();
    {
        TKxScriptedMessageSink sink;
        screen->lcFk_LocalEstoque->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(sink.Texts().isEmpty()) << sink.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(screen->lcFk_LocalEstoque->hasFocus());
    }
    Linha("TIPOLANCAMENTO")->SetAsString(QStringLiteral("E"));
    Linha("FK_LOCALESTOQUE")->SetAsInteger(1);
    Linha("TIPOBAIXA")->SetAsString(QStringLiteral("N"));
    EXPECT_EQ(Clica(screen->tnOperacao, nbGravar), QStringList{QStringLiteral("O campo Empresa não pode estar em branco!")});
    EXPECT_EQ(screen->qFatOperFisicaAdj->State(), dsInsert);
    // Chosen, the company lets the line be saved.
    Operacao("FK_EMPRESAS")->SetAsInteger(1);
    EXPECT_TRUE(Clica(screen->tnOperacao, nbGravar).isEmpty());
    EXPECT_EQ(screen->qFatOperFisicaAdj->State(), dsBrowse);
    Clica(screen->ToolNavigator1, nbCancelar, {IDYES});
}

TEST_F(ManOperacaoFisicaTest, TheGridNamesKindsAndPlacesAndShowsAnUnknownPlaceByItsKey)
{
    m_db.Execute({"INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
                  "TIPOBAIXA) VALUES (2, 7, 99, 'E', 'C')"});
    Abre(QStringLiteral("7"));
    EXPECT_EQ(TextosDaGrade(), (QStringList{QStringLiteral("ENTRADA|99|COMPONENTE"),
                                            QStringLiteral("SAÍDA|DEPOSITO|NORMAL")}));
}

TEST_F(ManOperacaoFisicaTest, LeavingAnEditAsksAndDeletingTakesTheLines)
{
    Abre(QStringLiteral("7"));
    ASSERT_TRUE(Clica(screen->ToolNavigator1, nbEditar).isEmpty());
    Operacao("DESCRICAO")->SetAsString(QStringLiteral("ALTERADA"));
    {
        // Kept: the page stays and so does the edit.
        TKxScriptedMessageSink sink({IDNO});
        screen->KxPageControl->setCurrentWidget(screen->KxPagPesquisa);
        EXPECT_EQ(sink.Count(), 1);
    }
    EXPECT_EQ(screen->KxPageControl->currentWidget(), screen->KxPagDados);
    EXPECT_EQ(screen->qFatOperFisica->State(), dsEdit);
    Clica(screen->ToolNavigator1, nbCancelar, {IDYES});

    EXPECT_EQ(Clica(screen->ToolNavigator1, nbDeletar, {IDNO}), QStringList{QStringLiteral("Confirma Exclusão?")});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATOPERFISICA")).toInt(), 1);
    EXPECT_EQ(Clica(screen->ToolNavigator1, nbDeletar, {IDYES}), QStringList{QStringLiteral("Confirma Exclusão?")});
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATOPERFISICA")).toInt(), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATOPERFISICAADJ")).toInt(), 0);
}

// --- menu

class ManOperacaoFisicaMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }
    void TearDown() override
    {
        KxSetMdiArea(nullptr);
        m_area.reset();
        m_dm.reset();
        FreeCheckAcess();
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<QMdiArea> m_area;
};

TEST_F(ManOperacaoFisicaMenuTest, TheMenuActionOpensTheScreen)
{
    RegisterStockScreens();
    // The leaf sits under the stock module and the administration cell may use it.
    std::unique_ptr<TKxDataSet> folha = OpenSQL(QStringLiteral(
        "SELECT P.APELIDO AS PAI, A.NOME, (SELECT COUNT(*) FROM WFCELULAATIVIDADE C WHERE C.FK_CELULA = 1 "
        "AND C.FK_ATIVIDADE = A.PK_ATIVIDADE) AS DIREITOS FROM WFATIVIDADE A "
        "LEFT JOIN WFATIVIDADE P ON P.PK_ATIVIDADE = A.FK_ATIVIDADE WHERE A.APELIDO = 'ACTCONESTTABOPERFISICA'"));
    ASSERT_FALSE(folha->IsEmpty());
    EXPECT_EQ(folha->FieldByName(QStringLiteral("PAI"))->AsString().trimmed(), QStringLiteral("actEstoque"));
    EXPECT_EQ(folha->FieldByName(QStringLiteral("NOME"))->AsString().trimmed(), QStringLiteral("Operação Física"));
    EXPECT_EQ(folha->FieldByName(QStringLiteral("DIREITOS"))->AsInteger(), 1);

    m_dm = std::make_unique<TDM>(m_db.Connection());
    QAction* acao = m_dm->FindAction(QStringLiteral("ACTCONESTTABOPERFISICA"));
    ASSERT_NE(acao, nullptr);
    m_area = std::make_unique<QMdiArea>();
    m_area->resize(1600, 1200);
    m_area->show();
    KxSetMdiArea(m_area.get());
    TCooperador* user = GetCooperador();
    user->SetId(1);
    user->SetStatus(QStringLiteral("2"));
    user->SetUtilizarMDI(true);
    user->SetAdminLogin(false);
    CheckAcess()->Carrega(1, user->IsAdmin(), false);

    TKxScriptedMessageSink mensagens;
    acao->trigger();
    ASSERT_EQ(m_area->subWindowList().size(), 1) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
    auto* tela = qobject_cast<TManOperacaoFisica*>(m_area->subWindowList().at(0)->widget());
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->Acao(), acao);
    EXPECT_EQ(tela->Direitos().left(3), QStringLiteral("111"));
    EXPECT_EQ(mensagens.Count(), 0) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
    m_area->closeAllSubWindows();
}

}  // namespace
