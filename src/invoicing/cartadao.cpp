#include "cartadao.h"

#include "empresa.h"
#include "kxconnection.h"
#include "runtimesession.h"
#include "kxsql.h"

namespace cartadao {

// The session company's key: an integer, so it may stand in the text.
QString Empresa()
{
    return QString::number(RunTimeSession()->GetSession()->GetEmpresa()->PKValue().toLongLong());
}

}  // namespace cartadao

void TCartaDAO::SQLNotas(bool saida, QString& sql)
{
    const QString parte = saida ? QStringLiteral("Cliente") : QStringLiteral("Fornecedor");
    sql = QStringLiteral("SELECT Pn.Numero AS \"Número_Nota\", C.Nome AS \"%1\", Pn.TipoDocumento AS \"tipo\", "
                         "N.DataEmissao AS \"Data\", N.Fk_SerieNota AS \"Seríe\", C.Pk_CliFor AS "
                         "\"Cliente/Fornecedor\", C.Nome AS \"Nome\", Pn.Pk_PedidoNota AS \"Código\" "
                         "FROM Nota N JOIN PedidoNota Pn ON Pn.Pk_PedidoNota = N.Pk_PedidoNota ")
              .arg(parte);
    if (saida)
        sql += QStringLiteral("JOIN NotaSaida S ON S.Pk_PedidoNota = N.Pk_PedidoNota ");
    else
        sql += QStringLiteral("JOIN NotaEntrada S ON S.Pk_PedidoNota = N.Pk_PedidoNota ");
    sql += QStringLiteral("JOIN AllCliFor C ON C.Pk_CliFor = Pn.Fk_CliFor WHERE Pn.TipoDocumento = '%1' AND "
                          "Pn.Fk_Empresa = %2 AND ")
               .arg(saida ? QStringLiteral("4") : QStringLiteral("3"), cartadao::Empresa());
    sql += saida ? QStringLiteral("S.Fk_NotaSaidaStatus IN (2, 7, 8)") : QStringLiteral("S.Fk_NotaEntradaStatus IN (2, 3, 4)");
}

void TCartaDAO::SQLCartas(bool saida, QString& sql)
{
    sql = QStringLiteral("SELECT Cc.Pk_CartaCorrecao AS \"Código\", Pn.Numero AS \"Número_Nota\", C.Nome AS \"%1\", "
                         "Cc.Data AS \"Data\", Cc.Saida AS \"saída\" FROM CartaCorrecao Cc JOIN PedidoNota Pn ON "
                         "Pn.Pk_PedidoNota = Cc.Fk_Nota JOIN AllCliFor C ON C.Pk_CliFor = Pn.Fk_CliFor "
                         "WHERE Cc.Saida = '%2' AND Pn.Fk_Empresa = %3")
              .arg(saida ? QStringLiteral("Cliente") : QStringLiteral("Fornecedor"),
                   saida ? QStringLiteral("1") : QStringLiteral("0"), cartadao::Empresa());
}

void TCartaDAO::GetNomeCliForNota(qint64 nota, QString& nome)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT Pn.Pk_PedidoNota AS Codigo, Pn.Numero AS Numero_Nota, N.DataEmissao AS Data, "
                       "N.Fk_SerieNota AS Serie, C.Pk_CliFor AS \"Cliente/Fornecedor\", C.Nome AS Nome "
                       "FROM PedidoNota Pn JOIN Nota N ON N.Pk_PedidoNota = Pn.Pk_PedidoNota "
                       "JOIN AllCliFor C ON C.Pk_CliFor = Pn.Fk_CliFor "
                       "WHERE Pn.Pk_PedidoNota = :NOTA AND Pn.Fk_Empresa = :EMPRESA"),
        {{QStringLiteral("NOTA"), nota},
         {QStringLiteral("EMPRESA"), RunTimeSession()->GetSession()->GetEmpresa()->PKValue().toLongLong()}});
    nome = linhas.isEmpty() ? QString() : linhas.at(0).at(5).toString();
}
