/*
 * Sends one mail through TKxSmtpClient after filling in the account settings in two rounds. First,
 * fields the caller left empty are taken from the logged user's account through UserSource. If the
 * settings are still incomplete, the general configuration's default account replaces them all.
 * Send may wrap the body in the HTML signature template, builds the message and tries delivery
 * twice; when there is no template, or both tries fail, it falls back to SendAlternativo, a
 * plain-text sending with a shorter time-out. The body and the attachment list are shared state
 * that both ways of sending restore or clear.
 */
#include "kxsendmail.h"

#include "cofresegredos.h"
#include "config.h"
#include "kxexception.h"
#include "kxmimemessage.h"
#include "kxsmtpclient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace kxsendmail {

// Also the text that CompletaConfiguracoes raises with " (2)" appended when the default account is
// still incomplete.
const QString FaltamPropriedades = QStringLiteral("Antes de enviar o e-mail informe as propriedades");
// The plain-text sending gives up sooner: it is the last resort.
constexpr int AlternativoTimeoutMs = 10000;

// The alternation tries "\r\n" first, so a CRLF counts as one break rather than two; for example,
// "a\r\nb\n" gives ["a", "b"].
QStringList SplitLines(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    // A final line break closes the last line; it does not open another.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A file that cannot be opened yields an empty string, which Send treats as having no template.
QString ReadTemplate(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray data = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(data);
    // Templates written by older editors are Latin-1.
    return utf8.hasError() ? QString::fromLatin1(data) : text;
}

// Surrounding spaces are ignored, so " 587 " gives 587; empty or non-numeric text throws. The
// range 1-65535 is checked later, by TKxSmtpClient::Url.
int PortaNumero(const QString& porta)
{
    bool ok = false;
    const int value = porta.trimmed().toInt(&ok);
    if (!ok)
        throw EKxError(QStringLiteral("Porta SMTP inválida: '%1'").arg(porta));
    return value;
}

}  // namespace kxsendmail

std::function<TKxMailUserSettings()> TKxSendMail::UserSource;

TKxSendMail::TKxSendMail(QObject* owner) : QObject(owner) {}

TKxSendMail::~TKxSendMail() = default;

TKxMailUserSettings TKxSendMail::UserSettings()
{
    // Without a source, every field of the account is empty, so the user round fills nothing
    // useful.
    return UserSource ? UserSource() : TKxMailUserSettings();
}

// The port and the authentication flag are not checked here; an empty port fails later, in
// PortaNumero, as step 1.
bool TKxSendMail::Valida() const
{
    return !m_host.isEmpty() && !m_usuario.isEmpty() && !m_senha.isEmpty() && !m_emailRemetente.isEmpty()
        && !m_emailDestinatario.isEmpty();
}

// Only empty fields are taken. The host and the authentication flag travel together, so a host set
// by the caller keeps the caller's flag.
void TKxSendMail::CompletaDoUsuario(const TKxMailUserSettings& user)
{
    if (m_host.isEmpty()) {
        m_host = user.MailHost;
        m_autenticacao = user.MailAutentic;
    }
    if (m_porta.isEmpty())
        m_porta = user.MailPort;
    if (m_usuario.isEmpty())
        m_usuario = user.MailUserName;
    if (m_senha.isEmpty()) {
        // An unreadable stored password matters only when the caller set no password.
        if (user.MailPasswordIlegivel)
            throw EKxError(TCofreSegredos::MensagemRedigitar(QStringLiteral("a senha do e-mail do usuário"),
                                                             QStringLiteral("no cadastro de usuários")));
        m_senha = user.MailPassword;
    }
    if (m_emailRemetente.isEmpty())
        m_emailRemetente = user.Email;
}

// Unlike the user round, this overwrites every field, including those the caller set.
void TKxSendMail::CompletaConfiguracoes()
{
    TConfig* config = GetConfigGeral();
    const QString servidor = config->GetValue(QStringLiteral("INTERCHANGESERVIDOR")).toString();
    if (servidor.isEmpty())
        throw EKxError(kxsendmail::FaltamPropriedades);
    m_porta = config->GetValue(QStringLiteral("INTERCHANGEBANCO")).toString();
    m_usuario = config->GetValue(QStringLiteral("INTERCHANGEUSUARIO")).toString();
    // Kept encrypted; a value from before the secret store is as typed.
    const std::optional<QString> senha = TCofreSegredos::Decifra(
        config->GetValue(QStringLiteral("INTERCHANGESENHA")).toString(), TCofreSegredos::TFormaAntiga::Clara);
    if (!senha)
        throw EKxError(TCofreSegredos::MensagemRedigitar(QStringLiteral("a senha da conta de e-mail padrão"),
                                                         QStringLiteral("nas Configurações do Sistema")));
    m_senha = *senha;
    // The default account's user name is also used as the sender address.
    m_emailRemetente = m_usuario;
    m_host = servidor;
    m_autenticacao = true;
    if (!Valida())
        throw EKxError(kxsendmail::FaltamPropriedades + QStringLiteral(" (2)"));
}

QString TKxSendMail::ArquivoModelo()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("PapelEmail/assinatura.html"));
}

// Every template line is followed by "<Br>". For example, the template "Oi\n<B>MEU TEXTO</B>\n"
// with the body "a\nb" gives "Oi<Br>a<Br>b<Br>". Matching is case-insensitive but needs the whole
// line, so an indented placeholder is copied as it stands.
QString TKxSendMail::AplicaModelo(const QString& modelo, const QString& corpo, const TKxMailUserSettings& user)
{
    QString result;
    for (const QString& line : kxsendmail::SplitLines(modelo)) {
        // A placeholder counts only when it stands alone on its line.
        if (line.compare(QLatin1String("[NOME_USUARIO]<br>"), Qt::CaseInsensitive) == 0)
            result += user.Nome + QLatin1String("<br>");
        else if (line.compare(QLatin1String("[EMAIL_USUARIO]<br>"), Qt::CaseInsensitive) == 0)
            result += QLatin1String("<a href=\"mailto:") + user.Email + QLatin1String("\"></a><br>");
        else if (line.compare(QLatin1String("<B>MEU TEXTO</B>"), Qt::CaseInsensitive) == 0)
            result += kxsendmail::SplitLines(corpo).join(QLatin1String("<Br>"));
        else
            result += line;
        result += QLatin1String("<Br>");
    }
    return result;
}

TKxSmtpSettings TKxSendMail::Configuracao(int timeoutMs) const
{
    TKxSmtpSettings settings;
    settings.Host = m_host;
    settings.Porta = kxsendmail::PortaNumero(m_porta);
    settings.Autenticacao = m_autenticacao;
    settings.Usuario = m_usuario;
    settings.Senha = m_senha;
    settings.RequireTls = RequireTls;
    // A timeout of 0 keeps the structure's defaults: 30000 ms to connect and 60000 ms idle.
    if (timeoutMs > 0) {
        settings.ConnectTimeoutMs = timeoutMs;
        settings.IdleTimeoutMs = timeoutMs;
    }
    TKxSmtpClient::Url(settings.Host, settings.Porta);  // a bad host fails before anything is sent
    return settings;
}

TKxMimeMessage TKxSendMail::MontaMensagem(bool html, const QString& corpo) const
{
    TKxMimeMessage message;
    // Only the first address in the sender field is used; an empty list yields an empty string,
    // which is refused below.
    message.FromAddress = TKxMimeMessage::ParseAddressList(m_emailRemetente).value(0);
    message.FromName = m_nomeRemetente;
    // Answers go to whoever sent the mail.
    message.ReplyTo = message.FromAddress;
    message.To = TKxMimeMessage::ParseAddressList(m_emailDestinatario);
    message.Cc = TKxMimeMessage::ParseAddressList(CC);
    message.Bcc = TKxMimeMessage::ParseAddressList(CCO);
    message.Subject = m_assunto;
    message.Body = corpo;
    message.Html = html;
    // Only HTML mail asks for a read receipt.
    message.ReadReceipt = html;
    for (const QString& anexo : m_anexos)
        message.AddAnexoFile(anexo);
    if (message.FromAddress.isEmpty())
        throw EKxError(QStringLiteral("-Informe o e-mail do remetente."));
    if (message.To.isEmpty())
        throw EKxError(QStringLiteral("-Informe o destinatário do e-mail."));
    return message;
}

void TKxSendMail::Send()
{
    // The default account is consulted only when the user round leaves the settings incomplete.
    CompletaDoUsuario(UserSettings());
    if (!Valida())
        CompletaConfiguracoes();

    // The step that failed ends the message: 1 settings, 2-3 template and
    // message, 4 first attempt, 6 second attempt and the plain-text sending.
    int step = 1;
    // AplicaModelo overwrites m_corpo. Keeping the original lets a failed send put it back, so a
    // later call does not wrap the template twice. After a successful HTML send, Corpo() returns
    // the wrapped text.
    const QString corpoOriginal = m_corpo;
    bool modeloAplicado = false;
    TKxSmtpSettings settings;
    TKxMimeMessage message;
    try {
        settings = Configuracao(0);
        if (Html) {
            step = 2;
            QString modelo = ModeloHtml;
            if (modelo.isEmpty())
                modelo = kxsendmail::ReadTemplate(ArquivoModelo());
            if (modelo.isEmpty()) {
                // With no template, the plain-text sending runs inside the try block, so its
                // failure is caught below and carries step 2.
                SendAlternativo();
                return;
            }
            m_corpo = AplicaModelo(modelo, m_corpo, UserSettings());
            modeloAplicado = true;
            step = 3;
        }
        // An unreadable file or a bad address would fail again on every try.
        message = MontaMensagem(Html, m_corpo);
    } catch (const EKxError& error) {
        if (modeloAplicado)
            m_corpo = corpoOriginal;
        // The step is appended with no separator; for example, "-Informe o destinatário do
        // e-mail." becomes "-Informe o destinatário do e-mail.3".
        throw EKxError(error.Message() + QString::number(step));
    }

    step = 4;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            TKxSmtpClient::Send(settings, message);
            m_anexos.clear();
            return;
        } catch (const EKxError&) {
            // After any failed attempt the step reads 6, and it keeps that value if the plain-text
            // sending fails too.
            step = 6;
        }
    }
    // The restore leaves CorpoAux out: the plain-text sending appends it itself.
    if (modeloAplicado)
        m_corpo = corpoOriginal;
    try {
        SendAlternativo();
    } catch (const EKxError& error) {
        throw EKxError(error.Message() + QString::number(step));
    }
}

// Unlike Send, this never falls back to the general configuration: settings still incomplete after
// the user round throw.
void TKxSendMail::SendAlternativo()
{
    CompletaDoUsuario(UserSettings());
    if (!Valida())
        throw EKxError(kxsendmail::FaltamPropriedades);
    const TKxSmtpSettings settings = Configuracao(kxsendmail::AlternativoTimeoutMs);
    // The plain-text message has no read receipt, and CorpoAux follows the body after a CRLF.
    const TKxMimeMessage message = MontaMensagem(false, m_corpo + QLatin1String("\r\n") + m_corpoAux);
    // Once sending has been tried the files are done with, delivered or not.
    try {
        TKxSmtpClient::Send(settings, message);
    } catch (...) {
        m_anexos.clear();
        throw;
    }
    m_anexos.clear();
}
