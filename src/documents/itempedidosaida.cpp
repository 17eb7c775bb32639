/*
 * Extends the order item for sales orders. It prices the item from the order's price table, fills
 * its description from the table's client text or the product, adds a default cost-centre row, and
 * checks the item before it is posted. Control enters through overridden hooks: a product change
 * refreshes the description, a quantity change recalculates the price, and the before-post event
 * runs AntesGravarSaida ahead of the base item's handling. The owning TPedidoSaida supplies the
 * client, table, payment condition, company and operation. Session commercial preferences switch
 * several steps on or off.
 */
#include "itempedidosaida.h"

#include "itemcentrocusto.h"
#include "itemlink.h"
#include "itemprogramacaoentrega.h"
#include "pedidosaida.h"
#include "pedidosaidaservicos.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "cliforendereco.h"
#include "cliforgeneric.h"
#include "condpagto.h"
#include "empresa.h"
#include "formulafiscal.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "opernota.h"
#include "prefcomercial.h"
#include "produto.h"
#include "produtocentrocusto.h"
#include "runtimesession.h"
#include "sqlcomando.h"
#include "tabelapreco.h"
#include "tabelaprecodao.h"
#include "tabelaprecohandle.h"

#include <QVariant>

namespace itempedidosaida {

// Turns percentages into factors in the price formulas below.
const TKxDecimal kCem = TKxDecimal::FromInt(100);

// Walks session, company and preferences again on each call.
TPrefComercial* PreferenciasSessao()
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
}

// The ICMS rate of a class for a state; invalid when the class has no row there.
QVariant AliquotaClasseIcms(int classe, const QString& uf)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral("SELECT ALIQICMS FROM FATCLASSEICMSALIQ WHERE FK_CLASSEICMS = :CLASSE AND FK_UF = :UF");
    comando.Params.insert(QStringLiteral("CLASSE"), classe);
    comando.Params.insert(QStringLiteral("UF"), uf);
    return comando.PrimeiroValor();
}

// A null or invalid value returns the default-constructed decimal, which this file compares
// against as zero.
TKxDecimal DecimalDe(const QVariant& valor)
{
    TKxDecimal resultado;
    if (valor.isValid() && !valor.isNull())
        TKxDecimal::TryParse(valor.toString(), &resultado);
    return resultado;
}

// Length times width times height, each taken only when above 0.
TKxDecimal ProdutoMedidas(const TKxDecimal& comprimento, const TKxDecimal& largura, const TKxDecimal& altura)
{
    // Starts at 1 so that missing measures drop out instead of zeroing the result: 2, 0, 3 gives
    // 6, and all three at 0 gives 1.
    TKxDecimal produto = TKxDecimal::FromInt(1);
    for (const TKxDecimal& fator : {comprimento, largura, altura})
        if (fator > TKxDecimal())
            produto = produto * fator;
    return produto;
}

} // namespace itempedidosaida

TItemPedidoSaida::TItemPedidoSaida(QObject* owner)
    : TItemPedido(owner)
{
    // Same name GetItemLink looks up.
    AddChild<TItemLink>(QStringLiteral("ItemLink"));
}

TItemPedidoSaida::~TItemPedidoSaida() = default;

TPedidoSaida* TItemPedidoSaida::GetPedido() const
{
    // The cast fails for any owner that is not a sales order, including none, and the thrown error
    // aborts the caller.
    auto* pedido = qobject_cast<TPedidoSaida*>(GetParentBusiness());
    if (!pedido)
        throw EKxError(QStringLiteral("-Objeto Parent Pedido não encontrado."));
    return pedido;
}

TItemLink* TItemPedidoSaida::GetItemLink() const
{
    return FindChild<TItemLink>(QStringLiteral("ItemLink"));
}

// --- price, description, cost centre

void TItemPedidoSaida::CalculaPrecoTabela()
{
    // Every step below writes fields, so nothing happens outside edit.
    if (!IsEditing())
        return;
    TPedidoSaida* pedido = GetPedido();
    TCliForGeneric* cliFor = pedido->GetCliFor();
    const bool temCliente = cliFor && !cliFor->IsEmpty();
    // The negotiated discount replaces the item's discount only when above zero; otherwise the
    // typed discount stays.
    if (temCliente && cliFor->GetFieldAsDecimal(TCliForGeneric::DescontoNegociado) > TKxDecimal())
        SetFieldDecimal(percDesconto, cliFor->GetFieldAsDecimal(TCliForGeneric::DescontoNegociado));

    TPrefComercial* preferencias = itempedidosaida::PreferenciasSessao();
    // A non-zero price already on the item stays unless RecalculaValorUnitario is "1". This return
    // also skips the ICMS, interest and measure steps. A zero price is always refilled.
    if (!GetFieldAsDecimal(vlrUnitarioIndice).IsZero() &&
        preferencias->GetFieldAsString(TPrefComercial::RecalculaValorUnitario).trimmed() != QLatin1String("1"))
        return;

    TTabelaPreco* tabela = pedido->GetTabelaPreco();
    const bool temTabela = tabela && !tabela->IsEmpty();
    if (temTabela) {
        // Table price for this client, product and quantity. A result of zero or less leaves the
        // current unit price.
        const TKxDecimal preco =
            TTabelaPrecoDAO::GetPrecoVenda(tabela, pedido->GetFieldAsInteger(TPedidoNota::fk_clifor),
                                           GetFieldAsString(fk_produto), GetFieldAsDecimal(quantidade));
        if (preco > TKxDecimal())
            SetFieldDecimal(vlrUnitarioIndice, RoundQuantity(preco));
    }

    // A table whose prices exclude ICMS: the price grows so that it still
    // nets the table's price once the item's ICMS is taken out.
    if (temTabela && tabela->GetFieldAsString(TTabelaPreco::icmsIncluso).trimmed() != QLatin1String("1")) {
        // Starts from the item's own ICMS rate, with anything not positive taken as zero.
        TKxDecimal aliquota = GetFieldAsDecimal(aliqICMS);
        if (!(aliquota > TKxDecimal()))
            aliquota = TKxDecimal();
        TFormulaFiscal* formula = GetFormulaFiscal();
        TCliForEndereco* enderecos = temCliente ? cliFor->GetEnderecos() : nullptr;
        // The rate of the fiscal formula's ICMS class for the client's state overrides the item's
        // rate when that class has a row there. The state is read from whichever address row the
        // client's address dataset currently stands on.
        if (formula && !formula->IsEmpty() && enderecos && enderecos->Active() && !enderecos->IsEmpty()) {
            const QVariant daClasse = itempedidosaida::AliquotaClasseIcms(
                formula->GetFieldAsInteger(TFormulaFiscal::fk_classeicms),
                enderecos->GetFieldAsString(TCliForEndereco::fk_uf).trimmed());
            if (daClasse.isValid())
                aliquota = itempedidosaida::DecimalDe(daClasse);
        }
        aliquota = RoundByMask(QStringLiteral("0.0000"), aliquota);
        // Grosses up as price × 100 / (100 − rate): 90 at 10% gives 100, and taking out 10% of 100
        // leaves 90. A rate of 100 or more skips the step, which keeps the divisor positive.
        if (aliquota < itempedidosaida::kCem) {
            const TKxDecimal bruto = (GetFieldAsDecimal(vlrUnitarioIndice) * itempedidosaida::kCem)
                                         .Dividido(itempedidosaida::kCem - aliquota, 10);
            SetFieldDecimal(vlrUnitarioIndice, RoundQuantity(bruto));
        }
    }

    // Adds the condition's interest as price × (100 + juros) / 100, so 100 at 2% becomes 102. It
    // runs after the ICMS step, so the interest falls on the grossed-up price.
    if (temTabela && tabela->GetFieldAsString(TTabelaPreco::IncluirJurosCondPagto).trimmed() == QLatin1String("1")) {
        TCondPagto* condicao = pedido->GetCondPagto();
        if (condicao && !condicao->IsEmpty()) {
            const TKxDecimal juros = condicao->GetFieldAsDecimal(TCondPagto::juros);
            const TKxDecimal comJuros = GetFieldAsDecimal(vlrUnitarioIndice) *
                                        (itempedidosaida::kCem + juros).Dividido(itempedidosaida::kCem, 10);
            SetFieldDecimal(vlrUnitarioIndice, RoundQuantity(comJuros));
        }
    }

    // Scales the price by item volume over product volume: a product of 2×1×1 at 50 typed as 4×1×1
    // gives 100. Zero measures count as 1 on both sides, so the divisor is never zero.
    if (preferencias->GetFieldAsString(TPrefComercial::PermitirAlterarMedidas).trimmed() == QLatin1String("1")) {
        TSqlComando comando;
        comando.Sql =
            QStringLiteral("SELECT COMPRIMENTO, LARGURA, ALTURA FROM FATPRODUTO WHERE PK_PRODUTO = :PRODUTO");
        comando.Params.insert(QStringLiteral("PRODUTO"), GetFieldAsString(fk_produto));
        std::unique_ptr<TKxDataSet> medidas = comando.CriaQuery();
        medidas->Open();
        // No product row leaves the price as it stands.
        if (!medidas->IsEmpty()) {
            const TKxDecimal doProduto = itempedidosaida::ProdutoMedidas(
                itempedidosaida::DecimalDe(medidas->Fields(0)->Value()),
                itempedidosaida::DecimalDe(medidas->Fields(1)->Value()),
                itempedidosaida::DecimalDe(medidas->Fields(2)->Value()));
            const TKxDecimal doItem = itempedidosaida::ProdutoMedidas(
                GetFieldAsDecimal(Comprimento), GetFieldAsDecimal(Largura), GetFieldAsDecimal(Altura));
            const TKxDecimal ajustado = (GetFieldAsDecimal(vlrUnitarioIndice) * doItem).Dividido(doProduto, 10);
            SetFieldDecimal(vlrUnitarioIndice, RoundQuantity(ajustado));
        }
    }
}

// Prefers the price table's client-specific description of the product, and falls back to the
// product's own description only when the item still has none.
void TItemPedidoSaida::AplicaDescricaoCliente()
{
    TPedidoSaida* pedido = GetPedido();
    TTabelaPreco* tabela = pedido->GetTabelaPreco();
    QString texto;
    if (tabela && !tabela->IsEmpty())
        TTabelaPrecoDAO::GetDescricaoPrecoCliente(tabela, pedido->GetFieldAsInteger(TPedidoNota::fk_clifor), texto,
                                                  GetProduto());
    // When the table supplies text, it also becomes the reduced description.
    if (!texto.isEmpty()) {
        SetFieldAsString(descricao, texto);
        SetFieldAsString(descricaoRed, GetFieldAsString(descricao));
    }
    // A description already on the item is kept, even when the table gave no text.
    if (GetFieldAsString(descricao).isEmpty()) {
        TProduto* produto = GetProduto();
        if (produto && !produto->IsEmpty()) {
            SetFieldAsString(descricaoRed, produto->GetFieldAsString(TProduto::descricaoRed));
            SetFieldAsString(descricao, produto->GetFieldAsString(TProduto::descricao));
        }
    }
}

bool TItemPedidoSaida::CentroCustoPorItem()
{
    // Read on every call, so a change to the parameter takes effect on the next item.
    return ParametroGeral(QStringLiteral("CENTROCUSTOITEMPEDIDOVENDA")).trimmed() == QLatin1String("1");
}

void TItemPedidoSaida::GeraCentroCustoPadrao()
{
    if (!CentroCustoPorItem())
        return;
    TProduto* produto = GetProduto();
    if (!produto || produto->IsEmpty())
        return;
    // Default centres are looked up for the order's company.
    const int empresa = GetPedido()->GetFieldAsInteger(TPedidoNota::fk_empresa);
    TProdutoCentroCusto* centros = produto->GetCentroCusto(empresa);
    // Without a row of its own the object stands wherever it was: only a row found counts.
    const bool achou = centros && centros->LocalizaPadrao(empresa, GetFieldAsString(fk_produto));
    const int centro = achou ? centros->GetFieldAsInteger(TProdutoCentroCusto::fk_centroCusto) : 0;
    TItemCentroCusto* rateio = GetCentroCustos();
    // A default centre of 0, or no cost-centre child, creates nothing.
    if (centro == 0 || !rateio)
        return;
    // Opened on demand so that IsEmpty reflects the stored rows.
    if (!rateio->Active())
        rateio->Open();
    // Any existing row stops creation, so the default is only added to an item with no rows.
    if (!rateio->IsEmpty())
        return;
    // One row carries the whole item quantity under the default centre.
    rateio->Append();
    rateio->SetFieldAsInteger(TItemCentroCusto::fk_centroCusto, centro);
    rateio->SetFieldDecimal(TItemCentroCusto::quantidade, GetFieldAsDecimal(quantidade));
    rateio->Post();
}

// --- handlers

void TItemPedidoSaida::VerificaContextoFiscal()
{
    // Two separate refusals: the order's delivery-address key must be above zero, and the address
    // it points to must have a non-blank state.
    TPedidoSaida* pedido = GetPedido();
    if (pedido->GetFieldAsInteger(TPedidoSaida::fk_endEntrega) <= 0)
        throw EKxError(QStringLiteral("-Endereço de Entrega não definido!"));
    TCliForEndereco* entrega = pedido->GetEndEntrega();
    if (!entrega || entrega->IsEmpty() || entrega->GetFieldAsString(TCliForEndereco::fk_uf).trimmed().isEmpty())
        throw EKxError(QStringLiteral("-Estado do endereço de Entrega não definido!"));
}

void TItemPedidoSaida::ProdutoChange()
{
    // The base handling runs first, so the description follows the product the base code has just
    // set.
    TItemPedido::ProdutoChange();
    AplicaDescricaoCliente();
}

void TItemPedidoSaida::QuantidadeChange()
{
    TItemPedido::QuantidadeChange();
    // Recalculated after the base update because the table price is looked up by quantity.
    CalculaPrecoTabela();
}

// Checks run in a fixed order: cost centre, then delivery schedule, then price-table tolerances
// for sales.
void TItemPedidoSaida::AntesGravarSaida()
{
    const bool porItem = CentroCustoPorItem();
    if (porItem) {
        TItemCentroCusto* rateio = GetCentroCustos();
        const bool semCentro = !rateio || !rateio->Active() || rateio->IsEmpty();
        // The default is tried when there is no row, or when the current row's centre is anything
        // but -1. GeraCentroCustoPadrao itself adds nothing when a row exists.
        if (semCentro || rateio->GetFieldAsInteger(TItemCentroCusto::fk_centroCusto) != -1)
            GeraCentroCustoPadrao();
        // The state is read again after the attempt. Still no row, or a centre of 0, shows the
        // message and aborts the post.
        const bool aindaSem = !rateio || !rateio->Active() || rateio->IsEmpty();
        if (aindaSem || rateio->GetFieldAsInteger(TItemCentroCusto::fk_centroCusto) == 0) {
            Mensagem(QStringLiteral("Obrigatório informar Centro de Custo !"));
            throw EKxAbort();
        }
    }

    TItemProgramacaoEntrega* programacao = GetProgramacaoEntrega();
    // A schedule with no rows gets one through the order services when they exist. A missing
    // schedule child is left alone.
    if (programacao && (!programacao->Active() || programacao->IsEmpty())) {
        if (TPedidoSaidaServicos* servicos = PedidoSaidaServicos())
            servicos->AjustaProgramacaoEntrega(*this);
    }

    TPedidoSaida* pedido = GetPedido();
    TEmpresa* empresa = pedido->GetEmpresa();
    if (!empresa || empresa->IsEmpty())
        return;
    TPrefComercial* preferencias = empresa->GetPrefComercial();
    TOperNota* operacao = pedido->GetOperNota();
    // Tolerance checks apply only when the order's operation is a sale.
    const bool venda = operacao && !operacao->IsEmpty() && operacao->GetFieldAsBoolean(TOperNota::venda);
    if (!venda)
        return;
    const int tabela = pedido->GetFieldAsInteger(TPedidoSaida::fk_tabPreco);
    const QString produto = GetFieldAsString(fk_produto);
    const TKxDecimal preco = GetFieldAsDecimal(vlrUnitario);
    // Falling below the minimum only shows a message and the post goes on. Going above the maximum
    // throws and stops the post.
    if (preferencias->GetFieldAsBoolean(TPrefComercial::VerificaPrecoMinTabela) &&
        !TTabelaPrecoHandle::PrecoDentroToleranciaMinima(tabela, produto, preco))
        Mensagem(QStringLiteral("-Valor ultrapassa o percentual MINIMO informado na tabela de preço"));
    if (preferencias->GetFieldAsBoolean(TPrefComercial::VerificaPrecoMaxTabela) &&
        !TTabelaPrecoHandle::PrecoDentroToleranciaMaxima(tabela, produto, preco))
        throw EKxError(QStringLiteral("-Valor ultrapassa o percentual MÁXIMO informado na tabela de preço"));
}

void TItemPedidoSaida::DoEvent(quint8 code)
{
    // Runs before the base handling, so an error or abort here stops the post before the base code
    // runs.
    if (code == beBeforePost)
        AntesGravarSaida();
    TItemPedido::DoEvent(code);
}
