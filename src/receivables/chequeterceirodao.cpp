#include "chequeterceirodao.h"

#include "kxexception.h"

#include <QStringList>

namespace chequeterceirodao {

const QStringList& ColunasData()
{
    static const QStringList colunas{"dataemissao",    "datarecebimento", "datarepasse",         "datadeposito",
                                     "datacompensacao", "datadevolucao",  "datadevolucaocliente"};
    return colunas;
}

// '\' escapes the wildcards the user typed, so "50%" finds "50%" only.
QString EscapaLike(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    for (const QChar ch : texto) {
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_'))
            r += QLatin1Char('\\');
        r += ch;
    }
    return r;
}

}  // namespace chequeterceirodao

bool TChequeTerceiroDAO::ColunaDataValida(const QString& coluna)
{
    return chequeterceirodao::ColunasData().contains(coluna.trimmed().toLower());
}

QString TChequeTerceiroDAO::CondicaoChaves(const QString& coluna, const QList<qint64>& chaves)
{
    if (chaves.isEmpty())
        return QStringLiteral("1 = 0");
    QStringList listas;
    for (int i = 0; i < chaves.size(); i += 1000) {
        QStringList numeros;
        for (int j = i; j < qMin(i + 1000, int(chaves.size())); ++j)
            numeros << QString::number(chaves[j]);
        listas << coluna + QStringLiteral(" IN (") + numeros.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return QLatin1Char('(') + listas.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

TSqlComando TChequeTerceiroDAO::SqlChequeTerceiro(bool valorOriginal, int status, const QString& colunaData,
                                                  const QDate& dataIni, const QDate& dataFim,
                                                  const QString& tipoCliFor, qint64 cliFor, const QString& numero,
                                                  const QString& referencia, const TKxDecimal& valor, qint64 conta,
                                                  bool simplesCadastro)
{
    TSqlComando r;
    r.Sql = QStringLiteral(
        "SELECT DISTINCT chq.pk_chequeterceiro, chq.numero, chq.valor, chq.cedente, chq.fk_banco, "
        "chq.fk_chequeterceirostatus, chq.datadeposito, chq.datacompensacao, chq.datadevolucao, "
        "chq.datadevolucaocliente, chq.dataemissao, chq.datarecebimento, chq.datarepasse, chq.fk_contacorrente, "
        "chq.obs, chq.fk_clifor");
    if (valorOriginal)
        r.Sql += QStringLiteral(", CAST(0.00 AS NUMERIC(18,4)) AS valororiginal");
    r.Sql += QStringLiteral(
        " FROM finchequeterceiro chq"
        " INNER JOIN finchequeterceirostatus s ON s.pk_chequeterceirostatus = chq.fk_chequeterceirostatus"
        " LEFT JOIN allcontacorrente cc ON cc.pk_contacorrente = chq.fk_contacorrente"
        " LEFT JOIN fincpagchequeterceirolink lp ON lp.fk_chequeterceiro = chq.pk_chequeterceiro"
        " LEFT JOIN fincpagdocbaixalink bp ON bp.fk_cpagdocbaixa = lp.fk_cpagdocbaixa"
        " LEFT JOIN fincpag cpag ON cpag.pk_cpag = bp.fk_cpag"
        " LEFT JOIN fincrecchequeterceirolink lr ON lr.fk_chequeterceiro = chq.pk_chequeterceiro"
        " LEFT JOIN fincrecdocbaixalink br ON br.fk_crecdocbaixa = lr.fk_crecdocbaixa"
        " LEFT JOIN fincrec crec ON crec.pk_crec = br.fk_crec");

    QStringList condicoes;
    if (status > 0) {
        condicoes << QStringLiteral("chq.fk_chequeterceirostatus = :STATUS");
        r.Params.insert(QStringLiteral("STATUS"), status);
    }
    if (!colunaData.trimmed().isEmpty()) {
        if (!ColunaDataValida(colunaData))
            throw EKxError(QString::fromUtf8("-Coluna de data inválida para o filtro de cheques: ") + colunaData);
        condicoes << QStringLiteral("chq.") + colunaData.trimmed().toLower() +
                         QStringLiteral(" BETWEEN :DATAINI AND :DATAFIM");
        r.Params.insert(QStringLiteral("DATAINI"), dataIni);
        r.Params.insert(QStringLiteral("DATAFIM"), dataFim);
    }
    if (cliFor > 0) {
        if (simplesCadastro)
            condicoes << QStringLiteral("chq.fk_clifor = :CLIFOR");
        else if (tipoCliFor.trimmed().toUpper() == QLatin1String("F"))
            condicoes << QStringLiteral("cpag.fk_clifor = :CLIFOR");
        else
            condicoes << QStringLiteral("crec.fk_clifor = :CLIFOR");
        r.Params.insert(QStringLiteral("CLIFOR"), cliFor);
    }
    if (!numero.trimmed().isEmpty()) {
        condicoes << QStringLiteral("UPPER(chq.numero) = :NUMERO");
        r.Params.insert(QStringLiteral("NUMERO"), numero.trimmed().toUpper());
    }
    if (conta > 0) {
        condicoes << QStringLiteral("chq.fk_contacorrente = :CONTA");
        r.Params.insert(QStringLiteral("CONTA"), conta);
    }
    if (!referencia.trimmed().isEmpty()) {
        condicoes << QStringLiteral("UPPER(chq.obs) LIKE :REFERENCIA ESCAPE '\\'");
        r.Params.insert(QStringLiteral("REFERENCIA"), QLatin1Char('%') +
                                                          chequeterceirodao::EscapaLike(referencia.trimmed().toUpper()) +
                                                          QLatin1Char('%'));
    }
    if (!valor.IsZero()) {
        condicoes << QStringLiteral("chq.valor = :VALOR");
        r.Params.insert(QStringLiteral("VALOR"), QVariant::fromValue(valor));
    }
    if (!condicoes.isEmpty())
        r.Sql += QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND "));
    return r;
}

TSqlComando TChequeTerceiroDAO::SqlChequesEmCarteira(bool valorOriginal, bool simplesCadastro)
{
    TSqlComando r = SqlChequeTerceiro(valorOriginal, 1, QString(), QDate(), QDate(), QString(), 0, QString(),
                                      QString(), TKxDecimal(), 0, simplesCadastro);
    r.Sql += QStringLiteral(" ORDER BY chq.dataemissao, chq.pk_chequeterceiro");
    return r;
}

TSqlComando TChequeTerceiroDAO::SqlCRecLink()
{
    return {QStringLiteral("SELECT *   FROM fincrecchequeterceirolink"), {}};
}

TSqlComando TChequeTerceiroDAO::SqlCPagLink()
{
    return {QStringLiteral("SELECT *   FROM fincpagchequeterceirolink"), {}};
}

TSqlComando TChequeTerceiroDAO::SqlStatus()
{
    return {QStringLiteral("SELECT *   FROM finchequeterceirostatus"), {}};
}

TSqlComando TChequeTerceiroDAO::SqlDocumentos(const QList<qint64>& cheques)
{
    TSqlComando r;
    r.Sql = QStringLiteral(
                "SELECT chq.pk_chequeterceiro,"
                " (SELECT FIRST 1 crec.numdocto FROM fincrecchequeterceirolink lr"
                " JOIN fincrecdocbaixalink br ON br.fk_crecdocbaixa = lr.fk_crecdocbaixa"
                " JOIN fincrec crec ON crec.pk_crec = br.fk_crec"
                " WHERE lr.fk_chequeterceiro = chq.pk_chequeterceiro ORDER BY crec.pk_crec) AS orig,"
                " (SELECT FIRST 1 cpag.numdocto FROM fincpagchequeterceirolink lp"
                " JOIN fincpagdocbaixalink bp ON bp.fk_cpagdocbaixa = lp.fk_cpagdocbaixa"
                " JOIN fincpag cpag ON cpag.pk_cpag = bp.fk_cpag"
                " WHERE lp.fk_chequeterceiro = chq.pk_chequeterceiro ORDER BY cpag.pk_cpag) AS dest"
                " FROM finchequeterceiro chq WHERE ") +
            CondicaoChaves(QStringLiteral("chq.pk_chequeterceiro"), cheques);
    return r;
}

TSqlComando TChequeTerceiroDAO::SqlChequesPorChaves(const QList<qint64>& cheques)
{
    TSqlComando r;
    r.Sql = QStringLiteral("SELECT * FROM finchequeterceiro WHERE ") +
            CondicaoChaves(QStringLiteral("pk_chequeterceiro"), cheques) +
            QStringLiteral(" ORDER BY pk_chequeterceiro");
    return r;
}
