#include "enviarboletohandle.h"

#include "fincrec.h"

#include "entidadecustom.h"
#include "freeboletorotinas.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"
#include "perfilcnabservico.h"

const QString TEnviarBoletoHandle::MsgOcorrenciaReprocessado = QString::fromUtf8("REPROCESSADO NOSSO NÚMERO");

namespace enviarboletohandle {

QString SoDigitos(const QString& texto)
{
    QString digitos;
    for (const QChar c : texto)
        if (c.isDigit())
            digitos += c;
    return digitos;
}

// The remainder of the modulus-11 sum, weights 2 up to the base from the right.
int Resto11(const QString& texto, int base)
{
    int resto = 0;
    freeboleto::Modulo11Resto(texto, base, &resto);
    return resto;
}

} // namespace enviarboletohandle

TEnviarBoletoHandle::TNumero TEnviarBoletoHandle::ComDigito(const QString& banco, const QString& carteira,
                                                            const QString& numero, bool forcarDigito)
{
    using namespace enviarboletohandle;
    using freeboleto::Zeros;
    const QString codigo = banco.trimmed();
    if ((codigo == QLatin1String("033") || codigo == QLatin1String("004")) && forcarDigito) {
        const int resto = Resto11(numero, 9);
        const QString digito = resto <= 1 ? QStringLiteral("0") : QString::number(11 - resto);
        return {numero + digito, numero + digito};
    }
    if (codigo == QLatin1String("237") && forcarDigito) {
        const int resto = Resto11(Zeros(carteira.trimmed(), 2) + Zeros(numero, 11), 7);
        const QString digito =
            resto == 1 ? QStringLiteral("P") : (resto == 0 ? QStringLiteral("0") : QString::number(11 - resto));
        const QString boleto = Zeros(numero + digito, 12);
        return {boleto, RemoveZerosEsquerda(boleto)};
    }
    if (codigo == QLatin1String("104")) {
        const int calculo = 11 - Resto11(Zeros(carteira.trimmed(), 2) + Zeros(numero, 15), 9);
        const QString digito = calculo >= 10 ? QStringLiteral("0") : QString::number(calculo);
        return {numero + digito, numero + digito};
    }
    return {numero, numero};
}

bool TEnviarBoletoHandle::NossoNumeroLivre(qint64 contaCorrente, const QString& numero)
{
    return kxsql::Select(GetDefaultConnection(),
                         QStringLiteral("SELECT FIRST 1 1 FROM FINCREC WHERE FK_CONTACORRENTE = :CONTA "
                                        "AND NUMBANCARIO = :NUMERO"),
                         {{QStringLiteral("CONTA"), contaCorrente}, {QStringLiteral("NUMERO"), numero}})
        .isEmpty();
}

QString TEnviarBoletoHandle::FormataCnpjCpf(const QString& documento)
{
    const QString digitos = enviarboletohandle::SoDigitos(documento);
    const QString mascara =
        digitos.size() == 11 ? QStringLiteral("###.###.###-##") : QStringLiteral("##.###.###/####-##");
    QString texto;
    int posicao = 0;
    for (const QChar c : mascara) {
        if (c != QLatin1Char('#')) {
            texto += c;
            continue;
        }
        texto += posicao < digitos.size() ? digitos.at(posicao) : QLatin1Char(' ');
        ++posicao;
    }
    return texto;
}

QString TEnviarBoletoHandle::RemoveZerosEsquerda(const QString& texto)
{
    int inicio = 0;
    while (inicio < texto.size() && texto.at(inicio) == QLatin1Char('0'))
        ++inicio;
    return texto.mid(inicio);
}

QString TEnviarBoletoHandle::LinhaMora(const TKxDecimal& valor, double percentualMora)
{
    const TKxDecimal mora =
        (valor * TKxDecimal::FromDouble(percentualMora, 6)).Dividido(TKxDecimal::FromInt(3000), 2);
    return QString::fromUtf8("Após o vencimento mora diária de: ")
           + mora.ToString().replace(QLatin1Char('.'), QLatin1Char(','));
}

QVector<TEnviarBoletoHandle::TNumero> TEnviarBoletoHandle::NumeraTitulos(const QVector<TTitulo>& titulos, int regra,
                                                                          int perfil, QStringList& log)
{
    QVector<TNumero> numeros;
    for (const TTitulo& titulo : titulos) {
        try {
            numeros << NumeraTitulo(titulo, regra, perfil, log);
        } catch (const EKxAbort&) {
            throw;
        } catch (const EKxError& erro) {
            throw EKxError(QStringLiteral("Erro ao tentar gerar boleto. -") + erro.Message());
        }
    }
    return numeros;
}

TEnviarBoletoHandle::TNumero TEnviarBoletoHandle::NumeraTitulo(const TTitulo& titulo, int regra, int perfil,
                                                               QStringList& log)
{
    TKxConnection* conexao = GetDefaultConnection();
    TKxTransacao transacao(conexao);
    auto crec = TEntidadeCustom::Create<TfinCRec>();
    if (!titulo.NumBancario.trimmed().isEmpty())
        crec->GravaOcorrenciaTitulo(titulo.Chave, titulo.Situacao, MsgOcorrenciaReprocessado);

    TNumero numero;
    switch (regra) {
    case RegraNumeroTitulo:
        numero.Boleto = enviarboletohandle::SoDigitos(titulo.NumDocto);
        numero.Titulo = numero.Boleto;
        break;
    case RegraNumeroBancario:
        numero.Boleto = titulo.NumBancario;
        numero.Titulo = titulo.NumBancario;
        break;
    case RegraSequencialPerfil: {
        TPerfilCnabServico& servico = TPerfilCnabServico::Instancia();
        const std::optional<TPerfilCnabServico::TDados> dados = servico.Dados(conexao, perfil);
        if (!dados)
            throw EKxError(QStringLiteral("-O perfil de recebimento eletrônico %1 não existe.").arg(perfil));
        // The sequence row stays locked until this title commits.
        qint64 sequencia = servico.ProximoNossoNumero(conexao, perfil);
        while (dados->ValidarNnFinCRec && !NossoNumeroLivre(titulo.ContaCorrente, QString::number(sequencia)))
            sequencia = servico.ProximoNossoNumero(conexao, perfil);
        QString texto = QString::number(sequencia);
        if (dados->ConcatFk_CliFor)
            texto = QString::number(titulo.Cliente) + texto;
        numero = ComDigito(titulo.Banco, titulo.Carteira, texto, dados->ForcarDigitoSantander);
        break;
    }
    default:
        throw EKxError(QStringLiteral("-Regra de nosso número inválida: %1.").arg(regra));
    }

    if (numero.Boleto.trimmed().isEmpty() && regra == RegraNumeroBancario) {
        log << QStringLiteral("Título ") + titulo.NumDocto.trimmed() +
                   QString::fromUtf8(" - Boleto não enviado - Motivo: Número bancário não existente");
        transacao.Commit();
        return {};
    }
    if (titulo.Banco.trimmed() == QLatin1String("237"))
        numero.Titulo = RemoveZerosEsquerda(numero.Boleto);
    crec->AtribuiNumeroBancario(titulo.Chave, numero.Titulo);
    transacao.Commit();
    return numero;
}
