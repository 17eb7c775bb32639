/*
 * Drives the return-date dialog through its static PedeData entry point by swapping the modal loop
 * for a scripted runner, so each test can act on the live form and then check what PedeData hands
 * back. TRunner installs its script with KxSetModalRunner when built and puts the previous runner
 * back when destroyed, so it must outlive the PedeData call it serves. The last two tests build
 * the form directly to check the typed-date field's exit check and the calendar's starting date.
 */
#include "frmdataretorno.h"

#include "formlauncher.h"
#include "kxconnection.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "testdatabase.h"

#include <QCalendarWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Puts a scripted runner in place of the modal loop while it lives.
class TRunner final {
public:
    explicit TRunner(std::function<void(TfrmDataRetorno*)> script)
    {
        // The lambda holds its own copy of script, so it stays usable for as long as it is
        // installed; the runner it replaces is kept in m_previous.
        m_previous = KxSetModalRunner([script](QDialog* dialog) {
            auto* form = qobject_cast<TfrmDataRetorno*>(dialog);
            // A dialog of another type fails this expectation and the script is skipped, but the
            // runner still returns a result.
            EXPECT_NE(form, nullptr);
            // Showing the dialog first lets the script check isVisible, since a closing click
            // hides it.
            dialog->show();
            if (form)
                script(form);
            // result() holds the code the last accept or reject set, and this value is what the
            // modal call answers.
            return dialog->result();
        });
    }
    // Putting the previous runner back keeps one test's script from running inside another test's
    // dialog.
    ~TRunner() { KxSetModalRunner(m_previous); }

private:
    TKxModalRunner m_previous;
};

// Picks 20 May 2027 and expects the click to copy it into kxeData as 20/05/2027; OK then returns
// that date, the typed 14:30 and the default title.
TEST(FrmDataRetornoTest, DateAndTimeReturnedOnOk)
{
    const QDate escolhida(2027, 5, 20);
    QString titulo, dataDigitada;
    bool horaVisivel = false;
    TRunner runner([&](TfrmDataRetorno* form) {
        titulo = form->windowTitle();
        horaVisivel = form->kxeHora->isVisible();
        form->MonthCalendar->setSelectedDate(escolhida);
        // setSelectedDate emits no clicked signal, so the test emits it to run the
        // calendar-to-field step.
        emit form->MonthCalendar->clicked(escolhida);
        dataDigitada = form->kxeData->text();
        form->kxeHora->setText(QStringLiteral("14:30"));
        form->BtnOk->click();
        EXPECT_FALSE(form->isVisible());
    });
    QDate data;
    QString hora;
    // An empty title gives the default caption checked below; true shows the time field.
    EXPECT_TRUE(TfrmDataRetorno::PedeData(data, hora, QString(), true));
    EXPECT_EQ(titulo, QStringLiteral("Data para retorno"));
    EXPECT_TRUE(horaVisivel);
    EXPECT_EQ(dataDigitada, QStringLiteral("20/05/2027"));
    EXPECT_EQ(data, escolhida);
    EXPECT_EQ(hora, QStringLiteral("14:30"));
}

// Cancel still writes the chosen date and typed time back to the caller; only the return value is
// false.
TEST(FrmDataRetornoTest, CancelHandsBackTheDateAndAnswersFalse)
{
    const QDate escolhida(2026, 1, 2);
    QString titulo;
    TRunner runner([&](TfrmDataRetorno* form) {
        titulo = form->windowTitle();
        form->MonthCalendar->setSelectedDate(escolhida);
        form->kxeHora->setText(QStringLiteral("08:15"));
        form->BtnCancelar->click();
        EXPECT_FALSE(form->isVisible());
    });
    QDate data;
    QString hora;
    // A title starting with '@' is shown without that first character.
    EXPECT_FALSE(TfrmDataRetorno::PedeData(data, hora, QStringLiteral("@Retorno do chamado"), true));
    EXPECT_EQ(titulo, QStringLiteral("Retorno do chamado"));
    EXPECT_EQ(data, escolhida);
    EXPECT_EQ(hora, QStringLiteral("08:15"));
}

TEST(FrmDataRetornoTest, HiddenTimeClosesNormally)
{
    bool horaVisivel = true;
    TRunner runner([&](TfrmDataRetorno* form) {
        horaVisivel = form->kxeHora->isVisible();
        form->BtnOk->click();
    });
    QDate data;
    // The caller's old text must be overwritten even though the time field is hidden.
    QString hora = QStringLiteral("lixo");
    EXPECT_TRUE(TfrmDataRetorno::PedeData(data, hora, QString(), false));
    EXPECT_FALSE(horaVisivel);
    EXPECT_EQ(data, QDate::currentDate());
    // The empty time as the mask shows it; it counts as 00:00.
    EXPECT_EQ(hora, QStringLiteral("__:__"));
}

// HoraValida takes hours up to 24 with 24 only as 24:00, minutes up to 59, and mask blanks in any
// position, so 9_:_5 passes.
TEST(FrmDataRetornoTest, TimeMustBeATimeOfDayWhicheverButton)
{
    struct Case {
        const char* hora;
        bool valida;
    };
    const Case cases[] = {
        {"25:10", false}, {"24:00", true}, {"24:01", false}, {"23:59", true}, {"12:60", false},
        {"00:00", true},  {"__:__", true}, {"9_:_5", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hora);
        EXPECT_EQ(TfrmDataRetorno::HoraValida(QString::fromLatin1(c.hora)), c.valida);
    }
    // For each button in turn, an invalid time keeps the dialog open and moves focus to kxeHora; a
    // valid one then closes it, and only OK makes PedeData answer true.
    for (QPushButton* TfrmDataRetorno::*botao : {&TfrmDataRetorno::BtnOk, &TfrmDataRetorno::BtnCancelar}) {
        bool aberta = false;
        bool focoNaHora = false;
        TRunner runner([&](TfrmDataRetorno* form) {
            // Activating the window lets focusWidget report where the refusal put the focus.
            form->activateWindow();
            form->kxeHora->setText(QStringLiteral("25:10"));
            (form->*botao)->click();
            aberta = form->isVisible();
            focoNaHora = form->focusWidget() == form->kxeHora;
            form->kxeHora->setText(QStringLiteral("24:00"));
            (form->*botao)->click();
        });
        QDate data;
        QString hora;
        const bool ok = TfrmDataRetorno::PedeData(data, hora);
        EXPECT_TRUE(aberta);
        EXPECT_TRUE(focoNaHora);
        EXPECT_EQ(ok, botao == &TfrmDataRetorno::BtnOk);
        EXPECT_EQ(hora, QStringLiteral("24:00"));
    }
}

// Direct OnExit throws EKxError, while KxCheckExit on a focused field shows the error through the
// sink and answers false; neither moves the calendar. A valid date moves it, empty text leaves it.
TEST(FrmDataRetornoTest, TypedDateMovesTheCalendarAndBadDatesAreRefused)
{
    // The sink records message texts instead of showing boxes.
    TKxScriptedMessageSink sink;
    TfrmDataRetorno form;
    form.CreateForm();
    const QDate antes = form.MonthCalendar->selectedDate();
    // 31 February does not exist, so the date cannot be parsed.
    form.kxeData->setText(QStringLiteral("31/02/2027"));
    EXPECT_THROW(form.kxeData->OnExit(form.kxeData), EKxError);
    EXPECT_EQ(form.MonthCalendar->selectedDate(), antes);

    form.show();
    form.activateWindow();
    form.kxeData->setFocus();
    form.kxeData->setText(QStringLiteral("31/02/2027"));
    EXPECT_FALSE(form.kxeData->KxCheckExit());
    EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("'31/02/2027' não é uma data válida")});
    EXPECT_EQ(form.MonthCalendar->selectedDate(), antes);

    form.kxeData->setText(QStringLiteral("15/08/2027"));
    EXPECT_TRUE(form.kxeData->KxCheckExit());
    EXPECT_EQ(form.MonthCalendar->selectedDate(), QDate(2027, 8, 15));
    form.kxeData->setText(QString());
    EXPECT_TRUE(form.kxeData->KxCheckExit());
    EXPECT_EQ(form.MonthCalendar->selectedDate(), QDate(2027, 8, 15));
    form.hide();
}

TEST(FrmDataRetornoTest, CalendarStartsOnTheServersDate)
{
    // The database comes before the form, whose calendar starts on the date this connection
    // reports.
    TKxTestDatabase db;
    TfrmDataRetorno form;
    EXPECT_EQ(form.MonthCalendar->selectedDate(), db.Connection()->DATE());
    EXPECT_EQ(form.kxeData->text(), form.MonthCalendar->selectedDate().toString(QStringLiteral("dd/MM/yyyy")));
}

}  // namespace
