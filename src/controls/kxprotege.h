#pragma once

#include "kxmessages.h"

#include <exception>
#include <utility>

// Runs a handler's work at the screen boundary (no exception may cross the
// event loop): whatever it throws is shown through KxShowError and goes no
// further. True when the work ended without an exception.
template <class F>
bool KxProtege(F&& acao)
{
    try {
        std::forward<F>(acao)();
    } catch (...) {
        KxShowError(std::current_exception());
        return false;
    }
    return true;
}
