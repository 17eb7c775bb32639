#include "classiffiscaldao.h"

#include "kxdataset.h"
#include "kxfield.h"

#include <memory>

QString TClassifFiscalDAO::SqlPesquisa()
{
    return QStringLiteral("Select Pk_ClasFiscal as \"Código\", CodigoReduzido as \"Código Reduzido\", "
                          "Classificacao as \"Classificação\", Desmembramento, Excecao as \"Exceção\", "
                          "Descricao as \"Descrição\" From FatClasFiscal");
}

QString TClassifFiscalDAO::SqlMaiorDesmembramento()
{
    // The parameter takes its width from the cast, not from the column, so
    // that a typed text longer than the column is compared, not refused.
    return QStringLiteral("SELECT MAX(Desmembramento) AS MAIOR FROM FatClasFiscal "
                          "WHERE REPLACE(Classificacao, '.', '') = CAST(:CODIGO AS VARCHAR(%1))")
        .arg(TamanhoMaximoCodigo);
}

int TClassifFiscalDAO::ProximoDesmembramento(const QString& classificacao)
{
    QString codigo = classificacao.trimmed();
    codigo.remove(QLatin1Char('.'));
    if (codigo.isEmpty() || codigo.size() > TamanhoMaximoCodigo)
        return 1;
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(SqlMaiorDesmembramento()));
    query->SetParamByName(QStringLiteral("CODIGO"), codigo);
    query->Open();
    if (query->IsEmpty() || query->Fields(0)->IsNull())
        return 1;
    return query->Fields(0)->AsInteger() + 1;
}
