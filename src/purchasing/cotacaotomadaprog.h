#pragma once

#include "business.h"

class TCotacaoItemProgEntLink;

// The delivery schedule of an award row (child "EntregaReal" of the award
// row); its child "CotacaoItemProgEntLink" ties it to the item's schedule.
class TCotacaoTomadaProg : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_cotacaoTomadaProg = 1,
        fk_cotacaoTomada,
        Quantidade,
        QuantidadeEntregue,
        DataPrevEntrega,
        DataFinalizado,
        Finalizado,
        quantidadeTramite,
    };

    Q_INVOKABLE explicit TCotacaoTomadaProg(QObject* owner = nullptr);
    ~TCotacaoTomadaProg() override;

    TCotacaoItemProgEntLink* CotacaoItemProgEntLink() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
