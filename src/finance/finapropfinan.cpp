#include "finapropfinan.h"

#include "kxdatautils.h"
#include "kxfield.h"
#include "kxsql.h"

namespace finapropfinan {

bool Verifica(const QString& campo, const QString& fieldName, bool allFields)
{
    return allFields || fieldName.compare(campo, Qt::CaseInsensitive) == 0;
}

} // namespace finapropfinan

void TFinApropFinan::DefineEntity()
{
    SetTableName(QStringLiteral("FinApropFinan"));
    SetKeyField(QStringLiteral("PK_ApropFinan"));
    SetRefreshCache(true);
}

void TFinApropFinan::ValidField(const QString& fieldName, bool allFields)
{
    using finapropfinan::Verifica;
    if (Verifica(QStringLiteral("PK_APROPFINAN"), fieldName, allFields)) {
        TKxField* chave = ValidQryField(QStringLiteral("PK_APROPFINAN"));
        if (IsFieldEmpty(chave))
            AddError(QStringLiteral("Código é Obrigatório"), QStringLiteral("PK_ApropFinan"));
        // Another row with the same code; the row itself keeps its code when edited.
        SetLocateSQL(QStringLiteral("SELECT descricao FROM finapropfinan  WHERE pk_apropfinan<>:PK_ApropFinan "
                                    "       AND apelido =:Apelido"));
        SetLocateParam(QStringLiteral("PK_ApropFinan"), chave->IsNull() ? 0 : chave->AsLargeInt());
        SetLocateParam(QStringLiteral("Apelido"), ValidQryField(QStringLiteral("APELIDO"))->AsString());
        if (Locate())
            AddError(QStringLiteral("Código de Apropriação já Existente ! (%1)")
                         .arg(LocateField(QStringLiteral("DESCRICAO"))->AsString()),
                     QStringLiteral("PK_ApropFinan"));
    }
    if (Verifica(QStringLiteral("APELIDO"), fieldName, allFields) &&
        IsFieldEmpty(ValidQryField(QStringLiteral("APELIDO"))))
        AddError(QStringLiteral("Obrigatório informar o campo \"Código\" !"), QStringLiteral("APELIDO"));
    if (Verifica(QStringLiteral("DESCRICAO"), fieldName, allFields) &&
        IsFieldEmpty(ValidQryField(QStringLiteral("DESCRICAO"))))
        AddError(QStringLiteral("Obrigatório informar o campo \"Descrição\" !"), QStringLiteral("DESCRICAO"));
    if (Verifica(QStringLiteral("TIPO"), fieldName, allFields) && IsFieldEmpty(ValidQryField(QStringLiteral("TIPO"))))
        AddError(QStringLiteral("Tipo deve ser Débito ou Crédito!"), QStringLiteral("TIPO"));
}

bool TFinApropFinan::CentroCustoPermitido(qint64 apropriacao, qint64 centroCusto)
{
    return !kxsql::Select(GetDefaultConnection(),
                          QStringLiteral("SELECT FIRST 1 1 FROM finapropfinanccusto "
                                         "WHERE FK_CentroCusto = :CC AND FK_ApropFinan = :APROP"),
                          {{QStringLiteral("CC"), centroCusto}, {QStringLiteral("APROP"), apropriacao}})
                .isEmpty();
}

bool TFinApropFinan::ApelidoExiste(const QVariant& codigo)
{
    // The typed code may be longer than the column: compared as text, it simply matches nothing.
    return !kxsql::Select(GetDefaultConnection(),
                          QStringLiteral("SELECT FIRST 1 Apelido FROM finapropfinan "
                                         "WHERE Apelido = CAST(:APELIDO AS VARCHAR(8191))"),
                          {{QStringLiteral("APELIDO"), codigo.toString()}})
                .isEmpty();
}
