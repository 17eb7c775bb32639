// What a supplier's XML must show before it becomes an incoming note: the
// authority's note (key, signature, protocol), amounts that add up and fit,
// a size an NF-e can have; and one NF-e saved by two imports at once
// becomes one note.
#include "importaxmlnotaentrada_fixture.h"

#include "nfechaveacesso.h"
#include "nfeentradaverificacao.h"

#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxmessagesink.h"
#include "kxschema.h"
#include "nfexml.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace importaxmlteste;

// The key with the check digit it needs.
QString ComDigito(const QString& chave43)
{
    // Appends the digit computed by TNfeChaveAcesso::CalculaDigito to a 43-digit key. A test key
    // then passes the check-digit rule and fails only the rule its case is about.
    return chave43 + QString::number(TNfeChaveAcesso::CalculaDigito(chave43));
}

// Replaces every occurrence of the search text. The expectation flags a search text that no longer
// appears in the XML; otherwise the case would silently run on the unchanged note.
QByteArray Troca(QByteArray xml, const QByteArray& de, const QByteArray& para)
{
    EXPECT_TRUE(xml.contains(de)) << de.toStdString();
    return xml.replace(de, para);
}

// The supplier's note, changed before it is signed.
QByteArray AssinadaCom(const QByteArray& de, const QByteArray& para, const TFixture& f = {})
{
    // The edit is made before signing, so the signature and digest match the edited content and
    // only the amount and size checks can refuse it. Cases that use Troca on the signed note test
    // tampering instead.
    return Assina(Troca(NotaNaoAssinada(f), de, para));
}

class ImportaXmlRecusasTest : public ImportaXmlNotaEntradaTest {
protected:
    // Nothing of a refused file reaches the database.
    void NadaGravado()
    {
        // The fixture creates no notes, so both tables must stay empty. ALLCLIFOR is compared with
        // the count taken in SetUp, which shows that a refused import adds no partner either.
        EXPECT_EQ(Texto("SELECT COUNT(*) FROM PEDIDONOTA"), "0");
        EXPECT_EQ(Texto("SELECT COUNT(*) FROM NOTAENTRADACHAVENFE"), "0");
        EXPECT_EQ(Texto("SELECT COUNT(*) FROM ALLCLIFOR"), m_parceiros);
    }

    void SetUp() override
    {
        ImportaXmlNotaEntradaTest::SetUp();
        // Counted after the base SetUp, so the count includes supplier 100.
        m_parceiros = Texto("SELECT COUNT(*) FROM ALLCLIFOR");
    }

    QString m_parceiros;
};

TEST_F(ImportaXmlRecusasTest, ForgedDeniedOrMiskeyedNotesAreRefusedSayingWhy)
{
    // Each fixture changes a single field of the supplier's note, so each case reaches exactly one
    // check.
    TFixture negada;
    negada.CStat = QStringLiteral("110");
    TFixture outraChave;
    outraChave.ChaveProtocolo = ComDigito(QStringLiteral("3526121122233300018155001000009999100009999"));
    TFixture digitoErrado;
    // Forces the last digit to 0; the expected message names 0 as the digit found and 9 as the
    // correct one.
    digitoErrado.Chave = kChave.left(43) + QLatin1Char('0');
    TFixture curta;
    curta.Chave = QStringLiteral("123");
    TFixture outroEmitente;
    outroEmitente.Chave = ComDigito(QStringLiteral("3526129988877700016655001000001234100001234"));
    TFixture outroNumero;
    outroNumero.Chave = ComDigito(QStringLiteral("3526121122233300018155001000005678100001234"));

    const QByteArray assinada = NotaFornecedor();
    // The offset 16 is the length of "<SignatureValue>", so inicio is the first character of the
    // value and fim - inicio is its length. If either tag is missing, the assertion stops the test
    // before the byte offsets are used.
    const qsizetype inicio = assinada.indexOf("<SignatureValue>") + 16;
    const qsizetype fim = assinada.indexOf("</SignatureValue>");
    ASSERT_GT(fim, inicio);
    QByteArray valorFalso = assinada;
    // A value of the right length, of another key.
    valorFalso.replace(inicio, fim - inicio, QByteArray(256, '\x5a').toBase64());
    QByteArray semAssinatura = assinada;
    // Cuts from the first "<Signature" through the 12 characters of "</Signature>", which removes
    // the whole element.
    semAssinatura.remove(assinada.indexOf("<Signature"), assinada.indexOf("</Signature>") + 12 - assinada.indexOf("<Signature"));
    // A protocol copied from another content of the same key.
    QByteArray outroResumo = assinada;
    // The offset 8 is the length of "<digVal>". Overwriting the first four characters of the
    // protocol's digest leaves the note and its signature untouched but makes the protocol's
    // digest differ from the note's.
    const qsizetype resumo = assinada.indexOf("<digVal>") + 8;
    outroResumo.replace(resumo, 4, "AAAA");

    struct TCaso {
        const char* Nome;
        QByteArray Xml;
        QString Mensagem;
    };
    // The loop checks each message by prefix, so the "another content" case can give only the
    // start of its text.
    const QList<TCaso> casos = {
        {"bogus signature value", valorFalso,
         "-A assinatura digital da NF-e é inválida: o valor da assinatura (SignatureValue) não confere com o "
         "certificado do emitente."},
        {"vNF edited after signing", Troca(assinada, "<vNF>405.00</vNF>", "<vNF>99999.00</vNF>"),
         "-O conteúdo da NF-e não confere com a assinatura digital: foi alterado depois de assinado (o resumo "
         "DigestValue difere)."},
        {"item edited after signing", Troca(assinada, "<qCom>4.0000</qCom>", "<qCom>40.0000</qCom>"),
         "-O conteúdo da NF-e não confere com a assinatura digital: foi alterado depois de assinado (o resumo "
         "DigestValue difere)."},
        {"no signature", semAssinatura,
         "-A NF-e não tem assinatura digital (Signature): não há como saber quem a emitiu nem se foi alterada."},
        {"never signed", NotaNaoAssinada(),
         "-A NF-e não tem assinatura digital (Signature): não há como saber quem a emitiu nem se foi alterada."},
        {"use denied (110)", NotaFornecedor(negada),
         "-A NF-e não está autorizada: o protocolo traz a situação 110 (Uso Denegado)."},
        {"protocol of another key", NotaFornecedor(outraChave),
         "-O protocolo de autorização é de outra NF-e (chave " + outraChave.ChaveProtocolo + "), não desta (chave " +
             kChave + ")."},
        {"protocol of another content", outroResumo, "-O protocolo de autorização não é deste conteúdo da NF-e"},
        {"wrong check digit", NotaFornecedor(digitoErrado),
         "-A chave de acesso " + digitoErrado.Chave + " tem o dígito verificador 0; o correto é 9."},
        {"3-character key", NotaFornecedor(curta),
         "-A chave de acesso da NF-e (Id \"NFe123\") não tem a forma \"NFe\" seguida de 44 dígitos."},
        {"key of another issuer", NotaFornecedor(outroEmitente),
         "-A chave de acesso " + outroEmitente.Chave + " é de outro emitente (99888777000166), não de 11222333000181."},
        {"key of another number", NotaFornecedor(outroNumero),
         "-A chave de acesso " + outroNumero.Chave + " é da nota 000005678, não da nota 1234 do XML."},
    };
    // Each case gets a fresh sink, so a count of 0 proves the refusal asks the user nothing.
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TKxScriptedMessageSink caixas;
        const QString mensagem = MensagemDe([&] { Importa(caso.Xml); });
        EXPECT_TRUE(mensagem.startsWith(caso.Mensagem)) << mensagem.toStdString();
        EXPECT_EQ(caixas.Count(), 0) << "nothing is asked of a refused file";
        NadaGravado();
    }
}

TEST_F(ImportaXmlRecusasTest, ANoteWithoutProtocolIsImportedOnlyWhenTheUserConfirms)
{
    TFixture semProtocolo;
    semProtocolo.Protocolo = false;
    const QByteArray xml = NotaFornecedor(semProtocolo);
    {
        // The one question is answered with IDNO. The import then ends with an EKxError whose
        // message is empty, and nothing is saved.
        TKxScriptedMessageSink caixas{IDNO};
        EXPECT_EQ(MensagemDe([&] { Importa(xml); }), "");  // a silent abort
        ASSERT_EQ(caixas.Count(), 1);
        // The expected text is built from the same template, so a change of wording still passes;
        // the contains check pins what the message must say.
        EXPECT_EQ(caixas.Last().Text, TNFeEntradaVerificacao::MsgSemProtocolo.arg(kChave));
        EXPECT_TRUE(caixas.Last().Text.contains(QStringLiteral("nunca foi autorizada")));
        NadaGravado();
    }
    // The same file, answered IDYES, is saved with the key as ID_NFE and the total 405.00.
    TKxScriptedMessageSink caixas{IDYES};
    EXPECT_GT(Importa(xml), 0);
    EXPECT_EQ(Texto("SELECT N.ID_NFE, P.TOTALGERAL FROM NOTA N JOIN PEDIDONOTA P ON P.PK_PEDIDONOTA = N.PK_PEDIDONOTA"),
              kChave + " 405.00");
}

TEST_F(ImportaXmlRecusasTest, AmountsThatDoNotAddUpOrDoNotFitAreRefusedNamingTheValues)
{
    // Replacing "<cobr>" with this text puts an invoice element first inside <cobr>. Its vLiq of
    // 405.00 differs from the instalments' sum of 400.00.
    const QByteArray fatura = "<cobr><fat><nFat>1</nFat><vOrig>405.00</vOrig><vDesc>0.00</vDesc><vLiq>405.00</vLiq></fat>";
    struct TCaso {
        const char* Nome;
        QByteArray Xml;
        QString Mensagem;
    };
    // Sums are shown in Brazilian format, with dot thousands and comma decimals. Negative and
    // oversized values are echoed as the XML writes them. Worked example for the first case: the
    // 300.00 instalment becomes 100200.00, and with the other 100.00 the sum is 100.300,00.
    const QList<TCaso> casos = {
        {"instalments beyond the note", AssinadaCom("<vDup>300.00</vDup>", "<vDup>100200.00</vDup>"),
         "-As duplicatas da NF-e somam 100.300,00, mais do que o total da nota (vNF 405,00)."},
        {"instalments apart from the invoice's net value", AssinadaCom("<cobr>", fatura),
         "-As duplicatas da NF-e somam 400,00, mas o valor líquido da fatura (vLiq) é 405,00."},
        {"invoice's net value beyond the note",
         AssinadaCom("<cobr>", QByteArray(fatura).replace("<vLiq>405.00", "<vLiq>4050.00")),
         "-O valor líquido da fatura (vLiq 4.050,00) passa do total da NF-e (vNF 405,00)."},
        {"an item beyond the products' total", AssinadaCom("<vProd>100.00</vProd>", "<vProd>100000.00</vProd>"),
         "-Os itens da NF-e somam 100.300,00 em vProd, mas o total da nota (ICMSTot) diz 400,00."},
        {"taxes apart from the total", AssinadaCom("<vICMS>18.00</vICMS><vICMSDeson>", "<vICMS>80.00</vICMS><vICMSDeson>"),
         "-Os itens da NF-e somam 18,00 em vICMS, mas o total da nota (ICMSTot) diz 80,00."},
        {"note total apart from its parts", AssinadaCom("<vNF>405.00</vNF>", "<vNF>500.00</vNF>"),
         "-O total da NF-e (vNF 500,00) não confere com os seus componentes, que somam 405,00."},
        {"negative note total", AssinadaCom("<vNF>405.00</vNF>", "<vNF>-405.00</vNF>"),
         "-O valor vNF do total da NF-e é negativo (-405.00)."},
        {"negative instalment", AssinadaCom("<vDup>100.00</vDup>", "<vDup>-100.00</vDup>"),
         "-O valor vDup da duplicata 001 da NF-e é negativo (-100.00)."},
        {"18-digit note total", AssinadaCom("<vNF>405.00</vNF>", "<vNF>999999999999999999</vNF>"),
         "-O valor vNF do total da NF-e (999999999999999999) passa do que a nota comporta (menos de "
         "10.000.000.000.000)."},
        {"quantity beyond its column", AssinadaCom("<qCom>4.0000</qCom>", "<qCom>123456789012.0000</qCom>"),
         "-O valor qCom do item 1 da NF-e (123456789012.0000) passa do que a nota comporta (menos de "
         "100.000.000.000)."},
    };
    // Unlike the signature cases, these messages must match exactly.
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TKxScriptedMessageSink caixas;
        EXPECT_EQ(MensagemDe([&] { Importa(caso.Xml); }), caso.Mensagem);
        NadaGravado();
    }
    // A cent per item of rounding is the issuer's, not a fault.
    TKxScriptedMessageSink caixas;
    // The note has two items, so a difference of 0.02 between the ICMS total and the items' 18.00
    // stays within one cent per item and the note is saved.
    EXPECT_GT(Importa(AssinadaCom("<vICMS>18.00</vICMS><vICMSDeson>", "<vICMS>18.02</vICMS><vICMSDeson>")), 0);
}

TEST_F(ImportaXmlRecusasTest, AFileBeyondWhatAnNFeCanBeIsRefusedBeforeItIsRead)
{
    // The folder lies under the test work directory and is removed when pasta goes out of scope.
    QTemporaryDir pasta(QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("xml-grande-XXXXXX")));
    ASSERT_TRUE(pasta.isValid());
    // 200 MB on disk, never written: read whole it would take its size in memory.
    const QString enorme = pasta.filePath(QStringLiteral("enorme.xml"));
    {
        QFile arquivo(enorme);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        // resize makes the file 200 × 1024 × 1024 = 209,715,200 bytes without writing its content.
        // LeConteudoArquivo must refuse the file from its size alone, as the message shows.
        ASSERT_TRUE(arquivo.resize(200LL * 1024 * 1024));
    }
    EXPECT_EQ(MensagemDe([&] { TNFeXml::LeConteudoArquivo(enorme); }),
              "-O arquivo tem 209.715.200 bytes, mais do que uma NF-e pode ter (até 5.242.880 bytes); ele não foi lido.");

    QByteArray limite = NotaFornecedor();
    // Pads with spaces after the note up to TamanhoMaximo + 1 bytes, one byte over the 5,242,880
    // limit. Because this case goes through Importa, the in-memory XML is size-checked as well as
    // files.
    limite.append(QByteArray(TNFeXml::TamanhoMaximo - limite.size() + 1, ' '));
    QByteArray itens = NotaNaoAssinada();
    // Copies item 2 whole, from its opening tag through the 6 characters of "</det>".
    const qsizetype inicio = itens.indexOf("<det nItem=\"2\">");
    const QByteArray item = itens.mid(inicio, itens.indexOf("</det>", inicio) + 6 - inicio);
    QByteArray muitos;
    // Adds 989 copies numbered 3 to 991 after item 2, which gives 991 items.
    for (int n = 3; n <= 991; ++n)
        muitos += QByteArray(item).replace("nItem=\"2\"", "nItem=\"" + QByteArray::number(n) + "\"");
    itens.insert(inicio + item.size(), muitos);
    // The file must stay under the size limit, so it is the item count check, not the size check,
    // that refuses it.
    ASSERT_LT(itens.size(), TNFeXml::TamanhoMaximo);
    struct TCaso {
        const char* Nome;
        QByteArray Xml;
        QString Mensagem;
    };
    const QList<TCaso> casos = {
        {"one byte beyond the limit", limite,
         "-O arquivo tem 5.242.881 bytes, mais do que uma NF-e pode ter (até 5.242.880 bytes); ele não foi lido."},
        {"991 items", Assina(itens), "-A NF-e tem 991 itens; o leiaute permite no máximo 990."},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TKxScriptedMessageSink caixas;
        EXPECT_EQ(MensagemDe([&] { Importa(caso.Xml); }), caso.Mensagem);
        NadaGravado();
    }
}

// Another workstation's import of the same NF-e, saving at the same moment:
// it holds the key's row uncommitted while this one saves. Committed, it
// wins and this save is refused whole; rolled back, this one saves.
TEST_F(ImportaXmlRecusasTest, TwoImportsSavingOneNFeAtOnceMakeOneNote)
{
    // Note 777 is the one the other connection's key row points to; its number 000777 appears in
    // the refusal message. It has no ID_NFE.
    m_db.Execute({"INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, NUMERO) VALUES (777, 1, '000777')",
                  "INSERT INTO NOTA (PK_PEDIDONOTA) VALUES (777)",
                  "INSERT INTO NOTAENTRADA (PK_PEDIDONOTA, FK_NOTAENTRADASTATUS) VALUES (777, 1)"});
    // After the commit round, the key row is deleted, so the rollback round starts with the key
    // free.
    for (const bool outraGrava : {true, false}) {
        SCOPED_TRACE(outraGrava ? "the other commits" : "the other rolls back");
        TKxScriptedMessageSink caixas;
        // The handle is loaded up to the save before the other connection takes the key row, so
        // only GravaNota competes with it.
        TImportaXMLNotaEntradaHandle handle;
        Complementa(handle);
        handle.CarregaNota(NotaFornecedor());
        handle.CarregaProdutos();
        handle.LocalizaProdutosPorCodigo();
        handle.CarregaItens();
        handle.CarregaTitulos();

        // A second connection with its own transaction. Its insert of the key for company 1 stays
        // uncommitted, so only its commit or rollback decides whether this save meets a duplicate.
        TKxConnection* outra = m_db.NewConnection();
        outra->StartTransaction();
        kxsql::Exec(outra, QStringLiteral("INSERT INTO NOTAENTRADACHAVENFE (FK_EMPRESA, ID_NFE, FK_PEDIDONOTA) "
                                          "VALUES (1, :C, 777)"),
                    {{QStringLiteral("C"), kChave}});
        // Atomic because the main thread writes it while the workstation thread reads it.
        std::atomic<bool> salvou{false};
        // After 400 ms, the save must still be unfinished; only then is the other transaction
        // ended.
        std::thread estacao([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            // This save waits on the key's row until the other ends.
            EXPECT_FALSE(salvou);
            if (outraGrava)
                outra->Commit();
            else
                outra->Rollback();
        });
        const QString mensagem = MensagemDe([&] { handle.GravaNota(); });
        // Set only after GravaNota returns; join comes before the checks, so the other transaction
        // has ended by then.
        salvou = true;
        estacao.join();
        if (outraGrava) {
            EXPECT_EQ(mensagem, "-Esta NF-e já foi importada na nota de entrada 000777.");
            // The one PEDIDONOTA left is note 777.
            EXPECT_EQ(Texto("SELECT COUNT(*) FROM PEDIDONOTA"), "1") << "the refused save rolled back whole";
            EXPECT_EQ(Texto("SELECT COUNT(*) FROM ITEMPEDIDONOTA"), "0");
            m_db.Execute({"DELETE FROM NOTAENTRADACHAVENFE"});
        } else {
            EXPECT_EQ(mensagem, "<no exception>");
            // The join checks that the key row points to a note carrying that same key.
            EXPECT_EQ(Texto("SELECT COUNT(*) FROM NOTAENTRADACHAVENFE K JOIN NOTA N ON N.PK_PEDIDONOTA = K.FK_PEDIDONOTA "
                            "WHERE N.ID_NFE = K.ID_NFE"),
                      "1");
        }
    }
    // After both rounds exactly one note has the key: the one saved in the rollback round, since
    // note 777 has no ID_NFE.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM NOTA WHERE ID_NFE = '" + kChave + "'"), "1");
}

// ---------------------------------------------------------------------------
// Workstations as processes of their own on the loopback server

const char* kEstacao = "KOVA_IMPORTA_XML_ESTACAO";

// Server, password and database come from the environment; the user defaults to SYSDBA.
TFbConnectParams ParametrosServidor(const QString& banco)
{
    TFbConnectParams params;
    params.Server = qEnvironmentVariable("KOVA_TEST_SERVER");
    params.Database = banco;
    params.UserName = qEnvironmentVariable("KOVA_TEST_SERVER_USER", QStringLiteral("SYSDBA"));
    params.Password = qEnvironmentVariable("KOVA_TEST_SERVER_PASSWORD");
    return params;
}

void Conecta(TKxConnection& conexao, const TFbConnectParams& params)
{
    conexao.SetServer(params.Server);
    conexao.SetDataBase(params.Database);
    conexao.SetUserName(params.UserName);
    conexao.SetPassword(params.Password);
    conexao.Open();
}

// Writes to a .tmp file and then renames it, so a process polling for the name sees the file only
// once it is complete. The old file is removed first because QFile::rename does not overwrite an
// existing file.
void Escreve(const QString& caminho, const QByteArray& conteudo)
{
    QFile arquivo(caminho + QStringLiteral(".tmp"));
    if (arquivo.open(QIODevice::WriteOnly))
        arquivo.write(conteudo);
    arquivo.close();
    QFile::remove(caminho);
    QFile::rename(caminho + QStringLiteral(".tmp"), caminho);
}

// Polls every 5 ms and returns false once the time limit has passed without the file appearing.
bool Espera(const QString& caminho, int milissegundos)
{
    QElapsedTimer relogio;
    relogio.start();
    while (!QFile::exists(caminho)) {
        if (relogio.elapsed() > milissegundos)
            return false;
        QThread::msleep(5);
    }
    return true;
}

// Returns an empty array when the file cannot be opened.
QByteArray LeArquivo(const QString& caminho)
{
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

// One workstation: runs only when the test below starts it as a process.
// "database|folder|name": loads the folder's nota.xml up to the save, says it
// is ready, saves when the start file appears, and writes what happened.
TEST(ImportaXmlEstacao, ImportaANota)
{
    const QString estacao = qEnvironmentVariable(kEstacao);
    // Without the variable, a normal run skips this test.
    if (estacao.isEmpty())
        GTEST_SKIP() << "started only by the workstation test";
    const QStringList partes = estacao.split(QLatin1Char('|'));
    ASSERT_EQ(partes.size(), 3);
    const QString pasta = partes[1];
    const QString nome = partes[2];

    // Clears any default connection, then makes this process's own connection the default before
    // it opens and before the session is set to company 1.
    TKxConnection::SetDefault(nullptr);
    TKxConnection conexao;
    TKxConnection::SetDefault(&conexao);
    Conecta(conexao, ParametrosServidor(partes[0]));
    RunTimeSession()->SetCompany(1);
    RunTimeSession()->GetERPInfo()->IdCooperador = 1;
    RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
    // The factory is not restored, since the process ends after this test.
    TCalculoImpostosItem::InstalaFabrica(
        [](TItemPedidoNota*, const TKxDecimal&) { return std::make_unique<TSemImpostos>(); });
    InstalaFaturamento();
    TKxScriptedMessageSink caixas;

    QByteArray resultado;
    {
        TImportaXMLNotaEntradaHandle handle;
        handle.Complemento.fk_condPagto = 1;
        handle.Complemento.fk_serieNota = QStringLiteral("E");
        handle.Complemento.fk_operNota = 1;
        handle.Complemento.fk_macro = QStringLiteral("M1");
        handle.Complemento.fk_operFisica = 13;
        handle.CarregaNota(LeArquivo(pasta + QStringLiteral("/nota.xml")));
        handle.CarregaProdutos();
        handle.LocalizaProdutosPorCodigo();
        handle.CarregaItens();
        handle.CarregaTitulos();
        // Announces readiness only after every loading step, then waits up to 60 s for the start
        // file, so both workstations reach GravaNota at nearly the same time.
        Escreve(pasta + QLatin1Char('/') + nome + QStringLiteral(".pronta"), "1");
        ASSERT_TRUE(Espera(pasta + QStringLiteral("/inicio"), 60000));
        const QString mensagem = MensagemDe([&] { handle.GravaNota(); });
        // "ok" or the refusal text, written to a file named after the workstation for the parent
        // test to read.
        resultado = (mensagem == QLatin1String("<no exception>") ? QStringLiteral("ok") : mensagem).toUtf8();
    }
    Escreve(pasta + QLatin1Char('/') + nome, resultado);
    conexao.Close();
    TKxConnection::SetDefault(nullptr);
}

// The fixture's database, copied to the loopback server, and processes that
// import one XML there at the same moment.
class ImportaXmlEstacoesTest : public ImportaXmlRecusasTest {
protected:
    void SetUp() override
    {
        // Skipping before the base SetUp means no database is prepared without a server. TearDown
        // tests the same variable, so it calls the base TearDown only when the base SetUp ran.
        if (qEnvironmentVariable("KOVA_TEST_SERVER").isEmpty())
            GTEST_SKIP() << "KOVA_TEST_SERVER is not set";
        ImportaXmlRecusasTest::SetUp();
    }

    void TearDown() override
    {
        // Kills still-running workstations, then closes the main connection and drops the server
        // copy. Drop errors are ignored so the folder is still removed.
        for (auto& processo : m_processos)
            if (processo->state() != QProcess::NotRunning) {
                processo->kill();
                processo->waitForFinished(10000);
            }
        m_processos.clear();
        m_principal.reset();
        if (!m_params.Database.isEmpty()) {
            try {
                TFbDatabase limpeza;
                limpeza.Attach(m_params);
                limpeza.Drop();
            } catch (...) {
            }
        }
        if (!m_pasta.isEmpty())
            QDir(m_pasta).removeRecursively();
        if (!qEnvironmentVariable("KOVA_TEST_SERVER").isEmpty())
            ImportaXmlRecusasTest::TearDown();
    }

    // Each run copies the database under a fresh UUID name into the server folder and into a local
    // folder. The fixture's connection is closed during the copy and reopened afterwards.
    void PublicaNoServidor()
    {
        const QString dir = qEnvironmentVariable("KOVA_TEST_SERVER_DIR");
        ASSERT_FALSE(dir.isEmpty()) << "KOVA_TEST_SERVER_DIR is not set";
        const QString nome = QUuid::createUuid().toString(QUuid::Id128);
        m_pasta = TKxTestDatabase::WorkDir() + QStringLiteral("/importaxml-") + nome;
        ASSERT_TRUE(QDir().mkpath(m_pasta));
        const QString banco = dir + QStringLiteral("/importaxml-") + nome + QStringLiteral(".fdb");
        m_db.Connection()->Close();
        ASSERT_TRUE(QFile::copy(m_db.Path(), banco));
        QFile(banco).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_db.Connection()->Open();
        m_params = ParametrosServidor(banco);
        m_principal = std::make_unique<TKxConnection>();
        Conecta(*m_principal, m_params);
    }

    // Returns the first column of the first row, or an empty string when there are no rows or the
    // value is NULL.
    QString NoServidor(const QString& sql)
    {
        const QVector<kxsql::TRow> linhas = kxsql::Select(m_principal.get(), sql);
        return linhas.isEmpty() || linhas[0][0].isNull() ? QString() : kxsql::Text(linhas[0][0]).trimmed();
    }

    // Starts this same test program filtered to the workstation test. The sharding variables are
    // removed so that sharding in the child cannot skip that test. Merged channels let readAll
    // return all of a child's output for failure messages. The returned pointer stays valid until
    // m_processos is cleared.
    QProcess* Estacao(const QString& pasta, const QString& nome)
    {
        auto processo = std::make_unique<QProcess>();
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
        ambiente.remove(QStringLiteral("GTEST_SHARD_INDEX"));
        ambiente.insert(QString::fromLatin1(kEstacao), QStringLiteral("%1|%2|%3").arg(m_params.Database, pasta, nome));
        processo->setProcessEnvironment(ambiente);
        processo->setProcessChannelMode(QProcess::MergedChannels);
        processo->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ImportaXmlEstacao.*")});
        m_processos.push_back(std::move(processo));
        return m_processos.back().get();
    }

    QString m_pasta;
    TFbConnectParams m_params;
    std::unique_ptr<TKxConnection> m_principal;
    std::vector<std::unique_ptr<QProcess>> m_processos;
};

// Off until the stall is understood: beside other test programs on the
// loopback server, the second workstation often never reaches the point
// before the save within a minute while the first waits there, so the run
// fails without saying why. The two-connection test above holds the rule.
TEST_F(ImportaXmlEstacoesTest, DISABLED_TwoWorkstationsImportingOneXmlAtOnceMakeOneNote)
{
    PublicaNoServidor();
    const QByteArray xml = NotaFornecedor();
    for (int rodada = 1; rodada <= 3; ++rodada) {
        SCOPED_TRACE(rodada);
        const QString pasta = m_pasta + QStringLiteral("/rodada") + QString::number(rodada);
        ASSERT_TRUE(QDir().mkpath(pasta));
        Escreve(pasta + QStringLiteral("/nota.xml"), xml);
        QProcess* a = Estacao(pasta, QStringLiteral("a"));
        QProcess* b = Estacao(pasta, QStringLiteral("b"));
        ASSERT_TRUE(Espera(pasta + QStringLiteral("/a.pronta"), 60000)) << a->readAll().toStdString();
        ASSERT_TRUE(Espera(pasta + QStringLiteral("/b.pronta"), 60000)) << b->readAll().toStdString();
        Escreve(pasta + QStringLiteral("/inicio"), "1");
        for (QProcess* processo : {a, b}) {
            EXPECT_TRUE(processo->waitForFinished(120000));
            EXPECT_EQ(processo->exitCode(), 0) << processo->readAll().toStdString();
        }
        QStringList resultados = {QString::fromUtf8(LeArquivo(pasta + QStringLiteral("/a"))),
                                  QString::fromUtf8(LeArquivo(pasta + QStringLiteral("/b")))};
        resultados.sort();
        // A refusal starts with "-", which sorts before "ok", so after sorting the refusal comes
        // first and the successful save second.
        ASSERT_EQ(resultados[0].left(40), QStringLiteral("-Esta NF-e já foi importada na nota de e")) << resultados.join(" / ").toStdString();
        EXPECT_EQ(resultados[1], "ok");
        // Counts only notes whose status is not 5, so notes cancelled in earlier rounds are not
        // counted.
        EXPECT_EQ(NoServidor(QStringLiteral("SELECT COUNT(*) FROM NOTA N JOIN NOTAENTRADA E ON E.PK_PEDIDONOTA = "
                                            "N.PK_PEDIDONOTA WHERE E.FK_NOTAENTRADASTATUS <> 5 AND N.ID_NFE = '") +
                             kChave + QLatin1Char('\'')),
                  "1");
        EXPECT_EQ(NoServidor(QStringLiteral("SELECT COUNT(*) FROM PEDIDONOTACONDPAGTO P JOIN NOTAENTRADA E ON "
                                            "E.PK_PEDIDONOTA = P.FK_PEDIDONOTA WHERE E.FK_NOTAENTRADASTATUS <> 5")),
                  "2") << "the instalments once";
        // The next round imports the NF-e again: this note is cancelled.
        kxsql::Exec(m_principal.get(), QStringLiteral("UPDATE NOTAENTRADA SET FK_NOTAENTRADASTATUS = 5"));
        m_processos.clear();
    }
    // Three rounds give three notes, two of them cancelled.
    EXPECT_EQ(NoServidor(QStringLiteral("SELECT COUNT(*) FROM NOTAENTRADA")), "3");
}

// Cancelling or deleting the note frees its key for a new import.
TEST_F(ImportaXmlRecusasTest, ACancelledOrDeletedNoteFreesItsKey)
{
    TKxScriptedMessageSink caixas;
    const qint64 primeira = Importa(NotaFornecedor());
    // The key row records company 1, the key and the note's key that Importa returned.
    EXPECT_EQ(Texto("SELECT FK_EMPRESA, ID_NFE, FK_PEDIDONOTA FROM NOTAENTRADACHAVENFE"),
              "1 " + kChave + " " + QString::number(primeira));
    // Status 5 marks the note as cancelled; after this update the database itself leaves the key
    // table empty.
    m_db.Execute({"UPDATE NOTAENTRADA SET FK_NOTAENTRADASTATUS = 5"});
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM NOTAENTRADACHAVENFE"), "0");
    const qint64 segunda = Importa(NotaFornecedor());
    EXPECT_EQ(Texto("SELECT FK_PEDIDONOTA FROM NOTAENTRADACHAVENFE"), QString::number(segunda));
    // Deleting the second note likewise removes its key row.
    m_db.Execute({"DELETE FROM NOTAENTRADA WHERE PK_PEDIDONOTA = " + QString::number(segunda)});
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM NOTAENTRADACHAVENFE"), "0");
}

// A database whose incoming notes already share keys takes the key table
// without stopping: the lowest live note of each key holds it, and every note
// of a repeated key is listed for the user.
TEST(ChavesNotaEntradaScript, ExistingDuplicatesAreListedInsteadOfBlockingTheUpgrade)
{
    // The database is built from every script whose name sorts before this one, so it has the
    // schema from just before the key table.
    const QString script = QStringLiteral("1680_incoming_note_nfe_keys.sql");
    QTemporaryDir pasta(QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("chaves-nfe-XXXXXX")));
    ASSERT_TRUE(pasta.isValid());
    TFbConnectParams parametros;
    parametros.Database = pasta.filePath(QStringLiteral("antigo.fdb"));
    parametros.UserName = QStringLiteral("SYSDBA");
    QVector<TKxSchema::TScript> antes;
    QVector<TKxSchema::TScript> este;
    for (const TKxSchema::TScript& s : TKxSchema::Scripts())
        if (s.Name < script)
            antes.append(s);
        else if (s.Name == script)
            este.append(s);
    ASSERT_EQ(este.size(), 1);
    TKxSchema::CreateDatabase(parametros, antes, false);

    TFbDatabase banco;
    banco.Attach(parametros);
    // Runs all the statements in one transaction and commits at the end. An exception leaves the
    // transaction uncommitted and reaches the caller, which is what EXPECT_THROW below relies on.
    const auto executa = [&banco](const QStringList& comandos) {
        TFbTransaction transacao(banco);
        transacao.Start();
        for (const QString& sql : comandos) {
            TFbStatement comando(banco, transacao);
            comando.Prepare(sql);
            comando.Execute();
        }
        transacao.Commit();
    };
    // Joins the first two columns of each row with a space, and rows with " | ".
    const auto linhas = [&banco](const QString& sql) {
        QStringList resultado;
        TFbTransaction transacao(banco);
        transacao.Start(true);
        TFbStatement comando(banco, transacao);
        comando.Prepare(sql);
        comando.Execute();
        while (comando.Fetch())
            resultado << comando.Value(0).toString().trimmed() + QLatin1Char(' ') + comando.Value(1).toString().trimmed();
        return resultado.join(QLatin1String(" | "));
    };
    QStringList notas;
    // key, company, note, status (5: cancelled)
    const struct {
        const char* chave;
        int empresa;
        int nota;
        int status;
    } existentes[] = {{"K1", 1, 12, 1}, {"k1", 1, 10, 2}, {"K1", 1, 11, 5}, {"K1", 2, 20, 1},
                      {"K2", 1, 30, 1}, {"K2", 1, 31, 1}, {"K2", 1, 32, 1}, {"", 1, 40, 1}};
    // The expected results treat "k1" as K1. In company 1, note 10 is the lowest live note and
    // holds K1; note 12 is listed with it; cancelled note 11 is neither holder nor listed. Company
    // 2's K1 is a key of its own. Note 30 holds K2, with 30, 31 and 32 listed. The empty key of
    // note 40 gets no row.
    for (const auto& n : existentes) {
        // The number is padded to six digits, so 10 becomes "000010", as NUMERO shows in the
        // repeated list.
        notas << QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, NUMERO) VALUES (%1, %2, '%3')")
                     .arg(n.nota)
                     .arg(n.empresa)
                     .arg(n.nota, 6, 10, QLatin1Char('0'))
              << QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, ID_NFE) VALUES (%1, '%2')").arg(n.nota).arg(QString::fromLatin1(n.chave))
              << QStringLiteral("INSERT INTO NOTAENTRADA (PK_PEDIDONOTA, FK_NOTAENTRADASTATUS) VALUES (%1, %2)")
                     .arg(n.nota)
                     .arg(n.status);
    }
    executa(notas);

    // Applies only the key table script to the database that already holds the duplicates.
    ASSERT_EQ(TKxSchema::ApplyScripts(banco, este), 1);
    EXPECT_EQ(linhas(QStringLiteral("SELECT FK_EMPRESA || ' ' || ID_NFE, FK_PEDIDONOTA FROM NOTAENTRADACHAVENFE "
                                    "ORDER BY FK_EMPRESA, ID_NFE")),
              "1 K1 10 | 1 K2 30 | 2 K1 20");
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_NFE, NUMERO FROM NOTAENTRADACHAVENFEREPETIDA ORDER BY FK_PEDIDONOTA")),
              "K1 000010 | K1 000012 | K2 000030 | K2 000031 | K2 000032");
    // From now on the key is the table's: a second live note of it cannot take it.
    EXPECT_THROW(executa({QStringLiteral("INSERT INTO NOTAENTRADACHAVENFE (FK_EMPRESA, ID_NFE, FK_PEDIDONOTA) "
                                         "VALUES (1, 'K2', 31)")}),
                 EKxDatabaseError);
}

} // namespace
