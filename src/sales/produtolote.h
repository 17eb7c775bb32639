/*
 * Declares the lot business object, whose column numbers follow the order of the fields it
 * registers.
 */
#pragma once

#include "business.h"

#include "produtoloteregistro.h"

// A lot of one product, holding its registrations.
class TProdutoLote : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        // Starts at 1; the other columns follow in field order up to the status.
        pk_produtoLote = 1,
        fk_produto,
        fk_cliFor,
        serieInicial,
        serieFinal,
        dataEntrada,
        fk_produtoLoteStatus,
    };

    Q_INVOKABLE explicit TProdutoLote(QObject* owner = nullptr);
    ~TProdutoLote() override;

    TProdutoLoteRegistro* GetRegistros() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
