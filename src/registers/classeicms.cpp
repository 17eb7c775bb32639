/*
 * Holds an ICMS class: its own row plus two child datasets, created in the constructor and found
 * again by name. One child holds rate rows per destination state; the other holds route
 * exceptions. GetClasseICMSInfo tries the exception child first and the rate child only after
 * that. It copies the located row's values and key into the caller's TClasseICMSInfo.
 */
#include "classeicms.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "classeicmsaliq.h"
#include "classeicmsorigdest.h"

TClasseIcms::TClasseIcms(QObject* owner)
    : TBusiness(owner)
{
    // These names must match the strings that GetAliquotas and GetExcessoes pass to FindChild.
    AddChild<TClasseIcmsAliq>(QStringLiteral("Aliquotas"));
    AddChild<TClasseIcmsOrigDest>(QStringLiteral("Excessoes"));
}

TClasseIcms::~TClasseIcms() = default;

void TClasseIcms::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FatClasseIcms"));
    info->KeyField = QStringLiteral("PK_ClasseIcms");
    // The field order fixes the 1-based TColumn positions: pk_ClasseIcms 1, reducaoentrada 2,
    // reducaosaida 3.
    AddFields({QStringLiteral("pk_ClasseIcms"), QStringLiteral("reducaoentrada"), QStringLiteral("reducaosaida")});
}

TClasseIcmsAliq* TClasseIcms::GetAliquotas() const
{
    return FindChild<TClasseIcmsAliq>(QStringLiteral("Aliquotas"));
}

TClasseIcmsOrigDest* TClasseIcms::GetExcessoes() const
{
    return FindChild<TClasseIcmsOrigDest>(QStringLiteral("Excessoes"));
}

bool TClasseIcms::GetClasseICMSInfo(const QString& ufOrigem, const QString& ufDestino, TClasseICMSInfo& info,
                                    const QString& origemMercadoria)
{
    // Both keys are reset before the search, so the one not used stays 0. Encontrado starts true
    // and turns false only when neither child has a row.
    info.Encontrado = true;
    info.PkClasseIcmsOrigDest = 0;
    info.PkClasseIcmsAliq = 0;

    TClasseIcmsOrigDest* excessoes = GetExcessoes();
    // An exception wins over the plain rate: when a matching (origin, destination, goods origin)
    // row exists, the destination's rate row is never searched.
    if (excessoes->LocateOrigDest(ufOrigem, ufDestino, origemMercadoria)) {
        info.Aliquota = excessoes->GetFieldAsCurrency(TClasseIcmsOrigDest::aliqdestino);
        info.Reducao = excessoes->GetFieldAsCurrency(TClasseIcmsOrigDest::aliqreducao);
        info.Cst = excessoes->GetFieldAsString(TClasseIcmsOrigDest::cst_segdig);
        info.Diferimento = excessoes->GetFieldAsCurrency(TClasseIcmsOrigDest::AliqDif);
        info.PkClasseIcmsOrigDest = excessoes->GetFieldAsInteger(TClasseIcmsOrigDest::pk_ClasseIcmsOrigDest);
        return true;
    }

    TClasseIcmsAliq* aliquotas = GetAliquotas();
    // Only the destination state selects the rate row here; the origin state and goods origin play
    // no part.
    if (aliquotas->LocateUF(ufDestino)) {
        info.Aliquota = aliquotas->GetFieldAsCurrency(TClasseIcmsAliq::aliqicms);
        info.Reducao = aliquotas->GetFieldAsCurrency(TClasseIcmsAliq::aliqreducao);
        info.Cst = aliquotas->GetFieldAsString(TClasseIcmsAliq::cst2digito);
        info.Diferimento = aliquotas->GetFieldAsCurrency(TClasseIcmsAliq::AliqDif);
        info.PkClasseIcmsAliq = aliquotas->GetFieldAsInteger(TClasseIcmsAliq::pk_ClasseIcmsAliq);
        return true;
    }

    info.Encontrado = false;
    return false;
}
