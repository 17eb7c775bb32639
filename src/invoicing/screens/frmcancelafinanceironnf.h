#pragma once

#include "grfrmpadraowizard.h"

#include <QDate>
#include <QList>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QTableWidget;
class TNotaSaida;

// "Cancela Financeiro por Nota Fiscal": billed notes ticked in a list have
// their receivables cancelled, each note in a transaction of its own; a
// refusal stops the run at its note, those before it keep their new state.
class TFrmCancelaFinanceiroNNF : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmCancelaFinanceiroNNF(QWidget* parent = nullptr);
    ~TFrmCancelaFinanceiroNNF() override;

    static void Executa();

    // Fills the list (a wizard of its own kind decides which notes).
    virtual void ListaNotas();
    QList<qint64> NotasMarcadas() const;
    void Marca(int linha, bool marcada);
    // Runs the process over the ticked notes.
    void Processa();

    QWidget* tsNotas;
    QWidget* tsProcesso;
    QTableWidget* grdNotas;
    QLabel* lblConcluido;
    // Asked before "Processo"; replaceable by tests.
    std::function<bool()> Confirma;

protected:
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;
    void PreencheLista(const class TSqlComando& sql);
    // The work done to each ticked note, inside its transaction.
    virtual void ProcessaNota(TNotaSaida* nota);
};

// "Refaz Financeiro por Nota Fiscal": the billed notes of the session company
// in a period have their withheld taxes computed again and their receivables
// made anew.
class TFrmRefazFinanceiroNNF final : public TFrmCancelaFinanceiroNNF {
    Q_OBJECT
public:
    explicit TFrmRefazFinanceiroNNF(QWidget* parent = nullptr);
    ~TFrmRefazFinanceiroNNF() override;

    static void Executa();
    void ListaNotas() override;

    QWidget* tsFiltros;
    QDateEdit* edtDe;
    QDateEdit* edtAte;
    QComboBox* cbOrdem;

protected:
    void PaginaExibida(QWidget* sheet) override;
    void ProcessaNota(TNotaSaida* nota) override;
};
