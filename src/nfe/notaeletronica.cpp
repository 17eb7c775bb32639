/*
 * Maps the NOTAELETRONICA table for the business layer and gathers the static helpers of the
 * service e-invoice: a filtered query joining outgoing notes to their e-invoice rows, the
 * printable invoice's address built from a template, and the invoice number read out of the city's
 * XML answer. NumeroNFSeDaNota loads a note's stored XML and hands it to NumeroNFSe; the other
 * helpers stand alone.
 */
#include "notaeletronica.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "kxsql.h"

#include <QUrl>
#include <QXmlStreamReader>

TNotaEletronica::TNotaEletronica(QObject* owner)
    : TBusiness(owner)
{
}

TNotaEletronica::~TNotaEletronica() = default;

void TNotaEletronica::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("NOTAELETRONICA"));
    info->KeyField = QStringLiteral("pk_notaeletronica");
    info->GenerateKey = true;
    // The columns are listed in the same order as TColumn in the header, which starts at 1 with
    // pk_notaeletronica.
    AddFields({QStringLiteral("pk_notaeletronica"), QStringLiteral("fk_pedidonota"),
               QStringLiteral("fk_cooperador_envio"), QStringLiteral("fk_cooperador_retorno"),
               QStringLiteral("dtemissaonfe"), QStringLiteral("hremissaonfe"), QStringLiteral("codverificacao"),
               QStringLiteral("dtvenctoimposto"), QStringLiteral("vlrcredito"), QStringLiteral("vlrisslido"),
               QStringLiteral("issretido"), QStringLiteral("cancelado"), QStringLiteral("dtleitura"),
               QStringLiteral("hrleitura"), QStringLiteral("dttransmissao"), QStringLiteral("hrtransmissao"),
               QStringLiteral("numeronfe"), QStringLiteral("ProtocoloLote")});
}

TSqlComando TNFEEletronicaConsultaDAO::SqlNotaEletronica(int empresa, const QString& numero, const QString& serie,
                                                          const QDate& de, const QDate& ate)
{
    TSqlComando comando;
    // The stored empty date (30/12/1899) shows as no date.
    comando.Sql = QStringLiteral(
        "SELECT NS.NUMERO, NS.FK_SERIENOTA, NE.NUMERONFE, NE.CODVERIFICACAO, NE.DTEMISSAONFE, NE.DTTRANSMISSAO, "
        "NE.DTLEITURA, NE.PK_NOTAELETRONICA, NE.VLRCREDITO, NE.VLRISSLIDO, "
        "CAST(CASE WHEN NE.DTVENCTOIMPOSTO = DATE '1899-12-30' THEN NULL ELSE NE.DTVENCTOIMPOSTO END AS DATE) "
        "AS DTVENCTOIMPOSTO, NS.PK_PEDIDONOTA "
        "FROM VIEW_NOTASAIDA NS "
        "INNER JOIN PEDIDONOTA PD ON PD.PK_PEDIDONOTA = NS.PK_PEDIDONOTA "
        "INNER JOIN NOTAELETRONICA NE ON NE.FK_PEDIDONOTA = PD.PK_PEDIDONOTA "
        "WHERE NS.FK_EMPRESA = :EMPRESA");
    // The company filter is always present, so each optional filter below only appends an AND
    // clause and any combination of them stays valid SQL.
    comando.Params.insert(QStringLiteral("EMPRESA"), empresa);
    if (de.isValid()) {
        // Both date bounds are inclusive and apply to the transmission date, not the issue date.
        comando.Sql += QStringLiteral(" AND NE.DTTRANSMISSAO >= :DE");
        comando.Params.insert(QStringLiteral("DE"), de);
    }
    if (ate.isValid()) {
        comando.Sql += QStringLiteral(" AND NE.DTTRANSMISSAO <= :ATE");
        comando.Params.insert(QStringLiteral("ATE"), ate);
    }
    // The number is trimmed both for the test and for the bound value, so " 12 " filters on "12".
    if (!numero.trimmed().isEmpty()) {
        comando.Sql += QStringLiteral(" AND NS.NUMERO = :NUMERO");
        comando.Params.insert(QStringLiteral("NUMERO"), numero.trimmed());
    }
    if (!serie.trimmed().isEmpty()) {
        comando.Sql += QStringLiteral(" AND NS.FK_SERIENOTA = :SERIE");
        comando.Params.insert(QStringLiteral("SERIE"), serie.trimmed());
    }
    return comando;
}

QString TNFEEletronicaConsultaDAO::LinkPadrao()
{
    return QStringLiteral("https://nfe.prefeitura.sp.gov.br/contribuinte/notaprint.aspx?ccm=@CCM&nf=@NF&cod=@COD");
}

QString TNFEEletronicaConsultaDAO::Link(const QString& modelo, const QString& ccm, const QString& numeroNfe,
                                        const QString& codigo)
{
    // A blank template, after trimming, uses the default São Paulo page.
    QString link = modelo.trimmed().isEmpty() ? LinkPadrao() : modelo.trimmed();
    // The values go into an address: escaped, so none of them adds a parameter.
    const auto escapa = [](const QString& valor) { return QString::fromLatin1(QUrl::toPercentEncoding(valor.trimmed())); };
    // Replacement ignores case, so @nf or @Ccm in a custom template are filled too; a value such
    // as "12 3&x" is inserted as "12%203%26x".
    link.replace(QStringLiteral("@CCM"), escapa(ccm), Qt::CaseInsensitive);
    link.replace(QStringLiteral("@NF"), escapa(numeroNfe), Qt::CaseInsensitive);
    link.replace(QStringLiteral("@COD"), escapa(codigo), Qt::CaseInsensitive);
    return link;
}

QString TNFEEletronicaConsultaDAO::NumeroNFSe(const QByteArray& xml)
{
    QXmlStreamReader leitor(xml);
    // Walks tokens in document order; on malformed XML the reader stops with an error and the loop
    // ends, returning empty.
    while (!leitor.atEnd()) {
        leitor.readNext();
        // name() is the local name, so any prefix matches; SkipChildElements keeps only the
        // element's own text, ignoring nested elements.
        if (leitor.isStartElement() && leitor.name() == QLatin1String("Numero"))
            return leitor.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
    }
    return {};
}

QString TNFEEletronicaConsultaDAO::NumeroNFSeDaNota(qint64 pedidoNota)
{
    const QVariant xml = TSqlComando{QStringLiteral("SELECT XMLNFE FROM NOTA WHERE PK_PEDIDONOTA = :N"),
                                     {{QStringLiteral("N"), pedidoNota}}}
                             .PrimeiroValor();
    // A null or invalid value gives an empty number; otherwise the column's text is converted to
    // UTF-8 bytes for the parser.
    return xml.isValid() && !xml.isNull() ? NumeroNFSe(kxsql::Text(xml).toUtf8()) : QString();
}
