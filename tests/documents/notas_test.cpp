// Notes and their items: item totals and discounts, the fiscal automation
// applied to an item, the table price, the status rules of editing, the
// numbers of incoming notes, and a note saved, read back and saved again.
#include "documentos_fixture.h"

#include "calculoimpostositem.h"
#include "itemcentrocusto.h"
#include "itemnotaentrada.h"
#include "itemnotalink.h"
#include "itemnotasaida.h"
#include "itempedidonotalink.h"
#include "notaentrada.h"
#include "notaentradadao.h"
#include "notanfe.h"
#include "notasaida.h"
#include "registrosescopo.h"

#include "automacaofiscal.h"
#include "kxmessagesink.h"
#include "opernota.h"

#include <optional>

namespace {

// Taxes are not what these tests look at: the engine leaves the item as it is.
class TCalculoNenhum final : public TCalculoImpostosItem {
public:
    void Calcula() override {}
};

} // namespace

class NotasTest : public DocumentosTest {
protected:
    void SetUp() override
    {
        DocumentosTest::SetUp();
        m_db.Execute({
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, ENDDEFAULT, ENDERECO, FK_UF) "
            "VALUES (1002, 100, 1, '1', '1', 'RUA DA ENTREGA', 'RJ')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, ESPECIE) VALUES ('1', 'UM', '1', 'NF')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, ESPECIE) VALUES ('2', 'NFE', '55', 'NFE')",
            "UPDATE FATPREFERENCIA SET FK_SERIENOTASAIDA = '1', FK_SERIENOTA = '1'",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO) VALUES (3, 'SAIDA')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, SAIDA, MACROATIVA, FK_OPERFISICA, FK_SITTRIBUTARIA, "
            "FK_SITTRIBPIS, FK_SITTRIBCOFINS, CALCULAIMPOSTO) VALUES ('VENDAPJ', 'VENDA PJ', '1', '1', 3, '100', '01', '01', "
            "'0')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, SAIDA, MACROATIVA) VALUES ('VENDAPF', 'VENDA PF', '1', '1')",
            "INSERT INTO FATAUTOMACAOMACRO (PK_AUTOMACAOMACRO, DESCRICAO) VALUES (10, 'REVENDA')",
            "INSERT INTO FATAUTOMACAOMACROADJ (PK_AUTOMACAOMACROADJ, FK_AUTOMACAOMACRO, FK_OPERNOTA, FK_UF, "
            "FK_UFDESTINO, FK_MACROPF, FK_MACROPJ) VALUES (1, 10, 1, 'SP', 'RJ', 'VENDAPF', 'VENDAPJ')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, FK_AUTOMACAOMACRO, "
            "FK_UNIDADEVENDA, PESOLIQUIDO, PESOBRUTO, PRODATIVO, CST1DIGITO) "
            "VALUES ('P001', 'PRODUTO UM', 'P UM', 'P', 10, 'UN', 1.5, 2, '1', '0')",
        });
        m_fabricaAnterior = TCalculoImpostosItem::Fabrica();
        TCalculoImpostosItem::InstalaFabrica(
            [](TItemPedidoNota*, const TKxDecimal&) { return std::make_unique<TCalculoNenhum>(); });
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    }

    void TearDown() override
    {
        TCalculoImpostosItem::InstalaFabrica(m_fabricaAnterior);
        TNotaNfe::InstalaConsulta({});
    }

    // A new outgoing note of client 100 with operation 1.
    void NovaNotaSaida(TNotaSaida& nota)
    {
        nota.LoadByPk(-1);
        nota.Append();
        nota.SetFieldAsInteger(TNotaSaida::fk_operNota, 1);
        nota.SetFieldAsInteger(TNotaSaida::fk_clifor, 100);
        nota.SetFieldAsInteger(TNotaSaida::fk_condPagto, 1);
    }

    // An item of product P001 whose formula comes from the automation.
    void NovoItemSaida(TNotaSaida& nota, const char* quantidade, const char* unitario)
    {
        TItemNotaSaida* item = nota.GetItems();
        item->Append();
        item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P001"));
        item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec(quantidade));
        item->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Dec(unitario));
        item->Post();
    }

    TCalculoImpostosItem::TFabrica m_fabricaAnterior;
};

// The discount is taken in cents, so net total and discount add up to the
// gross total: 3 x 10,00 at 3,333 % is 30,00 - 1,00 = 29,00.
TEST_F(DocumentosTest, ItemTotalsTakeTheDiscountInCents)
{
    const struct {
        const char* Quantidade;
        const char* Unitario;
        const char* Percentual;
        const char* Bruto;
        const char* Desconto;
        const char* Liquido;
        const char* DescontoUnitario;
    } casos[] = {
        {"3", "10", "3.333", "30.00", "1.00", "29.00", "0.3333"},
        {"2", "7.5", "0", "15.00", "0.00", "15.00", "0"},
        {"1", "100", "12.5", "100.00", "12.50", "87.50", "12.5"},
        {"3", "0.3333333333", "0", "1.00", "0.00", "1.00", "0"},
        {"7", "1.99", "10", "13.93", "1.39", "12.54", "0.199"},
        {"0.5", "19.99", "5", "10.00", "0.50", "9.50", "0.9995"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Quantidade + std::string(" x ") + caso.Unitario + " @ " + caso.Percentual);
        TPedidoNota pedido;
        NovoCabecalho(pedido);
        TItemPedidoNota* item = pedido.GetItems();
        item->Append();
        item->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Dec(caso.Unitario));
        item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec(caso.Quantidade));
        item->SetFieldDecimal(TItemPedidoNota::percDesconto, Dec(caso.Percentual));
        EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::totalBruto), Dec(caso.Bruto));
        EXPECT_EQ(item->GetValorDescontoItem(), Dec(caso.Desconto));
        EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::totalLiquido), Dec(caso.Liquido));
        EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::totalBruto) - item->GetValorDescontoItem(),
                  item->GetFieldAsDecimal(TItemPedidoNota::totalLiquido));
        EXPECT_EQ(item->GetDescontoUnitario(), Dec(caso.DescontoUnitario));
        item->Cancel();
    }
}

TEST_F(DocumentosTest, UnitDiscountBecomesThePercentAndIsRefusedWithoutAPrice)
{
    TPedidoNota pedido;
    NovoCabecalho(pedido);
    TItemPedidoNota* item = pedido.GetItems();
    item->Append();
    item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("2"));

    // No price: no percent can be taken of it.
    EXPECT_EQ(MensagemDe([&] { item->SetDescontoUnitario(Dec("1")); }),
              QStringLiteral("-Informe o valor unitário antes do desconto."));
    item->SetDescontoUnitario(Dec("0"));
    EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::percDesconto), Dec("0"));

    item->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Dec("30"));
    item->SetDescontoUnitario(Dec("1"));
    EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::percDesconto), Dec("3.333333"));
    EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::totalLiquido), Dec("58.00"));

    // With a percent in place the value typed gives way to the current one.
    item->SetFieldDecimal(TItemPedidoNota::percDesconto, Dec("5"));
    item->SetDescontoUnitario(Dec("9"));
    EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::percDesconto), Dec("5"));
    item->Cancel();
}

TEST_F(DocumentosTest, ItemValidatorsReportTheirMessages)
{
    m_db.Execute({"INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODATIVO) VALUES ('INATIVO', 'Inativo', '0')"});
    const struct {
        const char* Nome;
        std::function<void(TItemPedidoNota*)> Altera;
        const char* Mensagem;  // nullptr: valid
    } casos[] = {
        {"valido", [](TItemPedidoNota*) {}, nullptr},
        {"quantidade zero", [](TItemPedidoNota* i) { i->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("0")); },
         "-Quantidade inválida!"},
        {"desconto de 100", [](TItemPedidoNota* i) { i->SetFieldDecimal(TItemPedidoNota::percDesconto, Dec("100")); },
         "-Percentual de desconto inválido!"},
        {"grupo com espacos", [](TItemPedidoNota* i) { i->SetFieldAsString(TItemPedidoNota::grupoImpressao, " 2 "); },
         nullptr},
        {"grupo 1", [](TItemPedidoNota* i) { i->SetFieldAsString(TItemPedidoNota::grupoImpressao, "1"); },
         "-Grupo de impressão inválido!"},
        {"produto inativo", [](TItemPedidoNota* i) { i->SetFieldAsString(TItemPedidoNota::fk_produto, "INATIVO"); },
         "-Produto INATIVO inativo!"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TPedidoNota pedido;
        NovoCabecalho(pedido);
        TItemPedidoNota* item = pedido.GetItems();
        item->Append();
        item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P-1"));
        item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("1"));
        caso.Altera(item);
        const bool valido = item->IsValid();
        QStringList textos;
        for (int i = 0; i < item->ValidationMessages()->Count(); ++i)
            textos << item->ValidationMessages()->Item(i)->Text;
        if (caso.Mensagem) {
            EXPECT_FALSE(valido);
            EXPECT_TRUE(textos.contains(QString::fromUtf8(caso.Mensagem))) << textos.join('|').toStdString();
        } else {
            EXPECT_FALSE(textos.join('|').contains(QStringLiteral("inválid"))) << textos.join('|').toStdString();
        }
        item->Cancel();
    }
}

TEST_F(DocumentosTest, ItemNumberForTheClientFollowsTheSapParameter)
{
    for (const char* sap : {"0", "1"}) {
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET NUMPADRAOSAP = '%1'").arg(QLatin1String(sap))});
        TPedidoNota pedido;
        NovoCabecalho(pedido);
        NovoItem(pedido, "P-1", "1", "1");
        NovoItem(pedido, "P-2", "1", "1");
        EXPECT_EQ(pedido.GetItems()->GetFieldAsString(TItemPedidoNota::NumItemPed),
                  QLatin1String(sap) == QLatin1String("1") ? QStringLiteral("020") : QStringLiteral("2"));
    }
}

// The automation of the product, the route SP -> RJ and the client's person
// fill operation, formula and physical operation of a new item.
TEST_F(NotasTest, ProductChangeAppliesTheFiscalAutomation)
{
    const struct {
        const char* Nome;
        bool TratarPjIsentoPf;
        const char* Macro;
        int OperFisica;
    } casos[] = {
        {"empresa", false, "VENDAPJ", 3},
        // A company without a state registration is treated as a person.
        {"empresa isenta tratada como pessoa", true, "VENDAPF", 0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({QStringLiteral("UPDATE FATPREFERENCIA SET TRATARPJISENTOPF = '%1'")
                          .arg(caso.TratarPjIsentoPf ? QLatin1Char('1') : QLatin1Char('0'))});
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        TNotaSaida nota;
        NovaNotaSaida(nota);
        EXPECT_EQ(nota.GetFieldAsInteger(TNotaSaida::fk_endEntrega), 1002);
        TItemNotaSaida* item = nota.GetItems();
        item->Append();
        EXPECT_TRUE(item->IsSaida());
        item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P001"));
        EXPECT_EQ(item->GetFieldAsInteger(TItemPedidoNota::fk_operNota), 1);
        EXPECT_EQ(item->GetFieldAsString(TItemPedidoNota::fk_macro), QLatin1String(caso.Macro));
        EXPECT_EQ(item->GetFieldAsInteger(TItemPedidoNota::Fk_OperFisica), caso.OperFisica);
        EXPECT_EQ(item->GetFieldAsString(TItemPedidoNota::descricao), QStringLiteral("PRODUTO UM"));
        EXPECT_EQ(item->GetFieldAsString(TItemPedidoNota::fk_unidadeFisica), QStringLiteral("UN"));
        item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("4"));
        EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::pesoLiquidoTotal), Dec("6"));
        EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::pesoBrutoTotal), Dec("8"));
        item->Cancel();
    }
}

// The formulas the automation offers follow each question's inputs, with or
// without a run's register scope, and whichever other document asked the
// shared automation in between.
TEST_F(NotasTest, TheFormulaListFollowsEachQuestionsInputs)
{
    m_db.Execute({"INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO, FK_UNIDADEVENDA, PRODATIVO) "
                  "VALUES ('P002', 'SEM AUTOMACAO', 'P', 'UN', '1')"});
    const struct {
        const char* Produto;
        bool Consumo;
        const char* Macros;
    } perguntas[] = {
        {"P001", false, "VENDAPJ"}, {"P001", false, "VENDAPJ"}, {"P001", true, "VENDAPF"},
        {"P002", false, ""},        {"P001", false, "VENDAPJ"}, {"P002", true, ""},
    };
    for (const bool comEscopo : {false, true}) {
        SCOPED_TRACE(comEscopo ? "with a register scope" : "without a scope");
        std::optional<TRegistrosEscopo> escopo;
        if (comEscopo)
            escopo.emplace();
        TNotaSaida nota;
        NovaNotaSaida(nota);
        TItemNotaSaida* item = nota.GetItems();
        item->Append();
        TNotaSaida outra;
        NovaNotaSaida(outra);
        TItemNotaSaida* outroItem = outra.GetItems();
        outroItem->Append();
        const auto macros = [](TItemPedidoNota* itens) {
            itens->CarregaMacros();
            return itens->GetAutomacaoFiscal()->GetMacros().join(QLatin1Char(','));
        };
        for (const auto& pergunta : perguntas) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(pergunta.Produto)).arg(pergunta.Consumo).toStdString());
            item->SetFieldAsString(TItemPedidoNota::fk_produto, QLatin1String(pergunta.Produto));
            item->SetFieldAsBoolean(TItemPedidoNota::consumo, pergunta.Consumo);
            EXPECT_EQ(macros(item), QLatin1String(pergunta.Macros));
            // Another note's item asks for another product in between.
            outroItem->SetFieldAsString(TItemPedidoNota::fk_produto,
                                        QLatin1String(qstrcmp(pergunta.Produto, "P001") == 0 ? "P002" : "P001"));
            macros(outroItem);
            EXPECT_EQ(macros(item), QLatin1String(pergunta.Macros));
        }
        item->Cancel();
        outroItem->Cancel();
    }
}

TEST_F(NotasTest, ItemsOfAnOutgoingNoteNeedItsDeliveryAddress)
{
    TNotaSaida nota;
    NovaNotaSaida(nota);
    nota.SetFieldNull(TNotaSaida::fk_endEntrega);
    EXPECT_EQ(MensagemDe([&] { nota.GetItems()->Append(); }), QStringLiteral("-Endereço de Entrega não definido!"));
    m_db.Execute({"INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, ENDERECO) "
                  "VALUES (1003, 100, 1, '1', 'SEM ESTADO')"});
    nota.SetFieldAsInteger(TNotaSaida::fk_endEntrega, 1003);
    EXPECT_EQ(MensagemDe([&] { nota.GetItems()->Append(); }),
              QStringLiteral("-Estado do endereço de Entrega não definido!"));
}

// 100,00 in a table without ICMS, 18 % in RJ: 100 x 100 / 82, not rounded here.
TEST_F(NotasTest, TablePriceIsGrossedUpByTheIcmsRateOfTheClientsState)
{
    m_db.Execute({
        "INSERT INTO FATTABPRECO (PK_TABPRECO, DESCRICAO) VALUES (7, 'TABELA')",
        "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO) VALUES (1, 7, 'P001', 100)",
        "INSERT INTO FATCLASSEICMS (PK_CLASSEICMS, DESCRICAO) VALUES (1, 'NORMAL')",
        "INSERT INTO FATCLASSEICMSALIQ (PK_CLASSEICMSALIQ, FK_CLASSEICMS, FK_UF, ALIQICMS) VALUES (1, 1, 'RJ', 18)",
        "UPDATE FATMACRO SET FK_CLASSEICMS = 1 WHERE PK_MACRO = 'VENDAPJ'",
    });
    const struct {
        const char* Aliquota;
        const char* Preco;  // nullptr: refused
    } casos[] = {{"18", "121.9512195122"}, {"0", "100"}, {"100", nullptr}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Aliquota);
        m_db.Execute({QStringLiteral("UPDATE FATCLASSEICMSALIQ SET ALIQICMS = %1").arg(QLatin1String(caso.Aliquota))});
        TNotaSaida nota;
        NovaNotaSaida(nota);
        nota.SetFieldAsInteger(TNotaSaida::fk_tabPreco, 7);
        TItemNotaSaida* item = nota.GetItems();
        item->Append();
        item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P001"));
        if (!caso.Preco) {
            EXPECT_EQ(MensagemDe([&] { item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("1")); }),
                      QStringLiteral("-Alíquota de ICMS de 100% do estado RJ não permite calcular o preço do "
                                     "produto P001!"));
        } else {
            item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("1"));
            EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario), Dec(caso.Preco));
            // A typed price stays on a quantity change.
            item->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Dec("90"));
            item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("2"));
            EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario), Dec("90"));
            EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::totalBruto), Dec("180.00"));
        }
        item->Cancel();
    }
}

// A note item typed without an order is held to the price table's limits
// when the company checks them; an item billed from an order is not.
TEST_F(NotasTest, TablePriceLimitsBindSaleItemsTypedWithoutAnOrder)
{
    m_db.Execute({
        "INSERT INTO FATTABPRECO (PK_TABPRECO, DESCRICAO, ICMSINCLUSO) VALUES (7, 'TABELA', '1')",
        "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO, TOLERANCIAMIN, TOLERANCIAMAX) "
        "VALUES (1, 7, 'P001', 100, 10, 10)",
        "UPDATE FATOPERNOTA SET VENDA = '1' WHERE PK_OPERNOTA = 1",
    });
    const QString minimo = QStringLiteral("-Valor ultrapassa o percentual MINIMO informado na tabela de preço");
    const QString maximo = QStringLiteral("-Valor ultrapassa o percentual MÁXIMO informado na tabela de preço");
    const QString aceito = QStringLiteral("<no exception>");
    const struct {
        const char* Nome;
        const char* Minimo;
        const char* Maximo;
        const char* Preco;
        bool DoPedido;
        QString Mensagem;
    } casos[] = {
        {"sem verificar", "0", "0", "50", false, aceito},
        {"abaixo do minimo", "1", "0", "50", false, minimo},
        {"dentro dos limites", "1", "1", "90", false, aceito},
        {"acima do maximo", "0", "1", "120", false, maximo},
        {"acima do maximo sem verificar", "1", "0", "120", false, aceito},
        {"do pedido", "1", "1", "50", true, aceito},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({QStringLiteral("UPDATE FATPREFERENCIA SET VERIFICAPRECOMINTABELA = '%1', "
                                     "VERIFICAPRECOMAXTABELA = '%2'")
                          .arg(QLatin1String(caso.Minimo), QLatin1String(caso.Maximo))});
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        TNotaSaida nota;
        NovaNotaSaida(nota);
        nota.SetFieldAsInteger(TNotaSaida::fk_tabPreco, 7);
        TItemNotaSaida* item = nota.GetItems();
        item->Append();
        item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P001"));
        item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("1"));
        item->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Dec(caso.Preco));
        if (caso.DoPedido) {
            TItemPedidoNotaLink* link = item->GetItemPedidoNotaLink();
            if (!link->Active())
                link->Open();
            link->Append();
            link->SetFieldAsInteger(TItemPedidoNotaLink::fk_itemNota, item->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota));
            link->SetFieldAsInteger(TItemPedidoNotaLink::fk_itemPedido, 900);
            link->Post();
        }
        EXPECT_EQ(MensagemDe([&] { item->Post(); }), caso.Mensagem);
        if (item->IsEditing())
            item->Cancel();
    }
}

TEST_F(NotasTest, NewNotesCarryTheirPlaceholderNumberStatusAndSeries)
{
    TNotaSaida saida;
    NovaNotaSaida(saida);
    EXPECT_EQ(saida.GetFieldAsString(TNotaSaida::numero), QStringLiteral("#######"));
    EXPECT_EQ(saida.GetFieldAsInteger(TNotaSaida::fk_notaSaidaStatus), 1);
    EXPECT_EQ(saida.GetFieldAsString(TNotaSaida::tipoDocumento), QStringLiteral("4"));
    EXPECT_EQ(saida.GetFieldAsString(TNotaSaida::fk_serieNota), QStringLiteral("1"));
    EXPECT_EQ(saida.GetFieldAsString(TNotaSaida::razaosocial), QStringLiteral("CLIENTE"));
    EXPECT_EQ(saida.GetFieldAsString(TNotaSaida::cnpj_cpf), QStringLiteral("."));

    TNotaEntrada entrada;
    entrada.LoadByPk(-1);
    entrada.Append();
    EXPECT_EQ(entrada.GetFieldAsString(TNotaEntrada::numero), QStringLiteral("######"));
    EXPECT_EQ(entrada.GetFieldAsInteger(TNotaEntrada::fk_NotaEntradaStatus), 1);
    EXPECT_EQ(entrada.GetFieldAsString(TNotaEntrada::tipoDocumento), QStringLiteral("3"));
    EXPECT_EQ(entrada.GetFieldAsString(TNotaEntrada::emissaoPropria), QStringLiteral("0"));
}

TEST_F(NotasTest, OutgoingNoteStatusRulesPerModel)
{
    const struct {
        const char* Serie;
        int Status;
        const char* Recibo;   // nullptr: no NF-e row
        const char* Retorno;
        bool Permitido;
    } casos[] = {
        {"1", 1, nullptr, "", true},       {"1", 3, nullptr, "", true},      {"1", 9, nullptr, "", true},
        {"1", 2, nullptr, "", false},      {"1", 4, nullptr, "", false},     {"1", 10, nullptr, "", false},
        {"2", 1, nullptr, "", true},       {"2", 2, nullptr, "", true},      {"2", 4, nullptr, "", false},
        {"2", 10, nullptr, "", false},     {"2", 1, "123", "Autorizado o uso da NF-e", false},
        {"2", 1, "123", "Rejeicao: duplicidade", true}, {"2", 1, "  ", "AUTORIZADO", true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.Serie) + "/" + std::to_string(caso.Status) + "/" + caso.Retorno);
        if (caso.Recibo) {
            const TNotaNfe nfe{QString::fromLatin1(caso.Recibo), QString::fromLatin1(caso.Retorno)};
            TNotaNfe::InstalaConsulta([nfe](const QVariant&) { return std::optional<TNotaNfe>(nfe); });
        } else {
            TNotaNfe::InstalaConsulta({});
        }
        TNotaSaida nota;
        NovaNotaSaida(nota);
        nota.SetFieldAsString(TNotaSaida::fk_serieNota, QString::fromLatin1(caso.Serie));
        nota.SetFieldAsInteger(TNotaSaida::fk_notaSaidaStatus, caso.Status);
        EXPECT_EQ(nota.EdicaoPermitida(), caso.Permitido);
        nota.DisableValidation();
        EXPECT_TRUE(nota.EdicaoPermitida());
        nota.EnableValidation();
        nota.Cancel();
    }
}

TEST_F(NotasTest, IncomingNoteStatusRulesPerModel)
{
    const struct {
        const char* Serie;
        int Status;
        const char* Recibo;
        const char* Retorno;
        bool Permitido;
    } casos[] = {
        {"1", 1, nullptr, "", true},  {"1", 2, nullptr, "", true},  {"1", 3, nullptr, "", false},
        {"1", 5, nullptr, "", false}, {"2", 4, nullptr, "", true},  {"2", 1, "9", "Autorizado", false},
        {"2", 1, "9", "rejeitada", true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.Serie) + "/" + std::to_string(caso.Status) + "/" + caso.Retorno);
        if (caso.Recibo) {
            const TNotaNfe nfe{QString::fromLatin1(caso.Recibo), QString::fromLatin1(caso.Retorno)};
            TNotaNfe::InstalaConsulta([nfe](const QVariant&) { return std::optional<TNotaNfe>(nfe); });
        } else {
            TNotaNfe::InstalaConsulta({});
        }
        TNotaEntrada nota;
        nota.LoadByPk(-1);
        nota.Append();
        nota.SetFieldAsString(TNotaEntrada::fk_serieNota, QString::fromLatin1(caso.Serie));
        nota.SetFieldAsInteger(TNotaEntrada::fk_NotaEntradaStatus, caso.Status);
        EXPECT_EQ(nota.EdicaoPermitida(), caso.Permitido);
        nota.Cancel();
    }
}

TEST_F(NotasTest, IncomingNoteNumberIsKeptInSixDigits)
{
    const struct {
        const char* Digitado;
        const char* Gravado;
    } casos[] = {{"123", "000123"}, {"77", "000077"}, {"9876543", "9876543"}, {"abc", "000000"}, {"", "000000"}};
    for (const auto& caso : casos) {
        TNotaEntrada nota;
        nota.LoadByPk(-1);
        nota.Append();
        nota.SetFieldAsString(TNotaEntrada::numero, QString::fromLatin1(caso.Digitado));
        EXPECT_EQ(nota.GetFieldAsString(TNotaEntrada::numero), QString::fromLatin1(caso.Gravado)) << caso.Digitado;
        nota.Cancel();
    }
}

// Another incoming note of the supplier with the number, in the same series
// or one of the same kind, is refused; a cancelled one does not count.
TEST_F(NotasTest, IncomingNoteNumberMustNotRepeatForTheSupplier)
{
    m_db.Execute({
        "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, ESPECIE) VALUES ('3', 'OUTRA NF', '1', 'NF')",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, TIPODOCUMENTO) "
        "VALUES (900, 1, 100, '000123', '3')",
        "INSERT INTO NOTA (PK_PEDIDONOTA, FK_SERIENOTA) VALUES (900, '1')",
        "INSERT INTO NOTAENTRADA (PK_PEDIDONOTA, FK_NOTAENTRADASTATUS) VALUES (900, 1)",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, TIPODOCUMENTO) "
        "VALUES (901, 1, 100, '000124', '3')",
        "INSERT INTO NOTA (PK_PEDIDONOTA, FK_SERIENOTA) VALUES (901, '1')",
        "INSERT INTO NOTAENTRADA (PK_PEDIDONOTA, FK_NOTAENTRADASTATUS) VALUES (901, 5)",
    });
    const struct {
        const char* Numero;
        const char* Serie;
        int Fornecedor;
        int Chave;
        bool Existente;
        bool Unico;
    } casos[] = {
        {"000123", "1", 100, 0, true, false},   {"000123", "3", 100, 0, true, true},
        {"000123", "2", 100, 0, false, true},   {"000123", "1", 200, 0, false, true},
        {"000123", "1", 100, 900, false, true}, {"000124", "1", 100, 0, false, true},
        {"000125", "1", 100, 0, false, true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.Numero) + "/" + caso.Serie + "/" + std::to_string(caso.Fornecedor) + "/" +
                     std::to_string(caso.Chave));
        const QVariant chave = caso.Chave ? QVariant(caso.Chave) : QVariant();
        EXPECT_EQ(TNotaEntradaDAO::NumeroRepetido(caso.Fornecedor, QString::fromLatin1(caso.Numero),
                                                   QString::fromLatin1(caso.Serie), chave),
                  caso.Existente);
        EXPECT_EQ(TNotaEntradaDAO::NumeroUnico(caso.Fornecedor, QString::fromLatin1(caso.Numero),
                                               QString::fromLatin1(caso.Serie), chave),
                  caso.Unico);
    }

    // The validator: a placeholder number unless the company issued the note.
    TNotaEntrada nota;
    nota.LoadByPk(-1);
    nota.Append();
    nota.SetFieldAsInteger(TNotaEntrada::fk_clifor, 100);
    auto mensagens = [&nota] {
        nota.IsValid();
        QStringList textos;
        for (int i = 0; i < nota.ValidationMessages()->Count(); ++i)
            textos << nota.ValidationMessages()->Item(i)->Text;
        return textos;
    };
    EXPECT_TRUE(mensagens().contains(QStringLiteral("-Número da Nota não foi Informado !")));
    nota.SetFieldAsString(TNotaEntrada::numero, QStringLiteral("123"));
    EXPECT_TRUE(mensagens().contains(QStringLiteral("-Número da Nota já existente para esse Fornecedor.!")));
    nota.SetFieldAsBoolean(TNotaEntrada::emissaoPropria, true);
    EXPECT_FALSE(mensagens().join('|').contains(QStringLiteral("Número da Nota")));
}

TEST_F(NotasTest, OutgoingNoteIsSavedReadBackAndSavedAgainUnchanged)
{
    TNotaSaida nota;
    NovaNotaSaida(nota);
    NovoItemSaida(nota, "3", "10");
    TItemNotaSaida* item = nota.GetItems();
    item->Edit();
    item->SetFieldDecimal(TItemPedidoNota::percDesconto, Dec("3.333"));
    item->Post();
    NovoItemSaida(nota, "2", "0.3333333333");
    EXPECT_EQ(nota.GetFieldAsDecimal(TNotaSaida::caracVolumes), Dec("0"));
    Salva(nota);
    const QVariant chave = nota.PKValue();
    for (const char* tabela : {"PEDIDONOTA", "NOTA", "NOTASAIDA"})
        EXPECT_EQ(Conta(QString::fromLatin1(tabela)), 1) << tabela;
    for (const char* tabela : {"ITEMPEDIDONOTA", "ITEMNOTA", "ITEMNOTASAIDA"})
        EXPECT_EQ(Conta(QString::fromLatin1(tabela)), 2) << tabela;

    TNotaSaida lida;
    ASSERT_TRUE(lida.LoadByPk(chave));
    EXPECT_EQ(lida.GetFieldAsString(TNotaSaida::numero), QStringLiteral("#######"));
    EXPECT_EQ(lida.GetFieldAsInteger(TNotaSaida::fk_notaSaidaStatus), 1);
    EXPECT_EQ(lida.GetFieldAsInteger(TNotaSaida::fk_endEntrega), 1002);
    EXPECT_EQ(lida.GetFieldAsString(TNotaSaida::fk_serieNota), QStringLiteral("1"));
    EXPECT_EQ(lida.GetFieldAsDecimal(TNotaSaida::caracVolumes), Dec("5"));
    TItemNotaSaida* itens = lida.GetItems();
    ASSERT_EQ(itens->RecordCount(), 2);
    itens->First();
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::totalBruto), Dec("30.00"));
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::totalLiquido), Dec("29.00"));
    EXPECT_EQ(itens->GetFieldAsString(TItemPedidoNota::fk_macro), QStringLiteral("VENDAPJ"));
    // Without the tax engine: the product's origin and the formula's situation.
    EXPECT_EQ(itens->GetFieldAsString(TItemPedidoNota::sitTributaria), QStringLiteral("000"));
    EXPECT_EQ(itens->GetFieldAsString(TItemPedidoNota::Fk_CstPis), QStringLiteral("01"));
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemNota::qtdconvreal), Dec("3"));
    itens->Next();
    EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario), Dec("0.3333333333"));
    EXPECT_EQ(itens->GetFieldAsInteger(TItemPedidoNota::numeroItem), 2);

    // Saved again as read: every table keeps its rows and values.
    const QString antes = kxsql::Select(m_db.Connection(),
                                        QStringLiteral("SELECT LIST(TOTALLIQUIDO || ':' || QUANTIDADE, ';') "
                                                       "FROM ITEMPEDIDONOTA"),
                                        {})[0][0]
                              .toString();
    lida.Edit();
    Salva(lida);
    for (const char* tabela : {"PEDIDONOTA", "NOTA", "NOTASAIDA"})
        EXPECT_EQ(Conta(QString::fromLatin1(tabela)), 1) << tabela;
    for (const char* tabela : {"ITEMPEDIDONOTA", "ITEMNOTA", "ITEMNOTASAIDA"})
        EXPECT_EQ(Conta(QString::fromLatin1(tabela)), 2) << tabela;
    EXPECT_EQ(kxsql::Select(m_db.Connection(),
                            QStringLiteral("SELECT LIST(TOTALLIQUIDO || ':' || QUANTIDADE, ';') FROM ITEMPEDIDONOTA"),
                            {})[0][0]
                  .toString(),
              antes);

    // A billed note of a plain series can no longer be edited.
    m_db.Execute({QStringLiteral("UPDATE NOTASAIDA SET FK_NOTASAIDASTATUS = 2")});
    TNotaSaida faturada;
    ASSERT_TRUE(faturada.LoadByPk(chave));
    EXPECT_EQ(MensagemDe([&] { faturada.Edit(); }), TNota::MsgStatusNaoPermite);
    EXPECT_FALSE(faturada.IsEditing());
}

// On note items an operation change recomputes instead of clearing the
// formula, and the quantity is kept in the product's stock unit as well.
TEST_F(NotasTest, NoteItemKeepsItsFormulaAndConvertsTheQuantityToTheStockUnit)
{
    m_db.Execute({
        "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('CX', 'CAIXA', 12) MATCHING (PK_UNIDADEFISICA)",
        "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) MATCHING (PK_UNIDADEFISICA)",
        "INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('ZR', 'SEM FATOR', 0)",
        "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO) VALUES (4, 'BONIFICACAO')",
        "UPDATE FATPRODUTO SET FK_UNIDADEESTOQUE = 'UN' WHERE PK_PRODUTO = 'P001'",
    });
    TNotaSaida nota;
    NovaNotaSaida(nota);
    TItemNotaSaida* item = nota.GetItems();
    item->Append();
    item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P001"));
    item->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Dec("5"));
    item->SetFieldAsString(TItemPedidoNota::fk_unidadeFisica, QStringLiteral("CX"));
    item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("2"));
    EXPECT_EQ(item->GetFieldAsDecimal(TItemNota::qtdconvcalc), Dec("24"));
    EXPECT_EQ(item->GetFieldAsDecimal(TItemNota::qtdconvreal), Dec("24"));
    item->SetFieldAsString(TItemPedidoNota::fk_unidadeFisica, QStringLiteral("ZR"));
    EXPECT_EQ(item->GetFieldAsDecimal(TItemNota::qtdconvreal), Dec("2"));

    item->SetFieldAsInteger(TItemPedidoNota::fk_operNota, 4);
    EXPECT_EQ(item->GetFieldAsString(TItemPedidoNota::fk_macro), QStringLiteral("VENDAPJ"));
    EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::totalBruto), Dec("10.00"));
    item->Cancel();
}

// Return links belong to returns, processing and transfers only.
TEST_F(NotasTest, ReturnLinksAreRefusedOnOtherNotes)
{
    TNotaSaida nota;
    NovaNotaSaida(nota);
    NovoItemSaida(nota, "1", "10");
    TItemNotaLink* links = nota.GetItems()->GetItemNotaLink();
    links->Append();
    links->SetFieldAsInteger(TItemNotaLink::fk_itemNotaDest, 1);
    links->SetFieldDecimal(TItemNotaLink::quantidade, Dec("1"));
    links->Post();
    EXPECT_EQ(MensagemDe([&] { nota.Post(); }),
              QStringLiteral("-Informações de Devolução só permitidos para nota de Devolução ou Beneficiamento!"));
    m_db.Execute({"UPDATE FATOPERNOTA SET DEVOLUCAO = '1' WHERE PK_OPERNOTA = 1"});
    nota.SetFieldAsInteger(TNotaSaida::fk_operNota, 1);
    nota.GetOperNota()->LoadByPk(1);
    EXPECT_EQ(MensagemDe([&] { nota.Post(); }), QStringLiteral("<no exception>"));
}

// With cost centres per item, an item without one takes the product's default
// with the whole quantity; without a default it is not posted.
TEST_F(NotasTest, OutgoingItemsTakeTheProductsCostCentreWhenTheCompanyAsksForOne)
{
    m_db.Execute({"UPDATE CONFIGGERAL SET CENTROCUSTOITEMPEDIDOVENDA = '1'",
                  "UPDATE FATMACRO SET FK_APROPFINAN = 7 WHERE PK_MACRO = 'VENDAPJ'"});
    for (bool comPadrao : {true, false}) {
        SCOPED_TRACE(comPadrao);
        if (comPadrao) {
            m_db.Execute({"INSERT INTO FATCCPRODUTO (PK_CCPRODUTO, FK_CENTROCUSTO, FK_PRODUTO, FK_EMPRESAS, PADRAO) "
                          "VALUES (1, 11, 'P001', 1, '1')"});
        } else {
            m_db.Execute({"DELETE FROM FATCCPRODUTO"});
        }
        TKxScriptedMessageSink caixas;
        TNotaSaida nota;
        NovaNotaSaida(nota);
        TItemNotaSaida* item = nota.GetItems();
        if (comPadrao) {
            NovoItemSaida(nota, "3", "10");
            EXPECT_EQ(item->GetCentroCustos()->RecordCount(), 1);
            EXPECT_EQ(item->GetCentroCustos()->GetFieldAsInteger(TItemCentroCusto::fk_centroCusto), 11);
            EXPECT_EQ(item->GetCentroCustos()->GetQuantidadeTotal(), Dec("3"));
            EXPECT_TRUE(caixas.Texts().isEmpty());
        } else {
            EXPECT_EQ(MensagemDe([&] { NovoItemSaida(nota, "3", "10"); }), QString());
            EXPECT_TRUE(item->IsEditing());
            EXPECT_EQ(caixas.Texts(), QStringList{QStringLiteral("Obrigatório informar Centro de Custo !")});
            item->Cancel();
        }
    }
}
