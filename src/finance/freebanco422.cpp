/*
 * Safra's slip rules. The number is sized to eight and checked along with a six-character cedente
 * code. GetDigitoNossoNumSafra is a weighted modulo 11 over the number taken to twelve characters.
 * The free field, the bank number and GetDigitoNossoNum all use it.
 */
#include "freebanco422.h"

#include "freeboleto.h"
#include "freeboletorotinas.h"
#include "kxexception.h"

namespace fb = freeboleto;

QString TFreeBanco422::GetCodigoBanco()
{
    return QStringLiteral("422");
}

QString TFreeBanco422::GetCodigoBancoComDigito()
{
    return QStringLiteral("422-7");
}

QString TFreeBanco422::GetNomeBanco()
{
    return QStringLiteral("SAFRA");
}

void TFreeBanco422::ChecarDadosIniciais(TFreeBoleto& b)
{
    TFreeClasseBanco::ChecarDadosIniciais(b);
    if (b.NossoNumero.size() > 8)
        throw EKxError(QStringLiteral("O tamanho do NossoNúmero não pode ser maior que 8 caracteres!"));
    b.NossoNumero = fb::Zeros(b.NossoNumero, 8);
    if (b.Cedente.CodigoCedente.size() != 6)
        throw EKxError(QStringLiteral("O Código do Cedente deve ter 6 caracteres!"));
    if (b.Cedente.Agencia.isEmpty())
        throw EKxError(QStringLiteral("Defina a agência bancária!"));
}

void TFreeBanco422::InicializaDadosPadroes(TFreeBoleto& b)
{
    fb::Padrao(b.Especie, QStringLiteral("R$"));
    fb::Padrao(b.EspecieDoc, QStringLiteral("DM"));
    fb::Padrao(b.Aceite, QStringLiteral("NÃO"));
    fb::Padrao(b.Carteira, QStringLiteral("COB"));
}

QChar TFreeBanco422::GetDigitoNossoNumSafra(const QString& nossoNumero)
{
    const QString numero = fb::SoDigitos(fb::Zeros(nossoNumero, 12), QStringLiteral("O nosso número"));
    // Weights 5,4,3,2,9,8,7,6,5,4,3,2 run left to right over the twelve digits. A remainder of 0
    // or 1 gives 0 and others give 11 - r, so a sum of 97 leaves 9 and gives 2.
    const int r = fb::SomaPorPesos(numero, QStringLiteral("543298765432")) % 11;
    return QChar('0' + (r <= 1 ? 0 : 11 - r));
}

QChar TFreeBanco422::GetDigitoNossoNum(TFreeBoleto& b)
{
    return GetDigitoNossoNumSafra(b.NossoNumero);
}

QString TFreeBanco422::GetCampoLivre(TFreeBoleto& b)
{
    const TCedente& c = b.Cedente;
    // 7 + 5 agency (its first four characters taken to five) + 8 account + 1 account digit + 8
    // number + 1 number digit + 2 give 25.
    return QLatin1Char('7') + fb::SoDigitos(fb::Zeros(fb::Trecho(c.Agencia, 1, 4), 5), QStringLiteral("A agência"))
           + fb::SoDigitos(fb::Zeros(c.ContaCorrente, 8), QStringLiteral("A conta corrente"))
           + fb::SoDigitos(c.DigitoContaCorrente, QStringLiteral("O dígito da conta corrente"))
           + fb::SoDigitos(b.NossoNumero, QStringLiteral("O nosso número")) + QString(GetDigitoNossoNumSafra(b.NossoNumero))
           + QLatin1Char('2');
}

QString TFreeBanco422::GetNumeroBancario(TFreeBoleto& b)
{
    return b.NossoNumero + QLatin1Char('-') + QString(GetDigitoNossoNumSafra(b.NossoNumero));
}

QString TFreeBanco422::FormataAgencCodigoCedente(TFreeBoleto& b)
{
    // The agency and account take the same forms as in the free field, joined by a dot and
    // followed by a dash and the account digit.
    return fb::Zeros(fb::Trecho(b.Cedente.Agencia, 1, 4), 5) + QLatin1Char('.') + fb::Zeros(b.Cedente.ContaCorrente, 8)
           + QLatin1Char('-') + b.Cedente.DigitoContaCorrente;
}
