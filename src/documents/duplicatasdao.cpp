/*
 * Builds parameterised SQL for the trade-bill printing and returns each statement as a
 * TSqlComando, leaving execution to the caller. SqlDuplicatas grows its WHERE clause from optional
 * bounds; typed dates are parsed first, so a bad date throws before any text is built. The other
 * three statements are fixed: a preference's layout key, a layout's name and the list of eligible
 * notes.
 */
#include "duplicatasdao.h"

#include "kxdateutils.h"
#include "kxexception.h"

#include <QDate>

// Helpers of this file, in a named namespace: unity builds join sources.
namespace dupq {

// Receivable titles born of an outgoing note carry this origin.
constexpr int kOrigemDuplicata = 215;

// Trims the text before parsing it. Both a failed parse and an invalid result throw EKxError,
// whose message starts with "-" and quotes the trimmed text.
QDate DataDigitada(const QString& texto)
{
    QDate data;
    if (!KxTryStrToDate(texto.trimmed(), &data) || !data.isValid())
        throw EKxError(QStringLiteral("-Data inválida: ") + texto.trimmed());
    return data;
}

} // namespace dupq

// Starts from the fixed query and appends one AND clause per bound given, each with its own named
// parameter, then appends the ordering.
TSqlComando TDuplicatasDAO::SqlDuplicatas(int empresa, const QString& notaIni, const QString& notaFim,
                                          const QString& dataIni, const QString& dataFim)
{
    TSqlComando comando;
    // NOTAI and NOTAF both carry the row's own note number. Only notes with a NOTASAIDA row in
    // status 2 or 5 qualify, and the client name comes from a LEFT JOIN, so a missing client gives
    // a null name rather than dropping the instalment.
    comando.Sql = QStringLiteral(
        "SELECT CR.DTEMISSAO AS EMISSAO, CR.PK_CREC AS PK_DUP, CR.VALORPARCELA AS VALOR, "
        "CR.NUMDOCTO AS NUMERO_DUPLICATA, CR.DTVENCIMENTO AS VENCIMENTO, C.NOME AS NOME_SACADO, "
        "PN.NUMERO AS NOTAI, PN.NUMERO AS NOTAF "
        "FROM FINCREC CR "
        "INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = CR.FK_ORIGEMDOCID "
        "INNER JOIN NOTASAIDA NS ON NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
        "LEFT JOIN ALLCLIFOR C ON C.PK_CLIFOR = CR.FK_CLIFOR "
        "WHERE CR.FK_ORIGEMDOC = :ORIGEM AND CR.FK_EMPRESAS = :EMPRESA AND NS.FK_NOTASAIDASTATUS IN (2, 5)");
    // Binds the outgoing-note origin so that only receivables born of such notes are listed.
    comando.Params.insert(QStringLiteral("ORIGEM"), dupq::kOrigemDuplicata);
    comando.Params.insert(QStringLiteral("EMPRESA"), empresa);
    // Both dates are read first: a bad one refuses the list before anything runs.
    const bool comDataIni = !dataIni.trimmed().isEmpty();
    const bool comDataFim = !dataFim.trimmed().isEmpty();
    const QDate inicio = comDataIni ? dupq::DataDigitada(dataIni) : QDate();
    const QDate fim = comDataFim ? dupq::DataDigitada(dataFim) : QDate();
    // A blank or whitespace-only bound adds nothing. Note numbers are cast to text and compared as
    // text: with notaIni "100", note "99" passes, because '9' sorts after '1'.
    if (!notaIni.trimmed().isEmpty()) {
        comando.Sql += QStringLiteral(" AND PN.NUMERO >= CAST(:NOTAINI AS VARCHAR(8191))");
        comando.Params.insert(QStringLiteral("NOTAINI"), notaIni.trimmed());
    }
    if (!notaFim.trimmed().isEmpty()) {
        comando.Sql += QStringLiteral(" AND PN.NUMERO <= CAST(:NOTAFIM AS VARCHAR(8191))");
        comando.Params.insert(QStringLiteral("NOTAFIM"), notaFim.trimmed());
    }
    // The bound values were parsed above; this step only adds the clause and binds the QDate.
    if (comDataIni) {
        comando.Sql += QStringLiteral(" AND CR.DTEMISSAO >= :DATAINI");
        comando.Params.insert(QStringLiteral("DATAINI"), inicio);
    }
    if (comDataFim) {
        comando.Sql += QStringLiteral(" AND CR.DTEMISSAO <= :DATAFIM");
        comando.Params.insert(QStringLiteral("DATAFIM"), fim);
    }
    // Issue date first, then due date, as the header describes; instalments that tie on both have
    // no fixed order.
    comando.Sql += QStringLiteral(" ORDER BY CR.DTEMISSAO, CR.DTVENCIMENTO");
    return comando;
}

// Returns one row with the layout column for the given preferences key, or no row when the key
// does not exist.
TSqlComando TDuplicatasDAO::SqlLayoutDuplicata(int pkPreferencia)
{
    return {QStringLiteral("SELECT LAYOUTMATRICDUPLICATA FROM FINPREFERENCIA WHERE PK_PREFERENCIA = :PKPREFERENCIA"),
            {{QStringLiteral("PKPREFERENCIA"), pkPreferencia}}};
}

// The layout key is passed as text and cast to VARCHAR on the server, as the note bounds are.
TSqlComando TDuplicatasDAO::SqlNomeLayout(const QString& pkLayout)
{
    return {QStringLiteral("SELECT NOME FROM LAYOUTSXML WHERE PK_LAYOUTSXML = CAST(:PKLAYOUT AS VARCHAR(8191))"),
            {{QStringLiteral("PKLAYOUT"), pkLayout}}};
}

// Returns notes with TIPODOCUMENTO '4' whose outgoing-note status is 2 or 5, using the same status
// rule as SqlDuplicatas. The quoted aliases serve as column headings, and the statement has no
// parameters.
TSqlComando TDuplicatasDAO::SqlNotasComDuplicata()
{
    return {QStringLiteral("SELECT PN.NUMERO AS \"Numero Nota\", PN.PK_PEDIDONOTA AS \"Código\", "
                           "PN.DATAGERACAO AS \"Data\", C.NOME AS \"Nome\" "
                           "FROM PEDIDONOTA PN "
                           "INNER JOIN NOTASAIDA NS ON NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                           "LEFT JOIN ALLCLIFOR C ON C.PK_CLIFOR = PN.FK_CLIFOR "
                           "WHERE PN.TIPODOCUMENTO = '4' AND NS.FK_NOTASAIDASTATUS IN (2, 5) "
                           "ORDER BY PN.PK_PEDIDONOTA, PN.DATAGERACAO, C.NOME"),
            {}};
}
