#include "finadiantamento.h"

#include "kxconnection.h"
#include "kxsql.h"

#include <QVariantMap>

namespace finadiantamento {

void Grava(TKxConnection* c, qint64 cliFor, int origemDoc, qint64 origemDocId, const TKxDecimal& valor,
           const QString& tipoMovto, const QString& descricao, const QDate& data, const QString& tipo)
{
    const TKxDecimal assinado = tipoMovto == QLatin1String("D") ? -valor : valor;
    const QVariantMap params{{"C", cliFor},
                             {"O", origemDoc},
                             {"K", origemDocId},
                             {"T", tipo},
                             {"DT", data},
                             {"DS", descricao},
                             {"M", tipoMovto},
                             {"V", QVariant::fromValue(assinado)}};
    const qint64 alterados =
        kxsql::Exec(c,
                    QStringLiteral("UPDATE FINADIANTAMENTOCLI SET DTADIANTAMENTO = :DT, DESCRICAO = :DS, "
                                   "TIPOMOVTO = :M, VALOR = :V WHERE FK_CLIFOR = :C AND FK_ORIGEMDOC = :O "
                                   "AND FK_ORIGEMDOCID = :K AND TIPO = :T"),
                    params);
    if (alterados > 0)
        return;
    QVariantMap novo = params;
    novo.insert(QStringLiteral("PK"), c->NextID(QStringLiteral("FINADIANTAMENTOCLI"), false));
    kxsql::Exec(c,
                QStringLiteral("INSERT INTO FINADIANTAMENTOCLI (PK_ADIANTAMENTOCLI, FK_CLIFOR, FK_ORIGEMDOC, "
                               "FK_ORIGEMDOCID, DTADIANTAMENTO, VALOR, TIPOMOVTO, DESCRICAO, TIPO) "
                               "VALUES (:PK, :C, :O, :K, :DT, :V, :M, :DS, :T)"),
                novo);
}

} // namespace finadiantamento
