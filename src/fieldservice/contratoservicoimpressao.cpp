/*
 * Builds the contract-print search in three steps. The type box text becomes kind letters, the
 * letters become numbered parameters of an IN list in the SELECT, and the number of the chosen row
 * becomes the report parameter. LetrasDoTipo and TextoDoTipo index Tipos by position, so the order
 * of its three entries matters.
 */
#include "contratoservicoimpressao.h"

#include "kxexception.h"

const QStringList TContratoServicoImpressao::Tipos{QStringLiteral("PRÉ-CONTRATO"), QStringLiteral("CONTRATO"),
                                                    QStringLiteral("TODOS")};

QStringList TContratoServicoImpressao::LetrasDoTipo(const QString& tipo)
{
    // Only surrounding blanks are dropped. The comparison stays exact and case-sensitive, so
    // "contrato" gives no letters and Sql then refuses it.
    const QString t = tipo.trimmed();
    if (t == Tipos[0])
        return {QStringLiteral("P")};
    if (t == Tipos[1])
        return {QStringLiteral("C")};
    if (t == Tipos[2])
        return {QStringLiteral("P"), QStringLiteral("C")};
    return {};
}

TSqlComando TContratoServicoImpressao::Sql(int empresa, const QStringList& letras, const QDate& inicial,
                                           const QDate& final)
{
    if (letras.isEmpty())
        throw EKxError(QStringLiteral("-Tipo de contrato não informado."));
    TSqlComando comando;
    QStringList marcas;
    // Each letter gets its own named parameter. {"P","C"} gives "IN (:TIPO0,:TIPO1)" with TIPO0=P
    // and TIPO1=C, so the letters never become part of the SQL text.
    for (int i = 0; i < letras.size(); ++i) {
        const QString nome = QStringLiteral("TIPO%1").arg(i);
        marcas << QLatin1Char(':') + nome;
        comando.Params.insert(nome, letras[i]);
    }
    comando.Sql = QStringLiteral(
                      "SELECT CC.NUMERO,CC.EMISSAO,CC.TOTALCONTRATOSERVICO,CC.FK_CLIFOR,CC.FK_STATUSCONTRATOSERVICO, "
                      "CC.PK_CONTRATOSERVICO,SCS.DESCRICAO,CC.TIPOCONTRATOSERVICO,CF.NOME,CC.LAYOUTIMPRESSAO "
                      "FROM FATCONTRATOSERVICO CC "
                      "JOIN FATSTATUSCONTRATOSERVICO  SCS ON (SCS.PK_STATUSCONTRATOSERVICO = CC.FK_STATUSCONTRATOSERVICO) "
                      "JOIN ALLCLIFOR CF ON (CF.PK_CLIFOR = CC.FK_CLIFOR) "
                      "WHERE CC.FK_EMPRESAS = :EMPRESA AND CC.TIPOCONTRATOSERVICO IN (")
                  + marcas.join(QLatin1Char(','))
                  + QStringLiteral(") AND CC.EMISSAO >= :DATAINICIAL AND CC.EMISSAO <= :DATAFINAL ORDER BY CC.NUMERO");
    comando.Params.insert(QStringLiteral("EMPRESA"), empresa);
    comando.Params.insert(QStringLiteral("DATAINICIAL"), inicial);
    comando.Params.insert(QStringLiteral("DATAFINAL"), final);
    return comando;
}

QString TContratoServicoImpressao::TextoDoTipo(const QString& letra)
{
    // Every letter other than "P", blank included, shows as "CONTRATO".
    return letra.trimmed() == QLatin1String("P") ? Tipos[0] : Tipos[1];
}

QString TContratoServicoImpressao::ParametroNumero(const QString& numero)
{
    QString citado = numero.trimmed();
    // Single quotes are doubled, so the number O'1 becomes FATCONTRATOSERVICO.NUMERO='O''1'.
    citado.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("FATCONTRATOSERVICO.NUMERO='") + citado + QLatin1Char('\'');
}
