#pragma once

#include "grfrmpadraowizard.h"

class QDateEdit;
class QPushButton;
class TKxDataSource;
class TKxDbGrid;

// "Liberação de S.C. em Lote": the company's purchase requests waiting for
// release or for an authorisation up to a date; the ticked ones go one by one
// through the approval limit of purchase requests, each in a transaction of
// its own. No colours here: the limit is judged per request on release.
class TFrmLiberarScNFF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmLiberarScNFF(QWidget* parent = nullptr);
    ~TFrmLiberarScNFF() override;

    // Handlers, also for tests.
    void CarregaSolicitacoes();
    void MarcaTodas(bool marcar);
    void LiberarSolicitacoes();
    // Opens the request screen on a request of its own, which that screen
    // keeps for as long as it stays open; this wizard keeps nothing of it.
    void DetalhesSC();

    QDateEdit* dtpEmissao;
    QWidget* tbsSolicitacoes;
    TKxDbGrid* gridSolicitacoes;
    QPushButton* btnMarcarTodas;
    QPushButton* btnDesmarcarTodas;
    QPushButton* btnLiberar;
    QPushButton* btnDetalhes;

protected:
    void FormCreate() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    TKxDataSource* m_ds;
};
