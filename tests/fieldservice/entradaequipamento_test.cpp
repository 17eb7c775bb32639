// Returns of machines and accessories: the pre-withdrawal order that records
// only, "Gera ORE" and the save of a withdrawal order in one transaction with
// the machines, exit lines and service orders, the delete, the contract's
// closing, the accessory tally, the entry order, the incoming note and the
// O.R.E.'s bytes.
#include "campo_fixture.h"
#include "documentoentradaequipamento.h"
#include "entradaequipamento.h"
#include "itemnotaentrada.h"
#include "itempedidonota.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxprintertext.h"
#include "notaentrada.h"
#include "ordemretirada.h"
#include "prefaturamentoequipamentos.h"
#include "kxclientdataset.h"
#include "pedidonota.h"
#include "pedidonotamensagem.h"

#include <QDir>
#include <QFile>

#include <string>

namespace {

using campotest::CampoTest;
using campotest::kRemessa;

// Contract 50 with two generators out (M1 hour-metered at 100, M2 going to
// maintenance when it comes back) and 3 oil filters out, in exit 800.
class EntradaEquipamentoTest : public CampoTest {
protected:
    // As text, so that a failed comparison shows it.
    std::string Texto(const QString& sql) { return CampoTest::Texto(sql).toStdString(); }
    // This wraps the fixture's helper in std::string so that a failed comparison prints the
    // message itself.
    static std::string MensagemDe(const std::function<void()>& acao)
    {
        return campotest::MensagemDe(acao).toStdString();
    }
    // Contract 50 is set up with a machine item 501 (2 × 900, charged) and an accessory item 502
    // (3 filters, real price 12.5, total 37.5). GER has two stock places, 31 and 32, with 32 as
    // its default; FOLEO has 31 as its default.
    void SetUp() override
    {
        // The base fixture runs first, then kRemessa, so the updates below find the rows they
        // change.
        CampoTest::SetUp();
        m_db.Execute(kRemessa);
        m_db.Execute({
            "UPDATE FATPRODUTO SET PESOLIQUIDO = 80, PESOBRUTO = 95 WHERE PK_PRODUTO = 'GER'",
            "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (1, 'A VISTA')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, SERIE) VALUES ('1', 'NF', '1', '1')",
            "UPDATE PEDIDONOTACOMPLEMENTO SET FK_SERIENOTA = '1' WHERE PK_PEDIDONOTACOMPLEMENTO = 41",
            "UPDATE FATCONTRATOSERVICO SET TIPOFRETEENTRADA = '1', SEUPEDIDO = 'OC-77', FK_CONDPAGTO = 1 WHERE "
            "PK_CONTRATOSERVICO = 50",
            "INSERT INTO FATCONTRATOSERVICOITEM (PK_CONTRATOSERVICOITEM, FK_CONTRATOSERVICO, FK_PRODUTO, QTDE, "
            "PRECOUNITARIO, PRUNITARIOREAL, TOTALITEM, TIPOITEM, COBRAR, NUMEROITEM) VALUES (501, 50, 'GER', 2, 900, "
            "900, 1800, 'L', '1', 1)",
            "INSERT INTO FATCONTRATOSERVICOITEM (PK_CONTRATOSERVICOITEM, FK_CONTRATOSERVICO, FK_PRODUTO, QTDE, "
            "PRECOUNITARIO, PRUNITARIOREAL, TOTALITEM, TIPOITEM, COBRAR, NUMEROITEM) VALUES (502, 50, 'FOLEO', 3, "
            "12, 12.5, 37.5, 'A', '0', 2)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (31, 'PATIO', 1)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (32, 'OFICINA', 1)",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ESTOQUEDEFAULT) "
            "VALUES (1, 'GER', 1, 31, '0')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ESTOQUEDEFAULT) "
            "VALUES (2, 'GER', 1, 32, '1')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ESTOQUEDEFAULT) "
            "VALUES (3, 'FOLEO', 1, 31, '1')",
        });
        // Both machines start in situation "L", which Maquinas() reads as "M1 L …|M2 L ".
        Equipamento(QStringLiteral("M1"), QStringLiteral("L"));
        Equipamento(QStringLiteral("M2"), QStringLiteral("L"));
        m_db.Execute({
            "UPDATE MANEQUIPAMENTO SET CONTROLAHORIMETRO = '1', HORIMETROATUAL = 100 WHERE PK_EQUIPAMENTO = 'M1'",
            "UPDATE MANEQUIPAMENTO SET GERAOSSERVICO = '1' WHERE PK_EQUIPAMENTO = 'M2'",
            "UPDATE MANEQUIPAMENTO SET PADRAOVALORBASICO = '1', VALORBASICO = 15000 WHERE PK_EQUIPAMENTO = 'M1'",
            "INSERT INTO MANSAIDAEQUIPAMENTO (PK_SAIDAEQUIPAMENTO, FK_EMPRESAS, FK_CONTRATOSERVICO, FK_CLIFOR, "
            "DATASAIDA, HORASAIDA, MOTORISTA, OBS) VALUES (800, 1, 50, 100, '2026-12-01', '08:00', 'PEDRO', 'NA OBRA')",
            "INSERT INTO MANSAIDAEQUIPAMENTOITEM (PK_SAIDAEQUIPAMENTOITEM, FK_SAIDAEQUIPAMENTO, FK_EQUIPAMENTO, "
            "FK_PRODUTO, QTDECONTROLESAIDA, SITUACAO, MOTIVO, FK_CONTRATOSERVICOITEM, FK_UNIDADEFISICA, "
            "FK_LOCALESTOQUE) VALUES (801, 800, 'M1', 'GER', 100, 'S', 'S', 501, 'UN', 32)",
            "INSERT INTO MANSAIDAEQUIPAMENTOITEM (PK_SAIDAEQUIPAMENTOITEM, FK_SAIDAEQUIPAMENTO, FK_EQUIPAMENTO, "
            "FK_PRODUTO, QTDECONTROLESAIDA, SITUACAO, MOTIVO, FK_CONTRATOSERVICOITEM, FK_UNIDADEFISICA, "
            "FK_LOCALESTOQUE) VALUES (802, 800, 'M2', 'GER', 40, 'S', 'S', 501, 'UN', 32)",
            "INSERT INTO MANSAIDAACESSORIOITEM (PK_SAIDAACESSORIOITEM, FK_SAIDAEQUIPAMENTO, FK_ACESSORIO, FK_PRODUTO, "
            "QTDESAIDA, SITUACAO, MOTIVO, FK_CONTRATOSERVICOITEM, FK_UNIDADEFISICA, FK_LOCALESTOQUE) VALUES (811, 800, "
            "'FOLEO', 'FOLEO', 3, 'S', 'S', 502, 'UN', 31)",
        });
    }

    // This opens a new return on contract 50 and fills the header. The default date of 20/12/2026
    // and the hour 17:30 are what the order, note and billing tests later expect.
    void Nova(TEntradaEquipamento& entrada, const QDate& data = QDate(2026, 12, 20))
    {
        entrada.Novo();
        entrada.DefineContrato(50);
        TKxDataSet* c = entrada.Cabecalho();
        c->FieldByName(QStringLiteral("MOTORISTA"))->SetAsString(QStringLiteral("JOAO"));
        c->FieldByName(QStringLiteral("OBS"))->SetAsString(QStringLiteral("VOLTOU COM AVARIA"));
        c->FieldByName(QStringLiteral("DATAENTRADA"))->SetAsDateTime(QDateTime(data, QTime()));
        c->FieldByName(QStringLiteral("HORAENTRADA"))->SetAsString(QStringLiteral("17:30"));
    }

    // A stored pre-withdrawal order with both machines and `filtros` oil filters.
    qint64 PreORE(int filtros = 0, const TKxDecimal& leituraM1 = TKxDecimal::FromInt(150))
    {
        // The object only lives long enough to store the return; callers reopen it by the key it
        // returns.
        TEntradaEquipamento entrada;
        Nova(entrada);
        // M1's reading defaults to 150, above its 100; M2 comes back at 45, above its exit reading
        // of 40.
        entrada.AdicionaMaquina(801, QStringLiteral("M1"), leituraM1);
        entrada.AdicionaMaquina(802, QStringLiteral("M2"), TKxDecimal::FromInt(45));
        // Accessories are added only when filtros is positive, so PreORE() returns machines only.
        if (filtros > 0)
            entrada.AdicionaAcessorio(811, TKxDecimal::FromInt(filtros));
        // The save stores the return with status "1" and leaves the machines and exit lines as
        // they were; Entrada() then gives the new key.
        entrada.Grava();
        return entrada.Entrada();
    }

    // The pre-withdrawal order is reopened in a fresh object before GeraORE, as a user would
    // reopen it from the list.
    qint64 ORE(int filtros = 0)
    {
        const qint64 chave = PreORE(filtros);
        TEntradaEquipamento entrada;
        entrada.Abre(chave);
        entrada.GeraORE();
        return chave;
    }

    // A machine without a reading prints an empty last column, so M2's row ends in a space, as in
    // "M2 L ".
    std::string Maquinas()
    {
        return Texto(QStringLiteral("SELECT PK_EQUIPAMENTO, FK_SITUACAOEQUIPAMENTO, HORIMETROATUAL FROM MANEQUIPAMENTO "
                                    "ORDER BY 1"));
    }
    std::string Saidas()
    {
        // Each row reads as key, situation, reason, such as "801 S S" for a line still out.
        return Texto(QStringLiteral("SELECT PK_SAIDAEQUIPAMENTOITEM, SITUACAO, MOTIVO FROM MANSAIDAEQUIPAMENTOITEM ORDER "
                                    "BY 1 "));
    }
    std::string Acessorio() { return Texto(QStringLiteral("SELECT SITUACAO FROM MANSAIDAACESSORIOITEM")); }
    std::string Ordens()
    {
        return Texto(QStringLiteral("SELECT FK_EQUIPAMENTO, TIPOOS, DESCRICAODEFEITO, OSINTERNAEXTERNA, LOCALSERVICO, "
                                    "FK_CLIFOR, FK_CONTRATOSERVICO, QTDECONTROLE FROM MANOS ORDER BY PK_OS"));
    }
    std::string Status() { return Texto(QStringLiteral("SELECT STATUS FROM MANENTRADAEQUIPAMENTO ORDER BY 1")); }
    std::string Contrato()
    {
        return Texto(QStringLiteral("SELECT FK_STATUSCONTRATOSERVICO FROM FATCONTRATOSERVICO WHERE PK_CONTRATOSERVICO = 50"));
    }
    // This creates the exception E_TESTE_FALHA and then runs corpo, a trigger that raises it, so a
    // step can be made to fail inside the transaction.
    void Falha(const QString& corpo)
    {
        m_db.Execute({QStringLiteral("CREATE EXCEPTION E_TESTE_FALHA 'falha de teste'"), corpo});
    }
};

// Storing a pre-withdrawal order only records lines, with status 1. GeraORE then moves the
// machines, closes the exit lines and opens an order for M2, with status 2; a second GeraORE is
// refused.
TEST_F(EntradaEquipamentoTest, APreWithdrawalOrderRecordsOnlyAndGeraOREMovesTheMachines)
{
    const qint64 chave = PreORE();
    // The lines take stock place 32 from their exit lines; FK_OS is still empty, hence the
    // trailing space on each row.
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_EQUIPAMENTO, FK_LOCALESTOQUE, SITUACAO, MOTIVO, FK_UNIDADEFISICA, "
                                   "QTDECONTROLEENTRADA, FK_OS FROM MANENTRADAEQUIPAMENTOITEM ORDER BY 1")),
              "M1 32 E S UN 150.0000 |M2 32 E S UN 45.0000 ");
    // Status "1" marks a pre-withdrawal order.
    EXPECT_EQ(Status(), "1");
    EXPECT_EQ(Maquinas(), "M1 L 100.0000|M2 L ");
    EXPECT_EQ(Saidas(), "801 S S|802 S S");
    // No service order exists before GeraORE.
    EXPECT_EQ(Ordens(), "");

    TEntradaEquipamento entrada;
    entrada.Abre(chave);
    entrada.GeraORE();
    // Status "2" marks the return as an O.R.E.
    EXPECT_EQ(Status(), "2");
    // M2 goes to maintenance with an order; the hour meter is not read here.
    EXPECT_EQ(Maquinas(), "M1 D 100.0000|M2 M ");
    // Both exit lines move from "S" to "E".
    EXPECT_EQ(Saidas(), "801 E S|802 E S");
    // The order for M2 takes type P, an internal local service, client 100 and contract 50, and
    // the 45 read at the return.
    EXPECT_EQ(Ordens(), "M2 P MANUTENÇÃO I Interno 100 50 45.0000");
    // Only M2's return line is linked to the new order.
    EXPECT_EQ(Texto(QStringLiteral("SELECT E.FK_EQUIPAMENTO FROM MANENTRADAEQUIPAMENTOITEM E JOIN MANOS O ON "
                                   "(O.PK_OS = E.FK_OS)")),
              "M2");
    // GeraORE on a return that already has status 2 raises this message and changes nothing.
    EXPECT_EQ(MensagemDe([&] { entrada.GeraORE(); }), "-Esta entrada já é uma O.R.E. !");
}

TEST_F(EntradaEquipamentoTest, GeraOREStopsOnAZeroReadingAndAFailureLeavesEveryTableAsBefore)
{
    {
        // A zero reading for the hour-metered M1 makes GeraORE refuse before anything is written.
        const qint64 chave = PreORE(0, TKxDecimal::FromInt(0));
        TEntradaEquipamento entrada;
        entrada.Abre(chave);
        // The message names the machine whose reading is missing.
        EXPECT_EQ(MensagemDe([&] { entrada.GeraORE(); }), "-Informe o Horimetro do Equipamento: M1");
        EXPECT_EQ(Status(), "1");
        // The object's own status stays "1" as well, so a later retry is not blocked.
        EXPECT_EQ(entrada.Status().toStdString(), "1");
        EXPECT_EQ(Maquinas(), "M1 L 100.0000|M2 L ");
        EXPECT_EQ(Ordens(), "");
        // The rows are cleared so that the next PreORE is the only return in the database.
        m_db.Execute({"DELETE FROM MANENTRADAEQUIPAMENTOITEM", "DELETE FROM MANENTRADAEQUIPAMENTO"});
    }
    // The second machine's change fails after its service order was written.
    const qint64 chave = PreORE();
    // The trigger fires only on M2's update. M1's change and M2's service order are written before
    // it, so the rollback has to undo them.
    Falha(QStringLiteral("CREATE TRIGGER T_TESTE_FALHA FOR MANEQUIPAMENTO BEFORE UPDATE AS BEGIN IF "
                         "(NEW.PK_EQUIPAMENTO = 'M2') THEN EXCEPTION E_TESTE_FALHA; END"));
    TEntradaEquipamento entrada;
    entrada.Abre(chave);
    // The database error reaches the caller instead of being swallowed.
    EXPECT_TRUE(MensagemDe([&] { entrada.GeraORE(); }).find("falha de teste") != std::string::npos);
    // Every table reads as before the call: the status, both machines, both exit lines, the orders
    // and the line links.
    EXPECT_EQ(Status(), "1");
    EXPECT_EQ(entrada.Status().toStdString(), "1");
    EXPECT_EQ(Maquinas(), "M1 L 100.0000|M2 L ");
    EXPECT_EQ(Saidas(), "801 S S|802 S S");
    EXPECT_EQ(Ordens(), "");
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM MANENTRADAEQUIPAMENTOITEM WHERE FK_OS IS NOT NULL")), "0");

    // Without the trigger, the same object can run GeraORE again, which shows that the failure
    // left it at status 1.
    m_db.Execute({"DROP TRIGGER T_TESTE_FALHA"});
    entrada.GeraORE();
    EXPECT_EQ(Maquinas(), "M1 D 100.0000|M2 M ");
    // The retry makes exactly one order, so nothing from the failed attempt was kept.
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM MANOS")), "1");
}

// Lines added to a withdrawal order that is being edited are processed when it is saved, once; a
// later save of the same return repeats nothing.
TEST_F(EntradaEquipamentoTest, AWithdrawalOrderProcessesALineAtItsSaveOnlyOnce)
{
    // A withdrawal order that brought M2 back; M1 comes later.
    TEntradaEquipamento entrada;
    Nova(entrada);
    entrada.AdicionaMaquina(802, QStringLiteral("M2"), TKxDecimal::FromInt(45));
    entrada.Grava();
    // GeraORE runs on the object that was just saved, without reopening it.
    entrada.GeraORE();
    // The return is now an O.R.E.; Edita lets a further machine be added to it.
    entrada.Edita();
    struct Caso {
        int Leitura;
        const char* Mensagem;
    };
    // A reading of 0 is refused, and so is 99, which is below M1's current 100.
    for (const Caso& caso : {Caso{0, "-Informe o horimetro."},
                             Caso{99, "-Horimetro atual maior que o informado, Verifique."}})
        EXPECT_EQ(MensagemDe([&] { entrada.AdicionaMaquina(801, QStringLiteral("M1"), TKxDecimal::FromInt(caso.Leitura)); }),
                  caso.Mensagem);
    // 180 is above 100 and is accepted.
    entrada.AdicionaMaquina(801, QStringLiteral("M1"), TKxDecimal::FromInt(180));
    // Nothing is written before the save.
    EXPECT_EQ(Maquinas(), "M1 L 100.0000|M2 M ");
    entrada.Grava();
    // The save moves M1 to "D" and stores its reading of 180. M1 does not generate orders, so
    // MANOS still has only M2's one.
    EXPECT_EQ(Maquinas(), "M1 D 180.0000|M2 M ");
    EXPECT_EQ(Saidas(), "801 E S|802 E S");
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM MANOS")), "1");

    // Saving again processes nothing twice.
    entrada.Edita();
    // Only a header field changes before this save.
    entrada.Cabecalho()->FieldByName(QStringLiteral("OBS"))->SetAsString(QStringLiteral("CONFERIDO"));
    entrada.Grava();
    // The already processed lines were not processed again, so no second order appears.
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM MANOS")), "1");
}

// Deleting the processed lines of an O.R.E. gives the machines back, reopens the exit lines and
// removes the service order, unless the order is already closed.
TEST_F(EntradaEquipamentoTest, AProcessedLineDeletedGivesItsMachineBackAndTakesItsOrderAlong)
{
    const qint64 chave = ORE();
    TEntradaEquipamento entrada;
    entrada.Abre(chave);
    // MANOS holds only the order that ORE() opened for M2.
    const qint64 os = std::stoll(Texto(QStringLiteral("SELECT PK_OS FROM MANOS")));
    // This finds a return line's key by its machine.
    auto linha = [&](const char* equipamento) {
        return std::stoll(Texto(QStringLiteral("SELECT PK_ENTRADAEQUIPAMENTOITEM FROM MANENTRADAEQUIPAMENTOITEM WHERE "
                                               "FK_EQUIPAMENTO = '%1'")
                                    .arg(QLatin1String(equipamento))));
    };
    // A closed order keeps its line.
    m_db.Execute({QStringLiteral("UPDATE MANOS SET DATAFECHAMENTO = '2026-12-21' WHERE PK_OS = %1").arg(os)});
    entrada.Edita();
    // The message names the closed order, with a CR LF inside the text.
    EXPECT_EQ(MensagemDe([&] { entrada.ExcluiMaquina(linha("M2")); }),
              QStringLiteral("-Exclusão não permitida ! Ordem de Serviço \"%1\"\r\n com fechamento realizado !")
                  .arg(os)
                  .toStdString());
    // Clearing the closing date lets the same deletion go ahead.
    m_db.Execute({"UPDATE MANOS SET DATAFECHAMENTO = NULL"});
    entrada.ExcluiMaquina(linha("M2"));
    entrada.ExcluiMaquina(linha("M1"));
    // The deletions stay pending until the save, so the table still shows the O.R.E.'s situations.
    EXPECT_EQ(Maquinas(), "M1 D 100.0000|M2 M ");
    entrada.Grava();
    // M1 goes back to "L" with its reading still at 100, since the return did not write 150 to it.
    EXPECT_EQ(Maquinas(), "M1 L 100.0000|M2 L ");
    EXPECT_EQ(Saidas(), "801 S S|802 S S");
    EXPECT_EQ(Ordens(), "");
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM MANENTRADAEQUIPAMENTOITEM")), "0");
}

TEST_F(EntradaEquipamentoTest, AnORELineCancelledBeforeTheSaveLeavesNoReadingNorOrder)
{
    // The lines, the order and the situations are wiped, but the header with status 2 is kept, so
    // the next lines are added to an O.R.E.
    const qint64 chave = ORE();
    m_db.Execute({"DELETE FROM MANENTRADAEQUIPAMENTOITEM", "DELETE FROM MANOS",
                  "UPDATE MANEQUIPAMENTO SET FK_SITUACAOEQUIPAMENTO = 'L'",
                  "UPDATE MANSAIDAEQUIPAMENTOITEM SET SITUACAO = 'S'"});
    TEntradaEquipamento entrada;
    entrada.Abre(chave);
    entrada.Edita();
    // On an O.R.E., adding M1 with 300 and M2 with 45 would move them and open an order once
    // saved.
    entrada.AdicionaMaquina(801, QStringLiteral("M1"), TKxDecimal::FromInt(300));
    entrada.AdicionaMaquina(802, QStringLiteral("M2"), TKxDecimal::FromInt(45));
    // Cancelling drops both pending lines; no reading is stored and no order is opened.
    entrada.Cancela();
    EXPECT_EQ(Maquinas(), "M1 L 100.0000|M2 L ");
    EXPECT_EQ(Ordens(), "");
}

// A return cannot be deleted when it has an entry order, or when an exit line was billed on the
// return's own date; each refusal shows a message box, ending with "Exclusão não permitida."
TEST_F(EntradaEquipamentoTest, DeletionIsRefusedWithAnEntryOrderOrWhenBilledOnTheReturnsDate)
{
    struct Caso {
        const char* Nome;
        const char* Preparo;
        int Caixas;
    };
    // The entry-order case shows two boxes and the billing case one; only the last box's text is
    // checked.
    const Caso casos[] = {
        {"entry order", "UPDATE MANENTRADAEQUIPAMENTO SET FK_PEDIDO = 4321", 2},
        {"billed on the return's date", "UPDATE MANSAIDAEQUIPAMENTOITEM SET DATAULTIMOFATURAMENTO = '2026-12-20'", 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Each case starts from no return and no billing date.
        m_db.Execute({"DELETE FROM MANENTRADAEQUIPAMENTOITEM", "DELETE FROM MANENTRADAEQUIPAMENTO",
                      "UPDATE MANSAIDAEQUIPAMENTOITEM SET DATAULTIMOFATURAMENTO = NULL"});
        const qint64 chave = PreORE();
        m_db.Execute({QString::fromLatin1(caso.Preparo)});
        TEntradaEquipamento entrada;
        entrada.Abre(chave);
        // The sink counts the boxes shown while it is in scope.
        TKxScriptedMessageSink caixas;
        EXPECT_FALSE(entrada.Exclui());
        ASSERT_EQ(caixas.Count(), caso.Caixas);
        EXPECT_EQ(caixas.Last().Text, "Exclusão não permitida.");
        // Both lines are still there after a refused delete.
        EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM MANENTRADAEQUIPAMENTOITEM")), "2");
    }
    // Billed the day before the return: the return may go.
    m_db.Execute({"UPDATE MANSAIDAEQUIPAMENTOITEM SET DATAULTIMOFATURAMENTO = '2026-12-19'"});
    TEntradaEquipamento entrada;
    // This reopens the return left by the billing case.
    entrada.Abre(std::stoll(Texto(QStringLiteral("SELECT PK_ENTRADAEQUIPAMENTO FROM MANENTRADAEQUIPAMENTO"))));
    // The last billing date, 19/12, is before the return's date of 20/12, so the delete is
    // allowed.
    EXPECT_TRUE(entrada.Exclui());
}

// Deleting an O.R.E. in one transaction puts the machines back, reopens the exit and accessory
// lines, and removes its lines and order. A failure anywhere leaves it all untouched, and another
// return of the contract is kept.
TEST_F(EntradaEquipamentoTest, ADeletionRevertsTheReturnWholeOrNotAtAll)
{
    const qint64 chave = ORE(3);
    // Another return of the contract, with nothing in it that this delete touches.
    m_db.Execute({"INSERT INTO MANENTRADAEQUIPAMENTO (PK_ENTRADAEQUIPAMENTO, FK_CONTRATOSERVICO, FK_CLIFOR, STATUS, "
                  "DATAENTRADA, MOTORISTA) VALUES (9001, 50, 100, '1', '2026-12-02', 'ANA')",
                  "INSERT INTO MANENTRADAACESSORIOITEM (PK_ENTRADAACESSORIOITEM, FK_ENTRADAEQUIPAMENTO, FK_ACESSORIO, "
                  "FK_PRODUTO, QTDEENTRADA, SITUACAO) VALUES (9002, 9001, 'CORR', 'CORR', 1, 'E')"});
    EXPECT_EQ(Acessorio(), "E");
    // The trigger makes the removal of the service order fail after the other steps of the delete
    // have run.
    Falha(QStringLiteral("CREATE TRIGGER T_TESTE_FALHA FOR MANOS BEFORE DELETE AS BEGIN EXCEPTION E_TESTE_FALHA; END"));
    {
        // The object is scoped so that it is gone before the next checks read the tables.
        TEntradaEquipamento entrada;
        entrada.Abre(chave);
        EXPECT_TRUE(MensagemDe([&] { entrada.Exclui(); }).find("falha de teste") != std::string::npos);
    }
    EXPECT_EQ(Maquinas(), "M1 D 100.0000|M2 M ");
    EXPECT_EQ(Saidas(), "801 E S|802 E S");
    EXPECT_EQ(Acessorio(), "E");
    // The counts read as before: two returns, two machine lines, two accessory lines and one
    // order.
    EXPECT_EQ(Texto(QStringLiteral("SELECT (SELECT COUNT(*) FROM MANENTRADAEQUIPAMENTO), (SELECT COUNT(*) FROM "
                                   "MANENTRADAEQUIPAMENTOITEM), (SELECT COUNT(*) FROM MANENTRADAACESSORIOITEM), (SELECT "
                                   "COUNT(*) FROM MANOS) FROM RDB$DATABASE")),
              "2 2 2 1");

    m_db.Execute({"DROP TRIGGER T_TESTE_FALHA"});
    TEntradaEquipamento entrada;
    entrada.Abre(chave);
    int perguntas = 0;
    // Exclui calls the callback to ask for confirmation; the callback answers yes on its first
    // call and counts how often it is asked.
    EXPECT_TRUE(entrada.Exclui([&] { return ++perguntas == 1; }));
    // It is asked once only.
    EXPECT_EQ(perguntas, 1);
    EXPECT_EQ(Maquinas(), "M1 L 100.0000|M2 L ");
    EXPECT_EQ(Saidas(), "801 S S|802 S S");
    EXPECT_EQ(Acessorio(), "S");
    EXPECT_EQ(Texto(QStringLiteral("SELECT (SELECT COUNT(*) FROM MANENTRADAEQUIPAMENTO), (SELECT COUNT(*) FROM "
                                   "MANENTRADAEQUIPAMENTOITEM), (SELECT LIST(PK_ENTRADAACESSORIOITEM) FROM "
                                   "MANENTRADAACESSORIOITEM), (SELECT COUNT(*) FROM MANOS) FROM RDB$DATABASE")),
              "1 0 9002 0");
}

// With closing kind "E", the contract changes from status 5 to 3 only on a save that leaves
// nothing out; GeraORE does not close it.
TEST_F(EntradaEquipamentoTest, TheContractClosesOnlyWhenNothingIsOutAndNotByGeraORE)
{
    m_db.Execute({"UPDATE FATCONTRATOSERVICO SET TIPOENCERRAMENTO = 'E'"});
    const qint64 chave = PreORE(2);
    EXPECT_EQ(Acessorio(), "S");
    TEntradaEquipamento entrada;
    entrada.Abre(chave);
    entrada.GeraORE();
    // GeraORE leaves the contract at 5 even though both machines are back.
    EXPECT_EQ(Contrato(), "5");
    // A save with one filter still out leaves the contract open.
    entrada.Edita();
    entrada.Grava();
    EXPECT_EQ(Contrato(), "5");
    entrada.Edita();
    // The third filter brings the total returned to 3, equal to what left.
    entrada.AdicionaAcessorio(811, TKxDecimal::FromInt(1));
    entrada.Grava();
    EXPECT_EQ(Acessorio(), "E");
    EXPECT_EQ(Contrato(), "3");
}

// With closing kind "M", the contract stays at 5 even after everything has come back.
TEST_F(EntradaEquipamentoTest, AnotherClosingKindKeepsTheContractOpen)
{
    m_db.Execute({"UPDATE FATCONTRATOSERVICO SET TIPOENCERRAMENTO = 'M'"});
    const qint64 chave = ORE(3);
    TEntradaEquipamento entrada;
    entrada.Abre(chave);
    entrada.Edita();
    entrada.Grava();
    EXPECT_EQ(Contrato(), "5");
}

// A return may take back at most what left on an exit line, counting earlier returns, and needs a
// quantity above zero.
TEST_F(EntradaEquipamentoTest, AccessoriesComeBackUpToWhatLeft)
{
    struct Caso {
        int Saiu;
        int Voltou;
        int Nova;
        const char* Mensagem;
    };
    // Out 3 with 3 back leaves nothing, so the line counts as already returned. Out 5 with 4 back
    // and 2 more makes 6 > 5. A quantity of 0 is refused as missing.
    const Caso casos[] = {
        {3, 3, 1, "-\"Acessório já lançado na Entrada!\""},
        {5, 4, 2, "-Quantidade de Entrada não pode ser maior que a quatidade de Saída."},
        {5, 4, 0, "-Obrigatório informar o campo \"Quantidade\" !"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Mensagem);
        m_db.Execute({"DELETE FROM MANENTRADAACESSORIOITEM", "DELETE FROM MANENTRADAEQUIPAMENTO",
                      QStringLiteral("UPDATE MANSAIDAACESSORIOITEM SET QTDESAIDA = %1").arg(caso.Saiu),
                      QStringLiteral("INSERT INTO MANENTRADAEQUIPAMENTO (PK_ENTRADAEQUIPAMENTO, FK_CONTRATOSERVICO, "
                                     "FK_CLIFOR, STATUS) VALUES (9001, 50, 100, '1')"),
                      QStringLiteral("INSERT INTO MANENTRADAACESSORIOITEM (PK_ENTRADAACESSORIOITEM, "
                                     "FK_ENTRADAEQUIPAMENTO, FK_SAIDAACESSORIOITEM, FK_ACESSORIO, FK_PRODUTO, "
                                     "QTDEENTRADA) VALUES (9002, 9001, 811, 'FOLEO', 'FOLEO', %1)")
                          .arg(caso.Voltou)});
        TEntradaEquipamento entrada;
        Nova(entrada);
        EXPECT_EQ(MensagemDe([&] { entrada.AdicionaAcessorio(811, TKxDecimal::FromInt(caso.Nova)); }), caso.Mensagem);
    }
    // The last one fits, and closes the exit line with the save.
    TEntradaEquipamento entrada;
    // The last case is still in place: 5 out and 4 back, so 1 more fits.
    Nova(entrada);
    entrada.AdicionaAcessorio(811, TKxDecimal::FromInt(1));
    entrada.Grava();
    EXPECT_EQ(Acessorio(), "E");
}

TEST_F(EntradaEquipamentoTest, AMachineIsReturnedOnceFromTheSelectedExitLine)
{
    TEntradaEquipamento entrada;
    Nova(entrada);
    EXPECT_EQ(MensagemDe([&] { entrada.AdicionaMaquina(801, QStringLiteral("M2"), TKxDecimal::FromInt(1)); }),
              "-Equipamento \"M2\" não está na saída selecionada do contrato !");
    entrada.AdicionaMaquina(801, QStringLiteral("M1"), TKxDecimal::FromInt(150));
    // The same line cannot be added twice to one return.
    EXPECT_EQ(MensagemDe([&] { entrada.AdicionaMaquina(801, QStringLiteral("M1"), TKxDecimal::FromInt(150)); }),
              "-Equipamento já lançado na Entrada !");
    // Without any stock place for GER, adding M2 is refused.
    m_db.Execute({"DELETE FROM FATPRODLOCALEST WHERE FK_PRODUTO = 'GER'"});
    EXPECT_EQ(MensagemDe([&] { entrada.AdicionaMaquina(802, QStringLiteral("M2"), TKxDecimal::FromInt(1)); }),
              "-Local de estoque não cadastrado para o produto do equipamento !");
    // Contract 50 lists three exit lines to choose from, as many as exit 800 has: two machines and
    // one accessory.
    EXPECT_EQ(entrada.ItensSaida(50).size(), 3);
    // Contract 51 has no exits, so it cannot be chosen for a return.
    m_db.Execute({"INSERT INTO FATCONTRATOSERVICO (PK_CONTRATOSERVICO, FK_CLIFOR, NUMERO, FK_EMPRESAS, "
                  "FK_STATUSCONTRATOSERVICO, TIPOCONTRATOSERVICO) VALUES (51, 100, 'CTR000790', 1, 5, 'C')"});
    TEntradaEquipamento outra;
    outra.Novo();
    EXPECT_EQ(MensagemDe([&] { outra.DefineContrato(51); }), "-Não existem \"saídas\" para para este contrato!");
}

class PedidoEntradaTest : public EntradaEquipamentoTest {
protected:
    std::string Linhas()
    {
        // Rows are ordered by NUMEROITEM, so the machine lines must come first.
        return Texto(QStringLiteral("SELECT I.NUMEROITEM, I.FK_PRODUTO, I.DESCRICAO, I.QTDPEDIDA, I.PRECOUNITARIO, "
                                    "I.PRUNITARIOREAL, I.TOTALITEM, I.FK_MACRO, I.FK_OPERNOTA, I.FK_LOCALESTOQUE, "
                                    "I.TIPOITEM FROM FATPEDIDOITEM I ORDER BY I.NUMEROITEM"));
    }
};

// The entry order lists each machine once, at its standard value, then the accessories at their
// contract prices. It takes the service formula and operation from the configuration, and it is
// created only once per return.
TEST_F(PedidoEntradaTest, TheEntryOrderListsTheMachinesFirstAtTheirStandardValueOnce)
{
    // Both machines get a standard value of 15000, and the configuration turns on formula "R.1"
    // and operation "61" for services.
    m_db.Execute({"UPDATE MANEQUIPAMENTO SET PADRAOVALORBASICO = '1', VALORBASICO = 15000",
                  "UPDATE CONFIGGERAL SET PERMITIRFORMULAFISCALSERV = '1', FORMULAFISCALSERVICO = 'R.1', "
                  "PERMITIROPERACAONOTASERV = '1', OPERACAONOTASERVICO = '61'"});
    const qint64 chave = PreORE(2);
    const qint64 pedido = TDocumentoEntradaEquipamento::GeraPedidoEntrada(chave);
    // Each machine is a quantity-1 line at 15000 in stock place 32. The filter line has quantity 2
    // with the contract's prices of 12 and 12.5 and stock place 31.
    EXPECT_EQ(Linhas(),
              "1 GER M1    GERADOR 1.000000 15000.000000 15000.000000 15000.0000 R1 61 32 L|"
              "2 GER M2    GERADOR 1.000000 15000.000000 15000.000000 15000.0000 R1 61 32 L|"
              "3 FOLEO FOLEO    FILTRO DE OLEO 2.000000 12.000000 12.500000 37.5000 R1 61 31 A");
    // The header holds type "E", status 5, the return's hour and date, the contract number in
    // OBSNOTA1, the return key in OBSNOTA3, operation 61 and client 100.
    EXPECT_EQ(Texto(QStringLiteral("SELECT TIPOPEDIDO, STATUSPEDIDO, PEDIDONOTA, HORA, OBSNOTA1, OBSNOTA3, "
                                   "FK_CONTRATOSERVICO, FK_OPERNOTA, FK_CLIFOR, EMISSAO FROM FATPEDIDO")),
              QStringLiteral("E 5 P 17:30 CTR000789 %1 50 61 100 2026-12-20T00:00:00.0000").arg(chave).toStdString());
    // The return stores the new order's key, which is what PedidoExiste then finds.
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_PEDIDO FROM MANENTRADAEQUIPAMENTO")), std::to_string(pedido));
    EXPECT_TRUE(TEntradaEquipamento::PedidoExiste(pedido));
    // A second call fails; rfind at 0 checks only that the message starts with this text.
    EXPECT_EQ(MensagemDe([&] { TDocumentoEntradaEquipamento::GeraPedidoEntrada(chave); }).rfind(
                  "-Erro na criação do Pedido de Entrada !", 0),
              0u);
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM FATPEDIDO")), "1");
}

// Each bad service default, and a machine without a standard value, makes GeraPedidoEntrada fail
// with the cause appended, and leaves no order, no lines and no link.
TEST_F(PedidoEntradaTest, AWrongServiceDefaultOrAMissingStandardValueWritesNothing)
{
    struct Caso {
        const char* Config;
        const char* Mensagem;
    };
    const Caso casos[] = {
        {"UPDATE CONFIGGERAL SET PERMITIRFORMULAFISCALSERV = '1', FORMULAFISCALSERVICO = NULL",
         "Nas configurações do sistema esta informado Fórmula fiscal padrão,\rmas não informou a fórmula"},
        {"UPDATE CONFIGGERAL SET PERMITIRFORMULAFISCALSERV = '1', FORMULAFISCALSERVICO = 'X-9'",
         " Produto somador de notas :X9 informado nas preferências comerciais nao existe,\rverifique o cadastro de "
         "Fórmula Fiscal."},
        {"UPDATE CONFIGGERAL SET PERMITIROPERACAONOTASERV = '1', OPERACAONOTASERVICO = '777'",
         " Operação de nota  :777 informado nas configurações do sistema nao existe,\rverifique o cadastro de "
         "Operação de nota."},
        {"UPDATE MANEQUIPAMENTO SET PADRAOVALORBASICO = '0'",
         "Valor Padrão do produto: GER não informado no cadastro de equipamento"},
    };
    // All cases use the one pre-withdrawal order, which shows that each failure left it free of an
    // order.
    const qint64 chave = PreORE(2);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Config);
        // Both switches are turned off first, so only the case's own setting is active.
        m_db.Execute({"UPDATE CONFIGGERAL SET PERMITIRFORMULAFISCALSERV = '0', PERMITIROPERACAONOTASERV = '0'",
                      QString::fromLatin1(caso.Config)});
        // The message is the fixed heading, CR LF, ">> " and then the cause.
        EXPECT_EQ(MensagemDe([&] { TDocumentoEntradaEquipamento::GeraPedidoEntrada(chave); }),
                  std::string("-Erro na criação do Pedido de Entrada !\r\n>> ") + caso.Mensagem);
        // Nothing is written: no order, no order line, no key on the return.
        EXPECT_EQ(Texto(QStringLiteral("SELECT (SELECT COUNT(*) FROM FATPEDIDO), (SELECT COUNT(*) FROM FATPEDIDOITEM), "
                                       "(SELECT COALESCE(MAX(FK_PEDIDO), 0) FROM MANENTRADAEQUIPAMENTO) FROM "
                                       "RDB$DATABASE")),
                  "0 0 0");
        // This puts M1's standard value back as SetUp left it, in case the previous case turned it
        // off.
        m_db.Execute({"UPDATE MANEQUIPAMENTO SET PADRAOVALORBASICO = '1' WHERE PK_EQUIPAMENTO = 'M1'"});
    }
}

TEST_F(PedidoEntradaTest, TheIncomingNoteIsStoredWithItsValuesAndNamesTheReturn)
{
    // An earlier return of the same contract must not lend the note its key.
    m_db.Execute({"INSERT INTO MANENTRADAEQUIPAMENTO (PK_ENTRADAEQUIPAMENTO, FK_CONTRATOSERVICO, FK_CLIFOR, STATUS) "
                  "VALUES (9001, 50, 100, '1')"});
    const qint64 chave = PreORE(2);
    // The note is built and stored from the return; a null pointer would mean it was not created.
    std::unique_ptr<TNotaEntrada> nota = TDocumentoEntradaEquipamento::GeraNotaEntrada(chave);
    ASSERT_TRUE(nota);
    EXPECT_EQ(nota->property("Parametro").toInt(), 4);
    const qint64 pk = nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    ASSERT_GT(pk, 0);
    // The note has one line per machine at 15000, quantity 1, then the filters at the real price
    // of 12.5, quantity 2; each uses operation 61 and macro R1.
    EXPECT_EQ(Texto(QStringLiteral("SELECT DESCRICAO, VLRUNITARIO, QUANTIDADE, FK_OPERNOTA, FK_MACRO FROM "
                                   "ITEMPEDIDONOTA WHERE FK_PEDIDONOTA = %1 ORDER BY PK_ITEMPEDIDONOTA")
                        .arg(pk)),
              "M1  GERADOR 15000.0000000000 1.0000 61 R1|M2  GERADOR 15000.0000000000 1.0000 61 R1|"
              "FOLEO  FILTRO DE OLEO 12.5000000000 2.0000 61 R1");
    // The message lines are the contract number, the return key and the customer's order,
    // separated by CR LF.
    EXPECT_EQ(Texto(QStringLiteral("SELECT MENSAGEM FROM PEDIDONOTAMENSAGEM WHERE FK_PEDIDONOTA = %1").arg(pk)),
              QStringLiteral("N. Contrato : CTR000789\r\nN. Entrada Equipamento : %1\r\nSeu Pedido : OC-77").arg(chave).toStdString());
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_CLIFOR, FK_OPERNOTA FROM PEDIDONOTA WHERE PK_PEDIDONOTA = %1").arg(pk)),
              "100 61");
}

class OrdemRetiradaTest : public EntradaEquipamentoTest {
protected:
    // The static counter gives each print its own file, so a print that writes nothing cannot be
    // compared against an earlier file.
    QByteArray Imprime(qint64 entrada, bool pre)
    {
        static int n = 0;
        const QString arquivo = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("ore%1.prn").arg(++n));
        TKxPrinterText impressora;
        impressora.FileName = arquivo;
        // This prints to a text file and reads back its bytes for a byte-for-byte comparison.
        EXPECT_TRUE(TOrdemRetirada::ImprimeORE(impressora, entrada, pre));
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    static QByteArray Golden(const char* nome)
    {
        // The expected bytes come from the test data folder; a missing file fails with its name.
        QFile f(QStringLiteral(KOVA_FIELDSERVICE_TEST_DATA "/") + QString::fromLatin1(nome));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
        return f.readAll();
    }
    // The return as key 7001, dated 20/12/2026.
    void Renumera(qint64 chave)
    {
        // The child lines are moved to 7001 together with the header, so the print shows a fixed
        // key whatever key the generator gave.
        m_db.Execute({QStringLiteral("UPDATE MANENTRADAEQUIPAMENTOITEM SET FK_ENTRADAEQUIPAMENTO = 7001"),
                      QStringLiteral("UPDATE MANENTRADAACESSORIOITEM SET FK_ENTRADAEQUIPAMENTO = 7001"),
                      QStringLiteral("UPDATE MANENTRADAEQUIPAMENTO SET PK_ENTRADAEQUIPAMENTO = 7001 WHERE "
                                     "PK_ENTRADAEQUIPAMENTO = %1")
                          .arg(chave)});
    }
};

TEST_F(OrdemRetiradaTest, TheWithdrawalOrderMatchesTheForm)
{
    // A longer description exercises the width of the description column.
    m_db.Execute({"UPDATE MANEQUIPAMENTO SET DESCRICAO = 'GERADOR 150 KVA'"});
    Renumera(PreORE(2));
    EXPECT_EQ(Imprime(7001, false), Golden("ore_entrada.prn"));
    // An entry order without a note prints "0" at the foot.
    m_db.Execute({"INSERT INTO FATPEDIDO (PK_PEDIDO, NUMERO) VALUES (880, 'PEDE0000000001')",
                  "UPDATE MANENTRADAEQUIPAMENTO SET FK_PEDIDO = 880"});
    EXPECT_EQ(Imprime(7001, false), Golden("ore_entrada_pedido.prn"));
}

TEST_F(OrdemRetiradaTest, ThePreWithdrawalOrderListsWhatIsStillOut)
{
    m_db.Execute({"UPDATE MANEQUIPAMENTO SET DESCRICAO = 'GERADOR 150 KVA'",
                  "UPDATE MANSAIDAEQUIPAMENTOITEM SET SITUACAO = 'E' WHERE PK_SAIDAEQUIPAMENTOITEM = 802"});
    TEntradaEquipamento entrada;
    Nova(entrada);
    // The return is saved with no lines; the pre flag then prints what is still out on the
    // contract.
    entrada.Grava();
    Renumera(entrada.Entrada());
    EXPECT_EQ(Imprime(7001, true), Golden("pre_ore.prn"));
}

TEST_F(OrdemRetiradaTest, ThirtyLinesGoOverTwoPagesWithTheFooterOnTheLast)
{
    // Return 7001 is an O.R.E. with entry order 880, which is linked to note 44, number 12345.
    QStringList sql{"INSERT INTO MANENTRADAEQUIPAMENTO (PK_ENTRADAEQUIPAMENTO, FK_EMPRESAS, FK_CONTRATOSERVICO, "
                    "FK_CLIFOR, DATAENTRADA, HORAENTRADA, MOTORISTA, OBS, FK_PEDIDO, STATUS) VALUES (7001, 1, 50, 100, "
                    "'2026-12-20', '17:30', 'JOAO', 'FRAGIL', 880, '2')",
                    "INSERT INTO FATPEDIDO (PK_PEDIDO, NUMERO) VALUES (880, 'PEDE0000000001')",
                    "INSERT INTO FATNOTAFISCAL (PK_NOTAFISCAL, NUMERONOTA) VALUES (44, 12345)",
                    "INSERT INTO FATPEDIDONOTA (FK_NOTAFISCAL, FK_PEDIDO) VALUES (44, 880)"};
    // Thirty accessory lines, with quantities 1 to 30, are more than one page holds.
    for (int i = 1; i <= 30; ++i)
        sql << QStringLiteral("INSERT INTO MANENTRADAACESSORIOITEM (PK_ENTRADAACESSORIOITEM, FK_ENTRADAEQUIPAMENTO, "
                              "FK_SAIDAACESSORIOITEM, FK_ACESSORIO, FK_PRODUTO, QTDEENTRADA, SITUACAO, MOTIVO) VALUES "
                              "(%1, 7001, 811, 'FOLEO', 'FOLEO', %2, 'E', 'S')")
                   .arg(i)
                   .arg(i);
    m_db.Execute(sql);
    EXPECT_EQ(Imprime(7001, false), Golden("ore_duas_paginas.prn"));
}

TEST_F(OrdemRetiradaTest, AReturnWithoutLinesPrintsNothing)
{
    TEntradaEquipamento entrada;
    Nova(entrada);
    // A return saved without lines has nothing to print.
    entrada.Grava();
    TKxPrinterText impressora;
    impressora.FileName = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("vazia.prn"));
    // ImprimeORE returns false and creates no file at all.
    EXPECT_FALSE(TOrdemRetirada::ImprimeORE(impressora, entrada.Entrada(), false));
    EXPECT_FALSE(QFile::exists(impressora.FileName));
    // No note is linked to order key 12345 in this database, so its number reads "0".
    EXPECT_EQ(TOrdemRetirada::NumeroNotaPedido(12345), "0");
}

// The pre-invoicing reads a withdrawal order as the return made it: each
// machine billed up to its return, by days or by the reading it came back
// with, whichever is higher.
TEST_F(EntradaEquipamentoTest, ThePreInvoicingBillsTheMachinesOfAWithdrawalOrderUpToTheirReturn)
{
    // The contract bills by "O", and the machine item runs 30 days at factor 1.
    m_db.Execute({"UPDATE FATCONTRATOSERVICO SET TIPOFATURAMENTO = 'O' WHERE PK_CONTRATOSERVICO = 50",
                  "UPDATE FATCONTRATOSERVICOITEM SET QTDEDIAS = 30, FATOR = 1 WHERE PK_CONTRATOSERVICOITEM = 501"});
    // ORE() brings M1 back read 150 and sends M2 to maintenance.
    ORE();
    TPreFaturamentoEquipamentos pre;
    TPreFaturamentoEquipamentos::TFiltro filtro;
    filtro.Empresa = 1;
    filtro.TipoFaturamento = QStringLiteral("O");
    filtro.DataFaturamento = QDate(2026, 12, 31);
    // Processa reports 1, and its items list one row per machine.
    EXPECT_EQ(pre.Processa(filtro), 1);
    TKxClientDataSet* it = pre.Itens();
    QStringList linhas;
    // M2 has no hour meter, so it bills by days: 20 × 900 = 18000. M1 bills by reading, 150 − 100
    // = 50, which is above 20 days: 50 × 900 = 45000.
    for (it->First(); !it->Eof(); it->Next())
        linhas << QStringLiteral("%1 %2 %3 %4")
                      .arg(it->FieldByName(QStringLiteral("FK_Equipamento"))->AsString(),
                           it->FieldByName(QStringLiteral("DataEntrada"))->AsDate().toString(Qt::ISODate),
                           it->FieldByName(QStringLiteral("QtdeControleFaturar"))->AsBCD().Rescaled(2).ToString(),
                           it->FieldByName(QStringLiteral("TotalItem"))->AsBCD().Rescaled(2).ToString());
    // out 1 to 20 December: 20 days; M1 came back read 150 over its 100
    EXPECT_EQ(linhas.join(QLatin1Char('|')).toStdString(),
              "M2 2026-12-20 20.00 18000.00|M1 2026-12-20 50.00 45000.00");
}

} // namespace
