#pragma once

#include "business.h"

// The note items a lot-group registration went out with (child "ItemNotaGrupoLoteRegistro").
class TItemNotaGrupoLoteRegistro : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int { pk_ItemNotaGrupoLoteRegistro = 1, fk_ItemNota, fk_GrupoLoteRegistro };

    Q_INVOKABLE explicit TItemNotaGrupoLoteRegistro(QObject* owner = nullptr);
    ~TItemNotaGrupoLoteRegistro() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
