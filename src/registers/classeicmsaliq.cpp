/*
 * Binds the ICMS rate rows to table FatClasseIcmsAliq as a detail of the class through
 * FK_ClasseIcms, ordered by state, and finds one state's row among them.
 */
#include "classeicmsaliq.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TClasseIcmsAliq::TClasseIcmsAliq(QObject* owner)
    : TBusiness(owner)
{
}

TClasseIcmsAliq::~TClasseIcmsAliq() = default;

void TClasseIcmsAliq::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FatClasseIcmsAliq"));
    info->KeyField = QStringLiteral("PK_ClasseIcmsAliq");
    info->MasterField = QStringLiteral("FK_ClasseIcms");
    SetOrderField(QStringLiteral("fk_uf"));
    // The field order gives the TColumn positions, e.g. fk_uf is 2 and AliqInternaIcms is 7.
    AddFields({
        QStringLiteral("pk_ClasseIcmsAliq"), QStringLiteral("fk_uf"), QStringLiteral("aliqicms"),
        QStringLiteral("cst2digito"), QStringLiteral("aliqreducao"), QStringLiteral("AliqDif"),
        QStringLiteral("AliqInternaIcms")
    });
}

bool TClasseIcmsAliq::LocateUF(const QString& uf)
{
    // An inactive or empty dataset answers false before Locate is tried.
    if (!Active() || IsEmpty())
        return false;
    // The state is trimmed and upper-cased first, so " sp" is searched as "SP".
    return Locate({fk_uf}, {uf.trimmed().toUpper()});
}
