#include "layoutdesignerhooks.h"

#include "kxinputboxtext.h"

#include <QDialog>
#include <QFileDialog>

namespace layoutdesigner {

THooks HooksPadrao()
{
    THooks hooks;
    hooks.PedeTexto = [](const QString& caption, const QString& prompt, const QString& initial, bool* confirmado) {
        const QString answer = InputBoxText(caption, prompt, initial);
        if (confirmado)
            *confirmado = InputBoxConfirmado();
        return answer;
    };
    hooks.AbreArquivo = [](QWidget* parent, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
    };
    hooks.SalvaArquivo = [](QWidget* parent, const QString& filter, const QString& defaultName,
                            const QString& defaultSuffix) {
        QFileDialog dialog(parent, QString(), QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(defaultSuffix);
        // The question about an existing file is the screen's own.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.selectFile(defaultName);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    hooks.ExecutaModal = [](QDialog* dialog) { return dialog->exec(); };
    return hooks;
}

THooks& Hooks()
{
    static THooks hooks = HooksPadrao();
    return hooks;
}

} // namespace layoutdesigner
