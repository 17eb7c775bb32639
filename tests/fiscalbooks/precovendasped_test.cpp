// The monthly sale prices for SPED: the months of a range, the highest price
// of the month, rows set to zero, and the sales that never count.
#include "precovendaspeddao.h"
#include "precovendaspedhandle.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

class PrecoVendaSped : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_espera = KxSetWaitSink({[this](const QString& t, int) { m_textos << t; }, [] {}, [] {}});
        m_db.Execute({
            "INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA) VALUES (2, 'OUTRA')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, SERIE) VALUES ('1', 'SERIE 1', '1')",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO, ATUALIZAPRECOVENDASPED) VALUES ('5102', 'VENDA', '1')",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO, ATUALIZAPRECOVENDASPED) VALUES ('5910', 'BONIFICACAO', '0')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P1', 'CANETA')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P2', 'LAPIS')",
        });
        RunTimeSession()->SetCompany(1);
    }

    void TearDown() override { KxSetWaitSink(m_espera); }

    void Venda(int pk, int empresa, int status, const char* data, const char* produto, const char* cfop,
               const char* preco)
    {
        m_db.Execute({
            QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, NUMERO) VALUES (%1, %2, '%1')")
                .arg(pk)
                .arg(empresa),
            QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, FK_SERIENOTA, DATAEMISSAO) VALUES (%1, '1', '%2')")
                .arg(pk)
                .arg(QLatin1String(data)),
            QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (%1, %2)")
                .arg(pk)
                .arg(status),
            QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_CFOP, "
                           "NUMEROITEM, QUANTIDADE, VLRUNITARIO) VALUES (%1, %1, '%2', '%3', 1, 1, %4)")
                .arg(pk)
                .arg(QLatin1String(produto), QLatin1String(cfop), QLatin1String(preco)),
        });
    }

    // "produto mm/yyyy valor" of every price row of the company, in order.
    QStringList Precos(int empresa = 1)
    {
        QStringList linhas;
        for (const kxsql::TRow& r :
             kxsql::Select(m_db.Connection(),
                           QStringLiteral("SELECT FK_PRODUTO, DATA, VLR FROM PRECOVENDASPED WHERE FK_EMPRESA = %1 "
                                          "ORDER BY FK_PRODUTO, DATA")
                               .arg(empresa)))
            linhas << kxsql::Text(r[0]) + u' ' + r[1].toDate().toString(QStringLiteral("MM/yyyy")) + u' ' +
                          QString::number(r[2].toDouble(), 'f', 2);
        return linhas;
    }

    TKxTestDatabase m_db;
    TKxWaitSink m_espera;
    QStringList m_textos;
};

TEST_F(PrecoVendaSped, MaiorPrecoDoMesSoDasVendasQueContam)
{
    Venda(1, 1, 2, "2023-03-05", "P1", "5102", "10");
    Venda(2, 1, 2, "2023-03-31", "P1", "5102", "12.5");
    // Never counted: another status, another company, a CFOP that does not update the price, another month.
    Venda(3, 1, 4, "2023-03-10", "P1", "5102", "99");
    Venda(4, 2, 2, "2023-03-10", "P1", "5102", "98");
    Venda(5, 1, 2, "2023-03-10", "P1", "5910", "97");
    Venda(6, 1, 2, "2023-04-01", "P1", "5102", "96");
    EXPECT_DOUBLE_EQ(TPrecoVendaSpedDao::MaiorPrecoVenda(QStringLiteral("P1"), QDate(2023, 3, 1)), 12.5);
    EXPECT_DOUBLE_EQ(TPrecoVendaSpedDao::MaiorPrecoVenda(QStringLiteral("P2"), QDate(2023, 3, 1)), 0.0);
    // A product code is a value, never part of the statement.
    EXPECT_DOUBLE_EQ(TPrecoVendaSpedDao::MaiorPrecoVenda(QStringLiteral("P1' OR '1'='1"), QDate(2023, 3, 1)), 0.0);
}

TEST_F(PrecoVendaSped, AnoInteiroDozeMeses)
{
    Venda(1, 1, 2, "2023-01-05", "P1", "5102", "10");
    Venda(2, 1, 2, "2023-12-20", "P1", "5102", "11");
    Venda(3, 1, 2, "2023-06-20", "P2", "5102", "3");
    TPrecoVendaSpedHandle handle;
    EXPECT_EQ(handle.GeraPrecos(QStringLiteral("01/2023"), QStringLiteral("12/2023"), QString()), 12);
    EXPECT_EQ(Precos(), (QStringList{"P1 01/2023 10.00", "P1 12/2023 11.00", "P2 06/2023 3.00"}));
    EXPECT_EQ(m_textos.first(), QStringLiteral("Processando produtos, Mes:01/2023"));
    EXPECT_EQ(m_textos.last(), QStringLiteral("Processando produtos, Mes:12/2023"));
    EXPECT_EQ(handle.GeraPrecos(QStringLiteral("03/2024"), QStringLiteral("03/2024"), QString()), 1);
}

TEST_F(PrecoVendaSped, RegerarAtualizaEZeraOMesSemVenda)
{
    Venda(1, 1, 2, "2023-05-05", "P1", "5102", "10");
    m_db.Execute({"INSERT INTO PRECOVENDASPED (PK_PRECOVENDASPED, FK_PRODUTO, DATA, VLR, FK_EMPRESA) "
                  "VALUES (1, 'P1', '2023-05-01', 7, 1)",
                  "INSERT INTO PRECOVENDASPED (PK_PRECOVENDASPED, FK_PRODUTO, DATA, VLR, FK_EMPRESA) "
                  "VALUES (2, 'P2', '2023-05-01', 5, 1)",
                  "INSERT INTO PRECOVENDASPED (PK_PRECOVENDASPED, FK_PRODUTO, DATA, VLR, FK_EMPRESA) "
                  "VALUES (3, 'P2', '2023-05-01', 5, 2)"});
    TPrecoVendaSpedHandle handle;
    handle.GeraPrecos(QStringLiteral("05/2023"), QStringLiteral("05/2023"), QString());
    EXPECT_EQ(Precos(), (QStringList{"P1 05/2023 10.00", "P2 05/2023 0.00"}));
    EXPECT_EQ(Precos(2), QStringList{"P2 05/2023 5.00"});
}

TEST_F(PrecoVendaSped, UmProdutoSo)
{
    Venda(1, 1, 2, "2023-05-05", "P1", "5102", "10");
    Venda(2, 1, 2, "2023-05-05", "P2", "5102", "4");
    TPrecoVendaSpedHandle handle;
    handle.GeraPrecos(QStringLiteral("05/2023"), QStringLiteral("05/2023"), QStringLiteral("P2"));
    EXPECT_EQ(Precos(), QStringList{"P2 05/2023 4.00"});
}

TEST_F(PrecoVendaSped, PeriodosEmBrancoInvalidosOuInvertidos)
{
    Venda(1, 1, 2, "2023-05-05", "P1", "5102", "10");
    TPrecoVendaSpedHandle handle;
    EXPECT_EQ(handle.GeraPrecos(QStringLiteral("  "), QStringLiteral("05/2023"), QString()), 0);
    EXPECT_THROW(handle.GeraPrecos(QStringLiteral("13/2023"), QStringLiteral("05/2023"), QString()), EKxError);
    try {
        handle.GeraPrecos(QStringLiteral("06/2023"), QStringLiteral("05/2023"), QString());
        ADD_FAILURE() << "final month before the initial one accepted";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("-O período final não pode ser anterior ao período inicial."));
    }
    EXPECT_TRUE(Precos().isEmpty());
}

TEST_F(PrecoVendaSped, PerguntasPropostasQuandoCancelado)
{
    Venda(1, 1, 2, "2023-05-05", "P1", "5102", "10");
    QStringList perguntas;
    TPrecoVendaSpedHandle::Pergunta = [&](const QString& p, const QString& proposto) {
        perguntas << p + QStringLiteral(" [") + proposto + u']';
        if (p.contains(QLatin1String("Inicial")))
            return QStringLiteral("05/2023");
        if (p.contains(QLatin1String("Final")))
            return QStringLiteral("05/2023");
        return proposto;
    };
    TPrecoVendaSpedHandle handle;
    handle.GeraPrecos();
    TPrecoVendaSpedHandle::Pergunta = nullptr;
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(perguntas,
              (QStringList{QStringLiteral("Informe o periodo Inicial [01/%1]").arg(hoje.year()),
                           QStringLiteral("Informe o periodo Final [%1]").arg(hoje.toString("MM/yyyy")),
                           QStringLiteral("Informe um Produto Especifico, deixe em branco para todos. []")}));
    EXPECT_EQ(Precos(), QStringList{"P1 05/2023 10.00"});
}

} // namespace
