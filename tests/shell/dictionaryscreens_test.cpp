/*
 * Drives two dictionary screens through their widgets against a test database: the domains wizard
 * TmanDomain and the logged-tables form TFrmTabelasLog. ManDomainTest opens the wizard on its list
 * page, edits the grid through the model and through key events, and stores with btnNext. It then
 * reads the domains back through a fresh TDCMetaManager to compare. TKxScriptedMessageSink catches
 * message boxes, so refusals can be counted and read and confirmations answered. Check constraints
 * added with ALTER TABLE force store failures, which shows the in-memory state and the connection
 * left as they were.
 */
#include "dm.h"
#include "formlauncher.h"
#include "frmtabelaslog.h"
#include "mandomain.h"
#include "screenregistry.h"

#include "chaveconsultor.h"
#include "checkacess.h"
#include "cooperador.h"
#include "kxedit.h"
#include "manchaveconsultor.h"

#include "dcmetamanager.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "testdatabase.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the query and collects the first column of every row, trimmed. The query is freed when the
// function returns.
QStringList Coluna(TKxConnection* connection, const QString& sql)
{
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(sql));
    query->SetConnection(connection);
    query->Open();
    QStringList values;
    for (query->First(); !query->Eof(); query->Next())
        values << query->Fields(0)->AsString().trimmed();
    return values;
}

// --- domains

class ManDomainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The wizard's manager and the one built by Relido both use the test database connection
        // as the application connection.
        m_manager.SetConnection(m_db.Connection());
        m_manager.SetUseAppConnection(true);
    }
    void TearDown() override
    {
        if (m_tela)
            m_tela->hide();
        m_tela.reset();
    }

    void Abre()
    {
        // Waits until the window is active before interacting with it. btnNext then leaves the
        // first page for the list page.
        m_tela = std::make_unique<TmanDomain>(nullptr, &m_manager);
        m_tela->CreateForm();
        m_tela->Init();
        m_tela->show();
        m_tela->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_tela.get()));
        m_tela->btnNext->click();
        ASSERT_EQ(m_tela->Pages->currentWidget(), m_tela->tsLista);
    }
    QAbstractItemModel* Modelo() const { return m_tela->grdDomains->model(); }
    // Linear search on the name column. Gives -1 when no row holds that exact text.
    int Linha(const QString& nome) const
    {
        for (int row = 0; row < Modelo()->rowCount(); ++row)
            if (Modelo()->index(row, 0).data().toString() == nome)
                return row;
        return -1;
    }
    QString Celula(int row, int column) const { return Modelo()->index(row, column).data().toString(); }
    // Edits go through setData with EditRole, as the grid's editors would. The return tells
    // whether the model took the value.
    bool Grava(int row, int column, const QVariant& value)
    {
        return Modelo()->setData(Modelo()->index(row, column), value, Qt::EditRole);
    }
    void Tecla(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Sent straight to the grid with sendEvent, so the grid needs no keyboard focus.
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(m_tela->grdDomains, &event);
    }
    // The stored DOMAINS object as a fresh manager reads it.
    std::unique_ptr<TDCMetaManager> Relido()
    {
        auto manager = std::make_unique<TDCMetaManager>();
        manager->SetConnection(m_db.Connection());
        manager->SetUseAppConnection(true);
        // Clearing first ensures the list holds only what LoadDomains reads from the database.
        manager->Domains()->Clear();
        manager->LoadDomains();
        return manager;
    }

    TKxTestDatabase m_db;
    TDCMetaManager m_manager;
    std::unique_ptr<TmanDomain> m_tela;
};

TEST_F(ManDomainTest, EveryDataTypeShowsUnderItsOwnName)
{
    Abre();
    EXPECT_EQ(m_tela->lblTitulo->text(), QStringLiteral("Lista de Dominios"));
    // The pick list order gives each type its code: CHAR 0, VARCHAR 1, INT 2, FLOAT 3, DATE 4,
    // DATETIME 5, TEXT 6, IMAGE 7.
    EXPECT_EQ(m_tela->PickListDataType(),
              (QStringList{"CHAR", "VARCHAR", "INT", "FLOAT", "DATE", "DATETIME", "TEXT", "IMAGE"}));
    EXPECT_EQ(Modelo()->rowCount(), m_manager.Domains()->Count());
    // Some domain names differ from their type names: INTEGER shows as INT and DECIMAL as FLOAT.
    const struct {
        const char* dominio;
        const char* tipo;
    } casos[] = {{"CHAR", "CHAR"},       {"INTEGER", "INT"}, {"DECIMAL", "FLOAT"}, {"DATE", "DATE"},
                 {"DATETIME", "DATETIME"}, {"TEXT", "TEXT"},  {"IMAGE", "IMAGE"}};
    for (const auto& c : casos) {
        const int row = Linha(QString::fromLatin1(c.dominio));
        ASSERT_GE(row, 0) << c.dominio;
        EXPECT_EQ(Celula(row, 1), QString::fromLatin1(c.tipo)) << c.dominio;
    }
    // CodigoTipoDado trims and ignores case, so " datetime " gives 5. An unknown or empty name
    // gives 0, the same code as CHAR.
    const struct {
        const char* nome;
        int codigo;
    } leituras[] = {{"DATE", 4}, {" datetime ", 5}, {"TEXT", 6}, {"IMAGE", 7}, {"INT", 2}, {"XYZ", 0}, {"", 0}};
    for (const auto& c : leituras)
        EXPECT_EQ(TmanDomain::CodigoTipoDado(QString::fromLatin1(c.nome)), c.codigo) << c.nome;
}

TEST_F(ManDomainTest, EditedDomainsAreStoredAsTheGridHoldsThem)
{
    Abre();
    // A new mask and decimals for the money domain.
    const int valor = Linha(QStringLiteral("VALOR_PADRAO"));
    // Grid columns: 0 name, 1 type, 2 mask, 3 length, 4 decimals, 5 the multi-level check box.
    ASSERT_TRUE(Grava(valor, 2, QStringLiteral("#,##0.00")));
    ASSERT_TRUE(Grava(valor, 4, 2));
    // A rename, a type that is no type name, a multi-level flag.
    const int decimal = Linha(QStringLiteral("DECIMAL"));
    ASSERT_TRUE(Grava(decimal, 0, QStringLiteral("DECIMAL_2")));
    // MOEDA is not in the pick list, so it reads as code 0 and comes back as dtChar.
    ASSERT_TRUE(Grava(decimal, 1, QStringLiteral("MOEDA")));
    ASSERT_TRUE(Modelo()->setData(Modelo()->index(decimal, 5), Qt::Checked, Qt::CheckStateRole));
    // A new domain appended under the last row.
    m_tela->grdDomains->setCurrentIndex(Modelo()->index(Modelo()->rowCount() - 1, 0));
    // Down on the last row appends a record and puts the data set into insert state.
    Tecla(Qt::Key_Down);
    const int novo = Modelo()->rowCount() - 1;
    ASSERT_EQ(m_tela->cdsDomains->State(), dsInsert);
    ASSERT_TRUE(Grava(novo, 0, QStringLiteral("CEP")));
    ASSERT_TRUE(Grava(novo, 1, QStringLiteral("VARCHAR")));
    ASSERT_TRUE(Grava(novo, 3, 8));

    TKxScriptedMessageSink sink;
    // With every row valid, btnNext stores and moves to the registered page, where only Finish
    // stays enabled.
    m_tela->btnNext->click();
    ASSERT_EQ(sink.Count(), 0) << sink.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_tela->Pages->currentWidget(), m_tela->tsRegistrado);
    EXPECT_TRUE(m_tela->Salvo());
    EXPECT_FALSE(m_tela->btnBack->isEnabled());
    EXPECT_FALSE(m_tela->btnCancFinish->isEnabled());
    EXPECT_TRUE(m_tela->btnFinish->isEnabled());
    EXPECT_EQ(m_manager.GetDomainMask(QStringLiteral("VALOR_PADRAO")), QStringLiteral("#,##0.00"));
    // MaskValor follows the mask of VALOR_PADRAO as soon as the store succeeds.
    EXPECT_EQ(m_manager.Domains()->MaskValor, QStringLiteral("#,##0.00"));

    auto relido = Relido();
    TDCDomainList* domains = relido->Domains();
    // The reloaded list has the same size as the manager's, and the old DECIMAL name is gone after
    // the rename.
    EXPECT_EQ(domains->Count(), m_manager.Domains()->Count());
    EXPECT_EQ(domains->FindByName(QStringLiteral("DECIMAL")), nullptr);
    ASSERT_NE(domains->FindByName(QStringLiteral("DECIMAL_2")), nullptr);
    EXPECT_EQ(domains->FindByName(QStringLiteral("DECIMAL_2"))->DataType, TDCDomain::dtChar);
    EXPECT_TRUE(domains->FindByName(QStringLiteral("DECIMAL_2"))->IsMultLevel);
    EXPECT_EQ(domains->FindByName(QStringLiteral("VALOR_PADRAO"))->Decimals, 2);
    ASSERT_NE(domains->FindByName(QStringLiteral("CEP")), nullptr);
    EXPECT_EQ(domains->FindByName(QStringLiteral("CEP"))->DataType, TDCDomain::dtVarchar);
    EXPECT_EQ(domains->FindByName(QStringLiteral("CEP"))->Length, 8);
    // The types without a name of their own come back unchanged.
    for (const char* nome : {"DATE", "DATETIME", "TEXT", "IMAGE"})
        EXPECT_EQ(domains->FindByName(QString::fromLatin1(nome))->DataType,
                  m_manager.Domains()->FindByName(QString::fromLatin1(nome))->DataType)
            << nome;
    EXPECT_EQ(domains->FindByName(QStringLiteral("IMAGE"))->DataType, TDCDomain::dtImage);
    EXPECT_EQ(domains->FindByName(QStringLiteral("DATE"))->DataType, TDCDomain::dtDate);
}

TEST_F(ManDomainTest, ARowWithoutNameOrTypeIsRefusedAndKept)
{
    Abre();
    TKxScriptedMessageSink sink;
    // Insert adds the new row at the current position. RecNo is one-based, hence the minus one to
    // get the model row.
    m_tela->grdDomains->setCurrentIndex(Modelo()->index(0, 2));
    Tecla(Qt::Key_Insert);
    ASSERT_EQ(m_tela->cdsDomains->State(), dsInsert);
    const int novo = m_tela->cdsDomains->RecNo() - 1;
    ASSERT_TRUE(Grava(novo, 2, QStringLiteral("99999-999")));

    // Leaving the row posts it: refused, the cursor stays on it.
    m_tela->grdDomains->setCurrentIndex(Modelo()->index(novo + 1, 0));
    // Moving the current index off the row tries to post it. Both errors come in one box, each
    // line ending in CRLF, and the row stays in insert with the cursor kept on it.
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(sink.Last().Text, QStringLiteral("-Nome da coluna inválido!\r\n-Tipo de Dado Inválido!\r\n"));
    EXPECT_EQ(m_tela->cdsDomains->State(), dsInsert);
    EXPECT_EQ(m_tela->grdDomains->currentIndex().row(), novo);

    // Nor is it registered.
    ASSERT_TRUE(Grava(novo, 0, QStringLiteral("CEP")));
    // With a name but still no type, the store is refused with only the type message. The list
    // page stays and nothing is saved.
    m_tela->btnNext->click();
    ASSERT_EQ(sink.Count(), 2);
    EXPECT_EQ(sink.Last().Text, QStringLiteral("-Tipo de Dado Inválido!\r\n"));
    EXPECT_EQ(m_tela->Pages->currentWidget(), m_tela->tsLista);
    EXPECT_FALSE(m_tela->Salvo());

    // Esc drops the row.
    const int linhas = Modelo()->rowCount();
    // Escape cancels the insert, removes the row and leaves the wizard open.
    Tecla(Qt::Key_Escape);
    EXPECT_EQ(m_tela->cdsDomains->State(), dsBrowse);
    EXPECT_EQ(Modelo()->rowCount(), linhas - 1);
    EXPECT_TRUE(m_tela->isVisible());
}

TEST_F(ManDomainTest, AnEmptyGridStoresNoDomains)
{
    Abre();
    TKxScriptedMessageSink sink;
    while (Modelo()->rowCount() > 0) {
        // One yes answer is queued before each delete, since every Ctrl+Delete asks for
        // confirmation.
        sink.Answer(IDYES);
        m_tela->grdDomains->setCurrentIndex(Modelo()->index(0, 0));
        Tecla(Qt::Key_Delete, Qt::ControlModifier);
    }
    EXPECT_EQ(sink.Texts().first(), QStringLiteral("Confirma Exclusão?"));
    // Storing an empty grid is allowed. The manager ends with no domains and an empty MaskValor,
    // and so does a fresh reload.
    m_tela->btnNext->click();
    EXPECT_TRUE(m_tela->Salvo());
    EXPECT_EQ(m_manager.Domains()->Count(), 0);
    EXPECT_TRUE(m_manager.Domains()->MaskValor.isEmpty());
    EXPECT_EQ(Relido()->Domains()->Count(), 0);
}

// A failed store leaves the stored domains in force in the program, and the
// grid as the user left it to try again.
TEST_F(ManDomainTest, AFailedStoreKeepsTheDomainsInForce)
{
    // The constraint refuses DicMetaData rows of type 5, so storing the domains fails inside the
    // database.
    m_db.Execute({"ALTER TABLE DicMetaData ADD CONSTRAINT CK_TESTE_DOMINIOS CHECK (TypeObj <> 5)"});
    const QString mascara = m_manager.GetDomainMask(QStringLiteral("VALOR_PADRAO"));
    const int dominios = m_manager.Domains()->Count();
    Abre();
    const int valor = Linha(QStringLiteral("VALOR_PADRAO"));
    ASSERT_TRUE(Grava(valor, 2, QStringLiteral("#,##0.0")));
    TKxScriptedMessageSink sink;
    m_tela->btnNext->click();
    // One error box appears. The wizard stays with Back and Cancel enabled, the manager keeps its
    // old count and mask, the grid keeps the edit, and no transaction is left open.
    EXPECT_EQ(sink.Count(), 1);
    EXPECT_FALSE(m_tela->Salvo());
    EXPECT_TRUE(m_tela->btnBack->isEnabled());
    EXPECT_TRUE(m_tela->btnCancFinish->isEnabled());
    EXPECT_EQ(m_manager.Domains()->Count(), dominios);
    EXPECT_EQ(m_manager.GetDomainMask(QStringLiteral("VALOR_PADRAO")), mascara);
    EXPECT_EQ(Celula(valor, 2), QStringLiteral("#,##0.0"));
    EXPECT_FALSE(m_db.Connection()->InTransaction());
}

// The menu action opens the domains only for a user with the right to it
// who then types the consultant's key.
TEST_F(ManDomainTest, TheMenuActionChecksTheRightAndTheConsultantsKey)
{
    // User 30 is an active ordinary user who is given no rights below.
    m_db.Execute({"INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (30, 'ANA', 'ANA', '0')"});
    TChaveConsultor::Define(QStringLiteral("2024"));
    TScreenRegistry::Register<TmanDomain>();
    GetMetaManager()->SetConnection(m_db.Connection());
    GetMetaManager()->SetUseAppConnection(true);
    auto dm = std::make_unique<TDM>(m_db.Connection());
    QAction* action = dm->FindAction(QStringLiteral("actConDominios"));
    ASSERT_NE(action, nullptr);
    QString chave;
    int chavesPedidas = 0;
    QStringList abertas;
    // Modal dialogs run through this callback instead of their own event loop. The previous runner
    // is kept so it can be put back at the end.
    const TKxModalRunner anterior = KxSetModalRunner([&](QDialog* dialog) {
        // Types the case's key and clicks OK. A refused key leaves the dialog open, so Cancel is
        // clicked to close it before its result is returned.
        if (auto* consultor = qobject_cast<TmanChaveConsultor*>(dialog)) {
            ++chavesPedidas;
            consultor->chave->setText(chave);
            consultor->OkClick();
            if (consultor->result() != QDialog::Accepted)
                consultor->CancelClick();
            return consultor->result();
        }
        // A domains screen reaching the runner counts as opened, and returning Rejected closes it
        // at once.
        if (auto* tela = qobject_cast<TmanDomain*>(dialog))
            abertas << tela->lblTitulo->text();
        return int(QDialog::Rejected);
    });
    TKxScriptedMessageSink sink;
    // User 30 lacks the right, so no key is asked and one refusal box shows. The administrator
    // with the wrong key is asked once and gets one box. With the defined key the screen opens and
    // no box shows.
    struct Caso {
        int usuario;
        const char* status;
        const char* chave;
        int chavesPedidas;
        bool abre;
    } casos[] = {{30, "0", "2024", 0, false}, {1, "2", "1111", 1, false}, {1, "2", "2024", 1, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        TCooperador* user = GetCooperador();
        user->SetId(c.usuario);
        user->SetNome(QStringLiteral("ANA"));
        user->SetStatus(QString::fromLatin1(c.status));
        // Rights are freed and reloaded for each case, so one case's rights do not carry into the
        // next.
        FreeCheckAcess();
        CheckAcess()->Carrega(c.usuario, user->IsAdmin(), false);
        chave = QString::fromLatin1(c.chave);
        chavesPedidas = 0;
        abertas.clear();
        sink.Clear();
        EXPECT_TRUE(dm->Executa(action, action));
        EXPECT_EQ(chavesPedidas, c.chavesPedidas);
        EXPECT_EQ(abertas.size(), c.abre ? 1 : 0);
        // The refusal of the right, or the wrong key.
        EXPECT_EQ(sink.Count(), c.abre ? 0 : 1) << sink.Texts().join(QLatin1Char('|')).toStdString();
    }
    // Puts back the global state changed above: the modal runner, the registry entry, the rights
    // and the current user.
    KxSetModalRunner(anterior);
    dm.reset();
    TScreenRegistry::Unregister(QStringLiteral("TmanDomain"));
    FreeCheckAcess();
    GetCooperador()->SetStatus(QStringLiteral("0"));
    GetCooperador()->SetId(0);
}

// --- logged tables

class TabelasLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Three tables of type 0 and one DOMAINS entry of type 5, of which only the type 0 names
        // show as available tables. One table is already logged, in lower case.
        m_db.Execute({
            "INSERT INTO DicMetaData (Name, TypeObj, Version) VALUES ('WFTAREFA', 0, 1)",
            "INSERT INTO DicMetaData (Name, TypeObj, Version) VALUES ('FATCLIFOR', 0, 1)",
            "INSERT INTO DicMetaData (Name, TypeObj, Version) VALUES ('ALLEMPRESAS', 0, 1)",
            "INSERT INTO DicMetaData (Name, TypeObj, Version) VALUES ('DOMAINS', 5, 1)",
            "INSERT INTO TABELASLOG (NOMETABELA) VALUES ('wftarefa')",
        });
        m_tela = std::make_unique<TFrmTabelasLog>();
        m_tela->CreateForm();
        m_tela->show();
    }
    void TearDown() override
    {
        m_tela->hide();
        m_tela.reset();
    }
    // Read through a new connection, so the list reflects the stored table rather than the form's
    // data sets.
    QStringList Logadas() { return Coluna(m_db.NewConnection(), QStringLiteral("SELECT NOMETABELA FROM TABELASLOG ORDER BY 1")); }
    QStringList Lista(TKxClientDataSet* dataSet, const QString& field)
    {
        QStringList values;
        // Reads every row by index with ValueAt, leaving the data set's cursor where the form put
        // it.
        for (int row = 0; row < dataSet->RecordCount(); ++row)
            values << dataSet->ValueAt(row, dataSet->FieldByName(field)->Index()).toString().trimmed();
        return values;
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TFrmTabelasLog> m_tela;
};

TEST_F(TabelasLogTest, TablesMoveInAndOutOfTheLogAtOnce)
{
    TKxScriptedMessageSink sink;
    EXPECT_EQ(m_tela->windowTitle().section(QStringLiteral(" - "), 0, 0), QStringLiteral("Tabelas para Log"));
    EXPECT_EQ(Lista(m_tela->qTabelas, QStringLiteral("NAME")),
              (QStringList{"ALLEMPRESAS", "FATCLIFOR", "WFTAREFA"}));
    EXPECT_EQ(Lista(m_tela->qTabelasLog, QStringLiteral("NOMETABELA")), QStringList{"wftarefa"});
    EXPECT_EQ(m_tela->grdTabelas->Columns().first().Title, QStringLiteral("Tabelas Disponiveis"));
    EXPECT_EQ(m_tela->grdTabelasLog->Columns().first().Title, QStringLiteral("Tabelas Logadas"));

    // Localiza moves the available list to the name matching the typed text, regardless of case.
    m_tela->Localiza(QStringLiteral("fat"));
    EXPECT_EQ(m_tela->qTabelas->FieldByName(QStringLiteral("NAME"))->AsString().trimmed(), QStringLiteral("FATCLIFOR"));
    // Adding writes to TABELASLOG at once, with no separate save step.
    m_tela->btnAdiciona->click();
    EXPECT_EQ(Logadas(), (QStringList{"FATCLIFOR", "wftarefa"}));

    // Already logged, whatever the letter case.
    m_tela->Localiza(QStringLiteral("WFT"));
    // WFTAREFA is already logged as wftarefa, so adding it again changes nothing.
    m_tela->btnAdiciona->click();
    EXPECT_EQ(Logadas(), (QStringList{"FATCLIFOR", "wftarefa"}));

    ASSERT_TRUE(m_tela->qTabelasLog->Locate(QStringLiteral("NOMETABELA"), QStringLiteral("wftarefa")));
    m_tela->btnRemove->click();
    EXPECT_EQ(Logadas(), QStringList{"FATCLIFOR"});
    EXPECT_EQ(Lista(m_tela->qTabelasLog, QStringLiteral("NOMETABELA")), QStringList{"FATCLIFOR"});
    EXPECT_EQ(sink.Count(), 0);
    EXPECT_FALSE(m_db.Connection()->InTransaction());
}

TEST_F(TabelasLogTest, ARefusedChangeLeavesTheListAsTheDatabaseHoldsIt)
{
    // The constraint makes the insert of ALLEMPRESAS fail in the database.
    m_db.Execute({"ALTER TABLE TABELASLOG ADD CONSTRAINT CK_TESTE_LOG CHECK (NOMETABELA <> 'ALLEMPRESAS')"});
    TKxScriptedMessageSink sink;
    m_tela->Localiza(QStringLiteral("all"));
    m_tela->btnAdiciona->click();
    // One error box appears. The table and the logged list are unchanged and the data set holds no
    // pending change, so the next add starts clean.
    EXPECT_EQ(sink.Count(), 1);
    EXPECT_EQ(Logadas(), QStringList{"wftarefa"});
    EXPECT_EQ(Lista(m_tela->qTabelasLog, QStringLiteral("NOMETABELA")), QStringList{"wftarefa"});
    EXPECT_EQ(m_tela->qTabelasLog->ChangeCount(), 0);

    // The next move goes through.
    m_tela->Localiza(QStringLiteral("fat"));
    m_tela->btnAdiciona->click();
    EXPECT_EQ(Logadas(), (QStringList{"FATCLIFOR", "wftarefa"}));
}

} // namespace
