/*
 * Computes the totals of an order or note from its items and writes them to the header, its tax
 * row and its fiscal messages. CalculaTotais is the entry point: it recomputes each item's own
 * totals, shares the header freight, insurance and other expenses over the items by weight,
 * recomputes each item's taxes and sums item values and tax rows into the header. It then adds the
 * header expenses, applies the IR minimum, deletes and rewrites the fiscal messages and adjusts
 * the free-zone (ZFM) taxes. These later steps run only after the header totals and tax row are
 * filled, because they read them. The helpers in the unnamed namespace handle rounding, session
 * preferences, apportioning, message numbering and a guard that restores the cursors and
 * validation.
 */
#include "pedidonotatotais.h"

#include "itempedidonota.h"
#include "pedidonota.h"
#include "pedidonotahandle.h"
#include "pedidonotaimposto.h"
#include "pedidonotamensagem.h"
#include "pedidonotanaturezaextra.h"

#include "classeicms.h"
#include "classeicmsinfo.h"
#include "cliforendereco.h"
#include "cliforgeneric.h"
#include "empresa.h"
#include "formulafiscal.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxfieldvalue.h"
#include "kxrounding.h"
#include "opernota.h"
#include "prefcomercial.h"
#include "produto.h"
#include "runtimesession.h"
#include "sittributaria.h"
#include "kxsql.h"

#include <QHash>

#include <memory>

namespace {
namespace totais {

// Turns percentages into fractions; every division by it keeps 10 decimals before the result is
// rounded.
const TKxDecimal kCemTotais = TKxDecimal::FromInt(100);
// Zero at two decimals, the scale of every stored total and share.
const TKxDecimal kZero = TKxDecimal(0, 2);
// Marks the messages this code writes; ApagaMensagensFiscais deletes only these, and
// AcrescentaMensagem numbers only among these, so messages with other marks are left alone.
const QString kObsFiscal = QStringLiteral("4");

TKxDecimal Centavos(const TKxDecimal& valor)
{
    // Every header total, share and valor contábil goes through this two-decimal mask before it is
    // stored.
    return RoundByMask(QStringLiteral("0.00"), valor);
}

TEmpresa* EmpresaDaSessao()
{
    // Assumes a session with a company is open; nothing here checks for null.
    return RunTimeSession()->GetSession()->GetEmpresa();
}

TPrefComercial* PreferenciasDaSessao()
{
    return EmpresaDaSessao()->GetPrefComercial();
}

TPrefComercial* PreferenciasDocumento(TPedidoNota* pedidoNota)
{
    // A document whose company is loaded uses that company's rules; otherwise the session's apply.
    TEmpresa* empresa = pedidoNota->GetEmpresa();
    if (empresa && !empresa->IsEmpty())
        return empresa->GetPrefComercial();
    return PreferenciasDaSessao();
}

QString Tipo(TPedidoNota* pedidoNota)
{
    // Trimmed so that padded codes compare equal to the plain literals below.
    return pedidoNota->GetFieldAsString(TPedidoNota::tipoDocumento).trimmed();
}

// Sales orders, quotations and outgoing notes.
bool DocumentoSaida(TPedidoNota* pedidoNota)
{
    const QString tipo = Tipo(pedidoNota);
    return tipo == QLatin1String("2") || tipo == QLatin1String("4") || tipo == QLatin1String("5");
}

void EditaSePreciso(TBusiness* objeto)
{
    // Lets several steps put the same row into edit without knowing whether an earlier step
    // already did.
    if (!objeto->IsEditing())
        objeto->Edit();
}

QString TextoDe(const QVariant& valor)
{
    // A null value gives an empty string, so a comparison against "1" fails instead of reading a
    // null.
    return valor.isNull() ? QString() : valor.toString().trimmed();
}

TKxDecimal DecimalDe(const QVariant& valor)
{
    // The return of TryParse is not checked; a null value leaves the decimal at zero with four
    // places.
    TKxDecimal decimal(0, 4);
    if (!valor.isNull())
        TKxDecimal::TryParse(valor.toString().trimmed(), &decimal);
    return decimal;
}

// The client's configuration row: whether it is an ICMS contributor and
// whether it withholds PIS/COFINS/CSLL on goods.
struct TConfigCliente {
    // Both flags stay false when the client has no configuration row.
    bool contribuinte = false;
    bool reterPccProduto = false;
};

TConfigCliente ConfigCliente(TPedidoNota* pedidoNota)
{
    TConfigCliente config;
    const qint64 cliente = pedidoNota->GetFieldAsLargeInt(TPedidoNota::fk_clifor);
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT CONTRIBUINTE, RETERPCCPROD FROM ALLCLIFORCONFIG WHERE PK_CLIFOR = :CLIENTE"),
        {{QStringLiteral("CLIENTE"), cliente}});
    if (!linhas.isEmpty()) {
        // Only the text "1" counts as true; any other value, null included, reads as false.
        config.contribuinte = TextoDe(linhas[0][0]) == QLatin1String("1");
        config.reterPccProduto = TextoDe(linhas[0][1]) == QLatin1String("1");
    }
    return config;
}

// A service item: its product is not goods. The item list's own product of
// the row serves (one per product while the document is open): the totals
// read no product of their own.
bool ItemServico(TItemPedidoNota* items)
{
    // An item without a product key is counted as goods, not as a service.
    if (items->IsFieldNull(TItemPedidoNota::fk_produto) ||
        items->GetFieldAsString(TItemPedidoNota::fk_produto).trimmed().isEmpty())
        return false;
    TProduto* produto = items->GetProduto();
    // A product that is loaded and carries any value other than "P", blank included, makes the
    // item a service.
    return produto && produto->Active() && !produto->IsEmpty() &&
           produto->GetFieldAsString(TProduto::produtoservico).trimmed() != QLatin1String("P");
}

// The values of one item the shares and totals are weighed by.
using TPesoItem = TItemPedidoNota::TPesoItem;

// Shares a header value over the items by their weights: the weights are
// summed first, each share is rounded to cents and the last item with a
// weight takes the rest, so the items add up to the header value.
QVector<TKxDecimal> Rateia(const TKxDecimal& valor, const QVector<TKxDecimal>& pesos)
{
    // Every share starts at zero, so items with a zero or negative weight receive nothing.
    QVector<TKxDecimal> partes(pesos.size(), kZero);
    TKxDecimal soma(0, 4);
    int ultimo = -1;
    for (int i = 0; i < pesos.size(); ++i) {
        // Negative weights are neither summed nor given a share.
        if (pesos[i].Sign() > 0) {
            soma += pesos[i];
            ultimo = i;
        }
    }
    // With a zero value, or with no positive weight at all, nothing is distributed and every share
    // stays zero.
    if (valor.IsZero() || ultimo < 0)
        return partes;
    TKxDecimal distribuido = kZero;
    for (int i = 0; i < ultimo; ++i) {
        if (pesos[i].Sign() <= 0)
            continue;
        // Example: 10.00 over weights 1, 1, 1 gives a sum of 3, and the first two items get 3.33
        // each.
        partes[i] = Centavos((valor * pesos[i]).Dividido(soma, 10));
        distribuido += partes[i];
    }
    // Continuing the example, the last item takes 10.00 - 6.66 = 3.34, so the rounding remainder
    // lands on it.
    partes[ultimo] = Centavos(valor) - distribuido;
    return partes;
}

// The weights of the company's rule: "1" gross weight, "2" quantity of the
// goods, "3" gross total.
QVector<TKxDecimal> PesosRateio(const QString& regra, const QVector<TPesoItem>& itens)
{
    // Gives one weight per item in the same order, so the shares from Rateia line up with the
    // items by index.
    QVector<TKxDecimal> pesos;
    pesos.reserve(itens.size());
    for (const TPesoItem& item : itens) {
        if (regra == QLatin1String("1"))
            pesos << item.pesoBruto;
        else if (regra == QLatin1String("2"))
            pesos << (item.servico ? kZero : item.quantidade);
        else if (regra == QLatin1String("3"))
            pesos << item.totalBruto;
        else
            pesos << kZero;
    }
    return pesos;
}

// Appends one fiscal message after those of the run already written.
void AcrescentaMensagem(TPedidoNota* pedidoNota, const QString& texto)
{
    TPedidoNotaMensagem* mensagens = pedidoNota->GetMensagens();
    // Walks all messages to find the highest order among the fiscal ones; with none, the new
    // message gets order 1. The walk moves the message cursor.
    int ordem = 0;
    if (mensagens->Active()) {
        for (mensagens->First(); !mensagens->Eof(); mensagens->Next()) {
            if (mensagens->GetFieldAsString(TPedidoNotaMensagem::obs) == kObsFiscal)
                ordem = std::max(ordem, mensagens->GetFieldAsInteger(TPedidoNotaMensagem::ordem));
        }
    }
    mensagens->Append();
    // Links the message to the header by its primary key value.
    mensagens->SetFieldAsInteger(TPedidoNotaMensagem::fk_pedidonota, pedidoNota->PKValue().toLongLong());
    mensagens->SetFieldAsBoolean(TPedidoNotaMensagem::digitado, true);
    mensagens->SetFieldAsString(TPedidoNotaMensagem::obs, kObsFiscal);
    mensagens->SetFieldAsString(TPedidoNotaMensagem::mensagem, texto);
    mensagens->SetFieldAsInteger(TPedidoNotaMensagem::ordem, ordem + 1);
    mensagens->Post();
}

// Restores the item list and the header to where they stood, and validation,
// however the run ends.
class TGuardaPosicoes final {
public:
    // Declared before the first move in a run, so its destructor runs on both return and throw.
    TGuardaPosicoes(TPedidoNota* pedidoNota, TItemPedidoNota* items) : m_pedidoNota(pedidoNota), m_items(items)
    {
        // While validation is disabled, a call to CalculaTotais returns at once, so a run is not
        // re-entered from within itself.
        m_pedidoNota->DisableValidation();
        if (m_items && m_items->Active()) {
            // The flag records the push, so the destructor pops only a bookmark that was actually
            // pushed.
            m_items->PushBookmark();
            m_guardouItems = true;
        }
    }
    ~TGuardaPosicoes()
    {
        try {
            if (m_guardouItems) {
                // The run moved the item tax dataset over other items' rows; it is relocated to
                // the row of the restored item.
                m_items->PopBookmark();
                if (!m_items->IsEmpty())
                    m_items->GetImposto()->LocalizaImposto(
                        m_items->FieldOf(TItemPedidoNota::fk_pedidoNotaImposto)->Value());
            }
        } catch (...) {
        }
        m_pedidoNota->EnableValidation();
    }
    TGuardaPosicoes(const TGuardaPosicoes&) = delete;
    TGuardaPosicoes& operator=(const TGuardaPosicoes&) = delete;

private:
    TPedidoNota* m_pedidoNota;
    TItemPedidoNota* m_items;
    bool m_guardouItems = false;
};

bool FormulaGeraFinanceiro(TFormulaFiscal* formula)
{
    // A missing or empty formula generates no financial value.
    return formula && !formula->IsEmpty() && formula->GetFieldAsBoolean(TFormulaFiscal::geraFinanceiro);
}

QString Totalizador(TFormulaFiscal* formula)
{
    // Without a formula the totalizer is empty, so the item enters neither totalProduto nor
    // totalGeral.
    return formula && !formula->IsEmpty() ? formula->GetFieldAsString(TFormulaFiscal::Totalizador).trimmed()
                                          : QString();
}

// An item whose formula defers the ICMS keeps its ICMS out of the header's.
bool IcmsDiferido(TFormulaFiscal* formula)
{
    if (!formula || formula->IsEmpty())
        return false;
    // The tax situation must be active and loaded; otherwise the ICMS is not treated as deferred.
    TSitTributaria* situacao = formula->GetSitTributaria();
    return situacao && situacao->Active() && !situacao->IsEmpty() &&
           situacao->GetFieldAsBoolean(TSitTributaria::IcmsDiferido);
}

// Remembers the first non-zero ZFM rate of the document; another non-zero
// rate makes the run fail.
void ConfereAliquotaZfm(TKxDecimal& lembrada, const TKxDecimal& aliquota)
{
    // Takes the first rate offered, even a zero one; a zero already remembered accepts any later
    // rate as the new one.
    if (lembrada.IsZero()) {
        lembrada = aliquota;
        return;
    }
    // Example: rates 18, 18 pass; 18 then 12 throws, and 18 then 0 throws as well. The error
    // leaves CalculaTotais, and the guard restores the cursors.
    if (aliquota != lembrada)
        throw EKxError(QStringLiteral("-Existem Itens com alíquotas diferentes para Impostos no Pedido/Nota ZFM!"));
}

} // namespace totais
} // namespace

// Each hook is tested before it is called, so an empty hook simply skips its step.
TPedidoNotaTotais::THooks TPedidoNotaTotais::Hooks{&TPedidoNotaHandle::CarregaIbpt, {}};

QString TPedidoNotaTotais::FormataValor(const TKxDecimal& valor)
{
    // Rounded to cents and rescaled to two places, so whole values also print with two decimals.
    return KxFormatDecimal(totais::Centavos(valor).Rescaled(2));
}

QString TPedidoNotaTotais::FormataAliquota(const TKxDecimal& aliquota)
{
    // Rounds to four places, drops '.' separators, then trailing zeros and a trailing comma. Given
    // text such as 18,5000 the result is 18,5; 18,0000 becomes 18.
    QString texto = KxFormatDecimal(RoundDecimals(aliquota, 4).Rescaled(4));
    texto.remove(QLatin1Char('.'));
    while (texto.endsWith(QLatin1Char('0')))
        texto.chop(1);
    if (texto.endsWith(QLatin1Char(',')))
        texto.chop(1);
    return texto;
}

// Shares a value by the same rule and weights as CalculaTotais, but reads each item's stored
// values without recomputing its totals. The shares come back in item order.
QVector<TKxDecimal> TPedidoNotaTotais::RateioDespesa(TPedidoNota* pedidoNota, const TKxDecimal& valor)
{
    TItemPedidoNota* items = pedidoNota->GetItems();
    QVector<totais::TPesoItem> pesos;
    if (items->Active() && !items->IsEmpty()) {
        // A pending edit is posted first so that the row being edited is read with its new values.
        if (items->IsEditing())
            items->Post();
        items->PushBookmark();
        try {
            for (items->First(); !items->Eof(); items->Next()) {
                totais::TPesoItem peso;
                peso.pesoBruto = items->GetFieldAsDecimal(TItemPedidoNota::pesoBrutoTotal);
                peso.quantidade = items->GetFieldAsDecimal(TItemPedidoNota::quantidade);
                peso.totalBruto = items->GetFieldAsDecimal(TItemPedidoNota::totalBruto);
                peso.servico = totais::ItemServico(items);
                pesos << peso;
            }
        } catch (...) {
            // The bookmark is popped before rethrowing, so the item cursor is restored on failure
            // as well.
            items->PopBookmark();
            throw;
        }
        items->PopBookmark();
    }
    const QString regra =
        totais::PreferenciasDocumento(pedidoNota)->GetFieldAsString(TPrefComercial::RateioDespesas).trimmed();
    return totais::Rateia(valor, totais::PesosRateio(regra, pesos));
}

void TPedidoNotaTotais::CalculaTotais(TPedidoNota* pedidoNota)
{
    TItemPedidoNota* items = pedidoNota->GetItems();
    // Cleared at the start and again at the end, because the item posts inside the run set it
    // again.
    items->RecalcularTotais = false;
    // This is also how nested calls from the run's own posts stop, since the guard below disables
    // validation.
    if (pedidoNota->ValidationDisabled())
        return;

    totais::TGuardaPosicoes guarda(pedidoNota, items);
    TPedidoNotaImposto* impostoCabecalho = pedidoNota->GetImposto();
    TPedidoNotaImposto* impostoItem = items->GetImposto();
    TOperNota* operacao = pedidoNota->GetOperNota();
    // On an import note the item taxes are not recomputed, and the header's II is kept.
    const bool notaImportacao =
        operacao && !operacao->IsEmpty() && operacao->GetFieldAsBoolean(TOperNota::NOTAIMPORTACAO);
    const QString tipoDocumento = totais::Tipo(pedidoNota);
    const bool temItens = items->Active() && !items->IsEmpty();

    // The header and its tax row stay in edit for the whole run; only the tax row is posted at the
    // end.
    totais::EditaSePreciso(pedidoNota);
    totais::EditaSePreciso(impostoCabecalho);

    // The header's tax row is the sum of the item rows: zeroed before they are
    // added, except when the first item's taxes came from an imported file
    // ("D"), whose header keeps the imported values and takes no item's.
    QString statusPrimeiro;
    if (temItens) {
        items->First();
        // The first item's status decides for the whole document.
        statusPrimeiro = items->GetFieldAsString(TItemPedidoNota::statusCalc).trimmed();
    }
    const bool acumulaImpostos = statusPrimeiro != QLatin1String("D");
    if (!temItens) {
        impostoCabecalho->ZeraValores();
    } else if (acumulaImpostos) {
        // An import note's customs tax is its own total, not a sum of the
        // item rows: it survives the zeroing. Without zeroing, every run
        // would add the items again.
        const TKxDecimal vlrII = impostoCabecalho->GetFieldAsDecimal(TPedidoNotaImposto::vlrII);
        const TKxDecimal baseII = impostoCabecalho->GetFieldAsDecimal(TPedidoNotaImposto::BaseII);
        impostoCabecalho->ZeraValores();
        if (notaImportacao) {
            impostoCabecalho->SetFieldDecimal(TPedidoNotaImposto::vlrII, vlrII);
            impostoCabecalho->SetFieldDecimal(TPedidoNotaImposto::BaseII, baseII);
        }
    }

    TKxDecimal totalProduto = totais::kZero;
    TKxDecimal totalServico = totais::kZero;
    TKxDecimal totalDescontoItem = totais::kZero;
    TKxDecimal totalGeral = totais::kZero;
    TKxDecimal totalGeralFinanceiro = totais::kZero;
    TKxDecimal pesoLiquido = totais::kZero;
    TKxDecimal pesoBruto = totais::kZero;
    // The ZFM rates keep four places and are checked item by item with ConfereAliquotaZfm.
    TKxDecimal aliqIcmsZfm(0, 4);
    TKxDecimal aliqPisZfm(0, 4);
    TKxDecimal aliqCofinsZfm(0, 4);
    // zfm is set only by a ZFM item with totalizer "1" and a status other than "D"; haItemZfm is
    // set by any ZFM item.
    bool zfm = false;
    bool haItemZfm = false;
    // With manually entered weights, the header weights are left as typed.
    const bool pesoManual = pedidoNota->GetFieldAsBoolean(TPedidoNota::informouPesoManualmente);
    // Header discount percentage; each item's valor contábil loses that percentage of its net
    // total.
    const TKxDecimal percDesconto = pedidoNota->GetFieldAsDecimal(TPedidoNota::percDesconto);
    const bool usaCest = pedidoNota->UsaCest();
    // Items of one product read its IBPT rates once in this run.
    TPedidoNotaHandle::TEscopoIbpt escopoIbpt;
    // Items of one fiscal classification read its CEST once in this run.
    QHash<qint64, QString> cests;

    // First the items' own totals, so that the expense shares weigh what the
    // items hold now, summed before any share is taken.
    QVector<totais::TPesoItem> pesos;
    // Items that already agree (a note just built, a save after the run) are
    // read where they stand: moving to each one restricts every child of the
    // items to it and back.
    if (temItens && !items->PesosSemMover(pesos)) {
        // Builds one weight per item in cursor order; the same index is later used for the
        // freight, insurance and other-expense shares.
        for (items->First(); !items->Eof(); items->Next()) {
            // An item whose status and totals already agree is not posted
            // here: the second pass below posts every item, with its rules,
            // before its taxes are computed.
            const QString status = items->GetFieldAsString(TItemPedidoNota::statusCalc);
            const QString statusLimpo = status.trimmed();
            // "C" is compared untrimmed, so a padded "C " is rewritten as "C", while "R" and "D"
            // are kept in any padding.
            if (statusLimpo != QLatin1String("R") && statusLimpo != QLatin1String("D") &&
                status != QLatin1String("C")) {
                totais::EditaSePreciso(items);
                items->SetFieldAsString(TItemPedidoNota::statusCalc, QStringLiteral("C"));
            }
            // The item's totals are recomputed and posted before its weights are read.
            items->AtualizaTotaisItem();
            if (items->IsEditing())
                items->Post();
            totais::TPesoItem peso;
            peso.pesoBruto = items->GetFieldAsDecimal(TItemPedidoNota::pesoBrutoTotal);
            peso.quantidade = items->GetFieldAsDecimal(TItemPedidoNota::quantidade);
            peso.totalBruto = items->GetFieldAsDecimal(TItemPedidoNota::totalBruto);
            peso.servico = totais::ItemServico(items);
            pesos << peso;
        }
    }
    const QString regra =
        totais::PreferenciasDocumento(pedidoNota)->GetFieldAsString(TPrefComercial::RateioDespesas).trimmed();
    // A single weight vector serves all three shares, so freight, insurance and other expenses
    // follow the same rule, and each sums to its header value.
    const QVector<TKxDecimal> pesosRateio = totais::PesosRateio(regra, pesos);
    const QVector<TKxDecimal> fretes =
        totais::Rateia(pedidoNota->GetFieldAsDecimal(TPedidoNota::vlrFrete), pesosRateio);
    const QVector<TKxDecimal> seguros =
        totais::Rateia(pedidoNota->GetFieldAsDecimal(TPedidoNota::vlrSeguro), pesosRateio);
    const QVector<TKxDecimal> outras =
        totais::Rateia(pedidoNota->GetFieldAsDecimal(TPedidoNota::vlrOutrasDesp), pesosRateio);

    int indice = 0;
    if (temItens) {
        // indice advances together with Next, keeping it aligned with pesos and the share vectors.
        for (items->First(); !items->Eof(); items->Next(), ++indice) {
            // The item tax dataset is relocated to this item's row after every post and tax
            // computation, so that the reads and writes that follow hit this item's row.
            impostoItem->LocalizaImposto(items->FieldOf(TItemPedidoNota::fk_pedidoNotaImposto)->Value());
            totais::EditaSePreciso(items);
            items->SetFieldDecimal(TItemPedidoNota::VlrFrete, fretes[indice]);
            items->SetFieldDecimal(TItemPedidoNota::VlrSeguro, seguros[indice]);
            items->SetFieldDecimal(TItemPedidoNota::VlrOutrasDesp, outras[indice]);
            const bool servico = pesos[indice].servico;
            // Called before the post with the service flag taken from the weights built above.
            if (Hooks.AliquotasIbpt)
                Hooks.AliquotasIbpt(pedidoNota, servico);
            items->Post();

            impostoItem->LocalizaImposto(items->FieldOf(TItemPedidoNota::fk_pedidoNotaImposto)->Value());
            if (!notaImportacao)
                items->CalculaImpostos(TKxDecimal(0, 2));
            impostoItem->LocalizaImposto(items->FieldOf(TItemPedidoNota::fk_pedidoNotaImposto)->Value());

            totais::EditaSePreciso(items);
            if (usaCest) {
                const qint64 classificacao = items->GetFieldAsLargeInt(TItemPedidoNota::fk_clasFiscal);
                // A classification missing from FATCLASFISCAL is cached as empty, so it is not
                // queried again, and the item receives an empty CEST.
                auto lido = cests.constFind(classificacao);
                if (lido == cests.constEnd()) {
                    const QVector<kxsql::TRow> linhas = kxsql::Select(
                        GetDefaultConnection(),
                        QStringLiteral("SELECT CEST FROM FATCLASFISCAL WHERE PK_CLASFISCAL = :CLASSIFICACAO"),
                        {{QStringLiteral("CLASSIFICACAO"), classificacao}});
                    lido = cests.insert(classificacao, linhas.isEmpty() ? QString() : totais::TextoDe(linhas[0][0]));
                }
                items->SetFieldAsString(TItemPedidoNota::Cest, lido.value());
            }

            TFormulaFiscal* formula = items->GetFormulaFiscal();
            const QString totalizador = totais::Totalizador(formula);
            const bool geraFinanceiro = totais::FormulaGeraFinanceiro(formula);
            const bool itemZfm = items->GetFieldAsBoolean(TItemPedidoNota::descZfm);
            const QString status = items->GetFieldAsString(TItemPedidoNota::statusCalc).trimmed();
            const TKxDecimal totalBruto = items->GetFieldAsDecimal(TItemPedidoNota::totalBruto);
            // The item's discount is what its gross total lost to reach the
            // net total, before the free-zone discount comes off.
            totalDescontoItem += totalBruto - items->GetFieldAsDecimal(TItemPedidoNota::totalLiquido);

            // Only goods whose totalizer is "1" or "2" enter the product total.
            if (!servico && (totalizador == QLatin1String("1") || totalizador == QLatin1String("2")))
                totalProduto += totalBruto;

            TKxDecimal descontoZfm = totais::kZero;
            if (itemZfm) {
                haItemZfm = true;
                // The discount is read from the item's current tax row before the net total is
                // lowered.
                descontoZfm = TPedidoNotaImposto::GetValorDescontoZFM(
                    impostoItem, items->GetFieldAsBoolean(TItemPedidoNota::consumo));
                items->Post();
                impostoItem->LocalizaImposto(items->FieldOf(TItemPedidoNota::fk_pedidoNotaImposto)->Value());
                // The order matters: taxes are first computed with the discount, then the net
                // total is reduced by it and posted, then the taxes are computed again with zero
                // on the reduced net.
                items->CalculaImpostos(descontoZfm);
                totais::EditaSePreciso(items);
                items->SetFieldDecimal(TItemPedidoNota::totalLiquido,
                                       items->GetFieldAsDecimal(TItemPedidoNota::totalLiquido) - descontoZfm);
                items->Post();
                impostoItem->LocalizaImposto(items->FieldOf(TItemPedidoNota::fk_pedidoNotaImposto)->Value());
                items->CalculaImpostos(TKxDecimal(0, 2));
                impostoItem->LocalizaImposto(items->FieldOf(TItemPedidoNota::fk_pedidoNotaImposto)->Value());
                totais::EditaSePreciso(items);
            }
            // A free-zone service counts net of its own free-zone discount.
            if (servico)
                totalServico += totalBruto - descontoZfm;

            const TKxDecimal totalLiquido = items->GetFieldAsDecimal(TItemPedidoNota::totalLiquido);
            const TKxDecimal vlrIpi = impostoItem->GetFieldAsDecimal(TPedidoNotaImposto::vlrIPI);
            const TKxDecimal vlrSubst = impostoItem->GetFieldAsDecimal(TPedidoNotaImposto::vlrSubst);
            const TKxDecimal fcpSt = impostoItem->GetFieldAsDecimal(TPedidoNotaImposto::VlrFundoPobrezaSt);
            const TKxDecimal encargoItem = items->GetValorEncargoFinanItem();
            // Example: net 100.00, IPI 10.00, no charge and a header discount of 5% give 100 + 10
            // - 5 = 105.00 before ST and other expenses.
            TKxDecimal valorContabil =
                totalLiquido + vlrIpi + encargoItem - (totalLiquido * percDesconto).Dividido(totais::kCemTotais, 10);

            if (itemZfm) {
                totais::ConfereAliquotaZfm(aliqIcmsZfm, items->GetFieldAsDecimal(TItemPedidoNota::aliqICMS));
                totais::ConfereAliquotaZfm(aliqPisZfm, items->GetFieldAsDecimal(TItemPedidoNota::aliqPIS));
                totais::ConfereAliquotaZfm(aliqCofinsZfm, items->GetFieldAsDecimal(TItemPedidoNota::aliqCOFINS));
            }

            if (!pesoManual) {
                pesoLiquido += items->GetFieldAsDecimal(TItemPedidoNota::pesoLiquidoTotal);
                pesoBruto += items->GetFieldAsDecimal(TItemPedidoNota::pesoBrutoTotal);
            }
            // FCP-ST is added only when the ST value itself is positive.
            if (vlrSubst.Sign() > 0)
                valorContabil += vlrSubst + fcpSt;
            // Only document type "1" adds the item's share of other expenses to its valor
            // contábil.
            if (tipoDocumento == QLatin1String("1"))
                valorContabil += items->GetFieldAsDecimal(TItemPedidoNota::VlrOutrasDesp);
            items->SetFieldDecimal(TItemPedidoNota::valorContabil, totais::Centavos(valorContabil));
            items->Post();

            // The ICMS base in cents, as the note prints it and the header adds
            // it; a row already in cents and not in edit is left as it stands.
            if (impostoItem->Active() && !impostoItem->IsEmpty() &&
                (impostoItem->IsEditing() || impostoItem->IsFieldNull(TPedidoNotaImposto::baseICMS) ||
                 totais::Centavos(impostoItem->GetFieldAsDecimal(TPedidoNotaImposto::baseICMS)) !=
                     impostoItem->GetFieldAsDecimal(TPedidoNotaImposto::baseICMS))) {
                // Rounded and posted through the item tax row so that the header accumulation
                // below reads the base in cents.
                totais::EditaSePreciso(impostoItem);
                impostoItem->SetFieldDecimal(
                    TPedidoNotaImposto::baseICMS,
                    totais::Centavos(impostoItem->GetFieldAsDecimal(TPedidoNotaImposto::baseICMS)));
                impostoItem->Post();
            }

            // Items with status "D" add nothing to the totals and nothing to the header tax row.
            if (status != QLatin1String("D")) {
                // A ZFM item's value leaves out ST and FCP-ST.
                const TKxDecimal valorItem = itemZfm ? totalLiquido + vlrIpi : totalLiquido + vlrIpi + vlrSubst + fcpSt;
                if (geraFinanceiro) {
                    totalGeralFinanceiro += valorItem;
                    // The financial total loses each item's desonerated ICMS here; totalGeral
                    // loses the header's value at the end of the run.
                    totalGeralFinanceiro -= impostoItem->GetFieldAsDecimal(TPedidoNotaImposto::VlrIcmsDeson);
                }
                if (totalizador == QLatin1String("1")) {
                    totalGeral += valorItem;
                    if (itemZfm)
                        zfm = true;
                }
                if (acumulaImpostos)
                    impostoCabecalho->AcumulaImpostoItem(impostoItem, !totais::IcmsDiferido(formula));
            }
        }
    }

    // Extra natures: typed tax lines of their own, added to the header's tax
    // row and their IPI and ST to the total. A header that kept its imported
    // values was not zeroed this run, so it takes nothing more: adding them
    // to it would count them again at every run.
    TPedidoNotaNaturezaExtra* naturezas = pedidoNota->GetNaturezaExtra();
    if (naturezas && naturezas->Active() && !naturezas->IsEmpty()) {
        // A pending edit is posted so that the loop reads the row's current values.
        if (naturezas->IsEditing())
            naturezas->Post();
        TKxDecimal vlrIpiNaturezas = totais::kZero;
        TKxDecimal vlrSubstNaturezas = totais::kZero;
        naturezas->PushBookmark();
        try {
            for (naturezas->First(); !naturezas->Eof(); naturezas->Next()) {
                if (acumulaImpostos)
                    impostoCabecalho->AcumulaNaturezaExtra(naturezas);
                vlrIpiNaturezas += naturezas->GetFieldAsDecimal(TPedidoNotaNaturezaExtra::VLRIPI);
                vlrSubstNaturezas += naturezas->GetFieldAsDecimal(TPedidoNotaNaturezaExtra::VLRSUBST);
            }
        } catch (...) {
            naturezas->PopBookmark();
            throw;
        }
        naturezas->PopBookmark();
        // IPI and ST of the natures enter the total even when the header tax row was not
        // accumulated.
        totalGeral += vlrIpiNaturezas + vlrSubstNaturezas;
    }

    if (!pesoManual) {
        pedidoNota->SetFieldDecimal(TPedidoNota::pesoliquido, pesoLiquido);
        pedidoNota->SetFieldDecimal(TPedidoNota::pesobruto, pesoBruto);
    }
    pedidoNota->SetFieldDecimal(TPedidoNota::totalProduto, totais::Centavos(totalProduto));
    pedidoNota->SetFieldDecimal(TPedidoNota::totalServico, totais::Centavos(totalServico));
    pedidoNota->SetFieldDecimal(TPedidoNota::totalDescontoItem, totais::Centavos(totalDescontoItem));
    // The header discount and charge are taken of these totals: written first.
    pedidoNota->SetFieldDecimal(TPedidoNota::totalGeral, totais::Centavos(totalGeral));

    // The header expenses, discount and charge, by the first item.
    bool primeiroD = false;
    // The financial part of the header expenses also follows the first item's formula.
    bool financeiroPrimeiro = false;
    if (temItens) {
        items->First();
        primeiroD = items->GetFieldAsString(TItemPedidoNota::statusCalc).trimmed() == QLatin1String("D");
        financeiroPrimeiro = totais::FormulaGeraFinanceiro(items->GetFormulaFiscal());
    }
    const QString tipoFrete = pedidoNota->GetFieldAsString(TPedidoNota::tipoFrete).trimmed();
    const TKxDecimal vlrFrete = pedidoNota->GetFieldAsDecimal(TPedidoNota::vlrFrete);
    // When the first item is "D", the header expenses and freight are left out, and the total
    // stays the sum of the items.
    if (!primeiroD) {
        // Example: charge 5.00, discount 10.00, other expenses 20.00 and insurance 3.00 add 18.00;
        // freight is handled separately below.
        const TKxDecimal despesas = pedidoNota->GetValorEncargoFinan() - pedidoNota->GetValorDesconto() +
                                    pedidoNota->GetFieldAsDecimal(TPedidoNota::vlrOutrasDesp) +
                                    pedidoNota->GetFieldAsDecimal(TPedidoNota::vlrSeguro);
        totalGeral += despesas;
        if (financeiroPrimeiro)
            totalGeralFinanceiro += despesas;
        if (tipoFrete == QLatin1String("2") && financeiroPrimeiro)
            totalGeralFinanceiro += vlrFrete;
        if (tipoDocumento == QLatin1String("4") && tipoFrete == QLatin1String("1") && financeiroPrimeiro &&
            pedidoNota->GetFieldAsBoolean(TPedidoNota::FreteRemetenteSomaFin))
            totalGeralFinanceiro += vlrFrete;
        // Freight enters the total for freight types "1" and "2" whatever the first item's
        // formula; the financial total takes it only under the conditions above.
        if (tipoFrete == QLatin1String("1") || tipoFrete == QLatin1String("2"))
            totalGeral += vlrFrete;
    }
    pedidoNota->SetFieldDecimal(TPedidoNota::totalGeral, totais::Centavos(totalGeral));

    if (tipoDocumento == QLatin1String("4"))
        AplicaValorMinimoIR(pedidoNota);

    pedidoNota->SetFieldDecimal(TPedidoNota::totalGeralFinanceiro, totais::Centavos(totalGeralFinanceiro));

    // The messages the run writes: the old ones go once, then every rule that
    // applies adds its own.
    ApagaMensagensFiscais(pedidoNota);
    // The ST message is written only when the own-operation ICMS is positive, and it prints the
    // header's ST value.
    if (impostoCabecalho->GetFieldAsDecimal(TPedidoNotaImposto::valorIcmsOpPropria).Sign() > 0)
        GeraMensagemSubstTrib(pedidoNota, impostoCabecalho->GetFieldAsDecimal(TPedidoNotaImposto::vlrSubst));
    bool consumoPrimeiro = false;
    if (temItens) {
        items->First();
        consumoPrimeiro = items->GetFieldAsBoolean(TItemPedidoNota::consumo);
    }
    // The first item's consumo flag alone can suppress the ZFM messages.
    if (zfm && !consumoPrimeiro)
        GeraMensagensZFM(pedidoNota, aliqIcmsZfm, aliqPisZfm, aliqCofinsZfm);
    if (haItemZfm)
        AjustaImpostosZFM(pedidoNota);
    TEmpresa* empresa = pedidoNota->GetEmpresa();
    if (empresa && !empresa->IsEmpty() && empresa->GetFieldAsBoolean(TEmpresa::optanteSimples))
        GeraMensagensSimples(pedidoNota);

    totais::EditaSePreciso(impostoCabecalho);
    // Subtracted last, so the messages and the ZFM adjustment above read the total before the
    // desonerated ICMS comes off.
    const TKxDecimal deson = impostoCabecalho->GetFieldAsDecimal(TPedidoNotaImposto::VlrIcmsDeson);
    totais::EditaSePreciso(pedidoNota);
    pedidoNota->SetFieldDecimal(TPedidoNota::totalGeral,
                                totais::Centavos(pedidoNota->GetFieldAsDecimal(TPedidoNota::totalGeral) - deson));
    // Only the tax row is posted here; the header row is left in edit.
    impostoCabecalho->Post();
    // The items' own posts above asked for a recomputation that this run is.
    items->RecalcularTotais = false;
}

void TPedidoNotaTotais::AplicaValorMinimoIR(TPedidoNota* pedidoNota)
{
    TCliForGeneric* cliente = pedidoNota->GetCliFor();
    // Applies only to a client with a CPF.
    if (!cliente || cliente->IsEmpty() || cliente->GetFieldAsString(TCliForGeneric::CPF).trimmed().isEmpty())
        return;
    // The limit comes from the session's preferences, not the document's company.
    TPrefComercial* preferencias = totais::PreferenciasDaSessao();
    const TKxDecimal limite = preferencias->GetFieldAsDecimal(TPrefComercial::ValorMinimoIR);
    if (!preferencias->GetFieldAsBoolean(TPrefComercial::DispensarAcumIR) && Hooks.AcumulaIR)
        Hooks.AcumulaIR(pedidoNota);

    TPedidoNotaImposto* imposto = pedidoNota->GetImposto();
    // Example: with a 10.00 limit, IR 9.50 or exactly 10.00 is zeroed and 10.01 is kept; a client
    // that withholds PCC on goods always keeps it.
    if (imposto->GetFieldAsDecimal(TPedidoNotaImposto::vlrIR) > limite ||
        totais::ConfigCliente(pedidoNota).reterPccProduto)
        return;
    totais::EditaSePreciso(imposto);
    // The header row is set here but not posted; inside CalculaTotais it is posted at the end of
    // the run.
    imposto->SetFieldDecimal(TPedidoNotaImposto::vlrIR, totais::kZero);
    imposto->SetFieldDecimal(TPedidoNotaImposto::baseIR, totais::kZero);
    TItemPedidoNota* items = pedidoNota->GetItems();
    // The header IR is zeroed even when the item list is inactive.
    if (!items->Active())
        return;
    TPedidoNotaImposto* impostoItem = items->GetImposto();
    // Leaves the item cursor at the end; when this runs inside CalculaTotais, the guard restores
    // it.
    for (items->First(); !items->Eof(); items->Next()) {
        impostoItem->LocalizaImposto(items->FieldOf(TItemPedidoNota::fk_pedidoNotaImposto)->Value());
        if (!impostoItem->Active() || impostoItem->IsEmpty())
            continue;
        totais::EditaSePreciso(impostoItem);
        impostoItem->SetFieldDecimal(TPedidoNotaImposto::vlrIR, totais::kZero);
        impostoItem->SetFieldDecimal(TPedidoNotaImposto::baseIR, totais::kZero);
        impostoItem->Post();
    }
}

void TPedidoNotaTotais::ApagaMensagensFiscais(TPedidoNota* pedidoNota)
{
    TPedidoNotaMensagem* mensagens = pedidoNota->GetMensagens();
    if (!mensagens->Active())
        return;
    mensagens->First();
    // The cursor advances only when a row is kept, since after a Delete the loop reads the row the
    // cursor now stands on.
    while (!mensagens->Eof()) {
        if (mensagens->GetFieldAsString(TPedidoNotaMensagem::obs) == totais::kObsFiscal)
            mensagens->Delete();
        else
            mensagens->Next();
    }
}

void TPedidoNotaTotais::GeraMensagemSubstTrib(TPedidoNota* pedidoNota, const TKxDecimal& valor)
{
    // Only outgoing documents receive this message.
    if (!totais::DocumentoSaida(pedidoNota))
        return;
    totais::AcrescentaMensagem(pedidoNota, QStringLiteral("VALOR ICMS SUBST. - ") + FormataValor(valor));
}

void TPedidoNotaTotais::GeraMensagensZFM(TPedidoNota* pedidoNota, const TKxDecimal& aliqIcms, const TKxDecimal& aliqPis,
                                         const TKxDecimal& aliqCofins)
{
    // Written for outgoing documents and for type "3".
    if (!totais::DocumentoSaida(pedidoNota) && totais::Tipo(pedidoNota) != QLatin1String("3"))
        return;
    TPedidoNotaImposto* imposto = pedidoNota->GetImposto();
    // The five messages are numbered in this order after any fiscal ones already written in the
    // run.
    totais::AcrescentaMensagem(pedidoNota, FormataAliquota(aliqIcms) + QStringLiteral(" % ICMS - ") +
                                               FormataValor(imposto->GetFieldAsDecimal(TPedidoNotaImposto::vlrICMS)));
    totais::AcrescentaMensagem(pedidoNota, FormataAliquota(aliqPis) + QStringLiteral(" % PIS - ") +
                                               FormataValor(imposto->GetFieldAsDecimal(TPedidoNotaImposto::vlrPIS)));
    totais::AcrescentaMensagem(pedidoNota, FormataAliquota(aliqCofins) + QStringLiteral(" % COFINS - ") +
                                               FormataValor(imposto->GetFieldAsDecimal(TPedidoNotaImposto::vlrCOFINS)));
    totais::AcrescentaMensagem(pedidoNota,
                               QStringLiteral("TOTAL MERCADORIA: ") + FormataValor(pedidoNota->GetTotalMercadorias()));
    totais::AcrescentaMensagem(pedidoNota, QStringLiteral("VALOR TOTAL : ") +
                                               FormataValor(pedidoNota->GetFieldAsDecimal(TPedidoNota::totalGeral)));
}

void TPedidoNotaTotais::AjustaImpostosZFM(TPedidoNota* pedidoNota)
{
    if (!totais::DocumentoSaida(pedidoNota) && totais::Tipo(pedidoNota) != QLatin1String("3"))
        return;
    // The six columns zeroed on the header and on each ZFM item's tax row.
    static const QVector<int> zerados = {TPedidoNotaImposto::baseICMS,   TPedidoNotaImposto::vlrICMS,
                                         TPedidoNotaImposto::basePIS,    TPedidoNotaImposto::vlrPIS,
                                         TPedidoNotaImposto::baseCOFINS, TPedidoNotaImposto::vlrCOFINS};
    TPedidoNotaImposto* imposto = pedidoNota->GetImposto();
    totais::EditaSePreciso(imposto);
    // Example: a product total of 1000.00 and a general total of 930.00 give 70.00 exempt. The
    // header row is left in edit, not posted.
    imposto->SetFieldDecimal(TPedidoNotaImposto::isentoICMS,
                             pedidoNota->GetFieldAsDecimal(TPedidoNota::totalProduto) -
                                 pedidoNota->GetFieldAsDecimal(TPedidoNota::totalGeral));
    for (int coluna : zerados)
        imposto->SetFieldDecimal(coluna, totais::kZero);

    TItemPedidoNota* items = pedidoNota->GetItems();
    if (!items->Active())
        return;
    TPedidoNotaImposto* impostoItem = items->GetImposto();
    for (items->First(); !items->Eof(); items->Next()) {
        // Only ZFM items have their tax rows changed.
        if (!items->GetFieldAsBoolean(TItemPedidoNota::descZfm))
            continue;
        impostoItem->LocalizaImposto(items->FieldOf(TItemPedidoNota::fk_pedidoNotaImposto)->Value());
        if (!impostoItem->Active() || impostoItem->IsEmpty())
            continue;
        totais::EditaSePreciso(impostoItem);
        // Each ZFM item's exempt ICMS is its gross total minus its valor contábil, set before the
        // columns are zeroed.
        impostoItem->SetFieldDecimal(TPedidoNotaImposto::isentoICMS,
                                     items->GetFieldAsDecimal(TItemPedidoNota::totalBruto) -
                                         items->GetFieldAsDecimal(TItemPedidoNota::valorContabil));
        for (int coluna : zerados)
            impostoItem->SetFieldDecimal(coluna, totais::kZero);
        impostoItem->Post();
    }
}

void TPedidoNotaTotais::GeraMensagensSimples(TPedidoNota* pedidoNota)
{
    // Only outgoing documents receive Simples messages.
    if (!totais::DocumentoSaida(pedidoNota))
        return;
    TItemPedidoNota* items = pedidoNota->GetItems();
    TKxDecimal credito(0, 2);
    TKxDecimal somaLiquido(0, 2);
    TKxDecimal somaAliquotas(0, 4);
    if (items->Active() && !items->IsEmpty()) {
        QString ufOrigem;
        TEmpresa* empresa = pedidoNota->GetEmpresa();
        if (empresa && !empresa->IsEmpty())
            ufOrigem = empresa->GetFieldAsString(TEmpresa::fk_uf).trimmed();
        QString ufDestino;
        TCliForEndereco* endereco = pedidoNota->GetEndComercial();
        if (endereco && !endereco->IsEmpty())
            ufDestino = endereco->GetFieldAsString(TCliForEndereco::fk_uf).trimmed();
        items->PushBookmark();
        try {
            for (items->First(); !items->Eof(); items->Next()) {
                // One query per item, with no caching; the percentage is cast to text and parsed
                // by DecimalDe.
                const QVector<kxsql::TRow> linhas = kxsql::Select(
                    GetDefaultConnection(),
                    QStringLiteral("SELECT CAST(PERCCREDSN AS VARCHAR(30)) FROM FATMACRO WHERE PK_MACRO = :FORMULA"),
                    {{QStringLiteral("FORMULA"), items->GetFieldAsString(TItemPedidoNota::fk_macro)}});
                TKxDecimal percentual = linhas.isEmpty() ? TKxDecimal(0, 4) : totais::DecimalDe(linhas[0][0]);
                // A missing or zero percentage falls back to the ICMS class rate between the
                // origin and destination UFs; without that too, the item adds no credit.
                if (percentual.IsZero()) {
                    TFormulaFiscal* formula = items->GetFormulaFiscal();
                    TClasseIcms* classe = formula && !formula->IsEmpty() ? formula->GetClasseIcms() : nullptr;
                    TClasseICMSInfo info;
                    if (classe && !classe->IsEmpty() && classe->GetClasseICMSInfo(ufOrigem, ufDestino, info, QString()))
                        percentual = info.Aliquota;
                }
                const TKxDecimal liquido = items->GetFieldAsDecimal(TItemPedidoNota::totalLiquido);
                // Example: items of 100.00 and 200.00 at 2.5% add up to a credit of 7.50 over a
                // net of 300.00.
                credito += (liquido * percentual).Dividido(totais::kCemTotais, 10);
                somaLiquido += liquido;
                somaAliquotas += percentual;
            }
        } catch (...) {
            items->PopBookmark();
            throw;
        }
        items->PopBookmark();
    }

    if (totais::ConfigCliente(pedidoNota).contribuinte) {
        // A contributor whose items have no rate at all receives no message.
        if (somaAliquotas.Sign() <= 0)
            return;
        // The rate the credit stands for over the whole note, whatever the
        // number of items.
        const TKxDecimal aliquota = somaLiquido.IsZero()
                                        ? TKxDecimal(0, 2)
                                        : RoundDecimals((credito * totais::kCemTotais).Dividido(somaLiquido, 10), 2);
        // Continuing the example, 7.50 × 100 / 300 gives a rate of 2.50.
        totais::AcrescentaMensagem(pedidoNota,
                                   QStringLiteral("DOCUMENTO EMITIDO POR ME OU OPTANTE PELO SIMPLES NACIONAL. "
                                                  "NAO GERA DIREITO AO CREDITO FISCAL DE IPI"));
        totais::AcrescentaMensagem(
            pedidoNota,
            QStringLiteral("PERMITE O APROVEITAMENTO DO CRÉDITO DE ICMS NO VALOR DE R$ ") + FormataValor(credito));
        totais::AcrescentaMensagem(pedidoNota, QStringLiteral("CORRESPONDENTE À ALIQUOTA DE ") +
                                                   FormataAliquota(aliquota) +
                                                   QStringLiteral("%, NOS TERMOS DO ART. 23 DA LC 123 "));
        return;
    }
    TEmpresa* empresa = pedidoNota->GetEmpresa();
    // A non-contributor receives the generic message only when the company has msgsimples set.
    if (empresa && !empresa->IsEmpty() && empresa->GetFieldAsBoolean(TEmpresa::msgsimples))
        totais::AcrescentaMensagem(pedidoNota,
                                   QStringLiteral("DOCUMENTO EMITIDO POR ME OU OPTANTE PELO SIMPLES NACIONAL.") +
                                       QStringLiteral(" NAO GERA DIREITO AO CREDITO FISCAL DE ICMS, ISS E DE IPI"));
}
