#pragma once

#include "business.h"

// A document created from a business opportunity: one row per document,
// written when the document is first saved.
class TOportunidadeLink : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        PK_OportunidadeLink = 1,
        fk_Oportunidade,
        Fk_Doc,
        TipoDoc,
    };

    Q_INVOKABLE explicit TOportunidadeLink(QObject* owner = nullptr);
    ~TOportunidadeLink() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
