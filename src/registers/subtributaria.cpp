/*
 * Maps the substitution rule onto FatSubTributaria as a single detail dataset under a fiscal
 * classification, with generated keys and its rows ordered by destination state.
 */
#include "subtributaria.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TSubTributaria::TSubTributaria(QObject* owner)
    : TBusiness(owner)
{
    // The state, rate and use columns, passed by their TColumn positions, are marked required on
    // construction.
    SetRequired(fk_uf);
    SetRequired(aliqsubstituicao);
    SetRequired(subtributaria);
}

TSubTributaria::~TSubTributaria() = default;

void TSubTributaria::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FatSubTributaria"));
    info->KeyField = QStringLiteral("pk_subtribut");
    // Rows belong to a fiscal classification through fk_clasfiscal, so each rule is read and
    // written under its master record.
    info->MasterField = QStringLiteral("fk_clasfiscal");
    info->GenerateKey = true;
    // Ordering by fk_uf lists the rules of a classification state by state.
    SetOrderField(QStringLiteral("fk_uf"));
    AddFields({
        QStringLiteral("pk_subtribut"), QStringLiteral("valorsubstituicao"), QStringLiteral("fk_uf"),
        QStringLiteral("fk_clasfiscal"), QStringLiteral("aliqsubstituicao"), QStringLiteral("subtributaria"),
        QStringLiteral("margemlucro"), QStringLiteral("reducao"), QStringLiteral("DifAliquota"),
        QStringLiteral("DifAliqComIpi"), QStringLiteral("DifContribuinte"), QStringLiteral("DifContribComIcms"),
        QStringLiteral("CargaLiq"), QStringLiteral("Icms5291")
    });
}
