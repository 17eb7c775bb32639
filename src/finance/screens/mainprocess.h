#pragma once

#include "formpadraogeral.h"

class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;

// The base of the step-by-step finance processes: one page at a time, a title
// strip with the page's caption and Voltar, Avançar and Cancelar below. A
// descendant adds its pages (AdicionaPagina) and does each page's work in
// ProcessPage; ValidateToContinue then decides whether Avançar stays on. A
// caption with ">>" marks a page that only runs a step (skipped going back),
// one with "@FIM" a page where the process ends.
class TmainProcess : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TmainProcess(QWidget* parent = nullptr);
    ~TmainProcess() override;

    QFrame* pnlObjetivoPagina;
    QLabel* TituloDaPagina;
    QTabWidget* pgcProcess;
    QWidget* tbsPrimeiro;
    QFrame* pnlButtons;
    QPushButton* btVoltar;
    QPushButton* btContinuar;
    QPushButton* btCancel;

    bool Processando() const { return m_processando; }
    bool PodeContinuar() const { return m_podeContinuar; }
    bool PodeVoltar() const { return m_podeVoltar; }
    bool Cancelado() const { return m_cancelado; }

    // A new page at the end, with its caption.
    QWidget* AdicionaPagina(const QString& caption);

    void AlinhaBotoes();
    void pgcProcessChange();
    virtual void btVoltarClick();
    virtual void btContinuarClick();
    void btCancelClick();
    void SetCanContinue(bool flag);
    // Moves on as Avançar does; for the end of a pass-through page's work.
    void NextPage();
    static bool PaginaDePassagem(const QString& caption);
    void SetPodeVoltar(bool flag);

protected:
    // The work of the page just entered (pgcProcess's current page).
    virtual void ProcessPage() {}
    // After the work: a descendant switches Avançar on or off.
    virtual void ValidateToContinue(QWidget* pagina) { Q_UNUSED(pagina); }

    void FormCreate() override;
    void FormShow() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void AjustaVoltar();
    void EntradaDaPagina();

    bool m_processando = false;
    bool m_podeContinuar = true;
    bool m_podeVoltar = true;
    bool m_cancelado = false;
    // Set while the page index moves without the page-entry sequence.
    bool m_semEntrada = false;
};
