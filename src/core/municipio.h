#pragma once

#include "business.h"

#include <memory>

class TEstado;

// A municipality, with its state loaded on demand.
class TMunicipio : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        Pk_Municipio = 1,
        Municipio,
        Fk_UF,
        Estado,
        aliqIss,
    };

    Q_INVOKABLE explicit TMunicipio(QObject* owner = nullptr);
    ~TMunicipio() override;

    // The state of Fk_UF: an object of the municipality's own, loaded again only
    // when the state changed.
    TEstado* GetEstado();

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;

private:
    std::unique_ptr<TEstado> m_estado;
};
