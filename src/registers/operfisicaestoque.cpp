/*
 * Maps the stock places of a physical operation onto FatOperFisicaAdj. Each row is tied to its
 * operation through fk_operFisica and carries a stock place and two posting kinds, in header
 * order.
 */
#include "operfisicaestoque.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TOperFisicaEstoque::TOperFisicaEstoque(QObject* owner)
    : TBusiness(owner)
{
}

TOperFisicaEstoque::~TOperFisicaEstoque() = default;

void TOperFisicaEstoque::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FatOperFisicaAdj"));
    info->KeyField = QStringLiteral("pk_operFisicaAdj");
    info->MasterField = QStringLiteral("fk_operFisica");
    AddFields({
        QStringLiteral("pk_operFisicaAdj"), QStringLiteral("fk_operFisica"), QStringLiteral("fk_localEstoque"),
        QStringLiteral("tipoLancamento"), QStringLiteral("tipoBaixa")
    });
}
