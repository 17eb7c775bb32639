/*
 * Runs the stock movement and balance queries. MovimentoEstoque takes the opening balance from
 * TEstoqueDAO, reads the period's movement rows in the query's order and gives each the running
 * physical balance after it. SaldoEstoque reads one row per company, place and product and fills
 * its four balances through separate calls to TEstoque and TReservaProduto. The column positions
 * read from each row follow the SQL the DAO builds.
 */
#include "consultaestoque.h"

#include "estoque.h"
#include "estoquedao.h"
#include "kxconnection.h"
#include "kxsql.h"
#include "reservaproduto.h"

namespace {

// A null decimal column counts as zero with four decimals, so the running balance never adds a
// null.
TKxDecimal DecimalConsulta(const QVariant& valor)
{
    return valor.isNull() ? TKxDecimal(0, 4) : valor.value<TKxDecimal>();
}

// Any other value, such as "TODAS", gives an empty type, which is passed on to the DAO's queries
// as it stands.
QString TipoDoMovimento(const QString& movimento)
{
    if (movimento == QLatin1String("SAIDA"))
        return QStringLiteral("S");
    if (movimento == QLatin1String("ENTRADA"))
        return QStringLiteral("E");
    return QString();
}

} // namespace

TResultadoMovEstoque TConsultaEstoque::MovimentoEstoque(const QString& produto, int local, const QDate& dataDe,
                                                        const QDate& dataAte, const QString& movimento,
                                                        bool porLote, const QList<int>& empresas)
{
    TResultadoMovEstoque resultado;
    resultado.SaldoInicial = TEstoqueDAO::SaldoInicialConsulta(produto, local, dataDe, empresas);
    const QString tipo = TipoDoMovimento(movimento);
    // By lot the company list is not passed to the DAO, while the opening balance above still uses
    // it.
    const TSqlComando comando =
        porLote ? TEstoqueDAO::SQLConsultaMovimentosLote(produto, local, dataDe, dataAte, tipo)
                : TEstoqueDAO::SQLConsultaMovimentos(produto, local, dataDe, dataAte, tipo, empresas);
    TKxDecimal saldo = resultado.SaldoInicial;
    for (const kxsql::TRow& r : kxsql::Select(GetDefaultConnection(), comando.Sql, comando.Params)) {
        TLinhaMovEstoque linha;
        linha.FK_Empresas = r[0].toInt();
        linha.Data = r[1].toDateTime();
        linha.FK_UnidadeFisica = kxsql::Text(r[2]);
        linha.QuantEntrada = DecimalConsulta(r[3]);
        linha.QuantSaida = DecimalConsulta(r[4]);
        linha.TipoLancamento = kxsql::Text(r[5]);
        linha.VlrUnitProduto = DecimalConsulta(r[6]);
        // The document shown is column 12 when it has text after trimming, otherwise column 7.
        const QString numero = kxsql::Text(r[12]).trimmed();
        linha.Documento = numero.isEmpty() ? kxsql::Text(r[7]) : numero;
        linha.Descricao = kxsql::Text(r[8]);
        linha.Nome = kxsql::Text(r[9]);
        linha.OperFisica = kxsql::Text(r[10]);
        linha.PK_MovEstoque = kxsql::Key(r[11]);
        // Example: an opening balance of 10, then an entry of 5 and an issue of 3, gives
        // SaldoFisico 15 and then 12, and SaldoFinal 12; with no rows SaldoFinal equals
        // SaldoInicial.
        saldo = saldo + linha.QuantEntrada - linha.QuantSaida;
        linha.SaldoFisico = saldo;
        resultado.Linhas << linha;
    }
    resultado.SaldoFinal = saldo;
    return resultado;
}

QVector<TLinhaSaldoEstoque> TConsultaEstoque::SaldoEstoque(const QString& produto, int local, const QDate& data,
                                                          const QList<int>& empresas)
{
    const TSqlComando comando = TEstoqueDAO::SQLConsultaSaldos(produto, local, empresas);
    QVector<TLinhaSaldoEstoque> linhas;
    for (const kxsql::TRow& r : kxsql::Select(GetDefaultConnection(), comando.Sql, comando.Params)) {
        TLinhaSaldoEstoque linha;
        linha.FK_Empresas = r[0].toInt();
        linha.FK_LocalEstoque = r[1].toInt();
        linha.Descricao = kxsql::Text(r[2]);
        linha.NomeEmpresa = kxsql::Text(r[3]);
        linha.Fk_Produto = kxsql::Text(r[4]);
        linha.FK_UNIDADEESTOQUE = kxsql::Text(r[5]);
        linha.ENDERECOFISICO = kxsql::Text(r[6]);
        linha.Produto = kxsql::Text(r[7]);
        // Each balance row costs four more queries; the physical, available and purchase-order
        // balances are taken at `data`, while the reserved quantity is not dated.
        linha.SaldoFisicoProduto = TEstoque::SaldoProduto(linha.Fk_Produto, linha.FK_LocalEstoque, data);
        linha.SaldoDisponivelProduto = TEstoque::SaldoDisponivel(linha.Fk_Produto, linha.FK_LocalEstoque, data);
        linha.SaldoReservaProduto = TReservaProduto::QtdReservada(linha.Fk_Produto, linha.FK_LocalEstoque);
        linha.SaldoReservaPedido = TEstoque::SaldoPedidosCompra(linha.Fk_Produto, linha.FK_LocalEstoque, data);
        linhas << linha;
    }
    return linhas;
}
