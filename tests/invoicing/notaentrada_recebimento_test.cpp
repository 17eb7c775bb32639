// Receipt and cancelling of incoming notes, each whole or not at all: the
// statuses the two halves leave, the stock, average cost and payables a
// cancel gives back, a failure at any step, the lot step and the
// own-issue number taken under the series lock.
#include "notaentrada_fixture.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "prodcontrolelotehandle.h"

#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxfield.h"
#include "notasaida.h"
#include "notasaidahandle.h"
#include "selecionaimpressaonota.h"

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST_F(NotaEntradaTest, StatusesOfTheTwoHalvesInEitherOrder)
{
    struct TCaso {
        const char* nome;
        bool fisicoPrimeiro;
        int depoisDoPrimeiro;
    };
    const TCaso casos[] = {
        {"physical, then fiscal", true, 2},
        {"fiscal, then physical", false, 3},
    };
    int chave = 700;
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Compra(++chave);
        auto nota = Carrega(chave);
        const auto fisico = [&] { TNotaEntradaFacade::ProcessaRecebimentoFisico(nota.get()); };
        const auto fiscal = [&] { TNotaEntradaFacade::ProcessaRecebimentoFiscal(nota.get()); };
        caso.fisicoPrimeiro ? fisico() : fiscal();
        EXPECT_EQ(Status(chave), caso.depoisDoPrimeiro);
        EXPECT_EQ(nota->GetFieldAsInteger(TNotaEntrada::fk_NotaEntradaStatus), caso.depoisDoPrimeiro);
        caso.fisicoPrimeiro ? fiscal() : fisico();
        EXPECT_EQ(Status(chave), 4);
        EXPECT_EQ(TitulosFornecedor(chave), QStringLiteral("500.00|500.00"));
        EXPECT_EQ(Valor(QStringLiteral("SELECT NUMERODI FROM NOTAENTRADA WHERE PK_PEDIDONOTA = %1 AND "
                                       "NUMERODI = 'N'").arg(chave)) == -1,
                  false);
    }
    EXPECT_EQ(Saldo("P1"), Dec("4"));
}

// A half already made is refused, so nothing is counted twice.
TEST_F(NotaEntradaTest, AHalfIsNotReceivedTwice)
{
    Compra(710);
    auto nota = Carrega(710);
    TNotaEntradaFacade::ProcessaRecebimentoFisico(nota.get());
    TNotaEntradaFacade::ProcessaRecebimentoFiscal(nota.get());
    const QStringList antes = Retrato();
    EXPECT_EQ(MensagemDe([&] { TNotaEntradaFacade::ProcessaRecebimentoFisico(nota.get()); }),
              QString::fromUtf8("-Status da Nota para recebimento Físico inválido!"));
    EXPECT_EQ(MensagemDe([&] { TNotaEntradaFacade::ProcessaRecebimentoFiscal(nota.get()); }),
              QString::fromUtf8("-Status da Nota para recebimento Fiscal inválido !"));
    EXPECT_EQ(Retrato(), antes);
    EXPECT_EQ(Saldo("P1"), Dec("2"));
}

// Receiving then cancelling gives back the balance, the average cost and the
// titles: in an open period the postings go, in a closed one they are
// reversed.
TEST_F(NotaEntradaTest, ReceiptThenCancelRestoresStockCostAndPayables)
{
    struct TCaso {
        const char* nome;
        const char* fechamento;  // latest closing of the books, "" none
        const char* titulos;     // situations of the supplier's titles after the cancel
        int baixas;              // reversal write-offs
    };
    const TCaso casos[] = {
        {"open period: postings deleted, titles cancelled", "", "3|3", 0},
        {"closed period: postings and titles reversed", "2026-03-31", "10|10", 2},
    };
    int chave = 720;
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        m_db.Execute({"DELETE FROM ALLFECHAMENTO"});
        if (*caso.fechamento)
            m_db.Execute({QStringLiteral("INSERT INTO ALLFECHAMENTO (PK_FECHAMENTO, DATA) VALUES (1, '%1')")
                              .arg(QLatin1String(caso.fechamento))});
        const TKxDecimal saldoAntes = Saldo("P1");
        const QString custoAntes = fintestes::Coluna(
            m_db.Connection(), QStringLiteral("SELECT FIRST 1 CUSTOMEDIOUNIT FROM FATPRECOMEDIO WHERE FK_PRODUTO = 'P1' "
                                              "ORDER BY DATA DESC, PK_PRECOMEDIO DESC"));
        Compra(++chave);
        auto nota = Carrega(chave);
        TNotaEntradaFacade::ProcessaRecebimentoFisico(nota.get());
        TNotaEntradaFacade::ProcessaRecebimentoFiscal(nota.get());
        EXPECT_EQ(Saldo("P1"), saldoAntes + Dec("2"));

        TNotaEntradaFacade::CancelaRecebimentoFiscal(nota.get());
        EXPECT_EQ(Status(chave), 2);
        TNotaEntradaFacade::CancelaRecebimentoFisico(nota.get());
        EXPECT_EQ(Status(chave), 5);
        EXPECT_EQ(Saldo("P1"), saldoAntes);
        const QString custoDepois = fintestes::Coluna(
            m_db.Connection(), QStringLiteral("SELECT FIRST 1 CUSTOMEDIOUNIT FROM FATPRECOMEDIO WHERE FK_PRODUTO = 'P1' "
                                              "ORDER BY DATA DESC, PK_PRECOMEDIO DESC"));
        if (!*caso.fechamento) {
            EXPECT_EQ(custoDepois, custoAntes);
        }
        EXPECT_EQ(fintestes::Coluna(m_db.Connection(),
                                    QStringLiteral("SELECT LIST(FK_SITUACAO, '|') FROM (SELECT FK_SITUACAO FROM FINCPAG "
                                                   "WHERE FK_ORIGEMDOCID = %1 ORDER BY NUMDOCTO)")
                                        .arg(chave)),
                  QString::fromLatin1(caso.titulos));
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FINCPAGDOCBAIXA B JOIN FINCPAGDOCBAIXALINK L ON "
                                       "L.FK_CPAGDOCBAIXA = B.PK_CPAGDOCBAIXA JOIN FINCPAG T ON T.PK_CPAG = L.FK_CPAG "
                                       "WHERE T.FK_ORIGEMDOCID = %1 AND B.FK_TIPODOC = 140")
                            .arg(chave)),
                  caso.baixas);
    }
}

// Cancelling a note received only fiscally moves no stock and leaves it
// typed; a note that never got a number is cancelled to 12.
TEST_F(NotaEntradaTest, CancelsOfNotesNotWhollyReceived)
{
    Compra(730);
    auto nota = Carrega(730);
    TNotaEntradaFacade::ProcessaRecebimentoFiscal(nota.get());
    TNotaEntradaFacade::CancelaRecebimentoFiscal(nota.get());
    EXPECT_EQ(Status(730), 1);
    TNotaEntradaFacade::CancelaRecebimentoFisico(nota.get());
    EXPECT_EQ(Status(730), 5);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATMOVESTOQUE")), 0);
    EXPECT_EQ(MensagemDe([&] { TNotaEntradaFacade::CancelaRecebimentoFisico(nota.get()); }),
              QString::fromUtf8("-Nota de entrada já está cancelada!"));

    Compra(731, "1000", {}, {{QStringLiteral("NUMERO"), QStringLiteral("######")}});
    auto semNumero = Carrega(731);
    TNotaEntradaFacade::CancelaRecebimentoFisico(semNumero.get());
    EXPECT_EQ(Status(731), 12);
}

// A failure at any step rolls the whole receipt back: every table as before,
// the note read again as stored.
TEST_F(NotaEntradaTest, FailureAtAnyStepLeavesTheDatabaseAsBefore)
{
    struct TCaso {
        const char* nome;
        const char* tabela;  // a trigger refuses the first insert or update there
        const char* evento;
        bool fisico;
    };
    const TCaso casos[] = {
        {"stock movement", "FATMOVESTOQUE", "INSERT", true},
        {"average cost", "FATPRECOMEDIO", "INSERT", true},
        {"note status after the stock", "NOTAENTRADA", "UPDATE", true},
        {"series counter", "FATSERIENOTAEMPRESA", "UPDATE", false},
        {"supplier's title", "FINCPAG", "INSERT", false},
        {"withheld-tax row", "FINCPAGIMPOSTO", "INSERT", false},
        {"note status after the titles", "NOTAENTRADA", "UPDATE", false},
    };
    Compra(740, "1000", {{QStringLiteral("VLRIR"), D("15")}});
    m_db.Execute({"UPDATE NOTA SET FK_SERIENOTA = 'E' WHERE PK_PEDIDONOTA = 740",
                  "UPDATE NOTAENTRADA SET EMISSAOPROPRIA = '1' WHERE PK_PEDIDONOTA = 740",
                  "UPDATE PEDIDONOTA SET NUMERO = '######' WHERE PK_PEDIDONOTA = 740"});
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QStringList antes = Retrato();
        m_db.Execute({QStringLiteral("CREATE TRIGGER T_FALHA FOR %1 BEFORE %2 AS BEGIN "
                                     "EXCEPTION KX_ERRO 'falha injetada'; END")
                          .arg(QLatin1String(caso.tabela), QLatin1String(caso.evento))});
        auto nota = Carrega(740);
        const QString erro = MensagemDe([&] {
            if (caso.fisico)
                TNotaEntradaFacade::ProcessaRecebimentoFisico(nota.get());
            else
                TNotaEntradaFacade::ProcessaRecebimentoFiscal(nota.get());
        });
        EXPECT_TRUE(erro.contains(QStringLiteral("falha injetada"))) << erro.toStdString();
        m_db.Execute({"DROP TRIGGER T_FALHA"});
        EXPECT_EQ(Retrato(), antes);
        EXPECT_EQ(nota->GetFieldAsInteger(TNotaEntrada::fk_NotaEntradaStatus), 1);
        EXPECT_EQ(nota->GetFieldAsString(TPedidoNota::numero).trimmed(), QStringLiteral("######"));
    }
    // And nothing stands in the way of the receipt made again.
    auto nota = Carrega(740);
    TNotaEntradaFacade::ProcessaRecebimentoFisico(nota.get());
    TNotaEntradaFacade::ProcessaRecebimentoFiscal(nota.get());
    EXPECT_EQ(Status(740), 4);
    EXPECT_EQ(TitulosFornecedor(740), QStringLiteral("485.00|500.00"));
}

// The receipt asks for the lots of its lot-controlled items (entry, "NE")
// inside its transaction when lots are kept; a failed lot step leaves nothing
// of the receipt behind, lots included.
TEST_F(NotaEntradaTest, LotControlledProductReceivedWithItsLots)
{
    struct Caso {
        const char* Nome;
        const char* PorLote;  // RegistroPorLote
        int Falha;
        const char* Chamada;
        const char* Mensagem;
        int Status;
        int Lotes;
    };
    const Caso casos[] = {
        {"lots not kept", "0", 0, "", "", 2, 0},
        {"lots received", "1", 0, "E NE 750 0", "", 2, 1},
        {"lot step failed", "1", 1, "E NE 750 0",
         "Houve uma falha na movimentação dos lotes,\r\nEsse processo será interrompido. Tente novamente.", 1, 0},
    };
    Compra(750, "100", {}, {}, "LOTE");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET REGISTROPORLOTE = '%1'").arg(QLatin1String(caso.PorLote)),
                      "DELETE FROM FATMOVCTRLLOTE", "DELETE FROM FATPRODCTRLLOTE",
                      "DELETE FROM ITEMNOTAMOVESTOQUELINK", "DELETE FROM FATPRECOMEDIO", "DELETE FROM FATSALDOPRODUTO",
                      "DELETE FROM FATMOVESTOQUE", "UPDATE NOTAENTRADA SET FK_NOTAENTRADASTATUS = 1"});
        const QStringList antes = Retrato();
        QString chamada;
        TProdControleLoteHandle::Hooks.TelaLotes = [&](const TProdControleLoteHandle::TAbertura& abertura) {
            chamada = QStringLiteral("%1 %2 %3 %4")
                          .arg(abertura.Sentido, abertura.Documento)
                          .arg(abertura.IdDocumento)
                          .arg(int(abertura.AmbosSentidos));
            // The two units come as one lot, written before the answer.
            TProdControleLoteHandle handle;
            handle.CarregaItens(abertura.Sentido, abertura.Documento, abertura.IdDocumento, nullptr, nullptr, nullptr,
                                abertura.AmbosSentidos);
            handle.Lotes()->Append();
            handle.Lotes()->FieldByName(QStringLiteral("fk_produto"))->SetAsString(QStringLiteral("LOTE"));
            handle.Lotes()->FieldByName(QStringLiteral("fk_localestoque"))->SetAsInteger(1);
            handle.Lotes()->FieldByName(QStringLiteral("NumeroLote"))->SetAsString(QStringLiteral("L-1"));
            handle.Lotes()->FieldByName(QStringLiteral("qtdeDisp"))->SetAsString(QStringLiteral("2"));
            handle.Lotes()->Post();
            handle.GravaMovimentos(abertura.Sentido, abertura.Documento, abertura.IdDocumento, false);
            return caso.Falha;
        };
        auto nota = Carrega(750);
        const QString mensagem = MensagemDe([&] { TNotaEntradaFacade::ProcessaRecebimentoFisico(nota.get()); });
        TProdControleLoteHandle::Hooks.TelaLotes = nullptr;
        EXPECT_EQ(mensagem, QString::fromUtf8(caso.Mensagem).isEmpty() ? QStringLiteral("<no exception>")
                                                                      : QString::fromUtf8(caso.Mensagem));
        EXPECT_EQ(chamada, QString::fromLatin1(caso.Chamada));
        EXPECT_EQ(Status(750), caso.Status);
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATPRODCTRLLOTE")), caso.Lotes);
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATMOVCTRLLOTE WHERE DOCUMENTO = 'NE' AND ID = 750 "
                                       "AND TIPO = 'E' AND QTDE = 2")),
                  caso.Lotes);
        if (caso.Status == 1) {
            EXPECT_EQ(Retrato(), antes);
        }
    }
}

// Movements an earlier receipt left behind are removed by the receipt, inside
// its transaction: a receipt that fails keeps them.
TEST_F(NotaEntradaTest, OldMovementsRemovedInsideTheReceiptTransaction)
{
    Compra(760);
    auto nota = Carrega(760);
    TNotaEntradaFacade::ProcessaRecebimentoFisico(nota.get());
    // As a receipt made before the fiscal half was undone by hand would leave them.
    m_db.Execute({"UPDATE NOTAENTRADA SET FK_NOTAENTRADASTATUS = 1 WHERE PK_PEDIDONOTA = 760"});
    const QStringList antes = Retrato();

    m_db.Execute({"CREATE TRIGGER T_FALHA FOR NOTAENTRADA BEFORE UPDATE AS BEGIN "
                  "EXCEPTION KX_ERRO 'falha injetada'; END"});
    nota = Carrega(760);
    EXPECT_TRUE(MensagemDe([&] { TNotaEntradaFacade::ProcessaRecebimentoFisico(nota.get()); })
                    .contains(QStringLiteral("falha injetada")));
    m_db.Execute({"DROP TRIGGER T_FALHA"});
    EXPECT_EQ(Retrato(), antes);
    EXPECT_EQ(Saldo("P1"), Dec("2"));

    nota = Carrega(760);
    TNotaEntradaFacade::ProcessaRecebimentoFisico(nota.get());
    EXPECT_EQ(Saldo("P1"), Dec("2"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ITEMNOTAMOVESTOQUELINK")), 1);
}

// An own-issue note takes its number under the series lock: numbers already
// used are passed over, the counter moves past the number and the number is
// recorded as the note's.
TEST_F(NotaEntradaTest, OwnIssueNumberTakenUnderTheSeriesLock)
{
    m_db.Execute({"INSERT INTO FATNUMERONOTAUSADO (FK_EMPRESA, FK_SERIENOTA, NUMERO) VALUES (1, 'E', 41)",
                  "INSERT INTO FATNUMERONOTAUSADO (FK_EMPRESA, FK_SERIENOTA, NUMERO) VALUES (1, 'E', 42)"});
    Compra(770, "1000", {}, {{QStringLiteral("NUMERO"), QStringLiteral("######")}});
    m_db.Execute({"UPDATE NOTA SET FK_SERIENOTA = 'E' WHERE PK_PEDIDONOTA = 770",
                  "UPDATE NOTAENTRADA SET EMISSAOPROPRIA = '1' WHERE PK_PEDIDONOTA = 770"});
    auto nota = Carrega(770);
    TNotaEntradaFacade::ProcessaRecebimentoFiscal(nota.get());
    EXPECT_EQ(fintestes::Coluna(m_db.Connection(), QStringLiteral("SELECT NUMERO FROM PEDIDONOTA WHERE PK_PEDIDONOTA = 770")),
              QStringLiteral("000043"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT PROXIMANOTA FROM FATSERIENOTAEMPRESA WHERE FK_SERIENOTA = 'E'")), 44);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATNUMERONOTAUSADO WHERE NUMERO = 43")), 1);
    // A note numbered keeps its number when the fiscal half is made again.
    TNotaEntradaFacade::CancelaRecebimentoFiscal(nota.get());
    TNotaEntradaFacade::ProcessaRecebimentoFiscal(nota.get());
    EXPECT_EQ(nota->GetFieldAsString(TPedidoNota::numero).trimmed(), QStringLiteral("000043"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT PROXIMANOTA FROM FATSERIENOTAEMPRESA WHERE FK_SERIENOTA = 'E'")), 44);
}

TEST_F(NotaEntradaTest, FiscalReceiptRefusedWhenTheFirstInstalmentIsDue)
{
    m_db.Execute({"UPDATE FATPREFERENCIA SET BLOQRECFISCALDATAATUAL = '1'"});
    RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    Compra(780);
    auto nota = Carrega(780);
    EXPECT_EQ(MensagemDe([&] { TNotaEntradaFacade::ProcessaRecebimentoFiscal(nota.get()); }),
              QString::fromUtf8("-Não é possível realizar o Processamento Fiscal\r\nData de Vencimento do titulo "
                                "inferior a data atual."));
    EXPECT_EQ(Status(780), 1);
}

} // namespace

namespace {

// A client returns 2 of the 4 units of a billed sale: the receipt writes the
// return off the sale's titles; cancelling the return gives the sale its
// status and returned quantity back but leaves its titles as the receipt left
// them, instead of writing the return off a second time.
TEST_F(NotaEntradaTest, CancellingAReturnLeavesTheSaleTitlesAlone)
{
    m_db.Execute({"INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, DEVOLUCAO) VALUES (32, 'DEVOLUCAO', '1')",
                  "UPDATE FINPREFERENCIA SET FK_CONTACORRENTE_CREC = 1 WHERE PK_PREFERENCIA = 1",
                  "UPDATE CONFIGGERAL SET RETDEVBAIXAFIN = '1'",
                  "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO) VALUES ('S', 'SAIDA', '1')"});
    InsereNota(790, true, {{QStringLiteral("FK_CONDPAGTO"), 2},
                           {QStringLiteral("TOTALGERAL"), D("400")},
                           {QStringLiteral("TOTALGERALFINANCEIRO"), D("400")}});
    InsereItem(7901, 790, true, "P1", "4", "100", {{QStringLiteral("VALORCONTABIL"), D("400")}});
    {
        auto venda = std::make_unique<TNotaSaida>();
        venda->LoadByPk(790);
        TKxTransacao transacao;
        TNotaSaidaHandle::GeraTitulos(venda.get(), false);
        transacao.Commit();
    }
    const auto titulosVenda = [&] {
        return fintestes::Coluna(m_db.Connection(),
                                 QStringLiteral("SELECT LIST(VALORPARCELA || ':' || COALESCE(VALORRECEBIDO, 0) || ':' || "
                                                "FK_SITUACAO, ' ') FROM (SELECT * FROM FINCREC WHERE FK_ORIGEMDOC = 215 "
                                                "AND FK_ORIGEMDOCID = 790 ORDER BY NUMDOCTO)"));
    };
    const QString titulosAntes = titulosVenda();

    Compra(791, "200", {}, {{QStringLiteral("FK_OPERNOTA"), 32}, {QStringLiteral("FK_CLIFOR"), 100},
                            {QStringLiteral("FK_ENDCOMERCIAL"), 1001}});
    Insere(QStringLiteral("ITEMNOTALINK"), {{QStringLiteral("PK_ITEMNOTALINK"), 1},
                                            {QStringLiteral("FK_ITEMNOTA"), 7911},
                                            {QStringLiteral("FK_ITEMNOTADEST"), 7901},
                                            {QStringLiteral("QUANTIDADE"), D("2")}});
    auto devolucao = Carrega(791);
    TNotaEntradaFacade::ProcessaRecebimentoFisico(devolucao.get());
    EXPECT_EQ(Decimal(QStringLiteral("SELECT QTDDEVOLVIDA FROM ITEMNOTA WHERE PK_ITEMPEDIDONOTA = 7901")), Dec("2"));
    const QString titulosDepoisDoRecebimento = titulosVenda();
    EXPECT_NE(titulosDepoisDoRecebimento, titulosAntes);

    TNotaEntradaFacade::CancelaRecebimentoFisico(devolucao.get());
    EXPECT_EQ(Status(791), 5);
    EXPECT_EQ(Decimal(QStringLiteral("SELECT QTDDEVOLVIDA FROM ITEMNOTA WHERE PK_ITEMPEDIDONOTA = 7901")), Dec("0"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT FK_NOTASAIDASTATUS FROM NOTASAIDA WHERE PK_PEDIDONOTA = 790")), 2);
    EXPECT_EQ(titulosVenda(), titulosDepoisDoRecebimento);
}

} // namespace

namespace {

// Another workstation holds the note's row until it commits: the receipt
// meets an update conflict after the wait.
// Another workstation holds the note's row while the receipt runs and commits
// a moment after the receipt reached its own work (`inicio`, when given,
// marks that moment; else the call itself), so the receipt meets its change
// however slow the machine is before that point.
QString RecebeDuranteOutraEstacao(TKxTestDatabase& db, TNotaEntrada* nota, std::atomic<bool>* inicio = nullptr)
{
    TKxConnection* outra = db.NewConnection();
    outra->StartTransaction();
    kxsql::Exec(outra, QStringLiteral("UPDATE NOTAENTRADA SET FK_NOTAENTRADASTATUS = FK_NOTAENTRADASTATUS "
                                      "WHERE PK_PEDIDONOTA = :N"),
                {{QStringLiteral("N"), nota->PKValue()}});
    // Commits once the receipt is seen waiting on the row, however slow the
    // machine is before that point.
    TFbDatabase& observador = db.NewConnection()->Database();
    std::atomic<bool> chamado{false};
    std::thread estacao([&] {
        for (int espera = 0; espera < 3000 && !(inicio ? inicio->load() : chamado.load()); ++espera)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QElapsedTimer timer;
        timer.start();
        bool esperando = false;
        while (!esperando && timer.elapsed() < 30000) {
            TFbTransaction olha(observador);
            olha.Start(true);
            TFbStatement st(observador, olha);
            st.Prepare(QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 "
                                      "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                      "AND MON$SQL_TEXT STARTING WITH 'UPDATE NOTAENTRADA'"));
            st.Execute();
            esperando = st.Fetch() && st.Value(0).toInt() > 0;
            st.CloseCursor();
            olha.Commit();
            std::this_thread::sleep_for(std::chrono::milliseconds(esperando ? 100 : 20));
        }
        outra->Commit();
    });
    chamado = true;
    const QString mensagem = MensagemDe([&] { TNotaEntradaFacade::ProcessaRecebimentoFisico(nota); });
    estacao.join();
    return mensagem;
}

TEST_F(NotaEntradaTest, UpdateConflictWithoutDialogIsRetriedWhole)
{
    Compra(795);
    auto nota = Carrega(795);
    EXPECT_EQ(RecebeDuranteOutraEstacao(m_db, nota.get()), QStringLiteral("<no exception>"));
    EXPECT_EQ(Status(795), 2);
    EXPECT_EQ(Saldo("P1"), Dec("2"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATMOVESTOQUE")), 1);
}

// The freight-bill link screen ran inside the receipt: its answers are not
// replayed silently; the user is told and nothing is written.
TEST_F(NotaEntradaTest, UpdateConflictAfterADialogIsReportedWithNothingWritten)
{
    m_db.Execute({"INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, CONHECIMENTOTRANSPORTE) VALUES (33, 'FRETE', '1')"});
    Compra(796);
    Compra(797, "100", {}, {{QStringLiteral("FK_OPERNOTA"), 33}});
    Insere(QStringLiteral("CONHECIMENTOTRANSPNOTALINK"), {{QStringLiteral("PK_CONHECIMENTOTRANSP"), 1},
                                                          {QStringLiteral("FK_PEDIDONOTACONHECIMENTO"), 797},
                                                          {QStringLiteral("FK_PEDIDONOTAORIGEM"), 796}});
    int dialogos = 0;
    std::atomic<bool> dialogo{false};
    TNotaEntradaHandle::Hooks.VinculaConhecimento = [&](TNotaEntrada*) {
        ++dialogos;
        dialogo = true;
    };
    const QStringList antes = Retrato();
    auto nota = Carrega(797);
    const QString mensagem = RecebeDuranteOutraEstacao(m_db, nota.get(), &dialogo);
    TNotaEntradaHandle::Hooks.VinculaConhecimento = nullptr;
    EXPECT_EQ(dialogos, 1);
    EXPECT_TRUE(mensagem.startsWith(QLatin1Char('-'))) << mensagem.toStdString();
    EXPECT_TRUE(mensagem.contains(QStringLiteral("Outra estação de trabalho"))) << mensagem.toStdString();
    EXPECT_EQ(Retrato(), antes);
}

} // namespace

namespace {

// What an outgoing note that returns, sends back or transfers goods of an
// incoming note makes of the incoming note's status.
TEST_F(NotaEntradaTest, StatusAfterAnOutgoingNoteTookItsItems)
{
    m_db.Execute({"INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, DEVOLUCAO) VALUES (41, 'DEVOLUCAO', '1')",
                  "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, TRANSFERENCIA) VALUES (42, 'TRANSF', '1')"});
    struct TCaso {
        const char* nome;
        int operacao;  // of the outgoing note
        const char* devolvido1;
        const char* devolvido2;
        int status;
    };
    const TCaso casos[] = {
        {"all sent back", 1, "2", "2", 6},    {"part sent back", 1, "2", "0", 7},
        {"nothing sent back", 1, "0", "0", 4}, {"all returned", 41, "2", "2", 8},
        {"part returned", 41, "1", "2", 9},    {"all transferred", 42, "2", "2", 11},
        {"part transferred", 42, "0", "2", 10},
    };
    InsereNota(851, true, {{QStringLiteral("FK_OPERNOTA"), 1}});
    int chave = 860;
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Compra(++chave);
        InsereItem(chave * 10 + 2, chave, false, "P2", "2", "10");
        m_db.Execute({QStringLiteral("UPDATE ITEMNOTA SET QTDDEVOLVIDA = %1 WHERE PK_ITEMPEDIDONOTA = %2")
                          .arg(QLatin1String(caso.devolvido1))
                          .arg(chave * 10 + 1),
                      QStringLiteral("UPDATE ITEMNOTA SET QTDDEVOLVIDA = %1 WHERE PK_ITEMPEDIDONOTA = %2")
                          .arg(QLatin1String(caso.devolvido2))
                          .arg(chave * 10 + 2),
                      QStringLiteral("UPDATE PEDIDONOTA SET FK_OPERNOTA = %1 WHERE PK_PEDIDONOTA = 851")
                          .arg(caso.operacao)});
        auto nota = Carrega(chave);
        TNotaSaida saida;
        saida.LoadByPk(851);
        TKxTransacao transacao;
        TNotaEntradaHandle::AtualizaNotaDevolvidaPorSaida(nota.get(), &saida);
        transacao.Commit();
        EXPECT_EQ(Status(chave), caso.status);
    }
}

// Printing a note of own issue asks its dialog first: cancelling it takes
// no number and changes nothing.
TEST_F(NotaEntradaTest, CancelledPrintDialogTakesNoNumber)
{
    SetSelecionaImpressaoNotaHook([](TSelecaoImpressaoNota& selecao) {
        EXPECT_EQ(selecao.NextNumber, QStringLiteral("000041"));
        EXPECT_EQ(selecao.GroupName, QStringLiteral("NF ENTRADA"));
        return false;
    });
    Compra(880, "1000", {}, {{QStringLiteral("NUMERO"), QStringLiteral("######")}});
    m_db.Execute({"UPDATE NOTA SET FK_SERIENOTA = 'E' WHERE PK_PEDIDONOTA = 880",
                  "UPDATE NOTAENTRADA SET EMISSAOPROPRIA = '1' WHERE PK_PEDIDONOTA = 880"});
    const QStringList antes = Retrato();
    auto nota = Carrega(880);
    EXPECT_EQ(MensagemDe([&] { TNotaEntradaFacade::Imprimir(nota.get()); }), QStringLiteral("-Impressão cancelada!"));
    SetSelecionaImpressaoNotaHook(nullptr);
    EXPECT_EQ(Retrato(), antes);
}

} // namespace
