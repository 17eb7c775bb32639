/*
 * Opens a local file in a browser: checks that it exists, turns it into a file URL, and hands that
 * to AbreUrl when set or to the desktop opener otherwise. Failures surface as EKxError with the
 * path in the message.
 */
#include "abrearquivolocal.h"

#include "kxexception.h"
#include "kxsysutils.h"

#include <QDesktopServices>
#include <QFileInfo>

std::function<bool(const QUrl& url)> TAbreArquivoLocal::AbreUrl;

void TAbreArquivoLocal::Abre(const QString& caminho)
{
    const QFileInfo arquivo(caminho);
    // A blank path, or one naming a directory or a missing file, is refused before any URL is
    // built.
    if (caminho.trimmed().isEmpty() || !arquivo.isFile())
        throw EKxError(QString::fromUtf8("-Arquivo não encontrado: ") + caminho);
    // The path is made absolute first, so a relative path resolves against the current directory.
    const QUrl url = QUrl::fromLocalFile(arquivo.absoluteFilePath());
    // With a replacement set, the default-browser check is skipped and a false result becomes the
    // same error.
    if (AbreUrl) {
        if (!AbreUrl(url))
            throw EKxError(QString::fromUtf8("Não foi possível abrir o arquivo no navegador: ") + caminho);
        return;
    }
    // The desktop's opener needs a default browser; without one the user was told.
    if (GetDefaultBrowser().isEmpty())
        return;
    // A false result from the desktop opener becomes an error.
    const bool aberto = QDesktopServices::openUrl(url);
    if (!aberto)
        throw EKxError(QString::fromUtf8("Não foi possível abrir o arquivo no navegador: ") + caminho);
}
