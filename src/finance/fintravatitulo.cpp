/*
 * Guards a posting against a title row that another workstation changed. DadosTitulo yields the
 * title's loaded dataset, LeComTrava reads the stored row under a lock, and ValoresIguais compares
 * that row's columns with what Lido reports for the loaded fields. An empty result from LeComTrava
 * stands for both a lock conflict and a vanished row.
 */
#include "fintravatitulo.h"

#include "fincampos.h"

#include "entidadecustom.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"

namespace fintravatitulo {

TKxDataSet* DadosTitulo(TEntidadeCustom* titulo)
{
    if (!titulo)
        throw EKxError(fincampos::U("-Baixa sem título associado!"));
    TKxDataSet* ds = titulo->GetValidQry();
    if (!ds || !ds->Active() || ds->IsEmpty())
        throw EKxError(fincampos::U("-Título não carregado para a baixa!"));
    return ds;
}

std::optional<kxsql::TRow> LeComTrava(TKxConnection* c, const QString& sql, qint64 chave)
{
    QVector<kxsql::TRow> linhas;
    try {
        linhas = kxsql::Select(c, sql, {{QStringLiteral("K"), chave}});
    } catch (const EKxDatabaseError& e) {
        // Only an update conflict becomes an empty result; any other database error propagates
        // unchanged.
        if (e.IsUpdateConflict())
            return std::nullopt;
        throw;
    }
    if (linhas.isEmpty())
        return std::nullopt;
    return linhas[0];
}

QVariant Lido(TKxDataSet* ds, const char* campo)
{
    TKxField* f = ds->FindField(QString::fromLatin1(campo));
    if (!f)
        return QVariant();
    const QVariant antigo = f->OldValue();
    // A row in insert state has no old value yet, so its current value stands in.
    return antigo.isNull() && ds->State() == dsInsert ? f->Value() : antigo;
}

bool ValoresIguais(const kxsql::TRow& linha, int desde, TKxDataSet* ds, const char* const* campos, int quantos)
{
    const TKxDecimal zero(0, 4);
    for (int i = 0; i < quantos; ++i) {
        // Column desde + i pairs with campos[i]; e.g. desde 1 and quantos 3 compare linha[1..3]
        // with campos[0..2], each read as a four-decimal amount.
        if (fincampos::Decimal(linha[desde + i], zero) != fincampos::Decimal(Lido(ds, campos[i]), zero))
            return false;
    }
    return true;
}

} // namespace fintravatitulo
