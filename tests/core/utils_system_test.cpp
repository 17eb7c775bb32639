/*
 * Checks the system helpers by their visible effects: making directories, joining paths, cleaning
 * names, per-session unique files, listing by mask and attribute, copying, freeing pointers, the
 * replaceable printer source, the host name and the build version. Each test that touches the disk
 * works inside its own QTemporaryDir, so its files vanish when the test ends and no test relies on
 * what another left behind. The printer source set with KxSetPrinterSource is shared state, so the
 * printer test first installs an empty source and then its own before it checks anything.
 */
#include "kxsysutils.h"
#include "kxversion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates or truncates path and writes contents. A failed ASSERT_TRUE in a void helper returns
// only from this helper, so the calling test goes on after it.
void WriteFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The QFile closes when it goes out of scope, so the contents are on disk once the helper
    // returns.
    file.write(contents);
}

TEST(UtilsSystem, ForceDirectoryPathCreatesEveryLevel)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // The trailing slash checks that a path ending in the separator is accepted and still makes c.
    const QString deep = temp.path() + QStringLiteral("/a/b/c/");
    EXPECT_TRUE(ForceDirectoryPath(deep));
    EXPECT_TRUE(QFileInfo(temp.path() + QStringLiteral("/a/b/c")).isDir());
    // A second call on a tree that already exists must still succeed, so levels already present
    // are not errors.
    EXPECT_TRUE(ForceDirectoryPath(deep));
    // An empty path and the root both count as success, since there is nothing to make.
    EXPECT_TRUE(ForceDirectoryPath(QString()));
    EXPECT_TRUE(ForceDirectoryPath(QStringLiteral("/")));

    // A file in the way stops it at that level.
    WriteFile(temp.path() + QStringLiteral("/file"), "x");
    // The regular file named file blocks the level below it, so the call fails, and the next check
    // proves sub was not made.
    EXPECT_FALSE(ForceDirectoryPath(temp.path() + QStringLiteral("/file/sub")));
    EXPECT_FALSE(QFileInfo::exists(temp.path() + QStringLiteral("/file/sub")));
}

TEST(UtilsSystem, PathJoinDoesNotDoubleTheSeparator)
{
    EXPECT_EQ(PathJoin(QStringLiteral("/tmp"), QStringLiteral("a.txt")), QStringLiteral("/tmp/a.txt"));
    // A base that already ends in a slash gives the same result as one without it.
    EXPECT_EQ(PathJoin(QStringLiteral("/tmp/"), QStringLiteral("a.txt")), QStringLiteral("/tmp/a.txt"));
}

TEST(UtilsSystem, NomeSeguroKeepsANameInsideItsFolder)
{
    // Going by the table, dots, slashes, backslashes, blanks and non-ASCII letters are removed,
    // while letters, digits, hyphens and underscores stay. For example, 11.222.333/0001-81 loses
    // its dots and slash and becomes 112223330001-81, and a lone / becomes empty.
    const struct {
        const char* texto;
        const char* nome;
    } casos[] = {
        {"11.222.333/0001-81", "112223330001-81"}, {"../../etc", "etc"}, {"/", ""},
        {"..\\..\\x", "x"},                        {" A_1 ", "A_1"},    {"s\u00e9rie 2", "srie2"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(KxNomeSeguro(QString::fromUtf8(caso.texto)), QString::fromUtf8(caso.nome)) << caso.texto;
}

TEST(UtilsSystem, SessionFilesNeverShareANameWithAnotherSession)
{
    // The session's folder is the program's own, under the temporary folder, and stays while it runs.
    const QString sessao = KxPastaSessao();
    // The session folder must exist, sit directly under QDir::tempPath and be the same on a second
    // call.
    EXPECT_TRUE(QFileInfo(sessao).isDir());
    EXPECT_EQ(QFileInfo(sessao).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_EQ(KxPastaSessao(), sessao);

    // In a shared folder each call gets a file of its own, named after the model.
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // Two calls with the same model in the same folder must return different paths.
    const QString primeiro = KxArquivoUnico(pasta.path(), QStringLiteral("Pagina.html"));
    const QString segundo = KxArquivoUnico(pasta.path(), QStringLiteral("Pagina.html"));
    EXPECT_NE(primeiro, segundo);
    // Each path must already exist as a file when it is returned. It must sit in the given folder
    // and keep the model's base plus a hyphen in front and its extension at the end, so
    // Pagina.html gives a name such as Pagina-….html.
    for (const QString& arquivo : {primeiro, segundo}) {
        EXPECT_TRUE(QFileInfo(arquivo).isFile());
        EXPECT_EQ(QFileInfo(arquivo).absolutePath(), QFileInfo(pasta.path()).absoluteFilePath());
        EXPECT_TRUE(QFileInfo(arquivo).fileName().startsWith(QStringLiteral("Pagina-")));
        EXPECT_TRUE(arquivo.endsWith(QStringLiteral(".html")));
    }
    // A folder not there yet is made.
    EXPECT_TRUE(QFileInfo(KxArquivoUnico(pasta.filePath(QStringLiteral("nova")), QStringLiteral("Sem"))).isFile());
}

TEST(UtilsSystem, ListFilesByMaskAndAttributes)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    WriteFile(temp.path() + QStringLiteral("/b.txt"), "1");
    WriteFile(temp.path() + QStringLiteral("/a.txt"), "1");
    WriteFile(temp.path() + QStringLiteral("/c.log"), "1");
    QDir(temp.path()).mkdir(QStringLiteral("sub.txt"));

    // The list starts with an entry to show that results are appended, not put in place of what is
    // there.
    QStringList list{QStringLiteral("kept")};
    // Only regular files count, so the sub.txt folder is left out and the result is 2. Names come
    // without their folder and sorted: a.txt comes before b.txt even though b.txt was written
    // first.
    EXPECT_EQ(ListArchiveFiles(temp.path(), list, QStringLiteral("*.txt")), 2);
    EXPECT_EQ(list, (QStringList{QStringLiteral("kept"), QStringLiteral("a.txt"), QStringLiteral("b.txt")}));

    QStringList withFolders;
    // Adding faDirectory lets the sub.txt folder match too, which gives 3.
    EXPECT_EQ(ListFiles(temp.path(), withFolders, QStringLiteral("*.txt"), faDirectory), 3);
    EXPECT_TRUE(withFolders.contains(QStringLiteral("sub.txt")));

    QStringList none;
    // A folder that does not exist yields 0 rather than an error.
    EXPECT_EQ(ListFiles(temp.path() + QStringLiteral("/missing"), none, QStringLiteral("*"), faArchive), 0);
}

TEST(UtilsSystem, CopyFileToReplacesTheTarget)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString source = temp.path() + QStringLiteral("/source");
    const QString target = temp.path() + QStringLiteral("/target");
    WriteFile(source, "new contents");
    // The target is longer than the source, so any old tail left after the copy would show in the
    // comparison below.
    WriteFile(target, "old and longer contents");
    EXPECT_TRUE(CopyFileTo(source, target));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("new contents"));
    // A missing source makes the copy return false.
    EXPECT_FALSE(CopyFileTo(temp.path() + QStringLiteral("/missing"), target));
}

TEST(UtilsSystem, FreeObjectsDeletesAndClears)
{
    // FreeObjects takes pointers of mixed types, one of them null, and must delete each one and
    // set the caller's variables to nullptr.
    auto* a = new QObject;
    QObject* b = nullptr;
    auto* c = new QString(QStringLiteral("x"));
    FreeObjects(a, b, c);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(c, nullptr);
}

TEST(UtilsSystem, DefaultPrinterIsTheProgramsOwn)
{
    // An empty source means no printers, and the result is then a fixed message rather than an
    // empty string.
    KxSetPrinterSource({});
    EXPECT_EQ(GetDefaultPrinterName(), QStringLiteral("Nenhuma impressora Padrão foi detectada"));

    // The source is a pair of callables: one lists the printers and the other gives the starting
    // default.
    KxSetPrinterSource({[] { return QStringList{QStringLiteral("Laser"), QStringLiteral("Matricial")}; },
                        [] { return QStringLiteral("Laser"); }});
    EXPECT_EQ(GetDefaultPrinterName(), QStringLiteral("Laser"));
    // Setting a listed printer returns 1 and changes the default. An unlisted name returns -1 and
    // leaves the default as it was.
    EXPECT_EQ(SetDefaultPrinter(QStringLiteral("Matricial")), 1);
    EXPECT_EQ(GetDefaultPrinterName(), QStringLiteral("Matricial"));
    EXPECT_EQ(SetDefaultPrinter(QStringLiteral("Jato")), -1);
    EXPECT_EQ(GetDefaultPrinterName(), QStringLiteral("Matricial"));
}

TEST(UtilsSystem, MachineName)
{
    EXPECT_EQ(GetMachineName(), QSysInfo::machineHostName());
}

TEST(UtilsSystem, VersionComesFromTheBuild)
{
    // Starting every out-parameter at -1 makes it plain whether the call wrote them.
    int major = -1, minor = -1, release = -1, build = -1;
    GetVersionNumbers(major, minor, release, build);
    EXPECT_GE(major, 0);
    EXPECT_GT(major + minor + release, 0);
    // Build numbers are expected to be even, and the message calls an odd one a beta.
    EXPECT_EQ(build % 2, 0) << "a release build is never a beta";
    const QString number = QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);

    TKovaVersion version;
    GetKovaVersion(version);
    // ShortVersion is major.minor, and FullVersion is all four numbers joined by dots.
    EXPECT_EQ(version.ShortVersion, QStringLiteral("%1.%2").arg(major).arg(minor));
    EXPECT_EQ(version.FullVersion, number);

    // An empty file name means the running program. FileVersion gives the dotted number, Comments
    // is empty, an unknown key gives a fixed run of question marks, and a file with no version
    // data gives an empty text.
    EXPECT_EQ(GetFileVersionText(QString(), QStringLiteral("FileVersion")), number);
    EXPECT_EQ(GetFileVersionText(QCoreApplication::applicationFilePath(), QStringLiteral("ProductName")),
              QStringLiteral("Kova ERP"));
    EXPECT_EQ(GetFileVersionText(QString(), QStringLiteral("Comments")), QString());
    EXPECT_EQ(GetFileVersionText(QString(), QStringLiteral("Whatever")), QStringLiteral("?????"));
    EXPECT_EQ(GetFileVersionText(QStringLiteral("/etc/hostname"), QStringLiteral("FileVersion")), QString());
}

} // namespace
