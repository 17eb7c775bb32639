// The cancel of a material requisition asked by the sales-order screen: which
// statuses it accepts, the guard of requisitions already in production, and
// nothing written when refused.
#include "rm.h"

#include "kxexception.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <gtest/gtest.h>

namespace cancelarm_test {
namespace {

TEST(CancelaRM, StatusesAndProduction)
{
    TKxTestDatabase db;
    struct Caso {
        int Status;
        const char* Producao;
        const char* Recusa;
        int Final;
    };
    const Caso casos[] = {
        {1, "0", "", 7},
        {2, "0", "", 7},
        {6, "0", "", 7},
        {3, "0", "-Status inválido para cancelamento de Requisição !", 3},
        {4, "0", "-Status inválido para cancelamento de Requisição !", 4},
        {5, "0", "-Status inválido para cancelamento de Requisição !", 5},
        {7, "0", "-Status inválido para cancelamento de Requisição !", 7},
        {1, "1", "-Processamento inválido, já existem Ordens de Produção em processo!", 1},
    };
    int chave = 100;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(QStringLiteral("status %1, production %2").arg(caso.Status).arg(caso.Producao).toStdString());
        ++chave;
        db.Execute({QStringLiteral("INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS, SOLICITANTE, EMPROCESSOPRODUCAO) "
                                   "VALUES (%1, 1, %2, 'ANA', '%3')")
                        .arg(chave)
                        .arg(caso.Status)
                        .arg(QString::fromLatin1(caso.Producao))});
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
