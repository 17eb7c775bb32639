/*
 * Seeds each test's database with two active clients, the service product S1 priced at 100 on
 * price table 1, four indexes and contract type 1, and selects company 1 for the session. The
 * helpers then build contracts through TContrato, force their status with plain SQL and read
 * results back as flat text. NovoContrato saves through Grava, which posts a pending edit and then
 * applies updates inside a transaction. Texto is what most assertions compare against: values are
 * trimmed and space-joined within a row, and rows are joined by '|'. MensagemDe turns an EKxError
 * into its trimmed message, so tests can compare refusals as plain strings.
 */
#pragma once

// A database with what a service contract needs: two clients, a service with
// a price row, a price table, indexes of each kind and a contract type.
#include "contrato.h"
#include "contratoitem.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <functional>

namespace contratostest {

// Runs the action and returns the trimmed message of any EKxError it throws, or the marker text
// when nothing is thrown. Exceptions of other types are not caught here and reach the test.
inline QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& erro) {
        return erro.Message().trimmed();
    }
    return QStringLiteral("<no exception>");
}

// Reads day/month/year, e.g. "15/02/2024". Text in any other layout gives an invalid QDate, as
// Qt's fromString does.
inline QDate D(const char* texto)
{
    return QDate::fromString(QString::fromLatin1(texto), QStringLiteral("dd/MM/yyyy"));
}

class ContratosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The index and price-table rows use UPDATE OR INSERT … MATCHING, so they succeed whether
        // or not that key already exists, while the plain INSERTs fail on a duplicate key. The
        // last statement makes IPCA the configured contract index, which differs from the IGPM
        // that NovoContrato gives each contract by default.
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, SITUACAO, EMAIL) VALUES (100, 'CLIENTE UM', '1', 'A', "
            "'um@cliente.com.br')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, SITUACAO) VALUES (101, 'CLIENTE DOIS', '1', 'A')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO) "
            "VALUES ('S1', 'SUPORTE MENSAL', 'SUPORTE', 'S', '1')",
            "UPDATE OR INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO, VLRMENSAL, MULTIPLICAVEL) "
            "VALUES ('REAL', 'REAL', '0', '0') MATCHING (PK_INDICE)",
            "UPDATE OR INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO, VLRMENSAL, MULTIPLICAVEL) "
            "VALUES ('IGPM', 'IGP-M', '1', '0') MATCHING (PK_INDICE)",
            "UPDATE OR INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO, VLRMENSAL, MULTIPLICAVEL) "
            "VALUES ('IPCA', 'IPCA', '1', '0') MATCHING (PK_INDICE)",
            "UPDATE OR INSERT INTO ALLINDICE (PK_INDICE, DESCRICAO, VLRMENSAL, MULTIPLICAVEL) "
            "VALUES ('UFIR', 'UFIR', '1', '1') MATCHING (PK_INDICE)",
            "UPDATE OR INSERT INTO FATTABPRECO (PK_TABPRECO, FK_ALLINDICE, DESCRICAO) VALUES (1, 'REAL', 'VAREJO') "
            "MATCHING (PK_TABPRECO)",
            "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO, DESCONTOMAXIMO) "
            "VALUES (900, 1, 'S1', 100, 10)",
            "INSERT INTO CONTRATOTIPO (PK_CONTRATOTIPO, DESCRICAO) VALUES (1, 'SUPORTE')",
            "UPDATE CONFIGGERAL SET FK_INDICECONTRATO = 'IPCA'",
        });
        RunTimeSession()->SetCompany(1);
    }

    static void Grava(TBusiness& objeto)
    {
        TKxTransacao transacao;
        // Post only while a record is still in edit, because ApplyUpdates(0) follows. If either
        // call throws, Commit is skipped.
        if (objeto.IsEditing())
            objeto.Post();
        objeto.ApplyUpdates(0);
        transacao.Commit();
    }

    // A contract of the client with one monthly item of the service,
    // adjusted every `periodoReajuste`, due on `dia`, from `inicio`.
    qint64 NovoContrato(int cliente, const QString& numero, const QDate& inicio = D("01/01/2024"), int dia = 10,
                        int periodoReajuste = 11, const QString& indice = QStringLiteral("IGPM"),
                        const QString& seuPedido = QString())
    {
        TContrato contrato;
        contrato.LoadNew();
        contrato.Append();
        contrato.SetFieldAsInteger(TContrato::fk_clifor, cliente);
        contrato.SetFieldAsString(TContrato::fk_indice, indice);
        contrato.SetFieldAsInteger(TContrato::fk_contratoTipo, 1);
        contrato.SetFieldAsString(TContrato::numeroContrato, numero);
        // The start date is stored with an empty time of day, so only the date matters.
        contrato.SetFieldAsDateTime(TContrato::dataInicioValidade, QDateTime(inicio, QTime()));
        if (!seuPedido.isEmpty())
            contrato.SetFieldAsString(TContrato::seuPedido, seuPedido);
        // The header is posted before any item row is appended to the set that GetItems() returns.
        contrato.Post();
        TContratoItem* item = contrato.GetItems();
        item->Append();
        item->SetFieldAsInteger(TContratoItem::fk_tabPreco, 1);
        item->SetFieldAsString(TContratoItem::fk_Produto, QStringLiteral("S1"));
        item->SetFieldDecimal(TContratoItem::quantidade, 1.0);
        // Quantity 1 at 100 makes each default contract worth 100.00, so two contracts billed
        // together total 200.0000 in the billing tests.
        item->SetFieldDecimal(TContratoItem::precoUnitario, 100.0);
        item->SetFieldAsInteger(TContratoItem::diaVencimentoFatura, dia);
        item->SetFieldAsString(TContratoItem::tipoDiaVencimento, QStringLiteral("2"));
        item->SetFieldAsInteger(TContratoItem::fk_PeriodoReajuste, periodoReajuste);
        item->Post();
        Grava(contrato);
        // The key is read back only after Grava has saved the header.
        return contrato.GetFieldAsLargeInt(TContrato::pk_contrato);
    }

    void Status(qint64 contrato, int status)
    {
        // The status is written with a plain UPDATE rather than through TContrato, so the object's
        // own handling of a status change does not run.
        m_db.Execute({QStringLiteral("UPDATE CONTRATO SET FK_CONTRATOSTATUS = %1 WHERE PK_CONTRATO = %2")
                          .arg(status)
                          .arg(contrato)});
    }

    QString Texto(const QString& sql)
    {
        // Example: rows (1, 'A ') and (2, 'B') become "1 A|2 B". An empty result gives an empty
        // string.
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql)) {
            QStringList partes;
            for (const QVariant& valor : linha)
                partes << kxsql::Text(valor).trimmed();
            linhas << partes.join(QLatin1Char(' '));
        }
        return linhas.join(QLatin1Char('|'));
    }

    int StatusGravado(qint64 contrato)
    {
        // When the key has no row, Texto returns "" and toInt turns it into 0.
        return Texto(QStringLiteral("SELECT FK_CONTRATOSTATUS FROM CONTRATO WHERE PK_CONTRATO = %1").arg(contrato))
            .toInt();
    }

    TKxTestDatabase m_db;
};

} // namespace contratostest
