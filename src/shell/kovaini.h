#pragma once

#include <QString>
#include <QVector>

#include <optional>

// One key of "kova.ini" with its default. Encoded values are kept in the
// program's reversible encoding (Codifica) in the file; secrets are kept
// encrypted under the installation's key (TCofreSegredos), and a secret
// found in the encoded form is rewritten encrypted when it is read.
struct TKovaIniEntry {
    QString Section;
    QString Key;
    QString Default;
    bool Encoded = false;
    bool Segredo = false;
};

// The program's settings file "kova.ini": where it lives, every section and
// key the program uses, and their defaults. Read through TKxIniFile.
class TKovaIni final {
public:
    // Beside the executable when that folder holds "kova.ini" and is writable,
    // otherwise in the user's configuration folder.
    static QString FileName();
    // Puts the file elsewhere (tests, KOVA_INI); an empty name restores the rule.
    static void SetFileName(const QString& fileName);

    // The embedded database used when "kova.ini" names none: "dados/kova.fdb"
    // beside the executable when that folder is writable, else "kova.fdb" in
    // the user's data folder. KOVA_DATABASE overrides both.
    static QString DefaultDatabasePath();

    // Every key the program reads or writes, in the file's order.
    static const QVector<TKovaIniEntry>& Entries();
    // The default of a key (sections and keys without regard to case); empty
    // for a key that is not in the table.
    static QString Default(const QString& section, const QString& key);

    // The value of a key in the file, decoded when the key is an encoded one;
    // the key's default when the file lacks it. An empty stored value is not
    // decoded and stays empty, and so does a secret the installation's key
    // cannot open.
    static QString ReadValue(const QString& section, const QString& key);
    static int ReadInteger(const QString& section, const QString& key);
    static bool ReadBool(const QString& section, const QString& key);
    // Writes one key into the file at once, encoded when the key is an encoded
    // one, encrypted when it is a secret.
    static void WriteValue(const QString& section, const QString& key, const QString& value);

    // Points the built-in passwords' settings (TShellSettings) at this file.
    static void InstallSettingsSource();

    // The connection's password (section "DB", key DB4) as the file keeps it:
    // nothing when the installation's key cannot open it. One in the older
    // encoded form is rewritten encrypted.
    static std::optional<QString> LeSenhaConexao();

    // Sections and keys.
    static const QString SecaoDB;           // "DB"
    static const QString SecaoGeral;        // "GERAL"
    static const QString SecaoPosicao;      // "Posição"
    static const QString SecaoIntegracao;   // "INTEGRACAO"
    static const QString SecaoPDV;          // "PDV"
    static const QString SecaoLaudos;       // "LAUDOS"
    static const QString SecaoSeguranca;    // "SEGURANCA": the once built-in passwords
    static const QString ChaveServidor;     // "DB1"
    static const QString ChaveBanco;        // "DB2"
    static const QString ChaveTipo;         // "DB3"
    static const QString ChaveSenha;        // "DB4"
    static const QString ChaveUsuario;      // "DB5"
};
