#pragma once

#include "grfrmpadraowizard.h"

#include <functional>
#include <memory>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TAtendimentoSCHandle;
class TKxClientDataSet;
class TKxDataSource;
class TKxDBComboBox;
class TKxDBEdit;
class TKxDbGrid;
class TKxLocateCode;
class TPedidoEntrada;

// "Atendimento de S.C. Por Pedido": pending schedule rows of released
// purchase requests turned into one purchase order for one supplier. The
// order is reviewed on the purchase-order screen; only when the user saves it
// there is it written, with the requests' quantities in process, in one
// transaction.
class TFrmAtendimentoSC : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmAtendimentoSC(QWidget* parent = nullptr);
    ~TFrmAtendimentoSC() override;

    TAtendimentoSCHandle* Handle() const { return m_handle.get(); }

    // Opens the purchase-order screen on the order, modal, and answers what it
    // left in the action's data: -1 when the user saved. Tests replace it.
    static std::function<int(TPedidoEntrada* pedido)>& AbrePedido();

    // Leaving "Qtd. Atender"; a double click on a pending row.
    void quantAtenderExit();
    void dbgProgrDblClick();
    void sbAtenderTudoClick();
    void FK_MacroChange();

    QLineEdit* edtEmpresa;
    TKxLocateCode* edtSc;
    QDateEdit* dtEmissaoInicial;
    QDateEdit* dtEmissaoFinal;
    QWidget* tbsInfo;
    TKxDbGrid* dbgProgr;
    QLineEdit* quantAtender;
    QLineEdit* edtUnidade;
    QPushButton* sbAtenderTudo;
    QWidget* tbsInfoPedido;
    TKxLocateCode* FK_CLIFOR;
    TKxLocateCode* FK_OPERNOTA;
    QWidget* tbsItens;
    TKxDbGrid* KxDbGrid1;
    QGroupBox* gbFiscal;
    TKxLocateCode* FK_MACRO;
    TKxLocateCode* FK_OPERNOTAItem;
    TKxLocateCode* Fk_ClasFiscal;
    TKxLocateCode* Fk_OperFisica;
    TKxDBEdit* edtProduto;
    TKxDBComboBox* cbConsumo;
    TKxDBEdit* edtQuantidade;
    TKxDBEdit* edtValorUnitario;
    QPlainTextEdit* memDescricao;
    QWidget* tbsProcesso;

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void MostraProgramacao();
    void ItemMudou();
    void Processa();

    std::unique_ptr<TAtendimentoSCHandle> m_handle;
    std::unique_ptr<TKxClientDataSet> m_temp;
    TKxDataSource* m_dsTemp;
    TKxDataSource* m_dsProgramacoes;
    TKxDataSource* m_dsPedido;
    TKxDataSource* m_dsItens;
    int m_empresa = 0;
};
