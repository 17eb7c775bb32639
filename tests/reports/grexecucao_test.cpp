// Running a stored report: the host functions over stock and cost fixtures
// (values bound, a company that is no number refused), the layout macros, the
// generator's rights, and the run screen offscreen through the generator's
// run operation.
#include "grlayout_fixture.h"

#include "frmprocessquery.h"
#include "grfunctionvalue.h"
#include "grhostfunctions.h"
#include "grmain.h"
#include "kxexception.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Fixture rows used for the worked values below. Place 9011 belongs to company 901 but has
// COMPOESALDOFISICO '0', so physical-balance totals skip it. Of the three average-cost rows, the
// 'XX' one is not among the counted cost types.
class RelHostTest : public ::testing::Test {
protected:
    RelHostTest()
    {
        // P1 holds 5 at place 9010 from 2024-01-10 and 7.5 there from 2024-02-10. It holds 100 at
        // place 9011 and 2.25 at place 9020 of company 902. Reserves are 1 at 9010 and 3 at 9020.
        m_db.Execute({
            QStringLiteral("INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA) VALUES (901, 'Um')"),
            QStringLiteral("INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA) VALUES (902, 'Dois')"),
            QStringLiteral("INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, COMPOESALDOFISICO) "
                           "VALUES (9010, 'A', 901, '1')"),
            QStringLiteral("INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, COMPOESALDOFISICO) "
                           "VALUES (9011, 'B', 901, '0')"),
            QStringLiteral("INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, COMPOESALDOFISICO) "
                           "VALUES (9020, 'C', 902, '1')"),
            QStringLiteral("INSERT INTO FATSALDOPRODUTO VALUES (1, 'P1', 9010, '2024-01-10', 5)"),
            QStringLiteral("INSERT INTO FATSALDOPRODUTO VALUES (2, 'P1', 9010, '2024-02-10', 7.5)"),
            QStringLiteral("INSERT INTO FATSALDOPRODUTO VALUES (3, 'P1', 9011, '2024-01-10', 100)"),
            QStringLiteral("INSERT INTO FATSALDOPRODUTO VALUES (4, 'P1', 9020, '2024-01-05', 2.25)"),
            QStringLiteral("INSERT INTO PRODUTORESERVA (FK_PRODUTO, FK_LOCALESTOQUE, QTDRESERVA) VALUES ('P1', 9010, 1)"),
            QStringLiteral("INSERT INTO PRODUTORESERVA (FK_PRODUTO, FK_LOCALESTOQUE, QTDRESERVA) VALUES ('P1', 9020, 3)"),
            QStringLiteral("INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, TIPO, DATA, CUSTOMEDIOUNIT, "
                           "TIPOTABELA) VALUES (1, 'P1', 901, 'CO', '2024-01-01', 10.5, 'PERM')"),
            QStringLiteral("INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, TIPO, DATA, CUSTOMEDIOUNIT, "
                           "TIPOTABELA) VALUES (2, 'P1', 901, 'VE', '2024-03-01', 12.25, 'PERM')"),
            QStringLiteral("INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, TIPO, DATA, CUSTOMEDIOUNIT, "
                           "TIPOTABELA) VALUES (3, 'P1', 901, 'XX', '2024-02-01', 99, 'PERM')"),
        });
    }

    // Expects Call to recognise the name (it returns true) and hands back the result through
    // GRVarText, which writes decimals with a comma, as in "7,5".
    QString Chama(const QString& nome, const QVariantList& args)
    {
        QVariant result;
        EXPECT_TRUE(m_host.Call(nome, args, result)) << nome.toStdString();
        return GRVarText(result);
    }

    TKxTestDatabase m_db;
    TGRHostFunctions m_host;
};

TEST_F(RelHostTest, SaldosPrecoMedioEValoresLigados)
{
    const QVariant data = QDate(2024, 2, 28);
    // Takes the latest balance on or before the date. On 2024-02-28 the 7.5 row of 2024-02-10
    // wins; on 2024-01-31 only the 5 row qualifies. Function names match in any letter case.
    EXPECT_EQ(Chama(QStringLiteral("__saldoproduto"), {QStringLiteral("P1"), 9010, data}), QStringLiteral("7,5"));
    EXPECT_EQ(Chama(QStringLiteral("__SALDOPRODUTO"), {QStringLiteral("P1"), 9010, QDate(2024, 1, 31)}),
              QStringLiteral("5"));
    EXPECT_EQ(Chama(QStringLiteral("__SALDORESERVA"), {QStringLiteral("P1"), 9020, data}), QStringLiteral("3"));
    // Places that compose the physical balance: all of them, or the company's.
    EXPECT_EQ(Chama(QStringLiteral("__SALDOPRODUTOTOTAL"), {QStringLiteral("P1"), GRNull(), data}),
              QStringLiteral("9,75"));
    // A null company sums 7.5 at 9010 and 2.25 at 9020 into 9.75, leaving out the 100 at 9011.
    // Company 901 keeps only 9010, giving 7.5.
    EXPECT_EQ(Chama(QStringLiteral("__SALDOPRODUTOTOTAL"), {QStringLiteral("P1"), 901, data}), QStringLiteral("7,5"));
    EXPECT_EQ(Chama(QStringLiteral("__SALDORESERVATOTAL"), {QStringLiteral("P1"), 902, data}), QStringLiteral("3"));
    // The fixture inserts no ordered quantities, so the total is 0.
    EXPECT_EQ(Chama(QStringLiteral("__QTDENCOMENDADATOTAL"), {QStringLiteral("P1"), 901, data}), QStringLiteral("0"));
    // The last CO/VE/DC/DV cost up to the date; none gives 0.
    EXPECT_EQ(Chama(QStringLiteral("__PRECOMEDIO"), {QStringLiteral("P1"), 901, data}), QStringLiteral("10,5"));
    // On 2024-02-28 the CO cost 10.5 applies, because the XX row of 2024-02-01 does not count and
    // the VE row lies later. On 2024-03-01 the VE row counts, so the date bound is inclusive.
    EXPECT_EQ(Chama(QStringLiteral("__PRECOMEDIO"), {QStringLiteral("P1"), 901, QDate(2024, 3, 1)}),
              QStringLiteral("12,25"));
    // Company 902 has no cost row at all, which yields 0 rather than an error.
    EXPECT_EQ(Chama(QStringLiteral("__PRECOMEDIO"), {QStringLiteral("P1"), 902, data}), QStringLiteral("0"));
    // A product text reaches its statement as a value, never as SQL.
    EXPECT_EQ(Chama(QStringLiteral("__PRECOMEDIO"), {QStringLiteral("P1' OR '1'='1"), 901, data}), QStringLiteral("0"));
    QVariant result;
    // A company argument that is not a number raises EKxError, for the cost function and for the
    // total alike, instead of entering the statement.
    EXPECT_THROW(m_host.Call(QStringLiteral("__PRECOMEDIO"), {QStringLiteral("P1"), QStringLiteral("1 OR 1=1"), data},
                             result),
                 EKxError);
    EXPECT_THROW(m_host.Call(QStringLiteral("__SALDOPRODUTOTOTAL"),
                             {QStringLiteral("P1"), QStringLiteral("1) OR (1=1"), data}, result),
                 EKxError);
    // An unknown function name makes Call return false rather than throw.
    EXPECT_FALSE(m_host.Call(QStringLiteral("__OUTRA"), {}, result));
    EXPECT_EQ(Chama(QStringLiteral("__VALOREXTENSO"), {2, 1}), QStringLiteral("DOIS REAIS"));
}

TEST_F(RelHostTest, LogDoRegistroLidoUmaVezPorTabelaEChave)
{
    QVariant result;
    // The log is read once per table and key. The second call changes only letter case and the
    // requested field, so the read count stays 1; key 2 forces a second read.
    m_host.Call(QStringLiteral("__GETLOGINFO"), {QStringLiteral("RELX"), 1, QStringLiteral("User")}, result);
    m_host.Call(QStringLiteral("__getloginfo"), {QStringLiteral("relx"), 1, QStringLiteral("DateTime")}, result);
    EXPECT_EQ(m_host.LogReads(), 1);
    m_host.Call(QStringLiteral("__GETLOGINFO"), {QStringLiteral("RELX"), 2, QStringLiteral("Outro")}, result);
    EXPECT_EQ(m_host.LogReads(), 2);
}

struct TMacro {
    const char* Texto;
    const char* Esperado;
};

TEST(RelMacros, EmMaiusculasOuMinusculas)
{
    TGRMacroContext context;
    context.Page = 3;
    context.UserName = QStringLiteral("Ana");
    context.CompanyName = QStringLiteral("Empresa Um");
    context.ServerNow = QDateTime(QDate(2026, 12, 17), QTime(9, 5, 7));
    context.ReportTitle = QStringLiteral("Vendas");
    context.LayoutName = QStringLiteral("Principal");
    // Each macro matches in any letter case. Dates come out as dd/MM/yyyy and times as zero-padded
    // hh:mm:ss. An unknown bracketed name is left exactly as written.
    const TMacro casos[] = {
        {"[DATA]", "17/12/2026"},
        {"[Página]", "3"},
        {"[usuário]", "Ana"},
        {"[EMPRESA SELECIONADA]", "Empresa Um"},
        {"[hora]", "09:05:07"},
        {"[data e hora]", "17/12/2026 09:05:07"},
        {"[titulo do relatório]", "Vendas"},
        {"[nome do layout]", "Principal"},
        {"[outra]", "[outra]"},
    };
    for (const TMacro& caso : casos)
        EXPECT_EQ(GRMacroText(QString::fromUtf8(caso.Texto), context), QString::fromUtf8(caso.Esperado)) << caso.Texto;
}

TEST(RelDireitos, PosicaoDoDireitoOuAdministrador)
{
    // The rights string is read by 1-based position: "101" grants 1 and 3 and denies 2. A position
    // past the end (4, or 2 on "1") is denied. An empty string grants nothing unless the
    // administrator flag is set.
    EXPECT_TRUE(TGRMain::HasRight(QStringLiteral("101"), 1, false));
    EXPECT_FALSE(TGRMain::HasRight(QStringLiteral("101"), 2, false));
    EXPECT_TRUE(TGRMain::HasRight(QStringLiteral("101"), 3, false));
    EXPECT_FALSE(TGRMain::HasRight(QStringLiteral("101"), 4, false));
    EXPECT_FALSE(TGRMain::HasRight(QStringLiteral("1"), 2, false));
    EXPECT_FALSE(TGRMain::HasRight(QString(), 1, false));
    EXPECT_TRUE(TGRMain::HasRight(QString(), 3, true));
    // The version text has two spaces before "(build"; the window caption in the home-window test
    // repeats it.
    EXPECT_EQ(TGRMain::VersionText(), QStringLiteral("1.2.4  (build 116)"));
}

// The run screen offscreen: the statuses in order and the PDF of a fixture
// written through the generator's run operation.
class RelTelaConsultaTest : public RelConsultaTest {};

TEST_F(RelTelaConsultaTest, StatusEmOrdemEPdfDoRelatorio)
{
    // The query is ordered by PK and shows PK and VALOR on break 1. Layout L1's detail band binds
    // columns A and B to break 1's first two data columns. Both layout and query are saved, so the
    // run loads them by the ID "QT".
    auto query = NovaConsulta();
    Ordena(*query, {"PK"});
    Mostra(*query, 1, {"PK", "VALOR"});
    query->Layouts()->AddLayout(QStringLiteral("L1"));
    TLayoutXML xml(30, 40);
    TGRXMLProp* band = xml.Band("D", 4, 1, {}, query->Breaks()->Item(1)->GetID());
    TLayoutXML::Column(band, "A", 1, 1, 5, query->Breaks()->Item(1)->DataColumns()->Item(0)->GetID());
    TLayoutXML::Column(band, "B", 8, 1, 10, query->Breaks()->Item(1)->DataColumns()->Item(1)->GetID());
    m_meta.SaveLayout(QStringLiteral("L1"), QStringLiteral("Principal"), xml.Text());
    GravaConsulta(*query, QStringLiteral("QT"));

    QTemporaryDir dir;
    const QString pdf = dir.path() + QStringLiteral("/consulta.pdf");
    TGRReportRenderOutFiles files({pdf});
    // Runs the saved query by ID with one parameter filter, printing pmGraphic into the single PDF
    // path. The size floor below checks that more than an empty file was written.
    TGRMain::ExecuteQuery(QStringLiteral("QT"), {QStringLiteral("RELPEDIDO.PK_PEDIDO=2")}, files, false, roNone,
                          pmGraphic, &m_meta);
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_GT(QFile(pdf).size(), 500);

    // The same run on a screen kept by the test.
    TFrmProcessQuery form(&m_meta);
    // The form lives on the stack. If it deleted itself when the run closes it, the end of scope
    // would destroy it a second time.
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.SetQueryID(QStringLiteral("QT"));
    // With StopOnParams off, the run goes on without halting for parameters, yet the waiting
    // status still enters the history.
    form.Processor()->StopOnParams = false;
    form.Processor()->PrintMode = pmHTML;
    form.Render()->OutPutMode = roNone;
    form.OutFiles = {dir.path() + QStringLiteral("/c.html")};
    form.show();
    form.Execute();
    EXPECT_EQ(form.LastError, QString());
    // The size guard protects the at() calls that follow. The first three statuses are exact, and
    // the fourth only starts with "Processando ".
    ASSERT_GE(form.StatusHistory.size(), 4);
    EXPECT_EQ(form.StatusHistory.at(0), QStringLiteral("Carregando..."));
    EXPECT_EQ(form.StatusHistory.at(1), QStringLiteral("Aguardando usuário..."));
    EXPECT_EQ(form.StatusHistory.at(2), QStringLiteral("Consultando o banco de dados..."));
    EXPECT_TRUE(form.StatusHistory.at(3).startsWith(QStringLiteral("Processando ")));
    EXPECT_TRUE(form.LogText().contains(QStringLiteral("  Linhas retornadas: 5"))) << form.LogText().toStdString();
    EXPECT_TRUE(form.LogText().contains(QStringLiteral("Renderização OK.")));
    // One output path was given, and the run leaves two in OutFiles.
    EXPECT_EQ(form.OutFiles.size(), 2);
    EXPECT_FALSE(form.isVisible());
}

} // namespace

namespace {

// The home window on a fresh database: its menu leaf and rights activities
// exist, its caption carries the version, a screen the program lacks leaves
// its button disabled, and closing only hides the single window.
TEST(RelConfigurador, AbreNumBancoNovo)
{
    TKxTestDatabase db;
    // A fresh database must already hold exactly these six activities whose alias starts with
    // ACTGR, in alias order. Values are trimmed so surrounding blanks do not affect the
    // comparison.
    const auto atividades = kxsql::Select(
        db.Connection(), QStringLiteral("SELECT APELIDO FROM WFATIVIDADE WHERE UPPER(APELIDO) STARTING WITH 'ACTGR' "
                                        "ORDER BY APELIDO"));
    QStringList apelidos;
    for (const kxsql::TRow& row : atividades)
        apelidos << row.value(0).toString().trimmed();
    EXPECT_EQ(apelidos, QStringList({"actGR", "actGREditCat", "actGREditModRel", "actGRImpRel",
                                     "actGRImportExportModRel", "actGRUsaCat"}));

    TGRMain* main = TGRMain::GetInstance();
    // GetInstance returns the same window on every call, and still does after it is closed.
    EXPECT_EQ(main, TGRMain::GetInstance());
    main->show();
    EXPECT_EQ(main->windowTitle(), QStringLiteral("DUvo - Gerador de Relatórios [vs 1.2.4  (build 116)]"));
    // The assertion stops the test before dereferencing a missing button. On a fresh database both
    // btnGrp and btnMod stay disabled.
    ASSERT_TRUE(main->Button(QStringLiteral("btnGrp")));
    EXPECT_FALSE(main->Button(QStringLiteral("btnGrp"))->isEnabled());
    EXPECT_FALSE(main->Button(QStringLiteral("btnMod"))->isEnabled());
    // Clicking close only hides the window; the single instance survives.
    main->Button(QStringLiteral("btnClose"))->click();
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(main, TGRMain::GetInstance());
}

} // namespace
