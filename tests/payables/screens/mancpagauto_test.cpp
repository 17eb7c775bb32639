// The fixed-expenses screen, offscreen: the instalment value from the total,
// the last month shown, the apportionment notices and the save they block,
// and a template kept, generated from and deleted with its titles.
#include "mancpagauto.h"

#include "dcmetamanager.h"
#include "fincpagauto.h"
#include "fintestes.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "manapropfinanrateio.h"
#include "testdatabase.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace mancpagauto_test {

using fintestes::Dec;

// Each test gets a fresh database holding supplier 200, the cash account and two expense
// appropriations, 11 and 12, and then a shown screen. TmanCPagAuto::PedeTexto is a static hook, so
// its value is saved here and restored in TearDown. Otherwise a test that replaces it would leave
// its replacement in place for every later test.
class ManCPagAutoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        fintestes::SessaoPadrao();
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        // Novo's template refers to supplier 200 and account 1, and Rateio rows refer to
        // appropriations 11 and 12, so all of them must exist before the screen opens.
        m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (200, 'IMOBILIARIA', '0', '1')",
                      fintestes::kContaCaixa,
                      "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (11, 'A', 'A', 'D')",
                      "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (12, 'B', 'B', 'D')"});
        m_pedeTexto = TmanCPagAuto::PedeTexto;
        m_tela = std::make_unique<TmanCPagAuto>();
        m_tela->CreateForm();
        m_tela->show();
    }

    // The hook is restored first, then the form is destroyed and the screen freed.
    void TearDown() override
    {
        TmanCPagAuto::PedeTexto = m_pedeTexto;
        m_tela->hide();
        m_tela->DestroyForm();
        m_tela.reset();
    }

    TKxDataSet* Modelo() const { return m_tela->qCPagAuto; }
    // Field names are passed as Latin-1 literals and looked up on the template dataset.
    TKxField* Campo(const char* nome) const { return Modelo()->FieldByName(QString::fromLatin1(nome)); }

    // A new template typed on the data page, not saved.
    void Novo(int qtde = 12, const char* total = "1200.00")
    {
        // Novo presses New on the data page and fills the template: supplier 200, day 10, start
        // 01/2024, account 1, and qtde instalments of the given total. QtdeParcelasExit then does
        // what leaving the quantity does, which sets VALORPARCELA from the total; for example,
        // 1200.00 over 12 gives 100.00.
        m_tela->KxPageControl->setCurrentWidget(m_tela->KxPagDados);
        TKxScriptedMessageSink sink;
        m_tela->ToolNavigator1->ButtonClick(nbNovo);
        // A fatal assertion in this helper returns only from Novo, so the caller carries on. The
        // messages shown by the New are printed on failure.
        ASSERT_EQ(Modelo()->State(), dsInsert) << sink.Texts().join(" | ").toStdString();
        Campo("NUMDOCTO")->SetAsString("ALUG");
        Campo("FK_CLIFOR")->SetAsInteger(200);
        Campo("DIAVENCTO")->SetAsInteger(10);
        Campo("MESANOINICIAL")->SetAsString("01/2024");
        Campo("FK_CONTACORRENTE")->SetAsInteger(1);
        Campo("QTDEPARCELAS")->SetAsInteger(qtde);
        Campo("VALORTOTAL")->SetAsBCD(Dec(total));
        m_tela->QtdeParcelasExit();
    }

    // One apportionment row on the frame.
    void Rateio(int apropriacao, const char* valor)
    {
        // Rateio appends and posts one row on the apportionment frame's dataset. The value is a
        // decimal built from text, so "60.00" is stored exactly.
        TKxDataSet* linhas = m_tela->fraRateio->qApropRateio;
        linhas->Append();
        linhas->FieldByName("FK_APROPFINAN")->SetAsInteger(apropriacao);
        linhas->FieldByName("VALORRATEIO")->SetAsBCD(Dec(valor));
        linhas->Post();
    }

    QStringList Grava()
    {
        // Grava presses save and returns the messages it showed. An exception thrown by the save
        // is not caught here.
        TKxScriptedMessageSink sink;
        m_tela->ToolNavigator1->ButtonClick(nbGravar);
        return sink.Texts();
    }

    // Returns the first column of the first row as text, read straight from the database.
    QString Coluna(const char* sql) const { return fintestes::Coluna(m_db.Connection(), QString::fromUtf8(sql)); }

    TKxTestDatabase m_db;
    std::unique_ptr<TmanCPagAuto> m_tela;
    // Declared with the hook's own type, so it fits whatever signature the hook has.
    decltype(TmanCPagAuto::PedeTexto) m_pedeTexto;
};

// 1200.00 over 12 instalments gives 100.00. Setting the quantity to ParcelasIndividual and leaving
// it again puts ValorIndividual() in the instalment value instead of a division.
TEST_F(ManCPagAutoTest, QuantityTurnsTheTotalIntoTheInstalmentValue)
{
    Novo(12, "1200.00");
    EXPECT_EQ(fintestes::Txt(Campo("VALORPARCELA")->AsBCD()), "100.00");
    Campo("QTDEPARCELAS")->SetAsInteger(TfinCPagAuto::ParcelasIndividual);
    m_tela->QtdeParcelasExit();
    EXPECT_EQ(Campo("VALORPARCELA")->AsBCD(), TfinCPagAuto::ValorIndividual());
}

// Tab past a blank day, quantity or instalment value of a new template
// refuses nothing: the save checks them. A field the user typed in and left
// blank is refused as it is left, and keeps the focus.
TEST_F(ManCPagAutoTest, ABlankFieldIsRefusedOnLeavingOnlyAfterTypingInIt)
{
    // Focus and Tab only work inside the active window.
    QApplication::setActiveWindow(m_tela.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_tela.get()));
    Novo();
    // Each case names an edit, its field, the refusal text and a valid value to finish with.
    struct Caso {
        TLabelDBEdit* edit;
        const char* campo;
        const char* mensagem;
        const char* valido;
    } const casos[] = {
        {m_tela->DiaVencto, "DIAVENCTO", "Informe o dia de vencimento !", "10"},
        {m_tela->QtdeParcelas, "QTDEPARCELAS", "Obrigatório informar o Campo \"Qtde. de Parcelas\" !", "12"},
        {m_tela->ValorParcela, "VALORPARCELA", "Obrigatório informar o campo \"Valor da Parcela\" !", "100.00"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.campo);
        // The field is blanked through the dataset, and events are run so the edit shows the blank
        // before it is entered.
        Campo(caso.campo)->Clear();
        QApplication::processEvents();
        {
            TKxScriptedMessageSink sink;
            caso.edit->setFocus();
            QApplication::processEvents();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QApplication::processEvents();
            EXPECT_TRUE(sink.Texts().isEmpty()) << sink.Texts().join(" | ").toStdString();
            // The focus may sit on an inner widget of the labelled edit, so the edit counts as
            // focused when it or any of its children holds the focus.
            EXPECT_FALSE(caso.edit->isAncestorOf(QApplication::focusWidget()) || caso.edit->hasFocus());
        }
        {
            TKxScriptedMessageSink sink;
            caso.edit->setFocus();
            QApplication::processEvents();
            // Typed where the focus is (a number's own inner edit).
            QWidget* digitado = QApplication::focusWidget();
            ASSERT_NE(digitado, nullptr);
            // A "0" typed and then erased leaves the field blank but marked as typed in.
            QTest::keyClick(digitado, Qt::Key_0);
            QTest::keyClick(digitado, Qt::Key_Backspace);
            QTest::keyClick(digitado, Qt::Key_Tab);
            QApplication::processEvents();
            QStringList textos = sink.Texts();
            // Messages are compared without their surrounding spaces.
            for (QString& texto : textos)
                texto = texto.trimmed();
            EXPECT_EQ(textos, QStringList{QString::fromUtf8(caso.mensagem)});
            EXPECT_TRUE(caso.edit->isAncestorOf(QApplication::focusWidget()) || caso.edit->hasFocus());
        }
        // Filled, the field lets the user go.
        TKxScriptedMessageSink sink;
        // VALORPARCELA is a decimal and takes a BCD value, while the day and the quantity are
        // integers.
        if (QString::fromLatin1(caso.campo) == QLatin1String("VALORPARCELA"))
            Campo(caso.campo)->SetAsBCD(Dec(caso.valido));
        else
            Campo(caso.campo)->SetAsInteger(QString::fromLatin1(caso.valido).toInt());
        // Tabs from wherever the focus is now, which is still inside the refused edit.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_FALSE(caso.edit->isAncestorOf(QApplication::focusWidget()) || caso.edit->hasFocus()) << sink.Texts().join(" | ").toStdString();
    }
    // Drops the unsaved template before TearDown.
    Modelo()->Cancel();
}

// One unsaved template serves every case. Each case sets the quantity, periodicity and day, then
// AtualizaMesAnoFinal recomputes the last month shown. For example, 12 instalments with "M"
// starting at 01/2024 end in 12/2024.
TEST_F(ManCPagAutoTest, LastMonthFollowsQuantityAndPeriodicity)
{
    Novo();
    struct Caso {
        int qtde;
        const char* periodicidade;
        int dia;
        const char* final;
    };
    const Caso casos[] = {{12, "M", 10, "12/2024"}, {4, "T", 10, "10/2024"}, {5, "S", 10, "02/2024"},
                          {2, "A", 31, "01/2025"}};
    for (const Caso& c : casos) {
        Campo("QTDEPARCELAS")->SetAsInteger(c.qtde);
        Campo("PERIODICIDADE")->SetAsString(c.periodicidade);
        Campo("DIAVENCTO")->SetAsInteger(c.dia);
        m_tela->AtualizaMesAnoFinal();
        EXPECT_EQ(m_tela->edtMesAnoFinal->text(), c.final) << c.qtde << c.periodicidade;
    }
}

// The instalment value is 100.00, so rows of 60.00 and 30.00 make 90.00. The notice panel then
// shows in place of the single appropriation field, the save is refused and nothing is written.
// Replacing the 30.00 row with 40.00 for appropriation 12 makes 100.00, and the save stores both
// rows.
TEST_F(ManCPagAutoTest, TwoApportionmentRowsShowTheNoticesAndBlockTheSaveUntilTheyMakeTheValue)
{
    Novo();
    Rateio(11, "60.00");
    Rateio(12, "30.00");
    // Called directly so the panels reflect the two rows before the visibility checks.
    m_tela->MostraPaineisRateio();
    EXPECT_TRUE(m_tela->pnlVidaApropriacao->isVisibleTo(m_tela.get()));
    EXPECT_FALSE(m_tela->FK_ApropFinan->isVisibleTo(m_tela.get()));

    const QStringList recusa = Grava();
    ASSERT_FALSE(recusa.isEmpty());
    EXPECT_TRUE(recusa.first().startsWith(QString::fromUtf8("\"Rateio de Apropriação\" não totaliza 100%")))
        << recusa.join(" | ").toStdString();
    EXPECT_EQ(Modelo()->State(), dsInsert);
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGAUTO"), "0");

    TKxDataSet* linhas = m_tela->fraRateio->qApropRateio;
    // The last row, appropriation 12 at 30.00, is removed, and AgrupaRateio runs on the frame
    // before the new row is added.
    linhas->Last();
    linhas->Delete();
    m_tela->fraRateio->AgrupaRateio();
    Rateio(12, "40.00");
    const QStringList gravou = Grava();
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGAUTO"), "1") << gravou.join(" | ").toStdString();
    // LIST over the rows ordered by appropriation gives "11=60.00 12=40.00" for the saved
    // template.
    EXPECT_EQ(Coluna("SELECT LIST(FK_APROPFINAN || '=' || CAST(VALORRATEIO AS NUMERIC(18,2)), ' ') FROM "
                     "(SELECT R.* FROM FINCPAGAUTOAPROPRATEIO R JOIN FINCPAGAUTO A ON A.PK_CPAGAUTO = R.FK_CPAGAUTO "
                     "ORDER BY R.FK_APROPFINAN)"),
              "11=60.00 12=40.00");
}

// The save tells a failing field in plain words, without the field tags the
// checks keep, and brings that field into view.
TEST_F(ManCPagAutoTest, SaveRefusalReadsWithoutFieldTags)
{
    // Three instalments of 300.00 give 100.00 each, and the single 100.00 row matches that value.
    // The cleared day is therefore the only failing check, and its message is the only one
    // expected.
    Novo(3, "300.00");
    Rateio(11, "100.00");
    Campo("DIAVENCTO")->Clear();
    QStringList recusa = Grava();
    for (QString& texto : recusa)
        texto = texto.trimmed();
    EXPECT_EQ(recusa, QStringList{QStringLiteral("Informe o dia de vencimento !")});
    EXPECT_EQ(Modelo()->State(), dsInsert);
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGAUTO"), "0");
    Modelo()->Cancel();
}

// Three instalments of 100.00 with one full apportionment row are saved, and the generate button
// opens only after the save. Generating then writes titles ALUG/01 to ALUG/03 with one
// apportionment row each. Deleting the template removes those titles together with it.
TEST_F(ManCPagAutoTest, TemplateKeptGeneratesItsTitlesAndIsDeletedWithThem)
{
    Novo(3, "300.00");
    Rateio(11, "100.00");
    // Titles come from the stored template only.
    EXPECT_FALSE(m_tela->btnGerarDespesas->isEnabled());
    const QStringList gravou = Grava();
    ASSERT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGAUTO"), "1") << gravou.join(" | ").toStdString();
    ASSERT_TRUE(m_tela->btnGerarDespesas->isEnabled());

    // The hook answers without a dialog: it writes "1" into the answer and returns true. TearDown
    // puts the original back.
    TmanCPagAuto::PedeTexto = [](QWidget*, const QString&, const QString&, const QString&, QString* resposta) {
        *resposta = QStringLiteral("1");
        return true;
    };
    {
        // Emission = due date: Yes; reference month before: No; confirmation: Yes.
        TKxScriptedMessageSink sink({IDYES, IDNO, IDYES});
        m_tela->btnGerarDespesasClick();
        // The count in the last message is zero-padded, so 3 titles read as "03".
        EXPECT_EQ(sink.Texts().last(), QString::fromUtf8("03 Despesa(s) Gerada(s) c/ Sucesso !"));
    }
    EXPECT_EQ(Coluna("SELECT LIST(NUMDOCTO, ' ') FROM (SELECT * FROM FINCPAG ORDER BY NUMDOCTO)"),
              "ALUG/01 ALUG/02 ALUG/03");
    // One apportionment row per generated title, so 3 in all.
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCPAGAPROPRATEIO"), "3");

    {
        TKxScriptedMessageSink sink({IDYES});
        // Any question beyond the scripted one is also answered Yes.
        sink.DefaultAnswer = IDYES;
        m_tela->ToolNavigator1->ButtonClick(nbDeletar);
        EXPECT_TRUE(sink.Texts().contains(QString::fromUtf8("Exclusão Realizada !")))
            << sink.Texts().join(" | ").toStdString();
    }
    // RDB$DATABASE has a single row, so the four counts come back as one sum. Zero means the
    // titles, their apportionments, the template and its apportionment are all gone.
    EXPECT_EQ(Coluna("SELECT (SELECT COUNT(*) FROM FINCPAG) + (SELECT COUNT(*) FROM FINCPAGAPROPRATEIO) + "
                     "(SELECT COUNT(*) FROM FINCPAGAUTO) + (SELECT COUNT(*) FROM FINCPAGAUTOAPROPRATEIO) "
                     "FROM RDB$DATABASE"),
              "0");
}

} // namespace mancpagauto_test
