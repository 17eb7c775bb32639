/*
 * HSBC's slip rules, which rely on the base class checks. NossoNumero10 joins the agreement and
 * the our number into ten characters. That text carries the bank's own digit both in the free
 * field and in the printed bank number.
 */
#include "freebanco399.h"

#include "freeboleto.h"
#include "freeboletorotinas.h"

namespace fb = freeboleto;

namespace {

QString NossoNumero10(const TFreeBoleto& b)
{
    const QString& convenio = b.Cedente.Banco399.Convenio;
    // Example: agreement "12345" and number "67" give "12345" followed by "67" taken by fb::Zeros
    // to five characters.
    return convenio + fb::Zeros(b.NossoNumero, 10 - convenio.size());
}

}  // namespace

QString TFreeBanco399::GetCodigoBanco()
{
    return QStringLiteral("399");
}

QString TFreeBanco399::GetCodigoBancoComDigito()
{
    return QStringLiteral("399-9");
}

QString TFreeBanco399::GetNomeBanco()
{
    return QStringLiteral("HSBC");
}

void TFreeBanco399::InicializaDadosPadroes(TFreeBoleto& b)
{
    fb::Padrao(b.Especie, QStringLiteral("REAL"));
    fb::Padrao(b.EspecieDoc, QStringLiteral("PD"));
    fb::Padrao(b.Aceite, QStringLiteral("NÃO"));
    fb::Padrao(b.Carteira, QStringLiteral("COB"));
}

QChar TFreeBanco399::GetDigitoNossoNumero_HSBC(const QString& texto)
{
    int soma = 0;
    int peso = 2;
    for (int i = texto.size() - 1; i >= 0; --i) {
        const QChar c = texto.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QLatin1Char('0');
        soma += (c.unicode() - '0') * peso;
        // Weights cycle 2, 3, 4, 5, 6, 7 and back to 2, starting from the rightmost digit.
        // Example: "261533" sums 3·2+3·3+5·4+1·5+6·6+2·7 = 90, and 90 mod 11 = 2, giving 9.
        peso = peso == 7 ? 2 : peso + 1;
    }
    const int v = 11 - soma % 11;
    // An empty text sums 0 and gives 11, so its digit is also "0".
    return v >= 10 ? QLatin1Char('0') : QChar('0' + v);
}

QString TFreeBanco399::GetCampoLivre(TFreeBoleto& b)
{
    const TCedente& c = b.Cedente;
    // With a five-digit agreement the parts are 5 + 5 + 1 + 4 + 7 + 3 = 25 digits.
    return fb::SoDigitos(c.Banco399.Convenio, QStringLiteral("O convênio"))
           + fb::SoDigitos(fb::Zeros(b.NossoNumero, 5), QStringLiteral("O nosso número"))
           + QString(GetDigitoNossoNumero_HSBC(NossoNumero10(b)))
           + fb::SoDigitos(fb::Zeros(c.Agencia, 4), QStringLiteral("A agência"))
           + fb::SoDigitos(fb::Zeros(c.ContaCorrente + c.Banco399.DigitoCC, 7), QStringLiteral("A conta corrente"))
           + QStringLiteral("001");
}

QString TFreeBanco399::GetNumeroBancario(TFreeBoleto& b)
{
    const QString numero = NossoNumero10(b);
    return numero + QLatin1Char('-') + QString(GetDigitoNossoNumero_HSBC(numero));
}

QChar TFreeBanco399::GetDigitoNossoNum(TFreeBoleto&)
{
    // The digit reaches the slip through GetDigitoNossoNumero_HSBC in the free field and bank
    // number. This override returns a null QChar.
    return QChar();
}

QString TFreeBanco399::FormataAgencCodigoCedente(TFreeBoleto& b)
{
    return b.Cedente.Agencia + QLatin1Char('-') + b.Cedente.Agencia + fb::Zeros(b.Cedente.CodigoCedente, 7);
}
