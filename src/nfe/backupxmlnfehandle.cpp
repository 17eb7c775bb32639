/*
 * Sends one NF-e XML at a time to an FTP server over explicit TLS, after first asking the server
 * whether the file is already there. TBackupXmlConfiguracao::DaSessao reads the settings, the
 * constructor checks them and opens one curl handle, and EnviaNota writes the XML to a temporary
 * file, probes the remote path with a body-less request and uploads only when that path is
 * missing. The curl handle is reused across calls and reset before each request. m_tentativas is
 * zeroed at the start of every EnviaNota and counts that call's passes. EnviaNota reports its
 * outcome through Log and the returned TSituacao.
 */
#include "backupxmlnfehandle.h"

#include "cofresegredos.h"
#include "config.h"
#include "kxexception.h"
#include "runtimesession.h"
#include "session.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace backupxmlnfe {

// Separator written to the log after each note's outcome.
const QString Tracos = QString(65, QLatin1Char('-'));

// Write callback for the size probe: it claims every byte as consumed, since returning less than
// tamanho * quantos makes curl stop the request with a write error.
size_t Descarta(char*, size_t tamanho, size_t quantos, void*)
{
    return tamanho * quantos;
}

// Only what a folder or file name on the server may hold: the settings and
// the note number never steer the path elsewhere.
bool NomeSeguro(const QString& nome)
{
    // Anchored pattern: the whole name must be letters, digits, underscore, dot or hyphen, so any
    // slash or backslash is refused. "." and ".." pass the pattern and are refused by name.
    // Example: "NFe_123.xml" passes and "../x" fails on the slash.
    static const QRegularExpression permitido(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    return permitido.match(nome).hasMatch() && nome != QLatin1String(".") && nome != QLatin1String("..");
}

}  // namespace backupxmlnfe

// Owns the curl easy handle and the buffer curl writes its detailed error text into. The
// destructor frees the handle only when curl_easy_init gave one.
struct TBackupXmlNfeHandle::TCurl {
    CURL* Curl = nullptr;
    char Erro[CURL_ERROR_SIZE] = {};
    ~TCurl()
    {
        if (Curl)
            curl_easy_cleanup(Curl);
    }
};

TBackupXmlConfiguracao TBackupXmlConfiguracao::DaSessao()
{
    // Each setting is read as text and trimmed, so spaces around the host, the user or the stored
    // password are dropped.
    TConfig* config = RunTimeSession()->GetSession()->GetConfig();
    const auto valor = [config](const char* nome) {
        return config->GetValue(QString::fromLatin1(nome)).toString().trimmed();
    };
    TBackupXmlConfiguracao c;
    c.Host = valor("TresvelHost");
    if (c.Host.isEmpty())
        throw EKxError(QStringLiteral("-O servidor de backup do XML da NF-e não está configurado. "
                                      "Informe o endereço, o usuário e a senha nas configurações gerais."));
    // A port that is missing, not numeric, zero or negative gives 0 or less here and falls back to
    // 21. A value above 65535 is kept here and refused by the constructor.
    const int porta = valor("TresvelPorta").toInt();
    c.Porta = porta > 0 ? porta : 21;
    c.Usuario = valor("TresvelUsuario");
    // Kept encrypted under the installation's key (older values: encoded); one
    // the key cannot open is never sent as something else.
    const std::optional<QString> senha =
        TCofreSegredos::Decifra(valor("TresvelSenha"), TCofreSegredos::TFormaAntiga::Codificada);
    if (!senha)
        throw EKxError(TCofreSegredos::MensagemRedigitar(QStringLiteral("a senha do servidor de backup do XML da NF-e"),
                                                         QStringLiteral("nas configurações gerais")));
    c.Senha = *senha;
    // Pasta, ArquivoCa and PastaTemporaria may stay empty. Tentativas and the two timeouts keep
    // their defaults of 3 tries, 15 s and 120 s.
    c.Pasta = valor("TresvelPasta");
    c.ArquivoCa = valor("ArquivoCaNFe");
    c.PastaTemporaria = valor("DiretorioTemporarioPadrao");
    return c;
}

TBackupXmlNfeHandle::TBackupXmlNfeHandle(const TBackupXmlConfiguracao& configuracao)
    : m_configuracao(configuracao), m_curl(std::make_unique<TCurl>())
{
    // curl_global_init runs once per process, before the first handle is made, however many
    // instances or threads construct handles.
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // Repeats DaSessao's host check for a configuration built some other way. Each level of Pasta
    // must pass NomeSeguro, so "nfe/2024" is accepted and "nfe/../x" is refused.
    if (m_configuracao.Host.trimmed().isEmpty())
        throw EKxError(QStringLiteral("-O servidor de backup do XML da NF-e não está configurado."));
    if (m_configuracao.Porta < 1 || m_configuracao.Porta > 65535)
        throw EKxError(QStringLiteral("-A porta do servidor de backup deve estar entre 1 e 65535."));
    for (const QString& parte : m_configuracao.Pasta.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (!backupxmlnfe::NomeSeguro(parte))
            throw EKxError(QStringLiteral("-A pasta do servidor de backup \"%1\" tem caracteres não permitidos.")
                               .arg(m_configuracao.Pasta));
    // The handle is created only after every check has passed, so a refused configuration never
    // opens one.
    m_curl->Curl = curl_easy_init();
    if (!m_curl->Curl)
        throw EKxError(QStringLiteral("Não foi possível iniciar a transferência de arquivos."));
}

TBackupXmlNfeHandle::~TBackupXmlNfeHandle() = default;

// Callers pass a valid date, as EnviaNota checks isValid first. month() gives 1 to 12, hence index
// 0 to 11. Example: 2024-03-15 gives "MAR2024".
QString TBackupXmlNfeHandle::PastaMes(const QDate& emissao)
{
    static const char* const meses[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                        "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
    return QString::fromLatin1(meses[emissao.month() - 1]) + QString::number(emissao.year());
}

// Only the spaces around the number go, so " 123 " gives "NFe_123.xml". EnviaNota checks whether
// the result is an allowed name.
QString TBackupXmlNfeHandle::NomeArquivo(const QString& numero)
{
    return QStringLiteral("NFe_") + numero.trimmed() + QStringLiteral(".xml");
}

// Without a Log callback the lines are dropped.
void TBackupXmlNfeHandle::Escreve(const QString& linha) const
{
    if (Log)
        Log(linha);
}

QString TBackupXmlNfeHandle::Url(const QString& pasta, const QString& arquivo) const
{
    QStringList partes = m_configuracao.Pasta.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    partes << pasta << arquivo;
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(m_configuracao.Host.trimmed());
    url.setPort(m_configuracao.Porta);
    url.setPath(QLatin1Char('/') + partes.join(QLatin1Char('/')));
    return url.toString(QUrl::FullyEncoded);
}

TBackupXmlNfeHandle::TSituacao TBackupXmlNfeHandle::EnviaNota(const QString& numero, const QDate& emissao,
                                                              const QByteArray& xml)
{
    using namespace backupxmlnfe;
    // Reset first, so TentativasFeitas reports this note's tries only, and 0 when the note is
    // refused before any try.
    m_tentativas = 0;
    const QString nome = NomeArquivo(numero);
    // The number becomes the file name, so a number with an inner space, a slash or any other
    // character NomeSeguro refuses stops here, before anything is written or sent.
    if (!NomeSeguro(nome) || !emissao.isValid()) {
        Escreve(QStringLiteral("NF-e: %1, número ou emissão inválidos: não enviada.").arg(numero));
        Escreve(Tracos);
        return TSituacao::Falha;
    }
    const QString pasta = PastaMes(emissao);

    // The local copy lives in the temporary folder, never beside the program.
    const QString base = m_configuracao.PastaTemporaria.isEmpty() ? QDir::tempPath() : m_configuracao.PastaTemporaria;
    // QTemporaryDir replaces XXXXXX with a unique suffix and removes the folder and its file when
    // it goes out of scope on any return.
    QDir().mkpath(base);
    QTemporaryDir temporaria(QDir(base).filePath(QStringLiteral("backupnfe-XXXXXX")));
    const QString local = temporaria.filePath(nome);
    {
        // QSaveFile writes to a side file and renames it only on commit, so a failed or short
        // write never leaves a partial XML at local.
        QSaveFile arquivo(local);
        if (!temporaria.isValid() || !arquivo.open(QIODevice::WriteOnly) || arquivo.write(xml) != xml.size()
            || !arquivo.commit()) {
            Escreve(QStringLiteral("NF-e: %1, não foi possível gravar o arquivo temporário %2.").arg(numero, local));
            Escreve(Tracos);
            return TSituacao::Falha;
        }
    }

    CURL* curl = m_curl->Curl;
    const QByteArray url = Url(pasta, nome).toUtf8();
    const QByteArray usuario = m_configuracao.Usuario.toUtf8();
    const QByteArray senha = m_configuracao.Senha.toUtf8();
    // The CA path is given in the local file system's encoding, as curl expects for a file name.
    const QByteArray ca = QFile::encodeName(m_configuracao.ArquivoCa);
    bool novaConexao = false;
    // curl_easy_reset drops every option of the previous request, such as NOBODY, UPLOAD and the
    // read callback, so the probe and the upload start from the same base. It keeps live
    // connections, so a request may reuse the last connection unless novaConexao asks for a fresh
    // one.
    const auto prepara = [&] {
        curl_easy_reset(curl);
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(curl, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, senha.constData());
        // Control and data over TLS, the server's certificate and name checked:
        // the password never travels in the clear.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(curl, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
        // Sets TLS 1.2 as the lowest version accepted.
        curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!ca.isEmpty())
            curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
        // Passive mode with the extended command.
        curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, 1L);
        // One folder at a time, so that each missing level is created.
        curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_MULTICWD));
        // A try after a failure starts on a new connection: the old one may
        // be left mid-transfer.
        if (novaConexao)
            curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
        // Binary transfer, so the XML bytes arrive unchanged.
        curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_curl->Erro);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(m_configuracao.SegundosConexao));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(m_configuracao.SegundosTotal));
        // NOSIGNAL keeps curl from using signals for its timeouts, which matters when other
        // threads run.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // Cleared before each request, so erro never shows text left from an earlier one.
        m_curl->Erro[0] = 0;
    };
    // Prefers curl's detailed message for the last request and falls back to the code's generic
    // text.
    const auto erro = [&](CURLcode codigo) {
        return m_curl->Erro[0] ? QString::fromUtf8(m_curl->Erro) : QString::fromUtf8(curl_easy_strerror(codigo));
    };

    // Zero or a negative Tentativas still gives one try.
    const int tentativas = qMax(1, m_configuracao.Tentativas);
    QString ultimoErro;
    novaConexao = false;
    while (m_tentativas < tentativas) {
        ++m_tentativas;
        // Is it there already, and of which size?
        prepara();
        // NOBODY makes the request only check the file and learn its size. Nothing is downloaded.
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Descarta);
        CURLcode codigo = curl_easy_perform(curl);
        if (codigo == CURLE_OK) {
            curl_off_t tamanho = -1;
            // When the server gives no size, tamanho stays -1 and matches no XML size, so the note
            // fails instead of counting as present. Example: with a 5120-byte XML, a remote file
            // of 5120 bytes gives JaConsta, and one of 4096 bytes gives Falha with no upload.
            curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &tamanho);
            if (tamanho == curl_off_t(xml.size())) {
                Escreve(QStringLiteral("NF-e: %1, já consta no Data Center.").arg(numero));
            } else {
                Escreve(QStringLiteral("NF-e: %1, falha: no Data Center já existe %2/%3 com outro tamanho (%4 bytes, "
                                       "o XML tem %5). O arquivo não foi substituído.")
                            .arg(numero, pasta, nome)
                            .arg(qint64(tamanho))
                            .arg(xml.size()));
                Escreve(Tracos);
                return TSituacao::Falha;
            }
            Escreve(Tracos);
            return TSituacao::JaConsta;
        }
        // A missing month folder or file: send it.
        if (codigo == CURLE_REMOTE_FILE_NOT_FOUND || codigo == CURLE_FTP_COULDNT_RETR_FILE
            || codigo == CURLE_REMOTE_ACCESS_DENIED) {
            // The upload sends the bytes read back from the committed temporary file. If that file
            // cannot be opened, the loop ends at once and no further tries are made.
            QFile arquivo(local);
            if (!arquivo.open(QIODevice::ReadOnly)) {
                ultimoErro = arquivo.errorString();
                break;
            }
            Escreve(QStringLiteral("Enviando para o Data Center a NF-e %1...").arg(numero));
            const QByteArray conteudo = arquivo.readAll();
            // Resets the probe's NOBODY and write callback before the upload options are set.
            prepara();
            curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
            // Creates the month folder and any missing level of Pasta as curl walks the path one
            // folder at a time.
            curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR));
            curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(conteudo.size()));
            // Read cursor over conteudo. It lives on the stack for this pass and outlives the
            // perform that reads it.
            struct TLeitura {
                const QByteArray* Dados;
                qsizetype Posicao = 0;
            } leitura{&conteudo};
            curl_easy_setopt(curl, CURLOPT_READDATA, &leitura);
            // The unary + turns the lambda, which captures nothing, into a plain function pointer,
            // the form curl needs for a callback. Each call copies up to tamanho * quantos bytes
            // from Posicao and moves the cursor on. A return of 0 once everything is sent ends the
            // upload. Example: 5000 bytes and a 16384-byte buffer go in one call, and the next
            // call returns 0.
            curl_easy_setopt(curl, CURLOPT_READFUNCTION,
                             +[](char* destino, size_t tamanho, size_t quantos, void* dados) -> size_t {
                                 auto* l = static_cast<TLeitura*>(dados);
                                 const qsizetype resta = l->Dados->size() - l->Posicao;
                                 const qsizetype n = qMin<qsizetype>(resta, qsizetype(tamanho * quantos));
                                 memcpy(destino, l->Dados->constData() + l->Posicao, size_t(n));
                                 l->Posicao += n;
                                 return size_t(n);
                             });
            codigo = curl_easy_perform(curl);
            if (codigo == CURLE_OK) {
                Escreve(QStringLiteral("Enviada."));
                Escreve(Tracos);
                return TSituacao::Enviada;
            }
        }
        // Reached after a failed probe with some other code or after a failed upload. The next try
        // asks for a fresh connection.
        ultimoErro = erro(codigo);
        novaConexao = true;
        Escreve(QStringLiteral("NF-e: %1, tentativa %2 de %3 falhou: %4")
                    .arg(numero)
                    .arg(m_tentativas)
                    .arg(tentativas)
                    .arg(ultimoErro));
    }
    // Reached after the last try, or when the local copy could not be read. ultimoErro holds the
    // latest error.
    Escreve(QStringLiteral("NF-e: %1, não enviada: %2").arg(numero, ultimoErro));
    Escreve(Tracos);
    return TSituacao::Falha;
}
