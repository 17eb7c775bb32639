#pragma once

#include <QString>

// The information icon for a box that reports a finished task ("Arquivo gerado
// com sucesso!", "Processo concluído"), which the screens raise as a plain
// warning; a text that also speaks of an error or a refusal keeps its icon.
constexpr int MB_ICONASTERISK = 64;
bool KxMensagemDeSucesso(const QString& text);
// The QMessageBox::Icon the message box shows for these flags and text.
int KxIconeDaCaixa(const QString& text, int flags);
