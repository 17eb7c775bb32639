#pragma once

// Workstations that meet through the loopback Firebird server: a database of
// their own on it, a main connection (the default while it lives) that
// prepares and reads the rows, and two more for the workstations that race.
// Header only: the tests that use it link the workflow library, the support
// library does not.
#include "erpinfo.h"
#include "fbdatabase.h"
#include "fintestes.h"
#include "kxconnection.h"
#include "kxschema.h"
#include "runtimesession.h"
#include "kxsql.h"

#include <QString>
#include <QUuid>

#include <gtest/gtest.h>

#include <initializer_list>
#include <stdexcept>

class TEstacoesServidor final {
public:
    // Why the test cannot run here (no server named); empty when it can.
    static QString Indisponivel()
    {
        return qEnvironmentVariable("KOVA_TEST_SERVER").isEmpty() ? QStringLiteral("KOVA_TEST_SERVER is not set")
                                                                  : QString();
    }

    // A fresh database named after `prefixo`, company 1 and operator 1 in session.
    explicit TEstacoesServidor(const QString& prefixo)
    {
        const QString dir = qEnvironmentVariable("KOVA_TEST_SERVER_DIR");
        if (dir.isEmpty()) {
            ADD_FAILURE() << "KOVA_TEST_SERVER_DIR is not set";
            throw std::runtime_error("KOVA_TEST_SERVER_DIR is not set");
        }
        m_params.Server = qEnvironmentVariable("KOVA_TEST_SERVER");
        m_params.Database =
            dir + QLatin1Char('/') + prefixo + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128) +
            QStringLiteral(".fdb");
        m_params.UserName = qEnvironmentVariable("KOVA_TEST_SERVER_USER", QStringLiteral("SYSDBA"));
        m_params.Password = qEnvironmentVariable("KOVA_TEST_SERVER_PASSWORD");
        TKxSchema::CreateDatabase(m_params, false);
        m_criado = true;
        for (TKxConnection* c : {&m_principal, &m_primeira, &m_segunda}) {
            c->SetServer(m_params.Server);
            c->SetDataBase(m_params.Database);
            c->SetUserName(m_params.UserName);
            c->SetPassword(m_params.Password);
            c->Open();
        }
        TKxConnection::SetDefault(&m_principal);
        fintestes::SessaoPadrao();
    }

    ~TEstacoesServidor()
    {
        TKxConnection::SetDefault(m_anterior);
        m_segunda.Close();
        m_primeira.Close();
        m_principal.Close();
        if (!m_criado)
            return;
        try {
            TFbDatabase limpeza;
            limpeza.Attach(m_params);
            limpeza.Drop();
        } catch (...) {
            ADD_FAILURE() << "the server test database was not dropped";
        }
    }

    TEstacoesServidor(const TEstacoesServidor&) = delete;
    TEstacoesServidor& operator=(const TEstacoesServidor&) = delete;

    TKxConnection* Principal() { return &m_principal; }
    TKxConnection* Primeira() { return &m_primeira; }
    TKxConnection* Segunda() { return &m_segunda; }

    void Executa(std::initializer_list<const char*> comandos)
    {
        for (const char* sql : comandos)
            kxsql::Exec(&m_principal, QString::fromLatin1(sql));
    }

    // The first column of the first row, as the main connection reads it now.
    QString Coluna(const QString& sql)
    {
        return fintestes::Coluna(&m_principal, sql);
    }

private:
    TKxConnection* m_anterior = TKxConnection::GetDefault();
    TFbConnectParams m_params;
    bool m_criado = false;
    TKxConnection m_principal, m_primeira, m_segunda;
};
