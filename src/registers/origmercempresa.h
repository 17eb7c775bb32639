#pragma once

#include "business.h"

// The goods-origin digit ("0" to "8") of a product in one company; the product
// object reads the session company's row before the product's own digit.
class TOrigMercEmpresa : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_origmercemp = 1,
        Fk_empresa,
        Origmerc,
        Fk_Produto,
    };

    Q_INVOKABLE explicit TOrigMercEmpresa(QObject* owner = nullptr);
    ~TOrigMercEmpresa() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
