#include "kovaapplication.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "testdatabase.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

// A logout or shutdown sends SIGTERM, Ctrl+C SIGINT. The database client
// answers both by dropping its connections and letting the program run on;
// the program instead ends through its event loop: the windows close (the
// main window saves its settings), the loop returns 0, and the connection is
// still there to be closed after the windows.
class SinaisDeEncerramento : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override
    {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
    }
};

TEST_P(SinaisDeEncerramento, EndTheProgramThroughItsEventLoop)
{
    TKxTestDatabase db;  // attached first, as in the program: the client put its handlers in
    TKovaApplication::InstalaSinais();
    QWidget janela;
    janela.show();
    const int sinal = GetParam();
    QTimer::singleShot(0, [sinal] { std::raise(sinal); });
    // Never waits forever: a loop still running after this ends with 2.
    QTimer guarda;
    guarda.setSingleShot(true);
    QObject::connect(&guarda, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    guarda.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    guarda.stop();
    EXPECT_FALSE(janela.isVisible());

    std::unique_ptr<TKxDataSet> consulta(
        TKxDataSet::CreateQuery(QStringLiteral("select 7 as SETE from rdb$database")));
    consulta->SetConnection(db.Connection());
    ASSERT_NO_THROW(consulta->Open());
    EXPECT_EQ(consulta->FieldByName(QStringLiteral("SETE"))->AsInteger(), 7);
}

INSTANTIATE_TEST_SUITE_P(Kova, SinaisDeEncerramento, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

TEST(KovaApplication, ProgramIconHasItsSizes)
{
    const QIcon icone = TKovaApplication::IconePrograma();
    ASSERT_FALSE(icone.isNull());
    for (const int size : {16, 32, 48, 256})
        EXPECT_EQ(icone.pixmap(QSize(size, size)).size(), QSize(size, size)) << size;
}

} // namespace
