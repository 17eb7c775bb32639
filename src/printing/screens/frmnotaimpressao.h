#pragma once

#include <QDialog>

#include "selecionaimpressaonota.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

// "Impressão de Nota": the layout among those of the document's group, the
// printer, the printer kind and the issue date of a document print.
class TFrmNotaImpressao final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmNotaImpressao(TSelecaoImpressaoNota& selecao, QWidget* parent = nullptr);
    ~TFrmNotaImpressao() override;

    // Runs the dialog modally; true when confirmed with "&Ok" (the choice is
    // then in `selecao`).
    static bool Executa(TSelecaoImpressaoNota& selecao);

    QLineEdit* ProximaNota;
    QComboBox* cbLayout;
    QComboBox* cbImpressora;
    QComboBox* cbTipoImpressora;
    QLineEdit* dtEmissao;
    QDateEdit* dtpEmissao;
    QPushButton* btnOk;
    QPushButton* btnCancelar;

    // The key of the chosen layout, empty when none.
    QString SelectedLayoutKey() const;
    // "&Ok": checks the date and, when it may be used, hands the choice back and closes.
    void Confirma();

private:
    void dtEmissaoExit();
    QDate DataDigitada() const;

    TSelecaoImpressaoNota& m_selecao;
};
