#pragma once

#include <QWidget>

class QGroupBox;
class TKxDataSource;
class TKxDBComboBox;
class TKxDBEdit;

// The "Dados Importação" tab of the incoming-note screen: the weights,
// freight, insurance, other expenses and characteristics of an import note,
// its taxes as the tax totals hold them (display only) and its customs
// values (Siscomex fee, import tax and its base, customs expenses, IOF).
class TfraNotaEntradaImportacao final : public QWidget {
    Q_OBJECT
public:
    // `ds` the note's header, `dsImpTot` its tax totals.
    TfraNotaEntradaImportacao(TKxDataSource* ds, TKxDataSource* dsImpTot, QWidget* parent = nullptr);
    ~TfraNotaEntradaImportacao() override;

    TKxDBEdit* PESOLIQUIDO;
    TKxDBEdit* PESOBRUTO;
    TKxDBComboBox* TipoFrete;
    TKxDBEdit* VLRSEGURO;
    TKxDBEdit* VLRFRETE;
    TKxDBEdit* VLROUTRASDESP;
    QGroupBox* grCaracteristicas;
    QGroupBox* grRedIcms;
    QGroupBox* grIcms;
    QGroupBox* grIpi;
    QGroupBox* grCofins;
    QGroupBox* grPis;
    TKxDBEdit* BASEICMS;
    TKxDBEdit* VLRICMS;
    TKxDBEdit* TOTALPRODUTO;
    TKxDBEdit* TOTALGERAL;
    TKxDBEdit* TXSISCOMEX;
    TKxDBEdit* VLRII;
    TKxDBEdit* DESPADU;
    TKxDBEdit* BASEII;
    TKxDBEdit* IOFII;
    TKxDBEdit* NUMERODI;
};
