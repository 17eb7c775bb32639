/*
 * Wraps operating-system services: making and listing folders, session-private temporary folders
 * and files, copying files, the program's choice among printers, launching xdg-open, and locating
 * the settings file. The printer state is one static guarded by a mutex. The shell installs the
 * callbacks with KxSetPrinterSource. Each reader copies them under the lock and calls them only
 * after releasing it, so a callback never runs with the lock held.
 */
#include "kxsysutils.h"

#include "kxexception.h"
#include "kxnotice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <memory>

namespace KxSysUtilsImpl {

struct PrinterState {
    QMutex lock;
    TKxPrinterSource source;
    QString programDefault;
};

PrinterState& Printers()
{
    static PrinterState state;
    return state;
}

// A directory gets faDirectory, a regular file faArchive, a name starting with "." faHidden, and
// anything not writable faReadOnly. faSysFile and faNormal are never set here.
int Attributes(const QFileInfo& info)
{
    int attributes = 0;
    if (info.isDir())
        attributes |= faDirectory;
    else if (info.isFile())
        attributes |= faArchive;
    if (info.fileName().startsWith(u'.'))
        attributes |= faHidden;
    if (!info.isWritable())
        attributes |= faReadOnly;
    return attributes;
}

} // namespace KxSysUtilsImpl

bool ForceDirectoryPath(const QString& path)
{
    QString trimmed = QDir::fromNativeSeparators(path.trimmed());
    // Trailing slashes are removed, but a lone "/" is kept so that the root stays a path.
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    if (trimmed.isEmpty())
        return true;
    const QStringList levels = trimmed.split(u'/');
    // An absolute path is rebuilt from "/" and a relative one from the current folder. For "/a/b"
    // the split gives "", "a" and "b", and the levels built are "/a" and "/a/b".
    QString current = trimmed.startsWith(u'/') ? QStringLiteral("/") : QString();
    for (const QString& level : levels) {
        if (level.isEmpty())
            continue;
        current = current.isEmpty() || current.endsWith(u'/') ? current + level : current + u'/' + level;
        const QFileInfo info(current);
        if (info.isDir())
            continue;
        // A level that exists but is not a folder, such as a file of that name, makes the whole
        // call fail.
        if (info.exists() || !QDir().mkdir(current))
            return false;
    }
    return QFileInfo(trimmed).isDir();
}

QString PathJoin(const QString& folder, const QString& name)
{
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder + name;
    return folder + u'/' + name;
}

QString KxNomeSeguro(const QString& texto)
{
    QString nome;
    for (const QChar c : texto.trimmed()) {
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'-' || c == u'_')
            nome += c;
    }
    return nome;
}

QString KxPastaSessao()
{
    static QMutex lock;
    static std::unique_ptr<QTemporaryDir> pasta;
    QMutexLocker guard(&lock);
    // The folder is made again if it has vanished since the last call. The mutex keeps two threads
    // from each making one.
    if (!pasta || !QFileInfo(pasta->path()).isDir()) {
        auto nova = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("kova-XXXXXX")));
        if (!nova->isValid())
            throw EKxError(QStringLiteral("Não foi possível criar a pasta temporária da sessão em %1: %2")
                               .arg(QDir::tempPath(), nova->errorString()));
        pasta = std::move(nova);
    }
    return pasta->path();
}

QString KxArquivoUnico(const QString& pasta, const QString& modelo)
{
    if (!QDir().mkpath(pasta))
        throw EKxError(QStringLiteral("Não foi possível criar a pasta ") + pasta);
    const qsizetype ponto = modelo.lastIndexOf(u'.');
    // Only a dot after the first character splits off an extension. "a.b.html" gives "a.b" and
    // ".html", while ".cfg" is all base name.
    const QString base = ponto > 0 ? modelo.left(ponto) : modelo;
    const QString extensao = ponto > 0 ? modelo.mid(ponto) : QString();
    QTemporaryFile arquivo(QDir(pasta).filePath(base + QStringLiteral("-XXXXXX") + extensao));
    // Without this, the QTemporaryFile would delete the file when it is destroyed at return. Only
    // the name is handed back.
    arquivo.setAutoRemove(false);
    if (!arquivo.open())
        throw EKxError(QStringLiteral("Não foi possível criar um arquivo em %1: %2").arg(pasta, arquivo.errorString()));
    return arquivo.fileName();
}

int ListFiles(const QString& folder, QStringList& list, const QString& mask, int attributes)
{
    QDir dir(folder);
    if (!dir.exists())
        return 0;
    // An empty mask lists every entry.
    const QStringList filters = mask.isEmpty() ? QStringList() : QStringList{mask};
    const QFileInfoList entries = dir.entryInfoList(
        filters, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    int added = 0;
    for (const QFileInfo& info : entries) {
        const int own = KxSysUtilsImpl::Attributes(info);
        const bool plain = own == faArchive;
        // An attributes value of zero matches every entry. A plain file (only faArchive: regular,
        // visible and writable) is added whatever was asked, so asking for faHidden returns both
        // ".cfg" and "a.txt".
        if ((own & attributes) == attributes || plain) {
            list.append(info.fileName());
            ++added;
        }
    }
    return added;
}

int ListArchiveFiles(const QString& folder, QStringList& list, const QString& mask)
{
    return ListFiles(folder, list, mask, faArchive);
}

bool CopyFileTo(const QString& source, const QString& target)
{
    if (!QFileInfo(source).isFile())
        return false;
    // QFile::copy does not overwrite, so an existing target is removed first. If it cannot be
    // removed, the copy fails.
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return false;
    return QFile::copy(source, target);
}

void KxSetPrinterSource(const TKxPrinterSource& source)
{
    QMutexLocker locker(&KxSysUtilsImpl::Printers().lock);
    KxSysUtilsImpl::Printers().source = source;
}

QString GetDefaultPrinterName()
{
    TKxPrinterSource source;
    QString chosen;
    {
        QMutexLocker locker(&KxSysUtilsImpl::Printers().lock);
        source = KxSysUtilsImpl::Printers().source;
        chosen = KxSysUtilsImpl::Printers().programDefault;
    }
    // The program's own choice wins. The machine's default is asked for only when no choice was
    // made and a source is installed.
    if (chosen.isEmpty() && source.systemDefault)
        chosen = source.systemDefault();
    if (chosen.isEmpty())
        return QStringLiteral("Nenhuma impressora Padrão foi detectada");
    return chosen;
}

int SetDefaultPrinter(const QString& name)
{
    TKxPrinterSource source;
    {
        QMutexLocker locker(&KxSysUtilsImpl::Printers().lock);
        source = KxSysUtilsImpl::Printers().source;
    }
    const QStringList names = source.names ? source.names() : QStringList();
    // The match is exact and case-sensitive. The stored default changes only for a listed name.
    const int index = int(names.indexOf(name));
    if (index >= 0) {
        QMutexLocker locker(&KxSysUtilsImpl::Printers().lock);
        KxSysUtilsImpl::Printers().programDefault = name;
    }
    return index;
}

QStringList KxPrinterNames()
{
    TKxPrinterSource source;
    {
        QMutexLocker locker(&KxSysUtilsImpl::Printers().lock);
        source = KxSysUtilsImpl::Printers().source;
    }
    return source.names ? source.names() : QStringList();
}

bool OpenExplorer(const QString& path, bool explore, bool asRoot)
{
    // An argument list, never a shell line: the path cannot become a command.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    // Success means only that xdg-open started.
    return QProcess::startDetached(opener, {path});
}

QString GetDefaultBrowser()
{
    // xdg-open hands an address to the desktop's default browser.
    const QString browser = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // The returned text is the path of xdg-open itself.
    if (browser.isEmpty())
        KxShowNotice(QStringLiteral("Não há Browser \"padrão\" definido para este Ambiente."), 0);
    return browser;
}

QString GetMachineName()
{
    return QSysInfo::machineHostName();
}

namespace KxSysUtilsImpl {

QString& ArquivoKovaIniOverride()
{
    static QString name;
    return name;
}

}  // namespace KxSysUtilsImpl

QString KxArquivoKovaIni()
{
    const QString nome = QStringLiteral("kova.ini");
    if (!KxSysUtilsImpl::ArquivoKovaIniOverride().isEmpty())
        return KxSysUtilsImpl::ArquivoKovaIniOverride();
    const QString fromEnvironment = qEnvironmentVariable("KOVA_INI");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString besideExe = QCoreApplication::applicationDirPath();
    const QFileInfo pasta(besideExe);
    const QString local = QDir(besideExe).filePath(nome);
    // The file beside the executable is used only while it exists and its folder is writable.
    // Otherwise the configuration folder's path is returned, even when no file exists there yet.
    if (QFileInfo::exists(local) && pasta.isDir() && pasta.isWritable())
        return local;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath(nome);
}

void KxSetArquivoKovaIni(const QString& fileName)
{
    KxSysUtilsImpl::ArquivoKovaIniOverride() = fileName;
}
