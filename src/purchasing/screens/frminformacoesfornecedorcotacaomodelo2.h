#pragma once

#include "grfrmpadraowizard.h"

#include "kxvalues.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TCotacao;
class TCotacaoFornecedor;
class TCotacaoHandle;
class TKxClientDataSet;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxDBEdit;
class TKxLocateCode;
class TRelatorioDocumento;

// The second model of "Informacoes Gerais do Fornecedor.": the supplier's
// terms with its totals, the net total taking the general discount on goods
// and IPI together; its quotation goes out as a report of its own, shown or
// e-mailed as a PDF. Used when the company prints quotations in layout "1".
class TFrmInformacoesFornecedorCotacaoModelo2 : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    TFrmInformacoesFornecedorCotacaoModelo2(TCotacaoFornecedor& termos, TCotacao& cotacao, int modo,
                                            QWidget* parent = nullptr);
    ~TFrmInformacoesFornecedorCotacaoModelo2() override;

    static const QString MsgSemImpressao;
    static const QString MsgSemEmail;

    // Shows the form modally; "Finalizar" keeps the typed terms, anything
    // else drops them.
    static void Executa(TCotacaoFornecedor& termos, TCotacao& cotacao, int modo);

    // The sheet rows of the supplier in the quotation, with its values worked
    // out (the altered description of the items when asked); nil without rows.
    static std::unique_ptr<TKxDataSet> LinhasFolha(TCotacao& cotacao, int fornecedor, bool descricaoAlterada);
    // The quotation report over the sheet rows.
    static TRelatorioDocumento Relatorio(TKxClientDataSet& linhas);
    // The PDF attached to the supplier's e-mail, in the temporary folder.
    static QString ArquivoPdf();

    int FornecedorAtual() const;
    void AtualizaTotais();
    void Finalizar();
    void btnEnviarClick();
    void btnVisualizarClick();

    TKxDbGrid* grdFornecedores = nullptr;
    QWidget* pnlTermos = nullptr;
    TKxLocateCode* FK_CONDPAGTO = nullptr;
    TKxDBEdit* PercDescGeral = nullptr;
    TKxDBEdit* ENCARGOFINAN = nullptr;
    QLineEdit* edtValorTotal = nullptr;
    QLineEdit* edtTotalIpi = nullptr;
    QLineEdit* edtTotalLiquido = nullptr;
    QCheckBox* cbDescricaoAlterada = nullptr;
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
