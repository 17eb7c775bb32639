// The billing-against-cancellation wizards offscreen: the filter checks in
// order, the operations passed on, the result page and the printed report
// read back from its PDF.
#include "faturamentobhandle.h"
#include "faturamentorelatorio.h"
#include "frmfaturamentoclienteanaliticonnf.h"
#include "frmfaturamentoclientennf.h"
#include "frmfaturamentodiannf.h"
#include "frmfaturamentoprodutonnf.h"

#include "erpinfo.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "poppler.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

namespace faturamento_telas_test {

// January 2026 of company 1, client 100, operation 1 (sale); operation 2 is
// outgoing but neither sale nor service. Note 000001 (05/01, total 150) sells
// P1 1 x 100 and P2 2 x 25; note 000003, issued in December and cancelled on
// 10/01 (total 40), sold P2 4 x 10.
class FaturamentoTelasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        m_empresaAntiga = RunTimeSession()->GetERPInfo()->IdEmpresa;
        RunTimeSession()->GetERPInfo()->IdEmpresa = 1;
        m_db.Execute({
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO, VENDA, SERVICO) VALUES (1, 'VENDA', 'S', '1', '0')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO, VENDA, SERVICO) VALUES (2, 'REMESSA', 'S', '0', '0')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P1', 'ALFA', 'ALFA')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P2', 'BETA', 'BETA')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (100, 'CLIENTE A', '1')",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, NUMERO, TOTALGERAL, "
            "TIPODOCUMENTO) VALUES (10, 1, 100, 1, '000001', 150, '4')",
            "INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (10, '2026-01-05')",
            "INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (10, 2)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE, VLRUNITARIO) "
            "VALUES (11, 10, 'P1', 1, 100)",
            "INSERT INTO ITEMNOTA (PK_ITEMPEDIDONOTA) VALUES (11)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE, VLRUNITARIO) "
            "VALUES (12, 10, 'P2', 2, 25)",
            "INSERT INTO ITEMNOTA (PK_ITEMPEDIDONOTA) VALUES (12)",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, NUMERO, TOTALGERAL, "
            "TIPODOCUMENTO) VALUES (30, 1, 100, 1, '000003', 40, '4')",
            "INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (30, '2025-12-20')",
            "INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS, DATACANCELAMENTO) VALUES (30, 4, '2026-01-10')",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE, VLRUNITARIO) "
            "VALUES (31, 30, 'P2', 4, 10)",
            "INSERT INTO ITEMNOTA (PK_ITEMPEDIDONOTA) VALUES (31)",
        });
    }
    void TearDown() override { RunTimeSession()->GetERPInfo()->IdEmpresa = m_empresaAntiga; }

    static void Periodo(TFrmFaturamentoNNF& tela, const QString& inicio, const QString& fim)
    {
        tela.dataI->setText(inicio);
        tela.dataF->setText(fim);
        QDate data;
        if (KxData(inicio, &data))
            tela.DTInicial->setDate(data);
        if (KxData(fim, &data))
            tela.DTFinal->setDate(data);
    }
    static bool KxData(const QString& texto, QDate* data)
    {
        *data = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
        return data->isValid();
    }

    // The PDF's text with every run of blanks squeezed.
    static QString TextoPdf(TFaturamentoRelatorio* relatorio, const QString& nome)
    {
        const QString path = QDir(TKxTestDatabase::WorkDir()).filePath(nome + QStringLiteral(".pdf"));
        QFile::remove(path);
        relatorio->GeraPDF(path);
        return Poppler(QStringLiteral("pdftotext"),
                       {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                        QStringLiteral("-")})
            .simplified();
    }

    TKxTestDatabase m_db;
    int m_empresaAntiga = 0;
};

TEST_F(FaturamentoTelasTest, ProdutoVerificaOsFiltrosNaOrdem)
{
    struct TCaso {
        const char* inicio;
        const char* fim;
        const char* primeiro;
        const char* ultimo;
        const char* aviso;  // nullptr: accepted
    };
    const TCaso casos[] = {
        {"  /  /    ", "  /  /    ", "", "", "Data Inicial não pode estar em branco"},
        {"01/01/2026", "  /  /    ", "", "", "Data Final não pode estar em branco"},
        {"31/02/2026", "31/01/2026", "P1", "P2", "Data Inicicial Inválida"},
        {"01/02/2026", "31/01/2026", "", "", "Data Final não pode ser menor que Data Inicial"},
        {"01/01/2026", "31/01/2026", "", "P2", "Produto Inicial não pode estar em branco"},
        {"01/01/2026", "31/01/2026", "P1", " ", "Produto Final não pode estar em branco"},
        // A text range: 9 to 10 runs backwards, 10 to 9 does not.
        {"01/01/2026", "31/01/2026", "9", "10", "Produto Final não pode ser menor que Produto Inicial"},
        {"01/01/2026", "31/01/2026", "10", "9", nullptr},
        {"01/01/2026", "01/01/2026", "P1", "P1", nullptr},
    };
    TFrmFaturamentoProdutoNNF tela;
    tela.CreateForm();
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.aviso ? caso.aviso : "aceito");
        TKxScriptedMessageSink mensagens;
        Periodo(tela, QString::fromUtf8(caso.inicio), QString::fromUtf8(caso.fim));
        tela.SetProdutos(QString::fromUtf8(caso.primeiro), QString::fromUtf8(caso.ultimo));
        EXPECT_EQ(tela.Verifica(), caso.aviso == nullptr);
        if (caso.aviso) {
            ASSERT_EQ(mensagens.Count(), 1);
            EXPECT_EQ(mensagens.Last().Text, QString::fromUtf8(caso.aviso));
        } else {
            EXPECT_EQ(mensagens.Count(), 0);
        }
    }
}

TEST_F(FaturamentoTelasTest, ClienteVerificaOsFiltrosNaOrdem)
{
    struct TCaso {
        const char* inicio;
        const char* fim;
        int cliente;
        bool todos;
        const char* aviso;
    };
    const TCaso casos[] = {
        {"  /  /    ", "31/01/2026", 100, false, "Insira a Data inicial."},
        {"01/01/2026", "  /  /    ", 100, false, "Insira a Data final."},
        {"31/02/2026", "31/01/2026", 100, false, "Data inicial inválida."},
        {"01/02/2026", "31/01/2026", 100, false, "Data final não pode ser menor que a data inicial."},
        {"01/01/2026", "31/01/2026", 0, false, "Selecione o código do cliente inicial."},
        {"01/01/2026", "31/01/2026", 0, true, nullptr},
        {"01/01/2026", "31/01/2026", 100, false, nullptr},
    };
    TfrmFaturamentoClienteNNF tela;
    tela.CreateForm();
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.aviso ? caso.aviso : "aceito");
        TKxScriptedMessageSink mensagens;
        Periodo(tela, QString::fromUtf8(caso.inicio), QString::fromUtf8(caso.fim));
        tela.SetCliente(caso.cliente);
        tela.ChkTodosClientes->setChecked(caso.todos);
        EXPECT_EQ(tela.Verifica(), caso.aviso == nullptr);
        EXPECT_EQ(mensagens.Texts(), caso.aviso ? QStringList{QString::fromUtf8(caso.aviso)} : QStringList());
    }
}

// The day wizard restricted nothing by the operations ticked on its screen;
// a choice shown is now a choice made.
TEST_F(FaturamentoTelasTest, DiaRespeitaAsOperacoesMarcadas)
{
    TFrmFaturamentoDiaNNF tela;
    tela.CreateForm();
    Periodo(tela, QStringLiteral("01/01/2026"), QStringLiteral("31/01/2026"));
    tela.Canceladas->setChecked(true);
    tela.tsBeginShow();
    EXPECT_EQ(tela.Operacoes(), QString());
    tela.tbsDadosShow();
    EXPECT_EQ(tela.Handle()->Dados()->RecordCount(), 2);
    EXPECT_FALSE(tela.btnImprimir->isHidden());

    TKxDataSet* operacoes = tela.Handle()->ListaOperacoes();
    ASSERT_TRUE(operacoes->Locate(QStringLiteral("PK_OPERNOTA"), 2));
    tela.dbgFatOperNota->SetRowSelected(true);
    EXPECT_EQ(tela.Operacoes(), QStringLiteral("2"));
    tela.tbsDadosShow();
    EXPECT_TRUE(tela.Handle()->Dados()->IsEmpty());
    EXPECT_TRUE(tela.btnImprimir->isHidden());

    tela.cbOperacoes->setChecked(true);
    EXPECT_EQ(tela.Operacoes().split(QLatin1Char(',')).size(), operacoes->RecordCount());
    EXPECT_FALSE(tela.dbgFatOperNota->isEnabled());
}

TEST_F(FaturamentoTelasTest, ProdutoImpressoTemTotaisECancelamento)
{
    TFrmFaturamentoProdutoNNF tela;
    tela.CreateForm();
    Periodo(tela, QStringLiteral("01/01/2026"), QStringLiteral("31/01/2026"));
    tela.SetProdutos(QStringLiteral("P1"), QStringLiteral("P2"));
    tela.Canceladas->setChecked(true);
    tela.tsBeginShow();
    tela.tbsDadosShow();
    ASSERT_EQ(tela.Handle()->Dados()->RecordCount(), 3);
    ASSERT_TRUE(tela.PreparaImpressao());
    const QString texto = TextoPdf(tela.Relatorio(), QStringLiteral("faturamento_produto"));
    for (const char* esperado :
         {"Faturamento X Cancelamento Por Produto", "Período: 01/01/2026 a 31/01/2026", "Página: 1 de 1",
          "Produto: P1 ALFA", "Produto: P2 BETA", "FATURADO", "CANCELADO", "10/01/2026",
          // P2: 50 billed, 40 cancelled.
          "Total Faturado: 50,00", "Total Cancelado: 40,00", "Total Diferença: 10,00",
          "Total Geral Faturado: 150,00", "Total Geral Cancelado: 40,00", "Total Geral Diferença: 110,00",
          "Total Geral Quantidade: 7,00"}) {
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    }
}

// The client report prints a note's columns on its first row only.
TEST_F(FaturamentoTelasTest, ClienteImpressoMostraANotaUmaVez)
{
    TfrmFaturamentoClienteNNF tela;
    tela.CreateForm();
    Periodo(tela, QStringLiteral("01/01/2026"), QStringLiteral("31/01/2026"));
    tela.ChkTodosClientes->setChecked(true);
    tela.Pedido->setChecked(true);
    tela.tsBeginShow();
    tela.tbsDadosShow();
    ASSERT_FALSE(tela.Handle()->Dados()->IsEmpty());
    ASSERT_TRUE(tela.PreparaImpressao());
    const QString texto = TextoPdf(tela.Relatorio(), QStringLiteral("faturamento_cliente"));
    EXPECT_EQ(texto.count(QStringLiteral("000001")), 1) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Cliente: 100 CLIENTE A")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Total Geral Faturado: 150,00")));
}

// The detailed report nets each product within the client: billed less
// cancelled, value and quantity.
TEST_F(FaturamentoTelasTest, ClienteAnaliticoImpressoSomaCadaProduto)
{
    TfrmFaturamentoClienteAnaliticoNNF tela;
    tela.CreateForm();
    Periodo(tela, QStringLiteral("01/01/2026"), QStringLiteral("31/01/2026"));
    tela.SetCliente(100);
    tela.Canceladas->setChecked(true);
    tela.tsBeginShow();
    tela.tbsDadosShow();
    ASSERT_EQ(tela.Handle()->Dados()->RecordCount(), 3);
    ASSERT_TRUE(tela.PreparaImpressao());
    const QString texto = TextoPdf(tela.Relatorio(), QStringLiteral("faturamento_analitico"));
    for (const char* esperado : {"Faturamento X Cancelamento Por Cliente (Analítico)", "Cliente: 100 CLIENTE A",
                                 "Total do Produto: 100,00", "Total do Produto: 10,00", "CANCELADO",
                                 "Total Geral Faturado: 150,00", "Total Geral Cancelado: 40,00"}) {
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    }
}

} // namespace faturamento_telas_test
