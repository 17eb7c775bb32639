// The machine register's checks, the staged situation changes of exits and
// returns with their authorisations, the next preventive changes and the
// location statements.
#include "campo_fixture.h"

#include "classequipamento.h"
#include "dmman.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "localizacaoequipamentodao.h"

#include <memory>

namespace campotest {
namespace {

using TEquip = TEntidadeCustom::Ptr<TClassEquipamento>;

class EquipamentoTest : public CampoTest {
protected:
    // An exit of the contract with one line per machine, and their return
    // when `devolvido`; lines billed up to `faturado` when valid.
    void Saida(qint64 saida, const QStringList& maquinas, qint64 pedido = 0)
    {
        // The exit row belongs to company 1 and contract 50. A `pedido` of zero or less writes
        // NULL into FK_PEDIDO, so the default means an exit with no order, while `Saida(1, ...,
        // 4321)` stores order 4321, whose number the refusal message later quotes.
        m_db.Execute({QStringLiteral("INSERT INTO MANSAIDAEQUIPAMENTO (PK_SAIDAEQUIPAMENTO, FK_EMPRESAS, "
                                     "FK_CONTRATOSERVICO, FK_PEDIDO, DATASAIDA) VALUES (%1, 1, 50, %2, '2026-11-02')")
                          .arg(saida)
                          .arg(pedido > 0 ? QString::number(pedido) : QStringLiteral("NULL"))});
        int n = 0;
        for (const QString& maquina : maquinas) {
            // Each machine is created with situation L before its line is inserted, which is why
            // `Situacoes()` starts as "E1 L|E2 L" in every exit test.
            Equipamento(maquina, QStringLiteral("L"));
            // Each line starts with SITUACAO and MOTIVO both 'S', product GER and a control
            // quantity of 1200.
            m_db.Execute({QStringLiteral("INSERT INTO MANSAIDAEQUIPAMENTOITEM (PK_SAIDAEQUIPAMENTOITEM, "
                                         "FK_SAIDAEQUIPAMENTO, FK_EQUIPAMENTO, FK_PRODUTO, SITUACAO, MOTIVO, "
                                         "QTDECONTROLESAIDA) VALUES (%1, %2, '%3', 'GER', 'S', 'S', 1200)")
                              .arg(saida * 10 + (++n))
                              .arg(saida)
                              .arg(maquina)});
        }
    }

    // The caller owns the opened query. The entity reads it through `SetValidQry` and is not given
    // ownership, so the returned pointer must stay alive for as long as the entity uses it.
    std::unique_ptr<TKxDataSet> Abre(const QString& sql)
    {
        std::unique_ptr<TKxDataSet> q(TKxDataSet::CreateQuery(sql));
        q->Open();
        return q;
    }

    // Lists every machine with its situation, ordered by key. The expectations show that `Texto`
    // joins columns with a space and rows with '|', so two machines read as "E1 L|E2 L".
    QString Situacoes() { return Texto(QStringLiteral("SELECT PK_EQUIPAMENTO, FK_SITUACAOEQUIPAMENTO FROM MANEQUIPAMENTO ORDER BY 1")); }
};

// Each case starts from a new record that passes validation, changes one part of it, and compares
// the exact list of errors, in the order `ValidateRecord` reports them, under the given
// preventive-items parameter.
TEST_F(EquipamentoTest, FieldChecksFollowThePreventiveItemsParameter)
{
    // An empty `Esperado` means the record must validate; otherwise `ValidateRecord` must return
    // false and `Errors()` must equal the list exactly.
    struct Caso {
        const char* Nome;
        bool ItensPreventiva;
        std::function<void(TKxDataSet*)> Muda;
        QStringList Esperado;
    };
    // Builds a change that sets one field. The field name pointer and the value are captured by
    // copy, so the returned lambda stays usable after `poe` returns.
    auto poe = [](const char* campo, const QVariant& valor) {
        return [campo, valor](TKxDataSet* q) { q->FieldByName(QString::fromLatin1(campo))->SetValue(valor); };
    };
    const QString motor = QStringLiteral("Obrigatório informar o campo \"Modelo do Motor\" [MODELO MOTOR,MODELO MOTOR,Error]");
    // These are the fields required only when EQUIPOPERARITENSMANPREV is false, listed in report
    // order. Each message ends with the field name twice and the severity in brackets.
    const QStringList seisDoMotor = {
        motor,
        QStringLiteral("Obrigatório informar o campo \"Dimensão\" [DIMENSÃO,DIMENSÃO,Error]"),
        QStringLiteral("Obrigatório informar o campo \"Fabricante\" [FABRICANTE,FABRICANTE,Error]"),
        QStringLiteral("Obrigatório informar o campo \"Potência\" [POTENCIA,POTENCIA,Error]"),
        QStringLiteral("Obrigatório informar o campo \"Valor Básico\" [VALORBASICO,VALORBASICO,Error]"),
        QStringLiteral("Obrigatório informar o campo \"Data Fabricação\" [DATAFABRICACAO,DATAFABRICACAO,Error]"),
    };
    const Caso casos[] = {
        {"with preventive items the engine data is not asked", true, [](TKxDataSet*) {}, {}},
        {"without them six more fields are required", false, [](TKxDataSet*) {}, seisDoMotor},
        {"unit HQ passes", true, poe("UNIDADECONTROLE", QStringLiteral("HQ")), {}},
        {"unit XX is refused", true, poe("UNIDADECONTROLE", QStringLiteral("XX")),
         {QStringLiteral("\"Unidade Inválida\" ! Selecione uma opção da lista ! [UNIDADECONTROLE,UNIDADECONTROLE,Error]")}},
        {"empty unit", true, poe("UNIDADECONTROLE", QVariant()),
         {QStringLiteral("Obrigatório informar o campo \"Unidade\" [UNIDADECONTROLE,UNIDADECONTROLE,Error]")}},
        {"meter outside the list", true, poe("MEDIDOR", QStringLiteral("RELOGIO")),
         {QStringLiteral("\"Medidor Inválido\" ! Selecione uma opção da lista ! [MEDIDOR,MEDIDOR,Error]")}},
        {"situation outside the list", true, poe("FK_SITUACAOEQUIPAMENTO", QStringLiteral("X")),
         {QStringLiteral("\"Situação Inválida\" ! Selecione uma opção da lista ! "
                         "[FK_SITUACAOEQUIPAMENTO,FK_SITUACAOEQUIPAMENTO,Error]")}},
        {"no group, number, description nor model", true,
         [](TKxDataSet* q) {
             // Clearing the four identity fields yields four messages in this order. The model's
             // message names "MODELO MÁQUINA" and not the column name MODELOMAQUINA.
             for (const char* c : {"FK_PRODUTO", "PK_EQUIPAMENTO", "DESCRICAO", "MODELOMAQUINA"})
                 q->FieldByName(QString::fromLatin1(c))->Clear();
         },
         {QStringLiteral("Obrigatório informar o campo \"Produto\" do Grupo de Equipamento [FK_PRODUTO,FK_PRODUTO,Error]"),
          QStringLiteral("Obrigatório informar o Campo \"Número do Equipamento\" ! [PK_EQUIPAMENTO,PK_EQUIPAMENTO,Error]"),
          QStringLiteral("Obrigatório informar o campo \"Descrição\" [DESCRICAO,DESCRICAO,Error]"),
          QStringLiteral("Obrigatório informar o campo \"Modelo da Máquina\" [MODELO MÁQUINA,MODELO MÁQUINA,Error]")}},
        {"a basic value not marked as default is not required", false,
         [](TKxDataSet* q) {
             // With PADRAOVALORBASICO at "0" the basic-value entry (index 4) drops out. `mid(0,
             // 4)` keeps indices 0 to 3 and `mid(5)` keeps index 5, leaving five of the six
             // messages.
             q->FieldByName(QStringLiteral("PADRAOVALORBASICO"))->SetAsString(QStringLiteral("0"));
         },
         QStringList(seisDoMotor).mid(0, 4) + QStringList(seisDoMotor).mid(5)},
    };
    // Each case gets its own dataset and entity, so neither the record nor the collected errors
    // carry over from the case before.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // The parameter is set again for every case, because the expected list depends on it: true
        // drops the six engine fields, false requires them.
        Configura("EQUIPOPERARITENSMANPREV", caso.ItensPreventiva);
        TKxDataSet* q = DmMan()->Cria(TdmMan::TConsulta::qManEquipamento, nullptr);
        // `Cria` returns a raw pointer; `dono` takes ownership so the dataset is freed at the end
        // of each iteration while `q` keeps being used.
        std::unique_ptr<TKxDataSet> dono(q);
        // No machine has key -1, so the query opens empty and `Insert` starts a new record, which
        // is where the default situation D and company 1 checked below come from.
        q->SetParamByName(QStringLiteral("PK_EQUIPAMENTO"), QStringLiteral("-1"));
        q->Open();
        q->Insert();
        EXPECT_EQ(q->FieldByName(QStringLiteral("FK_SITUACAOEQUIPAMENTO"))->AsString(), "D");
        EXPECT_EQ(q->FieldByName(QStringLiteral("FK_EMPRESAS"))->AsInteger(), 1);
        // These values make a record that passes with preventive items on. `caso.Muda` then breaks
        // a single part of it.
        q->FieldByName(QStringLiteral("PK_EQUIPAMENTO"))->SetAsString(QStringLiteral("E-1"));
        q->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(QStringLiteral("GER"));
        q->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("GERADOR"));
        q->FieldByName(QStringLiteral("MODELOMAQUINA"))->SetAsString(QStringLiteral("G150"));
        q->FieldByName(QStringLiteral("UNIDADECONTROLE"))->SetAsString(QStringLiteral("HR"));
        q->FieldByName(QStringLiteral("MEDIDOR"))->SetAsString(QStringLiteral("HORIMETRO"));
        q->FieldByName(QStringLiteral("PADRAOVALORBASICO"))->SetAsString(QStringLiteral("1"));
        caso.Muda(q);
        TEquip equipamento = TEntidadeCustom::Create<TClassEquipamento>();
        equipamento->SetValidQry(q);
        // `ValidateRecord` returns true exactly when no error was collected, so the boolean and
        // the list are checked together.
        EXPECT_EQ(equipamento->ValidateRecord(), caso.Esperado.isEmpty());
        EXPECT_EQ(equipamento->Errors(), caso.Esperado);
    }
    // One field alone: the unit's check, not the others.
    Configura("EQUIPOPERARITENSMANPREV", false);
    std::unique_ptr<TKxDataSet> q(DmMan()->Cria(TdmMan::TConsulta::qManEquipamento, nullptr));
    q->SetParamByName(QStringLiteral("PK_EQUIPAMENTO"), QStringLiteral("-1"));
    q->Open();
    q->Insert();
    q->FieldByName(QStringLiteral("UNIDADECONTROLE"))->SetAsString(QStringLiteral("XX"));
    TEquip equipamento = TEntidadeCustom::Create<TClassEquipamento>();
    equipamento->SetValidQry(q.get());
    // The name is given in lowercase and still reaches UNIDADECONTROLE. Only that field is
    // checked, so the empty product, number, description and model, and the six engine fields, add
    // nothing: `Errors()` holds the single unit error, although the call returns true.
    EXPECT_TRUE(equipamento->CheckField(QStringLiteral("unidadecontrole")));
    EXPECT_EQ(equipamento->Errors().size(), 1);
}

// An exit tied to order 4321 is refused with a message box, not an exception, and no machine
// change is staged.
TEST_F(EquipamentoTest, ExitWithAnOrderIsRefusedWithItsNumberAndStagesNothing)
{
    Saida(1, {QStringLiteral("E1"), QStringLiteral("E2")}, 4321);
    auto saida = Abre(QStringLiteral("SELECT * FROM MANSAIDAEQUIPAMENTO WHERE PK_SAIDAEQUIPAMENTO = 1"));
    TEquip equipamento = TEntidadeCustom::Create<TClassEquipamento>();
    equipamento->SetValidQry(saida.get());
    // The sink records the message boxes shown while it exists, so the caption and text can be
    // compared and the count proves that only one box was shown.
    TKxScriptedMessageSink caixas;
    EXPECT_FALSE(equipamento->AutorizaAlteracaoSaida());
    ASSERT_EQ(caixas.Count(), 1);
    EXPECT_EQ(caixas.Last().Caption, "Atenção");
    EXPECT_EQ(caixas.Last().Text, "Alteração não permitida !\r\nPedido \"4321\" associado a esta \"Saída\" !");
    EXPECT_TRUE(equipamento->Pendentes().isEmpty());
    // Applying with nothing staged leaves both machines at L.
    equipamento->AplicaAlteracoes();
    EXPECT_EQ(Situacoes(), "E1 L|E2 L");
}

TEST_F(EquipamentoTest, ExitWhoseLineCameBackOrWasBilledIsRefused)
{
    struct Caso {
        const char* Nome;
        QStringList Preparo;
    };
    const Caso casos[] = {
        {"a machine came back",
         {"INSERT INTO MANENTRADAEQUIPAMENTO (PK_ENTRADAEQUIPAMENTO, FK_EMPRESAS) VALUES (9, 1)",
          "INSERT INTO MANENTRADAEQUIPAMENTOITEM (PK_ENTRADAEQUIPAMENTOITEM, FK_ENTRADAEQUIPAMENTO, FK_EQUIPAMENTO, "
          "FK_SAIDAEQUIPAMENTOITEM) VALUES (91, 9, 'E2', 12)"}},
        {"a line was billed", {"UPDATE MANSAIDAEQUIPAMENTOITEM SET DATAULTIMOFATURAMENTO = '2026-11-30' WHERE "
                               "PK_SAIDAEQUIPAMENTOITEM = 12"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // The tables are emptied children first, so every case can insert the same keys again
        // without a conflict.
        m_db.Execute({"DELETE FROM MANENTRADAEQUIPAMENTOITEM", "DELETE FROM MANENTRADAEQUIPAMENTO",
                      "DELETE FROM MANSAIDAEQUIPAMENTOITEM", "DELETE FROM MANSAIDAEQUIPAMENTO",
                      "DELETE FROM MANEQUIPAMENTO"});
        Saida(1, {QStringLiteral("E1"), QStringLiteral("E2")});
        m_db.Execute(caso.Preparo);
        auto saida = Abre(QStringLiteral("SELECT * FROM MANSAIDAEQUIPAMENTO WHERE PK_SAIDAEQUIPAMENTO = 1"));
        TEquip equipamento = TEntidadeCustom::Create<TClassEquipamento>();
        equipamento->SetValidQry(saida.get());
        // Here the authorisation throws instead of returning false. `MensagemDe` captures the
        // text, in which the outer message and the inner one are joined by "\r\n>> ".
        EXPECT_EQ(MensagemDe([&] { equipamento->AutorizaAlteracaoSaida(); }),
                  "-Erro na \"autorização\" para alteração do registro de saída !\r\n>> -Alteração não permitida "
                  "!\r\nExiste entrada associada a esta saída, ou ja existe Faturamento !");
        // E1 was staged before E2 failed: nothing of it is kept.
        EXPECT_TRUE(equipamento->Pendentes().isEmpty());
        equipamento->AplicaAlteracoes();
        // Applying after the failure writes nothing, which confirms that E1's change was discarded
        // along with E2's.
        EXPECT_EQ(Situacoes(), "E1 L|E2 L");
    }
}

// With no order, no return and no billing, each machine of the exit is staged back to D. The
// database is written only when `AplicaAlteracoes` runs inside a committed transaction.
TEST_F(EquipamentoTest, AllowedExitStagesItsMachinesUntilTheSaveApplies)
{
    Saida(1, {QStringLiteral("E1"), QStringLiteral("E2")});
    auto saida = Abre(QStringLiteral("SELECT * FROM MANSAIDAEQUIPAMENTO WHERE PK_SAIDAEQUIPAMENTO = 1"));
    TEquip equipamento = TEntidadeCustom::Create<TClassEquipamento>();
    equipamento->SetValidQry(saida.get());
    // One pending change per exit line: two lines give two staged rows, and the machines stay at L
    // until they are applied.
    EXPECT_TRUE(equipamento->AutorizaAlteracaoSaida());
    EXPECT_EQ(equipamento->Pendentes().size(), 2);
    EXPECT_EQ(Situacoes(), "E1 L|E2 L");
    {
        // The transaction commits before the end of the scope, so the changes are kept.
        TKxTransacao transacao;
        equipamento->AplicaAlteracoes();
        transacao.Commit();
    }
    EXPECT_EQ(Situacoes(), "E1 D|E2 D");
    // Applying again writes nothing new.
    m_db.Execute({"UPDATE MANEQUIPAMENTO SET FK_SITUACAOEQUIPAMENTO = 'M' WHERE PK_EQUIPAMENTO = 'E1'"});
    // A successful, committed apply is not repeated by a second call, so the hand-set M on E1
    // survives.
    equipamento->AplicaAlteracoes();
    EXPECT_EQ(Situacoes(), "E1 M|E2 D");
}

// A return's authorisation reverts what the return did: the machines go back to L and their exit
// lines to S/S. Billing on or after the return date blocks it, and so does an order on the return.
TEST_F(EquipamentoTest, ReturnAuthorisation)
{
    // Exit 1 with E1 and E2, both back on return 5 of 10/12/2026 with an accessory.
    Saida(1, {QStringLiteral("E1"), QStringLiteral("E2")});
    m_db.Execute({
        "UPDATE MANSAIDAEQUIPAMENTOITEM SET SITUACAO = 'E', MOTIVO = 'E'",
        "UPDATE MANEQUIPAMENTO SET FK_SITUACAOEQUIPAMENTO = 'D'",
        "INSERT INTO MANSAIDAACESSORIOITEM (PK_SAIDAACESSORIOITEM, FK_SAIDAEQUIPAMENTO, FK_ACESSORIO, QTDESAIDA, "
        "SITUACAO, MOTIVO) VALUES (31, 1, 'CORR', 3, 'E', 'E')",
        "INSERT INTO MANENTRADAEQUIPAMENTO (PK_ENTRADAEQUIPAMENTO, FK_EMPRESAS, DATAENTRADA) VALUES (5, 1, "
        "'2026-12-10')",
        "INSERT INTO MANENTRADAEQUIPAMENTOITEM (PK_ENTRADAEQUIPAMENTOITEM, FK_ENTRADAEQUIPAMENTO, FK_EQUIPAMENTO, "
        "FK_SAIDAEQUIPAMENTOITEM) VALUES (51, 5, 'E1', 11)",
        "INSERT INTO MANENTRADAEQUIPAMENTOITEM (PK_ENTRADAEQUIPAMENTOITEM, FK_ENTRADAEQUIPAMENTO, FK_EQUIPAMENTO, "
        "FK_SAIDAEQUIPAMENTOITEM) VALUES (52, 5, 'E2', 12)",
        "INSERT INTO MANENTRADAACESSORIOITEM (PK_ENTRADAACESSORIOITEM, FK_ENTRADAEQUIPAMENTO, FK_ACESSORIO, "
        "FK_SAIDAACESSORIOITEM, QTDEENTRADA, SITUACAO) VALUES (61, 5, 'CORR', 31, 2, 'E')",
    });
    const QString linhas = QStringLiteral(
        "SELECT PK_SAIDAEQUIPAMENTOITEM, SITUACAO, MOTIVO FROM MANSAIDAEQUIPAMENTOITEM ORDER BY 1");
    const QString acessorio = QStringLiteral("SELECT SITUACAO, MOTIVO FROM MANSAIDAACESSORIOITEM");
    // `entrada` is opened once for the first two scopes. The third scope reopens it because
    // FK_PEDIDO changes in the database after this query was opened.
    auto entrada = Abre(QStringLiteral("SELECT * FROM MANENTRADAEQUIPAMENTO WHERE PK_ENTRADAEQUIPAMENTO = 5"));

    {
        SCOPED_TRACE("E2 billed on the return's own date: refused, nothing reaches the database");
        // A billing date equal to the return date refuses the change, and 2026-12-09 in the next
        // scope allows it, so only billing strictly before the return date passes.
        m_db.Execute({"UPDATE MANSAIDAEQUIPAMENTOITEM SET DATAULTIMOFATURAMENTO = '2026-12-10' WHERE "
                      "PK_SAIDAEQUIPAMENTOITEM = 12"});
        TEquip equipamento = TEntidadeCustom::Create<TClassEquipamento>();
        equipamento->SetValidQry(entrada.get());
        // Unlike the exit's refusal, this one is a plain false return with nothing staged.
        EXPECT_FALSE(equipamento->AutorizaAlteracaoEntrada(QDate(2026, 12, 10)));
        EXPECT_TRUE(equipamento->Pendentes().isEmpty());
        equipamento->AplicaAlteracoes();
        EXPECT_EQ(Situacoes(), "E1 D|E2 D");
        EXPECT_EQ(Texto(linhas), "11 E E|12 E E");
    }
    {
        SCOPED_TRACE("billed the day before: allowed, applied in the save");
        m_db.Execute({"UPDATE MANSAIDAEQUIPAMENTOITEM SET DATAULTIMOFATURAMENTO = '2026-12-09' WHERE "
                      "PK_SAIDAEQUIPAMENTOITEM = 12"});
        TEquip equipamento = TEntidadeCustom::Create<TClassEquipamento>();
        equipamento->SetValidQry(entrada.get());
        // The authorisation alone writes nothing; the machines stay at D until the apply.
        EXPECT_TRUE(equipamento->AutorizaAlteracaoEntrada(QDate(2026, 12, 10)));
        EXPECT_EQ(Situacoes(), "E1 D|E2 D");
        TKxTransacao transacao;
        equipamento->AplicaAlteracoes();
        transacao.Commit();
        EXPECT_EQ(Situacoes(), "E1 L|E2 L");
        EXPECT_EQ(Texto(linhas), "11 S S|12 S S");
        // 3 left, 2 came back: the situation stays, the reason is written.
        EXPECT_EQ(Texto(acessorio), "E S");
    }
    {
        SCOPED_TRACE("a return with an order is refused with its number");
        // The update reaches only the database, so the open `entrada` query would not see it;
        // `comPedido` reads the row again.
        m_db.Execute({"UPDATE MANENTRADAEQUIPAMENTO SET FK_PEDIDO = 77"});
        auto comPedido = Abre(QStringLiteral("SELECT * FROM MANENTRADAEQUIPAMENTO WHERE PK_ENTRADAEQUIPAMENTO = 5"));
        TEquip equipamento = TEntidadeCustom::Create<TClassEquipamento>();
        equipamento->SetValidQry(comPedido.get());
        TKxScriptedMessageSink caixas;
        EXPECT_FALSE(equipamento->AutorizaAlteracaoEntrada(QDate(2026, 12, 10)));
        // For a return the message begins with "Exclusão", where the exit's began with
        // "Alteração".
        EXPECT_EQ(caixas.Texts(), QStringList{"Exclusão não permitida !\r\nPedido \"77\" associado a esta \"Entrada\" !"});
    }
}

// Staged rows are applied in the order they were staged inside the caller's transaction. When a
// later row fails, the exception leaves the scope before `Commit`, and the earlier row rolls back
// with it.
TEST_F(EquipamentoTest, StagedRowThatFailsRollsTheSaveBack)
{
    Saida(1, {QStringLiteral("E1")});
    TEquip equipamento = TEntidadeCustom::Create<TClassEquipamento>();
    // The entity is given no query here: changes can be staged directly by machine key and by
    // exit-line key (11 is E1's line).
    equipamento->AlteraSituacao(QStringLiteral("E1"), QStringLiteral("D"));
    equipamento->AlteraSituacaoSaidaItem(11, QStringLiteral("E"), QStringLiteral("S"));
    EXPECT_EQ(equipamento->Pendentes().size(), 2);
    // Another workstation changed the exit line meanwhile: the second staged row fails to apply.
    m_db.Execute({"UPDATE MANSAIDAEQUIPAMENTOITEM SET SITUACAO = 'X'"});
    const QString erro = MensagemDe([&] {
        TKxTransacao transacao;
        equipamento->AplicaAlteracoes();
        transacao.Commit();
    });
    // The text "<no exception>" is what `MensagemDe` gives when nothing was thrown, so this proves
    // that the apply threw.
    EXPECT_NE(erro, "<no exception>");
    // E1's row was applied first, yet E1 stays at L, because the transaction was destroyed without
    // a commit.
    EXPECT_EQ(Situacoes(), "E1 L");
    EXPECT_EQ(Texto(QStringLiteral("SELECT SITUACAO FROM MANSAIDAEQUIPAMENTOITEM")), "X");
}

// Staging an accessory return needs no exit or return header; only the accessory line has to
// exist.
TEST_F(EquipamentoTest, AccessoryReturnIsStagedAndGoesWithARolledBackSave)
{
    m_db.Execute({"INSERT INTO MANENTRADAACESSORIOITEM (PK_ENTRADAACESSORIOITEM, FK_ENTRADAEQUIPAMENTO, "
                  "FK_ACESSORIO, QTDEENTRADA, SITUACAO) VALUES (61, 5, 'CORR', 2, 'S')"});
    TEquip equipamento = TEntidadeCustom::Create<TClassEquipamento>();
    // Staging leaves the table at 'S' until an apply.
    equipamento->AlteraSituacaoEntradaAcessorio(61, QStringLiteral("E"));
    const QString situacao = QStringLiteral("SELECT SITUACAO FROM MANENTRADAACESSORIOITEM");
    EXPECT_EQ(Texto(situacao), "S");
    {
        // The transaction ends without `Commit`, so the applied change is undone.
        TKxTransacao transacao;
        equipamento->AplicaAlteracoes();
        // The return's save fails after it: rolled back.
    }
    EXPECT_EQ(Texto(situacao), "S");
    {
        TKxTransacao transacao;
        // The staged row outlives the rolled-back save, so this second apply writes it again and
        // the commit keeps it. After a committed apply, by contrast, nothing is written again.
        equipamento->AplicaAlteracoes();
        transacao.Commit();
    }
    EXPECT_EQ(Texto(situacao), "E");
}

// Every preventive item of the machine gets its next change set to the exit reading plus its own
// interval. Items of other machines are left alone, and nothing is written before the apply.
TEST_F(EquipamentoTest, NextChangesFollowTheExitReading)
{
    Equipamento(QStringLiteral("E1"));
    Equipamento(QStringLiteral("E9"));
    m_db.Execute({
        "INSERT INTO MANEQUIPAMENTOITEMPREV (PK_EQUIPAMENTOITEMPREV, FK_EQUIPAMENTO, FK_PRODUTO, QTDEPREVENTIVA, "
        "QTDEPROXIMATROCA, ORDEM) VALUES (1, 'E1', 'FOLEO', 250, 0, 1)",
        "INSERT INTO MANEQUIPAMENTOITEMPREV (PK_EQUIPAMENTOITEMPREV, FK_EQUIPAMENTO, FK_PRODUTO, QTDEPREVENTIVA, "
        "QTDEPROXIMATROCA, ORDEM) VALUES (2, 'E1', 'FAR', 500, 0, 2)",
        "INSERT INTO MANEQUIPAMENTOITEMPREV (PK_EQUIPAMENTOITEMPREV, FK_EQUIPAMENTO, FK_PRODUTO, QTDEPREVENTIVA, "
        "QTDEPROXIMATROCA, ORDEM) VALUES (3, 'E1', 'CORR', 1000, 0, 3)",
        "INSERT INTO MANEQUIPAMENTOITEMPREV (PK_EQUIPAMENTOITEMPREV, FK_EQUIPAMENTO, FK_PRODUTO, QTDEPREVENTIVA, "
        "QTDEPROXIMATROCA, ORDEM) VALUES (4, 'E9', 'CORR', 1000, 5, 1)",
    });
    TEquip equipamento = TEntidadeCustom::Create<TClassEquipamento>();
    // The product does not restrict the items.
    equipamento->AtualizaProximaTroca(QStringLiteral("E1"), QStringLiteral("FOLEO"), TKxDecimal::FromInt(1200));
    const QString proximas = QStringLiteral(
        "SELECT FK_EQUIPAMENTO, FK_PRODUTO, CAST(QTDEPROXIMATROCA AS INTEGER) FROM MANEQUIPAMENTOITEMPREV ORDER BY 1, "
        "ORDEM");
    EXPECT_EQ(Texto(proximas), "E1 FOLEO 0|E1 FAR 0|E1 CORR 0|E9 CORR 5");
    equipamento->AplicaAlteracoes();
    EXPECT_EQ(Texto(proximas), "E1 FOLEO 1450|E1 FAR 1700|E1 CORR 2200|E9 CORR 5");
    // The meter name is read from the machine record; an unknown machine gives an empty string,
    // not an error.
    EXPECT_EQ(equipamento->NomeMedidor(QStringLiteral("E1")), "HORIMETRO");
    EXPECT_EQ(equipamento->NomeMedidor(QStringLiteral("NADA")), "");
}

TEST_F(EquipamentoTest, LocationStatementsAreBound)
{
    Saida(1, {QStringLiteral("E1"), QStringLiteral("E2")});
    // Clearing the product groups keeps them from filtering the earlier cases. The service order
    // closed on 2026-11-21 gives E2 a last visit, and E1, which has none, shows an empty one.
    m_db.Execute({"UPDATE FATPRODUTO SET FK_GRUPOPROD = NULL",
                  "UPDATE MANEQUIPAMENTO SET VALORBASICO = 1234.56 WHERE PK_EQUIPAMENTO = 'E2'",
                  "INSERT INTO MANOS (PK_OS, FK_EQUIPAMENTO, FK_CONTRATOSERVICO, DTCHEGADACLI, DATAFECHAMENTO) VALUES "
                  "(1, 'E2', 50, '2026-11-20', '2026-11-21')"});
    struct Caso {
        const char* Nome;
        TSqlComando Comando;
        QString Linhas;
    };
    const QString malicioso = QStringLiteral("x' OR 'a'");
    // Judging by the cases, the arguments are a postal-code range, a machine-number range, a
    // client (0 for any), a product-group list and a visit-date range. Empty values and 0 add no
    // filter, as the first case shows.
    const Caso casos[] = {
        {"every machine out", TLocalizacaoEquipamentoDAO::SQLLocalizacao({}, {}, {}, {}, 0, {}, {}, {}),
         QStringLiteral("E1 |E2 2026-11-21")},
        {"postal codes", TLocalizacaoEquipamentoDAO::SQLLocalizacao("18000000", "18099999", {}, {}, 0, {}, {}, {}),
         QStringLiteral("E1 |E2 2026-11-21")},
        {"postal codes elsewhere", TLocalizacaoEquipamentoDAO::SQLLocalizacao("01000000", "01999999", {}, {}, 0, {}, {}, {}),
         QString()},
        {"machine numbers", TLocalizacaoEquipamentoDAO::SQLLocalizacao({}, {}, "E2", "E3", 0, {}, {}, {}),
         QStringLiteral("E2 2026-11-21")},
        {"a quote in a number is a value, not SQL",
         TLocalizacaoEquipamentoDAO::SQLLocalizacao({}, {}, malicioso, malicioso, 0, {}, {}, {}), QString()},
        {"another client", TLocalizacaoEquipamentoDAO::SQLLocalizacao({}, {}, {}, {}, 101, {}, {}, {}), QString()},
        {"visited in November", TLocalizacaoEquipamentoDAO::SQLLocalizacao({}, {}, {}, {}, 100, {}, QDate(2026, 11, 1),
                                                                           QDate(2026, 11, 30)),
         QStringLiteral("E2 2026-11-21")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // The quote in `malicioso` must never appear in the statement text; the number ranges
        // reach the query only as bound parameters, so the quoted value matches no machine.
        EXPECT_FALSE(caso.Comando.Sql.contains(QLatin1String("' OR '")));
        // `CriaQuery` builds the query from `Sql` and binds `Params` into it.
        std::unique_ptr<TKxDataSet> q = caso.Comando.CriaQuery();
        q->Open();
        QStringList linhas;
        for (q->First(); !q->Eof(); q->Next())
            linhas << (q->FieldByName(QStringLiteral("FK_EQUIPAMENTO"))->AsString() + QLatin1Char(' ') +
                       q->FieldByName(QStringLiteral("ULTIMAVISITA"))->AsString());
        // The rows are sorted before they are compared, so the order the statement returns them in
        // does not matter.
        linhas.sort();
        EXPECT_EQ(linhas.join(QLatin1Char('|')), caso.Linhas);
    }
    // The group list is split on commas and each item is trimmed and checked. "1, 2); DROP" fails
    // on its second item, which the message names as "2); DROP".
    EXPECT_EQ(MensagemDe([] { TLocalizacaoEquipamentoDAO::SQLLocalizacao({}, {}, {}, {}, 0, "1, 2); DROP", {}, {}); }),
              "-Grupo de produto inválido na lista: \"2); DROP\".");
    // The spaces around the items are trimmed, and each group becomes its own parameter, numbered
    // from 1: " 3, 4 " gives :GRUPO1 and :GRUPO2, with GRUPO2 bound to 4.
    const TSqlComando grupos = TLocalizacaoEquipamentoDAO::SQLLocalizacao({}, {}, {}, {}, 0, " 3, 4 ", {}, {});
    EXPECT_TRUE(grupos.Sql.endsWith(QLatin1String(" AND  fp.fk_grupoprod in (:GRUPO1,:GRUPO2)")));
    EXPECT_EQ(grupos.Params.value(QStringLiteral("GRUPO2")).toLongLong(), 4);
    // The basic value comes back with four decimal places; an unknown machine gives zero.
    EXPECT_EQ(TLocalizacaoEquipamentoDAO::ValorBasico(QStringLiteral("E2")).ToString(), "1234.5600");
    EXPECT_EQ(TLocalizacaoEquipamentoDAO::ValorBasico(QStringLiteral("NADA")), TKxDecimal::FromInt(0));
}

} // namespace
} // namespace campotest
