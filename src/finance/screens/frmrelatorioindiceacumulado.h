#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QDateEdit;
class QPushButton;
class QTextBrowser;
class TIndiceHandle;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;

// "Relatório de índices acumulados no período": the monthly values of an
// index between two dates with their compound accumulation from the first
// month, then the same as an HTML page ("Indice.html") to print.
class TfrmRelatorioIndiceAcumulado final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TfrmRelatorioIndiceAcumulado(QWidget* parent = nullptr);
    ~TfrmRelatorioIndiceAcumulado() override;

    QDateEdit* edDataInicial;
    QDateEdit* edDataFinal;
    TKxLocateCode* FK_Indice;
    QWidget* tsValores;
    TKxDbGrid* dbgValores;
    QWidget* tsImpressao;
    QTextBrowser* Browser;
    QPushButton* btnImprimir;

    TIndiceHandle* Handle() const { return m_handle.get(); }
    TKxDataSet* Filtro() const { return m_filtro.get(); }
    // The page's file: in "DiretorioTemporarioPadrao", else the program's data folder.
    static QString ArquivoHtml();

    void btnImprimirClick();

protected:
    void FormShow() override;
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TIndiceHandle> m_handle;
    std::unique_ptr<TKxDataSet> m_filtro;
    TKxDataSource* m_dsFiltro = nullptr;
    TKxDataSource* m_dsValores = nullptr;
};
