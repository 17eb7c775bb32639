/*
 * Tests a selection dialog that lists the rows of an SQL query beside a tick column and keeps a
 * destination client data set in step with the ticked keys, plus the text input box and calendar
 * helpers. The fixture builds a four-row table and a destination with a cell field, a key field
 * and a new-row handler, then points the selector at the first three rows. Tests call Prepara
 * first, then read or change ticks, then call AplicaSelecao, which inserts ticked keys the
 * destination lacks and deletes shown keys left unticked. Modal helpers are driven through
 * WhenModal, which answers the dialog from inside its own event loop.
 */
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxedit.h"
#include "kxinputboxtext.h"
#include "kxmessages.h"
#include "mankxcalendario.h"
#include "selpadrao.h"
#include "testdatabase.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `answer` on the modal dialog the next call opens, from inside its loop.
void WhenModal(std::function<void(QWidget*)> answer)
{
    // A zero-delay timer only fires once control reaches an event loop, and here that is the modal
    // loop the following call starts, so the dialog already exists when the lambda runs.
    QTimer::singleShot(0, [answer] {
        QWidget* modal = QApplication::activeModalWidget();
        // Inside the lambda an ASSERT only returns from the lambda: the failure is recorded, but
        // the dialog stays open until the watchdog below closes it.
        ASSERT_NE(modal, nullptr);
        // Should the answer fail half-way, the dialog still goes, so the test cannot hang.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            QTimer::singleShot(5000, dialog, [dialog] {
                ADD_FAILURE() << "dialog left open";
                dialog->reject();
            });
        answer(modal);
    });
}

// Cooperators in a list, and a cell's members as the destination.
class Selection : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table holds keys 1 to 4, but the selector's query stops below 4, so key 4 can sit in
        // the destination without ever being listed.
        db.Execute({
            QStringLiteral("CREATE TABLE SELCOOP (PK_COOP INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), "
                           "LOGIN VARCHAR(20))"),
            QStringLiteral("INSERT INTO SELCOOP VALUES (1, 'Ana', 'ana')"),
            QStringLiteral("INSERT INTO SELCOOP VALUES (2, 'Bruno', 'bruno')"),
            QStringLiteral("INSERT INTO SELCOOP VALUES (3, 'Carla', 'carla')"),
            QStringLiteral("INSERT INTO SELCOOP VALUES (4, 'Davi', 'davi')"),
        });
        destino.FieldDefs().append(TKxFieldDef{QStringLiteral("FK_CELULA"), ftInteger});
        destino.FieldDefs().append(TKxFieldDef{QStringLiteral("FK_COOP"), ftInteger});
        destino.CreateDataSet();
        // Every row appended to the destination gets FK_CELULA 9; the apply test checks this to
        // show that rows inserted by the selector go through the destination's own Append.
        destino.OnNewRecord = [](TKxClientDataSet* ds) { ds->FieldByName(QStringLiteral("FK_CELULA"))->SetAsInteger(9); };
        sel.Sql = QStringLiteral("select pk_coop, nome, login from selcoop where pk_coop < 4 order by pk_coop");
        // Campos names the shown columns and Titulos their headers in the same order; CampoOrigem
        // is the list's key, which is matched against CampoDestino in QueryDestino.
        sel.Campos = QStringLiteral("NOME,LOGIN");
        sel.Titulos = QStringLiteral("Cooperador, Login");
        sel.CampoOrigem = QStringLiteral("PK_COOP");
        sel.CampoDestino = QStringLiteral("FK_COOP");
        sel.QueryDestino = &destino;
    }
    void AddMember(int key)
    {
        destino.Append();
        destino.FieldByName(QStringLiteral("FK_COOP"))->SetAsInteger(key);
        destino.Post();
    }
    // Walks the destination from First and sorts, so checks do not depend on the order rows were
    // added; the cursor is left past the last row.
    QList<int> Members()
    {
        QList<int> keys;
        for (destino.First(); !destino.Eof(); destino.Next())
            keys.append(destino.FieldByName(QStringLiteral("FK_COOP"))->AsInteger());
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    QList<bool> Ticks() const
    {
        QList<bool> ticks;
        // One flag per list row, in the query's order, so index 0 is key 1, index 1 key 2 and
        // index 2 key 3.
        for (int row = 0; row < sel.RowCount(); ++row)
            ticks.append(sel.Marcado(row));
        return ticks;
    }

    TKxTestDatabase db;
    TKxClientDataSet destino;
    TSelPadrao sel;
};

}  // namespace

TEST_F(Selection, OpensWithTheDestinationsKeysTicked)
{
    AddMember(2);
    AddMember(4);  // not in the list
    // The cursor is put on the first row so that the RecNo check below shows Prepara restores the
    // destination's position after scanning it.
    destino.First();
    sel.Prepara();
    ASSERT_EQ(sel.RowCount(), 3);
    // The destination holds 2 and 4; the list shows keys 1 to 3, so only the middle row is ticked,
    // and key 4, not listed, is absent from ListaSelecionados.
    EXPECT_EQ(Ticks(), (QList<bool>{false, true, false}));
    EXPECT_EQ(sel.ListaSelecionados(), "2");
    EXPECT_EQ(destino.RecNo(), 1) << "the destination is back on its row";
    // Column 0 is the tick column, and the Campos columns follow with the Titulos headers.
    ASSERT_EQ(sel.dbg->columnCount(), 3);
    EXPECT_EQ(sel.dbg->horizontalHeaderItem(0)->text(), "Seleciona");
    EXPECT_EQ(sel.dbg->horizontalHeaderItem(1)->text(), "Cooperador");
    EXPECT_EQ(sel.dbg->horizontalHeaderItem(2)->text(), "Login");
    EXPECT_EQ(sel.dbg->item(2, 1)->text(), "Carla");
}

// ListaSelecionados gives keys in the order they were ticked, and unticking removes just that key:
// ticking 3, 1 and 2 and then unticking 1 leaves "3,2".
TEST_F(Selection, TickOrderIsKept)
{
    sel.Prepara();
    EXPECT_EQ(sel.ListaSelecionados(), "");
    sel.SetMarcado(2, true);
    sel.SetMarcado(0, true);
    sel.SetMarcado(1, true);
    sel.SetMarcado(0, false);
    EXPECT_EQ(sel.ListaSelecionados(), "3,2");
}

TEST_F(Selection, ApplyInsertsTheMissingAndDeletesOnlyShownUnticked)
{
    AddMember(1);
    AddMember(2);
    AddMember(4);  // never shown: it cannot be ticked, and it stays
    sel.Prepara();
    sel.SetMarcado(0, false);  // Ana unticked
    sel.SetMarcado(2, true);   // Carla ticked
    // Starting from 1, 2 and 4: unticking row 0 deletes key 1, ticking row 2 inserts key 3, key 2
    // stays ticked and key 4 is kept because it was never listed, giving 2, 3 and 4.
    sel.AplicaSelecao();
    EXPECT_EQ(Members(), (QList<int>{2, 3, 4}));
    // The new row got the destination's own new-row handling.
    ASSERT_TRUE(destino.Locate(QStringLiteral("FK_COOP"), 3));
    EXPECT_EQ(destino.FieldByName(QStringLiteral("FK_CELULA"))->AsInteger(), 9);
    // The inserted row is still pending in the client data set, marked as inserted.
    EXPECT_EQ(destino.UpdateStatus(), usInserted);
}

// With 1 and 3 present, ticking every row inserts only 2; unticking every row then deletes all
// three, since each member was one of the listed keys.
TEST_F(Selection, UntickAllAndTickAll)
{
    AddMember(1);
    AddMember(3);
    sel.Prepara();
    for (int row = 0; row < sel.RowCount(); ++row)
        sel.SetMarcado(row, true);
    sel.AplicaSelecao();
    EXPECT_EQ(Members(), (QList<int>{1, 2, 3})) << "only the missing one is inserted";
    for (int row = 0; row < sel.RowCount(); ++row)
        sel.SetMarcado(row, false);
    sel.AplicaSelecao();
    EXPECT_EQ(Members(), QList<int>{});
}

TEST_F(Selection, OkAppliesAndClosesCancelLeavesTheDestination)
{
    AddMember(1);
    sel.Prepara();
    sel.show();
    sel.SetMarcado(1, true);
    // KxButton2 closes without applying, so the destination keeps only key 1; KxButton1 applies
    // the tick on row 1 (key 2) and accepts the dialog.
    sel.KxButton2->click();
    EXPECT_FALSE(sel.isVisible());
    EXPECT_EQ(Members(), QList<int>{1});
    sel.show();
    sel.KxButton1->click();
    EXPECT_FALSE(sel.isVisible());
    EXPECT_EQ(sel.result(), QDialog::Accepted);
    EXPECT_EQ(Members(), (QList<int>{1, 2}));
}

TEST_F(Selection, DestinationMissingOrClosedIsRefused)
{
    sel.QueryDestino = nullptr;
    try {
        // Prepara refuses a missing destination and AplicaSelecao a closed one, both by throwing
        // EKxError.
        sel.Prepara();
        FAIL() << "no destination";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), "-Query Destino não definida.");
    }
    sel.QueryDestino = &destino;
    destino.Close();
    try {
        sel.AplicaSelecao();
        FAIL() << "closed destination";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), "-A query destino não esta ativa.");
    }
    // Ok shows the refusal and keeps the form open.
    sel.show();
    // The sink collects the message the Ok button shows, so the test can read it without a visible
    // message box.
    TKxScriptedMessageSink sink;
    sel.KxButton1->click();
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(sink.Last().Text, "-A query destino não esta ativa.");
    EXPECT_TRUE(sel.isVisible());
}

TEST_F(Selection, CaptionIsTheTitleWhenGiven)
{
    sel.Titulo = QStringLiteral("Membros da célula");
    sel.Prepara();
    sel.show();
    EXPECT_EQ(sel.windowTitle(), "Membros da célula");
}

// SplitCommaText splits on commas and on blanks outside quotes, trims each item, keeps empty items
// between two commas or after a trailing comma, reads a doubled quote inside quotes as one quote,
// and gives no items for empty text.
TEST(SelectionCommaText, BlanksSplitUnlessQuoted)
{
    const struct {
        const char* text;
        QStringList items;
    } cases[] = {
        {"Cooperador, Login", {"Cooperador", "Login"}},
        {"Nome Completo,Login", {"Nome", "Completo", "Login"}},
        {"\"Nome Completo\",Login", {"Nome Completo", "Login"}},
        {"  A ,, B", {"A", "", "B"}},
        {"A,", {"A", ""}},
        {"\"Diz \"\"oi\"\"\"", {"Diz \"oi\""}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSelPadrao::SplitCommaText(QString::fromUtf8(c.text)), c.items) << c.text;
}

TEST(SelectionInputBox, ConfirmedAnswersTheTrimmedText)
{
    // InputBoxText shows a TKxInputBoxText with the first argument as window title, the second as
    // the edit's caption and the third as its text; Ok returns that text trimmed and
    // InputBoxConfirmado reports true.
    WhenModal([](QWidget* modal) {
        auto* box = qobject_cast<TKxInputBoxText*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Nova célula");
        EXPECT_EQ(box->Valor->Caption(), "Nome");
        box->btnOk->click();
    });
    EXPECT_EQ(InputBoxText(QStringLiteral("Nova célula"), QStringLiteral("Nome"), QStringLiteral("  Vendas  ")),
              "Vendas");
    EXPECT_TRUE(InputBoxConfirmado());
}

TEST(SelectionInputBox, CancelAnswersEmpty)
{
    // Cancel answers empty and unconfirmed even after text was typed.
    WhenModal([](QWidget* modal) {
        auto* box = qobject_cast<TKxInputBoxText*>(modal);
        ASSERT_NE(box, nullptr);
        box->Valor->setText(QStringLiteral("Algo"));
        box->btnCancel->click();
    });
    EXPECT_EQ(InputBoxText(QStringLiteral("T"), QStringLiteral("Nome"), QString()), "");
    EXPECT_FALSE(InputBoxConfirmado());
}

TEST(SelectionInputBox, BlankTextAfterOkIsRefusedAndTheBoxStays)
{
    TKxScriptedMessageSink sink;
    // The checks run inside the modal loop, while the box is still open: Ok on blank text shows a
    // warning through the sink and keeps the box; a second Ok with text closes it.
    WhenModal([&sink](QWidget* modal) {
        auto* box = qobject_cast<TKxInputBoxText*>(modal);
        ASSERT_NE(box, nullptr);
        box->Valor->setText(QStringLiteral("   "));
        box->btnOk->click();
        EXPECT_TRUE(box->isVisible());
        EXPECT_FALSE(box->Confirmado());
        ASSERT_EQ(sink.Count(), 1);
        EXPECT_EQ(sink.Last().Text, "Informe Descrição");
        EXPECT_EQ(sink.Last().Caption, "Atenção");
        box->Valor->setText(QStringLiteral("Feito"));
        box->btnOk->click();
    });
    EXPECT_EQ(InputBoxText(QStringLiteral("T"), QStringLiteral("Descrição"), QString()), "Feito");
    EXPECT_TRUE(InputBoxConfirmado());
}

TEST(SelectionInputBox, ClosingTheWindowLeavesItUnconfirmed)
{
    // Closing the window counts as not confirmed, so the initial text is not returned.
    WhenModal([](QWidget* modal) { modal->close(); });
    EXPECT_EQ(InputBoxText(QStringLiteral("T"), QStringLiteral("Nome"), QStringLiteral("texto")), "");
    EXPECT_FALSE(InputBoxConfirmado());
}

TEST(SelectionCalendar, ClosedUntouchedAnswersTheInitialDate)
{
    // EscolheData opens the calendar at the given x position; closing it without choosing answers
    // the date it was given.
    WhenModal([](QWidget* modal) {
        auto* calendario = qobject_cast<TmanKxCalendario*>(modal);
        ASSERT_NE(calendario, nullptr);
        EXPECT_EQ(calendario->windowTitle(), "Calendario");
        EXPECT_EQ(calendario->x(), 40);
        calendario->close();
    });
    EXPECT_EQ(EscolheData(40, QDate(2024, 2, 29)), QDate(2024, 2, 29));
}

TEST(SelectionCalendar, ActivatingADayClosesWithIt)
{
    // Activating a day, as a double click or Enter does, closes the calendar with that day as the
    // answer.
    WhenModal([](QWidget* modal) {
        auto* calendario = qobject_cast<TmanKxCalendario*>(modal);
        ASSERT_NE(calendario, nullptr);
        calendario->MonthCalendar->setSelectedDate(QDate(2024, 3, 15));
        emit calendario->MonthCalendar->activated(QDate(2024, 3, 15));
    });
    EXPECT_EQ(EscolheData(0, QDate(2024, 3, 1)), QDate(2024, 3, 15));
}

TEST(SelectionInputBox, EnterInTheEditPressesTheDefaultButton)
{
    // Return in the edit presses the box's default button, Ok, so the prefilled text comes back
    // confirmed.
    WhenModal([](QWidget* modal) {
        auto* box = qobject_cast<TKxInputBoxText*>(modal);
        ASSERT_NE(box, nullptr);
        box->activateWindow();
        box->Valor->setFocus();
        QTest::keyClick(box->Valor, Qt::Key_Return);
    });
    EXPECT_EQ(InputBoxText(QStringLiteral("T"), QStringLiteral("Nome"), QStringLiteral("Pronto")), "Pronto");
    EXPECT_TRUE(InputBoxConfirmado());
}
