#pragma once

#include "business.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QVariant>

// The objects one kind of foreign key of a document's items points to, one
// per key, read once while the document is open: items that alternate
// products or formulas no longer read them again at every change of row.
// Forget marks them all to be read again at their next use; the objects
// themselves stay, so that a pointer a caller holds stays valid.
template <class T>
class TRelacionadosDocumento {
public:
    // The object of the key, nullptr while the key is null and nothing was
    // asked before; once something was, a null key gives an empty object.
    T* Get(QObject* owner, const QVariant& value)
    {
        if (value.isNull() || !value.isValid()) {
            if (!m_atual)
                return nullptr;
            if (!m_vazio)
                m_vazio = new T(owner);
            if (!m_vazio->Active())
                m_vazio->LoadByPk(QVariant(QStringLiteral("0")));
            m_atual = m_vazio;
            return m_vazio.data();
        }
        const QString chave = value.toString().trimmed().toUpper();
        T* objeto = m_porChave.value(chave).data();
        if (!objeto) {
            objeto = new T(owner);
            objeto->LoadByPk(value);
            m_porChave.insert(chave, objeto);
        } else if (m_vencidos.remove(chave) || !objeto->Active()) {
            objeto->LoadByPk(value);
        }
        m_atual = objeto;
        return objeto;
    }

    void Forget()
    {
        for (auto it = m_porChave.cbegin(); it != m_porChave.cend(); ++it)
            m_vencidos.insert(it.key());
        if (m_vazio)
            m_vazio->Close();
    }

private:
    QHash<QString, QPointer<T>> m_porChave;
    QSet<QString> m_vencidos;
    QPointer<T> m_atual;
    QPointer<T> m_vazio;
};
