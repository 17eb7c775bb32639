#pragma once

#include "business.h"

// A licence from a public body that lets a party (client, supplier or carrier)
// buy, sell or carry controlled chemical products (LICENCAQUIMICA).
class TLicencaQuimica : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        Pk_licquimica = 1,
        Numlic,
        Orgao,
        Validade,
        Fk_clifor,
    };

    Q_INVOKABLE explicit TLicencaQuimica(QObject* owner = nullptr);
    ~TLicencaQuimica() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
