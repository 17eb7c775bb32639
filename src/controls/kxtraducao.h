#pragma once

#include <QHash>
#include <QString>
#include <QTranslator>

// The Portuguese of the toolkit's own texts: standard buttons ("OK",
// "Cancelar"), the print preview and print dialogs, the file dialog and the
// edit menus. Debian's Qt translations are not part of the program's
// dependencies, so the texts the screens meet are kept here; any other text
// stays as the toolkit has it.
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
