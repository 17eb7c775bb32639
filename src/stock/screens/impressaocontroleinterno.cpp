/*
 * Builds the two prints of an internal stock control document, the shipping guide and the
 * protocol, and sends them to the printer or the preview. Each builder reads its rows from the
 * default connection through kxsql::Select or an opened dataset, then lays out bands and controls
 * on a TRelatorio. That report's item view "qProd" points at the item dataset, and Gera() turns it
 * into a document. The Imprime entry points wrap these builders in a wait box and hand the result
 * to Saidas. The default outputs share one printer object, so the user's choice in the dialog
 * holds for later prints.
 */
#include "impressaocontroleinterno.h"

#include "config.h"
#include "grfrmmsg.h"
#include "kovareports.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "relatorio.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>

namespace ImpressaoControleInternoImpl {

// One printer for the whole program, made on first use: the dialog writes the user's choice into
// it and Imprime draws on it, so each print goes to the printer chosen last.
QPrinter& ImpressoraEscolhida()
{
    static QPrinter impressora(QPrinter::HighResolution);
    return impressora;
}

// The program's default outputs. Tests replace Saidas with their own, so nothing here is reached
// under test.
TImpressaoControleInterno::TSaidas SaidasPadrao()
{
    TImpressaoControleInterno::TSaidas saidas;
    saidas.EscolheImpressora = [] {
        QPrintDialog dialogo(&ImpressoraEscolhida(), QApplication::activeWindow());
        return dialogo.exec() == QDialog::Accepted;
    };
    saidas.Imprime = [](const TRelatorioDocumento& documento) {
        ImpressoraEscolhida().setDocName(documento.Titulo);
        documento.Desenha(&ImpressoraEscolhida());
    };
    // The preview goes through TKovaReports::PreviewHook; when no hook is installed this throws
    // instead of falling back to printing.
    saidas.Visualiza = [](const TRelatorioDocumento& documento, const QString& titulo) {
        if (!TKovaReports::PreviewHook)
            throw EKxError(QStringLiteral("-A visualização de relatórios não está disponível."));
        TKovaReports::PreviewHook(documento, titulo);
    };
    return saidas;
}

// The wait box, hidden whatever way the print ends.
class TEspera {
public:
    TEspera() { TMessage::Show(QStringLiteral("Aguarde, preparando para imprimir.")); }
    ~TEspera() { TMessage::Hide(); }
    TEspera(const TEspera&) = delete;
    TEspera& operator=(const TEspera&) = delete;
};

// The text of a column, trimmed of surrounding blanks.
QString Texto(const QVariant& valor) { return kxsql::Text(valor).trimmed(); }

// Null or invalid values give zero. A value that already holds a TKxDecimal is used as it is. Any
// other value is parsed from its string form, and text that does not parse, such as "abc", also
// gives zero rather than throwing.
TKxDecimal Decimal(const QVariant& valor)
{
    if (valor.isNull() || !valor.isValid())
        return TKxDecimal(0, 0);
    if (valor.userType() == qMetaTypeId<TKxDecimal>())
        return valor.value<TKxDecimal>();
    TKxDecimal lido;
    return TKxDecimal::TryParse(valor.toString(), &lido) ? lido : TKxDecimal(0, 0);
}

// A date as dd/MM/yyyy, e.g. 5 March 2024 gives "05/03/2024"; a null or non-date value gives an
// empty string.
QString Data(const QVariant& valor)
{
    const QDate data = valor.toDate();
    return data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Opens a dataset on the default connection with one named integer parameter. The caller owns the
// result and must keep it alive for as long as a report view points at it.
std::unique_ptr<TKxDataSet> Abre(const QString& sql, const char* parametro, int valor)
{
    auto dados = std::make_unique<TKxDataSet>();
    dados->SetConnection(TKxConnection::GetDefault());
    dados->SetCommandText(sql);
    dados->SetParamByName(QString::fromLatin1(parametro), valor);
    dados->Open();
    return dados;
}

// The guide's item rows, in the order they were entered. The detail band reads FK_PRODUTO,
// DESCRICAORED, FK_UNIDADEFISICA and the QUANTIDADE alias by name.
const QString SqlItensGuia = QStringLiteral(
    "SELECT A.PK_CONTROLEINTERNOADJ, A.FK_PRODUTO, A.FK_UNIDADEFISICA, P.DESCRICAORED, P.PESOBRUTO, "
    "C.PK_CONTROLEINTERNOEST, A.QTDEENTREGUE AS QUANTIDADE, A.UNITARIO AS VALORUNIT "
    "FROM FATCONTROLEINTERNOADJ A "
    "INNER JOIN FATCONTROLEINTERNOEST C ON C.PK_CONTROLEINTERNOEST = A.FK_CONTROLEINTERNOEST "
    "INNER JOIN FATPRODUTO P ON P.PK_PRODUTO = A.FK_PRODUTO "
    "WHERE C.PK_CONTROLEINTERNOEST = :PK_CONTROLEINTERNOEST ORDER BY A.PK_CONTROLEINTERNOADJ");

// An item is listed once, under its own cost centre when it has one, else
// under the document's.
const QString SqlItensProtocolo = QStringLiteral(
    "SELECT A.PK_CONTROLEINTERNOADJ, A.FK_PRODUTO, A.FK_UNIDADEFISICA, P.DESCRICAORED, P.PESOBRUTO, "
    "A.QTDEENTREGUE AS QUANTIDADE, O.DESCRICAO AS DESCRICAOOPF, CC.CODIGO AS CODIGOCC, "
    "CC.DESCRICAO AS DESCRICAOCC "
    "FROM FATCONTROLEINTERNOADJ A "
    "INNER JOIN FATCONTROLEINTERNOEST C ON C.PK_CONTROLEINTERNOEST = A.FK_CONTROLEINTERNOEST "
    "INNER JOIN FATPRODUTO P ON P.PK_PRODUTO = A.FK_PRODUTO "
    "INNER JOIN FATOPERFISICA O ON O.PK_OPERFISICA = A.FK_OPERFISICA "
    "INNER JOIN CONCENTROCUSTO CC ON CC.PK_CENTROCUSTO = "
    "COALESCE(NULLIF(A.FK_CENTROCUSTO, 0), C.FK_CENTROCUSTO) "
    "WHERE C.PK_CONTROLEINTERNOEST = :PK_CONTROLEINTERNOEST ORDER BY A.PK_CONTROLEINTERNOADJ");

// One party block of the guide's header: name, address, city and documents.
struct TParte {
    QString Nome, Endereco, Complemento, Bairro, Numero, Cep, Ie, Cnpj, Uf, Municipio, Telefone;

    // Street, number and complement joined: "Rua A", "10" and an empty complement give "Rua A,10 -
    // ".
    QString Linha() const { return Endereco + QLatin1Char(',') + Numero + QStringLiteral(" - ") + Complemento; }
    QString Cidade() const { return Municipio + QStringLiteral(" - ") + Uf; }
};

// Guia is the guide's key and Documento is the control document it belongs to; the items and the
// total are read by Documento. Obs stays a QVariant so that a null observation can be told apart
// from empty text.
struct TCabecalhoGuia {
    int Guia = 0;
    int Documento = 0;
    int Volumes = 0;
    TKxDecimal Peso;
    QString Data;
    QVariant Obs;
    TParte Origem, Destino;
    QString Transportadora;
};

TCabecalhoGuia LeCabecalhoGuia(int guia)
{
    // Eleven columns for one party, in the same order as TParte's fields: p is the party, e its
    // address, m its city and t its default contact.
    auto parte = [](const char* p, const char* e, const char* m, const char* t) {
        return QStringLiteral("%1.NOME, %2.ENDERECO, %2.COMPLEMENTO, %2.BAIRRO, %2.NUMERO, %2.CEP, %2.IE, "
                              "%2.CNPJ_CPF, %2.FK_UF, %3.MUNICIPIO, %4.FONE")
            .arg(QLatin1String(p), QLatin1String(e), QLatin1String(m), QLatin1String(t));
    };
    // Column positions: 0 to 5 are the guide and document fields, 6 to 16 the origin, 17 to 27 the
    // destination and 28 the carrier. Origin and destination are INNER JOINs, so a guide missing
    // either one returns no row.
    const QString sql =
        QStringLiteral("SELECT GM.PK_CONTROLEINTERNOGUIAREMESSA, GM.FK_CONTROLEINTERNOEST, GM.VOLUMES, GM.PESO, "
                       "CI.DATA, CI.OBS, ") +
        parte("CO", "EO", "MO", "CTO") + QStringLiteral(", ") + parte("CD", "ED", "MD", "CTD") +
        QStringLiteral(", TR.NOME "
                       "FROM FATCONTROLEINTERNOGUIAREMESSA GM "
                       "INNER JOIN FATCONTROLEINTERNOEST CI ON CI.PK_CONTROLEINTERNOEST = GM.FK_CONTROLEINTERNOEST "
                       "INNER JOIN ALLCLIFOR CO ON CO.PK_CLIFOR = GM.FK_CLIFORORIGEM "
                       "LEFT JOIN ALLENDCLIFOR EO ON EO.PK_ENDCLIFOR = GM.FK_ENDCLIFORORIGEM "
                       "LEFT JOIN ALLMUNICIPIO MO ON MO.PK_MUNICIPIO = EO.FK_MUNICIPIO "
                       "LEFT JOIN ALLCONTATOCLIFOR CTO ON CTO.FK_CLIFOR = CO.PK_CLIFOR AND CTO.PADRAO = '1' "
                       "INNER JOIN ALLCLIFOR CD ON CD.PK_CLIFOR = GM.FK_CLIFORDESTINO "
                       "LEFT JOIN ALLENDCLIFOR ED ON ED.PK_ENDCLIFOR = GM.FK_ENDCLIFORDESTINO "
                       "LEFT JOIN ALLMUNICIPIO MD ON MD.PK_MUNICIPIO = ED.FK_MUNICIPIO "
                       "LEFT JOIN ALLCONTATOCLIFOR CTD ON CTD.FK_CLIFOR = CD.PK_CLIFOR AND CTD.PADRAO = '1' "
                       "LEFT JOIN ALLCLIFOR TR ON TR.PK_CLIFOR = GM.FK_TRANSPORTADORA "
                       "WHERE GM.PK_CONTROLEINTERNOGUIAREMESSA = :GUIA");
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(TKxConnection::GetDefault(), sql, {{QStringLiteral("GUIA"), guia}});
    if (linhas.isEmpty())
        throw EKxError(QStringLiteral("-Guia de remessa %1 não encontrada, ou sem origem e destino.").arg(guia));
    const kxsql::TRow& r = linhas.first();
    TCabecalhoGuia cabecalho;
    // Keys go through kxsql::Key and are narrowed to int.
    cabecalho.Guia = int(kxsql::Key(r[0]));
    cabecalho.Documento = int(kxsql::Key(r[1]));
    cabecalho.Volumes = r[2].toInt();
    cabecalho.Peso = Decimal(r[3]);
    cabecalho.Data = Data(r[4]);
    cabecalho.Obs = r[5];
    // Reads eleven consecutive columns from i into the party's fields in declaration order. Adding
    // a field means changing this list, the parte column list and the offsets 17 and 28 together.
    auto le = [&r](int i) {
        TParte p;
        QString* campos[] = {&p.Nome, &p.Endereco, &p.Complemento, &p.Bairro, &p.Numero, &p.Cep,
                             &p.Ie,   &p.Cnpj,     &p.Uf,          &p.Municipio, &p.Telefone};
        for (QString* campo : campos)
            *campo = Texto(r[i++]);
        return p;
    };
    cabecalho.Origem = le(6);
    cabecalho.Destino = le(17);
    cabecalho.Transportadora = Texto(r[28]);
    return cabecalho;
}

QFont Negrito(double pontos)
{
    QFont fonte;
    fonte.setPointSizeF(pontos);
    fonte.setBold(true);
    return fonte;
}

// A caption and its value side by side.
void Par(TRelatorioBanda* banda, const QString& nome, double x, double y, double larguraRotulo, double larguraValor,
         const QString& rotulo, const QString& valor)
{
    if (!rotulo.isEmpty())
        banda->Texto(QStringLiteral("lbl") + nome, QRectF(x, y, larguraRotulo, 4.5), rotulo)->Fonte = Negrito(8);
    banda->Texto(QStringLiteral("txt") + nome, QRectF(x + larguraRotulo, y, larguraValor, 4.5), valor);
}

// Adds one page, named "Via<n>", for one copy. All copies share the header, the item view and the
// total, and differ only in the copy label. Positions and sizes are in the report's units, with
// 190 across the printable width.
void PaginaGuia(TRelatorio& relatorio, const TCabecalhoGuia& c, int via, const TKxDecimal& total)
{
    TRelatorioPagina* pagina = relatorio.AdicionaPagina(QStringLiteral("Via%1").arg(via));
    pagina->Margens = QMarginsF(10, 10, 10, 10);

    // The header band is 92 tall: the box takes the first 84, and the column captions sit at 86 so
    // they line up above the detail rows.
    TRelatorioBanda* cab = pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("Cabecalho"), 92);
    cab->Adiciona(TRelatorioControleTipo::Caixa, QStringLiteral("bxCabecalho"), QRectF(0, 0, 190, 84));
    cab->Texto(QStringLiteral("lblGuia"), QRectF(120, 2, 36, 6), QStringLiteral("GUIA DE REMESSA:"))->Fonte =
        Negrito(10);
    // The guide number is padded with zeros to six digits, so 42 prints as "000042"; the receipt
    // line below uses the same format.
    cab->Texto(QStringLiteral("txtGuia"), QRectF(156, 2, 32, 6), QStringLiteral("%1").arg(c.Guia, 6, 10, QLatin1Char('0')))
        ->Fonte = Negrito(10);
    cab->Texto(QStringLiteral("lblVia"), QRectF(120, 9, 68, 5), TImpressaoControleInterno::RotuloVia(via))->Fonte =
        Negrito(9);
    Par(cab, QStringLiteral("Emissao"), 120, 15, 20, 48, QStringLiteral("EMISSÃO:"), c.Data);

    const TParte& o = c.Origem;
    cab->Texto(QStringLiteral("txtNomeO"), QRectF(2, 2, 115, 6), o.Nome)->Fonte = Negrito(10);
    Par(cab, QStringLiteral("EnderecoO"), 2, 9, 0, 115, QString(), o.Linha());
    Par(cab, QStringLiteral("CepO"), 2, 14, 10, 40, QStringLiteral("CEP:"), o.Cep);
    Par(cab, QStringLiteral("TelefoneO"), 55, 14, 17, 45, QStringLiteral("Telefone:"), o.Telefone);
    Par(cab, QStringLiteral("MunicipioO"), 2, 19, 0, 115, QString(), o.Cidade());
    Par(cab, QStringLiteral("IeO"), 2, 24, 20, 35, QStringLiteral("Insc. Est.:"), o.Ie);
    Par(cab, QStringLiteral("CnpjO"), 60, 24, 12, 45, QStringLiteral("CNPJ:"), o.Cnpj);
    Par(cab, QStringLiteral("TipoGuia"), 120, 24, 20, 48, QStringLiteral("Tipo Guia:"), QString());
    cab->Linha(QStringLiteral("lnOrigem"), QRectF(0, 31, 190, 0));

    const TParte& d = c.Destino;
    Par(cab, QStringLiteral("NomeD"), 2, 34, 25, 160, QStringLiteral("Destinatário:"), d.Nome);
    Par(cab, QStringLiteral("EnderecoD"), 2, 40, 25, 160, QStringLiteral("Endereço:"), d.Linha());
    Par(cab, QStringLiteral("CepD"), 2, 46, 25, 40, QStringLiteral("CEP:"), d.Cep);
    Par(cab, QStringLiteral("MunicipioD"), 75, 46, 20, 90, QStringLiteral("Municipio:"), d.Cidade());
    Par(cab, QStringLiteral("TelefoneD"), 2, 52, 25, 40, QStringLiteral("Telefone:"), d.Telefone);
    Par(cab, QStringLiteral("CnpjD"), 75, 52, 20, 50, QStringLiteral("CNPJ:"), d.Cnpj);
    Par(cab, QStringLiteral("IeD"), 2, 58, 25, 40, QStringLiteral("Insc. Est.:"), d.Ie);
    cab->Linha(QStringLiteral("lnDestino"), QRectF(0, 78, 190, 0));
    cab->Texto(QStringLiteral("lblCodigo"), QRectF(2, 86, 30, 5), QStringLiteral("Código"))->Fonte = Negrito(8);
    cab->Texto(QStringLiteral("lblDescricao"), QRectF(34, 86, 100, 5), QStringLiteral("Descrição"))->Fonte = Negrito(8);
    cab->Texto(QStringLiteral("lblQuantidade"), QRectF(136, 86, 30, 5), QStringLiteral("Quantidade"),
               Qt::AlignRight | Qt::AlignVCenter)
        ->Fonte = Negrito(8);
    cab->Texto(QStringLiteral("lblUnid"), QRectF(170, 86, 18, 5), QStringLiteral("Unid"))->Fonte = Negrito(8);

    // One row per item of the "qProd" view, with the same x positions and widths as the captions
    // in the header.
    TRelatorioBanda* det = pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("Detalhe"), 5);
    det->Dado(QStringLiteral("dbCodigo"), QRectF(2, 0, 30, 5), QStringLiteral("FK_PRODUTO"));
    det->Dado(QStringLiteral("dbDescricao"), QRectF(34, 0, 100, 5), QStringLiteral("DESCRICAORED"));
    det->Dado(QStringLiteral("dbUnid"), QRectF(170, 0, 18, 5), QStringLiteral("FK_UNIDADEFISICA"));
    det->Dado(QStringLiteral("dbQuantidade"), QRectF(136, 0, 30, 5), QStringLiteral("QUANTIDADE"),
              Qt::AlignRight | Qt::AlignVCenter)
        ->Formato = QuantityMask();

    TRelatorioBanda* resumo = pagina->AdicionaBanda(TRelatorioBandaTipo::Resumo, QStringLiteral("Resumo"), 8);
    resumo->Linha(QStringLiteral("lnTotal"), QRectF(0, 1, 190, 0));
    resumo->Texto(QStringLiteral("lblTotal"), QRectF(110, 2, 40, 5), QStringLiteral("VALOR TOTAL"))->Fonte =
        Negrito(9);
    // The total is computed once by TotalGuia and printed as fixed text, not summed from the
    // detail rows.
    resumo->Texto(QStringLiteral("txtTotal"), QRectF(150, 2, 38, 5), FormatByMask(ValueMask(), total.ToDouble()),
                  Qt::AlignRight | Qt::AlignVCenter)
        ->Fonte = Negrito(9);

    TRelatorioBanda* rod = pagina->AdicionaBanda(TRelatorioBandaTipo::RodapePagina, QStringLiteral("Rodape"), 72);
    rod->Adiciona(TRelatorioControleTipo::Caixa, QStringLiteral("bxRodape"), QRectF(0, 0, 190, 72));
    Par(rod, QStringLiteral("Transportador"), 2, 2, 25, 80, QStringLiteral("Transportador:"), c.Transportadora);
    Par(rod, QStringLiteral("Volumes"), 110, 2, 17, 20, QStringLiteral("Volumes:"),
        QStringLiteral("%1").arg(c.Volumes, 5, 10, QLatin1Char('0')));
    Par(rod, QStringLiteral("Peso"), 150, 2, 10, 28, QStringLiteral("Peso:"),
        FormatByMask(QStringLiteral("#,##0.00"), c.Peso.ToDouble()));
    rod->Adiciona(TRelatorioControleTipo::Caixa, QStringLiteral("bxCarimbo"), QRectF(130, 9, 58, 30));
    rod->Texto(QStringLiteral("lblCarimbo"), QRectF(132, 10, 54, 5), QStringLiteral("Espaço para Carimbo"));
    rod->Texto(QStringLiteral("lblObs"), QRectF(2, 9, 40, 5), QStringLiteral("Observações:"))->Fonte = Negrito(8);
    // The fixed text from the general configuration comes first. The line break is added only when
    // that text exists, so a document observation alone starts on the first line.
    QString obs = GetConfigGeral()->GetValue(QStringLiteral("GuiaRem_OBSFixa")).toString();
    if (!obs.isEmpty())
        obs += QLatin1Char('\n');
    if (!c.Obs.isNull())
        obs += kxsql::Text(c.Obs);
    TRelatorioControle* memo =
        rod->Adiciona(TRelatorioControleTipo::Memo, QStringLiteral("mmObs"), QRectF(2, 14, 125, 20));
    memo->Texto = obs;
    Par(rod, QStringLiteral("DataSaida"), 2, 40, 25, 50, QStringLiteral("Data de Saída"),
        QStringLiteral("____ / ____ / _________"));
    Par(rod, QStringLiteral("EmitidoPor"), 80, 40, 22, 40, QStringLiteral("Emitido Por"), QString());
    Par(rod, QStringLiteral("Expedicao"), 140, 40, 20, 28, QStringLiteral("Expedição"), QString());
    rod->Linha(QStringLiteral("lnRecibo"), QRectF(0, 50, 190, 0));
    rod->Texto(QStringLiteral("txtRecibo"), QRectF(2, 52, 186, 5),
               QStringLiteral("Recebemos de ") + o.Nome + QStringLiteral(" os ") +
                   QStringLiteral("produtos constantes no GUIA no. ") +
                   QStringLiteral("%1").arg(c.Guia, 6, 10, QLatin1Char('0')));
    Par(rod, QStringLiteral("DataRecibo"), 2, 62, 12, 50, QStringLiteral("DATA:"), QString());
    Par(rod, QStringLiteral("NomeRecibo"), 70, 62, 12, 100, QStringLiteral("NOME:"), QString());
}

} // namespace ImpressaoControleInternoImpl

// Built from the defaults during static initialisation; tests assign their own members afterwards.
TImpressaoControleInterno::TSaidas TImpressaoControleInterno::Saidas = ImpressaoControleInternoImpl::SaidasPadrao();

// Copies 1 to 4 have labels; any other number gives an empty label.
QString TImpressaoControleInterno::RotuloVia(int via)
{
    switch (via) {
    case 1:
        return QStringLiteral("1a. VIA - DESTINATÁRIO");
    case 2:
        return QStringLiteral("2a. VIA - ARQ. FISCAL");
    case 3:
        return QStringLiteral("3a. VIA - FISCO/DESTINATÁRIO");
    case 4:
        return QStringLiteral("4a. VIA - FISCO/ORIGEM");
    default:
        return QString();
    }
}

// Starts at zero with four decimals and rescales to four decimals after each addition. For
// example, 2.5 × 4 and then 0.125 × 3 give 10.3750. Only items whose product exists in FATPRODUTO
// are counted, because of the inner join.
TKxDecimal TImpressaoControleInterno::TotalGuia(int documento)
{
    using namespace ImpressaoControleInternoImpl;
    TKxDecimal total(0, 4);
    for (const kxsql::TRow& r :
         kxsql::Select(TKxConnection::GetDefault(),
                       QStringLiteral("SELECT A.UNITARIO, A.QTDEENTREGUE FROM FATCONTROLEINTERNOADJ A "
                                      "INNER JOIN FATPRODUTO P ON P.PK_PRODUTO = A.FK_PRODUTO "
                                      "WHERE A.FK_CONTROLEINTERNOEST = :DOC ORDER BY A.PK_CONTROLEINTERNOADJ"),
                       {{QStringLiteral("DOC"), documento}}))
        total = (total + Decimal(r[0]) * Decimal(r[1])).Rescaled(4);
    return total;
}

TRelatorioDocumento TImpressaoControleInterno::GuiaRemessa(int guia, const QVector<int>& vias)
{
    using namespace ImpressaoControleInternoImpl;
    // The header is read first, so a missing guide throws before any dataset is opened.
    const TCabecalhoGuia cabecalho = LeCabecalhoGuia(guia);
    // Declared before the report so that the dataset outlives it: the view below holds only a raw
    // pointer to it.
    std::unique_ptr<TKxDataSet> itens = Abre(SqlItensGuia, "PK_CONTROLEINTERNOEST", cabecalho.Documento);
    const TKxDecimal total = TotalGuia(cabecalho.Documento);
    TRelatorio relatorio(QStringLiteral("GuiaRemessa"));
    relatorio.Titulo = QStringLiteral("Guia de Remessa %1").arg(guia);
    relatorio.Visao().Nome = QStringLiteral("qProd");
    relatorio.Visao().Dados = itens.get();
    // One page per copy, in the order of vias; an empty list gives a report with no pages.
    for (const int via : vias)
        PaginaGuia(relatorio, cabecalho, via, total);
    return relatorio.Gera();
}

TRelatorioDocumento TImpressaoControleInterno::Protocolo(int documento)
{
    using namespace ImpressaoControleInternoImpl;
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        TKxConnection::GetDefault(),
        QStringLiteral("SELECT PK_CONTROLEINTERNOEST, SOLICITANTE, DATA, OBS, HORA FROM FATCONTROLEINTERNOEST "
                       "WHERE PK_CONTROLEINTERNOEST = :DOC"),
        {{QStringLiteral("DOC"), documento}});
    // An unknown document throws before anything is laid out.
    if (linhas.isEmpty())
        throw EKxError(QStringLiteral("-Controle interno %1 não encontrado.").arg(documento));
    const kxsql::TRow& c = linhas.first();
    std::unique_ptr<TKxDataSet> itens = Abre(SqlItensProtocolo, "PK_CONTROLEINTERNOEST", documento);

    TRelatorio relatorio(QStringLiteral("Protocolo"));
    relatorio.Titulo = QStringLiteral("Protocolo %1").arg(documento);
    relatorio.Visao().Nome = QStringLiteral("qProd");
    relatorio.Visao().Dados = itens.get();
    TRelatorioPagina* pagina = relatorio.AdicionaPagina(QStringLiteral("Protocolo"));
    pagina->Margens = QMarginsF(10, 10, 10, 10);

    const double alturaCabecalho = 26;
    const double alturaDetalhe = 5;
    TRelatorioBanda* cab =
        pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("Cabecalho"), alturaCabecalho);
    cab->Texto(QStringLiteral("lblTitulo"), QRectF(0, 0, 190, 7), QStringLiteral("Protocolo - Controle de Materiais"),
               Qt::AlignHCenter | Qt::AlignVCenter)
        ->Fonte = Negrito(11);
    // The document number is padded with zeros to eight digits.
    cab->Texto(QStringLiteral("txtNumero"), QRectF(0, 8, 60, 5),
               QStringLiteral("Número: ") + QStringLiteral("%1").arg(kxsql::Key(c[0]), 8, 10, QLatin1Char('0')));
    cab->Texto(QStringLiteral("txtDataHora"), QRectF(62, 8, 70, 5),
               QStringLiteral("Data/Hora: ") + Data(c[2]) + QStringLiteral("  ") + Texto(c[4]));
    cab->Texto(QStringLiteral("txtSolicitante"), QRectF(0, 14, 190, 5), QStringLiteral("Solicitante: ") + Texto(c[1]));
    // Each entry drives both the bold caption in the header band, moved 20 down so it sits at the
    // bottom of the 26-tall band, and the data control at the same x and width. Only QUANTIDADE is
    // right-aligned and takes the quantity mask.
    const struct {
        const char* nome;
        const char* titulo;
        QRectF lugar;
        const char* campo;
    } colunas[] = {{"Codigo", "Código", QRectF(0, 0, 28, 5), "FK_PRODUTO"},
                   {"Descricao", "Descrição", QRectF(29, 0, 62, 5), "DESCRICAORED"},
                   {"Un", "Un", QRectF(92, 0, 10, 5), "FK_UNIDADEFISICA"},
                   {"Qtde", "Qtde", QRectF(103, 0, 22, 5), "QUANTIDADE"},
                   {"Operacao", "Operação", QRectF(127, 0, 32, 5), "DESCRICAOOPF"},
                   {"CentroCusto", "Centro Custo", QRectF(160, 0, 30, 5), "DESCRICAOCC"}};
    TRelatorioBanda* det =
        pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("Detalhe"), alturaDetalhe);
    for (const auto& coluna : colunas) {
        const bool numero = QLatin1String(coluna.campo) == QLatin1String("QUANTIDADE");
        const Qt::Alignment alinhamento = numero ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter;
        cab->Texto(QStringLiteral("lbl") + QLatin1String(coluna.nome), coluna.lugar.translated(0, 20),
                   QString::fromUtf8(coluna.titulo), alinhamento)
            ->Fonte = Negrito(8);
        TRelatorioControle* dado = det->Dado(QStringLiteral("db") + QLatin1String(coluna.nome), coluna.lugar,
                                             QString::fromLatin1(coluna.campo), alinhamento);
        if (numero)
            dado->Formato = QuantityMask();
    }
    // Header, items and footer fill half a sheet; the footer never shrinks
    // below what its own lines need.
    const int linhasItens = itens->RecordCount();
    const double metade = pagina->TamanhoMm().height() / 2;
    // For example, if TamanhoMm() gives a height of 297, half is 148.5, and with 10 items the
    // footer gets 148.5 − 26 − 50 = 72.5. With 30 items the result would be negative, so the
    // footer stays at 28, which keeps the signature caption (at 21) clear of the observation memo
    // (ending at 17).
    const double alturaRodape = qMax(28.0, metade - alturaCabecalho - alturaDetalhe * linhasItens);
    TRelatorioBanda* rod = pagina->AdicionaBanda(TRelatorioBandaTipo::Resumo, QStringLiteral("Rodape"), alturaRodape);
    rod->Linha(QStringLiteral("lnRodape"), QRectF(0, 1, 190, 0));
    rod->Texto(QStringLiteral("lblObs"), QRectF(0, 2, 40, 5), QStringLiteral("Observações"))->Fonte = Negrito(8);
    TRelatorioControle* obs = rod->Adiciona(TRelatorioControleTipo::Memo, QStringLiteral("mmObs"),
                                            QRectF(0, 7, 190, 10));
    obs->Texto = kxsql::Text(c[3]);
    // The caption and the signature line are placed from the footer's bottom edge, so they stay at
    // the foot of the half sheet whatever height the footer gets.
    rod->Texto(QStringLiteral("lblConferido"), QRectF(0, alturaRodape - 7, 30, 5), QStringLiteral("Conferido Por:"));
    rod->Linha(QStringLiteral("lnAssinatura"), QRectF(30, alturaRodape - 2.5, 100, 0));
    return relatorio.Gera();
}

void TImpressaoControleInterno::ImprimeGuiaRemessa(int guia, int preview)
{
    using namespace ImpressaoControleInternoImpl;
    // The wait box lasts the whole call. The later Show calls change its text for each copy, and
    // the box is hidden once when espera goes out of scope.
    TEspera espera;
    // Any value outside 0 to 3, such as -1 or 4, prints all four copies, each built and sent as
    // its own run.
    if (preview < 0 || preview > 3) {
        for (int via = 1; via <= 4; ++via) {
            TMessage::Show(QStringLiteral("Imprimindo a %1ª via...").arg(via));
            Saidas.Imprime(GuiaRemessa(guia, {via}));
        }
        return;
    }
    // Preview 0 to 3 shows only that copy, and prints nothing: preview 2, for example, shows copy
    // 3, titled "Guia de Remessa - 3a. VIA - FISCO/DESTINATÁRIO".
    const int via = preview + 1;
    TMessage::Show(QStringLiteral("Gerando visualização da %1ª via...").arg(via));
    Saidas.Visualiza(GuiaRemessa(guia, {via}), QStringLiteral("Guia de Remessa - ") + RotuloVia(via));
}

// A single run with no preview step. The wait box stays up until the protocol has been built and
// handed to Saidas.Imprime.
void TImpressaoControleInterno::ImprimeControleInterno(int documento)
{
    ImpressaoControleInternoImpl::TEspera espera;
    Saidas.Imprime(Protocolo(documento));
}
