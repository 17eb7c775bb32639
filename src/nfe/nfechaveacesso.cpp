#include "nfechaveacesso.h"

#include "kxexception.h"

#include <openssl/rand.h>

#include <QRegularExpression>

namespace nfechaveacesso {

QString Parte(const QString& valor, int tamanho, bool preenche, const QString& nome, bool letras = false)
{
    QString texto = valor.trimmed();
    if (preenche && !texto.isEmpty() && texto.size() < tamanho)
        texto = texto.rightJustified(tamanho, QLatin1Char('0'));
    static const QRegularExpression digitos(QStringLiteral("^[0-9]*$"));
    static const QRegularExpression alfanumerico(QStringLiteral("^[0-9A-Z]*$"));
    if (texto.size() != tamanho || !(letras ? alfanumerico : digitos).match(texto).hasMatch())
        throw EKxError(QStringLiteral("-%1 inválido para a chave de acesso da NF-e: \"%2\".").arg(nome, valor));
    return texto;
}

} // namespace nfechaveacesso

QString TNfeChaveAcesso::Chave() const
{
    const QString chave43 = nfechaveacesso::Parte(cUF, 2, false, QStringLiteral("Código da UF"))
        + nfechaveacesso::Parte(AAMM, 4, false, QStringLiteral("Ano e mês"))
        + nfechaveacesso::Parte(CNPJ, 14, false, QStringLiteral("CNPJ"), true)
        + nfechaveacesso::Parte(Modelo, 2, false, QStringLiteral("Modelo"))
        + nfechaveacesso::Parte(Serie, 3, true, QStringLiteral("Série"))
        + nfechaveacesso::Parte(Numero, 9, true, QStringLiteral("Número"))
        + nfechaveacesso::Parte(TpEmis, 1, false, QStringLiteral("Tipo de emissão"))
        + nfechaveacesso::Parte(cNF, 8, false, QStringLiteral("Código numérico"));
    return chave43 + QString::number(CalculaDigito(chave43));
}

int TNfeChaveAcesso::CalculaDigito(const QString& chave43)
{
    int soma = 0;
    int peso = 2;
    for (int i = chave43.size() - 1; i >= 0; --i) {
        soma += (chave43.at(i).unicode() - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

QString TNfeChaveAcesso::NovoCNF(qint64 numeroNota)
{
    const quint32 proibido = quint32((numeroNota < 0 ? -numeroNota : numeroNota) % 100000000);
    // 4,200,000,000 is the largest multiple of 10^8 below 2^32: drawing again
    // above it keeps every code equally likely.
    for (;;) {
        quint32 sorteio = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&sorteio), sizeof sorteio) != 1)
            throw EKxError(QStringLiteral("O gerador de números aleatórios não respondeu."));
        if (sorteio >= 4200000000u)
            continue;
        const quint32 codigo = sorteio % 100000000u;
        if (codigo != proibido)
            return QStringLiteral("%1").arg(codigo, 8, 10, QLatin1Char('0'));
    }
}

bool TNfeChaveAcesso::ChaveValida(const QString& chave)
{
    static const QRegularExpression forma(QStringLiteral("^[0-9]{6}[0-9A-Z]{14}[0-9]{24}$"));
    return forma.match(chave).hasMatch()
        && CalculaDigito(chave.left(43)) == chave.at(43).unicode() - '0';
}

QString TNfeChaveAcesso::CNFDaChave(const QString& chave)
{
    QString limpa = chave.trimmed();
    if (limpa.startsWith(QLatin1String("NFe")))
        limpa = limpa.mid(3);
    return ChaveValida(limpa) ? limpa.mid(35, 8) : QString();
}
