// The approval limits of a release grid: rows within and out of the logged
// user's limit, their colours, and the one authorisation request built from
// the ticked rows with the description template filled in.
#include "alcadaliberacao.h"

#include "checkacess.h"
#include "checkalcada.h"
#include "checkautorizacao.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace alcadaliberacao_test {
namespace {

class AlcadaLiberacaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'ANA', 'ANA', '0')",
            "INSERT INTO WFALCADA (PK_ALCADA, APELIDO, DESCRICAO, INICIO, FINAL, FK_ALCADATIPO) "
            "VALUES (1, 'BAIXA', 'BAIXA', 0, 1000, 7)",
            "INSERT INTO WFALCADACOOPERADOR (PK_ALCADACOOPERADOR, FK_ALCADA, FK_COOPERADOR) VALUES (1, 1, 10)",
            "INSERT INTO WFALCADAUSO (PK_ALCADAUSO, FK_ALCADATIPO) VALUES (1, 7)",
        });
        FreeCheckAcess();
        CheckAcess()->Carrega(10, false, false);
        m_dados.reset(TKxDataSet::CreateQuery(QStringLiteral(
            "SELECT 1 AS ID, CAST(500 AS NUMERIC(15,2)) AS VALOR, 'PEDIDO 000123' AS INFO, '000123' AS NUMERO, "
            "'ACME' AS CLIENTE FROM RDB$DATABASE UNION ALL "
            "SELECT 2, CAST(5000 AS NUMERIC(15,2)), 'PEDIDO 000456', '000456', 'BETA' FROM RDB$DATABASE")));
        m_dados->Open();
        m_fonte.SetDataSet(m_dados.get());
        m_grade.SetDataSource(&m_fonte);
        m_alcada.DataSource = &m_fonte;
        m_alcada.TipoDocumento = 37;
        m_alcada.Atividade = QStringLiteral("actPedidoSaida");
        m_alcada.CampoId = QStringLiteral("ID");
        m_alcada.CampoValor = QStringLiteral("VALOR");
        m_alcada.CampoInfo = QStringLiteral("INFO");
        TCheckAutorizacao::Telas.Solicitacao = [this](TCheckAutorizacao& checker) {
            ++m_pedidos;
            for (const TCheckAutorizacao::TDocumento& documento : checker.Documentos())
                m_entradas << QStringLiteral("%1 %2 %3").arg(documento.IdDoc).arg(documento.NumDoc, documento.InfoDoc);
            return true;
        };
    }

    void TearDown() override
    {
        TCheckAutorizacao::Telas = {};
        FreeCheckAlcada();
        FreeCheckAutorizacao();
        FreeCheckAcess();
    }

    void VaiPara(int id)
    {
        m_dados->First();
        while (!m_dados->Eof() && m_dados->FieldByName(QStringLiteral("ID"))->AsInteger() != id)
            m_dados->Next();
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TKxDataSet> m_dados;
    TKxDataSource m_fonte;
    TKxDbGrid m_grade;
    TAlcadaLiberacao m_alcada;
    int m_pedidos = 0;
    QStringList m_entradas;
};

TEST_F(AlcadaLiberacaoTest, LimitsNotInUseLetEveryRowThrough)
{
    m_alcada.SetTipoAlcada(17);
    m_alcada.CamposDescricao = {QStringLiteral("NUMERO")};
    m_alcada.Descricao = QStringLiteral("Pedido %s");
    m_alcada.VerificaDocumentos(&m_grade);
    EXPECT_FALSE(m_alcada.EmUso());
    for (const char* id : {"1", "2"}) {
        EXPECT_TRUE(m_alcada.DentroDoLimite(QLatin1String(id)));
        EXPECT_TRUE(m_alcada.AutorizacaoSolicitada(QLatin1String(id)));
    }
    m_grade.SelectAllRows(true);
    EXPECT_TRUE(m_alcada.TodosDentroDoLimite(&m_grade));
    EXPECT_FALSE(m_alcada.AlgumJaSolicitado(&m_grade));
    EXPECT_FALSE(m_alcada.CorDaLinha(&m_grade, false).isValid());
    EXPECT_FALSE(m_alcada.SolicitaAutorizacao(&m_grade));
    EXPECT_EQ(m_pedidos, 0);
}

TEST_F(AlcadaLiberacaoTest, RowsOutOfTheLimitAreRedAndRequestedTogether)
{
    m_alcada.SetTipoAlcada(7);
    m_alcada.VerificaDocumentos(&m_grade);
    ASSERT_TRUE(m_alcada.EmUso());
    EXPECT_TRUE(m_alcada.DentroDoLimite(QStringLiteral("1")));
    EXPECT_FALSE(m_alcada.DentroDoLimite(QStringLiteral("2")));
    EXPECT_FALSE(m_alcada.AutorizacaoSolicitada(QStringLiteral("2")));

    VaiPara(1);
    EXPECT_EQ(m_alcada.CorDaLinha(&m_grade, false), QColor(0, 128, 0));
    EXPECT_FALSE(m_alcada.CorDaLinha(&m_grade, true).isValid());
    VaiPara(2);
    EXPECT_EQ(m_alcada.CorDaLinha(&m_grade, false), QColor(255, 0, 0));

    m_grade.SetRowSelected(true);
    EXPECT_FALSE(m_alcada.TodosDentroDoLimite(&m_grade));

    struct Caso {
        const char* Nome;
        QStringList Campos;
        const char* Modelo;
        bool Enviado;
        const char* Entradas;
    };
    const Caso casos[] = {
        {"no description fields", {}, "Pedido %s", false, ""},
        {"two placeholders", {QStringLiteral("NUMERO"), QStringLiteral("CLIENTE")}, "Pedido %s do cliente %S", true,
         "2 PEDIDO 000456 Pedido 000456 do cliente BETA"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_pedidos = 0;
        m_entradas.clear();
        m_alcada.CamposDescricao = caso.Campos;
        m_alcada.Descricao = QString::fromLatin1(caso.Modelo);
        EXPECT_EQ(m_alcada.SolicitaAutorizacao(&m_grade), caso.Enviado);
        EXPECT_EQ(m_pedidos, caso.Enviado ? 1 : 0);
        EXPECT_EQ(m_entradas.join(QLatin1Char('|')), QString::fromLatin1(caso.Entradas));
    }
}

TEST(AlcadaLiberacaoDescricao, PlaceholdersFilledFirstToLast)
{
    EXPECT_EQ(TAlcadaLiberacao::MontaDescricao(QStringLiteral("%s e %S"), {QStringLiteral("%s"), QStringLiteral("B")}),
              QStringLiteral("%s e B"));
    EXPECT_EQ(TAlcadaLiberacao::MontaDescricao(QStringLiteral("sem marcas"), {QStringLiteral("A")}),
              QStringLiteral("sem marcas"));
}

} // namespace
} // namespace alcadaliberacao_test
