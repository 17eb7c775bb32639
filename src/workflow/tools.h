#pragma once

#include <QString>
#include <QStringList>

// The command line's switches.
class TTools final {
public:
    // True when the text occurs inside an upper-cased argument (the program's
    // path included). The text itself is not upper-cased: pass it in upper case.
    bool TemParametro(const QString& texto) const;
    bool ModoDesenvolvimento() const;

    // The arguments; the application's own unless a test set them.
    static QStringList Argumentos();
    static void SetArgumentos(const QStringList& arguments);
};
