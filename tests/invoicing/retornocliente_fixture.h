#pragma once

// Goods the firm holds for others, written straight into the tables: client
// 100 (also a supplier) with received incoming notes of March 2026 (note 10
// with items 1001: 10 units pending, 1002: returned whole, 1003: 0,125
// pending; note 11 in status 7; note 12 in status 10; note 13 of supplier
// 400), client 300 of the group, formula M1 whose return, service and
// transfer counterparts are REM, SRV and TRF, and exit operation 9 that is a
// devolution and a transfer.
#include "lancamentos_fixture.h"

#include <QDateTime>

class RetornoClienteFixture : public LancamentosTest {
protected:
    void SetUp() override
    {
        LancamentosTest::SetUp();
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P1', 'PARAFUSO', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P2', 'PORCA', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P3', 'ARRUELA', 'UN')",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) "
            "MATCHING (PK_UNIDADEFISICA)",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (1, 'SAIDA', 1)",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_APROPFINAN) VALUES ('REM', 'REMESSA', 7)",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_APROPFINAN) VALUES ('SRV', 'SERVICO', 7)",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_APROPFINAN) VALUES ('TRF', 'TRANSFERENCIA', 7)",
            "UPDATE FATMACRO SET FK_MACROREMESSA = 'REM', FK_MACROSERVICO = 'SRV', FK_MACROTRANSF = 'TRF', "
            "FK_OPERFISICA = 1 WHERE PK_MACRO = 'M1'",
            "UPDATE OR INSERT INTO FATCFOP (PK_CFOP, DESCRICAO) VALUES ('5921', 'RETORNO')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SENTIDO, DEVOLUCAO) VALUES (9, 'DEVOLUCAO', 'S', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA) VALUES (300, 'FILIAL', '1', 'J')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENTREGA, ENDDEFAULT, "
            "ENDERECO, FK_UF) VALUES (3001, 300, 1, '1', '1', '1', 'RUA DA FILIAL', 'RJ')",
            // The notes go to the clients' default delivery addresses.
            "UPDATE ALLENDCLIFOR SET ENDDEFAULT = '1' WHERE PK_ENDCLIFOR = 1002",
            "UPDATE ALLCLIFOR SET FK_CONDPAGTO = 1 WHERE PK_CLIFOR IN (100, 300)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA) VALUES (400, 'OUTRO', '1', 'J')",
        });
        // Note 10 (received) of two pending items and one returned whole;
        // note 11 in status 7 and note 12 cancelled-by-return (10); note 13
        // of another supplier.
        Entrada(10, 4, 100);
        InsereItem(1001, 10, false, "P1", "10", "5", Item(1), {{QStringLiteral("QTDDEVOLVIDA"), D("0")}});
        InsereItem(1002, 10, false, "P2", "4", "5", Item(2), {{QStringLiteral("QTDDEVOLVIDA"), D("4")}});
        InsereItem(1003, 10, false, "P3", "10", "2", Item(3), {{QStringLiteral("QTDDEVOLVIDA"), D("9.875")}});
        Entrada(11, 7, 100);
        InsereItem(1101, 11, false, "P1", "3", "5", Item(1));
        Entrada(12, 10, 100);
        InsereItem(1201, 12, false, "P2", "5", "4", Item(1));
        Entrada(13, 4, 400);
        InsereItem(1301, 13, false, "P1", "2", "5", Item(1));
        m_db.Execute({"INSERT INTO ITEMCENTROCUSTO (PK_ITEMCENTROCUSTO, FK_CENTROCUSTO, FK_ITEMPEDIDONOTA, QUANTIDADE) "
                      "VALUES (9001, 10, 1001, 10)",
                      "INSERT INTO NFE (PK_PEDIDONOTA, ID_NFE) VALUES (12, 'NFe33260312')",
                      "INSERT INTO NFE (PK_PEDIDONOTA, ID_NFE) VALUES (10, 'NFe33260310')"});
    }

    void Entrada(int pk, int status, int fornecedor)
    {
        InsereNota(pk, false,
                   {{QStringLiteral("FK_CLIFOR"), fornecedor},
                    {QStringLiteral("DATAGERACAO"), QDateTime(QDate(2026, 3, 10), QTime(9, 0))}},
                   status);
    }

    static QVariantMap Item(int numero)
    {
        return {{QStringLiteral("NUMEROITEM"), numero}, {QStringLiteral("FK_CFOP"), QStringLiteral("5921")}};
    }
};
