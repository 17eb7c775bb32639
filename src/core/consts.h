#pragma once

#include <QString>

// Small routines of the program that need no state.
class TConsts final {
public:
    // Runs a program and returns only once it has ended, with its exit code.
    // The parameters are split as a command line would split them (quotes keep
    // spaces together) and handed to the program as its arguments: no shell
    // ever reads them. A program that cannot be started raises the system's
    // reason. While waiting, the program's windows are repainted and its
    // timers run; the user's clicks and keys wait until the program has ended.
    static int ExecutaEAguarda(const QString& programa, const QString& parametros);
};
