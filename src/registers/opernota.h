#pragma once

#include "business.h"

// The columns of TOperNota in their order; one list yields both the position
// constants and the names.
#define KOVA_OPERNOTA_COLUMNS(FIRST, NEXT)                                                                  \
    FIRST(pk_operNota) NEXT(descricao) NEXT(sentido) NEXT(geraFinanceiro) NEXT(consignacao) NEXT(devolucao) \
    NEXT(beneficiamento) NEXT(entregaFutura) NEXT(complICMS) NEXT(complIPI) NEXT(complFrete)                \
    NEXT(complDespesa) NEXT(analiseCredito) NEXT(operacaoBenef) NEXT(servico) NEXT(compra) NEXT(venda)      \
    NEXT(Demonstracao) NEXT(Transferencia) NEXT(ConhecimentoTransporte) NEXT(AutoFiscalPadrao)              \
    NEXT(NOTAIMPORTACAO) NEXT(Fk_Processo) NEXT(NFeAjuste) NEXT(Fk_Empresa) NEXT(Exportacao) NEXT(SatCFe)

// A note operation: the nature of an order or note (sale, purchase, return,
// transfer...). Its flags drive the fiscal automation, stock and finance.
class TOperNota : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
#define KOVA_FIRST_COLUMN(name) name = 1,
#define KOVA_NEXT_COLUMN(name) name,
        KOVA_OPERNOTA_COLUMNS(KOVA_FIRST_COLUMN, KOVA_NEXT_COLUMN)
#undef KOVA_FIRST_COLUMN
#undef KOVA_NEXT_COLUMN
    };

    Q_INVOKABLE explicit TOperNota(QObject* owner = nullptr);
    ~TOperNota() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
