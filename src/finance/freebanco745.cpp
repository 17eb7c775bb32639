/*
 * Citibank's slip rules. ChecarDadosIniciais sizes our number to eleven and account to ten, and
 * requires a ten-character cedente code and a three-character carteira. The free field and the
 * bank number share the weighted modulo-11 digit of GetDigitoNossoNum.
 */
#include "freebanco745.h"

#include "freeboleto.h"
#include "freeboletorotinas.h"
#include "kxexception.h"

namespace fb = freeboleto;

QString TFreeBanco745::GetCodigoBanco()
{
    return QStringLiteral("745");
}

QString TFreeBanco745::GetCodigoBancoComDigito()
{
    return QStringLiteral("745-5");
}

QString TFreeBanco745::GetNomeBanco()
{
    return QStringLiteral("Citibank");
}

void TFreeBanco745::ChecarDadosIniciais(TFreeBoleto& b)
{
    TFreeClasseBanco::ChecarDadosIniciais(b);
    TCedente& c = b.Cedente;
    if (b.NossoNumero.size() > 11)
        throw EKxError(QStringLiteral("O tamanho do NossoNúmero não pode ser maior que 11 caracteres!"));
    b.NossoNumero = fb::Zeros(b.NossoNumero, 11);
    if (c.ContaCorrente.size() > 10)
        throw EKxError(QStringLiteral("A Conta Corrente não pode ter mais que 10 dígitos!"));
    c.ContaCorrente = fb::Zeros(c.ContaCorrente, 10);
    if (fb::EmBranco(c.DigitoContaCorrente))
        throw EKxError(QStringLiteral("Especifique o Dígito da Conta Corrente!"));
    if (c.Agencia.isEmpty())
        throw EKxError(QStringLiteral("Especifique a Agência Bancária!"));
    if (c.CodigoCedente.size() != 10)
        throw EKxError(QStringLiteral("O Código do Cedente deve ter 10 caracteres!"));
    if (b.Carteira.size() != 3)
        throw EKxError(QStringLiteral("A Carteira deve possuir 3 dígitos!"));
}

void TFreeBanco745::InicializaDadosPadroes(TFreeBoleto& b)
{
    fb::Padrao(b.Especie, QStringLiteral("R$"));
    fb::Padrao(b.EspecieDoc, QStringLiteral("DMI"));
    fb::Padrao(b.Aceite, QStringLiteral("N"));
}

QChar TFreeBanco745::GetDigitoNossoNum(TFreeBoleto& b)
{
    const QString numero = fb::SoDigitos(fb::Zeros(b.NossoNumero, 11), QStringLiteral("O nosso número"));
    // Weights 4,3,2,9,8,7,6,5,4,3,2 apply left to right. A remainder of 0 or 1 gives 0 and others
    // give 11 - r, so a sum of 97 leaves 9 and gives 2.
    const int r = fb::SomaPorPesos(numero, QStringLiteral("43298765432")) % 11;
    return QChar('0' + (r <= 1 ? 0 : 11 - r));
}

QString TFreeBanco745::GetCampoLivre(TFreeBoleto& b)
{
    // 3 + 3 carteira + characters 2–10 of the ten-character code (nine) + 11 number + 1 digit make
    // 25. The code's first character is dropped.
    return QLatin1Char('3') + fb::SoDigitos(b.Carteira, QStringLiteral("A carteira"))
           + fb::SoDigitos(fb::Trecho(fb::Zeros(b.Cedente.CodigoCedente, 10), 2, 10), QStringLiteral("O código do cedente"))
           + fb::SoDigitos(b.NossoNumero, QStringLiteral("O nosso número")) + QString(GetDigitoNossoNum(b));
}

QString TFreeBanco745::GetNumeroBancario(TFreeBoleto& b)
{
    return b.NossoNumero + QLatin1Char('-') + QString(GetDigitoNossoNum(b));
}

QString TFreeBanco745::FormataAgencCodigoCedente(TFreeBoleto& b)
{
    // Positions 3–5 of the agency after fb::Zeros with 5 keep its last three characters, followed
    // by four spaces and the trimmed code.
    return fb::Trecho(fb::Zeros(b.Cedente.Agencia, 5), 3, 5) + QStringLiteral("    ") + b.Cedente.CodigoCedente.trimmed();
}
