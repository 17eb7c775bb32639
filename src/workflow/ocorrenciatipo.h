#pragma once

#include "business.h"

// An occurrence type the workflow watches for. Types with a key below 900
// belong to the system and cannot be changed; a user's type gets a key 900
// above its generator's value.
class TOcorrenciaTipo : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        PK_OcorrenciaTipo = 1,
        Descricao,
    };

    // Below this key a type belongs to the system.
    static constexpr qint64 PrimeiraChaveUsuario = 900;

    Q_INVOKABLE explicit TOcorrenciaTipo(QObject* owner = nullptr);
    ~TOcorrenciaTipo() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
    bool Validate() override;
};
