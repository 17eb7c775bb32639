// A received cheque returned unpaid in simple registration mode: the deposit
// credit is reversed and the client owes the cheque again as a new receivable.
#include "chequeterceirohandle.h"
#include "faturamento.h"

#include "empresa.h"
#include "fintestes.h"
#include "kxconnection.h"
#include "kxsql.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

class ChequeDevolvidoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fintestes::SessaoPadrao();
        InstalaFaturamento();
        m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (100, 'CLIENTE', '1')",
                      fintestes::kContaCaixa,
                      "UPDATE FINPREFERENCIA SET FK_CONTACORRENTE_CREC = 1 WHERE PK_PREFERENCIA = 1",
                      "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, DESCRICAO) VALUES (10, 'DEPOSITOS')",
                      "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, DESCRICAO) VALUES (89, 'CHEQUES DEVOLVIDOS')",
                      "UPDATE FATPREFERENCIA SET CHQTERCEIROSIMPLESCADASTRO = '1'",
                      "INSERT INTO FINCHEQUETERCEIRO (PK_CHEQUETERCEIRO, NUMERO, VALOR, CEDENTE, FK_BANCO, "
                      "FK_CHEQUETERCEIROSTATUS, DATAEMISSAO, DATARECEBIMENTO, FK_CLIFOR) VALUES (7, '000123', 300, "
                      "'MARIA', '001', 1, '2024-04-15', '2024-03-01', 100)"});
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
    }

    QString Coluna(const QString& sql) const { return fintestes::Coluna(m_db.Connection(), sql); }

    TKxTestDatabase m_db;
};

TEST_F(ChequeDevolvidoTest, ReturnReversesTheCreditAndRaisesTheChequesTitle)
{
    ASSERT_EQ(TChequeTerceiroHandle::Deposita({7}, 1, 10, false), 1);
    TChequeTerceiroHandle::ModificaStatus({7}, 5, QDate(2024, 4, 20));
    EXPECT_EQ(Coluna("SELECT FK_CHEQUETERCEIROSTATUS || ' ' || DATADEVOLUCAO FROM FINCHEQUETERCEIRO"), "5 2024-04-20");
    EXPECT_EQ(Coluna("SELECT LIST(FK_SITUACAO) FROM FINMOVCTACORR WHERE FK_ORIGEMDOC = 110"), "4");
    EXPECT_EQ(Coluna("SELECT TRIM(NUMDOCTO) || '|' || CAST(VALORPARCELA AS NUMERIC(18,2)) || '|' || DTVENCIMENTO || "
                     "'|' || DTEMISSAO || '|' || FK_CLIFOR || '|' || FK_ORIGEMDOC || '|' || FK_ORIGEMDOCID || '|' || "
                     "FK_TIPODOC || '|' || FK_SITUACAO || '|' || TRIM(DOCTOINTERNO) FROM FINCREC"),
              "CHQ000123|300.00|2024-04-15|2024-03-01|100|110|7|180|1|Cedente: MARIA");
    EXPECT_EQ(Coluna("SELECT FK_APROPFINAN || '|' || CAST(VALORRATEIO AS NUMERIC(18,2)) FROM FINCRECAPROPRATEIO"),
              "89|300.00");
    // A returned cheque only goes back to the client.
    EXPECT_EQ(TChequeTerceiroHandle::EstadosOferecidos(5, TChequeTerceiroHandle::Status()), QList<int>{6});
}

} // namespace
