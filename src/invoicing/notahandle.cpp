/*
 * Builds a note's instalments and spreads a title's value over financial appropriations and cost
 * centres. GeraParcelas settles the base date, the fixed due day and the weekday from the payment
 * condition, the company preference and the client or supplier. It then passes the note either to
 * GeraParcelasCustomizadas or to TCondPagtoHandle::CalculaParcelas. GeraRateioApropriacao walks
 * the note's items twice under one bookmark, first for the accounting base and then for each
 * item's share. It gathers the shares per cost centre and appropriation pair, lets the last pair
 * absorb the rounding and inserts one rateio row for each pair.
 */
#include "notahandle.h"

#include "condpagtohandle.h"
#include "parcelafinanceira.h"

#include "cliforendereco.h"
#include "cliforgeneric.h"
#include "condpagto.h"
#include "empresa.h"
#include "entidadecustom.h"
#include "formulafiscal.h"
#include "itemcentrocusto.h"
#include "itemnota.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxrounding.h"
#include "nota.h"
#include "notadao.h"
#include "notaentrada.h"
#include "pedidonotacondpagto.h"
#include "pedidonotaimposto.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "sqlcomando.h"

#include <QVector>

namespace notahandle {

// A blank or empty text gives '1', so a note with no split choice sends '1' to the instalment
// calculation; "  2 " gives '2'.
QChar PrimeiroCaractere(const QString& texto)
{
    const QString limpo = texto.trimmed();
    return limpo.isEmpty() ? QLatin1Char('1') : limpo.at(0);
}

// One apportionment row in the making, keyed by the pair of cost centre and appropriation, with
// its running value at four decimals; a CentroCusto of 0 means none, and the insert loop then
// leaves the column unset.
struct TEntradaRateio {
    int CentroCusto = 0;
    int ApropFinan = 0;
    TKxDecimal Valor{0, 4};
};

// The linear search keeps pairs in the order they are first seen, which matters because the last
// entry takes the rounding remainder; adding (10, 3, 5.00) and then (10, 3, 2.00) leaves one entry
// of 7.00.
void Acumula(QVector<TEntradaRateio>& entradas, int centroCusto, int apropFinan, const TKxDecimal& valor)
{
    for (TEntradaRateio& entrada : entradas) {
        if (entrada.CentroCusto == centroCusto && entrada.ApropFinan == apropFinan) {
            entrada.Valor += valor;
            return;
        }
    }
    entradas.append({centroCusto, apropFinan, valor});
}

// The appropriation of the service-contract item the note item bills; 0 when none.
int ApropFinanContrato(TItemNota* item)
{
    // Only contract items with an appropriation above zero count, and the earliest link by key
    // wins; an invalid QVariant means no row was found.
    const QVariant chave = item->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota);
    const QVariant valor =
        TSqlComando{QStringLiteral("SELECT FIRST 1 CI.FK_APROPFINAN FROM CONTRATOITEMNOTALINK L "
                                   "JOIN CONTRATOITEM CI ON CI.PK_CONTRATOITEM = L.FK_CONTRATOITEM "
                                   "WHERE L.FK_ITEMNOTA = :ITEM AND CI.FK_APROPFINAN > 0 "
                                   "ORDER BY L.PK_CONTRATOITEMNOTALINK"),
                    {{QStringLiteral("ITEM"), chave}}}
            .PrimeiroValor();
    return valor.isValid() ? valor.toInt() : 0;
}

// An item with no fiscal formula, or an empty one, generates no finance and takes no share of the
// title.
bool GeraFinanceiro(TItemNota* item)
{
    TFormulaFiscal* formula = item->GetFormulaFiscal();
    return formula && !formula->IsEmpty() && formula->GetFieldAsBoolean(TFormulaFiscal::geraFinanceiro);
}

// The item's label for error texts: item 3 of product ABC gives "3 (ABC)", and a blank product
// gives just "3".
QString NomeItem(TItemNota* item)
{
    const QString numero = QString::number(item->GetFieldAsInteger(TItemPedidoNota::numeroItem));
    const QString produto = item->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed();
    return produto.isEmpty() ? numero : numero + QStringLiteral(" (") + produto + QLatin1Char(')');
}

} // namespace notahandle

// The fixed due day starts as the condition's DiaFixo, and a non-zero fixed day on the client or
// supplier replaces it; the weekday comes only from the client or supplier.
std::unique_ptr<TParcelaFinanceiraList> TNotaHandle::GeraParcelas(TNota* nota)
{
    TCondPagto condicao;
    condicao.LoadByPk(nota->GetFieldAsInteger(TPedidoNota::fk_condPagto));
    int diaFixo = condicao.GetFieldAsInteger(TCondPagto::DiaFixo);

    // Due dates count from the issue date. For an incoming note they count from the entry date
    // unless the company preference says to count from issue.
    QDate base = nota->GetFieldAsDateTime(TNota::dataEmissao).date();
    if (auto* entrada = qobject_cast<TNotaEntrada*>(nota)) {
        TPrefComercial* pref = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
        if (!pref->GetFieldAsBoolean(TPrefComercial::considerarVenctoAPartirEmissao))
            base = entrada->GetFieldAsDateTime(TNotaEntrada::DataEntrada).date();
    }

    int diaSemana = 0;
    // A missing or empty client or supplier keeps the condition's fixed day and leaves the weekday
    // at 0.
    if (TCliForGeneric* cliFor = nota->GetCliFor(); cliFor && !cliFor->IsEmpty()) {
        if (const int dia = cliFor->GetFieldAsInteger(TCliForGeneric::diaFixoVenc); dia != 0)
            diaFixo = dia;
        diaSemana = cliFor->GetFieldAsInteger(TCliForGeneric::diaFixoVencimentoSemana);
    }

    const int especial = condicao.GetFieldAsInteger(TCondPagto::fk_condpagtoEspec);
    TPedidoNotaCondPagto* customizadas = nota->GetCondPagtoCustom();
    // Special condition 5, or any custom instalment row on the note, sends the note to the typed
    // instalments before the address and taxes are read.
    if (especial == 5 || (customizadas && customizadas->RecordCount() > 0))
        return GeraParcelasCustomizadas(nota);

    // The municipality is 0 when the note has no commercial address or that address is empty.
    int municipio = 0;
    if (TCliForEndereco* endereco = nota->GetEndComercial(); endereco && !endereco->IsEmpty())
        municipio = endereco->GetFieldAsInteger(TCliForEndereco::fk_municipio);
    // The calculation gets the financial total, the IPI and substitution values and the first
    // character of each split field, together with the special condition code and the client or
    // supplier key.
    TPedidoNotaImposto* imposto = nota->GetImposto();
    return TCondPagtoHandle::CalculaParcelas(
        &condicao, nota->GetFieldAsString(TPedidoNota::numero), nota->GetFieldAsDecimal(TPedidoNota::totalGeralFinanceiro),
        base, diaFixo, municipio, imposto->GetFieldAsDecimal(TPedidoNotaImposto::vlrIPI),
        imposto->GetFieldAsDecimal(TPedidoNotaImposto::vlrSubst),
        notahandle::PrimeiroCaractere(nota->GetFieldAsString(TPedidoNota::DesdobramentoIPI)),
        notahandle::PrimeiroCaractere(nota->GetFieldAsString(TPedidoNota::DesdobramentoSubsTrib)), especial, diaSemana,
        nota->GetFieldAsInteger(TPedidoNota::fk_clifor));
}

std::unique_ptr<TParcelaFinanceiraList> TNotaHandle::GeraParcelasCustomizadas(TNota* nota)
{
    // Each custom row gives one due date, percentage and value. A zero value is derived from the
    // percentage of the financial total, so 25% of 1,000.00 gives 250.00. With no rows, empty
    // lists go to MontaParcelas.
    const TKxDecimal total = nota->GetFieldAsDecimal(TPedidoNota::totalGeralFinanceiro);
    QList<QDate> vencimentos;
    QList<TKxDecimal> percentuais;
    QList<TKxDecimal> valores;
    if (TPedidoNotaCondPagto* linhas = nota->GetCondPagtoCustom(); linhas && linhas->RecordCount() > 0) {
        // The bookmark puts the custom rows back on the row the caller had current.
        linhas->PushBookmark();
        for (linhas->First(); !linhas->Eof(); linhas->Next()) {
            const TKxDecimal percentual = linhas->GetFieldAsDecimal(TPedidoNotaCondPagto::percentual);
            TKxDecimal valor = linhas->GetFieldAsDecimal(TPedidoNotaCondPagto::valor);
            if (valor.IsZero())
                valor = percentual * total / TKxDecimal::FromInt(100);
            vencimentos.append(linhas->GetFieldAsDateTime(TPedidoNotaCondPagto::datapagto).date());
            percentuais.append(percentual);
            valores.append(valor);
        }
        linhas->PopBookmark();
    }
    return TCondPagtoHandle::MontaParcelas(nota->GetFieldAsString(TPedidoNota::numero), total, vencimentos, percentuais,
                                           valores);
}

int TNotaHandle::GetApropFinanImposto(int imposto)
{
    const QVariant valor = TNotaDAO::SqlApropFinanImposto(imposto).PrimeiroValor();
    // No row (invalid) and a null column both give 0.
    return valor.isValid() && !valor.isNull() ? valor.toInt() : 0;
}

void TNotaHandle::GeraRateioApropriacao(TNota* nota, TEntidadeCustom* rateio, const TKxDecimal& valor, int imposto)
{
    using notahandle::TEntradaRateio;
    TItemNota* itens = nota->GetItems();
    // With no items nothing is computed and rateio gets no rows.
    if (!itens || itens->RecordCount() == 0)
        return;
    const QString numeroNota = nota->GetFieldAsString(TPedidoNota::numero).trimmed();
    const TKxDecimal totalFinanceiro = nota->GetFieldAsDecimal(TPedidoNota::totalGeralFinanceiro);
    const TKxDecimal percDesconto = nota->GetFieldAsDecimal(TPedidoNota::percDesconto);
    const TKxDecimal percEncargo = nota->GetFieldAsDecimal(TPedidoNota::percEncargoFinan);
    const TKxDecimal cem = TKxDecimal::FromInt(100);
    // On a tax title every entry takes the tax's appropriation. When the tax has none (0), each
    // item's own appropriation is used, as on an ordinary title.
    const int apropImposto = imposto != 0 ? GetApropFinanImposto(imposto) : 0;

    QVector<TEntradaRateio> entradas;
    // The bookmark is pushed outside the try, so that the catch and the normal path each pop it
    // exactly once.
    itens->PushBookmark();
    try {
        // First pass: the accounting base is the sum of valorContabil over the items that generate
        // finance. Only items without cost-centre rows use it.
        TKxDecimal baseContabil(0, 4);
        for (itens->First(); !itens->Eof(); itens->Next()) {
            if (notahandle::GeraFinanceiro(itens))
                baseContabil += itens->GetFieldAsDecimal(TItemPedidoNota::valorContabil);
        }

        for (itens->First(); !itens->Eof(); itens->Next()) {
            if (!notahandle::GeraFinanceiro(itens))
                continue;
            // A zero base would divide by zero and stop the billing with no
            // word of which item is wrong.
            const TKxDecimal quantidade = itens->GetFieldAsDecimal(TItemPedidoNota::quantidade);
            if (quantidade.IsZero())
                throw EKxError(QString::fromUtf8("-O item %1 da nota %2 gera financeiro com quantidade zero: "
                                                 "não é possível ratear o título.")
                                   .arg(notahandle::NomeItem(itens), numeroNota));
            if (totalFinanceiro.IsZero())
                throw EKxError(QString::fromUtf8("-A nota %1 tem total financeiro zero e o item %2 gera financeiro: "
                                                 "não é possível ratear o título.")
                                   .arg(numeroNota, notahandle::NomeItem(itens)));

            TFormulaFiscal* formula = itens->GetFormulaFiscal();
            // Appropriation precedence: the contract item, then the note item's own, then the
            // fiscal formula's. GeraFinanceiro has already ensured that the formula exists.
            int aprop = notahandle::ApropFinanContrato(itens);
            if (aprop == 0)
                aprop = itens->GetFieldAsInteger(TItemPedidoNota::Fk_ApropFinan);
            if (aprop == 0)
                aprop = formula->GetFieldAsInteger(TFormulaFiscal::fk_apropFinan);
            const int apropEntrada = apropImposto != 0 ? apropImposto : aprop;

            TPedidoNotaImposto* impostoItem = itens->GetImposto();
            // The item's value is its net total plus its IPI and substitution values.
            const TKxDecimal valorItem = itens->GetFieldAsDecimal(TItemPedidoNota::totalLiquido) +
                                         impostoItem->GetFieldAsDecimal(TPedidoNotaImposto::vlrIPI) +
                                         impostoItem->GetFieldAsDecimal(TPedidoNotaImposto::vlrSubst);

            TItemCentroCusto* centros = itens->GetCentroCustos();
            // Each cost-centre row takes its quantity's fraction of the item value, less the
            // note's discount, plus its financial charge on the discounted amount, and scaled by
            // the title's part of the financial total. For example, item 600 and row quantity 2 of
            // 3 give 400; a 10% discount gives 360; a title of 500 on a total of 1,000 gives 180.
            if (centros && centros->RecordCount() > 0) {
                centros->PushBookmark();
                for (centros->First(); !centros->Eof(); centros->Next()) {
                    TKxDecimal m = valorItem * centros->GetFieldAsDecimal(TItemCentroCusto::quantidade) / quantidade;
                    if (percDesconto.Sign() > 0)
                        m = m - m * percDesconto / cem;
                    if (percEncargo.Sign() > 0)
                        m = m + m * percEncargo / cem;
                    const TKxDecimal parte = (valor * m).Dividido(totalFinanceiro, 4);
                    notahandle::Acumula(entradas, centros->GetFieldAsInteger(TItemCentroCusto::fk_centroCusto),
                                        apropEntrada, parte);
                }
                centros->PopBookmark();
            } else if (baseContabil.Sign() > 0 && aprop > 0) {
                const TKxDecimal parte =
                    RoundByMask(QStringLiteral("###,###,##0.00"), valor * (valorItem * cem / baseContabil) / cem);
                notahandle::Acumula(entradas, formula->GetFieldAsInteger(TFormulaFiscal::fk_centroCusto), apropEntrada,
                                    parte);
            }
        }
    } catch (...) {
        // The cursor is put back before the error goes on to the caller, so a refused item does
        // not leave the items moved.
        itens->PopBookmark();
        throw;
    }
    itens->PopBookmark();

    // The rows always add up to the title: the rounding lands on the last.
    TKxDecimal soma(0, 2);
    // Every entry but the last is rounded by RoundValue, and the last gets the title minus the sum
    // of the ones before it. Three entries of 33.3333 on a title of 100 thus end with the last
    // carrying whatever the first two's rounding left over. With no entries the loop does nothing
    // and no rows are inserted.
    for (int i = 0; i < entradas.size(); ++i) {
        if (i == entradas.size() - 1)
            entradas[i].Valor = valor - soma;
        else
            entradas[i].Valor = RoundValue(entradas[i].Valor);
        soma += entradas[i].Valor;
    }

    // Each pair becomes one inserted and saved row in rateio. The first row whose Save fails stops
    // the loop with the entity's error text.
    for (const TEntradaRateio& entrada : entradas) {
        rateio->Insert();
        TKxDataSet* ds = rateio->GetValidQry();
        ds->FieldByName(QStringLiteral("FK_APROPFINAN"))->SetAsInteger(entrada.ApropFinan);
        if (entrada.CentroCusto > 0)
            ds->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->SetAsInteger(entrada.CentroCusto);
        ds->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(entrada.Valor);
        if (!rateio->Save())
            throw EKxError(QString::fromUtf8("-Erro na geração do rateio por Apropriação: ") + rateio->ErrorText());
    }
}
