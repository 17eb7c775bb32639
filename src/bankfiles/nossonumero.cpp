#include "nossonumero.h"

#include "kxexception.h"

namespace nossonumero {

QString Digitos(const QString& texto, const char* rotina)
{
    for (const QChar c : texto)
        if (!c.isDigit() || c.unicode() > 127)
            throw EKxError(QStringLiteral("-O valor \"%1\" não é numérico e não serve ao dígito %2 do nosso número.")
                               .arg(texto, QLatin1String(rotina)));
    return texto;
}

// Weights 2, 3, ..., maximo, 2, 3, ... from the right.
int SomaDaDireita(const QString& texto, int maximo)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = texto.size() - 1; i >= 0; --i) {
        soma += texto.at(i).digitValue() * peso;
        peso = peso == maximo ? 2 : peso + 1;
    }
    return soma;
}

bool SoDigitos(const QString& texto)
{
    for (const QChar c : texto)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    return true;
}

} // namespace nossonumero

QString TNossoNumero::DigitoBradesco(const QString& carteira, const QString& numero11)
{
    nossonumero::Digitos(numero11, "Bradesco");
    QString inicio;
    if (carteira.trimmed().isEmpty()) {
        inicio = numero11.left(1).repeated(2);
    } else {
        if (carteira.size() < 2)
            throw EKxError(QStringLiteral("-A carteira \"%1\" deve ter dois dígitos para o dígito do nosso número!")
                               .arg(carteira));
        inicio = nossonumero::Digitos(carteira.right(2), "Bradesco");
    }
    const QString texto = inicio + numero11;
    static const int pesos[] = {2, 7, 6, 5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
    int soma = 0;
    for (int i = 0; i < 13 && i < texto.size(); ++i)
        soma += texto.at(i).digitValue() * pesos[i];
    const int resto = soma % 11;
    if (resto == 1)
        return QStringLiteral("P");
    return QString::number(resto == 0 ? 0 : 11 - resto);
}

QString TNossoNumero::DigitoCaixa(const QString& numero10)
{
    const int resto = nossonumero::SomaDaDireita(nossonumero::Digitos(numero10, "Caixa"), 9) % 11;
    return QString::number(resto <= 1 ? 0 : 11 - resto);
}

QString TNossoNumero::DigitoSantander(const QString& numero12)
{
    nossonumero::Digitos(numero12, "Santander");
    static const int pesos[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    int soma = 0;
    for (int i = 0; i < 12 && i < numero12.size(); ++i)
        soma += numero12.at(i).digitValue() * pesos[i];
    const int resto = soma % 11;
    return QString::number(resto <= 1 ? 0 : 11 - resto);
}

QString TNossoNumero::DigitoSafra(const QString& numero12)
{
    return DigitoSantander(numero12);
}

QString TNossoNumero::DigitoMod10(const QString& texto20)
{
    nossonumero::Digitos(texto20, "módulo 10");
    int soma = 0;
    for (qsizetype i = 0; i < texto20.size(); ++i) {
        const int p = texto20.at(i).digitValue() * (i % 2 == 0 ? 1 : 2);
        soma += p / 10 + p % 10;
    }
    const int d = 10 - soma % 10;
    return QString::number(d == 10 ? 0 : d);
}

QString TNossoNumero::DigitoConvenio(const QString& texto)
{
    if (!nossonumero::SoDigitos(texto))
        return QStringLiteral("X");
    const int d = 11 - nossonumero::SomaDaDireita(texto, 9) % 11;
    if (d == 10)
        return QStringLiteral("X");
    return QString::number(d == 11 ? 0 : d);
}

QString TNossoNumero::DigitoHSBC(const QString& texto)
{
    if (!nossonumero::SoDigitos(texto))
        return QStringLiteral("0");
    const int d = 11 - nossonumero::SomaDaDireita(texto, 7) % 11;
    return QString::number(d >= 10 ? 0 : d);
}
