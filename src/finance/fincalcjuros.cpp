#include "fincalcjuros.h"

#include "kxexception.h"
#include "kxrounding.h"

#include <QtGlobal>

#include <cmath>
#include <cstdint>
#include <vector>

namespace fincalcjuros {

// A non-negative whole number in base 10^9, least significant limb first:
// enough to raise (1 + rate) to a period's days without losing a digit.
class Inteiro {
public:
    static constexpr std::uint32_t Base = 1000000000u;

    explicit Inteiro(std::uint64_t value = 0)
    {
        while (value) {
            m_limbs.push_back(std::uint32_t(value % Base));
            value /= Base;
        }
    }

    bool IsZero() const { return m_limbs.empty(); }

    Inteiro operator*(const Inteiro& o) const
    {
        Inteiro r;
        if (IsZero() || o.IsZero())
            return r;
        // Column sums without a division in the inner loop; carries once at the end.
        std::vector<unsigned __int128> acc(m_limbs.size() + o.m_limbs.size() + 1, 0);
        for (size_t i = 0; i < m_limbs.size(); ++i) {
            const std::uint64_t a = m_limbs[i];
            if (a == 0)
                continue;
            unsigned __int128* linha = acc.data() + i;
            for (size_t j = 0; j < o.m_limbs.size(); ++j)
                linha[j] += a * o.m_limbs[j];
        }
        r.m_limbs.resize(acc.size());
        unsigned __int128 carry = 0;
        for (size_t k = 0; k < acc.size(); ++k) {
            const unsigned __int128 cur = acc[k] + carry;
            r.m_limbs[k] = std::uint32_t(cur % Base);
            carry = cur / Base;
        }
        while (carry) {
            r.m_limbs.push_back(std::uint32_t(carry % Base));
            carry /= Base;
        }
        r.Trim();
        return r;
    }

    void MultiplicaPequeno(std::uint32_t m)
    {
        std::uint64_t carry = 0;
        for (auto& limb : m_limbs) {
            const std::uint64_t cur = std::uint64_t(limb) * m + carry;
            limb = std::uint32_t(cur % Base);
            carry = cur / Base;
        }
        while (carry) {
            m_limbs.push_back(std::uint32_t(carry % Base));
            carry /= Base;
        }
        Trim();
    }

    // Floor division by d (below 2^32); true when something was left over.
    bool DividePequeno(std::uint32_t d)
    {
        std::uint64_t rem = 0;
        for (size_t i = m_limbs.size(); i-- > 0;) {
            const std::uint64_t cur = rem * Base + m_limbs[i];
            m_limbs[i] = std::uint32_t(cur / d);
            rem = cur % d;
        }
        Trim();
        return rem != 0;
    }

    void MultiplicaPot10(qint64 k)
    {
        if (IsZero())
            return;
        m_limbs.insert(m_limbs.begin(), size_t(k / 9), 0u);
        MultiplicaPequeno(Pot10(int(k % 9)));
    }

    // Floor division by 10^k; true when something was left over.
    bool DividePot10(qint64 k)
    {
        bool sobra = false;
        const size_t limbs = size_t(k / 9);
        if (limbs >= m_limbs.size()) {
            sobra = !IsZero();
            m_limbs.clear();
            return sobra;
        }
        for (size_t i = 0; i < limbs; ++i)
            sobra = sobra || m_limbs[i] != 0;
        m_limbs.erase(m_limbs.begin(), m_limbs.begin() + qint64(limbs));
        return DividePequeno(Pot10(int(k % 9))) || sobra;
    }

    // Floor division by 3^n, in steps that fit a limb; true when something was left over.
    bool DividePot3(qint64 n)
    {
        bool sobra = false;
        while (n > 0) {
            const int passo = int(qMin<qint64>(n, 19));  // 3^19 < 2^32
            std::uint32_t d = 1;
            for (int i = 0; i < passo; ++i)
                d *= 3;
            sobra = DividePequeno(d) || sobra;
            n -= passo;
        }
        return sobra;
    }

    Inteiro Mais(const Inteiro& o) const
    {
        Inteiro r = *this;
        if (r.m_limbs.size() < o.m_limbs.size())
            r.m_limbs.resize(o.m_limbs.size(), 0u);
        std::uint64_t carry = 0;
        for (size_t i = 0; i < r.m_limbs.size(); ++i) {
            const std::uint64_t cur = std::uint64_t(r.m_limbs[i]) + (i < o.m_limbs.size() ? o.m_limbs[i] : 0) + carry;
            r.m_limbs[i] = std::uint32_t(cur % Base);
            carry = cur / Base;
        }
        if (carry)
            r.m_limbs.push_back(std::uint32_t(carry));
        return r;
    }

    // this - o, for this >= o.
    Inteiro Menos(const Inteiro& o) const
    {
        Inteiro r = *this;
        std::int64_t borrow = 0;
        for (size_t i = 0; i < r.m_limbs.size(); ++i) {
            std::int64_t cur = std::int64_t(r.m_limbs[i]) - borrow - (i < o.m_limbs.size() ? o.m_limbs[i] : 0);
            borrow = cur < 0 ? 1 : 0;
            if (cur < 0)
                cur += Base;
            r.m_limbs[i] = std::uint32_t(cur);
        }
        r.Trim();
        return r;
    }

    int Digitos() const
    {
        if (IsZero())
            return 0;
        int digitos = int(m_limbs.size() - 1) * 9;
        for (std::uint32_t top = m_limbs.back(); top; top /= 10)
            ++digitos;
        return digitos;
    }

    // Only for values below 10^19.
    std::uint64_t ParaU64() const
    {
        std::uint64_t v = 0;
        for (size_t i = m_limbs.size(); i-- > 0;)
            v = v * Base + m_limbs[i];
        return v;
    }

    static Inteiro Potencia(Inteiro base, qint64 expoente)
    {
        Inteiro r(1);
        while (expoente > 0) {
            if (expoente & 1)
                r = r * base;
            expoente >>= 1;
            if (expoente)
                base = base * base;
        }
        return r;
    }

private:
    static std::uint32_t Pot10(int k)
    {
        std::uint32_t p = 1;
        for (int i = 0; i < k; ++i)
            p *= 10;
        return p;
    }

    void Trim()
    {
        while (!m_limbs.empty() && m_limbs.back() == 0)
            m_limbs.pop_back();
    }

    std::vector<std::uint32_t> m_limbs;
};

// A value as units and a non-negative scale.
TKxDecimal SemEscalaNegativa(const TKxDecimal& v)
{
    return v.Scale() < 0 ? v.Rescaled(0) : v;
}

QDate DataOuZero(const QDate& data)
{
    return data.isValid() ? data : QDate(1899, 12, 30);
}

}  // namespace fincalcjuros

TKxDecimal TFinCalcJuros::Percentual(const TKxDecimal& percentual)
{
    const TKxDecimal v = fincalcjuros::SemEscalaNegativa(percentual);
    return TKxDecimal(v.Units(), v.Scale() + 2);
}

bool TFinCalcJuros::MesmaTaxa(const TKxDecimal& taxa, bool mensal) const
{
    if (mensal == m_mensal)
        return taxa == m_taxa;
    try {
        // daily × 30 = monthly, compared exactly.
        return mensal ? taxa == m_taxa * TKxDecimal::FromInt(30) : taxa * TKxDecimal::FromInt(30) == m_taxa;
    } catch (const EKxError&) {
        return false;
    }
}

TKxDecimal TFinCalcJuros::TaxaDiaria() const
{
    return m_mensal ? m_taxa.Dividido(TKxDecimal::FromInt(30), 16) : m_taxa;
}

TKxDecimal TFinCalcJuros::TaxaMensal() const
{
    return m_mensal ? m_taxa : m_taxa * TKxDecimal::FromInt(30);
}

void TFinCalcJuros::SetTaxaDiaria(const TKxDecimal& taxa)
{
    if (MesmaTaxa(taxa, false))
        return;
    m_taxa = taxa;
    m_mensal = false;
}

void TFinCalcJuros::SetTaxaMensal(const TKxDecimal& taxa)
{
    if (MesmaTaxa(taxa, true))
        return;
    m_taxa = taxa;
    m_mensal = true;
}

void TFinCalcJuros::SetDtPagamento(const QDate& data)
{
    m_dtPagamento = data;
    CalculaPeriodo();
}

void TFinCalcJuros::CalculaPeriodo()
{
    const qint64 span = qAbs(fincalcjuros::DataOuZero(DtVencimento).daysTo(fincalcjuros::DataOuZero(m_dtPagamento)));
    m_qtdDias = int(span + 1);
    // span / 30,4375 without a float: 30,4375 = 304375 / 10000.
    m_qtdMeses = int(span * 10000 / 304375 + 1);
}

TKxDecimal TFinCalcJuros::Calcula(bool paraArredondar)
{
    using fincalcjuros::Inteiro;
    CalculaPeriodo();
    const TKxDecimal zero(0, 4);
    const TKxDecimal principal = fincalcjuros::SemEscalaNegativa(ValorPrincipal);
    const TKxDecimal taxa = fincalcjuros::SemEscalaNegativa(m_taxa);
    if (principal.IsZero() || taxa.Sign() <= 0)
        return zero;

    // 1 + daily rate = A / B, B = 10^scale (× 30 for a monthly rate), so the
    // interest is |P| × (A^n − B^n) / (B^n × 10^Pscale): a numerator of whole
    // numbers over 3^(n or 0) × 10^e.
    const qint64 dias = m_qtdDias;
    const qint64 tres = m_mensal ? dias : 0;
    const qint64 expoente10 = (qint64(taxa.Scale()) + (m_mensal ? 1 : 0)) * dias + principal.Scale();

    Inteiro b(1);
    b.MultiplicaPot10(taxa.Scale());
    if (m_mensal)
        b.MultiplicaPequeno(30);
    const Inteiro a = b.Mais(Inteiro(std::uint64_t(taxa.Units())));

    // Before the exact work: an amount that cannot be money is refused at
    // once, and so is a period whose exact power would take the workstation
    // minutes (a date centuries away).
    const double crescimento = double(dias) * std::log10(1.0 + taxa.ToDouble() / (m_mensal ? 30.0 : 1.0));
    if (std::log10(qAbs(principal.ToDouble())) + crescimento > 15.0)
        throw EKxError(QStringLiteral("-O valor dos juros calculado é grande demais para ser gravado como valor."));
    if (double(dias) * a.Digitos() > 2.0e6)
        throw EKxError(QStringLiteral("-O período de %1 dias é longo demais para o cálculo dos juros.").arg(dias));
    const Inteiro numerador =
        Inteiro::Potencia(a, dias).Menos(Inteiro::Potencia(b, dias)) * Inteiro(std::uint64_t(qAbs(principal.Units())));

    // Whole digits first: they decide how many places 18 digits leave.
    Inteiro inteiro = numerador;
    inteiro.DividePot10(expoente10);
    inteiro.DividePot3(tres);
    const int digitos = inteiro.Digitos();
    if (digitos > 14)
        throw EKxError(QStringLiteral("-O valor dos juros calculado é grande demais para ser gravado como valor."));
    const int casas = 18 - digitos;

    // One place more than is kept, and whether anything was dropped past it.
    Inteiro q = numerador;
    bool sobra = false;
    if (casas + 1 >= expoente10)
        q.MultiplicaPot10(casas + 1 - expoente10);
    else
        sobra = q.DividePot10(expoente10 - casas - 1);
    sobra = q.DividePot3(tres) || sobra;
    const std::uint64_t comExtra = q.ParaU64();  // below 10^19
    const std::uint64_t ultima = comExtra % 10;
    qint64 unidades = qint64(comExtra / 10);
    if (paraArredondar) {
        // Round to odd: a dropped remainder shows as an odd last place, so that
        // rounding to fewer places later gives the exact value's rounding.
        if ((ultima != 0 || sobra) && unidades % 2 == 0)
            ++unidades;
    } else if (ultima >= 5) {
        ++unidades;
    }
    return TKxDecimal(principal.Sign() < 0 ? -unidades : unidades, casas);
}

TKxDecimal TFinCalcJuros::CalculaJuros()
{
    return Calcula(false);
}

TKxDecimal TFinCalcJuros::GetValorJuros()
{
    return RoundValue(Calcula(true));
}
