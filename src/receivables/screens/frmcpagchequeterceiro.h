#pragma once

#include "grfrmpadraowizard.h"
#include "kxvalues.h"

#include <memory>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;

// "Pagamento Cheque Terceiro": a supplier's marked payables are paid by
// passing on marked cheques the company still holds.
class TFrmCPagChequeTerceiro final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmCPagChequeTerceiro(QWidget* parent = nullptr);
    ~TFrmCPagChequeTerceiro() override;

    QWidget* tsFiltros;
    QWidget* tsTitulos;
    QWidget* tsCheques;
    QWidget* tsProcesso;
    TKxLocateCode* FK_CliFor;
    QRadioButton* rbVencimento;
    QRadioButton* rbPrevisao;
    QDateEdit* dtVencimentoIni;
    QDateEdit* dtVencimentoFim;
    QDateEdit* dtPrevisaoIni;
    QDateEdit* dtPrevisaoFim;
    TKxDbGrid* dbgTitulos;
    QPushButton* btMarcarTodosTitulos;
    QPushButton* btDesmarcarTodosTitulos;
    QLabel* lblStatusTitulos;
    TKxDbGrid* dbgCheques;
    QPushButton* btMarcarTodosCheques;
    QPushButton* btDesmarcarTodosCheques;
    QLabel* lblStatusCheques;
    QDateEdit* dtRepasse;
    QLineEdit* edtExcedente;
    QLabel* lblProcesso;

    qint64 Fornecedor() const;
    void SetFornecedor(qint64 fornecedor);
    TKxDataSet* qTitulos() const { return m_titulos.get(); }
    TKxDataSet* qCheques() const { return m_cheques.get(); }

    void tsTitulosShow();
    void tsChequesShow();
    void tsProcessoShow();
    void AtualizaStatus();

protected:
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void CarregaCheques();
    TKxDecimal TotalTitulos() const;
    TKxDecimal TotalCheques() const;

    std::unique_ptr<TKxDataSet> m_titulos;
    std::unique_ptr<TKxDataSet> m_cheques;
    TKxDataSource* m_dsTitulos;
    TKxDataSource* m_dsCheques;
    TKxDataSet* m_filtro;
    TKxDataSource* m_dsFiltro;
    bool m_ativo = false;
};
