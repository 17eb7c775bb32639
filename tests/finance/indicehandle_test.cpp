// Prices of an order expressed in an economic index turned into money when
// billed: the index value of that very day multiplies the item's price and
// the header's values; no value that day converts nothing.
#include "../documents/documentos_fixture.h"

#include "indicehandle.h"

#include "indice.h"

namespace indicehandle_test {
namespace {

class IndiceHandleTest : public DocumentosTest {
protected:
    void SetUp() override
    {
        DocumentosTest::SetUp();
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO) "
            "VALUES ('P1', 'PRODUTO UM', 'P UM', 'P', '1')",
            "INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO) VALUES ('USD', 'DOLAR')",
            "UPDATE OR INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (1, 'USD', '2026-03-14', 7) MATCHING (PK_VLRINDICE)",
            "INSERT INTO ALLVLRINDICE (PK_VLRINDICE, FK_INDICE, DATA, VALOR) VALUES (2, 'USD', '2026-03-15', 5)",
        });
        m_indice.LoadByPk(QStringLiteral("USD"));
    }

    // A document of one item of 2 × 10,00 with freight 10,00 and a discount of 2,00.
    void Documento(TPedidoNota& nota)
    {
        NovoCabecalho(nota);
        NovoItem(nota, "P1", "2", "10");
        nota.SetFieldDecimal(TPedidoNota::totalProduto, Dec("20"));
        nota.SetFieldDecimal(TPedidoNota::totalGeral, Dec("20"));
        nota.SetFieldMoney(TPedidoNota::vlrFrete, Dec("10"));
        nota.SetFieldMoney(TPedidoNota::vlrSeguro, Dec("1"));
        nota.SetFieldMoney(TPedidoNota::vlrOutrasDesp, Dec("3"));
        nota.SetValorDesconto(Dec("2"));
    }

    TIndice m_indice;
};

TEST_F(IndiceHandleTest, ValueOfThatDayMultipliesItemAndHeader)
{
    struct Caso {
        const char* Nome;
        QDate Data;
        bool ComIndice;
        const char *Unitario, *Frete, *Seguro, *Outras, *Desconto;
    };
    const Caso casos[] = {
        {"value of the day", QDate(2026, 3, 15), true, "50", "50", "5", "15", "10"},
        {"an earlier day's value is not used", QDate(2026, 3, 16), true, "10", "10", "1", "3", "2"},
        {"order without index", QDate(2026, 3, 15), false, "10", "10", "1", "3", "2"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TPedidoNota nota;
        Documento(nota);
        TItemPedidoNota* itens = nota.GetItems();
        const int item = itens->GetFieldAsInteger(TItemPedidoNota::pk_itemPedidoNota);
        TIndice* indice = caso.ComIndice ? &m_indice : nullptr;
        // As billing calls it: once per item, then once for the header.
        TIndiceHandle::ConverteIndice(itens, nullptr, item, caso.Data, indice);
        TIndiceHandle::ConverteIndice(nullptr, &nota, 0, caso.Data, indice);
        EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario), Dec(caso.Unitario));
        EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::totalBruto), Dec(caso.Unitario) * Dec("2"));
        EXPECT_EQ(nota.GetFieldAsDecimal(TPedidoNota::vlrFrete), Dec(caso.Frete));
        EXPECT_EQ(nota.GetFieldAsDecimal(TPedidoNota::vlrSeguro), Dec(caso.Seguro));
        EXPECT_EQ(nota.GetFieldAsDecimal(TPedidoNota::vlrOutrasDesp), Dec(caso.Outras));
        EXPECT_EQ(nota.GetValorDesconto(), Dec(caso.Desconto));
    }
}

} // namespace
} // namespace indicehandle_test
