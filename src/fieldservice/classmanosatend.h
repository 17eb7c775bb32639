#pragma once

#include "entidadecustom.h"

class TClassManOS;

// The attendance of a maintenance order (MANOSATEND).
class TClassManOSAtend : public TEntidadeCustom {
public:
    explicit TClassManOSAtend(TClassManOS* os = nullptr) : m_os(os) {}
    TClassManOS* OS() const { return m_os; }

protected:
    void DefineEntity() override;

private:
    TClassManOS* m_os;
};
