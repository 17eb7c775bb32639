#pragma once

#include <QString>

// A text through an edit mask of the program's mask language
// ("!99\.999\.999\-99;0;", "(99) 9999-9999;0;"): the mask's literals put
// between the characters of the value. A mask whose second field is "0"
// takes the value without its literals; otherwise the value already has
// them and is shown as it stands. Positions past the value's end take the
// mask's blank character (a space when the mask names none).
QString KxFormatMaskText(const QString& mask, const QString& value);
