/*
 * Outgoing-note items, joined one-to-one with ItemNotaSaida and tied to the owning TNotaSaida. A
 * product change fills the descriptions and clears the unit price. A quantity change then asks
 * AtualizaPrecoTabela for the table price, grossed up for ICMS and the payment condition's
 * interest. Saving checks the transfer stock places, the cost centres under the sales parameter
 * and the price table's discount and price limits before the CSOSN hook. VerificaContextoFiscal
 * refuses a note without a delivery address or that address's state.
 */
#include "itemnotasaida.h"

#include "itemcentrocusto.h"
#include "itempedidonotalink.h"
#include "notasaida.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "classeicms.h"
#include "classeicmsaliq.h"
#include "cliforendereco.h"
#include "cliforgeneric.h"
#include "condpagto.h"
#include "empresa.h"
#include "formulafiscal.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "opernota.h"
#include "prefcomercial.h"
#include "produto.h"
#include "runtimesession.h"
#include "tabelapreco.h"
#include "tabelaprecodao.h"
#include "tabelaprecohandle.h"

namespace itemnotasaida {

// The base for every percentage step in the price calculation.
const TKxDecimal kCem = TKxDecimal::FromInt(100);

// A rate as the user typed it: decimal comma, no trailing zeros.
QString TextoAliquota(const TKxDecimal& aliquota)
{
    // Example: "17.50" becomes "17.5" and then "17,5", and "18.00" becomes "18"; text without a
    // point keeps its zeros, so "100" stays "100".
    QString texto = aliquota.ToString();
    if (texto.contains(QLatin1Char('.'))) {
        while (texto.endsWith(QLatin1Char('0')))
            texto.chop(1);
        if (texto.endsWith(QLatin1Char('.')))
            texto.chop(1);
    }
    return texto.replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace itemnotasaida

TItemNotaSaida::TItemNotaSaida(QObject* owner)
    : TItemNota(owner)
{
}

TItemNotaSaida::~TItemNotaSaida() = default;

void TItemNotaSaida::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TItemNota::DefineDataSets(dsInfos);
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ItemNotaSaida"));
    info->KeyField = QStringLiteral("PK_ItemPedidoNota");
    info->MasterField = QStringLiteral("PK_ItemPedidoNota");
    info->AggregateTable = QStringLiteral("ItemNota");
    info->AggregateKeyField = QStringLiteral("PK_ItemPedidoNota");
    info->GenerateKey = false;
    AddFields({QStringLiteral("pk_itemPedidoNota")});
}

TNotaSaida* TItemNotaSaida::GetNotaSaida() const
{
    auto* nota = qobject_cast<TNotaSaida*>(parent());
    // Every note lookup here goes through this method, so an item outside a TNotaSaida raises
    // EKxError instead of returning null.
    if (!nota)
        throw EKxError(QStringLiteral("-Objeto Parent Pedido não encontrado."));
    return nota;
}

void TItemNotaSaida::VerificaContextoFiscal()
{
    TNotaSaida* nota = GetNotaSaida();
    // The address key must be positive, and that address must have a current row with a non-blank
    // state.
    if (nota->GetFieldAsInteger(TNotaSaida::fk_endEntrega) <= 0)
        throw EKxError(QStringLiteral("-Endereço de Entrega não definido!"));
    TCliForEndereco* endereco = nota->GetEndEntrega();
    if (!endereco || endereco->IsEmpty() || endereco->GetFieldAsString(TCliForEndereco::fk_uf).trimmed().isEmpty())
        throw EKxError(QStringLiteral("-Estado do endereço de Entrega não definido!"));
}

bool TItemNotaSaida::ValidaQuantidade()
{
    bool valido = TItemNota::ValidaQuantidade();
    // The same rule as for incoming items, but governed by the sales parameter.
    if (ParametroGeral(QStringLiteral("CentroCustoItemPedidoVenda")) == QLatin1String("1")) {
        TItemCentroCusto* centros = GetCentroCustos();
        // An item without rows is left to the post, which gives it the
        // product's cost centre or refuses it.
        const bool temCentros = centros && centros->Active() && !centros->IsEmpty();
        if (temCentros && centros->GetQuantidadeTotal() != GetFieldAsDecimal(quantidade)) {
            AddValidationMessage(quantidade, QStringLiteral("-Quantidade do item diferente do total do Centro de Custo!"));
            valido = false;
        }
    }
    return valido;
}

void TItemNotaSaida::ProdutoChange()
{
    // A copy sets every column filled here after the product itself (it
    // asks so only for a note without a price table).
    if (DerivadosPelaCopia())
        return;
    // Skipping before the base call also skips the base's product handling for a copy.
    TItemNota::ProdutoChange();
    TNotaSaida* nota = GetNotaSaida();
    QString texto;
    TTabelaPreco* tabela = nota->GetTabPreco();
    TProduto* produto = GetProduto();
    // The customer's description comes only from a price table with a product row; otherwise the
    // text stays empty and the descriptions are left alone.
    if (tabela && produto && !produto->IsEmpty())
        TTabelaPrecoDAO::GetDescricaoPrecoCliente(tabela, nota->GetFieldAsInteger(TNotaSaida::fk_clifor), texto, produto);
    if (!texto.trimmed().isEmpty()) {
        SetFieldAsString(descricao, texto);
        SetFieldAsString(descricaoRed, texto);
    }
    // Clearing the price lets the next AtualizaPrecoTabela fill it even when
    // RecalculaValorUnitario is off, since that preference only guards a non-zero price.
    SetFieldDecimal(vlrUnitario, TKxDecimal());
    // The product's descriptions are a fallback, used only when the description is still blank.
    if (GetFieldAsString(descricao).trimmed().isEmpty() && produto && !produto->IsEmpty()) {
        SetFieldAsString(descricaoRed, produto->GetFieldAsString(TProduto::descricaoRed));
        SetFieldAsString(descricao, produto->GetFieldAsString(TProduto::descricao));
    }
}

void TItemNotaSaida::QuantidadeChange()
{
    TItemNota::QuantidadeChange();
    // Repricing follows the base handling, because the table price is looked up with the quantity.
    AtualizaPrecoTabela();
}

void TItemNotaSaida::VlrUnitarioChange()
{
    // Only the item totals are recalculated; the base handler is not called.
    CalculaTotaisItem();
}

void TItemNotaSaida::AtualizaPrecoTabela()
{
    if (!IsEditing())
        return;
    TNotaSaida* nota = GetNotaSaida();
    // Without a price table there is nothing to take: asked first, as most
    // notes have none and a fill asks at every quantity and operation.
    TTabelaPreco* tabela = nota->GetTabPreco();
    if (!tabela || tabela->IsEmpty())
        return;
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    // A price already set is kept unless the company preference RecalculaValorUnitario is "1".
    if (!GetFieldAsDecimal(vlrUnitario).IsZero() &&
        empresa->GetPrefComercial()->GetFieldAsString(TPrefComercial::RecalculaValorUnitario).trimmed() !=
            QLatin1String("1"))
        return;
    TKxDecimal preco = TTabelaPrecoDAO::GetPrecoVenda(tabela, nota->GetFieldAsInteger(TNotaSaida::fk_clifor),
                                                      GetFieldAsString(fk_produto), GetFieldAsDecimal(quantidade));
        if (!tabela->GetFieldAsBoolean(TTabelaPreco::icmsIncluso)) {
        // The rate starts as the item's own ICMS rate when positive. It is replaced by the
        // formula's ICMS-class rate for the state of the customer's current address when that
        // state is found.
        TKxDecimal aliquota = GetFieldAsDecimal(aliqICMS) > TKxDecimal() ? GetFieldAsDecimal(aliqICMS) : TKxDecimal();
        QString uf;
        TCliForGeneric* cliente = nota->GetCliFor();
        TCliForEndereco* enderecos = cliente && !cliente->IsEmpty() ? cliente->GetEnderecos() : nullptr;
        if (enderecos && enderecos->Active() && !enderecos->IsEmpty())
            uf = enderecos->GetFieldAsString(TCliForEndereco::fk_uf).trimmed();
        TFormulaFiscal* formula = GetFormulaFiscal();
        TClasseIcms* classe = formula && !formula->IsEmpty() ? formula->GetClasseIcms() : nullptr;
        TClasseIcmsAliq* aliquotas = classe && !classe->IsEmpty() ? classe->GetAliquotas() : nullptr;
        if (aliquotas && aliquotas->Active() && !uf.isEmpty() && aliquotas->LocateUF(uf))
            aliquota = aliquotas->GetFieldAsDecimal(TClasseIcmsAliq::aliqicms);
        // The price grossed up by the rate: a rate of 100 % or more has no price.
        if (aliquota >= itemnotasaida::kCem)
            throw EKxError(QStringLiteral("-Alíquota de ICMS de %1% do estado %2 não permite calcular o preço do "
                                          "produto %3!")
                               .arg(itemnotasaida::TextoAliquota(aliquota), uf, GetFieldAsString(fk_produto).trimmed()));
        // Example: a table price of 82 at an 18% rate gives 82 × 100 / (100 − 18) = 100, kept to
        // 10 decimals.
        preco = (preco * itemnotasaida::kCem).Dividido(itemnotasaida::kCem - aliquota, 10);
    }
    if (tabela->GetFieldAsBoolean(TTabelaPreco::IncluirJurosCondPagto)) {
        TCondPagto* condicao = nota->GetCondPagto();
        const TKxDecimal juros =
            condicao && !condicao->IsEmpty() ? condicao->GetFieldAsDecimal(TCondPagto::juros) : TKxDecimal();
        // Example: 100 with 2% interest gives 100 × 102 / 100 = 102; without a payment condition
        // the interest is 0 and the price is unchanged.
        preco = (preco * (itemnotasaida::kCem + juros)).Dividido(itemnotasaida::kCem, 10);
    }
    SetFieldDecimal(vlrUnitario, preco);
}

void TItemNotaSaida::AntesGravar()
{
    TItemNota::AntesGravar();
    TNotaSaida* nota = GetNotaSaida();
    if (ParametroGeral(QStringLiteral("UTILIZALOCALORIGDESTESTQ")) == QLatin1String("1") &&
        OperacaoCabecalho(TOperNota::Transferencia)) {
        // These checks apply only when parameter UTILIZALOCALORIGDESTESTQ is "1" and the header
        // operation is a transfer; both places must be positive and different.
        const int origem = GetFieldAsInteger(Fk_LocalEstqOrig);
        const int destino = GetFieldAsInteger(Fk_LocalEstqDest);
        if (origem <= 0 || destino <= 0) {
            Mensagem(QStringLiteral("Informe Local de Origem/Destino Estoque não informados."));
            throw EKxAbort();
        }
        if (origem == destino) {
            Mensagem(QStringLiteral("Informe Local de Origem Estq. não pode ser o mesmo de Destino, Verifique."));
            throw EKxAbort();
        }
    }
    if (ParametroGeral(QStringLiteral("CentroCustoItemPedidoVenda")) == QLatin1String("1")) {
        // The product's centre fills an item without rows before the check, so only an item still
        // left without a positive current row is refused.
        AtualizaCentroCustoProduto();
        TItemCentroCusto* centros = GetCentroCustos();
        if (!centros || !centros->Active() || centros->IsEmpty() ||
            centros->GetFieldAsInteger(TItemCentroCusto::fk_centroCusto) <= 0) {
            Mensagem(QStringLiteral("Obrigatório informar Centro de Custo !"));
            throw EKxAbort();
        }
    }
    TEmpresa* empresa = nota->GetEmpresa();
    // The price-table checks run only when the note's company has a row.
    TPrefComercial* preferencias = empresa && !empresa->IsEmpty() ? empresa->GetPrefComercial() : nullptr;
    if (preferencias)
        VerificaTabelaPreco(preferencias);
    if (TNotaSaida::Hooks.AtualizaCSOSN)
        TNotaSaida::Hooks.AtualizaCSOSN(this);
}

void TItemNotaSaida::VerificaTabelaPreco(TPrefComercial* preferencias)
{
    TNotaSaida* nota = GetNotaSaida();
    const int tabela = nota->GetFieldAsInteger(TNotaSaida::fk_tabPreco);
    const QString produto = GetFieldAsString(fk_produto);
    // The maximum-discount block applies to every item, with or without an order; only the price
    // limits below are narrowed.
    if (preferencias->GetFieldAsBoolean(TPrefComercial::BloquearVlrMaxDescontoTabPreco) &&
        TTabelaPrecoHandle::DescontoAcimaMaximo(tabela, produto, GetFieldAsDecimal(percDesconto)))
        throw EKxError(QStringLiteral("-Valor do desconto ultrapassa o percentual máximo informado na tabela de preço"));
    const bool minimo = preferencias->GetFieldAsBoolean(TPrefComercial::VerificaPrecoMinTabela);
    const bool maximo = preferencias->GetFieldAsBoolean(TPrefComercial::VerificaPrecoMaxTabela);
    // The limits bind only sales typed without an order; asked only when a
    // limit is checked at all.
    if (!minimo && !maximo)
        return;
    TItemPedidoNotaLink* pedidos = GetItemPedidoNotaLink();
    const bool semPedido = !pedidos || !pedidos->Active() || pedidos->IsEmpty();
    const bool venda = OperacaoCabecalho(TOperNota::venda);
    // Example: a sale typed without order links is refused when its unit price falls outside the
    // table's minimum tolerance; an item linked to an order skips both limits.
    if (minimo && venda && semPedido &&
        !TTabelaPrecoHandle::PrecoDentroToleranciaMinima(tabela, produto, GetFieldAsDecimal(vlrUnitario)))
        throw EKxError(QStringLiteral("-Valor ultrapassa o percentual MINIMO informado na tabela de preço"));
    if (maximo && venda && semPedido &&
        !TTabelaPrecoHandle::PrecoDentroToleranciaMaxima(tabela, produto, GetFieldAsDecimal(vlrUnitario)))
        throw EKxError(QStringLiteral("-Valor ultrapassa o percentual MÁXIMO informado na tabela de preço"));
}
