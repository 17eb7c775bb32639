#pragma once

#include "grfrmpadrao.h"

#include <QEvent>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QSize>

class QAction;
class QLabel;
class QPushButton;
class QTabWidget;

enum TBotaoWizard { bwAvancar = 0, bwVoltar = 1, bwFinalizar = 2, bwCancelar = 3 };

// Message that moves a wizard without a click; its WParam says which button.
constexpr int WM_NAVEGAWIZARD = 1024 + 600;
constexpr int NAVEGA_VOLTAR = 1625;
constexpr int NAVEGA_AVANCAR = 1626;

// A posted WM_NAVEGAWIZARD.
class TNavegaWizardEvent final : public QEvent {
public:
    explicit TNavegaWizardEvent(int wParam) : QEvent(EventType()), WParam(wParam) {}
    static QEvent::Type EventType();
    int WParam;
};

// The step-by-step base: a page control without tabs walked with Voltar,
// Avançar, Finalizar and Cancelar. Descendants add their sheets to Pages in
// their constructors (the first, tsBegin, is the introduction), may narrow or
// reorder the walk with SetPaginas, and validate a page in PodeAvancar.
class TGRFrmPadraoWizard : public TGRFrmPadrao {
    Q_OBJECT
public:
    explicit TGRFrmPadraoWizard(QWidget* parent = nullptr);
    ~TGRFrmPadraoWizard() override;

    // The action that opened the wizard (not owned), for help and identification.
    QPointer<QAction> Acao;

    // The sheets the wizard walks, in order; at creation every sheet of Pages.
    const QList<QWidget*>& Paginas() const { return m_paginas; }
    void SetPaginas(const QList<QWidget*>& pages);
    // The sheet active before the last move; nil until the first move.
    QWidget* PaginaAnterior() const { return m_paginaAnterior; }

    const QSet<TBotaoWizard>& BotoesPermitidos() const { return m_botoesPermitidos; }
    void HabilitaBotoes(const QList<TBotaoWizard>& buttons);
    void DesabilitaBotoes(const QList<TBotaoWizard>& buttons);
    // True lifts the size limit for a page that needs room; false puts back the designed one.
    void LiberaTamanho(bool liberar);
    // Enables the buttons for a position in Paginas (-1: the active sheet's).
    void AtualizaBotoes(int index = -1);
    // 0 refresh, 1 back, 2 next, 3 close.
    void Navega(int direction);
    // Posts WM_NAVEGAWIZARD to this wizard (NAVEGA_AVANCAR or NAVEGA_VOLTAR).
    void PostNavega(int wParam);

    // The caption of a sheet of Pages.
    QString PageCaption(QWidget* sheet) const;

    QLabel* lblTitulo;
    QLabel* imgline;
    QLabel* ImgTop;
    QLabel* Label2;   // the introduction text on tsBegin
    QTabWidget* Pages;
    QWidget* tsBegin;
    QWidget* pnlLeft;
    QWidget* Panel1;
    // Page images, by the sheet's index in Pages.
    QList<QPixmap> ImageList;
    QPushButton* btnBack;
    QPushButton* btnNext;
    QPushButton* btnFinish;
    QPushButton* btnCancFinish;

protected:
    // Asked before Avançar moves to nextPage; a refusal shows its own message.
    virtual bool PodeAvancar(QWidget* nextPage) { return true; }
    // A sheet has just become the active one (the sheet's show).
    virtual void PaginaExibida(QWidget* sheet) {}

    void FormCreate() override;
    void FormShow() override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

    void PagesChange();
    void btnBackClick();
    void btnNextClick();
    void btnFinishClick();
    void btnCancFinishClick();

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QList<QWidget*> m_paginas;
    bool m_paginasDefinidas = false;
    QPointer<QWidget> m_paginaAnterior;
    QSet<TBotaoWizard> m_botoesPermitidos;
    QSize m_maxSize;
    bool m_closing = false;
};
