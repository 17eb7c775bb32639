// An item filled field by field inside a TPreenchimento, which works out the
// totals and the converted quantity once at the end, is the row the same
// fill gives without one: before the post and as posted.
#include "documentos_fixture.h"

#include "itemnotasaida.h"
#include "notasaida.h"

#include "kxclientdataset.h"
#include "kxfield.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace {

using TPasso = std::function<void(TItemNotaSaida&)>;

// The step keeps the pointer and not a copy of the text, so valor has to outlive the step. Every
// call in this file passes a string literal, which does.
TPasso Texto(int coluna, const char* valor)
{
    return [coluna, valor](TItemNotaSaida& item) { item.SetFieldAsString(coluna, QString::fromLatin1(valor)); };
}

// The text is parsed with Dec each time the step runs, not when the step is built. A case's step
// list can therefore be replayed on several notes, each getting its own freshly parsed value.
TPasso Valor(int coluna, const char* valor)
{
    return [coluna, valor](TItemNotaSaida& item) { item.SetFieldDecimal(coluna, Dec(valor)); };
}

TPasso Inteiro(int coluna, qint64 valor)
{
    return [coluna, valor](TItemNotaSaida& item) { item.SetFieldAsInteger(coluna, valor); };
}

// A null is written explicitly, which is not the same as an empty string. The third copy case uses
// both: a null formula beside a blank short description.
TPasso Nulo(int coluna)
{
    return [coluna](TItemNotaSaida& item) { item.SetFieldNull(coluna); };
}

// Every column of the current item but its keys, as "NAME=value" ("NAME=<null>").
QStringList Linha(TItemNotaSaida& item)
{
    // Key columns are left out because each run fills its own note, and the comparisons below are
    // only meant to compare the filled values. Names are matched after toUpper, so the letter case
    // the dataset reports does not matter.
    static const QStringList chaves = {QStringLiteral("PK_ITEMPEDIDONOTA"), QStringLiteral("FK_PEDIDONOTA"),
                                       QStringLiteral("FK_PEDIDONOTAIMPOSTO")};
    QStringList linha;
    const TKxDataSet* dados = item.GetInternalDataSet();
    // Fields are listed in dataset order. Two lines are equal only if they have the same columns,
    // in the same order, with the same values.
    for (int i = 0; i < dados->FieldCount(); ++i) {
        const TKxField* campo = dados->Fields(i);
        const QString nome = campo->FieldName().toUpper();
        if (chaves.contains(nome))
            continue;
        // Null is written as "<null>" so that a null column and an empty string give different
        // entries.
        linha << nome + QLatin1Char('=') + (campo->IsNull() ? QStringLiteral("<null>") : campo->AsString());
    }
    return linha;
}

} // namespace

class PreenchimentoTest : public DocumentosTest {
protected:
    // The base fixture runs first, so the rows below are added on top of its data.
    void SetUp() override
    {
        DocumentosTest::SetUp();
        // The products drive the cases. P001 is sold and stocked in UN (factor 1). P002 is sold in
        // CX (factor 12) and stocked in UN. Both use automation 10, which maps to VENDAPJ for a
        // legal-entity client and to VENDAPF otherwise.
        m_db.Execute({
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, ENDDEFAULT, ENDERECO, FK_UF) "
            "VALUES (1002, 100, 1, '1', '1', 'RUA DA ENTREGA', 'RJ')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, ESPECIE) VALUES ('1', 'UM', '1', 'NF')",
            "UPDATE FATPREFERENCIA SET FK_SERIENOTASAIDA = '1', FK_SERIENOTA = '1'",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO) VALUES (3, 'SAIDA')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO) VALUES (4, 'BONIFICACAO')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, SAIDA, MACROATIVA, FK_OPERFISICA, FK_SITTRIBUTARIA, "
            "FK_SITTRIBPIS, FK_SITTRIBCOFINS, CALCULAIMPOSTO) VALUES ('VENDAPJ', 'VENDA PJ', '1', '1', 3, '100', '01', "
            "'01', '0')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, SAIDA, MACROATIVA) VALUES ('VENDAPF', 'VENDA PF', '1', '1')",
            "INSERT INTO FATAUTOMACAOMACRO (PK_AUTOMACAOMACRO, DESCRICAO) VALUES (10, 'REVENDA')",
            "INSERT INTO FATAUTOMACAOMACROADJ (PK_AUTOMACAOMACROADJ, FK_AUTOMACAOMACRO, FK_OPERNOTA, FK_UF, "
            "FK_UFDESTINO, FK_MACROPF, FK_MACROPJ) VALUES (1, 10, 1, 'SP', 'RJ', 'VENDAPF', 'VENDAPJ')",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('CX', 'CAIXA', 12) MATCHING (PK_UNIDADEFISICA)",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) MATCHING (PK_UNIDADEFISICA)",
            "INSERT INTO FATEMBALAGEM (PK_EMBALAGEM, DESCRICAO, PESO, CAPACIDADE) VALUES ('CX12', 'CAIXA', 0.6, 12)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, FK_AUTOMACAOMACRO, "
            "FK_UNIDADEVENDA, FK_UNIDADEESTOQUE, PESOLIQUIDO, PESOBRUTO, PRODATIVO, CST1DIGITO) "
            "VALUES ('P001', 'PRODUTO UM', 'P UM', 'P', 10, 'UN', 'UN', 1.5, 2, '1', '0')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, FK_AUTOMACAOMACRO, "
            "FK_UNIDADEVENDA, FK_UNIDADEESTOQUE, PESOLIQUIDO, PESOBRUTO, PRODATIVO, CST1DIGITO) "
            "VALUES ('P002', 'PRODUTO DOIS', 'P DOIS', 'P', 10, 'CX', 'UN', 0.25, 0.3, '1', '0')",
        });
        // The commercial preferences are loaded again after the UPDATE on FATPREFERENCIA, so that
        // the session reads the series written above.
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    }

    // Builds a header in insert mode with operation 1, client 100 and payment condition 1. Client
    // 100 is the one the delivery address added in SetUp belongs to.
    void NovaNotaSaida(TNotaSaida& nota)
    {
        nota.LoadByPk(-1);
        nota.Append();
        nota.SetFieldAsInteger(TNotaSaida::fk_operNota, 1);
        nota.SetFieldAsInteger(TNotaSaida::fk_clifor, 100);
        nota.SetFieldAsInteger(TNotaSaida::fk_condPagto, 1);
    }
};

// Fills that end in every way the deferred values could be caught out: a
// quantity taken back to 0 (the converted quantity of the last positive one
// stays), a package set after the last change that asked for the totals
// (which then do not weigh it), a unit or a product changed after the
// quantity, and the order of the note's own fill from an order item.
TEST_F(PreenchimentoTest, AFillInsideTheScopeLeavesTheRowAFillWithoutOneLeaves)
{
    // Each case is a list of column writes, replayed in order on a fresh item.
    const struct {
        const char* Nome;
        std::vector<TPasso> Passos;
    } casos[] = {
        {"as an order item is copied",
         {Texto(TItemPedidoNota::fk_produto, "P001"), Texto(TItemPedidoNota::fk_unidadeFisica, "CX"),
          Texto(TItemPedidoNota::fk_macro, "VENDAPJ"), Inteiro(TItemPedidoNota::Fk_OperFisica, 3),
          Inteiro(TItemPedidoNota::fk_operNota, 1), Texto(TItemPedidoNota::consumo, "0"),
          Valor(TItemPedidoNota::percDesconto, "3.333"), Valor(TItemPedidoNota::quantidade, "2"),
          Valor(TItemPedidoNota::vlrUnitario, "10"), Texto(TItemPedidoNota::descricao, "DO PEDIDO")}},
        {"quantity taken back to zero",
         {Texto(TItemPedidoNota::fk_produto, "P001"), Valor(TItemPedidoNota::quantidade, "3"),
          Valor(TItemPedidoNota::vlrUnitario, "5"), Valor(TItemPedidoNota::quantidade, "0")}},
        {"package after the last total",
         {Texto(TItemPedidoNota::fk_produto, "P001"), Valor(TItemPedidoNota::quantidade, "4"),
          Valor(TItemPedidoNota::vlrUnitario, "2"), Texto(TItemPedidoNota::Fk_Embalagem, "CX12")}},
        {"package before the quantity",
         {Texto(TItemPedidoNota::fk_produto, "P001"), Texto(TItemPedidoNota::Fk_Embalagem, "CX12"),
          Valor(TItemPedidoNota::quantidade, "30"), Valor(TItemPedidoNota::vlrUnitario, "1.99")}},
        {"unit changed after the quantity",
         {Texto(TItemPedidoNota::fk_produto, "P001"), Valor(TItemPedidoNota::quantidade, "2"),
          Texto(TItemPedidoNota::fk_unidadeFisica, "CX"), Valor(TItemPedidoNota::vlrUnitario, "7.5")}},
        {"product changed after the quantity",
         {Texto(TItemPedidoNota::fk_produto, "P001"), Valor(TItemPedidoNota::quantidade, "3"),
          Valor(TItemPedidoNota::vlrUnitario, "2"), Texto(TItemPedidoNota::fk_produto, "P002"),
          Valor(TItemPedidoNota::percDesconto, "10")}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // escopo decides whether a TPreenchimento wraps the fill, and conclui decides whether it
        // is concluded. The optional lives until the lambda returns, so the item is always posted
        // while any scope is still alive.
        const auto preenche = [&](TNotaSaida& nota, bool escopo, bool conclui) {
            NovaNotaSaida(nota);
            TItemNotaSaida* item = nota.GetItems();
            item->Append();
            // An optional lets one code path run both with and without the scope. It is only
            // emplaced after Append, so the scope always sees an item being inserted.
            std::optional<TItemPedidoNota::TPreenchimento> preenchimento;
            if (escopo)
                preenchimento.emplace(*item);
            for (const TPasso& passo : caso.Passos)
                passo(*item);
            if (preenchimento && conclui)
                preenchimento->Conclui();
            // The row is captured before Post, so any deferred values must already be in place by
            // this point.
            QStringList antes = Linha(*item);
            // A row the post refuses (no quantity) gives its message.
            const QString recusa = MensagemDe([&] { item->Post(); });
            // A refused post leaves the item editing, and the message then takes the place of the
            // posted row. Both runs must therefore be refused with the same text, or both accepted
            // with the same row.
            return std::make_pair(antes, item->IsEditing() ? QStringList{recusa} : Linha(*item));
        };
        // Three separate notes keep the runs from seeing each other's rows.
        TNotaSaida simples;
        TNotaSaida preenchida;
        TNotaSaida postada;
        // The baseline run has no scope, and every field change acts immediately.
        const auto [simplesAntes, simplesPostada] = preenche(simples, false, false);
        const auto [preenchidaAntes, preenchidaPostada] = preenche(preenchida, true, true);
        EXPECT_EQ(preenchidaAntes, simplesAntes);
        EXPECT_EQ(preenchidaPostada, simplesPostada);
        // Posted inside the scope, before it is concluded.
        EXPECT_EQ(preenche(postada, true, false).second, simplesPostada);
    }
}

// The scope defers nothing on an item that is not being inserted, and a fill
// concluded after its row was cancelled writes nothing anywhere.
TEST_F(PreenchimentoTest, TheScopeIsInertOnAnEditedRowAndACancelledRowGetsNothing)
{
    // The first half checks that a scope opened on an edited row changes nothing. The second half
    // checks that concluding after Cancel adds no row.
    TNotaSaida nota;
    NovaNotaSaida(nota);
    TItemNotaSaida* item = nota.GetItems();
    item->Append();
    item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P001"));
    item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("2"));
    item->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Dec("5"));
    // The posted row is 2 × 5, giving a total of 10.
    item->Post();

    // Edit puts the row in edit mode rather than insert mode, which is the state in which the
    // scope must defer nothing.
    item->Edit();
    {
        TItemPedidoNota::TPreenchimento preenchimento(*item);
        item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("3"));
        // 3 × 5 = 15.00 is visible right after the quantity is set, before Conclui. That shows the
        // total was not held back.
        EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::totalBruto), Dec("15.00"));
        // The converted quantity also follows at once: 3 × 1 for P001.
        EXPECT_EQ(item->GetFieldAsDecimal(TItemNota::qtdconvcalc), Dec("3"));
        preenchimento.Conclui();
    }
    item->Post();

    item->Append();
    {
        // A new scope is opened on a new row and is concluded only after that row has been
        // cancelled.
        TItemPedidoNota::TPreenchimento preenchimento(*item);
        item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P001"));
        item->SetFieldDecimal(TItemPedidoNota::quantidade, Dec("4"));
        item->Cancel();
        preenchimento.Conclui();
    }
    EXPECT_FALSE(item->IsEditing());
    // ASSERT stops the test here, so the checks below can only read the one remaining row, the
    // edited one.
    ASSERT_EQ(item->RecordCount(), 1);
    // The cancelled row's quantity of 4 must not reach the posted row, which keeps 3 and 15.00.
    EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::quantidade), Dec("3"));
    EXPECT_EQ(item->GetFieldAsDecimal(TItemPedidoNota::totalBruto), Dec("15.00"));
}

// A copy that sets after the product every column its change fills, then the
// consumption flag and the quantity and price, leaves the row the product's
// change leaves when the copy spares it: whether the copied formula and
// operation are the automation's or not, null or blank.
TEST_F(PreenchimentoTest, ACopyThatSparesTheProductsChangeLeavesTheSameRow)
{
    // After the product: unit, formula, physical operation, short description,
    // operation, fiscal class, ICMS rate, consumption; then quantity, price
    // and description.
    const auto copia = [](std::vector<TPasso> fiscais, const char* consumo) {
        // The unit CX is written right after the product P002, in the same order as the fiscal
        // columns that follow.
        std::vector<TPasso> passos = {Texto(TItemPedidoNota::fk_produto, "P002"),
                                      Texto(TItemPedidoNota::fk_unidadeFisica, "CX")};
        // The fiscal steps go between the unit and the consumption flag, so each case varies only
        // the columns the product change would fill.
        passos.insert(passos.end(), fiscais.begin(), fiscais.end());
        passos.push_back(Texto(TItemPedidoNota::consumo, consumo));
        passos.push_back(Valor(TItemPedidoNota::percDesconto, "1.5"));
        passos.push_back(Valor(TItemPedidoNota::quantidade, "3"));
        passos.push_back(Valor(TItemPedidoNota::vlrUnitario, "12.34"));
        passos.push_back(Texto(TItemPedidoNota::descricao, "DO PEDIDO"));
        return passos;
    };
    const struct {
        const char* Nome;
        std::vector<TPasso> Passos;
    } casos[] = {
        {"the automation's formula and operation",
         copia({Texto(TItemPedidoNota::fk_macro, "VENDAPJ"), Inteiro(TItemPedidoNota::Fk_OperFisica, 3),
                Texto(TItemPedidoNota::descricaoRed, "CURTA"), Inteiro(TItemPedidoNota::fk_operNota, 1),
                Inteiro(TItemPedidoNota::fk_clasFiscal, 0), Valor(TItemPedidoNota::aliqICMS, "18")},
               "0")},
        {"a formula and physical operation the automation replaces",
         copia({Texto(TItemPedidoNota::fk_macro, "VENDAPF"), Inteiro(TItemPedidoNota::Fk_OperFisica, 1),
                Nulo(TItemPedidoNota::descricaoRed), Inteiro(TItemPedidoNota::fk_operNota, 4),
                Nulo(TItemPedidoNota::fk_clasFiscal), Valor(TItemPedidoNota::aliqICMS, "0")},
               "0")},
        {"null fiscal columns, a consumer's item",
         copia({Nulo(TItemPedidoNota::fk_macro), Nulo(TItemPedidoNota::Fk_OperFisica),
                Texto(TItemPedidoNota::descricaoRed, ""), Nulo(TItemPedidoNota::fk_operNota),
                Nulo(TItemPedidoNota::fk_clasFiscal), Valor(TItemPedidoNota::aliqICMS, "7")},
               "1")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // pelaCopia decides whether the scope is told the fill is a copy. When it is, that is done
        // before the first step, so the product write that follows is the one that gets spared.
        const auto preenche = [&](TNotaSaida& nota, bool pelaCopia) {
            NovaNotaSaida(nota);
            TItemNotaSaida* item = nota.GetItems();
            item->Append();
            // The scope is a local variable, so the row is posted before the scope is destroyed at
            // the end of the lambda.
            TItemPedidoNota::TPreenchimento preenchimento(*item);
            if (pelaCopia)
                preenchimento.DerivadosPelaCopia();
            for (const TPasso& passo : caso.Passos)
                passo(*item);
            preenchimento.Conclui();
            QStringList antes = Linha(*item);
            const QString recusa = MensagemDe([&] { item->Post(); });
            return std::make_pair(antes, item->IsEditing() ? QStringList{recusa} : Linha(*item));
        };
        TNotaSaida inteira;
        TNotaSaida copiada;
        // The whole run lets the product change fill everything, and the copied columns then
        // overwrite those values.
        const auto [inteiraAntes, inteiraPostada] = preenche(inteira, false);
        const auto [copiadaAntes, copiadaPostada] = preenche(copiada, true);
        // Matching rows mean that sparing the product change leaves nothing behind that the copy
        // would not set anyway.
        EXPECT_EQ(copiadaAntes, inteiraAntes);
        EXPECT_EQ(copiadaPostada, inteiraPostada);
    }
}

// What the copy spares is its own fill's: a product changed after the fill
// ends, or on the next row, fills the price, descriptions, unit and the
// automation's formula again.
TEST_F(PreenchimentoTest, TheProductsChangeIsSparedOnlyWithinTheCopysFill)
{
    TNotaSaida nota;
    NovaNotaSaida(nota);
    TItemNotaSaida* item = nota.GetItems();
    // The product is set to P002, and then the row must show everything the product fills: the
    // full description, CX from its sale unit, VENDAPJ from automation 10, operation 3 and a price
    // reset to zero.
    const auto preenchidoPeloProduto = [&](const char* caso) {
        SCOPED_TRACE(caso);
        item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P002"));
        EXPECT_EQ(item->GetFieldAsString(TItemPedidoNota::descricao), QStringLiteral("PRODUTO DOIS"));
        // The value is trimmed so that trailing padding in the stored unit or formula does not
        // affect the comparison.
        EXPECT_EQ(item->GetFieldAsString(TItemPedidoNota::fk_unidadeFisica).trimmed(), QStringLiteral("CX"));
        EXPECT_EQ(item->GetFieldAsString(TItemPedidoNota::fk_macro).trimmed(), QStringLiteral("VENDAPJ"));
        EXPECT_EQ(item->GetFieldAsInteger(TItemPedidoNota::Fk_OperFisica), 3);
        // The price is zero even though 9 was set before the product changed, which shows that the
        // product change filled the price again.
        EXPECT_TRUE(item->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario).IsZero());
    };

    item->Append();
    {
        TItemPedidoNota::TPreenchimento preenchimento(*item);
        preenchimento.DerivadosPelaCopia();
        // While the fill is a copy, setting P001 fills neither the formula nor the description.
        item->SetFieldAsString(TItemPedidoNota::fk_produto, QStringLiteral("P001"));
        // Spared: nothing filled from the product.
        EXPECT_TRUE(item->IsFieldNull(TItemPedidoNota::fk_macro));
        EXPECT_TRUE(item->GetFieldAsString(TItemPedidoNota::descricao).isEmpty());
        preenchimento.Conclui();
        // The price is set after Conclui, so the zero expected by the check can only come from the
        // product change.
        item->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Dec("9"));
        preenchidoPeloProduto("after the fill ends");
    }
    // The row is cancelled so the next Append starts with a clean item.
    item->Cancel();

    item->Append();
    {
        TItemPedidoNota::TPreenchimento preenchimento(*item);
        preenchimento.DerivadosPelaCopia();
        // The same scope object is still alive across Cancel and the next Append. What the copy
        // spares must not carry over to the new row.
        item->Cancel();
        item->Append();
        preenchidoPeloProduto("on the next row");
    }
    item->Cancel();
}
