#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QPushButton;
class TKxPrinterText;

// The printer and printer kind of one character-grid printout ("Imprimir . . .").
// The choice goes to PrinterText only: neither the machine's default printer
// nor the program's changes. "Impressora Local" stays that name, which the raw
// output turns into the workstation's configured device.
class TDlgSelPrinter final {
public:
    TDlgSelPrinter() = default;

    TKxPrinterText* PrinterText = nullptr;
    bool Imprimiu() const { return m_imprimiu; }
    // The default printer when Imprimir was pressed, for the caller's records.
    QString ImpressoraPadraoAnterior() const { return m_padraoAnterior; }

    // True when the user pressed Imprimir.
    bool Execute(QWidget* owner = nullptr);

    // The printers offered: a network name is listed from its first backslash on.
    static QStringList Impressoras();

    // Tests put their own in place of the modal loop; answers whether Imprimir was pressed.
    using TRunner = std::function<bool(QComboBox* impressora, QComboBox* tipo)>;
    static TRunner ModalRunner;

private:
    bool m_imprimiu = false;
    QString m_padraoAnterior;
};
