/*
 * Implements the check digits and fields shared by the banks' rules: modulus 10 and 11 digits, the
 * bar code's general digit, the due-date factor, the value field and text helpers. Any non-digit
 * met while summing throws EKxError naming the text.
 */
#include "freeboletorotinas.h"

#include "finlib.h"
#include "freeboleto.h"
#include "kxexception.h"

namespace freeboleto {

namespace {

// Day 0 of the due-date factor.
const QDate kDataBase(1997, 10, 7);

int ValorDoDigito(QChar c, const QString& texto)
{
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        throw EKxError(QStringLiteral("\"%1\" não é um número válido.").arg(texto));
    return c.unicode() - '0';
}

// Sum of the digits from the right with weights 2 up to `pesoLimite`,
// starting over; `pular` (1-based) marks a position that takes no weight.
int SomaModulo11(const QString& texto, int pesoLimite, int pular = 0)
{
    int soma = 0;
    int peso = 2;
    for (int i = texto.size() - 1; i >= 0; --i) {
        // A skipped position is passed over before the weight advances, so the next digit takes
        // the weight it would have taken. With "123" and limit 9, the sum is 3×2+2×3+1×4=16.
        if (i + 1 == pular)
            continue;
        soma += ValorDoDigito(texto.at(i), texto) * peso;
        peso = peso >= pesoLimite ? 2 : peso + 1;
    }
    return soma;
}

QChar DigitoGeralDaSoma(int soma)
{
    const int r = soma % 11;
    // Remainders 0, 1 and 10 give "1". A sum of 27 leaves 5, giving "6".
    if (r == 0 || r == 1 || r == 10)
        return QLatin1Char('1');
    return QChar('0' + (11 - r));
}

}  // namespace

QString PreencheEsquerda(const QString& texto, int tamanho, QChar caractere)
{
    // Trimmed before measuring. "123456" at 4 keeps "1234", the left part, and " 12 " at 5 gives
    // "00012".
    const QString t = texto.trimmed();
    if (tamanho <= 0)
        return QString();
    if (t.size() > tamanho)
        return t.left(tamanho);
    return t.rightJustified(tamanho, caractere);
}

QString Modulo10(const QString& texto)
{
    // The finance routine reads a letter as 0; a slip refuses it first.
    for (const QChar c : texto)
        ValorDoDigito(c, texto);
    int digito = 0;
    int resto = 0;
    finlib::CalculaModulo10(texto, &digito, &resto);
    // The finance routine's digit is kept unless its remainder is 0, which gives 0.
    return QString::number(resto == 0 ? 0 : digito);
}

QString Modulo11(const QString& texto, int pesoLimite, int* calculo)
{
    // `c` runs from 1 to 11. A sum of 16 leaves 5, so c is 6 and the digit is "6".
    const int c = 11 - SomaModulo11(texto, pesoLimite) % 11;
    if (calculo)
        *calculo = c;
    return QString::number(c >= 10 ? 0 : c);
}

QString Modulo11Resto(const QString& texto, int pesoLimite, int* resto)
{
    const int r = SomaModulo11(texto, pesoLimite) % 11;
    if (resto)
        *resto = r;
    return QString::number(r <= 1 ? 0 : 11 - r);
}

QString Modulo11P(const QString& texto, int pesoLimite, int* resto)
{
    int r = 0;
    const QString digito = Modulo11Resto(texto, pesoLimite, &r);
    if (resto)
        *resto = r;
    // Only a remainder of 1 becomes "P"; a remainder of 0 still gives "0".
    if (r == 1)
        return QStringLiteral("P");
    return digito;
}

QChar DigitoCodigoBarras(const QString& codigo)
{
    // Position 5 counted from 1 is the digit's own place in the bar code, so it takes no weight.
    return DigitoGeralDaSoma(SomaModulo11(codigo, 9, 5));
}

QChar DigitoGeral(const QString& texto)
{
    return DigitoGeralDaSoma(SomaModulo11(texto, 9));
}

QString FatorVencimento(const TFreeBoleto& boleto)
{
    const QDate vencimento = boleto.Vencimento;
    if (!vencimento.isValid() || vencimento < kDataBase)
        throw EKxError(QStringLiteral("O vencimento do boleto deve ser superior à 7-Outubro-1997"));
    qint64 dias = kDataBase.daysTo(vencimento);
    // Day 10000 gives 1000, day 18999 gives 9999, and day 19000 gives 1000 again.
    if (dias > 9999)
        dias = 1000 + (dias - 10000) % 9000;
    return PreencheEsquerda(QString::number(dias), 4, QLatin1Char('0'));
}

QString CampoValor(const TFreeBoleto& boleto)
{
    const TKxDecimal valor = boleto.Valor;
    qint64 centavos = valor.Units();
    const int escala = valor.Scale();
    // Extra decimals are divided away and truncated. A lower scale is multiplied up, stopping
    // early once the value is past ten digits so the check below refuses it. For example, 12.5 at
    // scale 1 becomes 1250, "0000001250".
    if (escala > 2) {
        for (int i = 2; i < escala; ++i)
            centavos /= 10;
    } else {
        for (int i = escala; i < 2; ++i) {
            if (centavos > 9999999999LL || centavos < -9999999999LL)
                break;
            centavos *= 10;
        }
    }
    if (valor.Sign() < 0 || centavos > 9999999999LL)
        throw EKxError(QStringLiteral("O valor do boleto (%1) não cabe no código de barras: deve ser positivo "
                                      "e menor que 100.000.000,00.")
                           .arg(valor.ToString()));
    return PreencheEsquerda(QString::number(centavos), 10, QLatin1Char('0'));
}

QString SoDigitos(const QString& texto, const QString& campo)
{
    for (const QChar c : texto) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw EKxError(QStringLiteral("%1 do boleto só pode ter números (\"%2\").").arg(campo, texto));
    }
    return texto;
}

QString ComoNumero(const QString& texto, const QString& campo)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        throw EKxError(QStringLiteral("%1 do boleto não é um número (\"%2\").").arg(campo, texto));
    SoDigitos(t, campo);
    int i = 0;
    // Zeros are stripped but the last character is kept: "0070" gives "70" and "000" gives "0".
    while (i < t.size() - 1 && t.at(i) == QLatin1Char('0'))
        ++i;
    return t.mid(i);
}

int SomaPorPesos(const QString& numero, const QString& pesos)
{
    int soma = 0;
    for (int i = 0; i < numero.size(); ++i)
        soma += ValorDoDigito(numero.at(i), numero) * (i < pesos.size() ? pesos.at(i).unicode() - '0' : 0);
    return soma;
}

QString Trecho(const QString& texto, int de, int ate)
{
    // ("ABCDE", 2, 3) gives "BC", and a range past the end yields what is left.
    if (ate < de)
        return QString();
    return texto.mid(de - 1, ate - de + 1);
}

}  // namespace freeboleto
