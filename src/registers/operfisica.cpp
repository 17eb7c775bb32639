/*
 * Maps physical operations onto FatOperFisica and hangs their stock places under them as a child,
 * which GetOperFisicaEstoque finds again by the same name.
 */
#include "operfisica.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "operfisicaestoque.h"

TOperFisica::TOperFisica(QObject* owner)
    : TBusiness(owner)
{
    // This name must match the one FindChild uses in GetOperFisicaEstoque, or the getter looks up
    // a name that nothing was added under.
    AddChild<TOperFisicaEstoque>(QStringLiteral("OperFisicaEstoque"));
}

TOperFisica::~TOperFisica() = default;

void TOperFisica::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("FatOperFisica"));
    info->KeyField = QStringLiteral("pk_operFisica");
    AddFields({QStringLiteral("pk_operFisica"), QStringLiteral("descricao"), QStringLiteral("fk_empresas")});
}

TOperFisicaEstoque* TOperFisica::GetOperFisicaEstoque() const
{
    return FindChild<TOperFisicaEstoque>(QStringLiteral("OperFisicaEstoque"));
}
