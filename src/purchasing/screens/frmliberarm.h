#pragma once

#include "alcadaliberacao.h"
#include "grfrmpadraowizard.h"

#include <memory>

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// "Liberar Requisições de Material": the company's requisitions waiting for
// release up to a date, valued at average cost and coloured against the
// user's approval limit; the ticked ones are released one by one, each in a
// transaction of its own, an authorised one straight away and any other
// through the limit again.
class TFrmLiberaRM final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmLiberaRM(QWidget* parent = nullptr);
    ~TFrmLiberaRM() override;

    TAlcadaLiberacao& Alcada() { return m_alcada; }
    TKxDataSet* Lista() const { return m_lista.get(); }
    QColor CorDaLinha(int linha) const;

    // Handlers, also for tests.
    void CarregaRequisicoes();
    void MarcaTodos(bool marcar);
    void LiberarRequisicoes();
    void SolicitarAutorizacao();
    void ReverAutorizacao();
    void DetalhesRequisicao();

    QLineEdit* edtEmpresa;
    QDateEdit* dtpEmissao;
    QWidget* tbsRequisicoes;
    TKxDbGrid* gridRequisicoes;
    QGroupBox* pnlAlcada;
    QPushButton* btnSolicitar;
    QPushButton* btnRever;
    QPushButton* btnLiberar;
    QPushButton* btnDetalhes;
    QPushButton* btnMarcarTodos;
    QPushButton* btnDesmarcarTodos;

protected:
    void FormCreate() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void Liga();

    TAlcadaLiberacao m_alcada;
    std::unique_ptr<TKxDataSet> m_lista;
    TKxDataSource* m_ds;
};
