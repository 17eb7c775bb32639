#pragma once

#include "formpadraosql.h"

#include "kxvalues.h"

#include <QHash>
#include <QPair>
#include <QString>

class QWidget;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxEdit;
class TKxLocateCode;
class TKxToolNavigator;
class TLabelDBEdit;
class TLabelDbCheckBox;
class TLookUpForm;

// The cost-centre apportionment tables ("Manutenção de tabela de rateio por
// centro de custo"): a table names a financial appropriation, and its rows
// split a value over cost centres by percentages that add up to 100 at most.
// Purchase orders point to a table; a table in use is never deleted.
//
// Another screen may push ("PEDIDO", key) to open one table without the search page.
class TManTabRateioCC : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TManTabRateioCC(QWidget* parent = nullptr);
    ~TManTabRateioCC() override;

    // The key the search page has chosen (or a message asked for), "-1" when none.
    QString ChaveEscolhida() const;
    // The sum of the table's percentages, as the box shows it.
    TKxDecimal Total() const { return m_total; }

    void PopMessage(const TMsgObject& object, const TParamsArray& params) override;

    // The header and its rows, with the texts of the purchase-order module.
    TKxDataSet* qRateioCC;
    TKxDataSet* qRateioCCAdj;
    TLookUpForm* LookUpForm1;
    QWidget* pnlCabecalho;
    TLabelDBEdit* ldbCodigo;
    TLabelDBEdit* ldbDescricao;
    TLabelDbCheckBox* ldbckbPadrao;
    TKxLocateCode* ldblcbFK_ApropFinan;
    TKxEdit* edtTotalRateio;
    TKxDbGrid* grdRateio;
    QWidget* pnlRateio;
    TKxLocateCode* ldbFK_CentroCusto;
    TLabelDBEdit* ldbPercRateio;
    TKxToolNavigator* tnRateio;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void tnRateioBeforeManagerRec(int operation, bool& trap);
    void tnRateioAfterManagerRec(int operation, bool erroTrans);

protected:
    void FormCreate() override;
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CriaCabecalho();
    void CriaRateio();
    void AbreTabela();
    void CalculaTotal();
    void SomaLinhas();
    void MostraTotal();
    bool ValidaLinha();
    // The cost centre's code and description for the grid, read once per key.
    QPair<QString, QString> CentroCusto(int chave);

    TKxDataSource* m_dsRateioCC;
    TKxDataSource* m_dsRateioCCAdj;
    TKxDecimal m_total{0, 4};
    // The stored percentage of the row being edited (0 for a new row).
    TKxDecimal m_percOriginal{0, 4};
    QString m_chaveMensagem;
    bool m_pesquisaFeita = false;
    QHash<int, QPair<QString, QString>> m_centrosCusto;
};
