// Exits of machines and accessories: the save and the delete in one
// transaction with the machines' changes, the tally of the contract items,
// the hour meter, the remittance note and the delivery term's bytes.
#include "campo_fixture.h"
#include "itemnotasaida.h"
#include "itempedidonota.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxprintertext.h"
#include "notaendprestservico.h"
#include "notasaida.h"
#include "pedidonota.h"
#include "saidaequipamento.h"

#include <QDir>
#include <QFile>

namespace {

using campotest::CampoTest;
using campotest::MensagemDe;
using campotest::kRemessa;

// Drives TSaidaEquipamento against a seeded database and checks the rows it leaves behind. SetUp
// gives contract 50 two items: 501 for two GER and 502 for three FOLEO. It also adds stock
// locations for both products, machines M1 to M3, and a preventive item on M1. Tests build an exit
// through Nova, add lines, call Grava, Exclui, Edita or Cancela, and read the tables back as text;
// Falha plants a failing trigger to prove each save and delete is all or nothing. TermoEntregaTest
// prints the delivery term to a file and compares its bytes with stored forms, and
// SaidaFaturadaTest covers a billed header.
class SaidaEquipamentoTest : public CampoTest {
protected:
    void SetUp() override
    {
        CampoTest::SetUp();
        // GER has the non-default location 31 and the default 32, while FOLEO has only 31 as
        // default, so a saved machine line is expected in 32 and an accessory line in 31.
        m_db.Execute({
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) "
            "MATCHING (PK_UNIDADEFISICA)",
            "UPDATE FATPRODUTO SET FK_UNIDADEVENDA = 'UN', PESOLIQUIDO = 80, PESOBRUTO = 95 WHERE PK_PRODUTO = 'GER'",
            "UPDATE FATPRODUTO SET FK_UNIDADEVENDA = 'UN', PESOLIQUIDO = 1, PESOBRUTO = 1.2 WHERE PK_PRODUTO = 'FOLEO'",
            "INSERT INTO FATCONTRATOSERVICOITEM (PK_CONTRATOSERVICOITEM, FK_CONTRATOSERVICO, FK_PRODUTO, QTDE, "
            "PRUNITARIOREAL, COBRAR, NUMEROITEM) VALUES (501, 50, 'GER', 2, 900, '1', 1)",
            "INSERT INTO FATCONTRATOSERVICOITEM (PK_CONTRATOSERVICOITEM, FK_CONTRATOSERVICO, FK_PRODUTO, QTDE, "
            "PRUNITARIOREAL, COBRAR, NUMEROITEM) VALUES (502, 50, 'FOLEO', 3, 12.5, '0', 2)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (31, 'PATIO', 1)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (32, 'OFICINA', 1)",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ESTOQUEDEFAULT) "
            "VALUES (1, 'GER', 1, 31, '0')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ESTOQUEDEFAULT) "
            "VALUES (2, 'GER', 1, 32, '1')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ESTOQUEDEFAULT) "
            "VALUES (3, 'FOLEO', 1, 31, '1')",
        });
        Equipamento(QStringLiteral("M1"));
        Equipamento(QStringLiteral("M2"));
        Equipamento(QStringLiteral("M3"));
        // M1 changes FOLEO every 250 hour-meter units and its next change starts at 0; a saved
        // exit moves it to the exit's reading plus 250.
        m_db.Execute({
            "INSERT INTO MANEQUIPAMENTOITEMPREV (PK_EQUIPAMENTOITEMPREV, FK_EQUIPAMENTO, FK_PRODUTO, QTDEPREVENTIVA, "
            "QTDEPROXIMATROCA) VALUES (71, 'M1', 'FOLEO', 250, 0)",
        });
    }

    // A new exit of the contract with its driver, not yet saved.
    void Nova(TSaidaEquipamento& saida)
    {
        // Novo comes first so the fields below fill a fresh header; only the contract is set here,
        // yet the stored header ends up with client 100 and company 1.
        saida.Novo();
        saida.DefineContrato(50);
        saida.Cabecalho()->FieldByName(QStringLiteral("MOTORISTA"))->SetAsString(QStringLiteral("PEDRO"));
        saida.Cabecalho()->FieldByName(QStringLiteral("OBS"))->SetAsString(QStringLiteral("ENTREGAR PELA MANHA"));
        // Date and hour are fixed so printed forms and the note's emission hour, 08:15, come out
        // the same on every run.
        saida.Cabecalho()->FieldByName(QStringLiteral("DATASAIDA"))->SetAsDateTime(QDateTime(QDate(2026, 12, 10), QTime()));
        saida.Cabecalho()->FieldByName(QStringLiteral("HORASAIDA"))->SetAsString(QStringLiteral("08:15"));
    }

    // A stored exit with a machine and an accessory line; its key.
    qint64 Gravada(const QString& maquina = QStringLiteral("M1"))
    {
        // Uses an object of its own, so the caller gets only the key and must Abre it for later
        // work; hour meter 100 and two FOLEO are the values the tests read back.
        TSaidaEquipamento saida;
        Nova(saida);
        saida.AdicionaMaquina(501, maquina, TKxDecimal::FromInt(100));
        saida.AdicionaAcessorio(502, TKxDecimal::FromInt(2));
        saida.Grava();
        return saida.Saida();
    }

    // Rows come out ordered by machine, so a text like "M1 L|M2 D|M3 D" pairs each machine with
    // its state: L after a saved exit, D when free.
    QString Situacoes() { return Texto(QStringLiteral("SELECT PK_EQUIPAMENTO, FK_SITUACAOEQUIPAMENTO FROM MANEQUIPAMENTO ORDER BY 1")); }
    // Counts headers, machine lines and accessory lines in one row, so "0 0 0" means a failed step
    // left nothing stored.
    QString Contagens()
    {
        return Texto(QStringLiteral("SELECT (SELECT COUNT(*) FROM MANSAIDAEQUIPAMENTO), (SELECT COUNT(*) FROM "
                                    "MANSAIDAEQUIPAMENTOITEM), (SELECT COUNT(*) FROM MANSAIDAACESSORIOITEM) FROM "
                                    "RDB$DATABASE"));
    }
    // Makes every later event of that kind on the table raise "falha de teste" until the trigger
    // is dropped; the names are fixed, so a test plants it once.
    void Falha(const char* tabela, const char* evento)
    {
        m_db.Execute({QStringLiteral("CREATE EXCEPTION E_TESTE_FALHA 'falha de teste'"),
                      QStringLiteral("CREATE TRIGGER T_TESTE_FALHA FOR %1 BEFORE %2 AS BEGIN EXCEPTION "
                                     "E_TESTE_FALHA; END")
                          .arg(QLatin1String(tabela), QLatin1String(evento))});
    }
};

TEST_F(SaidaEquipamentoTest, ASavedExitRentsItsMachineAndPushesItsNextChanges)
{
    const qint64 chave = Gravada();
    ASSERT_GT(chave, 0);
    EXPECT_EQ(Situacoes(), "M1 L|M2 D|M3 D");
    // The machine line takes GER's default location 32, keeps reading 100 and points to item 501;
    // the accessory line takes FOLEO's location 31.
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_EQUIPAMENTO, SITUACAO, MOTIVO, FK_LOCALESTOQUE, QTDECONTROLESAIDA, "
                                   "FK_CONTRATOSERVICOITEM FROM MANSAIDAEQUIPAMENTOITEM WHERE FK_SAIDAEQUIPAMENTO = %1")
                        .arg(chave)),
              "M1 S S 32 100.0000 501");
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_ACESSORIO, QTDESAIDA, SITUACAO, MOTIVO, FK_LOCALESTOQUE FROM "
                                   "MANSAIDAACESSORIOITEM WHERE FK_SAIDAEQUIPAMENTO = %1")
                        .arg(chave)),
              "FOLEO 2.0000 S S 31");
    // 0 becomes 350: M1's reading of 100 plus the 250 interval of item 71.
    EXPECT_EQ(Texto(QStringLiteral("SELECT QTDEPROXIMATROCA FROM MANEQUIPAMENTOITEMPREV WHERE PK_EQUIPAMENTOITEMPREV = 71")),
              "350.0000");
    EXPECT_EQ(Texto(QStringLiteral("SELECT FK_CLIFOR, FK_EMPRESAS, MOTORISTA FROM MANSAIDAEQUIPAMENTO")), "100 1 PEDRO");
}

TEST_F(SaidaEquipamentoTest, AFailureInTheSaveLeavesEveryTableAsBeforeAndTheEditsToRetry)
{
    // Failing the preventive update must roll back the header, both lines and M1's rental along
    // with it.
    Falha("MANEQUIPAMENTOITEMPREV", "UPDATE");
    TSaidaEquipamento saida;
    Nova(saida);
    saida.AdicionaMaquina(501, QStringLiteral("M1"), TKxDecimal::FromInt(100));
    saida.AdicionaAcessorio(502, TKxDecimal::FromInt(2));
    EXPECT_TRUE(MensagemDe([&] { saida.Grava(); }).contains(QLatin1String("falha de teste")));
    EXPECT_EQ(Contagens(), "0 0 0");
    EXPECT_EQ(Situacoes(), "M1 D|M2 D|M3 D");
    EXPECT_EQ(Texto(QStringLiteral("SELECT QTDEPROXIMATROCA FROM MANEQUIPAMENTOITEMPREV")), "0.0000");

    // Grava on the same object, with no lines added again, stores everything, so a failed save
    // keeps the unsaved edits.
    m_db.Execute({"DROP TRIGGER T_TESTE_FALHA"});
    saida.Grava();
    EXPECT_EQ(Contagens(), "1 1 1");
    EXPECT_EQ(Situacoes(), "M1 L|M2 D|M3 D");
}

TEST_F(SaidaEquipamentoTest, AnExitWithoutLinesOrDriverIsNotSaved)
{
    TSaidaEquipamento saida;
    Nova(saida);
    EXPECT_EQ(MensagemDe([&] { saida.Grava(); }), "-Informar o(s) ítem(s) de saída do equipamento ou acessório !");
    saida.AdicionaAcessorio(502, TKxDecimal::FromInt(1));
    // Clearing the driver after a valid line leaves the driver as the only fault.
    saida.Cabecalho()->FieldByName(QStringLiteral("MOTORISTA"))->Clear();
    EXPECT_EQ(MensagemDe([&] { saida.Grava(); }), "-Obrigatório informar o campo \"Motorista\" !");
    EXPECT_EQ(Contagens(), "0 0 0");
}

TEST_F(SaidaEquipamentoTest, DeletionIsRefusedWithAnOrderAReturnOrABilledLine)
{
    struct Caso {
        const char* Nome;
        const char* Preparo;
        bool Excecao;
    };
    // Each case marks the just-saved exit in one way that must block deletion; Excecao tells
    // whether the refusal is raised or only shown in a box while Exclui returns false.
    const Caso casos[] = {
        {"order", "UPDATE MANSAIDAEQUIPAMENTO SET FK_PEDIDO = 4321", false},
        {"returned line",
         "INSERT INTO MANENTRADAEQUIPAMENTOITEM (PK_ENTRADAEQUIPAMENTOITEM, FK_EQUIPAMENTO, FK_SAIDAEQUIPAMENTOITEM) "
         "SELECT 1, FK_EQUIPAMENTO, PK_SAIDAEQUIPAMENTOITEM FROM MANSAIDAEQUIPAMENTOITEM",
         true},
        {"billed line", "UPDATE MANSAIDAEQUIPAMENTOITEM SET DATAULTIMOFATURAMENTO = '2026-12-01'", true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Emptied from entry lines down to headers and machines reset to D, so every case starts
        // from one fresh exit.
        m_db.Execute({"DELETE FROM MANENTRADAEQUIPAMENTOITEM", "DELETE FROM MANSAIDAACESSORIOITEM",
                      "DELETE FROM MANSAIDAEQUIPAMENTOITEM", "DELETE FROM MANSAIDAEQUIPAMENTO",
                      "UPDATE MANEQUIPAMENTO SET FK_SITUACAOEQUIPAMENTO = 'D'"});
        const qint64 chave = Gravada();
        m_db.Execute({QString::fromLatin1(caso.Preparo)});
        TSaidaEquipamento saida;
        saida.Abre(chave);
        // Records the boxes shown during the deletion, so the order case can read their count and
        // text.
        TKxScriptedMessageSink caixas;
        if (caso.Excecao) {
            const QString texto = MensagemDe([&] { saida.Exclui(); });
            EXPECT_TRUE(texto
                            .contains(QStringLiteral("Existe entrada associada a esta saída, ou ja existe Faturamento !"))) << texto.toStdString();
        } else {
            EXPECT_FALSE(saida.Exclui());
            ASSERT_EQ(caixas.Count(), 1);
            EXPECT_EQ(caixas.Last().Text, "Alteração não permitida !\r\nPedido \"4321\" associado a esta \"Saída\" !");
        }
        // Whichever way it is refused, nothing is deleted and M1 stays rented.
        EXPECT_EQ(Contagens(), "1 1 1");
        EXPECT_EQ(Situacoes(), "M1 L|M2 D|M3 D");
    }
}

TEST_F(SaidaEquipamentoTest, AnAllowedDeletionFreesTheMachinesAndAFailedOneKeepsThemRented)
{
    const qint64 chave = Gravada();
    // Planted after the save, so only the header delete fails.
    Falha("MANSAIDAEQUIPAMENTO", "DELETE");
    {
        // The first object goes out of scope before the retry opens a fresh one on the same key.
        TSaidaEquipamento saida;
        saida.Abre(chave);
        EXPECT_TRUE(MensagemDe([&] { saida.Exclui(); }).contains(QLatin1String("falha de teste")));
    }
    EXPECT_EQ(Contagens(), "1 1 1");
    // M1 stays L: freeing the machine is undone together with the failed delete.
    EXPECT_EQ(Situacoes(), "M1 L|M2 D|M3 D");

    m_db.Execute({"DROP TRIGGER T_TESTE_FALHA"});
    TSaidaEquipamento saida;
    saida.Abre(chave);
    EXPECT_TRUE(saida.Exclui());
    EXPECT_EQ(Contagens(), "0 0 0");
    EXPECT_EQ(Situacoes(), "M1 D|M2 D|M3 D");
}

TEST_F(SaidaEquipamentoTest, TheTallyCountsEachMachineOnce)
{
    // Two machines of the item out in another exit: none more may leave.
    Gravada(QStringLiteral("M1"));
    // Item 501 allows two, and M1 and M2 are now each out in an exit of their own.
    Gravada(QStringLiteral("M2"));
    {
        TSaidaEquipamento saida;
        Nova(saida);
        EXPECT_EQ(saida.QtdeSaiu(501), 2);
        // A third machine would exceed item 501's two, so it is refused as it is added, not at
        // save.
        EXPECT_EQ(MensagemDe([&] { saida.AdicionaMaquina(501, QStringLiteral("M3"), TKxDecimal::FromInt(10)); }),
                  "-Não ha mais saída a ser feita.");
        EXPECT_TRUE(saida.SaidaCompleta(501));
    }
    // A returned machine no longer counts as out, though the item stays complete.
    m_db.Execute({"UPDATE MANSAIDAEQUIPAMENTOITEM SET SITUACAO = 'E' WHERE FK_EQUIPAMENTO = 'M2'"});
    TSaidaEquipamento saida;
    Nova(saida);
    EXPECT_EQ(saida.QtdeSaiu(501), 1);
    EXPECT_TRUE(saida.SaidaCompleta(501));
}

TEST_F(SaidaEquipamentoTest, AStoredExitReopenedAndExtendedIsNotRefusedEarly)
{
    const qint64 chave = Gravada(QStringLiteral("M1"));
    TSaidaEquipamento saida;
    saida.Abre(chave);
    saida.Edita();
    // Right after Edita the stored M1 line counts once, not once from the table and again from the
    // loaded lines.
    EXPECT_EQ(saida.QtdeSaiu(501), 1);
    saida.AdicionaMaquina(501, QStringLiteral("M2"), TKxDecimal::FromInt(50));
    EXPECT_EQ(saida.QtdeSaiu(501), 2);
    // M2 filled item 501 to 2, so M3 is refused before any save.
    EXPECT_EQ(MensagemDe([&] { saida.AdicionaMaquina(501, QStringLiteral("M3"), TKxDecimal::FromInt(50)); }),
              "-Não ha mais saída a ser feita.");
    saida.Grava();
    EXPECT_EQ(Situacoes(), "M1 L|M2 L|M3 D");
}

TEST_F(SaidaEquipamentoTest, AccessoriesAreCheckedAgainstTheContractItem)
{
    TSaidaEquipamento saida;
    Nova(saida);
    // 3 is item 502's quantity: 4 is over it and 0 counts as no quantity, while exactly 3 is
    // accepted.
    EXPECT_EQ(MensagemDe([&] { saida.AdicionaAcessorio(502, TKxDecimal::FromInt(4)); }),
              "-Qtde de saída não pode ser maior que a qtde do contrato.");
    EXPECT_EQ(MensagemDe([&] { saida.AdicionaAcessorio(502, TKxDecimal::FromInt(0)); }),
              "-Obrigatório informar o campo \"Quantidade\" !");
    saida.AdicionaAcessorio(502, TKxDecimal::FromInt(3));
    // A second line for the same accessory is refused whatever its quantity.
    EXPECT_EQ(MensagemDe([&] { saida.AdicionaAcessorio(502, TKxDecimal::FromInt(1)); }),
              "-\"Acessório já lançado na Saída !");
    // With GER's stock locations gone, the machine line has no location to take and is refused as
    // it is added.
    m_db.Execute({"DELETE FROM FATPRODLOCALEST WHERE FK_PRODUTO = 'GER'"});
    EXPECT_EQ(MensagemDe([&] { saida.AdicionaMaquina(501, QStringLiteral("M1"), TKxDecimal::FromInt(10)); }),
              "-Local de estoque não cadastrado para este produto !");
}

TEST_F(SaidaEquipamentoTest, TheHourMeterIsCheckedAtOnceAndWrittenOnlyWithTheExit)
{
    // M1 is flagged to control its hour meter with a current reading of 500, against which each
    // reading is checked.
    m_db.Execute({"UPDATE MANEQUIPAMENTO SET CONTROLAHORIMETRO = '1', HORIMETROATUAL = 500 WHERE PK_EQUIPAMENTO = 'M1'"});
    auto horimetro = [this] {
        return Texto(QStringLiteral("SELECT HORIMETROATUAL FROM MANEQUIPAMENTO WHERE PK_EQUIPAMENTO = 'M1'"));
    };
    {
        TSaidaEquipamento saida;
        Nova(saida);
        // 400 is below 500 and 0 counts as missing; 600 is accepted.
        EXPECT_EQ(MensagemDe([&] { saida.AdicionaMaquina(501, QStringLiteral("M1"), TKxDecimal::FromInt(400)); }),
                  "-Horimetro atual maior que o informado, Verifique.");
        EXPECT_EQ(MensagemDe([&] { saida.AdicionaMaquina(501, QStringLiteral("M1"), TKxDecimal::FromInt(0)); }),
                  "-Informe o horimetro.");
        saida.AdicionaMaquina(501, QStringLiteral("M1"), TKxDecimal::FromInt(600));
        // Cancel after an accepted reading: the table still shows 500 and M1 is not rented, so
        // nothing is written before Grava.
        saida.Cancela();
        EXPECT_EQ(horimetro(), "500.0000");
        EXPECT_EQ(Situacoes(), "M1 D|M2 D|M3 D");
    }
    TSaidaEquipamento saida;
    Nova(saida);
    saida.AdicionaMaquina(501, QStringLiteral("M1"), TKxDecimal::FromInt(600));
    saida.Grava();
    EXPECT_EQ(horimetro(), "600.0000");
}

TEST_F(SaidaEquipamentoTest, TheRemittanceNoteCarriesTheLinesAndTheServiceAddress)
{
    // M2 carries GER's standard value though the exit sends M1: the note's GER price comes from
    // it, 1500.123456 shown at four places as 1500.1235.
    m_db.Execute({"UPDATE MANEQUIPAMENTO SET VALORBASICO = 1500.123456, PADRAOVALORBASICO = '1' WHERE "
                  "PK_EQUIPAMENTO = 'M2'",
                  "UPDATE FATCONTRATOSERVICO SET SEUPEDIDO = 'PC-9', TIPOFRETESAIDA = '1' WHERE PK_CONTRATOSERVICO = 50"});
    m_db.Execute(kRemessa);
    const qint64 chave = Gravada();
    // Built in memory from the stored exit; freight type comes from the contract and the emission
    // hour from the exit header.
    std::unique_ptr<TNotaSaida> nota = TSaidaEquipamento::MontaNotaRemessa(chave);
    EXPECT_EQ(nota->GetFieldAsLargeInt(TPedidoNota::fk_clifor), 100);
    EXPECT_EQ(nota->GetFieldAsLargeInt(TNotaSaida::fk_endEntrega), 301);
    EXPECT_EQ(nota->property("Parametro").toInt(), 2);
    EXPECT_EQ(nota->GetFieldAsString(TPedidoNota::tipoFrete), "1");
    EXPECT_EQ(nota->GetFieldAsString(TNota::horaEmissao), "08:15");
    EXPECT_EQ(nota->GetFieldAsLargeInt(TPedidoNota::fk_operNota), 61);

    TItemNotaSaida* itens = nota->GetItems();
    QStringList linhas;
    // Each line is flattened to product, price at 4 places, quantity at 0 places and description;
    // the machine line counts 1 unit, not its reading of 100, and the accessory keeps its 2 and
    // item 502's 12.5.
    for (itens->First(); !itens->Eof(); itens->Next())
        linhas << itens->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed() + QLatin1Char('|') +
                      itens->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario).Rescaled(4).ToString() + QLatin1Char('|') +
                      itens->GetFieldAsDecimal(TItemPedidoNota::quantidade).Rescaled(0).ToString() + QLatin1Char('|') +
                      itens->GetFieldAsString(TItemPedidoNota::descricao);
    EXPECT_EQ(linhas, QStringList({"GER|1500.1235|1|M1  GERADOR", "FOLEO|12.5000|2|FOLEO    FILTRO DE OLEO"}));

    TNotaEndPrestServico* endereco = nota->GetNotaEndPrestServico();
    EXPECT_EQ(endereco->GetFieldAsString(TNotaEndPrestServico::endereco), "RUA DAS FLORES");
    EXPECT_EQ(endereco->GetFieldAsString(TNotaEndPrestServico::numero), "120");
    EXPECT_EQ(endereco->GetFieldAsString(TNotaEndPrestServico::bairro), "CENTRO");
    EXPECT_EQ(endereco->GetFieldAsString(TNotaEndPrestServico::cep), "18000000");
    EXPECT_EQ(endereco->GetFieldAsString(TNotaEndPrestServico::pontoReferencia), "AO LADO DA PRACA");
    EXPECT_TRUE(endereco->IsFieldNull(TNotaEndPrestServico::fk_municipio));
    // Left in the note screen without a save: nothing was stored.
    EXPECT_FALSE(TSaidaEquipamento::NotaGravada(nota.get()));
}

TEST_F(SaidaEquipamentoTest, AMachineProductWithoutStandardValueStopsTheNoteByName)
{
    m_db.Execute(kRemessa);
    const qint64 chave = Gravada();
    // With no machine giving GER a standard value the note is not built, and the message names the
    // product.
    EXPECT_EQ(MensagemDe([&] { TSaidaEquipamento::MontaNotaRemessa(chave); }),
              "-Valor Padrão do produto: GER não informado no cadastro de equipamento");
}

class TermoEntregaTest : public SaidaEquipamentoTest {
protected:
    // Prints the term of the exit, or of all the contract's exits when todas is set, and returns
    // the file's bytes; a failed print or open is reported but the read still runs.
    QByteArray Imprime(qint64 saida, bool todas)
    {
        // A name of its own: the printer adds pages to a file that exists.
        static int n = 0;
        const QString arquivo = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("tet%1.prn").arg(++n));
        TKxPrinterText impressora;
        impressora.FileName = arquivo;
        EXPECT_TRUE(TSaidaEquipamento::ImprimeTET(impressora, saida, todas));
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    static QByteArray Golden(const char* nome)
    {
        // The stored form must match the printed bytes exactly, line ends included.
        QFile f(QStringLiteral(KOVA_FIELDSERVICE_TEST_DATA "/") + QString::fromLatin1(nome));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
        return f.readAll();
    }
};

TEST_F(TermoEntregaTest, OneExitMatchesTheForm)
{
    m_db.Execute({"UPDATE MANEQUIPAMENTO SET DESCRICAO = 'GERADOR 150 KVA' WHERE PK_EQUIPAMENTO = 'M1'"});
    const qint64 chave = Gravada();
    // The generated key becomes 7001 in the header and in both line tables so the printed number
    // matches the form; the line updates need no WHERE because only this exit exists.
    m_db.Execute({QStringLiteral("UPDATE MANSAIDAEQUIPAMENTO SET PK_SAIDAEQUIPAMENTO = 7001 WHERE PK_SAIDAEQUIPAMENTO = %1").arg(chave),
                  QStringLiteral("UPDATE MANSAIDAEQUIPAMENTOITEM SET FK_SAIDAEQUIPAMENTO = 7001"),
                  QStringLiteral("UPDATE MANSAIDAACESSORIOITEM SET FK_SAIDAEQUIPAMENTO = 7001")});
    EXPECT_EQ(Imprime(7001, false), Golden("tet_uma_saida.prn"));
    // Printing marks every machine line as printed: the only distinct IMPRESSO left is 1.
    EXPECT_EQ(Texto(QStringLiteral("SELECT DISTINCT IMPRESSO FROM MANSAIDAEQUIPAMENTOITEM")), "1");
}

TEST_F(TermoEntregaTest, AllExitsOfTheContractAreNumberedFromOne)
{
    const qint64 primeira = Gravada(QStringLiteral("M1"));
    // With the accessory lines deleted, each exit ends with a single machine line.
    m_db.Execute({"UPDATE FATCONTRATOSERVICOITEM SET QTDE = 3 WHERE PK_CONTRATOSERVICOITEM = 501",
                  "DELETE FROM MANSAIDAACESSORIOITEM"});
    TSaidaEquipamento saida;
    Nova(saida);
    // A different observation tells the second exit apart on the printed form.
    saida.Cabecalho()->FieldByName(QStringLiteral("OBS"))->SetAsString(QStringLiteral("SEGUNDA ENTREGA"));
    saida.AdicionaMaquina(501, QStringLiteral("M2"), TKxDecimal::FromInt(75));
    saida.Grava();
    // Both keys are fixed, 7001 and 7002, so the combined form prints stable numbers; printing
    // from 7001 with todas set must still cover 7002.
    m_db.Execute({QStringLiteral("UPDATE MANSAIDAEQUIPAMENTOITEM SET FK_SAIDAEQUIPAMENTO = 7001 WHERE FK_SAIDAEQUIPAMENTO = %1").arg(primeira),
                  QStringLiteral("UPDATE MANSAIDAEQUIPAMENTO SET PK_SAIDAEQUIPAMENTO = 7001 WHERE PK_SAIDAEQUIPAMENTO = %1").arg(primeira),
                  QStringLiteral("UPDATE MANSAIDAEQUIPAMENTOITEM SET FK_SAIDAEQUIPAMENTO = 7002 WHERE FK_SAIDAEQUIPAMENTO = %1").arg(saida.Saida()),
                  QStringLiteral("UPDATE MANSAIDAEQUIPAMENTO SET PK_SAIDAEQUIPAMENTO = 7002 WHERE PK_SAIDAEQUIPAMENTO = %1").arg(saida.Saida())});
    EXPECT_EQ(Imprime(7001, true), Golden("tet_todas_saidas.prn"));
}

TEST_F(TermoEntregaTest, ThirtyLinesGoOverTwoPagesWithTheFooterOnTheLast)
{
    // The exit is inserted by SQL with order 880, whose note 44 is number 12345, so the form has
    // an order and a note to show.
    QStringList sql{"INSERT INTO MANSAIDAEQUIPAMENTO (PK_SAIDAEQUIPAMENTO, FK_EMPRESAS, FK_CONTRATOSERVICO, FK_CLIFOR, "
                    "DATASAIDA, HORASAIDA, MOTORISTA, OBS, FK_PEDIDO) VALUES (7001, 1, 50, 100, '2026-12-10', '08:15', "
                    "'PEDRO', 'FRAGIL', 880)",
                    "INSERT INTO FATPEDIDO (PK_PEDIDO, NUMERO) VALUES (880, 'PEDS0000000001')",
                    "INSERT INTO FATNOTAFISCAL (PK_NOTAFISCAL, NUMERONOTA) VALUES (44, 12345)",
                    "INSERT INTO FATPEDIDONOTA (FK_NOTAFISCAL, FK_PEDIDO) VALUES (44, 880)"};
    // Thirty FOLEO lines with quantities 1 to 30 go straight into the table, outside the check
    // that caps item 502 at 3.
    for (int i = 1; i <= 30; ++i)
        sql << QStringLiteral("INSERT INTO MANSAIDAACESSORIOITEM (PK_SAIDAACESSORIOITEM, FK_SAIDAEQUIPAMENTO, "
                              "FK_CONTRATOSERVICOITEM, FK_ACESSORIO, FK_PRODUTO, QTDESAIDA, SITUACAO, MOTIVO) VALUES "
                              "(%1, 7001, 502, 'FOLEO', 'FOLEO', %2, 'S', 'S')")
                   .arg(i)
                   .arg(i);
    m_db.Execute(sql);
    EXPECT_EQ(Imprime(7001, false), Golden("tet_duas_paginas.prn"));
}

} // namespace

namespace {

// Reuses the exit fixture for an exit whose header is already billed.
class SaidaFaturadaTest : public SaidaEquipamentoTest {};

TEST_F(SaidaFaturadaTest, ABilledExitOpensButItsHeaderStaysAsItIs)
{
    const qint64 chave = Gravada();
    // Billing is marked on the header here, not on a line as in the deletion cases.
    m_db.Execute({"UPDATE MANSAIDAEQUIPAMENTO SET DATAULTIMOFATURAMENTO = '2026-12-15'"});
    TSaidaEquipamento saida;
    saida.Abre(chave);
    EXPECT_EQ(saida.Saida(), chave);
    // Abre still works and Saida returns the key, but Edita raises and leaves the object out of
    // edit mode.
    EXPECT_EQ(MensagemDe([&] { saida.Edita(); }), "-Saída já faturada: o cabeçalho não pode ser alterado.");
    EXPECT_FALSE(saida.EmEdicao());
}

} // namespace
