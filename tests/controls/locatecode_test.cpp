/*
 * Tests TKxLocateCode bound to the integer foreign key of a one-row client dataset, against a
 * small client table in the test database. Each test drives the edit through its public calls
 * (setting the key, typing a description, the quick search, a register screen) and checks the
 * bound field, the description sub-edit and the messages shown. The search form is replaced
 * through TFindCode::LookupFormHook, which records every request and answers with m_formAnswer, or
 * reports a cancel when it is null. Database reads are counted from the global tracer's lines, so
 * SetUp clears and activates the tracer before any lookup, and TearDown puts back the hook, the
 * tracer and the static return value.
 */
#include "kxlocatecode.h"

#include "findcode.h"
#include "kxboundedit.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "testdatabase.h"

#include <QAction>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Turns QString into std::string so EXPECT_EQ compares, and prints on failure, plain text.
std::string Std(const QString& s) { return s.toStdString(); }

// A client table, a record with a foreign key to it, and a lookup bound to that key.
class LocateCode : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Rows 1 and 2 are active and row 3 is inactive ('N'); the LocateWhere and partial-search
        // tests rely on that split.
        m_db.Execute({
            QStringLiteral("CREATE TABLE TST_CLIFOR (PK_CLIFOR INTEGER NOT NULL PRIMARY KEY, "
                           "NOME VARCHAR(60), FANTASIA VARCHAR(40), ATIVO CHAR(1))"),
            QStringLiteral("INSERT INTO TST_CLIFOR VALUES (1, 'ACME LTDA', 'ACME', 'S')"),
            QStringLiteral("INSERT INTO TST_CLIFOR VALUES (2, 'BETA COMERCIO', 'BETA', 'S')"),
            QStringLiteral("INSERT INTO TST_CLIFOR VALUES (3, 'BETA SERVICOS', 'BSERV', 'N')"),
        });
        TKxFieldDef key;
        key.Name = QStringLiteral("FK_CLIFOR");
        key.DataType = ftInteger;
        m_record.FieldDefs() = {key};
        m_record.CreateDataSet();
        // Append then Post leaves one row with a null FK_CLIFOR in browse state, so each test
        // starts with no key.
        m_record.Append();
        m_record.Post();
        m_source.SetDataSet(&m_record);

        m_edit = new TKxLocateCode(&m_form);
        m_edit->setObjectName(QStringLiteral("edCliFor"));
        m_edit->LocateTable = QStringLiteral("TST_CLIFOR");
        // Two search columns: the first, NOME, becomes the display field, and both close the
        // select list, as the first test checks.
        m_edit->SetLocateSearchFields(QStringLiteral("NOME;FANTASIA"));
        // Adds ATIVO to the select, which is what lets FieldByName read it from the found row.
        m_edit->LocateListFields = QStringLiteral("ATIVO");
        m_edit->SetDataSource(&m_source);
        m_edit->SetDataField(QStringLiteral("FK_CLIFOR"));

        // Cleared before activation so Queries counts only the statements run by the current test.
        GetTracer()->Clear();
        GetTracer()->Active = true;
        m_previousHook = TFindCode::LookupFormHook();
        // Stands in for the modal search form: a null m_formAnswer behaves as a cancel (false),
        // any other value is handed back as the chosen code.
        TFindCode::LookupFormHook() = [this](const TKxLookupRequest& request, QVariant& result) {
            m_requests.push_back(request);
            if (m_formAnswer.isNull())
                return false;
            result = m_formAnswer;
            return true;
        };
    }
    void TearDown() override
    {
        TFindCode::LookupFormHook() = m_previousHook;
        GetTracer()->Active = false;
        // The return value is static on TKxLocateCode, so a value set by one test would otherwise
        // still be there in the next.
        TKxLocateCode::SetValorRetorno(QVariant());
    }

    void SetKey(const QVariant& value)
    {
        // Edit only from browse; after the first SetKey the record stays in edit, and writing the
        // field drives the lookup through the data link.
        if (m_record.State() == dsBrowse)
            m_record.Edit();
        m_record.FieldByName(QStringLiteral("FK_CLIFOR"))->SetValue(value);
    }
    QVariant Key() const { return m_record.FieldByName(QStringLiteral("FK_CLIFOR"))->Value(); }

    // Queries against the client table since the test began, by a piece of their text.
    int Queries(const QString& piece) const
    {
        int count = 0;
        // A line counts when it is an executed statement and holds the piece in any case, e.g.
        // "PK_CLIFOR = :VALOR" for lookups by code.
        for (const QString& line : GetTracer()->Lines())
            count += line.contains(QLatin1String("Executando SQL")) && line.contains(piece, Qt::CaseInsensitive);
        return count;
    }

    TKxTestDatabase m_db;
    QWidget m_form;
    TKxClientDataSet m_record;
    TKxDataSource m_source;
    TKxLocateCode* m_edit = nullptr;
    std::vector<TKxLookupRequest> m_requests;
    QVariant m_formAnswer;
    TFindCode::TLookupFormHook m_previousHook;
};

TEST_F(LocateCode, KeyColumnComesFromTheBoundForeignKey)
{
    // FK_CLIFOR gives PK_CLIFOR as key column; the select lists the key, then the list fields,
    // then the search fields.
    EXPECT_EQ(Std(m_edit->LocateKeyField()), "PK_CLIFOR");
    EXPECT_EQ(Std(m_edit->LocateDisplayField()), "NOME");
    EXPECT_EQ(Std(m_edit->SelectSql()), "Select PK_CLIFOR,ATIVO,NOME,FANTASIA From TST_CLIFOR");

    // CLIFOR gives no key column to derive and no LocateKeyField is set, so opening the cache
    // fails with a message naming the object.
    TKxLocateCode plain;
    plain.setObjectName(QStringLiteral("edPlain"));
    plain.LocateTable = QStringLiteral("TST_CLIFOR");
    plain.SetLocateSearchFields(QStringLiteral("NOME"));
    plain.SetDataField(QStringLiteral("CLIFOR"));
    try {
        plain.AbreCache();
        FAIL() << "no key column";
    } catch (const EKxError& e) {
        EXPECT_EQ(Std(e.Message()), "Corrija a propriedade DataField. edPlain.");
    }
}

TEST_F(LocateCode, MissingPropertiesAreNamed)
{
    // The loop sets all three properties each time, so each case has exactly one missing or
    // invalid value.
    struct Case {
        QString table, search, virtualField;
        std::string message;
    } cases[] = {
        {QString(), QStringLiteral("NOME"), QString(), "Nome da Tabela a ser pesquisada não informado! TKxLocateCode(edCliFor)"},
        {QStringLiteral("TST_CLIFOR"), QString(), QString(), "LocateSearchFields não informado! TKxLocateCode(edCliFor)"},
        {QStringLiteral("TST_CLIFOR"), QStringLiteral("NOME"), QStringLiteral("FANTASIA"),
         "Quando se está utilizando LocateVirtualField é necessário Informar o LocateKeyField. edCliFor."},
        {QStringLiteral("TST_CLIFOR; drop table x"), QStringLiteral("NOME"), QString(),
         "Nome de coluna ou tabela inválido: \"TST_CLIFOR; drop table x\". edCliFor."},
    };
    for (const Case& c : cases) {
        m_edit->LocateTable = c.table;
        m_edit->SetLocateSearchFields(c.search);
        m_edit->LocateVirtualField = c.virtualField;
        try {
            m_edit->AbreCache();
            ADD_FAILURE() << c.message;
        } catch (const EKxError& e) {
            EXPECT_EQ(Std(e.Message()), c.message);
        }
    }
}

TEST_F(LocateCode, CodeLookedUpTwiceReadsTheDatabaseOnce)
{
    // Keys 1 and 2 are new to the cache, so each reads the table once, giving the count of 2
    // below.
    SetKey(1);
    EXPECT_TRUE(m_edit->Encontrado());
    EXPECT_EQ(Std(m_edit->SubEdit()->text()), "ACME LTDA");
    // The padded name still finds ATIVO, so FieldByName trims the name it is given.
    EXPECT_EQ(Std(m_edit->FieldByName(QStringLiteral(" ATIVO "))->AsString()), "S");
    SetKey(2);
    EXPECT_EQ(Std(m_edit->SubEdit()->text()), "BETA COMERCIO");
    EXPECT_EQ(Queries(QStringLiteral("PK_CLIFOR = :VALOR")), 2);

    // Both keys are now cached: Localiza and LocalizaValor run no new query, and the cache holds
    // just the two rows read.
    SetKey(1);
    EXPECT_TRUE(m_edit->Localiza());
    EXPECT_TRUE(m_edit->LocalizaValor(2));
    EXPECT_EQ(Std(m_edit->SubEdit()->text()), "ACME LTDA");  // LocalizaValor leaves the sub-edit alone
    // LocalizaValor moved the lookup's current row to key 2 even though the sub-edit still shows
    // key 1.
    EXPECT_EQ(Std(m_edit->FieldByName(QStringLiteral("NOME"))->AsString()), "BETA COMERCIO");
    EXPECT_EQ(Queries(QStringLiteral("PK_CLIFOR = :VALOR")), 2);
    EXPECT_EQ(m_edit->GetDataSet()->RecordCount(), 2);
}

TEST_F(LocateCode, CodeNotFoundShowsTheMessageAndNoOtherRow)
{
    // Key 1 is looked up first so that a found row exists when 99 fails.
    SetKey(1);
    SetKey(99);
    EXPECT_FALSE(m_edit->Encontrado());
    EXPECT_EQ(Std(m_edit->SubEdit()->text()), "INFORMAÇÃO NÃO LOCALIZADA");
    // The row of the previous code does not leak through FieldByName.
    EXPECT_TRUE(m_edit->FieldByName(QStringLiteral("NOME"))->IsNull());
    EXPECT_THROW(m_edit->FieldByName(QStringLiteral("SEM_COLUNA")), EKxError);

    // A valid message set on the edit replaces the default not-found text.
    m_edit->SetValidMessage(QStringLiteral("CLIENTE NÃO CADASTRADO"));
    EXPECT_FALSE(m_edit->Localiza());
    EXPECT_EQ(Std(m_edit->SubEdit()->text()), "CLIENTE NÃO CADASTRADO");

    // A null key empties the description instead of showing the not-found text.
    SetKey(QVariant());
    EXPECT_EQ(Std(m_edit->SubEdit()->text()), "");
}

TEST_F(LocateCode, LocateWhereChangeEmptiesTheCacheAndLooksUpAgain)
{
    // Key 3 is inactive but found while there is no condition.
    SetKey(3);
    EXPECT_TRUE(m_edit->Encontrado());
    const int before = Queries(QStringLiteral(":VALOR"));

    // The condition was already empty, so nothing is read again.
    m_edit->SetLocateWhere(QString());
    EXPECT_EQ(Queries(QStringLiteral(":VALOR")), before);

    // A new condition empties the cache and looks the current key up again; row 3 fails ATIVO =
    // 'S', giving one more query and zero cached rows.
    m_edit->SetLocateWhere(QStringLiteral("ATIVO = 'S'"));
    EXPECT_FALSE(m_edit->Encontrado());
    EXPECT_EQ(m_edit->GetDataSet()->RecordCount(), 0);
    EXPECT_EQ(Std(m_edit->SubEdit()->text()), "INFORMAÇÃO NÃO LOCALIZADA");
    EXPECT_EQ(Queries(QStringLiteral(":VALOR")), before + 1);

    // Setting the same condition again reads nothing.
    m_edit->SetLocateWhere(QStringLiteral("ATIVO = 'S'"));
    EXPECT_EQ(Queries(QStringLiteral(":VALOR")), before + 1);
}

TEST_F(LocateCode, ExactDescriptionInAnyCaseTakesTheKeyWithoutTheSearchForm)
{
    // Matching ignores case and surrounding spaces; "beta" matches FANTASIA of row 2, "  acme ltda
    // " NOME of row 1.
    struct Case {
        QString typed;
        int key;
    } cases[] = {
        {QStringLiteral("beta"), 2},              // second search column, from the table
        {QStringLiteral("  acme ltda "), 1},      // first search column
        {QStringLiteral("BETA"), 2},              // now from the cache
    };
    for (const Case& c : cases) {
        m_edit->SubEdit()->setText(c.typed);
        m_edit->BuscaDescricao(false);
        EXPECT_EQ(Key().toInt(), c.key) << Std(c.typed);
    }
    EXPECT_TRUE(m_requests.empty());
    EXPECT_EQ(Std(m_edit->SubEdit()->text()), "BETA COMERCIO");
    // Only the first two descriptions reach the table; the third is found in the cache, so two
    // :DESCRICAO queries.
    EXPECT_EQ(Queries(QStringLiteral(":DESCRICAO")), 2);
}

TEST_F(LocateCode, PartialDescriptionWithSeveralMatchesOpensTheSearchForm)
{
    // "BET" partly matches rows 2 and 3, so the search form opens with the typed text, the first
    // search column and the condition in its SQL.
    m_edit->SetLocateWhere(QStringLiteral("PK_CLIFOR > 0"));
    m_formAnswer = 3;
    m_edit->SubEdit()->setText(QStringLiteral("BET"));
    m_edit->BuscaDescricao(false);
    ASSERT_EQ(m_requests.size(), 1u);
    const TKxLookupRequest& r = m_requests.front();
    EXPECT_EQ(Std(r.DefaultSearch), "BET");
    EXPECT_EQ(Std(r.DefaultColumn), "NOME");
    EXPECT_EQ(Std(r.ReturnColumn), "Codigo");
    EXPECT_EQ(Std(r.Sql), "Select PK_CLIFOR as \"Codigo\",NOME from TST_CLIFOR Where PK_CLIFOR > 0");
    EXPECT_TRUE(r.ColumnTitles.startsWith(QStringLiteral("Codigo \"Código\",Descricao \"Descrição\",NOME")));
    // The form's answer 3 becomes the key, and the description of row 3 is filled in.
    EXPECT_EQ(Key().toInt(), 3);
    EXPECT_EQ(Std(m_edit->SubEdit()->text()), "BETA SERVICOS");

    // One partial match takes its key at once.
    m_requests.clear();
    // "ACM" partly matches only row 1, so its key is taken with no form.
    m_edit->SubEdit()->setText(QStringLiteral("ACM"));
    m_edit->BuscaDescricao(false);
    EXPECT_TRUE(m_requests.empty());
    EXPECT_EQ(Key().toInt(), 1);
}

TEST_F(LocateCode, F11AlwaysOpensTheSearchFormWithEmptyText)
{
    // Even with a description typed, the quick search starts with an empty search text.
    SetKey(1);
    m_edit->SubEdit()->setText(QStringLiteral("ACME LTDA"));
    m_edit->ConsultaRapida();
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(Std(m_requests.front().DefaultSearch), "");
    // Cancelled: the bound field keeps its code and the description comes back.
    EXPECT_EQ(Key().toInt(), 1);
    EXPECT_EQ(Std(m_edit->SubEdit()->text()), "ACME LTDA");

    // With an answer the key and description follow the chosen row.
    m_formAnswer = 2;
    m_edit->ConsultaRapida();
    EXPECT_EQ(Key().toInt(), 2);
    EXPECT_EQ(Std(m_edit->SubEdit()->text()), "BETA COMERCIO");
}

TEST_F(LocateCode, DescriptionMatchingNothingIsRefusedAndQuotesStayText)
{
    // Collects the messages shown while it exists, so the refusal below can be counted.
    TKxScriptedMessageSink sink;
    SetKey(1);
    // The quotes are matched as part of the text: nothing matches, the key is cleared, the text
    // emptied, one message shown, EKxAbort thrown and no form opened.
    m_edit->SubEdit()->setText(QStringLiteral("X' OR '1'='1"));
    EXPECT_THROW(m_edit->BuscaDescricao(false), EKxAbort);
    EXPECT_TRUE(Key().isNull());
    EXPECT_EQ(Std(m_edit->SubEdit()->text()), "");
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(Std(sink.Last().Text), "INFORMAÇÃO NÃO LOCALIZADA!");
    EXPECT_TRUE(m_requests.empty());
}

TEST_F(LocateCode, RegisterScreenHandsBackTheCapturedKey)
{
    QAction action(QStringLiteral("Clientes"));
    bool capturing = false;
    QString hintWhileOpen;
    QVariant answer = 2;
    // Plays the register screen: records the capture flag and tooltip while it runs, and hands
    // back a key unless answer is null.
    QObject::connect(&action, &QAction::triggered, [&] {
        capturing = m_edit->SubEdit()->Capturando();
        hintWhileOpen = action.toolTip();
        if (!answer.isNull())
            TKxLocateCode::SetValorRetorno(answer);
    });
    // The second menu entry, for the register screen, shows only once an action is set.
    EXPECT_FALSE(m_edit->PopupMenu()->actions().at(1)->isVisible());
    m_edit->SetLocateAction(&action);
    EXPECT_TRUE(m_edit->PopupMenu()->actions().at(1)->isVisible());
    m_edit->SetLocateWhere(QStringLiteral("ATIVO = 'S'"));
    // The register screen's condition follows SetLocateWhere.
    EXPECT_EQ(Std(m_edit->LocateWhereCadastro()), "ATIVO = 'S'");

    // ConsultaCadastro triggers the action with capture on and the tooltip "MODAL", then resets
    // both and takes the returned key.
    SetKey(1);
    m_edit->ConsultaCadastro();
    EXPECT_TRUE(capturing);
    EXPECT_FALSE(m_edit->SubEdit()->Capturando());
    EXPECT_EQ(Std(hintWhileOpen), "MODAL");
    // The hint does not outlive the lookup: the menu opens the screen as before.
    EXPECT_NE(Std(action.toolTip()), "MODAL");
    EXPECT_EQ(Key().toInt(), 2);
    EXPECT_EQ(Std(m_edit->SubEdit()->text()), "BETA COMERCIO");

    // Closed without capturing: the field keeps its value.
    answer = QVariant();
    // With no value handed back, the field still holds key 2.
    m_edit->ConsultaCadastro();
    EXPECT_EQ(Key().toInt(), 2);
}

} // namespace
