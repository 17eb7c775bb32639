#include "maparesumoecfdao.h"

#include "kxconnection.h"
#include "kxsql.h"

TSqlComando TMapaResumoECFDAO::GetSQLMapa(int empresa, const QList<int>& chaves, const QDate& ini, const QDate& fim)
{
    QString sql = QStringLiteral(
        "SELECT EMP.NOMEEMPRESA NOME, "
        "COALESCE(EMP.ENDERECO || ',' || EMP.NUMERO || ' - ' || EMP.BAIRRO, EMP.ENDERECO || ',' || EMP.NUMERO, "
        "EMP.ENDERECO) ENDERECO, EMP.FK_UF UF, MUN.MUNICIPIO MUNICIPIO, ECF.MFD NUMERO_ORDEM_EQUIPAMENTO, "
        "ECF.COO CONTADOR_ORDEM_OP, 'ECF' SERIE, ECF.CF_FINAL NUMERO_FINAL, "
        "FIS.VLR_LIQUIDO + ECF.VLR_CANCELAMENTO + ECF.VLR_DESCONTOS MOVIMENTO, "
        "ECF.VLR_CANCELAMENTO + ECF.VLR_DESCONTOS CANCELAMENTO_DESCONTO, FIS.VLR_LIQUIDO CONTABIL, "
        "FIS.VLR_SUBTRIB SUBST_TRIBUT, FIS.VLR_ISICMS ISENTA, ECF.NUMEROMAPA, FIS.VLR_ICMS, FIS.DTMOVDIA, "
        "FIS.BASE_ICMS, ECF.ECF, FIS.DATA, ECF.PK_ECF "
        "FROM ECF ECF "
        "INNER JOIN ECFFISCAL FIS ON (FIS.FK_ECF = ECF.PK_ECF) "
        "INNER JOIN ALLEMPRESAS EMP ON (EMP.PK_EMPRESAS = ECF.FK_EMPRESA) "
        "LEFT JOIN ALLMUNICIPIO MUN ON (MUN.PK_MUNICIPIO = EMP.FK_MUNICIPIO) "
        "INNER JOIN ECFLISTA LS ON (LS.CODMFD = ECF.MFD) "
        "WHERE ECF.FK_EMPRESA = :EMPRESA AND FIS.DATA BETWEEN :DATAINI AND :DATAFIM ");
    QVariantMap params{{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("DATAINI"), ini},
                       {QStringLiteral("DATAFIM"), fim}};
    if (!chaves.isEmpty()) {
        QStringList nomes;
        for (int i = 0; i < chaves.size(); ++i) {
            nomes << QStringLiteral(":K%1").arg(i);
            params.insert(QStringLiteral("K%1").arg(i), chaves[i]);
        }
        sql += QStringLiteral("AND ECF.PK_ECF IN (%1) ").arg(nomes.join(u','));
    }
    // Day, then printer: the order the numbering pass and the map follow.
    sql += QStringLiteral("ORDER BY FIS.DATA, ECF.ECF, ECF.PK_ECF, FIS.ALIQ_ICMS, FIS.PK_ECFFISCAL");
    return {sql, params};
}

int TMapaResumoECFDAO::GetProximoNumeroMapa(int empresa, const QString& serie, const QDate& data)
{
    TKxConnection* conexao = GetDefaultConnection();
    const QDate anterior = data.addDays(-1);
    const TSqlComando mapa = GetSQLMapa(empresa, {}, anterior, anterior);
    const auto linhas = kxsql::Select(conexao, mapa.Sql, mapa.Params);
    if (!linhas.isEmpty()) {
        const int numero = linhas.constLast().value(13).toInt();
        if (numero != 0)
            return numero + 1;
    }
    const auto serieRow = kxsql::Select(conexao,
                                        QStringLiteral("SELECT PROXIMANOTA FROM FATSERIENOTAEMPRESA "
                                                       "WHERE FK_EMPRESA = :EMPRESA AND FK_SERIENOTA = :SERIE"),
                                        {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("SERIE"), serie}});
    const int proxima = serieRow.isEmpty() ? 0 : serieRow[0].value(0).toInt();
    return proxima == 0 ? 1 : proxima;
}

void TMapaResumoECFDAO::AtualizaNumeroMapa(int empresa, int numero, const QDate& data)
{
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("UPDATE ECF SET NUMEROMAPA = :NUMERO WHERE FK_EMPRESA = :EMPRESA AND PK_ECF IN "
                               "(SELECT FIS.FK_ECF FROM ECFFISCAL FIS WHERE FIS.DATA = :DATA)"),
                {{QStringLiteral("NUMERO"), numero}, {QStringLiteral("EMPRESA"), empresa},
                 {QStringLiteral("DATA"), data}});
}
