#pragma once

#include <QString>

#include <functional>

class QWidget;

// The "Selecione uma pasta" dialog, starting at `inicial`; the start folder
// comes back when the user cancels.
QString SelectFolder(const QString& inicial, QWidget* parent = nullptr);

// Tests answer the dialog here: the hook gets the start folder and answers the
// folder chosen, empty for a cancel. An empty hook puts the dialog back.
void KxSetSelectFolderHook(std::function<QString(const QString& inicial)> hook);
