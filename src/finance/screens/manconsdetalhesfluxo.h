#pragma once

#include "formpadraogeral.h"

#include <QColor>
#include <QDate>

class QPushButton;
class TKxClientDataSet;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxDbGridColumn;
class TKxField;
class TKxToolNavigator;

// "Consulta Detalhes do Fluxo": the receivables and payables behind one date
// of the by-bank or daily cash flow, from copies of the engine's detail
// tables filtered to that date.
class TmanConsDetalhesFluxo final : public TFormPadraoGeral {
    Q_OBJECT
public:
    explicit TmanConsDetalhesFluxo(QWidget* parent = nullptr);
    ~TmanConsDetalhesFluxo() override;

    // Copies both tables (of every bank) and shows only the rows of that date.
    void CarregaDetalhes(TKxClientDataSet* receber, TKxClientDataSet* pagar, const QDate& data);
    QDate Data() const { return m_data; }

    void btnOkClick();
    // Cell texts of both grids: the value in the money mask, the
    // appropriation and cost centre by their descriptions (blank when gone).
    void KxDbGrid4BeforeMask(TKxField* field, QColor& color, QString& text, bool selected,
                             const TKxDbGridColumn& column);
    void KxDbGrid5BeforeMask(TKxField* field, QColor& color, QString& text, bool selected,
                             const TKxDbGridColumn& column)
    {
        KxDbGrid4BeforeMask(field, color, text, selected, column);
    }

    TKxDataSet* qFluxoAnaliticoCReceber_PorBanco;
    TKxDataSet* qFluxoAnaliticoCPagar_PorBanco;
    TKxDbGrid* KxDbGrid4;
    TKxDbGrid* KxDbGrid5;
    TKxToolNavigator* navReceber;
    TKxToolNavigator* navPagar;
    QPushButton* btnOk;

private:
    void Filtra(TKxDataSet* ds, TKxClientDataSet* origem);

    QDate m_data;
};
