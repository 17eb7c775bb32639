#pragma once

#include "grfrmpadraowizard.h"

#include <functional>
#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TImportaRmExcelHandle;
class TKxDataSource;
class TKxDbGrid;

// "Importação de RM do Excel": the planning sheet chosen, its lines shown,
// then the requisitions built, saved and released, with the log below.
// Once built there is no way back: the sheet would make them again.
class TFrmImportacaoRmExcelNNF : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmImportacaoRmExcelNNF(QWidget* parent = nullptr);
    ~TFrmImportacaoRmExcelNNF() override;

    static void Executa();

    TImportaRmExcelHandle* Handle() const { return m_handle.get(); }
    // Asks the purpose of the requisitions ("" keeps the default).
    std::function<QString()> PerguntaFinalidade;

    QLineEdit* EdtArquivo;
    QPushButton* btnArquivo;
    QWidget* TbDadosTemp;
    TKxDbGrid* dbgDados;
    QWidget* TabSheet1;
    QPlainTextEdit* Memo;

protected:
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void EscolheArquivo();

    std::unique_ptr<TImportaRmExcelHandle> m_handle;
    TKxDataSource* m_dsTemp;
};
