#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frmpadraobusiness.h"

class QAction;
class QPushButton;
class QWidget;
class TDespesasExtrasCliente;
class TKxDBEdit;
class TKxLocateCode;

// "Despesas extras": a client's extra expenses, which contract billing
// charges later.
class TFrmDespesasExtrasCliente : public TfrmPadraoBusiness {
    Q_OBJECT
public:
    explicit TFrmDespesasExtrasCliente(QWidget* parent = nullptr);
    ~TFrmDespesasExtrasCliente() override;

    TDespesasExtrasCliente* Despesa() const { return m_despesa; }

    // Handlers, also for tests.
    void btEditDescriClick();
    void btnExcluirClick();

    QWidget* pnlDadosCadastrais;
    TKxDBEdit* codigo;
    TKxDBEdit* dataDespesa;
    TKxLocateCode* FK_CLIFOR;
    TKxLocateCode* FK_PRODUTO;
    TKxDBEdit* descricaoRed;
    QPushButton* btEditDescri;
    TKxDBEdit* valor;
    QAction* btnExcluir;

    void KxPagPesquisaShow() override;
    void KxPagDadosShow() override;

protected:
    void FormCreate() override;

private:
    void AtualizaPainel();

    TDespesasExtrasCliente* m_despesa;
};
