#pragma once

#include <QDialog>

class QLineEdit;
class TFraEquac;

// One release formula: its description and the editor. OK closes only on a
// formula that evaluates and has a description.
class TFrmFormlaLibCtbe : public QDialog {
    Q_OBJECT
public:
    explicit TFrmFormlaLibCtbe(QWidget* parent = nullptr);

    QLineEdit* edtDescricao;
    TFraEquac* FraEquac;

    // Builds the field tree and loads the frame (what showing does).
    void Prepara();
    // The check of "&OK"; closes with OK when it passes.
    bool Confirma();

protected:
    void showEvent(QShowEvent* evento) override;

private:
    bool m_preparado = false;
};
