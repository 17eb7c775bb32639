#pragma once

#include <QString>

#include <optional>

// The secrets the program must replay to someone else (the mail accounts'
// passwords, the NFS-e web service's password, the bank interface's
// credentials, the database login of "kova.ini", the certificates' passwords)
// are kept encrypted with AES-256-GCM under the installation's key. The key
// lives in a file beside "kova.ini" that only its owner may read, never in the
// database, so a copy of the database or of a settings file reveals none of
// them. Each value carries its own random IV and its tag: a value changed, or
// closed under another key, is told from a good one and comes back unknown,
// never as garbage; what needs it asks for the secret to be typed again.
class TCofreSegredos final {
public:
    // How a secret was kept before this store existed.
    enum class TFormaAntiga {
        Clara,              // as typed
        Codificada,         // the reversible encoding (Codifica); a value failing its check is unknown
        CodificadaOuClara,  // encoded, or as typed when it is no encoded value
    };

    // The stored form of a secret: Prefixo + base64 of IV, ciphertext and tag.
    // An empty secret stays empty. The key is made at its first use; a key
    // file that cannot be read or made is refused with the reason.
    static QString Cifra(const QString& segredo);
    // The secret of a stored value: empty for an empty value, the text of a
    // value kept in its older form, nothing (unknown) when the installation's
    // key cannot open it.
    static std::optional<QString> Decifra(const QString& guardado, TFormaAntiga antiga);
    // True for an empty value and for one already in the current form.
    static bool FormaAtual(const QString& guardado);
    // A value kept in an older form, in the current one; nothing when it is
    // already current or cannot be read (it stays as it is, to be typed again).
    static std::optional<QString> Atualiza(const QString& guardado, TFormaAntiga antiga);
    // How long the stored form of a secret is, to check it against a column.
    static int TamanhoCifrado(const QString& segredo);

    // Reads the installation's key, making it when there is none yet (the
    // program's start). False when the file cannot be read or made; what needs
    // a secret then says why.
    static bool PreparaChave();
    // The key file: "kova.chave" in the folder of "kova.ini".
    static QString ArquivoChave();
    // Puts the key file elsewhere (tests); an empty name restores the rule.
    // Answers the name set before (empty: the rule held).
    static QString SetArquivoChave(const QString& arquivo);

    // The refusal for a secret the key cannot open: `segredo` names it with
    // its article ("a senha da conta de e-mail padrão"), `onde` where it is
    // typed ("nas Configurações gerais").
    static QString MensagemRedigitar(const QString& segredo, const QString& onde);

    static const QString Prefixo;  // "KXS1:"
};
