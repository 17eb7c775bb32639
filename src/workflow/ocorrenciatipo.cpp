/*
 * The business object over WfOcorrenciaTipo. It declares the table with a generated key and two
 * fields, moves each new key into the user range, and refuses edits of system types.
 */
#include "ocorrenciatipo.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "kxexception.h"

TOcorrenciaTipo::TOcorrenciaTipo(QObject* owner)
    : TBusiness(owner)
{
}

TOcorrenciaTipo::~TOcorrenciaTipo() = default;

void TOcorrenciaTipo::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("WfOcorrenciaTipo"));
    info->KeyField = QStringLiteral("Pk_OcorrenciaTipo");
    info->GenerateKey = true;
    // The fields are listed in TColumn order, so PK_OcorrenciaTipo is column 1 and Descricao is
    // column 2.
    AddFields({QStringLiteral("PK_OcorrenciaTipo"), QStringLiteral("Descricao")});
}

void TOcorrenciaTipo::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    // The base class handles the event first; then, after an insert, a generated key of 5 becomes
    // 905, so a user's type never lands below PrimeiraChaveUsuario.
    if (code == beAfterInsert) {
        // The keys below 900 are kept for the system's own types.
        SetFieldAsInteger(PK_OcorrenciaTipo, GetFieldAsLargeInt(PK_OcorrenciaTipo) + PrimeiraChaveUsuario);
    } else if (code == beBeforeEdit) {
        // A key of 899 or lower raises before the edit starts.
        if (GetFieldAsLargeInt(PK_OcorrenciaTipo) < PrimeiraChaveUsuario)
            throw EKxError(QStringLiteral("-Alteração não permitida!"));
    }
}

bool TOcorrenciaTipo::Validate()
{
    // Changes the system makes itself pass unchecked.
    if (ValidationDisabled())
        return true;
    return TBusiness::Validate();
}
