/*
 * Binds the route exceptions of an ICMS class to table FatClasseIcmsOrigDest, as a detail of the
 * class through FK_ClasseIcms ordered by origin state. It also finds the exception for one route
 * and goods origin.
 */
#include "classeicmsorigdest.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TClasseIcmsOrigDest::TClasseIcmsOrigDest(QObject* owner)
    : TBusiness(owner)
{
}

TClasseIcmsOrigDest::~TClasseIcmsOrigDest() = default;

void TClasseIcmsOrigDest::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FatClasseIcmsOrigDest"));
    info->KeyField = QStringLiteral("PK_ClasseIcmsOrigDest");
    info->MasterField = QStringLiteral("FK_ClasseIcms");
    SetOrderField(QStringLiteral("fk_uforigem"));
    // The field order gives the TColumn positions, so cst_primdig, the goods-origin digit that
    // LocateOrigDest matches, is 7.
    AddFields({
        QStringLiteral("pk_ClasseIcmsOrigDest"), QStringLiteral("fk_uforigem"), QStringLiteral("fk_ufdestino"),
        QStringLiteral("aliqorigem"), QStringLiteral("aliqdestino"), QStringLiteral("cst_segdig"),
        QStringLiteral("cst_primdig"), QStringLiteral("aliqreducao"), QStringLiteral("AliqDif")
    });
}

bool TClasseIcmsOrigDest::LocateOrigDest(const QString& ufOrigem, const QString& ufDestino,
                                         const QString& origemMercadoria)
{
    if (!Active() || IsEmpty())
        return false;
    // Both states are trimmed and upper-cased, but the goods-origin digit is only trimmed. The
    // three values are searched together as one key.
    return Locate({fk_uforigem, fk_ufdestino, cst_primdig},
                  {ufOrigem.trimmed().toUpper(), ufDestino.trimmed().toUpper(), origemMercadoria.trimmed()});
}
