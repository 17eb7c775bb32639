#pragma once

#include <QHash>
#include <QString>
#include <QTranslator>

// The Portuguese of the toolkit's own texts: standard buttons ("OK",
// "Cancelar"), the window menu of the work area's screens, the print preview
// and print dialogs, the file dialog and the edit menus. The texts the screens
// meet are kept here, so they read in Portuguese even where Debian's Qt
// translations are missing; those, when installed, cover the rest.
class TKxTraducao final : public QTranslator {
    Q_OBJECT
public:
    explicit TKxTraducao(QObject* parent = nullptr);

    // Installs one translator in the application, once.
    static void Instala();

    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;

private:
    QHash<QString, QString> m_textos;
};
