#pragma once

#include <QGroupBox>

class QLabel;
class TKxDataSource;
class TKxDBEdit;
class TKxEditNum;

// The totals panel at the foot of the outgoing-note screen. While the items
// are being changed and the company does not compute on line, the values
// give way to a notice; a double click asks the screen to compute again.
class TfraNotaSaidaTotais final : public QGroupBox {
    Q_OBJECT
public:
    TfraNotaSaidaTotais(TKxDataSource* ds, TKxDataSource* dsImpTot, QWidget* parent = nullptr);
    ~TfraNotaSaidaTotais() override;

    void MostraTotais(bool disponiveis, const QString& aviso = QString());
    bool TotaisVisiveis() const;

    QLabel* lblTotaisIndisponiveis;
    QWidget* pnlTotais;
    TKxDBEdit* TotalProduto;
    TKxDBEdit* TotalServico;
    TKxDBEdit* TotalICMS;
    TKxDBEdit* TotalIPI;
    TKxDBEdit* PercDesconto;
    TKxEditNum* vlrDesconto;
    TKxDBEdit* PercEncargoFinan;
    TKxEditNum* vlrEncargoFinan;
    TKxDBEdit* TotalGeral;
    TKxDBEdit* TotDescItem;
};
