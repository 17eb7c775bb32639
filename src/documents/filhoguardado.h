#pragma once

#include "generic.h"

#include <QString>

// A child a document asks for many times (its items, their links and shares):
// found by its name once, then taken while it is still one of the owner's
// children under that name (names are unique among an owner's children);
// found again otherwise. Checked against the
// owner's list rather than guarded: children ask for their siblings while
// their owner is being destroyed, when its own members are gone.
template <class T>
class TFilhoGuardado final {
public:
    T* Get(const TGeneric* dono, const QString& nome) const
    {
        if (m_filho) {
            QObject* filho = m_filho;
            // The name it was found under, as it stands, spares the
            // case-blind comparison at every question.
            const QString& atual = filho->objectName();
            if (dono->children().contains(filho) &&
                (atual == m_nome || atual.compare(nome, Qt::CaseInsensitive) == 0) &&
                dynamic_cast<T*>(filho) == m_filho)
                return m_filho;
        }
        m_filho = dono->template FindChild<T>(nome);
        m_nome = m_filho ? static_cast<QObject*>(m_filho)->objectName() : QString();
        return m_filho;
    }

private:
    mutable T* m_filho = nullptr;
    mutable QString m_nome;
};
