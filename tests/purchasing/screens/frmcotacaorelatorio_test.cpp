// The quotation sheets: the range read as whole numbers, the three variants
// of rows (every bid, winners only, blank), other companies never, and the
// printed sheets read back from their PDF.
#include "frmcotacaorelatorionnf.h"

#include "erpinfo.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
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

#include <memory>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

TEST(FaixaCotacoes, RangeIsReadAsWholeNumbers)
{
    struct Caso {
        const char* inicial;
        const char* final_;
        const char* mensagem;  // empty: the range holds
        bool focoFinal;
        qint64 de, ate;
    };
    const Caso casos[] = {
        {"", "5", "É preciso informar a Cotação Inicial", false, 0, 0},
        {"  ", "", "É preciso informar a Cotação Inicial", false, 0, 0},
        {"5", "", "É preciso informar a Cotação Final", true, 0, 0},
        {"10", "9", "Cotação Inicial não pode ser maior que Cotação Final", true, 0, 0},
        {"9", "10", "", false, 9, 10},
        {" 7 ", "7", "", false, 7, 7},
        {"1 OR 1=1", "10", "Cotação Inicial inválida: informe o número da cotação.", false, 0, 0},
        {"1", "9'; --", "Cotação Final inválida: informe o número da cotação.", true, 0, 0},
        {"1,5", "9", "Cotação Inicial inválida: informe o número da cotação.", false, 0, 0},
    };
    for (const Caso& caso : casos) {
        const TFaixaCotacoes faixa = TFaixaCotacoes::Le(QString::fromUtf8(caso.inicial), QString::fromUtf8(caso.final_));
        SCOPED_TRACE(std::string(caso.inicial) + " / " + caso.final_);
        EXPECT_EQ(faixa.Mensagem, QString::fromUtf8(caso.mensagem));
        if (faixa.Falhou()) {
            EXPECT_EQ(faixa.FocoFinal, caso.focoFinal);
        } else {
            EXPECT_EQ(faixa.Inicial, caso.de);
            EXPECT_EQ(faixa.Final, caso.ate);
        }
    }
}

// Company 1: quotation 9 (P1 x 10: ALFA 2,50 wins, BETA 3,00) and quotation
// 10 (P2 x 4: ALFA 1,00, no winner); company 2: quotation 11 (P1, BETA wins).
class FrmCotacaoRelatorioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P1', 'PARAFUSO', 'PARAFUSO')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P2', 'PORCA', 'PORCA')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (100, 'ALFA', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (200, 'BETA', '1')",
            "INSERT INTO COTACAO (PK_COTACAO, FK_EMPRESA, FK_COTACAOSTATUS, CRIACAO) VALUES (9, 1, 1, '2026-03-02')",
            "INSERT INTO COTACAO (PK_COTACAO, FK_EMPRESA, FK_COTACAOSTATUS, CRIACAO) VALUES (10, 1, 1, '2026-03-03')",
            "INSERT INTO COTACAO (PK_COTACAO, FK_EMPRESA, FK_COTACAOSTATUS, CRIACAO) VALUES (11, 2, 1, '2026-03-04')",
            "INSERT INTO COTACAOITEM (PK_COTACAOITEM, FK_COTACAO, FK_PRODUTO, QUANTIDADE) VALUES (91, 9, 'P1', 10)",
            "INSERT INTO COTACAOITEM (PK_COTACAOITEM, FK_COTACAO, FK_PRODUTO, QUANTIDADE) VALUES (101, 10, 'P2', 4)",
            "INSERT INTO COTACAOITEM (PK_COTACAOITEM, FK_COTACAO, FK_PRODUTO, QUANTIDADE) VALUES (111, 11, 'P1', 7)",
            "INSERT INTO COTACAOTOMADA (PK_COTACAOTOMADA, FK_COTACAOITEM, FK_CLIFOR, QUANTIDADE, VALORUNITARIO, "
            "VENCEDOR) VALUES (911, 91, 100, 10, 2.5, '1')",
            "INSERT INTO COTACAOTOMADA (PK_COTACAOTOMADA, FK_COTACAOITEM, FK_CLIFOR, QUANTIDADE, VALORUNITARIO, "
            "VENCEDOR) VALUES (912, 91, 200, 10, 3, '0')",
            "INSERT INTO COTACAOTOMADA (PK_COTACAOTOMADA, FK_COTACAOITEM, FK_CLIFOR, QUANTIDADE, VALORUNITARIO, "
            "VENCEDOR) VALUES (1011, 101, 100, 4, 1, '0')",
            "INSERT INTO COTACAOTOMADA (PK_COTACAOTOMADA, FK_COTACAOITEM, FK_CLIFOR, QUANTIDADE, VALORUNITARIO, "
            "VENCEDOR) VALUES (1111, 111, 200, 7, 8, '1')",
        });
        m_empresaAntiga = RunTimeSession()->GetERPInfo()->IdEmpresa;
        RunTimeSession()->GetERPInfo()->IdEmpresa = 1;
        m_visualizaAntigo = TFrmCotacaoRelatorioNNF::Visualiza;
        TFrmCotacaoRelatorioNNF::Visualiza = [this](const TRelatorioDocumento& documento, const QString&) {
            // Each test process writes its own file: shards share the work folder.
            const QString path = QDir(TKxTestDatabase::WorkDir())
                                     .filePath(QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') +
                                               QStringLiteral("cotacoes.pdf"));
            QFile::remove(path);
            documento.GeraPDF(path);
            m_texto = Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                            QStringLiteral("UTF-8"), path, QStringLiteral("-")})
                          .simplified();
        };
    }

    void TearDown() override
    {
        TFrmCotacaoRelatorioNNF::Visualiza = m_visualizaAntigo;
        RunTimeSession()->GetERPInfo()->IdEmpresa = m_empresaAntiga;
    }

    std::unique_ptr<TFrmCotacaoRelatorioNNF> Abre()
    {
        auto tela = std::make_unique<TFrmCotacaoRelatorioNNF>();
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->CreateForm();
        tela->show();
        return tela;
    }

    // "quotation supplier unit-price" of every row.
    static QStringList Linhas(TKxDataSet* dados)
    {
        QStringList linhas;
        for (dados->First(); !dados->Eof(); dados->Next())
            linhas << QStringLiteral("%1 %2 %3")
                          .arg(dados->FieldByName(QStringLiteral("COTACAO_ID"))->AsString(),
                               dados->FieldByName(QStringLiteral("FORNECEDOR_NOME"))->AsString().trimmed(),
                               dados->FieldByName(QStringLiteral("VALOR_UNITARIO"))->AsString().trimmed());
        return linhas;
    }

    TKxTestDatabase m_db;
    int m_empresaAntiga = 0;
    std::function<void(const TRelatorioDocumento&, const QString&)> m_visualizaAntigo;
    QString m_texto;
};

TEST_F(FrmCotacaoRelatorioTest, NineToTenPrintsEveryBidOfTheCompany)
{
    auto tela = Abre();
    tela->edCotacaoInicial->setText(QStringLiteral("10"));
    tela->edCotacaoFinal->setText(QStringLiteral("9"));
    TKxScriptedMessageSink caixas;
    tela->btnNext->click();
    EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("Cotação Inicial não pode ser maior que Cotação Final")});
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tsFiltros);

    tela->edCotacaoInicial->setText(QStringLiteral("9"));
    tela->edCotacaoFinal->setText(QStringLiteral("11"));
    caixas.Clear();
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tsImpressao) << caixas.Texts().join('|').toStdString();
    EXPECT_EQ(Linhas(tela->Dados()), (QStringList{"9 ALFA 2.5000", "9 BETA 3.0000", "10 ALFA 1.0000"}));
    // The sheet values: 10 x 2,50 for ALFA in quotation 9.
    tela->Dados()->First();
    EXPECT_EQ(tela->Dados()->FieldByName(QStringLiteral("VALOR_FINAL_SUBTOTAL"))->AsFloat(), 25.0);

    EXPECT_EQ(tela->dbgCotacoes->model()->rowCount(), 3);
    ASSERT_TRUE(tela->ImprimirClick());
    for (const char* esperado : {"COTAÇÃO DE COMPRA", "Cotação: 9", "Cotação: 10", "Fornecedor: ALFA",
                                 "Fornecedor: BETA", "1 P1 PARAFUSO 10,000 2,50 25,00 *", "Subtotal: 25,00",
                                 "Subtotal: 30,00", "1 P2 PORCA 4,000 1,00 4,00"})
        EXPECT_TRUE(m_texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << m_texto.toStdString();
    EXPECT_FALSE(m_texto.contains(QStringLiteral("Cotação: 11")));
}

TEST_F(FrmCotacaoRelatorioTest, WinnersOnlyAndBlankSheets)
{
    auto tela = Abre();
    tela->edCotacaoInicial->setText(QStringLiteral("9"));
    tela->edCotacaoFinal->setText(QStringLiteral("11"));
    tela->chkSemDados->setChecked(true);
    tela->chkSomenteVencedores->setChecked(true);
    EXPECT_FALSE(tela->chkSemDados->isEnabled());
    TKxScriptedMessageSink caixas;
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tsImpressao) << caixas.Texts().join('|').toStdString();
    // Quotation 10 has no winner and prints nothing; "Sem Dados" does not apply.
    EXPECT_EQ(Linhas(tela->Dados()), QStringList{"9 ALFA 2.5000"});
    ASSERT_TRUE(tela->ImprimirClick());
    EXPECT_TRUE(m_texto.contains(QStringLiteral("25,00"))) << m_texto.toStdString();
    EXPECT_FALSE(m_texto.contains(QStringLiteral("Cotação: 10")));

    tela->btnBack->click();
    tela->chkSomenteVencedores->setChecked(false);
    EXPECT_TRUE(tela->chkSemDados->isEnabled());
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tsImpressao);
    EXPECT_EQ(Linhas(tela->Dados()), (QStringList{"9 ALFA ", "9 BETA ", "10 ALFA "}));
    ASSERT_TRUE(tela->ImprimirClick());
    EXPECT_TRUE(m_texto.contains(QStringLiteral("Fornecedor: BETA"))) << m_texto.toStdString();
    EXPECT_TRUE(m_texto.contains(QStringLiteral("1 P1 PARAFUSO 10,000"))) << m_texto.toStdString();
    for (const char* valor : {"2,50", "25,00", "3,00", "30,00", "1,00", "4,00"})
        EXPECT_FALSE(m_texto.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(valor)))))
            << valor << "\n" << m_texto.toStdString();
    EXPECT_TRUE(m_texto.contains(QStringLiteral("Subtotal: Observação: IPI: ICMS: Desconto: Encargos: Total com IPI:")))
        << m_texto.toStdString();
}

TEST(FrmCotacaoRelatorioMenu, LeafOpensTheWizard)
{
    TKxTestDatabase db;
    TKxMenuTeste menu(db, RegisterPurchasingScreens);
    TKxScriptedMessageSink mensagens;
    QWidget* janela = nullptr;
    ASSERT_NO_FATAL_FAILURE(menu.AbreFolha("actCotacaoRelatorioNNF", QStringLiteral("actCompras"),
                                           QStringLiteral("Emissão de Cotações"), mensagens, janela));
    EXPECT_STREQ(janela->metaObject()->className(), "TFrmCotacaoRelatorioNNF");
    EXPECT_EQ(mensagens.Texts(), QStringList());
    menu.FechaTelas();
}

} // namespace
