#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// What the note rules read of a note's electronic-note row. The rows belong
// to the NF-e area, which installs the look-up at start; without it a note
// has no electronic-note row.
struct TNotaNfe {
    QString NumeroRecibo;
    QString TextoRetorno;

    using TConsulta = std::function<std::optional<TNotaNfe>(const QVariant& pkPedidoNota)>;
    // An empty look-up removes it (tests put back what they found).
    static void InstalaConsulta(TConsulta consulta);
    static std::optional<TNotaNfe> Consulta(const QVariant& pkPedidoNota);
};
