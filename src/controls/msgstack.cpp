/*
 * Holds messages addressed to screens in one vector: Push appends, and Pop walks from the newest
 * end and marks its match taken rather than erasing it, so indexes read through Count and
 * Addressee stay valid. Taken entries are removed only by Compacta, which Pop runs when nothing
 * matches.
 */
#include "msgstack.h"

#include "grobject.h"

namespace MsgStackImpl {

const QString Taken = QStringLiteral("#");

} // namespace MsgStackImpl

TMsgObject::TMsgObject(QObject* object)
    : m_qt(object)
{
}

TMsgObject::TMsgObject(TGRObject* object)
{
    // A null object leaves m_watch empty, so GRObject answers nullptr.
    if (object)
        m_watch = std::make_shared<TGRObject>(object);
}

TGRObject* TMsgObject::GRObject() const
{
    return m_watch ? m_watch->Boss() : nullptr;
}

void TMsgStack::Push(const TMsgObject& object, const QString& formName, const TParamsArray& params)
{
    m_entries.append({formName, object, params});
}

bool TMsgStack::Pop(const QObject* form, TMsgObject& object, TParamsArray& params)
{
    return Pop(form ? form->objectName() : QString(), object, params);
}

bool TMsgStack::Pop(const QString& formName, TMsgObject& object, TParamsArray& params)
{
    for (int i = m_entries.size() - 1; i >= 0; --i) {
        Entry& entry = m_entries[i];
        if (entry.formName == MsgStackImpl::Taken)
            continue;
        // An empty addressee matches any form; otherwise names match ignoring case, so a form
        // named Clientes takes an entry posted to CLIENTES.
        if (entry.formName.isEmpty() || entry.formName.compare(formName, Qt::CaseInsensitive) == 0) {
            object = entry.object;
            params = entry.params;
            entry.formName = MsgStackImpl::Taken;
            // The taken entry lets go of its object at once.
            entry.object = TMsgObject();
            entry.params.clear();
            return true;
        }
    }
    Compacta();
    return false;
}

void TMsgStack::Compacta()
{
    m_entries.removeIf([](const Entry& entry) { return entry.formName == MsgStackImpl::Taken; });
}
