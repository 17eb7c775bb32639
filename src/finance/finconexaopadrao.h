#pragma once

#include "kxconnection.h"

// Entities bind the default connection when they are made, and some hooks
// read through it: while one of these lives, the default is the caller's
// connection, so what is made or read joins the caller's transaction.
class TfinConexaoPadrao final {
public:
    explicit TfinConexaoPadrao(TKxConnection* c) : m_anterior(TKxConnection::GetDefault())
    {
        TKxConnection::SetDefault(c);
    }
    ~TfinConexaoPadrao() { TKxConnection::SetDefault(m_anterior); }
    TfinConexaoPadrao(const TfinConexaoPadrao&) = delete;
    TfinConexaoPadrao& operator=(const TfinConexaoPadrao&) = delete;

private:
    TKxConnection* m_anterior;
};
