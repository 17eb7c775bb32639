/*
 * Reads and writes kova.ini through TKxIniFile. A fixed table of known keys supplies the defaults
 * and says how each value is stored. FindEntry looks keys up in the table by a case-insensitive
 * linear search. A key missing from the table is read and written as plain text with an empty
 * default. ReadValue decodes encoded keys and decrypts secrets, and reading a secret still in the
 * older encoded form also rewrites it encrypted through WriteValue. Every write updates the file
 * at once.
 */
#include "kovaini.h"

#include "codifica.h"
#include "cofresegredos.h"
#include "kxexception.h"
#include "kxinifile.h"
#include "kxsysutils.h"
#include "shellsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace KovaIniImpl {

// Needs both an existing directory and write permission; a plain file of that name fails.
bool FolderWritable(const QString& folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

} // namespace KovaIniImpl

const QString TKovaIni::SecaoDB = QStringLiteral("DB");
const QString TKovaIni::SecaoGeral = QStringLiteral("GERAL");
const QString TKovaIni::SecaoPosicao = QStringLiteral("Posição");
const QString TKovaIni::SecaoIntegracao = QStringLiteral("INTEGRACAO");
const QString TKovaIni::SecaoPDV = QStringLiteral("PDV");
const QString TKovaIni::SecaoLaudos = QStringLiteral("LAUDOS");
const QString TKovaIni::SecaoSeguranca = QStringLiteral("SEGURANCA");
const QString TKovaIni::ChaveServidor = QStringLiteral("DB1");
const QString TKovaIni::ChaveBanco = QStringLiteral("DB2");
const QString TKovaIni::ChaveTipo = QStringLiteral("DB3");
const QString TKovaIni::ChaveSenha = QStringLiteral("DB4");
const QString TKovaIni::ChaveUsuario = QStringLiteral("DB5");

QString TKovaIni::FileName()
{
    // KxArquivoKovaIni decides the location; SetFileName changes what it returns.
    return KxArquivoKovaIni();
}

void TKovaIni::SetFileName(const QString& fileName)
{
    KxSetArquivoKovaIni(fileName);
}

QString TKovaIni::DefaultDatabasePath()
{
    // An empty variable counts as unset.
    const QString fromEnvironment = qEnvironmentVariable("KOVA_DATABASE");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString besideExe = QCoreApplication::applicationDirPath();
    // The executable's own folder is tested, not its dados subfolder.
    if (KovaIniImpl::FolderWritable(besideExe))
        return QDir(besideExe).filePath(QStringLiteral("dados/kova.fdb"));
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("kova.fdb"));
}

const QVector<TKovaIniEntry>& TKovaIni::Entries()
{
    // Fields in order: section, key, default, Encoded, Segredo; an omitted fifth value leaves
    // Segredo false. DB1 to DB5 are encoded, and DB4 is also a secret. In ReadValue and WriteValue
    // the secret flag is checked before the encoded one.
    static const QVector<TKovaIniEntry> entries = {
        {SecaoDB, ChaveServidor, QString(), true},
        {SecaoDB, ChaveBanco, QString(), true},
        {SecaoDB, ChaveTipo, QString(), true},
        {SecaoDB, ChaveSenha, QString(), true, true},
        {SecaoDB, ChaveUsuario, QString(), true},
        {SecaoGeral, QStringLiteral("Empresa"), QStringLiteral("0"), false},
        {SecaoGeral, QStringLiteral("KovaWeb"), QString(), false},
        {SecaoGeral, QStringLiteral("AutomacaoPadrao"), QStringLiteral("0"), false},
        // The main window as designed: maximised over a 1024 x 768 frame.
        {SecaoPosicao, QStringLiteral("Topo"), QStringLiteral("0"), false},
        {SecaoPosicao, QStringLiteral("Esquerda"), QStringLiteral("0"), false},
        {SecaoPosicao, QStringLiteral("Largura"), QStringLiteral("1024"), false},
        {SecaoPosicao, QStringLiteral("Comprimento"), QStringLiteral("768"), false},
        {SecaoPosicao, QStringLiteral("Janela"), QStringLiteral("1"), false},
        {SecaoIntegracao, QStringLiteral("CP1"), QString(), false},
        {SecaoIntegracao, QStringLiteral("CP2"), QString(), false},
        // The outside order system's staging database: blank Servidor for an
        // embedded file; no Banco, no interchange.
        {SecaoIntegracao, QStringLiteral("Servidor"), QString(), true},
        {SecaoIntegracao, QStringLiteral("Banco"), QString(), true},
        {SecaoIntegracao, QStringLiteral("Usuario"), QString(), true},
        {SecaoIntegracao, QStringLiteral("Senha"), QString(), true, true},
        // The shop's point-of-sale terminals, by computer name, separated by ";".
        {SecaoPDV, QStringLiteral("Terminais"), QString(), false},
        {SecaoLaudos, QStringLiteral("DB1"), QString(), false},
        {SecaoLaudos, QStringLiteral("DB2"), QString(), false},
        {SecaoLaudos, QStringLiteral("DB3"), QString(), false},
        {SecaoLaudos, QStringLiteral("DB4"), QString(), false},
        {SecaoLaudos, QStringLiteral("DB5"), QString(), false},
        // Blank: the default password of TShellSettings holds; the server
        // administrator's password has none.
        {SecaoSeguranca, TShellSettings::ChaveSenhaPadrao, QString(), true},
        {SecaoSeguranca, TShellSettings::ChaveSenhaAdministrador, QString(), true},
    };
    return entries;
}

namespace KovaIniImpl {

const TKovaIniEntry* FindEntry(const QString& section, const QString& key)
{
    // The first match wins, so a later duplicate in the table would never be found.
    for (const TKovaIniEntry& entry : TKovaIni::Entries()) {
        if (QString::compare(entry.Section, section, Qt::CaseInsensitive) == 0
            && QString::compare(entry.Key, key, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

} // namespace KovaIniImpl

QString TKovaIni::Default(const QString& section, const QString& key)
{
    const TKovaIniEntry* entry = KovaIniImpl::FindEntry(section, key);
    return entry ? entry->Default : QString();
}

QString TKovaIni::ReadValue(const QString& section, const QString& key)
{
    const TKovaIniEntry* entry = KovaIniImpl::FindEntry(section, key);
    const TKxIniFile ini(FileName());
    // A key missing from the file gives the table default as it stands, with no decoding.
    if (!ini.ValueExists(section, key))
        return entry ? entry->Default : QString();
    const QString stored = ini.ReadString(section, key, QString());
    if (entry && entry->Segredo) {
        // Decifra also accepts the older encoded form. When neither form opens, the result is
        // nothing and an empty string is returned.
        const std::optional<QString> segredo = TCofreSegredos::Decifra(stored, TCofreSegredos::TFormaAntiga::Codificada);
        if (segredo && !TCofreSegredos::FormaAtual(stored)) {
            // Read once in the encoded form, kept encrypted from now on. A
            // file that cannot be written keeps the encoded value, still read.
            try {
                // Written under the table's spelling of section and key, whatever case the caller
                // used.
                WriteValue(entry->Section, entry->Key, *segredo);
            } catch (const EKxError&) {
            }
        }
        return segredo.value_or(QString());
    }
    // An empty stored value skips Decodifica and stays empty.
    if (entry && entry->Encoded && !stored.isEmpty())
        return Decodifica(stored);
    return stored;
}

std::optional<QString> TKovaIni::LeSenhaConexao()
{
    const TKxIniFile ini(FileName());
    // Unlike ReadValue, a missing key gets no default: the raw stored text goes straight to
    // Decifra, and nothing comes back when it cannot be opened.
    const QString stored = ini.ReadString(SecaoDB, ChaveSenha, QString());
    const std::optional<QString> senha = TCofreSegredos::Decifra(stored, TCofreSegredos::TFormaAntiga::Codificada);
    if (senha && !TCofreSegredos::FormaAtual(stored))
        ReadValue(SecaoDB, ChaveSenha);  // rewrites it
    return senha;
}

int TKovaIni::ReadInteger(const QString& section, const QString& key)
{
    const TKxIniFile ini(FileName());
    // A key missing from the file falls back to its table default, so Largura gives 1024. A key
    // outside the table gives 0, because an empty default converts to 0.
    return ini.ReadInteger(section, key, Default(section, key).toInt());
}

bool TKovaIni::ReadBool(const QString& section, const QString& key)
{
    const TKxIniFile ini(FileName());
    // Any non-zero default counts as true: Janela's "1" gives true when the file lacks the key.
    return ini.ReadBool(section, key, Default(section, key).toInt() != 0);
}

void TKovaIni::WriteValue(const QString& section, const QString& key, const QString& value)
{
    const TKovaIniEntry* entry = KovaIniImpl::FindEntry(section, key);
    TKxIniFile ini(FileName());
    // A secret is always written encrypted, even one that was read in the encoded form.
    if (entry && entry->Segredo)
        ini.WriteString(section, key, TCofreSegredos::Cifra(value));
    else
        ini.WriteString(section, key, entry && entry->Encoded ? Codifica(value) : value);
    // Flushes on every call, so each write is a separate update of the file.
    ini.UpdateFile();
}

void TKovaIni::InstallSettingsSource()
{
    // Each lookup goes through ReadValue, which opens the file again, and the SEGURANCA entries
    // are encoded in the file and decoded on the way out.
    TShellSettings::Source = [](const QString& key) { return ReadValue(SecaoSeguranca, key); };
}
