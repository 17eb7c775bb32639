/*
 * Real's slip rules. ChecarDadosIniciais sizes the our number to thirteen and a short agency to
 * four, requires a seven-character account and refuses a longer agency. The free field then lays
 * agency, account, a modulo-10 digit and the number side by side. The same digit is printed after
 * the cedente code, while the bank number is the bare our number.
 */
#include "freebanco356.h"

#include "freeboleto.h"
#include "freeboletorotinas.h"
#include "kxexception.h"

namespace fb = freeboleto;

QString TFreeBanco356::GetCodigoBanco()
{
    return QStringLiteral("356");
}

QString TFreeBanco356::GetCodigoBancoComDigito()
{
    return QStringLiteral("356-5");
}

QString TFreeBanco356::GetNomeBanco()
{
    return QStringLiteral("Real");
}

void TFreeBanco356::ChecarDadosIniciais(TFreeBoleto& b)
{
    TFreeClasseBanco::ChecarDadosIniciais(b);
    if (b.NossoNumero.size() > 13)
        throw EKxError(QStringLiteral("O tamanho do NossoNúmero não pode ser maior que 13 caracteres!"));
    b.NossoNumero = fb::Zeros(b.NossoNumero, 13);
    if (b.Cedente.ContaCorrente.size() != 7)
        throw EKxError(QStringLiteral("A conta corrente deve ter 7 caracteres!"));
    if (b.Cedente.Agencia.isEmpty())
        throw EKxError(QStringLiteral("Defina a agência bancária!"));
    // fb::Zeros runs before the upper check, so "12" becomes four characters while "12345" is
    // refused.
    if (b.Cedente.Agencia.size() < 4)
        b.Cedente.Agencia = fb::Zeros(b.Cedente.Agencia, 4);
    if (b.Cedente.Agencia.size() > 4)
        throw EKxError(QStringLiteral("O número da agência não pode ser maior que 4 dígitos!"));
}

void TFreeBanco356::InicializaDadosPadroes(TFreeBoleto& b)
{
    fb::Padrao(b.Especie, QStringLiteral("R$"));
    fb::Padrao(b.EspecieDoc, QStringLiteral("57"));
    fb::Padrao(b.Aceite, QStringLiteral("A"));
    fb::Padrao(b.Carteira, QStringLiteral("20"));
}

QChar TFreeBanco356::GetDigitoNossoNum(TFreeBoleto& b)
{
    return fb::Modulo10(fb::SoDigitos(b.NossoNumero, QStringLiteral("O nosso número"))
                    + fb::SoDigitos(b.Cedente.Agencia, QStringLiteral("A agência"))
                    + fb::SoDigitos(b.Cedente.ContaCorrente, QStringLiteral("A conta corrente")))
        .at(0);
}

QString TFreeBanco356::GetCampoLivre(TFreeBoleto& b)
{
    const QChar digito = GetDigitoNossoNum(b);
    // 4 agency + 7 account + 1 digit + 13 our number give 25. The digit covers number, agency and
    // account in that order, not in the field's order.
    return b.Cedente.Agencia + b.Cedente.ContaCorrente + QString(digito) + b.NossoNumero;
}

QString TFreeBanco356::GetNumeroBancario(TFreeBoleto& b)
{
    return b.NossoNumero;
}

QString TFreeBanco356::FormataAgencCodigoCedente(TFreeBoleto& b)
{
    return b.Cedente.Agencia + QLatin1Char('/') + b.Cedente.ContaCorrente + QLatin1Char('/')
           + QString(GetDigitoNossoNum(b));
}
