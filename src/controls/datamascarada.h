#pragma once

#include <QDate>
#include <QWidget>

class QDateEdit;
class TKxEdit;

// A date typed under the mask "!99/99/9999;1; " beside its calendar picker,
// the two kept in step: the picker writes the text, leaving the text sets the
// picker (a text that is no date puts the picker's date back).
class TDataMascarada final : public QWidget {
    Q_OBJECT
public:
    TDataMascarada(const QString& caption, const QString& name, QWidget* parent = nullptr);

    QDate Data() const;
    void SetData(const QDate& data);
    // Reads the typed text into the picker, as leaving the edit does.
    void EdtExit();

    TKxEdit* Edit;
    QDateEdit* Picker;
};
