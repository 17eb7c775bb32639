#pragma once

#include "formpadraosql.h"

#include <QHash>
#include <QString>

class QGroupBox;
class QTabWidget;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TLabelDBEdit;
class TLabelDBLookupCmb;
class TLabelDbCheckBox;
class TLookUpForm;
class TToolNavigator;

// The note series ("Séries de Nota Fiscal"): a series groups the notes issued
// under one numbering and one document model, and keeps per company the next
// number its notes take. The code is typed once and never changed. The
// company rows are saved with the series. The next number is set here as the
// fiscal department keeps it; issuing notes advances it on its own.
//
// The secondary series is shown only to a session opened with the
// administrator login.
class TManSerieNota : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TManSerieNota(QWidget* parent = nullptr);
    ~TManSerieNota() override;

    // The series the search page has chosen, "-1" when none.
    QString ChaveEscolhida() const;

    // The series and its company rows, from the fiscal data module.
    TKxDataSet* qFatSerieNota;
    TKxDataSet* qFatSerieNotaEmpresa;

    TLookUpForm* LookUpForm1;
    QGroupBox* grpDados;
    TLabelDBEdit* edtCodigo;
    TLabelDBEdit* edtDescricao;
    TLabelDBEdit* edtEspecie;
    TLabelDBEdit* edtModeloDocto;
    TLabelDBEdit* edtSerie;
    TLabelDbCheckBox* ckbMoverSerie;
    TLabelDBLookupCmb* cmbSerieSecundaria;
    QTabWidget* pgcEmpresas;
    TToolNavigator* tnEmpresaSerie;
    TKxDbGrid* grdEmpresaSerie;
    QGroupBox* grpEmpresas;
    TLabelDBLookupCmb* cmbEmpresa;
    TLabelDBEdit* edtProximaNota;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void tnEmpresaSerieBeforeManagerRec(int operation, bool& trap);
    void tnEmpresaSerieAfterManagerRec(int operation, bool erroTrans);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CriaDados();
    void CriaEmpresas();
    void AbreSerie();
    void FechaSerie();
    void AbreEmpresas();
    void AbreListas();
    // The series the secondary series may name: all but `exceto`.
    void RecarregaSeries(const QString& exceto);
    // The checks of Gravar, in screen order; false after showing the first failure.
    bool ValidaSerie();
    bool ValidaEmpresa();
    bool ChecaEmpresaPreenchida();
    bool ChecaProximaNota();
    // New company rows take the series' code as it stands when it is saved.
    void AcertaSerieDasEmpresas();

    TKxDataSet* m_qSeries;
    TKxDataSet* m_qNomesEmpresas;
    TKxDataSource* m_dsSeries;
    QHash<int, QString> m_nomesEmpresas;
    bool m_pesquisaFeita = false;
};
