#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QDateEdit;
class QLineEdit;
class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxEdit;
class TKxLocateCode;
class TNotaEletronicaBarueriHandle;

// "Gerar Nota Eletronica de Barueri": the period's notes of a series listed,
// picked, and written to the city's remittance file.
class TFrmNotaEletronicaBarueri final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmNotaEletronicaBarueri(QWidget* parent = nullptr);
    ~TFrmNotaEletronicaBarueri() override;

    TKxEdit* DtIni;
    TKxEdit* DtFin;
    QLineEdit* EdtFileName;
    TKxLocateCode* fk_serie;
    QWidget* TbNotas;
    QWidget* TabSheet1;
    TKxDbGrid* DbgNotas;
    TKxDbGrid* KxDbGrid1;
    QPushButton* BtnTodas;
    QPushButton* BtnNenhuma;

    TNotaEletronicaBarueriHandle* Handle() const { return m_handle.get(); }

protected:
    void PaginaExibida(QWidget* sheet) override;

private:
    void TbNotasShow();
    void TabSheet1Show();

    std::unique_ptr<TNotaEletronicaBarueriHandle> m_handle;
    TKxDataSet* m_serie;
    TKxDataSource* m_dsSerie;
    TKxDataSource* m_dsNotas;
    TKxDataSource* m_dsResultado;
    QDateEdit* m_pickerIni = nullptr;
    QDateEdit* m_pickerFin = nullptr;
};
