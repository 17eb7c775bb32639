/*
 * Shows a folder picker, or calls a test hook instead when one is set. The hook is a
 * function-local static, so one setting holds for every later call.
 */
#include "selectfolder.h"

#include <QFileDialog>

namespace selectfolder {
std::function<QString(const QString&)>& Hook()
{
    static std::function<QString(const QString&)> hook;
    return hook;
}
}  // namespace selectfolder

void KxSetSelectFolderHook(std::function<QString(const QString& inicial)> hook)
{
    selectfolder::Hook() = std::move(hook);
}

QString SelectFolder(const QString& inicial, QWidget* parent)
{
    const QString escolhida = selectfolder::Hook()
                                  ? selectfolder::Hook()(inicial)
                                  : QFileDialog::getExistingDirectory(parent, QStringLiteral("Selecione uma pasta"),
                                                                      inicial, QFileDialog::ShowDirsOnly);
    // An empty answer, a cancel, gives back the start folder.
    return escolhida.isEmpty() ? inicial : escolhida;
}
