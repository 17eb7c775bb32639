#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// "Reajuste de Preços por grupo de Produtos": every price of one table whose
// product belongs to the chosen group, raised or lowered by a percentage and
// saved at once.
class TFrmReajustePrecoGrupoProd final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmReajustePrecoGrupoProd(int tabela, QWidget* parent = nullptr);
    ~TFrmReajustePrecoGrupoProd() override;

    // Opens the dialog modally for the table.
    static void Executa(int TabPreco);

    QComboBox* cbGrupo;
    QLineEdit* edtPercDesc;
    QPushButton* btnReajustar;
    QPushButton* btnCancelar;

    // Refuses a missing group or a percentage of "0"; otherwise adjusts and closes.
    void Reajustar();

private:
    int m_tabela;
};
