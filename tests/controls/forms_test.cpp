/*
 * Tests the base screen class against its static hooks: the session company, the message stack,
 * the help and document hooks in TKxFormKeys, and the message sink. Each fixture or helper
 * installs a hook in setup or a constructor and sets it back to null afterwards, so one test's
 * hook does not leak into the next. Screens follow one order: build the controls, then call
 * CreateForm. Caption and message work happens at the first show. DestroyForm, or the destructor,
 * saves the action configuration and puts shared data sets back.
 */
#include "config.h"
#include "formpadraogeral.h"
#include "grxmlprop.h"
#include "grxmlreader.h"
#include "kxexitcontrol.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdatasource.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxformkeys.h"
#include "kxmessages.h"
#include "labeldbedit.h"
#include "msgstack.h"
#include "testdatabase.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A screen with a designed caption, built as screens are: controls first, then FormCreate.
class TTelaTeste : public TFormPadraoGeral {
public:
    // The object name is set before CreateForm because the message stack is matched against it.
    // The title set here becomes the designed caption that the first show builds on.
    explicit TTelaTeste(const QString& caption, const QString& name = QStringLiteral("FrmTeste"))
    {
        setObjectName(name);
        setWindowTitle(caption);
        auto* layout = new QVBoxLayout(this);
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        memo = new QPlainTextEdit(this);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(memo);
        // Called after all three controls exist, so the Enter navigation tests see the focus order
        // first, second, memo.
        CreateForm();
    }

    void PopMessage(const TMsgObject& object, const TParamsArray& params) override
    {
        // The base handling runs first, then the first parameter is recorded, so received lists
        // the messages in the order they were delivered.
        TFormPadraoGeral::PopMessage(object, params);
        received.append(params.value(0).toString());
    }
    // Runs the creation step again for controls a test adds after construction.
    void ResetForTest() { FormCreate(); }

    // These are Qt children of the screen, so the screen's destruction frees them.
    QLineEdit* first;
    QLineEdit* second;
    QPlainTextEdit* memo;
    QStringList received;
};

// Installs a session company for the life of a test.
class TEmpresa {
public:
    TEmpresa(qint64 id, const QString& name)
    {
        // The lambda captures the id and name by value, so later changes to the arguments do not
        // affect it. Id 0 stands for no company in the caption cases below.
        TFormPadraoGeral::EmpresaSessao = [id, name] { return TKxEmpresaSessao{id, name}; };
    }
    // Clearing the hook leaves later screens without a company. In AppendedOnceAtTheFirstShow both
    // guards clear the same hook.
    ~TEmpresa() { TFormPadraoGeral::EmpresaSessao = nullptr; }
};

}  // namespace

// Worked cases. A caption with an at sign loses each at sign and gets no company, so "Pedido Saida
// @" keeps its trailing space. Otherwise the company is appended after " - ", and anything from
// the first " - " on is dropped first. With company 0 that dropped tail is all that changes.
TEST(FormCaption, CompanyAppendedUnlessAtSignOrNoCompany)
{
    const struct {
        const char* designed;
        qint64 company;
        const char* expected;
    } cases[] = {
        {"Pedido Saida @", 7, "Pedido Saida "},
        {"Pedido @Saida@", 0, "Pedido Saida"},
        {"Cadastro de Clientes", 7, "Cadastro de Clientes - Acme Ltda"},
        {"Cadastro - Empresa Antiga - X", 7, "Cadastro - Acme Ltda"},
        {"Cadastro - Empresa Antiga", 0, "Cadastro"},
        {"Cadastro", 0, "Cadastro"},
    };
    for (const auto& c : cases) {
        // Declared inside the loop, so each case installs its own company and the guard clears it
        // before the next case.
        TEmpresa empresa(c.company, QStringLiteral("Acme Ltda"));
        TTelaTeste tela(QString::fromUtf8(c.designed));
        tela.show();
        EXPECT_EQ(tela.windowTitle(), QString::fromUtf8(c.expected)) << c.designed;
    }
}

TEST(FormCaption, AppendedOnceAtTheFirstShow)
{
    TEmpresa empresa(7, QStringLiteral("Acme Ltda"));
    TTelaTeste tela(QStringLiteral("Produtos"));
    // The company suffix is not applied at construction, only at the first show.
    EXPECT_EQ(tela.windowTitle(), "Produtos");
    tela.show();
    tela.hide();
    // This company comes after the first show, and the caption already built at that show stays
    // unchanged.
    TEmpresa outra(8, QStringLiteral("Outra"));
    tela.show();
    EXPECT_EQ(tela.windowTitle(), "Produtos - Acme Ltda");
    EXPECT_FALSE(tela.PrimeiraExibicao());
}

TEST(FormCaption, CaptionBaseIsKeptPerForm)
{
    TEmpresa empresa(7, QStringLiteral("Acme Ltda"));
    // The first screen creates another before it is shown.
    TTelaTeste primeira(QStringLiteral("Pedidos"));
    // A second screen with its own name and an at-sign caption checks that bases and suffixes do
    // not bleed between live screens.
    TTelaTeste segunda(QStringLiteral("Clientes @"), QStringLiteral("FrmOutra"));
    primeira.show();
    segunda.show();
    EXPECT_EQ(primeira.windowTitle(), "Pedidos - Acme Ltda");
    EXPECT_EQ(segunda.windowTitle(), "Clientes ");
    // The base excludes the company suffix.
    EXPECT_EQ(primeira.CaptionBase(), "Pedidos");
}

TEST(FormCaption, SetCaptionChangesTheBase)
{
    TEmpresa empresa(7, QStringLiteral("Acme Ltda"));
    TTelaTeste tela(QStringLiteral("Produtos"));
    // The new title applies at once and becomes the base. The suffix waits for the first show.
    tela.SetCaption(QStringLiteral("Serviços"));
    EXPECT_EQ(tela.windowTitle(), "Serviços");
    tela.show();
    EXPECT_EQ(tela.windowTitle(), "Serviços - Acme Ltda");
}

TEST(FormCaption, ShownWithoutAnExplicitCreateStillTakesItsBase)
{
    TEmpresa empresa(7, QStringLiteral("Acme Ltda"));
    // This screen never calls CreateForm. Its first show still captures the current title as the
    // base and appends the company.
    TFormPadraoGeral tela;
    tela.setWindowTitle(QStringLiteral("Avulsa"));
    tela.show();
    EXPECT_EQ(tela.windowTitle(), "Avulsa - Acme Ltda");
    EXPECT_EQ(tela.objectName(), "FormPadraoGeral") << "a screen without a name answers to its class's";
}

namespace {

class FormMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook returns the fixture's own stack, and the stack lives as long as each test.
        TFormPadraoGeral::PilhaMensagens = [this] { return &stack; };
    }
    void TearDown() override { TFormPadraoGeral::PilhaMensagens = nullptr; }
    TMsgStack stack;
};

}  // namespace

// Matching ignores case, so "frmteste" and "FRMTESTE" both reach FrmTeste, newest first. The
// FrmOutra entry stays, which leaves Count at 1.
TEST_F(FormMessages, DeliveredNewestFirstAtTheFirstShowOnly)
{
    stack.Push(nullptr, QStringLiteral("frmteste"), {QStringLiteral("primeira")});
    stack.Push(nullptr, QStringLiteral("FrmOutra"), {QStringLiteral("outra")});
    stack.Push(nullptr, QStringLiteral("FRMTESTE"), {QStringLiteral("segunda")});
    TTelaTeste tela(QStringLiteral("Teste"));
    EXPECT_TRUE(tela.received.isEmpty()) << "nothing before the show";
    tela.show();
    EXPECT_EQ(tela.received, (QStringList{"segunda", "primeira"}));
    EXPECT_EQ(stack.Count(), 1);

    // Pushed after the first show. Showing the same screen again does not deliver it, but a new
    // screen with that name picks it up at its first show.
    stack.Push(nullptr, QStringLiteral("FrmTeste"), {QStringLiteral("tarde")});
    tela.hide();
    tela.show();
    EXPECT_EQ(tela.received.size(), 2) << "an open screen shown again receives nothing";
    TTelaTeste nova(QStringLiteral("Teste"));
    nova.show();
    EXPECT_EQ(nova.received, QStringList{"tarde"});
}

// Both entries are delivered newest first. Only the TGRXMLProp sender is kept as XMLPropRecebida;
// a plain QObject sender is delivered but not kept.
TEST_F(FormMessages, PropertyNodeIsKeptOtherObjectsIgnored)
{
    TGRXMLProp prop;
    QObject other;
    stack.Push(&prop, QStringLiteral("FrmTeste"), {QStringLiteral("xml")});
    stack.Push(&other, QStringLiteral("FrmTeste"), {QStringLiteral("qobject")});
    TTelaTeste tela(QStringLiteral("Teste"));
    EXPECT_EQ(tela.XMLPropRecebida(), nullptr);
    tela.show();
    EXPECT_EQ(tela.received, (QStringList{"qobject", "xml"}));
    EXPECT_EQ(tela.XMLPropRecebida(), &prop);
}

TEST(FormLauncherFields, DefaultsBeforeTheLauncherSetsThem)
{
    TTelaTeste tela(QStringLiteral("Teste"));
    EXPECT_EQ(tela.Direitos(), "1111");
    EXPECT_EQ(tela.Acao(), nullptr);
    EXPECT_EQ(tela.ConfigAcao(), nullptr);
    EXPECT_EQ(tela.TagAcao(), 0);
    // Only the first four characters are kept: "010111" becomes "0101".
    tela.SetDireitos(QStringLiteral("010111"));
    EXPECT_EQ(tela.Direitos(), "0101");
}

TEST(FormLauncherFields, RightsSetBeforeTheFirstShowAreKept)
{
    // Regression: a screen created without CreateForm runs it at its first show,
    // which must not put the full rights back.
    TFormPadraoGeral tela;
    // This test runs no CreateForm, so the rights are set before the first show, where FormCreate
    // runs.
    tela.SetDireitos(QStringLiteral("0000"));
    tela.show();
    EXPECT_EQ(tela.Direitos(), "0000");
}

TEST(FormLauncherFields, ActionConfigurationIsLoadedAndSavedWithTheScreen)
{
    TKxTestDatabase db;
    // Seeds an empty configuration row under the upper-cased action name, so that Load and Save
    // below have a row to work on.
    db.Execute({QStringLiteral("INSERT INTO RIRERERERO (PK_CONFIG, CONFIG) VALUES ('ACTPEDIDO', NULL)")});
    {
        TConfig seed(QStringLiteral("actPedido"));
        seed.Load();
        seed.SetValue(QStringLiteral("Filtro.Dias"), QStringLiteral("Integer"), 30);
        seed.Save();
    }
    QAction action;
    action.setObjectName(QStringLiteral("actPedido"));
    {
        TTelaTeste tela(QStringLiteral("Pedidos"));
        // The configuration is looked up from the action's object name, upper-cased to
        // "ACTPEDIDO". That row holds 30 from the seed step.
        tela.SetAcao(&action);
        tela.SetTagAcao(12);
        ASSERT_NE(tela.ConfigAcao(), nullptr);
        EXPECT_EQ(tela.ConfigAcao()->Name(), "ACTPEDIDO");
        EXPECT_EQ(tela.ConfigAcao()->GetValue(QStringLiteral("Filtro.Dias")).toInt(), 30);
        tela.ConfigAcao()->SetValue(QStringLiteral("Filtro.Dias"), QStringLiteral("Integer"), 45);
        EXPECT_EQ(tela.Acao(), &action);
        // DestroyForm writes the changed value, 45, back and releases the configuration. The
        // reload after the block reads 45.
        tela.DestroyForm();
        EXPECT_EQ(tela.ConfigAcao(), nullptr);
    }
    TConfig check(QStringLiteral("ACTPEDIDO"));
    check.Load();
    EXPECT_EQ(check.GetValue(QStringLiteral("Filtro.Dias")).toInt(), 45);
}

TEST(FormLauncherFields, AnotherActionSavesThePreviousConfiguration)
{
    TKxTestDatabase db;
    QAction first;
    first.setObjectName(QStringLiteral("actUm"));
    QAction second;
    second.setObjectName(QStringLiteral("actDois"));
    TTelaTeste tela(QStringLiteral("Teste"));
    tela.SetAcao(&first);
    tela.ConfigAcao()->SetValue(QStringLiteral("A"), QStringLiteral("String"), QStringLiteral("x"));
    // Switching actions first saves the old configuration under "ACTUM". The check below reads "x"
    // from it.
    tela.SetAcao(&second);
    EXPECT_EQ(tela.ConfigAcao()->Name(), "ACTDOIS");
    TConfig check(QStringLiteral("ACTUM"));
    check.Load();
    EXPECT_EQ(check.GetValue(QStringLiteral("A")).toString(), "x");
    // A null action clears both the action and its configuration.
    tela.SetAcao(nullptr);
    EXPECT_EQ(tela.ConfigAcao(), nullptr);
    EXPECT_EQ(tela.Acao(), nullptr);
}

namespace {

class FormKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        tela = std::make_unique<TTelaTeste>(QStringLiteral("Teclas"));
        tela->show();
        tela->activateWindow();
        // Key presses go to the current focus widget, so the screen has to be active before any
        // test presses a key.
        ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
        TKxFormKeys::HelpSource = [this](const QString& activity) {
            asked.append(activity);
            // The hook returns a backslash-separated relative path. The F1 test expects the opened
            // path to end in "/Help/tela.html" under HelpFolder.
            return QStringLiteral("Help\\tela.html");
        };
        TKxFormKeys::OpenDocument = [this](const QString& path) {
            opened.append(path);
            return true;
        };
        QDir(folder.path()).mkpath(QStringLiteral("Help"));
        QFile doc(folder.filePath(QStringLiteral("Help/tela.html")));
        // An empty file is enough; it only has to exist where the help path points.
        ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
        TKxFormKeys::HelpFolder = folder.path();
    }
    void TearDown() override
    {
        // The screen is destroyed before the hooks it might call are cleared.
        tela.reset();
        TKxFormKeys::HelpSource = nullptr;
        TKxFormKeys::OpenDocument = nullptr;
        TKxFormKeys::HelpFolder.clear();
    }
    void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), mods);
    }

    std::unique_ptr<TTelaTeste> tela;
    QTemporaryDir folder;
    QStringList asked;
    QStringList opened;
};

}  // namespace

TEST_F(FormKeys, EnterMovesToTheNextControlButNotInsideAMemo)
{
    tela->first->setFocus();
    // Both Enter and Return move to the next control, but in the memo Return is left to the memo,
    // which inserts a newline and keeps the focus.
    Press(Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), tela->second);
    Press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), tela->memo);
    Press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), tela->memo);
    EXPECT_EQ(tela->memo->toPlainText(), "\n");
}

TEST_F(FormKeys, WithoutAnActionF1AndShiftAltKDoNothing)
{
    tela->first->setFocus();
    // The sink records messages while it lives, so a Count of 0 proves that no message box was
    // requested.
    TKxScriptedMessageSink sink;
    Press(Qt::Key_F1);
    Press(Qt::Key_K, Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(sink.Count(), 0);
}

TEST_F(FormKeys, WithAnActionF1OpensHelpAndShiftAltKNamesIt)
{
    TKxTestDatabase db;
    QAction action;
    action.setObjectName(QStringLiteral("actTeclas"));
    tela->SetAcao(&action);
    tela->first->setFocus();
    Press(Qt::Key_F1);
    // F1 asks for help by the action's object name, then opens the resolved file once.
    EXPECT_EQ(asked, QStringList{"actTeclas"});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().endsWith("/Help/tela.html"));

    TKxScriptedMessageSink sink;
    Press(Qt::Key_K, Qt::ShiftModifier | Qt::AltModifier);
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(sink.Last().Text, QStringLiteral("Nome do Action: actTeclas\r\nClassName: ") +
                                    QString::fromLatin1(tela->metaObject()->className()));
    // Shift+Alt+K only reports the action and class names; it types nothing into the field.
    EXPECT_EQ(tela->first->text(), "");
    // Called here, while db still exists, because the fixture only destroys the screen in
    // TearDown, after db is gone, and destruction saves the action configuration.
    tela->DestroyForm();
}

// A refused exit shows its error box over the screen; Enter there must press
// the box's button, not reach the screen's own Enter (which asked the field
// again and stacked a second, identical box on top).
TEST_F(FormKeys, EnterOnAnErrorBoxClosesItOnce)
{
    auto* edit = new TKxEdit(tela.get());
    tela->layout()->addWidget(edit);
    // The edit is added after construction, so FormCreate has to run again to pick it up.
    tela->ResetForTest();
    edit->show();
    // Every attempt to leave the edit fails, so pressing Enter raises the error box.
    edit->OnExit = [](QWidget*) { throw EKxError(QStringLiteral("-Valor inválido!")); };
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());

    int boxes = 0;
    int closedByEnter = 0;
    // The sink shows a real modal box and counts both the boxes and the ones closed with Ok.
    const TKxMessageSink previous = KxSetMessageSink([&](const QString& caption, const QString& text, int) {
        ++boxes;
        QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, QApplication::activeWindow());
        // Enter once, as the user does; a box still open afterwards is closed
        // by the test so that nothing hangs.
        QTimer::singleShot(0, &box, [&box] {
            box.activateWindow();  // the desktop gives a new box the activation
            QTest::qWaitFor([&box] { return QApplication::activeWindow() == &box; });
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &box, Qt::Key_Return);
        });
        // If Enter never closes the box, it is ended with -1 after two seconds, which does not
        // count as closed by Enter.
        QTimer::singleShot(2000, &box, [&box] { box.done(-1); });
        const int result = box.exec();
        if (result == QMessageBox::Ok)
            ++closedByEnter;
        // The caller gets IDOK however the box ended.
        return IDOK;
    });
    Press(Qt::Key_Return);
    // The previous sink is restored before the assertions, so a failing expectation does not leave
    // this sink installed.
    KxSetMessageSink(previous);

    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(closedByEnter, 1);
    // Back on the screen, the refused field still has the focus.
    tela->activateWindow();
    QTest::qWaitFor([this] { return QApplication::activeWindow() == tela.get(); });
    EXPECT_EQ(QApplication::focusWidget(), edit);
    KxSetSaidaAbortada(false);  // the refusal is this test's own
}

namespace {

// A shared lookup data set (as a data module holds one) and a screen whose
// captioned edits use it as their list.
class FormSharedDataSets : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.Execute({
            QStringLiteral("CREATE TABLE FRMCIDADE (PK_CIDADE INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40))"),
            QStringLiteral("INSERT INTO FRMCIDADE VALUES (1, 'Recife')"),
            QStringLiteral("INSERT INTO FRMCIDADE VALUES (2, 'Natal')"),
            QStringLiteral("INSERT INTO FRMCIDADE VALUES (3, 'Olinda')"),
        });
        shared = TKxDataSet::CreateQuery(
            QStringLiteral("SELECT PK_CIDADE, NOME FROM FRMCIDADE WHERE PK_CIDADE > :MINIMO"), &owner);
        // With MINIMO at 0, "PK_CIDADE > :MINIMO" returns all three cities, which is the state the
        // screen must put back.
        shared->SetParamByName(QStringLiteral("MINIMO"), 0);
        shared->Open();
        sharedSource = new TKxDataSource(&owner);
        sharedSource->SetDataSet(shared);
        // A one-field client data set that the bound edit writes to.
        record.FieldDefs().append(TKxFieldDef{QStringLiteral("FK_CIDADE"), ftInteger});
        record.CreateDataSet();
        recordSource = new TKxDataSource(&owner);
        recordSource->SetDataSet(&record);
    }

    // A screen with one bound edit listing from the shared data set.
    std::unique_ptr<TTelaTeste> NewScreen(bool withDataSource = true)
    {
        auto tela = std::make_unique<TTelaTeste>(QStringLiteral("Cidades"));
        auto* edit = new TLabelDBEdit(tela.get());
        edit->setObjectName(QStringLiteral("edtCidade"));
        // Passing false leaves the edit unbound, for the missing-DataSource report.
        if (withDataSource) {
            edit->SetDataSource(recordSource);
            edit->SetDataField(QStringLiteral("FK_CIDADE"));
        }
        // The list source is set either way, so the shared data set is recorded even for an
        // unbound edit.
        edit->SetListSource(sharedSource);
        tela->layout()->addWidget(edit);
        // FormCreate again, now that the edit exists (a real screen calls it once, last).
        tela->ResetForTest();
        return tela;
    }

    TKxTestDatabase db;
    TKxClientDataSet record;  // outlives the sources that observe it
    QObject owner;
    TKxDataSet* shared = nullptr;
    TKxDataSource* sharedSource = nullptr;
    TKxDataSource* recordSource = nullptr;
};

}  // namespace

TEST_F(FormSharedDataSets, ChangedParameterAndStatementArePutBackAndReopened)
{
    {
        auto tela = NewScreen();
        // Creation records the shared set once and counts the bound edit among the mask edits.
        ASSERT_EQ(tela->DataSetsGuardados().size(), 1);
        EXPECT_EQ(tela->EditsMascara().size(), 1);
        shared->Close();
        // Changes both the statement and the parameter. "PK_CIDADE < 2" leaves only Recife, so
        // RecordCount is 1.
        shared->SetCommandText(QStringLiteral("SELECT PK_CIDADE, NOME FROM FRMCIDADE WHERE PK_CIDADE < :MINIMO"));
        shared->SetParamByName(QStringLiteral("MINIMO"), 2);
        shared->Open();
        ASSERT_EQ(shared->RecordCount(), 1);
        tela->DestroyForm();
    }
    // After destruction the original statement and MINIMO 0 are back and the set is open again,
    // with all 3 rows.
    EXPECT_TRUE(shared->Active());
    EXPECT_TRUE(shared->CommandText().contains(QStringLiteral("PK_CIDADE > :MINIMO")));
    EXPECT_EQ(shared->ParamByName(QStringLiteral("MINIMO")).toInt(), 0);
    EXPECT_EQ(shared->RecordCount(), 3);
}

TEST_F(FormSharedDataSets, ClosedDataSetIsReopenedEvenUnchanged)
{
    auto tela = NewScreen();
    // Closed without any change to the statement or parameter. It is reopened all the same.
    shared->Close();
    tela.reset();  // the destructor does the same when nobody called DestroyForm
    EXPECT_TRUE(shared->Active());
    EXPECT_EQ(shared->RecordCount(), 3);
}

TEST_F(FormSharedDataSets, EditWithoutDataSourceIsReported)
{
    TKxScriptedMessageSink sink;
    // The sink is installed before NewScreen because the report comes while the screen is being
    // created. It names the edit's class and object name.
    auto tela = NewScreen(false);
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(sink.Last().Text, "O componente TLabelDBEdit edtCidade está sem DataSource.");
    EXPECT_TRUE(tela->EditsMascara().isEmpty());
    EXPECT_EQ(tela->DataSetsGuardados().size(), 1) << "its list is still recorded";
    // The report does not stop the screen from being shown.
    tela->show();
    EXPECT_TRUE(tela->isVisible());
}
