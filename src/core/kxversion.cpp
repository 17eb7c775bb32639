/*
 * Derives the program's version numbers from the compiled-in KOVA_VERSION text and answers
 * version-information queries for the program's own executable. GetVersionNumbers parses and masks
 * the numbers. GetKovaVersion and GetFileVersionText format them, and both let its exception
 * through.
 */
#include "kxversion.h"

#include "kxexception.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

// The program's version, in this one place; a build may pass the project's own
// (KOVA_VERSION="${PROJECT_VERSION}") in its stead. Keep it in step with CMake's.
#ifndef KOVA_VERSION
#define KOVA_VERSION "0.1.0"
#endif

namespace KxVersionImpl {

const char* const ProductName = "Kova ERP";

bool IsProgramFile(const QString& fileName)
{
    // An empty name stands for the program itself.
    if (fileName.isEmpty())
        return true;
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString asked = QFileInfo(fileName).canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so such a name never matches.
    return !asked.isEmpty() && asked == program;
}

} // namespace KxVersionImpl

void GetVersionNumbers(int& major, int& minor, int& release, int& build)
{
    const QStringList parts = QString::fromLatin1(KOVA_VERSION).split(u'.');
    int numbers[4] = {0, 0, 0, 0};
    // The text may have one to four dotted parts, and missing parts stay 0, so "0.1.0" gives 0, 1,
    // 0, 0. A fifth part, or a part that is not an integer, makes valid false.
    bool valid = !parts.isEmpty() && parts.size() <= 4;
    for (int i = 0; valid && i < parts.size(); ++i)
        numbers[i] = parts.at(i).toInt(&valid);
    if (!valid)
        throw EKxError(QStringLiteral("Versão não foi definida no projeto!"));
    // The resource keeps each number in 16 bits; minor and build in their low 12.
    major = numbers[0] & 0xFFFF;
    // Larger numbers wrap: a minor of 4097 comes out as 1.
    minor = numbers[1] & 0x0FFF;
    release = numbers[2] & 0xFFFF;
    build = numbers[3] & 0x0FFF;
}

void GetKovaVersion(TKovaVersion& version)
{
    int major = 0, minor = 0, release = 0, build = 0;
    GetVersionNumbers(major, minor, release, build);
    version.ShortVersion = QStringLiteral("%1.%2").arg(major).arg(minor);
    version.FullVersion = QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
    if (build % 2 == 1)
        version.FullVersion += QStringLiteral("b (beta test)");
}

QString GetFileVersionText(const QString& fileName, const QString& key)
{
    static const QStringList Keys = {
        QStringLiteral("CompanyName"), QStringLiteral("FileDescription"), QStringLiteral("FileVersion"),
        QStringLiteral("InternalName"), QStringLiteral("LegalCopyright"), QStringLiteral("LegalTradeMarks"),
        QStringLiteral("OriginalFilename"), QStringLiteral("ProductName"), QStringLiteral("ProductVersion"),
        QStringLiteral("Comments")};
    // An unknown key is answered before the file is looked at.
    if (!Keys.contains(key))
        return QStringLiteral("?????");
    // The empty-version check comes before parsing, so an unset version gives an empty text here
    // instead of the exception.
    if (!KxVersionImpl::IsProgramFile(fileName) || QString::fromLatin1(KOVA_VERSION).isEmpty())
        return QString();

    int major = 0, minor = 0, release = 0, build = 0;
    GetVersionNumbers(major, minor, release, build);
    const QString number = QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
    if (key == QLatin1String("FileVersion") || key == QLatin1String("ProductVersion"))
        return number;
    if (key == QLatin1String("ProductName") || key == QLatin1String("FileDescription"))
        return QString::fromLatin1(KxVersionImpl::ProductName);
    if (key == QLatin1String("InternalName"))
        return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (key == QLatin1String("OriginalFilename"))
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // CompanyName, LegalCopyright, LegalTradeMarks and Comments have no value here and end at this
    // empty text.
    return QString();
}
