#include "contratoexportacaodao.h"

TSqlComando TContratoExportacaoDAO::SqlExportacaoAtiva(int tipo)
{
    return {QStringLiteral("SELECT PK_CONTRATOEXPORTACAO FROM CONTRATOEXPORTACAO "
                           "WHERE PK_CONTRATOEXPORTACAO = :TIPO AND STATUS = '1'"),
            {{QStringLiteral("TIPO"), tipo}}};
}

TSqlComando TContratoExportacaoDAO::SqlAtivaExportacao(int tipo, bool ativa)
{
    return {QStringLiteral("UPDATE CONTRATOEXPORTACAO SET STATUS = :STATUS WHERE PK_CONTRATOEXPORTACAO = :TIPO"),
            {{QStringLiteral("STATUS"), ativa ? QStringLiteral("1") : QStringLiteral("0")},
             {QStringLiteral("TIPO"), tipo}}};
}

TSqlComando TContratoExportacaoDAO::SqlExportacoes()
{
    return {QStringLiteral("SELECT * FROM CONTRATOEXPORTACAO ORDER BY PK_CONTRATOEXPORTACAO"), {}};
}

TSqlComando TContratoExportacaoDAO::SqlPrecoCliente(const QString& produto, qint64 cliente)
{
    return {QStringLiteral("SELECT VALOR FROM FATPRECOCLIENTE WHERE FK_PRODUTO = :PRODUTO AND FK_CLIFOR = :CLIENTE"),
            {{QStringLiteral("PRODUTO"), produto}, {QStringLiteral("CLIENTE"), cliente}}};
}

TSqlComando TContratoExportacaoDAO::SqlProduto(const QString& produto)
{
    return {QStringLiteral("SELECT DESCRICAO, DESCRICAORED, PESOLIQUIDO, PESOBRUTO FROM FATPRODUTO "
                           "WHERE PK_PRODUTO = :PRODUTO"),
            {{QStringLiteral("PRODUTO"), produto}}};
}

TSqlComando TContratoExportacaoDAO::SqlReferenciaCliFor(qint64 cliFor)
{
    return {QStringLiteral("SELECT REFERENCIA FROM ALLCLIFOR WHERE PK_CLIFOR = :CLIFOR"),
            {{QStringLiteral("CLIFOR"), cliFor}}};
}
