/*
 * Banco do Nordeste variant of the Santander rules, with its own code and name, an eight-digit our
 * number and an agency/code label. ChecarDadosIniciais pads the our number in place, so
 * GetNumeroBancario later splits the padded value.
 */
#include "freebanco004.h"

#include "freeboleto.h"
#include "freeboletorotinas.h"
#include "kxexception.h"

namespace fb = freeboleto;

QString TFreeBanco004::GetCodigoBanco()
{
    return QStringLiteral("004");
}

QString TFreeBanco004::GetCodigoBancoComDigito()
{
    return QStringLiteral("004-3");
}

QString TFreeBanco004::GetNomeBanco()
{
    return QStringLiteral("Banco do Nordeste");
}

void TFreeBanco004::ChecarDadosIniciais(TFreeBoleto& b)
{
    // Calls the base class's checks directly and skips TFreeBanco033's, so the seven-digit limit
    // on the our number does not apply here.
    TFreeClasseBanco::ChecarDadosIniciais(b);
    if (b.NossoNumero.size() > 8)
        throw EKxError(QStringLiteral("O tamanho do NossoNúmero não pode ser maior que 8 caracteres!"));
    b.NossoNumero = fb::Zeros(b.NossoNumero, 8);
    if (b.Cedente.CodigoCedente.size() != 7)
        throw EKxError(QStringLiteral("O Código do Cedente deve ter 7 caracteres!"));
    if (b.Cedente.Agencia.isEmpty())
        throw EKxError(QStringLiteral("Defina a agência bancária!"));
}

QString TFreeBanco004::FormataAgencCodigoCedente(TFreeBoleto& b)
{
    return fb::Trecho(b.Cedente.Agencia, 1, 4) + QLatin1Char('/') + b.Cedente.CodigoCedente;
}

QString TFreeBanco004::GetNumeroBancario(TFreeBoleto& b)
{
    const QString& nn = b.NossoNumero;
    if (nn.isEmpty())
        return nn;
    // The last character goes after the dash, so "12345678" gives "1234567-8".
    return nn.left(nn.size() - 1) + QLatin1Char('-') + nn.right(1);
}
