#pragma once

#include "business.h"

class TPedidoNota;

// The custom instalments of an order or note (child "CondPagtoCustom" of the
// header): due date and either a value or a percent of the financial total.
class TPedidoNotaCondPagto : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_pedidonotacondpagto = 1,
        fk_pedidonota,
        percentual,
        datapagto,
        valor,
    };

    Q_INVOKABLE explicit TPedidoNotaCondPagto(QObject* owner = nullptr);
    ~TPedidoNotaCondPagto() override;

    TPedidoNota* GetPedidoNota() const;
    // `valor` when not 0, else `percentual` of the header's financial total.
    TKxDecimal GetValorParcela();
    // Every row's GetValorParcela added up; the list stays where it was.
    TKxDecimal GetTotalParcelas();
    // Writes GetValorParcela into `valor` on every row.
    void AtualizaValores();
    // Each instalment's value again from its percentage of the header's
    // financial total (a row typed by value alone keeps it); when the
    // percentages make the whole, the last row takes what the others leave,
    // so rounding never misses the total by a cent.
    void RecalculaValores();

    // What the other rows add up to, taken before a row is edited or inserted:
    // the screens offer the rest of the total from it.
    TKxDecimal TotalOutrasParcelas;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
};
