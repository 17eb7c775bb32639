/*
 * Computes sale prices of a product from a price table, a client's own prices or the company's
 * default table. GetPrecoVenda reads the product's cost fields, then either marks a cost up by a
 * margin for a calculated table or, for a list table, takes the client's own price or else the
 * list price less the promotion in force. GetPrecoCliente finds a client by key or CPF and tries
 * the client's table, then his own prices, then the session company's default table. The helpers
 * open parameterised queries and read nulls and missing rows as zero, and AtualizaPrecoPeloCusto
 * rewrites every list price of a product from its average cost.
 */
#include "tabelaprecodao.h"

#include "tabelapreco.h"

#include "empresa.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "prefcomercial.h"
#include "produto.h"
#include "produtodao.h"
#include "runtimesession.h"

#include <QVariantMap>

#include <memory>

namespace tabelaprecodao {

// Shown by GetPrecoCliente when neither the client's table nor his own prices give a price, before
// the default table is tried.
const QString kSemTabelaCliente =
    QStringLiteral("Definido preço pela Lista PADRÃO.\r\nEste cliente não possui tabela de preço definida!");

// Binds every entry of params by name and opens the query before returning it; the caller owns the
// dataset through the returned pointer.
std::unique_ptr<TKxDataSet> Abre(const QString& sql, const QVariantMap& params)
{
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(sql));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query->SetParamByName(it.key(), it.value());
    query->Open();
    return query;
}

// A numeric column as exact money or rate; null reads as 0.
TKxDecimal Decimal(const TKxField* field)
{
    // A field that does not exist or holds null counts as zero at scale 4, so callers never branch
    // on null.
    if (!field || field->IsNull())
        return TKxDecimal(0, 4);
    return field->AsBCD();
}

// The two overloads let CustoMedio take whichever of these types GetCustoMedioUnitario returns,
// converting a double at scale 6.
TKxDecimal ComoDecimal(const TKxDecimal& value) { return value; }
TKxDecimal ComoDecimal(double value) { return TKxDecimal::FromDouble(value, 6); }

TKxDecimal Cem() { return TKxDecimal::FromInt(100); }

// value + value × percent / 100
TKxDecimal MaisPercentual(const TKxDecimal& value, const TKxDecimal& percent)
{
    // The division keeps 10 decimals so that rounding happens only in the callers; for value 50
    // and percent 20, 50 + 1000 / 100 gives 60.
    return value + (value * percent).Dividido(Cem(), 10);
}

// The product's cost fields as read by LeProduto, each zero at scale 4 until a row says otherwise.
struct TProdutoPreco {
    TKxDecimal PrecoInstalacao{0, 4};
    TKxDecimal MargemLucro{0, 4};
    TKxDecimal PrecoCompra{0, 4};
};

TProdutoPreco LeProduto(const QString& produto)
{
    TProdutoPreco result;
    auto query = Abre(QStringLiteral("SELECT PRECOINSTALACAO, MARGEMLUCRO, PRECOCOMPRA FROM FATPRODUTO "
                                     "WHERE PK_PRODUTO = :PK_PRODUTO"),
                      {{QStringLiteral("PK_PRODUTO"), produto}});
    // An unknown product leaves all three values at zero, so prices built on them come out as bare
    // margins or zero.
    if (!query->IsEmpty()) {
        result.PrecoInstalacao = Decimal(query->FieldByName(QStringLiteral("PRECOINSTALACAO")));
        result.MargemLucro = Decimal(query->FieldByName(QStringLiteral("MARGEMLUCRO")));
        result.PrecoCompra = Decimal(query->FieldByName(QStringLiteral("PRECOCOMPRA")));
    }
    return result;
}

// The session company's key, or 0 when no company row is active; CustoMedio then asks for the cost
// under company 0.
int EmpresaSessao()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!empresa->Active() || empresa->IsEmpty())
        return 0;
    return empresa->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

// The session company's default price table; 0 when it has none.
int TabelaPadraoEmpresa()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!empresa->Active() || empresa->IsEmpty())
        return 0;
    TPrefComercial* preferencias = empresa->GetPrefComercial();
    // Any missing, inactive, empty or null preference gives 0, which GetPrecoCliente reads as no
    // default table.
    if (!preferencias || !preferencias->Active() || preferencias->IsEmpty() ||
        preferencias->IsFieldNull(TPrefComercial::Fk_TabPreco))
        return 0;
    return preferencias->GetFieldAsInteger(TPrefComercial::Fk_TabPreco);
}

TKxDecimal CustoMedio(const QString& produto)
{
    return ComoDecimal(TProdutoDAO::GetCustoMedioUnitario(produto, EmpresaSessao()));
}

// The first column of the first row as money; 0 without a row or when null.
TKxDecimal PrimeiroValor(const QString& sql, const QVariantMap& params, bool* achou = nullptr)
{
    // achou is set to whether a row came back, so callers can tell a missing row apart from a zero
    // or null value, both of which return 0.
    auto query = Abre(sql, params);
    if (achou)
        *achou = !query->IsEmpty();
    return query->IsEmpty() ? TKxDecimal(0, 4) : Decimal(query->Fields(0));
}

// The table's economic index; none without a table (a document with no price table).
QVariant IndiceDaTabela(TTabelaPreco* tabela)
{
    // Without a table, or with a blank fk_allIndice, the result is an invalid QVariant and callers
    // leave out the FK_INDICE filter.
    if (!tabela)
        return QVariant();
    const QString indice = tabela->GetFieldAsString(TTabelaPreco::fk_allIndice).trimmed();
    return indice.isEmpty() ? QVariant() : QVariant(indice);
}

TKxDecimal PrecoLista(TTabelaPreco* tabela, int cliente, const QString& produto, const TKxDecimal& quantidade,
                      bool* semPreco)
{
    // semPreco is reset first so that only a missing list row below reports no price.
    const int chaveTabela = tabela->GetFieldAsInteger(TTabelaPreco::pk_tabPreco);
    *semPreco = false;
    // The client's own price stands as it is: no promotion lowers it.
    if (cliente != 0) {
        const QVariant indice = IndiceDaTabela(tabela);
        QString sql = QStringLiteral("SELECT VALOR, FK_INDICE FROM FATPRECOCLIENTE "
                                     "WHERE FK_CLIFOR = :FK_CLIFOR AND FK_PRODUTO = :FK_PRODUTO");
        QVariantMap params{{QStringLiteral("FK_CLIFOR"), cliente}, {QStringLiteral("FK_PRODUTO"), produto}};
        if (indice.isValid()) {
            sql += QStringLiteral(" AND FK_INDICE = :FK_INDICE");
            params.insert(QStringLiteral("FK_INDICE"), indice);
        }
        bool achou = false;
        // A client row found here is returned even when its value is zero or null, which reads as
        // 0, since achou is what decides.
        const TKxDecimal valor = PrimeiroValor(sql, params, &achou);
        if (achou)
            return valor;
    }
    bool achou = false;
    TKxDecimal preco = PrimeiroValor(
        QStringLiteral("SELECT PRECO FROM FATPRECOVENDA WHERE FK_PRODUTO = :FK_PRODUTO AND FK_TABPRECO = :FK_TABPRECO"),
        {{QStringLiteral("FK_PRODUTO"), produto}, {QStringLiteral("FK_TABPRECO"), chaveTabela}}, &achou);
    // Only the absence of a FATPRECOVENDA row marks no price; a row with a null price gives 0 with
    // semPreco false.
    if (!achou) {
        *semPreco = true;
        return TKxDecimal(0, 4);
    }
    TKxConnection* connection = TKxConnection::GetDefault();
    // The quantity and the server's current date choose the promotion; SqlPromocao returns at most
    // one row, the best tier.
    auto promocao = Abre(TTabelaPrecoDAO::SqlPromocao(connection->ServerType()),
                         {{QStringLiteral("PK_TABPRECO"), chaveTabela},
                          {QStringLiteral("FK_PRODUTO"), produto},
                          {QStringLiteral("QUANTIDADE"), QVariant::fromValue(quantidade)},
                          {QStringLiteral("DATA"), connection->DATE()}});
    if (!promocao->IsEmpty()) {
        const TKxDecimal reducao = Decimal(promocao->FieldByName(QStringLiteral("PERVLR")));
        // A P mark takes PERVLR as a percentage, any other mark as an amount: on 80 with PERVLR
        // 10, P gives 72 and the amount gives 70.
        if (promocao->FieldByName(QStringLiteral("PERCOUVLR"))->AsString().trimmed() == QLatin1String("P"))
            preco = preco - (preco * reducao).Dividido(Cem(), 10);
        else
            preco = preco - reducao;
    }
    return preco;
}

TKxDecimal PrecoCalculado(TTabelaPreco* tabela, const QString& produto, const TProdutoPreco& dados)
{
    // The cost is the product's purchase price when the table calculates from it, otherwise the
    // average cost of the session company.
    const TKxDecimal custo =
        tabela->GetFieldAsBoolean(TTabelaPreco::calcprecocompra) ? dados.PrecoCompra : CustoMedio(produto);
    const TKxDecimal margemTabela = tabela->GetFieldAsDecimal(TTabelaPreco::margemlucro);
    // The table's margin wins when positive; zero or negative falls back to the product's own
    // margin.
    const TKxDecimal margem = margemTabela.Sign() > 0 ? margemTabela : dados.MargemLucro;
    TKxDecimal preco = MaisPercentual(custo, margem);
    // A margin on the product's FATPRECOVENDA row for this table is applied on top: cost 50 with
    // margin 20 gives 60, and an extra 10 gives 66.
    const TKxDecimal extra = TTabelaPrecoDAO::GetMargemLucroTabela(tabela, produto);
    if (extra.Sign() > 0)
        preco = MaisPercentual(preco, extra);
    return preco;
}

}  // namespace tabelaprecodao

// Either flag makes the table calculated; otherwise the list path runs and a missing list row
// gives 0.
TKxDecimal TTabelaPrecoDAO::GetPrecoVenda(TTabelaPreco* tabela, int cliente, const QString& produto,
                                          const TKxDecimal& quantidade)
{
    using namespace tabelaprecodao;
    // No table or a blank product gives 0 without touching the database.
    if (!tabela || produto.trimmed().isEmpty())
        return TKxDecimal(0, 4);
    const TProdutoPreco dados = LeProduto(produto);
    const bool calculada = tabela->GetFieldAsBoolean(TTabelaPreco::calculado) ||
                           tabela->GetFieldAsBoolean(TTabelaPreco::calcprecocompra);
    TKxDecimal preco;
    if (calculada) {
        preco = PrecoCalculado(tabela, produto, dados);
    } else {
        bool semPreco = false;
        preco = PrecoLista(tabela, cliente, produto, quantidade, &semPreco);
        // A product with no list row returns 0 here, so the installation cost is not added to a
        // missing price.
        if (semPreco)
            return TKxDecimal(0, 4);
    }
    // The installation price is added after any margin or promotion, so it is never marked up or
    // discounted.
    if (tabela->GetFieldAsBoolean(TTabelaPreco::incluirCustoInstalacao))
        preco = preco + dados.PrecoInstalacao;
    // The total goes through RoundValue and is then carried at scale 4, as every other result here
    // is.
    return RoundValue(preco).Rescaled(4);
}

// Puts the description of the client's own price for the product into texto, filtered by the
// table's index when it has one.
void TTabelaPrecoDAO::GetDescricaoPrecoCliente(TTabelaPreco* tabela, int cliente, QString& texto, TProduto* produto)
{
    using namespace tabelaprecodao;
    // Cleared first, so an empty text afterwards means no product or no matching row.
    texto.clear();
    if (!produto || !produto->Active() || produto->IsEmpty())
        return;
    QString sql = QStringLiteral("SELECT DESCRICAO FROM FATPRECOCLIENTE "
                                 "WHERE FK_CLIFOR = :FK_CLIFOR AND FK_PRODUTO = :FK_PRODUTO");
    QVariantMap params{{QStringLiteral("FK_CLIFOR"), cliente},
                       {QStringLiteral("FK_PRODUTO"), produto->GetFieldAsString(TProduto::pk_produto)}};
    const QVariant indice = IndiceDaTabela(tabela);
    if (indice.isValid()) {
        sql += QStringLiteral(" AND FK_INDICE = :FK_INDICE");
        params.insert(QStringLiteral("FK_INDICE"), indice);
    }
    auto query = Abre(sql, params);
    if (!query->IsEmpty())
        texto = query->Fields(0)->AsString();
}

// Gives the client's price for a product when no table is at hand, the client named by key or by
// CPF.
TKxDecimal TTabelaPrecoDAO::GetPrecoCliente(const QString& clienteOuCpf, const QString& produto)
{
    using namespace tabelaprecodao;
    const QString chave = clienteOuCpf.trimmed();
    // A key longer than 10 characters is taken as a CPF; a shorter one must parse as a number,
    // else 0 comes back with no notice.
    const bool porCpf = chave.size() > 10;
    bool ok = false;
    const qint64 cliente = porCpf ? 0 : chave.toLongLong(&ok);
    if (!porCpf && !ok)
        return TKxDecimal(0, 4);

    // The client as a condition over ALLCLIFOR (alias C) or over FK_CLIFOR.
    const QString condicaoCliente = porCpf ? QStringLiteral("C.CPF = :CLIENTE") : QStringLiteral("C.PK_CLIFOR = :CLIENTE");
    const QVariant valorCliente = porCpf ? QVariant(chave) : QVariant(cliente);
    // The client's table price, joined through ALLCLIFOR; the FATPRODUTO join keeps only products
    // that exist.
    TKxDecimal preco = PrimeiroValor(
        QStringLiteral("SELECT COALESCE(L.PRECO, 0) FROM FATPRECOVENDA L "
                       "INNER JOIN FATPRODUTO P ON (P.PK_PRODUTO = L.FK_PRODUTO) "
                       "INNER JOIN ALLCLIFOR C ON (C.FK_TABPRECO = L.FK_TABPRECO) "
                       "WHERE L.FK_PRODUTO = :FK_PRODUTO AND ") + condicaoCliente,
        {{QStringLiteral("FK_PRODUTO"), produto}, {QStringLiteral("CLIENTE"), valorCliente}});
    // COALESCE turns a null price into 0, and a zero price falls through to the next source just
    // as a missing row does.
    if (!preco.IsZero())
        return preco.Rescaled(4);

    // A client known by CPF has his own prices under his key.
    const QString condicaoPropria = porCpf
        ? QStringLiteral("L.FK_CLIFOR IN (SELECT C.PK_CLIFOR FROM ALLCLIFOR C WHERE C.CPF = :CLIENTE)")
        : QStringLiteral("L.FK_CLIFOR = :CLIENTE");
    // Under a CPF the client's own prices are looked up through every party key carrying that CPF.
    preco = PrimeiroValor(QStringLiteral("SELECT COALESCE(L.VALOR, 0) FROM FATPRECOCLIENTE L "
                                         "WHERE L.FK_PRODUTO = :FK_PRODUTO AND ") + condicaoPropria,
                          {{QStringLiteral("FK_PRODUTO"), produto}, {QStringLiteral("CLIENTE"), valorCliente}});
    if (!preco.IsZero())
        return preco.Rescaled(4);

    // The notice is shown before the default table is tried, and so also when the company has no
    // default table.
    Mensagem(kSemTabelaCliente, 0);
    const int padrao = TabelaPadraoEmpresa();
    if (padrao == 0)
        return TKxDecimal(0, 4);
    // The default table's price, 0 when the product has no row there.
    return PrimeiroValor(QStringLiteral("SELECT COALESCE(L.PRECO, 0) FROM FATPRECOVENDA L "
                                        "WHERE L.FK_PRODUTO = :FK_PRODUTO AND L.FK_TABPRECO = :FK_TABPRECO"),
                         {{QStringLiteral("FK_PRODUTO"), produto}, {QStringLiteral("FK_TABPRECO"), padrao}})
        .Rescaled(4);
}

// The product's margin on this table's FATPRECOVENDA row, 0 with no table, no row or a null
// margin.
TKxDecimal TTabelaPrecoDAO::GetMargemLucroTabela(TTabelaPreco* tabela, const QString& produto)
{
    using namespace tabelaprecodao;
    if (!tabela)
        return TKxDecimal(0, 4);
    return PrimeiroValor(QStringLiteral("SELECT MARGEMLUCRO FROM FATPRECOVENDA "
                                        "WHERE FK_PRODUTO = :FK_PRODUTO AND FK_TABPRECO = :FK_TABPRECO"),
                         {{QStringLiteral("FK_PRODUTO"), produto},
                          {QStringLiteral("FK_TABPRECO"), tabela->GetFieldAsInteger(TTabelaPreco::pk_tabPreco)}});
}

// Returns through sql the table joined to its list row for one product; the caller binds
// PK_TABPRECO and FK_PRODUTO.
void TTabelaPrecoDAO::SqlPrecoProdutoTabela(QString& sql)
{
    sql = QStringLiteral("SELECT T.*, V.* FROM FATTABPRECO T "
                         "INNER JOIN FATPRECOVENDA V ON (V.FK_TABPRECO = T.PK_TABPRECO) "
                         "WHERE T.PK_TABPRECO = :PK_TABPRECO AND V.FK_PRODUTO = :FK_PRODUTO");
}

// Returns through sql every list row of a table for the products of a group; the caller binds
// PK_TABPRECO and FK_GRUPOPROD.
void TTabelaPrecoDAO::SqlPrecosGrupoProduto(QString& sql)
{
    sql = QStringLiteral("SELECT V.* FROM FATPRECOVENDA V "
                         "INNER JOIN FATPRODUTO P ON (P.PK_PRODUTO = V.FK_PRODUTO) "
                         "WHERE V.FK_TABPRECO = :PK_TABPRECO AND P.FK_GRUPOPROD = :FK_GRUPOPROD");
}

QString TTabelaPrecoDAO::SqlPromocao(TKxServerType serverType)
{
    // Of the promotions of the table in force on the date, the one with the
    // largest least quantity not above the quantity ordered.
    const QString colunas = QStringLiteral("PRC.PERCOUVLR, PRC.QUANTIDADE, PRC.PERVLR");
    const QString corpo =
        QStringLiteral(" FROM FATTABPROMADJ ADJ "
                       "INNER JOIN FATTABPROMOCAO PRO ON (PRO.PK_TABPROMOCAO = ADJ.FK_TABPROMOCAO) "
                       "INNER JOIN FATPRECOPROMPROD PRC ON (PRC.FK_TABPROMOCAO = ADJ.FK_TABPROMOCAO) "
                       "WHERE ADJ.FK_TABPRECO = :PK_TABPRECO AND PRC.FK_PRODUTO = :FK_PRODUTO "
                       "AND PRC.QUANTIDADE <= :QUANTIDADE AND PRO.DATAINICIO <= :DATA AND PRO.DATATERMINO >= :DATA "
                       "ORDER BY PRC.QUANTIDADE DESC");
    // ROWNUM is applied before ORDER BY in the same query, so Oracle needs the sorted subquery to
    // keep the highest tier; other servers use FIRST 1.
    if (serverType == KxConOracle)
        return QStringLiteral("SELECT PERCOUVLR, QUANTIDADE, PERVLR FROM (SELECT ") + colunas + corpo +
               QStringLiteral(") WHERE ROWNUM <= 1");
    return QStringLiteral("SELECT FIRST 1 ") + colunas + corpo;
}

// Sets every list price of the product, across all tables, to its average cost marked up by the
// row's own margin.
void TTabelaPrecoDAO::AtualizaPrecoPeloCusto(const QString& produto)
{
    using namespace tabelaprecodao;
    // One cost, taken under the session company, serves every row.
    const TKxDecimal custo = CustoMedio(produto);
    std::unique_ptr<TKxDataSet> precos(TKxDataSet::CreateQuery(
        QStringLiteral("SELECT PK_PRECOVENDA, PRECO, MARGEMLUCRO FROM FATPRECOVENDA WHERE FK_PRODUTO = :FK_PRODUTO")));
    precos->SetParamByName(QStringLiteral("FK_PRODUTO"), produto);
    precos->Open();
    for (precos->First(); !precos->Eof(); precos->Next()) {
        // A row without a margin keeps the bare cost rather than losing its price.
        const TKxDecimal margem = Decimal(precos->FieldByName(QStringLiteral("MARGEMLUCRO")));
        // Each row is edited and posted in turn: a cost of 40 with a margin of 25 becomes 50,
        // rounded to 4 decimals.
        precos->Edit();
        precos->FieldByName(QStringLiteral("PRECO"))->SetAsBCD(RoundDecimals(MaisPercentual(custo, margem), 4));
        precos->Post();
    }
    // The posted rows are sent to the database only here, after the loop.
    precos->ApplyChanges();
}
