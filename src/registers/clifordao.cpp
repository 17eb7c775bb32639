/*
 * Builds the statements about parties that other areas run, each as a TSqlComando with its text
 * and named values bound, and runs the few one-value look-ups itself through PrimeiroValor. Typed
 * key lists pass through ListaDeChaves, which refuses anything that is not a whole number, before
 * they reach a statement. CondicaoEm then splits long key lists into several IN lists joined by
 * OR, each key under its own parameter name. Look-ups turn a null or missing value into an empty
 * text or 0 through Texto or the same test.
 */
#include "clifordao.h"

#include "kxdataset.h"
#include "kxexception.h"

#include <QRegularExpression>

namespace CliForDAOImpl {

// The server takes at most 1,500 items in one IN list.
constexpr int kItensPorLista = 1000;

// Names the role column the list is filtered on: kind 0 reads precliente, 1 reads cliente, and
// every other number, not only 2, reads fornecedor.
QString PapelDaLista(int tipo)
{
    switch (tipo) {
    case TCliForDAO::tlPreClientes:
        return QStringLiteral("precliente");
    case TCliForDAO::tlClientes:
        return QStringLiteral("cliente");
    default:
        return QStringLiteral("fornecedor");
    }
}

// "(coluna IN (:P0, :P1) OR coluna IN (...))" with each key bound.
QString CondicaoEm(const QString& coluna, const QList<qint64>& chaves, const QString& prefixo, QVariantMap& params)
{
    // Parameter names are the prefix plus the key's position in the whole list, not within its
    // chunk, so with prefix CHAVE the 1,001st key is :CHAVE1000 and no two chunks share a name. An
    // empty key list gives an empty text, which is why callers test for keys first.
    QStringList listas;
    for (int inicio = 0; inicio < chaves.size(); inicio += kItensPorLista) {
        QStringList marcas;
        const int fim = qMin(int(chaves.size()), inicio + kItensPorLista);
        for (int i = inicio; i < fim; ++i) {
            const QString nome = prefixo + QString::number(i);
            marcas << QLatin1Char(':') + nome;
            params.insert(nome, chaves[i]);
        }
        listas << coluna + QStringLiteral(" IN (") + marcas.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return listas.join(QStringLiteral(" OR "));
}

// Turns an invalid value (nothing read) or a null column into an empty text, so a missing row and
// a null value both answer "".
QString Texto(const QVariant& value)
{
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

} // namespace CliForDAOImpl

using namespace CliForDAOImpl;

// Splits on runs of commas, semicolons and whitespace and drops empty pieces, so "12, 7;;3" gives
// 12, 7, 3 and a blank text gives an empty list. Each piece must be an optional sign and 1 to 18
// digits; any other piece is refused with oque and the piece in the message.
QList<qint64> TCliForDAO::ListaDeChaves(const QString& texto, const QString& oque)
{
    static const QRegularExpression separadores(QStringLiteral("[,;\\s]+"));
    static const QRegularExpression numero(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    QList<qint64> chaves;
    const QStringList partes = texto.split(separadores, Qt::SkipEmptyParts);
    for (const QString& parte : partes) {
        bool ok = false;
        // Eighteen digits stay below qint64's 19-digit maximum, so toLongLong cannot overflow on a
        // matching piece; a non-matching piece skips the conversion and leaves ok false.
        const qint64 chave = numero.match(parte).hasMatch() ? parte.toLongLong(&ok) : 0;
        if (!ok)
            throw EKxError(QStringLiteral("-%1: \"%2\" não é um código válido!").arg(oque, parte));
        chaves << chave;
    }
    return chaves;
}

// Starts from the role column of the kind and appends one AND condition per narrowing given, so a
// blank or "T" situation, usaDatas false and two blank lists return every party of that role.
TSqlComando TCliForDAO::SqlListaCliFor(int tipo, const QString& situacao, bool usaDatas, const QDate& dataInicial,
                                       const QDate& dataFinal, const QString& chaves, const QString& filtros)
{
    // Both lists are read before anything is built: a bad one refuses the whole list.
    const QList<qint64> listaChaves = ListaDeChaves(chaves, QStringLiteral("Lista de códigos"));
    const QList<qint64> listaFiltros = ListaDeChaves(filtros, QStringLiteral("Lista de filtros"));

    TSqlComando comando;
    comando.Sql = QStringLiteral("SELECT PK_CLIFOR, NOME, NOMERESUMIDO, DATACADASTRO, EMAIL, TIPOPESSOA, "
                                 "ctaCtb_for_des, ctaCtb_cli_rec FROM allCliFor WHERE ") +
                  PapelDaLista(tipo) + QStringLiteral(" = '1'");
    // The situation is compared as given after trimming; only a blank text or "T" in either case
    // skips the condition.
    const QString sit = situacao.trimmed();
    if (!sit.isEmpty() && sit.compare(QLatin1String("T"), Qt::CaseInsensitive) != 0) {
        comando.Sql += QStringLiteral(" and situacao = CAST(:SITUACAO AS VARCHAR(8191))");
        comando.Params.insert(QStringLiteral("SITUACAO"), sit);
    }
    // Both bounds are inclusive and bound as dates; with usaDatas false the two dates are ignored
    // whatever they hold.
    if (usaDatas) {
        comando.Sql += QStringLiteral(" and dataCadastro >= :DATAINICIAL and dataCadastro <= :DATAFINAL");
        comando.Params.insert(QStringLiteral("DATAINICIAL"), dataInicial);
        comando.Params.insert(QStringLiteral("DATAFINAL"), dataFinal);
    }
    // The outer parentheses keep the OR that CondicaoEm puts between chunks from escaping the AND
    // chain.
    if (!listaChaves.isEmpty())
        comando.Sql += QStringLiteral(" and (") +
                       CondicaoEm(QStringLiteral("pk_clifor"), listaChaves, QStringLiteral("CHAVE"), comando.Params) +
                       QLatin1Char(')');
    if (!listaFiltros.isEmpty()) {
        // A party matches when one of its ten filters is one of the keys chosen.
        QStringList termos;
        // Each of the ten columns gets its own copy of the keys under prefix FILTRO<n>_, so three
        // filter keys bind 30 parameters, FILTRO1_0 to FILTRO10_2, and the ten conditions are ORed
        // inside one bracket.
        for (int n = 1; n <= 10; ++n) {
            termos << CondicaoEm(QStringLiteral("FK_FILTRO") + QString::number(n), listaFiltros,
                                 QStringLiteral("FILTRO%1_").arg(n), comando.Params);
        }
        comando.Sql += QStringLiteral(" and (") + termos.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    return comando;
}

TSqlComando TCliForDAO::SqlCliFor(qint64 cliFor)
{
    return {QStringLiteral("SELECT *  FROM allclifor   WHERE pk_clifor = :PK_CLIFOR"),
            {{QStringLiteral("PK_CLIFOR"), cliFor}}};
}

// Only "C" exactly picks clients; any other text, lower-case "c" included, exports suppliers.
TSqlComando TCliForDAO::SqlCliForExportacao(const QString& tipo)
{
    const bool clientes = tipo == QLatin1String("C");
    // TIPOPESSOA comes out as '0' for "J" and '1' for any other value, and the document must be
    // longer than 10 by UDF_LEN. The inner joins leave out parties with no default billing address
    // or whose address has no municipality row, and list a party once per default billing address
    // it has.
    return {QStringLiteral(
                "SELECT C.PK_CLIFOR, C.NOME, C.NOMERESUMIDO, C.CPF, C.FONE, "
                "CASE WHEN C.TIPOPESSOA = 'J' THEN '0' ELSE '1' END AS TIPOPESSOA, C.DATACADASTRO, C.ZFMSUFRAMA, "
                "C.EMAIL, E.ENDERECO, E.NUMERO, E.COMPLEMENTO, E.BAIRRO, E.CEP, E.IE, E.FK_PAIS, M.CODIBGE, "
                "M.MUNICIPIO, M.FK_UF "
                "FROM ALLCLIFOR C "
                "INNER JOIN ALLENDCLIFOR E ON E.FK_CLIFOR = C.PK_CLIFOR AND E.ENDDEFAULT = '1' AND E.FATURAMENTO = '1' "
                "INNER JOIN ALLMUNICIPIO M ON M.PK_MUNICIPIO = E.FK_MUNICIPIO "
                "WHERE C.TRANSPORTADORA = '0' AND C.CPF IS NOT NULL AND C.CPF <> '' AND UDF_LEN(C.CPF) > 10 AND ") +
                (clientes ? QStringLiteral("C.CLIENTE = '1'") : QStringLiteral("C.FORNECEDOR = '1'")),
            {}};
}

// tipo is spliced into the text as the flag column's name, so it takes only the column names the
// six wrappers pass; somentePadrao narrows to addresses also marked EndDefault.
TSqlComando TCliForDAO::SqlEndereco(qint64 cliFor, const QString& tipo, bool somentePadrao)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral("SELECT Endereco, Numero, Bairro, Fk_Municipio, Fk_Uf, Cep, Cnpj_Cpf, Ie, Ccm "
                                 "FROM AllEndCliFor WHERE Fk_CliFor = :PK_CLIFOR AND ") +
                  tipo + QStringLiteral(" = '1'");
    if (somentePadrao)
        comando.Sql += QStringLiteral(" AND EndDefault = '1'");
    comando.Params.insert(QStringLiteral("PK_CLIFOR"), cliFor);
    return comando;
}

// Each of the six wrappers fixes the flag column and whether only the default address is read.
TSqlComando TCliForDAO::SqlEndFaturamentoPadrao(qint64 cliFor)
{
    return SqlEndereco(cliFor, QStringLiteral("faturamento"), true);
}

TSqlComando TCliForDAO::SqlEndFaturamento(qint64 cliFor)
{
    return SqlEndereco(cliFor, QStringLiteral("faturamento"), false);
}

TSqlComando TCliForDAO::SqlEndEntregaPadrao(qint64 cliFor)
{
    return SqlEndereco(cliFor, QStringLiteral("entrega"), true);
}

TSqlComando TCliForDAO::SqlEndEntrega(qint64 cliFor)
{
    return SqlEndereco(cliFor, QStringLiteral("entrega"), false);
}

TSqlComando TCliForDAO::SqlEndCobrancaPadrao(qint64 cliFor)
{
    return SqlEndereco(cliFor, QStringLiteral("cobranca"), true);
}

TSqlComando TCliForDAO::SqlEndCobranca(qint64 cliFor)
{
    return SqlEndereco(cliFor, QStringLiteral("COBRANCA"), false);
}

TSqlComando TCliForDAO::SqlEnderecos(qint64 cliFor, bool primeiraEntrega)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral("SELECT aecf.*, mun.municipio, mun.codibge FROM AllEndCliFor aecf "
                                 "LEFT JOIN AllMunicipio mun ON mun.pk_municipio = aecf.fk_municipio");
    // ligacao starts as WHERE and turns to AND once the party condition is written, so the
    // delivery condition joins correctly with or without a party key; key 0 without
    // primeiraEntrega reads every address.
    QString ligacao = QStringLiteral(" WHERE");
    if (cliFor != 0) {
        comando.Sql += QStringLiteral(" WHERE aecf.Fk_CliFor = :PK_CLIFOR");
        comando.Params.insert(QStringLiteral("PK_CLIFOR"), cliFor);
        ligacao = QStringLiteral(" AND");
    }
    if (primeiraEntrega) {
        // The subquery picks one delivery address of the same party as the row, so each party
        // keeps at most one row and a party without delivery addresses drops out.
        comando.Sql += ligacao + QStringLiteral(" aecf.pk_endclifor = (SELECT FIRST 1 e2.pk_endclifor "
                                                "FROM AllEndCliFor e2 WHERE e2.fk_clifor = aecf.fk_clifor "
                                                "AND e2.entrega = '1' AND ROWNUM <= 1)");
    }
    return comando;
}

TSqlComando TCliForDAO::SqlMunicipio(const QString& municipio)
{
    const QString texto = municipio.trimmed();
    // A blank text reads municipality 1. Otherwise the text must hold exactly one key: "abc" is
    // refused inside ListaDeChaves, while "5 6" yields two keys and is refused here with the whole
    // text.
    qint64 chave = 1;
    if (!texto.isEmpty()) {
        const QList<qint64> chaves = ListaDeChaves(texto, QStringLiteral("Código de município"));
        if (chaves.size() != 1)
            throw EKxError(QStringLiteral("-Código de município: \"%1\" não é um código válido!").arg(texto));
        chave = chaves.first();
    }
    return {QStringLiteral("SELECT MUNICIPIO FROM ALLMUNICIPIO WHERE PK_MUNICIPIO = :PK_MUNICIPIO"),
            {{QStringLiteral("PK_MUNICIPIO"), chave}}};
}

QString TCliForDAO::GetUFEntregaNota(qint64 nota)
{
    // Follows the note's fk_endentrega to the address and answers its state; no such note, no
    // delivery address or a null state all give "" through Texto.
    const TSqlComando comando{QStringLiteral("SELECT E.Fk_Uf FROM AllEndClifor E "
                                             "INNER JOIN NotaSaida N ON E.pk_endclifor = N.fk_endentrega "
                                             "WHERE N.pk_pedidonota = :PK_PEDIDONOTA"),
                              {{QStringLiteral("PK_PEDIDONOTA"), nota}}};
    return Texto(comando.PrimeiroValor());
}

TSqlComando TCliForDAO::SqlContatos(qint64 cliFor, bool somentePadrao, qint64 contato)
{
    TSqlComando comando;
    // COALESCE lets a null ATIVO count as active. With somentePadrao, PADRAO <> '0' also drops
    // contacts whose PADRAO is null, since a comparison with null is not true; contato 0 adds no
    // key condition.
    comando.Sql = QStringLiteral("SELECT NOME, FONE, FAX, RAMAL, PADRAO, PK_CONTATOCLIFOR, EMAIL FROM ALLCONTATOCLIFOR "
                                 "WHERE COALESCE(ATIVO, '1') <> '0' AND FK_CLIFOR = :PK_CLIFOR");
    comando.Params.insert(QStringLiteral("PK_CLIFOR"), cliFor);
    if (contato != 0) {
        comando.Sql += QStringLiteral(" AND PK_CONTATOCLIFOR = :PK_CONTATOCLIFOR");
        comando.Params.insert(QStringLiteral("PK_CONTATOCLIFOR"), contato);
    }
    if (somentePadrao)
        comando.Sql += QStringLiteral(" AND PADRAO <> '0'");
    return comando;
}

QString TCliForDAO::ValorContatoDepto(const QString& coluna, qint64 cliFor, qint64 departamento)
{
    // coluna is spliced into the statement, so it takes only the column names the two wrappers
    // fix. With no ORDER BY, when several contacts share the department the value is read from
    // whichever row comes first.
    const TSqlComando comando{QStringLiteral("SELECT ") + coluna +
                                  QStringLiteral(" FROM allcontatoclifor WHERE fk_clifor = :PK_CLIFOR "
                                                 "AND fk_dpto = :FK_DPTO"),
                              {{QStringLiteral("PK_CLIFOR"), cliFor}, {QStringLiteral("FK_DPTO"), departamento}}};
    return Texto(comando.PrimeiroValor());
}

QString TCliForDAO::GetEmailContatoDepto(qint64 cliFor, qint64 departamento)
{
    return ValorContatoDepto(QStringLiteral("email"), cliFor, departamento);
}

QString TCliForDAO::GetCelularContatoDepto(qint64 cliFor, qint64 departamento)
{
    return ValorContatoDepto(QStringLiteral("celular"), cliFor, departamento);
}

bool TCliForDAO::IsContribuinte(qint64 cliFor)
{
    const TSqlComando comando{QStringLiteral("SELECT CONTRIBUINTE FROM ALLCLIFORCONFIG WHERE PK_CLIFOR = :PK_CLIFOR"),
                              {{QStringLiteral("PK_CLIFOR"), cliFor}}};
    // Only the text "1" counts; no configuration row, a null flag or any other value answers
    // false.
    return Texto(comando.PrimeiroValor()) == QLatin1String("1");
}

TSqlComando TCliForDAO::SqlRelacionados(qint64 cliFor)
{
    return {QStringLiteral("SELECT * FROM allcliforrelacionados  WHERE fk_cliforcentral = :PK_CLIFOR"),
            {{QStringLiteral("PK_CLIFOR"), cliFor}}};
}

TSqlComando TCliForDAO::SqlRelacionadosDe(qint64 cliFor, const QDate& data)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral("SELECT r.*, c.nome FROM allcliforrelacionados r "
                                 "INNER JOIN allclifor c ON c.pk_clifor = r.fk_cliforcentral "
                                 "WHERE r.fk_cliforrelacionados = :PK_CLIFOR");
    comando.Params.insert(QStringLiteral("PK_CLIFOR"), cliFor);
    // An invalid date adds no condition. A valid one keeps relations with no start or a start on
    // or before it, and no end or an end on or after it; :DATA is bound once and used in both
    // tests.
    if (data.isValid()) {
        comando.Sql += QStringLiteral(" AND (r.dataInicio IS NULL OR r.dataInicio <= :DATA)"
                                      " AND (r.dataTermino IS NULL OR r.dataTermino >= :DATA)");
        comando.Params.insert(QStringLiteral("DATA"), data);
    }
    return comando;
}

void TCliForDAO::GetLicencasQuimicas(qint64 cliFor, QString& texto)
{
    const TSqlComando comando{QStringLiteral("SELECT numlic, orgao, validade FROM licencaquimica "
                                             "WHERE fk_clifor = :PK_CLIFOR ORDER BY pk_licquimica"),
                              {{QStringLiteral("PK_CLIFOR"), cliFor}}};
    // The query is held by unique_ptr, so it is released when the function returns or throws.
    // Lines are appended to texto, which is never cleared first.
    std::unique_ptr<TKxDataSet> query = comando.CriaQuery();
    query->Open();
    for (query->First(); !query->Eof(); query->Next()) {
        // A null validity gives an invalid QDate, whose text is empty, so that line ends with
        // "Validade: " and nothing after it.
        const QDate validade = query->Fields(2)->IsNull() ? QDate() : query->Fields(2)->AsDateTime().date();
        texto += QStringLiteral("Lic. Num: ") + query->Fields(0)->AsString() + QStringLiteral(", Orgão: ") +
                 query->Fields(1)->AsString() + QStringLiteral(", Validade: ") +
                 validade.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("\r\n");
    }
}

qint64 TCliForDAO::GetCliForPorCPF(const QString& documento)
{
    // Cast: a text longer than the column finds nothing instead of failing.
    const TSqlComando comando{QStringLiteral("SELECT pk_clifor FROM AllClifor "
                                             "WHERE cpf = CAST(:CPF AS VARCHAR(8191)) ORDER BY pk_clifor"),
                              {{QStringLiteral("CPF"), documento}}};
    // When several parties share the document, the ORDER BY makes the lowest key the answer; no
    // party or a null key gives 0. The document is matched by plain equality, so a formatted and
    // an unformatted text of the same number do not match each other.
    const QVariant value = comando.PrimeiroValor();
    return value.isValid() && !value.isNull() ? value.toLongLong() : 0;
}
