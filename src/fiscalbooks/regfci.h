#pragma once

#include "business.h"

class TRegFciItem;

// An FCI registration of the session company: its date, kind ("0" resale,
// "1" industrialisation), the supplier of a resale and its product lines
// (child "RegFciItem").
class TRegFci : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        Pk_regfci = 1,
        Fk_empresa,
        Data,
        Tipo,
        Fk_CliFor,
    };

    Q_INVOKABLE explicit TRegFci(QObject* owner = nullptr);
    ~TRegFci() override;

    TRegFciItem* GetRegFciItem() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
};
