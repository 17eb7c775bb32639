#include "vendedor.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TVendedor::TVendedor(QObject* owner)
    : TBusiness(owner)
{
}

TVendedor::~TVendedor() = default;

void TVendedor::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("fatCliForVend"));
    info->KeyField = QStringLiteral("pk_cliforVend");
    info->MasterField = QStringLiteral("fk_clifor");
    AddFields({
        QStringLiteral("pk_cliforvend"), QStringLiteral("fk_clifor"), QStringLiteral("fk_comissaocondpagto"),
        QStringLiteral("percComissao"), QStringLiteral("pagtoComissao"), QStringLiteral("incentivoVenda"),
        QStringLiteral("abaterCustoProdutoNaComissao")
    });
}

void TVendedor::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    // A new seller starts without commission ("5").
    if (code == beAfterInsert)
        SetFieldAsString(pagtoComissao, QStringLiteral("5"));
}
