// The geography and holiday registers, offscreen: the search list opens the
// record, the checks refuse bad records in Portuguese, and saves are committed.
#include "manestado.h"
#include "manferiados.h"
#include "manmunicipios.h"
#include "manpais.h"
#include "manregioes.h"

#include "dcmetamanager.h"
#include "dmlocal.h"
#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "registersscreens.h"
#include "screenregistry.h"
#include "testdatabase.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

// Runs the query and returns the first column of its first row, or an invalid QVariant when no row
// comes back. The caller owns the data set through the unique_ptr, so it is released as Valor
// returns.
QVariant Valor(const QString& sql)
{
    std::unique_ptr<TKxDataSet> query = OpenSQL(sql);
    return query->IsEmpty() ? QVariant() : query->Fields(0)->Value();
}

// Goes through Valor and toInt. A missing row gives an invalid QVariant, which reads as 0, so a
// COUNT(*) check and a lookup of a deleted row both yield 0.
int Conta(const QString& sql)
{
    return Valor(sql).toInt();
}

// Region 5 groups the south-east; municipality 1 (São Paulo) has two holidays.
class GeografiaScreensTest : public ::testing::Test {
protected:
    // Runs before each test. It resets the shared static state first, then points the metadata
    // manager at this test's database, then seeds it. Screens are opened only after this, so they
    // read the seeded rows.
    void SetUp() override
    {
        // Clears a static setting that one test could otherwise leave behind for the next.
        TKxDbGrid::SetDictionaryManager(nullptr);
        // A refused exit of an earlier test must not stop this one's navigator.
        KxSetSaidaAbortada(false);
        // Both calls bind the metadata manager to the connection that the fixture also queries and
        // checks for open transactions.
        GetMetaManager()->SetConnection(db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        // Later tests depend on these rows. Region 5 is the duplicate code and the region given to
        // RJ. Municipality 9001 is the second municipality used for ISS and for switching the
        // holiday list. Fixed holiday '25/12' makes any 25 December a fixed holiday. Holidays 101
        // and 102 give municipality 1 its two holidays, and 102 supplies the repeated date
        // 2026-11-20.
        db.Execute({
            QStringLiteral("INSERT INTO FATREGIAO (PK_REGIAO, DESCRICAO, CLUSTER) VALUES (5, 'SUDESTE', '0')"),
            QStringLiteral("INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF) VALUES (9001, 'Campinas', 'SP')"),
            QStringLiteral("INSERT INTO ALLFERIADOFIXO (PK_FERIADOFIXO, DESCRICAO) VALUES ('25/12', 'Natal')"),
            QStringLiteral("INSERT INTO ALLFERIADO (PK_FERIADO, FK_MUNICIPIO, DATA, DESCRICAO) "
                           "VALUES (101, 1, '2026-01-25', 'Aniversário')"),
            QStringLiteral("INSERT INTO ALLFERIADO (PK_FERIADO, FK_MUNICIPIO, DATA, DESCRICAO) "
                           "VALUES (102, 1, '2026-11-20', 'Consciência Negra')"),
        });
    }

    // The new screen is handed to m_screen before CreateForm runs, so TearDown still destroys it
    // if CreateForm or a later assertion fails. Showing it lets the enabled and focus checks
    // behave as on a visible window.
    template <class T>
    T* Abre()
    {
        auto* screen = new T;
        m_screen.reset(screen);
        screen->CreateForm();
        screen->show();
        return screen;
    }

    // Hides the screen and calls DestroyForm before deleting it. The ISS test repeats the same
    // order by hand when it reopens a screen.
    void TearDown() override
    {
        if (m_screen) {
            m_screen->hide();
            m_screen->DestroyForm();
            m_screen.reset();
        }
    }

    // Chooses the search row whose column holds the value and goes to the data page.
    static void Escolhe(TManLocalPadrao* screen, const char* column, const QVariant& value)
    {
        // An ASSERT inside this void helper returns only from Escolhe, not from the calling test,
        // so the test carries on after a failed locate.
        ASSERT_NE(screen->LookUpForm1->Form(), nullptr);
        // The names are those of the search list's columns (SIGLA, CODIGO, PK_MUNICIPIO), not
        // necessarily those of the table. Locate moves the list to the matching row, and switching
        // pages then opens that record in DataSetCadastro.
        ASSERT_TRUE(screen->LookUpForm1->Form()->Query->Locate(QString::fromLatin1(column), value)) << column;
        screen->KxPageControl->setCurrentWidget(screen->KxPagDados);
    }

    // Switches pages without choosing a row. Tests use it before pressing Novo, and on the holiday
    // screen it leaves the data page with nothing chosen.
    static void VaiParaDados(TManLocalPadrao* screen) { screen->KxPageControl->setCurrentWidget(screen->KxPagDados); }

    // An invalid QVariant clears the field to null instead of storing an empty value. In the state
    // cases, sigla "" becomes a cleared field, while nome "" is set as an empty string.
    static void Campo(TManLocalPadrao* screen, const char* name, const QVariant& value)
    {
        TKxField* field = screen->DataSetCadastro()->FieldByName(QString::fromLatin1(name));
        if (value.isValid())
            field->SetValue(value);
        else
            field->Clear();
    }

    // Presses Gravar; the boxes shown, in order.
    static QStringList Grava(TManLocalPadrao* screen)
    {
        // Constructed before the click, so every box raised while saving is captured in order
        // instead of shown. An empty list means the save went through without a message.
        TKxScriptedMessageSink sink;
        screen->ToolNavigator1->ButtonClick(nbGravar);
        return sink.Texts();
    }

    // Each test gets its own database. Members are destroyed in reverse order, so m_screen goes
    // before db.
    TKxTestDatabase db;
    std::unique_ptr<TFormPadraoSql> m_screen;
};

// --- registry

TEST(GeografiaRegistry, EveryScreenOpensFromItsAction)
{
    // Registers every screen of the registers group by class name. The holiday screen's name,
    // TmanFeriados, is used exactly as it stands.
    RegisterRegistersScreens();
    for (const char* name : {"TManEstado", "TManPais", "TManMunicipios", "TManRegioes", "TmanFeriados"})
        EXPECT_TRUE(TScreenRegistry::IsRegistered(QString::fromLatin1(name))) << name;
}

// --- states

TEST_F(GeografiaScreensTest, StateChosenOnTheSearchPageOpensAndItsCodeCannotChange)
{
    auto* screen = Abre<TManEstado>();
    EXPECT_EQ(screen->CaptionBase(), QStringLiteral("Estado"));
    // Before any record is chosen, the edit panel is disabled.
    EXPECT_FALSE(screen->pnlEdit->isEnabled());
    Escolhe(screen, "SIGLA", QStringLiteral("RJ"));
    ASSERT_TRUE(screen->DataSetCadastro()->Active());
    EXPECT_EQ(screen->DataSetCadastro()->FieldByName(QStringLiteral("ESTADO"))->AsString(),
              QStringLiteral("Rio de Janeiro"));

    screen->ToolNavigator1->ButtonClick(nbEditar);
    EXPECT_TRUE(screen->pnlEdit->isEnabled());
    // After Editar, the code box stays disabled while the rest of the panel is open, so a saved
    // state keeps its code.
    EXPECT_FALSE(screen->PK_UF->isEnabled());
    Campo(screen, "FK_REGIAO", 5);
    EXPECT_TRUE(Grava(screen).isEmpty());
    // No open transaction after a silent save means the change was committed, which the FK_REGIAO
    // query then confirms.
    EXPECT_FALSE(db.Connection()->InTransaction());
    EXPECT_FALSE(screen->pnlEdit->isEnabled());
    // isEnabledTo is checked against the now-disabled panel: the code box itself is enabled again
    // and is blocked only by its parent.
    EXPECT_TRUE(screen->PK_UF->isEnabledTo(screen->pnlEdit));
    EXPECT_EQ(Conta(QStringLiteral("SELECT FK_REGIAO FROM ALLUF WHERE PK_UF = 'RJ'")), 5);

    // Returning to the search page closes the record data set.
    screen->KxPageControl->setCurrentWidget(screen->KxPagPesquisa);
    EXPECT_FALSE(screen->DataSetCadastro()->Active());
}

TEST_F(GeografiaScreensTest, StateChecksRefuseInScreenOrder)
{
    // The first two cases show that the name is checked before the code: both have a blank code
    // and still report Nome. A single space counts as blank, and "sp" collides with SP, so codes
    // are compared in capitals.
    struct Caso {
        const char* sigla;
        const char* nome;
        const char* mensagem;
    } const casos[] = {
        {"", "", "O campo Nome não pode estar em branco!"},
        {"XX", " ", "O campo Nome não pode estar em branco!"},
        {"", "Novo Estado", "O campo Sigla não pode estar em branco!"},
        {"SP", "São Paulo de novo", "Este código já existe."},
        // Codes are capitals: "sp" is the same state.
        {"sp", "São Paulo de novo", "Este código já existe."},
    };
    auto* screen = Abre<TManEstado>();
    VaiParaDados(screen);
    for (const Caso& c : casos) {
        screen->ToolNavigator1->ButtonClick(nbNovo);
        EXPECT_TRUE(screen->PK_UF->isEnabled());
        // An empty sigla is cleared to null rather than set to "".
        Campo(screen, "PK_UF", *c.sigla ? QVariant(QString::fromUtf8(c.sigla)) : QVariant());
        Campo(screen, "ESTADO", QString::fromUtf8(c.nome));
        EXPECT_EQ(Grava(screen), QStringList{QString::fromUtf8(c.mensagem)}) << c.sigla;
        // A refused save leaves the record in insert mode. Cancel discards it so the next Novo
        // starts a fresh record.
        EXPECT_EQ(screen->DataSetCadastro()->State(), dsInsert);
        screen->DataSetCadastro()->Cancel();
    }
    // ALLUF must still hold 27 rows after the loop, so none of the refused records was stored.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLUF")), 27);
}

TEST_F(GeografiaScreensTest, LeavingTheStateCodeChecksItAtOnce)
{
    auto* screen = Abre<TManEstado>();
    VaiParaDados(screen);
    // Focus changes are real only in an active window, so the test waits for activation before
    // pressing Novo.
    QApplication::setActiveWindow(screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen));
    screen->ToolNavigator1->ButtonClick(nbNovo);
    ASSERT_TRUE(screen->PK_UF->hasFocus());
    // Lowercase "rj" is refused as existing the moment the box is left, the same capitals rule as
    // on save, and focus stays in the code box.
    QTest::keyClicks(screen->PK_UF, QStringLiteral("rj"));
    {
        TKxScriptedMessageSink sink;
        screen->Estado->setFocus();
        EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Este código já existe.")});
        EXPECT_TRUE(screen->PK_UF->hasFocus());
    }
    // selectAll makes "xy" replace "rj" instead of being appended to it.
    screen->PK_UF->selectAll();
    QTest::keyClicks(screen->PK_UF, QStringLiteral("xy"));
    {
        TKxScriptedMessageSink sink;
        screen->Estado->setFocus();
        EXPECT_TRUE(sink.Texts().isEmpty());
        ASSERT_TRUE(screen->Estado->hasFocus());
        // Passing through the blank name refuses nothing: the save checks it.
        screen->AliqInternaIcms->setFocus();
        EXPECT_TRUE(sink.Texts().isEmpty());
        ASSERT_TRUE(screen->AliqInternaIcms->hasFocus());
        // Typed in and left blank, it is refused as it is left.
        screen->Estado->setFocus();
        // Typing a letter and erasing it leaves a name that was edited and is blank. That is
        // refused on leaving, unlike the untouched blank name just above.
        QTest::keyClick(screen->Estado, Qt::Key_A);
        QTest::keyClick(screen->Estado, Qt::Key_Backspace);
        screen->AliqInternaIcms->setFocus();
        EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("O campo Nome não pode estar em branco!")});
        EXPECT_TRUE(screen->Estado->hasFocus());
    }
    // The sink answers the cancel question with yes, so the insert is dropped and the panel
    // closes.
    TKxScriptedMessageSink sink({IDYES});
    screen->ToolNavigator1->ButtonClick(nbCancelar);
    EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Cancelar as alterações efetuadas?")});
    EXPECT_FALSE(screen->pnlEdit->isEnabled());
}

TEST_F(GeografiaScreensTest, StateKeepsItsIcmsRevenueCodeAndDueDay)
{
    auto* screen = Abre<TManEstado>();
    Escolhe(screen, "SIGLA", QStringLiteral("RJ"));
    screen->ToolNavigator1->ButtonClick(nbEditar);
    Campo(screen, "CODRECEITAICMS", QStringLiteral("031-1"));
    // Both -1 and 32 fall outside 1..31 and get the same message. Day 9 is then accepted.
    for (int dia : {-1, 32}) {
        Campo(screen, "DIAVENCTOICMS", dia);
        EXPECT_EQ(Grava(screen), QStringList{QStringLiteral("O dia de vencimento do ICMS deve estar entre 1 e 31 (0 "
                                                            "ou vazio: último dia do mês).")})
            << dia;
    }
    Campo(screen, "DIAVENCTOICMS", 9);
    EXPECT_TRUE(Grava(screen).isEmpty());
    // COALESCE turns a null day into 'sem dia', so the one string shows both the revenue code and
    // whether a day is stored.
    const QString sql = QStringLiteral(
        "SELECT CODRECEITAICMS || '/' || COALESCE(DIAVENCTOICMS, 'sem dia') FROM ALLUF WHERE PK_UF = 'RJ'");
    EXPECT_EQ(Valor(sql).toString(), QStringLiteral("031-1/9"));
    // Day 0 is kept as no day.
    screen->ToolNavigator1->ButtonClick(nbEditar);
    // Saving 0 stores null: the query reads "031-1/sem dia", not "031-1/0".
    Campo(screen, "DIAVENCTOICMS", 0);
    EXPECT_TRUE(Grava(screen).isEmpty());
    EXPECT_EQ(Valor(sql).toString(), QStringLiteral("031-1/sem dia"));
}

TEST_F(GeografiaScreensTest, NewStateIsKeptInCapitals)
{
    auto* screen = Abre<TManEstado>();
    VaiParaDados(screen);
    screen->ToolNavigator1->ButtonClick(nbNovo);
    // Typed in lowercase, looked up under 'EX': the save stores the code in capitals.
    Campo(screen, "PK_UF", QStringLiteral("ex"));
    Campo(screen, "ESTADO", QStringLiteral("Exterior"));
    EXPECT_TRUE(Grava(screen).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT ESTADO FROM ALLUF WHERE PK_UF = 'EX'")).toString(), QStringLiteral("Exterior"));
}

// --- countries

TEST_F(GeografiaScreensTest, CountryChecksRefuseBadCodesAndNames)
{
    // Zero is refused with its own message, separate from a blank code. 1058 collides with an
    // existing country, and 639 is reused as the valid code after the loop.
    struct Caso {
        QVariant codigo;
        const char* nome;
        const char* mensagem;
    } const casos[] = {
        {QVariant(), "ARGENTINA", "O campo Código não pode estar em branco!"},
        {0, "ARGENTINA", "O campo Código não pode ser zero!"},
        {1058, "BRASIL DE NOVO", "Este código já existe."},
        {639, "", "O campo País não pode estar em branco!"},
    };
    auto* screen = Abre<TManPais>();
    EXPECT_EQ(screen->CaptionBase(), QStringLiteral("Países"));
    VaiParaDados(screen);
    for (const Caso& c : casos) {
        screen->ToolNavigator1->ButtonClick(nbNovo);
        Campo(screen, "PK_PAIS", c.codigo);
        Campo(screen, "NOMEPAIS", QString::fromUtf8(c.nome));
        EXPECT_EQ(Grava(screen), QStringList{QString::fromUtf8(c.mensagem)}) << c.mensagem;
        screen->DataSetCadastro()->Cancel();
    }

    screen->ToolNavigator1->ButtonClick(nbNovo);
    Campo(screen, "PK_PAIS", 639);
    Campo(screen, "NOMEPAIS", QStringLiteral("ARGENTINA"));
    Campo(screen, "CODALTERNATIVO", QStringLiteral("063"));
    EXPECT_TRUE(Grava(screen).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT NOMEPAIS || '/' || CODALTERNATIVO FROM ALLPAIS WHERE PK_PAIS = 639")).toString(),
              QStringLiteral("ARGENTINA/063"));
    // After saving, the code box is enabled again relative to the now-closed panel.
    EXPECT_TRUE(screen->PK_PAIS->isEnabledTo(screen->pnlEdit));

    // Editing keeps the code.
    screen->ToolNavigator1->ButtonClick(nbEditar);
    EXPECT_FALSE(screen->PK_PAIS->isEnabled());
    // Saving the unchanged record gives no "Este código já existe.", so the duplicate check does
    // not count the record against itself.
    EXPECT_TRUE(Grava(screen).isEmpty());
}

// --- municipalities

TEST_F(GeografiaScreensTest, NewMunicipalityTakesItsKeyAndKeepsTheIbgeCodeBare)
{
    auto* screen = Abre<TManMunicipios>();
    EXPECT_EQ(screen->CaptionBase(), QStringLiteral("Municípios"));
    VaiParaDados(screen);
    EXPECT_FALSE(screen->PK_MUNICIPIO->isEnabledTo(screen->pnlEdit));

    // Novo fills PK_MUNICIPIO itself: positive, and neither seeded key (1 or 9001). The key box
    // stays disabled throughout.
    screen->ToolNavigator1->ButtonClick(nbNovo);
    EXPECT_FALSE(screen->PK_MUNICIPIO->isEnabled());
    EXPECT_TRUE(screen->Municipio->isEnabled());
    const int key = screen->DataSetCadastro()->FieldByName(QStringLiteral("PK_MUNICIPIO"))->AsInteger();
    EXPECT_GT(key, 0);
    EXPECT_NE(key, 9001);
    EXPECT_NE(key, 1);

    // Checks report one at a time in screen order: name first, then state once the name is filled.
    EXPECT_EQ(Grava(screen), QStringList{QStringLiteral("O campo Nome não pode estar em branco!")});
    Campo(screen, "MUNICIPIO", QStringLiteral("Santos"));
    EXPECT_EQ(Grava(screen), QStringList{QStringLiteral("O campo Estado não pode estar em branco!")});
    Campo(screen, "FK_UF", QStringLiteral("SP"));

    // Typed as the mask shows it, kept as its digits.
    QApplication::setActiveWindow(screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen));
    screen->CodIbge->setFocus();
    screen->CodIbge->selectAll();
    QTest::keyClicks(screen->CodIbge, QStringLiteral("3548500"));
    // The mask shows "35-48500" while typing. Moving focus to CodGia commits the edit, and the
    // field holds only the digits, "3548500".
    EXPECT_EQ(screen->CodIbge->displayText(), QStringLiteral("35-48500"));
    screen->CodGia->setFocus();
    EXPECT_EQ(screen->DataSetCadastro()->FieldByName(QStringLiteral("CODIBGE"))->AsString(), QStringLiteral("3548500"));

    EXPECT_TRUE(Grava(screen).isEmpty());
    EXPECT_FALSE(db.Connection()->InTransaction());
    // The assigned key is read back so the stored row can be found and checked.
    EXPECT_EQ(Valor(QStringLiteral("SELECT MUNICIPIO || '/' || FK_UF || '/' || CODIBGE FROM ALLMUNICIPIO "
                                   "WHERE PK_MUNICIPIO = %1")
                        .arg(key))
                  .toString(),
              QStringLiteral("Santos/SP/3548500"));
}

// Whether the ISS button shows is decided when the screen opens. The screen is therefore destroyed
// and reopened once TfrmMunicipioProduto is registered.
TEST_F(GeografiaScreensTest, IssRatesPerServiceOpenOnlyOnceTheirScreenExists)
{
    const QString name = QStringLiteral("TfrmMunicipioProduto");
    TScreenRegistry::Unregister(name);
    auto* screen = Abre<TManMunicipios>();
    EXPECT_TRUE(screen->btnIssProduto->isHidden());
    screen->hide();
    screen->DestroyForm();
    m_screen.reset();

    QVariant recebido;
    // The registered factory builds a plain QDialog, enough for the screen to find the name and
    // create something to run.
    TScreenRegistry::Register(name, &QDialog::staticMetaObject, [](QWidget* parent) -> QWidget* {
        auto* dialog = new QDialog(parent);
        dialog->setObjectName(QStringLiteral("issProduto"));
        return dialog;
    });
    // The modal runner is swapped so the dialog is never shown. It records the pk_municipio
    // property and returns Accepted. The previous runner is kept and put back at the end.
    TKxModalRunner anterior = KxSetModalRunner([&recebido](QDialog* dialog) {
        recebido = dialog->property("pk_municipio");
        return int(QDialog::Accepted);
    });
    screen = Abre<TManMunicipios>();
    EXPECT_FALSE(screen->btnIssProduto->isHidden());
    Escolhe(screen, "CODIGO", 9001);
    EXPECT_TRUE(screen->btnIssProduto->isEnabled());
    // The click passes the chosen municipality to the dialog, and 9001 must come back through the
    // property.
    screen->btnIssProduto->click();
    EXPECT_EQ(recebido.toInt(), 9001);

    // Not for a municipality not yet stored.
    screen->ToolNavigator1->ButtonClick(nbNovo);
    // A record not yet stored has no key to pass, so Novo disables the button.
    EXPECT_FALSE(screen->btnIssProduto->isEnabled());
    screen->DataSetCadastro()->Cancel();

    KxSetModalRunner(anterior);
    TScreenRegistry::Unregister(name);
}

// --- regions

TEST_F(GeografiaScreensTest, RegionChecksUseTheirFixedWords)
{
    // These messages spell Codigo and Descricao without accents, and the duplicate message
    // includes the code number, "O Codigo 5".
    struct Caso {
        QVariant codigo;
        const char* descricao;
        const char* mensagem;
    } const casos[] = {
        {QVariant(), "NORTE", "O campo Codigo não pode estar em branco!"},
        {5, "SUDESTE 2", "O Codigo 5 já existe!"},
        {6, " ", "O campo Descricao não pode estar em branco!"},
    };
    auto* screen = Abre<TManRegioes>();
    EXPECT_EQ(screen->CaptionBase(), QStringLiteral("Regiões"));
    VaiParaDados(screen);
    for (const Caso& c : casos) {
        screen->ToolNavigator1->ButtonClick(nbNovo);
        Campo(screen, "PK_REGIAO", c.codigo);
        Campo(screen, "DESCRICAO", QString::fromUtf8(c.descricao));
        EXPECT_EQ(Grava(screen), QStringList{QString::fromUtf8(c.mensagem)}) << c.mensagem;
        screen->DataSetCadastro()->Cancel();
    }
    screen->ToolNavigator1->ButtonClick(nbNovo);
    Campo(screen, "PK_REGIAO", 6);
    Campo(screen, "DESCRICAO", QStringLiteral("NORDESTE"));
    EXPECT_TRUE(Grava(screen).isEmpty());
    // A region saved without a cluster reads back as '0'.
    EXPECT_EQ(Valor(QStringLiteral("SELECT DESCRICAO || '/' || CLUSTER FROM FATREGIAO WHERE PK_REGIAO = 6")).toString(),
              QStringLiteral("NORDESTE/0"));
    screen->ToolNavigator1->ButtonClick(nbEditar);
    EXPECT_FALSE(screen->PK_REGIAO->isEnabled());
    screen->DataSetCadastro()->Cancel();
}

TEST_F(GeografiaScreensTest, DeleteAsksFirstAndARegionInUseStays)
{
    // Region 7 is added unused, and SP is linked to region 5, so only 5 is in use.
    db.Execute({QStringLiteral("INSERT INTO FATREGIAO (PK_REGIAO, DESCRICAO) VALUES (7, 'SUL')"),
                QStringLiteral("UPDATE ALLUF SET FK_REGIAO = 5 WHERE PK_UF = 'SP'")});
    auto* screen = Abre<TManRegioes>();
    Escolhe(screen, "CODIGO", 5);
    {
        TKxScriptedMessageSink sink({IDYES});
        // Answering yes to delete region 5 makes ButtonClick throw EKxError. ADD_FAILURE records a
        // failure if it returns instead.
        try {
            screen->ToolNavigator1->ButtonClick(nbDeletar);
            ADD_FAILURE() << "a region of a state was deleted";
        } catch (const EKxError& e) {
            // The expected message keeps its trailing space.
            EXPECT_EQ(e.Message(), QStringLiteral("Exclusão não permitida! A informação já está sendo utilizada! "));
        }
        EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Confirma Exclusão?")});
    }
    // The refused delete leaves no open transaction, and region 5 remains.
    EXPECT_FALSE(db.Connection()->InTransaction());
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FATREGIAO WHERE PK_REGIAO = 5")), 1);

    screen->KxPageControl->setCurrentWidget(screen->KxPagPesquisa);
    Escolhe(screen, "CODIGO", 7);
    {
        // Answering no asks the same question but keeps region 7. The next block, answering yes,
        // deletes it.
        TKxScriptedMessageSink sink({IDNO});
        screen->ToolNavigator1->ButtonClick(nbDeletar);
        EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Confirma Exclusão?")});
    }
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FATREGIAO WHERE PK_REGIAO = 7")), 1);
    {
        TKxScriptedMessageSink sink({IDYES});
        screen->ToolNavigator1->ButtonClick(nbDeletar);
        EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Confirma Exclusão?")});
    }
    EXPECT_FALSE(db.Connection()->InTransaction());
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FATREGIAO WHERE PK_REGIAO = 7")), 0);
}

// --- holidays

TEST_F(GeografiaScreensTest, HolidaysOfTheChosenMunicipalityAreListedAndNewOnesGoThere)
{
    auto* screen = Abre<TmanFeriados>();
    EXPECT_EQ(screen->CaptionBase(), QStringLiteral("Feriados"));
    ASSERT_NE(screen->LookUpForm1->Form(), nullptr);
    // The search list starts with one row; in the seed, only municipality 1 has holidays.
    EXPECT_EQ(screen->LookUpForm1->Form()->Query->RecordCount(), 1);
    Escolhe(screen, "PK_MUNICIPIO", 1);
    // Choosing a municipality opens the fixed-holiday query along with its two holidays.
    EXPECT_TRUE(screen->Dm()->qFeriadoFixo->Active());
    EXPECT_EQ(screen->DataSetCadastro()->RecordCount(), 2);
    EXPECT_TRUE(screen->grdFeriados->isEnabled());

    // Novo disables the grid and fills FK_MUNICIPIO with the chosen municipality.
    screen->ToolNavigator1->ButtonClick(nbNovo);
    EXPECT_FALSE(screen->grdFeriados->isEnabled());
    EXPECT_EQ(screen->DataSetCadastro()->FieldByName(QStringLiteral("FK_MUNICIPIO"))->AsInteger(), 1);

    struct Caso {
        const char* data;
        const char* descricao;
        const char* mensagem;
    } const casos[] = {
        {nullptr, "Feriado", "O campo Data não pode estar em branco!"},
        {"2031-12-25", "Natal", "Este feriado é fixo e já esta cadastrado no Sistema!"},
        {"2026-11-20", "De novo", "Feriado já existente!"},
        {"2026-07-09", "", "O campo Descricao não pode estar em branco!"},
    };
    // The loop never cancels: one insert record is reused, and each case overwrites both fields.
    for (const Caso& c : casos) {
        Campo(screen, "DATA", c.data ? QVariant(QDate::fromString(QString::fromLatin1(c.data), Qt::ISODate)) : QVariant());
        Campo(screen, "DESCRICAO", QString::fromUtf8(c.descricao));
        EXPECT_EQ(Grava(screen), QStringList{QString::fromUtf8(c.mensagem)}) << c.mensagem;
        EXPECT_EQ(screen->DataSetCadastro()->State(), dsInsert);
    }
    // The municipality is checked only once date and description are valid, so it is cleared here
    // on its own.
    Campo(screen, "FK_MUNICIPIO", QVariant());
    EXPECT_EQ(Grava(screen), QStringList{QStringLiteral("O campo Município não pode estar em branco!")});

    Campo(screen, "FK_MUNICIPIO", 1);
    Campo(screen, "DATA", QDate(2026, 7, 9));
    Campo(screen, "DESCRICAO", QStringLiteral("Revolução Constitucionalista"));
    EXPECT_TRUE(Grava(screen).isEmpty());
    EXPECT_FALSE(db.Connection()->InTransaction());
    EXPECT_TRUE(screen->grdFeriados->isEnabled());
    // Municipality 1 now has three holidays: two seeded and the one just saved.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLFERIADO WHERE FK_MUNICIPIO = 1")), 3);

    // The same holiday saved again unchanged is no repetition of itself.
    screen->ToolNavigator1->ButtonClick(nbEditar);
    // Editing locks the municipality, and saving the unchanged holiday raises no "Feriado já
    // existente!".
    EXPECT_FALSE(screen->FK_MUNICIPIO->isEnabled());
    EXPECT_TRUE(Grava(screen).isEmpty());
}

TEST_F(GeografiaScreensTest, TypingAnotherMunicipalitySwitchesTheListToIt)
{
    auto* screen = Abre<TmanFeriados>();
    Escolhe(screen, "PK_MUNICIPIO", 1);
    screen->ToolNavigator1->ButtonClick(nbNovo);
    QApplication::setActiveWindow(screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen));
    screen->FK_MUNICIPIO->setFocus();
    ASSERT_TRUE(screen->FK_MUNICIPIO->hasFocus());
    screen->FK_MUNICIPIO->selectAll();
    // Typing 9001 and leaving the box switches MunicipioAtual and the list to 9001. The record
    // stays in insert mode and carries 9001.
    QTest::keyClicks(screen->FK_MUNICIPIO, QStringLiteral("9001"));
    screen->Descricao->setFocus();

    EXPECT_EQ(screen->MunicipioAtual(), 9001);
    TKxDataSet* q = screen->DataSetCadastro();
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(q->FieldByName(QStringLiteral("FK_MUNICIPIO"))->AsInteger(), 9001);
    Campo(screen, "DATA", QDate(2026, 12, 8));
    Campo(screen, "DESCRICAO", QStringLiteral("Nossa Senhora da Conceição"));
    EXPECT_TRUE(Grava(screen).isEmpty());
    // After the save, the list shows only 9001's single holiday, and municipality 1 keeps its two.
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLFERIADO WHERE FK_MUNICIPIO = 9001")), 1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLFERIADO WHERE FK_MUNICIPIO = 1")), 2);

    // The next new holiday belongs to the municipality shown.
    screen->ToolNavigator1->ButtonClick(nbNovo);
    // The next Novo takes the municipality now shown, not the one first chosen.
    EXPECT_EQ(q->FieldByName(QStringLiteral("FK_MUNICIPIO"))->AsInteger(), 9001);
    q->Cancel();
}

TEST_F(GeografiaScreensTest, HolidayDataPageWithoutAChoiceIsEmpty)
{
    db.Execute({QStringLiteral("DELETE FROM ALLFERIADO")});
    auto* screen = Abre<TmanFeriados>();
    // With no holidays, nothing is chosen, and ChaveEscolhida returns the string "-1".
    EXPECT_EQ(screen->ChaveEscolhida(), QStringLiteral("-1"));
    VaiParaDados(screen);
    EXPECT_TRUE(screen->DataSetCadastro()->IsEmpty());
    screen->ToolNavigator1->ButtonClick(nbNovo);
    // Without a chosen municipality, Novo leaves FK_MUNICIPIO null.
    EXPECT_TRUE(screen->DataSetCadastro()->FieldByName(QStringLiteral("FK_MUNICIPIO"))->IsNull());
    screen->DataSetCadastro()->Cancel();
}

}  // namespace
