/*
 * Runs company queries through TEmpresaDAO and turns their results into plain values.
 */
#include "empresahandle.h"

#include "empresadao.h"
#include "kxdataset.h"
#include "kxfield.h"

QString TEmpresaHandle::EmpresaComMesmoCNPJ(const QString& cnpj, qint64 empresa)
{
    // The unique_ptr frees the query on every return path.
    std::unique_ptr<TKxDataSet> consulta = TEmpresaDAO::SqlEmpresaMesmoCnpj(cnpj, empresa).CriaQuery();
    consulta->Open();
    if (consulta->IsEmpty())
        return {};
    // Gives "key name" of the current row after opening, trimmed. For example, company 3 named
    // "Matriz" gives "3 Matriz".
    return (consulta->FieldByName(QStringLiteral("PK_EMPRESAS"))->AsString() + QLatin1Char(' ')
            + consulta->FieldByName(QStringLiteral("NOMEEMPRESA"))->AsString())
        .trimmed();
}

qint64 TEmpresaHandle::GetPreferencia(qint64 empresa)
{
    const QVariant valor = TEmpresaDAO::SqlPreferencia(empresa).PrimeiroValor();
    // No value or a null value counts as no preference, so the result is 0.
    return valor.isValid() && !valor.isNull() ? valor.toLongLong() : 0;
}
