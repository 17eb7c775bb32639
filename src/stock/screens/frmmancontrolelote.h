#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

#include <memory>

class QWidget;
class TKxDBEdit;
class TKxLocateCode;
class TLabelDbCheckBox;
class TLabelDBEdit;
class TManControleLote;

// "Manutenção de Número de Lote": the stock lots kept by hand. A saved lot's
// product, place and quantity are not changed here; only a new one takes them.
class TFrmManControleLote : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    explicit TFrmManControleLote(QWidget* parent = nullptr);
    ~TFrmManControleLote() override;

    TManControleLote* Lote() const { return m_lote.get(); }

    QWidget* pnlDados;
    TKxDBEdit* edtCodigo;
    TLabelDBEdit* edtNumeroLote;
    TLabelDBEdit* edtDataGarantia;
    TLabelDBEdit* edtTipoEmbalagem;
    TLabelDBEdit* edtClassificacao;
    TKxLocateCode* lcFornecedor;
    TLabelDBEdit* edtInterno;
    TLabelDBEdit* edtObservacao;
    TLabelDBEdit* edtDataEntrada;
    TLabelDBEdit* edtValorOriginal;
    TLabelDBEdit* edtValorMensal;
    TLabelDBEdit* edtValorResidual;
    TLabelDbCheckBox* ckbDefinidoManual;
    TLabelDBEdit* edtDataBaixa;
    TLabelDBEdit* edtDtInicioDeprec;
    TLabelDBEdit* edtCtaContabil;
    TKxLocateCode* lcProduto;
    TKxLocateCode* lcLocalEstoque;
    TLabelDBEdit* edtQuantidade;

    void DSStateChange();

protected:
    void FormCreate() override;
    void FormActivate() override;

private:
    std::unique_ptr<TManControleLote> m_lote;
};
