/*
 * Supplies the SQL and small lookups the ABRASF NFS-e flow runs against the notes of the session's
 * company. The Sql* methods only build TSqlComando objects, with their parameters bound, for the
 * caller to execute. They cover the lists for sending, retrieving and printing, the RPS data, and
 * the NOTAELETRONICA record: reserve it under a lock, record the protocol or the issued number,
 * release it while unnumbered, and store the XML. The Get* methods run single queries and return
 * neutral values when nothing is found. The discrimination builders append the items' descriptions
 * and values and end with an approximate tax total and its percentage.
 */
#include "nfseabrasfdao.h"

#include "empresa.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "session.h"

#include <cmath>

namespace {

// The primary key of the session's company, which the three lists filter by.
int EmpresaSessao()
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

// Joins shared by the three lists. NOTAELETRONICA is left-joined, so a note never sent still
// appears, with its NE columns null.
const QString kListaBase = QStringLiteral(
    "FROM PEDIDONOTA PN INNER JOIN NOTA N ON N.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
    "INNER JOIN NOTASAIDA NS ON NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
    "INNER JOIN ALLCLIFOR CLI ON PN.FK_CLIFOR = CLI.PK_CLIFOR "
    "LEFT JOIN NOTAELETRONICA NE ON NE.FK_PEDIDONOTA = PN.PK_PEDIDONOTA ");

// Binds the key to :NOTA even when it is not a note. GetFoneCliente passes a client key this way.
TSqlComando PorNotaAbrasf(const QString& sql, int pedidoNota)
{
    TSqlComando c;
    c.Sql = sql;
    c.Params.insert(QStringLiteral("NOTA"), pedidoNota);
    return c;
}

// First column of the first row. Callers test isValid and isNull to tell no row or a null column
// from a value.
QVariant Primeiro(const QString& sql, int chave)
{
    return PorNotaAbrasf(sql, chave).PrimeiroValor();
}

// Money as the descriptions write it: "0,.00" (1.234,50).
QString Valor(double v)
{
    return FormatByMask(QStringLiteral("0,.00"), v);
}

// soma is kept in integer ten-thousandths so summing many items adds no floating-point drift; only
// the tax estimate stays a double.
struct TTotais {
    qint64 soma = 0;  // ten-thousandths
    double tributos = 0;
};

void SomaItem(TTotais& t, double valor, double aliquota)
{
    // 12.345 becomes 123450, so four decimal places survive the sum exactly.
    t.soma += std::llround(valor * 10000.0);
    // 100.00 at a rate of 13.45 adds 13.45 to the tax estimate.
    t.tributos += valor * aliquota / 100.0;
}

QString Tributos(const TTotais& t, const QString& abertura)
{
    // The estimate is rounded to cents before the percentage, so both printed figures agree. Items
    // of 100.00 at 10 and 50.00 at 20 give 20.00 over 150.00, written as 20,00 (13,33 %.).
    const double aproximado = RoundByMask(QStringLiteral("0,.00"), t.tributos);
    const double soma = double(t.soma) / 10000.0;
    // Without a sum there is no percentage: it is written as zero.
    const double percentual = soma != 0 ? aproximado / soma * 100.0 : 0.0;
    return abertura + Valor(aproximado) + QStringLiteral(" (") + Valor(percentual) + QStringLiteral(" %.)");
}

// Appends to texto, without clearing it, one "description R$: value " piece per row and then the
// tax sentence. Line breaks inside a description become '|', and the value column is named by the
// caller.
void Discriminacao(const QString& sql, const char* coluna, int pedidoNota, QString& texto)
{
    const auto q = PorNotaAbrasf(sql, pedidoNota).CriaQuery();
    q->Open();
    TTotais t;
    for (q->First(); !q->Eof(); q->Next()) {
        QString descricao = q->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed();
        descricao.replace(QLatin1Char('\r'), QLatin1Char('|')).replace(QLatin1Char('\n'), QLatin1Char('|'));
        const double valor = q->FieldByName(QString::fromLatin1(coluna))->AsFloat();
        // The separator is added before every piece when texto is not empty, including the first
        // piece when the caller passed text in.
        if (!texto.isEmpty())
            texto += QStringLiteral("| ");
        texto += descricao + QStringLiteral(" R$: ") + Valor(valor) + QLatin1Char(' ');
        SomaItem(t, valor, q->FieldByName(QStringLiteral("ALIQTRIBUTOS"))->AsFloat());
    }
    texto += Tributos(t, QStringLiteral(" - Valor Aproximado de Tributos R$: "));
}

} // namespace

// Lists the company's status-2 notes dated in the range that are not model 55 and have no NFS-e
// number yet. SITUACAO says whether a NOTAELETRONICA row already exists. An empty serie leaves
// every series in.
TSqlComando TNFSeAbrasfDao::SqlNotasEnvio(const QString& serie, const QDate& de, const QDate& ate)
{
    TSqlComando c;
    c.Sql = QStringLiteral("SELECT PN.PK_PEDIDONOTA, PN.NUMERO, N.DATAEMISSAO, CLI.NOME, NE.PROTOCOLOLOTE, "
                           "CASE WHEN NE.PK_NOTAELETRONICA IS NOT NULL THEN 'Nota já Enviada.' "
                           "ELSE 'Liberada para o Envio.' END AS SITUACAO ") +
            kListaBase +
            QStringLiteral("INNER JOIN FATSERIENOTA SE ON SE.PK_SERIENOTA = N.FK_SERIENOTA "
                           "WHERE NS.FK_NOTASAIDASTATUS IN (2) AND PN.FK_EMPRESA = :EMPRESA "
                           "AND SE.MODELODOCTO <> '55' AND N.DATAEMISSAO BETWEEN :DE AND :ATE "
                           "AND NE.NUMERONFE IS NULL");
    c.Params.insert(QStringLiteral("EMPRESA"), EmpresaSessao());
    c.Params.insert(QStringLiteral("DE"), de);
    c.Params.insert(QStringLiteral("ATE"), ate);
    if (!serie.isEmpty()) {
        // The series key is compared as a cast VARCHAR(60) parameter, and only when a series was
        // given.
        c.Sql += QStringLiteral(" AND N.FK_SERIENOTA = CAST(:SERIE AS VARCHAR(60))");
        c.Params.insert(QStringLiteral("SERIE"), serie);
    }
    return c;
}

// Notes that were sent and got a protocol but no NFS-e number yet, in any date range, ready for
// retrieval.
TSqlComando TNFSeAbrasfDao::SqlNotasRetorno()
{
    TSqlComando c;
    c.Sql = QStringLiteral("SELECT PN.PK_PEDIDONOTA, PN.NUMERO, N.DATAEMISSAO, CLI.NOME, NE.PROTOCOLOLOTE, "
                           "NE.PK_NOTAELETRONICA ") +
            kListaBase +
            QStringLiteral("WHERE NS.FK_NOTASAIDASTATUS IN (2) AND PN.FK_EMPRESA = :EMPRESA "
                           "AND NE.PROTOCOLOLOTE IS NOT NULL AND NE.NUMERONFE IS NULL");
    c.Params.insert(QStringLiteral("EMPRESA"), EmpresaSessao());
    return c;
}

// Notes dated in the range that hold both a protocol and an NFS-e number, with their XML and the
// client's e-mail for printing.
TSqlComando TNFSeAbrasfDao::SqlNotasImpressao(const QDate& de, const QDate& ate)
{
    TSqlComando c;
    c.Sql = QStringLiteral("SELECT PN.PK_PEDIDONOTA, PN.NUMERO, N.DATAEMISSAO, CLI.NOME, N.XMLNFE, NE.NUMERONFE, "
                           "CLI.EMAIL, NE.CODVERIFICACAO, PN.TOTALGERAL ") +
            kListaBase +
            QStringLiteral("WHERE NS.FK_NOTASAIDASTATUS IN (2) AND PN.FK_EMPRESA = :EMPRESA "
                           "AND N.DATAEMISSAO BETWEEN :DE AND :ATE "
                           "AND NE.PROTOCOLOLOTE IS NOT NULL AND NE.NUMERONFE IS NOT NULL");
    c.Params.insert(QStringLiteral("EMPRESA"), EmpresaSessao());
    c.Params.insert(QStringLiteral("DE"), de);
    c.Params.insert(QStringLiteral("ATE"), ate);
    return c;
}

// The single row of the note's RPS data. Every join except the note itself is inner, so a note
// lacking a service operation (OPER.SERVICO '1'), a tax record, either address, a municipality or
// the service address's country yields no row. The withheld ISS is rounded to 2 places in the
// query, and CODALTERNATIVO is always null.
TSqlComando TNFSeAbrasfDao::SqlDadosRps(int pedidoNota)
{
    return PorNotaAbrasf(
        QStringLiteral(
            "SELECT PN.PK_PEDIDONOTA, ENDCLI.CCM, N.FK_SERIENOTA, PN.NUMERO, SER.SERIE, N.DATAEMISSAO, "
            "N.HORAEMISSAO, N.NUMERORECIBO, ENDSERV.ENDERECO AS ENDSERV, ENDSERV.NUMERO AS ENDSERVNUM, "
            "ENDSERV.COMPLEMENTO AS ENDSERVCOMP, ENDSERV.BAIRRO AS ENDSERVBAIRRO, CIDSERV.MUNICIPIO AS CIDSERVICO, "
            "CIDSERV.CODIBGE AS IBGECIDSERV, ENDSERV.FK_UF AS UFSERVICO, ENDSERV.CEP AS ENDSERVCEP, CLI.TIPOPESSOA, "
            "CLI.CPF, CLI.PK_CLIFOR, CLI.NOME, CLI.NOMERESUMIDO, CLI.EMAIL, ENDCLI.CCM AS CCMCLI, "
            "ENDCLI.ENDERECO AS ENDCLI, ENDCLI.NUMERO AS ENDCLINUM, ENDCLI.COMPLEMENTO AS ENDCLICOMP, "
            "ENDCLI.BAIRRO AS ENDCLIBAIRRO, CIDCLI.MUNICIPIO AS CIDCLI, CIDCLI.CODIBGE, CIDCLI.CODIR, "
            "ENDCLI.IE AS IECLI, ENDCLI.FK_UF AS ENDCLIUF, ENDCLI.CEP AS ENDCLICEP, CLI.EMAIL AS EMAIL2, "
            "PN.MOTIVOCANCELAMENTO, CIDSERV.PK_MUNICIPIO AS CIDCODSERV, NS.FK_NOTASAIDASTATUS, "
            "CAST(NULL AS VARCHAR(30)) AS CODALTERNATIVO, ROUND(PI.VLRISSRETIDO, 2) AS VLRISSRETIDO, PI.VLRISS, "
            "PI.VLRPIS, PI.VLRCOFINS, PI.VLRIR, PI.VLRCSLL, PI.BASEISS, PN.TOTALSERVICO, PN.TOTALGERAL, "
            "PN.TOTALDESCONTOITEM, PI.VLRINSS, NS.FK_MUNICIPIO_PREST "
            "FROM PEDIDONOTA PN INNER JOIN NOTA N ON N.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
            "INNER JOIN NOTASAIDA NS ON NS.PK_PEDIDONOTA = PN.PK_PEDIDONOTA "
            "INNER JOIN ALLCLIFOR CLI ON CLI.PK_CLIFOR = PN.FK_CLIFOR "
            "INNER JOIN ALLENDCLIFOR ENDCLI ON ENDCLI.PK_ENDCLIFOR = PN.FK_ENDCOMERCIAL "
            "INNER JOIN ALLENDCLIFOR ENDSERV ON NS.FK_ENDENTREGA = ENDSERV.PK_ENDCLIFOR "
            "INNER JOIN ALLMUNICIPIO CIDCLI ON CIDCLI.PK_MUNICIPIO = ENDCLI.FK_MUNICIPIO "
            "INNER JOIN ALLMUNICIPIO CIDSERV ON CIDSERV.PK_MUNICIPIO = ENDSERV.FK_MUNICIPIO "
            "INNER JOIN FATOPERNOTA OPER ON PN.FK_OPERNOTA = OPER.PK_OPERNOTA AND OPER.SERVICO = '1' "
            "INNER JOIN FATSERIENOTA SER ON SER.PK_SERIENOTA = N.FK_SERIENOTA "
            "INNER JOIN ALLPAIS PAIS ON ENDSERV.FK_PAIS = PAIS.PK_PAIS "
            "INNER JOIN PEDIDONOTAIMPOSTO PI ON PN.FK_PEDIDONOTAIMPOSTO = PI.PK_PEDIDONOTAIMPOSTO "
            "WHERE NS.FK_NOTASAIDASTATUS IN (2) AND PN.PK_PEDIDONOTA = :NOTA"),
        pedidoNota);
}

// One row per distinct service code, municipal tax code, product and CFOP among the note's items.
// An item whose code has no LFCODIGOSERVICO row still appears, with a null CODTRIBMUNICIPIO.
TSqlComando TNFSeAbrasfDao::SqlCodigoServico(int pedidoNota)
{
    return PorNotaAbrasf(QStringLiteral("SELECT DISTINCT C.FK_CODIGOSERVICO, L.CODTRIBMUNICIPIO, I.FK_PRODUTO, I.FK_CFOP "
                                  "FROM ITEMPEDIDONOTA I INNER JOIN FATPRODUTO C ON C.PK_PRODUTO = I.FK_PRODUTO "
                                  "LEFT JOIN LFCODIGOSERVICO L ON L.PK_CODIGOSERVICO = C.FK_CODIGOSERVICO "
                                  "WHERE I.FK_PEDIDONOTA = :NOTA"),
                   pedidoNota);
}

// Reads the note's NOTAELETRONICA row and locks it until the transaction ends, so a concurrent
// send of the same note waits instead of sending it twice.
TSqlComando TNFSeAbrasfDao::SqlEnvioTravado(int pedidoNota)
{
    return PorNotaAbrasf(QStringLiteral("SELECT PK_NOTAELETRONICA, PROTOCOLOLOTE, NUMERONFE FROM NOTAELETRONICA "
                                        "WHERE FK_PEDIDONOTA = :NOTA WITH LOCK"),
                         pedidoNota);
}

// The row's key comes from the caller; inserting it marks the note as taken, so SqlNotasEnvio
// shows it as already sent.
TSqlComando TNFSeAbrasfDao::SqlNovoEnvio(qint64 pkNotaEletronica, int pedidoNota)
{
    TSqlComando c = PorNotaAbrasf(
        QStringLiteral("INSERT INTO NOTAELETRONICA (PK_NOTAELETRONICA, FK_PEDIDONOTA) VALUES (:K, :NOTA)"), pedidoNota);
    c.Params.insert(QStringLiteral("K"), pkNotaEletronica);
    return c;
}

// Records who sent, the protocol and the server's current date and time, and zeroes VLRISSLIDO and
// VLRCREDITO.
TSqlComando TNFSeAbrasfDao::SqlGravaEnvio(qint64 pkNotaEletronica, int cooperador, const QString& protocolo)
{
    TSqlComando c;
    c.Sql = QStringLiteral("UPDATE NOTAELETRONICA SET FK_COOPERADOR_ENVIO = :U, VLRISSLIDO = 0, VLRCREDITO = 0, "
                           "PROTOCOLOLOTE = :P, DTTRANSMISSAO = CURRENT_DATE, HRTRANSMISSAO = CURRENT_TIME "
                           "WHERE PK_NOTAELETRONICA = :K");
    c.Params = {{QStringLiteral("K"), pkNotaEletronica},
                {QStringLiteral("U"), cooperador},
                {QStringLiteral("P"), protocolo}};
    return c;
}

// Does the same as SqlGravaEnvio and also stores the NFS-e number and verification code, for a
// send that returns the note already issued.
TSqlComando TNFSeAbrasfDao::SqlGravaEmitida(qint64 pkNotaEletronica, int cooperador, const QString& protocolo,
                                            const QString& numero, const QString& codigo)
{
    TSqlComando c;
    c.Sql = QStringLiteral("UPDATE NOTAELETRONICA SET FK_COOPERADOR_ENVIO = :U, VLRISSLIDO = 0, VLRCREDITO = 0, "
                           "PROTOCOLOLOTE = :P, NUMERONFE = :NUM, CODVERIFICACAO = :COD, "
                           "DTTRANSMISSAO = CURRENT_DATE, HRTRANSMISSAO = CURRENT_TIME "
                           "WHERE PK_NOTAELETRONICA = :K");
    c.Params = {{QStringLiteral("K"), pkNotaEletronica},
                {QStringLiteral("U"), cooperador},
                {QStringLiteral("P"), protocolo},
                {QStringLiteral("NUM"), numero},
                {QStringLiteral("COD"), codigo}};
    return c;
}

// Reads the number under a lock, so a retrieval can check that no one else recorded it first.
TSqlComando TNFSeAbrasfDao::SqlNumeroTravado(qint64 pkNotaEletronica)
{
    return {QStringLiteral("SELECT NUMERONFE FROM NOTAELETRONICA WHERE PK_NOTAELETRONICA = :K WITH LOCK"),
            {{QStringLiteral("K"), pkNotaEletronica}}};
}

// Fills the number, code and emission date from the retrieval. The protocol and transmission date
// are left untouched.
TSqlComando TNFSeAbrasfDao::SqlGravaRetorno(qint64 pkNotaEletronica, int cooperador, const QString& numero,
                                            const QString& codigo, const QDate& emissao)
{
    return {QStringLiteral("UPDATE NOTAELETRONICA SET FK_COOPERADOR_RETORNO = :U, NUMERONFE = :NUM, "
                           "CODVERIFICACAO = :COD, DTEMISSAONFE = :D WHERE PK_NOTAELETRONICA = :K"),
            {{QStringLiteral("U"), cooperador},
             {QStringLiteral("NUM"), numero},
             {QStringLiteral("COD"), codigo},
             {QStringLiteral("D"), emissao},
             {QStringLiteral("K"), pkNotaEletronica}}};
}

TSqlComando TNFSeAbrasfDao::SqlLiberaEnvio(qint64 pkNotaEletronica)
{
    // Deletes only while NUMERONFE is null, so an issued note's record is never removed here and
    // the note returns to the list for sending.
    return {QStringLiteral("DELETE FROM NOTAELETRONICA WHERE PK_NOTAELETRONICA = :K AND NUMERONFE IS NULL"),
            {{QStringLiteral("K"), pkNotaEletronica}}};
}

TSqlComando TNFSeAbrasfDao::SqlGravaXmlNota(int pedidoNota, const QByteArray& xml)
{
    TSqlComando c = PorNotaAbrasf(QStringLiteral("UPDATE NOTA SET XMLNFE = :X WHERE PK_PEDIDONOTA = :NOTA"), pedidoNota);
    // The XML bytes are decoded as UTF-8 and stored as text.
    c.Params.insert(QStringLiteral("X"), QString::fromUtf8(xml));
    return c;
}

// The key as text, or empty when the note has no NOTAELETRONICA row or the key is null.
QString TNFSeAbrasfDao::GetPkNotaEletronica(int pedidoNota)
{
    const QVariant v =
        Primeiro(QStringLiteral("SELECT PK_NOTAELETRONICA FROM NOTAELETRONICA WHERE FK_PEDIDONOTA = :NOTA"), pedidoNota);
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// Rate of the note's first item by key. With no items the result is 0, and a null rate also
// converts to 0.
double TNFSeAbrasfDao::GetAliqIss(int pedidoNota)
{
    const QVariant v = Primeiro(
        QStringLiteral("SELECT FIRST 1 ALIQISS FROM ITEMPEDIDONOTA WHERE FK_PEDIDONOTA = :NOTA ORDER BY PK_ITEMPEDIDONOTA"),
        pedidoNota);
    return v.isValid() ? v.toDouble() : 0.0;
}

// SUM is null when the note has no items, which is returned as 0.
double TNFSeAbrasfDao::GetDeducoesIss(int pedidoNota)
{
    const QVariant v = Primeiro(
        QStringLiteral("SELECT SUM(VLRDEDUCAOISS) AS DEDS FROM ITEMPEDIDONOTA WHERE FK_PEDIDONOTA = :NOTA"), pedidoNota);
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

// OS of the first item by key, as text; empty when there are no items or it is null.
QString TNFSeAbrasfDao::GetOS(int pedidoNota)
{
    const QVariant v = Primeiro(QStringLiteral("SELECT FIRST 1 I.FK_OS FROM ITEMPEDIDONOTA I WHERE I.FK_PEDIDONOTA = :NOTA "
                                               "ORDER BY I.PK_ITEMPEDIDONOTA"),
                                pedidoNota);
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// Comes from the first item that has a macro, since the join is inner. Returns 0 when none has
// one.
int TNFSeAbrasfDao::GetLocalPrestacao(int pedidoNota)
{
    const QVariant v = Primeiro(QStringLiteral("SELECT FIRST 1 M.LOCALPRESTACAO FROM ITEMPEDIDONOTA I "
                                               "INNER JOIN FATMACRO M ON I.FK_MACRO = M.PK_MACRO "
                                               "WHERE I.FK_PEDIDONOTA = :NOTA ORDER BY I.PK_ITEMPEDIDONOTA"),
                                pedidoNota);
    return v.isValid() && !v.isNull() ? v.toInt() : 0;
}

// Takes the company explicitly rather than the session's, and returns the preference trimmed, or
// empty when missing.
QString TNFSeAbrasfDao::GetAutomatizaEnvio(int empresa)
{
    const QVariant v = TSqlComando{QStringLiteral("SELECT P.AUTOMATIZAENVIONFSE FROM ALLEMPRESAS E INNER JOIN "
                                                  "FATPREFERENCIA P ON P.PK_PREFERENCIA = E.FK_PREFERENCIA "
                                                  "WHERE E.PK_EMPRESAS = :E"),
                                   {{QStringLiteral("E"), empresa}}}
                           .PrimeiroValor();
    return v.isValid() && !v.isNull() ? kxsql::Text(v).trimmed() : QString();
}

// The client key goes into the :NOTA parameter. With no ORDER BY, which of several phones is
// returned is not fixed.
QString TNFSeAbrasfDao::GetFoneCliente(int cliente)
{
    const QVariant v =
        Primeiro(QStringLiteral("SELECT FIRST 1 C.FONE FROM ALLCONTATOCLIFOR C WHERE C.FK_CLIFOR = :NOTA"), cliente);
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// Joins the items' short descriptions with '|' in key order. The first row replaces texto, while a
// note without items leaves it unchanged.
void TNFSeAbrasfDao::GetDescricaoReduzida(int pedidoNota, QString& texto)
{
    const auto q = PorNotaAbrasf(QStringLiteral("SELECT DESCRICAORED FROM ITEMPEDIDONOTA WHERE FK_PEDIDONOTA = :NOTA "
                                          "ORDER BY PK_ITEMPEDIDONOTA"),
                           pedidoNota)
                       .CriaQuery();
    q->Open();
    bool primeiro = true;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString d = q->FieldByName(QStringLiteral("DESCRICAORED"))->AsString().trimmed();
        texto = primeiro ? d : texto + QLatin1Char('|') + d;
        primeiro = false;
    }
}

void TNFSeAbrasfDao::GetDiscriminacao(int pedidoNota, QString& texto)
{
    Discriminacao(QStringLiteral("SELECT I.DESCRICAO, I.TOTALLIQUIDO, P.ALIQTRIBUTOS FROM ITEMPEDIDONOTA I "
                                 "INNER JOIN FATPRODUTO P ON I.FK_PRODUTO = P.PK_PRODUTO WHERE I.FK_PEDIDONOTA = :NOTA "
                                 "ORDER BY I.PK_ITEMPEDIDONOTA"),
                  "TOTALLIQUIDO", pedidoNota, texto);
}

// Items sharing a description and a tax rate become one piece with their summed net value. With no
// ORDER BY, the pieces' order is not fixed.
void TNFSeAbrasfDao::GetDiscriminacaoAgrupada(int pedidoNota, QString& texto)
{
    Discriminacao(QStringLiteral("SELECT I.DESCRICAO, P.ALIQTRIBUTOS, SUM(I.TOTALLIQUIDO) AS TOTLIQ FROM ITEMPEDIDONOTA I "
                                 "INNER JOIN FATPRODUTO P ON I.FK_PRODUTO = P.PK_PRODUTO WHERE I.FK_PEDIDONOTA = :NOTA "
                                 "GROUP BY I.DESCRICAO, P.ALIQTRIBUTOS"),
                  "TOTLIQ", pedidoNota, texto);
}

// Unlike Discriminacao, it writes no value per item and uses '|' without a space. It replaces
// texto on the first row, then appends the tax sentence on the gross totals.
void TNFSeAbrasfDao::GetDiscriminacaoBruto(int pedidoNota, QString& texto)
{
    const auto q = PorNotaAbrasf(QStringLiteral("SELECT I.DESCRICAO, I.TOTALBRUTO, P.ALIQTRIBUTOS FROM ITEMPEDIDONOTA I "
                                          "INNER JOIN FATPRODUTO P ON I.FK_PRODUTO = P.PK_PRODUTO "
                                          "WHERE I.FK_PEDIDONOTA = :NOTA ORDER BY I.PK_ITEMPEDIDONOTA"),
                           pedidoNota)
                       .CriaQuery();
    q->Open();
    TTotais t;
    bool primeiro = true;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString d = q->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed();
        texto = primeiro ? d : texto + QLatin1Char('|') + d;
        primeiro = false;
        SomaItem(t, q->FieldByName(QStringLiteral("TOTALBRUTO"))->AsFloat(),
                 q->FieldByName(QStringLiteral("ALIQTRIBUTOS"))->AsFloat());
    }
    // Appended even with no items, giving a zero estimate and a zero percentage.
    texto += Tributos(t, QStringLiteral("|Valor Aproximado de Tributos R$: "));
}
