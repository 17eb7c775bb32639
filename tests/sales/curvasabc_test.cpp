// The client and product rankings over titles and notes written straight
// into a fresh database.
#include "../receivables/crecconsultas_fixture.h"

#include "curvaabcclientebufferhandle.h"
#include "curvaabcprodvendabufferhandle.h"

#include "kxdataset.h"
#include "kxfield.h"

#include <tuple>

namespace curvasabc_test {

using crecconsultas_fixture::CRecTest;
using crecconsultas_fixture::D;
using crecconsultas_fixture::TTituloTeste;

const QDate kIni(2026, 1, 1);
const QDate kFim(2026, 1, 31);

// Each row as "client|total|percent|municipality|state", totals as stored.
QStringList Ranking(const TCurvaABCClienteBufferHandle& curva)
{
    QStringList linhas;
    TKxDataSet* dados = curva.DataSet();
    for (dados->First(); !dados->Eof(); dados->Next())
        linhas << QStringList{curva.Campo(QStringLiteral("FK_CLIFOR"))->AsString(),
                              curva.Campo(QStringLiteral("TOTALRECEBIDO"))->AsBCD().Rescaled(2).ToString(),
                              curva.Campo(QStringLiteral("PERCENTUAL"))->AsBCD().Rescaled(2).ToString(),
                              curva.Campo(QStringLiteral("MUNICIPIO"))->AsString().trimmed(),
                              curva.Campo(QStringLiteral("ESTADO"))->AsString().trimmed()}
                      .join(QLatin1Char('|'));
    return linhas;
}

class CurvaABCClienteTest : public CRecTest {
protected:
    void SetUp() override
    {
        CRecTest::SetUp();
        Executa(QStringLiteral("INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (12, 'TERCEIRO', '1')"));
    }
};

TEST_F(CurvaABCClienteTest, SharesAreOfTheListedClientsLargestFirst)
{
    Titulo({.chave = 1, .cliente = 11, .valor = "300.00"});
    Titulo({.chave = 2, .cliente = 10, .valor = "400.00"});
    Titulo({.chave = 3, .cliente = 10, .valor = "200.00"});
    Titulo({.chave = 4, .cliente = 12, .valor = "100.00"});
    Titulo({.chave = 5, .cliente = 12, .valor = "5000.00", .situacao = 3});  // cancelled: counts in no option
    const std::vector<std::tuple<int, int, QStringList>> casos = {
        {10, 0, {"10|-600.00|60.00||", "11|-300.00|30.00||", "12|-100.00|10.00||"}},
        {10, 1, {"10|-600.00|60.00||", "11|-300.00|30.00||", "12|-100.00|10.00||"}},
        {10, 7, {"10|-600.00|60.00||", "11|-300.00|30.00||", "12|-100.00|10.00||"}},  // unknown kind: expected date
        {2, 0, {"10|-600.00|66.67||", "11|-300.00|33.33||"}},
    };
    TCurvaABCClienteBufferHandle curva;
    for (const auto& [maximo, tipo, esperado] : casos) {
        curva.Carrega(1, maximo, kIni, kFim, tipo, false);
        EXPECT_EQ(Ranking(curva), esperado) << maximo << ' ' << tipo;
    }
    EXPECT_EQ(curva.DataInicial(), kIni);
    EXPECT_EQ(curva.DataFinal(), kFim);
}

TEST_F(CurvaABCClienteTest, ZeroTotalGivesEveryRowZeroPercent)
{
    Titulo({.chave = 1, .cliente = 10, .valor = "0"});
    Titulo({.chave = 2, .cliente = 11, .valor = "0"});
    TCurvaABCClienteBufferHandle curva;
    curva.Carrega(1, 10, kIni, kFim, 0, false);
    EXPECT_EQ(Ranking(curva).size(), 2);
    for (const QString& linha : Ranking(curva))
        EXPECT_TRUE(linha.contains(QStringLiteral("|0.00|0.00|"))) << linha.toStdString();

    curva.Carrega(1, 10, QDate(2027, 1, 1), QDate(2027, 1, 31), 0, false);
    EXPECT_TRUE(Ranking(curva).isEmpty());
}

TEST_F(CurvaABCClienteTest, SettledRankingCountsOnlyPaidDocumentsToTheDayAfterTheEnd)
{
    Titulo({.chave = 1, .cliente = 10, .valor = "300.00", .situacao = 10, .recebido = "300.00"});
    Titulo({.chave = 2, .cliente = 11, .valor = "100.00", .situacao = 10, .recebido = "100.00"});
    Titulo({.chave = 3, .cliente = 12, .valor = "900.00"});
    Recebimento(1, 1, "300.00", QDateTime(kFim, QTime(23, 30)));
    Recebimento(2, 2, "100.00", QDateTime(kIni, QTime(8, 0)));
    Recebimento(3, 2, "700.00", QDateTime(kIni, QTime(9, 0)), 3);  // not a paid document
    TCurvaABCClienteBufferHandle curva;
    curva.Carrega(1, 10, kIni, kFim, 2, false);
    EXPECT_EQ(Ranking(curva), (QStringList{"10|-300.00|75.00||", "11|-100.00|25.00||"}));
}

TEST_F(CurvaABCClienteTest, MunicipalityOnlyWhenAskedAndOnlyFromTheDeliveryAddress)
{
    Executa(QStringLiteral("UPDATE OR INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF) "
                           "VALUES (9901, 'CAMPINAS', 'SP') MATCHING (PK_MUNICIPIO)"));
    Executa(QStringLiteral("INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, FK_UF) "
                           "VALUES (1, 10, 9901, '1', 'SP')"));
    // Client 11 has only a billing address: no municipality for it.
    Executa(QStringLiteral("INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, FK_UF) "
                           "VALUES (2, 11, 9901, '0', 'SP')"));
    Titulo({.chave = 1, .cliente = 10, .valor = "100.00"});
    Titulo({.chave = 2, .cliente = 11, .valor = "50.00"});
    TCurvaABCClienteBufferHandle curva;
    curva.Carrega(1, 10, kIni, kFim, 0, false);
    EXPECT_EQ(Ranking(curva), (QStringList{"10|-100.00|66.67||", "11|-50.00|33.33||"}));
    curva.Carrega(1, 10, kIni, kFim, 0, true);
    EXPECT_EQ(Ranking(curva), (QStringList{"10|-100.00|66.67|CAMPINAS|SP", "11|-50.00|33.33||"}));
}

// Companies' sale notes: operation 91 a sale, 92 a sale return, 93 no sale.
class CurvaABCProdutoTest : public CRecTest {
protected:
    void SetUp() override
    {
        CRecTest::SetUp();
        m_db.Execute({
            "UPDATE OR INSERT INTO FATOPERNOTA (PK_OPERNOTA, DEVOLUCAO, VENDA) VALUES (91, '0', '1') MATCHING (PK_OPERNOTA)",
            "UPDATE OR INSERT INTO FATOPERNOTA (PK_OPERNOTA, DEVOLUCAO, VENDA) VALUES (92, '1', '1') MATCHING (PK_OPERNOTA)",
            "UPDATE OR INSERT INTO FATOPERNOTA (PK_OPERNOTA, DEVOLUCAO, VENDA) VALUES (93, '0', '0') MATCHING (PK_OPERNOTA)",
            "UPDATE OR INSERT INTO NOTASAIDASTATUS (PK_NOTASAIDASTATUS, DESCRICAO) VALUES (2, 'Emitida') "
            "MATCHING (PK_NOTASAIDASTATUS)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODATIVO) VALUES ('A/1', 'CARO', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODATIVO) VALUES ('B', 'MUITOS', '1')",
        });
    }

    void Nota(int chave, int operacao)
    {
        Executa(QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR, FK_EMPRESA, FK_OPERNOTA, "
                               "DATAGERACAO, TIPODOCUMENTO) VALUES (:K, :N, 10, 1, :O, :D, '4')"),
                {{"K", chave}, {"N", QString::number(chave)}, {"O", operacao}, {"D", kIni}});
        Executa(QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (:K, :D)"),
                {{"K", chave}, {"D", kIni}});
        Executa(QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (:K, 2)"),
                {{"K", chave}});
    }

    void Item(int chave, int nota, const char* produto, const char* descricao, const char* quantidade,
              const char* total)
    {
        Executa(QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, "
                               "QUANTIDADE, FK_UNIDADEFISICA, VLRUNITARIO, DESCRICAO, TOTALLIQUIDO) "
                               "VALUES (:K, :N, :P, :Q, 'UN', 1, :DS, :T)"),
                {{"K", chave},
                 {"N", nota},
                 {"P", QString::fromLatin1(produto)},
                 {"Q", QVariant::fromValue(D(quantidade))},
                 {"DS", QString::fromLatin1(descricao)},
                 {"T", QVariant::fromValue(D(total))}});
    }

    static QStringList Ranking(const TCurvaABCProdVendaBufferHandle& curva)
    {
        QStringList linhas;
        TKxDataSet* dados = curva.DataSet();
        for (dados->First(); !dados->Eof(); dados->Next())
            linhas << curva.Campo(QStringLiteral("Código"))->AsString().trimmed() + QLatin1Char('|') +
                          curva.Campo(QStringLiteral("Quantidade"))->AsBCD().Rescaled(2).ToString() +
                          QLatin1Char('|') + curva.Campo(QStringLiteral("Total Liquido"))->AsBCD().Rescaled(2).ToString();
        return linhas;
    }
};

TEST_F(CurvaABCProdutoTest, QuantityAndValueRankTheOtherWayRoundWithoutReturnsOrNonSales)
{
    Nota(1, 91);
    Item(1, 1, "A/1", "CARO", "2", "900.00");
    Item(2, 1, "B", "MUITOS", "100", "50.00");
    Nota(2, 92);
    Item(3, 2, "B", "MUITOS", "1000", "1000.00");
    Nota(3, 93);
    Item(4, 3, "B", "MUITOS", "1000", "1000.00");
    TCurvaABCProdVendaBufferHandle curva;
    curva.Carrega(1, 10, 0, kIni, kIni);
    EXPECT_EQ(Ranking(curva), (QStringList{"A/1|2.00|900.00", "B|100.00|50.00"}));
    curva.Carrega(1, 10, 1, kIni, kIni);
    EXPECT_EQ(Ranking(curva), (QStringList{"B|100.00|50.00", "A/1|2.00|900.00"}));
    curva.Carrega(1, 1, 1, kIni, kIni);
    EXPECT_EQ(Ranking(curva), QStringList{"B|100.00|50.00"});
    curva.Carrega(1, 10, 0, kIni.addDays(1), kFim);
    EXPECT_TRUE(Ranking(curva).isEmpty());
    EXPECT_NO_THROW(curva.RemoveBarrasDosCodigos());
}

TEST_F(CurvaABCProdutoTest, SlashesLeaveTheCodesWhenTheChartIsShown)
{
    Nota(1, 91);
    Item(1, 1, "A/1", "CARO", "2", "900.00");
    Item(2, 1, "B", "MUITOS", "100", "50.00");
    TCurvaABCProdVendaBufferHandle curva;
    curva.RemoveBarrasDosCodigos();  // nothing loaded yet
    curva.Carrega(1, 10, 0, kIni, kIni);
    curva.RemoveBarrasDosCodigos();
    EXPECT_EQ(Ranking(curva), (QStringList{"A1|2.00|900.00", "B|100.00|50.00"}));
}

}  // namespace curvasabc_test
