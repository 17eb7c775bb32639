/*
 * Declares the manifest-note link business object, whose TColumn values number its three fields in
 * the order the dataset declares them.
 */
#pragma once

#include "business.h"

// One outgoing note of a manifest.
class TRomaneioPedidoNota : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        pk_romaneiopedidonota = 1,
        fk_romaneio,
        fk_pedidonota,
    };

    Q_INVOKABLE explicit TRomaneioPedidoNota(QObject* owner = nullptr);
    ~TRomaneioPedidoNota() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
