#pragma once

#include "dcobjectchild.h"

#include <QString>

// A user of the dictionary tools; the password is kept in the program's encoded form.
class TDCUser : public TDCObjectChild {
public:
    explicit TDCUser(TGRObject* boss = nullptr);

    QString UserName;
    QString Password;
};
