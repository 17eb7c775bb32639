#pragma once

#include "formpadraogeral.h"

class QComboBox;
class QDateEdit;
class QPushButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxEdit;

// "Impressão do contrato de serviço": the equipment service contracts of a
// company issued in a range (pre-contracts, contracts or both) and the print
// of the current one through the stored report its LAYOUTIMPRESSAO names,
// handed the contract's number.
class TManRelContratoServicoNelmoda final : public TFormPadraoGeral {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TManRelContratoServicoNelmoda(QWidget* parent = nullptr);
    ~TManRelContratoServicoNelmoda() override;

    QComboBox* ldblkEmpresa;
    TKxEdit* lbeDataInicial;
    TKxEdit* lbeDataFinal;
    QDateEdit* DTPDataInicial;
    QDateEdit* DTPDataFinal;
    QComboBox* brcbTipoContrato;
    QPushButton* Button1;
    QPushButton* btImprimir;
    TKxDbGrid* KXDBGPreContrato;
    TKxDataSet* qSelContratoServico;

    // Company and dates; a refusal is told, focuses the field and aborts
    // silently. nullptr checks them all.
    void ValidaParametros(QWidget* sender);
    // "&Selecionar ".
    void Seleciona();
    // "&Imprimir".
    void Imprime();

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OrdenaPor(int coluna);
    QDate Data(TKxEdit* edit) const;

    TKxDataSource* m_dsContrato;
};
