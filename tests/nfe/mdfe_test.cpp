// Manifests of the notes a truck carries: the record and its lock, the
// document as the official schema takes it, its numbering, and its life
// against the loopback authority.
#include "nfeservidor_fixture.h"

#include "damdfe.h"
#include "mdfe_uf_perc.h"
#include "mdfehandle.h"
#include "mdfeitem.h"
#include "mdfetransp.h"
#include "nfeesquema.h"

#include "empresa.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using nfeteste::MensagemDe;

// The MDF-e namespace attribute, added to every canned root element.
const char* const NsMdfe = "xmlns=\"http://www.portalfiscal.inf.br/mdfe\"";

// Returns the text of the first element with that name; the element may have attributes but no
// child elements. When no element matches it returns "<ausente>", so a missing element fails the
// comparison with a readable value.
QString Elemento(const QByteArray& xml, const QString& nome)
{
    const QRegularExpression re(QStringLiteral("<%1(?: [^>]*)?>([^<]*)</%1>").arg(nome));
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(xml));
    return m.hasMatch() ? m.captured(1) : QStringLiteral("<ausente>");
}

// Counts non-overlapping occurrences of the exact text, tags included.
int Ocorrencias(const QByteArray& xml, const QByteArray& texto)
{
    return int(xml.count(texto));
}

// A key of model 58 in the schema's form, for the canned answers.
QString ChaveFicticia()
{
    // Builds the same key on every call. The canned answers carry this key rather than the
    // manifest's own, which is why the tests check CHAVEMDFE only by its length of 44.
    TNfeChaveAcesso chave;
    chave.cUF = QStringLiteral("35");
    chave.AAMM = QStringLiteral("2612");
    chave.CNPJ = QStringLiteral("12345678000195");
    chave.Modelo = QStringLiteral("58");
    chave.Serie = QStringLiteral("001");
    chave.Numero = QStringLiteral("000000007");
    chave.TpEmis = QStringLiteral("1");
    chave.cNF = QStringLiteral("12345670");
    return chave.Chave();
}

// Without a receipt the infRec element is left out, as in the 204 rejection.
QByteArray RetEnvi(const char* cStat, const char* xMotivo, bool recibo = true)
{
    return QByteArray("<retEnviMDFe ") + NsMdfe + " versao=\"3.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
           "<verAplic>RS20231</verAplic><cStat>" + cStat + "</cStat><xMotivo>" + xMotivo + "</xMotivo>"
           + (recibo ? QByteArray("<infRec><nRec>351000000054321</nRec><dhRecbto>2026-12-16T10:00:00-03:00</dhRecbto>"
                                  "<tMed>1</tMed></infRec>")
                     : QByteArray())
           + "</retEnviMDFe>";
}

// A null nProt leaves out the protocol number, as in rejection 611.
QByteArray ProtMDFe(const QString& chave, const char* cStat, const char* xMotivo, const char* nProt)
{
    return QByteArray("<protMDFe versao=\"3.00\"><infProt><tpAmb>2</tpAmb><verAplic>RS20231</verAplic><chMDFe>")
           + chave.toLatin1() + "</chMDFe><dhRecbto>2026-12-16T10:00:05-03:00</dhRecbto>"
           + (nProt ? QByteArray("<nProt>") + nProt + "</nProt>" : QByteArray())
           + "<digVal>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</digVal><cStat>" + cStat + "</cStat><xMotivo>" + xMotivo
           + "</xMotivo></infProt></protMDFe>";
}

// Defaults to 104 (lot processed). The test of late authorisation passes 105 and an empty protocol
// instead.
QByteArray RetConsReci(const QByteArray& protocolo, const char* cStat = "104")
{
    return QByteArray("<retConsReciMDFe ") + NsMdfe + " versao=\"3.00\"><tpAmb>2</tpAmb><verAplic>RS20231</verAplic>"
           "<nRec>351000000054321</nRec><cStat>" + cStat + "</cStat><xMotivo>Lote processado</xMotivo><cUF>35</cUF>"
           + protocolo + "</retConsReciMDFe>";
}

QByteArray RetConsSit(const QByteArray& protocolo)
{
    return QByteArray("<retConsSitMDFe ") + NsMdfe + " versao=\"3.00\"><tpAmb>2</tpAmb><verAplic>RS20231</verAplic>"
           "<cStat>100</cStat><xMotivo>Autorizado o uso do MDF-e</xMotivo><cUF>35</cUF>"
           + protocolo + "</retConsSitMDFe>";
}

// The event type and status vary, so one builder serves cancellation, closing and a refused event.
QByteArray RetEvento(const QString& chave, const char* tpEvento, const char* cStat, const char* xMotivo)
{
    return QByteArray("<retEventoMDFe ") + NsMdfe + " versao=\"3.00\"><infEvento><tpAmb>2</tpAmb>"
           "<verAplic>RS20231</verAplic><cOrgao>35</cOrgao><cStat>" + cStat + "</cStat><xMotivo>" + xMotivo
           + "</xMotivo><chMDFe>" + chave.toLatin1() + "</chMDFe><tpEvento>" + tpEvento
           + "</tpEvento><xEvento>Evento</xEvento><nSeqEvento>1</nSeqEvento>"
             "<dhRegEvento>2026-12-16T10:10:00-03:00</dhRegEvento><nProt>935260000000001</nProt></infEvento>"
             "</retEventoMDFe>";
}

// Company 1 (SP, CNPJ of the test certificate), an MDF-e series numbered from
// 7, a carrier, and three authorised notes delivered to Rio de Janeiro,
// Curitiba and Rio de Janeiro again.
class MdfeTest : public nfeteste::NfeServidorTest {
protected:
    // Saves the company id for the destructor. It appends an MDFe-Homologacao section that maps
    // the four services to loopback URLs, plus a QR-code base. It also shortens the static wait
    // between receipt queries to 10 ms, which stays set after the fixture ends.
    MdfeTest() : m_empresaAntiga(RunTimeSession()->GetERPInfo()->IdEmpresa)
    {
        // Builds and discards one signature object from the test certificate before any SQL runs.
        TNfeAssinatura aquece(nfeteste::A1());
        Q_UNUSED(aquece);
        QFile ini(m_configuracao.ArquivoServidores);
        ini.open(QIODevice::Append);
        QByteArray texto = "\n[MDFe-Homologacao]\n";
        for (const char* servico : {"MDFeRecepcao", "MDFeRetRecepcao", "MDFeConsulta", "MDFeRecepcaoEvento"})
            texto += QByteArray(servico) + "=" + m_servidor.Url("ws/" + QString::fromLatin1(servico)).toUtf8() + "\n";
        texto += "QRCode=https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode\n";
        ini.write(texto);
        ini.close();
        TMDFeHandle::MilissegundosEntreTentativas = 10;

        RunTimeSession()->GetERPInfo()->IdEmpresa = 1;
        // Series MD1 is model 58 and numbers company 1 from 7. Client 900 has address 901 in RJ
        // (3304557) and address 902 in PR (4106902). Client 903 has a CPF and is the carrier.
        QStringList sql = {
            "Update AllEmpresas Set CNPJ = '12.345.678/0001-95', IE = '111222333444', ENDERECO = 'Rua das Flores', "
            "NUMERO = '100', BAIRRO = 'Centro', CEP = '01001-000', DDD = '11', TELEFONE = '33334444', "
            "NOMEREDUZIDO = 'Teste' Where Pk_Empresas = 1",
            "Update FatPreferencia Set AmbienteNFe = '2'",
            "Insert Into FatSerieNota (Pk_SerieNota, ModeloDocto, Serie) Values ('MD1', '58', '1')",
            "Insert Into FatSerieNotaEmpresa (Pk_SerieNotaEmpresa, Fk_Empresa, Fk_SerieNota, ProximaNota) "
            "Values (9001, 1, 'MD1', 7)",
            "Insert Into AllCliFor (Pk_CliFor, Nome) Values (900, 'Cliente do Teste')",
            "Insert Into AllCliFor (Pk_CliFor, Nome, Cpf) Values (903, 'Joao Motorista', '123.456.789-09')",
            "Insert Into AllEndCliFor (Pk_EndCliFor, Fk_CliFor, Fk_Municipio, Fk_UF) Values (901, 900, 3304557, 'RJ')",
            "Insert Into AllEndCliFor (Pk_EndCliFor, Fk_CliFor, Fk_Municipio, Fk_UF) Values (902, 900, 4106902, 'PR')",
        };
        // Notes 501, 502 and 503 go to 901, 902 and 901 respectively. The loop gives each the same
        // TotalGeral of 1000.25 and PesoBruto of 1500.5, so the cargo totals 3000.75 and 4501.5.
        const int entregas[] = {901, 902, 901};
        for (int i = 0; i < 3; ++i) {
            const int pk = 501 + i;
            const QString chave = nfeteste::ChaveTeste(QStringLiteral("12345678000195"), QString::number(pk)).Chave();
            m_chavesNFe << chave;
            // Each note gets four linked rows: PedidoNota, Nota, NotaSaida in status 2, and Nfe
            // with the note's key and an authorisation protocol.
            sql << QStringLiteral("Insert Into PedidoNota (Pk_PedidoNota, Fk_Empresa, Fk_CliFor, Fk_Transp, Numero, "
                                  "TotalGeral, PesoBruto) Values (%1, 1, 900, 903, '%2', 1000.25, 1500.5)")
                       .arg(pk)
                       .arg(pk)
                << QStringLiteral("Insert Into Nota (Pk_PedidoNota, Id_Nfe) Values (%1, '%2')").arg(pk).arg(chave)
                << QStringLiteral("Insert Into NotaSaida (Pk_PedidoNota, Fk_NotaSaidaStatus, Fk_EndEntrega) "
                                  "Values (%1, 2, %2)")
                       .arg(pk)
                       .arg(entregas[i])
                << QStringLiteral("Insert Into Nfe (Pk_PedidoNota, Id_Nfe, NumProtocoloRec) Values (%1, '%2', "
                                  "'135260000012345')")
                       .arg(pk)
                       .arg(chave);
        }
        m_banco.Execute(sql);
        // Reloads the session's company after the update, so the document uses the new CNPJ, IE
        // and address.
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
    }
    ~MdfeTest() override { RunTimeSession()->GetERPInfo()->IdEmpresa = m_empresaAntiga; }

    // A manifest of the three notes, saved as the screen saves it.
    qint64 NovoManifesto(const QString& capacidade = QStringLiteral("6789.5"))
    {
        // The plate is typed in lower case with a dash, and the capacity is a parameter, so the
        // tests can check normalisation and rounding.
        TMdfeTransp m;
        m.LoadNew();
        m.Append();
        m.SetFieldAsString(TMdfeTransp::Fk_serie, QStringLiteral("MD1"));
        m.SetFieldAsString(TMdfeTransp::Fk_uf_ini, QStringLiteral("SP"));
        m.SetFieldAsString(TMdfeTransp::Fk_uf_fin, QStringLiteral("PR"));
        m.SetFieldAsString(TMdfeTransp::Rntcr, QStringLiteral("12345678"));
        m.SetFieldAsString(TMdfeTransp::Ciot, QStringLiteral("123456789012"));
        m.SetFieldAsString(TMdfeTransp::Veic_placa, QStringLiteral("abc-1d23"));
        m.SetFieldAsString(TMdfeTransp::Veic_uf, QStringLiteral("SP"));
        m.SetFieldAsString(TMdfeTransp::Veic_tipo, QStringLiteral("01"));
        m.FieldByName(QStringLiteral("VEIC_CAPAC_KG"))->SetAsString(capacidade);
        m.FieldByName(QStringLiteral("VEIC_CAPAC_M3"))->SetAsString(QStringLiteral("40.5"));
        m.FieldByName(QStringLiteral("VEIC_TARA_KG"))->SetAsString(QStringLiteral("6788.5"));
        m.SetFieldAsString(TMdfeTransp::Nome_condutor, QStringLiteral("JOAO MOTORISTA"));
        m.SetFieldAsString(TMdfeTransp::Cpf_condutor, QStringLiteral("12345678909"));
        m.SetFieldAsString(TMdfeTransp::RespSeguro, QStringLiteral("1"));
        m.SetFieldAsString(TMdfeTransp::CpfCnpj, QStringLiteral("12.345.678/0001-95"));
        m.SetFieldAsString(TMdfeTransp::Seguradora, QStringLiteral("Seguradora Teste"));
        m.SetFieldAsString(TMdfeTransp::CnpjSeg, QStringLiteral("98765432000198"));
        m.SetFieldAsString(TMdfeTransp::Apolice, QStringLiteral("AP123"));
        m.SetFieldAsString(TMdfeTransp::SegAverbacao, QStringLiteral("AV456"));
        m.SetFieldAsString(TMdfeTransp::Obs, QStringLiteral("Carga frágil"));
        // One route state (MG) and three items, one per note, in the order 501, 502, 503.
        TMDFe_Uf_Perc* percurso = m.GetPercurso();
        percurso->Append();
        percurso->SetFieldAsString(TMDFe_Uf_Perc::Fk_uf, QStringLiteral("MG"));
        percurso->Post();
        TMDFeItem* itens = m.GetItens();
        for (int i = 0; i < 3; ++i) {
            itens->Append();
            itens->SetFieldAsInteger(TMDFeItem::Fk_pedidonota, 501 + i);
            itens->SetFieldAsString(TMDFeItem::Chv_nfe, m_chavesNFe[i]);
            itens->Post();
        }
        // The transaction opens before Post and ApplyUpdates, and commits the header and its
        // children together.
        TKxTransacao transacao(GetDefaultConnection());
        m.Post();
        m.ApplyUpdates(0);
        transacao.Commit();
        return m.GetFieldAsLargeInt(TMdfeTransp::Pk_mdfe);
    }

    // Keeps the record and its handle in one heap object, because SetMDFe stores the record's
    // address. Returning a unique_ptr keeps that address valid for as long as the handle lives.
    struct THandle {
        TMdfeTransp Mdfe;
        TMDFeHandle Handle;
    };
    std::unique_ptr<THandle> Abre(qint64 pk)
    {
        auto h = std::make_unique<THandle>();
        h->Mdfe.LoadByPk(pk);
        h->Handle.SetMDFe(&h->Mdfe);
        h->Handle.SetCertificado(&nfeteste::A1());
        h->Handle.SetConfiguracao(m_configuracao);
        return h;
    }

    // The column name is spliced in and the key is bound as a parameter. An absent row yields a
    // null QVariant.
    QVariant Coluna(qint64 pk, const char* coluna)
    {
        const QVector<kxsql::TRow> linhas = kxsql::Select(
            GetDefaultConnection(), QStringLiteral("SELECT %1 FROM MDFE WHERE PK_MDFE = :PK").arg(coluna),
            {{QStringLiteral("PK"), pk}});
        return linhas.isEmpty() ? QVariant() : linhas[0][0];
    }

    // An authorised manifest, as a first send leaves it.
    qint64 Autorizado()
    {
        // One send: receipt 103, then authorisation 100 from the receipt query.
        const qint64 pk = NovoManifesto();
        m_servidor.Responde("mdfeRecepcaoLote", RetEnvi("103", "Arquivo recebido com sucesso"));
        m_servidor.Responde("mdfeRetRecepcao",
                            RetConsReci(ProtMDFe(ChaveFicticia(), "100", "Autorizado o uso do MDF-e", "935260000012345")));
        Abre(pk)->Handle.EnviarMDFe();
        return pk;
    }

    TKxTestDatabase m_banco;
    int m_empresaAntiga;
    QStringList m_chavesNFe;
};

// ---------------------------------------------------------------------------
// The record

TEST_F(MdfeTest, NovoComecaComStatus1Carroceria02EDataDoServidor)
{
    // A new record starts with status 1, body type 02, company 1, and an emission time within 5 s
    // of the server clock, and it already holds both child datasets.
    TMdfeTransp m;
    m.LoadNew();
    m.Append();
    EXPECT_EQ(m.GetFieldAsInteger(TMdfeTransp::Status), 1);
    EXPECT_EQ(m.GetFieldAsString(TMdfeTransp::Veic_tp_carroc), "02");
    EXPECT_EQ(m.GetFieldAsInteger(TMdfeTransp::Fk_empresa), 1);
    EXPECT_LT(std::abs(m.GetFieldAsDateTime(TMdfeTransp::Datahoraemis).secsTo(GetDefaultConnection()->DATETIME())), 5);
    EXPECT_NE(m.FindChild(QStringLiteral("MFDeItem")), nullptr);
    EXPECT_NE(m.FindChild(QStringLiteral("MFDePerc")), nullptr);
}

TEST_F(MdfeTest, Status100101E132BloqueiamAEdicao)
{
    // Statuses 100, 101 and 132 refuse Edit with a message. With validation off the same Edit
    // passes, the path used by the status updates. Cancel runs in both branches so the record is
    // never left in edit state.
    const qint64 pk = NovoManifesto();
    const struct {
        int status;
        bool bloqueado;
    } casos[] = {{1, false}, {204, false}, {100, true}, {101, true}, {132, true}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.status);
        m_banco.Execute({QStringLiteral("Update Mdfe Set Status = %1 Where Pk_Mdfe = %2").arg(caso.status).arg(pk)});
        TMdfeTransp m;
        m.LoadByPk(pk);
        const QString mensagem = MensagemDe([&] { m.Edit(); });
        if (caso.bloqueado) {
            EXPECT_EQ(mensagem, "Edição não permitida.");
            m.DisableValidation();
            EXPECT_EQ(MensagemDe([&] { m.Edit(); }), "<sem exceção>") << "the status updates edit it";
            m.Cancel();
            m.EnableValidation();
        } else {
            EXPECT_EQ(mensagem, "<sem exceção>");
            m.Cancel();
        }
    }
}

TEST_F(MdfeTest, NotasParaCidadesABADaoDuasDescargasAComDuasChaves)
{
    const qint64 pk = NovoManifesto();
    // Unloadings are grouped by municipality in order of first appearance. Notes 501 and 503 form
    // the 3304557 group with two keys, and 502 forms the 4106902 group.
    const QList<TMDFeHandle::TDescarga> descargas = TMDFeHandle::GetDescargas(pk);
    ASSERT_EQ(descargas.size(), 2);
    EXPECT_EQ(descargas[0].Ibge, "3304557");
    EXPECT_EQ(descargas[0].Chaves, (QStringList{m_chavesNFe[0], m_chavesNFe[2]}));
    EXPECT_EQ(descargas[1].Ibge, "4106902");
    EXPECT_EQ(descargas[1].Chaves, QStringList{m_chavesNFe[1]});
}

// ---------------------------------------------------------------------------
// The document

TEST_F(MdfeTest, XmlPassaNoEsquemaEAAssinaturaConfere)
{
    const qint64 pk = NovoManifesto();
    auto h = Abre(pk);
    // The document is checked against the schema. It is then written to the temp folder and its
    // signature verified by xmlsec1, using the infMDFe Id attribute and the test CA.
    const QByteArray xml = h->Handle.GerarXML();
    EXPECT_NO_THROW(TNfeEsquema::Valida(xml, "/mdfe/esquemas/mdfe_v3.00.xsd"));
    const QString arquivo = m_pasta.filePath("mdfe.xml");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xml);
    f.close();
    QString saida;
    EXPECT_EQ(nfeteste::TCertificadoTeste::Executa(
                  "xmlsec1", {"--verify", "--id-attr:Id", "infMDFe", "--trusted-pem",
                              nfeteste::TCertificadoTeste::Instancia().CaPem(), arquivo},
                  &saida),
              0)
        << saida.toStdString();

    EXPECT_EQ(Elemento(xml, "cUF"), "35");
    EXPECT_EQ(Elemento(xml, "tpAmb"), "2");
    EXPECT_EQ(Elemento(xml, "mod"), "58");
    // nMDF is the series number 7 without padding, though the NUMERO column stores "000007".
    EXPECT_EQ(Elemento(xml, "nMDF"), "7");
    EXPECT_EQ(Elemento(xml, "UFPer"), "MG");
    // cMunCarrega comes from the company's municipality, as the next test shows by changing it.
    EXPECT_EQ(Elemento(xml, "cMunCarrega"), "3550308");
    // The plate "abc-1d23" comes out in upper case with the dash removed.
    EXPECT_EQ(Elemento(xml, "placa"), "ABC1D23");
    EXPECT_EQ(Elemento(xml, "qNFe"), "3");
    // vCarga is 3 × 1000.25 and qCarga is 3 × 1500.5, written with four decimals.
    EXPECT_EQ(Elemento(xml, "vCarga"), "3000.75");
    EXPECT_EQ(Elemento(xml, "qCarga"), "4501.5000");
    EXPECT_EQ(Ocorrencias(xml, "<infMunDescarga>"), 2);
    EXPECT_EQ(Ocorrencias(xml, "<chNFe>"), 3);
    // The CIOT's responsible is the issuing company.
    EXPECT_TRUE(xml.contains("<infCIOT><CIOT>123456789012</CIOT><CNPJ>12345678000195</CNPJ></infCIOT>"));
    const QString cMDF = Elemento(xml, "cMDF");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{8}$")).match(cMDF).hasMatch()) << cMDF.toStdString();
    // cMDF is eight digits and is expected to differ from the document number.
    EXPECT_NE(cMDF.toInt(), 7);
    const QString qr = Elemento(xml, "qrCodMDFe");
    EXPECT_TRUE(qr.startsWith("https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode?chMDFe=")) << qr.toStdString();
    // The ampersand is escaped because Elemento returns the raw XML text.
    EXPECT_TRUE(qr.endsWith("&amp;tpAmb=2")) << qr.toStdString();
}

TEST_F(MdfeTest, CUFEDaEmpresaEDhEmiNoDeslocamentoDaUF)
{
    // Moves the company to PR and reloads it before the manifest is built.
    m_banco.Execute({"Update AllEmpresas Set Fk_Municipio = 4106902, Fk_UF = 'PR' Where Pk_Empresas = 1"});
    RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
    auto h = Abre(NovoManifesto());
    const QByteArray xml = h->Handle.GerarXML();
    EXPECT_EQ(Elemento(xml, "cUF"), "41");
    EXPECT_EQ(Elemento(xml, "cMunCarrega"), "4106902");
    EXPECT_TRUE(Elemento(xml, "dhEmi").endsWith("-03:00")) << Elemento(xml, "dhEmi").toStdString();
    const QString id = QRegularExpression(QStringLiteral("Id=\"MDFe([0-9]{44})\"")).match(QString::fromUtf8(xml)).captured(1);
    // The key's first two digits carry cUF 41. Offset 20, after cUF (2), AAMM (4) and CNPJ (14),
    // carries model 58.
    EXPECT_TRUE(id.startsWith("41")) << id.toStdString();
    EXPECT_EQ(id.mid(20, 2), "58");
}

TEST_F(MdfeTest, PesosArredondamComoUmaPessoaEAmbienteVemDaPreferencia)
{
    // Halves round up: 6789.5 gives 6790, 6788.5 gives 6789 and 40.5 gives 41.
    auto h = Abre(NovoManifesto(QStringLiteral("6789.5")));
    QByteArray xml = h->Handle.GerarXML();
    EXPECT_EQ(Elemento(xml, "capKG"), "6790");
    EXPECT_EQ(Elemento(xml, "tara"), "6789");
    EXPECT_EQ(Elemento(xml, "capM3"), "41");
    // The environment is read again from the preference on each GerarXML, so the same handle now
    // writes tpAmb 1.
    m_banco.Execute({"Update FatPreferencia Set AmbienteNFe = '1'"});
    xml = h->Handle.GerarXML();
    EXPECT_EQ(Elemento(xml, "tpAmb"), "1");
}

// ---------------------------------------------------------------------------
// Numbering

TEST_F(MdfeTest, PrimeiroEnvioNumeraESegundoMantem)
{
    // The 204 answer has no receipt, yet the first send numbers the record. The second send keeps
    // 000007 and does not advance the counter, which ends at 8.
    const qint64 pk = NovoManifesto();
    m_servidor.Responde("mdfeRecepcaoLote", RetEnvi("204", "Rejeicao: Duplicidade de MDF-e", false));
    auto h = Abre(pk);
    h->Handle.EnviarMDFe();
    EXPECT_EQ(Coluna(pk, "NUMERO").toString(), "000007");
    h->Handle.EnviarMDFe();
    EXPECT_EQ(Coluna(pk, "NUMERO").toString(), "000007");
    const QVector<kxsql::TRow> contador = kxsql::Select(
        GetDefaultConnection(), QStringLiteral("SELECT PROXIMANOTA FROM FATSERIENOTAEMPRESA WHERE PK_SERIENOTAEMPRESA = 9001"));
    EXPECT_EQ(contador[0][0].toInt(), 8);
    // A second manifest gets the next number.
    const qint64 outro = NovoManifesto();
    // The same 204 answer is still configured; the new manifest takes 000008.
    Abre(outro)->Handle.EnviarMDFe();
    EXPECT_EQ(Coluna(outro, "NUMERO").toString(), "000008");
}

TEST_F(MdfeTest, ManifestosSemNumeroConvivemMasUmNumeroRepetidoERecusado)
{
    // Two unnumbered manifests are saved without conflict.
    const qint64 a = NovoManifesto();
    const qint64 b = NovoManifesto();
    EXPECT_NE(a, b);
    m_banco.Execute({QStringLiteral("Update Mdfe Set Fk_Serie = 'MD1', Numero = '000050' Where Pk_Mdfe = %1").arg(a)});
    // Giving b the series and number already held by a must raise some error from the database.
    EXPECT_NE(MensagemDe([&] {
                  m_banco.Execute(
                      {QStringLiteral("Update Mdfe Set Fk_Serie = 'MD1', Numero = '000050' Where Pk_Mdfe = %1").arg(b)});
              }),
              "<sem exceção>");
}

TEST_F(MdfeTest, DuasConexoesNumerandoUmaSerieTemNumerosDistintos)
{
    // Two connections number the same series: the first takes 7 inside an open transaction.
    TKxConnection* segunda = m_banco.NewConnection();
    GetDefaultConnection()->StartTransaction();
    const int primeiro = TMDFeHandle::TomaNumero(1, QStringLiteral("MD1"));
    std::atomic<int> outro{0};
    // Written only by the thread and read after join, which orders the two accesses.
    QString erro;
    std::thread estacao([&] {
        try {
            segunda->StartTransaction();
            // The second connection's TomaNumero runs while the first transaction is still open.
            // Its expected 8 shows it reads the counter only after the first commit.
            outro = TMDFeHandle::TomaNumero(1, QStringLiteral("MD1"), segunda);
            segunda->Commit();
        } catch (const EKxError& e) {
            erro = e.Message();
        }
    });
    // Gives the thread time to reach TomaNumero before the first connection commits.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    GetDefaultConnection()->Commit();
    estacao.join();
    EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_EQ(primeiro, 7);
    EXPECT_EQ(outro, 8);
}

// ---------------------------------------------------------------------------
// Against the loopback authority

TEST_F(MdfeTest, AutorizacaoGuardaProtocoloChaveEMdfeProc)
{
    const qint64 pk = NovoManifesto();
    m_servidor.Responde("mdfeRecepcaoLote", RetEnvi("103", "Arquivo recebido com sucesso"));
    m_servidor.Responde("mdfeRetRecepcao",
                        RetConsReci(ProtMDFe(ChaveFicticia(), "100", "Autorizado o uso do MDF-e", "935260000012345")));
    // The returned text starts with protocol, receipt and status lines joined by \r\n, with labels
    // padded to one width.
    const QString texto = Abre(pk)->Handle.EnviarMDFe();
    EXPECT_TRUE(texto.startsWith("Protocolo: 935260000012345\r\nRecibo   : 351000000054321\r\nStatus   : 100 - "))
        << texto.toStdString();
    const QByteArray pedido = m_servidor.UltimoPedido("mdfeRecepcaoLote");
    EXPECT_TRUE(pedido.contains("mdfeCabecMsg")) << pedido.left(400).toStdString();
    // Either form of the lot id is accepted, padded or not.
    EXPECT_TRUE(pedido.contains("<idLote>000007</idLote>") || pedido.contains("<idLote>7</idLote>"));
    EXPECT_EQ(Coluna(pk, "STATUS").toInt(), 100);
    EXPECT_EQ(Coluna(pk, "PROTOCOLO").toString(), "935260000012345");
    EXPECT_EQ(Coluna(pk, "RECIBO").toString(), "351000000054321");
    EXPECT_EQ(Coluna(pk, "CHAVEMDFE").toString().size(), 44);
    // The stored XML is the mdfeProc, the signed document plus its protocol, and must pass that
    // schema.
    const QByteArray xml = Coluna(pk, "XML").toString().toUtf8();
    EXPECT_TRUE(xml.contains("<mdfeProc")) << xml.left(200).toStdString();
    EXPECT_NO_THROW(TNfeEsquema::Valida(xml, "/mdfe/esquemas/procMDFe_v3.00.xsd"));
    // Authorised: no longer sent nor edited.
    EXPECT_TRUE(MensagemDe([&] { Abre(pk)->Handle.EnviarMDFe(); }).startsWith("-"));
}

TEST_F(MdfeTest, RejeicaoFicaEditavelEEEnviadaDeNovoComAMesmaChave)
{
    const qint64 pk = NovoManifesto();
    m_servidor.Responde("mdfeRecepcaoLote", RetEnvi("103", "Arquivo recebido com sucesso"));
    m_servidor.Responde("mdfeRetRecepcao",
                        RetConsReci(ProtMDFe(ChaveFicticia(), "611", "Rejeicao: Placa invalida", nullptr)));
    // Rejection 611 stores the status and the key but leaves the record editable. The returned
    // text is the status line followed by 53 dashes.
    auto h = Abre(pk);
    const QString texto = h->Handle.EnviarMDFe();
    EXPECT_TRUE(texto.startsWith("Status   : 611 - Rejeicao: Placa invalida\r\n" + QString(53, '-'))) << texto.toStdString();
    EXPECT_EQ(Coluna(pk, "STATUS").toInt(), 611);
    const QString chave = Coluna(pk, "CHAVEMDFE").toString();
    ASSERT_EQ(chave.size(), 44);
    EXPECT_EQ(MensagemDe([&] { h->Mdfe.Edit(); }), "<sem exceção>");
    h->Mdfe.SetFieldAsString(TMdfeTransp::Veic_placa, QStringLiteral("XYZ9A88"));
    h->Mdfe.Post();

    // The lot answer 103 configured earlier still serves the second send, so two lot requests are
    // counted.
    m_servidor.Responde("mdfeRetRecepcao",
                        RetConsReci(ProtMDFe(ChaveFicticia(), "100", "Autorizado o uso do MDF-e", "935260000099999")));
    h->Handle.EnviarMDFe();
    EXPECT_EQ(Coluna(pk, "STATUS").toInt(), 100);
    // The resend reuses the stored key, so cMDF stays the same.
    EXPECT_EQ(Coluna(pk, "CHAVEMDFE").toString(), chave) << "cMDF survives the resend";
    EXPECT_EQ(Coluna(pk, "VEIC_PLACA").toString(), "XYZ9A88");
    EXPECT_EQ(m_servidor.Pedidos("mdfeRecepcaoLote"), 2);
}

TEST_F(MdfeTest, RespostaPerdidaDeixaORegistroComoEstava)
{
    const qint64 pk = NovoManifesto();
    // The connection is dropped on the lot service. Status, receipt and key stay as they were, but
    // the number was taken before sending and stays.
    m_servidor.DerrubaConexao("mdfeRecepcaoLote");
    EXPECT_NE(MensagemDe([&] { Abre(pk)->Handle.EnviarMDFe(); }), "<sem exceção>");
    EXPECT_EQ(Coluna(pk, "STATUS").toInt(), 1);
    EXPECT_TRUE(Coluna(pk, "RECIBO").toString().isEmpty());
    EXPECT_TRUE(Coluna(pk, "CHAVEMDFE").toString().isEmpty());
    EXPECT_EQ(Coluna(pk, "NUMERO").toString(), "000007") << "a number once given stays";
}

TEST_F(MdfeTest, ConsultaRegistraAutorizacaoTardia)
{
    const qint64 pk = NovoManifesto();
    // The batch is received, but its answer is still being processed.
    m_servidor.Responde("mdfeRecepcaoLote", RetEnvi("103", "Arquivo recebido com sucesso"));
    // Answer 105 carries no protocol, so the record stays at 103 with its key.
    m_servidor.Responde("mdfeRetRecepcao", RetConsReci({}, "105"));
    auto h = Abre(pk);
    h->Handle.EnviarMDFe();
    EXPECT_EQ(Coluna(pk, "STATUS").toInt(), 103);
    const QString chave = Coluna(pk, "CHAVEMDFE").toString();
    ASSERT_EQ(chave.size(), 44);
    // Closing is refused while the record is not authorised.
    EXPECT_TRUE(MensagemDe([&] { h->Handle.EncerrarMDFe(); }).startsWith("-"));

    m_servidor.Responde("mdfeConsultaMDF",
                        RetConsSit(ProtMDFe(chave, "100", "Autorizado o uso do MDF-e", "935260000055555")));
    // The query sends the stored key. The authorisation it returns then sets status, protocol and
    // mdfeProc as a first send would.
    const QString texto = h->Handle.ConsultarMDFe();
    EXPECT_EQ(texto, "\n\r100-Autorizado o uso do MDF-e");
    EXPECT_TRUE(m_servidor.UltimoPedido("mdfeConsultaMDF").contains("<chMDFe>" + chave.toLatin1() + "</chMDFe>"));
    EXPECT_EQ(Coluna(pk, "STATUS").toInt(), 100);
    EXPECT_EQ(Coluna(pk, "PROTOCOLO").toString(), "935260000055555");
    EXPECT_TRUE(Coluna(pk, "XML").toString().contains("<mdfeProc"));
}

TEST_F(MdfeTest, CancelamentoAceita15CaracteresERecusa14)
{
    const qint64 pk = Autorizado();
    auto h = Abre(pk);
    // Fourteen characters are refused before any request; fifteen are sent.
    EXPECT_EQ(MensagemDe([&] { h->Handle.CancelarMDFe(QStringLiteral("12345678901234")); }),
              "-O Motivo do Cancelamento deve conter pelo menos 15 caracteres.");
    EXPECT_EQ(m_servidor.Pedidos("mdfeRecepcaoEvento"), 0);
    const QString chave = Coluna(pk, "CHAVEMDFE").toString();
    m_servidor.Responde("mdfeRecepcaoEvento", RetEvento(chave, "110111", "135", "Evento registrado e vinculado a MDF-e"));
    const QString texto = h->Handle.CancelarMDFe(QStringLiteral("123456789012345"));
    EXPECT_EQ(texto, "135-Evento registrado e vinculado a MDF-e");
    const QByteArray pedido = m_servidor.UltimoPedido("mdfeRecepcaoEvento");
    EXPECT_TRUE(pedido.contains("<tpEvento>110111</tpEvento>"));
    EXPECT_TRUE(pedido.contains("<xJust>123456789012345</xJust>"));
    // The cancellation carries the protocol stored at authorisation and sets status 101.
    EXPECT_TRUE(pedido.contains("<nProt>935260000012345</nProt>"));
    EXPECT_TRUE(pedido.contains("<SignatureValue>"));
    EXPECT_EQ(Coluna(pk, "STATUS").toInt(), 101);
}

TEST_F(MdfeTest, EventoRecusadoDeixaOStatus)
{
    const qint64 pk = Autorizado();
    m_servidor.Responde("mdfeRecepcaoEvento",
                        RetEvento(Coluna(pk, "CHAVEMDFE").toString(), "110111", "218", "Rejeicao: MDF-e ja cancelado"));
    // The returned text is "cStat-xMotivo". A refused event leaves status 100.
    EXPECT_EQ(Abre(pk)->Handle.CancelarMDFe(QStringLiteral("motivo de cancelamento")), "218-Rejeicao: MDF-e ja cancelado");
    EXPECT_EQ(Coluna(pk, "STATUS").toInt(), 100);
}

TEST_F(MdfeTest, EncerramentoNaCidadeDaUltimaNota)
{
    const qint64 pk = Autorizado();
    const QString chave = Coluna(pk, "CHAVEMDFE").toString();
    m_servidor.Responde("mdfeRecepcaoEvento", RetEvento(chave, "110112", "135", "Evento registrado e vinculado a MDF-e"));
    EXPECT_EQ(Abre(pk)->Handle.EncerrarMDFe(), "135-Evento registrado e vinculado a MDF-e");
    const QByteArray pedido = m_servidor.UltimoPedido("mdfeRecepcaoEvento");
    EXPECT_TRUE(pedido.contains("<tpEvento>110112</tpEvento>"));
    // The last note goes to Rio de Janeiro.
    EXPECT_TRUE(pedido.contains("<cUF>33</cUF><cMun>3304557</cMun>")) << pedido.toStdString();
    EXPECT_EQ(Coluna(pk, "STATUS").toInt(), 132);
}

TEST_F(MdfeTest, GerarDaNotaCriaNovoOuAbreOExistente)
{
    // From note 502: start UF SP, end UF PR from the delivery address, driver and CPF digits from
    // carrier 903, and one item. The caller owns the returned record.
    std::unique_ptr<TMdfeTransp> novo(TMDFeHandle::GerarDaNota(502));
    EXPECT_EQ(novo->GetFieldAsString(TMdfeTransp::Fk_uf_ini), "SP");
    EXPECT_EQ(novo->GetFieldAsString(TMdfeTransp::Fk_uf_fin), "PR");
    EXPECT_EQ(novo->GetFieldAsString(TMdfeTransp::Nome_condutor), "Joao Motorista");
    EXPECT_EQ(novo->GetFieldAsString(TMdfeTransp::Cpf_condutor), "12345678909");
    EXPECT_EQ(novo->GetItens()->RecordCount(), 1);
    EXPECT_EQ(novo->GetItens()->GetFieldAsString(TMDFeItem::Chv_nfe), m_chavesNFe[1]);
    EXPECT_EQ(novo->GetFieldAsInteger(TMdfeTransp::Status), 1);

    const qint64 pk = NovoManifesto();
    // Note 503 is already in the saved manifest, so that manifest is opened with its three items.
    std::unique_ptr<TMdfeTransp> existente(TMDFeHandle::GerarDaNota(503));
    EXPECT_EQ(existente->GetFieldAsLargeInt(TMdfeTransp::Pk_mdfe), pk);
    EXPECT_EQ(existente->GetItens()->RecordCount(), 3);
}

// ---------------------------------------------------------------------------
// The DAMDFE

QString Executa(const QString& programa, const QStringList& argumentos)
{
    if (QStandardPaths::findExecutable(programa).isEmpty()) {
        ADD_FAILURE() << programa.toStdString() << " não encontrado";
        return {};
    }
    QProcess processo;
    processo.start(programa, argumentos);
    processo.waitForFinished(60000);
    return QString::fromUtf8(processo.readAllStandardOutput()).trimmed();
}

// The PDF's text must show only the mark of its case. Only the authorised copy is rasterised at
// 200 dpi and scanned for a QR code holding the key and a Code 128 bar code equal to it.
TEST_F(MdfeTest, DamdfeTrazQrCodeChaveEMarcasDeCanceladoEEncerrado)
{
    const qint64 pk = Autorizado();
    const QByteArray xml = Coluna(pk, "XML").toString().toUtf8();
    const QString chave = Coluna(pk, "CHAVEMDFE").toString();
    const struct {
        const char* nome;
        bool cancelado, encerrado;
        const char* marca;
    } casos[] = {{"autorizado", false, false, nullptr},
                 {"cancelado", true, false, "CANCELADO"},
                 {"encerrado", false, true, "ENCERRADO"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString pdf = m_pasta.filePath(QString::fromLatin1(caso.nome) + ".pdf");
        TDamdfe(xml, caso.cancelado, caso.encerrado).ExportaPdf(pdf);
        const QString texto = Executa("pdftotext", {"-layout", pdf, "-"});
        EXPECT_TRUE(texto.contains("DAMDFE")) << texto.toStdString();
        for (const char* marca : {"CANCELADO", "ENCERRADO"})
            EXPECT_EQ(texto.contains(QString::fromLatin1(marca)), caso.marca && qstrcmp(marca, caso.marca) == 0) << marca;
        if (caso.cancelado || caso.encerrado)
            continue;
        const QString png = m_pasta.filePath("damdfe");
        // With -singlefile, pdftoppm appends ".png" to the given name.
        Executa("pdftoppm", {"-r", "200", "-png", "-singlefile", pdf, png});
        const QString qr = Executa("zbarimg", {"--raw", "-q", "-Sdisable", "-Sqrcode.enable", png + ".png"});
        EXPECT_TRUE(qr.contains("chMDFe=" + chave)) << qr.toStdString();
        const QString barras = Executa("zbarimg", {"--raw", "-q", "-Sdisable", "-Scode128.enable", png + ".png"});
        EXPECT_EQ(barras, chave);
    }
}

TEST(MdfeWebService, LeRespostaDeEventoEProtocoloDoMdfe)
{
    const QString chave = ChaveFicticia();
    // A SOAP 1.2 envelope with the content inside mdfeResultMsg.
    auto envelope = [](const QByteArray& conteudo) {
        return QByteArray("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                          "<mdfeResultMsg>")
               + conteudo + "</mdfeResultMsg></soap:Body></soap:Envelope>";
    };
    TNfeResposta evento = TNfeWebService::LeResposta(envelope(RetEvento(chave, "110112", "135", "Registrado")));
    ASSERT_EQ(evento.Eventos.size(), 1);
    EXPECT_EQ(evento.Eventos[0].cStat, "135");
    // An MDF-e event answer lands in Eventos, with chMDFe read into the chNFe field.
    EXPECT_EQ(evento.Eventos[0].chNFe, chave);
    EXPECT_EQ(evento.Eventos[0].tpEvento, "110112");
    TNfeResposta reci =
        TNfeWebService::LeResposta(envelope(RetConsReci(ProtMDFe(chave, "100", "Autorizado", "935260000012345"))));
    ASSERT_EQ(reci.Protocolos.size(), 1);
    EXPECT_EQ(reci.Protocolos[0].chNFe, chave);
    // From a receipt answer the protocol is listed, and its nProt is also copied to the response's
    // own nProt.
    EXPECT_EQ(reci.nProt, "935260000012345");
}

}  // namespace
