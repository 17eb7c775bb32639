// The stock data module on a new database: every shared set opens, a detail
// follows its master, and the average-cost procedures take their inputs bound.
#include "dmestoq.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxvalues.h"
#include "testdatabase.h"

#include <QDate>

#include <gtest/gtest.h>

#include <memory>

namespace {

bool ProcedureExiste(const char* nome)
{
    std::unique_ptr<TKxDataSet> query = OpenSQL(
        QStringLiteral("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = '%1'").arg(QLatin1String(nome)));
    return query->Fields(0)->AsInteger() > 0;
}

class DmEstoqTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dm = std::make_unique<TdmEstoq>();
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TdmEstoq> m_dm;
};

TEST_F(DmEstoqTest, EverySetOpensOnANewDatabase)
{
    const QVector<TKxDataSet*> sets = m_dm->DataSets();
    ASSERT_EQ(sets.size(), 15);
    for (TKxDataSet* set : sets) {
        SCOPED_TRACE(set->Name.toStdString());
        EXPECT_NO_THROW(set->Open());
        EXPECT_TRUE(set->Active());
    }
    // Closed again in reverse order, details before their masters.
    QVector<TKxClientDataSet*> todos(sets.begin(), sets.end());
    SetDataSetsActive(todos, false);
    for (TKxDataSet* set : sets)
        EXPECT_FALSE(set->Active()) << set->Name.toStdString();
}

// Operation 7 with two place lines, operation 8 with none.
TEST_F(DmEstoqTest, PlaceLinesFollowTheirOperation)
{
    m_db.Execute({
        "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
        "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (2, 'LOJA', 1)",
        "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS, ATIVO) VALUES (7, 'TRANSF', 1, '1')",
        "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS, ATIVO) VALUES (8, 'VAZIA', 1, '1')",
        "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, TIPOBAIXA) "
        "VALUES (1, 7, 1, 'S', 'N')",
        "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, TIPOBAIXA) "
        "VALUES (2, 7, 2, 'E', 'N')",
    });
    struct Caso {
        const char* nome;
        int chave;
        int operacoes;
        int linhas;
    } const casos[] = {
        {"an operation with two lines", 7, 1, 2},
        {"an operation without lines", 8, 1, 0},
        // The screen opens the data page with -1 before an operation is chosen.
        {"no operation chosen", -1, 0, 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        m_dm->qFatOperFisicaAdj->Close();
        m_dm->qFatOperFisica->Close();
        m_dm->qFatOperFisica->SetParamByName(QStringLiteral("PK_OPERFISICA"), caso.chave);
        m_dm->qFatOperFisica->Open();
        m_dm->qFatOperFisicaAdj->Open();
        EXPECT_EQ(m_dm->qFatOperFisica->RecordCount(), caso.operacoes);
        EXPECT_EQ(m_dm->qFatOperFisicaAdj->RecordCount(), caso.linhas);
    }
}

TEST_F(DmEstoqTest, TheDefaultPlaceOfAProductComesFirst)
{
    m_db.Execute({
        "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
        "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (2, 'LOJA', 1)",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P1', 'PARAFUSO')",
        "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ESTOQUEDEFAULT) "
        "VALUES (1, 'P1', 1, 1, '0')",
        "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ESTOQUEDEFAULT) "
        "VALUES (2, 'P1', 1, 2, '1')",
    });
    TKxDataSet* lista = m_dm->qSelLocalEstoqueProduto;
    lista->SetParamByName(QStringLiteral("PK_EMPRESAS"), 1);
    lista->SetParamByName(QStringLiteral("PK_PRODUTO"), QStringLiteral("P1"));
    lista->Open();
    ASSERT_EQ(lista->RecordCount(), 2);
    lista->First();
    EXPECT_EQ(lista->FieldByName(QStringLiteral("DESCRICAO"))->AsString(), QStringLiteral("LOJA"));
    lista->Close();
    lista->SetParamByName(QStringLiteral("PK_PRODUTO"), QStringLiteral("P2"));
    lista->Open();
    EXPECT_TRUE(lista->IsEmpty());
}

TEST_F(DmEstoqTest, TheCostProceduresTakeTheirInputsByName)
{
    TStoredProcEstoque* sp = m_dm->SpPrecoMedioInterbase;
    EXPECT_EQ(sp->ParamNames().size(), 12);
    EXPECT_EQ(sp->Sql(), QStringLiteral("EXECUTE PROCEDURE SP_PRECOMEDIO ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?"));
    EXPECT_EQ(m_dm->SpPrecoMedioRecalcInterbase->ParamNames().size(), 6);
    // A misspelt input is an error, never a silently dropped value.
    EXPECT_THROW(sp->SetParamByName(QStringLiteral("IN_QTD"), 1), EKxError);
    sp->SetParamByName(QStringLiteral("in_qtde"), QVariant::fromValue(TKxDecimal(25, 1)));
    EXPECT_EQ(sp->ParamByName(QStringLiteral("IN_QTDE")).value<TKxDecimal>(), TKxDecimal(25, 1));
    sp->ClearParams();
    EXPECT_TRUE(sp->ParamByName(QStringLiteral("IN_QTDE")).isNull());
}

// A purchase posted through the procedure inside the caller's transaction,
// which the caller then rolls back: nothing stays.
TEST_F(DmEstoqTest, TheCostProcedureRunsInTheCallersTransaction)
{
    if (!ProcedureExiste("SP_PRECOMEDIO"))
        GTEST_SKIP() << "the average-cost procedure is not in this database yet";
    m_db.Execute({"INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO) VALUES ('P1', 'PARAFUSO')"});
    auto contagem = [] {
        return OpenSQL(QStringLiteral("SELECT COUNT(*) FROM FATPRECOMEDIO"))->Fields(0)->AsInteger();
    };
    const int antes = contagem();
    TStoredProcEstoque* sp = m_dm->SpPrecoMedioInterbase;
    sp->ClearParams();
    sp->SetParamByName(QStringLiteral("IN_TIPOTABELA"), QStringLiteral("PERM"));
    sp->SetParamByName(QStringLiteral("IN_DATALANCAMENTO"), QDate(2026, 3, 2));
    sp->SetParamByName(QStringLiteral("IN_FK_EMPRESAS"), 1);
    sp->SetParamByName(QStringLiteral("IN_FK_PRODUTO"), QStringLiteral("P1"));
    sp->SetParamByName(QStringLiteral("IN_TIPO"), QStringLiteral("CO"));
    sp->SetParamByName(QStringLiteral("IN_QTDE"), QVariant::fromValue(TKxDecimal(10, 0)));
    sp->SetParamByName(QStringLiteral("IN_PRECOUNITARIO"),
                       QVariant::fromValue(TKxDecimal(500, 2)));
    TKxConnection* conexao = m_db.Connection();
    conexao->StartTransaction();
    sp->ExecProc();
    EXPECT_TRUE(conexao->InTransaction());
    EXPECT_GT(contagem(), antes);
    conexao->Rollback();
    EXPECT_EQ(contagem(), antes);
}

}  // namespace
