#pragma once

#include "business.h"

// Stock movements (FATMOVESTOQUE): one product at one place on one date,
// entering or leaving. The database derives the balances from these rows; the
// owner applies the object inside its own transaction. Once its rows are
// applied, the minimum-stock alert of each product and place is checked in
// that same transaction, so the posting that crosses a minimum is the one
// that raises it.
class TMovEstoque : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_movEstoque = 1,
        fk_localEstoque,
        fk_produto,
        fk_unidadeFisica,
        fk_produtoPai,
        data,
        quantEntrada,
        quantSaida,
        tipoLancamento,
        vlrUnitProduto,
        documento,
        descricao,
    };

    Q_INVOKABLE explicit TMovEstoque(QObject* owner = nullptr);
    ~TMovEstoque() override;

    // The minimum-stock alert for the product and place of every row; the
    // occurrence maps are read once for all of them.
    void VerificaMinimos();

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
};
