/*
 * Banco do Brasil slip rules: fixed bank code and name, defaults, checks, and layouts chosen by
 * the length of Cedente.Banco001.Convenio. Agreements of four, six or seven digits each have their
 * own layout, and a six-digit agreement on portfolio 16 or 18 takes a 17-digit our number.
 * ChecarDadosIniciais enforces the limits for each length before GetCampoLivre and
 * GetNumeroBancario build from the same fields. GetNumeroBancario appends the digit from
 * GetDigitoNossoNumBB, which reads the agreement length again through Boleto().
 */
#include "freebanco001.h"

#include "freeboleto.h"
#include "freeboletorotinas.h"
#include "kxexception.h"

namespace fb = freeboleto;

namespace {

bool CarteiraDezesseisOuDezoito(const TFreeBoleto& b)
{
    return b.Carteira == QLatin1String("16") || b.Carteira == QLatin1String("18");
}

}  // namespace

QString TFreeBanco001::GetCodigoBanco()
{
    return QStringLiteral("001");
}

QString TFreeBanco001::GetCodigoBancoComDigito()
{
    return QStringLiteral("001-9");
}

QString TFreeBanco001::GetNomeBanco()
{
    return QStringLiteral("Banco do Brasil SA");
}

void TFreeBanco001::ChecarDadosIniciais(TFreeBoleto& b)
{
    TFreeClasseBanco::ChecarDadosIniciais(b);
    // The checks run in this order, so an oversized our number is reported before an empty or too
    // long agreement. Lengths 1 to 3 and 5 pass here, and a six-digit agreement on portfolio 16 or
    // 18 has no limit on the our number.
    const int l = b.Cedente.Banco001.Convenio.size();
    const int nn = b.NossoNumero.size();
    if (l == 4 && nn > 7)
        throw EKxError(QStringLiteral("O tamanho do NossoNúmero não pode ser maior que 7 caracteres!"));
    if (l == 6 && nn > 5 && !CarteiraDezesseisOuDezoito(b))
        throw EKxError(QStringLiteral("O tamanho do NossoNúmero não pode ser maior que 5 caracteres!"));
    if (l == 7 && nn > 17)
        throw EKxError(QStringLiteral("O tamanho do NossoNúmero não pode ser maior que 17 caracteres!"));
    if (l == 0)
        throw EKxError(QStringLiteral("É necessário informar o convênio!"));
    if (l >= 8)
        throw EKxError(QStringLiteral("UNIT preparada apenas para convenios de até 7 dígitos!"));
}

void TFreeBanco001::InicializaDadosPadroes(TFreeBoleto& b)
{
    fb::Padrao(b.EspecieDoc, QStringLiteral("DM"));
    fb::Padrao(b.Aceite, QStringLiteral("N"));
    fb::Padrao(b.Carteira, QStringLiteral("18"));
    fb::Padrao(b.Especie, QStringLiteral("R$"));
}

QString TFreeBanco001::GetCampoLivre(TFreeBoleto& b)
{
    const QString convenio = fb::SoDigitos(b.Cedente.Banco001.Convenio, QStringLiteral("O convênio"));
    const QString nn = fb::SoDigitos(b.NossoNumero, QStringLiteral("O nosso número"));
    const QString w2 = fb::SoDigitos(fb::Zeros(b.Carteira, 2), QStringLiteral("A carteira"));
    const int l = convenio.size();
    // When Zeros gives each part its width, every branch yields 25 characters: 6+17+2, 6
    // zeros+17+2, 4+7+4+8+2, 6+5+4+8+2, or 6 zeros+7+10+2. The 16/18 case is tested first so that
    // it ends in the fixed "21" and not in the portfolio.
    if (l == 6 && CarteiraDezesseisOuDezoito(b))
        return fb::Zeros(convenio, 6) + fb::Zeros(nn, 17) + QStringLiteral("21");
    if (nn.size() == 17)
        return QStringLiteral("000000") + nn + w2;
    const QString ag4 = fb::SoDigitos(fb::Zeros(b.Cedente.Agencia, 4), QStringLiteral("A agência"));
    const QString c8 = fb::SoDigitos(fb::Zeros(b.Cedente.CodigoCedente.right(8), 8), QStringLiteral("O código do cedente"));
    switch (l) {
    case 4:
        return fb::Zeros(convenio, 4) + fb::Zeros(nn, 7) + ag4 + c8 + w2;
    case 6:
        return fb::Zeros(convenio, 6) + fb::Zeros(nn, 5) + ag4 + c8 + w2;
    case 7:
        return QStringLiteral("000000") + fb::Zeros(convenio, 7) + fb::Zeros(nn, 10) + w2;
    default:
        // No layout for these agreements: the generation refuses the field.
        return w2;
    }
}

QChar TFreeBanco001::GetDigitoNossoNumBB(const QString& texto)
{
    const int l = Boleto() ? Boleto()->Cedente.Banco001.Convenio.size() : 0;
    const QString marca = QStringLiteral("CODCEDENTE");
    const bool temMarca = texto.contains(marca, Qt::CaseInsensitive);
    // A null QChar tells GetNumeroBancario to add no digit. This happens for a seven-digit
    // agreement whose text lacks the marker; with no boleto the length counts as 0.
    if (!temMarca && l == 7)
        return QChar();
    QString numero = texto;
    numero.remove(marca, Qt::CaseInsensitive);
    int soma = 0;
    int peso = 2;
    // Modulo 11 taken from the rightmost digit, with weights 2 to 9 that then restart at 2. For
    // "123": 3×2+2×3+1×4=16, 16 mod 11=5, 11−5=6, giving '6'. Any non-digit gives 'X', and an
    // empty text sums to 0 and gives '0'.
    for (int i = numero.size() - 1; i >= 0; --i) {
        const QChar c = numero.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QLatin1Char('X');
        soma += (c.unicode() - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int v = 11 - soma % 11;
    if (v == 10)
        return QLatin1Char('X');
    if (v == 11)
        return QLatin1Char('0');
    return QChar('0' + v);
}

QString TFreeBanco001::GetNumeroBancario(TFreeBoleto& b)
{
    const QString convenio = b.Cedente.Banco001.Convenio;
    const int l = convenio.size();
    const bool dezesseisOuDezoito = l == 6 && CarteiraDezesseisOuDezoito(b);
    QString numero;
    if (b.NossoNumero.size() == 17)
        numero = b.NossoNumero;
    else if (l == 4)
        numero = fb::Zeros(convenio, 4) + fb::Zeros(b.NossoNumero, 7);
    else if (dezesseisOuDezoito)
        return fb::Zeros(convenio, 6) + fb::Zeros(b.NossoNumero, 17);
    else if (l == 6)
        numero = fb::Zeros(convenio, 6) + fb::Zeros(b.NossoNumero, 5);
    else if (l == 7)
        numero = fb::Zeros(convenio, 7) + fb::Zeros(b.NossoNumero, 10);
    else
        numero = b.NossoNumero;
    if (dezesseisOuDezoito)
        return numero;
    // The digit is taken over the agreement followed by the our number brought to 11 minus the
    // agreement length places, for example 7 for a four-digit agreement. It does not use the
    // number built above, and it is added after a dash.
    const QChar digito = GetDigitoNossoNumBB(convenio + fb::Zeros(b.NossoNumero, 11 - l));
    if (!digito.isNull())
        numero += QLatin1Char('-') + QString(digito);
    return numero;
}

QString TFreeBanco001::FormataAgencCodigoCedente(TFreeBoleto& b)
{
    const QString& agencia = b.Cedente.Agencia;
    return fb::Zeros(agencia.left(4), 5) + QLatin1Char('-') + fb::Trecho(agencia, 5, 5) + QLatin1Char('/')
           + b.Cedente.CodigoCedente + QLatin1Char('-') + b.Cedente.DigitoContaCorrente;
}
