#pragma once

#include "entidadecustom.h"

class TClassManOS;

// The products used on a service order (MANOSITEM).
class TClassManOSItem : public TEntidadeCustom {
public:
    explicit TClassManOSItem(TClassManOS* os = nullptr) : m_os(os) {}
    TClassManOS* OS() const { return m_os; }

protected:
    void DefineEntity() override;

private:
    TClassManOS* m_os;
};
