// The label queries of the data configurations.
#include "etiquetadata.h"

#include "kxexception.h"

namespace etiquetadatadao {

// Street, number and complement joined as "street,number-complement", for example "Rua A,10-" when
// there is no complement. The COALESCE calls stop a missing number or complement from turning the
// whole concatenation into NULL. Every one of the five plain address names in ExprCliFor prints
// this same text. Which address row it comes from is decided only by the conditions WhereEnderecos
// adds.
const QString kEnderecoCliFor =
    QStringLiteral("ECF.ENDERECO || ',' || COALESCE(ECF.NUMERO, '') || '-' || COALESCE(ECF.COMPLEMENTO, '')");

// The configuration, its entries checked against the type's vocabulary.
TEtiquetaData Configuracao(const QString& chave)
{
    // Loading and then validating here makes every query builder refuse an unknown Colunas entry
    // before any SQL is assembled. Selecao repeats that check part by part.
    TEtiquetaData dados(chave);
    dados.Load();
    dados.ValidaColunas();
    return dados;
}

// Builds the select list: the blank print mark first, then one column per comma entry of Colunas.
// The parts of a compound entry are mapped one by one and joined with ' - '. The alias is the
// entry without its "+", upper-cased. For example, Colunas "Nome,Municipio+Estado" with ExprCliFor
// gives CF.NOME AS "NOME" and M.MUNICIPIO||' - '||M.FK_UF AS "MUNICIPIOESTADO". An empty Colunas
// leaves only SELECIONADO.
QString Selecao(const TEtiquetaData& dados, QString (*expressao)(const QString&))
{
    QStringList itens;
    for (const QString& entrada : dados.Colunas.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QStringList partes;
        // Empty parts are not skipped here, unlike the comma split above. "Nome+" therefore yields
        // an empty part, which has no expression and is refused.
        for (const QString& parte : entrada.split(QLatin1Char('+'))) {
            const QString expr = expressao(parte.trimmed().toUpper());
            if (expr.isEmpty())
                throw EKxError(QStringLiteral("-O campo \"%1\" não pode ser impresso nas etiquetas do tipo %2.")
                                   .arg(parte.trimmed(), dados.TipoEtiqueta));
            partes << expr;
        }
        // Entries are names of the vocabulary: letters only once validated.
        itens << partes.join(QStringLiteral("||' - '||")) + QStringLiteral(" AS \"")
                + QString(entrada).remove(QLatin1Char('+')).trimmed().toUpper() + QLatin1Char('"');
    }
    // SELECIONADO must stay the first column. AjustaTitulos starts titling at field 1, and
    // MontaDadosImpressao prints only the rows whose mark was set to "1".
    return QStringLiteral("CAST(' ' AS CHAR(1)) AS SELECIONADO")
        + (itens.isEmpty() ? QString() : QStringLiteral(", ") + itens.join(QStringLiteral(", ")));
}

// These are LEFT JOINs, so a party with several addresses or contacts yields one row per
// combination. A later WHERE condition on ECF or C columns, such as C.PADRAO = '1', also drops the
// rows where that join found nothing.
const QString kJuncoesCliFor = QStringLiteral(
    " FROM ALLCLIFOR CF LEFT JOIN ALLENDCLIFOR ECF ON ECF.FK_CLIFOR = CF.PK_CLIFOR "
    "LEFT JOIN ALLCONTATOCLIFOR C ON C.FK_CLIFOR = CF.PK_CLIFOR "
    "LEFT JOIN ALLMUNICIPIO M ON M.PK_MUNICIPIO = ECF.FK_MUNICIPIO");

// A number range is added only when the last number parses as an integer other than 0. For
// example, "" or "0" adds no filter, and "150" adds one. Both ends are bound as the trimmed texts,
// not as the parsed value. A valid final date adds a date range, with an invalid start date
// widened to 1899-12-30. The contact check applies only where C is joined by party.
void FaixaNotas(TSqlComando& c, const QString& numeroIni, const QString& numeroFim, const QDate& dataIni,
                const QDate& dataFim, bool contato)
{
    // Only the last number is parsed. The first number is bound as it is, even when empty.
    bool ok = false;
    const qint64 ultimo = numeroFim.trimmed().toLongLong(&ok);
    if (ok && ultimo != 0) {
        c.Sql += QStringLiteral(" AND PN.NUMERO BETWEEN :NUMEROINI AND :NUMEROFIM");
        c.Params.insert(QStringLiteral("NUMEROINI"), numeroIni.trimmed());
        c.Params.insert(QStringLiteral("NUMEROFIM"), numeroFim.trimmed());
    }
    if (dataFim.isValid()) {
        c.Sql += QStringLiteral(" AND NT.DATAEMISSAO BETWEEN :DATAINI AND :DATAFIM");
        c.Params.insert(QStringLiteral("DATAINI"), dataIni.isValid() ? dataIni : QDate(1899, 12, 30));
        c.Params.insert(QStringLiteral("DATAFIM"), dataFim);
    }
    if (contato)
        c.Sql += QStringLiteral(" AND C.PADRAO = '1'");
}

// Appends fixed document-type and status conditions and the bound company. It starts with AND, so
// the caller must already have a WHERE open with PN and NS in scope.
void NotasDaEmpresa(TSqlComando& c, int empresa)
{
    c.Sql += QStringLiteral(" AND PN.TIPODOCUMENTO = '4' AND NS.FK_NOTASAIDASTATUS = 2 AND PN.FK_EMPRESA = :EMPRESA");
    c.Params.insert(QStringLiteral("EMPRESA"), empresa);
}

}  // namespace etiquetadatadao

using namespace etiquetadatadao;

// Expects an upper-cased name, as Selecao passes it. Every name not listed returns empty, which
// Selecao turns into a refusal.
QString TEtiquetaDataDAO::ExprCliFor(const QString& nome)
{
    if (nome == QLatin1String("NOME"))
        return QStringLiteral("CF.NOME");
    if (nome == QLatin1String("ENDERECO") || nome == QLatin1String("ENDERECOCOMERCIAL")
        || nome == QLatin1String("ENDERECOFATURAMENTO") || nome == QLatin1String("ENDERECOENTREGA")
        || nome == QLatin1String("ENDERECOCOBRANCA"))
        return kEnderecoCliFor;
    // This subquery refers to NS, so it can only run in a query whose FROM joins NOTASAIDA as NS.
    if (nome == QLatin1String("ENDERECOENTREGANOTA"))
        return QStringLiteral("(SELECT ECF1.ENDERECO || ',' || COALESCE(ECF1.NUMERO, '') || '-' || "
                              "COALESCE(ECF1.COMPLEMENTO, '') FROM ALLENDCLIFOR ECF1 "
                              "WHERE ECF1.PK_ENDCLIFOR = NS.FK_ENDENTREGA)");
    if (nome == QLatin1String("MUNICIPIO"))
        return QStringLiteral("M.MUNICIPIO");
    if (nome == QLatin1String("ESTADO"))
        return QStringLiteral("M.FK_UF");
    if (nome == QLatin1String("CEP"))
        return QStringLiteral("ECF.CEP");
    if (nome == QLatin1String("BAIRRO"))
        return QStringLiteral("ECF.BAIRRO");
    if (nome == QLatin1String("CONTATO"))
        return QStringLiteral("C.NOME");
    return QString();
}

// Several names share one column: CODIGO and CODIGOBARRAPRODUTO both read P.PK_PRODUTO, and the
// alternative code appears twice. The bar-code names differ only in how MontaDadosImpressao treats
// names containing "BARRA". ENDERECOFISICO needs the FPLE join, which both product queries
// provide.
QString TEtiquetaDataDAO::ExprProduto(const QString& nome)
{
    static const struct {
        const char* nome;
        const char* expr;
    } tabela[] = {{"CODIGO", "P.PK_PRODUTO"},
                  {"DESCRICAO", "P.DESCRICAORED"},
                  {"CODIGOALTERNATIVO", "P.CODIGOALTERNATIVO"},
                  {"CODIGOBARRAPRODUTO", "P.PK_PRODUTO"},
                  {"CODIGOBARRACODIGO", "P.CODIGOBARRA"},
                  {"CODIGOBARRAALTERNATIVO", "P.CODIGOALTERNATIVO"},
                  {"DESCRUNIDADEVENDA", "P.FK_UNIDADEVENDA"},
                  {"DESCRUNIDADECOMPRA", "P.FK_UNIDADECOMPRA"},
                  {"DESCRUNIDADEESTOQUE", "P.FK_UNIDADEESTOQUE"},
                  {"ENDERECOFISICO", "FPLE.ENDERECOFISICO"}};
    // Exact match on the upper-cased name; the first entry that matches wins.
    for (const auto& t : tabela)
        if (nome == QLatin1String(t.nome))
            return QString::fromLatin1(t.expr);
    return QString();
}

QString TEtiquetaDataDAO::SelectCliFor(const TEtiquetaData& dados)
{
    return Selecao(dados, &TEtiquetaDataDAO::ExprCliFor);
}

QString TEtiquetaDataDAO::SelectProdutos(const TEtiquetaData& dados)
{
    return Selecao(dados, &TEtiquetaDataDAO::ExprProduto);
}

// For each address entry, requires ECF to be the party's default address of that purpose. Only
// whole entries are compared, so a compound entry such as "EnderecoEntrega+Cep" adds no address
// filter. Two different address entries both apply to the same ECF row.
QString TEtiquetaDataDAO::WhereEnderecos(const TEtiquetaData& dados)
{
    QString where;
    for (const QString& entrada : dados.Colunas.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString nome = entrada.trimmed().toUpper();
        if (nome == QLatin1String("ENDERECOFATURAMENTO"))
            where += QStringLiteral(" AND ECF.FATURAMENTO = '1' AND ECF.ENDDEFAULT = '1'");
        else if (nome == QLatin1String("ENDERECOENTREGA"))
            where += QStringLiteral(" AND ECF.ENTREGA = '1' AND ECF.ENDDEFAULT = '1'");
        else if (nome == QLatin1String("ENDERECOCOBRANCA"))
            where += QStringLiteral(" AND ECF.COBRANCA = '1' AND ECF.ENDDEFAULT = '1'");
        else if (nome == QLatin1String("ENDERECOCOMERCIAL"))
            where += QStringLiteral(" AND ECF.COMERCIAL = '1' AND ECF.ENDDEFAULT = '1'");
    }
    // The label type is compared case-sensitively. Types not listed here add no type condition;
    // SqlCliFor handles the carrier type separately.
    if (dados.TipoEtiqueta == QLatin1String("Cliente"))
        where += QStringLiteral(" AND CF.CLIENTE = '1'");
    else if (dados.TipoEtiqueta == QLatin1String("Vendedor"))
        where += QStringLiteral(" AND CF.VENDEDOR = '1'");
    else if (dados.TipoEtiqueta == QLatin1String("Fornecedor"))
        where += QStringLiteral(" AND CF.FORNECEDOR = '1'");
    return where;
}

// Maps a trimmed, upper-cased order key to its column, so only listed columns ever reach ORDER BY.
// For example, " cep" gives ECF.CEP. Any other key is refused by name.
QString TEtiquetaDataDAO::OrderCliFor(const QString& ordem)
{
    static const struct {
        const char* chave;
        const char* coluna;
    } ordens[] = {{"NOME", "CF.NOME"},         {"ENDERECO", "ECF.ENDERECO"}, {"MUNICIPIO", "M.MUNICIPIO"},
                  {"BAIRRO", "ECF.BAIRRO"},    {"FK_UF", "ECF.FK_UF"},       {"CEP", "ECF.CEP"}};
    for (const auto& o : ordens)
        if (ordem.trimmed().toUpper() == QLatin1String(o.chave))
            return QString::fromLatin1(o.coluna);
    throw EKxError(QStringLiteral("-Ordem de impressão inválida: \"%1\".").arg(ordem.trimmed()));
}

TSqlComando TEtiquetaDataDAO::SqlCliFor(int chaveIni, int chaveFim, const QString& ordem, const QString& chaveConfig,
                                        const QString& situacao, const QString& tipoPessoa)
{
    // The configuration is checked before the order, so a bad configuration is reported ahead of a
    // bad order key.
    const TEtiquetaData dados = Configuracao(chaveConfig);
    const QString ordenacao = OrderCliFor(ordem);
    TSqlComando c;
    // Both key bounds are inclusive and bound as integers.
    c.Sql = QStringLiteral("SELECT ") + SelectCliFor(dados) + kJuncoesCliFor
        + QStringLiteral(" WHERE CF.PK_CLIFOR >= :CHAVEINI AND CF.PK_CLIFOR <= :CHAVEFIM");
    c.Params.insert(QStringLiteral("CHAVEINI"), chaveIni);
    c.Params.insert(QStringLiteral("CHAVEFIM"), chaveFim);
    // "T" means any, so no condition and no parameter is added for it.
    if (tipoPessoa != QLatin1String("T")) {
        c.Sql += QStringLiteral(" AND CF.TIPOPESSOA = :TIPOPESSOA");
        c.Params.insert(QStringLiteral("TIPOPESSOA"), tipoPessoa);
    }
    if (situacao != QLatin1String("T")) {
        c.Sql += QStringLiteral(" AND CF.SITUACAO = :SITUACAO");
        c.Params.insert(QStringLiteral("SITUACAO"), situacao);
    }
    c.Sql += WhereEnderecos(dados);
    // Contact filter applied to every type except "Vendedor". Because C is LEFT JOINed, a party
    // with no default contact has no row here.
    if (dados.TipoEtiqueta != QLatin1String("Vendedor"))
        c.Sql += QStringLiteral(" AND C.PADRAO = '1'");
    if (dados.TipoEtiqueta == QLatin1String("Transportadora"))
        c.Sql += QStringLiteral(" AND CF.TRANSPORTADORA = '1'");
    c.Sql += QStringLiteral(" ORDER BY ") + ordenacao;
    return c;
}

// Unlike SqlCliFor, the order is checked before the configuration is loaded. PK_PRODUTO and
// DESCRICAO sort on P.PK_PRODUTO and P.DESCRICAO, and ENDERECOFISICO sorts on the default stock
// location's address.
TSqlComando TEtiquetaDataDAO::SqlProdutos(const QString& codigoIni, const QString& codigoFim, const QString& ordem,
                                          const QString& chaveConfig, const QString& situacao, const QString& tipo,
                                          int fornecedor, int grupo, const QString& enderecoIni,
                                          const QString& enderecoFim)
{
    static const char* const ordens[] = {"PK_PRODUTO", "DESCRICAO", "ENDERECOFISICO"};
    const QString ordemMaiuscula = ordem.trimmed().toUpper();
    QString ordenacao;
    for (const char* o : ordens)
        if (ordemMaiuscula == QLatin1String(o))
            ordenacao = ordemMaiuscula == QLatin1String("ENDERECOFISICO") ? QStringLiteral("FPLE.ENDERECOFISICO")
                                                                          : QStringLiteral("P.") + ordemMaiuscula;
    if (ordenacao.isEmpty())
        throw EKxError(QStringLiteral("-Ordem de impressão inválida: \"%1\".").arg(ordem.trimmed()));
    const TEtiquetaData dados = Configuracao(chaveConfig);
    TSqlComando c;
    // DISTINCT orders only by a selected column: the order goes last, as ORDEM.
    c.Sql = QStringLiteral("SELECT DISTINCT ") + SelectProdutos(dados) + QStringLiteral(", ") + ordenacao
        + QStringLiteral(" AS ORDEM FROM FATPRODUTO P LEFT JOIN FATPRODLOCALEST FPLE ON FPLE.FK_PRODUTO = P.PK_PRODUTO "
                         "AND FPLE.ESTOQUEDEFAULT = '1'");
    // The supplier table is joined only when filtering by supplier. The extra rows it can produce
    // are collapsed by the DISTINCT above.
    if (fornecedor != 0)
        c.Sql += QStringLiteral(" LEFT JOIN FATFORNECEDORPRODUTO FP ON FP.FK_PRODUTO = P.PK_PRODUTO");
    // Lets every optional condition below start with AND, whichever of them apply.
    c.Sql += QStringLiteral(" WHERE 1 = 1");
    // Either code non-empty binds both, so an empty end is bound as an empty text rather than left
    // open.
    if (!codigoIni.trimmed().isEmpty() || !codigoFim.trimmed().isEmpty()) {
        c.Sql += QStringLiteral(" AND P.PK_PRODUTO >= :CODIGOINI AND P.PK_PRODUTO <= :CODIGOFIM");
        c.Params.insert(QStringLiteral("CODIGOINI"), codigoIni.trimmed());
        c.Params.insert(QStringLiteral("CODIGOFIM"), codigoFim.trimmed());
    }
    // A product without a default stock location has a NULL FPLE.ENDERECOFISICO, so it drops out
    // once this range applies.
    if (!enderecoIni.trimmed().isEmpty() || !enderecoFim.trimmed().isEmpty()) {
        c.Sql += QStringLiteral(" AND FPLE.ENDERECOFISICO >= :ENDERECOINI AND FPLE.ENDERECOFISICO <= :ENDERECOFIM");
        c.Params.insert(QStringLiteral("ENDERECOINI"), enderecoIni.trimmed());
        c.Params.insert(QStringLiteral("ENDERECOFIM"), enderecoFim.trimmed());
    }
    if (fornecedor != 0) {
        c.Sql += QStringLiteral(" AND FP.FK_CLIFOR = :FORNECEDOR");
        c.Params.insert(QStringLiteral("FORNECEDOR"), fornecedor);
    }
    if (grupo != 0) {
        c.Sql += QStringLiteral(" AND P.FK_GRUPOPROD = :GRUPO");
        c.Params.insert(QStringLiteral("GRUPO"), grupo);
    }
    if (situacao != QLatin1String("T")) {
        c.Sql += QStringLiteral(" AND P.PRODATIVO = :SITUACAO");
        c.Params.insert(QStringLiteral("SITUACAO"), situacao);
    }
    if (tipo != QLatin1String("T")) {
        c.Sql += QStringLiteral(" AND P.PRODUTOSERVICO = :TIPO");
        c.Params.insert(QStringLiteral("TIPO"), tipo);
    }
    c.Sql += QStringLiteral(" ORDER BY ORDEM");
    return c;
}

// Only two order keys are accepted, so the upper-cased key appended after "P." is limited to those
// column names. There is no DISTINCT, so each note item gives its own row. The item key keeps rows
// with equal sort values in the note's item order.
TSqlComando TEtiquetaDataDAO::SqlProdutosNota(int nota, const QString& ordem, const QString& chaveConfig)
{
    const QString ordemMaiuscula = ordem.trimmed().toUpper();
    if (ordemMaiuscula != QLatin1String("PK_PRODUTO") && ordemMaiuscula != QLatin1String("DESCRICAO"))
        throw EKxError(QStringLiteral("-Ordem de impressão inválida: \"%1\".").arg(ordem.trimmed()));
    const TEtiquetaData dados = Configuracao(chaveConfig);
    TSqlComando c;
    c.Sql = QStringLiteral("SELECT ") + SelectProdutos(dados)
        + QStringLiteral(" FROM PEDIDONOTA PN INNER JOIN ITEMPEDIDONOTA IPN ON IPN.FK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                         "INNER JOIN FATPRODUTO P ON P.PK_PRODUTO = IPN.FK_PRODUTO "
                         "LEFT JOIN FATPRODLOCALEST FPLE ON FPLE.FK_PRODUTO = P.PK_PRODUTO "
                         "AND FPLE.ESTOQUEDEFAULT = '1' "
                         "WHERE PN.PK_PEDIDONOTA = :NOTA ORDER BY P.")
        + ordemMaiuscula + QStringLiteral(", IPN.PK_ITEMPEDIDONOTA");
    c.Params.insert(QStringLiteral("NOTA"), nota);
    return c;
}

// One row per party that has at least one matching note. The EXISTS subquery is left open here so
// that NotasDaEmpresa and FaixaNotas append their conditions inside it.
TSqlComando TEtiquetaDataDAO::SqlCliForFaturamento(const QString& numeroIni, const QString& numeroFim, int empresa,
                                                   const QDate& dataIni, const QDate& dataFim,
                                                   const QString& chaveConfig)
{
    const TEtiquetaData dados = Configuracao(chaveConfig);
    TSqlComando c;
    c.Sql = QStringLiteral("SELECT ") + SelectCliFor(dados) + kJuncoesCliFor
        + QStringLiteral(" WHERE EXISTS (SELECT PN.FK_CLIFOR FROM PEDIDONOTA PN "
                         "INNER JOIN NOTASAIDA NS ON PN.PK_PEDIDONOTA = NS.PK_PEDIDONOTA "
                         "INNER JOIN NOTA NT ON NT.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                         "WHERE PN.FK_CLIFOR = CF.PK_CLIFOR");
    NotasDaEmpresa(c, empresa);
    FaixaNotas(c, numeroIni, numeroFim, dataIni, dataFim, true);
    // Closes the subquery. The address and type conditions after it apply to the outer party row,
    // not to the notes.
    c.Sql += QLatin1Char(')') + WhereEnderecos(dados) + QStringLiteral(" ORDER BY CF.NOME");
    return c;
}

// One row per note, for each combination of the party's default delivery address and contacts that
// the joins produce, ordered by note number. WhereEnderecos may add further conditions on that
// same address row.
TSqlComando TEtiquetaDataDAO::SqlNotasFaturamento(const QString& numeroIni, const QString& numeroFim, int empresa,
                                                  const QDate& dataIni, const QDate& dataFim,
                                                  const QString& chaveConfig)
{
    const TEtiquetaData dados = Configuracao(chaveConfig);
    TSqlComando c;
    c.Sql = QStringLiteral("SELECT ") + SelectCliFor(dados)
        + QStringLiteral(" FROM NOTASAIDA NS INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = NS.PK_PEDIDONOTA "
                         "INNER JOIN ALLCLIFOR CF ON CF.PK_CLIFOR = PN.FK_CLIFOR "
                         "LEFT JOIN ALLENDCLIFOR ECF ON ECF.FK_CLIFOR = CF.PK_CLIFOR "
                         "LEFT JOIN ALLCONTATOCLIFOR C ON C.FK_CLIFOR = CF.PK_CLIFOR "
                         "LEFT JOIN ALLMUNICIPIO M ON M.PK_MUNICIPIO = ECF.FK_MUNICIPIO "
                         "INNER JOIN NOTA NT ON NT.PK_PEDIDONOTA = NS.PK_PEDIDONOTA "
                         "WHERE ECF.ENTREGA = '1' AND ECF.ENDDEFAULT = '1'");
    NotasDaEmpresa(c, empresa);
    c.Sql += WhereEnderecos(dados);
    FaixaNotas(c, numeroIni, numeroFim, dataIni, dataFim, true);
    c.Sql += QStringLiteral(" ORDER BY PN.NUMERO");
    return c;
}

// The contact comes from the service contract rather than from the party's default contact, so
// FaixaNotas is called with the contact check off. DISTINCT with PN.NUMERO as ORDEM collapses the
// several pre-billed items of one note into one row per distinct set of values.
TSqlComando TEtiquetaDataDAO::SqlNotasContrato(const QString& numeroIni, const QString& numeroFim, int empresa,
                                               const QDate& dataIni, const QDate& dataFim,
                                               const QString& chaveConfig)
{
    const TEtiquetaData dados = Configuracao(chaveConfig);
    TSqlComando c;
    c.Sql = QStringLiteral("SELECT DISTINCT ") + SelectCliFor(dados)
        + QStringLiteral(", PN.NUMERO AS ORDEM FROM NOTASAIDA NS "
                         "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = NS.PK_PEDIDONOTA "
                         "INNER JOIN NOTA NT ON NT.PK_PEDIDONOTA = NS.PK_PEDIDONOTA "
                         "INNER JOIN ITEMPEDIDONOTA IPN ON IPN.FK_PEDIDONOTA = NT.PK_PEDIDONOTA "
                         "INNER JOIN PREFATITEMNOTALINK PFIN ON PFIN.FK_ITEMNOTA = IPN.PK_ITEMPEDIDONOTA "
                         "INNER JOIN FATPREFATURAMENTO FPF ON FPF.PK_PREFATURAMENTO = PFIN.FK_PREFATURAMENTO "
                         "INNER JOIN FATCONTRATOSERVICO FCS ON FCS.PK_CONTRATOSERVICO = FPF.FK_CONTRATOSERVICO "
                         "INNER JOIN ALLCLIFOR CF ON CF.PK_CLIFOR = PN.FK_CLIFOR "
                         "LEFT JOIN ALLENDCLIFOR ECF ON ECF.FK_CLIFOR = CF.PK_CLIFOR "
                         "LEFT JOIN ALLCONTATOCLIFOR C ON C.PK_CONTATOCLIFOR = FCS.FK_CONTATOCLIFOR "
                         "LEFT JOIN ALLMUNICIPIO M ON M.PK_MUNICIPIO = ECF.FK_MUNICIPIO WHERE 1 = 1");
    NotasDaEmpresa(c, empresa);
    c.Sql += WhereEnderecos(dados);
    FaixaNotas(c, numeroIni, numeroFim, dataIni, dataFim, false);
    c.Sql += QStringLiteral(" ORDER BY ORDEM");
    return c;
}
