#include "finapropfinangrupo.h"

#include "kxdatautils.h"
#include "kxfield.h"

namespace finapropfinangrupo {

bool Verifica(const QString& campo, const QString& fieldName, bool allFields)
{
    return allFields || fieldName.compare(campo, Qt::CaseInsensitive) == 0;
}

} // namespace finapropfinangrupo

void TFinApropFinanGrupo::DefineEntity()
{
    SetTableName(QStringLiteral("FinApropFinanGrupo"));
    SetKeyField(QStringLiteral("PK_ApropFinanGrupo"));
    // Without a generated key every new group would be refused for lacking one.
    SetRefreshCache(true);
}

void TFinApropFinanGrupo::ValidField(const QString& fieldName, bool allFields)
{
    using finapropfinangrupo::Verifica;
    TEntidadeCustom::ValidField(fieldName, allFields);
    if (Verifica(QStringLiteral("PK_APROPFINANGRUPO"), fieldName, allFields)) {
        TKxField* chave = ValidQryField(QStringLiteral("PK_APROPFINANGRUPO"));
        if (IsFieldEmpty(chave))
            AddError(QStringLiteral("Código é Obrigatório"), QStringLiteral("PK_ApropFinanGrupo"));
        SetLocateSQL(QStringLiteral("SELECT descricao FROM finapropfinangrupo  WHERE "
                                    "pk_apropfinangrupo<>:PK_apropfinangrupo        AND codigo =:codigo"));
        SetLocateParam(QStringLiteral("PK_apropfinangrupo"), chave->IsNull() ? 0 : chave->AsLargeInt());
        SetLocateParam(QStringLiteral("codigo"), ValidQryField(QStringLiteral("CODIGO"))->AsString());
        if (Locate())
            AddError(QStringLiteral("Código do Grupo de Apropriação já Existente ! (%1)")
                         .arg(LocateField(QStringLiteral("DESCRICAO"))->AsString()),
                     QStringLiteral("PK_ApropFinanGrupo"));
    }
    if (Verifica(QStringLiteral("CODIGO"), fieldName, allFields) &&
        IsFieldEmpty(ValidQryField(QStringLiteral("CODIGO"))))
        AddError(QStringLiteral("Obrigatório informar o campo \"Código\" !"), QStringLiteral("CODIGO"));
    if (Verifica(QStringLiteral("DESCRICAO"), fieldName, allFields) &&
        IsFieldEmpty(ValidQryField(QStringLiteral("DESCRICAO"))))
        AddError(QStringLiteral("Obrigatório informar o campo \"Descrição\" !"), QStringLiteral("DESCRICAO"));
}
