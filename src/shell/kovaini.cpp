#include "kovaini.h"

#include "codifica.h"
#include "kxinifile.h"
#include "shellsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace KovaIniImpl {

QString& FileNameOverride()
{
    static QString name;
    return name;
}

const QString kFileName = QStringLiteral("kova.ini");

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
const QString TKovaIni::SecaoLaudos = QStringLiteral("LAUDOS");
const QString TKovaIni::SecaoSeguranca = QStringLiteral("SEGURANCA");
const QString TKovaIni::ChaveServidor = QStringLiteral("DB1");
const QString TKovaIni::ChaveBanco = QStringLiteral("DB2");
const QString TKovaIni::ChaveTipo = QStringLiteral("DB3");
const QString TKovaIni::ChaveSenha = QStringLiteral("DB4");
const QString TKovaIni::ChaveUsuario = QStringLiteral("DB5");

QString TKovaIni::FileName()
{
    using namespace KovaIniImpl;
    if (!FileNameOverride().isEmpty())
        return FileNameOverride();
    const QString fromEnvironment = qEnvironmentVariable("KOVA_INI");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString besideExe = QCoreApplication::applicationDirPath();
    const QString local = QDir(besideExe).filePath(kFileName);
    if (QFileInfo::exists(local) && FolderWritable(besideExe))
        return local;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath(kFileName);
}

void TKovaIni::SetFileName(const QString& fileName)
{
    KovaIniImpl::FileNameOverride() = fileName;
}

QString TKovaIni::DefaultDatabasePath()
{
    const QString fromEnvironment = qEnvironmentVariable("KOVA_DATABASE");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString besideExe = QCoreApplication::applicationDirPath();
    if (KovaIniImpl::FolderWritable(besideExe))
        return QDir(besideExe).filePath(QStringLiteral("dados/kova.fdb"));
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("kova.fdb"));
}

const QVector<TKovaIniEntry>& TKovaIni::Entries()
{
    static const QVector<TKovaIniEntry> entries = {
        {SecaoDB, ChaveServidor, QString(), true},
        {SecaoDB, ChaveBanco, QString(), true},
        {SecaoDB, ChaveTipo, QString(), true},
        {SecaoDB, ChaveSenha, QString(), true},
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
    if (!ini.ValueExists(section, key))
        return entry ? entry->Default : QString();
    const QString stored = ini.ReadString(section, key, QString());
    if (entry && entry->Encoded && !stored.isEmpty())
        return Decodifica(stored);
    return stored;
}

int TKovaIni::ReadInteger(const QString& section, const QString& key)
{
    const TKxIniFile ini(FileName());
    return ini.ReadInteger(section, key, Default(section, key).toInt());
}

bool TKovaIni::ReadBool(const QString& section, const QString& key)
{
    const TKxIniFile ini(FileName());
    return ini.ReadBool(section, key, Default(section, key).toInt() != 0);
}

void TKovaIni::WriteValue(const QString& section, const QString& key, const QString& value)
{
    const TKovaIniEntry* entry = KovaIniImpl::FindEntry(section, key);
    TKxIniFile ini(FileName());
    ini.WriteString(section, key, entry && entry->Encoded ? Codifica(value) : value);
    ini.UpdateFile();
}

void TKovaIni::InstallSettingsSource()
{
    TShellSettings::Source = [](const QString& key) { return ReadValue(SecaoSeguranca, key); };
}
