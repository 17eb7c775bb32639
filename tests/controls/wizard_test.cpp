/*
 * Tests TGRFrmPadraoWizard, a tab-based wizard whose introduction sheet tsBegin is followed by the
 * sheets a subclass adds to Pages before calling CreateForm. Moving forward first asks the
 * PodeAvancar hook; the wizard then selects the sheet, sets the title from the tab text, sets the
 * top image from ImageList by the sheet's index in Pages, calls PaginaExibida and recomputes the
 * four buttons. HabilitaBotoes and DesabilitaBotoes keep a permitted set that every recompute
 * respects. TKxFormKeys supplies the key handling through static hooks (HelpSource, OpenDocument,
 * HelpFolder), which the fixtures set and must reset.
 */
#include "grfrmpadraowizard.h"
#include "kxformkeys.h"
#include "kxmessages.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A wizard of three sheets after the introduction, with a switch for PodeAvancar.
class TTestWizard : public TGRFrmPadraoWizard {
public:
    // The default of 2 gives three sheets counting tsBegin. Each tab text "Página N" is what
    // lblTitulo shows on that sheet.
    explicit TTestWizard(int extraPages = 2)
    {
        for (int i = 1; i <= extraPages; ++i) {
            auto* sheet = new QWidget;
            sheet->setObjectName(QStringLiteral("page%1").arg(i));
            Pages->addTab(sheet, QStringLiteral("Página %1").arg(i));
            sheets.append(sheet);
        }
        CreateForm();
    }

    // Records each sheet a forward move asks about and answers with allowNext, so a test can
    // refuse the move.
    bool PodeAvancar(QWidget* nextPage) override
    {
        asked.append(nextPage);
        return allowNext;
    }
    // Records sheets in the order the wizard reports them as shown.
    void PaginaExibida(QWidget* sheet) override { shown.append(sheet); }

    QWidget* Active() const { return Pages->currentWidget(); }
    // back, next, finish, cancel
    QString Buttons() const
    {
        // One character per button in the order back, next, finish, cancel; for example "1011"
        // means every button except next is enabled.
        QString s;
        for (QPushButton* b : {btnBack, btnNext, btnFinish, btnCancFinish})
            s += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }

    QList<QWidget*> sheets;
    QList<QWidget*> asked;
    QList<QWidget*> shown;
    bool allowNext = true;
};

}  // namespace

// At the intro there is nothing to go back to, so the state is "0101". A middle sheet gives
// "1101", and the last sheet swaps next for finish, giving "1011". After going back,
// PaginaAnterior names the sheet just left.
TEST(WizardButtons, EnabledByPositionInTheWalk)
{
    TTestWizard wizard;  // tsBegin, page1, page2
    wizard.show();
    EXPECT_EQ(wizard.Active(), wizard.tsBegin);
    EXPECT_EQ(wizard.Buttons(), "0101");
    EXPECT_EQ(wizard.lblTitulo->text(), "Apresentação");
    wizard.btnNext->click();
    EXPECT_EQ(wizard.Active(), wizard.sheets[0]);
    EXPECT_EQ(wizard.Buttons(), "1101");
    wizard.btnNext->click();
    EXPECT_EQ(wizard.Active(), wizard.sheets[1]);
    EXPECT_EQ(wizard.Buttons(), "1011");
    EXPECT_EQ(wizard.lblTitulo->text(), "Página 2");
    wizard.btnBack->click();
    EXPECT_EQ(wizard.Active(), wizard.sheets[0]);
    EXPECT_EQ(wizard.PaginaAnterior(), wizard.sheets[1]);
    EXPECT_EQ(wizard.Buttons(), "1101");
}

TEST(WizardButtons, OnePageWizardFinishesAtOnce)
{
    // With no extra sheets, tsBegin is both first and last, so only finish and cancel are on, and
    // the lone tab's bar is hidden.
    TTestWizard wizard(0);
    wizard.show();
    EXPECT_EQ(wizard.Buttons(), "0011");
    EXPECT_TRUE(wizard.Pages->tabBar()->isHidden());
}

// Disabled buttons stay off across navigation until HabilitaBotoes permits them again. On the last
// sheet next is off by position, so disabling back, finish and cancel leaves "0000".
TEST(WizardButtons, PermittedSetGatesEachButton)
{
    TTestWizard wizard(1);
    wizard.show();
    wizard.btnNext->click();
    ASSERT_EQ(wizard.Buttons(), "1011");
    wizard.DesabilitaBotoes({bwFinalizar});
    EXPECT_EQ(wizard.Buttons(), "1001");
    wizard.btnBack->click();
    wizard.btnNext->click();
    EXPECT_EQ(wizard.Buttons(), "1001") << "Finalizar stays off until permitted again";
    wizard.DesabilitaBotoes({bwVoltar, bwCancelar});
    EXPECT_EQ(wizard.Buttons(), "0000");
    wizard.HabilitaBotoes({bwFinalizar, bwVoltar, bwCancelar});
    EXPECT_EQ(wizard.Buttons(), "1011");
}

// A refused advance is still asked about its target, sheets[1], but the sheet, title,
// PaginaAnterior and buttons all stay as they were.
TEST(WizardNavigation, RefusedAdvanceChangesNothing)
{
    TTestWizard wizard;
    wizard.show();
    wizard.btnNext->click();
    wizard.allowNext = false;
    const QString buttons = wizard.Buttons();
    wizard.btnNext->click();
    EXPECT_EQ(wizard.asked.last(), wizard.sheets[1]);
    EXPECT_EQ(wizard.Active(), wizard.sheets[0]);
    EXPECT_EQ(wizard.lblTitulo->text(), "Página 1");
    EXPECT_EQ(wizard.PaginaAnterior(), wizard.tsBegin);
    EXPECT_EQ(wizard.Buttons(), buttons);
}

// allowNext is false, yet going back succeeds because PodeAvancar is never consulted.
TEST(WizardNavigation, BackNeverAsksPodeAvancar)
{
    TTestWizard wizard;
    wizard.show();
    wizard.btnNext->click();
    wizard.asked.clear();
    wizard.allowNext = false;
    wizard.btnBack->click();
    EXPECT_TRUE(wizard.asked.isEmpty());
    EXPECT_EQ(wizard.Active(), wizard.tsBegin);
}

TEST(WizardNavigation, SubsetWalksOnlyItsSheetsWithTheirTitleAndImage)
{
    // Three extra sheets put sheets[2] at Pages index 3 and sheets[0] at index 1, hence yellow and
    // then green.
    TTestWizard wizard(3);
    // Images by the sheet's index in Pages: 0 red, 1 green, 2 blue, 3 yellow.
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (const QColor& c : colours) {
        QPixmap pixmap(32, 32);
        pixmap.fill(c);
        wizard.ImageList.append(pixmap);
    }
    // The walk follows the list order, so sheets[2] becomes first ("0101") and sheets[0] last
    // ("1011"). Neither tsBegin nor sheets[1] is visited or reported to PaginaExibida.
    wizard.SetPaginas({wizard.sheets[2], wizard.sheets[0]});
    wizard.show();
    EXPECT_EQ(wizard.Active(), wizard.sheets[2]);
    EXPECT_EQ(wizard.lblTitulo->text(), "Página 3");
    EXPECT_EQ(wizard.ImgTop->pixmap().toImage().pixelColor(5, 5), QColor(Qt::yellow));
    EXPECT_EQ(wizard.Buttons(), "0101");
    wizard.btnNext->click();
    EXPECT_EQ(wizard.Active(), wizard.sheets[0]);
    EXPECT_EQ(wizard.lblTitulo->text(), "Página 1");
    EXPECT_EQ(wizard.ImgTop->pixmap().toImage().pixelColor(5, 5), QColor(Qt::green));
    EXPECT_EQ(wizard.Buttons(), "1011");
    EXPECT_EQ(wizard.shown, (QList<QWidget*>{wizard.sheets[2], wizard.sheets[0]}));
}

// ImageList holds only index 0; the sheet at index 1 has no entry, so the red image stays.
TEST(WizardNavigation, ImageStaysWhenTheListHasNoneForTheSheet)
{
    TTestWizard wizard;
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::red);
    wizard.ImageList.append(pixmap);
    wizard.show();
    wizard.btnNext->click();
    EXPECT_EQ(wizard.ImgTop->pixmap().toImage().pixelColor(5, 5), QColor(Qt::red));
}

// PostNavega only posts a request, so each call needs processEvents before checking. An unknown
// code such as 1234, a forward move past the end and a back move from the start all leave the
// sheet unchanged.
TEST(WizardNavigation, PostedRequestsPressTheButtonsAndStopAtTheEnds)
{
    TTestWizard wizard(1);
    wizard.show();
    wizard.PostNavega(NAVEGA_AVANCAR);
    QCoreApplication::processEvents();
    EXPECT_EQ(wizard.Active(), wizard.sheets[0]);
    // No page after the last: ignored, even though the button is disabled anyway.
    wizard.PostNavega(NAVEGA_AVANCAR);
    QCoreApplication::processEvents();
    EXPECT_EQ(wizard.Active(), wizard.sheets[0]);
    wizard.PostNavega(1234);
    QCoreApplication::processEvents();
    EXPECT_EQ(wizard.Active(), wizard.sheets[0]);
    wizard.PostNavega(NAVEGA_VOLTAR);
    QCoreApplication::processEvents();
    EXPECT_EQ(wizard.Active(), wizard.tsBegin);
    wizard.PostNavega(NAVEGA_VOLTAR);
    QCoreApplication::processEvents();
    EXPECT_EQ(wizard.Active(), wizard.tsBegin);
}

// The inner block ends the first sink before the second is made, so only one scripted sink is
// alive at a time. The No answer keeps the wizard open on its sheet, and Yes hides it.
TEST(WizardNavigation, CancelAsksBeforeClosing)
{
    TTestWizard wizard;
    wizard.show();
    wizard.btnNext->click();
    {
        TKxScriptedMessageSink sink{IDNO};
        wizard.btnCancFinish->click();
        ASSERT_EQ(sink.Count(), 1);
        EXPECT_EQ(sink.Last().Text, "Deseja fechar o assistente?");
        EXPECT_EQ(sink.Last().Caption, "Atenção");
        EXPECT_TRUE(wizard.isVisible());
        EXPECT_EQ(wizard.Active(), wizard.sheets[0]);
    }
    TKxScriptedMessageSink sink{IDYES};
    wizard.btnCancFinish->click();
    EXPECT_FALSE(wizard.isVisible());
}

// Finish hides the wizard without any confirmation box.
TEST(WizardNavigation, FinishCloses)
{
    TTestWizard wizard(0);
    wizard.show();
    TKxScriptedMessageSink sink;
    wizard.btnFinish->click();
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(sink.Count(), 0);
}

// The designed limit is 770x570. LiberaTamanho(true) lifts it to QWIDGETSIZE_MAX, and false puts
// the designed value back.
TEST(WizardSize, LiberaTamanhoLiftsAndRestoresTheDesignedLimit)
{
    TTestWizard wizard;
    EXPECT_EQ(wizard.maximumSize(), QSize(770, 570));
    wizard.LiberaTamanho(true);
    EXPECT_EQ(wizard.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    wizard.LiberaTamanho(false);
    EXPECT_EQ(wizard.maximumSize(), QSize(770, 570));
}

namespace {

// A wizard with an edit, a second edit and a memo on its first sheet, shown and active.
class WizardKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cast assumes tsBegin's layout is a QVBoxLayout.
        auto* layout = static_cast<QVBoxLayout*>(wizard.tsBegin->layout());
        first = new QLineEdit(wizard.tsBegin);
        second = new QLineEdit(wizard.tsBegin);
        memo = new QPlainTextEdit(wizard.tsBegin);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(memo);
        wizard.show();
        wizard.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
        // The hooks are static and the lambdas capture this, so TearDown must clear them or a
        // later test would call into a destroyed fixture.
        TKxFormKeys::HelpSource = [this](const QString& activity) {
            helpAsked.append(activity);
            return help;
        };
        TKxFormKeys::OpenDocument = [this](const QString& path) {
            opened.append(path);
            return true;
        };
        TKxFormKeys::HelpFolder = folder.path();
    }
    void TearDown() override
    {
        TKxFormKeys::HelpSource = nullptr;
        TKxFormKeys::OpenDocument = nullptr;
        TKxFormKeys::HelpFolder.clear();
    }
    // Sends the key to whichever widget has focus, as a user's keystroke would.
    void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), mods);
    }

    TTestWizard wizard;
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
    QPlainTextEdit* memo = nullptr;
    QTemporaryDir folder;
    QString help;
    QStringList helpAsked;
    QStringList opened;
};

}  // namespace

// Return moves focus forward and Shift+Return moves it back, but inside the memo Return inserts a
// newline, giving "a\nb".
TEST_F(WizardKeys, EnterMovesToTheNextControlButNotInAMemo)
{
    first->setFocus();
    Press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), second);
    Press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), first);
    memo->setFocus();
    QTest::keyClicks(memo, "a");
    Press(Qt::Key_Return);
    QTest::keyClicks(memo, "b");
    EXPECT_EQ(QApplication::focusWidget(), memo);
    EXPECT_EQ(memo->toPlainText(), "a\nb");
}

// Without Acao nothing is shown, and the edit is cleared so the final check sees only the second
// press. With an action, the box reads "Nome do Action: <objectName>\r\nClassName: <class>", and
// the key never reaches the edit.
TEST_F(WizardKeys, ShiftAltKShowsTheActionAndTheClass)
{
    QAction action;
    action.setObjectName(QStringLiteral("actWizardTeste"));
    first->setFocus();
    TKxScriptedMessageSink sink;
    Press(Qt::Key_K, Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(sink.Count(), 0) << "without an action nothing is shown";
    first->clear();
    wizard.Acao = &action;
    Press(Qt::Key_K, Qt::ShiftModifier | Qt::AltModifier);
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(sink.Last().Text, QStringLiteral("Nome do Action: actWizardTeste\r\nClassName: ") +
                                    QString::fromLatin1(wizard.metaObject()->className()));
    EXPECT_EQ(first->text(), "") << "the key is swallowed";
}

// Without Acao, HelpSource is not even called. With it, HelpSource gets the action's objectName,
// and its backslash path is resolved under HelpFolder to the file's canonical path. An empty
// answer opens nothing.
TEST_F(WizardKeys, F1OpensTheActivitysHelpDocument)
{
    QAction action;
    action.setObjectName(QStringLiteral("actWizardTeste"));
    first->setFocus();
    QDir(folder.path()).mkpath(QStringLiteral("Help"));
    QFile doc(folder.filePath(QStringLiteral("Help/wizard.pdf")));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.close();

    help = QStringLiteral("Help\\wizard.pdf");
    Press(Qt::Key_F1);
    EXPECT_TRUE(helpAsked.isEmpty()) << "without an action F1 does nothing";
    wizard.Acao = &action;
    Press(Qt::Key_F1);
    EXPECT_EQ(helpAsked, QStringList{"actWizardTeste"});
    EXPECT_EQ(opened, QStringList{QFileInfo(doc).canonicalFilePath()});

    opened.clear();
    help.clear();
    Press(Qt::Key_F1);
    EXPECT_TRUE(opened.isEmpty()) << "no help text, nothing opened";
}

TEST(FormHelp, OnlyDocumentsUnderTheHelpFolderAreOpened)
{
    QTemporaryDir root;
    QDir dir(root.path());
    dir.mkpath(QStringLiteral("prog/Help"));
    // Creates an empty file, optionally marked executable by its owner.
    auto make = [&](const QString& name, bool executable = false) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFile::ExeOwner);
    };
    make(QStringLiteral("prog/Help/manual.chm"));
    make(QStringLiteral("prog/Help/run.sh"), true);
    make(QStringLiteral("prog/Help/abrir.desktop"));
    make(QStringLiteral("prog/Help/script.pdf"), true);
    make(QStringLiteral("outside.pdf"));
    TKxFormKeys::HelpFolder = dir.filePath(QStringLiteral("prog"));
    const QString manual = QFileInfo(dir.filePath(QStringLiteral("prog/Help/manual.chm"))).canonicalFilePath();

    // Both separators, surrounding spaces and a ".." that stays inside Help are accepted. Empty or
    // missing paths, escapes above the folder, absolute paths, executable files, .desktop files
    // and the folder itself yield an empty result.
    const struct {
        const char* help;
        bool opens;
    } cases[] = {
        {"Help\\manual.chm", true},
        {"Help/manual.chm", true},
        {" Help\\manual.chm ", true},
        {"Help\\..\\Help\\manual.chm", true},
        {"", false},
        {"Help\\missing.pdf", false},
        {"..\\outside.pdf", false},
        {"Help\\..\\..\\outside.pdf", false},
        {"/etc/passwd", false},
        {"Help\\run.sh", false},
        {"Help\\abrir.desktop", false},
        {"Help\\script.pdf", false},
        {"Help", false},
    };
    for (const auto& c : cases) {
        const QString path = TKxFormKeys::HelpDocumentPath(QString::fromUtf8(c.help));
        EXPECT_EQ(!path.isEmpty(), c.opens) << c.help;
        if (c.opens)
            EXPECT_EQ(path, manual) << c.help;
    }
    // HelpFolder is static, so it is cleared to keep it from leaking into later tests.
    TKxFormKeys::HelpFolder.clear();
}
