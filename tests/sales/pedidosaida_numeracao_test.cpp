// The order's numbering with the sales area's real number check: a
// generated number that one or more orders of the company already hold is
// replaced by the next free one.
#include "vendas_fixture.h"

TEST_F(VendasTest, GeneratedNumberHeldByOtherOrdersIsReplaced)
{
    const struct {
        QStringList Ocupados;  // numbers held by orders of company 1 (one row per holder)
        int Reinicio;
        const char* Esperado;
    } casos[] = {
        {{}, 40, "000041"},
        {{"000051"}, 50, "000052"},
        {{"000061", "000061"}, 60, "000062"},
        {{"000071", "000072"}, 70, "000073"},
    };
    m_db.Execute({"CREATE SEQUENCE NEXTPEDIDOSAIDA1"});
    qint64 chave = 9100;
    for (const auto& caso : casos) {
        m_db.Execute({QStringLiteral("ALTER SEQUENCE NEXTPEDIDOSAIDA1 RESTART WITH %1").arg(caso.Reinicio)});
        for (const QString& numero : caso.Ocupados) {
            m_db.Execute({QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR, FK_EMPRESA, "
                                         "TIPODOCUMENTO) VALUES (%1, '%2', 100, 1, '2')")
                              .arg(chave)
                              .arg(numero),
                          QStringLiteral("INSERT INTO PEDIDO (PK_PEDIDONOTA) VALUES (%1)").arg(chave),
                          QStringLiteral("INSERT INTO PEDIDOSAIDA (PK_PEDIDONOTA, FK_PEDIDOSAIDASTATUS) VALUES (%1, 1)")
                              .arg(chave)});
            ++chave;
        }
        TPedidoSaida pedido;
        NovoPedido(pedido);
        Salva(pedido);
        EXPECT_EQ(pedido.GetFieldAsString(TPedidoNota::numero), QString::fromLatin1(caso.Esperado))
            << caso.Ocupados.join(QLatin1Char(',')).toStdString();
    }
}
