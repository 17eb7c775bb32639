#include "finlib.h"

#include "fincampos.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "tipodocdao.h"
#include "kxsql.h"

namespace finlib {

namespace fl {

// Positions are counted from 1, as the banks' layouts give them; what lies
// past the end of a short text reads as empty.
QString Trecho(const QString& texto, int de, int ate)
{
    return texto.mid(de - 1, ate - de + 1);
}

int Numero(const QString& texto)
{
    return texto.trimmed().toInt();
}

QString Zeros(qint64 valor, int largura)
{
    return QStringLiteral("%1").arg(valor, largura, 10, QLatin1Char('0'));
}

QString Zeros(const QString& texto, int largura)
{
    return texto.trimmed().rightJustified(largura, QLatin1Char('0'));
}

int Resto11(const QString& numeros, const QString& pesos)
{
    int digito = 0;
    int resto = 0;
    CalculaModulo11(numeros, pesos, &digito, &resto);
    return resto;
}

int Resto10(const QString& numeros)
{
    int digito = 0;
    int resto = 0;
    CalculaModulo10(numeros, &digito, &resto);
    return resto;
}

// Units in `inteiros`, cents in `centavos`: the amount of a slip.
TKxDecimal Valor(const QString& inteiros, const QString& centavos)
{
    return TKxDecimal(inteiros.trimmed().toLongLong() * 100 + centavos.trimmed().toLongLong(), 2);
}

bool SoDigitos(const QString& texto)
{
    for (const QChar c : texto) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The general check digit of a 44-figure bar code: modulus 11 with weights
// 2 to 9 over every figure but the fifth, where the digit stands; 0, 10 and
// 11 give 1.
int DVGeral(const QString& codigo)
{
    const int digito = 11 - Resto11(Trecho(codigo, 1, 4) + Trecho(codigo, 6, 44), QStringLiteral("98765432"));
    return (digito < 2 || digito > 9) ? 1 : digito;
}

// Bradesco's agency and account rule: 11 less the remainder, 0 for a
// remainder of 0 or 1.
QString Digito237(int resto)
{
    return QString::number(resto <= 1 ? 0 : 11 - resto);
}

}  // namespace fl

void CalculaModulo11(const QString& numeros, const QString& pesos, int* digito, int* resto)
{
    if (pesos.isEmpty())
        throw EKxError(QStringLiteral("Pesos do módulo 11 não informados."));
    int soma = 0;
    int p = pesos.size() - 1;
    for (int i = numeros.size() - 1; i >= 0; --i) {
        const QChar c = numeros.at(i);
        if (!c.isDigit() || c.unicode() > '9')
            throw EKxError(QStringLiteral("'") + c + QStringLiteral("' não é um número válido em ") + numeros);
        soma += (c.unicode() - '0') * (pesos.at(p).unicode() - '0');
        p = p == 0 ? pesos.size() - 1 : p - 1;
    }
    *resto = soma % 11;
    *digito = 11 - *resto;
}

void CalculaModulo10(const QString& numeros, int* digito, int* resto)
{
    int soma = 0;
    int peso = 2;
    for (int i = numeros.size() - 1; i >= 0; --i) {
        const QChar c = numeros.at(i);
        const int valor = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : 0;
        const int produto = valor * peso;
        soma += produto / 10 + produto % 10;
        peso = peso == 2 ? 1 : 2;
    }
    *resto = soma % 10;
    *digito = 10 - *resto;
}

QString DVAgencia(int banco, int agencia)
{
    const QString numeros = fl::Zeros(agencia, 5);
    switch (banco) {
    case 1: {
        const int digito = 11 - fl::Resto11(numeros, QStringLiteral("765432"));
        if (digito == 10)
            return QStringLiteral("X");
        return QString::number(digito == 11 ? 0 : digito);
    }
    case 41: {
        const int resto10 = fl::Resto10(numeros);
        const int d1 = resto10 == 0 ? 0 : 10 - resto10;
        const int resto = fl::Resto11(numeros + QString::number(d1), QStringLiteral("65432"));
        if (resto == 0)
            return QString::number(d1);
        if (resto == 1)
            return QString::number(d1 == 9 ? 0 : 2);
        return QString::number(11 - resto);
    }
    case 151:
        return QString::number(11 - fl::Resto11(numeros, QStringLiteral("765432")));
    case 237:
        return fl::Digito237(fl::Resto11(numeros, QStringLiteral("765432")));
    case 8:
    case 104:
    case 230:
    case 275:
    case 341:
    case 399:
    case 409:
        return QStringLiteral(" ");
    default:
        return QString();
    }
}

QString DVConta(int banco, const QString& conta, int agencia)
{
    const auto A = [agencia](int n) { return fl::Zeros(agencia, n); };
    const auto C = [&conta](int n) { return fl::Zeros(conta, n); };
    switch (banco) {
    case 1: {
        const int digito = 11 - fl::Resto11(C(8), QStringLiteral("98765432"));
        if (digito == 10)
            return QStringLiteral("X");
        return QString::number(digito == 11 ? 0 : digito);
    }
    case 8: {
        const int resto = fl::Resto11(A(4) + C(9), QStringLiteral("7654298765432"));
        if (resto == 0 || resto == 10)
            return QStringLiteral("0");
        return QString::number((11 - resto) % 10);
    }
    case 104: {
        const int resto = fl::Resto11(A(4) + C(11), QStringLiteral("876543298765432"));
        return QString::number(resto == 10 ? 0 : 11 - resto);
    }
    case 230:
    case 409: {
        const int resto = fl::Resto10(banco == 230 ? A(4) + C(9) : A(4) + C(6));
        return QString::number(resto == 0 ? 0 : 10 - resto);
    }
    case 237:
        return fl::Digito237(fl::Resto11(C(7), QStringLiteral("765432")));
    case 275: {
        const int resto = fl::Resto11(A(4) + C(7), QStringLiteral("81472259395"));
        return QString::number(resto == 0 ? 1 : 11 - resto);
    }
    case 341: {
        const int resto = fl::Resto10(A(5) + C(7));
        return QString::number(resto == 0 ? 0 : 10 - resto);
    }
    case 399: {
        const int resto = fl::Resto11(A(4) + C(6), QStringLiteral("8923456789"));
        return QString::number(resto == 10 ? 0 : resto);
    }
    case 41: {
        // The account as wide as its weights.
        const int resto = fl::Resto11(C(9), QStringLiteral("324765432"));
        if (resto == 0)
            return QStringLiteral("0");
        return QString::number(resto == 1 ? 6 : 11 - resto);
    }
    default:
        return QString();
    }
}

bool ConfereDVAgencia(const QString& digito, int banco, int agencia)
{
    const QString calculado = DVAgencia(banco, agencia);
    const QString digitado = digito.trimmed();
    return calculado == QLatin1String(" ") || digitado.isEmpty() || digitado == calculado;
}

bool ConfereDVConta(const QString& digito, int banco, const QString& conta, int agencia)
{
    QString numero = conta;
    QString digitado = digito.trimmed();
    if (banco == 399 && digitado.size() == 2) {
        numero = conta.trimmed() + digitado.at(0);
        digitado = digitado.mid(1);
    }
    const QString calculado = DVConta(banco, numero, agencia);
    return calculado.isEmpty() || calculado == digitado;
}

TCodBarrasInfo LeCodigoBarras(const QString& codigo, bool confereDigitos)
{
    const QString c = codigo.trimmed();
    if (c.size() != 44 || !fl::SoDigitos(c))
        throw EKxError(QStringLiteral("-Código de barras inválido: são 44 dígitos."));

    TCodBarrasInfo info;
    info.Banco = fl::Numero(fl::Trecho(c, 1, 3));
    info.Moeda = fl::Numero(fl::Trecho(c, 4, 4));
    info.DV = fl::Numero(fl::Trecho(c, 5, 5));
    info.FatorVencimento = fl::Numero(fl::Trecho(c, 6, 9));
    info.Valor = fl::Valor(fl::Trecho(c, 10, 17), fl::Trecho(c, 18, 19));
    info.CampoLivreBruto = fl::Trecho(c, 20, 44);
    info.CampoLivre = info.CampoLivreBruto;
    info.DVCalculado = fl::DVGeral(c);
    if (confereDigitos && info.DV != info.DVCalculado)
        throw EKxError(QStringLiteral("-Código de barras inválido: o dígito verificador não confere."));
    info.Carteira = fl::Numero(fl::Trecho(c, 24, 25));
    if (info.Banco == 237) {
        info.Agencia = fl::Numero(fl::Trecho(c, 20, 23));
        info.DVAgencia = DVAgencia(237, info.Agencia);
        info.NossoNumero = fl::Trecho(c, 26, 36);
        info.Conta = fl::Trecho(c, 37, 43).trimmed();
        info.DVConta = DVConta(237, info.Conta, 0);
    } else {
        info.DVAgencia = QStringLiteral("0");
        info.NossoNumero = QStringLiteral("0");
    }
    return info;
}

namespace fl {

TCodBarrasInfo LinhaComum(const QString& l, bool confereDigitos)
{
    TCodBarrasInfo info;
    info.Banco = Numero(Trecho(l, 1, 3));
    info.Moeda = Numero(Trecho(l, 4, 4));
    info.DV = Numero(Trecho(l, 33, 33));
    info.FatorVencimento = Numero(Trecho(l, 34, 37));
    info.Valor = Valor(Trecho(l, 38, 45), Trecho(l, 46, 47));
    info.Campo1 = Trecho(l, 1, 10);
    info.Campo2 = Trecho(l, 11, 21);
    info.Campo3 = Trecho(l, 22, 32);
    info.Campo4 = Trecho(l, 33, 47);
    info.DVCampo1 = Numero(info.Campo1.right(1));
    info.DVCampo2 = Numero(info.Campo2.right(1));
    info.DVCampo3 = Numero(info.Campo3.right(1));
    info.DVCampoCalculado1 = DVCampoLinhaDigitavel(info.Campo1);
    info.DVCampoCalculado2 = DVCampoLinhaDigitavel(info.Campo2);
    info.DVCampoCalculado3 = DVCampoLinhaDigitavel(info.Campo3);
    info.CampoLivreBruto = Trecho(l, 5, 29);
    info.CampoLivre = Trecho(l, 5, 9) + Trecho(l, 11, 20) + Trecho(l, 22, 31);
    info.Codigo = l;
    info.DVAgencia = QStringLiteral("0");
    info.NossoNumero = QStringLiteral("0");

    // Every figure is checked before anything read is used: a field typed
    // wrong fails its own digit, and a changed amount or due date (the last
    // field has no digit of its own) fails the bar code's general digit.
    const int lidos[] = {info.DVCampo1, info.DVCampo2, info.DVCampo3};
    const int calculados[] = {info.DVCampoCalculado1, info.DVCampoCalculado2, info.DVCampoCalculado3};
    for (int campo = 0; campo < 3 && confereDigitos; ++campo) {
        if (lidos[campo] != calculados[campo])
            throw EKxError(
                QStringLiteral("-Linha digitável inválida: o dígito do campo %1 não confere.").arg(campo + 1));
    }
    info.DVCalculado = DVGeral(Trecho(l, 1, 4) + Trecho(l, 33, 47) + info.CampoLivre);
    if (confereDigitos && info.DV != info.DVCalculado)
        throw EKxError(QStringLiteral("-Linha digitável inválida: o dígito verificador geral não confere."));
    return info;
}

// The figures of a typed line, without the blanks and dots it is printed with.
QString FigurasDaLinha(const QString& linha)
{
    QString figuras;
    for (const QChar c : linha.trimmed()) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('.'))
            figuras.append(c);
    }
    return figuras;
}

}  // namespace fl

TCodBarrasInfo LeLinhaDigitavel(const QString& linha, bool confereDigitos)
{
    const QString l = fl::FigurasDaLinha(linha);
    if (!fl::SoDigitos(l))
        throw EKxError(QStringLiteral("-Linha digitável inválida: só pode ter números."));
    const bool concessionaria = l.startsWith(QLatin1Char('8'));
    if (confereDigitos && concessionaria && l.size() != 48)
        throw EKxError(QStringLiteral("-Linha digitável de concessionária inválida: são 48 dígitos."));
    if (confereDigitos && !concessionaria && l.size() != 47)
        throw EKxError(QStringLiteral("-Linha digitável inválida: são 47 dígitos."));

    if (l.startsWith(QLatin1String("237"))) {
        TCodBarrasInfo info = fl::LinhaComum(l, confereDigitos);
        info.Agencia = fl::Numero(fl::Trecho(l, 5, 8));
        info.DVAgencia = DVAgencia(237, info.Agencia);
        info.Carteira = fl::Numero(fl::Trecho(l, 9, 9) + fl::Trecho(l, 11, 11));
        info.NossoNumero = fl::Trecho(l, 12, 20) + fl::Trecho(l, 22, 23);
        info.Conta = fl::Trecho(l, 24, 30).trimmed();
        info.DVConta = DVConta(237, info.Conta, 0);
        return info;
    }
    if (!concessionaria)
        return fl::LinhaComum(l, confereDigitos);

    // Utility bills: four fields of eleven figures, each followed by its digit.
    TCodBarrasInfo info;
    info.DV = fl::Numero(fl::Trecho(l, 4, 4));
    info.CampoLivreBruto = fl::Trecho(l, 16, 47);
    QString livre = info.CampoLivreBruto;
    for (int posicao : {30, 19, 8}) {
        if (posicao <= livre.size())
            livre.remove(posicao - 1, 1);
    }
    info.CampoLivre = livre;
    info.Campo1 = fl::Trecho(l, 1, 11);
    info.Campo2 = fl::Trecho(l, 13, 23);
    info.Campo3 = fl::Trecho(l, 25, 35);
    info.Campo4 = fl::Trecho(l, 37, 47);
    info.DVCampo1 = fl::Numero(fl::Trecho(l, 12, 12));
    info.DVCampo2 = fl::Numero(fl::Trecho(l, 24, 24));
    info.DVCampo3 = fl::Numero(fl::Trecho(l, 36, 36));
    info.DVCampo4 = fl::Numero(fl::Trecho(l, 48, 48));
    // The third figure tells the modulus: 8 and 9 the value's reference by
    // modulus 11, anything else modulus 10.
    const QChar referencia = l.size() > 2 ? l.at(2) : QChar();
    const QString modulo = (referencia == QLatin1Char('8') || referencia == QLatin1Char('9')) ? QStringLiteral("11")
                                                                                             : QStringLiteral("10");
    info.DVCampoCalculado1 = DVCampoConcessionaria(info.Campo1, modulo);
    info.DVCampoCalculado2 = DVCampoConcessionaria(info.Campo2, modulo);
    info.DVCampoCalculado3 = DVCampoConcessionaria(info.Campo3, modulo);
    info.DVCampoCalculado4 = DVCampoConcessionaria(info.Campo4, modulo);
    info.Codigo = l;
    info.DVAgencia = QStringLiteral("0");
    info.NossoNumero = QStringLiteral("0");
    return info;
}

int DVCampoLinhaDigitavel(const QString& campo)
{
    const int resto = fl::Resto10(campo.left(qMax(0, int(campo.size()) - 1)));
    return resto == 0 ? 0 : 10 - resto;
}

int DVCampoConcessionaria(const QString& campo, const QString& modulo)
{
    // A single figure either way: a remainder that would give 10 or 11 gives
    // 0, as the collection layouts print it.
    if (modulo == QLatin1String("11")) {
        const int resto = fl::Resto11(campo, QStringLiteral("43298765432"));
        return resto <= 1 ? 0 : 11 - resto;
    }
    const int resto = fl::Resto10(campo);
    return resto == 0 ? 0 : 10 - resto;
}

QString DescricaoReceitaDespesa(const QString& codigo)
{
    if (codigo == QLatin1String("D"))
        return QStringLiteral("Despesa");
    if (codigo == QLatin1String("R"))
        return QStringLiteral("Receita");
    return QStringLiteral("Fornecedor");
}

QString DescricaoTipoCliFor(int cliFor)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT PK_CLIFOR, CLIENTE, FORNECEDOR, RECEITADESPESA FROM ALLCLIFOR WHERE PK_CLIFOR = :CLIFOR"),
        {{QStringLiteral("CLIFOR"), cliFor}});
    if (linhas.isEmpty())
        return QString();
    const QString cliente = kxsql::Text(linhas[0][1]).trimmed();
    const QString fornecedor = kxsql::Text(linhas[0][2]).trimmed();
    const QString receitaDespesa = kxsql::Text(linhas[0][3]).trimmed();
    const bool ehCliente = cliente == QLatin1String("1");
    const bool ehFornecedor = fornecedor == QLatin1String("1");
    if (ehCliente && ehFornecedor)
        return QStringLiteral("Cliente/Fornecedor");
    if (cliente == QLatin1String("0") && ehFornecedor)
        return QStringLiteral("Fornecedor");
    if (ehCliente && fornecedor == QLatin1String("0"))
        return QStringLiteral("Cliente");
    if (receitaDespesa == QLatin1String("R"))
        return QStringLiteral("Receita");
    if (receitaDespesa == QLatin1String("D"))
        return QStringLiteral("Despesa");
    return QString();
}

void AplicaTaxaOperadora(TKxDataSet* baixa, const QString& lado)
{
    const qint64 tipoDoc = fincampos::Inteiro(baixa, "FK_TIPODOC");
    if (tipoDoc == 0)
        return;
    const TSqlComando comando = TTipoDocDAO::SqlTipoDoc(int(tipoDoc));
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(), comando.Sql, comando.Params);
    if (linhas.isEmpty() || kxsql::Text(linhas[0][9]).trimmed() != QLatin1String("1"))
        return;
    const TKxDecimal valor = fincampos::Valor(baixa, lado == QLatin1String("P") ? "VALORDOCTOPAG" : "VALORDOCTOREC");
    const TKxDecimal taxa = fincampos::Decimal(linhas[0][5]);
    const TKxDecimal tarifa = RoundValue(taxa * valor / TKxDecimal(100, 0));
    fincampos::Escrita(baixa, "VALOROUTRASDEDUC")->SetAsBCD(tarifa);
    fincampos::Escrita(baixa, "DESCRICAODEDUC")
        ->SetAsString(tarifa > TKxDecimal() ? QStringLiteral("TAXA OPERADORA") : QString());
}

}  // namespace finlib
