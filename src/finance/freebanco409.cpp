/*
 * Unibanco's slip rules. ChecarDadosIniciais refuses values that are too long, then sizes our
 * number to ten, account to six and agency to four, and requires a one-character carteira. The
 * free field is a fixed 5, the cedente code, 00 and the number. The printed bank number adds a
 * modulo-11 digit.
 */
#include "freebanco409.h"

#include "freeboleto.h"
#include "freeboletorotinas.h"
#include "kxexception.h"

namespace fb = freeboleto;

QString TFreeBanco409::GetCodigoBanco()
{
    return QStringLiteral("409");
}

QString TFreeBanco409::GetCodigoBancoComDigito()
{
    return QStringLiteral("409-0");
}

QString TFreeBanco409::GetNomeBanco()
{
    return QStringLiteral("Unibanco");
}

void TFreeBanco409::ChecarDadosIniciais(TFreeBoleto& b)
{
    TFreeClasseBanco::ChecarDadosIniciais(b);
    TCedente& c = b.Cedente;
    if (b.NossoNumero.size() > 10)
        throw EKxError(QStringLiteral("O tamanho do NossoNúmero não pode ser maior que 10 caracteres!"));
    b.NossoNumero = fb::Zeros(b.NossoNumero, 10);
    if (c.ContaCorrente.size() > 6)
        throw EKxError(QStringLiteral("A conta corrente não pode ter mais que 6 dígitos!"));
    c.ContaCorrente = fb::Zeros(c.ContaCorrente, 6);
    if (c.Agencia.size() > 4)
        throw EKxError(QStringLiteral("A agência deve ter 4 dígitos!"));
    c.Agencia = fb::Zeros(c.Agencia, 4);
    if (b.Carteira.size() != 1)
        throw EKxError(QStringLiteral("A carteira deve possuir 1 dígito!"));
}

void TFreeBanco409::InicializaDadosPadroes(TFreeBoleto& b)
{
    fb::Padrao(b.Especie, QStringLiteral("R$"));
    fb::Padrao(b.EspecieDoc, QStringLiteral("RC"));
    fb::Padrao(b.Aceite, QStringLiteral("N"));
    fb::Padrao(b.Carteira, QStringLiteral("1"));
}

QString TFreeBanco409::GetCampoLivre(TFreeBoleto& b)
{
    // 1 + code + 2 + 15 makes 25 only when the cedente code has seven digits. Other sizes are
    // refused later by the free-field length check in GerarDados.
    return QLatin1Char('5') + fb::SoDigitos(b.Cedente.CodigoCedente, QStringLiteral("O código do cedente"))
           + QStringLiteral("00") + fb::SoDigitos(fb::Zeros(b.NossoNumero, 15), QStringLiteral("O nosso número"));
}

QChar TFreeBanco409::GetDigitoNossoNum(TFreeBoleto& b)
{
    int r = 0;
    fb::Modulo11Resto(fb::SoDigitos(b.NossoNumero, QStringLiteral("O nosso número")), 9, &r);
    // Remainders 0, 1 and 10 give digit 0 and others give 11 - r, so r = 4 gives 7.
    return QChar('0' + (r <= 1 || r == 10 ? 0 : 11 - r));
}

QString TFreeBanco409::GetNumeroBancario(TFreeBoleto& b)
{
    return b.NossoNumero + QLatin1Char('-') + QString(GetDigitoNossoNum(b));
}

QString TFreeBanco409::FormataAgencCodigoCedente(TFreeBoleto& b)
{
    return b.Cedente.Agencia + QLatin1Char('/') + b.Cedente.ContaCorrente + QLatin1Char('-')
           + b.Cedente.DigitoContaCorrente;
}
