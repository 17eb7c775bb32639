// Expenses: the split adding up to the value, the remaining value of a new
// split row, the company kept from the insertion, and closed expenses.
#include "despesa.h"
#include "despesaaproprateio.h"
#include "despesahandle.h"

#include "fintestes.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "kxfield.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QDate>

#include <gtest/gtest.h>

#include <memory>

namespace despesa_test {

using fintestes::Dec;

// Returns the first column of the first row, or a null QVariant when the query returns no rows.
QVariant Valor(const QString& sql)
{
    std::unique_ptr<TKxDataSet> query = OpenSQL(sql);
    return query->IsEmpty() ? QVariant() : query->Fields(0)->Value();
}

// Expense classification 70 ("ALUGUEL") and company 2.
class DespesaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default session is set up before the inserts, and TearDown returns the session to
        // company 1, because one test switches to company 2.
        fintestes::SessaoPadrao();
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, RECEITADESPESA) VALUES (70, 'ALUGUEL', 'D')",
            "INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, NomeReduzido, Fk_Municipio, Fk_Preferencia, fk_uf) "
            "VALUES (2, 'FILIAL NORTE', 'FILIAL', 1, 1, 'SP')",
        });
    }

    void TearDown() override { RunTimeSession()->SetCompany(1); }

    // A new expense of `valor` with one split row per value in `rateios`.
    void Nova(TDespesa& despesa, const char* valor, std::initializer_list<const char*> rateios)
    {
        despesa.LoadNew();
        despesa.Append();
        despesa.SetFieldAsDateTime(TDespesa::Data, QDateTime(QDate(2026, 5, 10), QTime()));
        despesa.SetFieldAsInteger(TDespesa::fk_CliFor, 70);
        despesa.SetFieldDecimal(TDespesa::Valor, Dec(valor));
        TDespesaApropRateio* rateio = despesa.GetApropRateio();
        for (const char* parte : rateios) {
            rateio->Append();
            rateio->SetFieldAsInteger(TDespesaApropRateio::fk_ApropFinan, 1);
            rateio->SetFieldDecimal(TDespesaApropRateio::ValorRateio, Dec(parte));
            rateio->Post();
        }
    }

    // Turns an EKxError from ApplyUpdates into its message. Success gives an empty string.
    static QString Grava(TDespesa& despesa)
    {
        try {
            despesa.ApplyUpdates();
            return {};
        } catch (const EKxError& erro) {
            return erro.Message();
        }
    }

    TKxTestDatabase m_db;
};

TEST_F(DespesaTest, SplitMustAddUpToTheValue)
{
    struct Caso {
        const char* nome;
        const char* valor;
        std::initializer_list<const char*> rateios;
        bool grava;
    };
    // Only the first case may save. The others differ by one cent, by having no rows, or by
    // 0.0001, so the comparison is made at four places.
    const Caso casos[] = {
        {"60 + 40 of 100", "100.00", {"60.00", "40.00"}, true},
        {"60 + 39.99 of 100", "100.00", {"60.00", "39.99"}, false},
        {"no split", "100.00", {}, false},
        {"one ten-thousandth over", "10.0000", {"10.0001"}, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TDespesa despesa;
        Nova(despesa, caso.valor, caso.rateios);
        const QString erro = Grava(despesa);
        if (caso.grava) {
            EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
        } else {
            EXPECT_EQ(erro, QStringLiteral("-Valor do Rateio diferente do valor da Despesa."));
            // The failed insert is discarded, so the next case starts its own expense.
            despesa.Cancel();
        }
    }
    // Only the 60 + 40 case reached the table: one expense, two split rows, and status open.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM DESPESA")).toInt(), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM DESPESAAPROPRATEIO")).toInt(), 2);
    EXPECT_EQ(Valor(QStringLiteral("SELECT FK_DESPESASTATUS FROM DESPESA")).toInt(), TDespesa::StatusAberta);
}

TEST_F(DespesaTest, RemainingValueOfTheSplit)
{
    TDespesa despesa;
    Nova(despesa, "100.00", {"70.00"});
    // 100 - 70 leaves 30. A split of 70 + 40 exceeds 100, and the expected remainder is 0, not
    // -10.
    EXPECT_EQ(TDespesaHandle::ValorRestanteRateio(&despesa), Dec("30.00"));
    Nova(despesa, "100.00", {"70.00", "40.00"});
    EXPECT_EQ(TDespesaHandle::ValorRestanteRateio(&despesa), Dec("0"));
    despesa.Cancel();
}

// Saving an expense again under another session company moved it into that
// company's titles.
TEST_F(DespesaTest, SavingUnderAnotherSessionCompanyKeepsTheCompany)
{
    TDespesa despesa;
    Nova(despesa, "50.00", {"50.00"});
    ASSERT_TRUE(Grava(despesa).isEmpty());
    const qint64 chave = despesa.GetFieldAsLargeInt(TDespesa::pk_Despesa);

    // The expense saved under company 1 is reloaded and edited under company 2. The stored company
    // must stay 1, so the row reads "1/revista".
    RunTimeSession()->SetCompany(2);
    TDespesa outra;
    ASSERT_TRUE(outra.LoadByPk(chave));
    outra.Edit();
    outra.SetFieldAsString(TDespesa::Obs, QStringLiteral("revista"));
    ASSERT_TRUE(Grava(outra).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT FK_EMPRESA || '/' || OBS FROM DESPESA WHERE PK_DESPESA = %1").arg(chave))
                  .toString(),
              QStringLiteral("1/revista"));
}

TEST_F(DespesaTest, ExpenseWithItsTitleMadeRefusesEdit)
{
    TDespesa despesa;
    Nova(despesa, "50.00", {"50.00"});
    ASSERT_TRUE(Grava(despesa).isEmpty());
    const qint64 chave = despesa.GetFieldAsLargeInt(TDespesa::pk_Despesa);
    // The status is changed directly in the table, and LoadByPk rereads it. Edit must then throw,
    // and the dataset must stay out of edit.
    m_db.Execute({QStringLiteral("UPDATE DESPESA SET FK_DESPESASTATUS = 3 WHERE PK_DESPESA = %1").arg(chave)});
    ASSERT_TRUE(despesa.LoadByPk(chave));
    try {
        despesa.Edit();
        FAIL() << "a closed expense went into edit";
    } catch (const EKxError& erro) {
        EXPECT_EQ(erro.Message(), QStringLiteral("-Despesa já gerou título a pagar; alteração não permitida!"));
    }
    EXPECT_FALSE(despesa.IsEditing());
}

}  // namespace despesa_test
