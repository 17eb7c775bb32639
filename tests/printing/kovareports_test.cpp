// The report host's names and system functions: base names found without
// regard to case or folder, month and text routines, the multi-select
// quoting, and the values kept in the user's own settings.
#include "kovareports.h"

#include "kxclientdataset.h"
#include "kxexception.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(KovaReportsTest, StoredNamesAreFoundByTheirBaseNameAnyCase)
{
    // The factory returns an empty document; only the registered name "Teste" matters here.
    TKovaReports::Registra(QStringLiteral("Teste"), [](TKovaReports&) { return TRelatorioDocumento(); });
    const struct {
        const char* caminho;
        const char* base;
        bool registrado;
    } casos[] = {{"C:\\Rel\\TESTE.sr", "TESTE", true},
                 {"Relatorios/teste.kr", "teste", true},
                 {"teste", "teste", true},
                 {"C:\\Rel\\Testes.sr", "Testes", false},
                 {"", "", false}};
    // NomeBase drops folders written with "\" or "/" and the extension, keeping the case.
    // Registrado compares that base without regard to case, so "Testes" is not "Teste", and an
    // empty path is false.
    for (const auto& c : casos) {
        EXPECT_EQ(TKovaReports::NomeBase(QString::fromLatin1(c.caminho)), QString::fromLatin1(c.base)) << c.caminho;
        EXPECT_EQ(TKovaReports::Registrado(QString::fromLatin1(c.caminho)), c.registrado) << c.caminho;
    }
    // Loading a base name that has no registration throws.
    EXPECT_THROW(TKovaReports::GetInstance()->LoadFromFile(QStringLiteral("Testes.sr")), EKxError);
    // The singleton is dropped so the next test starts from a new instance.
    TKovaReports::ResetInstance();
}

TEST(KovaReportsTest, TextAndDateRoutines)
{
    const struct {
        const char* texto;
        int tamanho;
        const char* enche;
        const char* esperado;
    } pads[] = {{"AB", 5, "*", "AB***"}, {"ABCDEF", 3, "*", "ABC"}, {"AB", 4, "-=", "AB-=-="}, {"AB", 2, "*", "AB"}};
    // The text is cut to the size or padded with the fill string repeated once per missing
    // character: "AB" to 4 lacks 2, so "-=" is added twice, giving "AB-=-=".
    for (const auto& p : pads)
        EXPECT_EQ(TKovaReports::R_Pad(QString::fromLatin1(p.texto), p.tamanho, QString::fromLatin1(p.enche)),
                  QString::fromLatin1(p.esperado));

    const struct {
        const char* data;
        int meses;
        QDate esperada;
    } meses[] = {{"31/01/2026", 1, QDate(2026, 2, 28)}, {"31/01/2028", 1, QDate(2028, 2, 29)},
                 {"15/03/2026", -3, QDate(2025, 12, 15)}};
    // The day is clamped to the target month's end: 31 January plus one month gives 28 February,
    // or 29 in 2028, and -3 months crosses back into the previous year.
    for (const auto& m : meses)
        EXPECT_EQ(TKovaReports::AdicionaMeses(QString::fromLatin1(m.data), m.meses), m.esperada) << m.data;

    EXPECT_EQ(TKovaReports::UltimoDiaMes(QStringLiteral("10/02/2028")), QDate(2028, 2, 29));
    EXPECT_EQ(TKovaReports::UltimoDiaMes(QStringLiteral("01/12/2026")), QDate(2026, 12, 31));
    EXPECT_EQ(TKovaReports::PrimeiroDiaMes(QStringLiteral("20/12/2026")), QDate(2026, 12, 1));
    EXPECT_EQ(TKovaReports::AdicionaDias(QStringLiteral("28/02/2026"), 1), QDate(2026, 3, 1));
    // The result is the first date minus the second: 10 March minus 1 March gives 9.
    EXPECT_EQ(TKovaReports::DiasEntreDatas(QStringLiteral("10/03/2026"), QStringLiteral("01/03/2026")), 9);
    // From 1 January to 1 April the expected count is 2.
    EXPECT_EQ(TKovaReports::MesesEntreDatas(QStringLiteral("01/01/2026"), QStringLiteral("01/04/2026")), 2);
    // 31/02 is no valid date, so the routine throws.
    EXPECT_THROW(TKovaReports::AdicionaDias(QStringLiteral("31/02/2026"), 1), EKxError);
}

TEST(KovaReportsTest, MultiSelectionQuoting)
{
    const struct {
        QStringList valores;
        const char* tipo;
        const char* esperado;
    } casos[] = {{{QStringLiteral("10"), QStringLiteral("20")}, "I", "10,20 "},
                 {{QStringLiteral("A"), QStringLiteral("B")}, "S", "'A','B' "},
                 {{QStringLiteral("D'AVILA")}, "s", "'D''AVILA' "},
                 {{}, "S", ""}};
    // "I" joins bare values with commas. "S" or "s" quotes each value and doubles an inner quote,
    // as in D''AVILA. Results end with a space, and an empty list gives "".
    for (const auto& c : casos)
        EXPECT_EQ(TKovaReports::JuntaSelecao(c.valores, QString::fromLatin1(c.tipo)), QString::fromLatin1(c.esperado))
            << c.esperado;

    // The static query hook is saved here and restored at the end; the stub returns two values
    // when several may be chosen and one otherwise.
    const auto anterior = TKovaReports::ConsultaHook;
    QString sqlPedido;
    TKovaReports::ConsultaHook = [&](const QString& sql, const QString&, bool varios) {
        sqlPedido = sql;
        return varios ? QStringList{QStringLiteral("1"), QStringLiteral("2")} : QStringList{QStringLiteral("7")};
    };
    EXPECT_EQ(TKovaReports::getFrmConsultaMultSelect(QStringLiteral("SELECT 1"), QStringLiteral("X"), QStringLiteral("S")),
              QStringLiteral("'1','2' "));
    EXPECT_EQ(TKovaReports::getFrmConsulta(QStringLiteral("SELECT 2"), QStringLiteral("X")), QStringLiteral("7"));
    // Each call overwrites sqlPedido, so it holds the second query.
    EXPECT_EQ(sqlPedido, QStringLiteral("SELECT 2"));
    TKovaReports::ConsultaHook = anterior;
}

TEST(KovaReportsTest, ComponentValuesStayInTheUsersSettings)
{
    const QString arquivo = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("relatorios-valores.ini"));
    // The file is removed first so values from an earlier run cannot leak in, and the static path
    // then points to it.
    QFile::remove(arquivo);
    TKovaReports::ArquivoValores() = arquivo;
    TKovaReports::Registra(QStringLiteral("Valores"), [](TKovaReports&) { return TRelatorioDocumento(); });
    TKovaReports* host = TKovaReports::GetInstance();
    host->LoadFromFile(QStringLiteral("C:\\Rel\\Valores.kr"));
    // Before anything is saved, a text reads back empty and a flag reads back false.
    EXPECT_EQ(host->CarregaValorComponente(QStringLiteral("edtCliente"), QStringLiteral("C")).toString(), QString());
    EXPECT_EQ(host->CarregaValorComponente(QStringLiteral("chkTodos"), QStringLiteral("b")).toBool(), false);
    // The type letter is saved in lower case here and read in upper case below.
    host->SalvaValorComponente(QStringLiteral("edtCliente"), QStringLiteral("c"), QStringLiteral("ACME"));
    host->SalvaValorComponente(QStringLiteral("chkTodos"), QStringLiteral("B"), true);
    host->SalvaValorComponente(QStringLiteral("outro"), QStringLiteral("X"), QStringLiteral("nada"));
    // Resetting forces the next instance to read the values back from the file.
    TKovaReports::ResetInstance();

    host = TKovaReports::GetInstance();
    // A different folder, case and extension give the same base name, and the test expects the
    // values saved under Valores.kr.
    host->LoadFromFile(QStringLiteral("valores.sr"));
    EXPECT_EQ(host->CarregaValorComponente(QStringLiteral("edtCliente"), QStringLiteral("C")).toString(),
              QStringLiteral("ACME"));
    EXPECT_TRUE(host->CarregaValorComponente(QStringLiteral("chkTodos"), QStringLiteral("B")).toBool());
    // A value saved with type "X" reads back as an invalid QVariant.
    EXPECT_FALSE(host->CarregaValorComponente(QStringLiteral("outro"), QStringLiteral("X")).isValid());
    host->AddParamCombo(QStringLiteral("1"), QStringLiteral("UM"));
    host->AddParamCombo(QStringLiteral("2"), QStringLiteral("DOIS"));
    // Each AddParamCombo call adds a row to the parameter query, and LimpaParam empties it.
    EXPECT_EQ(host->QryParametros()->RecordCount(), 2);
    host->LimpaParam();
    EXPECT_EQ(host->QryParametros()->RecordCount(), 0);
    TKovaReports::ResetInstance();
    // The path is cleared so other tests use the default settings file.
    TKovaReports::ArquivoValores().clear();
}

}  // namespace
