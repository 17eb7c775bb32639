#pragma once

#include "itemnota.h"
#include "pedidonotaimposto.h"

// Keeps a note's items where they stood, and their tax row in step with the
// item, while it lives: the routines over a note walk its items and leave
// the caller's position as they found it.
class TGuardaItensNota final {
public:
    explicit TGuardaItensNota(TItemNota* items) : m_items(items)
    {
        if (m_items->Active()) {
            m_items->PushBookmark();
            m_guardou = true;
        }
    }
    ~TGuardaItensNota()
    {
        try {
            if (m_guardou) {
                m_items->PopBookmark();
                if (!m_items->IsEmpty())
                    m_items->GetImposto()->LocalizaImposto(
                        m_items->FieldOf(TItemPedidoNota::fk_pedidoNotaImposto)->Value());
            }
        } catch (...) {
        }
    }
    TGuardaItensNota(const TGuardaItensNota&) = delete;
    TGuardaItensNota& operator=(const TGuardaItensNota&) = delete;

private:
    TItemNota* m_items;
    bool m_guardou = false;
};
