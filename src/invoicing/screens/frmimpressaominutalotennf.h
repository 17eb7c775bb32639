#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QLineEdit;
class QPushButton;
class TImpressaoMinutaLoteHandle;
class TKxDataSource;
class TKxDbGrid;
class TLookUpForm;

// "Impressão de Minuta de Despacho em Lote.": the dispatch notes of the issued
// notes in a number range, ticked and printed through one layout. The
// program's default printer, which the print dialog changes, is put back when
// the wizard goes away.
class TFrmImpressaoMinutaLoteNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmImpressaoMinutaLoteNNF(QWidget* parent = nullptr);
    ~TFrmImpressaoMinutaLoteNNF() override;

    TImpressaoMinutaLoteHandle* Handle() const { return m_handle.get(); }

    // Handlers, also for tests.
    void NotaInicialExit(QLineEdit* edit);
    void lkupAfterExecute(TLookUpForm* busca, QLineEdit* edit);
    void tbsNotasShow();
    void MarcaTodos(bool marcar);
    void BtnImprimirClick();

    QLineEdit* NotaInicial;
    QLineEdit* NotaFinal;
    TLookUpForm* lkupInicial;
    TLookUpForm* lkupFinal;
    QWidget* tbsNotas;
    TKxDbGrid* dbgNotas;
    QPushButton* BtnMarcar;
    QPushButton* BtnDesmarcarTodos;
    QPushButton* BtnImprimir;

protected:
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TImpressaoMinutaLoteHandle> m_handle;
    TKxDataSource* m_ds;
    QString m_impressoraPadrao;
    bool m_ativado = false;
};
