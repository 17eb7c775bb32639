/*
 * Checks an approval level against its three rules and builds one from a data set row. Falhas
 * gathers every broken rule and queries the database only for the code check. Valida raises the
 * first of those failures, and DaLinha fills the fields from the current row.
 */
#include "alcada.h"

#include "kxsql.h"

#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxfield.h"

QVector<TAlcada::TFalha> TAlcada::Falhas(TKxConnection* connection) const
{
    // A null connection falls back to the default one.
    TKxConnection* conexao = connection ? connection : GetDefaultConnection();
    QVector<TFalha> falhas;
    // The code is compared trimmed and in upper case. An empty code skips the repeat check
    // entirely.
    const QString apelido = Apelido.trimmed().toUpper();
    if (!apelido.isEmpty()) {
        // Codes are kept in upper case; older rows may carry spaces around them.
        const QVector<kxsql::TRow> outros = kxsql::Select(conexao,
            QStringLiteral("SELECT FIRST 1 PK_ALCADA FROM WFALCADA "
                           "WHERE UPPER(TRIM(APELIDO)) = :APELIDO AND PK_ALCADA <> :PK"),
            {{QStringLiteral("APELIDO"), apelido}, {QStringLiteral("PK"), Id}});
        // The level's own key is excluded from the query, so saving an existing level with its
        // unchanged code does not count as a repeat.
        if (!outros.isEmpty())
            falhas.append({rgApelidoRepetido, QStringLiteral("-Já existe uma Alçada com o código %1!").arg(apelido)});
    }
    // Checked only when both ends are given, and equal ends pass: 100 to 100 is allowed, while 200
    // to 100 is refused.
    if (Inicio && Final && *Inicio > *Final)
        falhas.append({rgFaixa, QStringLiteral("-Valor inicial não pode ser maior que o valor final!")});
    if (!Tipo)
        falhas.append({rgTipo, QStringLiteral("-Tipo de Alçada não pode estar vazio!")});
    return falhas;
}

void TAlcada::Valida(TKxConnection* connection) const
{
    const QVector<TFalha> falhas = Falhas(connection);
    // The first failure follows the rule order: a repeated code is reported before a bad range,
    // and a bad range before a missing type.
    if (!falhas.isEmpty())
        throw EKxError(falhas.first().Mensagem);
}

TAlcada TAlcada::DaLinha(TKxClientDataSet* dataSet)
{
    // A missing or null column yields no field, so its member keeps its default: Id 0, an empty
    // code or an empty optional.
    auto campo = [dataSet](const char* name) -> TKxField* {
        TKxField* field = dataSet->FindField(QString::fromLatin1(name));
        return field && !field->IsNull() ? field : nullptr;
    };
    TAlcada alcada;
    if (TKxField* f = campo("PK_ALCADA"))
        alcada.Id = f->AsLargeInt();
    if (TKxField* f = campo("APELIDO"))
        alcada.Apelido = f->AsString();
    if (TKxField* f = campo("INICIO"))
        alcada.Inicio = f->AsCurrency();
    if (TKxField* f = campo("FINAL"))
        alcada.Final = f->AsCurrency();
    if (TKxField* f = campo("FK_ALCADATIPO"))
        alcada.Tipo = f->AsLargeInt();
    return alcada;
}
