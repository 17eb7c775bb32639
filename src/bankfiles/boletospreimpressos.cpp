/*
 * Prints pre-printed bank slips on a text printer for open receivable titles and gives each title
 * its bank number. SqlTitulos builds the query that picks the titles. ImprimeBoletos numbers the
 * whole lot from a seven-digit start and checks the numbers against the database. It then loads
 * the bank's position file, writing it first if missing, and for each title builds its texts,
 * prints the slip and stores the number under a lock on the account row. Every lookup goes through
 * the connection chosen at construction, and layout files hold "key=integer" lines giving each
 * field's line and column.
 */
#include "boletospreimpressos.h"

#include "finretry.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxprintertext.h"
#include "kxsql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

#include <cmath>

namespace boletospreimpressos {

// Turns a UTF-8 literal, as used by the accented messages, into a QString.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// Prefers a writable "Confs" folder beside the executable; otherwise it gives "Confs" under the
// per-user application config location, which may not exist yet (CriaLayoutPadrao makes it).
QString PastaConfs()
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Confs"));
    const QFileInfo info(beside);
    if (info.isDir() && info.isWritable())
        return beside;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath(QStringLiteral("Confs"));
}

// True only for a non-empty run of ASCII digits; an empty string, spaces or signs fail.
bool SoDigitos(const QString& texto)
{
    static const QRegularExpression digitos(QStringLiteral("^[0-9]+$"));
    return digitos.match(texto).hasMatch();
}

// Brazilian money format with two decimals, e.g. 1234.5 gives "1.234,50".
QString Valor(double valor)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor, 'f', 2);
}

// A null or invalid date gives an empty string, so that slip field is left unprinted because
// ImprimeBoleto skips empty texts.
QString Data(const QVariant& valor)
{
    const QDate data = valor.toDate();
    return data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Null database values count as zero.
double Numero(const QVariant& valor)
{
    return valor.isNull() ? 0.0 : valor.toDouble();
}

// Rounds to four decimals before formatting, e.g. 0.123456 gives 0.1235, which Valor then shows as
// "0,12".
double Quatro(double valor)
{
    return std::round(valor * 10000.0) / 10000.0;
}

}  // namespace boletospreimpressos

// A null connection falls back to the default one, so every query below has a connection.
TBoletosPreImpressos::TBoletosPreImpressos(TKxConnection* connection)
    : m_connection(connection ? connection : TKxConnection::GetDefault())
{
}

// Raises on an empty or "0" start and on anything but exactly seven digits after trimming;
// "0000000" passes.
void TBoletosPreImpressos::ValidaNumeroInicial(const QString& inicial)
{
    using namespace boletospreimpressos;
    const QString numero = inicial.trimmed();
    if (numero.isEmpty() || numero == QLatin1String("0"))
        throw EKxError(U("-Entre c/ o número inicial do boleto bancário p/ impressão !"));
    if (numero.size() != 7 || !SoDigitos(numero))
        throw EKxError(U("-O número inicial do boleto bancário deve ter 7 dígitos (nosso número sem o dígito) !"));
}

// Mod-11 check digit over "09", the branch padded to three digits and the number padded to seven,
// with weights 2 to 7 cycling from the rightmost digit. The returned text is the trimmed number as
// given plus the digit.
QString TBoletosPreImpressos::NumBancarioComDigito(const QString& numero, const QString& agencia)
{
    using namespace boletospreimpressos;
    const QString base = QStringLiteral("09") + agencia.trimmed().rightJustified(3, QLatin1Char('0'))
                         + numero.trimmed().rightJustified(7, QLatin1Char('0'));
    if (!SoDigitos(base))
        throw EKxError(U("-Número bancário ou agência inválidos: \"") + numero + QStringLiteral("\" / \"") + agencia
                       + QStringLiteral("\"."));
    // Example: branch "1" and number "1" give base "090010000001". The two ones weigh 2 and 3 and
    // the nine weighs 6, so the sum is 59, 59 % 11 = 4, and the digit is 11 - 4 = 7, returning
    // "17".
    int soma = 0;
    int peso = 2;
    for (int i = base.size() - 1; i >= 0; --i) {
        soma += base.at(i).digitValue() * peso;
        peso = peso == 7 ? 2 : peso + 1;
    }
    // Remainder 0 gives "0", remainder 1 gives "X", and any other remainder r gives 11 - r, so the
    // digit is always one character.
    const int resto = soma % 11;
    const QString digito = resto == 0 ? QStringLiteral("0") : resto == 1 ? QStringLiteral("X") : QString::number(11 - resto);
    return numero.trimmed() + digito;
}

// The first call, where the current value equals the start, numbers the start itself. Later calls
// drop the current value's check digit and add one. E.g. from "1000000"+d, chopped(1) is 1000000,
// so the next is 1000001 with its own digit.
QString TBoletosPreImpressos::ProximoNumBancario(const QString& atual, const QString& inicial, const QString& agencia)
{
    const QString corrente = atual.trimmed();
    const QString primeiro = inicial.trimmed();
    // The number passes through toLongLong, so leading zeros of the start do not reach the result.
    const qint64 numero = corrente != primeiro ? corrente.chopped(1).toLongLong() + 1 : primeiro.toLongLong();
    return NumBancarioComDigito(QString::number(numero), agencia);
}

// Default layout: sheet height 25 and width 120, then an "l_" line and a "c_" line for each field.
// Bank "237" takes the first column set and every other bank the second, e.g. "l_Vencimento=1"
// with "c_Vencimento=50" for 237 and "c_Vencimento=84" otherwise.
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

// The path is "b<code>_bol.lay" in the given folder, or in PastaConfs when the folder is empty;
// bank "237" gives "b237_bol.lay".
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
    // The folder is made first, since PastaConfs may name one that does not exist yet.
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    // Written under a temporary name and renamed when complete.
    QSaveFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly | QIODevice::Text))
        throw EKxError(U("-Não foi possível criar o arquivo de layout \"") + arquivo + QStringLiteral("\"."));
    // Each line ends in CR LF and is written as Latin-1.
    for (const QString& linha : LayoutPadrao(banco))
        saida.write((linha + QLatin1String("\r\n")).toLatin1());
    if (!saida.commit())
        throw EKxError(U("-Não foi possível criar o arquivo de layout \"") + arquivo + QStringLiteral("\"."));
}

// A missing file is first written from LayoutPadrao, so the first run for a bank always finds
// positions.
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
        // Lines with no "=", or with "=" first (an empty key), are skipped. A value that is not an
        // integer is stored as 0, and a key repeated later replaces the earlier value.
        if (igual <= 0)
            continue;
        bool ok = false;
        const int valor = linha.mid(igual + 1).trimmed().toInt(&ok);
        layout.insert(linha.left(igual).trimmed(), ok ? valor : 0);
    }
    return layout;
}

// Type 1 gives the branch address as "street, number city, state"; any other type gives
// "number.digit name", which NumeroAgencia splits at the first dot. Raises when the account has no
// branch row.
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
    // The branch number is the text before the first dot; an empty or non-digit number raises,
    // which stops the numbering before any slip prints.
    const QString agencia = DadosAgencia(conta, 2).section(QLatin1Char('.'), 0, 0).trimmed();
    if (agencia.isEmpty() || !SoDigitos(agencia))
        throw EKxError(U("-A agência bancária da conta corrente %1 não tem número !").arg(conta));
    return agencia;
}

QString TBoletosPreImpressos::NomeEmpresa(qint64 empresa) const
{
    // Unknown keys give an empty string rather than raising.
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

// One sequence runs through the whole lot in its given order, and each number's check digit uses
// its own account's branch. Branch numbers are looked up once per account. The titles come back in
// the same order, which ImprimeBoletos relies on when it pairs them by index.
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

// Leaves out the title itself, so storing a title's own number again is not a clash. Returns the
// other title's document number, or its key when that is blank, and an empty string when no other
// title of the account holds the number.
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
    // Raises at the first number already held by another title of the same account.
    for (const TTituloNumerado& t : lote) {
        const QString outro = TituloComNumero(t.Conta, t.Numero, t.Titulo);
        if (!outro.isEmpty())
            throw EKxError(U("-O número bancário %1 já pertence ao título %2 da mesma conta corrente !")
                               .arg(t.Numero, outro));
    }
}

void TBoletosPreImpressos::GravaNumero(const TTituloNumerado& titulo, bool alteraConta) const
{
    // A workstation that waited on the lock while another stored a number
    // runs again from the lock, so that its check sees that number.
    TFinRetry::Executa(m_connection, [&] {
        // The account row is the lock every workstation numbering it waits on.
        kxsql::Select(m_connection,
                      QStringLiteral("SELECT PK_CONTACORRENTE FROM ALLCONTACORRENTE "
                                     "WHERE PK_CONTACORRENTE = :CONTA WITH LOCK"),
                      {{QStringLiteral("CONTA"), titulo.Conta}});
        // The check runs after the lock is taken, so it sees numbers stored by workstations that
        // held the lock earlier.
        VerificaNumeros({titulo});
        // With alteraConta the title also moves to the account its number was made for.
        if (alteraConta)
            kxsql::Exec(m_connection,
                        QStringLiteral("UPDATE FINCREC SET NUMBANCARIO = :NUMERO, FK_CONTACORRENTE = :CONTA "
                                       "WHERE PK_CREC = :TITULO"),
                        {{QStringLiteral("NUMERO"), titulo.Numero},
                         {QStringLiteral("CONTA"), titulo.Conta},
                         {QStringLiteral("TITULO"), titulo.Titulo}});
        else
            kxsql::Exec(m_connection,
                        QStringLiteral("UPDATE FINCREC SET NUMBANCARIO = :NUMERO WHERE PK_CREC = :TITULO"),
                        {{QStringLiteral("NUMERO"), titulo.Numero}, {QStringLiteral("TITULO"), titulo.Titulo}});
    });
}

// Builds the title query and refills params, which are cleared first, with only the names this SQL
// uses. Only titles in situation 1 of the given company are chosen. A reissue picks titles that
// already have a bank number, and a first issue picks those with none.
QString TBoletosPreImpressos::SqlTitulos(const TFiltroBoletos& filtro, QVariantMap& params)
{
    QString sql = QStringLiteral(
        "SELECT crec.FK_ContaCorrente, agencia.FK_BANCO, conta.NUMERO || conta.DIGITO AS CONTA, crec.NumBancario, "
        "crec.FK_Indice, crec.FK_Empresas, crec.DESCRICAO AS DESCRICAOTITULO, crec.NumDocto, crec.ValorParcela, "
        "crec.FK_CliFor, crec.DtPrevisaoRec, crec.DtVencimento, cli.Nome, crec.DtEmissao, crec.PK_CRec, "
        "crec.ValorRecebido, crec.ValorDesconto, crec.DtDescAntecipAte, crec.DiasProtesto, crec.ValorAbatimento, "
        "crec.ValorOutrasDeduc, crec.ValorJuros, crec.PercJurosApartir, crec.DtJurosApartir, crec.TipoJurosApartir, "
        "crec.ValorMulta, crec.ValorMultaApartir, crec.DtMultaApartir, crec.ValorMoraApartir, crec.DtMoraApartir, "
        "crec.ValorOutrosAcres, "
        "COALESCE(crec.ValorParcela, 0) + (COALESCE(crec.ValorJuros, 0) + COALESCE(crec.ValorMulta, 0) "
        "+ COALESCE(crec.ValorOutrosAcres, 0)) - (COALESCE(crec.ValorDesconto, 0) + COALESCE(crec.ValorAbatimento, 0) "
        "+ COALESCE(crec.ValorOutrasDeduc, 0)) AS VALORLIQUIDO "
        "FROM finCRec crec "
        "JOIN finSituacao sit ON sit.PK_SITUACAO = crec.FK_SITUACAO "
        "JOIN AllCliFor cli ON cli.PK_CLIFOR = crec.FK_CLIFOR "
        "JOIN AllContaCorrente conta ON conta.PK_CONTACORRENTE = crec.FK_CONTACORRENTE "
        "JOIN AllAgenciaBancaria agencia ON agencia.PK_AGENCIABANCARIA = conta.FK_AGENCIABANCARIA "
        "WHERE crec.FK_Situacao = 1 AND crec.FK_Empresas = :PK_EMPRESAS");
    params.clear();
    params.insert(QStringLiteral("PK_EMPRESAS"), filtro.Empresa);
    if (!filtro.Banco.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND agencia.FK_BANCO = :BANCO");
        params.insert(QStringLiteral("BANCO"), filtro.Banco.trimmed());
    }
    sql += filtro.Reemissao ? QStringLiteral(" AND crec.NumBancario IS NOT NULL")
                            : QStringLiteral(" AND crec.NumBancario IS NULL");
    const QString ini = filtro.NumInicial.trimmed();
    const QString fim = filtro.NumFinal.trimmed();
    // The range applies only when both ends are given and neither is "0"; the ends are bound as
    // the trimmed text.
    if (!ini.isEmpty() && !fim.isEmpty() && ini != QLatin1String("0") && fim != QLatin1String("0")) {
        sql += filtro.PorNumeroBancario ? QStringLiteral(" AND (crec.NumBancario BETWEEN :NUMDOCTOINI AND :NUMDOCTOFIM)")
                                        : QStringLiteral(" AND (crec.NumDocto BETWEEN :NUMDOCTOINI AND :NUMDOCTOFIM)");
        params.insert(QStringLiteral("NUMDOCTOINI"), ini);
        params.insert(QStringLiteral("NUMDOCTOFIM"), fim);
    }
    // Both date bounds are inclusive, and each applies on its own.
    if (filtro.PrevisaoInicial.isValid()) {
        sql += QStringLiteral(" AND (crec.DtPrevisaoRec >= :DTPREVISAORECINI)");
        params.insert(QStringLiteral("DTPREVISAORECINI"), filtro.PrevisaoInicial);
    }
    if (filtro.PrevisaoFinal.isValid()) {
        sql += QStringLiteral(" AND (crec.DtPrevisaoRec <= :DTPREVISAORECFIM)");
        params.insert(QStringLiteral("DTPREVISAORECFIM"), filtro.PrevisaoFinal);
    }
    // A customer of 0 or below means any customer.
    if (filtro.Cliente > 0) {
        sql += QStringLiteral(" AND (cli.PK_Clifor = :PK_CLIFOR)");
        params.insert(QStringLiteral("PK_CLIFOR"), filtro.Cliente);
    }
    sql += QStringLiteral(" ORDER BY crec.NumDocto, crec.DtPrevisaoRec, crec.DtVencimento");
    return sql;
}

TEnderecoSacado TBoletosPreImpressos::EnderecoSacado(qint64 cliente) const
{
    using namespace boletospreimpressos;
    // Prefers the customer's billing addresses (COBRANCA = '1') and otherwise takes any address,
    // choosing the lowest key either way. With no address at all only Aviso is filled, so the slip
    // prints no address.
    TEnderecoSacado e;
    const QVariantMap chave{{QStringLiteral("PK_CLIFOR"), cliente}};
    QVector<kxsql::TRow> linhas = kxsql::Select(
        m_connection,
        QStringLiteral("SELECT ENDERECO, NUMERO, COMPLEMENTO, CEP, FK_MUNICIPIO, FK_UF, CNPJ_CPF, IE FROM ALLENDCLIFOR "
                       "WHERE FK_CLIFOR = :PK_CLIFOR AND COBRANCA = '1' ORDER BY PK_ENDCLIFOR"),
        chave);
    bool cobranca = !linhas.isEmpty();
    if (!cobranca)
        linhas = kxsql::Select(m_connection,
                               QStringLiteral("SELECT ENDERECO, NUMERO, COMPLEMENTO, CEP, FK_MUNICIPIO, FK_UF, CNPJ_CPF, "
                                              "IE FROM ALLENDCLIFOR WHERE FK_CLIFOR = :PK_CLIFOR ORDER BY PK_ENDCLIFOR"),
                               chave);
    if (linhas.isEmpty()) {
        e.Aviso = U("Endereço não cadastrado p/ o cliente ! ") + QStringLiteral("\r\n")
                  + U("Código do cliente : ") + QString::number(cliente);
        return e;
    }
    const kxsql::TRow& r = linhas.first();
    const auto t = [&r](int i) { return kxsql::Text(r[i]).trimmed(); };
    e.Logradouro1 = t(0);
    // The first address stands in with its street alone.
    if (cobranca && !t(1).isEmpty()) {
        if (t(0).contains(QLatin1Char(',')))
            e.Logradouro1 = t(0).section(QLatin1Char(','), 0, 0) + QStringLiteral(", ") + t(1) + QStringLiteral(" - ") + t(2);
        else
            e.Logradouro1 = t(0) + QStringLiteral(", ") + t(1) + t(2);
    }
    // A CEP of "12345-678" becomes "12345678" and then "12345-678" again, followed by the city
    // name and the state.
    const QString cep = t(3).remove(QLatin1Char('-'));
    e.Logradouro2 = cep.left(5) + QLatin1Char('-') + cep.mid(5, 3) + QLatin1Char(' ')
                    + NomeMunicipio(kxsql::Key(r[4])) + QStringLiteral(" - ") + t(5);
    e.Cnpj = t(6);
    e.Inscricao = t(7);
    return e;
}

QMap<QString, QString> TBoletosPreImpressos::TextosBoleto(const QVariantMap& titulo, const TOpcoesBoletos& opcoes,
                                                          const QString& nossoNumero) const
{
    using namespace boletospreimpressos;
    // The title's values are read by upper-case column names, and each layout field name maps to
    // its text.
    const auto campo = [&titulo](const char* nome) { return titulo.value(QString::fromLatin1(nome)); };
    const qint64 conta = kxsql::Key(campo("FK_CONTACORRENTE"));
    const double parcela = Numero(campo("VALORPARCELA"));
    QMap<QString, QString> x;
    x.insert(QStringLiteral("LocalPagamento1"), DadosAgencia(conta, 0));
    x.insert(QStringLiteral("LocalPagamento2"), DadosAgencia(conta, 1));
    x.insert(QStringLiteral("Vencimento"), Data(campo("DTVENCIMENTO")));
    x.insert(QStringLiteral("DataDocto"), Data(campo("DTEMISSAO")));
    x.insert(QStringLiteral("DataProcessamento"), Data(campo("DTEMISSAO")));
    x.insert(QStringLiteral("NumDocto"), kxsql::Text(campo("NUMDOCTO")).trimmed());
    x.insert(QStringLiteral("EspecieDoc"), opcoes.TipoDoc.trimmed());
    x.insert(QStringLiteral("ValorDocto"), Valor(parcela));
    x.insert(QStringLiteral("ValorDesconto"), Valor(Numero(campo("VALORDESCONTO"))));
    x.insert(QStringLiteral("DtDescAntecipAte"), Data(campo("DTDESCANTECIPATE")));
    QString instrucao1;
    // The option's monthly rate comes before the title's own interest. E.g. a parcel of 300 at 3
    // gives 300 * 3 / 100 / 30 = 0.30 a day, shown as "Juros mora por dia de atraso 0,30". Without
    // the option, a valid interest start date gives the title's percentage spread over 30 days.
    if (opcoes.MoraPorDiaAtraso != 0)
        instrucao1 = QStringLiteral("Juros mora por dia de atraso ")
                     + Valor(Quatro(parcela * opcoes.MoraPorDiaAtraso / 100.0 / 30.0));
    else if (campo("DTJUROSAPARTIR").toDate().isValid())
        instrucao1 = QStringLiteral("APARTIR DE ") + Data(campo("DTJUROSAPARTIR")) + QStringLiteral(", COBRAR R$")
                     + Valor(Quatro(Numero(campo("PERCJUROSAPARTIR")) / 100.0 * parcela / 30.0))
                     + QStringLiteral(" P/ DIA");
    x.insert(QStringLiteral("Instrucoes1"), instrucao1);
    const QStringList linhas = opcoes.Instrucoes.split(QLatin1Char('\n'));
    const QString primeira = linhas.value(0).trimmed();
    const int protesto = campo("DIASPROTESTO").toInt();
    // The first instruction line is used when given. Without one, positive protest days give the
    // notary text; otherwise the field is empty and is not printed.
    x.insert(QStringLiteral("Instrucoes2"),
             !primeira.isEmpty() ? primeira
             : protesto > 0      ? U("APÓS ") + QString::number(protesto) + U(" ENVIAR P/ CARTÓRIO")
                                 : QString());
    x.insert(QStringLiteral("Instrucoes3"), linhas.value(1).trimmed());
    x.insert(QStringLiteral("SacadoNome"), kxsql::Text(campo("NOME")).trimmed());
    const TEnderecoSacado e = EnderecoSacado(kxsql::Key(campo("FK_CLIFOR")));
    x.insert(QStringLiteral("SacadoLogradouro1"), e.Logradouro1);
    // Shown to the user, never printed.
    x.insert(QStringLiteral("Aviso"), e.Aviso);
    x.insert(QStringLiteral("SacadoLogradouro2"), e.Logradouro2);
    x.insert(QStringLiteral("Cnpj"), e.Cnpj);
    x.insert(QStringLiteral("Inscricao"), e.Inscricao);
    x.insert(QStringLiteral("NossoNumero"), nossoNumero);
    return x;
}

void TBoletosPreImpressos::ImprimeBoleto(const QMap<QString, int>& layout, const QMap<QString, QString>& textos,
                                         bool localPagamento2, TKxPrinterText& impressora)
{
    static const char* const ordem[] = {
        "LocalPagamento1", "LocalPagamento2",  "Vencimento",     "DataDocto",        "NumDocto",
        "EspecieDoc",      "Aceite",           "DataProcessamento", "NossoNumero",   "Carteira",
        "Quantidade",      "ValorMoeda",       "ValorDocto",     "ValorDesconto",    "DtDescAntecipAte",
        "Instrucoes1",     "OutrasDeducoes",   "Instrucoes2",    "MoraMulta",        "Instrucoes3",
        "OutrosAcrescimos", "Instrucoes4",     "SacadoNome",     "SacadoLogradouro1", "SacadoLogradouro2",
        "Cnpj",            "Inscricao",
    };
    // Sets the page length from the layout's height, starts a page and sends the initialization
    // and the 8-lines and normal-font settings before the fields. "Aviso" is not in the order, so
    // it never reaches the paper.
    impressora.SetLinhas(layout.value(QStringLiteral("AlturaDaFolhaEmCC")));
    impressora.NovaPagina();
    impressora.Escreve(0, 1, QString(), {etInicializacao});
    impressora.Escreve(0, 1, QString(), {etLinhas8, etFonteNormal});
    for (const char* item : ordem) {
        const QString nome = QString::fromLatin1(item);
        // LocalPagamento2 prints only when the caller asks for it.
        if (nome == QLatin1String("LocalPagamento2") && !localPagamento2)
            continue;
        const QString texto = textos.value(nome);
        if (texto.isEmpty())
            continue;
        // A field that the layout lacks reads as 0 from the map; the column is raised to at least
        // 1.
        impressora.Escreve(layout.value(QStringLiteral("l_") + nome),
                           std::max(1, layout.value(QStringLiteral("c_") + nome)), texto, {});
    }
    impressora.Imprime();
}

int TBoletosPreImpressos::ImprimeBoletos(const QVector<QVariantMap>& titulos, const QString& banco,
                                         const TOpcoesBoletos& opcoes, bool teste, TKxPrinterText& impressora,
                                         const std::function<bool()>& escolheImpressora, const QString& pastaLayout,
                                         QStringList* avisos) const
{
    using namespace boletospreimpressos;
    // Raises without a bank, and on a bad start number, before anything is read from the database.
    if (banco.trimmed().isEmpty())
        throw EKxError(QStringLiteral("-Selecione o banco p/ impressão dos boletos"));
    ValidaNumeroInicial(opcoes.NumBancarioInicial);
    QVector<TTituloNumerado> lote;
    for (const QVariantMap& t : titulos) {
        TTituloNumerado n;
        n.Titulo = kxsql::Key(t.value(QStringLiteral("PK_CREC")));
        n.NumDocto = kxsql::Text(t.value(QStringLiteral("NUMDOCTO"))).trimmed();
        // With AlterarConta and a chosen account, every title is numbered, and later stored, under
        // that account instead of its own.
        n.Conta = opcoes.AlterarConta && opcoes.Conta > 0 ? opcoes.Conta
                                                          : kxsql::Key(t.value(QStringLiteral("FK_CONTACORRENTE")));
        lote << n;
    }
    // Every number is known, and checked, before the first slip prints; an
    // account without a branch stops the run here.
    lote = NumeraLote(lote, opcoes.NumBancarioInicial);
    // A test run checks nothing, stores nothing and prints its slips without the bank number.
    if (!teste)
        VerificaNumeros(lote);
    const QMap<QString, int> layout = CarregaLayout(banco, pastaLayout);
    // The printer is chosen only after numbering and layout loading, so their errors come first;
    // declining returns 0 with nothing stored.
    if (escolheImpressora && !escolheImpressora())
        return 0;
    int impressos = 0;
    for (int i = 0; i < titulos.size(); ++i) {
        QMap<QString, QString> textos = TextosBoleto(titulos[i], opcoes, teste ? QString() : lote[i].Numero);
        if (avisos && !textos.value(QStringLiteral("Aviso")).isEmpty())
            *avisos << textos.value(QStringLiteral("Aviso"));
        ImprimeBoleto(layout, textos, opcoes.LocalPagamento2, impressora);
        // Each number is stored right after its slip prints, one title at a time, so a failure
        // here stops the run with the earlier titles already stored.
        if (!teste)
            GravaNumero(lote[i], opcoes.AlterarConta && opcoes.Conta > 0);
        ++impressos;
    }
    return impressos;
}
