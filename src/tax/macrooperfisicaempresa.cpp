/*
 * Business object over the fatMacroOperFisicaEmpresa table: the constructor makes all four columns
 * required and the company, formula and operation trio unique, DefineDataSets maps the table with
 * a generated key, and DoEvent stamps the session company on each newly inserted row.
 */
#include "macrooperfisicaempresa.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "empresa.h"
#include "runtimesession.h"

TMacroOperFisicaEmpresa::TMacroOperFisicaEmpresa(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(pk_macroOperFisicaEmpresa);
    SetRequired(fk_empresa);
    SetRequired(fk_macro);
    SetRequired(fk_operFisica);
    // A second row with the same company, formula and operation is refused with this message.
    SetUniqueFields({fk_empresa, fk_macro, fk_operFisica}, QStringLiteral("Operação física já definida"));
}

TMacroOperFisicaEmpresa::~TMacroOperFisicaEmpresa() = default;

void TMacroOperFisicaEmpresa::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("fatMacroOperFisicaEmpresa"));
    info->KeyField = QStringLiteral("pk_macroOperFisicaEmpresa");
    info->GenerateKey = true;
    AddFields({QStringLiteral("pk_macroOperFisicaEmpresa"), QStringLiteral("fk_empresa"), QStringLiteral("fk_macro"),
               QStringLiteral("fk_operFisica")});
}

void TMacroOperFisicaEmpresa::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    if (code != beAfterInsert)
        return;
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    // Only when the session company is open and holds a row; otherwise fk_empresa keeps what the
    // insert gave it.
    if (empresa->Active() && !empresa->IsEmpty())
        SetFieldAsInteger(fk_empresa, empresa->GetFieldAsInteger(TEmpresa::PK_Empresas));
}
