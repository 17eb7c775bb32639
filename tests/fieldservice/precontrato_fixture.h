/*
 * Seeds a test database with two pre-clients, their service pre-contracts with items, and a price
 * table with tolerances, for tests that work on pre-contracts. SetUp runs the base CampoTest setup
 * first, then the raw inserts, then the PreContrato and Item helpers, so every item finds its
 * contract row already written. LimiteCredito changes credit settings and then reloads the session
 * company's cached preferences. Situacao reads back each contract's kind and its party's marks so
 * a test can compare them after an operation.
 */
#pragma once

// Pre-clients with pre-contracts of the session company: the pre-client 200
// ("OBRAS BETA") with two complete pre-contracts (61 and 62, the second
// without price-table rows) and the pre-client 210 with one lacking its
// billing address (63); a price table 5 with P1 at 100,00 and tolerances of
// 10 % above and 5 % below.
#include "campo_fixture.h"

#include "empresa.h"
#include "prefcomercial.h"

namespace campotest {

class PreContratoTest : public CampoTest {
protected:
    void SetUp() override
    {
        CampoTest::SetUp();
        // Price row 1 gives P1 the price 100 in table 5, with 10 and 5 as TOLERANCIAMAX and
        // TOLERANCIAMIN; read as percentages, the accepted band is 95 to 110, so item 611 at 105
        // falls inside it.
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, PRECLIENTE, SITUACAO, TIPOPESSOA, CPF, "
            "FK_ATIVIDADEEMPRESA) VALUES (200, 'OBRAS BETA LTDA', 'OBRAS BETA', '1', 'A', 'J', '11222333000181', 5)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, PRECLIENTE, SITUACAO, TIPOPESSOA, CPF, "
            "FK_ATIVIDADEEMPRESA) VALUES (210, 'GAMA OBRAS LTDA', 'GAMA', '1', 'A', 'J', '11444777000161', 5)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO) VALUES ('P1', "
            "'LOCACAO GERADOR', 'LOC GERADOR', '1')",
            "INSERT INTO FATTABPRECO (PK_TABPRECO, DESCRICAO) VALUES (5, 'LOCACAO')",
            "INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO, TOLERANCIAMAX, TOLERANCIAMIN) "
            "VALUES (1, 5, 'P1', 100, 10, 5)",
        });
        PreContrato(61, 200, "PC-001", true);
        PreContrato(62, 200, "PC-002", true);
        PreContrato(63, 210, "PC-003", false);
        Item(611, 61, "P1", "105");
        // GER has no FATPRECOVENDA row in table 5, so item 621 at 999 has no reference price to
        // check against.
        Item(621, 62, "GER", "999");
        Item(631, 63, "P1", "100");
    }

    // Every pre-contract has kind 'P', status 2, total 1000, table 5, contact 7 and delivery
    // address 301. Only the key, party, number and billing address vary, and when cobranca is
    // false :COB binds a null QVariant, leaving FK_ENDCOBRANCA null.
    void PreContrato(int chave, int cliente, const char* numero, bool cobranca)
    {
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral(
                        "INSERT INTO FATCONTRATOSERVICO (PK_CONTRATOSERVICO, FK_CLIFOR, NUMERO, EMISSAO, FK_EMPRESAS, "
                        "TIPOCONTRATOSERVICO, FK_STATUSCONTRATOSERVICO, TOTALCONTRATOSERVICO, FK_TABPRECO, "
                        "FK_CONTATOCLIFOR, FK_ENDENTREGANOTA, FK_ENDCOBRANCA, TIPOFRETESAIDA, TIPOFRETEENTRADA, "
                        "TIPOFATURAMENTO, LOCALENTREGA, ENDERECOENTREGA, NUMEROENTREGA, BAIRROENTREGA) VALUES "
                        "(:K, :C, :N, :E, 1, 'P', 2, 1000, 5, 7, 301, :COB, 'C', 'F', 'F', 'OBRA', 'RUA A', '10', "
                        "'CENTRO')"),
                    {{QStringLiteral("K"), chave},
                     {QStringLiteral("C"), cliente},
                     {QStringLiteral("N"), QString::fromLatin1(numero)},
                     {QStringLiteral("E"), Hoje()},
                     {QStringLiteral("COB"), cobranca ? QVariant(301) : QVariant()}});
    }

    // The price text is parsed into a TKxDecimal and bound as one; each item has quantity 1 and
    // item number 1.
    void Item(int chave, int contrato, const char* produto, const char* preco)
    {
        TKxDecimal valor;
        TKxDecimal::TryParse(QString::fromLatin1(preco), &valor);
        kxsql::Exec(m_db.Connection(),
                    QStringLiteral("INSERT INTO FATCONTRATOSERVICOITEM (PK_CONTRATOSERVICOITEM, FK_CONTRATOSERVICO, "
                                   "FK_PRODUTO, PRECOUNITARIO, QTDE, NUMEROITEM) VALUES (:K, :C, :P, :V, 1, 1)"),
                    {{QStringLiteral("K"), chave},
                     {QStringLiteral("C"), contrato},
                     {QStringLiteral("P"), QString::fromLatin1(produto)},
                     {QStringLiteral("V"), QVariant::fromValue(valor)}});
    }

    QDate Hoje() { return m_db.Connection()->DATE(); }

    void LimiteCredito(bool usa, const char* limite)
    {
        // The values are spliced into the SQL text, so limite must be a numeric literal such as
        // "500". Neither UPDATE has a WHERE clause, so every preference row and every party's
        // limit change.
        m_db.Execute({QStringLiteral("UPDATE FATPREFERENCIA SET UTILIZARLIMITECREDITO = '%1'").arg(usa ? 1 : 0),
                      QStringLiteral("UPDATE ALLCLIFOR SET LIMITECREDITO = %1").arg(QString::fromLatin1(limite))});
        // The session company and its commercial preferences are reloaded after the UPDATEs so the
        // session objects hold the new flag and limits.
        TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
        empresa->LoadByPk(1);
        empresa->GetPrefComercial()->LoadByPk(empresa->GetFieldAsInteger(TEmpresa::Fk_Preferencia));
    }

    // Kind of each contract and the party's marks, "61 P 200 1 -|...".
    QString Situacao()
    {
        // Only keys above 60 are read, which are the three pre-contracts seeded here.
        return Texto(QStringLiteral("SELECT CS.PK_CONTRATOSERVICO, CS.TIPOCONTRATOSERVICO, CF.PK_CLIFOR, "
                                    "COALESCE(CF.PRECLIENTE, '-'), COALESCE(CF.CLIENTE, '-') FROM FATCONTRATOSERVICO CS "
                                    "JOIN ALLCLIFOR CF ON CF.PK_CLIFOR = CS.FK_CLIFOR "
                                    "WHERE CS.PK_CONTRATOSERVICO > 60 ORDER BY 1"));
    }
};

} // namespace campotest
