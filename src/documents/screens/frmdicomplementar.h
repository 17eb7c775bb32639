#pragma once

#include <QDialog>

class TKxDataSource;
class TKxDBComboBox;
class TKxDBEdit;
class TKxLocateCode;
class TPedidoNotaNaturezaExtra;

// "Dados da DI original": the import-declaration data of the current extra
// nature; the values stay in the row being edited.
class TFrmDIComplementar final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDIComplementar(QWidget* parent = nullptr);
    ~TFrmDIComplementar() override;

    void SetNaturezaExtra(TPedidoNotaNaturezaExtra* naturezaExtra);

    TKxDBEdit* NumDi = nullptr;
    TKxDBEdit* DataDI = nullptr;
    TKxDBEdit* LocalDesemb = nullptr;
    TKxDBEdit* DataDesemb = nullptr;
    TKxDBEdit* CodExportador = nullptr;
    TKxLocateCode* UfDesemb = nullptr;
    TKxDBComboBox* ViaTransporte = nullptr;
    TKxDBComboBox* FormaImport = nullptr;
    TKxDBEdit* VlrAdicionalMarinha = nullptr;
    TKxDBEdit* CnpjAdquinte = nullptr;
    TKxLocateCode* UfAdquinte = nullptr;

private:
    TKxDataSource* m_ds = nullptr;
};
