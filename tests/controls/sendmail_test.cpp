/*
 * Tests a mail sender that takes settings from the caller, the logged user or the general
 * configuration, builds a MIME message and delivers it over SMTP to a loopback test server,
 * reporting failures as EKxError. Helpers here read back what the server received: ParseMime
 * splits headers and nested multipart bodies, DecodeWords undoes UTF-8 base64 encoded words, and
 * AttachmentName finds a part's file name. TLogCapture collects Qt log output so tests can check
 * that no password reaches it. TKxSendMail::UserSource is static, so the fixture clears it around
 * each test; SendMailConfigTest adds a test database whose CONFIGGERAL row holds the default
 * account.
 */
#include "kxsendmail.h"

#include "chavesegredosteste.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxmimemessage.h"
#include "kxsmtpclient.h"
#include "smtpservidorteste.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using kovateste::TLoopbackSmtpServer;

// A port nobody listens on.
int ClosedPort()
{
    // Binding to port 0 makes the system pick a free loopback port; reading it back and closing
    // the socket leaves a port with no listener, so a connection to it is refused.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(probe);
    return ntohs(address.sin_port);
}

// --- reading back what the server got

QString DecodeWords(const QByteArray& value)
{
    // Only UTF-8 B-encoded words are recognised, in any letter case; any other text is kept as it
    // is.
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="),
                                         QRegularExpression::CaseInsensitiveOption);
    // Blanks between two encoded words are not part of the text.
    QString text = QString::fromLatin1(value);
    // The pattern rewrites "?=", blanks, "=?" into "?==?", so adjacent words touch and the loop
    // below takes them one after another.
    text.replace(QRegularExpression(QStringLiteral("\\?=\\s+=\\?")), QStringLiteral("?==?"));
    QByteArray result;
    qsizetype last = 0;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        result += text.mid(last, match.capturedStart() - last).toUtf8();
        // Decoded bytes are only joined, and the whole is read as UTF-8 at the end, so a character
        // whose bytes are split between two words still decodes.
        result += QByteArray::fromBase64(match.captured(1).toLatin1());
        last = match.capturedEnd();
    }
    result += text.mid(last).toUtf8();
    return QString::fromUtf8(result);
}

struct TPart {
    // Continuation lines are joined onto their header with one space by ParseMime.
    QMap<QByteArray, QByteArray> Headers;  // lower-case names, unfolded values
    QByteArray Body;                      // decoded
    // Filled only for multipart parts; their Body stays empty.
    QList<TPart> Parts;

    QByteArray Header(const char* name) const { return Headers.value(QByteArray(name)); }
    QByteArray Param(const char* header, const QByteArray& name) const
    {
        const QByteArray value = Header(header);
        // Matches the parameter at the start of the value or after a semicolon, either as a quoted
        // string with backslash escapes or as a bare token up to a semicolon or blank; for name="a
        // b.pdf" it gives a b.pdf.
        const QRegularExpression re(QStringLiteral("(?:^|;)\\s*%1=(\"(?:[^\"\\\\]|\\\\.)*\"|[^;\\s]*)").arg(QString::fromLatin1(name)),
                                    QRegularExpression::CaseInsensitiveOption);
        const auto match = re.match(QString::fromLatin1(value));
        if (!match.hasMatch())
            return {};
        QByteArray result = match.captured(1).toLatin1();
        if (result.startsWith('"'))
            result = result.mid(1, result.size() - 2).replace("\\\"", "\"").replace("\\\\", "\\");
        return result;
    }
    QString Text() const { return QString::fromUtf8(Body); }
    // The media type alone, before the first semicolon and lower-cased; empty when there is no
    // content-type header.
    QByteArray Type() const { return Header("content-type").split(';').value(0).trimmed().toLower(); }
};

TPart ParseMime(const QByteArray& data)
{
    TPart part;
    // Headers end at the first blank line; with none, the whole input is read as headers and the
    // body is empty.
    const qsizetype split = data.indexOf("\r\n\r\n");
    const QByteArray head = split >= 0 ? data.left(split) : data;
    const QByteArray raw = split >= 0 ? data.mid(split + 4) : QByteArray();
    QByteArray name;
    for (const QByteArray& line : head.split('\n')) {
        const QByteArray clean = line.endsWith('\r') ? line.chopped(1) : line;
        // A line starting with a blank or tab continues the previous header.
        if ((clean.startsWith(' ') || clean.startsWith('\t')) && !name.isEmpty()) {
            part.Headers[name] += ' ' + clean.trimmed();
            continue;
        }
        const qsizetype colon = clean.indexOf(':');
        name = clean.left(colon).trimmed().toLower();
        part.Headers[name] = clean.mid(colon + 1).trimmed();
    }
    if (part.Type().startsWith("multipart/")) {
        const QByteArray boundary = "--" + part.Param("content-type", "boundary");
        QByteArrayList chunks;
        qsizetype at = raw.indexOf(boundary);
        // Each delimiter followed by "--" closes the body; otherwise the chunk starts past the
        // delimiter and its CRLF and ends at the CRLF before the next delimiter, and the search
        // resumes at that next delimiter.
        while (at >= 0) {
            const qsizetype start = at + boundary.size();
            if (raw.mid(start, 2) == "--")
                break;
            const qsizetype next = raw.indexOf("\r\n" + boundary, start);
            chunks << raw.mid(start + 2, (next < 0 ? raw.size() : next) - start - 2);
            at = next < 0 ? -1 : next + 2;
        }
        for (const QByteArray& chunk : chunks)
            part.Parts << ParseMime(chunk);
    } else if (part.Header("content-transfer-encoding").toLower() == "base64") {
        // Base64 bodies are decoded; any other transfer encoding is kept raw.
        part.Body = QByteArray::fromBase64(raw);
    } else {
        part.Body = raw;
    }
    return part;
}

// An RFC 2231 filename* value with the UTF-8 prefix, whose seven characters are skipped, is
// percent-decoded; otherwise the plain filename is read as encoded words.
QString AttachmentName(const TPart& part)
{
    const QByteArray extended = part.Param("content-disposition", "filename*");
    if (extended.startsWith("UTF-8''"))
        return QString::fromUtf8(QByteArray::fromPercentEncoding(extended.mid(7)));
    return DecodeWords(part.Param("content-disposition", "filename"));
}

// Captures every message the program logs while it lives.
class TLogCapture {
public:
    // Clearing the shared list at construction means each capture sees only its own lines; the
    // lines are stored rather than passed on, and the previous handler comes back in the
    // destructor.
    TLogCapture() { s_lines.clear(); m_previous = qInstallMessageHandler(&Handler); }
    ~TLogCapture() { qInstallMessageHandler(m_previous); }
    static QStringList Lines() { return s_lines; }

private:
    static void Handler(QtMsgType, const QMessageLogContext&, const QString& text) { s_lines << text; }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

class SendMailTest : public ::testing::Test {
protected:
    // Resetting in both SetUp and TearDown keeps one test's callback from reaching the next test.
    void SetUp() override { TKxSendMail::UserSource = nullptr; }
    void TearDown() override { TKxSendMail::UserSource = nullptr; }

    // Every setting given, to the loopback server, no STARTTLS there.
    void Fill(TKxSendMail& mail, int port)
    {
        mail.SetHost(QStringLiteral("127.0.0.1"));
        mail.SetPorta(QString::number(port));
        mail.SetUsuario(QStringLiteral("vendas@empresa.com.br"));
        mail.SetSenha(QStringLiteral("s3nh@-Secreta"));
        mail.SetAutenticacao(true);
        mail.SetEmailRemetente(QStringLiteral("vendas@empresa.com.br"));
        mail.SetNomeRemetente(QStringLiteral("José Conceição"));
        mail.SetEmailDestinatario(QStringLiteral("cliente@exemplo.com.br"));
        mail.SetAssunto(QStringLiteral("Relatório de março"));
        mail.SetCorpo(QStringLiteral("Olá,\r\nsegue o relatório."));
        mail.RequireTls = false;
    }

    // Files go into the fixture's temporary directory; a failed open is recorded as a test
    // failure, but the path is still returned.
    QString WriteFile(const QString& name, const QByteArray& data)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return path;
    }

    QTemporaryDir m_dir;
};

TEST_F(SendMailTest, PlainMessageArrivesWithEncodedHeadersAndReplyToTheSender)
{
    TLoopbackSmtpServer server;
    TKxSendMail mail;
    Fill(mail, server.Port());
    mail.SetAssunto(QStringLiteral("Cotação nº 15 — ação de março, válida até sexta-feira às 18h, com observações"));
    // Recipients are separated by semicolons and may carry a display name; only the bare addresses
    // go to RCPT.
    mail.SetEmailDestinatario(QStringLiteral("Cliente <cliente@exemplo.com.br>; outro@exemplo.com.br"));
    mail.CC = QStringLiteral("copia@exemplo.com.br");
    mail.CCO = QStringLiteral("oculta@exemplo.com.br");
    mail.Send();

    const auto delivered = server.Delivered();
    ASSERT_EQ(delivered.size(), 1u);
    const auto& session = delivered.front();
    EXPECT_EQ(session.MailFrom, "<vendas@empresa.com.br>");
    // RCPT covers To, then CC, then the blind copy, in that order, while the blind copy must stay
    // out of the message text.
    EXPECT_EQ(session.Rcpt, (QByteArrayList{"<cliente@exemplo.com.br>", "<outro@exemplo.com.br>",
                                            "<copia@exemplo.com.br>", "<oculta@exemplo.com.br>"}));
    EXPECT_EQ(session.AuthUser, "vendas@empresa.com.br");
    EXPECT_EQ(session.AuthPassword, "s3nh@-Secreta");

    const TPart message = ParseMime(session.Data);
    EXPECT_EQ(DecodeWords(message.Header("subject")), mail.Assunto());
    // Every header line of at most 78 characters shows the long subject and sender name were
    // folded.
    for (const QByteArray& line : session.Data.left(session.Data.indexOf("\r\n\r\n")).split('\n'))
        EXPECT_LE(line.size(), 78) << line.constData();
    EXPECT_EQ(DecodeWords(message.Header("from")), QStringLiteral("José Conceição <vendas@empresa.com.br>"));
    EXPECT_EQ(message.Header("reply-to"), "<vendas@empresa.com.br>");
    EXPECT_TRUE(message.Header("to").contains("cliente@exemplo.com.br"));
    EXPECT_TRUE(message.Header("cc").contains("copia@exemplo.com.br"));
    EXPECT_FALSE(session.Data.contains("oculta@exemplo.com.br")) << "the blind copy shows in the message";
    EXPECT_EQ(message.Type(), "text/plain");
    EXPECT_EQ(message.Text(), QStringLiteral("Olá,\r\nsegue o relatório."));
    EXPECT_FALSE(message.Headers.contains("disposition-notification-to"));
}

TEST_F(SendMailTest, AttachmentsArriveIntactAndAreDoneWithAfterDelivery)
{
    QByteArray binary;
    // Since 7 and 256 share no factor, i*7%256 takes every byte value across the 3000 bytes, so
    // any byte the encoding mishandles would show.
    for (int i = 0; i < 3000; ++i)
        binary += char(i * 7 % 256);
    const QString first = WriteFile(QStringLiteral("dados.bin"), binary);
    // The lone dot line and the line starting with two dots would end or alter the SMTP data
    // unless the client dot-stuffs them; the accents and blanks in the name test the encoded file
    // name.
    const QString second = WriteFile(QStringLiteral("relatório de ação.pdf"), QByteArray("%PDF-1.4\r\n.\r\n..fim"));

    TLoopbackSmtpServer server;
    TKxSendMail mail;
    Fill(mail, server.Port());
    mail.AddAnexo(first);
    mail.AddAnexo(second);
    mail.Send();

    const auto delivered = server.Delivered();
    ASSERT_EQ(delivered.size(), 1u);
    const TPart message = ParseMime(delivered.front().Data);
    EXPECT_EQ(message.Type(), "multipart/mixed");
    ASSERT_EQ(message.Parts.size(), 3);
    EXPECT_EQ(message.Parts[0].Type(), "text/plain");
    EXPECT_EQ(message.Parts[0].Text(), mail.Corpo());
    EXPECT_EQ(AttachmentName(message.Parts[1]), QStringLiteral("dados.bin"));
    EXPECT_EQ(message.Parts[1].Body, binary);
    EXPECT_EQ(AttachmentName(message.Parts[2]), QStringLiteral("relatório de ação.pdf"));
    EXPECT_EQ(DecodeWords(message.Parts[2].Param("content-type", "name")), QStringLiteral("relatório de ação.pdf"));
    EXPECT_EQ(message.Parts[2].Type(), "application/pdf");
    EXPECT_EQ(message.Parts[2].Body, QByteArray("%PDF-1.4\r\n.\r\n..fim"));
    // One message, one set of files: the next one adds its own.
    EXPECT_TRUE(mail.Anexos().isEmpty());
}

TEST_F(SendMailTest, HtmlMessageWrapsTheBodyInTheTemplate)
{
    TLoopbackSmtpServer server;
    // The user's name and address fill the template placeholders.
    TKxSendMail::UserSource = [] {
        TKxMailUserSettings user;
        user.Nome = QStringLiteral("Maria Sá");
        user.Email = QStringLiteral("maria@empresa.com.br");
        return user;
    };
    const QString anexo = WriteFile(QStringLiteral("nota.xml"), QByteArray("<nfe/>"));
    TKxSendMail mail;
    Fill(mail, server.Port());
    mail.Html = true;
    // Each template line becomes that line plus "<Br>": the name line gives the name, the address
    // line a mailto link, the text line the body split into "a<Br>b<Br>", and the empty piece
    // after the last CRLF adds nothing.
    mail.ModeloHtml = QStringLiteral("<html>\r\n[nome_usuario]<br>\r\n[EMAIL_USUARIO]<br>\r\n<b>Meu Texto</b>\r\n</html>\r\n");
    mail.SetCorpo(QStringLiteral("a\r\nb"));
    mail.AddAnexo(anexo);
    mail.Send();

    const auto delivered = server.Delivered();
    ASSERT_EQ(delivered.size(), 1u);
    const TPart message = ParseMime(delivered.front().Data);
    EXPECT_EQ(message.Type(), "multipart/mixed");
    // HTML mail also carries X-Priority 1 and a read-receipt request to the sender, which the
    // plain test checks is absent.
    EXPECT_EQ(message.Header("x-priority"), "1");
    EXPECT_EQ(message.Header("disposition-notification-to"), "<vendas@empresa.com.br>");
    ASSERT_EQ(message.Parts.size(), 2);
    const TPart& alternative = message.Parts[0];
    ASSERT_EQ(alternative.Parts.size(), 2);
    EXPECT_EQ(alternative.Parts[0].Text(), QStringLiteral("This message contains HTML and images."));
    EXPECT_EQ(alternative.Parts[1].Type(), "text/html");
    EXPECT_EQ(alternative.Parts[1].Text(),
              QStringLiteral("<html><Br>Maria Sá<br><Br><a href=\"mailto:maria@empresa.com.br\"></a><br><Br>a<Br>b<Br></html><Br>"));
    EXPECT_EQ(message.Parts[1].Body, QByteArray("<nfe/>"));
    EXPECT_EQ(mail.Corpo(), alternative.Parts[1].Text()) << "the body keeps the template after a delivery";
}

// A placeholder is replaced only when its line holds it alone, in any letter case; a blank or
// other text on the line leaves it. The body splits on both CRLF and LF, so "x\r\ny\nz" gives
// x<Br>y<Br>z<Br>.
TEST(SendMailTemplateTest, PlaceholdersCountOnlyAloneOnTheirLine)
{
    TKxMailUserSettings user;
    user.Nome = QStringLiteral("Ana");
    user.Email = QStringLiteral("ana@x.com");
    const struct {
        const char* modelo;
        const char* expected;
    } cases[] = {
        {"[NOME_USUARIO]<br>", "Ana<br><Br>"},
        {"[NOME_USUARIO] <br>", "[NOME_USUARIO] <br><Br>"},
        {" [NOME_USUARIO]<br>", " [NOME_USUARIO]<br><Br>"},
        {"Oi [NOME_USUARIO]<br>", "Oi [NOME_USUARIO]<br><Br>"},
        {"<B>MEU TEXTO</B>", "x<Br>y<Br>z<Br>"},
        {"<B>MEU TEXTO</B>\n<p>", "x<Br>y<Br>z<Br><p><Br>"},
        {"<B>MEU TEXTO</B>!", "<B>MEU TEXTO</B>!<Br>"},
        {"[email_usuario]<BR>", "<a href=\"mailto:ana@x.com\"></a><br><Br>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TKxSendMail::AplicaModelo(QString::fromUtf8(c.modelo), QStringLiteral("x\r\ny\nz"), user),
                  QString::fromUtf8(c.expected))
            << c.modelo;
}

TEST_F(SendMailTest, HtmlWithoutTemplateGoesAsPlainTextWithTheExtraText)
{
    // Without ModeloHtml the sender looks for the template file beside the program, so the test
    // only holds when that file is absent.
    if (QFile::exists(TKxSendMail::ArquivoModelo()))
        GTEST_SKIP() << "a signature template lies beside the test program";
    TLoopbackSmtpServer server;
    TKxSendMail mail;
    Fill(mail, server.Port());
    mail.Html = true;
    mail.SetCorpoAux(QStringLiteral("Nota do título"));
    mail.AddAnexo(WriteFile(QStringLiteral("boleto.pdf"), QByteArray("boleto")));
    mail.Send();

    const auto delivered = server.Delivered();
    ASSERT_EQ(delivered.size(), 1u);
    const TPart message = ParseMime(delivered.front().Data);
    ASSERT_EQ(message.Parts.size(), 2);
    EXPECT_EQ(message.Parts[0].Type(), "text/plain");
    // Without a template the mail goes as plain text, with CorpoAux added after a CRLF.
    EXPECT_EQ(message.Parts[0].Text(), QStringLiteral("Olá,\r\nsegue o relatório.\r\nNota do título"));
    EXPECT_EQ(message.Parts[1].Body, QByteArray("boleto"));
    EXPECT_FALSE(message.Headers.contains("x-priority"));
    EXPECT_TRUE(mail.Anexos().isEmpty());
}

// Two refused SMTP attempts, then the plain-text sending gets through: the
// files are still there for it and the template is off the body again.
TEST_F(SendMailTest, AttachmentsSurviveTheRetriesUntilDelivered)
{
    TLoopbackSmtpServer server;
    server.RejectData = 2;
    TKxSendMail mail;
    Fill(mail, server.Port());
    mail.Html = true;
    mail.ModeloHtml = QStringLiteral("<p>\r\n<B>MEU TEXTO</B>\r\n</p>");
    mail.SetCorpo(QStringLiteral("Corpo"));
    mail.SetCorpoAux(QStringLiteral("Aux"));
    mail.AddAnexo(WriteFile(QStringLiteral("a.txt"), QByteArray("conteúdo")));
    mail.Send();

    const auto sessions = server.Sessions();
    // Three sessions: two data refusals, then the delivery that succeeds; each carries the
    // attachment.
    ASSERT_EQ(sessions.size(), 3u);
    for (const auto& session : sessions)
        EXPECT_TRUE(ParseMime(session.Data).Parts.size() >= 2) << "a try went without the attachment";
    const TPart last = ParseMime(sessions[2].Data);
    ASSERT_TRUE(sessions[2].Delivered);
    EXPECT_EQ(last.Parts[0].Text(), QStringLiteral("Corpo\r\nAux"));
    EXPECT_EQ(last.Parts[1].Body, QByteArray("conteúdo"));
    EXPECT_EQ(mail.Corpo(), QStringLiteral("Corpo"));
    EXPECT_TRUE(mail.Anexos().isEmpty());
}

// Connecting to the closed port fails at step 6; the message keeps the password out, the
// attachment list is emptied but the file stays on disk, and the host is left as set.
TEST_F(SendMailTest, RefusedConnectionIsReportedToTheCaller)
{
    TKxSendMail mail;
    Fill(mail, ClosedPort());
    const QString anexo = WriteFile(QStringLiteral("a.txt"), QByteArray("x"));
    mail.AddAnexo(anexo);
    try {
        mail.Send();
        FAIL() << "a mail that never left was reported as sent";
    } catch (const EKxError& error) {
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Falha ao enviar o e-mail: "))) << error.what();
        EXPECT_TRUE(error.Message().endsWith(QLatin1Char('6'))) << error.what();
        EXPECT_FALSE(error.Message().contains(mail.Senha()));
    }
    EXPECT_TRUE(mail.Anexos().isEmpty());
    EXPECT_TRUE(QFile::exists(anexo));
    EXPECT_EQ(mail.Host(), QStringLiteral("127.0.0.1"));
}

// With RequireTls and a server that offers no STARTTLS, the client stops before AUTH and MAIL
// FROM.
TEST_F(SendMailTest, WithoutStartTlsNothingIsSentByDefault)
{
    TLoopbackSmtpServer server;
    TKxSendMail mail;
    Fill(mail, server.Port());
    mail.RequireTls = true;
    EXPECT_THROW(mail.Send(), EKxError);
    const auto sessions = server.Sessions();
    EXPECT_FALSE(sessions.empty());
    for (const auto& session : sessions) {
        EXPECT_TRUE(session.AuthPassword.isEmpty()) << "the password went out in the clear";
        EXPECT_TRUE(session.MailFrom.isEmpty());
    }
}

// The server offers STARTTLS but the secure channel is not set up, so sending fails and no session
// gets a password.
TEST_F(SendMailTest, StartTlsRefusedByTheServerIsAFailure)
{
    TLoopbackSmtpServer server;
    server.OfferStartTls = true;
    TKxSendMail mail;
    Fill(mail, server.Port());
    mail.RequireTls = true;
    EXPECT_THROW(mail.Send(), EKxError);
    for (const auto& session : server.Sessions()) {
        EXPECT_TRUE(session.Commands.contains(QStringLiteral("STARTTLS")));
        EXPECT_TRUE(session.AuthPassword.isEmpty());
    }
}

TEST_F(SendMailTest, FailedLoginDoesNotShowThePassword)
{
    TLoopbackSmtpServer server;
    server.RejectAuth = true;
    TKxSendMail mail;
    Fill(mail, server.Port());
    TLogCapture log;
    try {
        mail.Send();
        FAIL() << "a refused login was reported as sent";
    } catch (const EKxError& error) {
        EXPECT_FALSE(error.Message().contains(QStringLiteral("s3nh@")));
    }
    // A refused login is tried three times before the error reaches the caller.
    EXPECT_EQ(server.Sessions().size(), 3u);
    EXPECT_FALSE(TLogCapture::Lines().join(QLatin1Char('\n')).contains(QStringLiteral("s3nh@")));
}

// Failures before anything goes out: the step is at the end, the files stay.
TEST_F(SendMailTest, BadSettingsFailAtTheirStep)
{
    // These cases fail at step 1, before any connection, so port 25 needs no server; the
    // attachment is neither read nor dropped.
    const struct {
        const char* host;
        const char* porta;
        const char* destinatario;
        const char* expected;
    } cases[] = {
        {"127.0.0.1", "abc", "a@b.com", "Porta SMTP inválida: 'abc'1"},
        {"127.0.0.1", "0", "a@b.com", "Porta SMTP inválida: 01"},
        {"mail.x.com/path?q=1", "25", "a@b.com", "Servidor SMTP inválido: mail.x.com/path?q=11"},
        {"user@mail.x.com", "25", "a@b.com", "Servidor SMTP inválido: user@mail.x.com1"},
        {"127.0.0.1", "25", "a@b.com>\r\nRCPT TO:<x@y.com", "-Endereço de e-mail inválido: a@b.com>\r\nRCPT TO:<x@y.com1"},
        {"127.0.0.1", "25", "-oProxy@x.com", "-Endereço de e-mail inválido: -oProxy@x.com1"},
    };
    for (const auto& c : cases) {
        TKxSendMail mail;
        Fill(mail, 25);
        mail.SetHost(QString::fromUtf8(c.host));
        mail.SetPorta(QString::fromUtf8(c.porta));
        mail.SetEmailDestinatario(QString::fromUtf8(c.destinatario));
        mail.AddAnexo(QStringLiteral("/tmp/x"));
        try {
            mail.Send();
            ADD_FAILURE() << c.expected;
        } catch (const EKxError& error) {
            EXPECT_EQ(error.Message(), QString::fromUtf8(c.expected));
        }
        EXPECT_EQ(mail.Anexos().size(), 1);
    }
}

// The attachment is read before connecting, so the missing file fails at step 1 and the server
// sees no session.
TEST_F(SendMailTest, MissingAttachmentFailsBeforeAnythingIsSent)
{
    TLoopbackSmtpServer server;
    TKxSendMail mail;
    Fill(mail, server.Port());
    mail.AddAnexo(m_dir.filePath(QStringLiteral("sumiu.pdf")));
    try {
        mail.Send();
        FAIL();
    } catch (const EKxError& error) {
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Não foi possível ler o anexo"))) << error.what();
        EXPECT_TRUE(error.Message().endsWith(QLatin1Char('1'))) << error.what();
    }
    EXPECT_TRUE(server.Sessions().empty());
}

TEST_F(SendMailTest, TextWithLineBreaksCannotAddHeaders)
{
    TLoopbackSmtpServer server;
    TKxSendMail mail;
    Fill(mail, server.Port());
    mail.SetAssunto(QStringLiteral("Oi\r\nBcc: intruso@x.com"));
    mail.SetNomeRemetente(QStringLiteral("Loja\r\nX-Injetado: 1"));
    mail.Send();
    const auto delivered = server.Delivered();
    ASSERT_EQ(delivered.size(), 1u);
    const TPart message = ParseMime(delivered.front().Data);
    EXPECT_FALSE(message.Headers.contains("bcc"));
    EXPECT_FALSE(message.Headers.contains("x-injetado"));
    // The line break in the subject becomes a blank, so the text stays in the subject and adds no
    // header, and no extra recipient is sent to.
    EXPECT_EQ(DecodeWords(message.Header("subject")), QStringLiteral("Oi Bcc: intruso@x.com"));
    EXPECT_EQ(delivered.front().Rcpt, QByteArrayList{"<cliente@exemplo.com.br>"});
}

// --- where the settings come from

TEST_F(SendMailTest, CallerSettingsNeedNeitherUserNorConfigurationExceptThePort)
{
    TLoopbackSmtpServer server;
    const int port = server.Port();
    TKxSendMail::UserSource = [port] {
        TKxMailUserSettings user;
        user.MailHost = QStringLiteral("smtp.usuario.com");
        user.MailPort = QString::number(port);
        user.MailUserName = QStringLiteral("usuario");
        user.MailPassword = QStringLiteral("outra");
        user.Email = QStringLiteral("usuario@x.com");
        return user;
    };
    // The tracer records the data set queries made while sending; the check below shows the
    // configuration table was never read.
    GetTracer()->Clear();
    GetTracer()->Active = true;
    TKxSendMail mail;
    Fill(mail, port);
    mail.SetPorta(QString());
    mail.Send();
    GetTracer()->Active = false;

    // Only the empty port was taken from the user; the caller's host, user and password were kept.
    EXPECT_EQ(mail.Porta(), QString::number(port));
    EXPECT_EQ(mail.Host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(mail.Usuario(), QStringLiteral("vendas@empresa.com.br"));
    ASSERT_EQ(server.Delivered().size(), 1u);
    EXPECT_EQ(server.Delivered().front().AuthPassword, "s3nh@-Secreta");
    EXPECT_FALSE(GetTracer()->Lines().join(QLatin1Char('\n')).contains(QStringLiteral("CONFIGGERAL")));
}

TEST_F(SendMailTest, EmptySettingsComeFromTheLoggedUser)
{
    TLoopbackSmtpServer server;
    const int port = server.Port();
    TKxSendMail::UserSource = [port] {
        TKxMailUserSettings user;
        user.MailHost = QStringLiteral("127.0.0.1");
        user.MailPort = QString::number(port);
        user.MailUserName = QStringLiteral("usuario");
        user.MailPassword = QStringLiteral("senha-do-usuario");
        user.Email = QStringLiteral("usuario@x.com");
        user.MailAutentic = false;
        return user;
    };
    // Only the recipient is given, so host, port, login, password and sender all come from the
    // user.
    TKxSendMail mail;
    mail.RequireTls = false;
    mail.SetAutenticacao(true);
    mail.SetEmailDestinatario(QStringLiteral("a@b.com"));
    mail.Send();
    ASSERT_EQ(server.Delivered().size(), 1u);
    // Delivered() hands back a copy: keep it alive while the session is read.
    const auto delivered = server.Delivered();
    const auto& session = delivered.front();
    EXPECT_EQ(session.MailFrom, "<usuario@x.com>");
    // The empty host took the user's authentication flag with it.
    EXPECT_FALSE(mail.Autenticacao());
    EXPECT_TRUE(session.AuthUser.isEmpty());
    EXPECT_EQ(mail.Senha(), QStringLiteral("senha-do-usuario"));
}

class SendMailConfigTest : public SendMailTest {
protected:
    // Sets server, user, port and password of the default account; the port is kept in
    // INTERCHANGEBANCO.
    void SetConfig(const QString& servidor, const QString& usuario, const QString& porta, const QString& senha)
    {
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET INTERCHANGESERVIDOR = '%1', INTERCHANGEUSUARIO = '%2', "
                                     "INTERCHANGEBANCO = '%3', INTERCHANGESENHA = '%4'")
                          .arg(servidor, usuario, porta, senha)});
    }
    TKxTestDatabase m_db;
};

// With no user source and no configured account, sending is refused before anything goes out, and
// the attachment stays.
TEST_F(SendMailConfigTest, NoAccountAnywhereIsRefusedBeforeAnythingIsSent)
{
    TKxSendMail mail;
    mail.SetEmailDestinatario(QStringLiteral("a@b.com"));
    mail.AddAnexo(QStringLiteral("/tmp/x"));
    try {
        mail.Send();
        FAIL();
    } catch (const EKxError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Antes de enviar o e-mail informe as propriedades"));
    }
    EXPECT_EQ(mail.Anexos().size(), 1);
}

TEST_F(SendMailConfigTest, IncompleteDefaultAccountIsRefused)
{
    SetConfig(QStringLiteral("127.0.0.1"), QStringLiteral("contas@x.com"), QStringLiteral("25"), QString());
    TKxSendMail mail;
    mail.SetEmailDestinatario(QStringLiteral("a@b.com"));
    try {
        mail.Send();
        FAIL();
    } catch (const EKxError& error) {
        // An account without a password is refused with its own "(2)" message.
        EXPECT_EQ(error.Message(), QStringLiteral("Antes de enviar o e-mail informe as propriedades (2)"));
    }
}

TEST_F(SendMailConfigTest, DefaultAccountSendsAndItsPasswordStaysOutOfTraceAndLog)
{
    TLoopbackSmtpServer server;
    SetConfig(QStringLiteral("127.0.0.1"), QStringLiteral("contas@empresa.com.br"), QString::number(server.Port()),
              QStringLiteral("Segredo-Config-42"));
    TLogCapture log;
    GetTracer()->Clear();
    GetTracer()->Active = true;
    TKxSendMail mail;
    mail.RequireTls = false;
    mail.SetEmailDestinatario(QStringLiteral("a@b.com"));
    mail.SetAssunto(QStringLiteral("Teste"));
    mail.Send();
    GetTracer()->Active = false;

    ASSERT_EQ(server.Delivered().size(), 1u);
    // Delivered() hands back a copy: keep it alive while the session is read.
    const auto delivered = server.Delivered();
    const auto& session = delivered.front();
    EXPECT_EQ(session.AuthUser, "contas@empresa.com.br");
    EXPECT_EQ(session.AuthPassword, "Segredo-Config-42");
    EXPECT_EQ(session.MailFrom, "<contas@empresa.com.br>");
    // The default account turns authentication on even though the caller never set it.
    EXPECT_TRUE(mail.Autenticacao());
    const QString trace = GetTracer()->Lines().join(QLatin1Char('\n'));
    EXPECT_TRUE(trace.contains(QStringLiteral("CONFIGGERAL"))) << "the configuration was not read through a data set";
    EXPECT_FALSE(trace.contains(QStringLiteral("Segredo-Config-42")));
    EXPECT_FALSE(TLogCapture::Lines().join(QLatin1Char('\n')).contains(QStringLiteral("Segredo-Config-42")));
    EXPECT_FALSE(session.Data.contains("Segredo-Config-42"));
}

// The default account's password kept encrypted is sent as typed; under
// another installation's key it is asked for again and nothing is sent.
TEST_F(SendMailConfigTest, EncryptedDefaultPasswordIsSentAndUnderAnotherKeyIsAskedAgain)
{
    TLoopbackSmtpServer server;
    const auto envia = [] {
        TKxSendMail mail;
        mail.RequireTls = false;
        mail.SetEmailDestinatario(QStringLiteral("a@b.com"));
        mail.Send();
    };
    {
        // Each TChaveSegredosTeste sets a key for its own scope; the password encrypted under the
        // first cannot be opened under the second, so the second send asks for it to be typed
        // again.
        TChaveSegredosTeste chave;
        SetConfig(QStringLiteral("127.0.0.1"), QStringLiteral("contas@empresa.com.br"), QString::number(server.Port()),
                  TCofreSegredos::Cifra(QStringLiteral("Segredo-Cifrado-7")));
        envia();
        ASSERT_EQ(server.Delivered().size(), 1u);
        EXPECT_EQ(server.Delivered().front().AuthPassword, "Segredo-Cifrado-7");
    }
    TChaveSegredosTeste outra;
    try {
        envia();
        FAIL() << "sent with a password the key cannot open";
    } catch (const EKxError& error) {
        EXPECT_EQ(error.Message(), TCofreSegredos::MensagemRedigitar(QStringLiteral("a senha da conta de e-mail padrão"),
                                                                     QStringLiteral("nas Configurações do Sistema")));
    }
    EXPECT_EQ(server.Delivered().size(), 1u);
}

TEST_F(SendMailTest, UnreadableUserPasswordIsAskedAgainAndNothingIsSent)
{
    TLoopbackSmtpServer server;
    const int port = server.Port();
    TKxSendMail::UserSource = [port] {
        TKxMailUserSettings user;
        user.MailHost = QStringLiteral("127.0.0.1");
        user.MailPort = QString::number(port);
        user.MailUserName = QStringLiteral("usuario");
        // A user password that cannot be read counts as a refusal, and nothing is delivered.
        user.MailPasswordIlegivel = true;
        user.Email = QStringLiteral("usuario@x.com");
        return user;
    };
    TKxSendMail mail;
    mail.RequireTls = false;
    mail.SetEmailDestinatario(QStringLiteral("a@b.com"));
    try {
        mail.Send();
        FAIL() << "sent without the user's password";
    } catch (const EKxError& error) {
        EXPECT_TRUE(error.IsRefusal());
        EXPECT_TRUE(error.Message().contains(QStringLiteral("senha do e-mail do usuário"))) << error.what();
    }
    EXPECT_TRUE(server.Delivered().empty());
}

// --- pieces

TEST(SmtpClientTest, ImplicitTlsOnlyOnPort465AndPlainHostsOnly)
{
    // Port 465 gives smtps for implicit TLS and every other port smtp; the host is trimmed, a
    // bracketed IPv6 host is accepted, and a host that is empty, holds a blank, colon, fragment,
    // line break or leading dash, or a port above 65535, throws.
    EXPECT_EQ(TKxSmtpClient::Url(QStringLiteral("smtp.gmail.com"), 465), QStringLiteral("smtps://smtp.gmail.com:465"));
    EXPECT_EQ(TKxSmtpClient::Url(QStringLiteral("smtp.gmail.com"), 587), QStringLiteral("smtp://smtp.gmail.com:587"));
    EXPECT_EQ(TKxSmtpClient::Url(QStringLiteral(" 10.0.0.5 "), 25), QStringLiteral("smtp://10.0.0.5:25"));
    EXPECT_EQ(TKxSmtpClient::Url(QStringLiteral("[::1]"), 25), QStringLiteral("smtp://[::1]:25"));
    for (const char* host : {"", "a b", "host:25", "x.com#frag", "-x.com", "x.com\r\ny"})
        EXPECT_THROW(TKxSmtpClient::Url(QString::fromUtf8(host), 25), EKxError) << host;
    EXPECT_THROW(TKxSmtpClient::Url(QStringLiteral("x.com"), 70000), EKxError);
}

TEST(MimeMessageTest, AddressLists)
{
    // Semicolons and commas both separate addresses; empty entries are skipped and display names
    // dropped; empty input gives an empty list, and a malformed address throws.
    EXPECT_EQ(TKxMimeMessage::ParseAddressList(QStringLiteral(" a@b.com ; Fulano de Tal <c@d.com>, ;e@f.com;")),
              (QStringList{QStringLiteral("a@b.com"), QStringLiteral("c@d.com"), QStringLiteral("e@f.com")}));
    EXPECT_TRUE(TKxMimeMessage::ParseAddressList(QString()).isEmpty());
    for (const char* bad : {"semarroba", "a@", "@b.com", "a b@c.com", "Nome <a@b.com", "a@b.com>x", "\"a\"@b.com"})
        EXPECT_THROW(TKxMimeMessage::ParseAddressList(QString::fromUtf8(bad)), EKxError) << bad;
}

TEST(MimeMessageTest, LongAccentedHeaderBecomesShortWholeWords)
{
    // Forty two-byte letters and a four-byte emoji force several encoded words, and the test
    // checks no word cuts a character.
    const QString text = QString(40, QChar(0x00E7)) + QStringLiteral(" ação 😀 fim ") + QString(30, QLatin1Char('x'));
    const QByteArray encoded = TKxMimeMessage::EncodeHeaderText(text);
    for (const QByteArray& word : encoded.split('\n')) {
        EXPECT_LE(word.trimmed().size(), 75);
        // The ten-character "=?UTF-8?B?" prefix and the closing "?=" are stripped, leaving only
        // the base64 payload.
        const QByteArray payload = word.trimmed().mid(10).chopped(2);
        EXPECT_FALSE(QString::fromUtf8(QByteArray::fromBase64(payload)).contains(QChar::ReplacementCharacter))
            << "a word splits a character";
    }
    EXPECT_EQ(DecodeWords(encoded), text);
    // ASCII-only text is left unencoded.
    EXPECT_EQ(TKxMimeMessage::EncodeHeaderText(QStringLiteral("Pedido 15")), QByteArray("Pedido 15"));
}

}  // namespace
