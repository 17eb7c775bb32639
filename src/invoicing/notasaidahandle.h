#pragma once

#include <QString>

// Processes of outgoing notes, as class methods.
class TNotaSaidaHandle final {
public:
    TNotaSaidaHandle() = delete;

    // The note statuses for a search form's option list: the keys joined by
    // ",", then ";", then the descriptions joined by ",", in the table's
    // order ("1,2;Digitada,Emitida"); ";" when there is none.
    static QString ListaStatus();
};
