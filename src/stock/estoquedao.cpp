/*
 * Plain statements about stock places: a company's place list for the search form, a product's
 * shelf address, and the company that owns a place.
 */
#include "estoquedao.h"

#include "kxexception.h"

TSqlComando TEstoqueDAO::SQLLocaisEstoque(int empresa)
{
    return {QStringLiteral("SELECT PK_LOCALESTOQUE AS \"Código\", DESCRICAO AS \"Descrição\" "
                           "FROM FATLOCALESTOQUE WHERE FK_EMPRESAS = :EMPRESA"),
            {{QStringLiteral("EMPRESA"), empresa}}};
}

TSqlComando TEstoqueDAO::SQLEnderecoFisico(const QString& produto, const QString& local)
{
    TSqlComando comando{QStringLiteral("SELECT FIRST 1 A.ENDERECOFISICO FROM FATPRODLOCALEST A "
                                       "WHERE A.FK_PRODUTO = :PRODUTO"),
                        {{QStringLiteral("PRODUTO"), produto.trimmed()}}};
    // A blank place leaves the address unfiltered by place; otherwise the trimmed text must be an
    // integer, e.g. " 12 " binds 12 while "A1" throws before any SQL is returned.
    if (!local.trimmed().isEmpty()) {
        bool ok = false;
        const int chave = local.trimmed().toInt(&ok);
        if (!ok)
            throw EKxError(QStringLiteral("-Local de estoque inválido: ") + local.trimmed());
        comando.Sql += QStringLiteral(" AND A.FK_LOCALESTOQUE = :LOCAL");
        comando.Params.insert(QStringLiteral("LOCAL"), chave);
    }
    comando.Sql += QStringLiteral(" ORDER BY A.PK_PRODLOCALEST");
    return comando;
}

int TEstoqueDAO::EmpresaDoLocal(int local)
{
    const QVariant empresa =
        TSqlComando{QStringLiteral("SELECT L.FK_EMPRESAS FROM FATLOCALESTOQUE L WHERE L.PK_LOCALESTOQUE = :LOCAL"),
                    {{QStringLiteral("LOCAL"), local}}}
            .PrimeiroValor();
    // A place with no row, or with a null company, gives 0.
    return empresa.isNull() ? 0 : empresa.toInt();
}
