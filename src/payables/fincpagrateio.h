#pragma once

#include "entidadecustom.h"

class TfinCPag;

// The spread of a payable title's value over appropriations and cost centres
// (FINCPAGAPROPRATEIO); its data set is a detail of the title's, posted and
// applied with it. The rows need not add up to the instalment value here: the
// screens that edit them check the total.
class TfinCPagApropFinanRateio : public TEntidadeCustom {
public:
    explicit TfinCPagApropFinanRateio(TfinCPag* titulo = nullptr) : m_titulo(titulo) {}
    TfinCPag* Titulo() const { return m_titulo; }

protected:
    void DefineEntity() override;
    void ValidField(const QString& fieldName, bool allFields) override;

private:
    TfinCPag* m_titulo;
};

// The taxes withheld on a payable title (FINCPAGIMPOSTO); its data set is a
// detail of the title's, posted and applied with it.
class TfinCPagImposto : public TEntidadeCustom {
public:
    explicit TfinCPagImposto(TfinCPag* titulo = nullptr) : m_titulo(titulo) {}
    TfinCPag* Titulo() const { return m_titulo; }

protected:
    void DefineEntity() override;

private:
    TfinCPag* m_titulo;
};
