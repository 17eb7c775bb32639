#include "precovendaspeddao.h"

#include "empresa.h"
#include "kxconnection.h"
#include "kxsql.h"
#include "runtimesession.h"

namespace {

QVariantMap PrecoParametros(const QString& produto, const QDate& mes)
{
    const QDate inicio(mes.year(), mes.month(), 1);
    return {{QStringLiteral("EMPRESA"),
             RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas)},
            {QStringLiteral("PRODUTO"), produto},
            {QStringLiteral("INICIO"), inicio},
            {QStringLiteral("FIM"), inicio.addMonths(1).addDays(-1)}};
}

} // namespace

double TPrecoVendaSpedDao::MaiorPrecoVenda(const QString& produto, const QDate& mes)
{
    const QVector<kxsql::TRow> r =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT MAX(IPN.VLRUNITARIO) AS VLR FROM PEDIDONOTA PN "
                                     "INNER JOIN NOTA N ON N.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                                     "INNER JOIN NOTASAIDA NS ON NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                                     "INNER JOIN ITEMPEDIDONOTA IPN ON IPN.FK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                                     "INNER JOIN FATCFOP CF ON CF.PK_CFOP = IPN.FK_CFOP "
                                     "WHERE PN.FK_EMPRESA = :EMPRESA AND NS.FK_NOTASAIDASTATUS = 2 "
                                     "AND CF.ATUALIZAPRECOVENDASPED = '1' AND IPN.FK_PRODUTO = :PRODUTO "
                                     "AND N.DATAEMISSAO BETWEEN :INICIO AND :FIM"),
                      PrecoParametros(produto, mes));
    return r.isEmpty() || r.first().value(0).isNull() ? 0.0 : r.first().value(0).toDouble();
}

int TPrecoVendaSpedDao::PrecoExistente(const QString& produto, const QDate& mes)
{
    const QVector<kxsql::TRow> r =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT V.PK_PRECOVENDASPED FROM PRECOVENDASPED V "
                                     "WHERE V.FK_EMPRESA = :EMPRESA AND V.FK_PRODUTO = :PRODUTO "
                                     "AND V.DATA BETWEEN :INICIO AND :FIM ORDER BY V.PK_PRECOVENDASPED"),
                      PrecoParametros(produto, mes));
    return r.isEmpty() ? 0 : int(kxsql::Key(r.first().value(0)));
}

TSqlComando TPrecoVendaSpedDao::SqlProdutos(const QString& produto)
{
    TSqlComando comando;
    comando.Sql = QStringLiteral("Select Pk_Produto From FatProduto");
    if (!produto.trimmed().isEmpty()) {
        comando.Sql += QStringLiteral(" Where Pk_Produto = :PRODUTO");
        comando.Params.insert(QStringLiteral("PRODUTO"), produto.trimmed());
    }
    return comando;
}
