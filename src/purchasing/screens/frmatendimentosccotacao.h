#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TAtendimentoSCParaCotacaoHandle;
class TKxClientDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;

// "Atendimento de Solicitações de Compra - Por Cotação": pending schedule
// rows of released purchase requests turned into one new quotation, one item
// per product, written with the requests' quantities in process in one
// transaction. The buyer completes it on the quotation screen.
class TFrmAtendimentoSCCotacao final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmAtendimentoSCCotacao(QWidget* parent = nullptr);
    ~TFrmAtendimentoSCCotacao() override;

    TAtendimentoSCParaCotacaoHandle* Handle() const { return m_handle.get(); }

    // Leaving "Qtd. Atender" or the altered description; a double click on a row.
    void quantAtenderExit();
    void descricaoExit();
    void dbgProgrDblClick();
    void sbAtenderTudoClick();

    QLineEdit* edtEmpresa;
    TKxLocateCode* edtSc;
    QDateEdit* dtProgramacaoInicial;
    QDateEdit* dtProgramacaoFinal;
    QWidget* tbsInfo;
    TKxDbGrid* dbgProgr;
    QGroupBox* gbProduto;
    QLineEdit* quantAtender;
    QLineEdit* edtUnidade;
    QLineEdit* edtDescricao;
    QPushButton* sbAtenderTudo;
    QWidget* tbsProcesso;

protected:
    void FormCreate() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void MostraProgramacao();
    void Processa();

    std::unique_ptr<TAtendimentoSCParaCotacaoHandle> m_handle;
    std::unique_ptr<TKxClientDataSet> m_temp;
    TKxDataSource* m_dsTemp;
    TKxDataSource* m_dsProgramacoes;
    int m_empresa = 0;
};
