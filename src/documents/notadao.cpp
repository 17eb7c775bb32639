/*
 * Builds the SQL of notes as TSqlComando values, a statement text with its ":NAME" parameters and
 * their values, for callers to run. GetModeloSerie and GetPedidosItensDaNota run their builders
 * themselves, and ExcluiImpostosRetidos executes its two deletes inside a single kxsql::Grava
 * call.
 */
#include "notadao.h"

#include "nota.h"
#include "notasaidadao.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxsql.h"

QString TNotaDAO::GetModeloSerie(const QString& serie)
{
    // Reads the first value and trims it; a null value becomes an empty string.
    return SqlModeloDocto(serie).PrimeiroValor().toString().trimmed();
}

TSqlComando TNotaDAO::SqlModeloDocto(const QString& serie)
{
    return {QStringLiteral("SELECT MODELODOCTO FROM FATSERIENOTA WHERE PK_SERIENOTA = :SERIE"),
            {{QStringLiteral("SERIE"), serie}}};
}

TSqlComando TNotaDAO::SqlPedidosItensDaNota(int pkNota)
{
    // Path: the note's items (IPNN), their ITEMNOTA rows, the links to order items (LNK), the
    // order items (IPNP) and their orders (PED). DISTINCT collapses several note items pointing at
    // the same order item; QTDFAT is cast to NUMERIC(14,5) so the zero column has a numeric type
    // for the caller to overwrite.
    return {QStringLiteral("SELECT DISTINCT PED.PK_PEDIDONOTA, IPNP.PK_ITEMPEDIDONOTA, "
                           "CAST(0 AS NUMERIC(14,5)) AS QTDFAT "
                           "FROM ITEMPEDIDONOTA IPNN "
                           "INNER JOIN ITEMNOTA INN ON INN.PK_ITEMPEDIDONOTA = IPNN.PK_ITEMPEDIDONOTA "
                           "INNER JOIN ITEMPEDIDONOTALINK LNK ON LNK.FK_ITEMNOTA = INN.PK_ITEMPEDIDONOTA "
                           "INNER JOIN ITEMPEDIDONOTA IPNP ON IPNP.PK_ITEMPEDIDONOTA = LNK.FK_ITEMPEDIDO "
                           "INNER JOIN PEDIDO PED ON PED.PK_PEDIDONOTA = IPNP.FK_PEDIDONOTA "
                           "WHERE IPNN.FK_PEDIDONOTA = :PKNOTA "
                           "ORDER BY PED.PK_PEDIDONOTA, IPNP.PK_ITEMPEDIDONOTA"),
            {{QStringLiteral("PKNOTA"), pkNota}}};
}

std::unique_ptr<TKxDataSet> TNotaDAO::GetPedidosItensDaNota(int pkNota)
{
    // Opened here, so the caller receives a dataset that can be read at once and owns it.
    std::unique_ptr<TKxDataSet> query = SqlPedidosItensDaNota(pkNota).CriaQuery();
    query->Open();
    return query;
}

TSqlComando TNotaDAO::SqlProgramacaoEntregaDaNota(int pkNota)
{
    // The join to ITEMPEDIDONOTA only selects the links whose item belongs to the note; DISTINCT
    // drops repeated link rows.
    return {QStringLiteral("SELECT DISTINCT L.FK_ITEMNOTA, L.FK_ITEMPROGRAMACAOENTREGA, L.QUANTENTREGUE "
                           "FROM ITEMPROGENTREGANOTALINK L "
                           "INNER JOIN ITEMPEDIDONOTA I ON I.PK_ITEMPEDIDONOTA = L.FK_ITEMNOTA "
                           "WHERE I.FK_PEDIDONOTA = :PKNOTA"),
            {{QStringLiteral("PKNOTA"), pkNota}}};
}

TSqlComando TNotaDAO::SqlItensDevolvidos(int pkItem)
{
    // FK_ITEMNOTA is the item being returned and FK_ITEMNOTADEST the returning item; the inner
    // join to NOTASAIDA keeps only outgoing notes, while the left join keeps a return whose note
    // has no status row, with a null "Status".
    return {QStringLiteral("SELECT PN.NUMERO, I.NUMEROITEM, I.QUANTIDADE, I.PK_ITEMPEDIDONOTA, I.VLRUNITARIO, "
                           "I.TOTALLIQUIDO, L.QUANTIDADE AS QTDDEVOLVIDA, ST.DESCRICAO AS \"Status\" "
                           "FROM ITEMNOTALINK L "
                           "INNER JOIN ITEMPEDIDONOTA I ON I.PK_ITEMPEDIDONOTA = L.FK_ITEMNOTADEST "
                           "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = I.FK_PEDIDONOTA "
                           "INNER JOIN NOTASAIDA NS ON NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                           "LEFT JOIN NOTASAIDASTATUS ST ON ST.PK_NOTASAIDASTATUS = NS.FK_NOTASAIDASTATUS "
                           "WHERE L.FK_ITEMNOTA = :PKITEM AND L.QUANTIDADE > 0 "
                           "ORDER BY PN.NUMERO, I.NUMEROITEM"),
            {{QStringLiteral("PKITEM"), pkItem}}};
}

void TNotaDAO::ExcluiImpostosRetidos(TNota* nota)
{
    TKxConnection* conexao = GetDefaultConnection();
    // One parameter map serves both deletes.
    const QVariantMap chave{{QStringLiteral("PKNOTA"), nota->PKValue()}};
    // Both deletes run inside the same kxsql::Grava call.
    kxsql::Grava(conexao, [&] {
        kxsql::Exec(conexao, QStringLiteral("DELETE FROM IMPOSTOACUM WHERE FK_NOTAFISCAL = :PKNOTA"), chave);
        kxsql::Exec(conexao, QStringLiteral("DELETE FROM IMPOSTORETIDO WHERE FK_NOTAFISCAL = :PKNOTA"), chave);
    });
}

TSqlComando TNotaDAO::SqlProdutoAtivoLocal(int operFisica, const QString& produto)
{
    // The ordering puts the row of the first adjustment line's stock place first.
    return {QStringLiteral("SELECT LOC.ATIVO FROM FATOPERFISICAADJ ADJ "
                           "INNER JOIN FATPRODLOCALEST LOC ON LOC.FK_LOCALESTOQUE = ADJ.FK_LOCALESTOQUE "
                           "WHERE ADJ.FK_OPERFISICA = :OPERFISICA AND LOC.FK_PRODUTO = :PRODUTO "
                           "ORDER BY ADJ.PK_OPERFISICAADJ, LOC.PK_PRODLOCALEST"),
            {{QStringLiteral("OPERFISICA"), operFisica}, {QStringLiteral("PRODUTO"), produto}}};
}

TSqlComando TNotaDAO::SqlApropFinanImposto(int imposto)
{
    return {QStringLiteral("SELECT FK_APROPFINAN FROM FINPREFERENCIAIMPOSTO WHERE FK_IMPOSTO = :IMPOSTO"),
            {{QStringLiteral("IMPOSTO"), imposto}}};
}
