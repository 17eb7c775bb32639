/*
 * Defines the fiscal classification record on table FatClasFiscal with a generated key, four
 * required fields and a unique (classificacao, desmembramento) pair. It adds two child datasets,
 * for substitution and poverty-fund rules, which are found again under the names they were added
 * with.
 */
#include "classiffiscal.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "fcp.h"
#include "subtributaria.h"

TClassifFiscal::TClassifFiscal(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(CodigoReduzido);
    SetRequired(classificacao);
    SetRequired(descricao);
    SetRequired(desmembramento);
    // Uniqueness is on the pair, so one code can be stored several times with different splits.
    // Repeating both values gives the message passed here.
    SetUniqueFields({classificacao, desmembramento}, QStringLiteral("Classificação já cadastrada !!!"));
    AddChild<TSubTributaria>(QStringLiteral("SubTributaria"));
    AddChild<TFcp>(QStringLiteral("Fcp"));
}

TClassifFiscal::~TClassifFiscal() = default;

void TClassifFiscal::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FatClasFiscal"));
    info->KeyField = QStringLiteral("PK_ClasFiscal");
    // Unlike the ICMS class tables, this one sets GenerateKey, and pk_clasfiscal is not among the
    // fields the constructor makes required.
    info->GenerateKey = true;
    AddFields({
        QStringLiteral("pk_clasfiscal"), QStringLiteral("CodigoReduzido"), QStringLiteral("classificacao"),
        QStringLiteral("descricao"), QStringLiteral("impostoimport"), QStringLiteral("ipisaida"),
        QStringLiteral("ipientrada"), QStringLiteral("margemlucro"), QStringLiteral("desmembramento"),
        QStringLiteral("ipiemvalor"), QStringLiteral("ipiemvalorentrada"), QStringLiteral("fk_empresa"),
        QStringLiteral("excecao")
    });
}

TSubTributaria* TClassifFiscal::GetSubTributaria() const
{
    return FindChild<TSubTributaria>(QStringLiteral("SubTributaria"));
}

TFcp* TClassifFiscal::GetFcp() const
{
    return FindChild<TFcp>(QStringLiteral("Fcp"));
}
