#pragma once

// A new database with the session on company 1, and the means to make the
// tables of other finance areas that a test reads when their scripts have not
// landed yet (a table that exists only gets the columns it lacks).
#include "kxexception.h"
#include "runtimesession.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace bancos_fixture {

inline QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& error) {
        return error.Message();
    }
    return QStringLiteral("<sem exceção>");
}

class BancosTest : public ::testing::Test {
protected:
    void SetUp() override { RunTimeSession()->SetCompany(1); }

    TKxConnection* Db() const { return m_db.Connection(); }

    bool Existe(const QString& sql, const QVariantMap& params) const
    {
        return !kxsql::Select(m_db.Connection(), sql, params).isEmpty();
    }

    void GaranteTabela(const QString& tabela, const QStringList& colunas)
    {
        if (!Existe(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :T"), {{"T", tabela}})) {
            m_db.Execute({QStringLiteral("CREATE TABLE %1 (%2)").arg(tabela, colunas.join(QStringLiteral(", ")))});
            return;
        }
        for (const QString& coluna : colunas) {
            const QString nome = coluna.section(QLatin1Char(' '), 0, 0);
            if (!Existe(QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T "
                                       "AND RDB$FIELD_NAME = :C"),
                        {{"T", tabela}, {"C", nome}}))
                m_db.Execute({QStringLiteral("ALTER TABLE %1 ADD %2")
                                  .arg(tabela, QString(coluna).remove(QStringLiteral(" NOT NULL PRIMARY KEY")))});
        }
    }

    // A second company (2, without a finance preference) and a bank with a
    // branch: 001 "BANCO DO BRASIL S.A.", branch 10 "CENTRO" in São Paulo.
    void CriaBancoEAgencia()
    {
        m_db.Execute({
            "INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA, FK_MUNICIPIO, FK_PREFERENCIA, FK_UF) "
            "VALUES (2, 'FILIAL', 1, 1, 'SP')",
            "UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO, NOMEREDUZIDO) "
            "VALUES ('001', 'BANCO DO BRASIL S.A.', 'BB')",
            "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA, DIGITO, NOME, FK_MUNICIPIO, "
            "FK_UF) VALUES (10, '001', '1234', '5', 'CENTRO', 1, 'SP')",
        });
    }

    // An account of the company at branch 10; flags "1"/"0".
    void Conta(int chave, int empresa, const QString& codigo, const QString& numero, const char* fluxo = "1",
               const char* perda = "0")
    {
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, CODIGO, "
                                   "FK_AGENCIABANCARIA, NUMERO, DIGITO, DESCRICAO, COMPOEFLUXOCAIXA, CONTAPADRAOPERDA) "
                                   "VALUES (:K, :E, :C, 10, :N, '0', 'TITULAR', :F, :P)"),
                    {{"K", chave},
                     {"E", empresa},
                     {"C", codigo},
                     {"N", numero},
                     {"F", QString::fromLatin1(fluxo)},
                     {"P", QString::fromLatin1(perda)}});
    }

    TKxTestDatabase m_db;
};

} // namespace bancos_fixture
