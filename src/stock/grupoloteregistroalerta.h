#pragma once

#include "business.h"

// An alert rule of a lot group: the user to alert, the minimum quantity,
// a time and the e-mail that goes out.
class TGrupoLoteRegistroAlerta : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        PK_GrupoLoteRegistroAlerta = 1,
        Fk_GrupoLote,
        Fk_CooperadorDestino,
        qtdeminima,
        tempo,
        emailsdestino,
        assuntoemail,
        corpoemail,
    };

    Q_INVOKABLE explicit TGrupoLoteRegistroAlerta(QObject* owner = nullptr);
    ~TGrupoLoteRegistroAlerta() override;

    // The search list of the alerts: ID, "Grupo Produto", "GrupoLote",
    // "Quantidade Alerta" and the lot group's manager as "Gerente" (empty
    // for a lot group without manager).
    static QString SqlPesquisa();

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
