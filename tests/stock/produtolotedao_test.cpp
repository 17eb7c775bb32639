// The statements over product lots, lot groups and their registrations:
// which family the order's registrations come from, who sees lot-group
// registrations when the company shows only the seller's, the delivery
// place of a client, and every statement bound and valid.
#include "produtolotedao.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Order 90 of client 100 with item 900 of LT. Product lot 1 of LT holds
// registration R-PL (tied to the item); lot group 1 (no cell) holds R-GL
// (tied to the item, in use), R-V1 of seller 200 (user 1's) and R-V2 of
// seller 201 (nobody's); lot group 2 (cell 1, user 1's) holds R-C. Lot
// group 3 holds R-SOLTA, free and tied to nothing.
class ProdutoLoteDAOTest : public ::testing::Test {
protected:
    // R-PL and R-GL have status 2 and every other registration has status 1. Lot group 3 belongs
    // to product group 6, which no product here has, so R-SOLTA is reached only by asking for
    // group 6. The two link tables tie item 900 to R-PL on the product-lot side and to R-GL on the
    // lot-group side, which is how the order statements below tell the two families apart.
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (5, 'VACINAS')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_GRUPOPROD) VALUES ('LT', 'VACINA', 5)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, SITUACAO) VALUES (100, 'CLIENTE', '1', 'A')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, FK_COOPERADORVENDEDOR) VALUES (200, 'V1', '1', 1)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (201, 'V2', '1')",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_CLIFOR) VALUES (90, 100)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE) "
            "VALUES (900, 90, 'LT', 1)",
            "INSERT INTO PRODUTOLOTE (PK_PRODUTOLOTE, FK_PRODUTO, FK_CLIFOR) VALUES (1, 'LT', 100)",
            "INSERT INTO PRODUTOLOTEREGISTRO (PK_PRODUTOLOTEREGISTRO, FK_PRODUTOLOTE, REGISTRO, "
            "FK_PRODUTOLOTEREGISTROSTATUS) VALUES (11, 1, 'R-PL', 2)",
            "INSERT INTO ITEMPEDIDOPRODLOTEREGISTRO (PK_ITEMPEDIDOPRODLOTEREGISTRO, FK_ITEMPEDIDO, "
            "FK_PRODUTOLOTEREGISTRO) VALUES (1, 900, 11)",
            "INSERT INTO GRUPOLOTE (PK_GRUPOLOTE, FK_GRUPOPROD, DATAENTRADA) VALUES (1, 5, '2026-01-01')",
            "INSERT INTO GRUPOLOTE (PK_GRUPOLOTE, FK_GRUPOPROD, DATAENTRADA, FK_CELULA) VALUES (2, 5, '2026-01-02', 1)",
            "INSERT INTO GRUPOLOTE (PK_GRUPOLOTE, FK_GRUPOPROD, DATAENTRADA) VALUES (3, 6, '2026-01-03')",
            "INSERT INTO GRUPOLOTEREGISTRO (PK_GRUPOLOTEREGISTRO, REGISTRO, FK_GRUPOLOTE, "
            "FK_PRODUTOLOTEREGISTROSTATUS) VALUES (21, 'R-GL', 1, 2)",
            "INSERT INTO GRUPOLOTEREGISTRO (PK_GRUPOLOTEREGISTRO, REGISTRO, FK_GRUPOLOTE, "
            "FK_PRODUTOLOTEREGISTROSTATUS, FK_VENDEDOR) VALUES (22, 'R-V1', 1, 1, 200)",
            "INSERT INTO GRUPOLOTEREGISTRO (PK_GRUPOLOTEREGISTRO, REGISTRO, FK_GRUPOLOTE, "
            "FK_PRODUTOLOTEREGISTROSTATUS, FK_VENDEDOR) VALUES (23, 'R-V2', 1, 1, 201)",
            "INSERT INTO GRUPOLOTEREGISTRO (PK_GRUPOLOTEREGISTRO, REGISTRO, FK_GRUPOLOTE, "
            "FK_PRODUTOLOTEREGISTROSTATUS) VALUES (24, 'R-C', 2, 1)",
            "INSERT INTO GRUPOLOTEREGISTRO (PK_GRUPOLOTEREGISTRO, REGISTRO, FK_GRUPOLOTE, "
            "FK_PRODUTOLOTEREGISTROSTATUS) VALUES (25, 'R-SOLTA', 3, 1)",
            "INSERT INTO ITEMPEDIDOGRUPOLOTEREGISTRO (PK_ITEMPEDIDOGRUPOLOTEREGISTRO, FK_ITEMPEDIDO, "
            "FK_GRUPOLOTEREGISTRO) VALUES (1, 900, 21)",
        });
    }

    // A column of every row, joined by "|".
    QString Coluna(const TSqlComando& comando, const char* campo = "REGISTRO")
    {
        // An empty result leaves the list empty, so the join gives an empty string, which the
        // tests compare with QString(). Rows come in whatever order the statement under test sets,
        // so an expected text such as "R-C|R-V1|R-V2" checks that order too.
        QStringList valores;
        std::unique_ptr<TKxDataSet> consulta = comando.CriaQuery();
        consulta->Open();
        for (consulta->First(); !consulta->Eof(); consulta->Next())
            valores << consulta->FieldByName(QString::fromUtf8(campo))->AsString();
        return valores.join(QLatin1Char('|'));
    }

    TKxTestDatabase m_db;
};

// A REGISTROPORGRUPO of 0 gives R-PL, tied through ITEMPEDIDOPRODLOTEREGISTRO; 1 and 2 both give
// R-GL, tied through ITEMPEDIDOGRUPOLOTEREGISTRO. The client and the order must both match: order
// 90 belongs to client 100, so asking with 101 gives nothing in each setting.
TEST_F(ProdutoLoteDAOTest, TheOrdersRegistrationsComeFromTheFamilyTheSettingChooses)
{
    struct Caso {
        const char* PorGrupo;
        const char* Registros;
    };
    for (const Caso& caso : {Caso{"0", "R-PL"}, Caso{"1", "R-GL"}, Caso{"2", "R-GL"}}) {
        SCOPED_TRACE(caso.PorGrupo);
        // The update has no WHERE, so every CONFIGGERAL row takes the value. It runs before the
        // statement is built, so this pass's value is seen whether the setting is read while
        // building or while running.
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET REGISTROPORGRUPO = '%1'")
                          .arg(QLatin1String(caso.PorGrupo))});
        EXPECT_EQ(Coluna(TProdutoLoteDAO::SQLRegistrosPedidoProduto("LT", 100, 90)),
                  QString::fromLatin1(caso.Registros));
        // Another client's order gives nothing.
        EXPECT_EQ(Coluna(TProdutoLoteDAO::SQLRegistrosPedidoProduto("LT", 101, 90)), QString());
    }
}

// All three cases ask for product group 5 with status 1, so R-GL (status 2) and R-SOLTA (group 6)
// never appear. Seller 200 carries FK_COOPERADORVENDEDOR 1 and seller 201 none, so user 1 keeps
// R-V1 and loses R-V2, and user 99 matches no seller and no cell.
TEST_F(ProdutoLoteDAOTest, OnlyTheSellersOrCellsRegistrationsWhenTheCompanyAsks)
{
    struct Caso {
        const char* Nome;
        bool Restringe;
        qint64 Cooperador;
        const char* Registros;
    };
    const Caso casos[] = {
        {"restriction off", false, 0, "R-C|R-V1|R-V2"},
        {"the seller's and the cell's", true, 1, "R-C|R-V1"},
        {"a user with neither", true, 99, ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        EXPECT_EQ(Coluna(TProdutoLoteDAO::SQLRegistrosGrupoLote(5, 1, caso.Restringe, caso.Cooperador)),
                  QString::fromLatin1(caso.Registros));
    }
}

// At first only ENDERECO is set. The missing COMPLEMENTO and BAIRRO come out empty but their
// separating blanks stay, so "RUA A" is followed by two spaces. Once both are filled, the same
// three parts join with single spaces. SITUACAO 'A' is the client row's own value.
TEST_F(ProdutoLoteDAOTest, TheDeliveryPlaceKeepsItsBlanksWhenPartsAreMissing)
{
    m_db.Execute({"INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, ENDERECO, FK_UF) "
                  "VALUES (1001, 100, 1, '1', 'RUA A', 'SP')"});
    EXPECT_EQ(Coluna(TProdutoLoteDAO::SQLLocalEntregaCliFor("100"), "LOCALENTREGA"), "RUA A  ");
    EXPECT_EQ(Coluna(TProdutoLoteDAO::SQLLocalEntregaCliFor("100"), "SITUACAO"), "A");
    m_db.Execute({"UPDATE ALLENDCLIFOR SET COMPLEMENTO = 'SALA 2', BAIRRO = 'CENTRO' WHERE PK_ENDCLIFOR = 1001"});
    EXPECT_EQ(Coluna(TProdutoLoteDAO::SQLLocalEntregaCliFor("100"), "LOCALENTREGA"), "RUA A SALA 2 CENTRO");
    // Whatever is typed as the client reaches the statement as a value, and
    // a value that is no client key is refused there.
    EXPECT_THROW(Coluna(TProdutoLoteDAO::SQLLocalEntregaCliFor("100' OR '1'='1"), "LOCALENTREGA"), EKxError);
}

// R-SOLTA and R-PL are told apart by status: asking group 6 with 1 finds R-SOLTA, and asking LT
// with 2 finds R-PL but with 1 nothing. No invoice link rows exist, so both note statements are
// empty. Registration 25 has no order link, so neither a link key nor a product is found through
// it.
TEST_F(ProdutoLoteDAOTest, AFreeRegistrationIsListedByItsStatusButByNoItem)
{
    EXPECT_EQ(Coluna(TProdutoLoteDAO::SQLRegistrosGrupoLote(6, 1, false, 0)), "R-SOLTA");
    EXPECT_EQ(Coluna(TProdutoLoteDAO::SQLRegistrosProdutoLote("LT", 2)), "R-PL");
    EXPECT_EQ(Coluna(TProdutoLoteDAO::SQLRegistrosProdutoLote("LT", 1)), QString());
    EXPECT_EQ(Coluna(TProdutoLoteDAO::SQLGrupoRegistrosItemPedido(900, 100, 90)), "R-GL");
    EXPECT_EQ(Coluna(TProdutoLoteDAO::SQLRegistrosItemPedido(900, 100, 90)), "R-PL");
    EXPECT_EQ(Coluna(TProdutoLoteDAO::SQLGrupoRegistrosItemNota(900, 100, 90)), QString());
    EXPECT_EQ(Coluna(TProdutoLoteDAO::SQLRegistrosItemNota(900, 100, 90)), QString());
    EXPECT_EQ(Coluna(TProdutoLoteDAO::SQLItemPedidoGrupoRegistro(900, 21), "PK_ITEMPEDIDOGRUPOLOTEREGISTRO"), "1");
    EXPECT_EQ(Coluna(TProdutoLoteDAO::SQLItemPedidoGrupoRegistro(900, 25), "PK_ITEMPEDIDOGRUPOLOTEREGISTRO"), QString());
    EXPECT_EQ(Coluna(TProdutoLoteDAO::SQLPedidoRegistroGrupoLote(21), "PK_PRODUTO"), "LT");
    EXPECT_EQ(Coluna(TProdutoLoteDAO::SQLPedidoRegistroGrupoLote(25), "PK_PRODUTO"), QString());
}

TEST_F(ProdutoLoteDAOTest, EveryStatementBindsItsValues)
{
    // A second 'R-PL' (key 12, status 1) goes into the same lot. The duplicate check asked about
    // key 11 then returns 12, the key other than the one given, while the lookup by product, lot
    // and text returns both.
    m_db.Execute({"INSERT INTO PRODUTOLOTEREGISTRO (PK_PRODUTOLOTEREGISTRO, FK_PRODUTOLOTE, REGISTRO, "
                  "FK_PRODUTOLOTEREGISTROSTATUS) VALUES (12, 1, 'R-PL', 1)"});
    EXPECT_EQ(Coluna(TProdutoLoteDAO::SQLListaLotes(), "Codigo"), "1");
    EXPECT_EQ(Coluna(TProdutoLoteDAO::SQLListaLotes(), "cod Produto"), "LT");
    EXPECT_EQ(Coluna(TProdutoLoteDAO::SQLListaLotes(), "Descrição"), "VACINA");
    EXPECT_EQ(Coluna(TProdutoLoteDAO::SQLRegistroDuplicado("R-PL", 11), "PK_PRODUTOLOTEREGISTRO"), "12");
    EXPECT_EQ(Coluna(TProdutoLoteDAO::SQLRegistroProduto("LT", 1, "R-PL"), "PK_PRODUTOLOTEREGISTRO"), "11|12");
    // Group 3 is left out because it belongs to product group 6.
    EXPECT_EQ(Coluna(TProdutoLoteDAO::SQLGruposLoteGrupoProd(5), "PK_GRUPOLOTE"), "1|2");
    EXPECT_EQ(Coluna(TProdutoLoteDAO::SQLItemNotaGrupoRegistro(900, 21), "PK_ITEMNOTAGRUPOLOTEREGISTRO"), QString());
    EXPECT_TRUE(TProdutoLoteDAO::GrupoDoProdutoTemGrupoLote("LT"));

    // The service-call and contract tables come with their own subsystems:
    // these are checked as text.
    struct Texto {
        TSqlComando Comando;
        const char* Parametro;
        QVariant Valor;
    };
    // Each statement must name its value as a :PARAM placeholder, carry the value in Params, and
    // keep the value's digits out of its text. For example, 77 must reach the service-call
    // statement only as Params["CHAMADO"].
    const Texto textos[] = {
        {TProdutoLoteDAO::SQLUltimoPedidoChamado(77), "CHAMADO", 77},
        {TProdutoLoteDAO::SQLValidaGarantiaTipoOs(3), "TIPOOS", 3},
        {TProdutoLoteDAO::SQLRegistrosContratoItem("LT", 100, 8), "CONTRATOITEM", 8},
    };
    for (const Texto& texto : textos) {
        SCOPED_TRACE(texto.Comando.Sql.toStdString());
        EXPECT_TRUE(texto.Comando.Sql.contains(QStringLiteral(":") + QLatin1String(texto.Parametro)));
        EXPECT_EQ(texto.Comando.Params.value(QLatin1String(texto.Parametro)).toLongLong(), texto.Valor.toLongLong());
        // The check uses the number's decimal form, so "77" must not occur anywhere in the SQL,
        // inside other literals included.
        EXPECT_FALSE(texto.Comando.Sql.contains(texto.Valor.toString()));
    }
    // This status filter is written into the text rather than bound.
    EXPECT_TRUE(TProdutoLoteDAO::SQLUltimoPedidoChamado(77).Sql.contains("FK_PEDIDOSAIDASTATUS <> 7"));
}

}  // namespace
