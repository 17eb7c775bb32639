/*
 * Computes each item's commission and keeps running totals across the items. The setters hold the
 * context (preferences, client, payment condition, state, base percentage, seller); each one loads
 * what belongs to its key and clears the totals. GetPercComissao walks six priority slots of rule
 * codes loaded from the preferences and returns the first positive percentage it finds. Calcula
 * then derives the base and the commission, rounding half-to-even, and accumulates totals and the
 * average percentage. Every read goes through Linhas, which runs a fixed positional statement that
 * is taken from and given back to the database's statement store within a transaction.
 */
#include "calculocomissao.h"

#include "fbdatabase.h"
#include "fbstatement.h"
#include "kxconnection.h"
#include "kxexception.h"

#include <QtGlobal>

namespace calculocomissao {

// One hundred, used both to turn percentages into fractions and to express the average as a
// percentage.
const TKxDecimal kCem = TKxDecimal::FromInt(100);

// Null or empty gives no value; a number of any type the driver hands back
// becomes exact (a double through its shortest text).
std::optional<TKxDecimal> Decimal(const QVariant& valor)
{
    // An invalid or null variant gives no value, so callers keep whatever they held before.
    if (valor.isNull() || !valor.isValid())
        return std::nullopt;
    if (valor.userType() == qMetaTypeId<TKxDecimal>())
        return valor.value<TKxDecimal>();
    TKxDecimal resultado;
    if (valor.userType() == QMetaType::Double)
        return TKxDecimal::FromDouble(valor.toDouble(), 10);
    // Any other type, such as an integer or a string, is parsed from its text. Text that does not
    // parse gives no value rather than zero.
    if (TKxDecimal::TryParse(valor.toString(), &resultado))
        return resultado;
    return std::nullopt;
}

// A value divided by 100, exactly.
TKxDecimal Centesimos(const TKxDecimal& valor)
{
    // The scale grows by two so that dividing by 100 loses nothing. For example, 12,5 at scale 1
    // becomes 0,125 at scale 3. The scale is capped at 18.
    return valor.Dividido(kCem, qMin(valor.Scale() + 2, 18));
}

// The statements, positional and fixed, so that each is prepared once per
// attachment.
const QString kSqlPreferencia = QStringLiteral(
    "SELECT DEDUZCOMICMS, DEDUZCOMIPI, DEDUZCOMIR, DEDUZCOMISS, DEDUZCOMINSS, DEDUZCOMENCFINAN, DEDUZCOMDESCONTO "
    "FROM FATPREFERENCIA WHERE PK_PREFERENCIA = ?");
// Where a key may repeat, the row of the lowest key is taken, chosen here
// rather than by an ORDER BY: a sort in the server costs more than the look-up.
const QString kSqlPrioridades = QStringLiteral(
    "SELECT FK_COMISSAOPRIOR, ORDEM, PK_PREFERENCIAPRIORCOMISSAO FROM FATPREFERENCIAPRIORCOMISSAO "
    "WHERE FK_PREFERENCIA = ?");
const QString kSqlCliente = QStringLiteral("SELECT PERCCOMISSAO FROM ALLCLIFOR WHERE PK_CLIFOR = ?");
// The table key is the last column, so PrimeiraLinha can pick the lowest key when a seller has
// several rows.
const QString kSqlVendedor = QStringLiteral(
    "SELECT PERCCOMISSAO, FK_COMISSAOCONDPAGTO, PK_CLIFORVEND FROM FATCLIFORVEND WHERE FK_CLIFOR = ?");
const QString kSqlProduto = QStringLiteral("SELECT COMISSAO FROM FATPRODUTO WHERE PK_PRODUTO = ?");
const QString kSqlProdutoUF = QStringLiteral(
    "SELECT PERCCOMISSAO, PK_COMISSAOUFPRODUTO FROM FATCOMISSAOUFPRODUTO WHERE FK_PRODUTO = ? AND FK_UF = ?");
const QString kSqlProdutoVendedor = QStringLiteral(
    "SELECT PERCCOMISSAO, PK_COMISSAOVENDEDORPRODUTO FROM FATCOMISSAOVENDEDORPRODUTO "
    "WHERE FK_PRODUTO = ? AND FK_CLIFOR = ?");
const QString kSqlCondPagto = QStringLiteral(
    "SELECT PERCCOMISSAO, PK_COMISSAOCONDPAGTOADJ FROM FATCOMISSAOCONDPAGTOADJ "
    "WHERE FK_COMISSAOCONDPAGTO = ? AND FK_CONDPAGTO = ?");

} // namespace calculocomissao

TCalculoComissao::TCalculoComissao(TKxConnection* connection)
    : m_connection(connection ? connection : GetDefaultConnection())
{
    // With no preference loaded, every slot holds the seller rule, so the seller's percentage is
    // the one used.
    m_prioridades.fill(RegraVendedor);
}

QVector<QVector<QVariant>> TCalculoComissao::Linhas(const QString& sql, const QVariantList& valores)
{
    QVector<QVector<QVariant>> linhas;
    // A statement prepared for this exact text is taken from the database and given back through
    // KeepStatement, so the next call reuses it. If Execute or Fetch throws, KeepStatement is not
    // reached and the unique_ptr destroys the statement. The last argument is whether the
    // connection has no transaction open.
    m_connection->RunInTransaction(
        [&](TFbTransaction& transacao) {
            TFbDatabase& banco = m_connection->Database();
            std::unique_ptr<TFbStatement> comando = banco.TakeStatement(sql, transacao);
            // Parameters are bound by position, in the order of `valores`, to match the `?` marks.
            for (int i = 0; i < valores.size(); ++i)
                comando->SetParam(i, valores.at(i));
            comando->Execute();
            QVector<QVariant> linha;
            while (comando->Fetch()) {
                // TakeRow refills the same vector for each row, and append stores a copy of its
                // contents.
                comando->TakeRow(linha);
                linhas.append(linha);
            }
            banco.KeepStatement(std::move(comando));
        },
        !m_connection->InTransaction());
    return linhas;
}

std::optional<QVector<QVariant>> TCalculoComissao::PrimeiraLinha(const QString& sql, const QVariantList& valores)
{
    QVector<QVector<QVariant>> linhas = Linhas(sql, valores);
    if (linhas.isEmpty())
        return std::nullopt;
    // The row of the lowest key (the last column) when there are several.
    int escolhida = 0;
    // Keys are compared as qint64. A tie keeps the earlier row. For a one-column statement, the
    // column compared is the value itself.
    for (int i = 1; i < linhas.size(); ++i)
        if (linhas[i].last().toLongLong() < linhas[escolhida].last().toLongLong())
            escolhida = i;
    return linhas.at(escolhida);
}

void TCalculoComissao::ZeraTotais()
{
    // Only the totals and the average are reset. The loaded percentages and m_ultimoPercBase are
    // kept.
    m_percMedio = TKxDecimal();
    m_totalProdutos = TKxDecimal();
    m_totalBase = TKxDecimal();
    m_totalComissao = TKxDecimal();
}

void TCalculoComissao::SetPreferencia(qint64 chave)
{
    // Setting the same key again keeps everything, including totals that have already been
    // accumulated.
    if (chave == m_preferencia)
        return;
    m_preferencia = chave;
    ZeraTotais();
    // Flags and slots are reset before loading, so a key of zero or less, or a key with no row,
    // leaves no deduction switched on and every slot on the seller rule.
    m_deduz.fill(false);
    m_prioridades.fill(RegraVendedor);
    if (chave <= 0)
        return;
    if (const auto linha = PrimeiraLinha(calculocomissao::kSqlPreferencia, {chave})) {
        for (int i = 0; i < int(m_deduz.size()); ++i)
            m_deduz[i] = linha->at(i).toString().startsWith(QLatin1Char('1'));
    }
    // This array holds, for each slot, the key of the row that filled it. Zero means the slot has
    // not been filled yet.
    std::array<qint64, kSlots> chaveDaPosicao{};
    for (const QVector<QVariant>& linha : Linhas(calculocomissao::kSqlPrioridades, {chave})) {
        // Rows with a null order, or an order outside 1 to 6, are ignored.
        if (linha.at(1).isNull())
            continue;
        const int posicao = linha.at(1).toInt();
        const qint64 chaveLinha = linha.at(2).toLongLong();
        if (posicao < 1 || posicao > kSlots)
            continue;
        // A row with a higher key than the slot's current row never replaces it. For example, rows
        // with ORDEM 2 and keys 9 and 4 leave slot 2 with the rule of key 4, whichever row arrives
        // first.
        if (chaveDaPosicao[posicao - 1] != 0 && chaveDaPosicao[posicao - 1] < chaveLinha)
            continue;
        chaveDaPosicao[posicao - 1] = chaveLinha;
        // A null rule becomes 0, which GetPercComissao skips because 0 is not a known rule code.
        m_prioridades[posicao - 1] = linha.at(0).isNull() ? 0 : linha.at(0).toInt();
    }
}

void TCalculoComissao::SetCliente(qint64 chave)
{
    if (chave == m_cliente)
        return;
    m_cliente = chave;
    ZeraTotais();
    if (chave <= 0)
        return;
    // The client's percentage changes only when a row with a readable value comes back.
    if (const auto linha = PrimeiraLinha(calculocomissao::kSqlCliente, {chave}))
        if (const auto perc = calculocomissao::Decimal(linha->at(0)))
            m_percCliente = *perc;
}

void TCalculoComissao::SetCondPagto(qint64 chave)
{
    if (chave == m_condPagto)
        return;
    m_condPagto = chave;
    // Dropping the cached value makes the next PercCondPagto read the table again for the new
    // condition.
    m_percCondPagto.reset();
    ZeraTotais();
}

void TCalculoComissao::SetUF(const QString& uf)
{
    if (uf == m_uf)
        return;
    m_uf = uf;
    // The state is read per product inside GetPercComissao, so here only the totals need clearing.
    ZeraTotais();
}

void TCalculoComissao::SetPercBase(const TKxDecimal& valor)
{
    if (valor == m_percBase)
        return;
    m_percBase = valor;
    ZeraTotais();
}

void TCalculoComissao::SetVendedor(qint64 chave)
{
    if (chave == m_vendedor)
        return;
    m_vendedor = chave;
    ZeraTotais();
    // The seller's percentage, the condition table key and the cached condition percentage are all
    // cleared before reading. A key of zero or less leaves them empty.
    m_comissaoCondPagto = 0;
    m_percVendedor = TKxDecimal();
    m_percCondPagto.reset();
    if (chave <= 0)
        return;
    if (const auto linha = PrimeiraLinha(calculocomissao::kSqlVendedor, {chave})) {
        m_percVendedor = calculocomissao::Decimal(linha->at(0)).value_or(TKxDecimal());
        m_comissaoCondPagto = linha->at(1).isNull() ? 0 : linha->at(1).toLongLong();
    }
}

QString TCalculoComissao::Deducoes() const
{
    QString texto;
    // One character per flag, in the order m_deduz holds them.
    for (bool deduz : m_deduz)
        texto += deduz ? QLatin1Char('1') : QLatin1Char('0');
    return texto;
}

TKxDecimal TCalculoComissao::PercCondPagto()
{
    // The table is read once per (condition table, condition) pair. A missing row or a null value
    // caches zero, so the table is not read again until SetCondPagto or SetVendedor clears the
    // cache.
    if (!m_percCondPagto) {
        const auto linha = PrimeiraLinha(calculocomissao::kSqlCondPagto, {m_comissaoCondPagto, m_condPagto});
        m_percCondPagto = linha ? calculocomissao::Decimal(linha->at(0)).value_or(TKxDecimal()) : TKxDecimal();
    }
    return *m_percCondPagto;
}

TKxDecimal TCalculoComissao::GetPercComissao(const QString& produto, int& regra)
{
    // A product-table rule changes this value only when it finds one. Otherwise the previous
    // slot's non-positive value carries over to the next slot.
    TKxDecimal percentual;
    // A rule of its own table replaces the value only when it has one.
    const auto busca = [&](const QString& sql, const QVariantList& valores) {
        if (const auto linha = PrimeiraLinha(sql, valores))
            if (const auto valor = calculocomissao::Decimal(linha->at(0)))
                percentual = *valor;
    };
    // The slots are evaluated in order. A code repeated in several slots is evaluated each time it
    // appears. Unknown codes, including 0, are skipped by `continue` and leave the value as it
    // was.
    for (int codigo : m_prioridades) {
        switch (codigo) {
        case RegraVendedor:
            percentual = m_percVendedor;
            break;
        case RegraCliente:
            percentual = m_percCliente;
            break;
        case RegraCondPagto:
            percentual = PercCondPagto();
            break;
        case RegraProduto:
            busca(calculocomissao::kSqlProduto, {produto});
            break;
        case RegraProdutoUF:
            busca(calculocomissao::kSqlProdutoUF, {produto, m_uf});
            break;
        case RegraProdutoVendedor:
            busca(calculocomissao::kSqlProdutoVendedor, {produto, m_vendedor});
            break;
        default:
            continue;
        }
        // Zero or a negative value moves on to the next slot. For example, with slots [Produto,
        // Vendedor, ...], a product value of 0 and a seller value of 3, the result is 3 with regra
        // set to 1. When no slot gives a positive value, the last value reached is returned and
        // regra is left untouched.
        if (percentual.Sign() > 0) {
            regra = codigo;
            return percentual;
        }
    }
    return percentual;
}

void TCalculoComissao::Calcula(const QString& produto, int& regra, const TKxDecimal& vlrICMS,
                               const TKxDecimal& vlrIPI, const TKxDecimal& vlrISS, const TKxDecimal& vlrIR,
                               const TKxDecimal& vlrINSS, const TKxDecimal& encFinan, const TKxDecimal& descontoUnit,
                               const TKxDecimal& vlrProduto, const TKxDecimal& percInformado,
                               TComissaoItemCalc& resultado)
{
    const TKxDecimal percentual =
        percInformado == TKxDecimal::FromInt(-1) ? GetPercComissao(produto, regra) : percInformado;

    // The order is ICMS, IPI, IR, ISS, INSS, which differs from the parameter list (ISS before
    // IR), so that entry i matches deduction flag i.
    const TKxDecimal* valores[] = {&vlrICMS, &vlrIPI, &vlrIR, &vlrISS, &vlrINSS, &encFinan, &descontoUnit};
    TKxDecimal deducoes;
    for (int i = 0; i < int(m_deduz.size()); ++i)
        if (m_deduz[i])
            deducoes += *valores[i];

    // Base = (value − deductions) × base % / 100, and commission = base × % / 100, each rounded to
    // two decimals. For example, 1000 less 180 of ICMS, with a base % of 100 and a % of 2,5, gives
    // a base of 820,00 and a commission of 20,50.
    const TKxDecimal base = ArredondaPar(calculocomissao::Centesimos((vlrProduto - deducoes) * m_percBase));
    const TKxDecimal comissao = ArredondaPar(calculocomissao::Centesimos(base * percentual));

    resultado.PercBase = m_percBase;
    resultado.PercComissao = percentual;
    resultado.VlrProduto = vlrProduto;
    resultado.VlrBase = base;
    resultado.VlrComissao = comissao;
    // This value is not cleared by ZeraTotais, so it keeps the base percentage used by the last
    // item computed.
    m_ultimoPercBase = m_percBase;

    m_totalProdutos += vlrProduto;
    m_totalBase += base;
    m_totalComissao += comissao;
    // Average = total commission × 100 / total base, computed at 14 decimals and then rounded. For
    // example, 29,50 of commission over 1120 of base gives 2,6339…, which rounds to 2,63. A total
    // base of zero or less gives zero.
    m_percMedio = m_totalBase.Sign() > 0
                      ? ArredondaPar((m_totalComissao * calculocomissao::kCem).Dividido(m_totalBase, 14))
                      : TKxDecimal();
}

TKxDecimal TCalculoComissao::ArredondaPar(const TKxDecimal& valor, int casas)
{
    // A value that already has few enough decimals is only padded to `casas`.
    if (valor.Scale() <= casas)
        return valor.Rescaled(casas);
    // The divisor is 10^(scale − casas). For example, scale 3 rounded to 2 decimals gives a
    // divisor of 10.
    qint64 divisor = 1;
    for (int i = casas; i < valor.Scale(); ++i)
        divisor *= 10;
    const qint64 unidades = valor.Units();
    qint64 quociente = unidades / divisor;
    // C++ `%` keeps the dividend's sign, hence the absolute value. For example, −0,135 gives units
    // −135, a quotient of −13 (truncated toward zero) and a remainder of 5.
    const qint64 resto = qAbs(unidades % divisor);
    const qint64 dobro = resto * 2;
    // The quotient moves one step away from zero when the remainder is above half, or exactly half
    // with an odd quotient. −0,135 has a doubled remainder of 10, equal to the divisor, and −13 is
    // odd, so the result is −0,14.
    if (dobro > divisor || (dobro == divisor && (quociente % 2) != 0))
        quociente += unidades < 0 ? -1 : 1;
    return TKxDecimal(quociente, casas);
}
