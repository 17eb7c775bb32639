/*
 * Inserts production orders into PCPOP on the default connection. The general overload takes a key
 * from the connection's generator and maps non-positive foreign keys and invalid dates to NULL. It
 * also stamps the session user and the open status, then returns the key. The requisition overload
 * builds a description from the product name and requester and calls the general one with origin
 * "RM". It then ties the new order to the requisition item and line with an UPDATE.
 * OrdemEmProcessoDoPedido finds the lowest-keyed order of a sales order that has reached status 3
 * or above.
 */
#include "pcpordemproducaohandle.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "runtimesession.h"
#include "kxsql.h"

qint64 TPCPOrdemProducaoHandle::GeraOrdemProducao(int empresa, int fkOf, const QString& descricao,
    const TKxDecimal& quantidade, const QString& numeroPedido, const QString& produto, const QString& origem,
    const QDate& dataEntrega, const QDate& data, int fkOs, qint64 itemPedido, int fkGrupoLote)
{
    TKxConnection* conexao = GetDefaultConnection();
    // The key is drawn before the insert, so the caller gets the same key that was stored.
    const qint64 chave = conexao->NextID(QStringLiteral("PCPOP"), false);
    // A key of 0 or below is bound as NULL, so callers pass 0 to mean no link.
    auto chaveOuNulo = [](qint64 valor) { return valor > 0 ? QVariant(valor) : QVariant(); };
    // The description is cut to its first 400 characters. The session user's key goes into
    // FK_COOPERADOR under the same 0-means-NULL rule, and every new order starts as StatusAberta.
    kxsql::Exec(conexao,
        QStringLiteral("INSERT INTO PCPOP (PK_OP, FK_EMPRESA, FK_OF, DESCRICAO, "
                       "QUANTIDADE, NUMEROPEDIDO, "
                       "FK_PRODUTO, ORIGEM, DATAENTREGA, DATA, FK_OS, "
                       "FK_ITEMPEDIDONOTA, FK_GRUPOLOTE, "
                       "FK_COOPERADOR, FK_OPSTATUS) VALUES (:OP, :EMPRESA, :OF_, "
                       ":DESCRICAO, :QUANTIDADE, "
                       ":NUMERO, :PRODUTO, :ORIGEM, :ENTREGA, :DATA, :OS, :ITEM, "
                       ":GRUPOLOTE, :COOPERADOR, "
                       ":STATUS)"),
        {{QStringLiteral("OP"), chave}, {QStringLiteral("EMPRESA"), empresa},
            {QStringLiteral("OF_"), chaveOuNulo(fkOf)}, {QStringLiteral("DESCRICAO"), descricao.left(400)},
            {QStringLiteral("QUANTIDADE"), QVariant::fromValue(quantidade)}, {QStringLiteral("NUMERO"), numeroPedido},
            {QStringLiteral("PRODUTO"), produto}, {QStringLiteral("ORIGEM"), origem},
            {QStringLiteral("ENTREGA"), dataEntrega.isValid() ? QVariant(dataEntrega) : QVariant()},
            {QStringLiteral("DATA"), data.isValid() ? QVariant(data) : QVariant()},
            {QStringLiteral("OS"), chaveOuNulo(fkOs)}, {QStringLiteral("ITEM"), chaveOuNulo(itemPedido)},
            {QStringLiteral("GRUPOLOTE"), chaveOuNulo(fkGrupoLote)},
            {QStringLiteral("COOPERADOR"), chaveOuNulo(RunTimeSession()->GetERPInfo()->IdCooperador)},
            {QStringLiteral("STATUS"), int(StatusAberta)}});
    return chave;
}

qint64 TPCPOrdemProducaoHandle::GeraOrdemProducao(int empresa, qint64 rmItem, qint64 itemPedido,
    const TKxDecimal& quantidade, const QString& documento, const QString& produto, const QString& solicitante,
    const QDate& dataEntrega, const QDate& data, qint64 rmItemProgEntrega)
{
    const QVector<kxsql::TRow> nomes = kxsql::Select(GetDefaultConnection(),
        QStringLiteral("SELECT DESCRICAO FROM FATPRODUTO WHERE PK_PRODUTO = :P"), {{QStringLiteral("P"), produto}});
    // A product without a row yields an empty name. The requester is appended only when not blank,
    // e.g. "Part X" with requester "Y" becomes "Part X - Solicitante: Y".
    QString descricao = nomes.isEmpty() ? QString() : kxsql::Text(nomes[0][0]).trimmed();
    if (!solicitante.trimmed().isEmpty())
        descricao += QStringLiteral(" - Solicitante: ") + solicitante.trimmed();
    // Zeros for fkOf, fkOs and fkGrupoLote make those columns NULL. The requisition's document
    // text fills NUMEROPEDIDO.
    const qint64 chave = GeraOrdemProducao(empresa, 0, descricao, quantidade, documento, produto,
        QStringLiteral("RM"), dataEntrega, data, 0, itemPedido, 0);
    // The requisition links are written in a second statement keyed by the new order. Non-positive
    // keys are stored as NULL.
    kxsql::Exec(GetDefaultConnection(),
        QStringLiteral("UPDATE PCPOP SET FK_RMITEM = :ITEM, FK_RMITEMPROGENTREGA = :LINHA WHERE PK_OP = :OP"),
        {{QStringLiteral("ITEM"), rmItem > 0 ? QVariant(rmItem) : QVariant()},
            {QStringLiteral("LINHA"), rmItemProgEntrega > 0 ? QVariant(rmItemProgEntrega) : QVariant()},
            {QStringLiteral("OP"), chave}});
    return chave;
}

qint64 TPCPOrdemProducaoHandle::OrdemEmProcessoDoPedido(qint64 pedidoNota)
{
    // Because the WHERE clause tests IT.FK_PEDIDONOTA, orders without a matching item never
    // qualify. FIRST 1 with ORDER BY PK_OP picks the lowest key, and status 3 or above includes
    // StatusFechada.
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 OP.PK_OP FROM PCPOP OP "
                       "LEFT JOIN ITEMPEDIDONOTA IT ON (IT.PK_ITEMPEDIDONOTA = OP.FK_ITEMPEDIDONOTA) "
                       "WHERE OP.FK_OPSTATUS >= 3 AND IT.FK_PEDIDONOTA = :PEDIDO ORDER BY OP.PK_OP"),
        {{QStringLiteral("PEDIDO"), pedidoNota}});
    // Returns 0 when no order qualifies.
    return linhas.isEmpty() ? 0 : kxsql::Key(linhas[0][0]);
}
