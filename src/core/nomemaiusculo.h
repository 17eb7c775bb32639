#pragma once

#include <QString>

// A table or column name in upper case, as QString::toUpper gives it: names
// are ASCII nearly always, and those are upper-cased on the spot (one already
// in upper case comes back shared, not copied); any other goes to Qt.
inline QString KxNomeMaiusculo(const QString& name)
{
    bool lower = false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 128)
            return name.toUpper();
        lower = lower || (u >= u'a' && u <= u'z');
    }
    if (!lower)
        return name;
    QString upper(name.size(), Qt::Uninitialized);
    QChar* out = upper.data();
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        *out++ = QChar(u >= u'a' && u <= u'z' ? char16_t(u - (u'a' - u'A')) : u);
    }
    return upper;
}
