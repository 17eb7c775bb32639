// Automatic messages of orders and notes, and the delivery schedules of the
// order items, through orders saved with the sales services installed.
#include "vendas_fixture.h"

#include "itemprogramacaoentrega.h"
#include "notasaida.h"
#include "pedidonotamensagem.h"

namespace mensagens_programacao_test {
namespace {

// Standard messages 1, 2 and 3 carry TIPOMSG 0, 6 and 5. Macro M1 and client 100's config point at
// message 1, and client 100's list names messages 2 and 3.
class MensagensTest : public VendasTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first; the UPDATE of macro M1 changes something only if that row
        // already exists.
        VendasTest::SetUp();
        m_db.Execute({
            "INSERT INTO FATMENSPADRAO (PK_MENSPADRAO, DESCRICAO, TIPOMSG, MENSAGEM1, MENSAGEM3) "
            "VALUES (1, 'GERAL', 0, 'LINHA UM', 'LINHA TRES')",
            "INSERT INTO FATMENSPADRAO (PK_MENSPADRAO, DESCRICAO, TIPOMSG, MENSAGEM1) "
            "VALUES (2, 'ORCAMENTO', 6, 'SO ORCAMENTO')",
            "INSERT INTO FATMENSPADRAO (PK_MENSPADRAO, DESCRICAO, TIPOMSG, MENSAGEM2) "
            "VALUES (3, 'PEDIDO', 5, 'SO PEDIDO')",
            "UPDATE FATMACRO SET FK_MENSPADRAO = 1 WHERE PK_MACRO = 'M1'",
            "INSERT INTO ALLCLIFORCONFIG (PK_CLIFOR, FK_MENSPADRAO) VALUES (100, 1)",
            "INSERT INTO MSGPADRAOCLIFOR (PK_MSGPADRAOCLIFOR, FK_CLIFOR, FK_MSGPADRAO) VALUES (1, 100, 2)",
            "INSERT INTO MSGPADRAOCLIFOR (PK_MSGPADRAOCLIFOR, FK_CLIFOR, FK_MSGPADRAO) VALUES (2, 100, 3)",
        });
    }

    // Reads an order's message rows as FK_MENSPADRAO, DIGITADO, OBS and MENSAGEM, ordered by ORDEM
    // and then key. The expected strings show the columns joined by spaces and the rows by '|'.
    QString Mensagens(qint64 pedido)
    {
        return Texto(QStringLiteral("SELECT FK_MENSPADRAO, DIGITADO, OBS, MENSAGEM FROM PEDIDONOTAMENSAGEM "
                                    "WHERE FK_PEDIDONOTA = %1 ORDER BY ORDEM, PK_PEDIDONOTAMENSAGEM")
                         .arg(pedido));
    }
};

// A type 2 order gets message 1's two lines plus message 3, and a type 5 order gets message 1 plus
// message 2. Saving again with only the note changed must leave the same rows, not add a second
// set.
TEST_F(MensagensTest, SavedTwiceKeepsOneSetFilteredByDocumentKind)
{
    struct Caso {
        const char* Tipo;
        const char* Esperado;
    };
    const Caso casos[] = {
        {"2", "1 0 0 LINHA UM|1 0 0 LINHA TRES|3 0 5 SO PEDIDO"},
        {"5", "1 0 0 LINHA UM|1 0 0 LINHA TRES|2 0 6 SO ORCAMENTO"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Tipo);
        TPedidoSaida pedido;
        NovoCabecalho(pedido);
        pedido.SetFieldAsString(TPedidoNota::tipoDocumento, QString::fromLatin1(caso.Tipo));
        // Two items of the same formula: its message once.
        NovoItem(pedido, "P1", "1", "82");
        NovoItem(pedido, "P1", "2", "82");
        Salva(pedido);
        const qint64 chave = pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
        EXPECT_EQ(Mensagens(chave), QString::fromLatin1(caso.Esperado));

        TPedidoSaida deNovo;
        deNovo.LoadByPk(chave);
        // Changing a header field makes the second save a real update, so message generation runs
        // again.
        deNovo.SetFieldAsString(TPedido::obsPedido, QStringLiteral("ALTERADO"));
        Salva(deNovo);
        EXPECT_EQ(Mensagens(chave), QString::fromLatin1(caso.Esperado));
    }
}

TEST_F(MensagensTest, RemovingDropsOnlyTheAutomaticMessages)
{
    TPedidoSaida pedido;
    NovoCabecalho(pedido);
    NovoItem(pedido, "P1", "1", "82");
    Salva(pedido);
    const qint64 chave = pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    // Emptying MSGPADRAOCLIFOR leaves only message 1 to regenerate. Row 9900 is a typed message
    // with ORDEM 9.
    m_db.Execute({"DELETE FROM MSGPADRAOCLIFOR",
                  QStringLiteral("INSERT INTO PEDIDONOTAMENSAGEM (PK_PEDIDONOTAMENSAGEM, FK_MENSPADRAO, FK_PEDIDONOTA, "
                                 "DIGITADO, OBS, MENSAGEM, ORDEM) VALUES (9900, 0, %1, '1', '0', 'DIGITADA', 9)")
                      .arg(chave)});
    TPedidoSaida carregado;
    carregado.LoadByPk(chave);
    {
        // Regeneration and the write share one transaction, and validation is off only around
        // ApplyUpdates.
        TKxTransacao transacao;
        TPedidoSaidaHandle::GeraMensagensAutomaticas(carregado, true);
        carregado.DisableValidation();
        carregado.ApplyUpdates(0);
        carregado.EnableValidation();
        transacao.Commit();
    }
    // The client's list no longer names message 3; the typed row stays, the
    // automatic rows come back after it.
    EXPECT_EQ(Mensagens(chave), QStringLiteral("0 1 0 DIGITADA|1 0 0 LINHA UM|1 0 0 LINHA TRES"));
}

// With MSGAUTOMATICASEUNOSSOPEDIDO on, the note's seuPedido and nossoPedido take the first entry
// of each comma list: A1 from A1,B7 and 000123 from 000123,000124. The message line keeps the full
// list. When both lists are empty there are no fields and no line.
TEST_F(MensagensTest, OrderNumbersOfANote)
{
    m_db.Execute({"UPDATE CONFIGGERAL SET MSGAUTOMATICASEUNOSSOPEDIDO = '1'"});
    struct Caso {
        const char* Seus;
        const char* Nossos;
        const char* Seu;
        const char* Nosso;
        const char* Linhas;
    };
    const Caso casos[] = {
        {"A1,B7", "000123", "A1", "000123", "Seu Pedido : A1,B7"},
        {"", "000123", "", "000123", "Nosso Pedido : 000123 / Seu Pedido : "},
        {"A1", "000123,000124", "A1", "000123", "Nosso Pedido : 000123,000124"},
        {"", "", "", "", ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nossos);
        TNotaSaida nota;
        // The note is never saved; the fields and message rows are only checked in memory.
        nota.LoadByPk(-1);
        nota.Append();
        nota.DisableValidation();
        TPedidoSaidaHandle::MensagemSeuNossoPedido(nota, QString::fromLatin1(caso.Seus),
                                                   QString::fromLatin1(caso.Nossos));
        nota.EnableValidation();
        EXPECT_EQ(nota.GetFieldAsString(TNotaSaida::seuPedido), QString::fromLatin1(caso.Seu));
        EXPECT_EQ(nota.GetFieldAsString(TNotaSaida::nossoPedido), QString::fromLatin1(caso.Nosso));
        QStringList linhas;
        TPedidoNotaMensagem* mensagens = nota.GetMensagens();
        for (mensagens->First(); !mensagens->Eof(); mensagens->Next()) {
            // Every line the call adds is flagged as typed.
            EXPECT_TRUE(mensagens->GetFieldAsBoolean(TPedidoNotaMensagem::digitado));
            linhas << mensagens->GetFieldAsString(TPedidoNotaMensagem::mensagem);
        }
        EXPECT_EQ(linhas.join(QLatin1Char('|')), QString::fromLatin1(caso.Linhas));
    }
}

// With GERAMSGITEMOS on, three typed rows are added with OBS '0', '5' and '4'. Only the OBS '0'
// row reaches the note, followed by one line listing the service orders set on the items.
TEST_F(MensagensTest, ANoteTakesTheTypedMessagesAndTheServiceOrders)
{
    m_db.Execute({"UPDATE CONFIGGERAL SET GERAMSGITEMOS = '1'"});
    TPedidoSaida novo;
    NovoCabecalho(novo);
    NovoItem(novo, "P1", "1", "82");
    NovoItem(novo, "P1", "1", "82");
    NovoItem(novo, "P1", "1", "82");
    Salva(novo);
    const qint64 chave = novo.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    // The item ItemDoPedido returns gets service order 34, the highest-keyed item gets 12, and the
    // remaining item has none.
    m_db.Execute({
        QStringLiteral("UPDATE ITEMPEDIDONOTA SET FK_OS = 34 WHERE PK_ITEMPEDIDONOTA = %1").arg(ItemDoPedido(chave)),
        QStringLiteral("UPDATE ITEMPEDIDONOTA SET FK_OS = 12 WHERE FK_PEDIDONOTA = %1 AND PK_ITEMPEDIDONOTA = "
                       "(SELECT MAX(PK_ITEMPEDIDONOTA) FROM ITEMPEDIDONOTA WHERE FK_PEDIDONOTA = %1)")
            .arg(chave),
        QStringLiteral("INSERT INTO PEDIDONOTAMENSAGEM (PK_PEDIDONOTAMENSAGEM, FK_MENSPADRAO, FK_PEDIDONOTA, DIGITADO, "
                       "OBS, MENSAGEM, ORDEM) VALUES (9901, 0, %1, '1', '0', 'ENTREGAR PELA MANHA', 20)")
            .arg(chave),
        QStringLiteral("INSERT INTO PEDIDONOTAMENSAGEM (PK_PEDIDONOTAMENSAGEM, FK_MENSPADRAO, FK_PEDIDONOTA, DIGITADO, "
                       "OBS, MENSAGEM, ORDEM) VALUES (9902, 0, %1, '1', '5', 'SO DO PEDIDO', 21)")
            .arg(chave),
        QStringLiteral("INSERT INTO PEDIDONOTAMENSAGEM (PK_PEDIDONOTAMENSAGEM, FK_MENSPADRAO, FK_PEDIDONOTA, DIGITADO, "
                       "OBS, MENSAGEM, ORDEM) VALUES (9903, 0, %1, '1', '4', 'INTERNA', 22)")
            .arg(chave),
    });
    TPedidoSaida pedido;
    pedido.LoadByPk(chave);
    TNotaSaida nota;
    nota.LoadByPk(-1);
    nota.Append();
    nota.DisableValidation();
    TPedidoSaidaHandle::GeraMensagensNota(pedido, nota);
    nota.EnableValidation();
    QStringList linhas;
    TPedidoNotaMensagem* mensagens = nota.GetMensagens();
    for (mensagens->First(); !mensagens->Eof(); mensagens->Next())
        linhas << mensagens->GetFieldAsString(TPedidoNotaMensagem::digitado) + QLatin1Char(' ')
                + mensagens->GetFieldAsString(TPedidoNotaMensagem::mensagem);
    // Automatic messages of the order stay with it; the service orders in item order.
    EXPECT_EQ(linhas.join(QLatin1Char('|')), QStringLiteral("1 ENTREGAR PELA MANHA|1 OS numero(s): 34, 12"));
}

// With DIASENTREGA 5, saving creates a schedule row holding the item's quantity 2 and today plus 5
// days. After that row is moved to a fixed date, a newly added item of quantity 3 takes the fixed
// date instead of today plus 5.
TEST_F(VendasTest, FirstScheduleRowTakesTheOrdersFirstDate)
{
    Preferencia(QStringLiteral("DIASENTREGA = 5"));
    TPedidoSaida pedido;
    NovoCabecalho(pedido);
    NovoItem(pedido, "P1", "2", "82");
    Salva(pedido);
    const qint64 chave = pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    // Uses the date reported by the database connection, so the expectation follows the same clock
    // the save used.
    const QString hojeMais5 = m_db.Connection()->DATE().addDays(5).toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT CAST(E.QUANTIDADE AS INTEGER), E.DATAPREVENTREGA FROM ITEMPROGRAMACAOENTREGA E "
                                   "INNER JOIN ITEMPEDIDONOTA I ON (I.PK_ITEMPEDIDONOTA = E.FK_ITEMPEDIDONOTA) "
                                   "WHERE I.FK_PEDIDONOTA = %1")
                        .arg(chave)),
              QStringLiteral("2 ") + hojeMais5);

    // Moves the first item's row to a fixed date so the new item's row can be seen copying it.
    m_db.Execute({QStringLiteral("UPDATE ITEMPROGRAMACAOENTREGA SET DATAPREVENTREGA = '2026-06-10' WHERE "
                                 "FK_ITEMPEDIDONOTA = %1")
                      .arg(ItemDoPedido(chave))});
    TPedidoSaida carregado;
    carregado.LoadByPk(chave);
    NovoItem(carregado, "P1", "3", "82");
    Salva(carregado);
    EXPECT_EQ(Texto(QStringLiteral("SELECT CAST(E.QUANTIDADE AS INTEGER), E.DATAPREVENTREGA FROM ITEMPROGRAMACAOENTREGA E "
                                   "INNER JOIN ITEMPEDIDONOTA I ON (I.PK_ITEMPEDIDONOTA = E.FK_ITEMPEDIDONOTA) "
                                   "WHERE I.FK_PEDIDONOTA = %1 ORDER BY I.PK_ITEMPEDIDONOTA")
                        .arg(chave)),
              QStringLiteral("2 2026-06-10|3 2026-06-10"));
}

// Two items each get two schedule rows of quantity 1: three are finished and one open. Finishing
// the open row with the order at status 3 or 5 moves the order to 6 and stamps that row. At status
// 1 a box refuses and nothing is written.
TEST_F(VendasTest, FinishingTheLastScheduleRowFinishesTheOrder)
{
    struct Caso {
        int Status;
        int StatusFinal;
        const char* Aviso;
    };
    const Caso casos[] = {
        {3, 6, ""},
        {5, 6, ""},
        {1, 1, "O Status do Pedido não perminte esta operação."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Status);
        TPedidoSaida pedido;
        NovoCabecalho(pedido);
        NovoItem(pedido, "P1", "2", "82");
        NovoItem(pedido, "P1", "2", "82");
        Salva(pedido);
        const qint64 chave = pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
        // Two rows per item, three of them finished.
        m_db.Execute({
            QStringLiteral("UPDATE ITEMPROGRAMACAOENTREGA SET QUANTIDADE = 1, FINALIZADO = '1' WHERE FK_ITEMPEDIDONOTA "
                           "IN (SELECT PK_ITEMPEDIDONOTA FROM ITEMPEDIDONOTA WHERE FK_PEDIDONOTA = %1)")
                .arg(chave),
            QStringLiteral("INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, FK_ITEMPEDIDONOTA, "
                           "QUANTIDADE, QUANTENTREGUE, FINALIZADO) SELECT MIN(PK_ITEMPEDIDONOTA) + 900000, "
                           "MIN(PK_ITEMPEDIDONOTA), 1, 0, '1' FROM ITEMPEDIDONOTA WHERE FK_PEDIDONOTA = %1")
                .arg(chave),
            QStringLiteral("INSERT INTO ITEMPROGRAMACAOENTREGA (PK_ITEMPROGRAMACAOENTREGA, FK_ITEMPEDIDONOTA, "
                           "QUANTIDADE, QUANTENTREGUE, FINALIZADO) SELECT MAX(PK_ITEMPEDIDONOTA) + 900000, "
                           "MAX(PK_ITEMPEDIDONOTA), 1, 0, '0' FROM ITEMPEDIDONOTA WHERE FK_PEDIDONOTA = %1")
                .arg(chave),
            QStringLiteral("UPDATE PEDIDOSAIDA SET FK_PEDIDOSAIDASTATUS = %1 WHERE PK_PEDIDONOTA = %2")
                .arg(caso.Status)
                .arg(chave),
        });
        const qint64 ultimoItem
            = Valor(QStringLiteral("SELECT MAX(PK_ITEMPEDIDONOTA) FROM ITEMPEDIDONOTA WHERE FK_PEDIDONOTA = %1").arg(chave));

        TKxScriptedMessageSink caixas;
        TPedidoSaida carregado;
        carregado.LoadByPk(chave);
        TItemPedidoSaida* itens = carregado.GetItems();
        // FinalizaProgramacao acts on the current positions, so both the item and its schedule row
        // must be located first.
        ASSERT_TRUE(itens->LocatePK(ultimoItem));
        ASSERT_TRUE(itens->GetProgramacaoEntrega()->LocatePK(ultimoItem + 900000));
        // MensagemDe yields "<no exception>" when nothing is thrown; the status 1 refusal comes as
        // a box, not an exception.
        EXPECT_EQ(MensagemDe([&] {
            TKxTransacao transacao;
            TPedidoSaidaHandle::FinalizaProgramacao(*itens);
            transacao.Commit();
        }),
                  QStringLiteral("<no exception>"));
        EXPECT_EQ(caixas.Texts().join(QLatin1Char('|')), QString::fromUtf8(caso.Aviso));
        EXPECT_EQ(StatusGravado(chave), caso.StatusFinal);
        // The stamped row has FINALIZADO '1', QUANTENTREGUE 1 and a DATAFINALIZADO; with the
        // refusal the count is 0.
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ITEMPROGRAMACAOENTREGA WHERE PK_ITEMPROGRAMACAOENTREGA = "
                                       "%1 AND FINALIZADO = '1' AND QUANTENTREGUE = 1 AND DATAFINALIZADO IS NOT NULL")
                            .arg(ultimoItem + 900000)),
                  caso.StatusFinal == 6 ? 1 : 0);
    }
}

// Note 9000 delivers 2 of the item's 5 through a link to its schedule row.
// AtualizarProgramacaoDoPedido writes 2 into the row and leaves FINALIZADO '0'.
TEST_F(VendasTest, ANoteAdvancesTheScheduleRowsItDelivers)
{
    TPedidoSaida pedido;
    NovoCabecalho(pedido);
    NovoItem(pedido, "P1", "5", "82");
    Salva(pedido);
    const qint64 chave = pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    const qint64 item = ItemDoPedido(chave);
    const qint64 linha = Valor(
        QStringLiteral("SELECT PK_ITEMPROGRAMACAOENTREGA FROM ITEMPROGRAMACAOENTREGA WHERE FK_ITEMPEDIDONOTA = %1")
            .arg(item));
    // The note is spread over PEDIDONOTA, NOTA and NOTASAIDA for its header and over
    // ITEMPEDIDONOTA, ITEMNOTA and ITEMNOTASAIDA for its item, so rows go into each table.
    m_db.Execute({
        QStringLiteral("UPDATE PEDIDOSAIDA SET FK_PEDIDOSAIDASTATUS = 3 WHERE PK_PEDIDONOTA = %1").arg(chave),
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR, FK_EMPRESA, TIPODOCUMENTO) "
        "VALUES (9000, '1', 100, 1, '4')",
        "INSERT INTO NOTA (PK_PEDIDONOTA) VALUES (9000)",
        "INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (9000, 1)",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE) "
        "VALUES (9001, 9000, 'P1', 2)",
        "INSERT INTO ITEMNOTA (PK_ITEMPEDIDONOTA) VALUES (9001)",
        "INSERT INTO ITEMNOTASAIDA (PK_ITEMPEDIDONOTA) VALUES (9001)",
        QStringLiteral("INSERT INTO ITEMPROGENTREGANOTALINK (PK_ITEMPROGENTREGANOTALINK, FK_ITEMNOTA, "
                       "FK_ITEMPROGRAMACAOENTREGA, QUANTENTREGUE) VALUES (1, 9001, %1, 2)")
            .arg(linha),
    });
    const auto entregue = [&] {
        return Texto(QStringLiteral("SELECT CAST(QUANTENTREGUE AS INTEGER), FINALIZADO FROM ITEMPROGRAMACAOENTREGA "
                                    "WHERE PK_ITEMPROGRAMACAOENTREGA = %1")
                         .arg(linha));
    };
    // Each call loads the note again and runs the update in its own transaction, committed only if
    // no exception is thrown.
    const auto atualiza = [&] {
        TNotaSaida nota;
        nota.LoadByPk(9000);
        TKxTransacao transacao;
        TPedidoSaidaHandle::AtualizarProgramacaoDoPedido(nota);
        transacao.Commit();
    };
    EXPECT_EQ(MensagemDe(atualiza), QStringLiteral("<no exception>"));
    EXPECT_EQ(entregue(), QStringLiteral("2 0"));

    // A schedule row that no longer belongs to any item names item and order 0, item first.
    m_db.Execute({"UPDATE ITEMPROGENTREGANOTALINK SET FK_ITEMPROGRAMACAOENTREGA = 777777"});
    // The exception text comes back through MensagemDe, and since the commit is never reached the
    // row keeps "2 0".
    EXPECT_EQ(MensagemDe(atualiza),
              QStringLiteral("-Item 0 do Pedido 0 não encontrado TPedidoSaidaHandle.AtualizarProgramacaoDoPedido"));
    EXPECT_EQ(entregue(), QStringLiteral("2 0"));
}

} // namespace
} // namespace mensagens_programacao_test
