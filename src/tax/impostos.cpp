/*
 * Implements the per-item tax objects and the list that feeds and runs them. TImpostos owns one
 * object per tax as named children and keeps the shared inputs. Each setter stores its input and
 * then pushes every input to every tax through AtualizaImpostos, which also resets each tax's Base
 * and BaseOriginal to the goods value. Calcula runs the taxes in a fixed order: IPI comes first
 * because ICMS and PIS/COFINS read its value, ICMS comes before PIS/COFINS, which may deduct it,
 * and the rest follow. Reinicia clears everything so the same list can serve the next item.
 */
#include "impostos.h"

#include "empresa.h"
#include "kxexception.h"
#include "kxrounding.h"
#include "runtimesession.h"
#include "session.h"

namespace {

const TKxDecimal kImpZero(0, 0);
const TKxDecimal kImpUm(1, 0);
const TKxDecimal kImpCem(100, 0);
const TKxDecimal kImpCentesimo(1, 2);

// "0.00": two decimals by the company's rounding method, as RoundByMask does.
TKxDecimal ImpArred2(const TKxDecimal& value)
{
    return RoundDecimals(value, 2);
}

// Gives the unrounded percentage of a value. For example, 200 at 18 gives 200*18/100 = 36.
TKxDecimal ImpPercentual(const TKxDecimal& value, const TKxDecimal& perc)
{
    return value * perc / kImpCem;
}

}  // namespace

// Returns 0 when the session has no company or the company set is inactive or empty; otherwise it
// returns the company's activity field. PIS/COFINS read it lazily on entries.
int AtividadeEmpresaSessao()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!empresa || !empresa->Active() || empresa->IsEmpty())
        return 0;
    return empresa->GetFieldAsInteger(TEmpresa::fk_atividadeEmpresa);
}

// ---------------------------------------------------------------------------

TImpostoGeneric::TImpostoGeneric(QObject* owner) : TGeneric(owner) {}

void TImpostoGeneric::SetTipoMovimento(const QString& tipo)
{
    // The list hands every tax the kind it already has at each of its
    // setters: no upper-cased copy for that.
    if (tipo == m_tipoMovimento)
        return;
    // A case-only difference, such as "e" against a stored "E", also returns before any check.
    const QString kind = tipo.toUpper();
    if (kind == m_tipoMovimento)
        return;
    if (kind.size() != 1 || !QStringLiteral("ESI").contains(kind))
        throw EKxError(QStringLiteral("-Tipo de movimento não é válido :: %1.").arg(kind));
    m_tipoMovimento = kind;
}

// BaseOriginal keeps the untouched goods value for taxes that work from it after Base has been
// altered (the INSS reduction and the II base).
void TImpostoGeneric::SetBase(const TKxDecimal& value)
{
    Base = value;
    BaseOriginal = value;
}

void TImpostoGeneric::CalculaValor()
{
    // Multiplies the rate, as GetAliquota gives it, by the current base and rounds with
    // RoundValue.
    Valor = RoundValue(GetAliquota() * Base);
}

TKxDecimal TImpostoGeneric::GetBase() const
{
    // The base is reported, rounded to two decimals, only when the tax produced a positive value;
    // otherwise the reported base is zero.
    return Valor > kImpZero ? ImpArred2(Base) : kImpZero;
}

TKxDecimal TImpostoGeneric::GetAliquota() const
{
    return Aliquota * kImpCentesimo;
}

void TImpostoGeneric::Calcula()
{
    CalculaValor();
}

void TImpostoGeneric::Reinicia()
{
    Aliquota = TKxDecimal();
    Base = TKxDecimal();
    Valor = TKxDecimal();
    BaseOriginal = TKxDecimal();
    DespesasAcessorias = TKxDecimal();
    EncargoFinanceiro = TKxDecimal();
    FreteNaBase = false;
    OptanteSimples = false;
    // Clearing the kind lets the next SetTipoMovimento store and validate a kind again.
    m_tipoMovimento.clear();
}

void TImpostoProduto::Reinicia()
{
    TImpostoGeneric::Reinicia();
    Quantidade = TKxDecimal();
}

// ---------------------------------------------------------------------------

bool TImpostoICMS::SimplesSemIcms() const
{
    // True for a simple-regime optant unless the trimmed CST is "900". In that case the rate reads
    // as zero and CalculaValor zeroes both value and base.
    return OptanteSimples && Cst.trimmed() != QLatin1String("900");
}

TKxDecimal TImpostoICMS::GetAliquota() const
{
    return SimplesSemIcms() ? kImpZero : Aliquota * kImpCentesimo;
}

TKxDecimal TImpostoICMS::GetBase() const
{
    // Unrounded: the sharing and the substitution work on the exact base.
    if (Valor > kImpZero || OptanteSimples || ValorDiferido > kImpZero)
        return Base;
    return kImpZero;
}

// Unlike the generic version, this rounds with ImpArred2. In Modo 4 the computed value is moved to
// ValorDesonerado, and Valor and Base are left at zero.
void TImpostoICMS::CalculaValor()
{
    if (SimplesSemIcms()) {
        Valor = kImpZero;
        Base = kImpZero;
    } else {
        Valor = ImpArred2(GetAliquota() * Base);
    }
    if (Modo == 4) {
        ValorDesonerado = Valor;
        Valor = kImpZero;
        Base = kImpZero;
    }
}

void TImpostoICMS::Calcula()
{
    // The factor that takes the ICMS out of a value that carries it ("por dentro").
    const TKxDecimal fator = Aliquota > kImpZero ? kImpUm - Aliquota / kImpCem : kImpZero;

    // These outputs are cleared on each call, so a repeated Calcula does not add to the previous
    // results.
    ValorOutros = kImpZero;
    ValorIsento = kImpZero;
    BaseOpPropria = kImpZero;
    ValorOpPropria = kImpZero;

    switch (Modo) {
    case 0:
        // The base is doubled before any other adjustment.
        if (BaseEmDobro)
            Base = Base + Base;
        if (IsImportacao()) {
            // On an import, IPI joins the base before the gross-up: 800 + 20 = 820, and 820 / 0.82
            // = 1000.
            if (fator > kImpZero)
                Base = (Base + ValorIpi) / fator;
        } else {
            Base = ImpArred2(Base - Desconto);
            // This keeps PercBeneficiamento percent of the base. For example, 1000 at 40 gives
            // 1000 - 1000*0.6 = 400.
            if (PercBeneficiamento > kImpZero)
                Base = ImpArred2(Base - Base * (kImpUm - PercBeneficiamento / kImpCem));
            if (Consumo && IpiNaBase)
                Base += ValorIpi;
            if (FreteNaBase)
                Base += DespesasAcessorias;
        }
        // A reduction applies only with a positive rate, and the reduced part is booked as exempt.
        // For example, 1000 at a 30 reduction gives ValorReducao 300, Base 700 and ValorIsento
        // 300.
        if (Aliquota > kImpZero && PercReducao > kImpZero) {
            ValorReducao = ImpPercentual(Base, PercReducao);
            Base -= ValorReducao;
            ValorIsento = ValorReducao;
        }
        break;
    case 1:
    // Base itself is left alone in these modes. The computed amount goes to ValorOutros in Modo 1
    // or to ValorIsento in Modo 2. On entries without IPI in a consumption base, the amount is
    // grossed up by the factor instead of having the discount removed.
    case 2: {
        TKxDecimal valor = Base;
        if (Consumo && IpiNaBase)
            valor += ValorIpi;
        if (IsSaida() || (IpiNaBase && Consumo))
            valor -= Desconto;
        else if (fator > kImpZero)
            valor = valor / fator;
        if (FreteNaBase)
            valor += DespesasAcessorias;
        (Modo == 1 ? ValorOutros : ValorIsento) = valor;
        break;
    }
    // Only the discount is taken out here; CalculaValor later moves the value to ValorDesonerado.
    case 4:
        Base = ImpArred2(Base - Desconto);
        break;
    default:
        break;
    }

    // The discount is removed exactly once: at this step when there is a reduction, otherwise in
    // the rounding step below. BaseOpPropria and ValorOpPropria are recorded before the financial
    // charge joins the base.
    if (Modo == 3) {
        if (Aliquota > kImpZero && PercReducao > kImpZero) {
            Base -= Desconto;
            ValorReducao = ImpPercentual(Base, PercReducao);
            Base -= ValorReducao;
            ValorIsento = ValorReducao;
        }
        if (Aliquota > kImpZero) {
            if (FreteNaBase)
                Base += DespesasAcessorias;
            Base = PercReducao > kImpZero ? ImpArred2(Base) : ImpArred2(Base - Desconto);
            if (Consumo && IpiNaBase)
                Base += ValorIpi;
            BaseOpPropria = Base;
            ValorOpPropria = ImpPercentual(Base, Aliquota);
            Base += EncargoFinanceiro;
        }
    } else {
        // Amounts booked as other or exempt carry no ICMS of their own.
        if (ValorReducao.IsZero() && (!ValorIsento.IsZero() || !ValorOutros.IsZero()))
            Aliquota = kImpZero;
        // The financial charge is added after every booking, so it is never part of ValorOutros or
        // ValorIsento.
        Base += EncargoFinanceiro;
    }

    TImpostoProduto::Calcula();

    // Part of the value is deferred, rounded with RoundValue, and taken off. For example, Valor
    // 120 at 50 gives ValorDiferido 60 and Valor 60. A positive ValorDiferido keeps GetBase
    // reporting the base even when Valor ends at zero.
    if (AliqDiferimento > kImpZero) {
        ValorDiferido = RoundValue(ImpPercentual(Valor, AliqDiferimento));
        Valor -= ValorDiferido;
    }
}

void TImpostoICMS::Reinicia()
{
    TImpostoProduto::Reinicia();
    Modo = 0;
    AliqSubstituicao = TKxDecimal();
    PercReducao = TKxDecimal();
    ValorReducao = TKxDecimal();
    ValorOutros = TKxDecimal();
    ValorIsento = TKxDecimal();
    ValorDesonerado = TKxDecimal();
    Desconto = TKxDecimal();
    ValorIpi = TKxDecimal();
    Consumo = false;
    IpiNaBase = false;
    BaseEmDobro = false;
    PercBeneficiamento = TKxDecimal();
    BaseOpPropria = TKxDecimal();
    ValorOpPropria = TKxDecimal();
    AliqDiferimento = TKxDecimal();
    ValorDiferido = TKxDecimal();
    Cst.clear();
    AplicaPartilha = false;
}

// ---------------------------------------------------------------------------

void TImpostoIPI::Calcula()
{
    // Every output is cleared first, so only the branch taken below fills one.
    Valor = kImpZero;
    ValorOutros = kImpZero;
    ValorIsento = kImpZero;
    ValorIpiFrete = kImpZero;
    Base -= Desconto;
    // On an import, neither the financial charge nor freight is added to the IPI base.
    if (!IsImportacao()) {
        if (IpiEncargo)
            Base += EncargoFinanceiro;
        if (FreteNaBase)
            Base += DespesasAcessorias;
    }
    // A per-unit amount forces Modo 0 unless the mode is 2 or 3. For example, Modo 1 with
    // IpiPorUnidade 2 and Quantidade 10 becomes Modo 0 with Valor 20. The change stays on the
    // object until Reinicia.
    if (!IpiPorUnidade.IsZero() && Modo != 2 && Modo != 3)
        Modo = 0;
    switch (Modo) {
    case 0:
        Valor = Quantidade * IpiPorUnidade;
        break;
    case 1:
        TImpostoProduto::Calcula();
        break;
    case 2:
        ValorOutros = Base;
        break;
    case 3:
        ValorIsento = Base;
        break;
    default:
        break;
    }
    // The rate is zeroed outside Modo 1, so ValorIpiFrete below can only be nonzero in that mode.
    if (Modo == 0 || Modo == 2 || Modo == 3)
        Aliquota = kImpZero;
    if (FreteNaBase)
        ValorIpiFrete = GetAliquota() * DespesasAcessorias;
}

void TImpostoIPI::Reinicia()
{
    TImpostoProduto::Reinicia();
    Modo = 0;
    IpiPorUnidade = TKxDecimal();
    IpiEncargo = false;
    Desconto = TKxDecimal();
    ValorOutros = TKxDecimal();
    ValorIsento = TKxDecimal();
    ValorIpiFrete = TKxDecimal();
}

void TImpostoINSS::Calcula()
{
    // The reduction is taken from BaseOriginal, not from the current base.
    ValorReducao = BaseOriginal * PercReducao * kImpCentesimo;
    Base -= ValorReducao;
    TImpostoProduto::Calcula();
}

void TImpostoINSS::Reinicia()
{
    TImpostoProduto::Reinicia();
    PercReducao = TKxDecimal();
    ValorReducao = TKxDecimal();
}

void TImpostoIRRF::Calcula()
{
    Base -= Desconto;
    TImpostoProduto::Calcula();
}

void TImpostoIRRF::Reinicia()
{
    TImpostoProduto::Reinicia();
    Desconto = TKxDecimal();
}

void TImpostoCSLL::Calcula()
{
    if (FreteNaBase)
        Base += DespesasAcessorias;
    Base -= Desconto;
    TImpostoProduto::Calcula();
}

void TImpostoCSLL::Reinicia()
{
    TImpostoProduto::Reinicia();
    Desconto = TKxDecimal();
}

void TImpostoPisCofins::Calcula()
{
    if (FreteNaBase)
        Base += DespesasAcessorias;
    // The company activity is read once per item: -1, set by Reinicia, means not yet read. IPI
    // joins the base only when the activity is 2.
    if (IsEntrada()) {
        if (AtividadeEmpresa < 0)
            AtividadeEmpresa = AtividadeEmpresaSessao();
        if (AtividadeEmpresa == 2)
            Base += ValorIpi;
    }
    Base -= Desconto;
    // ValorIcms is filled by TImpostos::Calcula only when DeduzIcms is set, and only a positive
    // value is subtracted.
    if (ValorIcms > kImpZero)
        Base -= ValorIcms;
    TImpostoProduto::Calcula();
}

void TImpostoPisCofins::Reinicia()
{
    TImpostoProduto::Reinicia();
    Desconto = TKxDecimal();
    ValorIpi = TKxDecimal();
    DeduzIcms = false;
    ValorIcms = TKxDecimal();
    AtividadeEmpresa = -1;
}

void TImpostoISS::Calcula()
{
    Base -= Desconto;
    Base -= Deducao;
    TImpostoProduto::Calcula();
}

void TImpostoISS::Reinicia()
{
    TImpostoProduto::Reinicia();
    Retido = false;
    Desconto = TKxDecimal();
    Deducao = TKxDecimal();
}

void TImpostoII::Calcula()
{
    // The II base is rebuilt from BaseOriginal plus accessory expenses whatever the freight flag.
    // Outside an import, both rate and base are zero.
    if (IsImportacao()) {
        Base = BaseOriginal + DespesasAcessorias;
    } else {
        Base = kImpZero;
        Aliquota = kImpZero;
    }
    TImpostoProduto::Calcula();
}

// ---------------------------------------------------------------------------

TImpostos::TImpostos(QObject* owner) : TGeneric(owner)
{
    m_icms = AddChild<TImpostoICMS>(QStringLiteral("ICMS"));
    m_ipi = AddChild<TImpostoIPI>(QStringLiteral("IPI"));
    m_inss = AddChild<TImpostoINSS>(QStringLiteral("INSS"));
    m_irrf = AddChild<TImpostoIRRF>(QStringLiteral("IRRF"));
    m_iss = AddChild<TImpostoISS>(QStringLiteral("ISS"));
    m_pis = AddChild<TImpostoPIS>(QStringLiteral("PIS"));
    m_cofins = AddChild<TImpostoCOFINS>(QStringLiteral("COFINS"));
    m_csll = AddChild<TImpostoCSLL>(QStringLiteral("CSLL"));
    m_ii = AddChild<TImpostoII>(QStringLiteral("II"));
    // This order drives AtualizaImpostos and Reinicia. Calcula keeps its own order.
    m_todos = {m_icms, m_ipi, m_inss, m_irrf, m_iss, m_pis, m_cofins, m_csll, m_ii};
}

void TImpostos::SetTipoMovimento(const QString& tipo)
{
    // A refused kind leaves the list as it was, so the other setters still work.
    const QString anterior = m_tipoMovimento;
    // Each tax validates the kind inside AtualizaImpostos.
    m_tipoMovimento = tipo.toUpper();
    try {
        AtualizaImpostos();
    } catch (...) {
        m_tipoMovimento = anterior;
        throw;
    }
}

void TImpostos::SetValorMercadoria(const TKxDecimal& valor)
{
    m_valorMercadoria = valor;
    // Every setter re-applies all inputs and resets each tax's Base to the goods value. Any setter
    // called after Calcula therefore discards the computed bases, so setters must come before
    // Calcula.
    AtualizaImpostos();
}

void TImpostos::SetQuantidade(const TKxDecimal& quantidade)
{
    m_quantidade = quantidade;
    AtualizaImpostos();
}

void TImpostos::SetDespesasAcessorias(const TKxDecimal& valor)
{
    m_despesasAcessorias = valor;
    AtualizaImpostos();
}

void TImpostos::SetEncargoFinanceiro(const TKxDecimal& valor)
{
    m_encargoFinanceiro = valor;
    AtualizaImpostos();
}

void TImpostos::SetFreteNaBase(bool value)
{
    m_freteNaBase = value;
    AtualizaImpostos();
}

void TImpostos::SetOptanteSimples(bool value)
{
    m_optanteSimples = value;
    AtualizaImpostos();
}

// The activity bypasses AtualizaImpostos. Reinicia sets it back to -1, so it has to be given after
// Reinicia.
void TImpostos::SetAtividadeEmpresa(int atividade)
{
    m_pis->AtividadeEmpresa = atividade;
    m_cofins->AtividadeEmpresa = atividade;
}

void TImpostos::AtualizaImpostos()
{
    for (TImpostoProduto* imposto : m_todos) {
        imposto->SetTipoMovimento(m_tipoMovimento);
        imposto->SetBase(m_valorMercadoria);
        imposto->DespesasAcessorias = m_despesasAcessorias;
        imposto->EncargoFinanceiro = m_encargoFinanceiro;
        imposto->FreteNaBase = m_freteNaBase;
        imposto->OptanteSimples = m_optanteSimples;
        imposto->Quantidade = m_quantidade;
    }
}

void TImpostos::Reinicia()
{
    for (TImpostoProduto* imposto : m_todos)
        imposto->Reinicia();
    m_tipoMovimento.clear();
    m_valorMercadoria = TKxDecimal();
    m_quantidade = TKxDecimal();
    m_despesasAcessorias = TKxDecimal();
    m_encargoFinanceiro = TKxDecimal();
    m_freteNaBase = false;
    m_optanteSimples = false;
}

void TImpostos::Calcula()
{
    m_ipi->Calcula();
    m_icms->ValorIpi = m_ipi->Valor;
    m_icms->Calcula();
    m_inss->Calcula();
    // PIS and COFINS take the IPI value each time. They take the ICMS value only when DeduzIcms is
    // set; otherwise they keep what they already hold, which is zero after Reinicia.
    for (TImpostoPisCofins* imposto : {static_cast<TImpostoPisCofins*>(m_pis), static_cast<TImpostoPisCofins*>(m_cofins)}) {
        imposto->ValorIpi = m_ipi->Valor;
        if (imposto->DeduzIcms)
            imposto->ValorIcms = m_icms->Valor;
        imposto->Calcula();
    }
    m_csll->Calcula();
    m_irrf->Calcula();
    m_iss->Calcula();
    // II runs last, and its value is not fed to any other tax here.
    m_ii->Calcula();
}
