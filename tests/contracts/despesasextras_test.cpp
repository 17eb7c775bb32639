// Clients' extra expenses: what a new one takes, the product's short
// description, the required data, and an expense already billed kept as billed.
#include "despesasextrascliente.h"
#include "despesasextrasclientedao.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Works like the contracts fixture's helper: returns the trimmed EKxError message, or the marker
// when nothing is thrown.
QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& erro) {
        return erro.Message().trimmed();
    }
    return QStringLiteral("<no exception>");
}

class DespesasExtrasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The two products' short texts (VISITA, DESLOC) differ from their descriptions, so the
        // tests can tell which text an expense copied.
        m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, SITUACAO) VALUES (100, 'CLIENTE', '1', 'A')",
                      "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO) "
                      "VALUES ('S1', 'VISITA TECNICA', 'VISITA', 'S', '1')",
                      "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO) "
                      "VALUES ('S2', 'DESLOCAMENTO', 'DESLOC', 'S', '1')"});
        RunTimeSession()->SetCompany(1);
    }

    static void Grava(TDespesasExtrasCliente& despesa)
    {
        TKxTransacao transacao;
        // Posts a pending edit before ApplyUpdates. If either call throws, Commit is skipped.
        if (despesa.IsEditing())
            despesa.Post();
        despesa.ApplyUpdates(0);
        transacao.Commit();
    }

    qint64 NovaDespesa()
    {
        TDespesasExtrasCliente despesa;
        // A new expense is started by loading key -1 and then appending, the same sequence the
        // required-data test uses.
        despesa.LoadByPk(-1);
        despesa.Append();
        despesa.SetFieldAsInteger(TDespesasExtrasCliente::fk_cliFor, 100);
        despesa.SetFieldAsString(TDespesasExtrasCliente::fk_produto, QStringLiteral("S1"));
        despesa.SetFieldDecimal(TDespesasExtrasCliente::valor, 150.0);
        Grava(despesa);
        // The key is read only after Grava has saved the row.
        return despesa.GetFieldAsLargeInt(TDespesasExtrasCliente::pk_despesasExtrasCliente);
    }

    QString Linha(qint64 chave)
    {
        // The column order is the order the expected strings spell out: company, client, product,
        // date, billed flag, value and short text. DATADESPESA is cast to a date so it can be
        // compared with the server's CURRENT_DATE.
        const auto linhas = kxsql::Select(
            m_db.Connection(),
            QStringLiteral("SELECT FK_EMPRESA, FK_CLIFOR, FK_PRODUTO, CAST(DATADESPESA AS DATE), COBRADO, VALOR, "
                           "DESCRICAORED FROM DESPESASEXTRASCLIENTE WHERE PK_DESPESASEXTRASCLIENTE = :K"),
            {{QStringLiteral("K"), chave}});
        // An unknown key gives an empty string instead of failing on linhas[0].
        if (linhas.isEmpty())
            return {};
        QStringList partes;
        for (const QVariant& valor : linhas[0])
            partes << kxsql::Text(valor).trimmed();
        return partes.join(QLatin1Char(' '));
    }

    TKxTestDatabase m_db;
};

TEST_F(DespesasExtrasTest, NewExpenseTakesCompanyServerDateUnbilledAndTheProductsShortText)
{
    const qint64 chave = NovaDespesa();
    // The server's date goes through the same Text conversion, so the expected line matches
    // however the date is rendered.
    const QString hoje = kxsql::Text(
        kxsql::Select(m_db.Connection(), QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")).value(0).value(0));
    // Company 1 comes from the session, the billed flag starts at 0, the value has four decimals,
    // and S1's short text VISITA has been copied in.
    EXPECT_EQ(Linha(chave), QStringLiteral("1 100 S1 %1 0 150.0000 VISITA").arg(hoje));

    // A change of product brings the new product's short text; the text may be typed over afterwards.
    TDespesasExtrasCliente despesa;
    despesa.LoadByPk(chave);
    despesa.Edit();
    despesa.SetFieldAsString(TDespesasExtrasCliente::fk_produto, QStringLiteral("S2"));
    EXPECT_EQ(despesa.GetFieldAsString(TDespesasExtrasCliente::descricaoRed), QStringLiteral("DESLOC"));
    despesa.SetFieldAsString(TDespesasExtrasCliente::descricaoRed, QStringLiteral("DESLOCAMENTO EXTRA"));
    Grava(despesa);
    // The typed-over text survives the save and is not replaced again by S2's DESLOC.
    EXPECT_TRUE(Linha(chave).endsWith(QStringLiteral("S2 %1 0 150.0000 DESLOCAMENTO EXTRA").arg(hoje)));

    // The search lists it.
    auto pesquisa = TDespesasExtrasClienteDAO::SqlPesquisa().CriaQuery();
    pesquisa->Open();
    // Exactly one row is expected, because this test created only one expense.
    EXPECT_EQ(pesquisa->RecordCount(), 1);
}

TEST_F(DespesasExtrasTest, MissingRequiredDataRefusesTheSave)
{
    TDespesasExtrasCliente despesa;
    despesa.LoadByPk(-1);
    despesa.Append();
    despesa.SetFieldAsString(TDespesasExtrasCliente::fk_produto, QStringLiteral("S1"));
    // No client is set, so any exception counts as a refusal.
    EXPECT_NE(MensagemDe([&] { Grava(despesa); }), QStringLiteral("<no exception>"));
    // A count of 0 shows that the refused save wrote no row.
    EXPECT_EQ(kxsql::Select(m_db.Connection(), QStringLiteral("SELECT COUNT(*) FROM DESPESASEXTRASCLIENTE"))[0][0].toInt(),
              0);
}

TEST_F(DespesasExtrasTest, BilledExpenseCannotBeChangedOrDeleted)
{
    const qint64 chave = NovaDespesa();
    // The billed flag is set with SQL, so only the object's refusal on a later change is tested.
    m_db.Execute({QStringLiteral("UPDATE DESPESASEXTRASCLIENTE SET COBRADO = '1' WHERE PK_DESPESASEXTRASCLIENTE = %1")
                      .arg(chave)});
    const QString antes = Linha(chave);
    // Each action runs on a freshly loaded object, so a refused edit cannot leave state behind for
    // the delete.
    const std::function<void(TDespesasExtrasCliente&)> acoes[] = {
        [](TDespesasExtrasCliente& d) {
            d.Edit();
            d.SetFieldDecimal(TDespesasExtrasCliente::valor, 1.0);
        },
        [](TDespesasExtrasCliente& d) { d.Delete(); },
    };
    for (const auto& acao : acoes) {
        TDespesasExtrasCliente despesa;
        despesa.LoadByPk(chave);
        // Both the edit and the delete must fail with the billed-expense message, and the row must
        // stay unchanged.
        EXPECT_EQ(MensagemDe([&] {
                      acao(despesa);
                      Grava(despesa);
                  }),
                  TDespesasExtrasCliente::MsgDespesaCobrada);
        EXPECT_EQ(Linha(chave), antes);
    }
}

} // namespace
