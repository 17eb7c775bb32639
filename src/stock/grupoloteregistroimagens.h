#pragma once

#include "business.h"

// A picture file of a lot-group registration (child "GrupoLoteRegistroImagens").
class TGrupoLoteRegistroImagens : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int { pk_GrupoLoteRegistroImagens = 1, fk_GrupoLoteRegistro, CaminhoImagem };

    Q_INVOKABLE explicit TGrupoLoteRegistroImagens(QObject* owner = nullptr);
    ~TGrupoLoteRegistroImagens() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
