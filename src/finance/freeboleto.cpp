/*
 * Turns a filled slip into its bar code, typed line and printed texts. GerarDados picks the bank
 * class by a name built from the bank code, runs its checks and defaults, and asks it for the
 * 25-digit free field. The common layout wraps that field into a 44-digit bar code and a line of
 * three fields with check digits. Santander gets its own line, and Banco do Nordeste its own code
 * and line. Results go into a local TDadosGerados and are stored at the end.
 */
#include "freeboleto.h"

#include "freeboletorotinas.h"
#include "freeclassebanco.h"
#include "kxexception.h"

namespace fb = freeboleto;

namespace {

// A field of the typed line: its digits, its check digit, and a "." after
// the fifth character.
QString CampoDaLinha(const QString& digitos)
{
    // A nine-digit first field plus its digit is ten characters, printed as five, a dot and five.
    const QString comDigito = digitos + fb::Modulo10(digitos);
    return comDigito.left(5) + QLatin1Char('.') + comDigito.mid(5);
}

QString JuntaLinha(const QString& campo1, const QString& campo2, const QString& campo3, QChar geral,
                   const QString& fatorValor)
{
    return CampoDaLinha(campo1) + QLatin1Char(' ') + CampoDaLinha(campo2) + QLatin1Char(' ')
           + CampoDaLinha(campo3) + QLatin1Char(' ') + geral + QLatin1Char(' ') + fatorValor;
}

void ExigeCampoLivre(const QString& campoLivre, const QString& codigoBanco)
{
    // A free field of any other length would shift every later position of the bar code, so it is
    // refused with the bank code and the text formed.
    if (campoLivre.size() != 25)
        throw EKxError(QStringLiteral("O campo livre do código de barras deve ter 25 dígitos; com os dados deste "
                                      "boleto o banco %1 formou %2 (\"%3\").")
                           .arg(codigoBanco)
                           .arg(campoLivre.size())
                           .arg(campoLivre));
    fb::SoDigitos(campoLivre, QStringLiteral("O campo livre do código de barras"));
}

void ExigeCodigoBarras(const QString& codigo, const TFreeBoleto& boleto)
{
    // The bank code opens the bar code, so it must be three digits for the 44-digit total to hold.
    fb::SoDigitos(boleto.Cedente.CodigoBanco, QStringLiteral("O código do banco"));
    if (boleto.Cedente.CodigoBanco.size() != 3)
        throw EKxError(QStringLiteral("O código do banco deve ter 3 dígitos (\"%1\").").arg(boleto.Cedente.CodigoBanco));
    if (codigo.size() != 44)
        throw EKxError(QStringLiteral("O código de barras deve ter 44 dígitos; com os dados deste boleto ficou "
                                      "com %1 (\"%2\").")
                           .arg(codigo.size())
                           .arg(codigo));
    fb::SoDigitos(codigo, QStringLiteral("O código de barras"));
}

// The bar code of the banks' common layout over the free field.
QString CodigoBarrasGeral(const TFreeBoleto& boleto, const QString& campoLivre)
{
    const QString moeda = fb::SoDigitos(boleto.Moeda, QStringLiteral("A moeda"));
    // 3 bank + 1 currency + a placeholder 0 + due factor + value + 25 free field. The 44-digit
    // check needs factor and value to fill 14.
    QString codigo = boleto.Cedente.CodigoBanco + moeda + QLatin1Char('0') + fb::FatorVencimento(boleto)
                     + fb::CampoValor(boleto) + campoLivre;
    ExigeCodigoBarras(codigo, boleto);
    // The digit is computed with the placeholder in place and then written over it at index 4, the
    // fifth position.
    codigo[4] = fb::DigitoCodigoBarras(codigo);
    return codigo;
}

QString LinhaGeral(const TFreeBoleto& boleto, const QString& campoLivre, const QString& codigoBarras)
{
    // The fields take bank, currency and free-field digits 1–5, then 6–15, then 16–25. The general
    // digit and positions 6–19, the factor and value, come from the finished bar code.
    return JuntaLinha(boleto.Cedente.CodigoBanco + boleto.Moeda + fb::Trecho(campoLivre, 1, 5),
                      fb::Trecho(campoLivre, 6, 15), fb::Trecho(campoLivre, 16, 25), codigoBarras.at(4),
                      fb::Trecho(codigoBarras, 6, 19));
}

// Santander's line, built from the code and our number; with a seven-digit
// code it is the common line over the same free field.
QString LinhaSantander(const TFreeBoleto& boleto, const QString& codigoBarras)
{
    // Positions 1–4 and 5–7 need a seven-digit cedente code, and the our number is taken to
    // thirteen.
    const QString codigo = fb::SoDigitos(boleto.Cedente.CodigoCedente, QStringLiteral("O código do cedente"));
    const QString nn = fb::SoDigitos(fb::Zeros(boleto.NossoNumero, 13), QStringLiteral("O nosso número"));
    const QString carteira = fb::SoDigitos(boleto.Carteira, QStringLiteral("A carteira"));
    return JuntaLinha(boleto.Cedente.CodigoBanco + boleto.Moeda + QLatin1Char('9') + fb::Trecho(codigo, 1, 4),
                      fb::Trecho(codigo, 5, 7) + fb::Trecho(nn, 1, 7), fb::Trecho(nn, 8, 13) + QLatin1Char('0') + carteira,
                      codigoBarras.at(4), fb::Trecho(codigoBarras, 6, 19));
}

// Banco do Nordeste's own bar code and line: the free field holds agency,
// account and our number, and the line's fields are laid out by the bank.
void CodigoELinhaNordeste(const TFreeBoleto& boleto, QString* codigoBarras, QString* linha)
{
    const TCedente& c = boleto.Cedente;
    const QString agencia = fb::SoDigitos(c.Agencia, QStringLiteral("A agência"));
    const QString conta = fb::SoDigitos(c.ContaCorrente, QStringLiteral("A conta corrente"));
    const QString digitoConta = fb::SoDigitos(c.DigitoContaCorrente, QStringLiteral("O dígito da conta corrente"));
    const QString codigo = fb::SoDigitos(c.CodigoCedente, QStringLiteral("O código do cedente"));
    const QString nn = fb::SoDigitos(boleto.NossoNumero, QStringLiteral("O nosso número"));
    const QString carteira = fb::SoDigitos(boleto.Carteira, QStringLiteral("A carteira"));
    const QString moeda = fb::SoDigitos(boleto.Moeda, QStringLiteral("A moeda"));
    const QString fatorValor = fb::FatorVencimento(boleto) + fb::CampoValor(boleto);

    // The free field here is agency, account taken to seven, account digit, our number, carteira
    // and 000. The bar code check refuses any total other than 44.
    QString barras = c.CodigoBanco + moeda + QLatin1Char('0') + fatorValor + agencia + fb::Zeros(conta, 7)
                            + digitoConta + nn + carteira + QStringLiteral("000");
    ExigeCodigoBarras(barras, boleto);
    barras[4] = fb::DigitoCodigoBarras(barras);

    // The line's general digit comes from its own text, with 9 where the currency would be, rather
    // than from index 4 of the bar code.
    const QChar geral = fb::DigitoGeral(c.CodigoBanco + QLatin1Char('9') + fatorValor + agencia
                                    + fb::Zeros(conta + digitoConta, 8) + fb::Zeros(nn, 8) + carteira
                                    + QStringLiteral("000"));
    *linha = JuntaLinha(c.CodigoBanco + moeda + agencia + QLatin1Char('0'), codigo + fb::Trecho(nn, 1, 3),
                        fb::Trecho(nn, 4, 8) + carteira + QStringLiteral("000"), geral, fatorValor);
    *codigoBarras = barras;
}

}  // namespace

// Clears the slip's own data and generated texts but keeps Cedente and Sacado. The currency goes
// back to 9 and the value to zero.
void TFreeBoleto::Limpar()
{
    Instrucoes.clear();
    Mensagens.clear();
    m_dadosGerados = TDadosGerados();
    Vencimento = QDate();
    Valor = TKxDecimal(0, 4);
    DataDocumento = QDate();
    DataProcessamento = QDate();
    Moeda = QStringLiteral("9");
    NossoNumero.clear();
    m_campoLivre.clear();
    Documento.clear();
    Especie.clear();
    EspecieDoc.clear();
    Aceite.clear();
    Carteira.clear();
}

// Resets everything Limpar does, plus the cedente and payer.
void TFreeBoleto::LimparTudo()
{
    Limpar();
    Cedente = TCedente();
    Sacado = TSacado();
}

void TFreeBoleto::GerarDados()
{
    // Example: bank code "33" gives "TFreeBanco033". When no class has that name, Cria returns
    // null and an error is thrown.
    const QString nomeClasse = QStringLiteral("TFreeBanco") + fb::Zeros(Cedente.CodigoBanco, 3);
    std::unique_ptr<TFreeClasseBanco> banco = TFreeClasseBanco::Cria(nomeClasse);
    if (!banco)
        throw EKxError(QStringLiteral("Classe não definida para o banco \"%1\"").arg(Cedente.CodigoBanco));
    banco->AssociaBoleto(this);

    const QString codigoBanco = banco->GetCodigoBanco();
    // Santander is recognised by the class's own code, which sends the checks and the bank number
    // through the Santander variants.
    const bool santander = codigoBanco == QLatin1String("033");
    if (santander)
        banco->ChecarDadosIniciaisSantander(*this);
    else
        banco->ChecarDadosIniciais(*this);
    // Defaults run after the checks, so the checks see fields as given. This step also sets state
    // that later calls read, such as Nossa Caixa's modality digit.
    banco->InicializaDadosPadroes(*this);

    // Everything is computed before any generated text changes, so that a
    // refusal leaves the texts of the last generation.
    TDadosGerados dados;
    QString campoLivre;
    // Banco do Nordeste ("004") builds its code and line itself. Its free field comes from
    // GetCampoLivreSantander and skips the 25-digit check.
    if (codigoBanco == QLatin1String("004")) {
        CodigoELinhaNordeste(*this, &dados.CodigoBarras, &dados.LinhaDigitavel);
        campoLivre = banco->GetCampoLivreSantander(*this);
    } else {
        campoLivre = banco->GetCampoLivre(*this);
        ExigeCampoLivre(campoLivre, codigoBanco);
        dados.CodigoBarras = CodigoBarrasGeral(*this, campoLivre);
        dados.LinhaDigitavel = santander ? LinhaSantander(*this, dados.CodigoBarras)
                                         : LinhaGeral(*this, campoLivre, dados.CodigoBarras);
    }
    dados.AgenciaCodigoCedente = banco->FormataAgencCodigoCedente(*this);
    dados.NumeroBancario = santander ? banco->GetNumeroBancarioSantander(*this) : banco->GetNumeroBancario(*this);
    dados.NomeBanco = banco->GetNomeBanco();
    dados.CodigoBancoComDigito = banco->GetCodigoBancoComDigito();

    // The stored texts are replaced only here. Fields rewritten by ChecarDadosIniciais, such as
    // numbers run through fb::Zeros, stay rewritten even when a later step throws.
    m_campoLivre = campoLivre;
    m_dadosGerados = dados;
}
