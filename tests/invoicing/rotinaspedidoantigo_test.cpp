// The routines over the older order model: delivered quantities spread over
// delivery deadlines, the average cost posted again for an order's items,
// and the cost-centre appropriation check.
#include "lancamentos_fixture.h"

#include "rotinaspedidoantigo.h"

namespace {

class PedidoAntigoTest : public LancamentosTest {
protected:
    void Prazos(const QStringList& previstas)
    {
        m_db.Execute({"DELETE FROM FATPRAZOENTREGAITEM"});
        int dia = 0;
        for (const QString& prevista : previstas) {
            ++dia;
            Insere(QStringLiteral("FATPRAZOENTREGAITEM"), {{QStringLiteral("PK_PRAZOENTREGAITEM"), dia},
                                                            {QStringLiteral("FK_PEDIDOITEM"), 77},
                                                            {QStringLiteral("DATA"), QDate(2026, 3, dia * 10)},
                                                            {QStringLiteral("QTDPREVISTA"), prevista},
                                                            {QStringLiteral("QTDENTREGUE"), 0},
                                                            {QStringLiteral("FINALIZADO"), QStringLiteral("0")}});
        }
    }

    // "delivered/finished/finishing day" per line, in date order.
    QStringList Linhas()
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(
                 m_db.Connection(),
                 QStringLiteral("SELECT QTDENTREGUE, FINALIZADO, DATAFINALIZADO FROM FATPRAZOENTREGAITEM ORDER BY DATA")))
            linhas << QStringLiteral("%1/%2/%3")
                          .arg(QString::number(linha[0].toDouble()), kxsql::Text(linha[1]).trimmed(),
                               linha[2].isNull() ? QStringLiteral("-") : QString::number(linha[2].toDate().day()));
        return linhas;
    }
};

TEST_F(PedidoAntigoTest, DeliveredQuantitySpreadsOverTheDeadlinesInDateOrder)
{
    struct Caso {
        const char* Nome;
        const char* Quantidade;
        QDate Data;
        QStringList Esperado;
    };
    const Caso casos[] = {
        {"25 over 10, 10, 10", "25", QDate(), {"10/1/10", "10/1/20", "5/0/-"}},
        {"35: the last line takes the rest", "35", QDate(), {"10/1/10", "10/1/20", "15/1/30"}},
        {"finishing date given", "10", QDate(2026, 3, 5), {"10/1/5", "0/0/-", "0/0/-"}},
        {"nothing delivered", "0", QDate(), {"0/0/-", "0/0/-", "0/0/-"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        Prazos({"10", "10", "10"});
        AtualizaPrazoEntregaItem(77, caso.Data, Dec(caso.Quantidade));
        EXPECT_EQ(Linhas(), caso.Esperado);
    }
    // An item without deadlines changes nothing.
    AtualizaPrazoEntregaItem(78, QDate(), Dec("5"));
}

class PrecoMedioAntigoTest : public LancamentosTest {
protected:
    void SetUp() override
    {
        LancamentosTest::SetUp();
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P1', 'PARAFUSO', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P2', 'PORCA', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P3', 'ARRUELA', 'UN')",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO, ATUALIZAPRECOMEDIO, PRMEDIODESCIPI) VALUES ('C1', 'COM', '1', '1')",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO, ATUALIZAPRECOMEDIO) VALUES ('C0', 'SEM', '0')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO) VALUES (20, 'COMPRA')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, COMPLICMS) VALUES (21, 'COMPL ICMS', '1')",
            "INSERT INTO FATPEDIDO (PK_PEDIDO, TIPOPEDIDO, FK_CLIFOR, FK_OPERNOTA) VALUES (1, 'E', 100, 20)",
            "INSERT INTO FATNOTAFISCAL (PK_NOTAFISCAL, FK_PEDIDO, FK_EMPRESAS, EMISSAO, CANCELADA) "
            "VALUES (11, 1, 1, '2026-03-02', 0)",
            // 100,00 for 4 with 8,00 IPI taken out: 23,00.
            "INSERT INTO FATPEDIDOITEM (PK_PEDIDOITEM, FK_PEDIDO, FK_PRODUTO, FK_CFOP, QTDERESERVA, QTDECONV, "
            "TOTALITEMLIQUIDO, VALORIPI, TIPOITEM) VALUES (101, 1, 'P1', 'C1', 4, 4, 100, 8, 'P')",
            // Two boxes of 6 at 60,00: 5,00 a unit.
            "INSERT INTO FATPEDIDOITEM (PK_PEDIDOITEM, FK_PEDIDO, FK_PRODUTO, FK_CFOP, QTDERESERVA, QTDECONV, "
            "TOTALITEMLIQUIDO, TIPOITEM) VALUES (102, 1, 'P2', 'C1', 2, 12, 60, 'P')",
            "INSERT INTO FATPEDIDOITEM (PK_PEDIDOITEM, FK_PEDIDO, FK_PRODUTO, FK_CFOP, QTDERESERVA, QTDECONV, "
            "TOTALITEMLIQUIDO, TIPOITEM) VALUES (103, 1, 'P3', 'C0', 1, 1, 10, 'P')",
            "INSERT INTO FATPEDIDOITEM (PK_PEDIDOITEM, FK_PEDIDO, FK_PRODUTO, FK_CFOP, QTDERESERVA, QTDECONV, "
            "TOTALITEMLIQUIDO, TIPOITEM) VALUES (104, 1, 'P3', 'C1', 1, 1, 10, 'S')",
        });
    }

    // "product tipo qty@price mov" per cost row.
    QStringList Custos()
    {
        QStringList linhas;
        for (const kxsql::TRow& linha :
             kxsql::Select(m_db.Connection(),
                           QStringLiteral("SELECT FK_PRODUTO, TIPO, QTDE, PRECOUNIT, FK_MOVESTOQUE, FK_NOTAFISCAL "
                                          "FROM FATPRECOMEDIO ORDER BY PK_PRECOMEDIO")))
            linhas << QStringLiteral("%1 %2 %3@%4 %5 %6")
                          .arg(kxsql::Text(linha[0]).trimmed(), kxsql::Text(linha[1]).trimmed(),
                               QString::number(linha[2].toDouble()), QString::number(linha[3].toDouble()),
                               linha[4].isNull() ? QStringLiteral("-") : linha[4].toString(), linha[5].toString());
        return linhas;
    }
};

TEST_F(PrecoMedioAntigoTest, EveryQualifyingItemIsPostedWithoutAMovementWhenNoOriginIsGiven)
{
    {
        TKxTransacao transacao;
        RecalculaPrecoMedio(1, QString(), 0, QString(), 0, QDate());
        transacao.Commit();
    }
    EXPECT_EQ(Custos(), (QStringList{"P1 CO 4@23 - 11", "P2 CO 12@5 - 11"}));
}

TEST_F(PrecoMedioAntigoTest, MovementOfTheNoteItemWhenImportedFromTheNote)
{
    m_db.Execute({"INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
                  "INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, QUANTENTRADA, "
                  "TIPOLANCAMENTO, FK_NOTAFISCAL, FK_PEDIDOITEM) VALUES (501, 1, 'P1', '2026-03-02', 4, 'E', 11, 101)"});
    RecalculaPrecoMedio(1, QStringLiteral("CO"), 0, QStringLiteral("IMP.NOTA"), 0, QDate(2026, 3, 3));
    EXPECT_EQ(Custos(), (QStringList{"P1 CO 4@23 501 11", "P2 CO 12@5 - 11"}));
}

TEST_F(PrecoMedioAntigoTest, ComplementOrderAndUnknownOrderPostNothing)
{
    m_db.Execute({"UPDATE FATPEDIDO SET FK_OPERNOTA = 21"});
    RecalculaPrecoMedio(1, QString(), 0, QString(), 0, QDate());
    RecalculaPrecoMedio(999, QString(), 0, QString(), 0, QDate());
    EXPECT_TRUE(Custos().isEmpty());
}

TEST_F(PrecoMedioAntigoTest, ReturnStoresItsOriginNote)
{
    m_db.Execute({"UPDATE FATOPERNOTA SET DEVOLUCAO = '1' WHERE PK_OPERNOTA = 20"});
    RecalculaPrecoMedio(1, QString(), 9, QString(), 0, QDate());
    EXPECT_EQ(Valor(QStringLiteral("SELECT FK_NOTAORIGEM FROM FATPEDIDONOTA WHERE FK_NOTAFISCAL = 11")), 9);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATPRECOMEDIO WHERE TIPO = 'DV' AND FK_NOTAFISCALORIGEM = 9")),
              2);
}

TEST_F(LancamentosTest, CostCentreWithAppropriation)
{
    EXPECT_TRUE(ExisteApropriacaoCentroCusto(10));
    EXPECT_FALSE(ExisteApropriacaoCentroCusto(12));
}

} // namespace
