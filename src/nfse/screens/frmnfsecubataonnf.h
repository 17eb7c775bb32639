#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class TEnvironmentPesist;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxEdit;
class TKxLocateCode;
class TNFSeCubataoHandle;

// "Gerar NFS-e Cubatão": the period's notes of a series listed, picked, and
// written to the city's RPS text file; the file name is kept per user.
class TFrmNFSeCubataoNNF final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmNFSeCubataoNNF(QWidget* parent = nullptr);
    ~TFrmNFSeCubataoNNF() override;

    TKxEdit* DtIni;
    TKxEdit* DtFin;
    QLineEdit* EdtFileName;
    TKxLocateCode* fk_serie;
    QWidget* TbsNotas;
    QWidget* TbsGerar;
    TKxDbGrid* DbgNotas;
    QCheckBox* CkbTodas;
    QPlainTextEdit* Memo;

    TNFSeCubataoHandle* Handle() const { return m_handle.get(); }
    void SalvaConfiguracao();
    void CarregaConfiguracao();

protected:
    void PaginaExibida(QWidget* sheet) override;

private:
    void TbsNotasShow();
    void TbsGerarShow();

    std::unique_ptr<TNFSeCubataoHandle> m_handle;
    TEnvironmentPesist* m_ambiente;
    TKxDataSet* m_serie;
    TKxDataSource* m_dsSerie;
    TKxDataSource* m_dsNotas;
    QDateEdit* m_pickerIni = nullptr;
    QDateEdit* m_pickerFin = nullptr;
};
