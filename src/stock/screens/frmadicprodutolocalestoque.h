#pragma once

#include "formpadraogeral.h"

#include <QStringList>

class QPushButton;
class TKxDbGrid;

// Picks many products at once for a stock place: the product list with a tick
// column; "&Adicionar" ends the form accepted while at least one row is ticked.
class TFrmAdicProdutoLocalEstoque final : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TFrmAdicProdutoLocalEstoque(QWidget* parent = nullptr);
    ~TFrmAdicProdutoLocalEstoque() override;

    // The ticked products' codes, in the order of the list; the product list
    // is left on the last of them.
    QStringList ProdutosSelecionados();

    TKxDbGrid* grdProdutos;
    QPushButton* btnAdicionar;
    QPushButton* btnCancelar;
    QPushButton* btnMarcaTodos;
    QPushButton* btnDesmarcaTodos;

    void MarcaTodos(bool marcar);

protected:
    void FormShow() override;

private:
    void AtualizaBotoes();
};
