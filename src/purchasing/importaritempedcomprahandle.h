#pragma once

#include <QString>

#include <memory>

class TFormulaFiscal;
class TPedidoEntrada;
class TPedidoNotaComplemento;

// Appends to a purchase order being entered one item per row of a
// spreadsheet (product code, quantity, unit price from row 2 on). Each item
// takes operation, fiscal formula, physical operation and fiscal class from
// the product's fiscal automation for the supplier's state, or else from the
// active complement of the order's operation. The order is not saved: the
// user reviews it on the screen.
class TImportarItemPedCompraHandle final {
public:
    TImportarItemPedCompraHandle(const QString& arquivo, TPedidoEntrada* pedido);
    ~TImportarItemPedCompraHandle();
    TImportarItemPedCompraHandle(const TImportarItemPedCompraHandle&) = delete;
    TImportarItemPedCompraHandle& operator=(const TImportarItemPedCompraHandle&) = delete;

    void Executa();
    // The first active complement whose purpose operation is the one given;
    // an empty one when none.
    void CarregaComplemento(int operacao);
    TPedidoNotaComplemento* Complemento() const { return m_complemento.get(); }

    // The formula the automation gives the product for the state, operation
    // and person kind ("J" companies, otherwise individuals), loaded (empty
    // without one), owned by the caller; operacaoAutomacao gets the
    // automation row's operation (0 without a row).
    static std::unique_ptr<TFormulaFiscal> FormulaDoProduto(int operacao, const QString& uf, const QString& produto,
                                                            const QString& tipoPessoa, int& operacaoAutomacao);

private:
    QString m_arquivo;
    TPedidoEntrada* m_pedido;
    std::unique_ptr<TPedidoNotaComplemento> m_complemento;
};
