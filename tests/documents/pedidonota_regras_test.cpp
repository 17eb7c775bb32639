// The header's refusals, its conversions between discount or charge values and
// percents, and the defaults a client brings.
#include "documentos_fixture.h"

#include "pedidonotacondpagto.h"

#include "empresa.h"
#include "kxmessagesink.h"
#include "prefcomercial.h"

// The goods, item discounts and total a document shows, and what a discount
// value or a financial-charge value does on it.
TEST_F(DocumentosTest, DiscountAndChargeValuesBecomePercentsOnlyWhenThereIsSomethingToShare)
{
    // Text the discount setter raises when there is nothing to take a percent of. Cases whose
    // Esperado is "recusa" expect exactly this text and a zero percDesconto.
    const QString recusa = QStringLiteral("-Antes de informar valor de desconto adicione os itens!");
    // Each case sets the three totals, then a discount value and then a charge value. The discount
    // percent is taken over products minus item discounts: 25,00 of 300,00 − 50,00 = 10 %. The
    // charge percent is taken over products alone: 30,00 of 300,00 = 10 %, not 30,00 of the 250,00
    // total. The second row shows the discount kept to five decimals (33,33333) and the charge to
    // two (33,33).
    const struct {
        const char* Produtos;
        const char* DescontoItens;
        const char* Total;
        const char* Desconto;        // value set
        const char* Esperado;        // percDesconto, or the refusal
        const char* Encargo;         // value set
        const char* PercEncargo;     // percEncargoFinan after it (starts at 2.5)
    } casos[] = {
        {"300.00", "0", "300.00", "30.00", "10", "15.00", "5"},
        {"300.00", "0", "300.00", "100.00", "33.33333", "100.00", "33.33"},
        {"300.00", "50.00", "250.00", "25.00", "10", "30.00", "10"},
        // Nothing left after the item discounts: no percent can come of it.
        {"50.00", "50.00", "10.00", "5.00", "recusa", "5.00", "10"},
        // An empty document: the discount is refused and the charge ignored.
        {"0", "0", "0", "5.00", "recusa", "5.00", "2.5"},
    };
    for (const auto& caso : casos) {
        TPedidoNota pedido;
        NovoCabecalho(pedido);
        // A non-zero starting charge lets the empty-document case show that the charge setter left
        // the field alone rather than writing 0.
        pedido.SetFieldDecimal(TPedidoNota::percEncargoFinan, Dec("2.5"));
        pedido.SetFieldDecimal(TPedidoNota::totalProduto, Dec(caso.Produtos));
        pedido.SetFieldDecimal(TPedidoNota::totalDescontoItem, Dec(caso.DescontoItens));
        pedido.SetFieldDecimal(TPedidoNota::totalGeral, Dec(caso.Total));
        // MensagemDe runs the call and returns the text of whatever it raised, or "<no exception>"
        // when it raised nothing.
        const QString mensagem = MensagemDe([&] { pedido.SetValorDesconto(Dec(caso.Desconto)); });
        if (QLatin1String(caso.Esperado) == QLatin1String("recusa")) {
            EXPECT_EQ(mensagem, recusa) << caso.Produtos;
            EXPECT_TRUE(pedido.GetFieldAsDecimal(TPedidoNota::percDesconto).IsZero());
        } else {
            EXPECT_EQ(mensagem, QStringLiteral("<no exception>"));
            EXPECT_EQ(pedido.GetFieldAsDecimal(TPedidoNota::percDesconto), Dec(caso.Esperado)) << caso.Desconto;
        }
        // The charge setter runs even after a refused discount. In the fourth row it still gives
        // 5,00 of 50,00 = 10 %, because item discounts do not shrink its base.
        pedido.SetValorEncargoFinan(Dec(caso.Encargo));
        EXPECT_EQ(pedido.GetFieldAsDecimal(TPedidoNota::percEncargoFinan), Dec(caso.PercEncargo)) << caso.Encargo;
    }
}

TEST_F(DocumentosTest, DiscountAndChargeValuesReadBackFromPercents)
{
    TPedidoNota pedido;
    NovoCabecalho(pedido);
    pedido.SetFieldDecimal(TPedidoNota::percDesconto, Dec("10"));
    pedido.SetFieldDecimal(TPedidoNota::percEncargoFinan, Dec("2"));
    pedido.SetFieldDecimal(TPedidoNota::totalProduto, Dec("200.00"));
    pedido.SetFieldDecimal(TPedidoNota::totalServico, Dec("100.00"));
    pedido.SetFieldDecimal(TPedidoNota::totalDescontoItem, Dec("33.33"));
    // Nothing while the total is 0.
    EXPECT_TRUE(pedido.GetValorDesconto().IsZero());
    EXPECT_TRUE(pedido.GetValorEncargoFinan().IsZero());
    // Only totalGeral was missing. Once it is set, both values derive from the stored percents.
    pedido.SetFieldDecimal(TPedidoNota::totalGeral, Dec("266.67"));
    // Goods are products plus services: 200 + 100 = 300.
    EXPECT_EQ(pedido.GetTotalMercadorias(), Dec("300"));
    EXPECT_EQ(pedido.GetValorDesconto(), Dec("26.67"));  // 10 % of 266,67, to the cent
    // The charge is read over the 300 of goods, not over the total: 2 % of 300 = 6, where 2 % of
    // 266,67 would give 5,33.
    EXPECT_EQ(pedido.GetValorEncargoFinan(), Dec("6"));
}

// Each case prepares a fresh header and expects Post to raise a message that contains the given
// text. The text only has to appear somewhere within what Post raises.
TEST_F(DocumentosTest, HeaderRefusals)
{
    const struct {
        const char* Caso;
        std::function<void(TPedidoNota&)> Prepara;
        QString Esperada;
    } casos[] = {
        {"sem itens", [](TPedidoNota&) {}, QStringLiteral("-Os Itens não foram informados!")},
        {"desconto de 100 %",
         [this](TPedidoNota& p) {
             // One item keeps this case apart from the itemless one, so the percent rule is what
             // is left to refuse.
             NovoItem(p, "P-1", "1", "10");
             p.SetFieldDecimal(TPedidoNota::percDesconto, Dec("100"));
         },
         QStringLiteral("-Percentual de desconto inválido!")},
        {"vencimento customizável sem parcelas",
         [this](TPedidoNota& p) {
             NovoItem(p, "P-1", "1", "10");
             // Condition 5 is the one the full-document save uses with custom instalments. Set
             // here with no instalments, it must be refused.
             p.SetFieldAsInteger(TPedidoNota::fk_condPagto, 5);
         },
         QStringLiteral("-Vencimento customizável não foi definido!")},
    };
    for (const auto& caso : casos) {
        TPedidoNota pedido;
        NovoCabecalho(pedido);
        caso.Prepara(pedido);
        EXPECT_TRUE(MensagemDe([&] { pedido.Post(); }).contains(caso.Esperada)) << caso.Caso;
    }
}

// An ICMS complement carries no items; a customizable condition with its
// instalments passes; a condition that is not customizable drops them.
TEST_F(DocumentosTest, HeaderPostsWhatItsRulesAllow)
{
    TPedidoNota complemento;
    // Operation 2 posts with no item at all, while the first refusal case shows an itemless header
    // being refused. Salva not throwing is the whole check.
    NovoCabecalho(complemento, 2);
    EXPECT_NO_THROW(Salva(complemento));

    TPedidoNota pedido;
    // Operation 1 with condition 1. The instalment typed below exists only in memory until the
    // save.
    NovoCabecalho(pedido, 1, 1);
    NovoItem(pedido, "P-1", "1", "10");
    TPedidoNotaCondPagto* parcelas = pedido.GetCondPagtoCustom();
    parcelas->Append();
    parcelas->SetFieldAsDateTime(TPedidoNotaCondPagto::datapagto, QDateTime(QDate(2027, 1, 10), QTime()));
    parcelas->SetFieldDecimal(TPedidoNotaCondPagto::valor, Dec("10.00"));
    parcelas->Post();
    Salva(pedido);
    // After the save the instalment is gone both from the object and from the table.
    EXPECT_EQ(parcelas->RecordCount(), 0);
    EXPECT_EQ(Conta(QStringLiteral("PEDIDONOTACONDPAGTO")), 0);
}

TEST_F(DocumentosTest, HeaderRowIsNeverDeletedThroughTheObject)
{
    TPedidoNota pedido;
    NovoCabecalho(pedido);
    NovoItem(pedido, "P-1", "1", "10");
    Salva(pedido);
    // Delete raises instead of removing the header. The counts below show that neither the header
    // nor its item left the object.
    EXPECT_EQ(MensagemDe([&] { pedido.Delete(); }), QStringLiteral("-Exclusão não permitida!"));
    EXPECT_EQ(pedido.RecordCount(), 1);
    EXPECT_EQ(pedido.GetItems()->RecordCount(), 1);
}

TEST_F(DocumentosTest, ClientChangeBringsAddressSplittingCodesChargeAndDestination)
{
    // Client 101 has its own IPI code, an empty substitution code, a 1 % charge and the
    // final-consumer flag in its config row. Client 102 has only a commercial default address.
    // Client 100 and address 1001 come from the fixture.
    m_db.Execute({
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, DESDOBRAMENTOIPI, DESDOBRAMENTOSUBSTRIB, PERCENCARGO) "
        "VALUES (101, 'PAULISTA', '1', '3', '', 1)",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, COMERCIAL, ENDDEFAULT, FK_UF) "
        "VALUES (1011, 101, '1', '1', 'SP')",
        "INSERT INTO ALLCLIFORCONFIG (PK_CLIFOR, CONSUMIDORFINAL) VALUES (101, '1')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (102, 'EXTERIOR', '1')",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, COMERCIAL, ENDDEFAULT, FK_UF) "
        "VALUES (1021, 102, '1', '1', '99')",
    });
    const struct {
        int Cliente;
        int Endereco;
        const char* Ipi;
        const char* SubsTrib;
        const char* Encargo;
        const char* Consumidor;
        int IdDest;
    } casos[] = {
        {100, 1001, "1", "1", "2.5", "0", 2},
        {101, 1011, "3", "1", "1", "1", 1},
        {102, 1021, "1", "1", "0", "0", 3},
    };
    for (const auto& caso : casos) {
        TPedidoNota pedido;
        // LoadByPk(-1) opens the set before Append. The client fields then come only from what
        // setting fk_clifor brings, not from NovoCabecalho.
        pedido.LoadByPk(-1);
        pedido.Append();
        // Setting the client is what fills the commercial address, both splitting codes, the
        // charge percent, the final-consumer flag and IdDest, all checked below.
        pedido.SetFieldAsInteger(TPedidoNota::fk_clifor, caso.Cliente);
        EXPECT_EQ(pedido.GetFieldAsInteger(TPedidoNota::fk_endComercial), caso.Endereco) << caso.Cliente;
        EXPECT_EQ(pedido.GetFieldAsString(TPedidoNota::DesdobramentoIPI), QString::fromLatin1(caso.Ipi));
        // Client 101's empty substitution code and client 102's missing codes both come out as
        // "1".
        EXPECT_EQ(pedido.GetFieldAsString(TPedidoNota::DesdobramentoSubsTrib), QString::fromLatin1(caso.SubsTrib));
        // Client 102 has no PERCENCARGO and gets 0, not the 2,5 of client 100.
        EXPECT_EQ(pedido.GetFieldAsDecimal(TPedidoNota::percEncargoFinan), Dec(caso.Encargo)) << caso.Cliente;
        EXPECT_EQ(pedido.GetFieldAsString(TPedidoNota::ConsumidorFinal), QString::fromLatin1(caso.Consumidor));
        EXPECT_EQ(pedido.GetFieldAsInteger(TPedidoNota::IdDest), caso.IdDest) << caso.Cliente;
    }
    // A code the document already carries stays when the client changes.
    TPedidoNota pedido;
    pedido.LoadByPk(-1);
    pedido.Append();
    // The code is set before the client, so it is already on the document when the client change
    // runs.
    pedido.SetFieldAsString(TPedidoNota::DesdobramentoIPI, QStringLiteral("2"));
    pedido.SetFieldAsInteger(TPedidoNota::fk_clifor, 101);
    // Client 101 would bring "3", but the "2" already on the document is kept.
    EXPECT_EQ(pedido.GetFieldAsString(TPedidoNota::DesdobramentoIPI), QStringLiteral("2"));
}

TEST_F(DocumentosTest, ExpenseAndPercentChangesMarkTheItemsForRecomputation)
{
    // Operation 3 is marked as an import note. For it, freight and other expenses do not mark the
    // items, while the discount percent still does.
    m_db.Execute({"INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, NOTAIMPORTACAO) VALUES (3, 'IMPORTACAO', '1')"});
    const struct {
        int Operacao;
        int Coluna;
        bool Marca;
    } casos[] = {
        {1, TPedidoNota::vlrFrete, true},         {1, TPedidoNota::vlrSeguro, true},
        {1, TPedidoNota::vlrOutrasDesp, true},    {1, TPedidoNota::percDesconto, true},
        {1, TPedidoNota::percEncargoFinan, true}, {3, TPedidoNota::vlrFrete, false},
        {3, TPedidoNota::vlrOutrasDesp, false},   {3, TPedidoNota::percDesconto, true},
    };
    for (const auto& caso : casos) {
        TPedidoNota pedido;
        NovoCabecalho(pedido, caso.Operacao);
        // The flag is cleared first, so only the column change below can set it again.
        pedido.GetItems()->RecalcularTotais = false;
        // The same value, 5, goes into whichever header column the case names.
        pedido.SetFieldDecimal(caso.Coluna, Dec("5"));
        EXPECT_EQ(pedido.GetItems()->RecalcularTotais, caso.Marca) << caso.Operacao << " " << caso.Coluna;
    }
}

// With the company's carrier rule on, every document but a quotation needs one.
TEST_F(DocumentosTest, CarrierIsRequiredWhenTheCompanyAsksExceptOnQuotations)
{
    // The preference object keeps its loaded row, so it is reloaded after the update to see the
    // rule switched on.
    m_db.Execute({"UPDATE FATPREFERENCIA SET TRANSPOBRIGATORIA = '1' WHERE PK_PREFERENCIA = 1"});
    TPrefComercial* preferencias = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
    preferencias->LoadByPk(1);
    const QString exigido = QStringLiteral("-Valor para o campo não pode estar em branco ou zerado!");
    const struct {
        const char* Tipo;
        bool Exige;
    } casos[] = {{"2", true}, {"4", true}, {"5", false}};
    for (const auto& caso : casos) {
        TPedidoNota pedido;
        NovoCabecalho(pedido);
        pedido.SetFieldAsString(TPedidoNota::tipoDocumento, QString::fromLatin1(caso.Tipo));
        NovoItem(pedido, "P-1", "1", "10");
        const QString mensagem = MensagemDe([&] { pedido.Post(); });
        // Only whether the carrier message appears is checked. Other refusals Post may raise for
        // these types do not decide the case.
        EXPECT_EQ(mensagem.contains(exigido), caso.Exige) << caso.Tipo << ": " << mensagem.toStdString();
    }
    // The row and the loaded preferences both go back to the rule off, because the preference
    // object is held by the session and not by this test.
    m_db.Execute({"UPDATE FATPREFERENCIA SET TRANSPOBRIGATORIA = '0' WHERE PK_PREFERENCIA = 1"});
    preferencias->LoadByPk(1);
}

TEST_F(DocumentosTest, ZeroPriceItemsPassOnlyWhenTheirProductAllowsIt)
{
    // BRINDE allows a zero price and VENDA does not. SEMCADASTRO has no product row at all.
    m_db.Execute({
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PERMITEVALORZERO) VALUES ('BRINDE', 'Brinde', '1')",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PERMITEVALORZERO) VALUES ('VENDA', 'Venda', '0')",
    });
    const struct {
        const char* Produto;
        const char* Unitario;
        bool Valido;
    } casos[] = {{"BRINDE", "0", true}, {"VENDA", "0", false}, {"VENDA", "5", true}, {"SEMCADASTRO", "0", false}};
    for (const auto& caso : casos) {
        // A new sink for each iteration collects the message-box texts raised while that case
        // runs.
        TKxScriptedMessageSink caixas;
        TPedidoNota pedido;
        NovoCabecalho(pedido);
        // Every case starts with a valid BRINDE item at 3, which stays first in the item list.
        NovoItem(pedido, "BRINDE", "1", "3");
        if (QLatin1String(caso.Produto) == QLatin1String("VENDA") && Dec(caso.Unitario).IsZero()) {
            // The item itself refuses a price its product does not allow.
            EXPECT_EQ(MensagemDe([&] { NovoItem(pedido, caso.Produto, "1", caso.Unitario); }),
                      QStringLiteral("Atenção: O Produto Produto VENDA não permite valor igual a zero!"));
            // Cancel drops the refused item still being edited, leaving the BRINDE item alone
            // before the next case.
            pedido.GetItems()->Cancel();
            continue;
        }
        NovoItem(pedido, caso.Produto, "1", caso.Unitario);
        // The cursor is put on BRINDE before validating. The last check shows ValidaValorZeroItens
        // leaves it there after visiting the other item.
        pedido.GetItems()->First();
        // A product with no row counts as not allowing zero, just like VENDA, and raises the same
        // box text.
        EXPECT_EQ(pedido.ValidaValorZeroItens(), caso.Valido) << caso.Produto;
        const QStringList esperadas =
            caso.Valido ? QStringList() : QStringList{QStringLiteral("Produto não permite Valor igual a zero!")};
        EXPECT_EQ(caixas.Texts(), esperadas) << caso.Produto;
        EXPECT_EQ(pedido.GetItems()->GetFieldAsString(TItemPedidoNota::fk_produto), QStringLiteral("BRINDE"));
    }
}

// The issuing process writes the number past the number rules.
TEST_F(DocumentosTest, SetNumeroWritesWithValidationOffAndRestoresIt)
{
    TPedidoNota pedido;
    NovoCabecalho(pedido);
    // The number is written even though validation is switched off around the write, and
    // validation is back on afterwards.
    pedido.SetNumero(QStringLiteral("000123"));
    EXPECT_EQ(pedido.GetFieldAsString(TPedidoNota::numero), QStringLiteral("000123"));
    EXPECT_FALSE(pedido.ValidationDisabled());
}

// The commissions are computed by the sales area when it is installed, on
// every post and save, and never while the system writes with validation off.
TEST_F(DocumentosTest, CommissionHookRunsBeforeWritingUnlessValidationIsOff)
{
    // Hooks is static and shared by every TPedidoNota. This guard's destructor puts the previous
    // commission hook back however the test leaves.
    struct TRestauraGancho {
        decltype(TPedidoNota::Hooks.CalculaComissoes) Anterior = TPedidoNota::Hooks.CalculaComissoes;
        ~TRestauraGancho() { TPedidoNota::Hooks.CalculaComissoes = Anterior; }
    } restaura;
    int chamadas = 0;
    // The replacement hook only counts its calls.
    TPedidoNota::Hooks.CalculaComissoes = [&chamadas](TPedidoNota*) { ++chamadas; };
    TPedidoNota pedido;
    NovoCabecalho(pedido);
    NovoItem(pedido, "P-1", "1", "10");
    Salva(pedido);
    // The check is greater than zero rather than an exact count, because post and save may each
    // run the hook.
    EXPECT_GT(chamadas, 0);
    chamadas = 0;
    // With validation off, a second save of the same document must not call the hook at all.
    pedido.DisableValidation();
    pedido.SetFieldAsString(TPedidoNota::motivoCancelamento, QStringLiteral("teste"));
    Salva(pedido);
    pedido.EnableValidation();
    EXPECT_EQ(chamadas, 0);
}
