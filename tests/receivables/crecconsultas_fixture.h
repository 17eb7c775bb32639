#pragma once

// A new database with the session on company 1 (and a company 2), clients,
// titles and receipts written straight into the tables, for the receivable
// queries, the credit check and the origin operations.
#include "empresa.h"
#include "kxexception.h"
#include "kxvalues.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <QDate>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace crecconsultas_fixture {

inline QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& error) {
        return error.Message();
    }
    return QStringLiteral("<sem exceção>");
}

inline TKxDecimal D(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

struct TTituloTeste {
    qint64 chave;
    qint64 cliente = 10;
    const char* valor = "100.00";
    int situacao = 1;
    int origem = 215;
    qint64 origemId = 500;
    const char* recebido = "0";
    int empresa = 1;
    QDate vencimento = QDate(2026, 1, 10);
    const char* numBancario = "";
};

class CRecTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA, FK_MUNICIPIO, FK_PREFERENCIA, FK_UF) "
            "VALUES (2, 'FILIAL', 1, 1, 'SP')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, LIMITECREDITO) VALUES (10, 'D''ÁVILA & CIA', '1', 10000)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, LIMITECREDITO) VALUES (11, 'OUTRO', '1', 500)",
        });
        RunTimeSession()->SetCompany(1);
    }

    TKxConnection* Db() const { return m_db.Connection(); }

    QVector<kxsql::TRow> Linhas(const QString& sql, const QVariantMap& params = {}) const
    {
        return kxsql::Select(m_db.Connection(), sql, params);
    }

    // A title written as it stands; the received amounts are net and gross alike.
    void Titulo(const TTituloTeste& t)
    {
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_TIPODOC, "
                                   "FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID, DTEMISSAO, DTVENCIMENTO, DTPREVISAOREC, "
                                   "VALORPARCELA, VALORRECEBIDO, VALORBRUTORECEBIDO, NUMBANCARIO, FK_CONTACORRENTE) "
                                   "VALUES (:K, :E, :C, :N, 15, :S, :O, :OID, :EMI, :VENC, :VENC, :V, :R, :R, :NB, 1)"),
                    {{"K", t.chave},
                     {"E", t.empresa},
                     {"C", t.cliente},
                     {"N", QStringLiteral("DOC-%1").arg(t.chave)},
                     {"S", t.situacao},
                     {"O", t.origem},
                     {"OID", t.origemId},
                     {"EMI", QDate(2026, 1, 1)},
                     {"VENC", t.vencimento},
                     {"V", QVariant::fromValue(D(t.valor))},
                     {"R", QVariant::fromValue(D(t.recebido))},
                     {"NB", QString::fromLatin1(t.numBancario)}});
    }

    // A receipt of the title on the date and time given, linked to it.
    void Recebimento(qint64 chave, qint64 titulo, const char* valor, const QDateTime& quando, int situacao = 10)
    {
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("INSERT INTO FINCRECDOCBAIXA (PK_CRECDOCBAIXA, FK_TIPODOC, FK_SITUACAO, "
                                   "DTOCORRENCIA, DTRECEBIMENTO, VALORDOCTOREC) VALUES (:K, 20, :S, :Q, :D, :V)"),
                    {{"K", chave},
                     {"S", situacao},
                     {"Q", quando},
                     {"D", quando.date()},
                     {"V", QVariant::fromValue(D(valor))}});
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("INSERT INTO FINCRECDOCBAIXALINK (PK_CRECDOCBAIXALINK, FK_CREC, FK_CRECDOCBAIXA) "
                                   "VALUES (:K, :T, :B)"),
                    {{"K", chave}, {"T", titulo}, {"B", chave}});
    }

    void Executa(const QString& sql, const QVariantMap& params = {})
    {
        kxsql::Exec(m_db.Connection(), sql, params);
    }

    // The session company's commercial preference, read afresh.
    void PreferenciaComercial(const QString& coluna, const QString& valor)
    {
        Executa(QStringLiteral("UPDATE FATPREFERENCIA SET %1 = :V WHERE PK_PREFERENCIA = 1").arg(coluna),
                {{"V", valor}});
        TPrefComercial* preferencia = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
        preferencia->Close();
        preferencia->Open();
    }

    TKxTestDatabase m_db;
};

}  // namespace crecconsultas_fixture
