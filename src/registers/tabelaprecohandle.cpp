/*
 * Checks a typed price or discount against the tolerance columns of the product's row in a price
 * table, and scales a group's prices by a percent. Each check first opens that row through
 * LinhaDoProduto, and with no row the check passes. The minimum check also loads the table and
 * asks TTabelaPrecoDAO::GetPrecoVenda for the reference price with no client and zero quantity, so
 * the floor follows that sale price rather than the row's PRECO.
 */
#include "tabelaprecohandle.h"

#include "tabelapreco.h"
#include "tabelaprecodao.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "kxrounding.h"

#include <memory>

namespace tabelaprecohandle {

TKxDecimal Decimal(const TKxField* field)
{
    // A missing or null column counts as 0 with four decimals, so an unset tolerance adds or takes
    // nothing.
    if (!field || field->IsNull())
        return TKxDecimal(0, 4);
    return field->AsBCD();
}

TKxDecimal Cem() { return TKxDecimal::FromInt(100); }

// The product's row in the table, open; empty when it has none.
std::unique_ptr<TKxDataSet> LinhaDoProduto(int tabela, const QString& produto)
{
    QString sql;
    TTabelaPrecoDAO::SqlPrecoProdutoTabela(sql);
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(sql));
    query->SetParamByName(QStringLiteral("PK_TABPRECO"), tabela);
    query->SetParamByName(QStringLiteral("FK_PRODUTO"), produto);
    query->Open();
    return query;
}

}  // namespace tabelaprecohandle

bool TTabelaPrecoHandle::PrecoDentroToleranciaMinima(int tabela, const QString& produto, const TKxDecimal& preco)
{
    using namespace tabelaprecohandle;
    auto linha = LinhaDoProduto(tabela, produto);
    if (linha->IsEmpty())
        return true;
    const TKxDecimal toleranciaMin = Decimal(linha->FieldByName(QStringLiteral("TOLERANCIAMIN")));
    const TKxDecimal descontoMaximo = Decimal(linha->FieldByName(QStringLiteral("DESCONTOMAXIMO")));
    // The larger of the two percents sets the floor: ToleranciaMin 5 and DescontoMaximo 8 allow 8%
    // off.
    const TKxDecimal reducao = descontoMaximo > toleranciaMin ? descontoMaximo : toleranciaMin;
    TTabelaPreco tabelaPreco;
    tabelaPreco.LoadByPk(tabela);
    const TKxDecimal referencia = TTabelaPrecoDAO::GetPrecoVenda(&tabelaPreco, 0, produto, TKxDecimal(0, 4));
    // Example: reference 50.00 and reduction 8 give 50 - 4 = 46.00; the quotient keeps 10 decimals
    // before the cents mask rounds it.
    const TKxDecimal minimo = RoundByMask(QStringLiteral("0,.00"),
                                          referencia - (referencia * reducao).Dividido(Cem(), 10));
    return preco >= minimo;
}

bool TTabelaPrecoHandle::PrecoDentroToleranciaMaxima(int tabela, const QString& produto, const TKxDecimal& preco)
{
    using namespace tabelaprecohandle;
    auto linha = LinhaDoProduto(tabela, produto);
    if (linha->IsEmpty())
        return true;
    const TKxDecimal lista = Decimal(linha->FieldByName(QStringLiteral("PRECO")));
    const TKxDecimal toleranciaMax = Decimal(linha->FieldByName(QStringLiteral("TOLERANCIAMAX")));
    // Example: list 20.00 and ToleranciaMax 10 give a ceiling of 22.0000; no tolerance leaves the
    // list price itself as the ceiling.
    const TKxDecimal limite = (lista + (lista * toleranciaMax).Dividido(Cem(), 10)).Rescaled(4);
    return preco <= limite;
}

bool TTabelaPrecoHandle::DescontoAcimaMaximo(int tabela, const QString& produto, const TKxDecimal& desconto)
{
    using namespace tabelaprecohandle;
    auto linha = LinhaDoProduto(tabela, produto);
    if (linha->IsEmpty())
        return false;
    const TKxDecimal maximo = Decimal(linha->FieldByName(QStringLiteral("DESCONTOMAXIMO")));
    // A zero or negative maximum never flags, and a discount equal to the maximum is still
    // allowed.
    return maximo.Sign() > 0 && maximo < desconto;
}

void TTabelaPrecoHandle::ReajustaPrecosGrupo(int tabela, int grupo, const TKxDecimal& percentual)
{
    using namespace tabelaprecohandle;
    QString sql;
    TTabelaPrecoDAO::SqlPrecosGrupoProduto(sql);
    std::unique_ptr<TKxDataSet> precos(TKxDataSet::CreateQuery(sql));
    precos->SetParamByName(QStringLiteral("PK_TABPRECO"), tabela);
    precos->SetParamByName(QStringLiteral("FK_GRUPOPROD"), grupo);
    precos->Open();
    // Percent 10 gives a factor of 1.1; percent -5 gives 0.95.
    const TKxDecimal fator = TKxDecimal::FromInt(1) + percentual.Dividido(Cem(), 10);
    for (precos->First(); !precos->Eof(); precos->Next()) {
        TKxField* preco = precos->FieldByName(QStringLiteral("PRECO"));
        // Rows without a price stay null instead of becoming 0.
        if (preco->IsNull())
            continue;
        precos->Edit();
        preco->SetAsBCD(RoundDecimals(preco->AsBCD() * fator, 4));
        precos->Post();
    }
    // One apply: a failed row leaves every price of the group as it was.
    precos->ApplyChanges();
}
