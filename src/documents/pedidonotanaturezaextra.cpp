/*
 * Reads and writes a note's extra fiscal natures and finds the fiscal formula named by the current
 * row's FK_MACRO.
 */
#include "pedidonotanaturezaextra.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "formulafiscal.h"

TPedidoNotaNaturezaExtra::TPedidoNotaNaturezaExtra(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(Fk_CFOP);
}

TPedidoNotaNaturezaExtra::~TPedidoNotaNaturezaExtra() = default;

void TPedidoNotaNaturezaExtra::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("PedidoNotaNaturezaExtra"));
    info->KeyField = QStringLiteral("pk_PedidoNotaNaturezaExtra");
    info->MasterField = QStringLiteral("Fk_PedidoNota");
#define KOVA_COLUMN_NAME(name) QStringLiteral(#name),
    AddFields({KOVA_PEDIDONOTANATUREZAEXTRA_COLUMNS(KOVA_COLUMN_NAME, KOVA_COLUMN_NAME)});
#undef KOVA_COLUMN_NAME
}

TFormulaFiscal* TPedidoNotaNaturezaExtra::GetFormulaFiscal()
{
    // The cached formula is handed back to GetRelatedObject together with the current FK_MACRO.
    // QPointer clears itself if that object is destroyed.
    m_formulaFiscal = GetRelatedObject<TFormulaFiscal>(this, m_formulaFiscal.data(), FieldOf(FK_MACRO)->Value());
    return m_formulaFiscal.data();
}
