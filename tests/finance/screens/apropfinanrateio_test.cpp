// A title's apportionment frame, offscreen: totals and percentages shown for
// the title's value, every new or edited row held to that value together with
// the other rows, a percentage turned into a value, template rows in cents
// that add up to the title, the cost-centre lookup of a company without a
// head office, and table names that must be plain identifiers.
#include "manapropfinanrateio.h"

#include "dcmetamanager.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace apropfinanrateio_test {

// Parses the text into a TKxDecimal with a dot as the decimal separator, as in "1000.40". A text
// that fails to parse is reported as a test failure naming that text, and the default-constructed
// value is still returned, so the test goes on.
TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    EXPECT_TRUE(TKxDecimal::TryParse(QString::fromLatin1(texto), &valor)) << texto;
    return valor;
}

// Reads the first column of the first row of the query, or a null QVariant when the query returns
// no rows. The dataset is freed when the function returns.
QVariant Valor(const QString& sql)
{
    std::unique_ptr<TKxDataSet> query = OpenSQL(sql);
    return query->IsEmpty() ? QVariant() : query->Fields(0)->Value();
}

// Payable title 1 of 1.000,00 and title 2 of 80,00; appropriations 10 and
// 11, cost centres 100 and 101; template 7 of three cost centres at 33,3333 %.
class ApropFinanRateioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        // The template's three shares add up to 99,9999 %, not 100 %. The template test relies on
        // this: the last row must take the leftover cent.
        m_db.Execute({
            "INSERT INTO FINCPAG (PK_CPAG) VALUES (1)",
            "INSERT INTO FINCPAG (PK_CPAG) VALUES (2)",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (10, 'A', 'ALUGUEL', 'D')",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (11, 'B', 'ENERGIA', 'D')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, FK_EMPRESAS, CODIGO, DESCRICAO) VALUES (100, 1, 'ADM', 'ADM')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, FK_EMPRESAS, CODIGO, DESCRICAO) VALUES (101, 1, 'FAB', 'FAB')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, FK_EMPRESAS, CODIGO, DESCRICAO) VALUES (102, 1, 'LOJ', 'LOJ')",
            "INSERT INTO FATRATEIOCC (PK_RATEIOCC, DESCRICAO, FK_APROPFINAN) VALUES (7, 'TERÇOS', 10)",
            "INSERT INTO FATRATEIOCCADJ (PK_RATEIOCCADJ, FK_RATEIOCC, FK_CENTROCUSTO, PERCRATEIO) VALUES (1, 7, 100, 33.3333)",
            "INSERT INTO FATRATEIOCCADJ (PK_RATEIOCCADJ, FK_RATEIOCC, FK_CENTROCUSTO, PERCRATEIO) VALUES (2, 7, 101, 33.3333)",
            "INSERT INTO FATRATEIOCCADJ (PK_RATEIOCCADJ, FK_RATEIOCC, FK_CENTROCUSTO, PERCRATEIO) VALUES (3, 7, 102, 33.3333)",
        });
        // The session company (1) ends up in the cost-centre filter that CondicaoCentroCusto
        // returns, "FK_Empresas in (1)".
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        // The frame is built only after the session company and the metadata connection are set.
        m_frame = std::make_unique<TmanApropFinanRateio>(nullptr);
        m_frame->show();
    }

    // Points the frame at the payables tables and loads the title's rows. The names are assigned
    // before CarregaRateio, which reads TabelaRateio. The table-name test shows that changing that
    // name changes what CarregaRateio loads.
    void Carrega(qint64 titulo, const char* valor)
    {
        m_frame->TabelaRateio = QStringLiteral("FinCPagApropRateio");
        m_frame->TabelaTitulo = QStringLiteral("FinCPag");
        m_frame->CampoFK = QStringLiteral("FK_CPag");
        m_frame->CampoPK = QStringLiteral("PK_CPag");
        m_frame->SetPkTitulo(titulo);
        m_frame->ValorTitulo = Dec(valor);
        m_frame->TipoApropriacao = QStringLiteral("D");
        m_frame->AtualizaEdicao();
        m_frame->CarregaRateio();
    }

    // A row typed through the navigator; answers the boxes shown.
    QStringList NovaLinha(qint64 aprop, qint64 centro, const char* valor)
    {
        // The sink has no scripted answers. It only collects the text of each message shown during
        // the insert and the save.
        TKxScriptedMessageSink sink;
        m_frame->ToolNavigatorFrame->ButtonClick(nbNovo);
        TKxDataSet* linhas = m_frame->qApropRateio;
        linhas->FieldByName(QStringLiteral("FK_APROPFINAN"))->SetAsLargeInt(aprop);
        linhas->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->SetAsLargeInt(centro);
        linhas->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(Dec(valor));
        // Fills the percentage edit from the row value, measured against the title value, as the
        // screen would show it after a value is typed.
        m_frame->edtPercentual->setText(m_frame->CalculaPercentual(m_frame->ValorTitulo));
        Grava();
        return sink.Texts();
    }

    // Gravar as the toolbar clicks it: a refusal stops the save silently.
    void Grava()
    {
        // Only EKxAbort is swallowed, so the test goes on with the row still in insert or edit.
        // Any other exception still fails the test.
        try {
            m_frame->ToolNavigatorFrame->ButtonClick(nbGravar);
        } catch (const EKxAbort&) {
        }
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TmanApropFinanRateio> m_frame;
};

TEST_F(ApropFinanRateioTest, RowsAreHeldToTheTitleValueWhetherNewOrEdited)
{
    // A payables title of 1.000,00. Before any row exists, the totals count it as wholly
    // apportioned.
    Carrega(1, "1000");
    // No rows: wholly apportioned.
    EXPECT_EQ(m_frame->edtTotalGeral->text(), QStringLiteral("1.000,00"));
    EXPECT_EQ(m_frame->edtPercRateio->text(), QStringLiteral("100,00"));
    EXPECT_EQ(m_frame->edtDiferenca->text(), QStringLiteral("0,00"));
    EXPECT_TRUE(m_frame->PnlRateioApropriacao->isVisibleTo(m_frame.get()));

    // 300 + 200 = 500 of 1.000. That gives 50,00 % apportioned and a difference of 500,00.
    EXPECT_TRUE(NovaLinha(10, 100, "300").isEmpty());
    EXPECT_TRUE(NovaLinha(10, 101, "200").isEmpty());
    EXPECT_EQ(m_frame->edtTotalGeral->text(), QStringLiteral("500,00"));
    EXPECT_EQ(m_frame->edtPercRateio->text(), QStringLiteral("50,00"));
    EXPECT_EQ(m_frame->edtDiferenca->text(), QStringLiteral("500,00"));

    // 500 + 600 = 1.100, which is above the title's 1.000, so the save is refused. The message
    // shows the sum with three decimals.
    QStringList textos = NovaLinha(11, 100, "600");
    ASSERT_FALSE(textos.isEmpty());
    EXPECT_TRUE(textos.last().startsWith(QStringLiteral("Rateio Não Permitido !"))) << textos.last().toStdString();
    EXPECT_TRUE(textos.last().contains(QStringLiteral("1.100,000 dos valores de rateio,")));
    // The refused row stays in insert so it can be corrected. Cancelling asks for confirmation,
    // which is answered with IDYES.
    EXPECT_EQ(m_frame->qApropRateio->State(), dsInsert);
    {
        TKxScriptedMessageSink sink({IDYES});
        m_frame->ToolNavigatorFrame->ButtonClick(nbCancelar);
    }
    // Only the two rows saved earlier remain after the cancel.
    EXPECT_EQ(m_frame->qApropRateio->RecordCount(), 2);

    // The 200 edited to 800 is checked with the 300: refused.
    ASSERT_TRUE(m_frame->qApropRateio->Locate(QStringLiteral("FK_CENTROCUSTO"), 101));
    {
        TKxScriptedMessageSink sink;
        // The edited row is checked without its old value. 300 + 800 gives the 1.100 in the
        // message. If the old 200 were also counted, the sum would be 1.300.
        m_frame->ToolNavigatorFrame->ButtonClick(nbEditar);
        m_frame->qApropRateio->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(Dec("800"));
        m_frame->edtPercentual->clear();
        Grava();
        ASSERT_FALSE(sink.Texts().isEmpty());
        EXPECT_TRUE(sink.Texts().last().contains(QStringLiteral("1.100,000"))) << sink.Texts().last().toStdString();
    }
    // The refused edit stays in edit mode, so the value can be changed again in the same session.
    EXPECT_EQ(m_frame->qApropRateio->State(), dsEdit);
    // To 700 it fits exactly.
    {
        TKxScriptedMessageSink sink;
        // 300 + 700 equals the title exactly. A sum equal to the title value is accepted.
        m_frame->qApropRateio->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(Dec("700"));
        Grava();
        EXPECT_TRUE(sink.Texts().isEmpty()) << sink.Texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(m_frame->edtTotalGeral->text(), QStringLiteral("1.000,00"));
    EXPECT_EQ(m_frame->edtDiferenca->text(), QStringLiteral("0,00"));

    // A difference below one shows three decimals.
    m_frame->ValorTitulo = Dec("1000.40");
    m_frame->AgrupaRateio();
    m_frame->AtualizaTotais(m_frame->ValorTitulo);
    EXPECT_EQ(m_frame->edtDiferenca->text(), QStringLiteral("0,400"));
    EXPECT_EQ(m_frame->edtTotalGeral->text(), QStringLiteral("1.000,000"));
}

TEST_F(ApropFinanRateioTest, PercentageGivesTheRowValueAndAboveAHundredIsRefused)
{
    // A title of 80. A 25 % share of it is 20.
    Carrega(2, "80");
    TKxScriptedMessageSink sink;
    m_frame->ToolNavigatorFrame->ButtonClick(nbNovo);
    m_frame->edtPercentual->setText(QStringLiteral("25"));
    EXPECT_TRUE(m_frame->edtPercentualExit());
    EXPECT_EQ(m_frame->qApropRateio->FieldByName(QStringLiteral("VALORRATEIO"))->AsBCD(), Dec("20"));
    m_frame->edtPercentual->setText(QStringLiteral("150"));
    // 150 % is refused with a message and the exit returns false. The value already set from 25 %
    // stays at 20.
    EXPECT_FALSE(m_frame->edtPercentualExit());
    EXPECT_EQ(sink.Texts(), QStringList({QStringLiteral("Percentual de juros não poderá ultrapassar a 100% !")}));
    EXPECT_EQ(m_frame->qApropRateio->FieldByName(QStringLiteral("VALORRATEIO"))->AsBCD(), Dec("20"));
    m_frame->edtPercentual->setText(QStringLiteral("x"));
    // Text that is not a number is not taken as zero. ValorPercentual throws EKxError instead.
    EXPECT_THROW(m_frame->ValorPercentual(), EKxError);
}

TEST_F(ApropFinanRateioTest, TemplateReplacesTheRowsWithCentsThatAddUpToTheTitle)
{
    // The hand-typed row of 40 for appropriation 11 is saved first, so the template must replace
    // it rather than add to it.
    Carrega(1, "100");
    EXPECT_TRUE(NovaLinha(11, 100, "40").isEmpty());
    {
        TKxScriptedMessageSink sink;
        // Filling from template 7 shows no message. Every new row takes the template's
        // appropriation 10 and the title's key.
        m_frame->PreencheDoModelo(7, false);
        EXPECT_TRUE(sink.Texts().isEmpty()) << sink.Texts().join(QLatin1Char('|')).toStdString();
    }
    TKxDataSet* linhas = m_frame->qApropRateio;
    // The rows are replaced: three template rows and no hand-typed row.
    ASSERT_EQ(linhas->RecordCount(), 3);
    QStringList valores;
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        EXPECT_EQ(linhas->FieldByName(QStringLiteral("FK_APROPFINAN"))->AsLargeInt(), 10);
        EXPECT_EQ(linhas->FieldByName(QStringLiteral("FK_CPAG"))->AsLargeInt(), 1);
        // Rescaled to four decimals so each value compares as fixed text. 33,3333 % of 100 is cut
        // to 33,33 for the first two rows. The last row takes 100 − 66,66 = 33,34, so the cents
        // add up to the title.
        valores << linhas->FieldByName(QStringLiteral("VALORRATEIO"))->AsBCD().Rescaled(4).ToString();
    }
    EXPECT_EQ(valores, QStringList({QStringLiteral("33.3300"), QStringLiteral("33.3300"), QStringLiteral("33.3400")}));
    EXPECT_EQ(m_frame->edtTotalGeral->text(), QStringLiteral("100,00"));
    EXPECT_EQ(m_frame->edtDiferenca->text(), QStringLiteral("0,00"));
    // Written by the owner's save, whole.
    linhas->ApplyChanges();
    // The database sum comes back as text with four decimals, matching the title value of 100.
    EXPECT_EQ(Valor(QStringLiteral("SELECT SUM(VALORRATEIO) FROM FINCPAGAPROPRATEIO WHERE FK_CPAG = 1")).toString(),
              QStringLiteral("100.0000"));
}

TEST_F(ApropFinanRateioTest, ATableNameThatIsNoIdentifierLoadsNothing)
{
    Carrega(1, "1000");
    // One row is saved to the database. This is the record that must survive the failed reload
    // below.
    EXPECT_TRUE(NovaLinha(10, 100, "300").isEmpty());
    m_frame->qApropRateio->ApplyChanges();
    // Extra SQL appended after the table name. CarregaRateio must reject the name rather than run
    // it.
    m_frame->TabelaRateio = QStringLiteral("FinCPagApropRateio rateio, FINCPAG x --");
    TKxScriptedMessageSink sink;
    // The failure is reported through one message, not an exception; an exception here would fail
    // the test. The dataset keeps the record it already held.
    m_frame->CarregaRateio();
    ASSERT_EQ(sink.Texts().size(), 1);
    EXPECT_TRUE(sink.Texts()[0].startsWith(
        QStringLiteral("Erro na busca das informações de rateio de apropriação no b.dados !\r\n>> ")));
    // The frame keeps what it had.
    EXPECT_EQ(m_frame->qApropRateio->RecordCount(), 1);
    // Receivable titles offer no template.
    Carrega(1, "1000");
    // The frame is switched to the receivables tables and field names, then reloaded.
    m_frame->TabelaRateio = QStringLiteral("FinCRecApropRateio");
    m_frame->TabelaTitulo = QStringLiteral("FinCRec");
    m_frame->CampoFK = QStringLiteral("FK_CRec");
    m_frame->CampoPK = QStringLiteral("PK_CRec");
    {
        TKxScriptedMessageSink receber;
        // Loading receivables shows no message, and the template panel is hidden.
        m_frame->CarregaRateio();
        EXPECT_TRUE(receber.Texts().isEmpty()) << receber.Texts().join('|').toStdString();
    }
    EXPECT_FALSE(m_frame->PnlRateioApropriacao->isVisibleTo(m_frame.get()));
    // There is no row appropriation in this state, so the cost-centre filter holds only the
    // session company.
    EXPECT_EQ(m_frame->CondicaoCentroCusto(), QStringLiteral("FK_Empresas in (1)"));
}

TEST_F(ApropFinanRateioTest, WithClientCheckRowsAreUniqueByAppropriationCostCentreAndClient)
{
    // The client column comes with the payables' apportionment; here only when missing.
    if (!Valor(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                              "'FINCPAGAPROPRATEIO' AND RDB$FIELD_NAME = 'FK_CLIENTE'"))
             .toInt())
        m_db.Execute({"ALTER TABLE FINCPAGAPROPRATEIO ADD FK_CLIENTE INTEGER"});
    // Turns on the client check for cost centres and the general apportionment. The frame is then
    // rebuilt with these settings in place, and the general panel and the client lookup are
    // expected to be visible.
    m_db.Execute({"UPDATE FATPREFERENCIA SET VALIDARCLIENTECCUSTO = '1'",
                  "UPDATE CONFIGGERAL SET UTILIZARATEIOGERAL = '1'"});
    m_frame = std::make_unique<TmanApropFinanRateio>(nullptr);
    m_frame->show();
    Carrega(1, "1000");
    EXPECT_TRUE(m_frame->PnlRateioGeral->isVisibleTo(m_frame.get()));
    EXPECT_TRUE(m_frame->LocCliVinculado->isVisibleTo(m_frame.get()));
    // Each call types a row of 100 for appropriation 10, cost centre 100 and the given client. At
    // three rows of 100 the sum stays below 1.000, so the title-value check never steps in. A
    // refused row is cancelled instead of saved.
    auto linha = [this](qint64 cliente) {
        TKxScriptedMessageSink sink;
        m_frame->ToolNavigatorFrame->ButtonClick(nbNovo);
        TKxDataSet* linhas = m_frame->qApropRateio;
        linhas->FieldByName(QStringLiteral("FK_APROPFINAN"))->SetAsLargeInt(10);
        linhas->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->SetAsLargeInt(100);
        linhas->FieldByName(QStringLiteral("FK_CLIENTE"))->SetAsLargeInt(cliente);
        linhas->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(Dec("100"));
        // The pair alone is no repeat under this preference.
        EXPECT_TRUE(m_frame->VerificaDuplicidade(m_frame->FK_ApropFinan));
        // Under this preference the repeat is judged on the client lookup. A client already
        // present for the same appropriation and cost centre is refused.
        const bool aceito = m_frame->VerificaDuplicidade(m_frame->LocCliVinculado);
        if (aceito)
            Grava();
        else
            m_frame->qApropRateio->Cancel();
        return sink.Texts();
    };
    // Clients 501 and 502 share the pair and are both accepted. Repeating 501 is refused with the
    // client message.
    EXPECT_TRUE(linha(501).isEmpty());
    EXPECT_TRUE(linha(502).isEmpty());
    EXPECT_EQ(linha(501), QStringList({QStringLiteral("\"Cliente\" já lançado no rateio desta Apropriação e Centro de "
                                                     "Custo !")}));
    // The refused repeat was cancelled, so only the two accepted rows remain.
    EXPECT_EQ(m_frame->qApropRateio->RecordCount(), 2);
}

TEST_F(ApropFinanRateioTest, WithoutClientCheckTheSamePairIsRefused)
{
    Carrega(1, "1000");
    // Without the preference, the general panel stays hidden.
    EXPECT_FALSE(m_frame->PnlRateioGeral->isVisibleTo(m_frame.get()));
    EXPECT_TRUE(NovaLinha(10, 100, "100").isEmpty());
    TKxScriptedMessageSink sink;
    m_frame->ToolNavigatorFrame->ButtonClick(nbNovo);
    m_frame->qApropRateio->FieldByName(QStringLiteral("FK_APROPFINAN"))->SetAsLargeInt(10);
    m_frame->qApropRateio->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->SetAsLargeInt(100);
    // With no client check, the pair of appropriation 10 and cost centre 100 already exists, so
    // the check on the appropriation refuses it.
    EXPECT_FALSE(m_frame->VerificaDuplicidade(m_frame->FK_ApropFinan));
    EXPECT_EQ(sink.Texts(), QStringList({QStringLiteral("\"Apropriação\" já lançada no rateio deste Centro de Custo !")}));
    // Moving the row to cost centre 101 makes the pair new. The check passes from either field.
    m_frame->qApropRateio->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->SetAsLargeInt(101);
    EXPECT_TRUE(m_frame->VerificaDuplicidade(m_frame->FK_ApropFinan));
    EXPECT_TRUE(m_frame->VerificaDuplicidade(m_frame->FK_CentroCusto));
    // The lookup offers the cost centres linked to the row's appropriation.
    EXPECT_EQ(m_frame->CondicaoCentroCusto(), QStringLiteral("FK_Empresas in (1) AND PK_APROPFINAN = 10"));
}

}  // namespace apropfinanrateio_test
