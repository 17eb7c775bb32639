#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QGroupBox;
class QToolButton;
class TKxEdit;

// The company chooser of the query screens: shows the keys of the chosen
// companies and opens the company dialog to change them. The list of keys
// belongs to the screen; the frame only edits it.
class TfraSelEmp : public QWidget {
    Q_OBJECT
public:
    explicit TfraSelEmp(QWidget* parent = nullptr);
    ~TfraSelEmp() override;

    // Not owned; nil: nothing chosen and nothing to change.
    QStringList* ListaEmpresas = nullptr;
    // Only one company may be chosen.
    bool SomenteUma = false;

    // The chosen keys as "0001, 0004": integers with at least four digits; any
    // other key as it stands (the screen refuses it when it builds its query).
    void AtualizaTexto();
    // The button: the company dialog over the user's companies, then the text again.
    void SelecionaEmpresas();

    // An integer key with at least four digits, "-0001" for a negative one;
    // empty when the key is no integer.
    static QString FormataChave(const QString& key);

    QGroupBox* GroupBox1;
    QToolButton* btnSelEmp;
    TKxEdit* edEmp;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
