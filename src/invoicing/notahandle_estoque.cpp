// The stock side of notes: goods items become stock movements valued at the
// cost that feeds the average price, transfers between places, the goods
// lying with a processor, and the removal of a note's movements.
#include "notahandle.h"

#include "arquivoexclusivo.h"
#include "guardaitensnota.h"

#include "config.h"
#include "cliforgeneric.h"
#include "empresa.h"
#include "estoque.h"
#include "estoquedao.h"
#include "fatcfop.h"
#include "itemnota.h"
#include "itemnotaentrada.h"
#include "itemnotalink.h"
#include "itemnotamovestoquelink.h"
#include "itempedidonotalink.h"
#include "itempedidosaida.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxrounding.h"
#include "movestoque.h"
#include "movestoquedao.h"
#include "movestoquehandle.h"
#include "nota.h"
#include "notadao.h"
#include "notaentrada.h"
#include "notasaida.h"
#include "operfisica.h"
#include "opernota.h"
#include "pedidonotaimposto.h"
#include "prefcomercial.h"
#include "produto.h"
#include "reservaprodutohandle.h"
#include "runtimesession.h"
#include "sqlcomando.h"
#include "tabelaprecodao.h"
#include "kxsql.h"

namespace notaestoque {

// Four-decimal zero for comparisons and empty quantities, 100 for percentages, and the
// produtoservico code that marks goods.
const TKxDecimal kZero(0, 4);
const TKxDecimal kCem(100, 0);
const QString kProduto = QStringLiteral("P");

// The note's class decides the direction: only a TNotaSaida is outgoing, and every other note
// class counts as incoming.
bool EhSaida(TNota* nota)
{
    return qobject_cast<TNotaSaida*>(nota) != nullptr;
}

// A null object reads as false, so a missing operation, preference or CFOP turns each option off.
bool Flag(TBusiness* objeto, int coluna)
{
    return objeto && objeto->GetFieldAsBoolean(coluna);
}

TEmpresa* EmpresaSessao()
{
    return RunTimeSession()->GetSession()->GetEmpresa();
}

TPrefComercial* PrefSessao()
{
    return EmpresaSessao()->GetPrefComercial();
}

// Trimmed, so comparisons against literals such as "1", "2" or "P" ignore surrounding blanks.
QString Texto(TBusiness* objeto, int coluna)
{
    return objeto->GetFieldAsString(coluna).trimmed();
}

// Names the note and item in error texts, e.g. "nota 123, item 4".
QString Identifica(TNota* nota, TItemNota* items)
{
    return QStringLiteral("nota %1, item %2")
        .arg(Texto(nota, TPedidoNota::numero), Texto(items, TItemPedidoNota::numeroItem));
}

// A goods item with no quantity in the stock unit cannot be valued per unit.
void ExigeQuantidadeConvertida(TNota* nota, TItemNota* items)
{
    // Zero and negative quantities are both refused, because every per-unit value in the cost is
    // divided by this quantity.
    if (items->GetFieldAsDecimal(TItemNota::qtdconvreal) <= kZero)
        throw EKxError(QStringLiteral("-Não é possível movimentar o estoque da %1: a quantidade na unidade de "
                                      "estoque do produto %2 é zero.")
                           .arg(Identifica(nota, items), Texto(items, TItemPedidoNota::fk_produto)));
}

TProduto* ProdutoDoItem(TItemNota* items)
{
    return items->GetProduto();
}

// Items with no product, or with a product not marked "P", are left out of stock posting.
bool ItemDeMercadoria(TItemNota* items)
{
    TProduto* produto = ProdutoDoItem(items);
    return produto && Texto(produto, TProduto::produtoservico) == kProduto;
}

// The share of the note's beneficiation cost that falls on the current item,
// by the apportionment the note's company chose.
TKxDecimal ParteBeneficiamento(TNota* nota, TItemNota* items)
{
    const TKxDecimal custo = nota->GetFieldAsDecimal(TPedidoNota::vlrCustoBeneficiamento);
    // A zero beneficiation cost returns zero before the company preference is read.
    if (custo.IsZero())
        return kZero;
    TEmpresa* empresaNota = nota->GetEmpresa();
    const QString rateio =
        empresaNota ? Texto(empresaNota->GetPrefComercial(), TPrefComercial::RateioDespesas) : QString();
    TKxDecimal parte, base;
    // The apportionment key comes from the note's company preference. "1" uses gross weight over
    // the note's gross weight. "2" uses quantity over the quantity of goods items only. Anything
    // else, including a note with no company, uses net total over the product total.
    if (rateio == QLatin1String("1")) {
        parte = items->GetFieldAsDecimal(TItemPedidoNota::pesoBrutoTotal);
        base = nota->GetFieldAsDecimal(TPedidoNota::pesobruto);
    } else if (rateio == QLatin1String("2")) {
        parte = items->GetFieldAsDecimal(TItemPedidoNota::quantidade);
        TGuardaItensNota guarda(items);
        // The base adds up the quantity of every goods item on the note, whichever item is
        // current.
        for (items->First(); !items->Eof(); items->Next())
            if (ItemDeMercadoria(items))
                base += items->GetFieldAsDecimal(TItemPedidoNota::quantidade);
    } else {
        parte = items->GetFieldAsDecimal(TItemPedidoNota::totalLiquido);
        base = nota->GetFieldAsDecimal(TPedidoNota::totalProduto);
    }
    const TKxDecimal quantidade = items->GetFieldAsDecimal(TItemPedidoNota::quantidade);
    // A zero base or item quantity is refused, naming note and item, rather than divided by.
    if (base <= kZero || quantidade <= kZero)
        throw EKxError(QStringLiteral("-Não é possível ratear o custo de beneficiamento da %1: a base do rateio "
                                      "ou a quantidade do item é zero.")
                           .arg(Identifica(nota, items)));
    // The result is per unit of the item. For example, a cost of 100 with part 30 of base 120 over
    // quantity 5 gives 100 × 0.25 / 5 = 5.00.
    return (custo * parte.Dividido(base, 10)).Dividido(quantidade, 10);
}

// One movement row the transfer writes itself, applied and linked to the item.
qint64 MovimentoTransferencia(TNota* nota, TItemNota* items, int local, bool entrada, const TKxDecimal& valor,
                              const QString& descricao)
{
    // Builds and applies a single movement row itself, keyed from the FATMOVESTOQUE generator and
    // dated now by the connection's clock.
    TMovEstoque movimento;
    movimento.LoadNew();
    movimento.Append();
    const qint64 chave = GetDefaultConnection()->NextID(QStringLiteral("FATMOVESTOQUE"), false);
    // The quantity is in the stock unit when it is known, and falls back to the item's own
    // quantity when the converted quantity is zero.
    const TKxDecimal quantidade = items->GetFieldAsDecimal(TItemNota::qtdconvreal) > kZero
                                      ? items->GetFieldAsDecimal(TItemNota::qtdconvreal)
                                      : items->GetFieldAsDecimal(TItemPedidoNota::quantidade);
    movimento.SetFieldAsInteger(TMovEstoque::pk_movEstoque, chave);
    movimento.SetFieldAsInteger(TMovEstoque::fk_localEstoque, local);
    movimento.SetFieldAsString(TMovEstoque::fk_produto, Texto(items, TItemPedidoNota::fk_produto));
    TProduto* produto = ProdutoDoItem(items);
    // The unit is the product's stock unit, or the item's physical unit when the item has no
    // product.
    movimento.SetFieldAsString(TMovEstoque::fk_unidadeFisica, produto ? Texto(produto, TProduto::fk_unidadeEstoque)
                                                                      : Texto(items, TItemPedidoNota::fk_unidadeFisica));
    movimento.SetFieldAsDateTime(TMovEstoque::data, GetDefaultConnection()->DATETIME());
    movimento.SetFieldDecimal(TMovEstoque::quantEntrada, entrada ? quantidade : kZero);
    movimento.SetFieldDecimal(TMovEstoque::quantSaida, entrada ? kZero : quantidade);
    movimento.SetFieldAsString(TMovEstoque::tipoLancamento, entrada ? QStringLiteral("E") : QStringLiteral("S"));
    movimento.SetFieldDecimal(TMovEstoque::vlrUnitProduto, valor.Rescaled(4));
    movimento.SetFieldAsString(TMovEstoque::documento, Texto(nota, TPedidoNota::numero));
    movimento.SetFieldAsString(TMovEstoque::descricao, descricao);
    movimento.Post();
    movimento.ApplyUpdates(0);
    // The link is written only after ApplyUpdates, so that the movement row exists when
    // ITEMNOTAMOVESTOQUELINK names it.
    TNotaHandle::GravaLinkMovEstoque(items, &movimento);

    // An entry updates the average price of the company that owns the destination place, under
    // kind "CO". An exit updates the note's company, under kind "VE".
    const int empresa = entrada ? TEstoqueDAO::EmpresaDoLocal(local) : nota->GetFieldAsInteger(TPedidoNota::fk_empresa);
    TMovEstoqueDAO::ExecutaPrecoMedio(empresa, nota->GetFieldAsInteger(TPedidoNota::fk_clifor),
                                      movimento.GetFieldAsDateTime(TMovEstoque::data).date(),
                                      nota->PKValue().toLongLong(), 0, Texto(items, TItemPedidoNota::fk_produto),
                                      entrada ? QStringLiteral("CO") : QStringLiteral("VE"), quantidade, valor, chave);
    // The key is returned so that the destination row's description can name the origin movement.
    return chave;
}

// What comes back from the processor on the current incoming item leaves
// (sinal -1) or, on its reversal, goes back into (sinal 1) the balance row
// of the outgoing item its link names; no row, no change.
void AjustaSaldoRetorno(TNota* nota, TItemNota* items, int sinal)
{
    // Only the link's current row is used; an inactive or empty link leaves the balance as it was.
    TItemNotaLink* link = items->GetItemNotaLink();
    if (!link->Active() || link->IsEmpty())
        return;
    // The balance moves by sinal × quantity, passed as a double. An UPDATE that matches no row
    // changes nothing and raises nothing.
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("UPDATE SALDOESTQTERCEIRO SET SALDO = SALDO + :QTD, DATA = CURRENT_DATE "
                               "WHERE FK_CLIFOR = :CLIFOR AND FK_PRODUTO = :PRODUTO AND FK_ITEMPEDIDONOTA = :ITEM"),
                {{QStringLiteral("QTD"), sinal * items->GetFieldAsDecimal(TItemPedidoNota::quantidade).ToDouble()},
                 {QStringLiteral("CLIFOR"), nota->GetFieldAsInteger(TPedidoNota::fk_clifor)},
                 {QStringLiteral("PRODUTO"), Texto(items, TItemPedidoNota::fk_produto)},
                 {QStringLiteral("ITEM"), link->GetFieldAsLargeInt(TItemNotaLink::fk_itemNotaDest)}});
}

// The goods a beneficiation note sends to its processor (outgoing, "1")
// become a balance row per item, deleted on the reversal; what an incoming
// note ("2") brings back lowers the row of the item that sent it.
void ProcessaSaldoTerceiros(TNota* nota, bool estorno)
{
    TOperNota* operacao = nota->GetOperNota();
    // Notes whose operation is not beneficiation, or that have no operation, touch no processor
    // balance.
    if (!Flag(operacao, TOperNota::beneficiamento))
        return;
    const QString tipoBenef = Texto(operacao, TOperNota::operacaoBenef);
    const bool saida = EhSaida(nota);
    TKxConnection* conexao = GetDefaultConnection();
    TItemNota* items = nota->GetItems();
    TGuardaItensNota guarda(items);
    for (items->First(); !items->Eof(); items->Next()) {
        // On an incoming note only return type "2" adjusts balances, and every other type is
        // skipped.
        if (!saida) {
            if (tipoBenef == QLatin1String("2"))
                AjustaSaldoRetorno(nota, items, estorno ? 1 : -1);
            continue;
        }
        // On an outgoing note only send type "1" creates or deletes balance rows.
        if (tipoBenef != QLatin1String("1"))
            continue;
        const QVariantMap chave{{QStringLiteral("CLIFOR"), nota->GetFieldAsInteger(TPedidoNota::fk_clifor)},
                                {QStringLiteral("PRODUTO"), Texto(items, TItemPedidoNota::fk_produto)},
                                {QStringLiteral("ITEM"), items->FieldOf(TItemPedidoNota::pk_itemPedidoNota)->Value()}};
        // A reversal deletes the item's balance row. If no row was deleted, the reversal stops
        // with an error naming note and item, so that a posting that never happened is not
        // reversed silently.
        if (estorno) {
            if (kxsql::Exec(conexao,
                            QStringLiteral("DELETE FROM SALDOESTQTERCEIRO WHERE FK_CLIFOR = :CLIFOR "
                                           "AND FK_PRODUTO = :PRODUTO AND FK_ITEMPEDIDONOTA = :ITEM"),
                            chave) == 0)
                throw EKxError(QStringLiteral("-O saldo de terceiros da %1 não foi encontrado.")
                                   .arg(Identifica(nota, items)));
            continue;
        }
        // A posting inserts a new row holding the item's full quantity, keyed from the
        // SALDOESTQTERCEIRO generator and dated today.
        QVariantMap linha = chave;
        linha.insert(QStringLiteral("PK"), conexao->NextID(QStringLiteral("SALDOESTQTERCEIRO"), false));
        linha.insert(QStringLiteral("SALDO"), items->GetFieldAsDecimal(TItemPedidoNota::quantidade).ToDouble());
        kxsql::Exec(conexao,
                    QStringLiteral("INSERT INTO SALDOESTQTERCEIRO (PK_SALDOESTQTERCEIRO, FK_CLIFOR, FK_PRODUTO, "
                                   "FK_ITEMPEDIDONOTA, SALDO, DATA) VALUES (:PK, :CLIFOR, :PRODUTO, :ITEM, :SALDO, "
                                   "CURRENT_DATE)"),
                    linha);
    }
}

} // namespace notaestoque

void TNotaHandle::MovimentaEstoque(TNota* nota)
{
    ProcessaEstoque(nota, false);
}

void TNotaHandle::EstornaEstoque(TNota* nota)
{
    ProcessaEstoque(nota, true);
}

TKxDecimal TNotaHandle::CustoUnitarioItem(TNota* nota, const QString& tipo)
{
    using namespace notaestoque;
    // Works on the note's current item. The converted quantity is checked first because every
    // porUnidade call divides by it.
    TItemNota* items = nota->GetItems();
    ExigeQuantidadeConvertida(nota, items);
    TOperNota* operacao = nota->GetOperNota();
    TPedidoNotaImposto* imposto = items->GetImposto();
    // The item's tax row is located by its tax key; when none is found, every tax value reads as
    // zero.
    imposto->LocalizaImposto(items->FieldOf(TItemPedidoNota::fk_pedidoNotaImposto)->Value());
    const bool temImposto = imposto->Active() && !imposto->IsEmpty();
    auto valorImposto = [&](int coluna) { return temImposto ? imposto->GetFieldAsDecimal(coluna) : kZero; };
    const bool importacao = Flag(operacao, TOperNota::NOTAIMPORTACAO);
    const bool entrada = !EhSaida(nota);
    TPrefComercial* pref = PrefSessao();
    TProduto* produto = ProdutoDoItem(items);

    const TKxDecimal qtdConv = items->GetFieldAsDecimal(TItemNota::qtdconvreal);
    const TKxDecimal quantidade = items->GetFieldAsDecimal(TItemPedidoNota::quantidade);
    const TKxDecimal unitario = items->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario);
    auto porUnidade = [&](const TKxDecimal& valor) { return valor.Dividido(qtdConv, 10); };

    TKxDecimal custo = unitario;
    // When the item's unit differs from the product's stock unit, the unit cost becomes the line
    // total over the converted quantity. For example, 10 boxes at 12.00 that make 120 units give
    // 120.00 / 120 = 1.00.
    if (produto && Texto(items, TItemPedidoNota::fk_unidadeFisica) != Texto(produto, TProduto::fk_unidadeEstoque))
        custo = porUnidade(unitario * quantidade);
    custo -= items->GetDescontoUnitario();

    const TKxDecimal aliqPis = items->GetFieldAsDecimal(TItemPedidoNota::aliqPIS);
    const TKxDecimal aliqCofins = items->GetFieldAsDecimal(TItemPedidoNota::aliqCOFINS);
    const TKxDecimal basePis = porUnidade(valorImposto(TPedidoNotaImposto::basePIS));
    // Rate x base / 100 in one division: a quotient times a per-unit base
    // would carry more decimals than the sum can hold.
    const TKxDecimal pisCofins = ((aliqCofins + aliqPis) * basePis).Dividido(kCem, 10);
    // PIS and COFINS are deducted only for company tax regime "0" with the deduction preference
    // set.
    if (Texto(EmpresaSessao(), TEmpresa::TipoLucro) == QLatin1String("0") &&
        Flag(pref, TPrefComercial::DeduzPisCofinsCusto))
        custo -= pisCofins;
    // ICMS is deducted under the preference or on imports. When substitution is present, it is
    // deducted only if DeduzIcmsHouverSt is also set.
    if (Flag(pref, TPrefComercial::CustoDeduzIcms) || importacao) {
        if (valorImposto(TPedidoNotaImposto::vlrSubst).IsZero() || Flag(pref, TPrefComercial::DeduzIcmsHouverSt))
            custo -= porUnidade(valorImposto(TPedidoNotaImposto::vlrICMS));
    }
    // An import adds PIS and COFINS back. With the deduction above also in force, the two cancel
    // out, and otherwise the import cost rises by them.
    if (importacao)
        custo += pisCofins;

    TFatCfop* cfop = items->GetCfop();
    // On a purchase or sale CFOP under kind "CO", IPI and substitution are added when the
    // preference says so, or when a company of activity 2 buys from a supplier of activity 1
    // outside an import. The product's cost price is rewritten here, before freight, insurance,
    // other expenses, II, Siscomex, the marine surcharge and the beneficiation share are added.
    // The stored cost therefore leaves those out.
    if (Flag(cfop, TFatCfop::opercompravenda) && tipo == QLatin1String("CO") && produto) {
        TCliForGeneric* fornecedor = nota->GetCliFor();
        const bool somaIpi =
            Flag(pref, TPrefComercial::SomaIpiCusto) ||
            (EmpresaSessao()->GetFieldAsInteger(TEmpresa::fk_atividadeEmpresa) == 2 && fornecedor &&
             fornecedor->GetFieldAsInteger(TCliForGeneric::fk_atividadeEmpresa) == 1 && !importacao);
        if (somaIpi)
            custo = custo + porUnidade(valorImposto(TPedidoNotaImposto::vlrIPI)) +
                    porUnidade(valorImposto(TPedidoNotaImposto::vlrSubst));
        TProduto atualiza;
        atualiza.LoadByPk(produto->PKValue());
        atualiza.Edit();
        atualiza.SetFieldDecimal(TProduto::precocusto, RoundValue(custo));
        // The purchase price is set to the item's unit price only when the operation is a
        // purchase.
        if (Flag(operacao, TOperNota::compra))
            atualiza.SetFieldDecimal(TProduto::precoCompra, unitario);
        atualiza.Post();
        atualiza.ApplyUpdates(0);
    }

    // ImportXml is read only on incoming notes.
    const bool importXml = entrada && nota->GetFieldAsBoolean(TNotaEntrada::ImportXml);
    // Freight, insurance and other expenses are added per unit, except under kind "CO" on an
    // incoming import note that came from an imported XML.
    if (!(tipo == QLatin1String("CO") && importXml && importacao))
        custo = custo + porUnidade(items->GetFieldAsDecimal(TItemPedidoNota::VlrFrete)) +
                porUnidade(items->GetFieldAsDecimal(TItemPedidoNota::VlrSeguro)) +
                porUnidade(items->GetFieldAsDecimal(TItemPedidoNota::VlrOutrasDesp));
    // Import tax and the Siscomex fee are always added per unit, whatever the kind.
    custo = custo + porUnidade(valorImposto(TPedidoNotaImposto::vlrII)) +
            porUnidade(items->GetFieldAsDecimal(TItemPedidoNota::TxSiscomex));
    if (entrada)
        custo += porUnidade(items->GetFieldAsDecimal(TItemNotaEntrada::VlrAdicionalMarinha));
    custo += ParteBeneficiamento(nota, items);

    // A CFOP that does not update the average price, or a missing CFOP, gives zero. Any product
    // cost rewritten above stays written.
    if (!Flag(cfop, TFatCfop::atualizaPrecoMedio))
        return kZero;
    return custo.Rescaled(6);
}

void TNotaHandle::ProcessaEstoque(TNota* nota, bool estorno)
{
    using namespace notaestoque;
    // Kind and date by direction: an outgoing return posts as "DC" and any other outgoing note as
    // "VE", at the issue date. An incoming note posts as "CO" at the entry date.
    const bool saida = EhSaida(nota);
    TOperNota* operacao = nota->GetOperNota();
    QString tipo, historico;
    QDateTime data;
    if (saida) {
        tipo = Flag(operacao, TOperNota::devolucao) ? QStringLiteral("DC") : QStringLiteral("VE");
        historico = QStringLiteral("NOTA FISCAL DE SAIDA");
        data = nota->GetFieldAsDateTime(TNota::dataEmissao);
    } else {
        tipo = QStringLiteral("CO");
        historico = QStringLiteral("NOTA FISCAL DE ENTRADA");
        data = nota->GetFieldAsDateTime(TNotaEntrada::DataEntrada);
    }
    QString tipoPreco = tipo;
    // A reversal is dated now and records the average price as "DV" when the kind is "VE", and as
    // "DC" otherwise. CustoUnitarioItem still gets the original kind.
    if (estorno) {
        historico += QStringLiteral(" - [ESTORNO]");
        data = GetDefaultConnection()->DATETIME();
        tipoPreco = tipo == QLatin1String("VE") ? QStringLiteral("DV") : QStringLiteral("DC");
    }

    TItemNota* items = nota->GetItems();
    TGuardaItensNota guarda(items);
    // What would refuse an item is checked for all of them first, so that a
    // refusal leaves nothing half posted behind it.
    for (items->First(); !items->Eof(); items->Next()) {
        if (!ItemDeMercadoria(items))
            continue;
        ExigeQuantidadeConvertida(nota, items);
    }

    // The processor balances are settled before any movement is written, so a missing balance row
    // on a reversal stops everything first.
    if (estorno)
        EstornaSaldoTerceiros(nota);
    else
        AtualizaSaldoTerceiros(nota);

    // Transfers between places happen only on outgoing transfer operations, and only when the
    // general configuration sets UTILIZALOCALORIGDESTESTQ to "1".
    const bool transferencia =
        saida && Flag(operacao, TOperNota::Transferencia) &&
        GetConfigGeral()->GetValue(QStringLiteral("UTILIZALOCALORIGDESTESTQ")).toString().trimmed() ==
            QLatin1String("1");
    const bool atualizaPrecoVenda = !saida && Flag(PrefSessao(), TPrefComercial::AtualizaTbPrecoCusto);
    const qint64 chaveNota = nota->PKValue().toLongLong();
    const QString documento = Texto(nota, TPedidoNota::numero);

    for (items->First(); !items->Eof(); items->Next()) {
        const QString codigo = Texto(items, TItemPedidoNota::fk_produto);
        if (ItemDeMercadoria(items)) {
            const TKxDecimal quantidade = items->GetFieldAsDecimal(TItemPedidoNota::quantidade);
            // An outgoing goods item linked to an order item other than 0 consumes that order's
            // reservation, and a reversal gives the same quantity back. When posting, an order
            // item that does not load is skipped.
            if (saida) {
                TItemPedidoNotaLink* link = items->GetItemPedidoNotaLink();
                if (link->Active() && !link->IsEmpty()) {
                    const qint64 itemPedido = link->GetFieldAsLargeInt(TItemPedidoNotaLink::fk_itemPedido);
                    if (itemPedido != 0) {
                        // A reversal gives back what the posting consumed.
                        if (estorno) {
                            TReservaProdutoHandle::EstornaBaixaReservaItemPedido(itemPedido, quantidade);
                        } else {
                            TItemPedidoSaida itemDoPedido;
                            if (itemDoPedido.LoadByPk(itemPedido) && !itemDoPedido.IsEmpty())
                                TReservaProdutoHandle::BaixaReservaItemPedido(&itemDoPedido, quantidade);
                        }
                    }
                }
            }
            // The cost is computed for every goods item, including on the transfer path, where it
            // may rewrite the product's cost but is not used for the movement.
            const TKxDecimal custo = CustoUnitarioItem(nota, tipo);
            const TKxDecimal qtdConv = items->GetFieldAsDecimal(TItemNota::qtdconvreal);
            const TKxDecimal q = qtdConv > kZero ? qtdConv : quantidade;

            QString tipoLancamento;
            // On an incoming item, the first link row decides the launch type: "E" when it marks
            // transformed material, otherwise an empty type is passed.
            if (!saida) {
                TItemNotaLink* links = items->GetItemNotaLink();
                if (links->Active() && !links->IsEmpty()) {
                    links->PushBookmark();
                    links->First();
                    if (links->GetFieldAsBoolean(TItemNotaLink::materialTransformado))
                        tipoLancamento = QStringLiteral("E");
                    links->PopBookmark();
                }
            }

            if (transferencia) {
                TransfereLocalEstoque(nota, custo, estorno);
            } else {
                TProduto* produto = ProdutoDoItem(items);
                std::unique_ptr<TMovEstoque> movimentos = TMovEstoqueHandle::GeraMovimentos(
                    items->GetOperFisica(), codigo, Texto(produto, TProduto::fk_unidadeEstoque), data, q, custo,
                    documento, historico, estorno, tipoLancamento);
                // The movements are applied first, then each row is linked to the item, then the
                // average price is recorded under the price kind.
                movimentos->ApplyUpdates(0);
                GravaLinkMovEstoque(items, movimentos.get());
                TMovEstoqueHandle::GravaPrecoMedio(movimentos.get(), nota->GetFieldAsInteger(TPedidoNota::fk_empresa),
                                                   nota->GetFieldAsInteger(TPedidoNota::fk_clifor), chaveNota, 0,
                                                   tipoPreco);
            }
        }
        // On incoming notes with the preference set, the price table is updated from cost for
        // every item, services included.
        if (atualizaPrecoVenda)
            TTabelaPrecoDAO::AtualizaPrecoPeloCusto(codigo);
    }
}

void TNotaHandle::GravaLinkMovEstoque(TItemNota* itens, TMovEstoque* movimentos)
{
    // The item's key is read once and written on every movement row's link.
    const QVariant item = itens->FieldOf(TItemPedidoNota::pk_itemPedidoNota)->Value();
    // The links are written at once, keys from the table's generator: the
    // note's object is saved by its caller, before or after, and never holds
    // these rows as changes of its own.
    movimentos->PushBookmark();
    for (movimentos->First(); !movimentos->Eof(); movimentos->Next()) {
        kxsql::Exec(GetDefaultConnection(),
                    QStringLiteral("INSERT INTO ITEMNOTAMOVESTOQUELINK (PK_ITEMNOTAMOVESTOQUELINK, FK_ITEMNOTA, "
                                   "FK_MOVESTOQUE) VALUES (:PK, :ITEM, :MOV)"),
                    {{QStringLiteral("PK"),
                      GetDefaultConnection()->NextID(QStringLiteral("ITEMNOTAMOVESTOQUELINK"), false)},
                     {QStringLiteral("ITEM"), item},
                     {QStringLiteral("MOV"), movimentos->GetFieldAsLargeInt(TMovEstoque::pk_movEstoque)}});
    }
    movimentos->PopBookmark();
}

void TNotaHandle::TransfereLocalEstoque(TNota* nota, const TKxDecimal& valorUnitario, bool estorno)
{
    using namespace notaestoque;
    // The given value is ignored: both rows use the company's average cost on today's date.
    Q_UNUSED(valorUnitario);
    TItemNota* items = nota->GetItems();
    const QString produto = Texto(items, TItemPedidoNota::fk_produto);
    const TKxDecimal custo =
        TEstoque::CustoMedio(nota->GetFieldAsInteger(TPedidoNota::fk_empresa), produto, QDate::currentDate());
    const int origem = items->GetFieldAsInteger(TItemNota::Fk_LocalEstqOrig);
    const int destino = items->GetFieldAsInteger(TItemNota::Fk_LocalEstqDest);
    // A reversal takes the goods out of the destination and puts them back
    // where they came from, so that both places end as before the note.
    const int sai = estorno ? destino : origem;
    const int entra = estorno ? origem : destino;
    const QString sufixo = estorno ? QStringLiteral(" - [ESTORNO]") : QString();
    // The exit row is written first so that its key can go into the destination row's description,
    // as in "… - ID Origem:" followed by that key.
    const qint64 saida = MovimentoTransferencia(nota, items, sai, false, custo,
                                                QStringLiteral("NOTA FISCAL DE TRANSF. - Origem") + sufixo);
    MovimentoTransferencia(nota, items, entra, true, custo,
                           QStringLiteral("NOTA FISCAL DE TRANSF. - Destino - ID Origem:") + QString::number(saida) +
                               sufixo);
}

void TNotaHandle::AtualizaSaldoTerceiros(TNota* nota)
{
    notaestoque::ProcessaSaldoTerceiros(nota, false);
}

void TNotaHandle::EstornaSaldoTerceiros(TNota* nota)
{
    notaestoque::ProcessaSaldoTerceiros(nota, true);
}

void TNotaHandle::EstornaEstoqueTerceiros(TItemNota* referenciados, TItemNota* itens, TNota* nota,
                                          TItemNotaLink* link)
{
    using namespace notaestoque;
    // Items whose referenced product is missing or is not goods bring nothing back.
    TProduto* produto = ProdutoDoItem(referenciados);
    if (!produto || Texto(produto, TProduto::produtoservico) != kProduto)
        return;
    // The returned material is valued at the referenced item's unit price. It uses the link's
    // quantity and the note's entry date, and is posted as a reversal with launch type "E".
    std::unique_ptr<TMovEstoque> movimentos = TMovEstoqueHandle::GeraMovimentos(
        referenciados->GetOperFisica(), Texto(referenciados, TItemPedidoNota::fk_produto),
        Texto(produto, TProduto::fk_unidadeEstoque), nota->GetFieldAsDateTime(TNotaEntrada::DataEntrada),
        link->GetFieldAsDecimal(TItemNotaLink::quantidade),
        referenciados->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario), Texto(nota, TPedidoNota::numero),
        QStringLiteral("NF ENTRADA - ESTORNO EST. MA. EM TERCEIROS"), true, QStringLiteral("E"));
    movimentos->ApplyUpdates(0);
    // The movements are linked to the own note's current item, not to the referenced one, and the
    // average price is recorded under "DC".
    GravaLinkMovEstoque(itens, movimentos.get());
    TMovEstoqueHandle::GravaPrecoMedio(movimentos.get(), nota->GetFieldAsInteger(TPedidoNota::fk_empresa),
                                       nota->GetFieldAsInteger(TPedidoNota::fk_clifor), nota->PKValue().toLongLong(),
                                       0, QStringLiteral("DC"));
}

void TNotaHandle::ExcluiMovimentosEstoque(TNota* nota)
{
    using namespace notaestoque;
    const bool saida = EhSaida(nota);
    const qint64 chave = nota->PKValue().toLongLong();
    // The DAO call reports whether any movement existed; when none did, no average cost is
    // recalculated.
    const bool existia = saida ? TMovEstoqueDAO::ExcluiMovimentosNotaSaida(chave)
                               : TMovEstoqueDAO::ExcluiMovimentosNotaEntrada(chave);
    if (!existia)
        return;
    const bool atualizaPrecoVenda = !saida && Flag(PrefSessao(), TPrefComercial::AtualizaTbPrecoCusto);
    TItemNota* items = nota->GetItems();
    TGuardaItensNota guarda(items);
    // Every item's product is recalculated with the item's quantity, service items included.
    for (items->First(); !items->Eof(); items->Next()) {
        const QString produto = Texto(items, TItemPedidoNota::fk_produto);
        TMovEstoqueDAO::ExecutaPrecoMedioRecalc(nota->GetFieldAsInteger(TPedidoNota::fk_empresa), chave, produto,
                                                items->GetFieldAsDecimal(TItemPedidoNota::quantidade));
        if (atualizaPrecoVenda)
            TTabelaPrecoDAO::AtualizaPrecoPeloCusto(produto);
    }
}

std::unique_ptr<TArquivoExclusivo> TNotaHandle::AbreArquivoExclusivo(const QString& serie)
{
    // The lock lives in the folder set as DiretorioTemporarioPadrao in the general configuration,
    // and is keyed by series and by the session company's key.
    const QString pasta =
        GetConfigGeral()->GetValue(QStringLiteral("DiretorioTemporarioPadrao")).toString().trimmed();
    return TArquivoExclusivo::Abre(pasta, serie, RunTimeSession()->GetSession()->GetEmpresa()->PKValue().toInt());
}

int TNotaHandle::GetModeloDocto(const QString& serie)
{
    const QVariant valor = TNotaDAO::SqlModeloDocto(serie).PrimeiroValor();
    bool ok = false;
    // The value is trimmed and parsed as text, so a missing row or a non-numeric model gives 0.
    const int modelo = valor.toString().trimmed().toInt(&ok);
    return ok ? modelo : 0;
}

std::unique_ptr<TKxDataSet> TNotaHandle::GetDadosNFe(int nota)
{
    std::unique_ptr<TKxDataSet> query =
        TSqlComando{QStringLiteral("SELECT TEXTORETORNO, NUMERORECIBO, NUMPROTOCOLOREC, CONTINGENCIA FROM NFE "
                                   "WHERE PK_PEDIDONOTA = :NOTA"),
                    {{QStringLiteral("NOTA"), nota}}}
            .CriaQuery();
    // The query is returned already open, and the caller owns it. A note without an NF-e row gets
    // an open query with no rows.
    query->Open();
    return query;
}
