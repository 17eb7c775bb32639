// The delivery schedule of an order item: what a new row is offered, the
// quantity and date refusals, and the delivered quantity that finishes and
// reopens a row.
#include "documentos_fixture.h"

#include "itempedido.h"
#include "itemprogramacaoentrega.h"
#include "pedido.h"
#include "pedidosaida.h"

#include <vector>

namespace programacaoentregatest {

// An order whose items are plain order items.
class TPedidoTeste final : public TPedido {
public:
    // The factory builds TItemPedido items, which makes the static_cast to TItemPedido in the
    // tests below valid.
    TPedidoTeste()
        : TPedido(nullptr, [](QObject* owner) { return new TItemPedido(owner); })
    {
    }
};

// Quantidade is decimal text parsed with Dec. Finalizada is written as "1" or "0" to the
// finalizado column.
struct TLinha {
    const char* Quantidade;
    bool Finalizada;
};

} // namespace programacaoentregatest

class ProgramacaoEntregaTest : public DocumentosTest {
protected:
    // The two arguments are written into the SQL as they are, and only "0" or "1" is passed. The
    // delivery-term flag for PRAZOENTREGAITEMENT is always set to '0'. The preferences are then
    // loaded again so that the session reads the new values.
    void Preferencias(const char* prazo, const char* permiteInferior)
    {
        m_db.Execute({QStringLiteral("UPDATE FATPREFERENCIA SET PRAZOENTREGAITEM = '%1', PRAZOENTREGAITEMENT = '0', "
                                     "PROGENTREGAPERMITEDATAINFERIOR = '%2'")
                          .arg(QLatin1String(prazo), QLatin1String(permiteInferior))});
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    }

    // An item of the given quantity being typed (not posted) on a new order.
    TItemPedidoNota* NovoItemAberto(TPedidoNota& pedido, const char* quantidade)
    {
        NovoCabecalho(pedido);
        TItemPedidoNota* item = pedido.GetItems();
        item->Append();
        item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P1"));
        item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec(quantidade));
        return item;
    }

    // Rows posted with validation off, as a process writes them.
    static void Linhas(TItemProgramacaoEntrega* programacao, const std::vector<programacaoentregatest::TLinha>& linhas)
    {
        // Validation stays off only while the setup rows are posted. It is turned back on before
        // the row under test is posted.
        programacao->DisableValidation();
        for (const auto& linha : linhas) {
            programacao->Append();
            programacao->SetFieldDecimal(TItemProgramacaoEntrega::quantidade, Dec(linha.Quantidade));
            programacao->SetFieldAsString(TItemProgramacaoEntrega::finalizado,
                                          QLatin1String(linha.Finalizada ? "1" : "0"));
            programacao->Post();
        }
        programacao->EnableValidation();
    }

    // When Post throws, the row is cancelled, so the dataset leaves edit mode. Nothing is
    // cancelled when MensagemDe reports "<no exception>".
    static QString MensagemPost(TBusiness* objeto)
    {
        const QString mensagem = MensagemDe([&] { objeto->Post(); });
        if (mensagem != QLatin1String("<no exception>"))
            objeto->Cancel();
        return mensagem;
    }
};

// For an item of 10: the quantity a new row is offered, and what posting a
// new or edited row with a given quantity answers.
TEST_F(ProgramacaoEntregaTest, RowsNeverScheduleMoreThanTheItem)
{
    using programacaoentregatest::TLinha;
    // The refusal text is compared with contains, so any prefix or suffix around the message is
    // ignored.
    const QString excede = QStringLiteral("-Total da programação está ultrapassando total do item!");
    const QString aceita = QStringLiteral("<no exception>");
    const struct {
        const char* Caso;
        std::vector<TLinha> Linhas;
        // A non-negative value is the index of the setup row to edit, reached with First and then
        // that many Next calls.
        int Editada;  // -1: a new row
        const char* Oferecida;
        const char* Digitada;
        QString Mensagem;
    } casos[] = {
        {"new row takes what is left", {{"4", false}, {"3", false}}, -1, "3", "3", aceita},
        {"new row of a full schedule", {{"4", false}, {"6", false}}, -1, "0", "0", excede},
        {"full schedule, any quantity", {{"4", false}, {"6", false}}, -1, "0", "5", excede},
        {"finished row is not counted", {{"4", true}, {"6", false}}, -1, "4", "4", aceita},
        {"edit 4 to 7 of 4 + 3", {{"4", false}, {"3", false}}, 0, nullptr, "7", aceita},
        {"edit 4 to 8 of 4 + 3", {{"4", false}, {"3", false}}, 0, nullptr, "8", excede},
        {"zero is refused", {}, -1, "10", "0", excede},
        // A finished row is not in the open total: nothing of it is taken out
        // of the others, so it cannot grow past what the open rows leave.
        {"edit finished 4 to 6 beside 6 open", {{"4", true}, {"6", false}}, 0, nullptr, "6", excede},
        {"edit finished 4 to 3 beside 6 open", {{"4", true}, {"6", false}}, 0, nullptr, "3", aceita},
    };
    // Each case gets its own order and item, so schedules never add up across cases.
    for (const auto& caso : casos) {
        programacaoentregatest::TPedidoTeste pedido;
        TItemPedidoNota* item = NovoItemAberto(pedido, "10");
        auto* programacao = static_cast<TItemPedido*>(item)->GetProgramacaoEntrega();
        Linhas(programacao, caso.Linhas);
        if (caso.Editada < 0) {
            programacao->Append();
            EXPECT_EQ(programacao->GetFieldAsDecimal(TItemProgramacaoEntrega::quantidade), Dec(caso.Oferecida))
                << caso.Caso;
            // A newly appended row always starts with excedente "0", whatever quantity it is
            // offered.
            EXPECT_EQ(programacao->GetFieldAsString(TItemProgramacaoEntrega::excedente), QStringLiteral("0"));
        } else {
            programacao->First();
            for (int i = 0; i < caso.Editada; ++i)
                programacao->Next();
        }
        programacao->SetFieldDecimal(TItemProgramacaoEntrega::quantidade, Dec(caso.Digitada));
        EXPECT_TRUE(MensagemPost(programacao).contains(caso.Mensagem)) << caso.Caso;
    }
}

TEST_F(ProgramacaoEntregaTest, OpenTotalLeavesFinishedRowsOutAndKeepsTheCurrentRow)
{
    programacaoentregatest::TPedidoTeste pedido;
    TItemPedidoNota* item = NovoItemAberto(pedido, "20");
    auto* programacao = static_cast<TItemPedido*>(item)->GetProgramacaoEntrega();
    Linhas(programacao, {{"4", false}, {"5", true}, {"6", false}});
    programacao->First();
    programacao->Next();
    // The open total is 4 + 6 = 10. The finished 5 is left out.
    EXPECT_EQ(programacao->TotalProgramado(), Dec("10"));
    // Working out the total does not move the cursor, which stays on the second row and its
    // quantity of 5.
    EXPECT_EQ(programacao->GetFieldAsDecimal(TItemProgramacaoEntrega::quantidade), Dec("5"));
    // An open total of 10 against an item of 20 leaves no excess.
    EXPECT_FALSE(programacao->PossuiExcedente());
}

// 5 delivered on a row of 5 finishes it on the server's date; an undone
// billing of 2 reopens it; undoing more than was delivered stops at 0.
TEST_F(ProgramacaoEntregaTest, DeliveredQuantityFinishesAndReopensTheRow)
{
    programacaoentregatest::TPedidoTeste pedido;
    TItemPedidoNota* item = NovoItemAberto(pedido, "5");
    auto* programacao = static_cast<TItemPedido*>(item)->GetProgramacaoEntrega();
    Linhas(programacao, {{"5", false}});
    // Today's date is taken from the database connection, not from the local clock.
    const QDate hoje = GetDefaultConnection()->DATE();
    // The cases run one after another on the same row, so each quantity adds to the previous
    // total.
    const struct {
        const char* Entregue;
        const char* Total;
        const char* Finalizado;
        bool ComData;
        const char* Saldo;
    } casos[] = {
        {"5", "5", "1", true, "0"},
        {"-2", "3", "0", false, "2"},
        {"-9", "0", "0", false, "5"},
    };
    for (const auto& caso : casos) {
        programacao->AdicionaQuantEntregue(Dec(caso.Entregue));
        // After each call the row is no longer editing and validation is back on.
        EXPECT_FALSE(programacao->IsEditing()) << caso.Entregue;
        EXPECT_FALSE(programacao->ValidationDisabled()) << caso.Entregue;
        EXPECT_EQ(programacao->GetFieldAsDecimal(TItemProgramacaoEntrega::quantEntregue), Dec(caso.Total))
            << caso.Entregue;
        EXPECT_EQ(programacao->GetFieldAsString(TItemProgramacaoEntrega::finalizado),
                  QString::fromLatin1(caso.Finalizado))
            << caso.Entregue;
        EXPECT_EQ(programacao->IsFieldNull(TItemProgramacaoEntrega::dataFinalizado), !caso.ComData) << caso.Entregue;
        if (caso.ComData) {
            EXPECT_EQ(programacao->GetFieldAsDateTime(TItemProgramacaoEntrega::dataFinalizado).date(), hoje);
        }
        EXPECT_EQ(programacao->SaldoAEntregar(), Dec(caso.Saldo)) << caso.Entregue;
    }
}

// The planned date against today and the order's validity, per the
// company's preferences and the order's status.
TEST_F(ProgramacaoEntregaTest, PlannedDateRulesFollowThePreferencesAndTheStatus)
{
    const QString anterior = QStringLiteral("-A data de previsão de entrega não pode ser anterior a de hoje.");
    const QString posterior = QStringLiteral("-A data de previsão de entrega não pode ser posterior a validade do Pedido.");
    const QString aceita = QStringLiteral("<no exception>");
    const QDate hoje = GetDefaultConnection()->DATE();
    const struct {
        const char* Prazo;
        const char* PermiteInferior;
        int Status;
        // The validity is today + 10 and both ends are accepted, so a row dated today or on day 10
        // passes. With the limit on and lower dates not allowed, status 1 refuses yesterday while
        // status 3 accepts it. Day 11 is refused under status 1 but accepted under status 5.
        int Dias;  // planned date, days from today; validity is today + 10
        QString Mensagem;
    } casos[] = {
        {"1", "0", 1, -1, anterior},
        {"1", "0", 3, -1, aceita},
        {"1", "1", 1, -1, aceita},
        {"0", "0", 1, -1, aceita},
        {"1", "0", 1, 0, aceita},
        {"1", "0", 1, 10, aceita},
        {"1", "0", 1, 11, posterior},
        {"1", "0", 5, 11, aceita},
    };
    // Sales order items take the client's delivery address.
    m_db.Execute({"INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, ENDDEFAULT, ENDERECO, FK_UF) "
                  "VALUES (1002, 100, 1, '1', '1', 'RUA DA ENTREGA', 'RJ')"});
    for (const auto& caso : casos) {
        // The preferences are rewritten and reloaded for each case, before that case's order is
        // built.
        Preferencias(caso.Prazo, caso.PermiteInferior);
        TPedidoSaida pedido;
        TItemPedidoNota* item = NovoItemAberto(pedido, "10");
        // The status and validity are set on the header while the item is still open, before the
        // schedule row is posted.
        pedido.SetFieldAsInteger(TPedidoSaida::fk_PedidoSaidaStatus, caso.Status);
        pedido.SetFieldAsDateTime(TPedidoSaida::dataValidade, QDateTime(hoje.addDays(10), QTime(0, 0)));
        // The schedule is looked up as a child object by name, and ASSERT ends the test if it is
        // missing rather than dereferencing a null.
        TItemProgramacaoEntrega* programacao = item->FindChild<TItemProgramacaoEntrega>(
            QStringLiteral("ProgramacaoEntrega"));
        ASSERT_NE(programacao, nullptr);
        programacao->Append();
        programacao->SetFieldAsDateTime(TItemProgramacaoEntrega::dataPrevEntrega,
                                        QDateTime(hoje.addDays(caso.Dias), QTime(0, 0)));
        EXPECT_TRUE(MensagemPost(programacao).contains(caso.Mensagem))
            << caso.Prazo << caso.PermiteInferior << " status " << caso.Status << " dias " << caso.Dias;
    }
}

TEST_F(ProgramacaoEntregaTest, ScheduleWithoutItemOrOrderIsRefused)
{
    // A schedule with no parent item raises a refusal when asked for its item.
    TItemProgramacaoEntrega solta;
    EXPECT_EQ(MensagemDe([&] { solta.GetItemPedido(); }),
              QStringLiteral("-Objeto Parent Item Pedido não encontrado."));
    // An item with no order raises a refusal when GetPedido is asked for that item's order.
    TItemPedido item;
    EXPECT_EQ(MensagemDe([&] { TItemProgramacaoEntrega::GetPedido(&item); }),
              QStringLiteral("-Objeto Parent Pedido não encontrado."));
}
