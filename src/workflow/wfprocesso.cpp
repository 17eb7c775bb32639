#include "wfprocesso.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "wfprocessoitem.h"

TWfProcesso::TWfProcesso(QObject* owner)
    : TBusiness(owner)
{
    AddChild<TWfProcessoItem>(QStringLiteral("ProcessoItem"));
    SetRequired(pk_Processo);
    SetRequired(Descricao);
}

TWfProcesso::~TWfProcesso() = default;

void TWfProcesso::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("WfProcesso"));
    info->KeyField = QStringLiteral("pk_Processo");
    info->GenerateKey = true;
    AddFields({QStringLiteral("pk_Processo"), QStringLiteral("Descricao")});
}

TWfProcessoItem* TWfProcesso::GetItens() const
{
    return FindChild<TWfProcessoItem>(QStringLiteral("ProcessoItem"));
}

bool TWfProcesso::Validate()
{
    // Changes the system makes itself pass unchecked.
    if (ValidationDisabled())
        return true;
    const bool valido = TBusiness::Validate();
    TWfProcessoItem* itens = GetItens();
    if (!itens->Active() || itens->IsEmpty()) {
        AddValidationMessage(pk_Processo, QStringLiteral("-Itens não informados!"));
        return false;
    }
    return valido;
}

void TWfProcesso::ChildEvent(TBusiness* child, quint8 code)
{
    TBusiness::ChildEvent(child, code);
    // A removed stage changes the process: its post checks that a stage is left.
    // Not while the process itself is removed (its stages go with it).
    if (code == beAfterDelete && State() == bsIdle && Active() && !IsEmpty() && !IsEditing())
        Edit();
}
