#include "boletospreimpressos.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

namespace boletospreimpressos {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

QString PastaConfs()
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Confs"));
    const QFileInfo info(beside);
    if (info.isDir() && info.isWritable())
        return beside;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath(QStringLiteral("Confs"));
}

bool SoDigitos(const QString& texto)
{
    static const QRegularExpression digitos(QStringLiteral("^[0-9]+$"));
    return digitos.match(texto).hasMatch();
}

}  // namespace boletospreimpressos

TBoletosPreImpressos::TBoletosPreImpressos(TKxConnection* connection)
    : m_connection(connection ? connection : TKxConnection::GetDefault())
{
}

void TBoletosPreImpressos::ValidaNumeroInicial(const QString& inicial)
{
    using namespace boletospreimpressos;
    const QString numero = inicial.trimmed();
    if (numero.isEmpty() || numero == QLatin1String("0"))
        throw EKxError(U("-Entre c/ o número inicial do boleto bancário p/ impressão !"));
    if (numero.size() != 7 || !SoDigitos(numero))
        throw EKxError(U("-O número inicial do boleto bancário deve ter 7 dígitos (nosso número sem o dígito) !"));
}

QString TBoletosPreImpressos::NumBancarioComDigito(const QString& numero, const QString& agencia)
{
    using namespace boletospreimpressos;
    const QString base = QStringLiteral("09") + agencia.trimmed().rightJustified(3, QLatin1Char('0'))
                         + numero.trimmed().rightJustified(7, QLatin1Char('0'));
    if (!SoDigitos(base))
        throw EKxError(U("-Número bancário ou agência inválidos: \"") + numero + QStringLiteral("\" / \"") + agencia
                       + QStringLiteral("\"."));
    int soma = 0;
    int peso = 2;
    for (int i = base.size() - 1; i >= 0; --i) {
        soma += base.at(i).digitValue() * peso;
        peso = peso == 7 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    const QString digito = resto == 0 ? QStringLiteral("0") : resto == 1 ? QStringLiteral("X") : QString::number(11 - resto);
    return numero.trimmed() + digito;
}

QString TBoletosPreImpressos::ProximoNumBancario(const QString& atual, const QString& inicial, const QString& agencia)
{
    const QString corrente = atual.trimmed();
    const QString primeiro = inicial.trimmed();
    const qint64 numero = corrente != primeiro ? corrente.chopped(1).toLongLong() + 1 : primeiro.toLongLong();
    return NumBancarioComDigito(QString::number(numero), agencia);
}

QStringList TBoletosPreImpressos::LayoutPadrao(const QString& banco)
{
    struct TPosicao {
        const char* item;
        int linha;
        int coluna237;
        int colunaOutros;
    };
    static const TPosicao posicoes[] = {
        {"LocalPagamento1", 1, 1, 11},    {"Vencimento", 1, 50, 84},        {"LocalPagamento2", 2, 1, 11},
        {"CedenteSacador", 3, 1, 11},     {"AgenciaCodCedente", 3, 50, 84}, {"DataDocto", 5, 1, 11},
        {"NumDocto", 5, 13, 23},          {"EspecieDoc", 5, 29, 43},        {"Aceite", 5, 35, 55},
        {"DataProcessamento", 5, 40, 60}, {"NossoNumero", 5, 50, 84},       {"Carteira", 6, 9, 15},
        {"EspecieMoeda", 6, 14, 29},      {"Quantidade", 6, 40, 40},        {"ValorMoeda", 6, 38, 68},
        {"ValorDocto", 6, 54, 84},        {"ValorDesconto", 8, 54, 31},     {"DtDescAntecipAte", 8, 19, 34},
        {"ComPermanenciaDia", 8, 39, 55}, {"Instrucoes1", 9, 11, 11},       {"OutrasDeducoes", 9, 54, 84},
        {"Instrucoes2", 10, 11, 11},      {"MoraMulta", 10, 54, 84},        {"Instrucoes3", 11, 11, 11},
        {"OutrosAcrescimos", 11, 54, 84}, {"Instrucoes4", 12, 11, 11},      {"SacadoNome", 15, 1, 31},
        {"SacadoLogradouro1", 16, 1, 31}, {"SacadoLogradouro2", 17, 1, 31},
    };
    const bool bradesco = banco.trimmed() == QLatin1String("237");
    QStringList linhas{QStringLiteral("AlturaDaFolhaEmCC=25"), QStringLiteral("LarguraDaFolhaEmCC=120")};
    for (const TPosicao& p : posicoes) {
        const QString item = QString::fromLatin1(p.item);
        linhas << QStringLiteral("l_%1=%2").arg(item).arg(p.linha)
               << QStringLiteral("c_%1=%2").arg(item).arg(bradesco ? p.coluna237 : p.colunaOutros);
    }
    return linhas;
}

QString TBoletosPreImpressos::ArquivoLayout(const QString& banco, const QString& pasta)
{
    using namespace boletospreimpressos;
    const QString codigo = banco.trimmed();
    // The code names a file: only plain digits reach the path.
    if (codigo.isEmpty() || codigo == QLatin1String("0") || codigo.size() > 5 || !SoDigitos(codigo))
        throw EKxError(U("-Arquivo de layout de \"bordero\" ref. ao banco \"") + codigo + U("\" inexistente !"));
    return QDir(pasta.isEmpty() ? PastaConfs() : pasta).filePath(QStringLiteral("b") + codigo + QStringLiteral("_bol.lay"));
}

void TBoletosPreImpressos::CriaLayoutPadrao(const QString& banco, const QString& arquivo)
{
    using namespace boletospreimpressos;
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    // Written under a temporary name and renamed when complete.
    QSaveFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly | QIODevice::Text))
        throw EKxError(U("-Não foi possível criar o arquivo de layout \"") + arquivo + QStringLiteral("\"."));
    for (const QString& linha : LayoutPadrao(banco))
        saida.write((linha + QLatin1String("\r\n")).toLatin1());
    if (!saida.commit())
        throw EKxError(U("-Não foi possível criar o arquivo de layout \"") + arquivo + QStringLiteral("\"."));
}

QMap<QString, int> TBoletosPreImpressos::CarregaLayout(const QString& banco, const QString& pasta)
{
    using namespace boletospreimpressos;
    const QString caminho = ArquivoLayout(banco, pasta);
    if (!QFileInfo::exists(caminho))
        CriaLayoutPadrao(banco, caminho);
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
        throw EKxError(U("-Não foi possível ler o arquivo de layout \"") + caminho + QStringLiteral("\"."));
    QMap<QString, int> layout;
    QTextStream in(&arquivo);
    while (!in.atEnd()) {
        const QString linha = in.readLine();
        const int igual = linha.indexOf(QLatin1Char('='));
        if (igual <= 0)
            continue;
        bool ok = false;
        const int valor = linha.mid(igual + 1).trimmed().toInt(&ok);
        layout.insert(linha.left(igual).trimmed(), ok ? valor : 0);
    }
    return layout;
}

QString TBoletosPreImpressos::DadosAgencia(qint64 conta, int tipo) const
{
    using namespace boletospreimpressos;
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        m_connection,
        QStringLiteral("SELECT A.NUMEROAGENCIA, A.DIGITO, A.NOME, A.ENDERECO, A.NUMERO, M.MUNICIPIO, A.FK_UF "
                       "FROM ALLCONTACORRENTE C "
                       "JOIN ALLAGENCIABANCARIA A ON A.PK_AGENCIABANCARIA = C.FK_AGENCIABANCARIA "
                       "LEFT JOIN ALLMUNICIPIO M ON M.PK_MUNICIPIO = A.FK_MUNICIPIO "
                       "WHERE C.PK_CONTACORRENTE = :CONTA"),
        {{QStringLiteral("CONTA"), conta}});
    if (linhas.isEmpty())
        throw EKxError(U("-A conta corrente %1 não tem agência bancária cadastrada !").arg(conta));
    const kxsql::TRow& r = linhas.first();
    const auto t = [&r](int i) { return kxsql::Text(r[i]).trimmed(); };
    if (tipo == 1)
        return t(3) + QStringLiteral(", ") + t(4) + QLatin1Char(' ') + t(5) + QStringLiteral(", ") + t(6);
    return t(0) + QLatin1Char('.') + t(1) + QLatin1Char(' ') + t(2);
}

QString TBoletosPreImpressos::NumeroAgencia(qint64 conta) const
{
    using namespace boletospreimpressos;
    const QString agencia = DadosAgencia(conta, 2).section(QLatin1Char('.'), 0, 0).trimmed();
    if (agencia.isEmpty() || !SoDigitos(agencia))
        throw EKxError(U("-A agência bancária da conta corrente %1 não tem número !").arg(conta));
    return agencia;
}

QString TBoletosPreImpressos::NomeEmpresa(qint64 empresa) const
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(m_connection, QStringLiteral("SELECT NOMEEMPRESA FROM VIEWALLEMPRESAS WHERE PK_EMPRESAS = :E"),
                      {{QStringLiteral("E"), empresa}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas.first()[0]).trimmed();
}

QString TBoletosPreImpressos::NomeMunicipio(qint64 municipio) const
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(m_connection, QStringLiteral("SELECT MUNICIPIO FROM ALLMUNICIPIO WHERE PK_MUNICIPIO = :M"),
                      {{QStringLiteral("M"), municipio}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas.first()[0]).trimmed();
}

QVector<TTituloNumerado> TBoletosPreImpressos::NumeraLote(QVector<TTituloNumerado> titulos, const QString& inicial) const
{
    ValidaNumeroInicial(inicial);
    QMap<qint64, QString> agencias;
    QString atual = inicial.trimmed();
    for (TTituloNumerado& t : titulos) {
        if (!agencias.contains(t.Conta))
            agencias.insert(t.Conta, NumeroAgencia(t.Conta));
        atual = ProximoNumBancario(atual, inicial, agencias.value(t.Conta));
        t.Numero = atual;
    }
    return titulos;
}

QString TBoletosPreImpressos::TituloComNumero(qint64 conta, const QString& numero, qint64 excluido) const
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        m_connection,
        QStringLiteral("SELECT FIRST 1 NUMDOCTO, PK_CREC FROM FINCREC "
                       "WHERE FK_CONTACORRENTE = :CONTA AND NUMBANCARIO = :NUMERO AND PK_CREC <> :TITULO"),
        {{QStringLiteral("CONTA"), conta}, {QStringLiteral("NUMERO"), numero}, {QStringLiteral("TITULO"), excluido}});
    if (linhas.isEmpty())
        return QString();
    const QString doc = kxsql::Text(linhas.first()[0]).trimmed();
    return doc.isEmpty() ? QString::number(kxsql::Key(linhas.first()[1])) : doc;
}

void TBoletosPreImpressos::VerificaNumeros(const QVector<TTituloNumerado>& lote) const
{
    using namespace boletospreimpressos;
    for (const TTituloNumerado& t : lote) {
        const QString outro = TituloComNumero(t.Conta, t.Numero, t.Titulo);
        if (!outro.isEmpty())
            throw EKxError(U("-O número bancário %1 já pertence ao título %2 da mesma conta corrente !")
                               .arg(t.Numero, outro));
    }
}

void TBoletosPreImpressos::GravaNumero(const TTituloNumerado& titulo, bool alteraConta) const
{
    using namespace boletospreimpressos;
    kxsql::TTransacaoPropria transacao(m_connection);
    // The account row is the lock every workstation numbering it waits on.
    kxsql::Select(m_connection,
                  QStringLiteral("SELECT PK_CONTACORRENTE FROM ALLCONTACORRENTE WHERE PK_CONTACORRENTE = :CONTA WITH LOCK"),
                  {{QStringLiteral("CONTA"), titulo.Conta}});
    VerificaNumeros({titulo});
    if (alteraConta)
        kxsql::Exec(m_connection,
                    QStringLiteral("UPDATE FINCREC SET NUMBANCARIO = :NUMERO, FK_CONTACORRENTE = :CONTA "
                                   "WHERE PK_CREC = :TITULO"),
                    {{QStringLiteral("NUMERO"), titulo.Numero},
                     {QStringLiteral("CONTA"), titulo.Conta},
                     {QStringLiteral("TITULO"), titulo.Titulo}});
    else
        kxsql::Exec(m_connection, QStringLiteral("UPDATE FINCREC SET NUMBANCARIO = :NUMERO WHERE PK_CREC = :TITULO"),
                    {{QStringLiteral("NUMERO"), titulo.Numero}, {QStringLiteral("TITULO"), titulo.Titulo}});
    transacao.Commit();
}
