#pragma once

#include <QString>

// What the payables and receivables queries share to narrow a listing.
namespace finfiltros {

// The key of the company loaded in the session; 0 when none is loaded.
int EmpresaCarregada();

// "1,2,3" from a typed list, every item checked to be a key; empty for a
// blank list. `oque` names the list in the refusal.
QString ListaChaves(const QString& texto, const QString& oque);

} // namespace finfiltros
