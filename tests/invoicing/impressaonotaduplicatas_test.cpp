// The duplicates a note's print shows when it has no stored titles: computed
// from its payment condition, due from today while the note is still open,
// and never saved.
#include "impressaonotafiscalhandle.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "notahandle.h"
#include "parcelafinanceira.h"
#include "titulos_fixture.h"

#include <gtest/gtest.h>

namespace {

// Each test creates its note through TitulosTest and then runs Prepara, so whatever
// PrepareNoteDataSet adds to the duplicates set is exactly what a print would show.
class DuplicatasImpressasTest : public TitulosTest {
protected:
    // The hook as the merge calls it: the note's data first, then its duplicates.
    void Prepara(TKxDataSet& duplicatas, int chave)
    {
        // A one-row set holding only pk_pedidoNota is enough to tell the handle which note is
        // being printed; it must reach PrepareNoteDataSet before the duplicates set does.
        TKxDataSet dados;
        TKxFieldDef pk;
        pk.Name = QStringLiteral("pk_pedidoNota");
        pk.DataType = ftInteger;
        dados.FieldDefs() = {pk};
        dados.CreateDataSet();
        dados.Append();
        dados.Fields(0)->SetAsInteger(chave);
        dados.Post();
        TImpressaoNotaFiscalHandle::PrepareNoteDataSet(QStringLiteral("DADOS DA NOTA"), &dados);

        // Builds one field definition; any ftBCD field gets scale 2 and precision 15 whatever
        // tamanho is passed, so Valor compares as a two-decimal amount.
        auto def = [](const char* nome, TFieldType tipo, int tamanho = 0) {
            TKxFieldDef d;
            d.Name = QString::fromLatin1(nome);
            d.DataType = tipo;
            d.Size = tamanho;
            if (tipo == ftBCD) {
                d.Size = 2;
                d.Precision = 15;
            }
            return d;
        };
        duplicatas.FieldDefs() = {def("Numero_Duplicata", ftString, 12), def("Valor", ftBCD),
                                  def("Vencimento", ftDate), def("Emissao", ftTimeStamp)};
        duplicatas.CreateDataSet();
        // The set is created empty here; every record the tests read was appended by the handle
        // during this call.
        TImpressaoNotaFiscalHandle::PrepareNoteDataSet(QStringLiteral("Duplicatas"), &duplicatas);
    }
};

TEST_F(DuplicatasImpressasTest, ABilledNoteShowsItsConditionsInstalmentsFromItsIssueDate)
{
    TNotaTeste n;
    n.total = "400";
    n.status = 2;
    auto nota = Nota(n);
    // The expected instalments come from GeraParcelas followed by AjustaValores, so the comparison
    // uses the same split and rounding as the note's condition, not hand-written values.
    const auto esperadas = TNotaHandle::GeraParcelas(nota.get());
    esperadas->AjustaValores();
    ASSERT_EQ(esperadas->Count(), 2);

    TKxDataSet duplicatas;
    Prepara(duplicatas, n.chave);
    ASSERT_EQ(duplicatas.RecordCount(), 2);
    int i = 0;
    // Records are compared by position: the i-th printed duplicate must match the i-th generated
    // instalment in number, due date and value.
    for (duplicatas.First(); !duplicatas.Eof(); duplicatas.Next(), ++i) {
        EXPECT_EQ(duplicatas.FieldByName(QStringLiteral("Numero_Duplicata"))->AsString(), esperadas->GetItem(i)->Numero);
        EXPECT_EQ(duplicatas.FieldByName(QStringLiteral("Vencimento"))->AsDate(), esperadas->GetItem(i)->Vencimento);
        EXPECT_EQ(duplicatas.FieldByName(QStringLiteral("Valor"))->AsBCD(), esperadas->GetItem(i)->Valor);
    }
}

TEST_F(DuplicatasImpressasTest, AnOpenNoteFallsDueFromTodayAndIsNotSaved)
{
    TNotaTeste n;
    n.total = "400";
    n.status = 1;
    Nota(n);
    TKxDataSet duplicatas;
    Prepara(duplicatas, n.chave);
    ASSERT_EQ(duplicatas.RecordCount(), 2);
    duplicatas.First();
    // The due date is checked with EXPECT_GE against today plus 28 days rather than for equality,
    // so it passes however the payment condition counts its first term, but fails if the
    // instalment were counted from the note's stored issue date in the past.
    EXPECT_GE(duplicatas.FieldByName(QStringLiteral("Vencimento"))->AsDate(), QDate::currentDate().addDays(28));

    TNotaSaida guardada;
    // Reloading the note from the table shows what was stored; its issue date is still the one set
    // before printing, so computing the duplicates with today's date changed nothing on disk.
    ASSERT_TRUE(guardada.LoadByPk(n.chave));
    EXPECT_EQ(guardada.GetFieldAsDateTime(TNotaSaida::dataEmissao).date(), QDate(2026, 3, 10));
}

TEST_F(DuplicatasImpressasTest, ANoteThatIsNotThereAddsNoDuplicates)
{
    TKxDataSet duplicatas;
    // No note with key 4242 is created in this test, so the handle must leave the set empty
    // instead of failing.
    Prepara(duplicatas, 4242);
    EXPECT_TRUE(duplicatas.IsEmpty());
}

} // namespace
