/*
 * Raises a workflow occurrence when a product's available stock plus open purchase orders at a
 * place falls to or below its minimum. VerificaEstoqueMinimo builds an instance on the default
 * connection, and Verifica acts only after CarregaMapas has found an active alert map and loaded
 * it into a TOcorrenciaManager. The minimum comes from the product or from its place registration,
 * as the UtilizarPorLocalEstoque setting says, falling back to the company table. A state row per
 * product and place in WFOCORRMAPPRODMIN keeps one alert per shortage until the stock recovers.
 */
#include "estoqueminimo.h"

#include "estoque.h"

#include "config.h"
#include "erpinfo.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "ocorrenciamanager.h"
#include "runtimesession.h"
#include "kxsql.h"

namespace estoqueminimo {

TKxDecimal DecimalOuZero(const QVariant& value)
{
    if (value.isNull())
        return TKxDecimal();
    // A variant already holding a TKxDecimal is returned as is; anything else is parsed from its
    // text, with TryParse's return ignored, so the result is whatever it left in result.
    if (value.canConvert<TKxDecimal>() && value.userType() == qMetaTypeId<TKxDecimal>())
        return value.value<TKxDecimal>();
    TKxDecimal result;
    TKxDecimal::TryParse(value.toString(), &result);
    return result;
}

// The engine's number of the connection's open transaction; 0 when none is
// open or it cannot be told. Numbers are never reused within a database.
qint64 NumeroTransacao(TKxConnection* connection)
{
    TFbTransaction* transaction = connection->ActiveTransaction();
    if (!transaction)
        return 0;
    ISC_STATUS_ARRAY status{};
    // The request names one item; the reply starts with that item's code, then a two-byte
    // little-endian length, then the value.
    const char pedido[] = {isc_info_tra_id};
    char resposta[32] = {};
    if (isc_transaction_info(status, transaction->Handle(), short(sizeof pedido), pedido, short(sizeof resposta),
                             resposta)
        || resposta[0] != isc_info_tra_id)
        return 0;
    // Lengths outside 1..8 cannot hold a 64-bit number and are treated as unknown (0).
    const short tamanho = short(isc_vax_integer(resposta + 1, 2));
    if (tamanho <= 0 || tamanho > 8)
        return 0;
    return isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(resposta + 3), tamanho);
}

// Which alert map is active (1, else 3; 0 for none), asked once per
// transaction of a connection: a note posts many movements, and each apply
// asks again. Kept per thread, as each thread holds its own connections.
struct TMapaAtivo {
    const TKxConnection* Conexao = nullptr;
    qint64 Transacao = 0;
    qint64 Tipo = 0;
};

qint64 TipoMapaAtivo(TKxConnection* connection)
{
    // The remembered answer is reused only for the same connection and a known transaction number,
    // e.g. two calls in transaction 42 query once; a 0 number always queries again and is stored
    // but never matched.
    thread_local TMapaAtivo lembrado;
    const qint64 transacao = NumeroTransacao(connection);
    if (transacao != 0 && lembrado.Conexao == connection && lembrado.Transacao == transacao)
        return lembrado.Tipo;
    const QVector<kxsql::TRow> linhas = kxsql::Select(connection,
        QStringLiteral("SELECT FK_OCORRENCIATIPO FROM WFOCORRENCIAMAP "
                       "WHERE FK_OCORRENCIATIPO IN (1, 3) AND STATUS = '1' ORDER BY FK_OCORRENCIATIPO"));
    // The ascending order makes type 1 win when both 1 and 3 are active.
    const qint64 tipo = linhas.isEmpty() ? 0 : kxsql::Key(linhas[0][0]);
    lembrado = {connection, transacao, tipo};
    return tipo;
}

// Two decimals with the program's decimal comma, no thousands separator.
QString DuasCasas(const TKxDecimal& value)
{
    // E.g. 6.5 is rescaled to two decimals and its point turned into a comma, giving "6,50".
    return value.Rescaled(2).ToString().replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace estoqueminimo

// A null connection falls back to the default one; every read and write of the instance goes
// through m_connection.
TEstoqueMinimo::TEstoqueMinimo(TKxConnection* connection)
    : m_connection(connection ? connection : GetDefaultConnection())
{
}

TEstoqueMinimo::~TEstoqueMinimo() = default;

bool TEstoqueMinimo::CarregaMapas()
{
    // With no active map (the usual case) nothing else is read.
    const qint64 tipo = estoqueminimo::TipoMapaAtivo(m_connection);
    // Earlier state is dropped first, so an inactive map or a failed load leaves Verifica a no-op.
    m_ocorrencia.reset();
    m_carregado = false;
    if (tipo == 0)
        return false;
    m_ocorrencia = std::make_unique<TOcorrenciaManager>(m_connection);
    m_carregado = m_ocorrencia->CarregaMapa(tipo);
    // The per-place setting is read only once a map has loaded, and only the exact text "1" (after
    // trimming) selects per-place minimums.
    if (m_carregado)
        m_porLocal = GetConfigGeral()->GetValue(QStringLiteral("UtilizarPorLocalEstoque")).toString().trimmed()
                     == QLatin1String("1");
    return m_carregado;
}

TKxDecimal TEstoqueMinimo::MinimoEmpresa(const QString& produto)
{
    // The minimum of this product in the session company, not of whichever
    // product the company happens to list first.
    const QVector<kxsql::TRow> linhas = kxsql::Select(m_connection,
        QStringLiteral("SELECT FIRST 1 ESTOQUEMIN FROM FATPRODESTQMINEMPRESA "
                       "WHERE FK_EMPRESA = :EMPRESA AND FK_PRODUTO = :PRODUTO ORDER BY PK_FATPRODESTQMINEMPRESA"),
        {{QStringLiteral("EMPRESA"), RunTimeSession()->GetERPInfo()->IdEmpresa},
         {QStringLiteral("PRODUTO"), produto}});
    // No company row gives a default TKxDecimal, which Verifica then uses as the minimum.
    return linhas.isEmpty() ? TKxDecimal() : estoqueminimo::DecimalOuZero(linhas[0][0]);
}

void TEstoqueMinimo::Verifica(const QString& produto, int local)
{
    if (!m_carregado)
        return;
    const QVector<kxsql::TRow> produtos = kxsql::Select(m_connection,
        m_porLocal ? QStringLiteral("SELECT P.DESCRICAO, P.BLOQUEIAMSGESTQMINIMO, L.ESTOQUEMIN FROM FATPRODUTO P "
                                    "LEFT JOIN FATPRODLOCALEST L ON (L.FK_PRODUTO = P.PK_PRODUTO "
                                    "AND L.FK_LOCALESTOQUE = :LOCAL) WHERE P.PK_PRODUTO = :PRODUTO")
                   : QStringLiteral("SELECT P.DESCRICAO, P.BLOQUEIAMSGESTQMINIMO, P.ESTOQUEMIN FROM FATPRODUTO P "
                                    "WHERE P.PK_PRODUTO = :PRODUTO"),
        {{QStringLiteral("PRODUTO"), produto}, {QStringLiteral("LOCAL"), local}});
    // A missing product, or one flagged BLOQUEIAMSGESTQMINIMO = '1', never alerts.
    if (produtos.isEmpty() || kxsql::Text(produtos[0][1]).trimmed() == QLatin1String("1"))
        return;
    const QString descricaoProduto = kxsql::Text(produtos[0][0]).trimmed();
    TKxDecimal minimo = estoqueminimo::DecimalOuZero(produtos[0][2]);
    // A minimum not above zero, including a place with no registration under the per-place query,
    // falls back to the company minimum.
    if (minimo.Sign() <= 0)
        minimo = MinimoEmpresa(produto);

    const QDate hoje = m_connection->DATE();
    // Open purchase orders count toward the balance, so stock already on order does not alert.
    const TKxDecimal saldo =
        TEstoque::SaldoDisponivel(produto, local, hoje) + TEstoque::SaldoPedidosCompra(produto, local, hoje);

    const QVector<kxsql::TRow> estados = kxsql::Select(m_connection,
        QStringLiteral("SELECT FIRST 1 PK_OCORRMAPPRODMIN, STATUS FROM WFOCORRMAPPRODMIN "
                       "WHERE FK_PRODUTO = :PRODUTO AND FK_LOCALESTOQUE = :LOCAL ORDER BY PK_OCORRMAPPRODMIN"),
        {{QStringLiteral("PRODUTO"), produto}, {QStringLiteral("LOCAL"), local}});
    // Only the lowest-key state row of the product and place is read; a key of 0 marks that none
    // exists yet.
    const qint64 chaveEstado = estados.isEmpty() ? 0 : kxsql::Key(estados[0][0]);
    const bool pendente = !estados.isEmpty() && kxsql::Text(estados[0][1]).trimmed() == QLatin1String("1");

    if (pendente) {
        // One alert per shortage: it is re-armed only once the stock is back above the minimum.
        if (saldo > minimo)
            kxsql::Exec(m_connection, QStringLiteral("UPDATE WFOCORRMAPPRODMIN SET STATUS = '0' "
                                                     "WHERE PK_OCORRMAPPRODMIN = :PK"),
                        {{QStringLiteral("PK"), chaveEstado}});
        return;
    }
    // Alerts fire at or below the minimum, e.g. a minimum of 10 alerts with a balance of 10 but
    // not with 10.5.
    if (saldo > minimo)
        return;
    const QVector<kxsql::TRow> locais = kxsql::Select(m_connection,
        QStringLiteral("SELECT DESCRICAO, ENVIAMSGESTQMINIMO FROM FATLOCALESTOQUE WHERE PK_LOCALESTOQUE = :LOCAL"),
        {{QStringLiteral("LOCAL"), local}});
    // Only an explicit '0' on the place blocks; an unknown place still alerts, with an empty place
    // description.
    if (!locais.isEmpty() && kxsql::Text(locais[0][1]).trimmed() == QLatin1String("0"))
        return;
    const QString descricaoLocal = locais.isEmpty() ? QString() : kxsql::Text(locais[0][0]).trimmed();

    // The shortage is the minimum minus the balance, e.g. 10 and 4 give 6, written as "6,00".
    m_ocorrencia->Texto = TextoOcorrencia(produto, descricaoProduto, minimo - saldo, local, descricaoLocal);
    m_ocorrencia->GeraTarefa();
    // A first shortage inserts the state row with STATUS '1'; an existing row is re-armed to '1'
    // and pointed at the current map, so the next call finds it pending.
    if (chaveEstado == 0) {
        kxsql::Exec(m_connection,
            QStringLiteral("INSERT INTO WFOCORRMAPPRODMIN (PK_OCORRMAPPRODMIN, FK_PRODUTO, FK_LOCALESTOQUE, "
                           "FK_OCORRENCIAMAP, STATUS) VALUES (:PK, :PRODUTO, :LOCAL, :MAPA, '1')"),
            {{QStringLiteral("PK"), m_connection->NextID(QStringLiteral("WFOCORRMAPPRODMIN"), true)},
             {QStringLiteral("PRODUTO"), produto},
             {QStringLiteral("LOCAL"), local},
             {QStringLiteral("MAPA"), m_ocorrencia->IdMapa()}});
    } else {
        kxsql::Exec(m_connection,
            QStringLiteral("UPDATE WFOCORRMAPPRODMIN SET STATUS = '1', FK_OCORRENCIAMAP = :MAPA "
                           "WHERE PK_OCORRMAPPRODMIN = :PK"),
            {{QStringLiteral("PK"), chaveEstado}, {QStringLiteral("MAPA"), m_ocorrencia->IdMapa()}});
    }
}

void TEstoqueMinimo::VerificaEstoqueMinimo(const QString& produto, int local)
{
    // A fresh instance per call; when no map is active nothing beyond the map check is read.
    TEstoqueMinimo alerta;
    if (alerta.CarregaMapas())
        alerta.Verifica(produto, local);
}

QString TEstoqueMinimo::TextoOcorrencia(const QString& produto, const QString& descricaoProduto,
                                        const TKxDecimal& falta, int local, const QString& descricaoLocal)
{
    // All five values are substituted in one arg call, so a % sign inside a description is not
    // expanded again.
    return QStringLiteral("O Produto %1 %2 está %3 unidades abaixo do mínimo, no Estoque %4 %5. ")
        .arg(produto, descricaoProduto, estoqueminimo::DuasCasas(falta), QString::number(local), descricaoLocal);
}
