#pragma once

#include "frmliberarbase.h"

// "Liberação de S.C. em Lote": the company's purchase requests waiting for
// release or for an authorisation up to a date; the ticked ones go one by one
// through the approval limit of purchase requests, each in a transaction of
// its own. No colours here: the limit is judged per request on release.
class TFrmLiberarScNFF final : public TFrmLiberarBase {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmLiberarScNFF(QWidget* parent = nullptr);

    // Handlers, also for tests.
    void CarregaSolicitacoes();
    void MarcaTodas(bool marcar) { MarcaTodos(marcar); }
    void LiberarSolicitacoes() { LiberaMarcados(); }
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
    void PaginaExibida(QWidget* sheet) override;
    // A refusal stops the run and is shown; those before it stay released and
    // the list is left as it was.
    void Libera(const QVector<qint64>& chaves, const std::function<void()>& passo) override;
    void ReleLista() override { CarregaSolicitacoes(); }
};
