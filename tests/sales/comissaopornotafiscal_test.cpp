// The sellers of a whole order or note as the dialog keeps them: the stored
// ones open as they are, else the client's active sellers and their related
// sellers on the date; marks per instalment; the store removes, updates and
// adds rows (and their marks) over what the document held, all or nothing.
#include "comissaopornotafiscaldao.h"
#include "comissaopornotafiscalhandle.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace comissaopornota_test {
namespace {

// Every Abre call in these tests checks relationships against this date; the dates test places its
// bounds on the day before, on the day itself and on the day after.
const QDate kData(2026, 6, 15);

// Sellers 10 ANA, 11 BRUNO, 13 DIANA, 14 EDUARDO, 15 FABIO (active) and 12
// CARLOS (inactive). Client 100 has sellers 10 and 12; 13 is related to 12
// with open dates. Note 1 stores nothing; note 2 stores 11 (marks 2, 5) and 15.
class ComissaoPorNotaTest : public ::testing::Test {
protected:
    // Each test starts from these rows in a fresh m_db. Restarting both sequences at 100 makes new
    // rows get keys from 100 on, clear of the fixed keys 50, 51, 60 and 61. Tests can then assert
    // on keys, for example that row 51 keeps its key after a store.
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (100, 'CLIENTE', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, SITUACAO) VALUES (10, 'ANA', '1', 'A')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, SITUACAO) VALUES (11, 'BRUNO', '1', 'A')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, SITUACAO) VALUES (12, 'CARLOS', '1', 'I')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, SITUACAO) VALUES (13, 'DIANA', '1', 'A')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, SITUACAO) VALUES (14, 'EDUARDO', '1', 'A')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, SITUACAO) VALUES (15, 'FABIO', '1', 'A')",
            "INSERT INTO FATVENDEDORCLIENTE (PK_VENDEDORCLIENTE, FK_CLIFOR, FK_VENDEDOR) VALUES (1, 100, 10)",
            "INSERT INTO FATVENDEDORCLIENTE (PK_VENDEDORCLIENTE, FK_CLIFOR, FK_VENDEDOR) VALUES (2, 100, 12)",
            "INSERT INTO ALLCLIFORRELACIONADOS (PK_CLIFORRELACIONADOS, FK_CLIFORCENTRAL, FK_CLIFORRELACIONADOS, "
            "FK_TIPORELACIONAMENTO) VALUES (1, 12, 13, 3)",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_CLIFOR) VALUES (1, 100)",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_CLIFOR) VALUES (2, 100)",
            "INSERT INTO PEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_PEDIDONOTA, FK_VENDEDOR, ESCOPOCOMISSAO, "
            "PERCCOMISSAO) VALUES (50, 2, 11, '2', 3)",
            "INSERT INTO PEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_PEDIDONOTA, FK_VENDEDOR, ESCOPOCOMISSAO) "
            "VALUES (51, 2, 15, '0')",
            "INSERT INTO PEDIDONOTAVENDEDORPARC (PK_PEDIDONOTAVENDEDORPARC, FK_PEDIDONOTAVENDEDOR, PARCELA) "
            "VALUES (60, 50, 2)",
            "INSERT INTO PEDIDONOTAVENDEDORPARC (PK_PEDIDONOTAVENDEDORPARC, FK_PEDIDONOTAVENDEDOR, PARCELA) "
            "VALUES (61, 50, 5)",
            "ALTER SEQUENCE PEDIDONOTAVENDEDOR RESTART WITH 100",
            "ALTER SEQUENCE PEDIDONOTAVENDEDORPARC RESTART WITH 100",
        });
    }

    // Flattens each row to its fields joined by '|', with SQL null written as "null" and other
    // values trimmed of blanks. A selected seller 13 with instalment 1 therefore compares as
    // "13|1".
    QStringList Linhas(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(GetDefaultConnection(), sql)) {
            QStringList campos;
            for (const QVariant& valor : linha)
                campos << (valor.isNull() ? QStringLiteral("null") : kxsql::Text(valor).trimmed());
            linhas << campos.join(QLatin1Char('|'));
        }
        return linhas;
    }

    // "seller:flag" of the selected sellers, in the set's order.
    static QStringList Selecionados(TComissaoPorNotaFiscalHandle& handle)
    {
        QStringList linhas;
        TKxDataSet* sel = handle.VendedoresSelecionados();
        for (sel->First(); !sel->Eof(); sel->Next())
            linhas << sel->FieldByName(QStringLiteral("FK_VENDEDOR"))->AsString() + QLatin1Char(':') +
                          sel->FieldByName(QStringLiteral("AdicionadoPeloSistema"))->AsString();
        // Leaves the cursor back on the first selected row, so callers that read fields right
        // after this helper (as the proposal test does) read seller 10's row.
        sel->First();
        return linhas;
    }

    // Keys of the available sellers in the set's order; unlike Selecionados, this leaves the
    // cursor past the last row.
    static QStringList Disponiveis(TComissaoPorNotaFiscalHandle& handle)
    {
        QStringList linhas;
        TKxDataSet* disp = handle.VendedoresDisponiveis();
        for (disp->First(); !disp->Eof(); disp->Next())
            linhas << disp->FieldByName(QStringLiteral("PK_CLIFOR"))->AsString();
        return linhas;
    }

    // Locate moves the selected set's cursor, and the mark and remove calls in the tests act on
    // that row. ASSERT_TRUE in a void helper returns only from the helper; the test itself goes on
    // after a failed locate.
    static void VaiPara(TComissaoPorNotaFiscalHandle& handle, qint64 vendedor)
    {
        ASSERT_TRUE(handle.VendedoresSelecionados()->Locate(QStringLiteral("FK_VENDEDOR"), vendedor));
    }

    // Commit is reached only if handle.Grava returns. When Grava throws, the exception goes to the
    // caller without a commit, and the failing-store test checks that both tables then read as
    // before.
    static void Grava(TComissaoPorNotaFiscalHandle& handle, qint64 documento)
    {
        TKxTransacao tx(GetDefaultConnection());
        handle.Grava(documento);
        tx.Commit();
    }

    TKxTestDatabase m_db;
};

// Note 2 has stored rows, so they open flagged 0 and the client's sellers 10 and 12 are not added.
// Available lists the active sellers not selected: 10, 13 and 14 (12 is inactive, 11 and 15 are
// taken). The selected keys list ends with a comma.
TEST_F(ComissaoPorNotaTest, StoredSellersOpenAsTheyAreWithoutTheClientsProposal)
{
    TComissaoPorNotaFiscalHandle handle;
    handle.Abre(100, 2, kData, false);
    EXPECT_EQ(Selecionados(handle), (QStringList{"11:0", "15:0"}));
    EXPECT_EQ(Disponiveis(handle), (QStringList{"10", "13", "14"}));
    EXPECT_EQ(handle.ListaVendedoresSelecionados(), QStringLiteral("11,15,"));
    EXPECT_EQ(handle.NomeVendedor(15), QStringLiteral("FABIO"));
    VaiPara(handle, 11);
    EXPECT_EQ(handle.ParcelasMarcadas(), (QSet<int>{2, 5}));
}

// Note 1 has no stored rows. Proposed rows carry flag 1, scope "0", no percentage or fixed value,
// and the document key passed to Abre.
TEST_F(ComissaoPorNotaTest, WithoutStoredSellersTheClientsActiveSellersAndTheirRelatedOnesAreProposed)
{
    TComissaoPorNotaFiscalHandle handle;
    handle.Abre(100, 1, kData, false);
    // 12 is inactive and not proposed; 13, related to 12, is.
    EXPECT_EQ(Selecionados(handle), (QStringList{"10:1", "13:1"}));
    EXPECT_EQ(Disponiveis(handle), (QStringList{"11", "14", "15"}));
    TKxDataSet* sel = handle.VendedoresSelecionados();
    EXPECT_EQ(sel->FieldByName(QStringLiteral("ESCOPOCOMISSAO"))->AsString(), QStringLiteral("0"));
    EXPECT_TRUE(sel->FieldByName(QStringLiteral("PERCCOMISSAO"))->IsNull());
    EXPECT_TRUE(sel->FieldByName(QStringLiteral("VALORFIXOCOMISSAO"))->IsNull());
    EXPECT_EQ(sel->FieldByName(QStringLiteral("FK_PEDIDONOTA"))->AsLargeInt(), 1);
}

// Each case stores relationship 2 (from 10 to 14) with the given bounds as raw SQL text. Seller 14
// is proposed only when the start is null or on or before kData and the end is null or on or after
// it; the case with both ends on 15/06 shows that both bounds are inclusive.
TEST_F(ComissaoPorNotaTest, RelationshipDatesAreOpenEndsWhenNullAndBoundTheDateOtherwise)
{
    const struct {
        const char* Inicio;
        const char* Termino;
        bool Adiciona;
    } casos[] = {
        {"null", "null", true},
        {"'2026-06-15'", "'2026-06-15'", true},   // both ends on the date
        {"'2026-06-16'", "null", false},          // begins after the date
        {"null", "'2026-06-14'", false},          // ended before the date
        {"'2026-01-01'", "'2026-12-31'", true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.Inicio) + " " + caso.Termino);
        // Removes the previous case's row so key 2 can be inserted again; on the first pass this
        // deletes nothing.
        kxsql::Exec(GetDefaultConnection(), QStringLiteral("DELETE FROM ALLCLIFORRELACIONADOS WHERE PK_CLIFORRELACIONADOS = 2"));
        kxsql::Exec(GetDefaultConnection(),
                    QStringLiteral("INSERT INTO ALLCLIFORRELACIONADOS (PK_CLIFORRELACIONADOS, FK_CLIFORCENTRAL, "
                                   "FK_CLIFORRELACIONADOS, FK_TIPORELACIONAMENTO, DATAINICIO, DATATERMINO) "
                                   "VALUES (2, 10, 14, 3, %1, %2)")
                        .arg(QString::fromLatin1(caso.Inicio), QString::fromLatin1(caso.Termino)));
        TComissaoPorNotaFiscalHandle handle;
        handle.Abre(100, 1, kData, false);
        EXPECT_EQ(Selecionados(handle).contains(QStringLiteral("14:1")), caso.Adiciona);
    }
}

// Relationship 3 relates 14 to 15. After 15 is located in the available set, AdicionaVendedor and
// AdicionaRelacionados append 15 and then 14, both flagged 1, after the proposal 10 and 13. The
// test reloads the available set itself after each change, passing the selected list, so only 11
// remains and 10 comes back once it is removed.
TEST_F(ComissaoPorNotaTest, AddingBringsTheRelatedSellersAndRemovingGivesTheSellerBack)
{
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("INSERT INTO ALLCLIFORRELACIONADOS (PK_CLIFORRELACIONADOS, FK_CLIFORCENTRAL, "
                               "FK_CLIFORRELACIONADOS, FK_TIPORELACIONAMENTO) VALUES (3, 15, 14, 3)"));
    TComissaoPorNotaFiscalHandle handle;
    handle.Abre(100, 1, kData, false);
    ASSERT_TRUE(handle.VendedoresDisponiveis()->Locate(QStringLiteral("PK_CLIFOR"), 15));
    handle.AdicionaVendedor(1);
    handle.AdicionaRelacionados(1, 15);
    handle.CarregaVendedoresDisponiveis(handle.ListaVendedoresSelecionados());
    EXPECT_EQ(Selecionados(handle), (QStringList{"10:1", "13:1", "15:1", "14:1"}));
    EXPECT_EQ(Disponiveis(handle), (QStringList{"11"}));

    VaiPara(handle, 10);
    handle.RemoveVendedor();
    handle.CarregaVendedoresDisponiveis(handle.ListaVendedoresSelecionados());
    EXPECT_EQ(Disponiveis(handle), (QStringList{"10", "11"}));
}

// Marks belong to the row under the cursor (13 here). A second MarcaParcela(3) adds no duplicate,
// and after DesmarcaParcela(3) only 1 and 7 are stored. Seller 10 gets no marks.
TEST_F(ComissaoPorNotaTest, MarksOneThreeAndSevenThenThreeClearedStoreOneAndSeven)
{
    TComissaoPorNotaFiscalHandle handle;
    handle.Abre(100, 1, kData, false);
    VaiPara(handle, 13);
    for (int parcela : {1, 3, 7})
        handle.MarcaParcela(parcela);
    handle.MarcaParcela(3);  // already marked: still one mark
    EXPECT_EQ(handle.ParcelasMarcadas(), (QSet<int>{1, 3, 7}));
    handle.DesmarcaParcela(3);
    Grava(handle, 1);
    EXPECT_EQ(Linhas("SELECT v.FK_VENDEDOR, p.PARCELA FROM PEDIDONOTAVENDEDORPARC p "
                     "JOIN PEDIDONOTAVENDEDOR v ON v.PK_PEDIDONOTAVENDEDOR = p.FK_PEDIDONOTAVENDEDOR "
                     "WHERE v.FK_PEDIDONOTA = 1 ORDER BY 1, 2"),
              (QStringList{"13|1", "13|7"}));
    // Marks are stored under the stored row's key.
    EXPECT_EQ(Linhas("SELECT COUNT(*) FROM PEDIDONOTAVENDEDORPARC p WHERE NOT EXISTS (SELECT 1 FROM "
                     "PEDIDONOTAVENDEDOR v WHERE v.PK_PEDIDONOTAVENDEDOR = p.FK_PEDIDONOTAVENDEDOR)"),
              (QStringList{"0"}));

    // Reopened, the same marks show; storing again changes nothing.
    TComissaoPorNotaFiscalHandle outro;
    outro.Abre(100, 1, kData, false);
    // Now that note 1 has stored rows, reopening flags both sellers 0 and proposes nothing.
    EXPECT_EQ(Selecionados(outro), (QStringList{"10:0", "13:0"}));
    VaiPara(outro, 13);
    EXPECT_EQ(outro.ParcelasMarcadas(), (QSet<int>{1, 7}));
    // The comparison includes PK_PEDIDONOTAVENDEDORPARC, so a second store that deleted and
    // re-inserted the same marks under new sequence keys would fail it.
    const QStringList antes = Linhas("SELECT PK_PEDIDONOTAVENDEDORPARC, FK_PEDIDONOTAVENDEDOR, PARCELA "
                                     "FROM PEDIDONOTAVENDEDORPARC ORDER BY 1");
    Grava(outro, 1);
    EXPECT_EQ(Linhas("SELECT PK_PEDIDONOTAVENDEDORPARC, FK_PEDIDONOTAVENDEDOR, PARCELA "
                     "FROM PEDIDONOTAVENDEDORPARC ORDER BY 1"),
              antes);
}

// Row 51 is updated in place and keeps its key, and the edited fixed value and note are stored.
// Seller 11's row 50 goes, and its marks 60 and 61 go with it, which leaves PEDIDONOTAVENDEDORPARC
// empty.
TEST_F(ComissaoPorNotaTest, RemovedSellerLosesItsRowAndMarksTheOthersKeepTheirKeys)
{
    TComissaoPorNotaFiscalHandle handle;
    handle.Abre(100, 2, kData, false);
    VaiPara(handle, 15);
    TKxDataSet* sel = handle.VendedoresSelecionados();
    sel->Edit();
    // The text uses a comma as decimal separator and is read back from the table as 12.50.
    sel->FieldByName(QStringLiteral("VALORFIXOCOMISSAO"))->SetAsString(QStringLiteral("12,5"));
    sel->FieldByName(QStringLiteral("OBSERVACAO"))->SetValue(QStringLiteral("FIXO"));
    sel->Post();
    VaiPara(handle, 11);
    handle.RemoveVendedor();
    Grava(handle, 2);
    EXPECT_EQ(Linhas("SELECT PK_PEDIDONOTAVENDEDOR, FK_VENDEDOR, CAST(VALORFIXOCOMISSAO AS NUMERIC(15,2)), "
                     "OBSERVACAO FROM PEDIDONOTAVENDEDOR WHERE FK_PEDIDONOTA = 2"),
              (QStringList{"51|15|12.50|FIXO"}));
    EXPECT_EQ(Linhas("SELECT COUNT(*) FROM PEDIDONOTAVENDEDORPARC"), (QStringList{"0"}));
}

TEST_F(ComissaoPorNotaTest, EmptySelectionDeletesEveryRowOfTheDocument)
{
    TComissaoPorNotaFiscalHandle handle;
    handle.Abre(100, 2, kData, false);
    // The loop ends when the set is empty; the extra call after it checks that removing from an
    // empty set neither throws nor changes anything.
    while (!handle.VendedoresSelecionados()->IsEmpty())
        handle.RemoveVendedor();
    handle.RemoveVendedor();  // nothing left: nothing happens
    Grava(handle, 2);
    // Both counts cover the whole table, and in this fixture only note 2 had rows in them.
    EXPECT_EQ(Linhas("SELECT COUNT(*) FROM PEDIDONOTAVENDEDOR"), (QStringList{"0"}));
    EXPECT_EQ(Linhas("SELECT COUNT(*) FROM PEDIDONOTAVENDEDORPARC"), (QStringList{"0"}));
}

TEST_F(ComissaoPorNotaTest, FailingStoreLeavesTheDatabaseAsBefore)
{
    // The trigger rejects every insert into PEDIDONOTAVENDEDORPARC, so the store fails at the new
    // mark after it has handled the removal of 11 and the new row for 10.
    m_db.Execute({"CREATE EXCEPTION E_TESTE_PARCELA 'parcela recusada'",
                  "CREATE TRIGGER T_TESTE_PARCELA FOR PEDIDONOTAVENDEDORPARC BEFORE INSERT AS "
                  "BEGIN EXCEPTION E_TESTE_PARCELA; END"});
    const QString vendedores = QStringLiteral("SELECT PK_PEDIDONOTAVENDEDOR, FK_VENDEDOR FROM PEDIDONOTAVENDEDOR "
                                              "ORDER BY 1");
    const QString parcelas = QStringLiteral("SELECT PK_PEDIDONOTAVENDEDORPARC, PARCELA FROM PEDIDONOTAVENDEDORPARC "
                                            "ORDER BY 1");
    const QStringList vendedoresAntes = Linhas(vendedores);
    const QStringList parcelasAntes = Linhas(parcelas);
    TComissaoPorNotaFiscalHandle handle;
    handle.Abre(100, 2, kData, false);
    VaiPara(handle, 11);
    handle.RemoveVendedor();
    ASSERT_TRUE(handle.VendedoresDisponiveis()->Locate(QStringLiteral("PK_CLIFOR"), 10));
    handle.AdicionaVendedor(2);
    VaiPara(handle, 10);
    handle.MarcaParcela(4);
    // The exception passes through the Grava helper before its Commit, and the two reads that
    // follow must match the rows taken before the store.
    EXPECT_THROW(Grava(handle, 2), EKxError);
    EXPECT_EQ(Linhas(vendedores), vendedoresAntes);
    EXPECT_EQ(Linhas(parcelas), parcelasAntes);
}

// With the second argument true, each statement must name the contract tables and must not contain
// PEDIDONOTA in any letter case. The document key 7 must reach the statement as the DOCUMENTO
// parameter.
TEST(ComissaoPorNotaDAOTest, ContractStatementsUseTheContractTables)
{
    const struct {
        QString Sql;
        QStringList Contem;
    } casos[] = {
        {TComissaoPorNotaFiscalDAO::SQLVendedoresSelecionados(7, true).Sql,
         {"FROM CONTRATOVENDEDOR cv", "INNER JOIN CONTRATO c", "cv.FK_CONTRATO = :DOCUMENTO"}},
        {TComissaoPorNotaFiscalDAO::SQLVendedoresDocumento(7, true).Sql,
         {"FK_CONTRATO, FK_VENDEDOR", "PK_CONTRATOVENDEDOR, OBSERVACAO FROM CONTRATOVENDEDOR"}},
        {TComissaoPorNotaFiscalDAO::SQLParcelasVendedores(7, true).Sql,
         {"FROM CONTRATOVENDEDORPARC p WHERE p.FK_CONTRATOVENDEDOR IN (SELECT v.PK_CONTRATOVENDEDOR "
          "FROM CONTRATOVENDEDOR v WHERE v.FK_CONTRATO = :DOCUMENTO)"}},
    };
    for (const auto& caso : casos) {
        for (const QString& trecho : caso.Contem)
            EXPECT_TRUE(caso.Sql.contains(trecho)) << caso.Sql.toStdString() << " / " << trecho.toStdString();
        EXPECT_FALSE(caso.Sql.contains(QLatin1String("PEDIDONOTA"), Qt::CaseInsensitive)) << caso.Sql.toStdString();
    }
    EXPECT_EQ(TComissaoPorNotaFiscalDAO::SQLVendedoresSelecionados(7, true).Params.value("DOCUMENTO").toLongLong(), 7);
}

TEST(ComissaoPorNotaDAOTest, KeyListsReachTheStatementOnlyAsIntegers)
{
    // The trailing comma of the key list is dropped; "12,40,7," becomes " AND PK_CLIFOR NOT IN
    // (12,40,7) ", with leading and trailing spaces.
    EXPECT_EQ(TComissaoPorNotaFiscalDAO::ExcluiChaves(QStringLiteral("PK_CLIFOR"), QStringLiteral("12,40,7,")),
              QStringLiteral(" AND PK_CLIFOR NOT IN (12,40,7) "));
    EXPECT_TRUE(TComissaoPorNotaFiscalDAO::ExcluiChaves(QStringLiteral("PK_CLIFOR"), QString()).isEmpty());
    EXPECT_TRUE(TComissaoPorNotaFiscalDAO::SQLPesquisaVendedores(QStringLiteral("5,"))
                    .Sql.contains(QLatin1String("PK_CLIFOR NOT IN (5)")));
    // A list item that is not an integer throws EKxError instead of being pasted into the
    // statement.
    EXPECT_THROW(TComissaoPorNotaFiscalDAO::ExcluiChaves(QStringLiteral("PK_CLIFOR"), QStringLiteral("1) OR (1=1,")),
                 EKxError);
}

} // namespace
} // namespace comissaopornota_test
