/*
 * Itaú's slip rules, where the carteira chooses the layout. Carteira 112 takes a nine-digit our
 * number. The carteiras in CarteiraEspecial add document and cedente code with a modulo-10 digit
 * over them. The rest carry the digit from GetDigitoNossoNum with agency and account.
 * ChecarDadosIniciais first brings the number to eight outside carteira 112 and checks account,
 * agency and carteira sizes.
 */
#include "freebanco341.h"

#include "freeboleto.h"
#include "freeboletorotinas.h"
#include "kxexception.h"

#include <QStringList>

namespace fb = freeboleto;

namespace {

bool CarteiraNaLista(const QString& carteira, const char* lista)
{
    // Matching is on whole space-separated entries, so "12" does not match "122".
    return QString::fromLatin1(lista).split(QLatin1Char(' ')).contains(carteira);
}

bool CarteiraEspecial(const QString& carteira)
{
    return CarteiraNaLista(carteira, "106 107 122 142 143 195 196 198");
}

}  // namespace

QString TFreeBanco341::GetCodigoBanco()
{
    return QStringLiteral("341");
}

QString TFreeBanco341::GetCodigoBancoComDigito()
{
    return QStringLiteral("341-7");
}

QString TFreeBanco341::GetNomeBanco()
{
    return QStringLiteral("BANCO ITAÚ S/A");
}

void TFreeBanco341::ChecarDadosIniciais(TFreeBoleto& b)
{
    TFreeClasseBanco::ChecarDadosIniciais(b);
    // Carteira 112 is left out of the eight-character limit because its free field uses nine
    // our-number digits.
    if (b.Carteira != QLatin1String("112")) {
        if (b.NossoNumero.size() > 8)
            throw EKxError(QStringLiteral("O tamanho do NossoNúmero não pode ser maior que 8 caracteres!"));
        b.NossoNumero = fb::Zeros(b.NossoNumero, 8);
    }
    if (b.Cedente.ContaCorrente.size() != 5)
        throw EKxError(QStringLiteral("A conta corrente deve ter 5 caracteres!"));
    if (fb::EmBranco(b.Cedente.DigitoContaCorrente))
        throw EKxError(QStringLiteral("Especifique o dígito da ContaCorrente!"));
    if (b.Cedente.Agencia.isEmpty())
        throw EKxError(QStringLiteral("Defina a agência bancária!"));
    if (b.Carteira.size() != 3)
        throw EKxError(QStringLiteral("A carteira deve ter 3 caracteres!"));
    // Only the listed carteiras need a cedente code, since only their free field holds one.
    if (CarteiraEspecial(b.Carteira) && fb::EmBranco(b.Cedente.CodigoCedente))
        throw EKxError(QStringLiteral("Para a carteira ") + b.Carteira
                       + QStringLiteral(" é necessário definir o código do cedente!"));
}

void TFreeBanco341::InicializaDadosPadroes(TFreeBoleto& b)
{
    fb::Padrao(b.Especie, QStringLiteral("R$"));
    fb::Padrao(b.EspecieDoc, QStringLiteral("DP"));
    fb::Padrao(b.Aceite, QStringLiteral("N"));
}

QString TFreeBanco341::GetCampoLivre(TFreeBoleto& b)
{
    const QString carteira = fb::SoDigitos(b.Carteira, QStringLiteral("A carteira"));
    const QString agencia = fb::Zeros(fb::ComoNumero(b.Cedente.Agencia, QStringLiteral("A agência")), 4);
    const QString conta = fb::SoDigitos(fb::Zeros(b.Cedente.ContaCorrente, 5), QStringLiteral("A conta corrente"));
    const QString digitoConta = fb::SoDigitos(b.Cedente.DigitoContaCorrente, QStringLiteral("O dígito da conta corrente"));
    // 3 carteira + 9 number + 4 agency + 5 account + 1 account digit + 000 give 25 when the
    // account digit is one character.
    if (carteira == QLatin1String("112"))
        return carteira + fb::SoDigitos(fb::Zeros(b.NossoNumero, 9), QStringLiteral("O nosso número")) + agencia + conta
               + digitoConta + QStringLiteral("000");
    const QString nn = fb::SoDigitos(fb::Zeros(b.NossoNumero, 8), QStringLiteral("O nosso número"));
    if (CarteiraEspecial(carteira)) {
        // Slashes are removed before fb::Zeros runs, so "12/3" becomes "123" taken to seven
        // characters.
        const QString documento = fb::SoDigitos(fb::Zeros(QString(b.Documento).remove(QLatin1Char('/')), 7),
                                            QStringLiteral("O documento"));
        const QString t = carteira + nn + documento
                          + fb::SoDigitos(fb::Zeros(b.Cedente.CodigoCedente, 5), QStringLiteral("O código do cedente"));
        // 3 + 8 + 7 + 5 = 23 digits, and then the modulo-10 digit and a 0 make 25.
        return t + fb::Modulo10(t) + QLatin1Char('0');
    }
    // 3 + 8 + 1 + 4 + 5 + 1 + 3 = 25 when the account digit is one character.
    return carteira + nn + QString(GetDigitoNossoNum(b)) + agencia + conta + digitoConta + QStringLiteral("000");
}

QChar TFreeBanco341::GetDigitoNossoNum(TFreeBoleto& b)
{
    const QString carteiraNn = fb::SoDigitos(fb::Zeros(b.Carteira, 3), QStringLiteral("A carteira"))
                               + fb::SoDigitos(fb::Zeros(b.NossoNumero, 8), QStringLiteral("O nosso número"));
    // For these carteiras the digit covers only carteira and number. Any other carteira also puts
    // agency and account in front.
    if (CarteiraNaLista(b.Carteira, "126 131 146 150 168"))
        return fb::Modulo10(carteiraNn).at(0);
    return fb::Modulo10(fb::Zeros(fb::ComoNumero(b.Cedente.Agencia, QStringLiteral("A agência")), 4)
                    + fb::SoDigitos(fb::Zeros(b.Cedente.ContaCorrente, 5), QStringLiteral("A conta corrente")) + carteiraNn)
        .at(0);
}

QString TFreeBanco341::GetNumeroBancario(TFreeBoleto& b)
{
    return b.Carteira + QLatin1Char('/') + fb::Zeros(b.NossoNumero, 8) + QLatin1Char('-') + QString(GetDigitoNossoNum(b));
}

QString TFreeBanco341::FormataAgencCodigoCedente(TFreeBoleto& b)
{
    return b.Cedente.Agencia + QLatin1Char('/') + b.Cedente.ContaCorrente + QLatin1Char('-')
           + b.Cedente.DigitoContaCorrente;
}
