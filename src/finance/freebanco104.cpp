/*
 * Caixa's rules for a slip. It returns the fixed bank code and name and checks the data, running
 * fb::Zeros with 15 over the our number unless the carteira is "12". It sets defaults for species,
 * carteira and acceptance, and builds the free field, our-number digit and printed forms from the
 * cedente code and our number. GerarDados runs ChecarDadosIniciais before the builders, so they
 * see the number it rewrote.
 */
#include "freebanco104.h"

#include "freeboleto.h"
#include "freeboletorotinas.h"
#include "kxexception.h"

namespace fb = freeboleto;

QString TFreeBanco104::GetCodigoBanco()
{
    return QStringLiteral("104");
}

QString TFreeBanco104::GetCodigoBancoComDigito()
{
    return QStringLiteral("104-0");
}

QString TFreeBanco104::GetNomeBanco()
{
    return QStringLiteral("Caixa");
}

void TFreeBanco104::ChecarDadosIniciais(TFreeBoleto& b)
{
    TFreeClasseBanco::ChecarDadosIniciais(b);
    // The size is checked before fb::Zeros runs, so a longer number is refused rather than cut.
    // Carteira "12" keeps the number as typed.
    if (b.NossoNumero.size() > 15)
        throw EKxError(QStringLiteral("O tamanho do NossoNúmero não pode ser maior que 15 caracteres!"));
    if (b.Carteira != QLatin1String("12"))
        b.NossoNumero = fb::Zeros(b.NossoNumero, 15);
    if (b.Cedente.Agencia.isEmpty())
        throw EKxError(QStringLiteral("Defina a agência bancária!"));
}

void TFreeBanco104::InicializaDadosPadroes(TFreeBoleto& b)
{
    fb::Padrao(b.Especie, QStringLiteral("R$"));
    fb::Padrao(b.Carteira, QStringLiteral("8"));
    fb::Padrao(b.Aceite, QStringLiteral("N"));
}

QString TFreeBanco104::GetCampoLivre(TFreeBoleto& b)
{
    const QString codigo = fb::SoDigitos(b.Cedente.CodigoCedente, QStringLiteral("O código do cedente"));
    const QString nn = fb::SoDigitos(b.NossoNumero, QStringLiteral("O nosso número"));
    // The third block is the last nine digits of the fifteen, as the bank's
    // layout of this field reads them.
    const QString campo = codigo + fb::Modulo11(codigo, 9) + fb::Trecho(nn, 1, 3) + QLatin1Char('1') + fb::Trecho(nn, 4, 6)
                          + QLatin1Char('4') + fb::Trecho(nn, 7, 15);
    // The field is the cedente code, its modulo-11 digit, our-number digits 1–3, a fixed 1, digits
    // 4–6, a fixed 4 and digits 7–15. A modulo-11 digit over all of it closes the field.
    return campo + fb::Modulo11(campo, 9);
}

QChar TFreeBanco104::GetDigitoNossoNum(TFreeBoleto& b)
{
    // The digit is taken over a fixed 8 in front of the our number given to fb::Zeros with 14, not
    // over the carteira field.
    const QString numero = fb::SoDigitos(QLatin1Char('8') + fb::Zeros(b.NossoNumero, 14), QStringLiteral("O nosso número"));
    return fb::Modulo11Resto(numero, 9).at(0);
}

QString TFreeBanco104::GetNumeroBancario(TFreeBoleto& b)
{
    if (b.Carteira == QLatin1String("12"))
        return b.NossoNumero;
    // Example: carteira "8" and sixteen characters from fb::Zeros give 17, so the dash ends the
    // text. A two-character carteira gives 18, and the dash goes in before the last character.
    QString numero = b.Carteira + fb::Zeros(b.NossoNumero, 16);
    if (numero.size() == 17)
        numero += QLatin1Char('-');
    else if (numero.size() > 17)
        numero.insert(17, QLatin1Char('-'));
    return numero;
}

QString TFreeBanco104::FormataAgencCodigoCedente(TFreeBoleto& b)
{
    const QString codigo = b.Cedente.CodigoCedente;
    return fb::Zeros(fb::ComoNumero(b.Cedente.Agencia, QStringLiteral("A agência")), 4) + QLatin1Char('/') + codigo
           + QLatin1Char('-') + fb::Modulo11(fb::SoDigitos(codigo, QStringLiteral("O código do cedente")), 9);
}
