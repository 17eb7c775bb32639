#pragma once

class QScrollArea;
class QWidget;

// Brings a control into view: every scroll area that holds it (the screen's
// own and the main window's work area) scrolls just enough to show it whole.
void KxMostraNaRolagem(QWidget* control);

// From the first call on, whatever control takes the focus is brought into
// view as KxMostraNaRolagem does: a typed field never sits behind the edge of
// a long form or of the work area. Calling it again does nothing.
void KxInstalaRolagemFoco();

// Places a window that serves a control (a look-up, a picker) beside it: just
// below the control, or above it when the screen has no room below, always
// inside the screen that shows the control.
void KxPosicionaJunto(QWidget* janela, const QWidget* control);

// Puts a screen's content (its layout and the controls on it) into a scroll
// area that fills the screen, for a screen taller or wider than the room it
// gets: the screen then shrinks to that room and the user scrolls its content,
// the focused field kept in view. Returns the scroll area; none when the screen
// has no layout or already scrolls this way.
QScrollArea* KxRolaConteudo(QWidget* tela);
