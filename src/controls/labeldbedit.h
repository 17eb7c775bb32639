/*
 * Gives the names under which the screens place their data-aware edits, combo boxes, lookup
 * combos, memos, check boxes and navigator. Each is a final class with no members of its own that
 * takes over all of its base's constructors, so it behaves exactly like that base but has its own
 * class name.
 */
#pragma once

// The names under which the screens place the data-aware controls.
#include "kxdbcheckbox.h"
#include "kxdbcombobox.h"
#include "kxdbedit.h"
#include "kxdblookupcombobox.h"
#include "kxdbmemo.h"
#include "kxtoolnavigator.h"

class TLabelDBEdit final : public TKxDBEdit {
    Q_OBJECT
public:
    using TKxDBEdit::TKxDBEdit;
};

class TLabelDBComboBox final : public TKxDBComboBox {
    Q_OBJECT
public:
    using TKxDBComboBox::TKxDBComboBox;
};

class TLabelDBLookupCmb final : public TKxDBLookupComboBox {
    Q_OBJECT
public:
    using TKxDBLookupComboBox::TKxDBLookupComboBox;
};

class TLabelDBMemo final : public TKxDBMemo {
    Q_OBJECT
public:
    using TKxDBMemo::TKxDBMemo;
};

class TLabelDbCheckBox final : public TKxDbCheckBox {
    Q_OBJECT
public:
    using TKxDbCheckBox::TKxDbCheckBox;
};

class TToolNavigator final : public TKxToolNavigator {
    Q_OBJECT
public:
    using TKxToolNavigator::TKxToolNavigator;
};
