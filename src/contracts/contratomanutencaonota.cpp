// The note building of the contract billing: notes for a contract's client,
// the billed items with their contract links and sellers, and the client's
// extra expenses.
#include "contratomanutencaohandle.h"

#include "contrato.h"
#include "contratoitem.h"
#include "contratoitemcobranca.h"
#include "contratoitemreajuste.h"
#include "contratoitemvendedor.h"
#include "contratomanutencaodao.h"
#include "contratovendedor.h"

#include "businessguards.h"
#include "cliforgeneric.h"
#include "config.h"
#include "contratoitemnotalink.h"
#include "indicedao.h"
#include "itemnotasaida.h"
#include "itempedidonotavendedor.h"
#include "itempedidonotavendedorparc.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "produto.h"
#include "notaendprestservico.h"
#include "notasaida.h"
#include "pedidonotacomplemento.h"
#include "pedidonotacomplementohandle.h"
#include "pedidonotavendedor.h"
#include "runtimesession.h"

#include <algorithm>

namespace contratomanutencaonota {

// The billing periods from this key on are the annual kinds.
constexpr int PeriodoAnual = TContratoManutencaoHandle::PrimeiroPeriodoAnual;

// Looks up the note complement for the contract's company and client, for kind "SAIDA" and the
// given product. The contract type is passed only when comTipo is set, and 0 otherwise. The caller
// owns the returned object and keeps it alive while its columns are read.
std::unique_ptr<TPedidoNotaComplemento> Complemento(TContrato* contrato, const QString& produto, bool comTipo)
{
    return TPedidoNotaComplementoHandle::GetPedidoNotaComplemento(
        contrato->GetFieldAsInteger(TContrato::fk_empresa), contrato->GetFieldAsLargeInt(TContrato::fk_clifor),
        QStringLiteral("SAIDA"), produto, comTipo ? contrato->GetFieldAsInteger(TContrato::fk_contratoTipo) : 0);
}

// A column of the complement, "" when there is none.
QString DoComplemento(TPedidoNotaComplemento& complemento, int coluna)
{
    // An inactive or empty complement gives an empty string, the same as a blank column. Through
    // CopiaTexto, both cases then end up as a null field on the note.
    if (!complemento.Active() || complemento.IsEmpty())
        return {};
    return complemento.GetFieldAsString(coluna).trimmed();
}

// Empty means absent: the field is nulled rather than stored as "". The value is not trimmed here,
// so callers trim it first.
void CopiaTexto(TBusiness& destino, int coluna, const QString& valor)
{
    if (valor.isEmpty())
        destino.SetFieldNull(coluna);
    else
        destino.SetFieldAsString(coluna, valor);
}

// Step shared by the two ways a note is opened: the header of a new note of
// the contract's client.
void AppendNota(TNotaSaida* nota, TContrato* contrato, TPedidoNotaComplemento& complemento, const QString& condPagto,
                const QString& seuPedido, qint64 cliente = 0)
{
    // Append opens the new header row, and every field set below lands on that row. It must
    // therefore stay first.
    nota->Append();
    // A positive cliente overrides the contract's client. With 0, the default, or a negative
    // value, the contract's fk_clifor is used.
    nota->SetFieldAsInteger(TPedidoNota::fk_clifor,
                            cliente > 0 ? cliente : contrato->GetFieldAsLargeInt(TContrato::fk_clifor));
    nota->SetFieldAsInteger(TPedidoNota::fk_empresa, contrato->GetFieldAsInteger(TContrato::fk_empresa));
    // The series, operation and IPI split come from the complement. Each one is null when the
    // complement has no row.
    CopiaTexto(*nota, TNota::fk_serieNota, DoComplemento(complemento, TPedidoNotaComplemento::fk_serieNota));
    CopiaTexto(*nota, TPedidoNota::fk_operNota,
               DoComplemento(complemento, TPedidoNotaComplemento::fk_operNotaFinalidade));
    CopiaTexto(*nota, TPedidoNota::DesdobramentoIPI,
               DoComplemento(complemento, TPedidoNotaComplemento::desdobramentoIpi));
    CopiaTexto(*nota, TPedidoNota::fk_condPagto, condPagto);
    // The complement's carrier is used for both the carrier and the redispatch carrier.
    const QString transp = DoComplemento(complemento, TPedidoNotaComplemento::fk_transp);
    CopiaTexto(*nota, TPedidoNota::fk_transp, transp);
    CopiaTexto(*nota, TPedidoNota::fk_transpRedesp, transp);
    // The connection's clock is read once, so the emission date, generation date and generation
    // hour all come from the same instant. The two date fields take only its day.
    const QDateTime agora = GetDefaultConnection()->DATETIME();
    nota->SetFieldAsDateTime(TNota::dataEmissao, QDateTime(agora.date(), QTime()));
    nota->SetFieldAsDateTime(TPedidoNota::dataGeracao, QDateTime(agora.date(), QTime()));
    // Only hours and minutes are kept, e.g. "14:05".
    nota->SetFieldAsString(TPedidoNota::horaGeracao, agora.time().toString(QStringLiteral("HH:mm")));
    // The order text is cut to its first 60 characters.
    nota->SetFieldAsString(TNotaSaida::seuPedido, seuPedido.left(60));
}

void EnderecoPrestacao(TNotaSaida* nota, TContrato* contrato)
{
    // No service-address row is written when the contract's street is blank. The other address
    // columns are not checked.
    if (contrato->GetFieldAsString(TContrato::endereco).trimmed().isEmpty())
        return;
    TNotaEndPrestServico* endereco = nota->GetNotaEndPrestServico();
    endereco->Append();
    // The address row is tied to the header's key, so the header must already be appended.
    endereco->SetFieldAsInteger(TNotaEndPrestServico::pk_pedidoNota,
                                nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
    // Each pair is the note-address column followed by the contract column it is filled from.
    const std::pair<int, int> colunas[] = {
        {TNotaEndPrestServico::cep, TContrato::cep},
        {TNotaEndPrestServico::endereco, TContrato::endereco},
        {TNotaEndPrestServico::numero, TContrato::numero},
        {TNotaEndPrestServico::complemento, TContrato::complemento},
        {TNotaEndPrestServico::pontoReferencia, TContrato::pontoReferencia},
        {TNotaEndPrestServico::bairro, TContrato::bairro},
        {TNotaEndPrestServico::fk_municipio, TContrato::fk_municipio},
        {TNotaEndPrestServico::fk_uf, TContrato::fk_uf},
    };
    for (const auto& [destino, origem] : colunas) {
        // A null contract column stays null. Any other value, municipality and state codes
        // included, is copied as trimmed text.
        if (contrato->IsFieldNull(origem))
            endereco->SetFieldNull(destino);
        else
            endereco->SetFieldAsString(destino, contrato->GetFieldAsString(origem).trimmed());
    }
    // The row is posted once, after all eight columns are set.
    endereco->Post();
}

// The formula of an item: the natural-person one for an individual client when set.
QString Formula(TNotaSaida* nota, TPedidoNotaComplemento& complemento)
{
    // The client counts as a natural person only when it is loaded, not empty, and its person type
    // trims to "F".
    TCliForGeneric* cliente = nota->GetCliFor();
    const bool fisica = cliente && !cliente->IsEmpty() &&
                        cliente->GetFieldAsString(TCliForGeneric::tipoPessoa).trimmed() == QLatin1String("F");
    const QString pessoaFisica = DoComplemento(complemento, TPedidoNotaComplemento::fk_macroPesFisica);
    // A legal-person client, or a natural person with no natural-person formula, gets the general
    // formula. That formula can itself be empty, and the caller then nulls the field.
    if (fisica && !pessoaFisica.isEmpty())
        return pessoaFisica;
    return DoComplemento(complemento, TPedidoNotaComplemento::fk_macro);
}

// The value is added to the last generated note's total and kept at 4 decimals. With no note in
// the list, the value is dropped, so callers push the note's entry before billing into it.
void AdicionaValor(TNotasGeradas& notas, const TKxDecimal& valor)
{
    if (!notas.isEmpty())
        notas.last().valor = (notas.last().valor + valor).Rescaled(4);
}

// The instalment of the item's last active billing (0 before the first).
int UltimaParcela(TContratoItem* item)
{
    // Returns the next instalment minus one, e.g. 3 becomes 2.
    return item->GetItemCobranca()->ProximaParcela() - 1;
}

// Whether the note already holds the seller.
bool NotaTemVendedor(TPedidoNotaVendedor* vendedores, qint64 vendedor)
{
    // An inactive or empty seller set has no rows to match, so the answer is false.
    if (!vendedores->Active() || vendedores->IsEmpty())
        return false;
    TBusinessPosicao posicao(vendedores);
    // Scans every row comparing seller keys and stops at the first match.
    for (vendedores->First(); !vendedores->Eof(); vendedores->Next())
        if (vendedores->GetFieldAsLargeInt(TPedidoNotaVendedor::fk_vendedor) == vendedor)
            return true;
    return false;
}

// The columns the source holds; a blank one leaves the destination's default.
void CopiaValores(TBusiness& destino, TBusiness& origem, const std::initializer_list<std::pair<int, int>>& colunas)
{
    // A column is copied only when the source is non-null and not blank. The value copied is the
    // untrimmed text, so blank sources leave the destination untouched.
    for (const auto& [d, o] : colunas) {
        if (!origem.IsFieldNull(o) && !origem.GetFieldAsString(o).trimmed().isEmpty())
            destino.SetFieldAsString(d, origem.GetFieldAsString(o));
    }
}

} // namespace contratomanutencaonota

using namespace contratomanutencaonota;

// Only contracts in the approved-for-billing status qualify.
bool TContratoManutencaoHandle::ContratoFaturavel(TContrato* contrato, const QDate& data)
{
    if (contrato->GetFieldAsInteger(TContrato::fk_ContratoStatus) != TContrato::StatusAprovadoCobranca)
        return false;
    // With no end date, the contract never expires. An end date equal to data still counts as
    // billable.
    return contrato->IsFieldNull(TContrato::dataFinalValidade) ||
           contrato->GetFieldAsDateTime(TContrato::dataFinalValidade).date() >= data;
}

// Works on the contract item's current row.
bool TContratoManutencaoHandle::ItemFaturavel(TContrato* contrato, const QDate& processamento, const QDate& data)
{
    TContratoItem* item = contrato->GetItems();
    // Only items whose status trims to "A" are billed.
    if (item->GetFieldAsString(TContratoItem::situacao).trimmed() != QLatin1String("A"))
        return false;
    // An item with no start date is never billable. One starting after data is not billable yet.
    if (item->IsFieldNull(TContratoItem::dataInicioValidade) ||
        item->GetFieldAsDateTime(TContratoItem::dataInicioValidade).date() > data)
        return false;
    // Unlike the contract's own end date, an item end date equal to data already excludes the
    // item.
    if (!item->IsFieldNull(TContratoItem::dataFinalValidade) &&
        item->GetFieldAsDateTime(TContratoItem::dataFinalValidade).date() <= data)
        return false;
    // The last billing must be a valid date that falls on or before data, and data must not pass
    // processamento. Example: with a last billing of 05-01, data of 05-10 and processamento of
    // 05-31, the item is billable. With a processamento of 05-09, it is not.
    const QDate ultima = item->GetItemCobranca()->UltimaCobranca();
    return ultima.isValid() && ultima <= data && data <= processamento;
}

// Builds the first note of a run: the header, then the service address.
std::unique_ptr<TNotaSaida> TContratoManutencaoHandle::CriaNotaSaida(TContrato* contrato)
{
    auto nota = std::make_unique<TNotaSaida>();
    nota->LoadByPk(-1);
    TContratoItem* item = contrato->GetItems();
    // The contract type is not part of this lookup, unlike the one in NovaNotaSaida.
    auto complemento = Complemento(contrato, item->GetFieldAsString(TContratoItem::fk_Produto), false);
    // The payment condition comes only from the complement. The order text gets a trailing comma.
    AppendNota(nota.get(), contrato, *complemento,
               DoComplemento(*complemento, TPedidoNotaComplemento::fk_condPagto),
               contrato->GetFieldAsString(TContrato::seuPedido).trimmed() + QLatin1Char(','));
    EnderecoPrestacao(nota.get(), contrato);
    return nota;
}

// Closes the current note and opens another on the same dataset.
void TContratoManutencaoHandle::NovaNotaSaida(TNotaSaida* nota, TContrato* contrato, bool simulacao, qint64 cliente)
{
    // A simulation builds no notes at all.
    if (simulacao)
        return;
    // Items are posted before the header, then the updates are applied. This has to finish before
    // Append moves to a new header row.
    if (nota->Active() && !nota->IsEmpty()) {
        TItemNotaSaida* itens = nota->GetItems();
        // CalculoOnLine is switched on before the pending item is posted.
        itens->CalculoOnLine = true;
        if (itens->IsEditing())
            itens->Post();
        if (nota->IsEditing())
            nota->Post();
        nota->ApplyUpdates(0);
    }
    TContratoItem* item = contrato->GetItems();
    auto complemento = Complemento(contrato, item->GetFieldAsString(TContratoItem::fk_Produto), true);
    QString condPagto = DoComplemento(*complemento, TPedidoNotaComplemento::fk_condPagto);
    // Items with an annual period and a positive payment condition use their own condition in
    // place of the complement's.
    if (item->GetFieldAsInteger(TContratoItem::fk_PeriodoCobranca) >= PeriodoAnual &&
        item->GetFieldAsLargeInt(TContratoItem::Fk_CondPagto) > 0)
        condPagto = item->GetFieldAsString(TContratoItem::Fk_CondPagto).trimmed();
    // The previous note's order text is read before the new row is appended. The row for it is the
    // one that was just saved.
    const QString anterior =
        nota->Active() && !nota->IsEmpty() ? nota->GetFieldAsString(TNotaSaida::seuPedido).trimmed() : QString();
    const QString proprio = contrato->GetFieldAsString(TContrato::seuPedido).trimmed();
    // A note of one contract carries its order number alone; the slash only
    // joins two numbers.
    const QString seuPedido = anterior.isEmpty() ? proprio
                              : proprio.isEmpty() ? anterior
                                                  : anterior + QLatin1Char('/') + proprio;
    AppendNota(nota, contrato, *complemento, condPagto, seuPedido, cliente);
    EnderecoPrestacao(nota, contrato);
}

// Adds one contract item to the note, or only its value in a simulation.
void TContratoManutencaoHandle::FaturaItem(TNotasGeradas& notas, TContrato* contrato, bool simulacao,
                                           TNotaSaida* nota)
{
    TContratoItem* item = contrato->GetItems();
    const QString produto = item->GetFieldAsString(TContratoItem::fk_Produto).trimmed();
    auto complemento = Complemento(contrato, produto, true);
    // The factor stays 1 when the item has no currency.
    TKxDecimal fator = TKxDecimal::FromInt(1);
    const QString moeda = item->GetFieldAsString(TContratoItem::Fk_Moeda).trimmed();
    if (!moeda.isEmpty()) {
        // The index is looked up for today's connection date, not for the billing date.
        fator = TIndiceDAO::GetValorIndice(moeda, GetDefaultConnection()->DATETIME().date());
        // A zero index would bill the item at nothing, so the run stops with an error instead.
        if (fator.IsZero())
            throw EKxError(QStringLiteral("-Não há valor da moeda %1 para a data de hoje (contrato %2, produto %3).")
                               .arg(moeda, contrato->GetFieldAsString(TContrato::numeroContrato).trimmed(), produto));
    }
    const TKxDecimal cem = TKxDecimal::FromInt(100);
    const TKxDecimal desconto = item->GetFieldAsDecimal(TContratoItem::percentualDesconto);
    // The unit price is the current price, less the discount percent, times the factor, rounded to
    // 4 places. Example: price 200, discount 10 and factor 1 give 200 × 0.9 = 180. A quantity of 3
    // then gives a total of 540.
    const TKxDecimal unitario =
        RoundDecimals(item->GetItemReajuste()->PrecoVigente() * (cem - desconto).Dividido(cem, 10) * fator, 4);
    const TKxDecimal quantidade = item->GetFieldAsDecimal(TContratoItem::quantidade);
    const TKxDecimal total = RoundDecimals(quantidade * unitario, 4);
    // The total is counted even in a simulation, so both modes accumulate the same values.
    if (simulacao) {
        AdicionaValor(notas, total);
        return;
    }
    TItemNotaSaida* itens = nota->GetItems();
    // Every field below is set on this newly appended item row.
    itens->Append();
    itens->SetFieldAsString(TItemPedidoNota::fk_produto, produto);
    itens->SetFieldDecimal(TItemPedidoNota::quantidade, quantidade);
    itens->SetFieldDecimal(TItemPedidoNota::vlrUnitario, unitario);
    itens->SetFieldAsBoolean(TItemPedidoNota::consumo, false);
    CopiaTexto(*itens, TItemPedidoNota::fk_operNota,
               DoComplemento(*complemento, TPedidoNotaComplemento::fk_operNotaFinalidade));
    CopiaTexto(*itens, TItemPedidoNota::fk_macro, Formula(nota, *complemento));
    CopiaTexto(*itens, TItemPedidoNota::Fk_OperFisica, DoComplemento(*complemento, TPedidoNotaComplemento::fk_operFisica));
    // The short description is copied only when the item's product is loaded.
    if (TProduto* registro = item->GetProduto(); registro && registro->Active() && !registro->IsEmpty())
        CopiaTexto(*itens, TItemPedidoNota::descricaoRed, registro->GetFieldAsString(TProduto::descricaoRed).trimmed());
    QString descricao = item->GetFieldAsString(TContratoItem::descricao);
    // A history record on the contract replaces the item's description, but only when the query
    // returns a non-null value.
    if (contrato->GetFieldAsLargeInt(TContrato::Fk_HistoricoItem) > 0) {
        const QVariant historico =
            TSqlComando{QStringLiteral("SELECT DESCRICAO FROM HISTORICOITEM WHERE PK_HISTORICO = :H"),
                        {{QStringLiteral("H"), contrato->GetFieldAsLargeInt(TContrato::Fk_HistoricoItem)}}}
                .PrimeiroValor();
        if (historico.isValid() && !historico.isNull())
            descricao = historico.toString();
    }
    // An item typed without a text is billed under its product's name.
    if (descricao.trimmed().isEmpty()) {
        if (TProduto* registro = item->GetProduto(); registro && registro->Active() && !registro->IsEmpty())
            descricao = registro->GetFieldAsString(TProduto::descricao);
    }
    CopiaTexto(*itens, TItemPedidoNota::descricao, descricao.trimmed());
    itens->SetFieldAsBoolean(TItemPedidoNota::ReservaProduto, false);
    // The print group and licence are copied only when the contract item holds them.
    CopiaValores(*itens, *item,
                 {{TItemPedidoNota::grupoImpressao, TContratoItem::grupoImpressao},
                  {TItemPedidoNota::Licenca, TContratoItem::Licenca}});
    // The header takes what it still lacks from the complement.
    const auto preenche = [&](int coluna, int doComplemento) {
        const QString valor = DoComplemento(*complemento, doComplemento);
        if (nota->GetFieldAsString(coluna).trimmed().isEmpty() && !valor.isEmpty()) {
            // Edit is called only when the header is not already being edited.
            if (!nota->IsEditing())
                nota->Edit();
            nota->SetFieldAsString(coluna, valor);
        }
    };
    preenche(TPedidoNota::fk_operNota, TPedidoNotaComplemento::fk_operNotaFinalidade);
    preenche(TPedidoNota::fk_condPagto, TPedidoNotaComplemento::fk_condPagto);
    preenche(TPedidoNota::fk_transp, TPedidoNotaComplemento::fk_transp);
    preenche(TNota::fk_serieNota, TPedidoNotaComplemento::fk_serieNota);
    preenche(TPedidoNota::DesdobramentoIPI, TPedidoNotaComplemento::desdobramentoIpi);
    // Added only in the real run. The simulation path returned earlier after adding the same
    // total.
    AdicionaValor(notas, total);
    // Ties the new note item to the contract item by their keys, so the note item's key must exist
    // by now.
    TContratoItemNotaLink* link = itens->GetItemContratoNotaLink();
    link->Append();
    link->SetFieldAsInteger(TContratoItemNotaLink::fk_itemNota, itens->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota));
    link->SetFieldAsInteger(TContratoItemNotaLink::fk_contratoItem, item->GetFieldAsLargeInt(TContratoItem::pk_ContratoItem));
    link->Post();
    // Commissions are written while the new item is still the current row, because the item-level
    // shares take that row's key.
    TransfereComissoes(contrato, nota);
    // The item is posted only if it is still being edited at this point.
    if (itens->IsEditing())
        itens->Post();
}

// Bills the client's pending extra expenses on the current note, one item each.
void TContratoManutencaoHandle::FaturaDespesasExtras(TNotasGeradas& notas, TContrato* contrato, bool simulacao,
                                                     const QDate& data, TNotaSaida* nota)
{
    // The expenses are selected by the contract's client and data.
    std::unique_ptr<TKxDataSet> despesas =
        TContratoManutencaoDAO::GetSQLDespesasExtras(contrato->GetFieldAsLargeInt(TContrato::fk_clifor), data)
            .CriaQuery();
    despesas->Open();
    TContratoItem* item = contrato->GetItems();
    // The keys are collected in both modes, so the marking below covers everything that was read.
    QVector<qint64> cobradas;
    for (despesas->First(); !despesas->Eof(); despesas->Next()) {
        const QString produto = despesas->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString().trimmed();
        const TKxDecimal valor = despesas->FieldByName(QStringLiteral("VALOR"))->AsBCD();
        cobradas << despesas->FieldByName(QStringLiteral("PK_DESPESASEXTRASCLIENTE"))->AsLargeInt();
        if (simulacao) {
            AdicionaValor(notas, valor);
            continue;
        }
        // Each expense looks up its complement by its own product, without the contract type.
        auto complemento = Complemento(contrato, produto, false);
        TItemNotaSaida* itens = nota->GetItems();
        itens->Append();
        itens->SetFieldAsString(TItemPedidoNota::fk_produto, produto);
        // An expense is billed as one unit at its full value.
        itens->SetFieldDecimal(TItemPedidoNota::quantidade, TKxDecimal::FromInt(1));
        itens->SetFieldDecimal(TItemPedidoNota::vlrUnitario, valor);
        CopiaTexto(*itens, TItemPedidoNota::fk_macro, Formula(nota, *complemento));
        CopiaTexto(*itens, TItemPedidoNota::fk_operNota,
                   DoComplemento(*complemento, TPedidoNotaComplemento::fk_operNotaFinalidade));
        CopiaTexto(*itens, TItemPedidoNota::Fk_OperFisica,
                   DoComplemento(*complemento, TPedidoNotaComplemento::fk_operFisica));
        // The same text fills both the short and the long description.
        QString texto = despesas->FieldByName(QStringLiteral("DESCRICAORED"))->AsString().trimmed();
        // An expense typed without a text is billed under its product's name.
        if (texto.isEmpty())
            texto = TSqlComando{QStringLiteral("SELECT DESCRICAORED FROM FATPRODUTO WHERE PK_PRODUTO = :P"),
                                {{QStringLiteral("P"), produto}}}
                        .PrimeiroValor()
                        .toString()
                        .trimmed();
        CopiaTexto(*itens, TItemPedidoNota::descricaoRed, texto);
        CopiaTexto(*itens, TItemPedidoNota::descricao, texto);
        // Only the print group is taken from the contract item; the licence is not.
        CopiaValores(*itens, *item, {{TItemPedidoNota::grupoImpressao, TContratoItem::grupoImpressao}});
        // Expenses are marked as consumption, unlike contract items.
        itens->SetFieldAsBoolean(TItemPedidoNota::consumo, true);
        // Here the item is posted before its link is written, while FaturaItem writes the link
        // first.
        itens->Post();
        AdicionaValor(notas, valor);
        // Each expense item is linked to the contract item that is current at this point.
        TContratoItemNotaLink* link = itens->GetItemContratoNotaLink();
        link->Append();
        link->SetFieldAsInteger(TContratoItemNotaLink::fk_itemNota,
                                itens->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota));
        link->SetFieldAsInteger(TContratoItemNotaLink::fk_contratoItem,
                                item->GetFieldAsLargeInt(TContratoItem::pk_ContratoItem));
        link->Post();
    }
    // Marked in both modes: a simulation's transaction is rolled back whole.
    for (qint64 chave : cobradas)
        kxsql::Exec(GetDefaultConnection(),
                    QStringLiteral("UPDATE DESPESASEXTRASCLIENTE SET COBRADO = '1' WHERE PK_DESPESASEXTRASCLIENTE = :K"),
                    {{QStringLiteral("K"), chave}});
}

// Writes the seller shares for the note, at note level or item level depending on configuration.
void TContratoManutencaoHandle::TransfereComissoes(TContrato* contrato, TNotaSaida* nota)
{
    TContratoItem* item = contrato->GetItems();
    // n is the instalment of the last billing and atual the one being billed, e.g. n = 2 gives
    // atual = 3.
    const int n = UltimaParcela(item);
    const int atual = n + 1;
    // When the configuration is "1", shares go on the note header, taken from the contract's
    // sellers. The item-level branch below is then skipped.
    if (GetConfigGeral()->GetValue(QStringLiteral("ComissaoPorNotaFiscal")).toString().trimmed() == QLatin1String("1")) {
        TContratoVendedor* vendedores = contrato->GetVendedor();
        if (!vendedores->Active() || vendedores->IsEmpty())
            return;
        TPedidoNotaVendedor* daNota = nota->GetVendedores();
        TBusinessPosicao posicao(vendedores);
        for (vendedores->First(); !vendedores->Eof(); vendedores->Next()) {
            TContratoVendedorParcela* parcelas = vendedores->GetVendedorParcela();
            // p is the instalment on the seller's first row, or 0 when no rows exist.
            int p = 0;
            if (parcelas->Active() && !parcelas->IsEmpty()) {
                TBusinessPosicao posicaoParcela(parcelas);
                parcelas->First();
                p = parcelas->GetFieldAsInteger(TContratoVendedorParcela::parcela);
            }
            const QString escopo = vendedores->GetFieldAsString(TContratoVendedor::escopoComissao).trimmed();
            // Scope "0" always pays. Scope "1" pays from instalment p on. Any other scope pays
            // only when atual equals p. Example: with p = 3, atual 3 pays under any scope, atual 5
            // pays under "1", and atual 5 does not pay under "2".
            const bool pago = atual == p || escopo == QLatin1String("0") || (escopo == QLatin1String("1") && n >= p);
            const qint64 vendedor = vendedores->GetFieldAsLargeInt(TContratoVendedor::fk_vendedor);
            // Each billed item of the note meets the same sellers: one share each.
            if (!pago || NotaTemVendedor(daNota, vendedor))
                continue;
            daNota->Append();
            daNota->SetFieldAsInteger(TPedidoNotaVendedor::fk_PedidoNota,
                                      nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
            daNota->SetFieldAsInteger(TPedidoNotaVendedor::fk_vendedor, vendedor);
            // Header shares are always stored with scope "0".
            daNota->SetFieldAsString(TPedidoNotaVendedor::escopoComissao, QStringLiteral("0"));
            CopiaValores(*daNota, *vendedores,
                         {{TPedidoNotaVendedor::percComissao, TContratoVendedor::percComissao},
                          {TPedidoNotaVendedor::percBaseComissao, TContratoVendedor::percBaseComissao},
                          {TPedidoNotaVendedor::valorFixoComissao, TContratoVendedor::valorFixoComissao}});
            daNota->Post();
        }
        // Leaves here so the item-level shares are not written as well.
        return;
    }
    // The item-level shares come from the contract item's sellers.
    TContratoItemVendedor* vendedores = item->GetItemVendedor();
    if (!vendedores->Active() || vendedores->IsEmpty())
        return;
    // Annual items decide payment by the first billing, not by the listed instalments.
    const bool anual = item->GetFieldAsInteger(TContratoItem::fk_PeriodoCobranca) >= PeriodoAnual;
    TItemPedidoNotaVendedor* doItem = nota->GetItems()->GetComissaoVendedor();
    TBusinessPosicao posicao(vendedores);
    for (vendedores->First(); !vendedores->Eof(); vendedores->Next()) {
        const QString escopo = vendedores->GetFieldAsString(TContratoItemVendedor::escopoComissao).trimmed();
        TContratoItemVendedorParcela* parcelas = vendedores->GetItemVendedorParcela();
        QVector<int> listadas;
        if (parcelas->Active() && !parcelas->IsEmpty()) {
            TBusinessPosicao posicaoParcela(parcelas);
            for (parcelas->First(); !parcelas->Eof(); parcelas->Next())
                listadas << parcelas->GetFieldAsInteger(TContratoItemVendedorParcela::parcela);
        }
        bool pago = true;
        // Outside annual periods, scope "0" always pays. Another scope pays when atual is listed,
        // or under scope "1" once atual reaches the smallest listed instalment. Example: with a
        // list of {2, 4} and atual 3, scope "1" pays and scope "2" does not.
        if (!anual) {
            if (escopo != QLatin1String("0")) {
                const int primeira = listadas.isEmpty() ? 0 : *std::min_element(listadas.begin(), listadas.end());
                pago = listadas.contains(atual) ||
                       (escopo == QLatin1String("1") && !listadas.isEmpty() && atual >= primeira);
            }
        } else if (n != 0 && escopo == QLatin1String("2")) {
            pago = false;
        }
        if (!pago)
            continue;
        doItem->Append();
        // The share goes to the note's current item row, so it must be the item that was just
        // appended.
        doItem->SetFieldAsInteger(TItemPedidoNotaVendedor::fk_itemPedidoNota,
                                  nota->GetItems()->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota));
        doItem->SetFieldAsInteger(TItemPedidoNotaVendedor::fk_vendedor,
                                  vendedores->GetFieldAsLargeInt(TContratoItemVendedor::fk_vendedor));
        // Annual shares keep the contract's scope. All others are stored as "2".
        doItem->SetFieldAsString(TItemPedidoNotaVendedor::escopoComissao, anual ? escopo : QStringLiteral("2"));
        CopiaValores(*doItem, *vendedores,
                     {{TItemPedidoNotaVendedor::percComissao, TContratoItemVendedor::percComissao},
                      {TItemPedidoNotaVendedor::percBaseComissao, TContratoItemVendedor::percBaseComissao},
                      {TItemPedidoNotaVendedor::valorFixoComissao, TContratoItemVendedor::valorFixoComissao}});
        // The contract keeps the item value as a number; the note share, as a flag.
        doItem->SetFieldAsBoolean(TItemPedidoNotaVendedor::valoritem,
                                  !vendedores->GetFieldAsDecimal(TContratoItemVendedor::valoritem).IsZero());
        // The share is posted before its instalments are added, because they carry its key.
        doItem->Post();
        TItemPedidoNotaVendedorParc* parcelasNota = doItem->GetParcelas();
        // Annual shares copy every listed instalment, which can be none. Others get a single
        // instalment, numbered 1.
        const QVector<int> copiar = anual ? listadas : QVector<int>{1};
        for (int parcela : copiar) {
            parcelasNota->Append();
            parcelasNota->SetFieldAsInteger(TItemPedidoNotaVendedorParc::fk_itemPedidoNotaVendedor,
                                            doItem->GetFieldAsLargeInt(TItemPedidoNotaVendedor::pk_pedidonotavendedor));
            parcelasNota->SetFieldAsInteger(TItemPedidoNotaVendedorParc::parcela, parcela);
            parcelasNota->Post();
        }
    }
}
