#pragma once

#include "formpadraosql.h"

class QCloseEvent;
class TKxDataSet;
class TKxDataSource;
class TLabelDBEdit;
class TLookUpForm;

// "Filtros de Clientes/Fornecedores" / "Filtros de Produtos": the values of one
// of the ten numbered filters of parties (kinds 1 to 10) or of products (kinds
// 11 to 20), rows of ALLFILTRO. Opened for one kind through the message stack
// ("ManFiltros" with the kind as text); the row of code "1" names the kind.
class TManFiltros : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TManFiltros(QWidget* parent = nullptr);
    ~TManFiltros() override;

    // The kind the screen was opened for; 0 when none came.
    int Tipo() const { return m_tipo; }
    void SetTipo(int tipo);
    // "Filtros de Produtos" for kinds above 10, "Filtros de Clientes/Fornecedores"
    // otherwise, followed by " - " and the kind's name when its row of code "1" exists.
    static QString CaptionDoTipo(int tipo);
    // Whether a party (kinds 1 to 10) or a product (11 to 20) uses the filter
    // in any of its ten filter columns.
    static bool FiltroEmUso(qint64 filtro, int tipo);

    void PopMessage(const TMsgObject& object, const TParamsArray& params) override;

    TKxDataSet* qFiltro;
    TLookUpForm* LookUpForm1;
    QWidget* pnlDados;
    TLabelDBEdit* edtCodigo;
    TLabelDBEdit* edtDescricao;

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void AplicaTipo();
    void AbreFiltro();
    bool CodigoRepetido() const;

    TKxDataSource* m_dsFiltro;
    int m_tipo = 0;
    bool m_exibida = false;
};
