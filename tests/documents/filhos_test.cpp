// The rules of the header's and items' children: instalment values, message
// order, cost-centre quantities.
#include "documentos_fixture.h"

#include "itemcentrocusto.h"
#include "pedidonotacondpagto.h"
#include "pedidonotamensagem.h"
#include "pedidonotavendedor.h"
#include "pedidonotavendedorparc.h"

// Condition 5 is the customizable one, so its instalments are typed row by row; each row counts
// its value when one is set, or else its percent of the financial total.
TEST_F(DocumentosTest, InstalmentsCountByValueElseByPercentOfTheFinancialTotal)
{
    TPedidoNota pedido;
    NovoCabecalho(pedido, 1, 5);
    // The total is set directly to 1000.00, so the percent rows give 25% → 250 and 33.3333% →
    // 333.333.
    pedido.SetFieldDecimal(TPedidoNota::totalGeralFinanceiro, Dec("1000.00"));
    TPedidoNotaCondPagto* parcelas = pedido.GetCondPagtoCustom();
    const struct {
        const char* Percentual;
        const char* Valor;
        const char* Parcela;
    } casos[] = {
        {"25", "0", "250"},
        {"25", "100.00", "100"},   // both set: the value counts
        {"33.3333", "0", "333.333"},
    };
    for (const auto& caso : casos) {
        parcelas->Append();
        parcelas->SetFieldDecimal(TPedidoNotaCondPagto::percentual, Dec(caso.Percentual));
        parcelas->SetFieldDecimal(TPedidoNotaCondPagto::valor, Dec(caso.Valor));
        parcelas->Post();
        EXPECT_EQ(parcelas->GetValorParcela(), Dec(caso.Parcela)) << caso.Percentual << " " << caso.Valor;
    }
    // The instalments add up to 250 + 100 + 333.333 = 683.333, still at full precision before
    // anything is written.
    EXPECT_EQ(parcelas->GetTotalParcelas(), Dec("683.333"));
    // Editing a row offers what the others add up to.
    parcelas->First();
    const TKxDecimal primeira = parcelas->GetValorParcela();
    parcelas->Edit();
    // While a row is edited, TotalOutrasParcelas is expected to equal the full total less the
    // valor column stored in that row.
    EXPECT_EQ(parcelas->TotalOutrasParcelas, Dec("683.333") - parcelas->GetFieldAsDecimal(TPedidoNotaCondPagto::valor));
    parcelas->Cancel();
    Q_UNUSED(primeira);
    // Each computed value is written into the valor column, so the rows that held only a percent
    // now store an amount too.
    parcelas->AtualizaValores();
    TKxDecimal soma;
    for (parcelas->First(); !parcelas->Eof(); parcelas->Next())
        soma += parcelas->GetFieldAsDecimal(TPedidoNotaCondPagto::valor);
    EXPECT_EQ(soma, Dec("683.33"));  // 250,00 + 100,00 + 333,33 written to the cent

    // A condition row that is not attached to a document raises an error when asked for its
    // parent.
    TPedidoNotaCondPagto solto;
    EXPECT_EQ(MensagemDe([&] { solto.GetPedidoNota(); }),
              QStringLiteral("-objeto parent não encontrado TPedidoNotaCondPagto.PedidoNota !"));
}

TEST_F(DocumentosTest, MessagesAreRenumberedAfterEachPostAndShareTheTypedMark)
{
    TPedidoNota pedido;
    NovoCabecalho(pedido);
    TPedidoNotaMensagem* mensagens = pedido.GetMensagens();
    // Written by a process: validation off keeps the numbers given.
    pedido.DisableValidation();
    const struct {
        int Ordem;
        int Padrao;
        bool Digitado;
    } linhas[] = {{5, 30, true}, {9, 30, false}, {12, 31, false}};
    for (const auto& linha : linhas) {
        mensagens->Append();
        mensagens->SetFieldAsString(TPedidoNotaMensagem::obs, QStringLiteral("4"));
        mensagens->SetFieldAsString(TPedidoNotaMensagem::mensagem, QStringLiteral("texto"));
        mensagens->SetFieldAsInteger(TPedidoNotaMensagem::fk_menspadrao, linha.Padrao);
        mensagens->SetFieldAsBoolean(TPedidoNotaMensagem::digitado, linha.Digitado);
        mensagens->SetFieldAsInteger(TPedidoNotaMensagem::ordem, linha.Ordem);
        mensagens->Post();
    }
    pedido.EnableValidation();
    QList<int> ordens;
    for (mensagens->First(); !mensagens->Eof(); mensagens->Next())
        ordens << mensagens->GetFieldAsInteger(TPedidoNotaMensagem::ordem);
    // With validation off, the given orders survive the posts untouched.
    EXPECT_EQ(ordens, (QList<int>{5, 9, 12}));

    // An edit and post with validation on renumbers every message from 1 in its current order, and
    // not only the row that was posted.
    mensagens->First();
    mensagens->Edit();
    mensagens->Post();
    QList<int> renumeradas;
    QList<bool> digitadas;
    for (mensagens->First(); !mensagens->Eof(); mensagens->Next()) {
        renumeradas << mensagens->GetFieldAsInteger(TPedidoNotaMensagem::ordem);
        digitadas << mensagens->GetFieldAsBoolean(TPedidoNotaMensagem::digitado);
    }
    EXPECT_EQ(renumeradas, (QList<int>{1, 2, 3}));
    // The second shares standard message 30 with the typed first.
    EXPECT_EQ(digitadas, (QList<bool>{true, true, false}));

    // A new message goes last.
    mensagens->Append();
    // Kind "0" is set here, while digitado is left alone; the message still comes out typed.
    mensagens->SetFieldAsString(TPedidoNotaMensagem::obs, QStringLiteral("0"));
    mensagens->SetFieldAsString(TPedidoNotaMensagem::mensagem, QStringLiteral("nova"));
    mensagens->Post();
    mensagens->Last();
    EXPECT_EQ(mensagens->GetFieldAsString(TPedidoNotaMensagem::mensagem), QStringLiteral("nova"));
    EXPECT_EQ(mensagens->GetFieldAsInteger(TPedidoNotaMensagem::ordem), 4);
    EXPECT_TRUE(mensagens->GetFieldAsBoolean(TPedidoNotaMensagem::digitado));

    // Without a kind the message is refused.
    mensagens->Append();
    // No kind is set, so the post is refused; Cancel drops the appended row, so nothing is left
    // behind.
    mensagens->SetFieldAsString(TPedidoNotaMensagem::mensagem, QStringLiteral("sem tipo"));
    EXPECT_TRUE(MensagemDe([&] { mensagens->Post(); })
                    .contains(QStringLiteral("-Valor para o campo não pode estar em branco ou zerado!")));
    mensagens->Cancel();
}

TEST_F(DocumentosTest, CostCentresSplitTheItemQuantityExactly)
{
    const QString excede = QStringLiteral("-Total dos Centro de Custo está ultrapassando a quantidade do Item!");
    const struct {
        const char* Caso;
        const char* Item;
        QList<const char*> Linhas;  // the last one is the row checked
        QString Esperada;
    } casos[] = {
        {"4 + 3 + 4 de 10", "10", {"4", "3", "4"}, excede},
        {"9,99 + 0,01 de 10", "10", {"9.99", "0.01"}, QString()},
        {"3,333 + 3,333 + 3,334 de 10", "10", {"3.333", "3.333", "3.334"}, QString()},
        {"0 de 10", "10", {"0"}, excede},
        {"10,0001 de 10", "10", {"10.0001"}, excede},
    };
    for (const auto& caso : casos) {
        // A new document for each case, so the rows of one case never count against another.
        TPedidoNota pedido;
        NovoCabecalho(pedido);
        NovoItem(pedido, "P-1", caso.Item, "1");
        TItemCentroCusto* centros = pedido.GetItems()->GetCentroCustos();
        QString mensagem;
        for (const char* quantidade : caso.Linhas) {
            centros->Append();
            // Centre 10 belongs to the appropriation of formula M1, so only the quantities decide
            // whether a post passes.
            centros->SetFieldAsInteger(TItemCentroCusto::fk_centroCusto, 10);
            centros->SetFieldDecimal(TItemCentroCusto::quantidade, Dec(quantidade));
            // Only the outcome of the last post is kept. For example, in the first case 4 and 3
            // fit within 10, but the third row brings the sum to 11. Zero is refused with the same
            // message as an excess.
            mensagem = MensagemDe([&] { centros->Post(); });
        }
        if (caso.Esperada.isEmpty())
            EXPECT_EQ(mensagem, QStringLiteral("<no exception>")) << caso.Caso;
        else
            EXPECT_TRUE(mensagem.contains(caso.Esperada)) << caso.Caso << ": " << mensagem.toStdString();
    }
}

TEST_F(DocumentosTest, NewCostCentreRowProposesTheRestAndChecksTheAppropriation)
{
    TPedidoNota pedido;
    NovoCabecalho(pedido);
    NovoItem(pedido, "P-1", "10", "1");
    TItemCentroCusto* centros = pedido.GetItems()->GetCentroCustos();
    // Two rows on centre 11 take 4 + 3 = 7 of the item's 10.
    for (const char* quantidade : {"4", "3"}) {
        centros->Append();
        centros->SetFieldAsInteger(TItemCentroCusto::fk_centroCusto, 11);
        centros->SetFieldDecimal(TItemCentroCusto::quantidade, Dec(quantidade));
        centros->Post();
    }
    centros->Append();
    // A new row proposes the remainder, 10 − 7 = 3, as its quantity.
    EXPECT_EQ(centros->GetFieldAsDecimal(TItemCentroCusto::quantidade), Dec("3"));
    EXPECT_EQ(centros->GetQuantidadeRestante(), Dec("3"));
    centros->SetFieldAsInteger(TItemCentroCusto::fk_centroCusto, 12);  // not in the formula's appropriation
    EXPECT_TRUE(MensagemDe([&] { centros->Post(); })
                    .contains(QStringLiteral("-Centro de custo não está relacionado a Apropriação da Fórmula "
                                             "Fiscal do Item!")));
    // Written by a process: the appropriation is not asked.
    pedido.DisableValidation();
    // With validation off, the same row on centre 12 posts, so the total reaches 4 + 3 + 3 = 10.
    EXPECT_EQ(MensagemDe([&] { centros->Post(); }), QStringLiteral("<no exception>"));
    pedido.EnableValidation();
    EXPECT_EQ(centros->GetQuantidadeTotal(), Dec("10"));

    // A cost-centre row with no item above it raises an error when asked for its item.
    TItemCentroCusto solto;
    EXPECT_EQ(MensagemDe([&] { solto.GetItem(); }), QStringLiteral("-Objeto Parent Item Pedido não encontrado."));
}

// A salesman's share needs its salesman and scope; an instalment row its number.
TEST_F(DocumentosTest, SalesmanSharesRefuseMissingSalesmanScopeOrInstalment)
{
    const QString exigido = QStringLiteral("-Valor para o campo não pode estar em branco ou zerado!");
    TPedidoNota pedido;
    NovoCabecalho(pedido);
    TPedidoNotaVendedor* cotas = pedido.GetVendedores();
    cotas->Append();
    // A scope without a salesman is refused; the next post has seller 200 but an empty scope, and
    // it is refused with the same message.
    cotas->SetFieldAsString(TPedidoNotaVendedor::escopoComissao, QStringLiteral("0"));
    EXPECT_TRUE(MensagemDe([&] { cotas->Post(); }).contains(exigido));
    cotas->SetFieldAsInteger(TPedidoNotaVendedor::fk_vendedor, 200);
    cotas->SetFieldAsString(TPedidoNotaVendedor::escopoComissao, QString());
    EXPECT_TRUE(MensagemDe([&] { cotas->Post(); }).contains(exigido));
    cotas->SetFieldAsString(TPedidoNotaVendedor::escopoComissao, QStringLiteral("0"));
    EXPECT_EQ(MensagemDe([&] { cotas->Post(); }), QStringLiteral("<no exception>"));
    // An instalment row of a salesman's share with no number filled in is refused; Cancel removes
    // it.
    cotas->GetParcelas()->Append();
    EXPECT_TRUE(MensagemDe([&] { cotas->GetParcelas()->Post(); }).contains(exigido));
    cotas->GetParcelas()->Cancel();
}
