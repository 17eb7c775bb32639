/*
 * Prices one product for one client. It looks up the price table's index, tries the client's own
 * price in that index, and otherwise takes the table's list price with any promotion. It then adds
 * the payment condition's interest. Small helpers in the precovenda namespace open a bound query
 * and do the decimal arithmetic used along the way.
 */
#include "precovenda.h"

#include "tabelaprecodao.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"

#include <memory>

namespace precovenda {

// Creates the query, binds each parameter by name and opens it. The caller owns the result, and
// CalculaPrecoVenda reads only its first row.
std::unique_ptr<TKxDataSet> Abre(TKxConnection* conexao, const QString& sql,
                                 std::initializer_list<std::pair<const char*, QVariant>> params)
{
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(sql));
    query->SetConnection(conexao);
    for (const auto& [nome, valor] : params)
        query->SetParamByName(QString::fromLatin1(nome), valor);
    query->Open();
    return query;
}

// A missing or null field reads as zero with four decimals, so an absent price or rate adds
// nothing.
TKxDecimal Decimal(const TKxField* field)
{
    if (!field || field->IsNull())
        return TKxDecimal(0, 4);
    return field->AsBCD();
}

// The given percentage of a value: valor times percentual over 100, e.g. 200 at 15 gives 30.
TKxDecimal Percentual(const TKxDecimal& valor, const TKxDecimal& percentual)
{
    return (valor * percentual).Dividido(TKxDecimal::FromInt(100), 10);
}

}  // namespace precovenda

TKxDecimal CalculaPrecoVenda(TKxConnection* Conexao, int Cliente, const QString& Produto, int TabPreco,
                             const QDate& Data, const TKxDecimal& Quantidade, int CondPagto)
{
    using namespace precovenda;
    TKxConnection* conexao = Conexao ? Conexao : TKxConnection::GetDefault();

    // Client prices keep the index code in four characters.
    auto tabela = Abre(conexao, QStringLiteral("SELECT FK_ALLINDICE FROM FATTABPRECO WHERE PK_TABPRECO = :PK_TABPRECO"),
                       {{"PK_TABPRECO", TabPreco}});
    // An unknown price table gives an empty index, which is still bound in the client price search
    // below.
    const QString indice = tabela->IsEmpty() ? QString() : tabela->Fields(0)->AsString().left(4);

    TKxDecimal preco(0, 4);
    auto cliente = Abre(conexao,
                        QStringLiteral("SELECT PC.VALOR, PC.FK_INDICE FROM FATPRECOCLIENTE PC "
                                       "WHERE PC.FK_CLIFOR = :FK_CLIFOR AND PC.FK_PRODUTO = :FK_PRODUTO "
                                       "AND PC.FK_INDICE = :FK_INDICE"),
                        {{"FK_CLIFOR", Cliente}, {"FK_PRODUTO", Produto}, {"FK_INDICE", indice}});
    if (!cliente->IsEmpty()) {
        // A client price row wins even when its value is null or zero, and the promotion is then
        // not looked up.
        preco = Decimal(cliente->Fields(0));
    } else {
        auto lista = Abre(conexao,
                          QStringLiteral("SELECT PRECO FROM FATPRECOVENDA WHERE FK_PRODUTO = :FK_PRODUTO "
                                         "AND FK_TABPRECO = :FK_TABPRECO"),
                          {{"FK_PRODUTO", Produto}, {"FK_TABPRECO", TabPreco}});
        if (!lista->IsEmpty())
            preco = Decimal(lista->Fields(0));
        // A product with no list price gets no promotion and stays at 0.
        if (!preco.IsZero()) {
            auto promocao = Abre(conexao, TTabelaPrecoDAO::SqlPromocao(conexao->ServerType()),
                                 {{"PK_TABPRECO", TabPreco},
                                  {"FK_PRODUTO", Produto},
                                  {"QUANTIDADE", QVariant::fromValue(Quantidade)},
                                  {"DATA", Data}});
            if (!promocao->IsEmpty()) {
                const TKxDecimal perVlr = Decimal(promocao->FieldByName(QStringLiteral("PERVLR")));
                // Example: a list price of 100 with PERVLR 10 gives 90 when PERCOUVLR is P. Any
                // other mark makes 10 the price.
                if (promocao->FieldByName(QStringLiteral("PERCOUVLR"))->AsString().trimmed() == QLatin1String("P"))
                    preco = preco - Percentual(preco, perVlr);
                else
                    preco = perVlr;  // a promotional price in place of the list price
            }
        }
    }

    auto condicao = Abre(conexao, QStringLiteral("SELECT JUROS FROM FATCONDPAGTO WHERE PK_CONDPAGTO = :PK_CONDPAGTO"),
                         {{"PK_CONDPAGTO", CondPagto}});
    if (!condicao->IsEmpty()) {
        const TKxDecimal juros = Decimal(condicao->Fields(0));
        // Example: 90 with 2 of interest gives 91.8. A missing condition or a zero rate leaves the
        // price as found.
        if (!juros.IsZero())
            preco = preco + Percentual(preco, juros);
    }
    return preco;
}
