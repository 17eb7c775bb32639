// The cancel of a material requisition asked by the sales-order screen: which
// statuses it accepts, the guard of sales orders already in production, and
// nothing written when refused.
#include "rm.h"

#include "vendas.h"

#include "kxexception.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <gtest/gtest.h>

namespace cancelarm_test {
namespace {

TEST(CancelaRM, StatusesAndProduction)
{
    TKxTestDatabase db;
    InstalaVendas();
    // Sales order 50 has an item in production (order status 3); order 60's
    // only production order is still open.
    db.Execute({
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA) VALUES (50, 1)",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA) VALUES (60, 1)",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA) VALUES (501, 50)",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA) VALUES (601, 60)",
        "INSERT INTO PCPOP (PK_OP, FK_EMPRESA, FK_ITEMPEDIDONOTA, FK_OPSTATUS) VALUES (1, 1, 501, 3)",
        "INSERT INTO PCPOP (PK_OP, FK_EMPRESA, FK_ITEMPEDIDONOTA, FK_OPSTATUS) VALUES (2, 1, 601, 1)",
    });
    struct Caso {
        int Status;
        int Pedido;
        const char* Recusa;
        int Final;
    };
    const Caso casos[] = {
        {1, 0, "", 7},
        {1, 60, "", 7},
        {2, 0, "-Status inválido para cancelamento de Requisição !", 2},
        {6, 0, "-Status inválido para cancelamento de Requisição !", 6},
        {3, 0, "-Status inválido para cancelamento de Requisição !", 3},
        {4, 0, "-Status inválido para cancelamento de Requisição !", 4},
        {5, 0, "-Status inválido para cancelamento de Requisição !", 5},
        {7, 0, "-Status inválido para cancelamento de Requisição !", 7},
        {1, 50, "-Processamento inválido, já existem Ordens de Produção em processo!", 1},
    };
    int chave = 100;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(QStringLiteral("status %1, order %2").arg(caso.Status).arg(caso.Pedido).toStdString());
        ++chave;
        db.Execute({QStringLiteral("INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS, SOLICITANTE, FK_PEDIDONOTA) "
                                   "VALUES (%1, 1, %2, 'ANA', %3)")
                        .arg(chave)
                        .arg(caso.Status)
                        .arg(caso.Pedido > 0 ? QString::number(caso.Pedido) : QStringLiteral("NULL"))});
        TRm rm;
        ASSERT_TRUE(rm.LoadByPk(chave));
        QString recusa;
        try {
            TRmFacade::CancelaRM(rm);
        } catch (const EKxError& erro) {
            recusa = erro.Message();
        }
        EXPECT_EQ(recusa.toStdString(), caso.Recusa);
        const QVector<kxsql::TRow> linhas =
            kxsql::Select(db.Connection(), QStringLiteral("SELECT FK_RMSTATUS FROM RM WHERE PK_RM = %1").arg(chave));
        ASSERT_EQ(linhas.size(), 1);
        EXPECT_EQ(linhas[0][0].toInt(), caso.Final);
    }
}

} // namespace
} // namespace cancelarm_test
