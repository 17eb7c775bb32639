#pragma once

#include "grfrmpadraowizard.h"

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class QGroupBox;
class TAtendimentoCotacaoHandle;
class TKxClientDataSet;
class TKxDataSource;
class TKxDBComboBox;
class TKxDBEdit;
class TKxDbGrid;
class TKxLocateCode;
class TPedidoEntrada;

// "Atendimento de Cotação": a supplier's winning bids turned into one
// purchase order. The order is reviewed on the purchase-order screen; only
// when the user saves it there is it written, with the quotations' quantities
// in transit, in one transaction. The quotation screen opens it on its
// quotation and winner (properties "Empresa", "Fornecedor",
// "CotacaoEspecifica", read on creation).
class TFrmAtendimentoCotacao : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmAtendimentoCotacao(QWidget* parent = nullptr);
    ~TFrmAtendimentoCotacao() override;

    TAtendimentoCotacaoHandle* Handle() const { return m_handle.get(); }

    // Opens the purchase-order screen on the order, modal, and answers what it
    // left in the action's data: -1 when the user saved. Tests replace it.
    static std::function<int(TPedidoEntrada* pedido)>& AbrePedido();

    void quantAtenderExit();
    void btnAtenderTodosClick();
    void FK_MacroExit();
    void btnCopiarTodosClick();

    QLineEdit* edtEmpresa;
    QLineEdit* edtCotacao;
    TKxLocateCode* FK_CLIFOR;
    TKxLocateCode* FK_OPERNOTA;
    QWidget* tbsProdutos;
    TKxDbGrid* dbgFornecedores;
    TKxDbGrid* dbgPendencias;
    QLineEdit* quantAtender;
    QLineEdit* edtUnidade;
    QPushButton* btnAtenderTodos;
    QWidget* tbsItens;
    TKxDbGrid* dbgItens;
    TKxDBEdit* edtProduto;
    TKxDBComboBox* cbConsumo;
    TKxDBEdit* edtQuantidade;
    TKxDBEdit* edtValorUnitario;
    QGroupBox* gbFiscal;
    TKxLocateCode* FK_MACRO;
    TKxLocateCode* FK_OPERNOTAItem;
    TKxLocateCode* Fk_OperFisica;
    TKxLocateCode* Fk_ClasFiscal;
    QPushButton* btnCopiarTodos;
    QWidget* tbsProcesso;

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void MostraPendencia();
    void ItemMudou();
    void Processa();

    std::unique_ptr<TAtendimentoCotacaoHandle> m_handle;
    TKxDataSource* m_dsCabecalho;
    TKxDataSource* m_dsPendencias;
    TKxDataSource* m_dsFornecedores;
    TKxDataSource* m_dsItens;
    int m_empresa = 0;
};
