#pragma once

#include "kxsql.h"

#include <QString>
#include <QVariant>

#include <optional>

class TEntidadeCustom;
class TKxConnection;
class TKxDataSet;

// The check of a title row before a posting: the stored row is locked, and
// its amounts must still be those the workstation loaded, or another
// workstation changed it in between.
namespace fintravatitulo {

// The loaded row of the title a write-off posts to; refuses without one.
TKxDataSet* DadosTitulo(TEntidadeCustom* titulo);

// The row `sql` selects for `chave` (a statement ending in WITH LOCK); empty
// when another workstation's change conflicts or the row is gone.
std::optional<kxsql::TRow> LeComTrava(TKxConnection* c, const QString& sql, qint64 chave);

// The value as it was read from the database (the current one for a row not stored yet).
QVariant Lido(TKxDataSet* ds, const char* campo);

// True when each column of `linha` from `desde` on equals, as an amount, the
// value read of the matching field of `campos`.
bool ValoresIguais(const kxsql::TRow& linha, int desde, TKxDataSet* ds, const char* const* campos, int quantos);

} // namespace fintravatitulo
