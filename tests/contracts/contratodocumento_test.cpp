// The contract document made from a template: the merge fields replaced in
// .docx and .odt packages (also a field cut across runs), the result re-read
// as XML and by python-docx, the refusals, and the fields of a contract.
#include "contratos_fixture.h"

#include "contratomanutencaohandle.h"
#include "mescladocumento.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace contratostest {
namespace {

const char* kTipos =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "</Types>";
const char* kRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";

// A paragraph of runs, one w:r per piece.
QString ParagrafoDocx(const QStringList& runs)
{
    QString p = QStringLiteral("<w:p>");
    for (const QString& r : runs)
        p += QStringLiteral("<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">%1</w:t></w:r>").arg(r);
    return p + QStringLiteral("</w:p>");
}

void GravaZip(const QString& caminho, const QVector<QPair<QString, QByteArray>>& partes)
{
    int erro = 0;
    zip_t* zip = zip_open(QFile::encodeName(caminho).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    ASSERT_NE(zip, nullptr);
    for (const auto& parte : partes) {
        void* copia = std::malloc(size_t(parte.second.size()));
        std::memcpy(copia, parte.second.constData(), size_t(parte.second.size()));
        zip_source_t* fonte = zip_source_buffer(zip, copia, zip_uint64_t(parte.second.size()), 1);
        const zip_int64_t i = zip_file_add(zip, parte.first.toUtf8().constData(), fonte, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(i, 0);
        if (parte.first == QLatin1String("mimetype"))
            zip_set_file_compression(zip, zip_uint64_t(i), ZIP_CM_STORE, 0);
    }
    ASSERT_EQ(zip_close(zip), 0);
}

void Docx(const QString& caminho, const QStringList& paragrafos)
{
    const QString corpo =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                       "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                       "<w:body>") +
        paragrafos.join(QString()) + QStringLiteral("</w:body></w:document>");
    GravaZip(caminho, {{QStringLiteral("[Content_Types].xml"), kTipos},
                       {QStringLiteral("_rels/.rels"), kRels},
                       {QStringLiteral("word/document.xml"), corpo.toUtf8()}});
}

void Odt(const QString& caminho, const QString& paragrafos)
{
    const QString conteudo =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                       "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
                       "<office:body><office:text>") +
        paragrafos + QStringLiteral("</office:text></office:body></office:document-content>");
    GravaZip(caminho, {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"},
                       {QStringLiteral("content.xml"), conteudo.toUtf8()}});
}

// The text of the paragraphs of one part as libxml2 reads it, one line each.
QString TextoParte(const QString& arquivo, const char* parte)
{
    int erro = 0;
    zip_t* zip = zip_open(QFile::encodeName(arquivo).constData(), ZIP_RDONLY, &erro);
    if (!zip)
        return QStringLiteral("<no zip>");
    zip_stat_t info;
    zip_stat(zip, parte, 0, &info);
    QByteArray dados(qsizetype(info.size), '\0');
    zip_file_t* f = zip_fopen(zip, parte, 0);
    zip_fread(f, dados.data(), info.size);
    zip_fclose(f);
    zip_discard(zip);
    xmlDoc* doc = xmlReadMemory(dados.constData(), int(dados.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!doc)
        return QStringLiteral("<not well-formed>");
    QStringList linhas;
    std::function<void(xmlNode*)> anda = [&](xmlNode* no) {
        for (xmlNode* filho = no->children; filho; filho = filho->next) {
            if (filho->type == XML_ELEMENT_NODE &&
                (!std::strcmp(reinterpret_cast<const char*>(filho->name), "p") ||
                 !std::strcmp(reinterpret_cast<const char*>(filho->name), "h"))) {
                xmlChar* texto = xmlNodeGetContent(filho);
                linhas << QString::fromUtf8(reinterpret_cast<const char*>(texto));
                xmlFree(texto);
            } else {
                anda(filho);
            }
        }
    };
    anda(reinterpret_cast<xmlNode*>(doc));
    xmlFreeDoc(doc);
    return linhas.join(QLatin1Char('\n'));
}

class ContratoDocumentoTest : public ContratosTest {
protected:
    QString Arquivo(const QString& nome) const { return QDir(m_dir.path()).filePath(nome); }
    QTemporaryDir m_dir{QDir(qEnvironmentVariable("KOVA_TEST_DIR", QDir::tempPath())).filePath(QStringLiteral("docXXXXXX"))};
};

struct TCasoMescla {
    const char* nome;
    QStringList runs;  // one paragraph
    int opcoes;
    const char* esperado;
};

TEST_F(ContratoDocumentoTest, FieldsAreReplacedInDocxAlsoAcrossRuns)
{
    const QStringList nomes = {QStringLiteral("numeroContrato"), QStringLiteral("nome")};
    const QStringList valores = {QStringLiteral("C-77"), QStringLiteral("ÁGUA & <SABÃO>")};
    const QVector<TCasoMescla> casos = {
        {"field twice, all", {QStringLiteral("Nº %numeroContrato% e %numeroContrato%.")}, 1, "Nº C-77 e C-77."},
        {"field twice, first only", {QStringLiteral("%numeroContrato%/%numeroContrato%")}, 0, "C-77/%numeroContrato%"},
        {"split across three runs", {QStringLiteral("Cliente: %no"), QStringLiteral("m"), QStringLiteral("e% fim")}, 1,
         "Cliente: ÁGUA & <SABÃO> fim"},
        {"percent signs in their own runs", {QStringLiteral("%"), QStringLiteral("numeroContrato"), QStringLiteral("%")},
         1, "C-77"},
        {"case ignored without bit 1", {QStringLiteral("%NUMEROCONTRATO%")}, 1, "C-77"},
        {"case kept with bit 1", {QStringLiteral("%NUMEROCONTRATO%")}, 3, "%NUMEROCONTRATO%"},
        {"unknown field stays", {QStringLiteral("%outro% 100%")}, 1, "%outro% 100%"},
    };
    for (const TCasoMescla& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString arquivo = Arquivo(QStringLiteral("modelo.docx"));
        QStringList escapados;
        for (QString r : caso.runs)
            escapados << r.replace(QLatin1Char('&'), QStringLiteral("&amp;")).replace(QLatin1Char('<'), QStringLiteral("&lt;"));
        Docx(arquivo, {ParagrafoDocx(escapados)});
        TMesclaDocumento::SubstituiCampos(arquivo, nomes, valores, caso.opcoes);
        EXPECT_EQ(TextoParte(arquivo, "word/document.xml"), QString::fromUtf8(caso.esperado));
    }
}

TEST_F(ContratoDocumentoTest, OdtTemplateIsMergedAndStaysAnOdfPackage)
{
    const QString arquivo = Arquivo(QStringLiteral("modelo.odt"));
    Odt(arquivo, QStringLiteral("<text:h>Contrato %numero<text:span>Contrato%</text:span></text:h>"
                                "<text:p>Prezado %nome%, vencimento dia %dia%.</text:p>"));
    EXPECT_EQ(TMesclaDocumento::SubstituiCampos(arquivo, {QStringLiteral("numeroContrato"), QStringLiteral("nome"),
                                                          QStringLiteral("dia")},
                                                {QStringLiteral("000123"), QStringLiteral("JOSÉ"), QStringLiteral("05")}, 1),
              3);
    EXPECT_EQ(TextoParte(arquivo, "content.xml"),
              QString::fromUtf8("Contrato 000123\nPrezado JOSÉ, vencimento dia 05."));
    // The mimetype entry stays first and stored, as the OpenDocument 1.2 package format (3.3) asks.
    int erro = 0;
    zip_t* zip = zip_open(QFile::encodeName(arquivo).constData(), ZIP_RDONLY, &erro);
    ASSERT_NE(zip, nullptr);
    EXPECT_STREQ(zip_get_name(zip, 0, 0), "mimetype");
    zip_stat_t info;
    zip_stat_index(zip, 0, 0, &info);
    EXPECT_EQ(info.comp_method, ZIP_CM_STORE);
    zip_discard(zip);
}

TEST_F(ContratoDocumentoTest, RefusedFilesAreLeftAsTheyWere)
{
    const QString doc = Arquivo(QStringLiteral("modelo.doc"));
    QFile(doc).open(QIODevice::WriteOnly);
    EXPECT_EQ(MensagemDe([&] { TMesclaDocumento::SubstituiCampos(doc, {QStringLiteral("a")}, {QStringLiteral("b")}, 1); }),
              TMesclaDocumento::MsgFormatoDoc);

    const QString falso = Arquivo(QStringLiteral("falso.docx"));
    {
        QFile f(falso);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("isto não é um zip %nome%");
    }
    EXPECT_TRUE(MensagemDe([&] {
                    TMesclaDocumento::SubstituiCampos(falso, {QStringLiteral("nome")}, {QStringLiteral("x")}, 1);
                }).startsWith(TMesclaDocumento::MsgArquivoInvalido));
    QFile f(falso);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("isto não é um zip %nome%"));

    const QString quebrado = Arquivo(QStringLiteral("quebrado.docx"));
    GravaZip(quebrado, {{QStringLiteral("word/document.xml"), "<w:document><w:body>%nome%"}});
    EXPECT_TRUE(MensagemDe([&] {
                    TMesclaDocumento::SubstituiCampos(quebrado, {QStringLiteral("nome")}, {QStringLiteral("x")}, 1);
                }).startsWith(TMesclaDocumento::MsgArquivoInvalido));
}

TEST_F(ContratoDocumentoTest, ContractDocumentFromDocxOpensInPythonDocxWithoutFields)
{
    m_db.Execute({"UPDATE OR INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF) VALUES (3550308, 'SAO PAULO', "
                  "'SP') MATCHING (PK_MUNICIPIO)",
                  "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, COBRANCA, ENDDEFAULT, "
                  "ENDERECO, COMPLEMENTO, BAIRRO, CEP, FK_UF, NUMERO, CNPJ_CPF, IE) VALUES (1, 100, 3550308, '1', '1', "
                  "'1', 'RUA A', 'SALA 2', 'CENTRO', '01001-000', 'SP', '10', '11222333000181', 'ISENTO')",
                  "UPDATE ALLCLIFOR SET TIPOPESSOA = 'J', FONE = '1133334444' WHERE PK_CLIFOR = 100"});
    const qint64 chave = NovoContrato(100, QStringLiteral("000042"), D("01/03/2024"), 5);
    TContrato contrato;
    ASSERT_TRUE(contrato.LoadByPk(chave));

    QStringList nomes, valores;
    TContratoManutencaoHandle::CamposDocumento(nomes, valores, &contrato);
    const auto valor = [&](const char* nome) { return valores.value(nomes.indexOf(QString::fromLatin1(nome))); };
    EXPECT_EQ(valor("endereco"), QStringLiteral("RUA A, 10 - SALA 2"));
    EXPECT_EQ(valor("cnpj"), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(valor("cidade"), QStringLiteral("SAO PAULO"));
    EXPECT_EQ(valor("EndEntrega"), QStringLiteral("RUA A, 10 - SALA 2 - CENTRO - 01001-000 - SP - SAO PAULO"));
    EXPECT_EQ(valor("valorDoItem"), QStringLiteral("100,00"));
    EXPECT_EQ(valor("vencimento"), QStringLiteral("05"));
    EXPECT_EQ(valor("vencimentoPorExtenso"), QStringLiteral("CINCO"));

    const QString modelo = Arquivo(QStringLiteral("modelo.docx"));
    const QString destino = Arquivo(QStringLiteral("contrato.docx"));
    Docx(modelo, {ParagrafoDocx({QStringLiteral("CONTRATO %numero"), QStringLiteral("Contrato% - %nome%")}),
                  ParagrafoDocx({QStringLiteral("%endereco% / %numeroContrato%")})});
    TContratoManutencaoHandle::GerarDocumentoWord(modelo, destino, &contrato);
    // The template is kept and nothing but the two files is left in the folder.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({QStringLiteral("contrato.docx"), QStringLiteral("modelo.docx")}));
    EXPECT_TRUE(TextoParte(modelo, "word/document.xml").contains(QStringLiteral("%nome%")));

    QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (python.isEmpty())
        python = QStringLiteral("python3");
    QProcess processo;
    processo.start(python, {QStringLiteral("-c"),
                            QStringLiteral("import sys, docx\n"
                                           "d = docx.Document(sys.argv[1])\n"
                                           "sys.stdout.buffer.write('\\n'.join(p.text for p in d.paragraphs).encode())\n"),
                            destino});
    ASSERT_TRUE(processo.waitForFinished(60000));
    ASSERT_EQ(processo.exitCode(), 0) << "python3-docx (scripts/kova.sh setup): "
                                      << processo.readAllStandardError().toStdString();
    const QString lido = QString::fromUtf8(processo.readAllStandardOutput());
    EXPECT_EQ(lido, QStringLiteral("CONTRATO 000042 - CLIENTE UM\nRUA A, 10 - SALA 2 / 000042"));
    EXPECT_FALSE(lido.contains(QLatin1Char('%')));
}

TEST_F(ContratoDocumentoTest, DocTemplateAndOtherNamesAreRefusedBeforeAnythingIsWritten)
{
    const qint64 chave = NovoContrato(101, QStringLiteral("7"));
    TContrato contrato;
    ASSERT_TRUE(contrato.LoadByPk(chave));
    const QString doc = Arquivo(QStringLiteral("modelo.doc"));
    QFile(doc).open(QIODevice::WriteOnly);
    EXPECT_EQ(MensagemDe([&] {
                  TContratoManutencaoHandle::GerarDocumentoWord(doc, Arquivo(QStringLiteral("saida.doc")), &contrato);
              }),
              TMesclaDocumento::MsgFormatoDoc);
    const QString modelo = Arquivo(QStringLiteral("modelo.docx"));
    Docx(modelo, {ParagrafoDocx({QStringLiteral("%nome%")})});
    EXPECT_TRUE(MensagemDe([&] {
                    TContratoManutencaoHandle::GerarDocumentoWord(modelo, Arquivo(QStringLiteral("saida.odt")),
                                                                  &contrato);
                }).startsWith(QStringLiteral("-")));
    EXPECT_FALSE(QFile::exists(Arquivo(QStringLiteral("saida.doc"))));
    EXPECT_FALSE(QFile::exists(Arquivo(QStringLiteral("saida.odt"))));
}

} // namespace
} // namespace contratostest
