#include "calcimpostosretservicoshandle.h"

#include "guardaitensnota.h"
#include "impostoservretidodao.h"
#include "notahandle.h"
#include "parcelafinanceira.h"

#include "cliforgeneric.h"
#include "empresa.h"
#include "formulafiscal.h"
#include "itemnota.h"
#include "kxconnection.h"
#include "kxrounding.h"
#include "nota.h"
#include "opernota.h"
#include "pedidonotaimposto.h"
#include "prefcomercial.h"
#include "produto.h"
#include "runtimesession.h"
#include "kxsql.h"

#include <QSet>

namespace calcimpostosret {

const TKxDecimal kZero(0, 2);
const TKxDecimal kCem(100, 0);

// Switches the note's validation off and keeps the items' position while it
// lives; both come back however the work ends.
class TGuardaNota final {
public:
    explicit TGuardaNota(TNota* nota) : m_nota(nota), m_itens(nota->GetItems()) { m_nota->DisableValidation(); }
    ~TGuardaNota() { m_nota->EnableValidation(); }
    TGuardaNota(const TGuardaNota&) = delete;
    TGuardaNota& operator=(const TGuardaNota&) = delete;

private:
    TNota* m_nota;
    TGuardaItensNota m_itens;
};

void Edita(TBusiness* objeto)
{
    if (!objeto->IsEditing())
        objeto->Edit();
}

bool NotaImportacao(TNota* nota)
{
    TOperNota* operacao = nota->GetOperNota();
    return operacao && operacao->GetFieldAsBoolean(TOperNota::NOTAIMPORTACAO);
}

TPrefComercial* Preferencias()
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
}

} // namespace calcimpostosret

void TCalcImpostosRetServicosHandle::CalculaImpostosRetidos(TNota* nota, TValorImpostoRetidoServico& resultado)
{
    using namespace calcimpostosret;
    if (NotaImportacao(nota))
        return;
    {
        TGuardaNota guarda(nota);
        TItemNota* items = nota->GetItems();
        TPedidoNotaImposto* impostoItem = items->GetImposto();
        for (items->First(); !items->Eof(); items->Next()) {
            if (items->GetFieldAsString(TItemPedidoNota::statusCalc).trimmed() == QLatin1String("C"))
                items->CalculaImpostos(TKxDecimal());
            if (!items->GetFieldAsBoolean(TItemPedidoNota::descZfm))
                continue;
            impostoItem->LocalizaImposto(items->FieldOf(TItemPedidoNota::fk_pedidoNotaImposto)->Value());
            if (!impostoItem->Active() || impostoItem->IsEmpty())
                continue;
            Edita(impostoItem);
            for (int coluna : {TPedidoNotaImposto::baseICMS, TPedidoNotaImposto::vlrICMS, TPedidoNotaImposto::basePIS,
                               TPedidoNotaImposto::vlrPIS, TPedidoNotaImposto::baseCOFINS, TPedidoNotaImposto::vlrCOFINS})
                impostoItem->SetFieldDecimal(coluna, kZero);
            impostoItem->Post();
        }
    }
    // A note billed again (its receivables rebuilt) must not store a second
    // set of accumulations nor keep its earlier retention links.
    TNotaHandle::ExcluiImpostosRetidos(nota);
    TValorImpostoRetidoServico proprio;
    CalculaValores(nota, proprio);
    if (proprio.ValorServico <= kZero) {
        LimpaValores(resultado);
        return;
    }
    AcumulaImpostos(nota);
    CalculaRetencoesParcelas(nota, resultado);
}

void TCalcImpostosRetServicosHandle::CalculaValores(TNota* nota, TValorImpostoRetidoServico& valor)
{
    using namespace calcimpostosret;
    LimpaValores(valor);
    TGuardaNota guarda(nota);
    TItemNota* items = nota->GetItems();
    TPedidoNotaImposto* impostoItem = items->GetImposto();
    int reterProd = -1; // read once, on the first goods item
    for (items->First(); !items->Eof(); items->Next()) {
        TFormulaFiscal* formula = items->GetFormulaFiscal();
        if (!formula || !formula->GetFieldAsBoolean(TFormulaFiscal::geraFinanceiro))
            continue;
        TProduto* produto = items->GetProduto();
        const bool servico =
            produto && produto->GetFieldAsString(TProduto::produtoservico).trimmed() == QLatin1String("S");
        if (!servico) {
            if (reterProd < 0)
                reterProd = ReterPccProd(nota->GetFieldAsInteger(TPedidoNota::fk_clifor)) ? 1 : 0;
            if (reterProd == 0)
                continue;
        }
        impostoItem->LocalizaImposto(items->FieldOf(TItemPedidoNota::fk_pedidoNotaImposto)->Value());
        if (!impostoItem->Active() || impostoItem->IsEmpty())
            continue;
        const TKxDecimal pis = impostoItem->GetFieldAsDecimal(TPedidoNotaImposto::vlrPIS);
        const TKxDecimal cofins = impostoItem->GetFieldAsDecimal(TPedidoNotaImposto::vlrCOFINS);
        const TKxDecimal csll = impostoItem->GetFieldAsDecimal(TPedidoNotaImposto::vlrCSLL);
        if (pis + cofins + csll <= kZero)
            continue;
        valor.ValorServico += items->GetFieldAsDecimal(TItemPedidoNota::totalLiquido);
        valor.ValorPIS += pis;
        valor.ValorCOFINS += cofins;
        valor.ValorCSLL += csll;
    }
}

void TCalcImpostosRetServicosHandle::AcumulaImpostos(TNota* nota)
{
    using namespace calcimpostosret;
    if (Preferencias()->GetFieldAsBoolean(TPrefComercial::DispensarAcumPCC))
        return;
    std::unique_ptr<TParcelaFinanceiraList> parcelas = TNotaHandle::GeraParcelas(nota);
    TValorImpostoRetidoServico valor;
    CalculaValores(nota, valor);
    TImpostoRetidoAcumArray acumulados;
    DistribuiPorParcela(valor, parcelas.get(), acumulados);
    for (TImpostoRetidoAcum& acumulado : acumulados)
        TImpostoServRetidoDAO::InsereImpostoAcum(nota, acumulado);
}

void TCalcImpostosRetServicosHandle::DistribuiPorParcela(const TValorImpostoRetidoServico& valor,
                                                         TParcelaFinanceiraList* parcelas,
                                                         TImpostoRetidoAcumArray& acumulados)
{
    using namespace calcimpostosret;
    acumulados.clear();
    if (!parcelas)
        return;
    for (int i = 0; i < parcelas->Count(); ++i) {
        const TParcelaFinanceira* parcela = parcelas->GetItem(i);
        const TKxDecimal fator = parcela->Percentual / kCem;
        TImpostoRetidoAcum acumulado;
        acumulado.Vencto = parcela->Vencimento;
        acumulado.ValorServico = (valor.ValorServico * fator).Rescaled(4);
        acumulado.ValorPIS = (valor.ValorPIS * fator).Rescaled(4);
        acumulado.ValorCOFINS = (valor.ValorCOFINS * fator).Rescaled(4);
        acumulado.ValorCSLL = (valor.ValorCSLL * fator).Rescaled(4);
        acumulados.append(acumulado);
    }
}

void TCalcImpostosRetServicosHandle::CalculaRetencoesParcelas(TNota* nota, TValorImpostoRetidoServico& resultado)
{
    std::unique_ptr<TParcelaFinanceiraList> parcelas = TNotaHandle::GeraParcelas(nota);
    LimpaValores(resultado);
    // A month reached by two instalments is tested once: its open
    // accumulations would otherwise be retained twice.
    QSet<QDate> meses;
    for (int i = 0; parcelas && i < parcelas->Count(); ++i) {
        QDate inicio, fim;
        PeriodoMes(parcelas->GetItem(i)->Vencimento, inicio, fim);
        if (meses.contains(inicio))
            continue;
        meses.insert(inicio);
        CalculaParcela(parcelas->GetItem(i)->Vencimento, nota, resultado);
    }
    GravaRetencao(nota, resultado);
}

void TCalcImpostosRetServicosHandle::CalculaParcela(const QDate& vencimento, TNota* nota,
                                                    TValorImpostoRetidoServico& resultado)
{
    using namespace calcimpostosret;
    QDate inicio, fim;
    PeriodoMes(vencimento, inicio, fim);
    TValorImpostoRetidoServico acumulados, naoRetidos;
    ImpostosAcumuladosMes(nota, acumulados, inicio, fim);
    ImpostosNaoRetidosMes(nota, naoRetidos, inicio, fim);
    const TKxDecimal minimo = Preferencias()->GetFieldAsDecimal(TPrefComercial::ValorMinimoPCC);
    TCliForGeneric* clifor = nota->GetCliFor();
    const bool orgaoPublico = clifor && clifor->GetFieldAsBoolean(TCliForGeneric::orgaoPublico);
    if (minimo < acumulados.TotalPcc() || minimo < naoRetidos.TotalPcc() || orgaoPublico)
        TotalizaImpostos(resultado, naoRetidos.Acumulados);
}

void TCalcImpostosRetServicosHandle::ImpostosAcumuladosMes(TNota* nota, TValorImpostoRetidoServico& valor,
                                                           const QDate& inicio, const QDate& fim)
{
    LimpaValores(valor);
    TImpostoRetidoAcumArray acumulados;
    TImpostoServRetidoDAO::GetImpostosAcumulados(nota, acumulados, inicio, fim);
    TotalizaImpostos(valor, acumulados);
}

void TCalcImpostosRetServicosHandle::ImpostosNaoRetidosMes(TNota* nota, TValorImpostoRetidoServico& valor,
                                                           const QDate& inicio, const QDate& fim)
{
    LimpaValores(valor);
    TImpostoRetidoAcumArray acumulados;
    TImpostoServRetidoDAO::GetImpostosNaoRetidos(nota, acumulados, inicio, fim);
    TotalizaImpostos(valor, acumulados);
}

void TCalcImpostosRetServicosHandle::GravaRetencao(TNota* nota, const TValorImpostoRetidoServico& resultado)
{
    using namespace calcimpostosret;
    for (const TImpostoRetidoAcum& acumulado : resultado.Acumulados)
        TImpostoServRetidoDAO::InsereImpostoRetido(nota, acumulado);

    TPedidoNotaImposto* imposto = nota->GetImposto();
    if (!imposto->Active() || imposto->IsEmpty())
        return;
    nota->DisableValidation();
    try {
        Edita(imposto);
        if (imposto->GetFieldAsDecimal(TPedidoNotaImposto::vlrCSLL).IsZero())
            imposto->SetFieldDecimal(TPedidoNotaImposto::baseCSLL, kZero);
        if (resultado.ValorServico > kZero) {
            const TKxDecimal base = RoundValue(resultado.ValorServico);
            imposto->SetFieldDecimal(TPedidoNotaImposto::basePIS, base);
            imposto->SetFieldDecimal(TPedidoNotaImposto::baseCOFINS, base);
            imposto->SetFieldDecimal(TPedidoNotaImposto::baseCSLL, base);
            imposto->SetFieldDecimal(TPedidoNotaImposto::vlrPIS, RoundValue(resultado.ValorPIS));
            imposto->SetFieldDecimal(TPedidoNotaImposto::vlrCOFINS, RoundValue(resultado.ValorCOFINS));
            imposto->SetFieldDecimal(TPedidoNotaImposto::vlrCSLL, RoundValue(resultado.ValorCSLL));
        }
        imposto->Post();
    } catch (...) {
        nota->EnableValidation();
        throw;
    }
    nota->EnableValidation();
}

void TCalcImpostosRetServicosHandle::TotalizaImpostos(TValorImpostoRetidoServico& valor,
                                                      const TImpostoRetidoAcumArray& acumulados)
{
    for (const TImpostoRetidoAcum& acumulado : acumulados)
        AdicionaImposto(valor, acumulado);
}

void TCalcImpostosRetServicosHandle::AdicionaImposto(TValorImpostoRetidoServico& valor,
                                                     const TImpostoRetidoAcum& acumulado)
{
    if (acumulado.PK_ImpostoAcum != 0) {
        for (const TImpostoRetidoAcum& existente : valor.Acumulados)
            if (existente.PK_ImpostoAcum == acumulado.PK_ImpostoAcum)
                return;
    }
    valor.ValorServico += acumulado.ValorServico;
    valor.ValorPIS += acumulado.ValorPIS;
    valor.ValorCOFINS += acumulado.ValorCOFINS;
    valor.ValorCSLL += acumulado.ValorCSLL;
    valor.Acumulados.append(acumulado);
}

void TCalcImpostosRetServicosHandle::PeriodoMes(const QDate& data, QDate& inicio, QDate& fim)
{
    inicio = QDate(data.year(), data.month(), 1);
    fim = inicio.addMonths(1).addDays(-1);
}

bool TCalcImpostosRetServicosHandle::ReterPccProd(int cliente)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT RETERPCCPROD FROM ALLCLIFORCONFIG WHERE PK_CLIFOR = :CLIENTE"),
                      {{QStringLiteral("CLIENTE"), cliente}});
    return !linhas.isEmpty() && !linhas[0][0].isNull() && linhas[0][0].toString().trimmed() == QLatin1String("1");
}

void TCalcImpostosRetServicosHandle::LimpaValores(TValorImpostoRetidoServico& valor)
{
    valor = TValorImpostoRetidoServico();
}
