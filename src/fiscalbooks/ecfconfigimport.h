#pragma once

#include "business.h"

class TECFLista;

// An import configuration: the company and the CFOPs that the imported days of its
// machines (child "Lista") get.
class TECFConfigImport : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        pk_configimport = 1,
        fk_empresas,
        FK_CFOP,
        FK_CFOPSUBST,
    };

    Q_INVOKABLE explicit TECFConfigImport(QObject* owner = nullptr);
    ~TECFConfigImport() override;
    TECFLista* GetLista() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
