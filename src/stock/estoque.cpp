/*
 * Answers stock questions with one short query, with bound parameters, per call. Abre is the
 * common path: it creates a query, binds each named parameter, opens it and hands the open set
 * back in a unique_ptr, so the set is freed when the caller returns or throws. PrimeiroDecimal,
 * PrimeiroInteiro and TemLinha reduce that set to a single value. Unit conversions look up the
 * product's stock unit and the units' factors from the unit table, and count any factor of 0 or
 * less as 1. The TEstoque methods combine these helpers with the reservation and minimum-stock
 * classes.
 */
#include "estoque.h"

#include "estoqueminimo.h"
#include "reservaproduto.h"

#include "empresa.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "runtimesession.h"
#include "unidadefisica.h"

#include <QDateTime>
#include <QMap>
#include <QVariantMap>

namespace {

// Parameters are bound in the QVariantMap's key order. Each key must name a parameter in the SQL
// text. If Open throws, the unique_ptr frees the query.
std::unique_ptr<TKxDataSet> Abre(const QString& sql, const QVariantMap& params)
{
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(sql));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query->SetParamByName(it.key(), it.value());
    query->Open();
    return query;
}

// The first column of the first row, exact; 0 when no row or null.
TKxDecimal PrimeiroDecimal(const QString& sql, const QVariantMap& params)
{
    std::unique_ptr<TKxDataSet> query = Abre(sql, params);
    if (query->IsEmpty() || query->Fields(0)->IsNull())
        return TKxDecimal(0, 0);
    return query->Fields(0)->AsBCD();
}

// Works like PrimeiroDecimal but reads an integer: 0 when there is no row or the value is null.
int PrimeiroInteiro(const QString& sql, const QVariantMap& params)
{
    std::unique_ptr<TKxDataSet> query = Abre(sql, params);
    if (query->IsEmpty() || query->Fields(0)->IsNull())
        return 0;
    return query->Fields(0)->AsInteger();
}

// True when at least one row exists. The temporary query is freed at the end of the expression.
bool TemLinha(const QString& sql, const QVariantMap& params)
{
    return !Abre(sql, params)->IsEmpty();
}

// When a equals b, a is returned.
TKxDecimal Maior(const TKxDecimal& a, const TKxDecimal& b) { return a < b ? b : a; }

// A factor of 0 or less would zero or invert a quantity: it counts as 1.
TKxDecimal FatorValido(const TKxDecimal& fator) { return fator.Sign() <= 0 ? TKxDecimal(1, 0) : fator; }

// Answers an empty string when the product does not exist. The code is trimmed and upper-cased so
// it compares equal to codes normalised the same way in FatoresDe and the callers.
QString UnidadeEstoqueDe(const QString& produto)
{
    std::unique_ptr<TKxDataSet> query = Abre(
        QStringLiteral("SELECT FK_UNIDADEESTOQUE FROM FATPRODUTO WHERE PK_PRODUTO = :PRODUTO"),
        {{QStringLiteral("PRODUTO"), produto.trimmed()}});
    return query->IsEmpty() ? QString() : query->Fields(0)->AsString().trimmed().toUpper();
}

// Factors of the registered units among the codes, by code.
QMap<QString, TKxDecimal> FatoresDe(const QStringList& codigos)
{
    // Only the first two codes are read. codigos.value() gives an empty string for a missing
    // entry, so a one-code list looks up just that code. Keys are normalised like
    // UnidadeEstoqueDe's result. A null FATOR is stored as 0, which FatorCadastrado then turns
    // into 1.
    std::unique_ptr<TKxDataSet> query =
        Abre(QStringLiteral("SELECT PK_UNIDADEFISICA, FATOR FROM FATUNIDADEFISICA "
                            "WHERE PK_UNIDADEFISICA = :UNIDADE1 OR PK_UNIDADEFISICA = :UNIDADE2"),
             {{QStringLiteral("UNIDADE1"), codigos.value(0)}, {QStringLiteral("UNIDADE2"), codigos.value(1)}});
    QMap<QString, TKxDecimal> fatores;
    for (query->First(); !query->Eof(); query->Next()) {
        const TKxField* fator = query->Fields(1);
        fatores.insert(query->Fields(0)->AsString().trimmed().toUpper(),
                       fator->IsNull() ? TKxDecimal(0, 0) : fator->AsBCD());
    }
    return fatores;
}

// The code must already be trimmed and upper-case to match the map's keys. A non-empty code that
// is absent from the map throws EKxError.
TKxDecimal FatorCadastrado(const QMap<QString, TKxDecimal>& fatores, const QString& codigo)
{
    // A product without a stock unit keeps its balances in plain units.
    if (codigo.isEmpty())
        return TKxDecimal(1, 0);
    const auto it = fatores.constFind(codigo);
    if (it == fatores.constEnd())
        throw EKxError(QStringLiteral("-Unidade ") + codigo + QStringLiteral(" não cadastrada."));
    return FatorValido(*it);
}

// Shortest decimal text with a comma: 12,5 rather than 12,500000.
QString TextoSimples(const TKxDecimal& valor)
{
    // Trailing zeros are stripped only when there is a decimal point. So "12.500000" becomes
    // "12,5" and "3.000" becomes "3", while "100" keeps its zeros. The text "-0.00" ends as "-0"
    // and is answered as "0".
    QString texto = valor.ToString();
    if (texto.contains(QLatin1Char('.'))) {
        while (texto.endsWith(QLatin1Char('0')))
            texto.chop(1);
        if (texto.endsWith(QLatin1Char('.')))
            texto.chop(1);
    }
    texto.replace(QLatin1Char('.'), QLatin1Char(','));
    return texto == QLatin1String("-0") ? QStringLiteral("0") : texto;
}

// Picks the latest date up to the limit and, on a tie, the highest key. chave is written whenever
// a row exists, even if its cost is null. The cost is rescaled to four decimals, so 2.5 comes back
// as 2.5000, and a missing cost is 0 at scale 4.
TKxDecimal CustoMedioDe(int empresa, const QString& produto, const QDate& data, int* chave)
{
    std::unique_ptr<TKxDataSet> query =
        Abre(QStringLiteral("SELECT FIRST 1 CUSTOMEDIOUNIT, PK_PRECOMEDIO FROM FATPRECOMEDIO "
                            "WHERE TIPOTABELA = 'PERM' AND FK_EMPRESAS = :EMPRESA AND FK_PRODUTO = :PRODUTO "
                            "AND TIPO = 'CO' AND DATA <= :ATE "
                            "ORDER BY DATA DESC, PK_PRECOMEDIO DESC"),
             {{QStringLiteral("EMPRESA"), empresa},
              {QStringLiteral("PRODUTO"), produto.trimmed()},
              {QStringLiteral("ATE"), data}});
    if (chave)
        *chave = query->IsEmpty() ? 0 : query->Fields(1)->AsInteger();
    if (query->IsEmpty() || query->Fields(0)->IsNull())
        return TKxDecimal(0, 4);
    return query->Fields(0)->AsBCD().Rescaled(4);
}

} // namespace

// Example: place 1's latest row up to the date has 10 and place 2's has 5, on different days, so
// the sum is 15. With no rows, SUM is null and PrimeiroDecimal answers 0. The place filter is
// added to the outer WHERE clause only.
TKxDecimal TEstoque::SaldoProduto(const QString& produto, int local, const QDate& data)
{
    // Each place counts with its own latest balance up to the date: a place
    // without movements on the product's latest day still holds its goods.
    QString sql = QStringLiteral(
        "SELECT SUM(S.SALDO) FROM FATSALDOPRODUTO S WHERE S.FK_PRODUTO = :PRODUTO "
        "AND S.DATA = (SELECT MAX(U.DATA) FROM FATSALDOPRODUTO U WHERE U.FK_PRODUTO = S.FK_PRODUTO "
        "AND U.FK_LOCALESTOQUE = S.FK_LOCALESTOQUE AND U.DATA <= :ATE)");
    QVariantMap params{{QStringLiteral("PRODUTO"), produto.trimmed()}, {QStringLiteral("ATE"), data}};
    if (local > 0) {
        sql += QStringLiteral(" AND S.FK_LOCALESTOQUE = :LOCAL");
        params.insert(QStringLiteral("LOCAL"), local);
    }
    return RoundQuantity(PrimeiroDecimal(sql, params));
}

TKxDecimal TEstoque::SaldoDisponivel(const QString& produto, int local, const QDate& data)
{
    // Example: a balance of 4 with 6 reserved gives 0, not -2. The reservation is read per place,
    // without a date.
    return Maior(TKxDecimal(0, 0), SaldoProduto(produto, local, data) - TReservaProduto::QtdReservada(produto, local));
}

TKxDecimal TEstoque::SaldoReservado(const QString& produto, int local, const QDate& data)
{
    // Reservations are not kept by date, so the date plays no part.
    Q_UNUSED(data);
    return TReservaProduto::QtdReservada(produto, local);
}

TKxDecimal TEstoque::SaldoPedidosCompra(const QString& produto, int local, const QDate& data)
{
    // EXISTS rather than a join: an operation with two entry lines at the
    // place must not count the order twice.
    QString sql = QStringLiteral(
        "SELECT SUM(IPE.QUANTIDADE - COALESCE(IPE.QUANTENTREGUE, 0)) FROM ITEMPROGRAMACAOENTREGA IPE "
        "INNER JOIN ITEMPEDIDONOTA IPN ON IPN.PK_ITEMPEDIDONOTA = IPE.FK_ITEMPEDIDONOTA "
        "INNER JOIN PEDIDONOTA PED ON PED.PK_PEDIDONOTA = IPN.FK_PEDIDONOTA "
        "INNER JOIN PEDIDOENTRADA PE ON PE.PK_PEDIDONOTA = PED.PK_PEDIDONOTA "
        "WHERE IPN.FK_PRODUTO = :PRODUTO AND PE.FK_PEDIDOENTRADASTATUS IN (3, 5) AND PED.DATAGERACAO <= :ATE "
        "AND EXISTS (SELECT 1 FROM FATOPERFISICAADJ FOFA WHERE FOFA.FK_OPERFISICA = IPN.FK_OPERFISICA "
        "AND FOFA.TIPOLANCAMENTO = 'E'");
    QVariantMap params{{QStringLiteral("PRODUTO"), produto.trimmed()}, {QStringLiteral("ATE"), data}};
    if (local > 0) {
        sql += QStringLiteral(" AND FOFA.FK_LOCALESTOQUE = :LOCAL");
        params.insert(QStringLiteral("LOCAL"), local);
    }
    // The parenthesis is closed only after the optional place filter, because that filter belongs
    // inside the EXISTS subquery. A null delivered quantity counts as 0 in the pending amount.
    sql += QLatin1Char(')');
    return RoundQuantity(PrimeiroDecimal(sql, params));
}

int TEstoque::LocalEstoqueOperacao(int operacao, const QString& tipoLancamento, QString* tipoBaixa,
                                   const QString& produto)
{
    // The text is cleared first, so a caller sees it empty when no line matches.
    if (tipoBaixa)
        tipoBaixa->clear();
    QString sql = QStringLiteral("SELECT FIRST 1 FOFA.FK_LOCALESTOQUE, FOFA.TIPOBAIXA FROM FATOPERFISICAADJ FOFA");
    QVariantMap params{{QStringLiteral("OPERACAO"), operacao}, {QStringLiteral("TIPO"), tipoLancamento.trimmed()}};
    if (!produto.trimmed().isEmpty()) {
        // The INNER JOIN keeps only the lines whose place is the product's default place.
        sql += QStringLiteral(" INNER JOIN FATPRODLOCALEST LK ON (LK.FK_PRODUTO = :PRODUTO "
                              "AND LK.FK_LOCALESTOQUE = FOFA.FK_LOCALESTOQUE AND LK.ESTOQUEDEFAULT = '1')");
        params.insert(QStringLiteral("PRODUTO"), produto.trimmed());
    }
    sql += QStringLiteral(" WHERE FOFA.FK_OPERFISICA = :OPERACAO AND FOFA.TIPOLANCAMENTO = :TIPO "
                          "ORDER BY FOFA.PK_OPERFISICAADJ");
    std::unique_ptr<TKxDataSet> query = Abre(sql, params);
    if (query->IsEmpty())
        return 0;
    if (tipoBaixa)
        *tipoBaixa = query->Fields(1)->AsString().trimmed();
    // A line with a null place answers 0, but its TIPOBAIXA has already been written.
    return query->Fields(0)->IsNull() ? 0 : query->Fields(0)->AsInteger();
}

TKxDecimal TEstoque::SaldoDisponivelOperacao(const QString& produto, int operacao, const QDate& data,
                                             TUnidadeFisica* unidade)
{
    // When the operation has no exit line, the place is 0 and SaldoProduto sums every place.
    const int local = LocalEstoqueOperacao(operacao, QStringLiteral("S"));
    const TKxDecimal saldo = SaldoDisponivel(produto, local, data);
    if (!unidade)
        return saldo;
    const QString codigo = unidade->GetFieldAsString(TUnidadeFisica::pk_unidadeFisica).trimmed().toUpper();
    const QString unidadeEstoque = UnidadeEstoqueDe(produto);
    if (codigo.isEmpty() || codigo == unidadeEstoque)
        return saldo;
    // Example: 10 in a stock unit of factor 1, asked for in a unit of factor 12, gives 10 × 1 / 12
    // = 0.833333 at six decimals. A product without a stock unit uses factor 1, and a stock unit
    // that is not registered throws.
    const TKxDecimal fatorUnidade =
        FatorValido(unidade->GetFieldAsDecimal(TUnidadeFisica::fator).Rescaled(4));
    const TKxDecimal fatorEstoque = FatorCadastrado(FatoresDe({unidadeEstoque}), unidadeEstoque).Rescaled(4);
    return (saldo * fatorEstoque).Dividido(FatorValido(fatorUnidade), 6);
}

// The caller owns the open set returned here.
std::unique_ptr<TKxDataSet> TEstoque::LinhasOperacaoFisica(int operacao)
{
    return Abre(QStringLiteral("SELECT TIPOLANCAMENTO, FK_LOCALESTOQUE, TIPOBAIXA FROM FATOPERFISICAADJ "
                               "WHERE FK_OPERFISICA = :OPERACAO ORDER BY PK_OPERFISICAADJ"),
                {{QStringLiteral("OPERACAO"), operacao}});
}

int TEstoque::LocalEstoquePadrao(const QString& produto, int empresa)
{
    // Only active default places count. When there are several, the one with the lowest
    // PK_PRODLOCALEST wins, and with none the answer is 0.
    return PrimeiroInteiro(QStringLiteral("SELECT FK_LOCALESTOQUE FROM FATPRODLOCALEST WHERE ATIVO = '1' "
                                          "AND ESTOQUEDEFAULT = '1' AND FK_PRODUTO = :PRODUTO "
                                          "AND FK_EMPRESA = :EMPRESA ORDER BY PK_PRODLOCALEST"),
                           {{QStringLiteral("PRODUTO"), produto.trimmed()}, {QStringLiteral("EMPRESA"), empresa}});
}

bool TEstoque::ProdutoNoLocal(const QString& produto, int local)
{
    return TemLinha(QStringLiteral("SELECT FK_LOCALESTOQUE FROM FATPRODLOCALEST WHERE FK_PRODUTO = :PRODUTO "
                                   "AND FK_LOCALESTOQUE = :LOCAL"),
                    {{QStringLiteral("PRODUTO"), produto.trimmed()}, {QStringLiteral("LOCAL"), local}});
}

bool TEstoque::PermiteEstoqueNegativo(const QString& produto)
{
    std::unique_ptr<TKxDataSet> query =
        Abre(QStringLiteral("SELECT QUANTIDADENEGAT FROM FATPRODUTO WHERE PK_PRODUTO = :PRODUTO"),
             {{QStringLiteral("PRODUTO"), produto.trimmed()}});
    if (query->IsEmpty() || query->Fields(0)->IsNull())
        return false;
    const QString valor = query->Fields(0)->AsString().trimmed();
    // Only "1" or "True" in any case allow a negative balance. A missing product or a null column
    // answers false.
    return valor == QLatin1String("1") || valor.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

void TEstoque::SaldosPorLocal(const QString& produto, bool somentePositivo, QString& texto)
{
    const int empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    std::unique_ptr<TKxDataSet> locais =
        Abre(QStringLiteral("SELECT PL.FK_LOCALESTOQUE, LE.DESCRICAO FROM FATPRODLOCALEST PL "
                            "INNER JOIN FATLOCALESTOQUE LE ON LE.PK_LOCALESTOQUE = PL.FK_LOCALESTOQUE "
                            "WHERE PL.FK_EMPRESA = :EMPRESA AND PL.FK_PRODUTO = :PRODUTO ORDER BY PL.PK_PRODLOCALEST"),
             {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("PRODUTO"), produto.trimmed()}});
    // The balance table is kept per day: today's row holds what is there now.
    const QDate hoje = QDateTime::currentDateTime().date();
    // Places are listed in PK_PRODLOCALEST order. Because the free balance is never below 0,
    // somentePositivo skips only the places that hold 0.
    for (locais->First(); !locais->Eof(); locais->Next()) {
        const TKxDecimal saldo = SaldoDisponivel(produto, locais->Fields(0)->AsInteger(), hoje);
        if (somentePositivo && saldo.Sign() <= 0)
            continue;
        texto += QStringLiteral("Saldo em: ") + locais->Fields(1)->AsString() + QStringLiteral(", é de: ")
                 + TextoSimples(saldo) + QStringLiteral("\r\n");
    }
}

TKxDecimal TEstoque::CustoMedio(int empresa, const QString& produto, const QDate& data)
{
    return CustoMedioDe(empresa, produto, data, nullptr);
}

TKxDecimal TEstoque::CustoMedioComChave(int empresa, const QString& produto, const QDate& data, int& chave)
{
    return CustoMedioDe(empresa, produto, data, &chave);
}

// The FK_LOCALESTOQUE + 0 expression in the query below stops the database from using the place's
// index.
bool TEstoque::ExisteMovimento(int local, const QString& produto)
{
    // Through the product's index alone: a place's index holds every movement
    // made there, far more than one product's.
    return TemLinha(QStringLiteral("SELECT FIRST 1 FK_LOCALESTOQUE FROM FATMOVESTOQUE "
                                   "WHERE FK_LOCALESTOQUE + 0 = :LOCAL AND FK_PRODUTO = :PRODUTO"),
                    {{QStringLiteral("LOCAL"), local}, {QStringLiteral("PRODUTO"), produto.trimmed()}});
}

bool TEstoque::ExisteMovimentoControleInterno(int linhaControleInterno)
{
    return TemLinha(QStringLiteral("SELECT FIRST 1 FK_LOCALESTOQUE FROM FATMOVESTOQUE "
                                   "WHERE FK_CONTROLEINTERNOADJ = :LINHA"),
                    {{QStringLiteral("LINHA"), linhaControleInterno}});
}

void TEstoque::LocalPorReferencia(const QString& referencia, QString& local)
{
    std::unique_ptr<TKxDataSet> query =
        Abre(QStringLiteral("SELECT FIRST 1 PK_LOCALESTOQUE FROM FATLOCALESTOQUE WHERE REFERENCIA = :REFERENCIA "
                            "ORDER BY PK_LOCALESTOQUE"),
             {{QStringLiteral("REFERENCIA"), referencia.trimmed()}});
    // Answers empty when nothing matches or the key is null. With several places sharing the
    // reference, the lowest key wins.
    local = query->IsEmpty() || query->Fields(0)->IsNull() ? QString() : query->Fields(0)->AsString().trimmed();
}

void TEstoque::VerificaEstoqueMinimo(const QString& produto, int local)
{
    // Everything is delegated to TEstoqueMinimo, with the same arguments.
    TEstoqueMinimo::VerificaEstoqueMinimo(produto, local);
}

// Example: the stock unit is UN with factor 1 and CX has factor 12. With paraUnidade clear, 2 CX
// gives 2 × 12 / 1 = 24 UN; with it set, 24 UN gives 24 × 1 / 12 = 2 CX. An empty unit, or the
// stock unit itself, returns the quantity unchanged. The result keeps at least six decimals, or
// more if the quantity has them.
TKxDecimal ConverteQuantidadeUnidade(const QString& produto, const QString& unidade, bool paraUnidade,
                                     const TKxDecimal& quantidade)
{
    const QString unidadeEstoque = UnidadeEstoqueDe(produto);
    const QString codigo = unidade.trimmed().isEmpty() ? unidadeEstoque : unidade.trimmed().toUpper();
    if (codigo == unidadeEstoque)
        return quantidade;
    const QMap<QString, TKxDecimal> fatores = FatoresDe({codigo, unidadeEstoque});
    const TKxDecimal fatorUnidade = FatorCadastrado(fatores, codigo);
    const TKxDecimal fatorEstoque = FatorCadastrado(fatores, unidadeEstoque);
    // Both directions go through the stock unit's factor, so that a
    // conversion there and back gives the quantity typed.
    const int escala = qMax(6, quantidade.Scale());
    if (paraUnidade)
        return (quantidade * fatorEstoque).Dividido(fatorUnidade, escala);
    return (quantidade * fatorUnidade).Dividido(fatorEstoque, escala);
}
