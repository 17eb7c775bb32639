#pragma once

#include "frmchequeterceirotitulos.h"
#include "kxvalues.h"

#include <memory>

// "Pagamento Cheque Terceiro": a supplier's marked payables are paid by
// passing on marked cheques the company still holds.
class TFrmCPagChequeTerceiro final : public TFrmChequeTerceiroTitulos {
    Q_OBJECT
public:
    explicit TFrmCPagChequeTerceiro(QWidget* parent = nullptr);
    ~TFrmCPagChequeTerceiro() override;

    TKxDbGrid* dbgCheques;
    QPushButton* btMarcarTodosCheques;
    QPushButton* btDesmarcarTodosCheques;
    QLabel* lblStatusCheques;
    QDateEdit* dtRepasse;

    qint64 Fornecedor() const { return CliFor(); }
    void SetFornecedor(qint64 fornecedor) { SetCliFor(fornecedor); }
    TKxDataSet* qCheques() const { return m_cheques.get(); }

    void tsTitulosShow() override;
    void tsChequesShow() override;
    void tsProcessoShow() override;
    void AtualizaStatus() override;

protected:
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    bool ChequesDesde(QWidget* anterior) const override { return anterior == tsTitulos; }

private:
    void CarregaCheques();
    TKxDecimal TotalCheques() const;

    std::unique_ptr<TKxDataSet> m_cheques;
    TKxDataSource* m_dsCheques;
};
