#pragma once

#include "entidadecustom.h"

class TfinCRec;

// The spread of a title's value over appropriations and cost centres
// (FINCRECAPROPRATEIO); its data set is a detail of the title's.
class TfinCRecApropFinanRateio : public TEntidadeCustom {
public:
    explicit TfinCRecApropFinanRateio(TfinCRec* owner = nullptr) : m_owner(owner) {}
    TfinCRec* Owner() const { return m_owner; }

protected:
    void DefineEntity() override;
    void ValidField(const QString& fieldName, bool allFields) override;

private:
    TfinCRec* m_owner;
};

// The taxes withheld on a title (FINCRECIMPOSTO); its data set is a detail of
// the title's. Saving a row on a posted title checks it against the title and
// clears the title's abatement.
class TfinCRecImposto : public TEntidadeCustom {
public:
    explicit TfinCRecImposto(TfinCRec* owner = nullptr) : m_owner(owner) {}
    TfinCRec* Owner() const { return m_owner; }
    // Called by the note billing after it wrote a note's apportionment; nothing to do.
    void Atualiza() {}

protected:
    void DefineEntity() override;
    void AfterSave() override;

private:
    TfinCRec* m_owner;
};
