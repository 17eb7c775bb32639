/*
 * Keeps one process-wide electronic-note look-up in a function-local static, which InstalaConsulta
 * replaces and Consulta calls; with none installed, Consulta answers that the note has no row.
 */
#include "notanfe.h"

namespace notanfe {

TNotaNfe::TConsulta& Consulta()
{
    static TNotaNfe::TConsulta consulta;
    return consulta;
}

} // namespace notanfe

void TNotaNfe::InstalaConsulta(TConsulta consulta)
{
    notanfe::Consulta() = std::move(consulta);
}

std::optional<TNotaNfe> TNotaNfe::Consulta(const QVariant& pkPedidoNota)
{
    const TConsulta& consulta = notanfe::Consulta();
    if (!consulta)
        return std::nullopt;
    return consulta(pkPedidoNota);
}
