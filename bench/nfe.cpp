// Measures the NF-e road from a filled note to its signed XML: a 10-item note
// built from values already read (fields set by name, XML written), signed and
// checked against the official schema, 1,000 times. Beside it, a ceiling
// measured in the same run on the same final document with the bare
// libraries: libxml2 parse, xmlsec signing with a key loaded once, and XSD
// validation with a schema parsed once. Ours should stay within 2x of the
// ceiling and well under 10 ms per note.
#include "benchcomum.h"
#include "certificadoa1.h"
#include "nfeassinatura.h"
#include "nfechaveacesso.h"
#include "nfedocumento.h"
#include "nfeesquema.h"
#include "nfespeddao.h"
#include "nfespedhandle.h"

#include "../tests/nfe/nfemontagem_dados.h"

#include "kxexception.h"
#include "kxvalues.h"
#include "sqlcomando.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <xmlsec/crypto.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Times three paths per note over kRodadas rounds. TNfeSpedHandle rebuilds the XML from views
// cached by its Leitor and signs it through TNfeAssinatura. Monta sets each field by hand on a
// TNfeDocumento before the same signing. A ceiling parses the builder's final XML with libxml2,
// signs it with xmlsec and validates it. The openssl command first makes a throwaway CA and A1
// certificate in a temporary folder. The schema, validation context and xmlsec key are built once
// before the rounds and freed after them. Medians of the first and third paths set the exit
// status.
const int kNotas = KxBench::Tamanho(1000, 3);
constexpr int kItens = 10;
const int kRodadas = KxBench::Tamanho(3, 1);
// kLimite bounds our median over the ceiling's, and kTetoMs bounds our median time per note in
// milliseconds; both must hold for exit 0.
constexpr double kLimite = 2.0;
constexpr double kTetoMs = 10.0;
// Password of the generated PKCS#12 file, used both to export it and to load it.
constexpr const char* kSenha = "senha-do-bench";

// What the builder reads of the views for one item, already formatted.
struct TItemLido {
    // Every value is text already in the note's format, such as "2.0000" for a quantity and
    // "100.00" for a total.
    QString codigo, descricao, ncm, cfop, quantidade, unitario, total, base, aliquota, icms, cst;
};

bool Openssl(const QStringList& argumentos)
{
    QProcess processo;
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(QStringLiteral("openssl"), argumentos);
    // A timeout after 60 s, a failed start or a non-zero exit all count as failure; the command
    // line and its merged output then go to stderr.
    if (!processo.waitForFinished(60000) || processo.exitCode() != 0) {
        std::fprintf(stderr, "openssl %s: %s\n", qPrintable(argumentos.join(' ')), processo.readAll().constData());
        return false;
    }
    return true;
}

bool CriaCertificado(const QString& p)
{
    // Each step needs the files of the one before, and && stops at the first failure. The steps
    // make a CA valid for 2 days, then a key and request for the company, then the certificate
    // signed by that CA with serial 7, and last a PKCS#12 bundle of certificate and key under
    // kSenha.
    return Openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", p + "ca.key", "-out", p + "ca.pem",
                    "-days", "2", "-subj", "/CN=AC BENCH", "-addext", "basicConstraints=critical,CA:TRUE"})
        && Openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", p + "a1.key", "-out", p + "a1.csr",
                    "-subj", "/CN=EMPRESA BENCH LTDA:12345678000195"})
        && Openssl({"x509", "-req", "-in", p + "a1.csr", "-CA", p + "ca.pem", "-CAkey", p + "ca.key",
                    "-set_serial", "7", "-days", "2", "-out", p + "a1.pem"})
        && Openssl({"pkcs12", "-export", "-in", p + "a1.pem", "-inkey", p + "a1.key", "-out", p + "a1.pfx",
                    "-passout", QStringLiteral("pass:") + kSenha});
}

void Campo(TNfeDocumento& doc, const char* nome, const QString& valor)
{
    // Field names arrive as Latin-1 literals and are turned into QString here.
    doc.SetCampo(QString::fromLatin1(nome), valor);
}

QByteArray Monta(TNfeDocumento& doc, const std::vector<TItemLido>& itens, const TNfeChaveAcesso& chave)
{
    // Clears the document before starting, so repeated calls on the same doc build one note each
    // time.
    doc.Limpa();
    doc.IniciaNota();
    const struct {
        const char* nome;
        const char* valor;
    } cabecalho[] = {
        {"versao_A02", "4.00"}, {"cUF_B02", "35"}, {"natOp_B04", "VENDA DE MERCADORIA"}, {"mod_B06", "55"},
        {"serie_B07", "1"}, {"nNF_B08", "1234"}, {"dhEmi_B09", "2026-12-14T10:00:00-03:00"}, {"tpNF_B11", "1"},
        {"idDest_B11a", "1"}, {"cMunFG_B12", "3550308"}, {"tpImp_B21", "1"}, {"tpEmis_B22", "1"},
        {"tpAmb_B24", "2"}, {"finNFe_B25", "1"}, {"indFinal_B25a", "0"}, {"indPres_B25b", "1"},
        {"procEmi_B26", "0"}, {"verProc_B27", "KOVA 1.0"}, {"CNPJ_C02", "12345678000195"},
        {"xNome_C03", "EMPRESA BENCH LTDA"}, {"xLgr_C06", "RUA DAS FLORES"}, {"nro_C07", "100"},
        {"xBairro_C09", "CENTRO"}, {"cMun_C10", "3550308"}, {"xMun_C11", "SAO PAULO"}, {"UF_C12", "SP"},
        {"CEP_C13", "01001000"}, {"cPais_C14", "1058"}, {"xPais_C15", "BRASIL"}, {"IE_C17", "111222333444"},
        {"CRT_C21", "3"}, {"CNPJ_E02", "98765432000198"}, {"xNome_E04", "CLIENTE & FILHOS LTDA"},
        {"xLgr_E06", "AVENIDA BRASIL"}, {"nro_E07", "2000"}, {"xBairro_E09", "JARDIM"}, {"cMun_E10", "3509502"},
        {"xMun_E11", "CAMPINAS"}, {"UF_E12", "SP"}, {"CEP_E13", "13010000"}, {"indIEDest_E16a", "1"},
        {"IE_E17", "244111222113"}, {"modFrete_X02", "9"}, {"infCpl_Z03", "PEDIDO 77 - A & B <URGENTE>"},
    };
    // Header values are decoded as UTF-8, and the "&" and "<" in the names and remarks make the
    // writer escape them.
    for (const auto& campo : cabecalho)
        Campo(doc, campo.nome, QString::fromUtf8(campo.valor));
    // Id, cNF and the check digit all come from the same access key, so they agree with one
    // another.
    Campo(doc, "Id_A03", chave.Id());
    Campo(doc, "cNF_B03", chave.cNF);
    Campo(doc, "cDV_B23", chave.DigitoVerificador());
    int n = 0;
    for (const TItemLido& item : itens) {
        doc.IniciaItem();
        // Items are numbered from 1 in vector order, and the tax quantity and unit price repeat
        // the commercial ones.
        Campo(doc, "nItem_H02", QString::number(++n));
        Campo(doc, "cProd_I02", item.codigo);
        Campo(doc, "cEAN_I03", QStringLiteral("SEM GTIN"));
        Campo(doc, "xProd_I04", item.descricao);
        Campo(doc, "NCM_I05", item.ncm);
        Campo(doc, "CFOP_I08", item.cfop);
        Campo(doc, "uCom_I09", QStringLiteral("UN"));
        Campo(doc, "qCom_I10", item.quantidade);
        Campo(doc, "vUnCom_I10a", item.unitario);
        Campo(doc, "vProd_I11", item.total);
        Campo(doc, "cEANTrib_I12", QStringLiteral("SEM GTIN"));
        Campo(doc, "uTrib_I13", QStringLiteral("UN"));
        Campo(doc, "qTrib_I14", item.quantidade);
        Campo(doc, "vUnTrib_I14a", item.unitario);
        Campo(doc, "indTot_I17b", QStringLiteral("1"));
        Campo(doc, "orig_N11", QStringLiteral("0"));
        Campo(doc, "CST_N12", item.cst);
        Campo(doc, "modBC_N13", QStringLiteral("3"));
        Campo(doc, "vBC_N15", item.base);
        Campo(doc, "pICMS_N16", item.aliquota);
        Campo(doc, "vICMS_N17", item.icms);
        Campo(doc, "CST_Q06", QStringLiteral("07"));
        Campo(doc, "CST_S06", QStringLiteral("07"));
        doc.GravaItem();
    }
    // Fixed totals that match the items: 10 items of 100.00 give vProd and vNF of 1000.00, and 10
    // ICMS values of 18.00 give 180.00.
    const char* totais[][2] = {
        {"vBC_W03", "1000.00"}, {"vICMS_W04", "180.00"}, {"vICMSDeson_W04a", "0.00"}, {"vFCP_W04h", "0.00"},
        {"vBCST_W05", "0.00"}, {"vST_W06", "0.00"}, {"vFCPST_W06a", "0.00"}, {"vFCPSTRet_W06b", "0.00"},
        {"vProd_W07", "1000.00"}, {"vFrete_W08", "0.00"}, {"vSeg_W09", "0.00"}, {"vDesc_W10", "0.00"},
        {"vII_W11", "0.00"}, {"vIPI_W12", "0.00"}, {"vIPIDevol_W12a", "0.00"}, {"vPIS_W13", "0.00"},
        {"vCOFINS_W14", "0.00"}, {"vOutro_W15", "0.00"}, {"vNF_W16", "1000.00"},
    };
    for (const auto& total : totais)
        Campo(doc, total[0], QString::fromLatin1(total[1]));
    // The payment group is opened and closed by name around its two fields.
    doc.IniciaParte(QStringLiteral("YA"));
    Campo(doc, "tPag_YA02", QStringLiteral("01"));
    Campo(doc, "vPag_YA03", QStringLiteral("1000.00"));
    doc.GravaParte(QStringLiteral("YA"));
    return doc.GravaNota();
}

// The key of a statement and its values, so a view read once is answered again.
QString ChaveDaLeitura(const TSqlComando& comando)
{
    // SQL text followed by "|name=value" for each parameter in the container's iteration order, so
    // the same statement with the same values gives the same key.
    QString chave = comando.Sql;
    for (auto it = comando.Params.cbegin(); it != comando.Params.cend(); ++it)
        chave += u'|' + it.key() + u'=' + it.value().toString();
    return chave;
}

double Mediana(std::vector<double> v)
{
    // Takes v by value so the callers' lists stay in run order. v must not be empty, and for an
    // even count the upper middle is taken: {1, 2, 3, 4} gives 3.
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    KxRegisterValueTypes();
    QTemporaryDir pasta;
    // The temporary folder and every certificate file in it are removed when pasta leaves scope at
    // the end of main.
    const QString p = pasta.path() + '/';
    if (!CriaCertificado(p))
        return 1;
    try {
        TCertificadoA1 a1;
        // Loads the bundle that CriaCertificado exported, with the same password.
        a1.CarregaArquivo(p + "a1.pfx", QString::fromLatin1(kSenha));
        TNfeAssinatura assinatura(a1);
        TNfeChaveAcesso chave;
        chave.cUF = "35";
        chave.AAMM = "2612";
        chave.CNPJ = "12345678000195";
        chave.Modelo = "55";
        chave.Serie = "1";
        chave.Numero = "1234";
        chave.TpEmis = "1";
        // cNF is derived from the note number 1234.
        chave.cNF = TNfeChaveAcesso::NovoCNF(1234);

        std::vector<TItemLido> itens;
        // Each hand-built item is 2.0000 × 50.0000000000 = 100.00, with 18% ICMS of 18.00.
        for (int i = 1; i <= kItens; ++i)
            itens.push_back({QStringLiteral("P%1").arg(i), QStringLiteral("PRODUTO %1 COM DESCRIÇÃO LONGA").arg(i),
                             "84713012", "5102", "2.0000", "50.0000000000", "100.00", "100.00", "18.00", "18.00", "00"});

        // The builder's note: a billed 10-item note read once from a database,
        // then built again and again from the views already read.
        TKxTestDatabase banco;
        nfeteste::PreparaCadastros(banco);
        const std::vector<nfeteste::TItemNotaTeste> linhas(
            kItens, nfeteste::TItemNotaTeste{"P1", "000", "", "18", "2", "50.00", "100.00", "18.00"});
        nfeteste::InsereNota(banco, 1, 1234, linhas);
        QHash<QString, TNfeVisao> lidas;
        TNfeSpedHandle construtor;
        // Caches views by ChaveDaLeitura: the first read of a statement with given values goes to
        // TNfeVisao::Le, and later reads return the stored copy without touching the database.
        construtor.Leitor = [&lidas](const TSqlComando& comando) {
            const QString chaveLeitura = ChaveDaLeitura(comando);
            const auto lida = lidas.constFind(chaveLeitura);
            if (lida != lidas.cend())
                return *lida;
            const TNfeVisao visao = TNfeVisao::Le(comando);
            lidas.insert(chaveLeitura, visao);
            return visao;
        };
        TNfeDocumento docConstrutor;
        // A first build by note number 1 fills the cache through Leitor.
        construtor.MontaNFe(docConstrutor, 1);
        // These reads are answered from the cache when MontaNFe already read the same statement
        // with the same values.
        const TNfeVisao visaoNota = construtor.Leitor(TNfeSpedDao::SqlNota(1));
        const TNfeVisao visaoItens = construtor.Leitor(TNfeSpedDao::SqlItens(1));
        // final is the builder's unsigned XML. The ceiling signs and validates this same document,
        // and its Id value becomes the signature reference.
        const QByteArray final = construtor.MontaNFe(docConstrutor, visaoNota, visaoItens);
        const QString idFinal = docConstrutor.Campo(QStringLiteral("Id_A03"));

        TNfeDocumento doc;
        // Monta runs once before timing, and the builder's note is signed once to give the size
        // printed at the end.
        Monta(doc, itens, chave);
        const QByteArray assinadoUmaVez = assinatura.AssinarNota(final);

        // Ceiling pieces, prepared once as a program that knew its note would.
        TNfeEsquema::Valida(assinadoUmaVez);  // the schema is parsed and kept by now
        QByteArray url("qrc:/nfe/esquemas/nfe_v4.00.xsd");
        xmlSchemaParserCtxtPtr pctx = xmlSchemaNewParserCtxt(url.constData());
        // The parser context is only needed for parsing and is freed right away; a null schema
        // stops the run with status 1.
        xmlSchemaPtr esquema = xmlSchemaParse(pctx);
        xmlSchemaFreeParserCtxt(pctx);
        if (!esquema) {
            std::fprintf(stderr, "schema not parsed\n");
            return 1;
        }
        // One validation context serves every ceiling note.
        xmlSchemaValidCtxtPtr vctx = xmlSchemaNewValidCtxt(esquema);
        // xmlSecOpenSSLEvpKeyAdopt takes ownership of the key, so the extra reference keeps a1's
        // own hold on the key valid when xmlsec frees it.
        EVP_PKEY_up_ref(a1.Chave());
        xmlSecKeyPtr chaveXmlsec = xmlSecKeyCreate();
        xmlSecKeySetValue(chaveXmlsec, xmlSecOpenSSLEvpKeyAdopt(a1.Chave()));
        xmlSecKeyDataPtr x509 = xmlSecKeyEnsureData(chaveXmlsec, xmlSecOpenSSLKeyDataX509Id);
        // Copies of the certificate are adopted, one as the key's certificate and one in its
        // certificate list, so a1's certificate stays untouched.
        xmlSecOpenSSLKeyDataX509AdoptKeyCert(x509, X509_dup(a1.Certificado()));
        xmlSecOpenSSLKeyDataX509AdoptCert(x509, X509_dup(a1.Certificado()));
        // "#" plus the Id forms the reference URI; the text after "#" is registered below as an
        // XML ID so that this URI resolves.
        const QByteArray referencia = "#" + idFinal.toLatin1();

        std::vector<double> nossos, tetos, manuais;
        // Signed sizes from all three paths are summed and printed as a checksum, so every result
        // is used.
        qint64 soma = 0;
        for (int rodada = 0; rodada < kRodadas; ++rodada) {
            QElapsedTimer relogio;
            relogio.start();
            for (int i = 0; i < kNotas; ++i) {
                const QByteArray assinado =
                    assinatura.AssinarNota(construtor.MontaNFe(docConstrutor, visaoNota, visaoItens));
                soma += assinado.size();
            }
            // Milliseconds per note: total nanoseconds divided by 1e6 and then by kNotas.
            nossos.push_back(double(relogio.nsecsElapsed()) / 1e6 / kNotas);

            relogio.restart();
            for (int i = 0; i < kNotas; ++i) {
                const QByteArray assinado = assinatura.AssinarNota(Monta(doc, itens, chave));
                soma += assinado.size();
            }
            manuais.push_back(double(relogio.nsecsElapsed()) / 1e6 / kNotas);

            relogio.restart();
            for (int i = 0; i < kNotas; ++i) {
                // Parsing runs with network access off. The signature element is appended as the
                // last child of the root and, through the enveloped and C14N transforms, covers
                // the element that carries the Id.
                xmlDocPtr xdoc = xmlReadMemory(final.constData(), int(final.size()), nullptr, "UTF-8", XML_PARSE_NONET);
                xmlNodePtr raiz = xmlDocGetRootElement(xdoc);
                xmlNodePtr inf = xmlFirstElementChild(raiz);
                xmlAttrPtr id = xmlHasProp(inf, BAD_CAST "Id");
                xmlAddID(nullptr, xdoc, BAD_CAST(referencia.constData() + 1), id);
                // Inclusive C14N with RSA-SHA1 and a SHA-1 reference, with the certificate placed
                // in KeyInfo's X509Data.
                xmlNodePtr sig = xmlSecTmplSignatureCreate(xdoc, xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
                xmlAddChild(raiz, sig);
                xmlNodePtr ref = xmlSecTmplSignatureAddReference(sig, xmlSecTransformSha1Id, nullptr,
                                                                 BAD_CAST referencia.constData(), nullptr);
                xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId);
                xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NId);
                xmlSecTmplX509DataAddCertificate(xmlSecTmplKeyInfoAddX509Data(xmlSecTmplSignatureEnsureKeyInfo(sig, nullptr)));
                xmlSecDSigCtxPtr dctx = xmlSecDSigCtxCreate(nullptr);
                // Each note signs with a duplicate of the key, which the signing context frees
                // when it is destroyed.
                dctx->signKey = xmlSecKeyDuplicate(chaveXmlsec);
                // Validation runs only after a successful signature; the document is serialized
                // either way, so the cost of dumping it is counted.
                const bool ok = xmlSecDSigCtxSign(dctx, sig) == 0 && xmlSchemaValidateDoc(vctx, xdoc) == 0;
                xmlSecDSigCtxDestroy(dctx);
                xmlChar* saida = nullptr;
                int tamanho = 0;
                xmlDocDumpMemoryEnc(xdoc, &saida, &tamanho, "UTF-8");
                soma += tamanho;
                xmlFree(saida);
                xmlFreeDoc(xdoc);
                // A failure stops the program with status 1 after that note's document has been
                // freed.
                if (!ok) {
                    std::fprintf(stderr, "ceiling: signing or validation failed\n");
                    return 1;
                }
            }
            tetos.push_back(double(relogio.nsecsElapsed()) / 1e6 / kNotas);
        }
        xmlSchemaFreeValidCtxt(vctx);
        xmlSchemaFree(esquema);
        xmlSecKeyDestroy(chaveXmlsec);

        const double nosso = Mediana(nossos);
        const double teto = Mediana(tetos);
        const double razao = nosso / teto;
        // Both conditions must hold: a median of 3 ms against a ceiling of 1.2 ms gives 2.5x and
        // fails.
        const bool bom = razao <= kLimite && nosso < kTetoMs;
        std::printf("%d notes of %d items (%lld bytes each signed), median of %d rounds\n", kNotas, kItens,
                    qint64(assinadoUmaVez.size()), kRodadas);
        // The hand-set path is only printed; it enters neither the ratio nor the exit status.
        std::printf("fields set by hand+sign+validate %6.3f ms/note\n", Mediana(manuais));
        std::printf("build+sign+validate %6.3f ms/note | bare libraries (parse, sign, validate) %6.3f ms/note | %.2fx %s\n",
                    nosso, teto, razao, bom ? "ok" : "TOO SLOW");
        std::printf("(checksum %lld)\n", soma);
        // The ceiling signs and validates the same note; it stops the program when that fails.
        KxBenchResultado("nfe", nosso, teto, "ms", TKxBenchMeta::Razao(kLimite), std::nullopt);
        // Exit 2 marks a missed goal, apart from status 1 for setup or signing errors.
        return bom ? 0 : 2;
    } catch (const EKxError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
