// Exchanges of machines and accessories: the save of both records in one
// transaction, the new exit's last billing date, the line checks, the delete
// that reverts everything at once, and the orders and notes of an exchange.
#include "campo_fixture.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "trocaequipamento.h"

#include <string>

namespace {

using campotest::CampoTest;
using campotest::kRemessa;

// Contract 50 with generator M1 (hour meter at 100, used 30 on an accumulated
// 200) and 2 oil filters out in exit 800; generator N1 is available.
class TrocaEquipamentoTest : public CampoTest {
protected:
    // The fixture text is turned into std::string so that expectations can concatenate and print
    // it with std::string.
    std::string Texto(const QString& sql) { return CampoTest::Texto(sql).toStdString(); }
    // Same for the message an action raises; the tests below compare against "<no exception>" for
    // an action that raises none.
    static std::string MensagemDe(const std::function<void()>& acao)
    {
        return campotest::MensagemDe(acao).toStdString();
    }
    // On top of kRemessa data, contract 50 gets entry freight '1', exit freight '2', customer
    // order OC-77 and a payment condition, plus two items: 501 for GER and 502 for 2 FOLEO at 12
    // and 12.5 per unit.
    void SetUp() override
    {
        CampoTest::SetUp();
        m_db.Execute(kRemessa);
        // GER has two places, 31 and 32, with 32 as default; FOLEO has place 31 only; FOLEO and
        // FAR share group 7.
        m_db.Execute({
            "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (7, 'FILTROS')",
            "UPDATE FATPRODUTO SET FK_GRUPOPROD = 7 WHERE PK_PRODUTO IN ('FOLEO', 'FAR')",
            "UPDATE FATPRODUTO SET PESOLIQUIDO = 80, PESOBRUTO = 95 WHERE PK_PRODUTO = 'GER'",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (1, 'A VISTA')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, SERIE) VALUES ('1', 'NF', '1', '1')",
            "UPDATE PEDIDONOTACOMPLEMENTO SET FK_SERIENOTA = '1' WHERE PK_PEDIDONOTACOMPLEMENTO = 41",
            "UPDATE FATCONTRATOSERVICO SET TIPOFRETEENTRADA = '1', TIPOFRETESAIDA = '2', SEUPEDIDO = 'OC-77', "
            "FK_CONDPAGTO = 1 WHERE PK_CONTRATOSERVICO = 50",
            "INSERT INTO FATCONTRATOSERVICOITEM (PK_CONTRATOSERVICOITEM, FK_CONTRATOSERVICO, FK_PRODUTO, QTDE, "
            "PRECOUNITARIO, PRUNITARIOREAL, TOTALITEM, TIPOITEM, COBRAR, NUMEROITEM) VALUES (501, 50, 'GER', 1, 900, "
            "900, 900, 'L', '1', 1)",
            "INSERT INTO FATCONTRATOSERVICOITEM (PK_CONTRATOSERVICOITEM, FK_CONTRATOSERVICO, FK_PRODUTO, QTDE, "
            "PRECOUNITARIO, PRUNITARIOREAL, TOTALITEM, TIPOITEM, COBRAR, NUMEROITEM) VALUES (502, 50, 'FOLEO', 2, "
            "12, 12.5, 25, 'A', '0', 2)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (31, 'PATIO', 1)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (32, 'OFICINA', 1)",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ESTOQUEDEFAULT) "
            "VALUES (1, 'GER', 1, 31, '0')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ESTOQUEDEFAULT) "
            "VALUES (2, 'GER', 1, 32, '1')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ESTOQUEDEFAULT) "
            "VALUES (3, 'FOLEO', 1, 31, '1')",
        });
        Equipamento(QStringLiteral("M1"), QStringLiteral("L"));
        Equipamento(QStringLiteral("N1"), QStringLiteral("D"));
        m_db.Execute({
            "UPDATE MANEQUIPAMENTO SET CONTROLAHORIMETRO = '1', HORIMETROATUAL = 100 WHERE PK_EQUIPAMENTO = 'M1'",
            "UPDATE MANEQUIPAMENTO SET PADRAOVALORBASICO = '1', VALORBASICO = 15000 WHERE PK_EQUIPAMENTO = 'M1'",
            "INSERT INTO MANSAIDAEQUIPAMENTO (PK_SAIDAEQUIPAMENTO, FK_EMPRESAS, FK_CONTRATOSERVICO, FK_CLIFOR, "
            "DATASAIDA, HORASAIDA, MOTORISTA) VALUES (800, 1, 50, 100, '2026-11-01', '08:00', 'PEDRO')",
            "INSERT INTO MANSAIDAEQUIPAMENTOITEM (PK_SAIDAEQUIPAMENTOITEM, FK_SAIDAEQUIPAMENTO, FK_EQUIPAMENTO, "
            "FK_PRODUTO, QTDECONTROLESAIDA, SITUACAO, MOTIVO, FK_CONTRATOSERVICOITEM, FK_UNIDADEFISICA, "
            "FK_LOCALESTOQUE, QTDECONTROLEUSADO, QTDECONTROLEACUMULADO, DATAULTIMOFATURAMENTO) VALUES (801, 800, "
            "'M1', 'GER', 100, 'S', 'S', 501, 'UN', 32, 30, 200, '2026-12-10')",
            "INSERT INTO MANSAIDAACESSORIOITEM (PK_SAIDAACESSORIOITEM, FK_SAIDAEQUIPAMENTO, FK_ACESSORIO, FK_PRODUTO, "
            "QTDESAIDA, SITUACAO, MOTIVO, FK_CONTRATOSERVICOITEM, FK_UNIDADEFISICA, FK_LOCALESTOQUE) VALUES (811, 800, "
            "'FOLEO', 'FOLEO', 2, 'S', 'S', 502, 'UN', 31)",
        });
    }

    // Starts a new exchange and fills the return header with driver, date (2026-12-20 by default)
    // and time 09:15, which the tests then find again on the new exit.
    void Nova(TTrocaEquipamento& troca, const QDate& data = QDate(2026, 12, 20))
    {
        troca.Novo();
        TKxDataSet* c = troca.Entrada();
        c->FieldByName(QStringLiteral("MOTORISTA"))->SetAsString(QStringLiteral("JOAO"));
        c->FieldByName(QStringLiteral("DATAENTRADA"))->SetAsDateTime(QDateTime(data, QTime()));
        c->FieldByName(QStringLiteral("HORAENTRADA"))->SetAsString(QStringLiteral("09:15"));
    }

    // A stored exchange: M1 for N1 and, when asked, the 2 oil filters for 2 air filters.
    qint64 Troca(bool maquina = true, bool acessorio = false, const QDate& data = QDate(2026, 12, 20))
    {
        TTrocaEquipamento troca;
        Nova(troca, data);
        if (maquina) {
            // AdicionaEntradaMaquina returns the key of the staged return line, and the exit line
            // is tied to that key, so a return must be staged before its exit; M1 comes back at
            // reading 130 and N1 goes out at 5.
            const qint64 linha = troca.AdicionaEntradaMaquina(QStringLiteral("M1"), TKxDecimal::FromInt(130));
            troca.AdicionaSaidaMaquina(linha, QStringLiteral("N1"), TKxDecimal::FromInt(5));
        }
        if (acessorio) {
            // 811 is the exit accessory line; both of its 2 filters come back and 2 FAR go out in
            // their place.
            const qint64 linha = troca.AdicionaEntradaAcessorio(811, TKxDecimal::FromInt(2));
            troca.AdicionaSaidaAcessorio(linha, QStringLiteral("FAR"), TKxDecimal::FromInt(2));
        }
        // Grava stores the whole exchange, after which Chave holds the new return header key.
        troca.Grava();
        return troca.Chave();
    }

    // One row per machine: key, situation and meter; N1 has no meter, hence the trailing space in
    // "N1 L ".
    std::string Maquinas()
    {
        return Texto(QStringLiteral("SELECT PK_EQUIPAMENTO, FK_SITUACAOEQUIPAMENTO, HORIMETROATUAL FROM MANEQUIPAMENTO "
                                    "ORDER BY 1"));
    }
    std::string Saidas()
    {
        return Texto(QStringLiteral("SELECT FK_SAIDAEQUIPAMENTO, FK_EQUIPAMENTO, SITUACAO, MOTIVO FROM "
                                    "MANSAIDAEQUIPAMENTOITEM ORDER BY FK_EQUIPAMENTO"));
    }
    // Snapshot of every table an exchange writes, joined by '#', used to prove that a failed save
    // or a delete leaves nothing behind.
    std::string Tudo()
    {
        return Maquinas() + "#" + Saidas() + "#" +
               Texto(QStringLiteral("SELECT COUNT(*) FROM MANENTRADAEQUIPAMENTO")) + "#" +
               Texto(QStringLiteral("SELECT COUNT(*) FROM MANENTRADAEQUIPAMENTOITEM")) + "#" +
               Texto(QStringLiteral("SELECT COUNT(*) FROM MANSAIDAEQUIPAMENTO")) + "#" +
               Texto(QStringLiteral("SELECT PK_SAIDAACESSORIOITEM, SITUACAO, QTDESAIDA FROM MANSAIDAACESSORIOITEM "
                                    "ORDER BY 1")) +
               "#" + Texto(QStringLiteral("SELECT COUNT(*) FROM MANENTRADAACESSORIOITEM"));
    }
};

TEST_F(TrocaEquipamentoTest, AnExchangeSavedClosesTheOldLineAndSendsTheNewMachineOut)
{
    const qint64 chave = Troca();
    // The return header takes contract and client from exit 800, status '1' and the driver set by
    // Nova.
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_CONTRATOSERVICO, FK_CLIFOR, STATUS, MOTORISTA FROM "
                                   "MANENTRADAEQUIPAMENTO")),
              "50 100 1 JOAO");
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_EQUIPAMENTO, FK_SAIDAEQUIPAMENTOITEM, SITUACAO, MOTIVO, "
                                   "FK_LOCALESTOQUE, QTDECONTROLEENTRADA FROM MANENTRADAEQUIPAMENTOITEM")),
              "M1 801 E T 32 130.0000");
    // The returned machine stays with the client until the return's "Gera ORE"; its meter is read.
    EXPECT_EQ(Maquinas(), "M1 L 130.0000|N1 L ");
    // The new exit's key is generated by Grava, so it is read back for the next comparisons.
    const std::string saida = Texto(QStringLiteral("SELECT FK_SAIDAEQUIPAMENTOTROCA FROM MANENTRADAEQUIPAMENTO"));
    EXPECT_EQ(Saidas(), "800 M1 E T|" + saida + " N1 S T");
    // The new exit copies contract, client and company, and takes date, time and driver from the
    // return.
    EXPECT_EQ(Texto(QStringLiteral("SELECT S.FK_CONTRATOSERVICO, S.FK_CLIFOR, S.DATASAIDA, S.HORASAIDA, S.MOTORISTA, "
                                   "S.FK_EMPRESAS FROM MANSAIDAEQUIPAMENTO S JOIN MANENTRADAEQUIPAMENTO E ON "
                                   "(E.FK_SAIDAEQUIPAMENTOTROCA = S.PK_SAIDAEQUIPAMENTO)")),
              "50 100 2026-12-20 09:15 JOAO 1");
    // Paired both ways: the new line names the return line that names the old exit line.
    EXPECT_EQ(Texto(QStringLiteral("SELECT E.FK_SAIDAEQUIPAMENTOITEM, S.QTDECONTROLESAIDA, S.QTDECONTROLEACUMULADO, "
                                   "S.FK_CONTRATOSERVICOITEM, S.FK_LOCALESTOQUE, S.FK_UNIDADEFISICA FROM "
                                   "MANSAIDAEQUIPAMENTOITEM S JOIN MANENTRADAEQUIPAMENTOITEM E ON "
                                   "(E.PK_ENTRADAEQUIPAMENTOITEM = S.FK_ENTRADAEQUIPAMENTOITEMTROCA)")),
              "801 5.0000 230.00000 501 32 UN");
    // Reopening the saved exchange loads one return machine line and one exit machine line.
    TTrocaEquipamento aberta;
    aberta.Abre(chave);
    EXPECT_EQ(aberta.MaquinasSaida()->RecordCount(), 1);
    EXPECT_EQ(aberta.MaquinasEntrada()->RecordCount(), 1);
}

// The trigger makes every insert into exit lines fail, so Grava breaks after the return header has
// already been written.
TEST_F(TrocaEquipamentoTest, AFailureAfterTheReturnHeaderLeavesEveryTableAsBefore)
{
    const std::string antes = Tudo();
    m_db.Execute({"CREATE EXCEPTION E_TESTE_FALHA 'falha de teste'",
                  "CREATE TRIGGER T_TESTE_FALHA FOR MANSAIDAEQUIPAMENTOITEM BEFORE INSERT AS BEGIN EXCEPTION "
                  "E_TESTE_FALHA; END"});
    TTrocaEquipamento troca;
    Nova(troca);
    const qint64 linha = troca.AdicionaEntradaMaquina(QStringLiteral("M1"), TKxDecimal::FromInt(130));
    troca.AdicionaSaidaMaquina(linha, QStringLiteral("N1"), TKxDecimal::FromInt(5));
    const std::string erro = MensagemDe([&] { troca.Grava(); });
    // rfind at position 0 returning 0 means the message starts with that prefix; the trigger's own
    // text appears after it.
    EXPECT_EQ(erro.rfind("-Erro na criação do Pedido de Entrada !", 0), 0u) << erro;
    EXPECT_NE(erro.find("falha de teste"), std::string::npos) << erro;
    // Every table matches the snapshot: the return header was rolled back with the rest.
    EXPECT_EQ(Tudo(), antes);

    // The edits stay in hand: the save goes through once the fault is gone.
    m_db.Execute({"DROP TRIGGER T_TESTE_FALHA"});
    // The same object saves again once the trigger is gone, so the staged lines survived the
    // failed save.
    troca.Grava();
    EXPECT_EQ(Maquinas(), "M1 L 130.0000|N1 L ");
}

TEST_F(TrocaEquipamentoTest, TheNewExitIsBilledUpToTheContractsLatestBillingWhenDatedBeforeIt)
{
    // Each case holds the exchange date and the billing date expected on the new exit, an empty
    // text meaning none.
    struct Caso {
        QDate data;
        const char* esperado;
    };
    for (const Caso& c : {Caso{QDate(2026, 12, 5), "2026-12-10"}, Caso{QDate(2026, 12, 10), ""},
                          Caso{QDate(2026, 12, 20), ""}}) {
        m_db.Execute({"UPDATE MANSAIDAEQUIPAMENTOITEM SET SITUACAO = 'S' WHERE PK_SAIDAEQUIPAMENTOITEM = 801",
                      "UPDATE MANEQUIPAMENTO SET FK_SITUACAOEQUIPAMENTO = 'D', HORIMETROATUAL = 100 WHERE "
                      "PK_EQUIPAMENTO = 'N1'",
                      "UPDATE MANEQUIPAMENTO SET HORIMETROATUAL = 100 WHERE PK_EQUIPAMENTO = 'M1'"});
        const qint64 chave = Troca(true, false, c.data);
        EXPECT_EQ(Texto(QStringLiteral("SELECT S.DATAULTIMOFATURAMENTO FROM MANSAIDAEQUIPAMENTO S JOIN "
                                       "MANENTRADAEQUIPAMENTO E ON (E.FK_SAIDAEQUIPAMENTOTROCA = S.PK_SAIDAEQUIPAMENTO) "
                                       "WHERE E.PK_ENTRADAEQUIPAMENTO = %1")
                            .arg(chave)),
                  c.esperado)
            << c.data.toString(Qt::ISODate).toStdString();
    }
    // Contract 50's latest exit billing is 12-10; a contract with no exits gives an invalid date.
    EXPECT_EQ(TTrocaEquipamento::DataUltimoFaturamentoSaidas(50), QDate(2026, 12, 10));
    EXPECT_FALSE(TTrocaEquipamento::DataUltimoFaturamentoSaidas(999).isValid());
}

TEST_F(TrocaEquipamentoTest, LineChecksRefuseAndStageNothing)
{
    TTrocaEquipamento troca;
    Nova(troca);
    // Reading 90 is below the current 100 and 0 asks for a reading; neither attempt stages a line.
    EXPECT_EQ(MensagemDe([&] { troca.AdicionaEntradaMaquina(QStringLiteral("M1"), TKxDecimal::FromInt(90)); }),
              "-Horimetro atual MENOR que o informado, Verifique.");
    EXPECT_EQ(MensagemDe([&] { troca.AdicionaEntradaMaquina(QStringLiteral("M1"), TKxDecimal::FromInt(0)); }),
              "-Informe o horimetro.");
    EXPECT_EQ(troca.MaquinasEntrada()->RecordCount(), 0);
    // A machine that is not out with a client.
    EXPECT_NE(MensagemDe([&] { troca.AdicionaEntradaMaquina(QStringLiteral("N1"), TKxDecimal::FromInt(1)); }),
              "<no exception>");

    EXPECT_EQ(MensagemDe([&] { troca.AdicionaEntradaAcessorio(811, TKxDecimal::FromInt(3)); }),
              "-Qtde de entrada esta sendo maior que qtde da saida anterior.");
    const qint64 acessorio = troca.AdicionaEntradaAcessorio(811, TKxDecimal::FromInt(2));
    EXPECT_EQ(MensagemDe([&] { troca.AdicionaEntradaAcessorio(811, TKxDecimal::FromInt(1)); }),
              "-Qtde de entrada esta sendo maior que qtde da saida anterior.");
    // The exit quantity must equal the returned 2; product CORR is refused as well, without a
    // fixed message.
    EXPECT_EQ(MensagemDe([&] { troca.AdicionaSaidaAcessorio(acessorio, QStringLiteral("FAR"), TKxDecimal::FromInt(1)); }),
              "-Qtde saida diferente da quantidade de entrada!");
    EXPECT_NE(MensagemDe([&] { troca.AdicionaSaidaAcessorio(acessorio, QStringLiteral("CORR"), TKxDecimal::FromInt(2)); }),
              "<no exception>");
    // None of the refused calls left an exit accessory staged.
    EXPECT_EQ(troca.AcessoriosSaida()->RecordCount(), 0);

    // The equal reading is accepted; the return line still needs its exit line.
    const qint64 linha = troca.AdicionaEntradaMaquina(QStringLiteral("M1"), TKxDecimal::FromInt(100));
    troca.AdicionaSaidaAcessorio(acessorio, QStringLiteral("FAR"), TKxDecimal::FromInt(2));
    // Grava refuses while a return machine line has no exit line tied to it.
    EXPECT_EQ(MensagemDe([&] { troca.Grava(); }), "-É obrigatório informar o equipamento de \"Saída\"");
    // M1 is in 'L', so it cannot be the machine that goes out.
    EXPECT_EQ(MensagemDe([&] { troca.AdicionaSaidaMaquina(linha, QStringLiteral("M1"), TKxDecimal::FromInt(5)); }),
              "-Equipamento \"M1\" não está disponível para a troca !");
    // Nothing reached the database: M1 keeps meter 100 and no return header exists.
    EXPECT_EQ(Maquinas(), "M1 L 100.0000|N1 D ");
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM MANENTRADAEQUIPAMENTO")), "0");
}

TEST_F(TrocaEquipamentoTest, AnAccessoryExchangeClosesTheExitLineWhenAllCameBack)
{
    Troca(false, true);
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_PRODUTO, QTDEENTRADA, SITUACAO, MOTIVO, FK_SAIDAACESSORIOITEM FROM "
                                   "MANENTRADAACESSORIOITEM")),
              "FOLEO 2.0000 E T 811");
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_PRODUTO, QTDESAIDA, SITUACAO, MOTIVO, FK_CONTRATOSERVICOITEM FROM "
                                   "MANSAIDAACESSORIOITEM ORDER BY FK_PRODUTO")),
              "FAR 2.0000 S T 502|FOLEO 2.0000 E S 502");
}

TEST_F(TrocaEquipamentoTest, DeleteIsRefusedWithAnOREOrAnOrder)
{
    const qint64 chave = Troca();
    // Status '2' makes Exclui raise the ORE refusal.
    m_db.Execute({"UPDATE MANENTRADAEQUIPAMENTO SET STATUS = '2'"});
    {
        TTrocaEquipamento troca;
        troca.Abre(chave);
        EXPECT_EQ(MensagemDe([&] { troca.Exclui(); }), "-Exclusão não permitida, ORE já gerada.");
    }
    // With status '1' but order 77 set, Exclui returns false instead of raising, and every table
    // stays as it was.
    m_db.Execute({"UPDATE MANENTRADAEQUIPAMENTO SET STATUS = '1', FK_PEDIDO = 77"});
    const std::string antes = Tudo();
    TTrocaEquipamento troca;
    troca.Abre(chave);
    EXPECT_FALSE(troca.Exclui());
    EXPECT_EQ(Tudo(), antes);
}

TEST_F(TrocaEquipamentoTest, ADeleteRestoresMachinesAndExitLinesInOneTransaction)
{
    const std::string antes = Tudo();
    const qint64 chave = Troca(true, true);
    ASSERT_NE(Tudo(), antes);
    {
        // A failing step keeps the exchange whole.
        m_db.Execute({"CREATE EXCEPTION E_TESTE_FALHA 'falha de teste'",
                      "CREATE TRIGGER T_TESTE_FALHA FOR MANENTRADAEQUIPAMENTO BEFORE DELETE AS BEGIN EXCEPTION "
                      "E_TESTE_FALHA; END"});
        // Snapshot of the saved exchange, which the failing delete must leave identical.
        const std::string gravada = Tudo();
        TTrocaEquipamento troca;
        troca.Abre(chave);
        EXPECT_NE(MensagemDe([&] { troca.Exclui(); }).find("falha de teste"), std::string::npos);
        EXPECT_EQ(Tudo(), gravada);
        // The trigger is dropped so that the real delete below can go through.
        m_db.Execute({"DROP TRIGGER T_TESTE_FALHA"});
    }
    TTrocaEquipamento troca;
    troca.Abre(chave);
    bool perguntou = false;
    // Exclui takes a confirmation callback; returning true lets the delete go on.
    EXPECT_TRUE(troca.Exclui([&] {
        perguntou = true;
        return true;
    }));
    EXPECT_TRUE(perguntou);
    // The meter read on the way back stays: the machine did run those hours.
    EXPECT_EQ(Tudo(), "M1 L 130.0000|N1 D #800 M1 S S#0#0#1#811 S 2.0000#0");
}

TEST_F(TrocaEquipamentoTest, DeletingAReturnLineTakesItsExitLineAlong)
{
    const qint64 chave = Troca(true, true);
    TTrocaEquipamento troca;
    troca.Abre(chave);
    // Edita puts the opened exchange in edit mode before a line is removed.
    troca.Edita();
    troca.MaquinasEntrada()->First();
    // Removing the return line also removes the exit line tied to it, leaving no exit machine
    // line.
    troca.ExcluiEntradaMaquina(troca.MaquinasEntrada()->FieldByName(QStringLiteral("PK_ENTRADAEQUIPAMENTOITEM"))->AsLargeInt());
    EXPECT_EQ(troca.MaquinasSaida()->RecordCount(), 0);
    troca.Grava();
    EXPECT_EQ(Maquinas(), "M1 L 130.0000|N1 D ");
    EXPECT_EQ(Saidas(), "800 M1 S S");
}

TEST_F(TrocaEquipamentoTest, AtualizarTrocasRepairsTheExitsBillingDateAndTheReturnedLinesReason)
{
    const qint64 chave = Troca();
    m_db.Execute({"UPDATE MANSAIDAEQUIPAMENTOITEM SET MOTIVO = 'S', DATAULTIMOFATURAMENTO = '2026-12-25' WHERE "
                  "PK_SAIDAEQUIPAMENTOITEM = 801"});
    int passos = 0;
    // One exchange is reported as repaired, and the progress callback runs twice.
    EXPECT_EQ(TTrocaEquipamento::AtualizarTrocas([&](const QString&, int, int) { ++passos; }), 1);
    EXPECT_EQ(passos, 2);
    const QString exit = QStringLiteral("SELECT S.DATAULTIMOFATURAMENTO FROM MANSAIDAEQUIPAMENTO S JOIN "
                                        "MANENTRADAEQUIPAMENTO E ON (E.FK_SAIDAEQUIPAMENTOTROCA = "
                                        "S.PK_SAIDAEQUIPAMENTO) WHERE E.PK_ENTRADAEQUIPAMENTO = %1")
                             .arg(chave);
    EXPECT_EQ(Texto(exit), "2026-12-25");
    EXPECT_EQ(Texto(QStringLiteral("SELECT MOTIVO FROM MANSAIDAEQUIPAMENTOITEM WHERE PK_SAIDAEQUIPAMENTOITEM = 801")), "T");
    // Billed no later than the exchange: the new exit carries no date.
    m_db.Execute({"UPDATE MANSAIDAEQUIPAMENTOITEM SET DATAULTIMOFATURAMENTO = '2026-12-20' WHERE "
                  "PK_SAIDAEQUIPAMENTOITEM = 801"});
    TTrocaEquipamento::AtualizarTrocas();
    EXPECT_EQ(Texto(exit), "");
}

// The service defaults of the exit order: formula R1 and operation 61.
class TrocaDocumentosTest : public TrocaEquipamentoTest {
protected:
    void SetUp() override
    {
        TrocaEquipamentoTest::SetUp();
        // Turns on the default service formula R1 and operation 61, and gives N1 a basic value of
        // 14000.
        m_db.Execute({"UPDATE CONFIGGERAL SET PERMITIRFORMULAFISCALSERV = '1', FORMULAFISCALSERVICO = 'R1', "
                      "PERMITIROPERACAONOTASERV = '1', OPERACAONOTASERVICO = '61'",
                      "UPDATE MANEQUIPAMENTO SET VALORBASICO = 14000 WHERE PK_EQUIPAMENTO = 'N1'"});
    }
    // Order items in item order, with '-' and -1 standing for an empty formula and operation.
    std::string Itens(qint64 pedido)
    {
        return Texto(QStringLiteral("SELECT NUMEROITEM, DESCRICAO, FK_PRODUTO, QTDPEDIDA, PRECOUNITARIO, "
                                    "PRUNITARIOREAL, TOTALITEM, COALESCE(FK_MACRO, '-'), COALESCE(FK_OPERNOTA, -1), "
                                    "FK_LOCALESTOQUE, TIPOITEM FROM FATPEDIDOITEM WHERE FK_PEDIDO = %1 ORDER BY "
                                    "NUMEROITEM")
                         .arg(pedido));
    }
    // A single row of four counts: orders, order items, return headers with an order, and exits
    // with an order.
    std::string Pedidos()
    {
        return Texto(QStringLiteral("SELECT (SELECT COUNT(*) FROM FATPEDIDO), (SELECT COUNT(*) FROM FATPEDIDOITEM), "
                                    "(SELECT COUNT(*) FROM MANENTRADAEQUIPAMENTO WHERE FK_PEDIDO IS NOT NULL), (SELECT "
                                    "COUNT(*) FROM MANSAIDAEQUIPAMENTO WHERE FK_PEDIDO IS NOT NULL) FROM RDB$DATABASE"));
    }
};

TEST_F(TrocaDocumentosTest, TheOrdersOfAnEquipmentExchangeCarryTheDefaultsOnTheExitOnly)
{
    const qint64 chave = Troca();
    // first is the entry order and second the exit order.
    const QPair<qint64, qint64> pedidos = TTrocaEquipamento::GeraPedidos(chave);
    // Both items are priced at 900 in place 32, but only the exit item for N1 carries R1 and 61.
    EXPECT_EQ(Itens(pedidos.first), "1 M1    GERADOR GER 1.000000 900.000000 900.000000 900.0000 - -1 32 L");
    EXPECT_EQ(Itens(pedidos.second), "1 N1    GERADOR 150 KVA GER 1.000000 900.000000 900.000000 900.0000 R1 61 32 L");
    const std::string saida = Texto(QStringLiteral("SELECT FK_SAIDAEQUIPAMENTOTROCA FROM MANENTRADAEQUIPAMENTO"));
    // The entry order has freight '1', the return key in OBSNOTA3 and no operation; the exit order
    // has freight '2', the new exit key in OBSNOTA2 and operation 61; both name CTR000789 and
    // contract 50.
    EXPECT_EQ(Texto(QStringLiteral("SELECT TIPOPEDIDO, STATUSPEDIDO, TIPOFRETE, OBSNOTA1, COALESCE(OBSNOTA2, ''), "
                                   "COALESCE(OBSNOTA3, ''), COALESCE(FK_OPERNOTA, -1), FK_CONTRATOSERVICO FROM "
                                   "FATPEDIDO ORDER BY TIPOPEDIDO")),
              "E 5 1 CTR000789  " + std::to_string(chave) + " -1 50|S 5 2 CTR000789 " + saida + "  61 50");
    // Each header records the key of its own order.
    EXPECT_EQ(Texto(QStringLiteral("SELECT E.FK_PEDIDO, S.FK_PEDIDO FROM MANENTRADAEQUIPAMENTO E JOIN "
                                   "MANSAIDAEQUIPAMENTO S ON (S.PK_SAIDAEQUIPAMENTO = E.FK_SAIDAEQUIPAMENTOTROCA)")),
              std::to_string(pedidos.first) + " " + std::to_string(pedidos.second));
    const std::string antes = Pedidos();
    // A second call is refused and adds no order, no item and no link.
    EXPECT_EQ(MensagemDe([&] { TTrocaEquipamento::GeraPedidos(chave); }), "-Ja foi gerado pedido para esta troca.");
    EXPECT_EQ(Pedidos(), antes);
    // With its orders the exchange can no longer be deleted.
    TTrocaEquipamento troca;
    troca.Abre(chave);
    // Exclui returns false once the orders exist.
    EXPECT_FALSE(troca.Exclui());
}

TEST_F(TrocaDocumentosTest, AnAccessoryExchangeOrdersTheAccessoriesOnly)
{
    const qint64 chave = Troca(false, true);
    const QPair<qint64, qint64> pedidos = TTrocaEquipamento::GeraPedidos(chave);
    // The FOLEO entry and FAR exit items both take item 502's prices 12, 12.5 and 25 and place 31,
    // and no machine item is ordered.
    EXPECT_EQ(Itens(pedidos.first), "1 FOLEO    FILTRO OLEO FOLEO 1.000000 12.000000 12.500000 25.0000 - -1 31 A");
    EXPECT_EQ(Itens(pedidos.second), "1 FAR    FILTRO DE AR FAR 1.000000 12.000000 12.500000 25.0000 R1 61 31 A");
}

TEST_F(TrocaDocumentosTest, AWrongDefaultFormulaOrOperationRollsBothOrdersBack)
{
    const qint64 chave = Troca();
    const std::string antes = Pedidos();
    struct Caso {
        const char* config;
        const char* erro;
    };
    // The cases run in sequence on the same configuration, and the third puts formula R1 back
    // while setting operation 777.
    for (const Caso& c : {
             Caso{"UPDATE CONFIGGERAL SET FORMULAFISCALSERVICO = NULL",
                  "-Erro na criação do Pedido !\r\n>> Nas configurações do sistema esta informado Fórmula fiscal "
                  "padrão,\rmas não informou a fórmula"},
             Caso{"UPDATE CONFIGGERAL SET FORMULAFISCALSERVICO = 'X9'",
                  "-Erro na criação do Pedido !\r\n>>  Produto somador de notas :X9 informado nas configurações do "
                  "sistema nao existe,\rverifique o cadastro de Fórmula Fiscal."},
             Caso{"UPDATE CONFIGGERAL SET FORMULAFISCALSERVICO = 'R1', OPERACAONOTASERVICO = '777'",
                  "-Erro na criação do Pedido !\r\n>>  Operação de nota  :777 informado nas configurações do "
                  "sistema não existe,\rverifique o cadastro de Operação de nota."},
         }) {
        m_db.Execute({QString::fromUtf8(c.config)});
        EXPECT_EQ(MensagemDe([&] { TTrocaEquipamento::GeraPedidos(chave); }), c.erro);
        // After each failure the counts are as before, so the entry order was not kept either.
        EXPECT_EQ(Pedidos(), antes);
    }
    // Without the defaults the exit order carries none either.
    m_db.Execute({"UPDATE CONFIGGERAL SET PERMITIRFORMULAFISCALSERV = '0', PERMITIROPERACAONOTASERV = '0'"});
    // With both defaults turned off, the exit item carries no formula and no operation.
    const QPair<qint64, qint64> pedidos = TTrocaEquipamento::GeraPedidos(chave);
    EXPECT_EQ(Itens(pedidos.second), "1 N1    GERADOR 150 KVA GER 1.000000 900.000000 900.000000 900.0000 - -1 32 L");
}

TEST_F(TrocaDocumentosTest, TheNotesOfAnExchangeAreStoredTogetherWithTheirValuesAndAddress)
{
    const qint64 chave = Troca(true, true);
    const std::string saida = Texto(QStringLiteral("SELECT FK_SAIDAEQUIPAMENTOTROCA FROM MANENTRADAEQUIPAMENTO"));
    // first is the return note and second the exit note; both must have keys.
    const QPair<qint64, qint64> notas = TTrocaEquipamento::GeraNotasTroca(chave);
    ASSERT_GT(notas.first, 0);
    ASSERT_GT(notas.second, 0);
    auto itens = [&](qint64 nota) {
        return Texto(QStringLiteral("SELECT DESCRICAO, FK_PRODUTO, VLRUNITARIO, QUANTIDADE, FK_OPERNOTA, FK_MACRO, "
                                    "FK_UNIDADEFISICA FROM ITEMPEDIDONOTA WHERE FK_PEDIDONOTA = %1 ORDER BY "
                                    "PK_ITEMPEDIDONOTA")
                         .arg(nota));
    };
    // Machines at their product's basic value; accessories at the contract price, in the quantity that moved.
    EXPECT_EQ(itens(notas.first), "M1    GERADOR GER 15000.0000000000 1.0000 61 R1 UN|"
                                  "FOLEO    FILTRO OLEO FOLEO 12.5000000000 2.0000 61 R1 UN");
    EXPECT_EQ(itens(notas.second), "N1    GERADOR 150 KVA GER 15000.0000000000 1.0000 61 R1 UN|"
                                   "FAR    FILTRO DE AR FAR 12.5000000000 2.0000 61 R1 UN");
    auto mensagem = [&](qint64 nota) {
        return Texto(QStringLiteral("SELECT MENSAGEM FROM PEDIDONOTAMENSAGEM WHERE FK_PEDIDONOTA = %1").arg(nota));
    };
    // Message lines are joined with CR LF; the return note names the return key, the exit note
    // names the new exit key, and both end with customer order OC-77.
    EXPECT_EQ(mensagem(notas.first),
              "N. Contrato : CTR000789\r\nN. Entrada Equipamento : " + std::to_string(chave) + "\r\nSeu Pedido : OC-77");
    EXPECT_EQ(mensagem(notas.second),
              "N. Contrato : CTR000789\r\nN. Saida Equipamento : " + saida + "\r\nSeu Pedido : OC-77");
    // The service address is checked on the exit note.
    EXPECT_EQ(Texto(QStringLiteral("SELECT ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, CEP, PONTOREFERENCIA FROM "
                                   "NOTAENDPRESTSERVICO WHERE PK_PEDIDONOTA = %1")
                        .arg(notas.second)),
              "RUA DAS FLORES 120 GALPAO 2 CENTRO 18000000 AO LADO DA PRACA");
    // Both notes are for client 100 with operation 61, and take freight 1 for the return and 2 for
    // the exit from the contract.
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_CLIFOR, FK_OPERNOTA, TIPOFRETE FROM PEDIDONOTA WHERE PK_PEDIDONOTA IN "
                                   "(%1, %2) ORDER BY PK_PEDIDONOTA")
                        .arg(notas.first)
                        .arg(notas.second)),
              "100 61 1|100 61 2");
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_ENDENTREGA FROM NOTASAIDA WHERE PK_PEDIDONOTA = %1").arg(notas.second)),
              "301");
}

TEST_F(TrocaDocumentosTest, NotesAreBothOrNeither)
{
    const qint64 chave = Troca(true, true);
    auto contagem = [&] { return Texto(QStringLiteral("SELECT COUNT(*) FROM PEDIDONOTA")); };
    const std::string antes = contagem();
    // With inserts into NOTASAIDA failing, no PEDIDONOTA row survives, so neither note is kept.
    m_db.Execute({"CREATE EXCEPTION E_TESTE_FALHA 'falha de teste'",
                  "CREATE TRIGGER T_TESTE_FALHA FOR NOTASAIDA BEFORE INSERT AS BEGIN EXCEPTION E_TESTE_FALHA; END"});
    const std::string erro = MensagemDe([&] { TTrocaEquipamento::GeraNotasTroca(chave); });
    EXPECT_EQ(erro.rfind("-Erro na criação da nota !", 0), 0u) << erro;
    EXPECT_EQ(contagem(), antes);
    // With the trigger gone, turning off the default basic value makes pricing GER fail, and again
    // no note is stored.
    m_db.Execute({"DROP TRIGGER T_TESTE_FALHA", "UPDATE MANEQUIPAMENTO SET PADRAOVALORBASICO = '0'"});
    EXPECT_EQ(MensagemDe([&] { TTrocaEquipamento::GeraNotasTroca(chave); }),
              "-Erro na criação da nota !\r\n>> Valor Padrão do produto: GER não informado no cadastro de "
              "equipamento");
    EXPECT_EQ(contagem(), antes);
}

} // namespace
