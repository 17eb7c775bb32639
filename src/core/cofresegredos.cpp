/*
 * Seals secrets with AES-256-GCM under a 32-byte key of the installation, kept as a base64 line in
 * a file beside kova.ini unless SetArquivoChave names another. A sealed value is the prefix and
 * the base64 of IV, ciphertext and tag; sealing creates the key file when it is absent, while
 * opening only reads it. Values in older forms, plain or encoded by Codifica, are still read, and
 * Atualiza reseals them. Plain secrets and key bytes pass through TApaga guards so their memory is
 * wiped before release.
 */
#include "cofresegredos.h"

#include "codifica.h"
#include "kxexception.h"
#include "kxsysutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <utility>
#include <unistd.h>

// Its Latin-1 bytes are also the associated data sealed with every value, so a value only opens
// under the same prefix.
const QString TCofreSegredos::Prefixo = QStringLiteral("KXS1:");

namespace cofresegredos {

// A sealed value is at least 12 + 16 = 28 bytes before base64.
constexpr int kChaveBytes = 32;
constexpr int kIvBytes = 12;
constexpr int kTagBytes = 16;
// Key files and their temporary copies are readable and writable by the owner alone.
constexpr QFileDevice::Permissions kSoDono = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString& ArquivoOverride()
{
    // Empty unless SetArquivoChave set it; a function-local static is built on first use, whatever
    // the order statics start in.
    static QString arquivo;
    return arquivo;
}

struct TLeitura {
    // Ausente: no file, the only state in which a key is created; Ilegivel: the file exists but
    // could not be opened or holds no 32-byte key, Erro telling why; Lida: Chave holds the key.
    enum TEstado { Ausente, Lida, Ilegivel } Estado = Ausente;
    QByteArray Chave;
    QString Erro;
};

// Plain bytes of a secret or of the key are wiped before their memory is let go.
struct TApaga {
    QByteArray& Bytes;
    // Holds a reference, so it wipes whatever the array holds when the guard's scope ends, on
    // every return path.
    ~TApaga()
    {
        if (!Bytes.isEmpty())
            OPENSSL_cleanse(Bytes.data(), size_t(Bytes.size()));
    }
};

QByteArray Aleatorio(int bytes)
{
    QByteArray saida(bytes, '\0');
    // RAND_bytes returns 1 only on success; any other result throws instead of handing out zero
    // bytes as a key or IV.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(saida.data()), bytes) != 1)
        throw EKxError(QStringLiteral("-O gerador de números aleatórios do sistema falhou; o segredo não foi gravado."));
    return saida;
}

TLeitura LeChave(const QString& arquivo)
{
    TLeitura leitura;
    QFile file(arquivo);
    // A missing file leaves the state Ausente; from here on every failure reports Ilegivel, so a
    // damaged key file is never replaced by a new key.
    if (!file.exists())
        return leitura;
    leitura.Estado = TLeitura::Ilegivel;
    if (!file.open(QIODevice::ReadOnly)) {
        leitura.Erro = file.errorString();
        return leitura;
    }
    // A key file is a line of base64; anything much longer is no key file.
    QByteArray texto = file.read(1024).trimmed();
    TApaga apagaTexto{texto};
    QByteArray::FromBase64Result chave =
        QByteArray::fromBase64Encoding(texto, QByteArray::AbortOnBase64DecodingErrors);
    // AbortOnBase64DecodingErrors fails on any byte outside base64; a decoded key of any length
    // but 32 bytes is refused too.
    if (!chave || chave.decoded.size() != kChaveBytes) {
        // Wipes whatever was decoded before the refusal returns.
        TApaga apaga{chave.decoded};
        leitura.Erro = QStringLiteral("o conteúdo não é uma chave");
        return leitura;
    }
    // A copy brought from the server may have come with wider permissions.
    if ((file.permissions() & ~(kSoDono | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0)
        file.setPermissions(kSoDono);
    leitura.Estado = TLeitura::Lida;
    leitura.Chave = chave.decoded;
    return leitura;
}

// Written under a name of its own and brought to the final name only when
// whole, never over a key that is already there: two processes starting at
// once keep the same key, the one that came first.
TLeitura CriaChave(const QString& arquivo)
{
    // Every failure below reports Ilegivel, so the caller does not try to create the key again.
    TLeitura falha;
    falha.Estado = TLeitura::Ilegivel;
    const QString pasta = QFileInfo(arquivo).absolutePath();
    if (!QDir().mkpath(pasta)) {
        falha.Erro = QStringLiteral("não foi possível criar a pasta %1").arg(pasta);
        return falha;
    }
    // The new key and its base64 line are wiped when the function returns, on every path.
    QByteArray chave = Aleatorio(kChaveBytes);
    TApaga apagaChave{chave};
    QByteArray texto = chave.toBase64() + '\n';
    TApaga apagaTexto{texto};
    // A random suffix of 16 hex digits keeps two processes apart, and NewOnly refuses a name that
    // already exists.
    const QString temporario =
        arquivo + QStringLiteral(".") + QString::fromLatin1(Aleatorio(8).toHex()) + QStringLiteral(".novo");
    {
        QFile file(temporario);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kSoDono)) {
            falha.Erro = file.errorString();
            return falha;
        }
        // fsync puts the bytes on disk before the link publishes them, so the final name never
        // shows an empty or partial key.
        const bool gravou = file.write(texto) == texto.size() && file.flush() && ::fsync(file.handle()) == 0;
        file.close();
        if (!gravou) {
            falha.Erro = QStringLiteral("não foi possível gravar %1").arg(temporario);
            QFile::remove(temporario);
            return falha;
        }
    }
    // A hard link fails when the key exists by now, and the other process's
    // key holds. QFile::rename would not do: when its rename fails it falls
    // back to copying over the destination, and a reader could meet the key
    // half written.
    ::link(QFile::encodeName(temporario).constData(), QFile::encodeName(arquivo).constData());
    // Whether the link made the key or met one already there, the temporary name is dropped and
    // the final file is read back, so this process uses the key that is under the final name.
    QFile::remove(temporario);
    return LeChave(arquivo);
}

TLeitura ChaveDaInstalacao(bool cria)
{
    const QString arquivo = TCofreSegredos::ArquivoChave();
    TLeitura leitura = LeChave(arquivo);
    // Only an absent file is created; an unreadable one is reported as it is.
    if (leitura.Estado == TLeitura::Ausente && cria)
        leitura = CriaChave(arquivo);
    return leitura;
}

struct TLiberaContexto {
    // Frees the OpenSSL context when the unique_ptr goes out of scope, including on the early
    // returns and throws below.
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using TContexto = std::unique_ptr<EVP_CIPHER_CTX, TLiberaContexto>;

const unsigned char* Bytes(const QByteArray& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

// The version prefix is authenticated with the value: a value cannot be
// passed off as another version's.
QByteArray DadosAssociados()
{
    return TCofreSegredos::Prefixo.toLatin1();
}

std::optional<QString> Abre(const QString& guardado)
{
    // The prefix is skipped by its length; Decifra has already found it at the start.
    const QByteArray texto = QStringView(guardado).mid(TCofreSegredos::Prefixo.size()).toLatin1();
    const QByteArray::FromBase64Result decodificado =
        QByteArray::fromBase64Encoding(texto, QByteArray::AbortOnBase64DecodingErrors);
    // Anything shorter than IV plus tag cannot be a sealed value.
    if (!decodificado || decodificado.decoded.size() < kIvBytes + kTagBytes)
        return std::nullopt;
    // Opening never creates a key: with no key file the value simply does not open.
    TLeitura leitura = ChaveDaInstalacao(false);
    TApaga apagaChave{leitura.Chave};
    if (leitura.Estado != TLeitura::Lida)
        return std::nullopt;

    const QByteArray& bruto = decodificado.decoded;
    const QByteArray iv = bruto.left(kIvBytes);
    const QByteArray tag = bruto.right(kTagBytes);
    const QByteArray cifrado = bruto.mid(kIvBytes, bruto.size() - kIvBytes - kTagBytes);
    const QByteArray aad = DadosAssociados();
    // Sized beyond the ciphertext; only the first total bytes become the result, and the whole
    // buffer is wiped.
    QByteArray claro(cifrado.size() + kTagBytes, '\0');
    TApaga apagaClaro{claro};
    TContexto ctx(EVP_CIPHER_CTX_new());
    int parte = 0;
    int total = 0;
    // Cipher first, then IV length, then key and IV; the associated data goes in with a null
    // output buffer before the ciphertext, in the same order as Fecha, or the tag would not match.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kIvBytes, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, Bytes(leitura.Chave), Bytes(iv)) != 1
        || EVP_DecryptUpdate(ctx.get(), nullptr, &parte, Bytes(aad), int(aad.size())) != 1
        || EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(claro.data()), &parte, Bytes(cifrado),
                             int(cifrado.size())) != 1)
        return std::nullopt;
    total = parte;
    // The tag is passed through a writable copy because the control call takes a non-const
    // pointer.
    QByteArray tagCopia = tag;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tagCopia.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(claro.data()) + total, &parte) != 1)
        return std::nullopt;  // the tag does not match: another key, or a changed value
    total += parte;
    // The plain bytes are read as UTF-8, the form Cifra sealed them in.
    return QString::fromUtf8(claro.constData(), total);
}

// IV, ciphertext and tag of the plain bytes under the key.
QByteArray Fecha(const QByteArray& chave, const QByteArray& claro)
{
    // A fresh random IV for each value, so sealing the same secret twice gives different results.
    const QByteArray iv = Aleatorio(kIvBytes);
    const QByteArray aad = DadosAssociados();
    QByteArray cifrado(claro.size() + kTagBytes, '\0');
    QByteArray tag(kTagBytes, '\0');
    TContexto ctx(EVP_CIPHER_CTX_new());
    int parte = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kIvBytes, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, Bytes(chave), Bytes(iv)) != 1
        || EVP_EncryptUpdate(ctx.get(), nullptr, &parte, Bytes(aad), int(aad.size())) != 1
        || EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(cifrado.data()), &parte, Bytes(claro),
                             int(claro.size())) != 1)
        throw EKxError(QStringLiteral("-Não foi possível cifrar o segredo (OpenSSL); nada foi gravado."));
    // total counts the ciphertext bytes written; the tag is asked for only after the final call.
    int total = parte;
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(cifrado.data()) + total, &parte) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) != 1)
        throw EKxError(QStringLiteral("-Não foi possível cifrar o segredo (OpenSSL); nada foi gravado."));
    total += parte;
    cifrado.truncate(total);
    // The layout Abre splits: 12 bytes of IV, the ciphertext, 16 bytes of tag.
    return iv + cifrado + tag;
}

}  // namespace cofresegredos

QString TCofreSegredos::ArquivoChave()
{
    // An override set by SetArquivoChave wins; otherwise the key is kova.chave in the folder of
    // kova.ini.
    if (!cofresegredos::ArquivoOverride().isEmpty())
        return cofresegredos::ArquivoOverride();
    return QFileInfo(KxArquivoKovaIni()).absoluteDir().filePath(QStringLiteral("kova.chave"));
}

QString TCofreSegredos::SetArquivoChave(const QString& arquivo)
{
    // Returns the previous override so a caller can put it back; an empty name restores the
    // default location.
    return std::exchange(cofresegredos::ArquivoOverride(), arquivo);
}

bool TCofreSegredos::PreparaChave()
{
    // Creates the key when absent and returns true only when a key could be read afterwards; the
    // key bytes are wiped at once.
    cofresegredos::TLeitura leitura = cofresegredos::ChaveDaInstalacao(true);
    cofresegredos::TApaga apaga{leitura.Chave};
    return leitura.Estado == cofresegredos::TLeitura::Lida;
}

QString TCofreSegredos::Cifra(const QString& segredo)
{
    // An empty secret stays empty and touches no key, which FormaAtual and Decifra accept as
    // current.
    if (segredo.isEmpty())
        return QString();
    // Sealing may create the key file; a file that exists but cannot be read stops with an error
    // naming the file and why.
    cofresegredos::TLeitura leitura = cofresegredos::ChaveDaInstalacao(true);
    cofresegredos::TApaga apagaChave{leitura.Chave};
    if (leitura.Estado != cofresegredos::TLeitura::Lida)
        throw EKxError(QStringLiteral("-O arquivo de chave de segredos desta instalação (%1) não pode ser lido ou criado: %2. "
                                      "Copie para ali o arquivo de chave do servidor ou, sem ele, apague o arquivo "
                                      "danificado e digite os segredos novamente.")
                           .arg(ArquivoChave(), leitura.Erro));
    QByteArray claro = segredo.toUtf8();
    cofresegredos::TApaga apagaClaro{claro};
    // Example: a 3-byte secret seals to 12 + 3 + 16 = 31 bytes, 44 base64 characters, 49 with the
    // prefix.
    return Prefixo + QString::fromLatin1(cofresegredos::Fecha(leitura.Chave, claro).toBase64());
}

std::optional<QString> TCofreSegredos::Decifra(const QString& guardado, TFormaAntiga antiga)
{
    const QString valor = guardado.trimmed();
    if (valor.isEmpty())
        return QString();
    // A prefixed value opens only with the key; when it fails the result is nullopt, never the
    // stored text.
    if (valor.startsWith(Prefixo))
        return cofresegredos::Abre(valor);
    switch (antiga) {
    case TFormaAntiga::Clara:
        // The plain form comes back as stored, without trimming.
        return guardado;
    case TFormaAntiga::Codificada:
        return DecodificaIntegro(valor);
    // Tries the digit encoding first and, when the value fails its check, takes it as plain text.
    case TFormaAntiga::CodificadaOuClara:
        if (const std::optional<QString> decodificado = DecodificaIntegro(valor))
            return decodificado;
        return guardado;
    }
    // Reached only by a value outside the listed forms.
    return std::nullopt;
}

bool TCofreSegredos::FormaAtual(const QString& guardado)
{
    const QString valor = guardado.trimmed();
    // Empty counts as current, so Atualiza leaves it alone.
    return valor.isEmpty() || valor.startsWith(Prefixo);
}

std::optional<QString> TCofreSegredos::Atualiza(const QString& guardado, TFormaAntiga antiga)
{
    // nullopt means nothing to rewrite: the value is already current or could not be read in the
    // older form.
    if (FormaAtual(guardado))
        return std::nullopt;
    std::optional<QString> segredo = Decifra(guardado, antiga);
    if (!segredo)
        return std::nullopt;
    return Cifra(*segredo);
}

int TCofreSegredos::TamanhoCifrado(const QString& segredo)
{
    if (segredo.isEmpty())
        return 0;
    const int bytes = cofresegredos::kIvBytes + int(segredo.toUtf8().size()) + cofresegredos::kTagBytes;
    // The base64 length of IV, UTF-8 bytes and tag, rounded up to whole groups of four, plus the
    // prefix; 10 bytes of UTF-8: 12 + 10 + 16 = 38, 4 * (40 / 3) = 52, 57 in all.
    return int(Prefixo.size()) + 4 * ((bytes + 2) / 3);
}

QString TCofreSegredos::MensagemRedigitar(const QString& segredo, const QString& onde)
{
    // Names what must be retyped, where, and the key file that could not open it.
    return QStringLiteral("-É preciso digitar novamente %1 %2: o valor gravado não pode ser aberto com a chave de "
                          "segredos desta instalação (%3).")
        .arg(segredo, onde, ArquivoChave());
}
