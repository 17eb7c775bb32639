#pragma once

#include "kxdbcheckboxcustom.h"

// The check box of the screens: "1" checked, "0" unchecked; a record being
// inserted gets "0" in its empty field as soon as the state is read.
class TKxDbCheckBox : public TKxDbCheckBoxCustom {
    Q_OBJECT
public:
    explicit TKxDbCheckBox(QWidget* parent = nullptr);

protected:
    Qt::CheckState GetFieldState() override;
};
