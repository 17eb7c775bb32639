#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QGroupBox;
class QWidget;
class TFinTipoDoc;
class TKxDBComboBox;
class TKxDBEdit;
class TKxDbCheckBox;
class TKxLocateCode;
class TfraFinTipoDocParcelas;

// "Tipo de Documento": the financial document kinds with their instalment
// thresholds. Fixed kinds are shown but cannot be changed; no kind is
// deleted here.
class TFrmFinTipoDoc : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmFinTipoDoc(QWidget* parent = nullptr);
    ~TFrmFinTipoDoc() override;

    TFinTipoDoc* FinTipoDoc() const { return m_tipoDoc; }

    // Which dependent fields are open: from "Forma de Pagamento" and
    // "Cartão de Crédito"; a click on "Forma de Pagamento" itself opens
    // "Dias para Crédito" from that box alone.
    struct THabilitacao {
        bool CartaoCredito = false;
        bool GeraMovimento = false;
        bool Taxa = false;
        bool DiaPagamento = false;
        bool DiasCredito = false;
    };
    static THabilitacao Habilitacao(bool formaPagto, bool cartaoCredito, bool cliqueFormaPagto);

    QWidget* pnlDados;
    TKxDBEdit* edtCodigo;
    TKxDBEdit* edtDescricao;
    TKxDBComboBox* cbTipo;
    TKxDbCheckBox* chkAtivo;
    TKxLocateCode* lcContaCorrente;
    QGroupBox* grpOperadora;
    TKxDBEdit* edtTaxa;
    TKxDBEdit* edtDiaPagamento;
    TKxDbCheckBox* chkFormaPagto;
    TKxDBEdit* edtDiasCredito;
    TKxDbCheckBox* chkGeraMovimento;
    TKxDbCheckBox* chkCartaoCredito;
    TKxDbCheckBox* chkFechamentoAgrupado;
    TKxDbCheckBox* chkIntegraPdv;
    TKxDbCheckBox* chkTef;
    TKxDbCheckBox* chkParceladoLoja;
    TKxDbCheckBox* chkCartaoDebito;
    TKxDbCheckBox* chkDinheiro;
    TKxDbCheckBox* chkCheque;
    QWidget* pnParcelas;
    TfraFinTipoDocParcelas* fraParcelas;

    // Applies the enabling rules to the fields.
    void HabilitaCampos(bool cliqueFormaPagto = false);

    // Each activation lists the kinds again.
    void FormActivate() override;

protected:
    void FormCreate() override;

private:
    void AtualizaPainel();

    TFinTipoDoc* m_tipoDoc = nullptr;
    bool m_pesquisaPronta = false;
};
