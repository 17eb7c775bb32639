#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QComboBox;
class QCheckBox;
class QDateEdit;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxMemo;
class TRegistroOnLineBoletoHandle;

// "Registro On-Line de Boletos.": picks an account and an issue period, lists
// its open titles and registers the ticked ones with the bank's gateway.
class TFrmRegistroOnLineBoletos final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmRegistroOnLineBoletos(QWidget* parent = nullptr);
    ~TFrmRegistroOnLineBoletos() override;

    TRegistroOnLineBoletoHandle* Handle() const { return m_handle.get(); }
    void TsTitulosShow();
    void TsRegistrandoShow();

    // The pause after each title, as the gateway expects.
    static int PausaMs;

    QComboBox* Fk_ContaCorrente;
    QDateEdit* DtIni;
    QDateEdit* DtFim;
    QWidget* TsTitulos;
    TKxDbGrid* dbgTitulo;
    QCheckBox* CkbAll;
    QWidget* TsRegistrando;
    TKxMemo* Memo;

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    std::unique_ptr<TRegistroOnLineBoletoHandle> m_handle;
    std::unique_ptr<TKxDataSet> m_contas;
    TKxDataSource* m_ds;
    bool m_criado = false;
};
