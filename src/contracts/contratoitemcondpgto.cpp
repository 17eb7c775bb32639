#include "contratoitemcondpgto.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "businessguards.h"

TContratoItemCondPgto::TContratoItemCondPgto(QObject* owner)
    : TBusiness(owner)
{
    SetFieldValidateEvent(datapagto, [](TBusinessFieldInfo*) { return true; });
}

TContratoItemCondPgto::~TContratoItemCondPgto() = default;

void TContratoItemCondPgto::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ContratoItemCondPgto"));
    info->KeyField = QStringLiteral("pk_ContratoItemCondPgto");
    info->MasterField = QStringLiteral("fk_ContratoItem");
    SetOrderField(QStringLiteral("datapagto"));
    AddFields({QStringLiteral("pk_ContratoItemCondPgto"), QStringLiteral("fk_pedidonota"),
               QStringLiteral("percentual"), QStringLiteral("datapagto"), QStringLiteral("valor"),
               QStringLiteral("fk_ContratoItem")});
}

TKxDecimal TContratoItemCondPgto::Valor()
{
    return GetFieldAsCurrency(valor);
}

TKxDecimal TContratoItemCondPgto::TotalValor()
{
    TKxDecimal total;
    if (!Active())
        return total;
    TBusinessPosicao posicao(this);
    GetInternalDataSet()->DisableControls();
    for (First(); !Eof(); Next())
        total = total + Valor();
    GetInternalDataSet()->EnableControls();
    return total;
}

void TContratoItemCondPgto::DoEvent(quint8 code)
{
    if (code == beBeforeEdit)
        TotalOutros = TotalValor() - Valor();
    else if (code == beBeforeInsert)
        TotalOutros = TotalValor();
    TBusiness::DoEvent(code);
}
