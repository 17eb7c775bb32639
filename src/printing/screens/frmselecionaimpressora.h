#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

// The text printer's printer dialog: a printer and the printer kind (Epson,
// HP laser/ink-jet or the generic codes).
class TFrmSelecionaImpressora final : public QDialog {
    Q_OBJECT
public:
    TFrmSelecionaImpressora(const QString& caption, const QString& printer, QWidget* parent = nullptr);

    // Modal; on OK `printer` and `kind` (0 Epson, 1 HP, 2 generic) take the choice.
    static bool Executa(const QString& caption, QString& printer, int& kind);

    QComboBox* cbImpressora;
    QComboBox* cbTipoImpressora;
    QPushButton* btnImprimir;
    QPushButton* btnCancelar;
};
