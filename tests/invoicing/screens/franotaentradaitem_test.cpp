// The incoming-note item editor on its own, hosted by a plain widget: the
// zero-price refusal, the rates of import items, the question about taxes
// typed by hand, the purchase-unit warning, the expenses of import notes and
// the lot registration refused outside the note screens.
#include "franotaentradaitem.h"

#include "../lancamentos_fixture.h"

#include "faturamento.h"
#include "itemnotaentrada.h"
#include "kxdbcheckbox.h"
#include "kxdbedit.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "notaentrada.h"

#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Note 600 of client 100 (commercial address in RJ) with item 6001 of P1 in
// CX, bought in UN; operation 1 is an ordinary one, 12 an import.
class FraNotaEntradaItemTest : public LancamentosTest {
protected:
    void SetUp() override
    {
        LancamentosTest::SetUp();
        m_db.Execute({
            "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO, DESCRICAO, IMPOSTOIMPORT) "
            "VALUES (5, '8471.30.12', 'COMPUTADOR', 16)",
            "INSERT INTO FATCLASSEICMS (PK_CLASSEICMS, DESCRICAO) VALUES (3, 'NORMAL')",
            "INSERT INTO FATCLASSEICMSALIQ (PK_CLASSEICMSALIQ, FK_CLASSEICMS, FK_UF, ALIQICMS) VALUES (1, 3, 'RJ', 18)",
            "UPDATE FATMACRO SET FK_CLASSEICMS = 3 WHERE PK_MACRO = 'M1'",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('UN', 'UNIDADE', 1) MATCHING (PK_UNIDADEFISICA)",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, FATOR) VALUES ('CX', 'CAIXA', 6) MATCHING (PK_UNIDADEFISICA)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA, FK_CLASFISCAL, "
            "PRECOCOMPRA) VALUES ('P1', 'P1', 'UN', 'UN', 5, 7.5)",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, NOTAIMPORTACAO) VALUES (12, 'IMPORTACAO', '1')",
        });
        InstalaFaturamento();
    }

    void TearDown() override
    {
        m_frame.reset();
        m_host.reset();
        m_nota.reset();
    }

    // The note with its item, opened in the editor with the note in edit.
    void Abre(int operacao = 1, const char* importXml = "0", const char* unitario = "10",
              const char* statusCalc = "N", const char* uf = "RJ")
    {
        m_db.Execute({QStringLiteral("UPDATE ALLENDCLIFOR SET FK_UF = '%1' WHERE PK_ENDCLIFOR = 1001").arg(QLatin1String(uf))});
        InsereNota(600, false, {{QStringLiteral("FK_OPERNOTA"), operacao}}, 1);
        m_db.Execute({QStringLiteral("UPDATE NOTAENTRADA SET IMPORTXML = '%1' WHERE PK_PEDIDONOTA = 600")
                          .arg(QLatin1String(importXml))});
        InsereItem(6001, 600, false, "P1", "2", unitario,
                   {{QStringLiteral("FK_UNIDADEFISICA"), QStringLiteral("CX")},
                    {QStringLiteral("FK_CLASFISCAL"), 5},
                    {QStringLiteral("FK_OPERNOTA"), operacao},
                    {QStringLiteral("STATUSCALC"), QString::fromLatin1(statusCalc)},
                    {QStringLiteral("ALIQICMS"), D("7")}});
        InsereItem(6002, 600, false, "P1", "1", "10",
                   {{QStringLiteral("STATUSCALC"), QString::fromLatin1(statusCalc)}});
        m_nota = std::make_unique<TNotaEntrada>();
        ASSERT_TRUE(m_nota->LoadByPk(600));
        m_nota->GetItems()->First();
        m_host = std::make_unique<QWidget>();
        new QVBoxLayout(m_host.get());
        m_frame = std::make_unique<TfraNotaEntradaItem>(m_host.get());
        m_frame->SetItens(m_nota->GetItems());
        m_host->show();
        m_nota->Edit();
    }

    TItemNotaEntrada* Itens() { return m_nota->GetItems(); }

    TKxScriptedMessageSink m_sink;
    std::unique_ptr<TNotaEntrada> m_nota;
    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<TfraNotaEntradaItem> m_frame;
};

TEST_F(FraNotaEntradaItemTest, ZeroUnitPriceIsNotSaved)
{
    Abre(1, "0", "0");
    m_frame->ToolNavigator->ButtonClick(nbEditar);
    m_frame->ToolNavigator->ButtonClick(nbGravar);
    ASSERT_EQ(m_sink.Count(), 1) << m_sink.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_sink.Last().Text, QString::fromUtf8("Produto não permite Valor Unitário igual a zero!"));
    EXPECT_TRUE(Itens()->IsEditing());
}

// The item's totals follow the price and the quantity typed, before the note
// is saved: quantity times unit price, less the discount.
TEST_F(FraNotaEntradaItemTest, ItemTotalsFollowWhatIsTypedBeforeTheNoteIsSaved)
{
    Abre();
    m_frame->ToolNavigator->ButtonClick(nbEditar);
    TItemNotaEntrada* itens = Itens();
    ASSERT_TRUE(itens->IsEditing());
    struct Passo {
        const char* Nome;
        int Coluna;
        const char* Valor;
        const char* Bruto;
        const char* Liquido;
    };
    const Passo passos[] = {
        {"unit price typed", TItemPedidoNota::vlrUnitario, "12.5", "25", "25"},
        {"quantity typed", TItemPedidoNota::quantidade, "3", "37.5", "37.5"},
        {"discount typed", TItemPedidoNota::percDesconto, "10", "37.5", "33.75"},
        {"unit price typed again", TItemPedidoNota::vlrUnitario, "100", "300", "270"},
    };
    for (const Passo& passo : passos) {
        SCOPED_TRACE(passo.Nome);
        itens->SetFieldDecimal(passo.Coluna, Dec(passo.Valor));
        EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::totalBruto), Dec(passo.Bruto));
        EXPECT_EQ(itens->GetFieldAsDecimal(TItemPedidoNota::totalLiquido), Dec(passo.Liquido));
        EXPECT_EQ(m_frame->totalBruto->text(), itens->FieldOf(TItemPedidoNota::totalBruto)->DisplayText());
        EXPECT_EQ(m_frame->totalLiquido->text(), itens->FieldOf(TItemPedidoNota::totalLiquido)->DisplayText());
    }
}

TEST_F(FraNotaEntradaItemTest, ImportItemTakesTheRatesOfItsClassificationAndState)
{
    struct TCaso {
        const char* nome;
        int operacao;
        const char* importXml;
        const char* uf;
        const char* ipi;
        const char* icms;
    };
    const TCaso casos[] = {
        {"import typed by hand", 12, "0", "RJ", "16.0000", "18.0000"},
        {"a state without rate keeps the ICMS rate", 12, "0", "SP", "16.0000", "7.0000"},
        {"a note from the supplier's XML keeps its rates", 12, "1", "RJ", "0.0000", "7.0000"},
        {"not an import", 1, "0", "RJ", "0.0000", "7.0000"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Abre(caso.operacao, caso.importXml, "10", "N", caso.uf);
        m_frame->ToolNavigator->ButtonClick(nbEditar);
        m_frame->ToolNavigator->ButtonClick(nbGravar);
        EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QLatin1Char('|')).toStdString();
        Itens()->First();
        EXPECT_EQ(Itens()->GetFieldAsDecimal(TItemPedidoNota::aliqIPI).Rescaled(4).ToString(),
                  QString::fromLatin1(caso.ipi));
        EXPECT_EQ(Itens()->GetFieldAsDecimal(TItemPedidoNota::aliqICMS).Rescaled(4).ToString(),
                  QString::fromLatin1(caso.icms));
        TearDown();
        m_db.Execute({"DELETE FROM ITEMNOTAENTRADA", "DELETE FROM ITEMNOTA", "DELETE FROM ITEMPEDIDONOTA",
                      "DELETE FROM NOTAENTRADA", "DELETE FROM NOTA", "DELETE FROM PEDIDONOTA",
                      "DELETE FROM PEDIDONOTAIMPOSTO"});
        m_sink.Clear();
    }
}

// Editing an item where taxes were typed by hand asks once; Yes puts every
// such item back to be computed, No keeps them all.
TEST_F(FraNotaEntradaItemTest, TaxesTypedByHandAskedOnceBeforeEditing)
{
    for (const int resposta : {IDYES, IDNO}) {
        SCOPED_TRACE(resposta == IDYES ? "yes" : "no");
        Abre(1, "0", "10", "R");
        m_sink.Answer(resposta);
        m_frame->ToolNavigator->ButtonClick(nbEditar);
        ASSERT_EQ(m_sink.Count(), 1);
        EXPECT_TRUE(m_sink.Last().Text.startsWith(QStringLiteral("Valor dos impostos foram alterados manualmente.")));
        QStringList status;
        const QVariant atual = Itens()->PKValue();
        for (Itens()->First(); !Itens()->Eof(); Itens()->Next())
            status << Itens()->GetFieldAsString(TItemPedidoNota::statusCalc).trimmed();
        EXPECT_EQ(status.join(QLatin1Char(',')), resposta == IDYES ? QStringLiteral("C,C") : QStringLiteral("R,R"));
        EXPECT_EQ(atual.toInt(), 6001);
        TearDown();
        m_db.Execute({"DELETE FROM ITEMNOTAENTRADA", "DELETE FROM ITEMNOTA", "DELETE FROM ITEMPEDIDONOTA",
                      "DELETE FROM NOTAENTRADA", "DELETE FROM NOTA", "DELETE FROM PEDIDONOTA",
                      "DELETE FROM PEDIDONOTAIMPOSTO"});
        m_sink.Clear();
    }
}

TEST_F(FraNotaEntradaItemTest, UnitOtherThanThePurchaseUnitIsWarnedButKept)
{
    Abre();
    m_frame->ToolNavigator->ButtonClick(nbEditar);
    m_frame->FK_UNIDADEFISICAExit();
    EXPECT_EQ(m_frame->Aviso(), QString::fromUtf8("Unidade informada não é a Definida como de Compra."));
    EXPECT_EQ(Itens()->GetFieldAsString(TItemPedidoNota::fk_unidadeFisica).trimmed(), QStringLiteral("CX"));
    Itens()->SetFieldAsString(TItemPedidoNota::fk_unidadeFisica, QStringLiteral("UN"));
    m_frame->FK_UNIDADEFISICAExit();
    EXPECT_TRUE(m_frame->Aviso().isEmpty());
}

TEST_F(FraNotaEntradaItemTest, ExpensesEditableOnlyOnImportNotes)
{
    for (const int operacao : {1, 12}) {
        SCOPED_TRACE(operacao);
        Abre(operacao);
        m_frame->ToolNavigator->ButtonClick(nbEditar);
        EXPECT_EQ(m_frame->VlrFrete->isReadOnly(), operacao != 12);
        EXPECT_EQ(m_frame->VlrSeguro->isReadOnly(), operacao != 12);
        TearDown();
        m_db.Execute({"DELETE FROM ITEMNOTAENTRADA", "DELETE FROM ITEMNOTA", "DELETE FROM ITEMPEDIDONOTA",
                      "DELETE FROM NOTAENTRADA", "DELETE FROM NOTA", "DELETE FROM PEDIDONOTA",
                      "DELETE FROM PEDIDONOTAIMPOSTO"});
    }
}

// The host's word on the import wins over the note's operation, and an
// item being typed follows it at once.
TEST_F(FraNotaEntradaItemTest, TheHostsWordOnTheImportDecidesTheExpenses)
{
    Abre(1);
    m_frame->SetNotaImportacao(true);
    m_frame->ToolNavigator->ButtonClick(nbEditar);
    EXPECT_FALSE(m_frame->VlrFrete->isReadOnly());
    EXPECT_FALSE(m_frame->VlrOutrasDesp->isReadOnly());
    m_frame->SetNotaImportacao(false);
    EXPECT_TRUE(m_frame->VlrFrete->isReadOnly());
    EXPECT_TRUE(m_frame->VlrOutrasDesp->isReadOnly());
}

TEST_F(FraNotaEntradaItemTest, ConsumptionQuestionAnsweredNoUnchecksTheItem)
{
    Abre();
    m_frame->ToolNavigator->ButtonClick(nbEditar);
    m_sink.Answer(IDNO);
    m_frame->Consumo->setChecked(true);
    m_frame->ConsumoClick();
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_TRUE(m_sink.Last().Text.endsWith(QStringLiteral("Confirma ?")));
    EXPECT_FALSE(m_frame->Consumo->isChecked());
}

TEST_F(FraNotaEntradaItemTest, LotRegistrationRefusedOutsideTheNoteScreens)
{
    Abre();
    EXPECT_EQ(MensagemDe([&] { m_frame->btnRegistroClick(); }),
              QString::fromUtf8("Acesso não tratado: [QWidget]!"));
}

} // namespace
