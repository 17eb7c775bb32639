#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QPushButton;
class TInstrucaoCobrancaHandle;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;

// "Mudar Status de Título em Lote": sets the collection status of many
// receivable titles at once, each with an occurrence of the manual change.
class TfrmMudaStatusTituloEmLoteNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TfrmMudaStatusTituloEmLoteNNF(QWidget* parent = nullptr);
    ~TfrmMudaStatusTituloEmLoteNNF() override;

    QDateEdit* dtpEmissaoInicial;
    QDateEdit* dtpEmissaoFinal;
    TKxLocateCode* FK_ContaCorrente;
    QComboBox* cbStatus;
    QWidget* tsTitulo;
    TKxDbGrid* dbgTitulos;
    QPushButton* btnMarcarTodos;
    QPushButton* btnDesmarcarTodos;
    QComboBox* cbNovoStatus;
    QPushButton* btnMudaStatusTitulo;

    TInstrucaoCobrancaHandle* Handle() const { return m_handle.get(); }
    // The buffer's status (both lists show it); 0 = none.
    int Situacao() const;
    void SetSituacao(int situacao);
    void SetConta(int conta);

    void tsTituloShow();
    void btnMarcarTodosClick();
    void btnDesmarcarTodosClick();
    void btnMudaStatusTituloClick();

protected:
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TInstrucaoCobrancaHandle> m_handle;
    TKxDataSet* m_buffer;
    TKxDataSource* m_dsBuffer;
    TKxDataSource* m_dsTitulos;
    bool m_ativo = false;
};
