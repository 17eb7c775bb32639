#pragma once

#include "grfrmpadraowizard.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTableWidget;
class TCotacao;
class TCotacaoBufferHandle;

// "Selecionar Fornecedores da Cotação": the buyer ticks suppliers, every one
// or those registered for the item's product, and each becomes an offer of
// the current item or of every item where it has none.
class TFrmSelecionaFornecedorCotacao : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmSelecionaFornecedorCotacao(TCotacaoBufferHandle& buffer, QWidget* parent = nullptr);
    ~TFrmSelecionaFornecedorCotacao() override;

    // Shows the form on the quotation's current item, modally; afterwards the
    // suppliers picked become offers. The number of offers added.
    static int Executa(TCotacao& cotacao, TCotacaoBufferHandle& buffer);

    // --- handlers, also for tests
    void CarregaLista();
    void rbTodosClick();
    void rbDoItemClick();
    // The first supplier whose name begins with the text, ignoring case.
    void edtBuscaChange(const QString& texto);
    // The ticked suppliers go to the buffer, each offered registration.
    void Finalizar();
    // Ticks the row of the supplier; false when it is not listed.
    bool Marca(int fornecedor, bool marcado = true);

    QTableWidget* grdFornecedores = nullptr;
    QRadioButton* rbTodos = nullptr;
    QRadioButton* rbDoItem = nullptr;
    QCheckBox* cbTodosItens = nullptr;
    QLineEdit* edtBusca = nullptr;

private:
    int FornecedorDaLinha(int linha) const;

    TCotacaoBufferHandle& m_buffer;
    bool m_transferido = false;
};
