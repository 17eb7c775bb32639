// The billing summary on the character grid (read back from PDF) and its
// wizard: the dates of the ticked kind, the masked edits beside their
// pickers, and the synthetic page written to the temporary folder.
#include "../resumofaturamento_fixture.h"

#include "frmrelatorioresumofaturamento.h"
#include "relatorioresumofaturamentodao.h"
#include "relatorioresumofaturamentoprinthandle.h"

#include "kxedit.h"
#include "poppler.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QRadioButton>
#include <QRegularExpression>

namespace resumofaturamento_test {

using resumofaturamento_fixture::ResumoFaturamentoTest;

const QDate kJan1(2026, 1, 1);
const QDate kJan31(2026, 1, 31);

QStringList Paginas(TKxPrint& impressao, const QString& nome)
{
    const QString path = QDir(TKxTestDatabase::WorkDir())
                             .filePath(nome + QStringLiteral("-%1.pdf").arg(QCoreApplication::applicationPid()));
    QFile::remove(path);
    impressao.ExecutePdf(path);
    const QString texto = Poppler(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                   QStringLiteral("-")});
    QFile::remove(path);
    QStringList paginas = texto.split(QLatin1Char('\f'));
    if (!paginas.isEmpty() && paginas.constLast().trimmed().isEmpty())
        paginas.removeLast();
    for (QString& pagina : paginas) {
        QStringList linhas;
        for (const QString& linha : pagina.split(QLatin1Char('\n')))
            if (!linha.trimmed().isEmpty())
                linhas << linha.simplified();
        pagina = linhas.join(QLatin1Char('\n'));
    }
    return paginas;
}

class ResumoImpressaoTest : public ResumoFaturamentoTest {
protected:
    void SetUp() override
    {
        ResumoFaturamentoTest::SetUp();
        Produto("PA", "ARRUELA", 702);
        Produto("PB", "BUCHA", 701);
        Produto("PC", "CORREIA", 702);
        Nota(1, "1000.00");
        Item(10, 1, "PA", "2", "100.00");
        Item(11, 1, "PB", "3", "100.00");
        Item(12, 1, "PC", "1", "500.00");
        Parcela({.chave = 1, .nota = 1, .valor = "500.00", .vencimento = QDate(2026, 1, 20)});
        Parcela({.chave = 2, .nota = 1, .valor = "500.00", .vencimento = QDate(2026, 2, 20)});
    }

    static TRelatorioResumoFaturamentoPrintHandle* Configura(TRelatorioResumoFaturamentoPrintHandle& h, bool grupo)
    {
        h.DataInicial = kJan1;
        h.DataFinal = kJan31;
        h.SeparaPorGrupo = grupo;
        h.Filtro = TRelatorioResumoFaturamentoDAO::fiTodos;
        h.PorVencimento = true;
        return &h;
    }
};

TEST_F(ResumoImpressaoTest, GroupsOnePagePerGroupWithItsTotal)
{
    TRelatorioResumoFaturamentoPrintHandle impressao;
    const QStringList paginas = Paginas(*Configura(impressao, true), QStringLiteral("resumogrupos"));
    ASSERT_EQ(paginas.size(), 2);
    // Group 701 first: BUCHA (3 x 100 x 0,5); then group 702 on its own page.
    for (const QString& p : paginas) {
        EXPECT_TRUE(p.contains(QStringLiteral("EMPRESA: "))) << p.toStdString();
        EXPECT_TRUE(p.contains(QStringLiteral("RESUMO DO FATURAMENTO POR VENCIMENTO DE.:01/01/2026 A 31/01/2026")))
            << p.toStdString();
        EXPECT_GE(p.count(QLatin1Char('_')), 3 * 116) << p.toStdString();
    }
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("Folha.: 0001")));
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("BUCHA 150,00"))) << paginas[0].toStdString();
    EXPECT_TRUE(paginas[0].endsWith(QStringLiteral("Total..: 150,00"))) << paginas[0].toStdString();
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("Folha.: 0002")));
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("ARRUELA 100,00"))) << paginas[1].toStdString();
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("CORREIA 250,00"))) << paginas[1].toStdString();
    EXPECT_TRUE(paginas[1].endsWith(QStringLiteral("Total..: 350,00"))) << paginas[1].toStdString();
}

TEST_F(ResumoImpressaoTest, WithoutGroupsAllProductsByDescriptionAndOneTotal)
{
    TRelatorioResumoFaturamentoPrintHandle impressao;
    const QStringList paginas = Paginas(*Configura(impressao, false), QStringLiteral("resumosemgrupos"));
    ASSERT_EQ(paginas.size(), 1);
    const QString& p = paginas[0];
    // The column titles with the rule printed through their line.
    EXPECT_TRUE(p.contains(QRegularExpression(QStringLiteral("\nDESCRICAO\n_{116}\nVALOR\n")))) << p.toStdString();
    const int a = p.indexOf(QStringLiteral("ARRUELA 100,00"));
    const int b = p.indexOf(QStringLiteral("BUCHA 150,00"));
    const int c = p.indexOf(QStringLiteral("CORREIA 250,00"));
    EXPECT_TRUE(a >= 0 && a < b && b < c) << p.toStdString();
    EXPECT_EQ(p.count(QStringLiteral("Total..:")), 1);
    EXPECT_TRUE(p.endsWith(QStringLiteral("Total..: 500,00"))) << p.toStdString();
}

TEST_F(ResumoImpressaoTest, ALongListContinuesOnPageTwoWithTheHeader)
{
    for (int i = 0; i < 55; ++i) {
        const QByteArray chave = QStringLiteral("Q%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
        Produto(chave.constData(), QStringLiteral("ITEM %1").arg(i, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                701);
        Item(100 + i, 1, chave.constData(), "1", "2.00");
    }
    TRelatorioResumoFaturamentoPrintHandle impressao;
    const QStringList paginas = Paginas(*Configura(impressao, false), QStringLiteral("resumolongo"));
    ASSERT_EQ(paginas.size(), 2);
    // Rows from line 8 to line 56: 49 on the first page (three products, then ITEM 00 to 45).
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("ITEM 45 1,00"))) << paginas[0].toStdString();
    EXPECT_FALSE(paginas[0].contains(QStringLiteral("ITEM 46")));
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("Folha.: 0002")));
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("RESUMO DO FATURAMENTO POR VENCIMENTO DE.:")));
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("ITEM 46 1,00")));
    EXPECT_TRUE(paginas[1].endsWith(QStringLiteral("Total..: 555,00"))) << paginas[1].toStdString();
}

TEST_F(ResumoImpressaoTest, WizardUsesTheTickedDatesAndWritesTheSyntheticPage)
{
    const QString pasta = QDir(TKxTestDatabase::WorkDir())
                              .filePath(QStringLiteral("resfat-%1").arg(QCoreApplication::applicationPid()));
    QDir(pasta).removeRecursively();
    QDir().mkpath(pasta);
    Executa(QStringLiteral("UPDATE CONFIGGERAL SET DIRETORIOTEMPORARIOPADRAO = :P"), {{"P", pasta}});

    TfrmRelatorioResumoFaturamento tela;
    tela.CreateForm();
    EXPECT_TRUE(tela.PorVencimento());
    EXPECT_TRUE(tela.gbVencimento->isEnabled());
    EXPECT_FALSE(tela.gbEmissao->isEnabled());
    tela.chkEmissao->setChecked(true);
    tela.chkEmissaoClick();
    EXPECT_FALSE(tela.chkVencimento->isChecked());
    EXPECT_FALSE(tela.gbVencimento->isEnabled());
    EXPECT_TRUE(tela.gbEmissao->isEnabled());
    tela.chkVencimento->setChecked(true);
    tela.chkVencimentoClick();
    EXPECT_FALSE(tela.chkEmissao->isChecked());

    // The picker writes the masked edit; leaving the edit sets the picker,
    // and a text that is no date puts the picker's date back.
    tela.dtVencimentoInicial->Picker->setDate(kJan1);
    EXPECT_EQ(tela.dtVencimentoInicial->Edit->text(), QStringLiteral("01/01/2026"));
    tela.dtVencimentoFinal->Edit->setText(QStringLiteral("31/01/2026"));
    tela.dtVencimentoFinal->EdtExit();
    EXPECT_EQ(tela.DataFinal(), kJan31);
    tela.dtVencimentoFinal->Edit->setText(QStringLiteral("99/99/2026"));
    tela.dtVencimentoFinal->EdtExit();
    EXPECT_EQ(tela.DataFinal(), kJan31);
    EXPECT_EQ(tela.dtVencimentoFinal->Edit->text(), QStringLiteral("31/01/2026"));
    EXPECT_EQ(tela.DataInicial(), kJan1);

    tela.rbTodos->setChecked(true);
    tela.rbSintetico->setChecked(true);
    tela.tsRelatorioShow();
    EXPECT_EQ(tela.Arquivo(), QDir(pasta).filePath(QStringLiteral("ResFat.html")));
    QFile arquivo(tela.Arquivo());
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QString pagina = QString::fromUtf8(arquivo.readAll());
    EXPECT_TRUE(pagina.contains(QStringLiteral("BUCHA"))) << pagina.toStdString();
    EXPECT_TRUE(pagina.contains(QStringLiteral("150,00"))) << pagina.toStdString();
    EXPECT_TRUE(QDir(pasta).entryList(QDir::Files) == QStringList{QStringLiteral("ResFat.html")});
    QDir(pasta).removeRecursively();
}

}  // namespace resumofaturamento_test
