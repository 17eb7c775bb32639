#include "pdvconsultadao.h"

TSqlComando TPDVConsultaDAO::GetSQLConsulta(int empresa, const QString& mfd, const QDate& ini, const QDate& fim)
{
    QString sql = QStringLiteral(
        "SELECT EC.NUMEROMAPA, LS.CODMFD, LS.CODFISCALMFD, C1.PK_CFOP CFOP, C2.PK_CFOP CFOPSUBST, EF.DATA, "
        "CAST(EF.VLR_LIQUIDO AS DECIMAL(15,2)) VLR_LIQUIDO, CAST(EF.BASE_ICMS AS DECIMAL(15,2)) BASE_ICMS, "
        "CAST(EF.ALIQ_ICMS AS DECIMAL(15,2)) ALIQ_ICMS, CAST(EF.VLR_ICMS AS DECIMAL(15,2)) VLR_ICMS, "
        "CAST(EF.VLR_ISICMS AS DECIMAL(15,2)) VLR_ISICMS, CAST(EF.VLR_OUTICMS AS DECIMAL(15,2)) VLR_OUTICMS, "
        "CAST(EF.VLR_SUBTRIB AS DECIMAL(15,2)) VLR_SUBTRIB "
        "FROM ECF EC "
        "INNER JOIN ECFFISCAL EF ON (EF.FK_ECF = EC.PK_ECF) "
        "INNER JOIN ECFLISTA LS ON (LS.CODMFD = EC.MFD) "
        "INNER JOIN ECFCONFIGIMPORT EG ON (EG.PK_CONFIGIMPORT = LS.FK_CONFIGIMPORT) "
        "LEFT JOIN FATCFOP C1 ON (C1.PK_CFOP = EG.FK_CFOP) "
        "LEFT JOIN FATCFOP C2 ON (C2.PK_CFOP = EG.FK_CFOPSUBST) "
        "WHERE EF.DATA >= :DATAINI AND EF.DATA <= :DATAFIM ");
    QVariantMap params{{QStringLiteral("DATAINI"), ini}, {QStringLiteral("DATAFIM"), fim}};
    if (empresa > 0) {
        sql += QStringLiteral("AND EG.FK_EMPRESAS = :EMPRESA ");
        params.insert(QStringLiteral("EMPRESA"), empresa);
    }
    if (!mfd.trimmed().isEmpty()) {
        sql += QStringLiteral("AND EC.MFD = :MFD ");
        params.insert(QStringLiteral("MFD"), mfd.trimmed());
    }
    sql += QStringLiteral("ORDER BY LS.CODMFD, EF.DATA, EF.PK_ECFFISCAL");
    return {sql, params};
}

TSqlComando TPDVConsultaDAO::GetSQLMaquinasEmpresa(int empresa)
{
    return {QStringLiteral("SELECT LS.PK_ECFLISTA, LS.CODMFD FROM ECFLISTA LS "
                           "INNER JOIN ECFCONFIGIMPORT EG ON (EG.PK_CONFIGIMPORT = LS.FK_CONFIGIMPORT) "
                           "WHERE EG.FK_EMPRESAS = :EMPRESA ORDER BY LS.CODMFD"),
            {{QStringLiteral("EMPRESA"), empresa}}};
}
