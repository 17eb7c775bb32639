/*
 * Implements the purchase request. A new request opens with status open and with the session's
 * company, user and the current date. A request with no items, or with no user, fails validation,
 * and manual editing is refused once the request has left the open status unless validation is
 * off.
 */
#include "sc.h"

#include "scitem.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "runtimesession.h"

TSC::TSC(QObject* owner)
    : TBusiness(owner)
{
    AddChild<TScItem>(QStringLiteral("Itens"));
    SetRequired(fk_empresa);
    SetRequired(data);
    SetFieldValidateEvent(fk_cooperador, [this](TBusinessFieldInfo*) { return ValidaCooperador(); });
}

TSC::~TSC() = default;

void TSC::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("SC"));
    info->KeyField = QStringLiteral("pk_sc");
    AddFields({QStringLiteral("pk_sc"), QStringLiteral("fk_empresa"), QStringLiteral("fk_cooperador"),
               QStringLiteral("data"), QStringLiteral("fk_scstatus"), QStringLiteral("fk_op"),
               QStringLiteral("observacao")});
}

TScItem* TSC::Itens() const
{
    return FindChild<TScItem>(QStringLiteral("Itens"));
}

bool TSC::ValidaCooperador()
{
    // A user code of 0, an empty field included, is refused.
    if (GetFieldAsInteger(fk_cooperador) == 0) {
        AddValidationMessage(fk_cooperador, QStringLiteral("-Obrigatório informar cooperador!"));
        return false;
    }
    return true;
}

bool TSC::Validate()
{
    if (ValidationDisabled())
        return true;
    // The inherited result is not returned directly. The message count after the items test
    // decides, so the field messages and the items message are reported together.
    TBusiness::Validate();
    TScItem* itens = Itens();
    // A closed items set counts as having no items.
    if (!itens->Active() || itens->IsEmpty())
        AddValidationMessage(pk_sc, QStringLiteral("-Itens não informados!"));
    return ValidationMessages()->Count() == 0;
}

void TSC::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    switch (code) {
    case beAfterInsert: {
        const TERPInfo* info = RunTimeSession()->GetERPInfo();
        SetFieldAsInteger(fk_scstatus, StatusAberta);
        SetFieldAsInteger(fk_empresa, info->IdEmpresa);
        SetFieldAsInteger(fk_cooperador, info->IdCooperador);
        // The date is the connection's date at midnight, not the local clock.
        SetFieldAsDateTime(data, QDateTime(GetDefaultConnection()->DATE(), QTime(0, 0)));
        break;
    }
    case beBeforeEdit:
        // Released requests change only through the processes, which switch
        // validation off around their changes.
        if (!ValidationDisabled() && GetFieldAsInteger(fk_scstatus) != StatusAberta)
            throw EKxError(QStringLiteral("-Não é permitido alterar SC com o status atual!"));
        break;
    default:
        break;
    }
}
