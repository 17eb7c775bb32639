#pragma once

#include "kxconnection.h"
#include "kxexception.h"

#include <QString>

#include <atomic>
#include <functional>

// Runs a posting in a transaction of its own on the connection and, after an
// update conflict, runs it whole again, as a document's save does (at most
// `tentativas` times). Gives the message of any other failure, empty when
// the posting went through; `conflitos`, when given, counts the reruns.
inline QString PostaComRetentativa(TKxConnection* conexao, const std::function<void()>& posta,
                                   std::atomic<int>* conflitos = nullptr, int tentativas = 20)
{
    for (int tentativa = 0; tentativa < tentativas; ++tentativa) {
        try {
            conexao->StartTransaction();
            posta();
            conexao->Commit();
            return QString();
        } catch (const EKxDatabaseError& e) {
            try {
                conexao->Rollback();
            } catch (const EKxError&) {
            }
            if (!e.IsUpdateConflict())
                return e.Message();
            if (conflitos)
                ++*conflitos;
        } catch (const EKxError& e) {
            return e.Message();
        }
    }
    return QString();
}
