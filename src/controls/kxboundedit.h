#pragma once

#include "kxedit.h"

class TKxLocateCode;

// The description edit beside a code lookup: upper case, outside the tab
// order, its caption on its right. Its position belongs to the lookup.
class TKXBoundEdit : public TKxEdit {
    Q_OBJECT
public:
    explicit TKXBoundEdit(TKxLocateCode* owner);

    TKxLocateCode* KxLocateCode() const { return m_owner; }
    // The register screen of the looked-up table is open for capturing.
    bool Capturando() const { return m_capturando; }
    void SetCapturando(bool value) { m_capturando = value; }

    // The action button opens the register screen in capture mode.
    void LinkClick() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TKxLocateCode* m_owner;
    bool m_capturando = false;
};
