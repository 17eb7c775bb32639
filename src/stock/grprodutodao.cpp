/*
 * Builds the SQL text and bound parameters for the product-group and lot-group screens, and
 * generates serial-number sequences. SqlGruposLote() gathers the session company, the commercial
 * preference, the user's admin flag and the REGISTROPOREMPRESA setting, then passes them to the
 * overload that assembles the filter. The duplicate checks compare a number against other lot
 * groups of the same product group. TSequenciaRegistros::Gera asks a caller-supplied predicate
 * about each number it generates.
 */
#include "grprodutodao.h"

#include "checkacess.h"
#include "config.h"
#include "cooperador.h"
#include "empresa.h"
#include "prefcomercial.h"
#include "runtimesession.h"

TSqlComando TGrProdutoDAO::SqlGruposProduto()
{
    TSqlComando comando;
    comando.Sql = QStringLiteral("SELECT PK_GRUPOPROD as \"Código\", DESCRICAO as \"Descrição\", sigla FROM FATGRUPOPROD");
    return comando;
}

TSqlComando TGrProdutoDAO::SqlGruposLote()
{
    // With no active, non-empty session company, empresa stays 0 and the seller restriction stays
    // off; a REGISTROPOREMPRESA of "1" then filters on company 0.
    bool restringe = false;
    qint64 empresa = 0;
    TEmpresa* sessao = RunTimeSession()->GetSession()->GetEmpresa();
    if (sessao && sessao->Active() && !sessao->IsEmpty()) {
        empresa = sessao->GetFieldAsInteger(TEmpresa::PK_Empresas);
        restringe = sessao->GetPrefComercial()->GetFieldAsBoolean(TPrefComercial::ExibirRegistroVendedor);
    }
    // An administrator always sees every lot group, whatever the preference says.
    TCooperador* usuario = GetCooperador();
    if (usuario && usuario->IsAdmin())
        restringe = false;
    const bool porEmpresa =
        GetConfigGeral()->GetValue(QStringLiteral("REGISTROPOREMPRESA")).toString().trimmed() == QLatin1String("1");
    // The cooperator id is looked up only when restricting; otherwise 0 is passed and never bound.
    return SqlGruposLote(restringe, restringe ? CheckAcess()->IdCooperador() : 0, porEmpresa, empresa);
}

TSqlComando TGrProdutoDAO::SqlGruposLote(bool restringeGerente, qint64 cooperador, bool porEmpresa, qint64 empresa)
{
    TSqlComando comando;
    QString sql = QStringLiteral("SELECT GL.PK_GRUPOLOTE AS Codigo, GL.DATAENTRADA AS Data, GL.FK_GRUPOPROD AS Grupo, "
                                 "GP.DESCRICAO AS Descricao, V.NOME AS GERENTE, GL.FK_FILTRO5 AS Filtro5, "
                                 "F.DESCRICAO AS DescricaoFiltro FROM GRUPOLOTE GL "
                                 "LEFT JOIN FATGRUPOPROD GP ON GP.PK_GRUPOPROD = GL.FK_GRUPOPROD "
                                 "LEFT JOIN ALLCLIFOR V ON V.PK_CLIFOR = GL.FK_VENDEDOR "
                                 "LEFT JOIN ALLFILTRO F ON F.PK_FILTRO = GL.FK_FILTRO5 ");
    // The first filter opens the WHERE and switches juncao to AND, so the clauses join in any
    // combination: both on gives "... WHERE (ACF.FK_COOPERADORVENDEDOR = :COOPERADOR) AND
    // GL.FK_EMPRESAS = :EMPRESA", only the company gives " WHERE GL.FK_EMPRESAS = :EMPRESA".
    QString juncao = QStringLiteral(" WHERE ");
    if (restringeGerente) {
        // The INNER JOIN has to be appended here, after the LEFT JOINs and before any WHERE text;
        // it also drops lot groups with no seller.
        sql += QStringLiteral("INNER JOIN ALLCLIFOR ACF ON ACF.PK_CLIFOR = GL.FK_VENDEDOR"
                              " WHERE (ACF.FK_COOPERADORVENDEDOR = :COOPERADOR)");
        comando.Params.insert(QStringLiteral("COOPERADOR"), cooperador);
        juncao = QStringLiteral(" AND ");
    }
    if (porEmpresa) {
        sql += juncao + QStringLiteral("GL.FK_EMPRESAS = :EMPRESA");
        comando.Params.insert(QStringLiteral("EMPRESA"), empresa);
    }
    comando.Sql = sql;
    return comando;
}

TSqlComando TGrProdutoDAO::SqlRegistroDuplicado(const QString& registro, qint64 chaveAtual, qint64 grupoProd)
{
    TSqlComando comando;
    // :CHAVE appears twice: it excludes the row itself and, through the subquery, finds the
    // product group of the stored registration. A registration not stored yet has no row, so the
    // subquery yields NULL and only :GRUPO can match.
    comando.Sql = QStringLiteral(
        "SELECT GLR.PK_GRUPOLOTEREGISTRO FROM GRUPOLOTEREGISTRO GLR "
        "INNER JOIN GRUPOLOTE GL ON GL.PK_GRUPOLOTE = GLR.FK_GRUPOLOTE "
        "WHERE GLR.REGISTRO = :REGISTRO AND GLR.PK_GRUPOLOTEREGISTRO <> :CHAVE "
        "AND (GL.FK_GRUPOPROD = :GRUPO OR GL.FK_GRUPOPROD = "
        "(SELECT G2.FK_GRUPOPROD FROM GRUPOLOTEREGISTRO R2 "
        "INNER JOIN GRUPOLOTE G2 ON G2.PK_GRUPOLOTE = R2.FK_GRUPOLOTE "
        "WHERE R2.PK_GRUPOLOTEREGISTRO = :CHAVE))");
    comando.Params = {{QStringLiteral("REGISTRO"), registro},
                      {QStringLiteral("CHAVE"), chaveAtual},
                      {QStringLiteral("GRUPO"), grupoProd}};
    return comando;
}

TSqlComando TGrProdutoDAO::SqlRegistroOutrosLotes(const QString& registro, qint64 grupoProd, qint64 grupoLote)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral("SELECT GLR.PK_GRUPOLOTEREGISTRO FROM GRUPOLOTEREGISTRO GLR "
                                 "INNER JOIN GRUPOLOTE GL ON GL.PK_GRUPOLOTE = GLR.FK_GRUPOLOTE "
                                 "WHERE GLR.REGISTRO = :REGISTRO AND GL.FK_GRUPOPROD = :GRUPO "
                                 "AND GL.PK_GRUPOLOTE <> :LOTE");
    comando.Params = {{QStringLiteral("REGISTRO"), registro},
                      {QStringLiteral("GRUPO"), grupoProd},
                      {QStringLiteral("LOTE"), grupoLote}};
    return comando;
}

TSqlComando TGrProdutoDAO::SqlRegistrosOutrosLotes(const QString& prefixo, qint64 grupoProd, qint64 grupoLote)
{
    TSqlComando comando;
    // STARTING WITH matches every number under the prefix, and the numbers themselves come back,
    // so one query covers a whole range.
    comando.Sql = QStringLiteral("SELECT GLR.REGISTRO FROM GRUPOLOTEREGISTRO GLR "
                                 "INNER JOIN GRUPOLOTE GL ON GL.PK_GRUPOLOTE = GLR.FK_GRUPOLOTE "
                                 "WHERE GLR.REGISTRO STARTING WITH :PREFIXO AND GL.FK_GRUPOPROD = :GRUPO "
                                 "AND GL.PK_GRUPOLOTE <> :LOTE");
    comando.Params = {{QStringLiteral("PREFIXO"), prefixo},
                      {QStringLiteral("GRUPO"), grupoProd},
                      {QStringLiteral("LOTE"), grupoLote}};
    return comando;
}

TSequenciaRegistros TSequenciaRegistros::Gera(const QString& prefixo, qint64 inicial, qint64 final,
                                              const std::function<bool(const QString&)>& existe)
{
    TSequenciaRegistros sequencia;
    // Equal bounds yield nothing, though the loop below includes final: 5 to 5 is empty, while 5
    // to 7 gives three numbers.
    if (inicial >= final)
        return sequencia;
    for (qint64 numero = inicial; numero <= final; ++numero) {
        const QString registro = prefixo + QString::number(numero);
        // An empty existe checks nothing. Example: prefix "A", 5 to 7, existe true only for "A6"
        // gives Registros ["A5"] and Duplicado "A6"; "A7" is never tried.
        if (existe && existe(registro)) {
            sequencia.Duplicado = registro;
            break;
        }
        sequencia.Registros << registro;
    }
    return sequencia;
}

QString TSequenciaRegistros::Descricao(const QString& registro)
{
    return QStringLiteral("Nº de Série: ") + registro;
}
