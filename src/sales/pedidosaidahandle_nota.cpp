#include "pedidosaidahandle.h"

#include "pedidonotacomissaohandle.h"
#include "pedidosaidahandle_campos.h"

#include "condpagto.h"
#include "condpagtoparcela.h"
#include "historicoitem.h"
#include "itemcentrocusto.h"
#include "itemnotasaida.h"
#include "itempedidonotalink.h"
#include "itempedidonotavendedor.h"
#include "itempedidonotavendedorparc.h"
#include "itempedidosaida.h"
#include "itemprogentreganotalink.h"
#include "itemprogramacaoentrega.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxrounding.h"
#include "notasaida.h"
#include "pedidonotacomissao.h"
#include "pedidonotacomissaoitem.h"
#include "pedidonotacondpagto.h"
#include "pedidonotavendedor.h"
#include "pedidonotavendedorparc.h"
#include "pedidosaida.h"
#include "tabelapreco.h"

#include <QDate>

namespace pedidosaidanota {

// Copies keep null keys null: an empty key is not key 0.
void CopiaInteiro(TBusiness& de, int origem, TBusiness& para, int destino)
{
    if (de.IsFieldNull(origem))
        para.SetFieldNull(destino);
    else
        para.SetFieldAsInteger(destino, de.GetFieldAsLargeInt(origem));
}

void CopiaTexto(TBusiness& de, int origem, TBusiness& para, int destino)
{
    if (de.IsFieldNull(origem))
        para.SetFieldNull(destino);
    else
        para.SetFieldAsString(destino, de.GetFieldAsString(origem));
}

// Values: 0 when null.
void CopiaValor(TBusiness& de, int origem, TBusiness& para, int destino)
{
    para.SetFieldDecimal(destino, de.GetFieldAsDecimal(origem));
}

void CopiaMesmo(TBusiness& de, TBusiness& para, std::initializer_list<int> colunas,
                void (*copia)(TBusiness&, int, TBusiness&, int))
{
    for (const int coluna : colunas)
        copia(de, coluna, para, coluna);
}

// Whether the row being edited already holds what a set of the column would
// store: a null as a null, a text as it is, a whole number or a decimal as
// the column keeps it (its kind, a decimal at its scale). A new row holds
// most of what an order copies (its zeros, its nulls, what a handler filled)
// and each set costs a round of change notices. False when unsure (the set
// is then made, with its checks), and for a field someone listens to.
TKxField* CampoQuieto(TBusiness& para, int coluna)
{
    if (!para.IsEditing())
        return nullptr;
    TKxField* campo = para.FieldOf(coluna);
    return campo->OnValidate || campo->OnChange ? nullptr : campo;
}

bool JaTemNulo(TBusiness& para, int coluna)
{
    TKxField* campo = CampoQuieto(para, coluna);
    return campo && !campo->Value().isValid();
}

bool JaTemTexto(TBusiness& para, int coluna, const QString& texto)
{
    TKxField* campo = texto.isEmpty() ? nullptr : CampoQuieto(para, coluna);
    if (!campo)
        return false;
    const TFieldType tipo = campo->DataType();
    if ((tipo != ftString && tipo != ftMemo) || (tipo == ftString && campo->Size() > 0 && texto.size() > campo->Size()))
        return false;
    const QVariant atual = campo->Value();
    return atual.metaType().id() == QMetaType::QString && *static_cast<const QString*>(atual.constData()) == texto;
}

bool JaTemInteiro(TBusiness& para, int coluna, qint64 valor)
{
    TKxField* campo = CampoQuieto(para, coluna);
    if (!campo)
        return false;
    const QVariant atual = campo->Value();
    switch (campo->DataType()) {
    case ftLargeint:
        return atual.metaType().id() == QMetaType::LongLong && *static_cast<const qlonglong*>(atual.constData()) == valor;
    case ftInteger:
        return atual.metaType().id() == QMetaType::Int && *static_cast<const int*>(atual.constData()) == valor;
    default:
        return false;
    }
}

bool JaTemDecimal(TBusiness& para, int coluna, const TKxDecimal& valor)
{
    TKxField* campo = CampoQuieto(para, coluna);
    if (!campo)
        return false;
    const TFieldType tipo = campo->DataType();
    if (tipo != ftBCD && tipo != ftFMTBcd && tipo != ftCurrency)
        return false;
    const QVariant atual = campo->Value();
    if (atual.metaType() != QMetaType::fromType<TKxDecimal>())
        return false;
    const int escala = tipo == ftCurrency ? 4 : qMax(0, campo->Size());
    const TKxDecimal novo = valor.Scale() == escala ? valor : valor.Rescaled(escala);
    const auto* guardado = static_cast<const TKxDecimal*>(atual.constData());
    return guardado->Units() == novo.Units() && guardado->Scale() == novo.Scale();
}

// The copies above, for columns whose set does nothing but store the value
// (no change handler, or one whose work a later set of the copy redoes):
// a value the row already holds is not set again.
void CopiaInteiroSeMudar(TBusiness& de, int origem, TBusiness& para, int destino)
{
    if (de.IsFieldNull(origem)) {
        if (!JaTemNulo(para, destino))
            para.SetFieldNull(destino);
        return;
    }
    const qint64 valor = de.GetFieldAsLargeInt(origem);
    if (!JaTemInteiro(para, destino, valor))
        para.SetFieldAsInteger(destino, valor);
}

void DefineInteiroSeMudar(TBusiness& para, int destino, qint64 valor)
{
    if (!JaTemInteiro(para, destino, valor))
        para.SetFieldAsInteger(destino, valor);
}

void DefineTextoSeMudar(TBusiness& para, int destino, const QString& texto)
{
    if (!JaTemTexto(para, destino, texto))
        para.SetFieldAsString(destino, texto);
}

void CopiaTextoSeMudar(TBusiness& de, int origem, TBusiness& para, int destino)
{
    if (!de.IsFieldNull(origem))
        DefineTextoSeMudar(para, destino, de.GetFieldAsString(origem));
    else if (!JaTemNulo(para, destino))
        para.SetFieldNull(destino);
}

void CopiaValorSeMudar(TBusiness& de, int origem, TBusiness& para, int destino)
{
    const TKxDecimal valor = de.GetFieldAsDecimal(origem);
    if (!JaTemDecimal(para, destino, valor))
        para.SetFieldDecimal(destino, valor);
}

bool Aberto(TBusiness* objeto)
{
    return objeto && objeto->Active() && !objeto->IsEmpty();
}

void Abre(TBusiness* objeto)
{
    if (!objeto->Active())
        objeto->Open();
}

// Days of the condition's first instalment (its rows come by ascending days);
// 0 for a condition without rows.
int DiasPrimeiraParcela(TPedidoNota& nota)
{
    TCondPagto* condicao = nota.GetCondPagto();
    if (!condicao || condicao->IsEmpty())
        return 0;
    TCondPagtoParcela* parcelas = condicao->GetParcelas();
    if (!Aberto(parcelas))
        return 0;
    parcelas->First();
    return parcelas->GetFieldAsInteger(TCondPagtoParcela::dias);
}

// The billed quantity over the order item's cost-centre rows, in their
// proportions (rounded to the quantity mask); the last row takes what the
// others leave, so the shares always add up to the billed quantity. Rows
// that total 0 have no proportion: each keeps its own quantity then, and a
// row left with nothing is not written.
void RateiaCentroCusto(TItemCentroCusto& origem, TItemCentroCusto& destino, const TKxDecimal& quantidade)
{
    if (!Aberto(&origem))
        return;
    Abre(&destino);
    const int linhas = origem.RecordCount();
    // Only the rows before the last take a proportion of the total.
    const TKxDecimal total = linhas > 1 ? origem.GetQuantidadeTotal() : TKxDecimal();
    TKxDecimal dado;
    int linha = 0;
    origem.PushBookmark();
    try {
        for (origem.First(); !origem.Eof(); origem.Next(), ++linha) {
            const TKxDecimal propria = origem.GetFieldAsDecimal(TItemCentroCusto::quantidade);
            TKxDecimal parte;
            if (linha == linhas - 1)
                parte = quantidade - dado;
            else if (total.IsZero())
                parte = propria;
            else
                parte = RoundQuantity(propria * quantidade / total);
            if (parte.IsZero() && linha < linhas - 1)
                parte = propria;
            // A cost-centre row holds some quantity or does not exist.
            if (parte.Sign() <= 0)
                continue;
            dado += parte;
            destino.Append();
            destino.SetFieldAsInteger(TItemCentroCusto::fk_centroCusto,
                                      origem.GetFieldAsLargeInt(TItemCentroCusto::fk_centroCusto));
            destino.SetFieldDecimal(TItemCentroCusto::quantidade, parte);
            destino.Post();
        }
    } catch (...) {
        origem.PopBookmark();
        throw;
    }
    origem.PopBookmark();
}

// Whether the note header copies the order header: same salesman and rates.
bool MesmoCabecalho(TPedidoNotaComissao& nota, TPedidoNotaComissao& pedido)
{
    return nota.GetFieldAsLargeInt(TPedidoNotaComissao::fk_vendedor)
               == pedido.GetFieldAsLargeInt(TPedidoNotaComissao::fk_vendedor)
        && nota.GetFieldAsDecimal(TPedidoNotaComissao::percBase)
               == pedido.GetFieldAsDecimal(TPedidoNotaComissao::percBase)
        && nota.GetFieldAsDecimal(TPedidoNotaComissao::percComissao)
               == pedido.GetFieldAsDecimal(TPedidoNotaComissao::percComissao)
        && nota.GetFieldAsString(TPedidoNotaComissao::refactory) == QLatin1String("0");
}

// The first row of the items in view (where Locate stops) of the order item;
// -1 when none, or when the column is not a whole number (Locate then).
int LinhaDoItem(TPedidoNotaComissaoItem& itens, qint64 itemPedido)
{
    TKxField* campo = itens.FieldOf(TPedidoNotaComissaoItem::fk_pedidoItem);
    const TFieldType tipo = campo->DataType();
    if (tipo != ftSmallint && tipo != ftInteger && tipo != ftLargeint)
        return -1;
    TKxDataSet* dados = itens.GetInternalDataSet();
    for (int linha = 0, total = dados->RecordCount(); linha < total; ++linha) {
        const QVariant valor = dados->ValueAt(linha, campo->Index());
        if (!KxIsNull(valor) && valor.toLongLong() == itemPedido)
            return linha;
    }
    return -1;
}

// The order's commission header of the order item when it is the header the
// order stands on and its first one: the header GetComissaoDoItem finds,
// found without moving the headers (each move ranges their items again).
// -1 when not known so; then the items' row of the order item.
qint64 CabecalhoCorrente(TPedidoNotaComissao& comissoes, qint64 itemPedido, int& linhaItem)
{
    linhaItem = -1;
    if (!Aberto(&comissoes) || comissoes.IsEditing() || comissoes.GetInternalDataSet()->RecNo() != 1)
        return -1;
    TPedidoNotaComissaoItem* itens = comissoes.GetItems();
    // A pending item would be posted by a move of its header.
    if (!Aberto(itens) || itens->IsEditing())
        return -1;
    const int linha = LinhaDoItem(*itens, itemPedido);
    if (linha < 0)
        return -1;
    // The items follow their header: the row is this header's.
    const qint64 cabecalho = comissoes.GetFieldAsLargeInt(TPedidoNotaComissao::pk_pedidonotacomissao);
    const QVariant dono = itens->GetInternalDataSet()->ValueAt(
        linha, itens->FieldOf(TPedidoNotaComissaoItem::fk_pedidonotacomissao)->Index());
    if (KxIsNull(dono) || dono.toLongLong() != cabecalho)
        return -1;
    linhaItem = linha;
    return cabecalho;
}

// The salesman shares of the current item, each with its instalment rows;
// the remark too when asked.
void CopiaVendedoresItem(TItemPedidoNota& itemOrigem, TItemPedidoNota& itemDestino, bool observacao)
{
    TItemPedidoNotaVendedor* origem = itemOrigem.GetComissaoVendedor();
    if (!Aberto(origem))
        return;
    TItemPedidoNotaVendedor* destino = itemDestino.GetComissaoVendedor();
    Abre(destino);
    const qint64 item = itemDestino.GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota);
    origem->PushBookmark();
    try {
        for (origem->First(); !origem->Eof(); origem->Next()) {
            // A salesman share's columns have no change handlers: each is
            // set only when the new row does not hold it already.
            destino->Append();
            DefineInteiroSeMudar(*destino, TItemPedidoNotaVendedor::fk_itemPedidoNota, item);
            CopiaInteiroSeMudar(*origem, TItemPedidoNotaVendedor::fk_vendedor, *destino,
                                TItemPedidoNotaVendedor::fk_vendedor);
            CopiaTextoSeMudar(*origem, TItemPedidoNotaVendedor::escopoComissao, *destino,
                              TItemPedidoNotaVendedor::escopoComissao);
            if (observacao)
                CopiaTextoSeMudar(*origem, TItemPedidoNotaVendedor::observacao, *destino,
                                  TItemPedidoNotaVendedor::observacao);
            CopiaMesmo(*origem, *destino,
                       {TItemPedidoNotaVendedor::percComissao, TItemPedidoNotaVendedor::percBaseComissao,
                        TItemPedidoNotaVendedor::valorFixoComissao},
                       CopiaValorSeMudar);
            destino->Post();
            TItemPedidoNotaVendedorParc* parcelas = origem->GetParcelas();
            if (!Aberto(parcelas))
                continue;
            TItemPedidoNotaVendedorParc* novas = destino->GetParcelas();
            Abre(novas);
            const qint64 parte = destino->GetFieldAsLargeInt(TItemPedidoNotaVendedor::pk_pedidonotavendedor);
            for (parcelas->First(); !parcelas->Eof(); parcelas->Next()) {
                novas->Append();
                DefineInteiroSeMudar(*novas, TItemPedidoNotaVendedorParc::fk_itemPedidoNotaVendedor, parte);
                CopiaInteiroSeMudar(*parcelas, TItemPedidoNotaVendedorParc::parcela, *novas,
                                    TItemPedidoNotaVendedorParc::parcela);
                novas->Post();
            }
        }
    } catch (...) {
        origem->PopBookmark();
        throw;
    }
    origem->PopBookmark();
}

const QString Classe = QStringLiteral("TPedidoSaidaHandle");

} // namespace pedidosaidanota

std::unique_ptr<TNotaSaida> TPedidoSaidaHandle::GerarNotaDoPedido(TPedidoSaida& pedido, const QDate& dataPagto)
{
    namespace pn = pedidosaidanota;
    const int status = pedido.GetFieldAsInteger(TPedidoSaida::fk_PedidoSaidaStatus);
    if (status != StatusLiberado && status != StatusFaturadoParcial)
        throw EKxError(QStringLiteral("-Status de Pedido inválido para Faturamento!"));

    auto nota = std::make_unique<TNotaSaida>();
    nota->LoadNew();
    nota->Append();
    // The order's company and preferences serve the note until its save.
    nota->UsaRelacionadosDe(pedido);
    nota->SetFieldAsString(TPedidoNota::numero, QStringLiteral("00000"));
    // Company and client first: their change handlers fill defaults that the
    // order's own values then replace.
    pn::CopiaMesmo(pedido, *nota,
                   {TPedidoNota::fk_empresa, TPedidoNota::fk_clifor, TPedidoNota::fk_operNota,
                    TPedidoNota::fk_condPagto, TPedidoNota::fk_transpRedesp, TPedidoNota::fk_endComercial},
                   pn::CopiaInteiro);
    // The note's carrier column (the note table's, one field with the header's).
    pn::CopiaInteiro(pedido, TPedidoNota::fk_transp, *nota, TNota::fk_transpNota);
    pn::CopiaInteiro(pedido, TPedidoSaida::fk_contatoCliFor, *nota, TNotaSaida::fk_contatoCliFor);
    pn::CopiaInteiro(pedido, TPedidoSaida::fk_endEntrega, *nota, TNotaSaida::fk_endEntrega);
    pn::CopiaInteiro(pedido, TPedidoSaida::fk_tabPreco, *nota, TNotaSaida::fk_tabPreco);
    pn::CopiaMesmo(pedido, *nota,
                   {TPedidoNota::percEncargoFinan, TPedidoNota::vlrFrete, TPedidoNota::vlrSeguro,
                    TPedidoNota::vlrOutrasDesp, TPedidoNota::percDesconto, TPedidoNota::pesoliquido,
                    TPedidoNota::pesobruto},
                   pn::CopiaValor);
    pn::CopiaTexto(pedido, TPedidoNota::DesdobramentoIPI, *nota, TPedidoNota::DesdobramentoIPI);
    const QString tipoFrete = pedido.GetFieldAsString(TPedidoNota::tipoFrete).trimmed();
    nota->SetFieldAsString(TPedidoNota::tipoFrete, tipoFrete.isEmpty() ? QStringLiteral("1") : tipoFrete);
    pn::CopiaMesmo(pedido, *nota, {TPedidoNota::informouPesoManualmente, TPedidoNota::informouVolumeManualmente},
                   pn::CopiaTexto);
    pn::CopiaInteiro(pedido, TPedidoNota::IndPresenca, *nota, TPedidoNota::IndPresenca);
    pn::CopiaTexto(pedido, TPedidoSaida::caracEspecie, *nota, TNota::caracEspecie);
    pn::CopiaTexto(pedido, TPedidoSaida::caracMarca, *nota, TNota::caracMarca);
    pn::CopiaTexto(pedido, TPedidoSaida::caracNumero, *nota, TNota::caracNumero);
    pn::CopiaTexto(pedido, TPedidoSaida::caracPlaca, *nota, TNota::caracPlaca);
    pn::CopiaValor(pedido, TPedidoSaida::caracVolumes, *nota, TNota::caracVolumes);

    TPedidoNotaCondPagto* parcelas = nota->GetCondPagtoCustom();
    pn::Abre(parcelas);
    if (dataPagto.isValid()) {
        parcelas->Append();
        parcelas->SetFieldDecimal(TPedidoNotaCondPagto::percentual, TKxDecimal::FromInt(100));
        parcelas->SetFieldAsDateTime(TPedidoNotaCondPagto::datapagto, QDateTime(dataPagto, QTime()));
        parcelas->Post();
        nota->SetFieldAsDateTime(TPedidoNota::dataGeracao,
                                 QDateTime(dataPagto.addDays(-pn::DiasPrimeiraParcela(*nota)), QTime()));
    } else if (TPedidoNotaCondPagto* doPedido = pedido.GetCondPagtoCustom()) {
        CopiarCondPagtoCustom(*doPedido, *parcelas);
    }
    pn::CopiaTexto(pedido, TPedidoNota::FreteRemetenteSomaFin, *nota, TPedidoNota::FreteRemetenteSomaFin);
    pn::CopiaInteiro(pedido, TPedidoNota::Fk_Filtro, *nota, TPedidoNota::Fk_Filtro);
    return nota;
}

qint64 TPedidoSaidaHandle::GerarItemNotaDoItemPedido(TItemPedidoSaida& itemPedido, TItemNotaSaida& itensNota,
                                                     const QString& descricao, const TKxDecimal& quantidade,
                                                     const TKxDecimal& vlrUnitario)
{
    namespace pn = pedidosaidanota;
    pn::Abre(&itensNota);
    // The product and formula rows are read once for the order and the notes
    // made from it.
    itensNota.UsaRelacionadosDe(itemPedido);
    // The note's price table: its price would be taken at the operation's change.
    TTabelaPreco* tabela = itensNota.GetNotaSaida()->GetTabPreco();
    const bool semTabela = !tabela || tabela->IsEmpty();
    itensNota.Append();
    // The item's derived values are worked out once, from the values the
    // copy leaves, instead of at each field it sets.
    TItemPedidoNota::TPreenchimento preenchimento(itensNota);
    // Without a price table, everything the product's change would fill
    // (price, descriptions, unit, operation, formula, physical operation,
    // fiscal class, ICMS rate) is set below, and the consumption flag's set
    // applies the automation over it: the product's change is spared.
    if (semTabela)
        preenchimento.DerivadosPelaCopia();
    // The product first: its change handler (spared without a price table)
    // fills what the order item's own values then replace. Its unit is always
    // set: the unit's handler keeps the converted quantity, outside what the
    // quantity's set redoes.
    pn::CopiaMesmo(itemPedido, itensNota, {TItemPedidoNota::fk_produto, TItemPedidoNota::fk_unidadeFisica},
                   pn::CopiaTexto);
    // Columns set only when they differ from what the row holds by now. The
    // formula's handler only points the physical operation at the formula's,
    // and the order item's physical operation comes right after it.
    pn::CopiaMesmo(itemPedido, itensNota,
                   {TItemPedidoNota::fk_macro, TItemPedidoNota::Fk_OperFisica, TItemPedidoNota::fk_cfop,
                    TItemPedidoNota::descricaoRed, TItemPedidoNota::sitTributaria, TItemPedidoNota::grupoImpressao,
                    TItemPedidoNota::NumItemPed},
                   pn::CopiaTextoSeMudar);
    // The operation's handler works out the totals and the converted
    // quantity, which the quantity's set below works out again, and the
    // price of the note's price table, which the unit value below replaces
    // (or refuses): with no table and no quantity yet, an operation the row
    // already holds is not set again.
    const bool semPrecoTabela =
        semTabela && !(itensNota.GetFieldAsDecimal(TItemPedidoNota::quantidade) > TKxDecimal());
    (semPrecoTabela ? pn::CopiaInteiroSeMudar : pn::CopiaInteiro)(itemPedido, TItemPedidoNota::fk_operNota, itensNota,
                                                                  TItemPedidoNota::fk_operNota);
    pn::CopiaMesmo(itemPedido, itensNota,
                   {TItemPedidoNota::fk_clasFiscal, TItemPedidoNota::fk_Os, TItemPedidoNota::Fk_ApropFinan},
                   pn::CopiaInteiroSeMudar);
    // Always set: its handler applies the fiscal automation over the
    // operation, formula and fiscal class copied above.
    pn::CopiaTexto(itemPedido, TItemPedidoNota::consumo, itensNota, TItemPedidoNota::consumo);
    pn::CopiaTextoSeMudar(itemPedido, TItemPedidoNota::descZfm, itensNota, TItemPedidoNota::descZfm);
    // The discount's handler works out the totals, as the quantity's set does.
    pn::CopiaMesmo(itemPedido, itensNota,
                   {TItemPedidoNota::percDesconto, TItemPedidoNota::aliqIR, TItemPedidoNota::aliqISS,
                    TItemPedidoNota::aliqICMS, TItemPedidoNota::aliqIPI, TItemPedidoNota::aliqINSS,
                    TItemPedidoNota::aliqCOFINS, TItemPedidoNota::aliqPIS, TItemPedidoNota::aliqCSLL,
                    TItemPedidoNota::aliqRedICMS, TItemPedidoNota::VlrFrete},
                   pn::CopiaValorSeMudar);
    const TKxDecimal faturada =
        quantidade.IsZero() ? itemPedido.GetFieldAsDecimal(TItemPedidoNota::quantidade) : quantidade;
    itensNota.SetFieldDecimal(TItemPedidoNota::quantidade, faturada);
    itensNota.SetFieldDecimal(TItemPedidoNota::vlrUnitario, vlrUnitario);
    pn::DefineTextoSeMudar(itensNota, TItemPedidoNota::descricao,
                           descricao.trimmed().isEmpty() ? itemPedido.GetFieldAsString(TItemPedidoNota::descricao)
                                                         : descricao);
    preenchimento.Conclui();
    const qint64 chave = itensNota.GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota);

    TItemPedidoNotaLink* link = itensNota.GetItemPedidoNotaLink();
    pn::Abre(link);
    link->Append();
    pn::DefineInteiroSeMudar(*link, TItemPedidoNotaLink::fk_itemNota, chave);
    pn::DefineInteiroSeMudar(*link, TItemPedidoNotaLink::fk_itemPedido,
                             itemPedido.GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota));
    link->Post();

    pn::RateiaCentroCusto(*itemPedido.GetCentroCustos(), *itensNota.GetCentroCustos(), faturada);
    CopiarVendedoresItem(itemPedido, itensNota);
    itensNota.Post();
    return chave;
}

void TPedidoSaidaHandle::CopiarVendedoresItem(TItemPedidoNota& itemOrigem, TItemPedidoNota& itemDestino)
{
    pedidosaidanota::CopiaVendedoresItem(itemOrigem, itemDestino, false);
}

void TPedidoSaidaHandle::CopiarCondPagtoCustom(TPedidoNotaCondPagto& origem, TPedidoNotaCondPagto& destino)
{
    namespace pn = pedidosaidanota;
    if (!pn::Aberto(&origem))
        return;
    pn::Abre(&destino);
    origem.PushBookmark();
    try {
        for (origem.First(); !origem.Eof(); origem.Next()) {
            destino.Append();
            pn::CopiaMesmo(origem, destino, {TPedidoNotaCondPagto::percentual, TPedidoNotaCondPagto::valor},
                           pn::CopiaValor);
            if (origem.IsFieldNull(TPedidoNotaCondPagto::datapagto))
                destino.SetFieldNull(TPedidoNotaCondPagto::datapagto);
            else
                destino.SetFieldAsDateTime(TPedidoNotaCondPagto::datapagto,
                                           origem.GetFieldAsDateTime(TPedidoNotaCondPagto::datapagto));
            destino.Post();
        }
    } catch (...) {
        origem.PopBookmark();
        throw;
    }
    origem.PopBookmark();
}

void TPedidoSaidaHandle::CopiarVendedoresPedido(TPedidoNota& pedido, TPedidoNota& nota)
{
    namespace pn = pedidosaidanota;
    TPedidoNotaVendedor* origem = pedido.GetVendedores();
    if (!pn::Aberto(origem))
        return;
    TPedidoNotaVendedor* destino = nota.GetVendedores();
    pn::Abre(destino);
    const qint64 chaveNota = nota.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    origem->PushBookmark();
    try {
        for (origem->First(); !origem->Eof(); origem->Next()) {
            // No change handlers here either: set only what differs.
            destino->Append();
            pn::DefineInteiroSeMudar(*destino, TPedidoNotaVendedor::fk_PedidoNota, chaveNota);
            pn::CopiaInteiroSeMudar(*origem, TPedidoNotaVendedor::fk_vendedor, *destino,
                                    TPedidoNotaVendedor::fk_vendedor);
            pn::CopiaMesmo(*origem, *destino, {TPedidoNotaVendedor::escopoComissao, TPedidoNotaVendedor::observacao},
                           pn::CopiaTextoSeMudar);
            pn::CopiaMesmo(*origem, *destino,
                           {TPedidoNotaVendedor::percComissao, TPedidoNotaVendedor::percBaseComissao,
                            TPedidoNotaVendedor::valorFixoComissao},
                           pn::CopiaValorSeMudar);
            destino->Post();
        }
    } catch (...) {
        origem->PopBookmark();
        throw;
    }
    origem->PopBookmark();
}

void TPedidoSaidaHandle::GerarItemComissaoNotaParaItemComissaoPedido(TPedidoNota& pedido, qint64 itemPedido,
                                                                     QStringList& cabecalhos, qint64 itemNota,
                                                                     TPedidoNota& nota)
{
    namespace pn = pedidosaidanota;
    const QString metodo = QStringLiteral("GerarItemComissaoNotaParaItemComissaoPedido");
    TPedidoNotaComissao* comissoes = pedido.GetComissoes();
    if (!comissoes)
        return;
    // Most orders have one commission header, which the order stands on.
    int linhaItem = -1;
    qint64 cabecalho = pn::CabecalhoCorrente(*comissoes, itemPedido, linhaItem);
    if (cabecalho == -1) {
        cabecalho = TPedidoNotaComissaoHandle::GetComissaoDoItem(*comissoes, itemPedido);
        if (cabecalho == -1)
            return;
        if (!comissoes->LocatePK(cabecalho))
            throw EKxError(
                QStringLiteral("-Cabeçalho de Item de comissão não encontrado %1.%2").arg(pn::Classe, metodo));
    }

    TPedidoNotaComissao* destino = nota.GetComissoes();
    pn::Abre(destino);
    const QString chave = QString::number(cabecalho);
    bool achou = false;
    if (cabecalhos.contains(chave)) {
        // The note's current header may be another salesman's by now: the
        // item goes under the header copied from its own. The first header,
        // when the note stands on it, is looked at where it stands.
        achou = !destino->IsEditing() && destino->GetInternalDataSet()->RecNo() == 1 &&
                pn::MesmoCabecalho(*destino, *comissoes);
        if (!achou) {
            destino->First();
            while (!destino->Eof() && !(achou = pn::MesmoCabecalho(*destino, *comissoes)))
                destino->Next();
        }
    }
    if (!achou) {
        // The new header's insert fills the base rate and the flag; the
        // columns have no change handlers: set only what differs.
        destino->Append();
        pn::DefineTextoSeMudar(*destino, TPedidoNotaComissao::refactory, QStringLiteral("0"));
        pn::CopiaInteiroSeMudar(*comissoes, TPedidoNotaComissao::fk_vendedor, *destino,
                                TPedidoNotaComissao::fk_vendedor);
        pn::CopiaMesmo(*comissoes, *destino, {TPedidoNotaComissao::percBase, TPedidoNotaComissao::percComissao},
                       pn::CopiaValorSeMudar);
        destino->Post();
        if (!cabecalhos.contains(chave))
            cabecalhos << chave;
    }

    TPedidoNotaComissaoItem* itens = comissoes->GetItems();
    if (linhaItem >= 0)
        itens->GetInternalDataSet()->SetRecNo(linhaItem + 1);
    else if (!pn::Aberto(itens) || !itens->Locate({TPedidoNotaComissaoItem::fk_pedidoItem}, {itemPedido}))
        throw EKxError(QStringLiteral("-Item de comissao não encontrado %1.%2").arg(pn::Classe, metodo));
    TPedidoNotaComissaoItem* novos = destino->GetItems();
    pn::Abre(novos);
    novos->Append();
    pn::CopiaInteiroSeMudar(*itens, TPedidoNotaComissaoItem::fk_comissaoprior, *novos,
                            TPedidoNotaComissaoItem::fk_comissaoprior);
    pn::CopiaMesmo(*itens, *novos, {TPedidoNotaComissaoItem::percBase, TPedidoNotaComissaoItem::percComissao},
                   pn::CopiaValorSeMudar);
    pn::DefineInteiroSeMudar(*novos, TPedidoNotaComissaoItem::fk_pedidoItem, itemNota);
    novos->Post();
}

void TPedidoSaidaHandle::VincularProgramacaoEntrega(TItemPedidoSaida& itemPedido, TItemNota& itensNota,
                                                    const TKxDecimal& quantidade, QVector<TLinkFeito>* feitos)
{
    namespace pn = pedidosaidanota;
    TItemProgramacaoEntrega* programacao = itemPedido.GetProgramacaoEntrega();
    pn::Abre(programacao);
    TItemProgEntregaNotaLink* links = itensNota.GetItemProgEntregaNotaLink();
    pn::Abre(links);
    const auto vincula = [&](const TKxDecimal& parte) {
        links->Append();
        links->SetFieldAsInteger(TItemProgEntregaNotaLink::fk_itemProgramacaoEntrega,
                                 programacao->GetFieldAsLargeInt(TItemProgramacaoEntrega::pk_itemProgramacaoEntrega));
        links->SetFieldDecimal(TItemProgEntregaNotaLink::quantEntregue, parte);
        links->Post();
        if (feitos)
            feitos->append({links->GetFieldAsLargeInt(TItemProgEntregaNotaLink::fk_itemProgramacaoEntrega),
                            links->GetFieldAsDecimal(TItemProgEntregaNotaLink::quantEntregue)});
    };
    TKxDecimal vinculada;
    programacao->PushBookmark();
    try {
        for (programacao->First(); !programacao->Eof() && vinculada < quantidade; programacao->Next()) {
            if (programacao->GetFieldAsBoolean(TItemProgramacaoEntrega::finalizado))
                continue;
            const TKxDecimal resto = programacao->GetFieldAsDecimal(TItemProgramacaoEntrega::quantidade)
                - programacao->GetFieldAsDecimal(TItemProgramacaoEntrega::quantEntregue);
            if (resto.Sign() <= 0)
                continue;
            const TKxDecimal parte = std::min(resto, quantidade - vinculada);
            vincula(parte);
            vinculada += parte;
        }
    } catch (...) {
        programacao->PopBookmark();
        throw;
    }
    programacao->PopBookmark();
    if (vinculada >= quantidade)
        return;

    // Billed beyond the schedule: the excess is a row of its own, due now.
    const TKxDecimal excesso = quantidade - vinculada;
    programacao->DisableValidation();
    try {
        programacao->Append();
        programacao->SetFieldDecimal(TItemProgramacaoEntrega::quantidade, excesso);
        programacao->SetFieldAsDateTime(TItemProgramacaoEntrega::dataPrevEntrega, GetDefaultConnection()->DATETIME());
        programacao->SetFieldAsBoolean(TItemProgramacaoEntrega::excedente, true);
        programacao->Post();
        vincula(excesso);
        programacao->ApplyUpdates(0);
    } catch (...) {
        programacao->EnableValidation();
        throw;
    }
    programacao->EnableValidation();
}

void TPedidoSaidaHandle::AtualizaStatusFaturamento(TPedidoSaida& pedido)
{
    auto* itens = qobject_cast<TItemPedido*>(pedido.GetItems());
    const int situacao = itens ? itens->SituacaoFaturamento() : TItemPedido::sfNaoFaturado;
    const int status = situacao == TItemPedido::sfTotal       ? StatusFaturadoTotal
                     : situacao == TItemPedido::sfParcial     ? StatusFaturadoParcial
                                                              : StatusLiberado;
    pedido.DisableValidation();
    try {
        if (!pedido.IsEditing())
            pedido.Edit();
        pedido.SetFieldAsInteger(TPedidoSaida::fk_PedidoSaidaStatus, status);
        pedido.Post();
    } catch (...) {
        pedido.EnableValidation();
        throw;
    }
    pedido.EnableValidation();
}

void TPedidoSaidaHandle::AlteraStatusPedido(qint64 pedido, int status)
{
    TPedidoSaida objeto;
    if (!objeto.LoadByPk(pedido) || objeto.IsEmpty())
        throw EKxError(QStringLiteral("-Pedido %1 não encontrado.").arg(pedido));
    objeto.DisableValidation();
    try {
        objeto.Edit();
        objeto.SetFieldAsInteger(TPedidoSaida::fk_PedidoSaidaStatus, status);
        objeto.Post();
        objeto.ApplyUpdates(0);
    } catch (...) {
        objeto.EnableValidation();
        throw;
    }
    objeto.EnableValidation();
}

void TPedidoSaidaHandle::DescricaoHistoricoItem(qint64 historico, QString& descricao)
{
    descricao.clear();
    THistoricoItem objeto;
    if (objeto.LoadByPk(historico) && !objeto.IsEmpty())
        descricao = objeto.GetFieldAsString(THistoricoItem::Descricao);
}
