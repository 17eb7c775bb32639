#pragma once

#include <QString>
#include <QVector>

// An edit mask as the screens and the dictionary write it ("!99/99/9999;1; ",
// "999.999.999-99;0; ", "(99) 9999-9999;0; "), translated once into a Qt input
// mask. In that language "0" is a required digit and "9" an optional one: the
// opposite of Qt's. The second field says whether the literals are kept in the
// value ("1") or not ("0"); the third is the character shown for a blank.
struct TKxEditMask {
    QString Source;          // as given
    QString QtMask;          // for QLineEdit::setInputMask; empty: no mask
    QVector<bool> Input;     // per shown position: a position the user fills
    QVector<bool> Required;  // per shown position: must be filled
    bool SaveLiterals = true;
    QChar Blank = QLatin1Char('_');

    bool IsEmpty() const { return QtMask.isEmpty(); }
};

TKxEditMask KxTranslateEditMask(const QString& mask);
// The value of a shown text under the mask: the literals kept or dropped as the
// mask says, blanks read as spaces, trailing blanks dropped ("" when nothing
// was typed).
QString KxMaskValue(const TKxEditMask& mask, const QString& shownText);
// Every required position of the shown text holds a character.
bool KxMaskComplete(const TKxEditMask& mask, const QString& shownText);
