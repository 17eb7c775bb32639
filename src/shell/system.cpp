/*
 * Hands out the wait box it owns, created once on demand, and passes the hint and dictionary
 * managers through to their program-wide getters.
 */
#include "system.h"

#include "hintmanager.h"

#include "dcmetamanager.h"
#include "grfrmmsg.h"

TSystem::TSystem() = default;

TSystem::~TSystem() = default;

THintManager* TSystem::GetHintManager()
{
    return ::GetHintManager();
}

TMessage* TSystem::GetMessage()
{
    if (!m_message)
        m_message = std::make_unique<TMessage>();
    return m_message.get();
}

TDCMetaManager* TSystem::GetMetaManager()
{
    return ::GetMetaManager();
}
