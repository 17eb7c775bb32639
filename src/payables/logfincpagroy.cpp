#include "logfincpagroy.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

Tlogfincpagroy::Tlogfincpagroy(QObject* owner)
    : TBusiness(owner)
{
    for (int coluna : {fk_usuario, fk_cpag, data_inicio, data_fim})
        SetRequired(coluna);
}

Tlogfincpagroy::~Tlogfincpagroy() = default;

void Tlogfincpagroy::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("LOGFINCPAGROY"));
    info->KeyField = QStringLiteral("pk_logfincpagroy");
    info->GenerateKey = true;
    AddFields({QStringLiteral("pk_logfincpagroy"), QStringLiteral("fk_usuario"), QStringLiteral("fk_cpag"),
               QStringLiteral("data_inicio"), QStringLiteral("data_fim")});
}

bool Tlogfincpagroy::Validate()
{
    if (ValidationDisabled())
        return true;
    bool valido = TBusiness::Validate();
    if (GetFieldAsInteger(fk_cpag) <= 0) {
        AddValidationMessage(fk_cpag, QStringLiteral("Código do titulo não informado"));
        valido = false;
    }
    return valido;
}
