// The credit analysis of a client, offscreen: the figures of a client with
// titles, cheques, orders and notes, of a client without any, and of a
// client whose limit is negative; the wizard refuses to go on without a
// client.
#include "../../documents/documentos_fixture.h"

#include "analisecreditobufferhandle.h"
#include "frmanalisecreditonnf.h"

#include "checkacess.h"
#include "kxmessagesink.h"

#include <QTabWidget>
#include <QTableWidget>

namespace analisecredito_test {
namespace {

class AnaliseCreditoTest : public DocumentosTest {
protected:
    void SetUp() override
    {
        DocumentosTest::SetUp();
        m_db.Execute({
            "UPDATE FATOPERNOTA SET VENDA = '1' WHERE PK_OPERNOTA = 1",
            "UPDATE ALLCLIFOR SET LIMITECREDITO = 10000, FK_CONDPAGTO = 1, DATACADASTRO = '2020-05-04' "
            "WHERE PK_CLIFOR = 100",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, LIMITECREDITO) VALUES (101, 'NOVO', '1', 0)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, LIMITECREDITO) VALUES (102, 'ERRADO', '1', -5)",
            // Titles: one to fall due, one overdue in collection, two paid late (3 and 6 days).
            "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_SITUACAO, DTVENCIMENTO, VALORPARCELA) "
            "VALUES (1, 1, 100, 'T1', 1, '2030-01-10', 1000)",
            "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_SITUACAO, DTVENCIMENTO, VALORPARCELA) "
            "VALUES (2, 1, 100, 'T2', 4, '2020-01-10', 500)",
            "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_SITUACAO, DTVENCIMENTO, VALORPARCELA, "
            "VALORRECEBIDO, VALORBRUTORECEBIDO) VALUES (3, 1, 100, 'T3', 3, '2026-01-10', 2000, 2000, 2000)",
            "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_SITUACAO, DTVENCIMENTO, VALORPARCELA, "
            "VALORRECEBIDO, VALORBRUTORECEBIDO) VALUES (4, 1, 100, 'T4', 3, '2026-02-10', 1000, 1000, 1000)",
            "INSERT INTO FINCRECDOCBAIXA (PK_CRECDOCBAIXA, FK_SITUACAO, DTRECEBIMENTO, VALORDOCTOREC) "
            "VALUES (30, 10, '2026-01-13', 2000)",
            "INSERT INTO FINCRECDOCBAIXA (PK_CRECDOCBAIXA, FK_SITUACAO, DTRECEBIMENTO, VALORDOCTOREC) "
            "VALUES (40, 10, '2026-02-16', 1000)",
            "INSERT INTO FINCRECDOCBAIXALINK (PK_CRECDOCBAIXALINK, FK_CREC, FK_CRECDOCBAIXA) VALUES (1, 3, 30)",
            "INSERT INTO FINCRECDOCBAIXALINK (PK_CRECDOCBAIXALINK, FK_CREC, FK_CRECDOCBAIXA) VALUES (2, 4, 40)",
            // One cheque held for both settlements counts once; a returned one not at all.
            "INSERT INTO FINCHEQUETERCEIRO (PK_CHEQUETERCEIRO, VALOR, FK_CHEQUETERCEIROSTATUS) VALUES (1, 700, 2)",
            "INSERT INTO FINCHEQUETERCEIRO (PK_CHEQUETERCEIRO, VALOR, FK_CHEQUETERCEIROSTATUS) VALUES (2, 100, 4)",
            "INSERT INTO FINCRECCHEQUETERCEIROLINK (PK_CRECCHEQUETERCEIROLINK, FK_CRECDOCBAIXA, FK_CHEQUETERCEIRO) "
            "VALUES (1, 30, 1)",
            "INSERT INTO FINCRECCHEQUETERCEIROLINK (PK_CRECCHEQUETERCEIROLINK, FK_CRECDOCBAIXA, FK_CHEQUETERCEIRO) "
            "VALUES (2, 40, 1)",
            "INSERT INTO FINCRECCHEQUETERCEIROLINK (PK_CRECCHEQUETERCEIROLINK, FK_CRECDOCBAIXA, FK_CHEQUETERCEIRO) "
            "VALUES (3, 30, 2)",
            // A released order counts in the portfolio; an open one does not.
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, NUMERO, TIPODOCUMENTO, "
            "TOTALGERAL, TOTALGERALFINANCEIRO) VALUES (500, 1, 100, 1, '000500', '2', 164, 164)",
            "INSERT INTO PEDIDO (PK_PEDIDONOTA) VALUES (500)",
            "INSERT INTO PEDIDOSAIDA (PK_PEDIDONOTA, FK_PEDIDOSAIDASTATUS) VALUES (500, 3)",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, NUMERO, TIPODOCUMENTO, "
            "TOTALGERAL, TOTALGERALFINANCEIRO) VALUES (501, 1, 100, 1, '000501', '2', 999, 999)",
            "INSERT INTO PEDIDO (PK_PEDIDONOTA) VALUES (501)",
            "INSERT INTO PEDIDOSAIDA (PK_PEDIDONOTA, FK_PEDIDOSAIDASTATUS) VALUES (501, 1)",
        });
        m_db.Execute({"INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'ANA', 'ANA', '0')"});
        FreeCheckAcess();
        CheckAcess()->Carrega(10, true, false);
        m_exibeModal = TfrmAnaliseCreditoNNF::ExibeModal;
        // Notes: the largest first, the last one later, a larger cancelled one left out.
        Nota(600, "300", "2026-03-01", 2);
        Nota(601, "200", "2026-03-05", 2);
        Nota(602, "9999", "2026-03-06", 4);
    }

    void TearDown() override
    {
        TfrmAnaliseCreditoNNF::ExibeModal = m_exibeModal;
        FreeCheckAcess();
    }

    void Nota(int chave, const char* total, const char* emissao, int status)
    {
        m_db.Execute({
            QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_OPERNOTA, NUMERO, "
                           "TIPODOCUMENTO, TOTALGERAL) VALUES (%1, 1, 100, 1, '%1', '4', %2)")
                .arg(chave)
                .arg(QLatin1String(total)),
            QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (%1, '%2')")
                .arg(chave)
                .arg(QLatin1String(emissao)),
            QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (%1, %2)")
                .arg(chave)
                .arg(status),
        });
    }

    std::function<void(TfrmAnaliseCreditoNNF&)> m_exibeModal;

    // The grid as the user reads it, row by row: "label=value".
    static QStringList Grade(const TfrmAnaliseCreditoNNF& tela)
    {
        QStringList linhas;
        for (int linha = 0; linha < tela.grdDados->rowCount(); ++linha)
            linhas << tela.grdDados->item(linha, 0)->text() + QLatin1Char('=') + tela.grdDados->item(linha, 1)->text();
        return linhas;
    }
};

TEST_F(AnaliseCreditoTest, FiguresOfAClientWithTitlesOrdersAndNotes)
{
    struct Caso {
        const char* Nome;
        qint64 Cliente;
        bool VerificaLimite;
        QStringList Grade;
        QStringList Caixas;
    };
    const Caso casos[] = {
        {"titles, cheques, orders and notes", 100, false,
         {"Cliente Desde=04/05/2020", "Condição Pagamento=A VISTA", "Limite de Crédito=10.000,00",
          "Crédito Utilizado=2.364,00", "Crédito Disponível=7.800,00", "Data Última Compra=05/03/2026",
          "Valor Última Compra=200,00", "Data Maior Compra=01/03/2026", "Valor Maior Compra=300,00",
          "Total em Carteira=164,00", "Média de Atraso=4,50 dia(s) ", "Total Duplicata em Aberto=1.500,00",
          "Cheque Terceiro=700,00", "Total Duplicata a Vencer=1.000,00"},
         {}},
        {"nothing at all", 101, false,
         {"Cliente Desde=", "Condição Pagamento=", "Limite de Crédito=0,00", "Crédito Utilizado=0,00",
          "Crédito Disponível=0,00", "Data Última Compra=", "Valor Última Compra=0,00", "Data Maior Compra=",
          "Valor Maior Compra=0,00", "Total em Carteira=0,00", "Média de Atraso= dia(s) ",
          "Total Duplicata em Aberto=0,00", "Cheque Terceiro=0,00", "Total Duplicata a Vencer=0,00"},
         {}},
        {"negative limit, checked", 102, true, {}, {"Valor de limite de crédito inconsistente!"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({QStringLiteral("UPDATE FATPREFERENCIA SET UTILIZARLIMITECREDITO = '%1'")
                          .arg(caso.VerificaLimite ? 1 : 0)});
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        QStringList grade;
        TfrmAnaliseCreditoNNF::ExibeModal = [&](TfrmAnaliseCreditoNNF& tela) {
            tela.Navega(2);
            EXPECT_EQ(tela.Pages->currentWidget(), tela.tsDados);
            grade = Grade(tela);
        };
        TKxScriptedMessageSink caixas;
        TfrmAnaliseCreditoNNF::Executa(caso.Cliente);
        EXPECT_EQ(caixas.Texts(), caso.Caixas);
        if (!caso.Grade.isEmpty())
            EXPECT_EQ(grade, caso.Grade);
        else
            EXPECT_EQ(grade.size(), 14) << "the page is filled all the same";
    }
}

TEST_F(AnaliseCreditoTest, OpenedFromAnotherScreenOnlyWithTheRight)
{
    FreeCheckAcess();
    CheckAcess()->Carrega(10, false, false);
    bool exibida = false;
    TfrmAnaliseCreditoNNF::ExibeModal = [&](TfrmAnaliseCreditoNNF&) { exibida = true; };
    TKxScriptedMessageSink caixas;
    TfrmAnaliseCreditoNNF::Executa(100);
    EXPECT_FALSE(exibida);
    ASSERT_EQ(caixas.Count(), 1);
    EXPECT_TRUE(caixas.Last().Text.contains(QStringLiteral("acesso a este Formulário")));
}

TEST_F(AnaliseCreditoTest, NoClientKeepsTheWizardOnTheFirstPage)
{
    TfrmAnaliseCreditoNNF tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.CreateForm();
    TKxScriptedMessageSink caixas;
    tela.Navega(2);
    EXPECT_EQ(tela.Pages->currentWidget(), tela.tsBegin);
    EXPECT_EQ(caixas.Texts(), QStringList{"Informe o cliente."});
    EXPECT_EQ(tela.grdDados->rowCount(), 0);
}

} // namespace
} // namespace analisecredito_test
