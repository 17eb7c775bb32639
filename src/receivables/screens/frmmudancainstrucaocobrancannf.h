#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QDateEdit;
class QPushButton;
class TInstrucaoCobrancaHandle;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;

// "Mudança de Instrução de Cobrança": moves the marked open titles of one
// collection instruction (origin) to another (destination).
class TfrmMudancaInstrucaoCobrancaNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TfrmMudancaInstrucaoCobrancaNNF(QWidget* parent = nullptr);
    ~TfrmMudancaInstrucaoCobrancaNNF() override;

    QDateEdit* DtEmissaoI;
    QDateEdit* DtEmissaoF;
    TKxLocateCode* PK_INSTRUCAOCOBRANCA;  // destination
    TKxLocateCode* PK_INSTRUCAOORIGEM;
    QWidget* tsDados;
    TKxDbGrid* dbgTitulos;
    QPushButton* btMarcarTodos;
    QPushButton* btDesmarcaTodos;
    QPushButton* btMudarInstrucao;

    TInstrucaoCobrancaHandle* Handle() const { return m_handle.get(); }
    void SetInstrucoes(int origem, int destino);

    void tsDadosShow();
    void btMudarInstrucaoClick();
    void btMarcarTodosClick();
    void btDesmarcaTodosClick();

protected:
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    int Instrucao(const char* campo) const;

    std::unique_ptr<TInstrucaoCobrancaHandle> m_handle;
    TKxDataSet* m_filtro;
    TKxDataSource* m_dsFiltro;
    TKxDataSource* m_dsTitulos;
    bool m_ativo = false;
};
