#include "comissaoporitemnotafiscalhandle.h"

#include "comissaopornotafiscalhandle.h"

#include "kxconnection.h"
#include "kxsql.h"

#include <QSet>

void TComissaoPorItemNotaFiscalHandle::GeraAutomatico(qint64 cliente, qint64 documento, const QDate& data)
{
    TKxConnection* conexao = GetDefaultConnection();
    const QVariantMap doc{{QStringLiteral("DOC"), documento}};
    QVector<qint64> vendedores;
    QSet<QPair<qint64, qint64>> cotas;  // (seller, item) already stored
    for (const kxsql::TRow& linha :
         kxsql::Select(conexao,
                       QStringLiteral("SELECT iv.FK_VENDEDOR, iv.FK_ITEMPEDIDONOTA FROM ITEMPEDIDONOTAVENDEDOR iv "
                                      "INNER JOIN ITEMPEDIDONOTA i ON (i.PK_ITEMPEDIDONOTA = iv.FK_ITEMPEDIDONOTA) "
                                      "WHERE i.FK_PEDIDONOTA = :DOC ORDER BY iv.PK_PEDIDONOTAVENDEDOR"),
                       doc)) {
        const qint64 vendedor = kxsql::Key(linha.value(0));
        cotas.insert({vendedor, kxsql::Key(linha.value(1))});
        if (vendedor != 0 && !vendedores.contains(vendedor))
            vendedores.append(vendedor);
    }
    if (vendedores.isEmpty())
        vendedores = TComissaoPorNotaFiscalHandle::VendedoresCliente(cliente, data);
    if (vendedores.isEmpty())
        return;
    const QVector<kxsql::TRow> itens = kxsql::Select(
        conexao,
        QStringLiteral("SELECT PK_ITEMPEDIDONOTA FROM ITEMPEDIDONOTA WHERE FK_PEDIDONOTA = :DOC "
                       "ORDER BY PK_ITEMPEDIDONOTA"),
        doc);
    for (qint64 vendedor : vendedores) {
        for (const kxsql::TRow& item : itens) {
            const qint64 chaveItem = kxsql::Key(item.value(0));
            if (cotas.contains({vendedor, chaveItem}))
                continue;
            kxsql::Exec(conexao,
                        QStringLiteral("INSERT INTO ITEMPEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_ITEMPEDIDONOTA, "
                                       "FK_VENDEDOR, ESCOPOCOMISSAO, VALORITEM) VALUES (:PK, :ITEM, :VENDEDOR, '0', '0')"),
                        {{QStringLiteral("PK"), conexao->NextID(QStringLiteral("ITEMPEDIDONOTAVENDEDOR"), true)},
                         {QStringLiteral("ITEM"), chaveItem},
                         {QStringLiteral("VENDEDOR"), vendedor}});
            cotas.insert({vendedor, chaveItem});
        }
    }
}
