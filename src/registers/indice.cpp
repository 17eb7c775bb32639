/*
 * Registers the indices of AllIndice under typed text codes. It also offers two conversions of a
 * value by a factor, which differ only in how they round.
 */
#include "indice.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "kxrounding.h"

TIndice::TIndice(QObject* owner)
    : TBusiness(owner)
{
}

TIndice::~TIndice() = default;

void TIndice::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("AllIndice"));
    info->KeyField = QStringLiteral("PK_Indice");
    info->GenerateKey = false;  // the code is typed
    AddFields({QStringLiteral("pk_indice"), QStringLiteral("descricao"), QStringLiteral("vlrmensal"),
               QStringLiteral("Multiplicavel")});
}

TKxDecimal TIndice::ConverteValor(const TKxDecimal& fator, const TKxDecimal& valor)
{
    // Example: valor 2.5 times fator 1.234567 gives 3.0864175, which is kept as 3.08642.
    return RoundByMask(QStringLiteral("0.00000"), valor * fator);
}

TKxDecimal TIndice::ConverteValorMoeda(const TKxDecimal& fator, const TKxDecimal& valor)
{
    return RoundValue(valor * fator);
}
