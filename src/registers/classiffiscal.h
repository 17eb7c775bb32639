#pragma once

#include "business.h"

class TFcp;
class TSubTributaria;

// A fiscal classification (the NCM code of a product) with the rates the tax
// calculation reads, its ICMS substitution rules per destination state (child
// "SubTributaria") and its poverty-fund rates per state (child "Fcp"), both
// saved and deleted with it. A code may be split: (classificacao,
// desmembramento) is unique. The table also holds FK_SITTRIBIPISAIDA,
// FK_SITTRIBIPIENTRADA and Cest, read and written by name.
class TClassifFiscal : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_clasfiscal = 1,
        CodigoReduzido,
        classificacao,
        descricao,
        impostoimport,
        ipisaida,
        ipientrada,
        margemlucro,
        desmembramento,
        ipiemvalor,
        ipiemvalorentrada,
        fk_empresa,
        excecao,
    };

    Q_INVOKABLE explicit TClassifFiscal(QObject* owner = nullptr);
    ~TClassifFiscal() override;

    // Every row of the loaded classification, in state order.
    TSubTributaria* GetSubTributaria() const;
    TFcp* GetFcp() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
