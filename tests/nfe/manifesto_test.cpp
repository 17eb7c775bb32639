// The recipient's manifest against the loopback national environment: the
// distribution searched from the start, then after the greatest NSU; only
// summaries listed, once each; the list's filters; the four events and what
// an answer leaves on the row; the download of a note's XML.
#include "nfeservidor_fixture.h"

#include "manifestohandle.h"
#include "manifestonfe.h"

#include "empresa.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print QString values as quoted text in failure messages, for example when Texto(...)
// is compared with "1".
inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

using nfeteste::MensagemDe;
using nfeteste::Ret;

// Keys of supplier notes 765 and 766 (series 1) addressed to the company.
const QString kChave765 = QStringLiteral("35261211222333000181550010000007651000007650");
const QString kChave766 = QStringLiteral("35261211222333000181550010000007661000007661");

// Compresses in gzip format, because windowBits of 16 + MAX_WBITS makes zlib write a gzip header
// and trailer. The output buffer is deflateBound plus a 32-byte margin, so a single deflate with
// Z_FINISH can finish. The buffer is then cut to total_out.
QByteArray Gzip(const QByteArray& texto)
{
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray saida(int(deflateBound(&z, uLong(texto.size()))) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(texto.constData()));
    z.avail_in = uInt(texto.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = uInt(saida.size());
    deflate(&z, Z_FINISH);
    saida.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return saida;
}

// A summary whose value can vary, so a test can tell which of two copies of the same key was
// stored (1.00 against 2.00).
QByteArray ResNFe(const QString& chave, const char* valor = "150.00")
{
    return "<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>" + chave.toLatin1() +
           "</chNFe><CNPJ>11222333000181</CNPJ><xNome>FORNECEDOR ÁGIL</xNome><IE>111222333444</IE>"
           "<dhEmi>2026-12-10T09:15:00-03:00</dhEmi><tpNF>1</tpNF><vNF>" + valor +
           "</vNF><digVal>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</digVal><dhRecbto>2026-12-10T09:20:00-03:00</dhRecbto>"
           "<nProt>135260000012345</nProt><cSitNFe>1</cSitNFe></resNFe>";
}

// Wraps a document the way the distribution answer carries it: NSU and schema as attributes, and
// the body as base64 of the gzip of the XML.
QByteArray DocZip(const char* nsu, const char* esquema, const QByteArray& xml)
{
    return QByteArray("<docZip NSU=\"") + nsu + "\" schema=\"" + esquema + "\">" + Gzip(xml).toBase64() + "</docZip>";
}

// Both NSUs default to 3. The loteDistDFeInt element is left out when there are no documents,
// which is how the 137 "nothing found" answers are built.
QByteArray RetDist(const char* cStat, const QByteArray& documentos, const char* ultNSU = "000000000000003",
                   const char* maxNSU = "000000000000003")
{
    return Ret("retDistDFeInt",
               QByteArray("<tpAmb>2</tpAmb><verAplicAN>1.4.0</verAplicAN><cStat>") + cStat +
                   "</cStat><xMotivo>Documento localizado</xMotivo><dhResp>2026-12-15T10:00:00-03:00</dhResp>"
                   "<ultNSU>" + ultNSU + "</ultNSU><maxNSU>" + maxNSU + "</maxNSU>" +
                   (documentos.isEmpty() ? QByteArray() : "<loteDistDFeInt>" + documentos + "</loteDistDFeInt>"),
               "1.01");
}

// The lot's cStat is fixed at 128 while the event's own cStat varies. The tests show that the
// row's state follows the inner event cStat, not the lot's.
QByteArray RetEvento(const QString& chave, const char* cStat, const char* tpEvento)
{
    return Ret("retEnvEvento",
               "<idLote>1</idLote><tpAmb>2</tpAmb><verAplic>AN_1.0</verAplic><cOrgao>91</cOrgao>"
               "<cStat>128</cStat><xMotivo>Lote de Evento Processado</xMotivo>"
               "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>AN_1.0</verAplic>"
               "<cOrgao>91</cOrgao><cStat>" + QByteArray(cStat) + "</cStat><xMotivo>Motivo " + cStat + "</xMotivo>"
               "<chNFe>" + chave.toLatin1() + "</chNFe><tpEvento>" + tpEvento + "</tpEvento>"
               "<xEvento>Manifesto</xEvento><nSeqEvento>1</nSeqEvento>"
               "<dhRegEvento>2026-12-15T10:00:06-03:00</dhRegEvento><nProt>891260000000001</nProt>"
               "</infEvento></retEvento>",
               "1.00");
}

// Company 1 (SP, CNPJ 99.888.777/0001-66) and the national services on the loopback authority.
class ManifestoTest : public nfeteste::NfeServidorTest {
protected:
    // Saves the company id so the destructor can restore it. It appends an AN-Homologacao section
    // that points distribution and event reception at the loopback server. It then sets company 1,
    // writes its CNPJ and UF, and only after that reloads the session's company, so requests carry
    // CNPJ 99888777000166 and cUFAutor 35.
    ManifestoTest() : m_empresaAntiga(RunTimeSession()->GetERPInfo()->IdEmpresa)
    {
        QFile ini(m_configuracao.ArquivoServidores);
        ini.open(QIODevice::Append);
        ini.write("\n[AN-Homologacao]\nNFeDistribuicaoDFe=" + m_servidor.Url("ws/dist").toUtf8() +
                  "\nRecepcaoEvento=" + m_servidor.Url("ws/an-evento").toUtf8() + "\n");
        ini.close();
        RunTimeSession()->GetERPInfo()->IdEmpresa = 1;
        RunTimeSession()->SetCompany(1);
        m_banco.Execute({"UPDATE ALLEMPRESAS SET CNPJ = '99.888.777/0001-66', FK_UF = 'SP' WHERE PK_EMPRESAS = 1"});
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
    }
    // Restores only the IdEmpresa saved by the constructor.
    ~ManifestoTest() override { RunTimeSession()->GetERPInfo()->IdEmpresa = m_empresaAntiga; }

    // Flattens a query result: each row's trimmed values joined by a space, and rows joined by " |
    // ". A one-row, one-column result such as SELECT SITUACAO gives just "1".
    QString Texto(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_banco.Connection(), sql)) {
            QStringList partes;
            for (const QVariant& valor : linha)
                partes << kxsql::Text(valor).trimmed();
            linhas << partes.join(QLatin1Char(' '));
        }
        return linhas.join(QLatin1String(" | "));
    }

    // Inserts a company 1 row with NSU 9, the given state and value 10. It returns
    // MAX(PK_MANIFESTO), which is the row just inserted because GEN_ID here steps the generator by
    // 1.
    qint64 Linha(const QString& chave, const char* situacao = "0")
    {
        m_banco.Execute({QStringLiteral("INSERT INTO MANIFESTONFE (PK_MANIFESTO, FK_EMPRESA, CHAVENFE, NSU, SITUACAO, "
                                        "DTEMISS, VALOR) VALUES (GEN_ID(MANIFESTONFE, 1), 1, '%1', '000000000000009', "
                                        "'%2', CURRENT_TIMESTAMP, 10)")
                             .arg(chave, QLatin1String(situacao))});
        return kxsql::Key(kxsql::Select(m_banco.Connection(),
                                        QStringLiteral("SELECT MAX(PK_MANIFESTO) FROM MANIFESTONFE"))[0][0]);
    }

    TKxTestDatabase m_banco;
    int m_empresaAntiga;
};

TEST_F(ManifestoTest, TheFirstSearchAsksFromTheStartAndALaterOneAfterTheGreatestNsu)
{
    TNfeWebService servico = Servico();
    // Both searches use the same handle. The second search's ultNSU comes from the greatest NSU
    // stored by the first (000000000000001), not from zeros.
    TManifestoHandle handle(&servico);
    m_servidor.Responde("nfeDistDFeInteresse", RetDist("138", DocZip("000000000000001", "resNFe_v1.01.xsd",
                                                                         ResNFe(kChave765))));
    EXPECT_EQ(handle.BuscaDocumentos(), 1);
    const QByteArray primeiro = m_servidor.UltimoPedido("nfeDistDFeInteresse");
    // The first request starts from fifteen zeros. It also carries the company's UF code and CNPJ
    // digits as set by the fixture.
    EXPECT_TRUE(primeiro.contains("<ultNSU>000000000000000</ultNSU>")) << primeiro.toStdString();
    EXPECT_TRUE(primeiro.contains("<cUFAutor>35</cUFAutor>"));
    EXPECT_TRUE(primeiro.contains("<CNPJ>99888777000166</CNPJ>"));
    m_servidor.Responde("nfeDistDFeInteresse", RetDist("137", QByteArray()));
    EXPECT_EQ(handle.BuscaDocumentos(), 0);
    EXPECT_TRUE(m_servidor.UltimoPedido("nfeDistDFeInteresse").contains("<ultNSU>000000000000001</ultNSU>"));
    // The stored row copies the summary's fields. Its NSU is the docZip attribute and its state
    // starts at 0.
    EXPECT_EQ(Texto("SELECT FK_EMPRESA, CHAVENFE, NSU, CNPJEMIT, NOMEEMIT, IEEMIT, DTEMISS, VALOR, SITUACAO "
                    "FROM MANIFESTONFE").toStdString(),
              ("1 " + kChave765 + QStringLiteral(" 000000000000001 11222333000181 FORNECEDOR ÁGIL 111222333444 "
                                                 "2026-12-10T09:15:00.0000 150.00 0")).toStdString());
}

// The service hands out batches: the search asks again after each batch's
// last NSU until it reaches the greatest, has nothing more, or refuses for
// asking too often (the batches read before stay).
TEST_F(ManifestoTest, TheSearchAsksBatchAfterBatchUntilTheGreatestNsu)
{
    // Respostas are handed out in order, one per request. Pedidos is the number of requests this
    // case expects, and Novas the rows it expects to store.
    struct Caso {
        const char* Nome;
        QList<QByteArray> Respostas;
        int Pedidos;
        int Novas;
        const char* UltimoPedido;  // ultNSU of the last request
    };
    const QByteArray nota765 = DocZip("000000000000002", "resNFe_v1.01.xsd", ResNFe(kChave765));
    const QByteArray nota766 = DocZip("000000000000005", "resNFe_v1.01.xsd", ResNFe(kChave766));
    // In the first case, ultNSU 2 is below maxNSU 5, so a second request follows; that answer
    // reaches 5, so the trailing 137 is never asked for. In the second, 137 ends the loop. In the
    // third, 656 after one batch ends it without an exception and keeps the first batch's row.
    const QList<Caso> casos = {
        {"up to the greatest",
         {RetDist("138", nota765, "000000000000002", "000000000000005"),
          RetDist("138", nota766, "000000000000005", "000000000000005"), RetDist("137", QByteArray())},
         2, 2, "000000000000002"},
        {"nothing more",
         {RetDist("138", nota765, "000000000000002", "000000000000009"), RetDist("137", QByteArray(), "000000000000002", "000000000000009")},
         2, 1, "000000000000002"},
        {"asked too often",
         {RetDist("138", nota765, "000000000000002", "000000000000009"), RetDist("656", QByteArray(), "000000000000002", "000000000000009")},
         2, 1, "000000000000002"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // Clears the rows so each case starts again from NSU zero.
        m_banco.Execute({"DELETE FROM MANIFESTONFE"});
        TNfeWebService servico = Servico();
        TManifestoHandle handle(&servico);
        // The server counts requests across the whole test, so each case compares the difference.
        const int antes = m_servidor.Pedidos("nfeDistDFeInteresse");
        m_servidor.RespondeEmSequencia("nfeDistDFeInteresse", caso.Respostas);
        EXPECT_EQ(handle.BuscaDocumentos(), caso.Novas);
        EXPECT_EQ(m_servidor.Pedidos("nfeDistDFeInteresse") - antes, caso.Pedidos);
        EXPECT_TRUE(m_servidor.UltimoPedido("nfeDistDFeInteresse")
                        .contains(QByteArray("<ultNSU>") + caso.UltimoPedido + "</ultNSU>"));
        EXPECT_EQ(Texto("SELECT COUNT(*) FROM MANIFESTONFE").toStdString(), std::to_string(caso.Novas));
        // Empties the sequence so an unused answer, such as the first case's 137, cannot reach the
        // next case.
        m_servidor.RespondeEmSequencia("nfeDistDFeInteresse", {});
    }
    // Refused on the first request: the clerk sees why.
    m_banco.Execute({"DELETE FROM MANIFESTONFE"});
    TNfeWebService servico = Servico();
    TManifestoHandle handle(&servico);
    // Here 656 comes before any batch was read, so BuscaDocumentos throws instead of returning a
    // count.
    m_servidor.RespondeEmSequencia("nfeDistDFeInteresse", {RetDist("656", QByteArray())});
    EXPECT_THROW(handle.BuscaDocumentos(), EKxError);
}

TEST_F(ManifestoTest, AKeyReturnedTwiceEndsAsOneRowAndFullDocumentsAndEventsAreSkipped)
{
    // Another company of the database holds the same key: its row stays.
    m_banco.Execute({QStringLiteral("INSERT INTO MANIFESTONFE (PK_MANIFESTO, FK_EMPRESA, CHAVENFE, SITUACAO) "
                                    "VALUES (GEN_ID(MANIFESTONFE, 1), 2, '%1', '1')")
                         .arg(kChave765)});
    TNfeWebService servico = Servico();
    TManifestoHandle handle(&servico);
    // One answer carries two summaries of kChave765 (NSU 1 at 1.00, NSU 3 at 2.00), a full procNFe
    // and a resEvento. The expected single company 1 row holds NSU 3 and 2.00, so the later
    // summary replaces the earlier one and the other schemas add no rows.
    m_servidor.Responde("nfeDistDFeInteresse",
                        RetDist("138", DocZip("000000000000001", "resNFe_v1.01.xsd", ResNFe(kChave765, "1.00")) +
                                           DocZip("000000000000002", "procNFe_v4.00.xsd", "<nfeProc/>") +
                                           DocZip("000000000000003", "resNFe_v1.01.xsd", ResNFe(kChave765, "2.00")) +
                                           DocZip("000000000000004", "resEvento_v1.01.xsd", "<resEvento/>")));
    handle.BuscaDocumentos();
    EXPECT_EQ(Texto("SELECT CHAVENFE, NSU, VALOR FROM MANIFESTONFE WHERE FK_EMPRESA = 1").toStdString(),
              (kChave765 + " 000000000000003 2.00").toStdString());
    // The company 2 row with the same key keeps its state 1, so the search touches only the
    // current company's rows.
    EXPECT_EQ(Texto("SELECT SITUACAO FROM MANIFESTONFE WHERE FK_EMPRESA = 2"), "1");
}

TEST_F(ManifestoTest, TheListFiltersByStateAndNumberAndShowsOnlyTheCompanysRows)
{
    Linha(kChave765, "0");
    Linha(kChave766, "1");
    m_banco.Execute({QStringLiteral("INSERT INTO MANIFESTONFE (PK_MANIFESTO, FK_EMPRESA, CHAVENFE, SITUACAO, DTEMISS) "
                                    "VALUES (GEN_ID(MANIFESTONFE, 1), 2, '%1', '0', CURRENT_TIMESTAMP)")
                         .arg(kChave765)});
    // No service is passed because listing only reads the database.
    TManifestoHandle handle(nullptr);
    struct Caso {
        int Situacao;
        const char* Numero;
        QString Esperado;  // numbers listed
    };
    // The filter "765' --" must neither fail nor widen the result: it still lists only 765.
    // Filtering state 1 with number 765 lists nothing, because 765 is in state 0.
    const QList<Caso> casos = {
        {0, "", "000000765"},
        {TManifestoHandle::Todos, "", "000000765 000000766"},
        {TManifestoHandle::Todos, "766", "000000766"},
        {TManifestoHandle::Todos, "765' --", "000000765"},
        {1, "765", ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::to_string(caso.Situacao) + " " + caso.Numero);
        handle.Filtro.Situacao = caso.Situacao;
        handle.Filtro.Numero = QString::fromUtf8(caso.Numero);
        TKxDataSet* lista = handle.Lista();
        QStringList numeros;
        // NUMERO is compared trimmed and holds nine digits, as in "000000765".
        for (lista->First(); !lista->Eof(); lista->Next())
            numeros << lista->FieldByName(QStringLiteral("NUMERO"))->AsString().trimmed();
        EXPECT_EQ(numeros.join(QLatin1Char(' ')).toStdString(), caso.Esperado.toStdString());
    }
}

TEST_F(ManifestoTest, AnAnswer135SetsTheStateAndAnyOtherListsTheAnswersFields)
{
    TNfeWebService servico = Servico();
    TManifestoHandle handle(&servico);
    struct Caso {
        int Evento;
        const char* Tipo;
        const char* Resposta;
        const char* Situacao;
    };
    // With answer 135, Ciencia sets state 4, Confirmacao 1, Desconhecimento 2 and NaoRealizada 3.
    // Answer 573 leaves the row at state 0.
    const QList<Caso> casos = {
        {TManifestoHandle::Ciencia, "210210", "135", "4"},
        {TManifestoHandle::Confirmacao, "210200", "135", "1"},
        {TManifestoHandle::Desconhecimento, "210220", "135", "2"},
        {TManifestoHandle::NaoRealizada, "210240", "135", "3"},
        {TManifestoHandle::Confirmacao, "210200", "573", "0"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Tipo + std::string(" ") + caso.Resposta);
        // A fresh row per case, so one case's state cannot carry into the next.
        const qint64 linha = Linha(kChave765);
        m_servidor.Responde("nfeRecepcaoEvento", RetEvento(kChave765, caso.Resposta, caso.Tipo));
        const QString mensagem =
            handle.Manifesta(linha, caso.Evento, QStringLiteral("Mercadoria nunca chegou"));
        const QByteArray pedido = m_servidor.UltimoPedido("nfeRecepcaoEvento");
        EXPECT_TRUE(pedido.contains("<cOrgao>91</cOrgao>"));
        EXPECT_TRUE(pedido.contains(QByteArray("<tpEvento>") + caso.Tipo + "</tpEvento>"));
        EXPECT_TRUE(pedido.contains("<SignatureValue>"));
        EXPECT_EQ(Texto(QStringLiteral("SELECT SITUACAO FROM MANIFESTONFE WHERE PK_MANIFESTO = %1").arg(linha)),
                  caso.Situacao);
        // An accepted event returns empty text. Otherwise each field of the event answer is listed
        // as "name: value" ending in \r, in the answer's order.
        if (QByteArray(caso.Resposta) == "135")
            EXPECT_EQ(mensagem, "");
        else
            EXPECT_EQ(mensagem, QStringLiteral("cStat: 573\rxMotivo: Motivo 573\rchNFe: ") + kChave765 +
                                    "\rtpEvento: 210200\rxEvento: Manifesto\rnSeqEvento: 1\r"
                                    "dhRegEvento: 2026-12-15T10:00:06-03:00\rnProt: 891260000000001\r");
    }
    // One request per case, five in all, including the rejected one.
    EXPECT_EQ(m_servidor.Pedidos("nfeRecepcaoEvento"), 5);
}

TEST_F(ManifestoTest, AJustificationNeedsMoreThanFifteenCharactersAndAManifestedRowStays)
{
    // A manifest justification must be longer than 15 characters: 16 passes and 15 fails.
    EXPECT_TRUE(TManifestoHandle::JustificativaValida(QString(16, QLatin1Char('x'))));
    EXPECT_FALSE(TManifestoHandle::JustificativaValida(QString(15, QLatin1Char('x'))));
    EXPECT_EQ(MensagemDe([] {
                  // MontaEvento refuses the same 15-character justification for NaoRealizada and
                  // throws MsgJustificativa with a leading dash.
                  TManifestoHandle::MontaEvento(kChave765, QStringLiteral("99888777000166"),
                                                TManifestoHandle::NaoRealizada, QString(15, QLatin1Char('x')), true,
                                                QStringLiteral("2026-12-15T10:00:00-03:00"), 1);
              }),
              "-" + TManifestoHandle::MsgJustificativa);
    TManifestoHandle handle(nullptr);
    const qint64 manifestada = Linha(kChave765, "1");
    const qint64 livre = Linha(kChave766, "0");
    // Exclui returns false and keeps a row in state 1. It deletes the state 0 row, so only
    // kChave765 remains.
    EXPECT_FALSE(handle.Exclui(manifestada));
    EXPECT_TRUE(handle.Exclui(livre));
    EXPECT_EQ(Texto("SELECT CHAVENFE FROM MANIFESTONFE"), kChave765);
}

TEST_F(ManifestoTest, DownloadStoresTheDocumentsXml)
{
    TNfeWebService servico = Servico();
    TManifestoHandle handle(&servico);
    const qint64 linha = Linha(kChave765);
    const QByteArray nota = "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe/></nfeProc>";
    m_servidor.Responde("nfeDistDFeInteresse", RetDist("138", DocZip("000000000000005", "procNFe_v4.00.xsd", nota)));
    // The download asks for the row's key. The decompressed nfeProc is stored in the XML column
    // byte for byte.
    handle.BaixaXML(linha);
    EXPECT_TRUE(m_servidor.UltimoPedido("nfeDistDFeInteresse").contains("<chNFe>" + kChave765.toLatin1() + "</chNFe>"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT XML FROM MANIFESTONFE WHERE PK_MANIFESTO = %1").arg(linha)),
              QString::fromUtf8(nota));
}

// One bad document of an answer used to discard the whole answer, and the
// search, asking again from the same NSU, never moved past it. Each bad one
// is now listed with its NSU and why, the good ones kept, the NSU moved on.
TEST_F(ManifestoTest, ABadDocumentIsListedWithItsNsuWhileTheGoodOnesAreKeptAndTheSearchMovesOn)
{
    // Unlike DocZip, this takes the body as given, so the cases can put invalid base64 or gzip
    // straight into the element.
    const auto docZip = [](const char* nsu, const QByteArray& conteudo) {
        return QByteArray("<docZip NSU=\"") + nsu + "\" schema=\"resNFe_v1.01.xsd\">" + conteudo + "</docZip>";
    };
    struct Caso {
        QByteArray Documento;
        const char* Listado;
    };
    // Each bad document has the line Descartados must hold for it, in answer order. The bodies
    // are: plain text, a gzip cut to 30 bytes, "@@@@", 9 MB of spaces that compress small but pass
    // 8 MB inflated, no NSU attribute, truncated XML, and a key with a quote.
    const QList<Caso> ruins = {
        {docZip("000000000000002", QByteArray("isto não é gzip").toBase64()),
         "NSU 000000000000002: o documento veio corrompido e não pôde ser descompactado."},
        {docZip("000000000000003", Gzip(ResNFe(kChave766)).left(30).toBase64()),
         "NSU 000000000000003: o documento veio incompleto e não pôde ser descompactado."},
        {docZip("000000000000004", "@@@@"), "NSU 000000000000004: o documento não veio em base64 válido."},
        {docZip("000000000000005", Gzip(QByteArray(9 * 1024 * 1024, ' ')).toBase64()),
         "NSU 000000000000005: o documento passou de 8 MB descompactado, o tamanho aceito."},
        {"<docZip schema=\"resNFe_v1.01.xsd\">" + Gzip(ResNFe(kChave766)).toBase64() + "</docZip>",
         "NSU (sem número): o documento veio sem um NSU válido."},
        {DocZip("000000000000007", "resNFe_v1.01.xsd", "<resNFe><chNFe>3526"),
         "NSU 000000000000007: o documento é um resumo de NF-e ilegível."},
        {DocZip("000000000000008", "resNFe_v1.01.xsd", ResNFe(QStringLiteral("3526' OR 1=1"))),
         "NSU 000000000000008: o documento traz uma chave de NF-e inválida (3526' OR 1=1)."},
    };
    // Good summaries at NSU 1 and 9 surround the bad ones. This shows a bad document neither drops
    // its neighbours nor holds the NSU back.
    QByteArray documentos = DocZip("000000000000001", "resNFe_v1.01.xsd", ResNFe(kChave765));
    QStringList listados;
    for (const Caso& caso : ruins) {
        documentos += caso.Documento;
        listados << QString::fromUtf8(caso.Listado);
    }
    documentos += DocZip("000000000000009", "resNFe_v1.01.xsd", ResNFe(kChave766));
    TNfeWebService servico = Servico();
    TManifestoHandle handle(&servico);
    // ultNSU 9 is below maxNSU 12, so one more request follows; the 137 answer ends the search
    // with two requests.
    m_servidor.RespondeEmSequencia("nfeDistDFeInteresse",
                                   {RetDist("138", documentos, "000000000000009", "000000000000012"),
                                    RetDist("137", QByteArray(), "000000000000009", "000000000000012")});
    EXPECT_EQ(handle.BuscaDocumentos(), 2);
    EXPECT_EQ(handle.Descartados().join(QLatin1Char('\n')).toStdString(), listados.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(m_servidor.Pedidos("nfeDistDFeInteresse"), 2);
    EXPECT_TRUE(m_servidor.UltimoPedido("nfeDistDFeInteresse").contains("<ultNSU>000000000000009</ultNSU>"));
    EXPECT_EQ(Texto("SELECT CHAVENFE, NSU FROM MANIFESTONFE ORDER BY NSU").toStdString(),
              (kChave765 + " 000000000000001 | " + kChave766 + " 000000000000009").toStdString());
    // The next search starts after what was stored, the bad ones behind it.
    m_servidor.RespondeEmSequencia("nfeDistDFeInteresse", {RetDist("137", QByteArray())});
    EXPECT_EQ(handle.BuscaDocumentos(), 0);
    // Descartados is cleared at the start of each search.
    EXPECT_TRUE(handle.Descartados().isEmpty());
    EXPECT_TRUE(m_servidor.UltimoPedido("nfeDistDFeInteresse").contains("<ultNSU>000000000000009</ultNSU>"));
}

// An answer within the size limit held 383 documents of almost 8 MB each,
// all inflated at once. One answer now inflates no more than its allowance:
// the documents past it are asked again, after the last one taken, and none
// is lost.
TEST_F(ManifestoTest, AnAnswerPastTheInflatedAllowanceLeavesTheRestForTheNextQuery)
{
    // Each padding is 1/8.5 of the allowance. Eight summaries come to about 0.94 of it and nine to
    // about 1.06, so the eighth is the last taken. Repeated 'x' compresses well, so the whole
    // answer stays under a quarter of TamanhoMaximoResposta.
    const QByteArray enchimento(int(TNfeWebService::TamanhoMaximoDistribuicao / 8.5), 'x');
    QList<QByteArray> documentos;
    QStringList chaves;
    for (int i = 1; i <= 10; ++i) {
        // Each key differs by i, zero-padded to nine digits, so the ten summaries give ten
        // distinct keys.
        const QString chave = QStringLiteral("3526121122233300018155001%1").arg(i, 9, 10, QLatin1Char('0')) +
                              QStringLiteral("1000000000");
        chaves << chave;
        QByteArray resumo = ResNFe(chave);
        resumo.insert(resumo.indexOf("</resNFe>"), "<xPad>" + enchimento + "</xPad>");
        documentos << DocZip(QByteArray::number(i).rightJustified(15, '0').constData(), "resNFe_v1.01.xsd", resumo);
    }
    const QByteArray todos = documentos.join();
    ASSERT_LT(todos.size(), TNfeWebService::TamanhoMaximoResposta / 4);
    // Confirms that all ten padded summaries exceed the allowance, so the split really happens.
    ASSERT_GT(10 * enchimento.size(), TNfeWebService::TamanhoMaximoDistribuicao);
    TNfeWebService servico = Servico();
    TManifestoHandle handle(&servico);
    m_servidor.RespondeEmSequencia(
        "nfeDistDFeInteresse",
        {RetDist("138", todos, "000000000000010", "000000000000010"),
         RetDist("138", documentos[8] + documentos[9], "000000000000010", "000000000000010")});
    EXPECT_EQ(handle.BuscaDocumentos(), 10);
    EXPECT_TRUE(handle.Descartados().isEmpty()) << handle.Descartados().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m_servidor.Pedidos("nfeDistDFeInteresse"), 2);
    // Eight documents fit: the second query asks after the eighth.
    EXPECT_TRUE(m_servidor.UltimoPedido("nfeDistDFeInteresse").contains("<ultNSU>000000000000008</ultNSU>"));
    // All ten keys end up stored once across the two answers.
    EXPECT_EQ(Texto("SELECT COUNT(DISTINCT CHAVENFE) FROM MANIFESTONFE"), "10");
}

} // namespace
