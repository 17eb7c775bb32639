/*
 * Builds the task-register SQL statements. Each query is returned with its named parameters, so
 * values are bound instead of spliced into the text.
 */
#include "tarefadao.h"

QString TTarefaDAO::SqlCategoriaTarefa()
{
    return QStringLiteral("SELECT WFCT.Pk_CategoriaTarefa as \"Código\", WFCT.Descricao as \"Descrição\" "
                          "FROM wfcategoriatarefa WFCT ");
}

TSqlComando TTarefaDAO::SqlFiltros(qint64 filtro)
{
    // Zero and negative keys both select every filter, and the statement then carries no
    // parameters.
    if (filtro <= 0)
        return {QStringLiteral("SELECT * FROM allfiltro"), {}};
    return {QStringLiteral("SELECT * FROM allfiltro WHERE pk_filtro = :PK_FILTRO"), {{QStringLiteral("PK_FILTRO"), filtro}}};
}

TSqlComando TTarefaDAO::SqlTiposFiltro(const QString& codigo)
{
    return {QStringLiteral("SELECT * FROM allfiltro WHERE codigo = CAST(:CODIGO AS VARCHAR(20))"),
            {{QStringLiteral("CODIGO"), codigo}}};
}

TSqlComando TTarefaDAO::SqlFiltrosDoTipo(qint64 tipo, bool somenteTipos)
{
    // Only the fixed code comparison is appended to the text; the type stays a bound parameter.
    return {QStringLiteral("SELECT * FROM allfiltro WHERE tipo = :TIPO AND codigo ") +
                (somenteTipos ? QStringLiteral("= '1'") : QStringLiteral("<> '1'")),
            {{QStringLiteral("TIPO"), tipo}}};
}
