/*
 * Santander slip rules in two sets, the plain methods and the ...Santander methods, each with its
 * own checks, free field, bank number and check digit. The checks pad NossoNumero in place to 7 or
 * 12 places, and the methods called later read that padded value.
 */
#include "freebanco033.h"

#include "freeboleto.h"
#include "freeboletorotinas.h"
#include "kxexception.h"

namespace fb = freeboleto;

QString TFreeBanco033::GetCodigoBanco()
{
    return QStringLiteral("033");
}

QString TFreeBanco033::GetCodigoBancoComDigito()
{
    return QStringLiteral("033-7");
}

QString TFreeBanco033::GetNomeBanco()
{
    return QStringLiteral("Santander");
}

void TFreeBanco033::ChecarDadosIniciaisSantander(TFreeBoleto& b)
{
    TFreeClasseBanco::ChecarDadosIniciaisSantander(b);
    // The Santander set accepts up to 12 digits and a code of seven or more characters, while the
    // plain set below wants at most 7 digits and a code of exactly 7.
    if (b.NossoNumero.size() > 12)
        throw EKxError(QStringLiteral("O tamanho do NossoNúmero não pode ser maior que 12 caracteres!"));
    b.NossoNumero = fb::Zeros(b.NossoNumero, 12);
    if (b.Cedente.CodigoCedente.size() < 7)
        throw EKxError(QStringLiteral("O Código do Cedente deve ter 7 caracteres!"));
    if (b.Cedente.Agencia.isEmpty())
        throw EKxError(QStringLiteral("Defina a agência bancária!"));
}

void TFreeBanco033::ChecarDadosIniciais(TFreeBoleto& b)
{
    TFreeClasseBanco::ChecarDadosIniciais(b);
    if (b.NossoNumero.size() > 7)
        throw EKxError(QStringLiteral("O tamanho do NossoNúmero não pode ser maior que 7 caracteres!"));
    b.NossoNumero = fb::Zeros(b.NossoNumero, 7);
    if (b.Cedente.CodigoCedente.size() != 7)
        throw EKxError(QStringLiteral("O Código do Cedente deve ter 7 caracteres!"));
    if (b.Cedente.Agencia.isEmpty())
        throw EKxError(QStringLiteral("Defina a agência bancária!"));
}

void TFreeBanco033::InicializaDadosPadroes(TFreeBoleto& b)
{
    fb::Padrao(b.Especie, QStringLiteral("R$"));
    fb::Padrao(b.EspecieDoc, QStringLiteral("DM"));
    fb::Padrao(b.Aceite, QStringLiteral("N"));
    fb::Padrao(b.Carteira, QStringLiteral("COB"));
}

QString TFreeBanco033::GetCampoLivreSantander(TFreeBoleto& b)
{
    // In the Santander set, the free field and the bank number are both the our number in 13
    // places.
    return fb::Zeros(b.NossoNumero, 13);
}

QString TFreeBanco033::GetCampoLivre(TFreeBoleto& b)
{
    // The layout is '9', the code, the our number in 13 places, a fixed '0', and then the
    // portfolio's digits.
    return QLatin1Char('9') + fb::SoDigitos(b.Cedente.CodigoCedente, QStringLiteral("O código do cedente"))
           + fb::SoDigitos(fb::Zeros(b.NossoNumero, 13), QStringLiteral("O nosso número")) + QLatin1Char('0')
           + fb::SoDigitos(b.Carteira, QStringLiteral("A carteira"));
}

QString TFreeBanco033::GetNumeroBancarioSantander(TFreeBoleto& b)
{
    return fb::Zeros(b.NossoNumero, 13);
}

QString TFreeBanco033::GetNumeroBancario(TFreeBoleto& b)
{
    return b.NossoNumero;
}

QString TFreeBanco033::FormataAgencCodigoCedente(TFreeBoleto& b)
{
    return fb::Trecho(b.Cedente.Agencia, 1, 4) + QLatin1Char('-') + fb::Trecho(b.Cedente.Agencia, 5, 5) + QLatin1Char('/')
           + b.Cedente.CodigoCedente;
}

QChar TFreeBanco033::GetDigitoNossoNum(TFreeBoleto& b)
{
    const QString numero = fb::Zeros(fb::ComoNumero(b.Cedente.Agencia, QStringLiteral("A agência")), 3)
                           + fb::SoDigitos(fb::Zeros(b.NossoNumero, 7), QStringLiteral("O nosso número"));
    // Mod 10 over the agency in 3 places plus the our number in 7, weighted by the string given to
    // SomaPorPesos. A remainder of 0 gives '0'; otherwise the digit is 10 minus the remainder, so
    // 3 gives '7'.
    const int r = fb::SomaPorPesos(numero, QStringLiteral("7319731973")) % 10;
    return QChar('0' + (r == 0 ? 0 : 10 - r));
}

QChar TFreeBanco033::GetDigitoNossoNumSantander(TFreeBoleto& b)
{
    const QString numero = fb::SoDigitos(fb::Zeros(b.NossoNumero, 12), QStringLiteral("O nosso número"));
    // Mod 11 over 12 digits. Remainders 0 and 1 both give '0', and any other gives 11 minus it, so
    // 4 gives '7'.
    const int r = fb::SomaPorPesos(numero, QStringLiteral("543298765432")) % 11;
    return QChar('0' + (r <= 1 ? 0 : 11 - r));
}
