#pragma once

#include "grfrmpadraowizard.h"

#include "kxvalues.h"

#include <memory>

class QLineEdit;
class QPushButton;
class TCotacao;
class TCotacaoFornecedor;
class TCotacaoHandle;
class TKxDataSource;
class TKxDbGrid;
class TKxDBEdit;
class TKxDBMemo;
class TKxEdit;
class TKxLocateCode;

// "Informacoes Gerais do Fornecedor.": each supplier's general terms of a
// quotation with its totals (mode 1, edited in place and saved with the
// quotation), or the choice of the supplier whose quotation sheet is shown
// or e-mailed (mode 0).
class TFrmInformacoesFornecedorCotacao : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    TFrmInformacoesFornecedorCotacao(TCotacaoFornecedor& termos, TCotacao& cotacao, int modo,
                                     QWidget* parent = nullptr);
    ~TFrmInformacoesFornecedorCotacao() override;

    // Shows the form modally; "Finalizar" keeps the typed terms, anything
    // else drops them.
    static void Executa(TCotacaoFornecedor& termos, TCotacao& cotacao, int modo);

    // The supplier of the current terms row; 0 without rows.
    int FornecedorAtual() const;
    // Totals of the current row's supplier, then the net total and the discount value.
    void AtualizaTotais();
    void PercDescGeralExit();
    void ValorDescontoExit();
    void Finalizar();
    void btnEnviarClick();
    void btnVisualizarClick();

    TKxDbGrid* grdFornecedores = nullptr;
    QWidget* pnlTermos = nullptr;
    TKxLocateCode* FK_CONDPAGTO = nullptr;
    TKxDBEdit* PercDescGeral = nullptr;
    TKxDBEdit* ENCARGOFINAN = nullptr;
    TKxDBMemo* obs = nullptr;
    QLineEdit* edtValorTotal = nullptr;
    QLineEdit* edtTotalIpi = nullptr;
    QLineEdit* edtTotalLiquido = nullptr;
    TKxEdit* edtValorDesconto = nullptr;
    QPushButton* btnEnviar = nullptr;
    QPushButton* btnVisualizar = nullptr;

private:
    TCotacaoFornecedor& m_termos;
    TCotacao& m_cotacao;
    int m_modo;
    TKxDataSource* m_ds = nullptr;
    std::unique_ptr<TCotacaoHandle> m_handle;
    TKxDecimal m_total;
    TKxDecimal m_totalIpi;
    bool m_finalizado = false;
};
