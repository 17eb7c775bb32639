/*
 * Bradesco's slip rules. ChecarDadosIniciais sizes the our number to twelve with fb::Zeros and the
 * account to seven, and requires a four-character agency and a two-character carteira. The free
 * field and printed forms can then take characters at fixed positions.
 */
#include "freebanco237.h"

#include "freeboleto.h"
#include "freeboletorotinas.h"
#include "kxexception.h"

namespace fb = freeboleto;

QString TFreeBanco237::GetCodigoBanco()
{
    return QStringLiteral("237");
}

QString TFreeBanco237::GetCodigoBancoComDigito()
{
    return QStringLiteral("237-2");
}

QString TFreeBanco237::GetNomeBanco()
{
    return QStringLiteral("Bradesco");
}

void TFreeBanco237::ChecarDadosIniciais(TFreeBoleto& b)
{
    TFreeClasseBanco::ChecarDadosIniciais(b);
    if (b.NossoNumero.size() > 12)
        throw EKxError(QStringLiteral("O tamanho do NossoNúmero não pode ser maior que 12 caracteres!"));
    b.NossoNumero = fb::Zeros(b.NossoNumero, 12);
    if (b.Cedente.ContaCorrente.size() > 7)
        throw EKxError(QStringLiteral("A conta corrente não pode ter mais que 7 dígitos!"));
    b.Cedente.ContaCorrente = fb::Zeros(b.Cedente.ContaCorrente, 7);
    if (b.Cedente.Agencia.size() != 4)
        throw EKxError(QStringLiteral("A agência deve ter 4 dígitos!"));
    if (b.Carteira.size() != 2)
        throw EKxError(QStringLiteral("A carteira deve possuir 2 dígitos!"));
}

void TFreeBanco237::InicializaDadosPadroes(TFreeBoleto& b)
{
    fb::Padrao(b.Especie, QStringLiteral("R$"));
    fb::Padrao(b.EspecieDoc, QStringLiteral("DM"));
    fb::Padrao(b.Aceite, QStringLiteral("N"));
    fb::Padrao(b.Carteira, QStringLiteral("06"));
}

QString TFreeBanco237::GetCampoLivre(TFreeBoleto& b)
{
    // 4 agency + 2 carteira + the first 11 of the 12 our-number characters + 7 account + a closing
    // 0 make 25 digits.
    return fb::SoDigitos(b.Cedente.Agencia, QStringLiteral("A agência"))
           + fb::SoDigitos(b.Carteira, QStringLiteral("A carteira"))
           + fb::SoDigitos(fb::Trecho(b.NossoNumero, 1, 11), QStringLiteral("O nosso número"))
           + fb::SoDigitos(b.Cedente.ContaCorrente, QStringLiteral("A conta corrente")) + QLatin1Char('0');
}

QChar TFreeBanco237::GetDigitoNossoNum(TFreeBoleto& b)
{
    // After ChecarDadosIniciais, the twelfth character is taken as the digit the number already
    // holds. Only a number of another size goes through modulo 11 over carteira and number.
    if (b.NossoNumero.size() == 12)
        return b.NossoNumero.at(11);
    return fb::Modulo11P(fb::SoDigitos(b.Carteira + b.NossoNumero, QStringLiteral("O nosso número")), 7).at(0);
}

QString TFreeBanco237::GetNumeroBancario(TFreeBoleto& b)
{
    const QString& nn = b.NossoNumero;
    // Example: carteira "06" and our number "000000012345" print as "06/00000001234-5".
    return b.Carteira + QLatin1Char('/') + nn.left(nn.size() - 1) + QLatin1Char('-') + nn.right(1);
}

QString TFreeBanco237::FormataAgencCodigoCedente(TFreeBoleto& b)
{
    return b.Cedente.Agencia + b.Cedente.Banco237.DigitoAg + QLatin1Char('/') + b.Cedente.ContaCorrente
           + QLatin1Char('-') + b.Cedente.DigitoContaCorrente;
}
