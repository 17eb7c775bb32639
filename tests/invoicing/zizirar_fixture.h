/*
 * Gives a test its own database file in the test work folder with one ZIZIRAR table, and points
 * TNotaSaidaIntegDAO::Source at it for as long as the object lives. The constructor creates the
 * file and table, saves the previous Source and installs a lambda that answers the database and
 * user keys. The destructor restores Source, closes the connection and drops the file. Conexao
 * opens one connection on first use, and Insere and Linhas share it.
 */
#pragma once

// The outside order system's staging database for a test: an embedded file
// of its own in the test's folder with the table ZIZIRAR as that system
// creates it, named to the interchange as "kova.ini" would name it.
#include "notasaidaintegdao.h"

#include "fbdatabase.h"
#include "kxconnection.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <QDateTime>
#include <QUuid>

#include <memory>

class TZizirarTeste {
public:
    struct TLinha {
        int Origem = 0;
        int Contrato = 0;
        bool Lida = false;
        QString Xml;
    };

    TZizirarTeste()
    {
        // A fresh UUID names each instance's file, so no two instances share rows.
        m_params.Database = TKxTestDatabase::WorkDir() + QStringLiteral("/zizirar-") +
                            QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".fdb");
        m_params.UserName = QStringLiteral("SYSDBA");
        TFbDatabase banco;
        banco.Create(m_params);
        banco.ExecuteImmediate(QStringLiteral("CREATE TABLE ZIZIRAR (DTPOSTAGEM TIMESTAMP, ORIGEM INTEGER, "
                                              "CONTRATO INTEGER, LEITURA TIMESTAMP, XML BLOB SUB_TYPE TEXT)"));
        banco.Detach();
        m_fonteAnterior = TNotaSaidaIntegDAO::Source;
        const QString caminho = m_params.Database;
        // Captures the path by value; any key other than the database and user keys resolves to an
        // empty string.
        TNotaSaidaIntegDAO::Source = [caminho](const QString& chave) {
            if (chave == TNotaSaidaIntegDAO::ChaveBanco)
                return caminho;
            if (chave == TNotaSaidaIntegDAO::ChaveUsuario)
                return QStringLiteral("SYSDBA");
            return QString();
        };
    }

    ~TZizirarTeste()
    {
        // Source is restored and the connection closed before Attach and Drop; errors from
        // dropping are swallowed, so the destructor never throws.
        TNotaSaidaIntegDAO::Source = m_fonteAnterior;
        m_conexao.reset();
        try {
            TFbDatabase banco;
            banco.Attach(m_params);
            banco.Drop();
        } catch (...) {
        }
    }

    TZizirarTeste(const TZizirarTeste&) = delete;
    TZizirarTeste& operator=(const TZizirarTeste&) = delete;

    TKxConnection* Conexao()
    {
        if (!m_conexao) {
            m_conexao = std::make_unique<TKxConnection>();
            m_conexao->SetDataBase(m_params.Database);
            m_conexao->SetUserName(m_params.UserName);
            m_conexao->Open();
        }
        return m_conexao.get();
    }

    // A row as the outside system posts it.
    void Insere(const QString& xml, int origem = 1, int contrato = 10, const QDateTime& postagem = {})
    {
        // An invalid postagem is replaced by the current time, and LEITURA stays NULL, so the row
        // reads as unread.
        kxsql::Exec(Conexao(),
                    QStringLiteral("INSERT INTO ZIZIRAR (DTPOSTAGEM, ORIGEM, CONTRATO, XML) VALUES (:D, :O, :C, :X)"),
                    {{QStringLiteral("D"), postagem.isValid() ? postagem : QDateTime::currentDateTime()},
                     {QStringLiteral("O"), origem},
                     {QStringLiteral("C"), contrato},
                     {QStringLiteral("X"), xml}});
    }

    // Every row, in the order posted.
    QVector<TLinha> Linhas()
    {
        QVector<TLinha> linhas;
        for (const kxsql::TRow& r :
             kxsql::Select(Conexao(), QStringLiteral("SELECT ORIGEM, CONTRATO, LEITURA, XML FROM ZIZIRAR "
                                                     "ORDER BY DTPOSTAGEM")))
            linhas << TLinha{r.value(0).toInt(), r.value(1).toInt(), !r.value(2).isNull(), kxsql::Text(r.value(3))};
        return linhas;
    }

    QString Caminho() const { return m_params.Database; }

private:
    TFbConnectParams m_params;
    std::function<QString(const QString&)> m_fonteAnterior;
    std::unique_ptr<TKxConnection> m_conexao;
};
