#pragma once

#include "business.h"

class TCotacaoTomadaProg;

// One supplier's offer for one quotation item (child "Tomada" of the item),
// with its own delivery schedule (child "EntregaReal"); Vencedor "1" marks
// the offer that won the item.
class TCotacaoTomada : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_cotacaoTomada = 1,
        fk_cotacaoItem,
        fk_Clifor,
        Quantidade,
        EncargoFinan,
        ValorUnitario,
        Vencedor,
        Desconto,
        ipiIncluso,
        FK_CONDPAGTO,
        AliqIcms,
    };

    Q_INVOKABLE explicit TCotacaoTomada(QObject* owner = nullptr);
    ~TCotacaoTomada() override;

    TCotacaoTomadaProg* EntregaReal() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
    // The award schedule must hold something and no more than the offer.
    void ValidaProgramacao();
};
