#pragma once

#include "business.h"

// A working-hour table of hour-sold contracts: the normal working time, the
// lunch allowance, the weekend surcharge and three extra-time bands ("HHMM"
// to "HHMM", a band whose end comes before its start runs over midnight).
class TQuadrohorario : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        Pk_quadrohorario = 1,
        Descricao,
        Horainicio,
        Horafim,
        Tempoalmoco,
        Tempomindentro,
        Tempominfora,
        Percfds,
        De1,
        Ate1,
        Perc1,
        De2,
        Ate2,
        Perc2,
        De3,
        Ate3,
        Perc3,
        Fk_prodhrnormal,
        Fk_prodhrfds,
        Fk_prodhradicional,
        Fk_prodhrnoturno,
        P_MinRemoto,
        P_MinPresencial,
        TempominRemoto
    };

    Q_INVOKABLE explicit TQuadrohorario(QObject* owner = nullptr);
    ~TQuadrohorario() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
