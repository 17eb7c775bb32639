#pragma once

#include "htmlhandle.h"

#include <QDate>
#include <QString>

#include <memory>

class TKxClientDataSet;

// "RESUMO FATURAMENTO - SINTÉTICO": what the session company billed per
// product in the period, each product under its hierarchy level, and every
// level with the total of its products and of the levels below it, in bold.
class TRelatorioResumoFaturamentoHTMLHandle final : public THtmlHandle {
public:
    TRelatorioResumoFaturamentoHTMLHandle();
    ~TRelatorioResumoFaturamentoHTMLHandle() override;

    int Filtro = 0;             // TRelatorioResumoFaturamentoDAO::TFiltro
    bool PorVencimento = true;  // false: by the instalments' issue date
    QDate DataInicial;
    QDate DataFinal;

    // Reads the rows and builds the page; answers its text. Once per handle:
    // the header lines add up.
    QString MontaRelatorio();
    // The rows of the last page, in code order: HIERARQUIA, DESCRICAO,
    // NEGRITO (1 for a level) and TOTAL.
    TKxClientDataSet* Dados() const { return m_dados.get(); }

protected:
    void FormatCell(THtmlCell& cell) override;

private:
    void CarregaDados();

    std::unique_ptr<TKxClientDataSet> m_dados;
};
