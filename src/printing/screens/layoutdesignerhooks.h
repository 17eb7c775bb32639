#pragma once

#include <QString>

#include <functional>

class QDialog;
class QWidget;

// The modal steps of the layout and data-group screens: the input box, the
// file dialogs and running a dialog. Tests put their own answers in.
namespace layoutdesigner {

struct THooks {
    // The input box: the trimmed answer, empty when cancelled; `confirmado` tells which.
    std::function<QString(const QString& caption, const QString& prompt, const QString& initial, bool* confirmado)>
        PedeTexto;
    // An existing file to read; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& filter)> AbreArquivo;
    // The name to write to; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& filter, const QString& defaultName,
                          const QString& defaultSuffix)>
        SalvaArquivo;
    // Shows the dialog modally and answers its result.
    std::function<int(QDialog* dialog)> ExecutaModal;
};

THooks& Hooks();
// The hooks of the program: the input box, the file dialogs, exec().
THooks HooksPadrao();

} // namespace layoutdesigner
