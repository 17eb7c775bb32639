// The supplier ABC curve: the ranking forecast or paid, its count, the
// printout read back from its PDF (positions, positive amounts, total), the
// wizard's grid and pie, and the menu leaf.
#include "curvaabcfornecedoresbufferhandle.h"
#include "curvaabcfornecedoresprinthandle.h"
#include "frmcurvaabcfornecedoresnnf.h"

#include "datamascarada.h"
#include "erpinfo.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxpiechart.h"
#include "kxsql.h"
#include "menutestes.h"
#include "poppler.h"
#include "purchasingscreens.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

const QDate kIni(2026, 4, 1);
const QDate kFim(2026, 4, 30);

// Company 1, April 2026. Forecast: BETA 300 (also 120 paid in May), ALFA 100
// (40 paid in April), GAMA 50 cancelled, DELTA 80 forecast for May but paid
// in April; a cancelled write-off of BETA; company 2's ALFA title of 999.
class CurvaABCFornecedoresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (200, 'ALFA', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (201, 'BETA', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (202, 'GAMA', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (203, 'DELTA', '1')",
        });
        Titulo(1, 1, 200, "100.00", "2026-04-10", 9);
        Titulo(2, 1, 201, "300.00", "2026-04-15", 9);
        Titulo(3, 1, 202, "50.00", "2026-04-20", 3);
        Titulo(4, 1, 203, "80.00", "2026-05-05", 10);
        Titulo(5, 2, 200, "999.00", "2026-04-10", 1);
        Baixa(1, 1, 9, "40.00", "2026-04-11");
        Baixa(2, 2, 9, "120.00", "2026-05-02");
        Baixa(3, 4, 10, "80.00", "2026-04-12");
        Baixa(4, 2, 3, "70.00", "2026-04-12");
        Baixa(5, 5, 10, "999.00", "2026-04-12");
        m_empresaAntiga = RunTimeSession()->GetERPInfo()->IdEmpresa;
        RunTimeSession()->GetERPInfo()->IdEmpresa = 1;
    }

    void TearDown() override { RunTimeSession()->GetERPInfo()->IdEmpresa = m_empresaAntiga; }

    void Titulo(int chave, int empresa, int fornecedor, const char* valor, const char* previsao, int situacao)
    {
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("INSERT INTO FINCPAG (PK_CPAG, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_SITUACAO, "
                                   "DTVENCIMENTO, DTPREVISAOPAG, VALORPARCELA) VALUES (:K, :E, :F, :K, :S, :D, :D, "
                                   "CAST(:V AS NUMERIC(18,4)))"),
                    {{"K", chave}, {"E", empresa}, {"F", fornecedor}, {"S", situacao},
                     {"D", QDate::fromString(QLatin1String(previsao), Qt::ISODate)}, {"V", QLatin1String(valor)}});
    }

    void Baixa(int chave, int titulo, int situacao, const char* valor, const char* data)
    {
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("INSERT INTO FINCPAGDOCBAIXA (PK_CPAGDOCBAIXA, FK_TIPODOC, FK_SITUACAO, DTPAGAMENTO, "
                                   "VALORDOCTOPAG) VALUES (:K, 40, :S, :D, CAST(:V AS NUMERIC(18,4)))"),
                    {{"K", chave}, {"S", situacao}, {"D", QDate::fromString(QLatin1String(data), Qt::ISODate)},
                     {"V", QLatin1String(valor)}});
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("INSERT INTO FINCPAGDOCBAIXALINK (FK_CPAG, FK_CPAGDOCBAIXA) VALUES (:T, :K)"),
                    {{"T", titulo}, {"K", chave}});
    }

    // "key name total" of every ranking row, in the ranking's order.
    static QStringList Linhas(const TCurvaABCFornecedoresBufferHandle& curva)
    {
        QStringList linhas;
        TKxDataSet* dados = curva.DadosCurva();
        for (dados->First(); !dados->Eof(); dados->Next())
            linhas << QStringLiteral("%1 %2 %3")
                          .arg(curva.CampoCurva(QStringLiteral("FK_CLIFOR"))->AsString(),
                               curva.CampoCurva(QStringLiteral("NOME"))->AsString().trimmed(),
                               QString::number(curva.CampoCurva(QStringLiteral("TOTALPAGO"))->AsFloat(), 'f', 2));
        return linhas;
    }

    // The printout's text, its blanks squeezed line by line.
    static QString Texto(TKxPrint& impressao, const QString& nome)
    {
        // Each test process writes its own file: shards share the work folder.
        const QString path = QDir(TKxTestDatabase::WorkDir())
                                 .filePath(QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') +
                                           nome + QStringLiteral(".pdf"));
        QFile::remove(path);
        impressao.ExecutePdf(path);
        const QString texto = Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                                     QStringLiteral("UTF-8"), path, QStringLiteral("-")});
        QStringList linhas;
        for (const QString& linha : texto.split(QLatin1Char('\n')))
            if (!linha.trimmed().isEmpty())
                linhas << linha.simplified();
        return linhas.join(QLatin1Char('\n'));
    }

    TKxTestDatabase m_db;
    int m_empresaAntiga = 0;
};

TEST_F(CurvaABCFornecedoresTest, RankingForecastOrPaidLargestFirst)
{
    struct Caso {
        const char* nome;
        bool pagos;
        int maximo;
        QStringList esperado;
    };
    const Caso casos[] = {
        // Cancelled titles and other companies never count; a forecast outside
        // the period does not, whatever was paid.
        {"forecast", false, 10, {"201 BETA -300.00", "200 ALFA -100.00"}},
        // Write-offs in the period only, cancelled ones left out.
        {"paid", true, 10, {"203 DELTA -80.00", "200 ALFA -40.00"}},
        {"forecast, top one", false, 1, {"201 BETA -300.00"}},
        {"paid, top one", true, 1, {"203 DELTA -80.00"}},
    };
    for (const Caso& caso : casos) {
        TCurvaABCFornecedoresBufferHandle curva;
        curva.CarregaCurva(1, caso.maximo, caso.pagos, kFim, kIni);
        EXPECT_EQ(Linhas(curva), caso.esperado) << caso.nome;
        EXPECT_EQ(curva.DataInicial(), kIni);
        EXPECT_EQ(curva.DataFinal(), kFim);
    }
    TCurvaABCFornecedoresBufferHandle vazia;
    vazia.CarregaCurva(1, 10, false, QDate(2025, 1, 31), QDate(2025, 1, 1));
    EXPECT_TRUE(Linhas(vazia).isEmpty());
}

TEST_F(CurvaABCFornecedoresTest, PrintoutShowsPositionsPositiveAmountsAndTotal)
{
    TCurvaABCFornecedoresBufferHandle curva;
    curva.CarregaCurva(1, 10, false, kFim, kIni);
    TCurvaABCFornecedoresPrintHandle impressao(&curva);
    const QString texto = Texto(impressao, QStringLiteral("curvafornecedor"));
    // The rule printed over the period line splits it; compare the heading without rules and blanks.
    const int titulos = texto.indexOf(QStringLiteral("Nº Código"));
    ASSERT_GT(titulos, 0) << texto.toStdString();
    QString cabecalho = texto.left(titulos);
    cabecalho.remove(QLatin1Char('_'));
    cabecalho.remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_EQ(cabecalho, QStringLiteral("CURVAABC-FORNECEDORPeríodo:01/04/2026até30/04/2026"));
    EXPECT_EQ(texto.mid(titulos), QStringLiteral("Nº Código Nome Total\n"
                                                 "1 201 BETA 300,00\n"
                                                 "2 200 ALFA 100,00\n") +
                                      QString(99, QLatin1Char('_')) + QStringLiteral("\n400,00"))
        << texto.toStdString();
    // The amounts are kept negative but printed positive.
    EXPECT_FALSE(texto.contains(QRegularExpression(QStringLiteral("-\\s*\\d")))) << texto.toStdString();

    TCurvaABCFornecedoresBufferHandle vazia;
    vazia.CarregaCurva(1, 10, true, QDate(2025, 1, 31), QDate(2025, 1, 1));
    TCurvaABCFornecedoresPrintHandle semLinhas(&vazia);
    const QString nada = Texto(semLinhas, QStringLiteral("curvafornecedorvazia"));
    EXPECT_TRUE(nada.endsWith(QStringLiteral("Nº Código Nome Total\n") + QString(99, QLatin1Char('_')) +
                              QStringLiteral("\n0,00")))
        << nada.toStdString();
}

TEST_F(CurvaABCFornecedoresTest, LongRankingStartsNewPagesWithTheHeading)
{
    for (int i = 0; i < 70; ++i) {
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (:K, :N, '1')"),
                    {{"K", 1000 + i}, {"N", QStringLiteral("FORN %1").arg(i)}});
        Titulo(100 + i, 1, 1000 + i, "1.00", "2026-04-02", 1);
    }
    TCurvaABCFornecedoresBufferHandle curva;
    curva.CarregaCurva(1, 100, false, kFim, kIni);
    ASSERT_EQ(curva.DadosCurva()->RecordCount(), 72);
    TCurvaABCFornecedoresPrintHandle impressao(&curva);
    const QString texto = Texto(impressao, QStringLiteral("curvafornecedorlonga"));
    // Lines 8 to 60 on the first page (53 rows), the rest on the second.
    EXPECT_EQ(texto.count(QStringLiteral("CURVA ABC - FORNECEDOR")), 2);
    EXPECT_TRUE(texto.contains(QStringLiteral("\n53 "))) << texto.toStdString();
    EXPECT_LT(texto.indexOf(QStringLiteral("\n53 ")), texto.lastIndexOf(QStringLiteral("CURVA ABC")));
    EXPECT_GT(texto.indexOf(QStringLiteral("\n54 ")), texto.lastIndexOf(QStringLiteral("CURVA ABC")));
    EXPECT_TRUE(texto.endsWith(QStringLiteral("\n470,00"))) << texto.toStdString();
}

TEST_F(CurvaABCFornecedoresTest, WizardFillsGridChartAndPrints)
{
    TFrmCurvaABCFornecedoresNNF tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.CreateForm();
    tela.show();
    EXPECT_EQ(tela.Empresa(), 1);
    EXPECT_FALSE(tela.chkSomentePagos->isChecked());
    tela.edtQuantidade->setText(QStringLiteral("abc"));
    emit tela.edtQuantidade->editingFinished();
    EXPECT_EQ(tela.edtQuantidade->text(), QStringLiteral("10"));
    tela.dtInicial->SetData(kIni);
    tela.dtFinal->SetData(kFim);

    TKxScriptedMessageSink caixas;
    tela.btnNext->click();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsConsulta) << caixas.Texts().join('|').toStdString();
    ASSERT_EQ(tela.Buffer()->DadosCurva()->RecordCount(), 2);
    QStringList grade;
    const QAbstractItemModel* modelo = tela.grdConsulta->model();

    for (int linha = 0; linha < 2; ++linha)
        grade << modelo->index(linha, 0).data().toString() + QLatin1Char(' ') +
                     modelo->index(linha, 3).data().toString();
    EXPECT_EQ(grade, (QStringList{"1 300,00", "2 100,00"}));

    tela.btnNext->click();
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsComportamento);
    ASSERT_EQ(tela.Chart->Pontos().size(), 2);
    EXPECT_EQ(tela.Chart->Pontos()[0].Rotulo.trimmed(), QStringLiteral("BETA"));
    EXPECT_DOUBLE_EQ(std::abs(tela.Chart->Pontos()[0].Valor), 300.0);

    int previews = 0;
    const auto anterior = TKxPrint::SetPreviewRunner([&previews](QPrintPreviewDialog*) {
        ++previews;
        return 0;
    });
    tela.btnImprimirClick();
    TKxPrint::SetPreviewRunner(anterior);
    EXPECT_EQ(previews, 1);

    // Paid only, and a count of nothing refused before the ranking opens.
    tela.btnBack->click();
    tela.btnBack->click();
    tela.chkSomentePagos->setChecked(true);
    tela.edtQuantidade->setText(QStringLiteral("0"));
    caixas.Clear();
    tela.btnNext->click();
    EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("Informe uma quantidade de fornecedores maior que zero.")});
    EXPECT_EQ(tela.Pages->currentWidget(), tela.tsBegin);
    tela.edtQuantidade->setText(QStringLiteral("1"));
    tela.btnNext->click();
    EXPECT_EQ(Linhas(*tela.Buffer()), QStringList{"203 DELTA -80.00"});
}

TEST(CurvaABCFornecedoresMenu, LeafOpensTheWizard)
{
    TKxTestDatabase db;
    TKxMenuTeste menu(db, RegisterPurchasingScreens);
    TKxScriptedMessageSink mensagens;
    QWidget* janela = nullptr;
    ASSERT_NO_FATAL_FAILURE(menu.AbreFolha("actCurvaABCFornecedor", QStringLiteral("actCompras"),
                                           QStringLiteral("Curva ABC Fornecedor"), mensagens, janela));
    EXPECT_STREQ(janela->metaObject()->className(), "TFrmCurvaABCFornecedoresNNF");
    EXPECT_EQ(mensagens.Texts(), QStringList());
    menu.FechaTelas();
}

} // namespace
