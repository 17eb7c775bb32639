/*
 * Nossa Caixa's slip rules: the our number must be seven characters, the account modality two, and
 * each use below puts "99" in front of the number. InicializaDadosPadroes stores a modality digit
 * in m_digitoModalidade and GetCampoLivre reads it, so the defaults step must run first, as
 * GerarDados does. The our-number digit is a weighted sum over agency, modality, account, account
 * digit and number. The free field carries two check digits of its own.
 */
#include "freebanco151.h"

#include "freeboleto.h"
#include "freeboletorotinas.h"
#include "kxexception.h"

namespace fb = freeboleto;

QString TFreeBanco151::GetCodigoBanco()
{
    return QStringLiteral("151");
}

QString TFreeBanco151::GetCodigoBancoComDigito()
{
    return QStringLiteral("151-1");
}

QString TFreeBanco151::GetNomeBanco()
{
    return QStringLiteral("NossaCaixa");
}

void TFreeBanco151::ChecarDadosIniciais(TFreeBoleto& b)
{
    TFreeClasseBanco::ChecarDadosIniciais(b);
    if (b.Cedente.Banco151.ModalidadeConta.size() != 2)
        throw EKxError(QStringLiteral(
            "Para o banco NossaCaixa é necessário informar o Modelo da Carteira com 2 caracteres!"));
    if (b.NossoNumero.size() != 7)
        throw EKxError(QStringLiteral("O tamanho do NossoNúmero deve ser igual a 7 caracteres!"));
    if (b.Cedente.Agencia.isEmpty())
        throw EKxError(QStringLiteral("Defina a agência bancária!"));
}

void TFreeBanco151::InicializaDadosPadroes(TFreeBoleto& b)
{
    fb::Padrao(b.Especie, QStringLiteral("R$"));
    fb::Padrao(b.Carteira, QStringLiteral("CIDENT"));
    fb::Padrao(b.Aceite, QStringLiteral("N"));
    const QString& modalidade = b.Cedente.Banco151.ModalidadeConta;
    // A two-character modality gives its second character and a single one gives itself. An empty
    // one gives a null QChar, which GetCampoLivre turns into an empty text.
    if (modalidade.size() == 2)
        m_digitoModalidade = modalidade.at(1);
    else
        m_digitoModalidade = modalidade.isEmpty() ? QChar() : modalidade.at(0);
}

QString TFreeBanco151::GetCampoLivre(TFreeBoleto& b)
{
    const QString nn = fb::SoDigitos(fb::Zeros(QStringLiteral("99") + b.NossoNumero, 9), QStringLiteral("O nosso número"));
    // With a seven-digit our number, nn is "99" plus it, and positions 2–9 keep one 9 and the
    // seven digits. The base is 1 + 8 + 4 agency + 1 modality + 6 account + 3 = 23 digits.
    const QString base = QLatin1Char('9') + fb::Trecho(nn, 2, 9)
                         + fb::SoDigitos(fb::Zeros(b.Cedente.Agencia, 4), QStringLiteral("A agência"))
                         + fb::SoDigitos(m_digitoModalidade.isNull() ? QString() : QString(m_digitoModalidade),
                                     QStringLiteral("A modalidade da conta"))
                         + fb::SoDigitos(fb::Zeros(b.Cedente.ContaCorrente, 6), QStringLiteral("A conta corrente"))
                         + QStringLiteral("151");
    int d1 = fb::Modulo10(base).toInt();
    // A remainder of 1 has no second digit: the first is raised and the
    // second tried again, as the bank asks.
    for (;;) {
        int r = 0;
        fb::Modulo11Resto(base + QString::number(d1), 7, &r);
        if (r == 1) {
            // Example: d1 = 9 with remainder 1 wraps to 0, and the remainder is taken again with
            // the new first digit.
            d1 = (d1 + 1) % 10;
            continue;
        }
        // The 23 base digits plus the two check digits make the 25 of a free field. A remainder of
        // 0 gives 0 and others give 11 - r, so r = 4 gives 7.
        return base + QString::number(d1) + QString::number(r == 0 ? 0 : 11 - r);
    }
}

QChar TFreeBanco151::GetDigitoNossoNum(TFreeBoleto& b)
{
    const QString numero =
        fb::SoDigitos(fb::Zeros(b.Cedente.Agencia, 4), QStringLiteral("A agência"))
        + fb::SoDigitos(b.Cedente.Banco151.ModalidadeConta, QStringLiteral("A modalidade da conta"))
        + fb::SoDigitos(fb::Zeros(b.Cedente.ContaCorrente, 7), QStringLiteral("A conta corrente"))
        + fb::SoDigitos(b.Cedente.DigitoContaCorrente, QStringLiteral("O dígito da conta corrente"))
        + fb::SoDigitos(fb::Zeros(QStringLiteral("99") + b.NossoNumero, 9), QStringLiteral("O nosso número"));
    // The 23 weights match 4 agency, 2 modality, 7 account, 1 account digit and 9 our-number
    // digits. Example: a sum of 57 leaves 7 and gives digit 3, and a sum ending in 0 gives 0.
    const int r = fb::SomaPorPesos(numero, QStringLiteral("31973197319731319731973")) % 10;
    return QChar('0' + (r == 0 ? 0 : 10 - r));
}

QString TFreeBanco151::GetNumeroBancario(TFreeBoleto& b)
{
    return fb::Zeros(QStringLiteral("99") + b.NossoNumero, 9) + QLatin1Char('-') + QString(GetDigitoNossoNum(b));
}

QString TFreeBanco151::FormataAgencCodigoCedente(TFreeBoleto& b)
{
    return fb::Zeros(fb::ComoNumero(b.Cedente.Agencia, QStringLiteral("A agência")), 4) + QLatin1Char(' ')
           + b.Cedente.Banco151.ModalidadeConta + QLatin1Char(' ') + fb::Zeros(b.Cedente.ContaCorrente, 7)
           + QLatin1Char(' ') + b.Cedente.DigitoContaCorrente;
}
