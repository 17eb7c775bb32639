#include "notaentradadao.h"

#include "empresa.h"
#include "kxconnection.h"
#include "runtimesession.h"
#include "wfsql.h"

namespace notaentradadao {

constexpr int kStatusCancelada = 5;

qlonglong ChaveOuNenhuma(const QVariant& chave)
{
    bool ok = false;
    const qlonglong valor = chave.toLongLong(&ok);
    return ok ? valor : -1;
}

} // namespace notaentradadao

bool TNotaEntradaDAO::NumeroExistente(int fornecedor, const QString& numero, const QString& serie,
                                      const QVariant& chave)
{
    const int empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    const QVector<wfsql::TRow> linhas = wfsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 1 FROM PEDIDONOTA P "
                       "JOIN NOTA N ON N.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
                       "JOIN NOTAENTRADA E ON E.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
                       "JOIN FATSERIENOTA S ON S.PK_SERIENOTA = N.FK_SERIENOTA "
                       "WHERE P.FK_EMPRESA = :EMPRESA AND P.FK_CLIFOR = :FORNECEDOR AND P.NUMERO = :NUMERO "
                       "AND P.NUMERO <> '######' AND P.PK_PEDIDONOTA <> :CHAVE "
                       "AND COALESCE(E.FK_NOTAENTRADASTATUS, 0) <> :CANCELADA "
                       "AND COALESCE(S.ESPECIE, '') = (SELECT COALESCE(S2.ESPECIE, '') FROM FATSERIENOTA S2 "
                       "WHERE S2.PK_SERIENOTA = :SERIE)"),
        {{QStringLiteral("EMPRESA"), empresa},
         {QStringLiteral("FORNECEDOR"), fornecedor},
         {QStringLiteral("NUMERO"), numero.trimmed()},
         {QStringLiteral("CHAVE"), notaentradadao::ChaveOuNenhuma(chave)},
         {QStringLiteral("CANCELADA"), notaentradadao::kStatusCancelada},
         {QStringLiteral("SERIE"), serie.trimmed()}});
    return !linhas.isEmpty();
}

bool TNotaEntradaDAO::NumeroUnico(int fornecedor, const QString& numero, const QString& serie, const QVariant& chave)
{
    const QVector<wfsql::TRow> linhas = wfsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 1 FROM PEDIDONOTA P "
                       "JOIN NOTA N ON N.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
                       "JOIN NOTAENTRADA E ON E.PK_PEDIDONOTA = P.PK_PEDIDONOTA "
                       "WHERE P.FK_CLIFOR = :FORNECEDOR AND P.NUMERO = :NUMERO AND N.FK_SERIENOTA = :SERIE "
                       "AND P.PK_PEDIDONOTA <> :CHAVE AND COALESCE(E.FK_NOTAENTRADASTATUS, 0) <> :CANCELADA"),
        {{QStringLiteral("FORNECEDOR"), fornecedor},
         {QStringLiteral("NUMERO"), numero.trimmed()},
         {QStringLiteral("SERIE"), serie.trimmed()},
         {QStringLiteral("CHAVE"), notaentradadao::ChaveOuNenhuma(chave)},
         {QStringLiteral("CANCELADA"), notaentradadao::kStatusCancelada}});
    return linhas.isEmpty();
}

TSqlComando TNotaEntradaDAO::SQLPedidosDaNota(int pkNota)
{
    return {QStringLiteral(
                "SELECT DISTINCT P.PK_PEDIDONOTA AS \"ID\", P.NUMERO AS \"Número\", P.DATAGERACAO AS \"Dt.Geração\", "
                "P.TOTALGERAL AS \"Valor Total\" "
                "FROM ITEMPEDIDONOTA INF "
                "INNER JOIN ITEMPEDIDONOTALINK L ON L.FK_ITEMNOTA = INF.PK_ITEMPEDIDONOTA "
                "INNER JOIN ITEMPEDIDONOTA IPD ON IPD.PK_ITEMPEDIDONOTA = L.FK_ITEMPEDIDO "
                "INNER JOIN PEDIDOENTRADA PE ON PE.PK_PEDIDONOTA = IPD.FK_PEDIDONOTA "
                "INNER JOIN PEDIDONOTA P ON P.PK_PEDIDONOTA = PE.PK_PEDIDONOTA "
                "WHERE INF.FK_PEDIDONOTA = :PKNOTA"),
            {{QStringLiteral("PKNOTA"), pkNota}}};
}
