// The financial data corrections: the saved bank balances and the adjustment
// that brings the rebuilt balances back to them, the apportionment of cheque
// movements, receivable titles' apportionment and ISS values, and the
// average costs of incoming notes posted again.
#include "../documents/documentos_fixture.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "patchcorrigerateiofincrec.h"
#include "patchcorrigesaldomovctacorr.h"
#include "patchcorrigevalortitulocrec.h"
#include "patchmanager.h"
#include "patchrecalcprecomedio.h"
#include "patchrecalcrateioapropriacao.h"
#include "patchrequisicoes.h"
#include "patchsalvasaldomovctacorr.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// The fixture builds on DocumentosTest and adds helpers to run one correction, to read its failure
// message, and to insert bank movements.
class CorrecoesFinanceirasTest : public DocumentosTest {
protected:
    void SetUp() override
    {
        DocumentosTest::SetUp();
        ASSERT_TRUE(m_pasta.isValid());
        // The saved-balances file goes to this test's own temporary folder, so every test starts
        // with no file.
        TPatchSalvaSaldoMovCtaCorr::Pasta = m_pasta.path();
    }
    // Pasta and PedeTexto are static, so they are cleared here; otherwise the next test would
    // inherit this test's folder and input hook.
    void TearDown() override
    {
        TPatchSalvaSaldoMovCtaCorr::Pasta.clear();
        TPatchRequisicoes::PedeTexto = nullptr;
        DocumentosTest::TearDown();
    }

    TKxConnection* Conexao() { return m_db.Connection(); }

    // Each row comes back as its fields joined by '/', with every field trimmed and a null shown
    // as "-".
    QStringList Coluna(const QString& sql)
    {
        QStringList valores;
        for (const kxsql::TRow& linha : kxsql::Select(Conexao(), sql)) {
            QStringList campos;
            for (const QVariant& campo : linha)
                campos << (campo.isNull() ? QStringLiteral("-") : kxsql::Text(campo).trimmed());
            valores << campos.join(QLatin1Char('/'));
        }
        return valores;
    }

    // A single correction is run through a TPatchManager, the same way the corrections are run
    // elsewhere.
    void Executa(TCustomPatch& patch)
    {
        TPatchManager manager;
        manager.Adiciona(&patch);
        manager.Executa();
    }

    // Returns the EKxError message, or an empty string when the correction finishes. Exceptions of
    // any other type are not caught.
    QString ErroDe(TCustomPatch& patch)
    {
        try {
            Executa(patch);
        } catch (const EKxError& e) {
            return e.Message();
        }
        return QString();
    }

    // Keys above what the table's generator gives the corrections' own movements.
    void Movimento(int pk, int conta, const char* data, const char* valor, const char* tipo, int situacao = 1)
    {
        // The key is 900 plus the given number, so Movimento(1, …) is row 901, which the later
        // tests refer to by key. TIPOMOVTO is "C" or "D", and the situation defaults to 1.
        kxsql::Exec(Conexao(),
                    QStringLiteral("INSERT INTO FINMOVCTACORR (PK_MOVCTACORR, FK_EMPRESAS, FK_CONTACORRENTE, DTMOVTO, "
                                   "VALORMOVTO, TIPOMOVTO, FK_SITUACAO) VALUES (:PK, 1, :CONTA, :DATA, :VALOR, :TIPO, :SIT)"),
                    {{"PK", 900 + pk},
                     {"CONTA", conta},
                     {"DATA", QDate::fromString(QString::fromLatin1(data), Qt::ISODate)},
                     {"VALOR", QString::fromLatin1(valor)},
                     {"TIPO", QString::fromLatin1(tipo)},
                     {"SIT", situacao}});
    }

    // "account:value" of each account's latest balance.
    QStringList UltimosSaldos()
    {
        // For each account this takes the newest unreconciled balance, with CONCILIADO '0',
        // rounded to two decimals.
        return Coluna(QStringLiteral(
            "SELECT S.FK_CONTACORRENTE, (SELECT FIRST 1 CAST(U.VALORSALDO AS NUMERIC(18,2)) FROM FINCONTACORRENTESALDO U "
            "WHERE U.FK_CONTACORRENTE = S.FK_CONTACORRENTE AND U.CONCILIADO = '0' ORDER BY U.DTSALDO DESC) "
            "FROM FINCONTACORRENTESALDO S GROUP BY S.FK_CONTACORRENTE ORDER BY 1"));
    }

    // QTemporaryDir removes the folder and the saved file when the fixture is destroyed.
    QTemporaryDir m_pasta;
};

TEST_F(CorrecoesFinanceirasTest, BalanceCorrectionBringsEachAccountBackToItsSavedBalance)
{
    // Account 1 rebuilds to what was saved; account 2's saved balance is 30
    // above its movements; account 3 has a saved balance and no movement left.
    Movimento(1, 1, "2026-03-02", "100", "C");
    Movimento(2, 1, "2026-03-03", "30", "D");
    Movimento(3, 2, "2026-03-09", "50", "C");
    m_db.Execute({"UPDATE FINCONTACORRENTESALDO SET VALORSALDO = VALORSALDO + 30 WHERE FK_CONTACORRENTE = 2",
                  "INSERT INTO FINCONTACORRENTESALDO (FK_CONTACORRENTE, CONCILIADO, DTSALDO, VALORSALDO) "
                  "VALUES (3, '0', '2026-01-05', 40)"});
    ASSERT_EQ(UltimosSaldos(), (QStringList{"1/70.00", "2/80.00", "3/40.00"}));
    TPatchSalvaSaldoMovCtaCorr salva;
    Executa(salva);
    // The save writes its file at the path ArquivoSaldos gives, inside the fixture's folder.
    ASSERT_TRUE(QFile::exists(TPatchSalvaSaldoMovCtaCorr::ArquivoSaldos()));

    // The appropriation asked until a known one is confirmed, then the cost centre.
    QStringList respostas{"", "abc", "999", "7", "10"};
    QStringList pedidos;
    // Records the title of each input request and hands out the next answer.
    TPatchRequisicoes::PedeTexto = [&](const QString& titulo, const QString&) {
        pedidos << titulo;
        return respostas.takeFirst();
    };
    // The scripted message sink answers the boxes in the order they appear and keeps their texts:
    // confirm start, No to cancelling, two OKs, two Yes confirmations, and the final OK.
    TKxScriptedMessageSink caixas{IDYES, IDNO, IDOK, IDOK, IDYES, IDYES, IDOK};
    TPatchCorrigeSaldoMovCtaCorr corrige;
    Executa(corrige);
    EXPECT_EQ(caixas.Texts(),
              (QStringList{"Todos os lançamentos em Contas Correntes serão \"conciliados\",\r\napós o processo de "
                           "correção de saldos.\r\nConfirma início de processo ?",
                           "Apropriação não informada ! Deseja cancelar o processo ?", "Apropriação Inválida !",
                           "Apropriação não encontrada !", "Apropriação [VENDAS]\r\nConfirma ?",
                           "Centro Custo [LOJA]\r\nConfirma ?", "Ajuste de Saldos Realizado !"}));
    EXPECT_EQ(pedidos.size(), 5);
    // After the correction the balances rebuilt from the movements are again 70, 80 and 40.
    EXPECT_EQ(UltimosSaldos(), (QStringList{"1/70.00", "2/80.00", "3/40.00"}));
    // One adjustment per differing account, the day before its first
    // movement moved back to a weekday, with the chosen apportionment.
    EXPECT_EQ(Coluna(QStringLiteral("SELECT M.FK_CONTACORRENTE, M.TIPOMOVTO, CAST(M.VALORMOVTO AS NUMERIC(18,2)), "
                                    "M.DTMOVTO, M.NUMDOCTO, M.DESCRICAO, R.FK_APROPFINAN, R.FK_CENTROCUSTO, "
                                    "CAST(R.VALORRATEIO AS NUMERIC(18,2)) FROM FINMOVCTACORR M "
                                    "JOIN FINMOVCTACORRAPROPRATEIO R ON R.FK_MOVCTACORR = M.PK_MOVCTACORR "
                                    "WHERE M.FK_ORIGEMDOC = 2000 ORDER BY 1")),
              (QStringList{"2/C/30.00/2026-03-06/AJUSTE2/AJUSTE DE SALDO KOVA/7/10/30.00",
                           "3/C/40.00/1899-12-29/AJUSTE3/AJUSTE DE SALDO KOVA/7/10/40.00"}));

    // Run again on the same file: every account already matches.
    respostas = QStringList{"7", "10"};
    // The boxes are the start confirmation, the two confirmations of the inputs, and the closing
    // OK.
    TKxScriptedMessageSink denovo{IDYES, IDYES, IDYES, IDOK};
    Executa(corrige);
    EXPECT_EQ(denovo.Last().Text,
              QStringLiteral("Processo finalizado ! Não foi necessário realizar ajustes de saldos."));
    // No new adjustment is posted; there are still only the two rows from the first run.
    EXPECT_EQ(Conta(QStringLiteral("FINMOVCTACORR WHERE FK_ORIGEMDOC = 2000")), 2);
}

TEST_F(CorrecoesFinanceirasTest, BalanceCorrectionsStopWhenTheUserCancels)
{
    // A cancelled correction fails with an error that starts with the general prefix and ends with
    // the cancellation text.
    const QString prefixo = QStringLiteral("-Ocorreu um erro na execução da correção do sistema.");
    const QString cancelada = QStringLiteral("Operação cancelada pelo usuário.");
    Movimento(1, 1, "2026-03-02", "100", "C");
    TPatchCorrigeSaldoMovCtaCorr corrige;
    {
        // No at the first question stops the correction before anything is asked or posted.
        TKxScriptedMessageSink caixas{IDNO};
        const QString erro = ErroDe(corrige);
        EXPECT_TRUE(erro.startsWith(prefixo) && erro.endsWith(cancelada)) << erro.toStdString();
    }
    {
        // No input box: the appropriation is not given and the user cancels.
        TKxScriptedMessageSink caixas{IDYES, IDYES};
        EXPECT_TRUE(ErroDe(corrige).endsWith(cancelada));
        EXPECT_EQ(caixas.Last().Text, QStringLiteral("Apropriação não informada ! Deseja cancelar o processo ?"));
    }
    {
        // Without the day's file nothing is compared and nothing is posted.
        TPatchRequisicoes::PedeTexto = [n = 0](const QString&, const QString&) mutable {
            return QString::fromLatin1(n++ == 0 ? "7" : "10");
        };
        // The fourth box, index 3, reports that the balances file was never generated, since
        // nothing has been saved yet in this test's folder.
        TKxScriptedMessageSink caixas{IDYES, IDYES, IDYES, IDOK, IDOK};
        Executa(corrige);
        EXPECT_TRUE(caixas.Asked()[3].Text.startsWith(QStringLiteral("Arquivo de saldos não gerado !")));
        // Only the movement 901 inserted above is in the table; no adjustment was posted.
        EXPECT_EQ(Conta(QStringLiteral("FINMOVCTACORR")), 1);
    }
    // Saving over the day's file asks first; No keeps the file.
    TPatchSalvaSaldoMovCtaCorr salva;
    // This is the first save, so no file exists yet and nothing is asked.
    Executa(salva);
    QFile arquivo(TPatchSalvaSaldoMovCtaCorr::ArquivoSaldos());
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray antes = arquivo.readAll();
    arquivo.close();
    EXPECT_TRUE(antes.contains("PK1"));
    // With the balances deleted, a new save would write different content, so an unchanged file
    // shows that nothing was written.
    kxsql::Exec(Conexao(), QStringLiteral("DELETE FROM FINCONTACORRENTESALDO"));
    // No is the answer to the question about overwriting the existing file.
    TKxScriptedMessageSink caixas{IDNO};
    EXPECT_TRUE(ErroDe(salva).endsWith(cancelada));
    EXPECT_TRUE(caixas.Last().Text.startsWith(QStringLiteral("Arquivo de saldos SaldosCC")));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    // The file is still identical, byte for byte, to what the first save wrote.
    EXPECT_EQ(arquivo.readAll(), antes);
}

TEST_F(CorrecoesFinanceirasTest, ChequeMovementApportionmentTakesThePayablesRowsAndTheRemainderOnTheLast)
{
    // Payable title 1 is split 60 to centre 10 and 39.99 to centre 11, which adds up to 99.99. It
    // is settled through settlement document 1, which is paid by cheque 5 for 100.
    m_db.Execute({"INSERT INTO FINCPAG (PK_CPAG) VALUES (1)",
                  "INSERT INTO FINCPAGAPROPRATEIO (PK_CPAGAPROPRATEIO, FK_CPAG, FK_APROPFINAN, FK_CENTROCUSTO, "
                  "VALORRATEIO) VALUES (1, 1, 7, 10, 60)",
                  "INSERT INTO FINCPAGAPROPRATEIO (PK_CPAGAPROPRATEIO, FK_CPAG, FK_APROPFINAN, FK_CENTROCUSTO, "
                  "VALORRATEIO) VALUES (2, 1, 7, 11, 39.99)",
                  "INSERT INTO FINCPAGDOCBAIXA (PK_CPAGDOCBAIXA) VALUES (1)",
                  "INSERT INTO FINCPAGDOCBAIXALINK (PK_CPAGDOCBAIXALINK, FK_CPAG, FK_CPAGDOCBAIXA) VALUES (1, 1, 1)",
                  "INSERT INTO FINCHEQUE (PK_CHEQUE, VALORCHEQUE) VALUES (5, 100)",
                  "INSERT INTO FINCPAGCHEQUELINK (PK_CPAGCHEQUELINK, FK_CPAGCHEQUE, FK_CPAGDOCBAIXA) VALUES (1, 5, 1)"});
    Movimento(1, 1, "2026-03-02", "100", "D");
    Movimento(2, 1, "2005-10-31", "100", "D");
    Movimento(3, 1, "2026-03-02", "100", "D");
    // 1 and 2 paid by cheque 5 (2 before the period); 3 is of another origin with the same key.
    m_db.Execute({"UPDATE FINMOVCTACORR SET FK_ORIGEMDOC = 110, FK_ORIGEMDOCID = 5 WHERE PK_MOVCTACORR IN (901, 902)",
                  "UPDATE FINMOVCTACORR SET FK_ORIGEMDOC = 50, FK_ORIGEMDOCID = 5 WHERE PK_MOVCTACORR = 903",
                  "INSERT INTO FINMOVCTACORRAPROPRATEIO (FK_MOVCTACORR, FK_APROPFINAN, VALORRATEIO) VALUES (901, 7, 1)",
                  "INSERT INTO FINMOVCTACORRAPROPRATEIO (FK_MOVCTACORR, FK_APROPFINAN, VALORRATEIO) VALUES (902, 7, 2)",
                  "INSERT INTO FINMOVCTACORRAPROPRATEIO (FK_MOVCTACORR, FK_APROPFINAN, VALORRATEIO) VALUES (903, 7, 3)"});
    TPatchRecalcRateioApropriacao patch;
    Executa(patch);
    // Movement 901 takes the title's rows, 60 to centre 10, and the remainder, 100 - 60 = 40, goes
    // on the last row in place of 39.99. Movement 902, dated 2005, keeps its 2.00, and movement
    // 903, of the other origin, keeps its 3.00.
    EXPECT_EQ(Coluna(QStringLiteral("SELECT FK_MOVCTACORR, FK_APROPFINAN, FK_CENTROCUSTO, "
                                    "CAST(VALORRATEIO AS NUMERIC(18,2)) FROM FINMOVCTACORRAPROPRATEIO "
                                    "ORDER BY FK_MOVCTACORR, PK_MOVCTACORRAPROPRATEIO")),
              (QStringList{"901/7/10/60.00", "901/7/11/40.00", "902/7/-/2.00", "903/7/-/3.00"}));
}

TEST_F(CorrecoesFinanceirasTest, ReceivableApportionmentFollowsTheCostCentresOfTheNotesItems)
{
    m_db.Execute({
        "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, DESCRICAO) VALUES (8, 'SERVICOS')",
        "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_APROPFINAN) VALUES ('M2', 'SERVICO', 8)",
        // Note 50 of order 1: item 10 (60,00 of 3 units: 2 to centre 10, 1 to
        // centre 11) and item 11 (40,00, all to centre 10 under another formula).
        "INSERT INTO FATPEDIDO (PK_PEDIDO, TIPOPEDIDO) VALUES (1, 'S')",
        "INSERT INTO FATPEDIDOITEM (PK_PEDIDOITEM, FK_PEDIDO, FK_MACRO, TOTALITEMLIQUIDO, QTDERESERVA) "
        "VALUES (10, 1, 'M1', 60, 3)",
        "INSERT INTO FATPEDIDOITEM (PK_PEDIDOITEM, FK_PEDIDO, FK_MACRO, TOTALITEMLIQUIDO, QTDERESERVA) "
        "VALUES (11, 1, 'M2', 40, 1)",
        "INSERT INTO FATPEDIDOCENTROCUSTO (PK_PEDIDOCENTROCUSTO, FK_PEDIDOITEM, FK_CENTROCUSTO, QUANTIDADE) "
        "VALUES (1, 10, 10, 2)",
        "INSERT INTO FATPEDIDOCENTROCUSTO (PK_PEDIDOCENTROCUSTO, FK_PEDIDOITEM, FK_CENTROCUSTO, QUANTIDADE) "
        "VALUES (2, 10, 11, 1)",
        "INSERT INTO FATPEDIDOCENTROCUSTO (PK_PEDIDOCENTROCUSTO, FK_PEDIDOITEM, FK_CENTROCUSTO, QUANTIDADE) "
        "VALUES (3, 11, 10, 1)",
        "INSERT INTO FATNOTAFISCAL (PK_NOTAFISCAL, FK_PEDIDO, NUMERO, EMISSAO) VALUES (50, 1, '1', '2026-03-02')",
        // Note 60 of order 2 has no cost-centre rows; note 70 is before August 2004.
        "INSERT INTO FATPEDIDO (PK_PEDIDO, TIPOPEDIDO) VALUES (2, 'S')",
        "INSERT INTO FATPEDIDOITEM (PK_PEDIDOITEM, FK_PEDIDO, FK_MACRO, TOTALITEMLIQUIDO, QTDERESERVA) "
        "VALUES (20, 2, 'M1', 10, 1)",
        "INSERT INTO FATNOTAFISCAL (PK_NOTAFISCAL, FK_PEDIDO, NUMERO, EMISSAO) VALUES (60, 2, '2', '2026-03-02')",
        "INSERT INTO FATNOTAFISCAL (PK_NOTAFISCAL, FK_PEDIDO, NUMERO, EMISSAO) VALUES (70, 1, '3', '2004-07-31')",
    });
    // Titles 1 and 2 belong to note 50 and are worth 33.33 and 66.67. Title 3 belongs to note 60
    // and title 4 to note 70.
    const char* titulos[][3] = {{"1", "50", "33.33"}, {"2", "50", "66.67"}, {"3", "60", "10"}, {"4", "70", "10"}};
    for (const auto& t : titulos)
        kxsql::Exec(Conexao(),
                    QStringLiteral("INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, FK_SITUACAO, FK_ORIGEMDOC, "
                                   "FK_ORIGEMDOCID, VALORPARCELA) VALUES (:T, 1, 100, 1, 20, :N, :V)"),
                    {{"T", QString::fromLatin1(t[0])}, {"N", QString::fromLatin1(t[1])}, {"V", QString::fromLatin1(t[2])}});
    // Titles 3 and 4 already have one apportionment row each. In the result, title 3 is left with
    // no rows, since its note has no cost centres, and title 4 keeps its row.
    m_db.Execute({"INSERT INTO FINCRECAPROPRATEIO (PK_CRECAPROPRATEIO, FK_CREC, FK_APROPFINAN, VALORRATEIO) "
                  "VALUES (GEN_ID(FINCRECAPROPRATEIO, 1), 3, 7, 10)",
                  "INSERT INTO FINCRECAPROPRATEIO (PK_CRECAPROPRATEIO, FK_CREC, FK_APROPFINAN, VALORRATEIO) "
                  "VALUES (GEN_ID(FINCRECAPROPRATEIO, 1), 4, 7, 10)"});
    TPatchCorrigeRateioFinCRec patch;
    Executa(patch);
    // 40 + 20 + 40 of 100 per pair; each title's rows add up to it.
    EXPECT_EQ(Coluna(QStringLiteral("SELECT FK_CREC, FK_APROPFINAN, FK_CENTROCUSTO, "
                                    "CAST(VALORRATEIO AS NUMERIC(18,2)) FROM FINCRECAPROPRATEIO "
                                    "ORDER BY FK_CREC, PK_CRECAPROPRATEIO")),
              (QStringList{"1/7/10/13.33", "1/7/11/6.67", "1/8/10/13.33", "2/7/10/26.67", "2/7/11/13.33",
                           "2/8/10/26.67", "4/7/-/10.00"}));
}

TEST_F(CorrecoesFinanceirasTest, IssTitleValueTakenFromItsOrderAndSpreadOverItsApportionment)
{
    m_db.Execute({
        "INSERT INTO FATPEDIDO (PK_PEDIDO, TIPOPEDIDO, TOTALPEDIDO) VALUES (1, 'S', 100)",
        "INSERT INTO FATNOTAFISCAL (PK_NOTAFISCAL, FK_PEDIDO) VALUES (50, 1)",
        "DELETE FROM FATPEDIDONOTA",
        "INSERT INTO FATPEDIDONOTA (FK_NOTAFISCAL, FK_PEDIDO) VALUES (50, 1)",
    });
    // Title 1 lost its ISS; title 2 has no ISS; title 3 is settled.
    const char* titulos[][4] = {{"1", "1", "95", "50"}, {"2", "1", "95", "50"}, {"3", "10", "95", "50"}};
    for (const auto& t : titulos) {
        kxsql::Exec(Conexao(),
                    QStringLiteral("INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, FK_TIPODOC, FK_SITUACAO, "
                                   "FK_ORIGEMDOC, FK_ORIGEMDOCID, VALORPARCELA, DTEMISSAO, DTVENCIMENTO, NUMDOCTO, "
                                   "FK_INDICE) VALUES (:T, 1, 100, 105, :S, 20, :N, :V, '2026-03-02', '2026-04-02', "
                                   "'T' || :T, 'R$')"),
                    {{"T", QString::fromLatin1(t[0])},
                     {"S", QString::fromLatin1(t[1])},
                     {"V", QString::fromLatin1(t[2])},
                     {"N", QString::fromLatin1(t[3])}});
        for (int i = 0; i < 3; ++i)
            kxsql::Exec(Conexao(),
                        QStringLiteral("INSERT INTO FINCRECAPROPRATEIO (PK_CRECAPROPRATEIO, FK_CREC, FK_APROPFINAN, "
                                       "VALORRATEIO) VALUES (GEN_ID(FINCRECAPROPRATEIO, 1), :T, 7, 1)"),
                        {{"T", QString::fromLatin1(t[0])}});
    }
    // Title 1 has an ISS of 5. Title 2's ISS is 0. Settled title 3 also has an ISS of 5.
    m_db.Execute({"INSERT INTO FINCRECIMPOSTO (PK_CRECIMPOSTO, FK_CREC, FK_IMPOSTO, VALOR) VALUES (1, 1, 1, 5)",
                  "INSERT INTO FINCRECIMPOSTO (PK_CRECIMPOSTO, FK_CREC, FK_IMPOSTO, VALOR) VALUES (2, 2, 1, 0)",
                  "INSERT INTO FINCRECIMPOSTO (PK_CRECIMPOSTO, FK_CREC, FK_IMPOSTO, VALOR) VALUES (3, 3, 1, 5)"});
    TPatchCorrigeValorTituloCRec patch;
    Executa(patch);
    // Only title 1 changes: its value is raised to the order total of 100, 95 plus the ISS of 5,
    // and it gets an observation.
    EXPECT_EQ(Coluna(QStringLiteral("SELECT PK_CREC, CAST(VALORPARCELA AS NUMERIC(18,2)), "
                                    "CASE WHEN OBSERVACAO IS NULL THEN '-' ELSE 'OBS' END FROM FINCREC ORDER BY 1")),
              (QStringList{"1/100.00/OBS", "2/95.00/-", "3/95.00/-"}));
    // Title 1's 100 is spread over its three rows as 33.33 and 33.33, with the remainder of 33.34
    // on the last row.
    EXPECT_EQ(Coluna(QStringLiteral("SELECT CAST(VALORRATEIO AS NUMERIC(18,2)) FROM FINCRECAPROPRATEIO "
                                    "WHERE FK_CREC = 1 ORDER BY PK_CRECAPROPRATEIO")),
              (QStringList{"33.33", "33.33", "33.34"}));
}

TEST_F(CorrecoesFinanceirasTest, IncomingNoteItemsWithoutUnitPriceGetItAndAZeroQuantityFails)
{
    // Item 10 has no real unit price: its total is 30 for 4 units. Item 11 already has a price of
    // 9. Cost row -1 belongs to note 77, while cost row -2 belongs to no note.
    m_db.Execute({
        "INSERT INTO FATPEDIDO (PK_PEDIDO, TIPOPEDIDO) VALUES (1, 'E')",
        "INSERT INTO FATPEDIDOITEM (PK_PEDIDOITEM, FK_PEDIDO, TOTALITEM, QTDERESERVA, PRUNITARIOREAL) "
        "VALUES (10, 1, 30, 4, 0)",
        "INSERT INTO FATPEDIDOITEM (PK_PEDIDOITEM, FK_PEDIDO, TOTALITEM, QTDERESERVA, PRUNITARIOREAL) "
        "VALUES (11, 1, 30, 3, 9)",
        "INSERT INTO FATNOTAFISCAL (PK_NOTAFISCAL, FK_PEDIDO, NUMERO) VALUES (50, 1, '77')",
        "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, TIPO, DATA, FK_NOTAFISCAL) "
        "VALUES (-1, 'P1', 1, 'CO', '2026-03-02', 50)",
        "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, TIPO, DATA) "
        "VALUES (-2, 'P1', 1, 'CO', '2026-03-02')",
    });
    TPatchRecalcPrecoMedio patch;
    QStringList mensagens;
    TPatchManager manager;
    // OnMensagem collects the progress messages the manager passes on while the correction runs.
    manager.OnMensagem = [&](const QString& m) { mensagens << m; };
    manager.Adiciona(&patch);
    manager.Executa();
    // Item 10 gets 30 / 4 = 7.50 in both price columns. Item 11 already had its price, so
    // PRECOUNITARIO stays null.
    EXPECT_EQ(Coluna(QStringLiteral("SELECT PK_PEDIDOITEM, CAST(PRECOUNITARIO AS NUMERIC(18,2)), "
                                    "CAST(PRUNITARIOREAL AS NUMERIC(18,2)) FROM FATPEDIDOITEM ORDER BY 1")),
              (QStringList{"10/7.50/7.50", "11/-/9.00"}));
    // The note's cost row went; a row of no note stays.
    EXPECT_EQ(Coluna(QStringLiteral("SELECT PK_PRECOMEDIO FROM FATPRECOMEDIO WHERE PK_PRECOMEDIO < 0")),
              QStringList{"-2"});
    EXPECT_TRUE(mensagens.contains(QStringLiteral("Processando a nota fiscal 77")));

    // Item 11 now has neither a price nor a quantity, so a price can no longer be derived from its
    // total. A fresh cost row for the note is added.
    m_db.Execute({"UPDATE FATPEDIDOITEM SET PRUNITARIOREAL = 0, QTDERESERVA = 0 WHERE PK_PEDIDOITEM = 11",
                  "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, TIPO, DATA, FK_NOTAFISCAL) "
                  "VALUES (-3, 'P1', 1, 'CO', '2026-03-02', 50)"});
    EXPECT_TRUE(ErroDe(patch).endsWith(QStringLiteral("-O item 11 do pedido 1 não tem quantidade reservada.")));
    // After the failure, the note's cost row -3 is still there, unlike row -1 in the successful
    // run.
    EXPECT_EQ(Conta(QStringLiteral("FATPRECOMEDIO WHERE PK_PRECOMEDIO = -3")), 1);
}

} // namespace
