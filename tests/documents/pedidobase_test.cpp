// A sales order on a new database: no price table or index of its own, only
// the default price table and the real the database is created with.
#include "pedidosaida_fixture.h"

namespace {

class PedidoBaseTest : public DocumentosTest {
protected:
    void SetUp() override
    {
        DocumentosTest::SetUp();
        // The client's delivery address in a shipped municipality, a product as
        // its register saves it, with a shipped unit and group, and the fiscal
        // formula of the sale as its register leaves it.
        m_db.Execute({"UPDATE FATOPERNOTA SET AUTOFISCALPADRAO = '1', VENDA = '1' WHERE PK_OPERNOTA = 1",
                      "UPDATE FATMACRO SET MACROATIVA = '1', SAIDA = '1' WHERE PK_MACRO = 'M1'",
                      "INSERT INTO AUTOFISCALPADRAO (PK_AUTOFISCALPADRAO, FK_OPERNOTA, FK_MACROPJ, FK_MACROPF) "
                      "VALUES (1, 1, 'M1', 'M1')",
                      "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, ENDDEFAULT, ENDERECO, FK_UF) "
                      "VALUES (1002, 100, 3304557, '1', '1', 'RUA DA ENTREGA', 'RJ')",
                      "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO, "
                      "FK_UNIDADEESTOQUE, FK_UNIDADEVENDA, FK_UNIDADECOMPRA, FK_GRUPOPROD) "
                      "VALUES ('P1', 'PRODUTO UM', 'P UM', 'P', '1', 'UN', 'UN', 'UN', 1)"});
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        InstalaPedidoSaidaServicos(std::make_unique<TServicosTeste>(&m_servicos));
        InstalaLimiteCreditoServico(std::make_unique<TCreditoTeste>(&m_servicos));
    }

    void TearDown() override
    {
        InstalaPedidoSaidaServicos(nullptr);
        InstalaLimiteCreditoServico(nullptr);
    }

    TServicosGravados m_servicos;
};

// Refused before: the order's price table and index were required and the
// database had none of either.
TEST_F(PedidoBaseTest, AnOrderTakesTheDefaultPriceTableAndTheReal)
{
    TPedidoSaida pedido;
    NovoCabecalho(pedido);
    NovoItem(pedido, "P1", "2", "82");
    EXPECT_EQ(pedido.GetFieldAsInteger(TPedidoSaida::fk_tabPreco), 1);
    EXPECT_EQ(pedido.GetFieldAsString(TPedido::fk_indice).trimmed(), QStringLiteral("R$"));

    const QString mensagem = MensagemDe([&] { Salva(pedido); });
    ASSERT_EQ(mensagem, QStringLiteral("<no exception>"));
    const qint64 chave = pedido.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(m_db.Connection(),
                      QStringLiteral("SELECT T.DESCRICAO, P.FK_INDICE FROM PEDIDOSAIDA S "
                                     "JOIN FATTABPRECO T ON T.PK_TABPRECO = S.FK_TABPRECO "
                                     "JOIN PEDIDO P ON P.PK_PEDIDONOTA = S.PK_PEDIDONOTA WHERE S.PK_PEDIDONOTA = :K"),
                      {{QStringLiteral("K"), chave}});
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(kxsql::Text(linhas[0][0]), QStringLiteral("Tabela Padrão"));
    EXPECT_EQ(kxsql::Text(linhas[0][1]).trimmed(), QStringLiteral("R$"));
}

} // namespace
