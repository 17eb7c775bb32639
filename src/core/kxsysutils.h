#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Small services of the operating system: folders, files, the printers the
// program knows, the file manager, the browser and the machine's name.

// Creates every missing folder of the path, level by level. True when all exist
// afterwards (also for an empty path or the root), false at the first folder
// that cannot be created.
bool ForceDirectoryPath(const QString& path);
// folder + "/" + name, without doubling a separator that ends the folder.
QString PathJoin(const QString& folder, const QString& name);

// The text with only letters, digits, "-" and "_" kept: a name from stored
// data (a series, a company's document, a layout's pattern) made safe to be
// one file name, so that nothing in it ("/", "..") climbs out of its folder.
QString KxNomeSeguro(const QString& texto);

// This running program's own temporary folder, made at the first call under
// the system's temporary folder and removed when the program ends: pages and
// documents written under fixed names to be shown for a moment go there, so
// that two sessions on one machine (two users on one terminal server) never
// write over each other's. Throws when it cannot be made.
QString KxPastaSessao();
// A new, empty file of this session's own in the folder, named after `modelo`
// ("ExplodeProd.html" gives "ExplodeProd-a1B2c3.html"), for a folder that
// other sessions share (beside the program, a configured temporary folder).
// The caller removes it when done. Throws when the folder cannot take it.
QString KxArquivoUnico(const QString& pasta, const QString& modelo);

// Entry attributes as the listing routines ask for them.
enum TKxFileAttribute {
    faReadOnly = 1,
    faHidden = 2,
    faSysFile = 4,
    faDirectory = 16,
    faArchive = 32,
    faNormal = 128
};
// Adds to the list the names of the entries of the folder matching the wildcard
// mask ("*.txt") that have all the given attributes, and every plain file;
// returns how many were added. A regular file counts as archive; a name that
// begins with "." as hidden.
int ListFiles(const QString& folder, QStringList& list, const QString& mask, int attributes);
int ListArchiveFiles(const QString& folder, QStringList& list, const QString& mask);
// Copies the whole file; the target is made anew.
bool CopyFileTo(const QString& source, const QString& target);

// Deletes every non-null object and clears the pointers.
template <typename... T>
void FreeObjects(T*&... objects)
{
    ((delete objects, objects = nullptr), ...);
}

// The printers are the business of the screens' library: the shell installs the
// source of their names and of the machine's default one. The program's own
// default printer (SetDefaultPrinter) is kept here and never changes the machine's.
struct TKxPrinterSource {
    std::function<QStringList()> names;
    std::function<QString()> systemDefault;
};
void KxSetPrinterSource(const TKxPrinterSource& source);
// The program's default printer, else the machine's, else
// "Nenhuma impressora Padrão foi detectada".
QString GetDefaultPrinterName();
// Makes the printer of that name the program's default; its index among the
// printers, or -1 (nothing changes) when no printer has that name.
int SetDefaultPrinter(const QString& name);
// The printers the installed source lists; none without a source.
QStringList KxPrinterNames();

// Opens the folder in the desktop's file manager; `explore` and `asRoot` have no
// meaning there and are accepted for the callers' sake. True when it started.
bool OpenExplorer(const QString& path, bool explore = false, bool asRoot = false);
// The program that opens addresses in the default browser; tells the user and
// gives an empty text when there is none.
QString GetDefaultBrowser();
QString GetMachineName();

// The program's settings file "kova.ini": beside the executable when that
// folder holds it and is writable, otherwise in the user's configuration
// folder. KOVA_INI names another file, and so does KxSetArquivoKovaIni
// (tests); the installation's key of secrets lives in the same folder.
QString KxArquivoKovaIni();
// An empty name restores the rule.
void KxSetArquivoKovaIni(const QString& fileName);
