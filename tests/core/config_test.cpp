/*
 * Tests TConfig, which keeps named configurations as text rows in RIRERERERO and reads the general
 * configuration straight from the CONFIGGERAL columns. It also tests TEnvironmentPesist, a
 * per-user, per-form configuration, and the parameter set of TCustomProcess. ConfigScalar runs
 * single statements on a given connection. The ConfigDb fixture counts writes to RIRERERERO
 * through a trigger, so saves that must write nothing can be checked. A named configuration is
 * loaded with Load, changed with SetValue and stored with Save, which writes only when the text
 * changed and runs in the caller's transaction.
 */
#include "config.h"
#include "customprocess.h"
#include "environmentpesist.h"

#include "fbstatement.h"
#include "grxmlprop.h"
#include "grxmlreader.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

// Prepares and runs one statement in a transaction of the connection, binding params by position.
// It gives the first column of the first row, or an invalid QVariant when there is no row, as with
// an UPDATE.
QVariant ConfigScalar(TKxConnection* connection, const QString& sql, const QVariantList& params = {})
{
    QVariant result;
    connection->RunInTransaction([&](TFbTransaction& transaction) {
        TFbStatement statement(connection->Database(), transaction);
        statement.Prepare(sql);
        for (int i = 0; i < params.size(); ++i)
            statement.SetParam(i, params[i]);
        statement.Execute();
        if (statement.Fetch())
            result = statement.Value(0);
        statement.CloseCursor();
    });
    return result;
}

// Counts the writes that reach RIRERERERO, so a save that should write nothing can be seen.
class ConfigDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The trigger logs INSERT or UPDATE, with the key, for each row written to RIRERERERO.
        m_db.Execute({
            QStringLiteral("CREATE TABLE TST_ESCRITAS (TIPO VARCHAR(10), PK_CONFIG VARCHAR(100))"),
            QStringLiteral("CREATE TRIGGER TST_RIRERERERO_AIU FOR RIRERERERO AFTER INSERT OR UPDATE AS "
                           "BEGIN INSERT INTO TST_ESCRITAS (TIPO, PK_CONFIG) VALUES "
                           "(IIF(INSERTING, 'INSERT', 'UPDATE'), NEW.PK_CONFIG); END"),
        });
    }

    // Number of logged writes of that kind.
    int Writes(const QString& kind) const
    {
        return ConfigScalar(m_db.Connection(), QStringLiteral("SELECT COUNT(*) FROM TST_ESCRITAS WHERE TIPO = ?"),
                            {kind})
            .toInt();
    }

    // The stored text for a key; invalid when no row exists.
    QVariant StoredText(const QString& key) const
    {
        return ConfigScalar(m_db.Connection(), QStringLiteral("SELECT CONFIG FROM RIRERERERO WHERE PK_CONFIG = ?"),
                            {key});
    }

    TKxTestDatabase m_db;
};

TEST(Config, GeneralNameIsUpperCasedAtCreation)
{
    // "configger" becomes CONFIGGER and is general, while a dotted name is upper-cased but not
    // general.
    TConfig lower(QStringLiteral("configger"));
    EXPECT_TRUE(lower.IsGeneral());
    EXPECT_EQ(lower.Name(), QStringLiteral("CONFIGGER"));

    TConfig named(QStringLiteral("acao.frmPedido"));
    EXPECT_FALSE(named.IsGeneral());
    EXPECT_EQ(named.Name(), QStringLiteral("ACAO.FRMPEDIDO"));
}

TEST(Config, GetConfigGeralIsOneGeneralConfiguration)
{
    TConfig* general = GetConfigGeral();
    ASSERT_NE(general, nullptr);
    EXPECT_TRUE(general->IsGeneral());
    // Repeated calls give the same object.
    EXPECT_EQ(GetConfigGeral(), general);
}

TEST(Config, MissingParameterMessage)
{
    EXPECT_EQ(TConfig::MissingParameterMessage(QStringLiteral("Impressao.Copias")),
              QStringLiteral("-O parâmetro Impressao.Copias não existe \r\nna configuração do sistema."));
}

TEST_F(ConfigDb, GeneralValueIsTheColumnAsTextReadAnewEachTime)
{
    TConfig* general = GetConfigGeral();
    EXPECT_EQ(general->GetValue(QStringLiteral("MascaraProduto")).toString(), QString());  // null column

    // Another workstation changes the row: the next read sees it.
    TKxConnection* other = m_db.NewConnection();
    // A second connection stands for another workstation; the general configuration keeps no copy,
    // so the next read shows the change.
    ConfigScalar(other, QStringLiteral("UPDATE CONFIGGERAL SET MASCARAPRODUTO = '99.999'"));
    EXPECT_EQ(general->GetValue(QStringLiteral("MascaraProduto")).toString(), QStringLiteral("99.999"));

    // A parameter with no matching column throws.
    EXPECT_THROW(general->GetValue(QStringLiteral("COLUNA_QUE_NAO_HA")), EKxError);
}

TEST_F(ConfigDb, GeneralIsSetReadsTheColumnAsBoolean)
{
    m_db.Execute({QStringLiteral("ALTER TABLE CONFIGGERAL ADD TST_TEXTO VARCHAR(10), ADD TST_NUMERO INTEGER")});
    struct Case {
        const char* column;
        QVariant value;
        bool expected;
    };
    // For the general configuration IsSet reads the column as a boolean. Null, 0, "0" and "false"
    // are unset; "1", "2", "True" and nonzero numbers are set.
    const Case cases[] = {
        {"TST_TEXTO", QVariant(), false},  // null column: not set
        {"TST_TEXTO", QStringLiteral("1"), true},
        {"TST_TEXTO", QStringLiteral("0"), false},
        {"TST_TEXTO", QStringLiteral("True"), true},
        {"TST_TEXTO", QStringLiteral("false"), false},
        {"TST_TEXTO", QStringLiteral("2"), true},
        {"TST_NUMERO", QVariant(), false},
        {"TST_NUMERO", 0, false},
        {"TST_NUMERO", 7, true},
    };
    for (const Case& c : cases) {
        const QString column = QString::fromLatin1(c.column);
        ConfigScalar(m_db.Connection(), QStringLiteral("UPDATE CONFIGGERAL SET %1 = ?").arg(column), {c.value});
        EXPECT_EQ(GetConfigGeral()->IsSet(column), c.expected) << c.column << " = " << c.value.toString().toStdString();
    }

    ConfigScalar(m_db.Connection(), QStringLiteral("UPDATE CONFIGGERAL SET TST_TEXTO = 'talvez'"));
    // Text that is neither a number nor a boolean word throws.
    EXPECT_THROW(GetConfigGeral()->IsSet(QStringLiteral("TST_TEXTO")), EKxError);
}

TEST_F(ConfigDb, GeneralConfigurationIsNeverWritten)
{
    TConfig general(QStringLiteral("CONFIGGER"));
    general.Load();
    EXPECT_TRUE(general.Loaded());
    general.SetValue(QStringLiteral("MascaraProduto"), QStringLiteral("String"), QStringLiteral("X"));
    general.Save();
    // Save on the general configuration writes no row, and SetValue does not change what the
    // column reads.
    EXPECT_EQ(Writes(QStringLiteral("INSERT")) + Writes(QStringLiteral("UPDATE")), 0);
    EXPECT_EQ(general.GetValue(QStringLiteral("MascaraProduto")).toString(), QString());
}

TEST_F(ConfigDb, SaveInsertsTheRowUnderTheUpperCaseName)
{
    TConfig config(QStringLiteral("etiqueta.Modelo1"));
    config.Load();
    EXPECT_TRUE(config.Loaded());
    config.SetValue(QStringLiteral("Impressao.Copias"), QStringLiteral("Integer"), 3);
    config.Save();

    EXPECT_EQ(Writes(QStringLiteral("INSERT")), 1);
    // The row is keyed by the upper-cased name, and its text records that name as CONFIG_NAME,
    // which also reads back as a parameter.
    const QString text = StoredText(QStringLiteral("ETIQUETA.MODELO1")).toString();
    EXPECT_TRUE(text.contains(QStringLiteral("CONFIG_NAME"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ETIQUETA.MODELO1"))) << text.toStdString();
    EXPECT_EQ(config.GetValue(QStringLiteral("CONFIG_NAME")).toString(), QStringLiteral("ETIQUETA.MODELO1"));
}

TEST_F(ConfigDb, SavedValuesLoadByTheirTypes)
{
    {
        TConfig config(QStringLiteral("IMPORTACAO"));
        config.Load();
        // The apostrophe must survive the stored text and the reload unchanged.
        config.SetValue(QStringLiteral("Arquivo.Nome"), QStringLiteral("String"), QStringLiteral("O'Brien.csv"));
        config.SetValue(QStringLiteral("Arquivo.Linhas"), QStringLiteral("Integer"), 12);
        config.SetValue(QStringLiteral("Arquivo.Cabecalho"), QStringLiteral("Boolean"), false);
        config.Save();
    }
    // Loading under the lower-case name finds the row saved under upper case.
    TConfig config(QStringLiteral("importacao"));
    config.Load();
    EXPECT_EQ(config.GetValue(QStringLiteral("Arquivo.Nome")).toString(), QStringLiteral("O'Brien.csv"));
    EXPECT_EQ(config.GetValue(QStringLiteral("Arquivo.Linhas")).toInt(), 12);
    EXPECT_EQ(config.GetValue(QStringLiteral("Arquivo.Cabecalho")).toBool(), false);
    // A parameter stored as False is set all the same.
    EXPECT_TRUE(config.IsSet(QStringLiteral("Arquivo.Cabecalho")));
    // On a named configuration IsSet tells whether the parameter exists, unlike the boolean
    // reading of the general one.
    EXPECT_FALSE(config.IsSet(QStringLiteral("Arquivo.Separador")));
    // Asking does not create it.
    EXPECT_FALSE(config.IsSet(QStringLiteral("Arquivo.Separador")));
}

TEST_F(ConfigDb, MissingNamedParameterIsARefusal)
{
    TConfig config(QStringLiteral("VAZIA"));
    config.Load();
    try {
        config.GetValue(QStringLiteral("Grupo.Nada"));
        FAIL() << "no error";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.IsRefusal());
        EXPECT_EQ(e.Message(), QStringLiteral("-O parâmetro Grupo.Nada não existe \r\nna configuração do sistema."));
    }
    // The failed lookup leaves no parameter behind.
    EXPECT_EQ(config.Reader()->FindProp(QStringLiteral("Grupo.Nada")), nullptr);
}

TEST_F(ConfigDb, UnchangedSaveWritesNothingAndAChangeUpdatesOnlyTheText)
{
    {
        TConfig config(QStringLiteral("ACAO.TESTE"));
        config.Load();
        config.SetValue(QStringLiteral("Grade.Largura"), QStringLiteral("Integer"), 80);
        config.Save();
    }
    ASSERT_EQ(Writes(QStringLiteral("INSERT")), 1);
    const QString first = StoredText(QStringLiteral("ACAO.TESTE")).toString();

    TConfig config(QStringLiteral("ACAO.TESTE"));
    config.Load();
    // Saving an unchanged configuration twice writes nothing and leaves the text as it was.
    config.Save();
    config.Save();
    EXPECT_EQ(Writes(QStringLiteral("UPDATE")), 0);
    EXPECT_EQ(StoredText(QStringLiteral("ACAO.TESTE")).toString(), first);

    config.SetValue(QStringLiteral("Grade.Largura"), QStringLiteral("Integer"), 120);
    config.Save();
    EXPECT_EQ(Writes(QStringLiteral("UPDATE")), 1);
    EXPECT_EQ(Writes(QStringLiteral("INSERT")), 1);
    // The change updated the one existing row instead of adding a second.
    EXPECT_EQ(ConfigScalar(m_db.Connection(), QStringLiteral("SELECT COUNT(*) FROM RIRERERERO")).toInt(), 1);

    TConfig again(QStringLiteral("ACAO.TESTE"));
    again.Load();
    EXPECT_EQ(again.GetValue(QStringLiteral("Grade.Largura")).toInt(), 120);
}

TEST_F(ConfigDb, SaveRunsInsideTheCallersTransaction)
{
    {
        // Save runs in this transaction, so the row is undone with it.
        TKxTransacao tx(m_db.Connection());
        TConfig config(QStringLiteral("DESFEITA"));
        config.Load();
        config.SetValue(QStringLiteral("A"), QStringLiteral("String"), QStringLiteral("x"));
        config.Save();
        // no Commit: the guard rolls back
    }
    EXPECT_FALSE(StoredText(QStringLiteral("DESFEITA")).isValid());
}

TEST(EnvironmentPesist, KeyOfUserAndForm)
{
    // The key is U, the user number padded to ten digits, _F, then the form name upper-cased; a
    // number over ten digits is written in full.
    EXPECT_EQ(TEnvironmentPesist::MakeKey(57, QStringLiteral("frmPedidoSaida")),
              QStringLiteral("U0000000057_FFRMPEDIDOSAIDA"));
    EXPECT_EQ(TEnvironmentPesist::MakeKey(0, QStringLiteral("f")), QStringLiteral("U0000000000_FF"));
    EXPECT_EQ(TEnvironmentPesist::MakeKey(1234567890, QStringLiteral("f")), QStringLiteral("U1234567890_FF"));
    EXPECT_EQ(TEnvironmentPesist::MakeKey(12345678901LL, QStringLiteral("f")), QStringLiteral("U12345678901_FF"));
}

TEST_F(ConfigDb, EnvironmentPesistKeepsTheUsersFormSettings)
{
    // The user number comes from this hook, which is cleared at the end so later tests do not see
    // 57.
    TEnvironmentPesist::UserKeySource = [] { return qint64(57); };
    QObject form;
    form.setObjectName(QStringLiteral("frmPedidoSaida"));
    {
        // Construction loads the settings for the form's name and the user number at once.
        auto* settings = new TEnvironmentPesist(&form);
        EXPECT_TRUE(settings->Loaded());
        EXPECT_EQ(settings->Key(), QStringLiteral("U0000000057_FFRMPEDIDOSAIDA"));
        EXPECT_FALSE(settings->HasValue(QStringLiteral("Filtro.Ultimo")));
        settings->SetValue(QStringLiteral("Filtro.Ultimo"), QStringLiteral("String"), QStringLiteral("ABERTOS"));
        settings->Save();
        // Deleted here, while the form still lives, so the next instance starts from what was
        // saved.
        delete settings;
    }
    EXPECT_EQ(Writes(QStringLiteral("INSERT")), 1);

    TEnvironmentPesist settings(&form);
    EXPECT_TRUE(settings.HasValue(QStringLiteral("Filtro.Ultimo")));
    EXPECT_EQ(settings.GetValue(QStringLiteral("Filtro.Ultimo")).toString(), QStringLiteral("ABERTOS"));
    EXPECT_EQ(settings.ReadValue(QStringLiteral("Filtro.Ultimo")).toString(), QStringLiteral("ABERTOS"));

    // Missing: ReadValue gives null, GetValue refuses.
    EXPECT_FALSE(settings.ReadValue(QStringLiteral("Grade.Colunas")).isValid());
    EXPECT_FALSE(settings.HasValue(QStringLiteral("Grade.Colunas")));
    try {
        settings.GetValue(QStringLiteral("Grade.Colunas"));
        FAIL() << "no error";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("-O parâmetro Grade.Colunas não existe \r\nna configuração do sistema."));
    }

    // Nothing changed since loading, so Save writes no update.
    settings.Save();
    EXPECT_EQ(Writes(QStringLiteral("UPDATE")), 0);
    TEnvironmentPesist::UserKeySource = nullptr;
}

TEST_F(ConfigDb, EnvironmentPesistWithoutUserSourceUsesKeyZero)
{
    TEnvironmentPesist::UserKeySource = nullptr;
    QObject form;
    form.setObjectName(QStringLiteral("frmX"));
    TEnvironmentPesist settings(&form);
    // With no hook the user number is 0.
    EXPECT_EQ(settings.Key(), QStringLiteral("U0000000000_FFRMX"));
}

class TTestProcess final : public TCustomProcess {
public:
    // Runs only when the parameter exists, so Execute shows whether a lookup created it.
    bool Execute() override { return Params()->FindProp(QStringLiteral("Opcoes.Rodar")) != nullptr; }
};

TEST(CustomProcess, ParamsAreActiveAndCreateOnSeek)
{
    TTestProcess process;
    ASSERT_NE(process.Params(), nullptr);
    EXPECT_TRUE(process.Params()->Active());
    EXPECT_TRUE(process.Params()->CreateOnSeek());
    // FindProp does not create the parameter even with CreateOnSeek on; ForceProp does.
    EXPECT_FALSE(process.Execute());
    process.Params()->ForceProp(QStringLiteral("Opcoes.Rodar"))->SetTypedValue(QStringLiteral("Boolean"), true);
    EXPECT_TRUE(process.Execute());
}

} // namespace
