// The note series screen, offscreen: codes typed once and never repeated, next
// numbers per company that are never negative, the secondary series only for
// the administrator login, and series saved whole with their company rows.
#include "configuracaoinicial.h"
#include "manserienota.h"

#include "checkacess.h"
#include "cooperador.h"
#include "dcmetamanager.h"
#include "dm.h"
#include "dmfatfis.h"
#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "runtimesession.h"
#include "screenregistry.h"
#include "taxscreens.h"
#include "testdatabase.h"

#include <QAction>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

QVariant Valor(const QString& sql)
{
    std::unique_ptr<TKxDataSet> query = OpenSQL(sql);
    return query->IsEmpty() ? QVariant() : query->Fields(0)->Value();
}

// Series "1" (company 1 at 41) and "2" without rows; company 2 "Filial Norte".
class ManSerieNotaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SemConfiguracaoInicial(m_db);
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        m_db.Execute({
            "INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, Fk_Municipio, Fk_Preferencia, fk_uf) "
            "VALUES (2, 'Filial Norte', 1, 1, 'SP')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, ESPECIE, MODELODOCTO, SERIE) "
            "VALUES ('1', 'SERIE UM', 'NF', '1', '1')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO) VALUES ('2', 'SERIE DOIS')",
            "INSERT INTO FATSERIENOTAEMPRESA (PK_SERIENOTAEMPRESA, FK_EMPRESA, FK_SERIENOTA, PROXIMANOTA) "
            "VALUES (1, 1, '1', 41)",
            "ALTER SEQUENCE FATSERIENOTAEMPRESA RESTART WITH 10",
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
        GetCooperador()->SetAdminLogin(false);
    }

    void Cria(bool adminLogin = false)
    {
        GetCooperador()->SetAdminLogin(adminLogin);
        screen = std::make_unique<TManSerieNota>();
        screen->CreateForm();
        screen->show();
    }

    // The series chosen on the search page, on the data page.
    void Abre(const QString& serie)
    {
        if (!screen)
            Cria();
        if (screen->KxPageControl->currentWidget() != screen->KxPagPesquisa)
            screen->KxPageControl->setCurrentWidget(screen->KxPagPesquisa);
        ASSERT_NE(screen->LookUpForm1->Form(), nullptr);
        ASSERT_TRUE(screen->LookUpForm1->Form()->Query->Locate(QStringLiteral("SERIE"), serie)) << serie.toStdString();
        screen->KxPageControl->setCurrentWidget(screen->KxPagDados);
        ASSERT_TRUE(screen->qFatSerieNota->Active());
    }

    TKxField* Serie(const char* nome) { return screen->qFatSerieNota->FieldByName(QString::fromLatin1(nome)); }
    TKxField* Linha(const char* nome) { return screen->qFatSerieNotaEmpresa->FieldByName(QString::fromLatin1(nome)); }

    // Presses a navigator's button; the boxes shown, in order.
    static QStringList Clica(TKxToolNavigator* navigator, int button, std::initializer_list<int> respostas = {})
    {
        TKxScriptedMessageSink sink(respostas);
        navigator->ButtonClick(button);
        return sink.Texts();
    }

    int Proxima(int empresa, const QString& serie)
    {
        return Valor(QStringLiteral("SELECT PROXIMANOTA FROM FATSERIENOTAEMPRESA WHERE FK_EMPRESA = %1 "
                                    "AND FK_SERIENOTA = '%2'").arg(empresa).arg(serie))
            .toInt();
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TManSerieNota> screen;
};

TEST_F(ManSerieNotaTest, ASeriesOpensWithItsCompanyRowsAndKeepsItsCode)
{
    Cria();
    EXPECT_EQ(screen->CaptionBase(), QStringLiteral("Séries de Nota Fiscal"));
    Abre(QStringLiteral("1"));
    EXPECT_EQ(Serie("DESCRICAO")->AsString(), QStringLiteral("SERIE UM"));
    ASSERT_EQ(screen->qFatSerieNotaEmpresa->RecordCount(), 1);
    EXPECT_EQ(Linha("PROXIMANOTA")->AsInteger(), 41);
    // The grid names the company.
    QAbstractItemModel* model = screen->grdEmpresaSerie->model();
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), QStringLiteral("Empresa"));
    EXPECT_FALSE(screen->grpDados->isEnabled());

    EXPECT_TRUE(Clica(screen->ToolNavigator1, nbEditar).isEmpty());
    EXPECT_TRUE(screen->grpDados->isEnabled());
    EXPECT_FALSE(screen->edtCodigo->isEnabled());
    EXPECT_EQ(Clica(screen->ToolNavigator1, nbCancelar, {IDYES}).size(), 1);
    EXPECT_FALSE(screen->grpDados->isEnabled());
    EXPECT_TRUE(screen->edtCodigo->isEnabledTo(screen->grpDados));

    // Back on the search page the module's sets are closed for the next screen.
    screen->KxPageControl->setCurrentWidget(screen->KxPagPesquisa);
    EXPECT_FALSE(screen->qFatSerieNota->Active());
    EXPECT_FALSE(screen->qFatSerieNotaEmpresa->Active());
}

TEST_F(ManSerieNotaTest, SeriesRefusalsInScreenOrder)
{
    struct Caso {
        const char* nome;
        const char* codigo;
        const char* descricao;
        const char* mensagem;
    } const casos[] = {
        {"no code", "", "NOVA", "O campo Serie não pode estar em branco!"},
        {"an existing code", "1", "NOVA", "O Codigo 1 já existe!"},
        // Codes are capitals: "a1" is the series "A1".
        {"an existing code in small letters", "a1", "NOVA", "O Codigo A1 já existe!"},
        {"no description", "3", " ", "O campo Descricao não pode estar em branco!"},
    };
    m_db.Execute({"INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO) VALUES ('A1', 'SERIE A1')"});
    Abre(QStringLiteral("1"));
    ASSERT_TRUE(Clica(screen->ToolNavigator1, nbNovo).isEmpty());
    EXPECT_TRUE(screen->edtCodigo->isEnabled());
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Serie("PK_SERIENOTA")->SetAsString(QString::fromUtf8(caso.codigo));
        Serie("DESCRICAO")->SetAsString(QString::fromUtf8(caso.descricao));
        EXPECT_EQ(Clica(screen->ToolNavigator1, nbGravar), QStringList{QString::fromUtf8(caso.mensagem)});
        EXPECT_EQ(screen->qFatSerieNota->State(), dsInsert);
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATSERIENOTA")).toInt(), 3);
    EXPECT_EQ(Valor(QStringLiteral("SELECT DESCRICAO FROM FATSERIENOTA WHERE PK_SERIENOTA = '1'")).toString(),
              QStringLiteral("SERIE UM"));
}

TEST_F(ManSerieNotaTest, CompanyRowRefusals)
{
    struct Caso {
        const char* nome;
        bool nova;  // a new row, or the row of company 1
        int empresa;  // 0: none
        const char* proxima;  // "": none
        const char* mensagem;
    } const casos[] = {
        {"no company", true, 0, "5", "O campo Empresa não pode estar em branco!"},
        {"no next number", true, 2, "", "O campo Próxima Nota não pode estar em branco!"},
        {"a negative next number", false, 1, "-1", "Número da nota não pode ser negativo"},
        {"a second row of one company", true, 1, "10", "Empresa já cadastrada nesta série."},
    };
    Abre(QStringLiteral("1"));
    ASSERT_TRUE(Clica(screen->ToolNavigator1, nbEditar).isEmpty());
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ASSERT_TRUE(Clica(screen->tnEmpresaSerie, caso.nova ? nbNovo : nbEditar).isEmpty());
        EXPECT_TRUE(screen->grpEmpresas->isEnabled());
        EXPECT_FALSE(screen->grdEmpresaSerie->isEnabled());
        if (caso.empresa && caso.nova)
            Linha("FK_EMPRESA")->SetAsInteger(caso.empresa);
        if (*caso.proxima)
            Linha("PROXIMANOTA")->SetAsString(QString::fromLatin1(caso.proxima));
        else
            Linha("PROXIMANOTA")->Clear();
        EXPECT_EQ(Clica(screen->tnEmpresaSerie, nbGravar), QStringList{QString::fromUtf8(caso.mensagem)});
        EXPECT_EQ(screen->qFatSerieNotaEmpresa->State(), caso.nova ? dsInsert : dsEdit);
        screen->qFatSerieNotaEmpresa->Cancel();
    }
    // Nothing refused reached the series' save.
    EXPECT_TRUE(Clica(screen->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Proxima(1, QStringLiteral("1")), 41);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATSERIENOTAEMPRESA")).toInt(), 1);
}

TEST_F(ManSerieNotaTest, LeavingTheNextNumberChecksIt)
{
    Abre(QStringLiteral("1"));
    Clica(screen->ToolNavigator1, nbEditar);
    Clica(screen->tnEmpresaSerie, nbEditar);
    // The company of an existing row never changes.
    EXPECT_FALSE(screen->cmbEmpresa->isEnabled());
    {
        Linha("PROXIMANOTA")->SetAsInteger(-1);
        TKxScriptedMessageSink mensagens;
        EXPECT_THROW(screen->edtProximaNota->OnExit(screen->edtProximaNota), EKxAbort);
        EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("Número da nota não pode ser negativo")});
    }
    {
        Linha("PROXIMANOTA")->Clear();
        TKxScriptedMessageSink mensagens;
        EXPECT_THROW(screen->edtProximaNota->OnExit(screen->edtProximaNota), EKxAbort);
        EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("O campo Próxima Nota não pode estar em branco!")});
    }
    // Zero is a number like any other.
    Linha("PROXIMANOTA")->SetAsInteger(0);
    TKxScriptedMessageSink mensagens;
    screen->edtProximaNota->OnExit(screen->edtProximaNota);
    EXPECT_EQ(mensagens.Count(), 0);
}

TEST_F(ManSerieNotaTest, TheSecondarySeriesIsShownOnlyToTheAdministratorLogin)
{
    for (const bool adminLogin : {false, true}) {
        SCOPED_TRACE(adminLogin ? "administrator login" : "another login");
        Cria(adminLogin);
        EXPECT_EQ(screen->cmbSerieSecundaria->isVisibleTo(screen->grpDados), adminLogin);
        screen->hide();
        screen->DestroyForm();
        screen.reset();
    }
}

TEST_F(ManSerieNotaTest, ASeriesIsSavedWithItsCompanyRowsAndReadBack)
{
    Cria(true);
    Abre(QStringLiteral("1"));
    // The secondary series lists the other series, never the one on the screen.
    EXPECT_EQ(screen->cmbSerieSecundaria->count(), 1);
    ASSERT_TRUE(Clica(screen->ToolNavigator1, nbNovo).isEmpty());
    EXPECT_EQ(screen->cmbSerieSecundaria->count(), 2);
    // A row needs the series' code first.
    ASSERT_TRUE(Clica(screen->tnEmpresaSerie, nbNovo).isEmpty());
    Linha("FK_EMPRESA")->SetAsInteger(1);
    EXPECT_EQ(Clica(screen->tnEmpresaSerie, nbGravar),
              QStringList{QStringLiteral("O campo Serie não pode estar em branco!")});
    screen->qFatSerieNotaEmpresa->Cancel();
    // Rows saved before the code was corrected belong to the series all the same.
    Serie("PK_SERIENOTA")->SetAsString(QStringLiteral("nfx"));
    for (const auto& [empresa, proxima] : {std::pair{1, 100}, std::pair{2, 0}}) {
        ASSERT_TRUE(Clica(screen->tnEmpresaSerie, nbNovo).isEmpty());
        Linha("FK_EMPRESA")->SetAsInteger(empresa);
        Linha("PROXIMANOTA")->SetAsInteger(proxima);
        ASSERT_TRUE(Clica(screen->tnEmpresaSerie, nbGravar).isEmpty());
        EXPECT_FALSE(screen->grpEmpresas->isEnabled());
        EXPECT_TRUE(screen->grdEmpresaSerie->isEnabled());
    }
    Serie("PK_SERIENOTA")->SetAsString(QStringLiteral(" nfe "));
    Serie("DESCRICAO")->SetAsString(QStringLiteral("nota eletrônica"));
    Serie("ESPECIE")->SetAsString(QStringLiteral("nfe"));
    Serie("MODELODOCTO")->SetAsString(QStringLiteral("55"));
    Serie("SERIE")->SetAsString(QStringLiteral("1"));
    Serie("MOVERSERIEPARALIBERACAOFISCAL")->SetAsString(QStringLiteral("1"));
    Serie("FK_SERIE")->SetAsString(QStringLiteral("1"));
    EXPECT_EQ(Clica(screen->ToolNavigator1, nbGravar), QStringList{});
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_FALSE(screen->grpDados->isEnabled());

    std::unique_ptr<TKxDataSet> serie = OpenSQL(QStringLiteral(
        "SELECT DESCRICAO, ESPECIE, MODELODOCTO, SERIE, MOVERSERIEPARALIBERACAOFISCAL, FK_SERIE FROM FATSERIENOTA "
        "WHERE PK_SERIENOTA = 'NFE'"));
    ASSERT_FALSE(serie->IsEmpty());
    QStringList valores;
    for (int i = 0; i < serie->FieldCount(); ++i)
        valores << serie->Fields(i)->AsString().trimmed();
    EXPECT_EQ(valores, (QStringList{QStringLiteral("NOTA ELETRÔNICA"), QStringLiteral("NFE"), QStringLiteral("55"),
                                    QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));
    EXPECT_EQ(Proxima(1, QStringLiteral("NFE")), 100);
    EXPECT_EQ(Proxima(2, QStringLiteral("NFE")), 0);

    // Read back through the search page.
    Abre(QStringLiteral("NFE"));
    EXPECT_EQ(screen->qFatSerieNotaEmpresa->RecordCount(), 2);
    QAbstractItemModel* model = screen->grdEmpresaSerie->model();
    QStringList empresas;
    for (int row = 0; row < model->rowCount(); ++row)
        empresas << model->data(model->index(row, 0)).toString() + QLatin1Char('|') +
                        model->data(model->index(row, 1)).toString();
    empresas.sort();
    EXPECT_EQ(empresas, (QStringList{QStringLiteral("Empresa|100"), QStringLiteral("Filial Norte|0")}));
    EXPECT_EQ(screen->cmbSerieSecundaria->currentText(), QStringLiteral("SERIE UM"));
}

TEST_F(ManSerieNotaTest, ANextNumberAnotherWorkstationAdvancedIsNotOverwritten)
{
    Abre(QStringLiteral("1"));
    Clica(screen->ToolNavigator1, nbEditar);
    Clica(screen->tnEmpresaSerie, nbEditar);
    Linha("PROXIMANOTA")->SetAsInteger(45);
    ASSERT_TRUE(Clica(screen->tnEmpresaSerie, nbGravar).isEmpty());
    // A note issued meanwhile took 41.
    m_db.Execute({"UPDATE FATSERIENOTAEMPRESA SET PROXIMANOTA = 42 WHERE PK_SERIENOTAEMPRESA = 1"});
    TKxScriptedMessageSink mensagens;
    EXPECT_THROW(screen->ToolNavigator1->ButtonClick(nbGravar), EKxError);
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(Proxima(1, QStringLiteral("1")), 42);
    // The user's edit stays on the screen, to be looked at again.
    EXPECT_EQ(screen->qFatSerieNota->State(), dsEdit);
    EXPECT_EQ(Linha("PROXIMANOTA")->AsInteger(), 45);
}

TEST_F(ManSerieNotaTest, ADeletedSeriesTakesItsCompanyRowsWithoutAnError)
{
    Abre(QStringLiteral("1"));
    // Not confirmed: nothing goes.
    EXPECT_EQ(Clica(screen->ToolNavigator1, nbDeletar, {IDNO}), QStringList{QStringLiteral("Confirma Exclusão?")});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATSERIENOTA WHERE PK_SERIENOTA = '1'")).toInt(), 1);

    EXPECT_EQ(Clica(screen->ToolNavigator1, nbDeletar, {IDYES}), QStringList{QStringLiteral("Confirma Exclusão?")});
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATSERIENOTA WHERE PK_SERIENOTA = '1'")).toInt(), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATSERIENOTAEMPRESA")).toInt(), 0);
}

// A series another series follows cannot go: the delete is refused whole, the
// series and its company rows stay, on the screen as in the database.
TEST_F(ManSerieNotaTest, ASeriesInUseIsNotDeleted)
{
    m_db.Execute({"UPDATE FATSERIENOTA SET FK_SERIE = '1' WHERE PK_SERIENOTA = '2'"});
    Abre(QStringLiteral("1"));
    TKxScriptedMessageSink sink({IDYES});
    try {
        screen->ToolNavigator1->ButtonClick(nbDeletar);
        ADD_FAILURE() << "the delete went through";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Exclusão não permitida!"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATSERIENOTA WHERE PK_SERIENOTA = '1'")).toInt(), 1);
    EXPECT_EQ(Proxima(1, QStringLiteral("1")), 41);
    ASSERT_FALSE(screen->qFatSerieNota->IsEmpty());
    EXPECT_EQ(Serie("PK_SERIENOTA")->AsString().trimmed(), QStringLiteral("1"));
    EXPECT_EQ(screen->qFatSerieNotaEmpresa->RecordCount(), 1);
}

// --- menu

class ManSerieNotaMenuTest : public ::testing::Test {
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

TEST_F(ManSerieNotaMenuTest, TheMenuActionOpensTheScreen)
{
    RegisterTaxScreens();
    // The leaf sits under the fiscal tables and the administration cell may use it.
    std::unique_ptr<TKxDataSet> folha = OpenSQL(QStringLiteral(
        "SELECT P.APELIDO AS PAI, (SELECT COUNT(*) FROM WFCELULAATIVIDADE C WHERE C.FK_CELULA = 1 "
        "AND C.FK_ATIVIDADE = A.PK_ATIVIDADE) AS DIREITOS FROM WFATIVIDADE A "
        "LEFT JOIN WFATIVIDADE P ON P.PK_ATIVIDADE = A.FK_ATIVIDADE WHERE A.APELIDO = 'ACTCOMTABFISSERNOT'"));
    ASSERT_FALSE(folha->IsEmpty());
    EXPECT_EQ(folha->FieldByName(QStringLiteral("PAI"))->AsString().trimmed(), QStringLiteral("ACTCOMTABFIS"));
    EXPECT_EQ(folha->FieldByName(QStringLiteral("DIREITOS"))->AsInteger(), 1);

    m_dm = std::make_unique<TDM>(m_db.Connection());
    QAction* acao = m_dm->FindAction(QStringLiteral("ACTCOMTABFISSERNOT"));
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
    auto* tela = qobject_cast<TManSerieNota*>(m_area->subWindowList().at(0)->widget());
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->Acao(), acao);
    EXPECT_EQ(tela->Direitos().left(3), QStringLiteral("111"));
    EXPECT_EQ(mensagens.Count(), 0) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
    m_area->closeAllSubWindows();
}

}  // namespace
