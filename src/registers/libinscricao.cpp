#include "libinscricao.h"

#include <QStringList>
#include <QVector>

#include <initializer_list>

namespace LibInscricaoImpl {

using TDigitos = QVector<int>;

// Sum of the digits from `first` (0-based) times the weights, in order.
int Soma(const TDigitos& d, int first, std::initializer_list<int> pesos)
{
    int soma = 0;
    int i = first;
    for (int peso : pesos)
        soma += d.at(i++) * peso;
    return soma;
}

// The most common digit: 0 when the remainder of 11 is 0 or 1, else 11 - r.
int Usual(int soma)
{
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

// The digits as a whole number (for range tests of up to 9 digits).
qint64 Numero(const TDigitos& d, int first, int count)
{
    qint64 n = 0;
    for (int i = first; i < first + count; ++i)
        n = n * 10 + d.at(i);
    return n;
}

bool TodosZero(const TDigitos& d, int first, int count)
{
    for (int i = first; i < first + count; ++i) {
        if (d.at(i) != 0)
            return false;
    }
    return true;
}

// Nine digits, weights 9 to 2 over the first eight, the usual digit. Rio Grande
// do Norte, Alagoas and several others write their rule as (S x 10) mod 11 with
// 10 becoming 0, which gives the same digit.
bool Geral9(const TDigitos& d)
{
    return d.size() == 9 && d.at(8) == Usual(Soma(d, 0, {9, 8, 7, 6, 5, 4, 3, 2}));
}

// Rio Grande do Norte's ten-digit form: weights 10 to 2 over the first nine.
bool RioGrandeDoNorte(const TDigitos& d)
{
    if (d.size() == 9)
        return Geral9(d);
    return d.size() == 10 && d.at(9) == Usual(Soma(d, 0, {10, 9, 8, 7, 6, 5, 4, 3, 2}));
}

// Acre and Distrito Federal: thirteen digits, two usual digits.
bool AcreDistrito(const TDigitos& d)
{
    if (d.size() != 13)
        return false;
    const int primeiro = Usual(Soma(d, 0, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    const int segundo = Usual(Soma(d, 0, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return d.at(11) == primeiro && d.at(12) == segundo;
}

// Amapá: a constant and the digit for 11 depend on the range of the number.
bool Amapa(const TDigitos& d)
{
    if (d.size() != 9)
        return false;
    const qint64 n = Numero(d, 0, 8);
    int p = 0;
    int dd = 0;
    if (n >= 3000001 && n <= 3017000) {
        p = 5;
    } else if (n >= 3017001 && n <= 3019022) {
        p = 9;
        dd = 1;
    }
    int v = 11 - ((p + Soma(d, 0, {9, 8, 7, 6, 5, 4, 3, 2})) % 11);
    if (v == 10)
        v = 0;
    else if (v == 11)
        v = dd;
    return d.at(8) == v;
}

// Bahia: eight digits (modulus by the first digit) or nine (modulus by the
// second). The last check digit is computed first and takes part in the other.
bool Bahia(const TDigitos& d)
{
    if (d.size() != 8 && d.size() != 9)
        return false;
    const int base = d.size() - 2; // 6 or 7 digits
    const int seletor = d.at(d.size() == 8 ? 0 : 1);
    const int m = (seletor == 6 || seletor == 7 || seletor == 9) ? 11 : 10;
    const auto digito = [m](int soma) {
        const int v = m - (soma % m);
        return v >= 10 ? 0 : v;
    };
    int somaSegundo = 0;
    for (int i = 0; i < base; ++i)
        somaSegundo += d.at(i) * (base + 1 - i);
    const int segundo = digito(somaSegundo);
    int somaPrimeiro = 0;
    for (int i = 0; i < base; ++i)
        somaPrimeiro += d.at(i) * (base + 2 - i);
    somaPrimeiro += segundo * 2;
    const int primeiro = digito(somaPrimeiro);
    return d.at(base) == primeiro && d.at(base + 1) == segundo;
}

// Goiás: a remainder 1 gives 1 only inside the old range of numbers; the
// registration 11094402 takes 0 or 1.
bool Goias(const TDigitos& d)
{
    if (d.size() != 9)
        return false;
    const qint64 n = Numero(d, 0, 8);
    if (n == 11094402)
        return d.at(8) == 0 || d.at(8) == 1;
    const int r = Soma(d, 0, {9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    int v = 11 - r;
    if (r == 0)
        v = 0;
    else if (r == 1)
        v = (n >= 10103105 && n <= 10119997) ? 1 : 0;
    return d.at(8) == v;
}

// Left-pads with zeros to `size` digits; false when the text is longer or the
// number is zero.
bool Preenche(TDigitos& d, int size)
{
    if (d.size() > size || TodosZero(d, 0, d.size()))
        return false;
    d.insert(0, size - d.size(), 0);
    return true;
}

// Mato Grosso: eleven digits, leading zeros optional.
bool MatoGrosso(TDigitos d)
{
    if (d.size() < 2 || !Preenche(d, 11))
        return false;
    return d.at(10) == Usual(Soma(d, 0, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

// Minas Gerais: a "0" inserted after the municipality's three digits for the
// first digit, whose products add up by their decimal digits.
bool MinasGerais(const TDigitos& d)
{
    if (d.size() != 13)
        return false;
    TDigitos trabalho = d.mid(0, 3);
    trabalho.append(0);
    trabalho += d.mid(3, 8);
    int soma = 0;
    for (int i = 0; i < trabalho.size(); ++i) {
        const int produto = trabalho.at(i) * (i % 2 == 0 ? 1 : 2);
        soma += produto / 10 + produto % 10;
    }
    const int primeiro = (10 - soma % 10) % 10;
    TDigitos comPrimeiro = d.mid(0, 11);
    comPrimeiro.append(primeiro);
    const int segundo = Usual(Soma(comPrimeiro, 0, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    return d.at(11) == primeiro && d.at(12) == segundo;
}

bool Parana(const TDigitos& d)
{
    if (d.size() != 10)
        return false;
    const int primeiro = Usual(Soma(d, 0, {3, 2, 7, 6, 5, 4, 3, 2}));
    const int segundo = Usual(Soma(d, 0, {4, 3, 2, 7, 6, 5, 4, 3, 2}));
    return d.at(8) == primeiro && d.at(9) == segundo;
}

// Pernambuco: the nine-digit form of today and the fourteen-digit one of old.
bool Pernambuco(const TDigitos& d)
{
    if (d.size() == 9) {
        const int primeiro = Usual(Soma(d, 0, {8, 7, 6, 5, 4, 3, 2}));
        const int segundo = Usual(Soma(d, 0, {9, 8, 7, 6, 5, 4, 3, 2}));
        return d.at(7) == primeiro && d.at(8) == segundo;
    }
    if (d.size() == 14) {
        int v = 11 - Soma(d, 0, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
        if (v > 9)
            v -= 10;
        return d.at(13) == v;
    }
    return false;
}

bool RioDeJaneiro(const TDigitos& d)
{
    return d.size() == 8 && d.at(7) == Usual(Soma(d, 0, {2, 7, 6, 5, 4, 3, 2}));
}

bool RioGrandeDoSul(const TDigitos& d)
{
    return d.size() == 10 && d.at(9) == Usual(Soma(d, 0, {2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

// Rondônia: fourteen digits, leading zeros optional; 11 - r, less 10 when that
// is 10 or 11. Compared digit by digit, so no length overflows a number.
bool Rondonia(TDigitos d)
{
    if (d.size() < 2 || !Preenche(d, 14))
        return false;
    int v = 11 - Soma(d, 0, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    if (v > 9)
        v -= 10;
    return d.at(13) == v;
}

bool Roraima(const TDigitos& d)
{
    return d.size() == 9 && d.at(8) == Soma(d, 0, {1, 2, 3, 4, 5, 6, 7, 8}) % 9;
}

bool SaoPaulo(const TDigitos& d)
{
    if (d.size() != 12)
        return false;
    const int primeiro = Soma(d, 0, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10;
    const int segundo = Soma(d, 0, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10;
    return d.at(8) == primeiro && d.at(11) == segundo;
}

// São Paulo's rural producer: "P", eight digits, the check digit, three digits.
bool SaoPauloProdutorRural(const TDigitos& d)
{
    return d.size() == 12 && d.at(8) == Soma(d, 0, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10;
}

// Tocantins: nine digits, or eleven whose third and fourth tell the kind of
// registration (01, 02, 03 or 99) and are left out of the sum.
bool Tocantins(const TDigitos& d)
{
    if (d.size() == 9)
        return Geral9(d);
    if (d.size() != 11)
        return false;
    const int tipo = d.at(2) * 10 + d.at(3);
    if (tipo != 1 && tipo != 2 && tipo != 3 && tipo != 99)
        return false;
    const int soma = d.at(0) * 9 + d.at(1) * 8 + Soma(d, 4, {7, 6, 5, 4, 3, 2});
    return d.at(10) == Usual(soma);
}

// The registration without its mask, as digits; false when anything else is left.
bool Digitos(const QString& texto, TDigitos& d)
{
    d.clear();
    d.reserve(texto.size());
    for (const QChar c : texto) {
        if (c == u'.' || c == u'-' || c == u'/' || c.isSpace())
            continue;
        if (c < u'0' || c > u'9')
            return false;
        d.append(c.unicode() - u'0');
    }
    return !d.isEmpty();
}

} // namespace LibInscricaoImpl

bool ValidaInscricaoEstadual(const QString& uf, const QString& inscricao)
{
    using namespace LibInscricaoImpl;
    const QString texto = inscricao.trimmed();
    if (texto.isEmpty() || texto.compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) == 0)
        return true;
    const QString estado = uf.trimmed().toUpper();
    if (estado.isEmpty() || estado == QLatin1String("EX"))
        return true;

    TDigitos d;
    if (estado == QLatin1String("SP") && (texto.at(0) == u'P' || texto.at(0) == u'p'))
        return Digitos(texto.mid(1), d) && SaoPauloProdutorRural(d);
    if (!Digitos(texto, d))
        return false;

    static const QStringList geral = QStringLiteral("AM CE ES MA MS PA PB PI SC SE").split(u' ');
    if (geral.contains(estado))
        return Geral9(d);
    if (estado == QLatin1String("RN"))
        return RioGrandeDoNorte(d);
    if (estado == QLatin1String("AC") || estado == QLatin1String("DF"))
        return AcreDistrito(d);
    if (estado == QLatin1String("AL"))
        return Geral9(d);
    if (estado == QLatin1String("AP"))
        return Amapa(d);
    if (estado == QLatin1String("BA"))
        return Bahia(d);
    if (estado == QLatin1String("GO"))
        return Goias(d);
    if (estado == QLatin1String("MT"))
        return MatoGrosso(d);
    if (estado == QLatin1String("MG"))
        return MinasGerais(d);
    if (estado == QLatin1String("PR"))
        return Parana(d);
    if (estado == QLatin1String("PE"))
        return Pernambuco(d);
    if (estado == QLatin1String("RJ"))
        return RioDeJaneiro(d);
    if (estado == QLatin1String("RS"))
        return RioGrandeDoSul(d);
    if (estado == QLatin1String("RO"))
        return Rondonia(d);
    if (estado == QLatin1String("RR"))
        return Roraima(d);
    if (estado == QLatin1String("SP"))
        return SaoPaulo(d);
    if (estado == QLatin1String("TO"))
        return Tocantins(d);
    return false;
}
