#pragma once

#include "business.h"

class TGrupoLoteRegistro;

// A lot of a product group (not of one product), numbering its units as
// registrations; the group's company, manager and cell narrow who sees them.
class TGrupoLote : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int { pk_GrupoLote = 1, fk_GrupoProd, DataEntrada };

    Q_INVOKABLE explicit TGrupoLote(QObject* owner = nullptr);
    ~TGrupoLote() override;

    // The "GrupoLoteRegistro" child.
    TGrupoLoteRegistro* Registros() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
