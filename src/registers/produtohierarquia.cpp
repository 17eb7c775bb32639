#include "produtohierarquia.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TProdutoHierarquia::TProdutoHierarquia(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(pk_produtohierarquia);
    SetRequired(descricao);
    SetUniqueFields({hierarquia}, QStringLiteral("Hierarquia já cadasatrada."));
}

TProdutoHierarquia::~TProdutoHierarquia() = default;

void TProdutoHierarquia::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ProdutoHierarquia"));
    info->KeyField = QStringLiteral("pk_produtohierarquia");
    AddFields({QStringLiteral("pk_produtohierarquia"), QStringLiteral("hierarquia"), QStringLiteral("descricao")});
}
