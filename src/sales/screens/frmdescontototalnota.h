#pragma once

#include "kxvalues.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class TPedidoNota;

// "Aplicar Desconto no Total da Nota": one discount percentage given to every
// item of the order or note, optionally worked out from a value to take off.
class TFrmDescontoTotalNota final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDescontoTotalNota(TPedidoNota* documento, QWidget* parent = nullptr);
    ~TFrmDescontoTotalNota() override;

    static void Executa(TPedidoNota* documento);

    // Asks for the value; replaceable for tests (empty when cancelled).
    std::function<std::optional<QString>()> PerguntaValor;

    // The percentage a value V takes off products + IPI + services (five decimals).
    static TKxDecimal PercentualDoValor(const TKxDecimal& valor, const TKxDecimal& base);
    void btnCalcularClick();
    void btnAplicarClick();

    QLineEdit* edtDesconto = nullptr;
    QPushButton* btnCalcular = nullptr;
    QPushButton* btnAplicar = nullptr;
    QPushButton* btnCancelar = nullptr;

private:
    TKxDecimal BaseDesconto() const;

    TPedidoNota* m_documento = nullptr;
};
