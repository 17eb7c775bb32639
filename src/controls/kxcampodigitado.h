#pragma once

class QWidget;

// Whether the user acted on a captioned control during its current visit:
// typed in it (text, Backspace, Delete, paste, cut, undo), or chose its value
// in its look-up or list. A screen's exit check of a field runs only when the
// user leaves a field they acted on; a field another field's choice filled,
// or one the focus merely passed through, waits for the save.

// The focus is in the control (entered, not yet left) and the user has not
// acted on it since it came in. False for a control the focus is not in, so
// an exit handler called outside a focus change checks as before.
bool KxSoPassou(QWidget* control);

// The user acted on the control (or on the field inside it) in this visit.
void KxMarcaDigitado(QWidget* control);

namespace kxcampodigitado {
// Cleared when the focus enters the control anew.
void Limpa(QWidget* control);
} // namespace kxcampodigitado
