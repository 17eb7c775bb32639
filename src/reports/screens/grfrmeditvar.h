#pragma once

#include <QDialog>

class QLineEdit;

// The variable dialog: a name and a value. Editing keeps the name locked,
// so a variable is never renamed here.
class TGRFrmEditVar : public QDialog {
    Q_OBJECT
public:
    explicit TGRFrmEditVar(QWidget* parent = nullptr);

    // An existing variable: its name locked, its value as plain decimal text.
    void SetVar(const QString& nome, const QString& valor);
    QString Nome() const;
    // "0" when left empty.
    QString Valor() const;
    QLineEdit* edName;
    QLineEdit* edValue;

    void Confirma();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void showEvent(QShowEvent* event) override;
};
