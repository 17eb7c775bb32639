#pragma once

#include <QDialog>

class TFraPedidoNotaNaturezaExtra;
class TPedidoNota;

// "Naturezas Extras": the note's extra natures of operation. Closing flags the
// note for recomputation; the rows are saved with the note by its screen.
class TFrmPedidoNotaNaturezaExtra final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPedidoNotaNaturezaExtra(TPedidoNota* nota, QWidget* parent = nullptr);
    ~TFrmPedidoNotaNaturezaExtra() override;

    static void Executa(TPedidoNota* nota);

    TFraPedidoNotaNaturezaExtra* Frame() const { return m_frame; }

protected:
    void done(int r) override;

private:
    TPedidoNota* m_nota = nullptr;
    TFraPedidoNotaNaturezaExtra* m_frame = nullptr;
};
