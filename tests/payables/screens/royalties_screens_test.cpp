// Royalties on screen, offscreen: the report printed to PDF and read back,
// the wizard's checks, and the licensors register's saves one by one.
#include "frmrelatorioroyalties.h"
#include "frmroyaltiesinfonnf.h"
#include "relatorioroyaltieshandle.h"

#include "dcmetamanager.h"
#include "fintestes.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "poppler.h"
#include "royaltiestestes.h"
#include "uroyaltiesinfodao.h"
#include "testdatabase.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace royalties_screens_test {

// The PDF's text, page by page, each line with its blanks squeezed.
QStringList PdfPaginas(const QString& path)
{
    const QString text = Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                               QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    QStringList pages = text.split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.constLast().trimmed().isEmpty())
        pages.removeLast();
    for (QString& page : pages) {
        QStringList lines;
        for (const QString& line : page.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                lines << line.simplified();
        page = lines.join(QLatin1Char('\n'));
    }
    return pages;
}

class RoyaltiesScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        fintestes::SessaoPadrao();
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        royaltiestestes::Cadastros(m_db);
        royaltiestestes::Nota(m_db, 501, QDate(2026, 3, 10), "P1", "LIVRO A", "2", "600.00", "18");
        royaltiestestes::Nota(m_db, 502, QDate(2026, 3, 10), "P1", "LIVRO A - BROCHURA", "1", "400.00", "18");
        royaltiestestes::Nota(m_db, 503, QDate(2026, 3, 11), "P2", "REVISTA", "4", "100.00", "0");
    }
    TKxTestDatabase m_db;
};

TEST_F(RoyaltiesScreensTest, ReportPageWithLicensorBreakAndTotals)
{
    TRelatorioRoyaltiesHandle relatorio;
    relatorio.DataInicio = QDate(2026, 3, 1);
    relatorio.DataFim = QDate(2026, 3, 31);
    relatorio.Dolar = fintestes::Dec("5.00");
    relatorio.Empresa = 1;
    relatorio.NomeEmpresa = QStringLiteral("EMPRESA DE TESTE");
    relatorio.Hoje = QDate(2026, 4, 2);
    const QString pdf = TKxTestDatabase::WorkDir() + QStringLiteral("/royalties.pdf");
    relatorio.ExecutePdf(pdf);
    const QStringList paginas = PdfPaginas(pdf);
    // Licensor 80, then a new page for licensor 81.
    ASSERT_EQ(paginas.size(), 2);
    const QString primeira = paginas[0];
    EXPECT_TRUE(primeira.contains(QStringLiteral("RELATÓRIO DIREITOS AUTORAIS EMITIDO EM 02/04/2026 PAG 0001")))
        << primeira.toStdString();
    EXPECT_TRUE(primeira.contains(QStringLiteral("EMPRESA: EMPRESA DE TESTE BRASIL")));
    EXPECT_TRUE(primeira.contains(
        QStringLiteral("CODIGO DESCRIÇÃO QTDE %ROY VALOR ICMS COFINS PIS VLOR LIQ US$ VL ROYALT")));
    EXPECT_TRUE(primeira.contains(QStringLiteral("80-EDITORA UM")));
    // Two descriptions of P1 folded into one line: 1.000,00 less 180,00, 76,00 and 16,50, at 10 %.
    EXPECT_TRUE(primeira.contains(QStringLiteral("P1 LIVRO A 3 10,00 1.000,00 180,00 76,00 16,50 727,50 14,55 72,75")))
        << primeira.toStdString();
    EXPECT_TRUE(primeira.contains(QStringLiteral("P2 REVISTA 4 5,00 100,00 0,00 0,00 0,00 100,00 1,00 5,00")));
    EXPECT_TRUE(primeira.contains(QStringLiteral("1.100,00 180,00 76,00 16,50 827,50 15,55 77,75")));
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("PAG 0002")));
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("81-AUTOR DOIS")));
}

TEST_F(RoyaltiesScreensTest, WizardRefusesMissingDollarAndReversedPeriod)
{
    TFrmRelatorioRoyalties tela;
    tela.CreateForm();
    tela.show();
    struct Caso {
        int processo;
        const char* dolar;
        QDate de, ate;
        const char* mensagem;
    };
    const Caso casos[] = {
        {-1, "5", {2026, 3, 1}, {2026, 3, 31}, "Selecione um processo."},
        {0, "0", {2026, 3, 1}, {2026, 3, 31}, "Dolar é uma informação obrigatória."},
        {0, "", {2026, 3, 1}, {2026, 3, 31}, "Dolar é uma informação obrigatória."},
        {0, "5", {2026, 4, 1}, {2026, 3, 31}, "Data final não pode ser menor que a data inicial."},
        {1, "5", {2026, 3, 1}, {2026, 3, 31}, "Selecione uma apropriação."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        tela.cbProcesso->setCurrentIndex(c.processo);
        tela.cbApropriacao->setCurrentIndex(-1);
        tela.edtDolar->setText(QString::fromLatin1(c.dolar));
        tela.edtDataInicial->setDate(c.de);
        tela.edtDataFinal->setDate(c.ate);
        TKxScriptedMessageSink sink;
        EXPECT_FALSE(tela.Processa());
        EXPECT_EQ(sink.Texts(), QStringList{QString::fromUtf8(c.mensagem)});
    }
    tela.hide();
}

TEST_F(RoyaltiesScreensTest, LicensorsChosenTogetherAreSavedOneByOne)
{
    m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, RECEITADESPESA) VALUES (82, 'A', 'D')",
                  "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, RECEITADESPESA) VALUES (83, 'B', 'D')",
                  "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, RECEITADESPESA) VALUES (84, 'C', 'D')"});
    TfrmRoyaltiesInfoNNF tela;
    tela.CreateForm();
    tela.show();
    // A supplier that is a licensor already is never offered.
    std::unique_ptr<TKxDataSet> disponiveis(TKxDataSet::CreateQuery(TuRoyaltiesInfoDAO::SqlFornecedoresDisponiveis()));
    disponiveis->Open();
    EXPECT_FALSE(disponiveis->Locate(QStringLiteral("PK_CLIFOR"), 80));
    EXPECT_TRUE(disponiveis->Locate(QStringLiteral("PK_CLIFOR"), 82));

    tela.btnAdicionaClick({82, 83, 84});
    EXPECT_EQ(tela.Pendentes().size(), 3);
    EXPECT_FALSE(tela.btnAdiciona->isEnabled());
    for (int i = 0; i < 3; ++i)
        tela.btnGravaClick();
    EXPECT_TRUE(tela.Pendentes().isEmpty());
    EXPECT_EQ(fintestes::Coluna(m_db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ROYALTIESFORNECEDORES "
                                                                  "WHERE FK_CONDPAGTO = 7")),
              QStringLiteral("5"));

    // A licensor with products stays.
    ASSERT_TRUE(tela.Licenciadores()->Locate(QStringLiteral("FK_CLIFOR"), 80));
    {
        TKxScriptedMessageSink sink;
        tela.btnExcluiClick();
        EXPECT_EQ(sink.Texts(),
                  QStringList{QStringLiteral("Para excluir o licenciador, não deve haver produtos associados a ele.")});
    }
    tela.hide();
}

TEST_F(RoyaltiesScreensTest, AddingWithoutAPaymentConditionIsRefused)
{
    m_db.Execute({"DELETE FROM ROYALTIESFORNECEDORES", "DELETE FROM FATPARCCONDPAGTO", "DELETE FROM FATCONDPAGTO",
                  "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, RECEITADESPESA) VALUES (82, 'A', 'D')"});
    TfrmRoyaltiesInfoNNF tela;
    tela.CreateForm();
    tela.show();
    TKxScriptedMessageSink sink;
    tela.btnAdicionaClick({82});
    EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Não existe Condição de Pagamento cadastrada.")});
    EXPECT_TRUE(tela.Pendentes().isEmpty());
    tela.hide();
}

}  // namespace royalties_screens_test
