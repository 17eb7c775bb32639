// The accounting-mesh data module: which entry lines and appropriation rows
// its filters show, what deleting an appropriation row takes with it, and
// the refusal of a row without appropriation.
#include "dmfinctbe.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Mesh 1 with rows 11 (debit appropriation 10), 12 (credit 20) and 13
// (appropriation 30, not in FINAPROPFINAN's list once it is removed below);
// row 11 has settlement lines 101, 102 and provision line 103; row 12 has
// settlement line 104.
class DmFinCtbeTest : public ::testing::Test {
protected:
    // A new fixture, and with it a new m_db, is built for each test, so the updates and deletes
    // below never reach another test.
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (10, 'DESP', 'DESPESAS', 'D')",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (20, 'REC', 'RECEITAS', 'C')",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (30, 'OUT', 'OUTRAS', 'C')",
            "INSERT INTO FINMALHACONTABIL (PK_MALHACONTABIL, DESCRICAO, ATIVA) VALUES (1, 'Principal', '1')",
            "INSERT INTO FINMALHAAPROP (PK_MALHAAPROP, FK_MALHACONTABIL, FK_APROPFINAN) VALUES (11, 1, 10)",
            "INSERT INTO FINMALHAAPROP (PK_MALHAAPROP, FK_MALHACONTABIL, FK_APROPFINAN) VALUES (12, 1, 20)",
            "INSERT INTO FINMALHAAPROP (PK_MALHAAPROP, FK_MALHACONTABIL, FK_APROPFINAN) VALUES (13, 1, 30)",
            "INSERT INTO FINMALHACONFIGAPROP (PK_MALHACONFIGAPROP, FK_MALHAAPROP, PROVISAO) VALUES (101, 11, '0')",
            "INSERT INTO FINMALHACONFIGAPROP (PK_MALHACONFIGAPROP, FK_MALHAAPROP, PROVISAO) VALUES (102, 11, '0')",
            "INSERT INTO FINMALHACONFIGAPROP (PK_MALHACONFIGAPROP, FK_MALHAAPROP, PROVISAO) VALUES (103, 11, '1')",
            "INSERT INTO FINMALHACONFIGAPROP (PK_MALHACONFIGAPROP, FK_MALHAAPROP, PROVISAO) VALUES (104, 12, '0')",
        });
    }

    // Puts the same mesh key on the three mesh datasets and opens them: header first, then
    // appropriation rows, then lines, and last the appropriation list. A key that matches no mesh,
    // such as -1, is how a test gets an empty appropriation grid.
    void Abre(qint64 malha)
    {
        for (TKxDataSet* ds : {dm.qFinMalha, dm.qFinMalhaAprop, dm.qFinMalhaConfigAprop})
            ds->SetParamByName(QStringLiteral("PK_MALHACONTABIL"), malha);
        dm.qFinMalha->Open();
        dm.qFinMalhaAprop->Open();
        dm.qFinMalhaConfigAprop->Open();
        dm.qSelApropFinan->Open();
    }

    // Walks from First to Eof, so it sees only the rows the current filter lets through, in
    // dataset order. It leaves the cursor past the last row, so after a call on qFinMalhaAprop a
    // test must move with VaiParaAprop before reading lines again.
    static QStringList Chaves(TKxDataSet* ds, const char* campo)
    {
        QStringList chaves;
        for (ds->First(); !ds->Eof(); ds->Next())
            chaves << ds->FieldByName(QString::fromLatin1(campo))->AsString();
        return chaves;
    }

    QStringList Linhas() { return Chaves(dm.qFinMalhaConfigAprop, "PK_MALHACONFIGAPROP"); }

    // ASSERT_TRUE inside a void helper only returns from the helper, so a failed Locate is
    // reported but the test carries on. Moving the current appropriation row is what filters the
    // lines again for that row.
    void VaiParaAprop(int chave)
    {
        ASSERT_TRUE(dm.qFinMalhaAprop->Locate(QStringLiteral("PK_MALHAAPROP"), chave));
    }

    // Declared before dm, so the test database is built before the data module and destroyed after
    // it.
    TKxTestDatabase m_db;
    TdmFinCtbe dm;
};

// With no current appropriation, the lines stay filtered and show nothing, rather than every line
// of the mesh.
TEST_F(DmFinCtbeTest, SemApropriacaoCorrenteOFiltroNaoMostraLinhas)
{
    Abre(-1);
    EXPECT_TRUE(dm.qFinMalhaAprop->IsEmpty());
    EXPECT_TRUE(dm.qFinMalhaConfigAprop->Filtered());
    EXPECT_TRUE(dm.qFinMalhaConfigAprop->IsEmpty());
}

TEST_F(DmFinCtbeTest, LinhasDaApropriacaoCorrenteEDaProvisao)
{
    Abre(1);
    VaiParaAprop(11);
    EXPECT_EQ(Linhas(), QStringList({"101", "102"}));
    dm.SetProvisao(true);
    EXPECT_EQ(Linhas(), QStringList({"103"}));
    VaiParaAprop(12);
    EXPECT_TRUE(Linhas().isEmpty());
    dm.SetProvisao(false);
    EXPECT_EQ(Linhas(), QStringList({"104"}));
    dm.FiltraConfigAprop(false);
    VaiParaAprop(11);  // the scroll filters again with the provision
    EXPECT_EQ(Linhas(), QStringList({"101", "102"}));
}

// With the filter off, row 11 shows its three lines of both kinds (101, 102, 103). Setting
// provision to false, the value it already holds, must leave that count at 3.
TEST_F(DmFinCtbeTest, SetProvisaoComOValorAtualNaoRefiltra)
{
    Abre(1);
    VaiParaAprop(11);
    dm.FiltraConfigAprop(false);
    ASSERT_EQ(Linhas().size(), 3);
    dm.SetProvisao(false);
    EXPECT_EQ(Linhas().size(), 3);
}

// The appropriation list is closed and reopened around the delete so that it reloads without 30.
// After that, type C keeps credit row 12 and type D keeps debit row 11.
TEST_F(DmFinCtbeTest, TipoDaApropriacaoFiltraAsLinhasDaMalha)
{
    Abre(1);
    // The row whose appropriation is missing from the list stays in both tabs.
    m_db.Execute({"UPDATE FINMALHAAPROP SET FK_APROPFINAN = NULL WHERE PK_MALHAAPROP = 13"});
    dm.qSelApropFinan->Close();
    m_db.Execute({"DELETE FROM FINAPROPFINAN WHERE PK_APROPFINAN = 30"});
    dm.qSelApropFinan->Open();
    struct Caso {
        const char* tipo;
        QStringList visiveis;
    };
    for (const Caso& caso : {Caso{"C", {"12", "13"}}, Caso{"D", {"11", "13"}}}) {
        SCOPED_TRACE(caso.tipo);
        dm.SetTipoAprop(QString::fromLatin1(caso.tipo));
        EXPECT_EQ(Chaves(dm.qFinMalhaAprop, "PK_MALHAAPROP"), caso.visiveis);
    }
}

TEST_F(DmFinCtbeTest, ExcluirApropriacaoLevaAsLinhasDosDoisTipos)
{
    Abre(1);
    dm.SetProvisao(true);
    VaiParaAprop(11);
    dm.qFinMalhaAprop->Delete();
    dm.qFinMalha->ApplyChanges();
    const auto restantes = kxsql::Select(m_db.Connection(),
                                         QStringLiteral("SELECT PK_MALHACONFIGAPROP FROM FINMALHACONFIGAPROP "
                                                        "ORDER BY PK_MALHACONFIGAPROP"));
    ASSERT_EQ(restantes.size(), 1);
    EXPECT_EQ(restantes.first().first().toInt(), 104);
    dm.SetProvisao(false);
}

// Null and 0 each fail at Post with the message below, and Cancel drops the appended row before
// the next try. The row with appropriation 10 posts, and its FK_MALHACONTABIL comes out as 1, the
// open mesh, without being set.
TEST_F(DmFinCtbeTest, ApropriacaoNulaOuZeroNaoEGravada)
{
    Abre(1);
    for (const QVariant& valor : {QVariant(), QVariant(0)}) {
        dm.qFinMalhaAprop->Append();
        dm.qFinMalhaAprop->FieldByName(QStringLiteral("FK_APROPFINAN"))->SetValue(valor);
        try {
            dm.qFinMalhaAprop->Post();
            ADD_FAILURE() << "gravou sem apropriação";
        } catch (const EKxError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("-Apropriação Inválida!"));
        }
        dm.qFinMalhaAprop->Cancel();
    }
    dm.qFinMalhaAprop->Append();
    dm.qFinMalhaAprop->FieldByName(QStringLiteral("FK_APROPFINAN"))->SetValue(10);
    EXPECT_NO_THROW(dm.qFinMalhaAprop->Post());
    EXPECT_EQ(dm.qFinMalhaAprop->FieldByName(QStringLiteral("FK_MALHACONTABIL"))->AsInteger(), 1);
}

}  // namespace
