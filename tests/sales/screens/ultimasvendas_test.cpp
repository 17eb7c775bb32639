// The last sales and purchases wizards: how they are opened, the refusal
// without product or client, the period switched off, the purchases' limit,
// and the grid exported as HTML and CSV files.
#include "frmultimascomprasprodutonnf.h"
#include "frmultimasvendasprodutonnf.h"

#include "formlauncher.h"
#include "fraperiodo.h"
#include "produtohandle.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxmessagesink.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QAbstractItemModel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace ultimasvendas_test {

const QDate kDia(2026, 3, 10);

class UltimasVendasTelaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunTimeSession()->SetCompany(1);
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (200, 'CLIENTE; C', '1', '1')",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, OPERCOMPRAVENDA) VALUES ('5102', '1') MATCHING (PK_CFOP)",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, OPERCOMPRAVENDA) VALUES ('1102', '1') MATCHING (PK_CFOP)",
            "UPDATE OR INSERT INTO FATOPERNOTA (PK_OPERNOTA, DEVOLUCAO, VENDA) VALUES (91, '0', '1') "
            "MATCHING (PK_OPERNOTA)",
            "UPDATE OR INSERT INTO PEDIDOSAIDASTATUS (PK_PEDIDOSAIDASTATUS, DESCRICAO) VALUES (1, 'Aberto') "
            "MATCHING (PK_PEDIDOSAIDASTATUS)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODATIVO) VALUES ('P-1', 'PARAFUSO', '1')",
        });
        Pedido(1, "V-NOVO", kDia);
        Pedido(2, "V-VELHO", QDate(2020, 1, 1));
        m_pasta = QDir(TKxTestDatabase::WorkDir())
                      .filePath(QStringLiteral("ultvendas-%1").arg(QCoreApplication::applicationPid()));
        QDir(m_pasta).removeRecursively();
        QDir().mkpath(m_pasta);
    }

    void TearDown() override { QDir(m_pasta).removeRecursively(); }

    void Pedido(int chave, const char* numero, const QDate& data)
    {
        m_db.Execute({
            QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR, FK_EMPRESA, FK_OPERNOTA, "
                           "DATAGERACAO, TIPODOCUMENTO) VALUES (%1, '%2', 200, 1, 91, '%3', '2')")
                .arg(chave)
                .arg(QLatin1String(numero), data.toString(Qt::ISODate)),
            QStringLiteral("INSERT INTO PEDIDO (PK_PEDIDONOTA) VALUES (%1)").arg(chave),
            QStringLiteral("INSERT INTO PEDIDOSAIDA (PK_PEDIDONOTA, FK_PEDIDOSAIDASTATUS) VALUES (%1, 1)").arg(chave),
            QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_CFOP, "
                           "QUANTIDADE, FK_UNIDADEFISICA, VLRUNITARIO, DESCRICAO) "
                           "VALUES (%1, %1, 'P-1', '5102', 2.5, 'UN', 1234.5, 'PARAFUSO \"3/8\"; <AÇO>')")
                .arg(chave),
        });
    }

    TKxTestDatabase m_db;
    QString m_pasta;
};

TEST_F(UltimasVendasTelaTest, OpensForAProductOrAClientAndRefusesOtherKinds)
{
    struct TCaso {
        const char* valor;
        const char* tipo;
        bool abre;
        QString produto;
        int cliente;
    };
    const TCaso casos[] = {
        {"P-1", "p", true, QStringLiteral("P-1"), 0},
        {"P-1", "P", true, QStringLiteral("P-1"), 0},
        {"200", "c", true, QString(), 200},
        {"P-1", "x", false, QString(), 0},
        {"P-1", "", false, QString(), 0},
    };
    for (const TCaso& caso : casos) {
        bool abriu = false;
        QString produto;
        int cliente = -1;
        QString titulo;
        const TKxModalRunner anterior = KxSetModalRunner([&](QDialog* tela) {
            auto* vendas = qobject_cast<TFrmUltmasVendasProdutoNNF*>(tela);
            abriu = vendas != nullptr;
            if (vendas) {
                vendas->show();
                produto = vendas->Produto();
                cliente = vendas->Cliente();
                titulo = vendas->windowTitle();
                vendas->hide();
            }
            return 0;
        });
        TKxScriptedMessageSink caixas;
        TFrmUltmasVendasProdutoNNF::Executa(QString::fromLatin1(caso.valor), QString::fromLatin1(caso.tipo));
        KxSetModalRunner(anterior);
        EXPECT_EQ(abriu, caso.abre) << caso.tipo;
        if (!caso.abre) {
            ASSERT_EQ(caixas.Asked().size(), 1);
            EXPECT_EQ(caixas.Last().Text,
                      QString::fromUtf8("Parâmetro [") + QString::fromLatin1(caso.tipo) + QString::fromUtf8("] inválido!"));
            continue;
        }
        EXPECT_EQ(produto, caso.produto) << caso.tipo;
        EXPECT_EQ(cliente, caso.cliente) << caso.tipo;
        EXPECT_EQ(titulo, caso.cliente ? QString::fromUtf8("Últimas Vendas por Cliente")
                                       : QString::fromUtf8("Últmas Vendas do Produto"));
    }
}

TEST_F(UltimasVendasTelaTest, NeedsAProductOrAClientAndAPeriodInOrderToMoveOn)
{
    struct TCaso {
        const char* produto;
        int dias;        // start minus end
        bool periodo;
        const char* mensagem;  // empty: moves on
    };
    const TCaso casos[] = {
        {"", 0, true, "Defina o Produto ou o Cliente"},
        {"P-1", 1, true, "A Data Inicial está Maior que a Data Final!"},
        {"P-1", 1, false, ""},
        {"P-1", 0, true, ""},
    };
    for (const TCaso& caso : casos) {
        TFrmUltmasVendasProdutoNNF tela;
        tela.SetProduto(QString::fromLatin1(caso.produto));
        tela.CreateForm();
        tela.chkbPeriodo->setChecked(caso.periodo);
        tela.fraPeriodo->SetDataFinal(kDia);
        tela.fraPeriodo->SetDataInicial(kDia.addDays(caso.dias));
        TKxScriptedMessageSink caixas;
        tela.Navega(2);
        if (*caso.mensagem) {
            ASSERT_EQ(caixas.Asked().size(), 1) << caso.mensagem;
            EXPECT_EQ(caixas.Last().Text, QString::fromUtf8(caso.mensagem));
            EXPECT_EQ(tela.Pages->currentWidget(), tela.tsBegin);
        } else {
            EXPECT_TRUE(caixas.Asked().isEmpty()) << caixas.Asked().value(0).Text.toStdString();
            EXPECT_EQ(tela.Pages->currentWidget(), tela.TbsUltimasVendas);
        }
    }
}

TEST_F(UltimasVendasTelaTest, PeriodOffListsEveryDateAndExportsEscapeTheTexts)
{
    TFrmUltmasVendasProdutoNNF tela;
    tela.SetProduto(QStringLiteral("P-1"));
    tela.CreateForm();
    tela.rgDocumentos->button(2)->setChecked(true);  // "Pedidos"
    tela.fraPeriodo->SetDataInicial(kDia.addDays(-5));
    tela.fraPeriodo->SetDataFinal(kDia);
    tela.TbsUltimasVendasShow();
    EXPECT_EQ(tela.Handle()->DataSet()->RecordCount(), 1);
    tela.chkbPeriodo->setChecked(false);
    tela.TbsUltimasVendasShow();
    ASSERT_EQ(tela.Handle()->DataSet()->RecordCount(), 2);

    const QString html = QDir(m_pasta).filePath(QStringLiteral("vendas.html"));
    const QString csv = QDir(m_pasta).filePath(QStringLiteral("vendas.csv"));
    QStringList pedidos;
    const auto anterior = TFrmUltmasVendasProdutoNNF::PedeArquivo;
    TFrmUltmasVendasProdutoNNF::PedeArquivo = [&](const QString& nome, const QString&) {
        pedidos << nome;
        return nome.endsWith(QLatin1String(".html")) ? html : csv;
    };
    tela.btnExportClick(0);
    tela.btnExportClick(1);
    TFrmUltmasVendasProdutoNNF::PedeArquivo = anterior;
    EXPECT_EQ(pedidos, (QStringList{"UltimasVendas.html", "UltimasVendas.csv"}));
    EXPECT_EQ(QDir(m_pasta).entryList(QDir::Files), (QStringList{"vendas.csv", "vendas.html"}));

    QFile paginaHtml(html);
    ASSERT_TRUE(paginaHtml.open(QIODevice::ReadOnly));
    const QString pagina = QString::fromUtf8(paginaHtml.readAll());
    EXPECT_TRUE(pagina.contains(QStringLiteral("<title>Kova ERP - Ultimas vendas do Produto</title>")));
    EXPECT_TRUE(pagina.contains(QString::fromUtf8("PARAFUSO &quot;3/8&quot;; &lt;AÇO&gt;"))) << pagina.toStdString();
    EXPECT_FALSE(pagina.contains(QString::fromUtf8("<AÇO>")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("200 - CLIENTE; C")));
    EXPECT_TRUE(pagina.indexOf(QStringLiteral("V-NOVO")) < pagina.indexOf(QStringLiteral("V-VELHO")));

    QFile texto(csv);
    ASSERT_TRUE(texto.open(QIODevice::ReadOnly));
    const QByteArray bytes = texto.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList linhas = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(linhas.size(), 4);  // header, two rows, the empty text after the last CR LF
    EXPECT_EQ(linhas[0], QString::fromUtf8("Tp.;Doc. Origem;Numero;Status;Qtd;Valor Unitário;Emissão;Cliente;Produto"));
    EXPECT_TRUE(linhas[1].startsWith(QStringLiteral("PED;")));
    EXPECT_TRUE(linhas[1].contains(QStringLiteral(";V-NOVO;Aberto;2,5000;1.234,50;"))) << linhas[1].toStdString();
    EXPECT_TRUE(linhas[1].endsWith(QString::fromUtf8(";\"200 - CLIENTE; C\";\"PARAFUSO \"\"3/8\"\"; <AÇO>\"")))
        << linhas[1].toStdString();
    EXPECT_TRUE(linhas[2].contains(QStringLiteral("V-VELHO")));
    EXPECT_TRUE(linhas[3].isEmpty());
}

TEST_F(UltimasVendasTelaTest, PurchasesNeverListMoreThanFifty)
{
    QStringList sql{
        QStringLiteral("INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO, VLRIPI, VLRSUBST) VALUES (1, 0.5, 0.25)")};
    for (int i = 1; i <= 55; ++i) {
        const int k = 100 + i;
        sql << QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR, FK_EMPRESA, FK_OPERNOTA, "
                              "DATAGERACAO, TIPODOCUMENTO) VALUES (%1, '%1', 200, 1, 91, '2026-03-01', '3')")
                   .arg(k)
            << QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (%1, '2026-03-01')").arg(k)
            << QStringLiteral("INSERT INTO NOTAENTRADA (PK_PEDIDONOTA, DATAENTRADA, FK_NOTAENTRADASTATUS) "
                              "VALUES (%1, '%2', 2)")
                   .arg(k)
                   .arg(i == 55 ? QStringLiteral("2026-03-05") : QStringLiteral("2026-03-02"))
            << QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_CFOP, "
                              "QUANTIDADE, FK_UNIDADEFISICA, VLRUNITARIO, FK_PEDIDONOTAIMPOSTO) "
                              "VALUES (%1, %1, 'P-1', '1102', 1, 'UN', 3, %2)")
                   .arg(k)
                   .arg(i == 55 ? QStringLiteral("1") : QStringLiteral("NULL"));
    }
    m_db.Execute(sql);
    TFrmUltmasComprasProdutoNNF tela;
    tela.SetProduto(QStringLiteral("P-1"));
    tela.CreateForm();
    tela.chkbPeriodo->setChecked(false);
    tela.TbsUltimasComprasShow();
    EXPECT_EQ(tela.Handle()->DataSet()->RecordCount(), 50);
    ASSERT_EQ(tela.KxDbGrid1()->Columns().size(), 11);
    // The latest entry first, its unit value with IPI and substitution.
    QAbstractItemModel* grade = tela.KxDbGrid1()->model();
    EXPECT_EQ(grade->data(grade->index(0, 0)).toString().trimmed(), QStringLiteral("155"));
    EXPECT_EQ(grade->data(grade->index(0, 10)).toString(), QStringLiteral("3,75"));
    EXPECT_EQ(grade->data(grade->index(1, 10)).toString(), QStringLiteral("3,00"));
}

}  // namespace ultimasvendas_test
