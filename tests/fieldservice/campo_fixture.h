/*
 * Shared base for the field-service tests. SetUp seeds client 100 with its single contact 7, state
 * SP and municipality 900, the products GER, FOLEO, FAR and CORR, and contract 50 of client 100
 * for company 1. It then makes company 1 the session's company. Tests add machines with
 * Equipamento, switch CONFIGGERAL flags with Configura and compare query results as flat text from
 * Texto. MensagemDe turns a thrown EKxError into text an assertion can compare. kRemessa is a list
 * of statements that a test runs itself when it needs a remittance note.
 */
#pragma once

// A database with what the machines and their service orders need: a client
// with a contact, a machine group product and three parts, a municipality and
// an active equipment contract delivering to the client; and what a
// remittance note of the contract needs.
#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <functional>

namespace campotest {

// Runs the action and returns the trimmed message of the EKxError it throws. When nothing is
// thrown it returns "<no exception>", so a message comparison fails with readable text. Exceptions
// of other types pass through.
inline QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& erro) {
        return erro.Message().trimmed();
    }
    return QStringLiteral("<no exception>");
}

// What the remittance note needs: the client's billing address and the
// company's remittance complement with its operation, formula and physical
// operation.
inline const QStringList kRemessa{
    "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) "
    "MATCHING (PK_UNIDADEFISICA)",
    "UPDATE FATPRODUTO SET FK_UNIDADEVENDA = 'UN'",
    "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENDDEFAULT, FATURAMENTO, FK_UF, FK_MUNICIPIO) "
    "VALUES (301, 100, '1', '1', 'SP', 900)",
    "UPDATE OR INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, AUTOFISCALPADRAO) VALUES (61, 'REMESSA LOCACAO', '1') "
    "MATCHING (PK_OPERNOTA)",
    "INSERT INTO AUTOFISCALPADRAO (PK_AUTOFISCALPADRAO, FK_OPERNOTA, FK_MACROPJ, FK_MACROPF) VALUES (61, 61, 'R1', 'R1')",
    "UPDATE OR INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, SAIDA, MACROATIVA) VALUES ('R1', 'REMESSA', '1', '1') "
    "MATCHING (PK_MACRO)",
    "UPDATE OR INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (62, 'REMESSA', 1) "
    "MATCHING (PK_OPERFISICA)",
    "INSERT INTO PEDIDONOTACOMPLEMENTO (PK_PEDIDONOTACOMPLEMENTO, FK_OPERNOTAFINALIDADE, FK_MACRO, FK_OPERFISICA, "
    "ATIVO, DESDOBRAMENTOIPI) VALUES (41, 61, 'R1', 62, 1, '0')",
    "INSERT INTO PEDIDONOTACOMPLEMENTOLINK (PK_PEDIDONOTACOMPLEMENTOLINK, FK_PEDIDONOTACOMPLEMENTO, IDLINK, TIPOLINK) "
    "VALUES (41, 41, 1, 7)",
};

// Every test gets its own TKxTestDatabase through m_db, seeded again in each SetUp.
class CampoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, SITUACAO) VALUES (100, 'CONSTRUTORA ALFA', '1', 'A')",
            "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME, FONE) VALUES (7, 100, 'JOSE', "
            "'1133334444')",
            "UPDATE OR INSERT INTO ALLUF (PK_UF) VALUES ('SP') MATCHING (PK_UF)",
            "INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF) VALUES (900, 'SOROCABA', 'SP')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO) VALUES ('GER', "
            "'GERADOR', 'GERADOR', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO) VALUES ('FOLEO', "
            "'FILTRO DE OLEO', 'FILTRO OLEO', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO) VALUES ('FAR', "
            "'FILTRO DE AR', 'FILTRO AR', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO) VALUES ('CORR', "
            "'CORREIA', 'CORREIA', '1')",
            "INSERT INTO FATCONTRATOSERVICO (PK_CONTRATOSERVICO, FK_CLIFOR, NUMERO, LOCALENTREGA, FK_CONTATOCLIFOR, "
            "FK_EMPRESAS, FK_STATUSCONTRATOSERVICO, TIPOCONTRATOSERVICO, ENDERECOENTREGA, NUMEROENTREGA, "
            "COMPLEMENTOENTREGA, BAIRROENTREGA, CEPENTREGA, PONTOREFERENCIA, FK_UF, FK_MUNICIPIO, PAGINAGUIA, "
            "LINHAGUIA, COLUNAGUIA) VALUES (50, 100, 'CTR000789', 'OBRA CENTRO', 7, 1, 5, 'C', 'RUA DAS FLORES', "
            "'120', 'GALPAO 2', 'CENTRO', '18000000', 'AO LADO DA PRACA', 'SP', 900, '12', '3', 'B')",
        });
        // Company 1 matches FK_EMPRESAS on the contract and on the machines that Equipamento
        // inserts.
        RunTimeSession()->SetCompany(1);
    }

    // Inserts a GER machine with the given key; the situation defaults to "D". Both values are
    // bound as parameters.
    void Equipamento(const QString& numero, const QString& situacao = QStringLiteral("D"))
    {
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("INSERT INTO MANEQUIPAMENTO (PK_EQUIPAMENTO, FK_EMPRESAS, FK_PRODUTO, DESCRICAO, "
                                   "MODELOMAQUINA, UNIDADECONTROLE, MEDIDOR, FK_SITUACAOEQUIPAMENTO, ATIVO) VALUES "
                                   "(:N, 1, 'GER', 'GERADOR 150 KVA', 'G150', 'HR', 'HORIMETRO', :S, '1')"),
                    {{QStringLiteral("N"), numero}, {QStringLiteral("S"), situacao}});
    }

    // Sets the named CONFIGGERAL column to '1' or '0' on every row of the table. The name is
    // spliced into the SQL text, so it must be a column name.
    void Configura(const char* parametro, bool ligado)
    {
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET %1 = '%2'")
                          .arg(QLatin1String(parametro), ligado ? QStringLiteral("1") : QStringLiteral("0"))});
    }

    // Each value is trimmed, values within a row are joined by spaces and rows by '|', e.g. "GER
    // 1|FOLEO 1".
    QString Texto(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql)) {
            QStringList partes;
            for (const QVariant& valor : linha)
                partes << kxsql::Text(valor).trimmed();
            linhas << partes.join(QLatin1Char(' '));
        }
        return linhas.join(QLatin1Char('|'));
    }

    TKxTestDatabase m_db;
};

} // namespace campotest
