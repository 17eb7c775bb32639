#pragma once

#include <QString>

// Receivable processes built on the receivable queries; no state of its own.
// The sellers' portfolio report lives with the receivable screens, which may
// reach the report writer.
class TCRecHandle final {
public:
    TCRecHandle() = delete;

    // The receivable situations for a pick list: the keys joined with ",",
    // then ";", then the texts joined with ",".
    static void ListaSituacoes(QString& lista);
};
