// The finance preference of a company: loading it (and the defaults it gives
// a title being typed), saving it, its flags, and the due-date arithmetic of
// titles and withheld-tax titles.
#include "bancos_fixture.h"
#include "finpreferencia.h"

#include "kxdataset.h"
#include "kxfield.h"

#include <QDate>

#include <memory>

namespace finpreferencia_test {

using bancos_fixture::BancosTest;
using bancos_fixture::MensagemDe;

// Builds a QDate from year, month and day, so each case table below stays one line per case.
QDate D(int ano, int mes, int dia) { return QDate(ano, mes, dia); }

// Company 1 with the base preference 1, company 2 pointing to a preference
// that does not exist, company 3 without any. Party 50 has collection
// instruction 5 (3 days to credit), party 51 none.
class PreferenciaTest : public BancosTest {
protected:
    // Every test starts from the fixture's database plus these rows. Company 2's FK_FINPREFERENCIA
    // 99 has no FINPREFERENCIA row and company 3 leaves it null. Party 51's instruction is 0, so
    // lookups for it fall back to the company.
    void SetUp() override
    {
        // The base fixture must run first, because the rows below go into its tables and refer to
        // its company 1 and municipality 1.
        BancosTest::SetUp();
        // The collection instructions belong to the receivables.
        GaranteTabela(QStringLiteral("FININSTRUCAOCOBRANCA"),
                      {"PK_INSTRUCAOCOBRANCA INTEGER NOT NULL PRIMARY KEY", "DIASCREDITO INTEGER"});
        m_db.Execute({
            "INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA, FK_MUNICIPIO, FK_PREFERENCIA, FK_UF, "
            "FK_FINPREFERENCIA) "
            "VALUES (2, 'FILIAL', 1, 1, 'SP', 99)",
            "INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA, FK_MUNICIPIO, FK_PREFERENCIA, FK_UF) "
            "VALUES (3, 'SEM PREFERENCIA', 1, 1, 'SP')",
            "INSERT INTO FININSTRUCAOCOBRANCA (PK_INSTRUCAOCOBRANCA, DIASCREDITO) VALUES (5, 3)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FK_INSTRUCAOCOBRANCA) VALUES (50, 'COM INSTRUCAO', 5)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FK_INSTRUCAOCOBRANCA) VALUES (51, 'SEM INSTRUCAO', 0)",
        });
    }

    // Pastes the given assignments into an UPDATE of preference 1, the preference company 1 uses,
    // so each test changes only the columns it needs. The text is raw SQL, so values carry their
    // own quotes, as in "CHEQPREVPAGTO = '1'".
    void Preferencia(const QString& atribuicoes)
    {
        m_db.Execute({QStringLiteral("UPDATE FINPREFERENCIA SET ") + atribuicoes +
                      QStringLiteral(" WHERE PK_PREFERENCIA = 1")});
    }

    using TPreferencia = TEntidadeCustom::Ptr<TfinPreferencia>;
};

// On the untouched database the default company resolves to preference 1. Profit distribution
// reads off and due-date postponing reads on.
TEST_F(PreferenciaTest, TheBaseCompanyHasItsPreferenceOnANewDatabase)
{
    TPreferencia pref = TEntidadeCustom::Create<TfinPreferencia>();
    EXPECT_EQ(pref->CarregaPreferencia(QStringLiteral("CP")), 1);
    EXPECT_FALSE(TfinPreferencia::UsaDistribuicaoLucros());
    EXPECT_TRUE(TfinPreferencia::ProrrogaVencimento());
}

// The kind picks only the appropriation: CP reads FK_APROPFINAN_CPAG (10), CR reads
// FK_APROPFINAN_CREC (12), and an unknown kind such as XX gets 0. Both current accounts, the
// cheque flag and the collection type load the same for every kind.
TEST_F(PreferenciaTest, LoadingTakesTheDefaultsOfTheKindAsked)
{
    Preferencia(QStringLiteral("FK_APROPFINAN_CPAG = 10, FK_APROPFINAN_CREC = 12, FK_CONTACORRENTE_CPAG = 3, "
                               "FK_CONTACORRENTE_CREC = 4, CHEQPREVPAGTO = '1', FK_TIPOCOBRANCA = 2"));
    struct Caso {
        const char* tipo;
        int apropriacao;
    } const casos[] = {{"CP", 10}, {"CR", 12}, {"XX", 0}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.tipo);
        TPreferencia pref = TEntidadeCustom::Create<TfinPreferencia>();
        EXPECT_EQ(pref->CarregaPreferencia(QString::fromLatin1(caso.tipo)), 1);
        EXPECT_EQ(pref->ApropFinanPadrao(), caso.apropriacao);
        EXPECT_EQ(pref->ContaCorrenteCPag(), 3);
        EXPECT_EQ(pref->ContaCorrenteCRec(), 4);
        EXPECT_TRUE(pref->ChequePrevisaoPagto());
        // ChequeCopiaInfoComple's column is never set here, so it must read false.
        EXPECT_FALSE(pref->ChequeCopiaInfoComple());
        // The integer column FK_TIPOCOBRANCA = 2 comes back as the text "2".
        EXPECT_EQ(pref->TipoCobranca(), QStringLiteral("2"));
    }
}

// A bank movement's kind comes from the caller's data set; a title being
// inserted there receives the preference's defaults.
TEST_F(PreferenciaTest, AMovementOrTitleBeingTypedReceivesTheDefaults)
{
    // Besides the appropriations, the preference now carries an index, protest days and a
    // collection type, which are the values written into the title row.
    Preferencia(QStringLiteral("FK_APROPFINAN_CPAG = 10, FK_APROPFINAN_CREC = 12, FK_CONTACORRENTE_CPAG = 3, "
                               "FK_CONTACORRENTE_CREC = 4, FK_INDICE = 'US$', DIASPROTESTO = 5, FK_TIPOCOBRANCA = 2"));
    // A scratch table holding just the columns the defaults fill; TIPOMOVTO carries the movement
    // kind for the CC cases.
    m_db.Execute({"CREATE TABLE KXTESTETITULO (PK_TITULO INTEGER NOT NULL, TIPOMOVTO CHAR(1), FK_INDICE VARCHAR(10), "
                  "DIASPROTESTO INTEGER, FK_CONTACORRENTE INTEGER, FK_TIPOCOBRANCA INTEGER)"});
    // For CC the movement picks the appropriation: D gives the payable 10, C and R the receivable
    // 12, and anything else 0; no account or protest days are expected. CR writes account 4 and 5
    // protest days, and CP writes account 3 and no protest days.
    struct Caso {
        const char* tipo;
        const char* movimento;
        int apropriacao;
        int conta;
        int diasProtesto;
    } const casos[] = {
        {"CC", "D", 10, 0, 0}, {"CC", "C", 12, 0, 0}, {"CC", "R", 12, 0, 0}, {"CC", "X", 0, 0, 0},
        {"CR", "", 12, 4, 5},  {"CP", "", 10, 3, 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.tipo << "/" << caso.movimento);
        TKxDataSet titulo;
        // Key -1 matches no row, so the data set opens empty and Insert then starts the one row
        // the preference will fill.
        titulo.SetCommandText(QStringLiteral("SELECT * FROM KXTESTETITULO WHERE PK_TITULO = -1"));
        titulo.Open();
        titulo.Insert();
        // The movement kind must be in the row before CarregaPreferencia, which reads it through
        // the data set given by SetValidQry.
        titulo.FieldByName(QStringLiteral("TIPOMOVTO"))->SetAsString(QString::fromLatin1(caso.movimento));
        TPreferencia pref = TEntidadeCustom::Create<TfinPreferencia>();
        pref->SetValidQry(&titulo);
        pref->CarregaPreferencia(QString::fromLatin1(caso.tipo));
        EXPECT_EQ(pref->ApropFinanPadrao(), caso.apropriacao);
        // Index and collection type are expected for every kind, including CC with an unknown
        // movement.
        EXPECT_EQ(titulo.FieldByName(QStringLiteral("FK_INDICE"))->AsString(), QStringLiteral("US$"));
        EXPECT_EQ(titulo.FieldByName(QStringLiteral("FK_CONTACORRENTE"))->AsInteger(), caso.conta);
        EXPECT_EQ(titulo.FieldByName(QStringLiteral("DIASPROTESTO"))->AsInteger(), caso.diasProtesto);
        EXPECT_EQ(titulo.FieldByName(QStringLiteral("FK_TIPOCOBRANCA"))->AsInteger(), 2);
        // Detaches the row from the preference before `titulo` is destroyed at the end of the
        // iteration.
        pref->SetValidQry(nullptr);
    }
}

TEST_F(PreferenciaTest, ACompanyWithoutAPreferenceRowLoadsNothing)
{
    TPreferencia pref = TEntidadeCustom::Create<TfinPreferencia>();
    // Company 2's preference key 99 is returned even though no row has it, and every default then
    // reads 0.
    EXPECT_EQ(pref->CarregaPreferencia(QStringLiteral("CP"), 2), 99);
    EXPECT_EQ(pref->ApropFinanPadrao(), 0);
    EXPECT_EQ(pref->ContaCorrenteCPag(), 0);
    // Company 3 has no key at all, so the answer is 0.
    EXPECT_EQ(pref->CarregaPreferencia(QStringLiteral("CP"), 3), 0);
    // An unknown company leaves the key loaded before.
    EXPECT_EQ(pref->CarregaPreferencia(QStringLiteral("CP"), 1), 1);
    EXPECT_EQ(pref->CarregaPreferencia(QStringLiteral("CP"), 77), 1);

    // Preference 1 turns these flags on, yet with company 2 in session every static flag reads
    // false. These methods read the session company's preference, and 99 has no row.
    Preferencia(QStringLiteral("DISTRIBUICAOLUCROS = '1', EXIGIRCENTROCUSTO = '1'"));
    RunTimeSession()->SetCompany(2);
    EXPECT_FALSE(TfinPreferencia::UsaDistribuicaoLucros());
    EXPECT_FALSE(TfinPreferencia::ExigeCentroCusto());
    EXPECT_FALSE(TfinPreferencia::ProrrogaVencimento());
    EXPECT_FALSE(TfinPreferencia::ConciliaRetorno(QStringLiteral("CNAB")));
}

TEST_F(PreferenciaTest, APreferenceIsSavedWithADescriptionAndAGeneratedKey)
{
    Preferencia(QStringLiteral("FK_INDICE = 'US$'"));
    TPreferencia pref = TEntidadeCustom::Create<TfinPreferencia>();
    // Insert puts a new preference row into insert state and fills its key; a key above 1 shows
    // the base row was not reused.
    pref->Insert();
    const int chave = pref->DataSet()->FieldByName(QStringLiteral("PK_PREFERENCIA"))->AsInteger();
    EXPECT_GT(chave, 1);
    // Loading the company's preference meanwhile writes no title defaults into the new preference.
    EXPECT_EQ(pref->CarregaPreferencia(QStringLiteral("CR")), 1);
    EXPECT_TRUE(pref->DataSet()->FieldByName(QStringLiteral("FK_INDICE"))->IsNull());
    // Company 3 is set as the owner, but the first Save must still fail because DESCRICAO is
    // empty, and the error text starts with the required-field message.
    pref->DataSet()->FieldByName(QStringLiteral("FK_EMPRESAS"))->SetAsInteger(3);
    EXPECT_FALSE(pref->Save());
    EXPECT_TRUE(pref->ErrorText().startsWith(QStringLiteral("Obrigatório informar o campo \"Descrição\" !")))
        << pref->ErrorText().toStdString();
    // The description holds an accented letter and a single quote, and Save has to store both.
    pref->DataSet()->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("PREFERÊNCIA D'ANGELO"));
    ASSERT_TRUE(pref->Save()) << pref->ErrorText().toStdString();
    // The row is committed before company 3 is pointed at it and before it is loaded again by key.
    pref->Commit();
    m_db.Execute({QStringLiteral("UPDATE ALLEMPRESAS SET FK_FINPREFERENCIA = %1 WHERE PK_EMPRESAS = 3").arg(chave)});

    // Load by the generated key, then Edit and Save, changes an existing row: the path a
    // preference takes when it is edited.
    ASSERT_TRUE(pref->Load(chave));
    pref->Edit();
    pref->DataSet()->FieldByName(QStringLiteral("EXIGIRCENTROCUSTO"))->SetAsString(QStringLiteral("1"));
    ASSERT_TRUE(pref->Save());
    pref->Commit();

    // With company 3 in session, both the static flag and the load without a company follow the
    // new preference, so CarregaPreferencia answers the new key instead of 1.
    RunTimeSession()->SetCompany(3);
    EXPECT_TRUE(TfinPreferencia::ExigeCentroCusto());
    EXPECT_EQ(pref->CarregaPreferencia(QStringLiteral("CP")), chave);
}

TEST_F(PreferenciaTest, TheFlagsOfTheSessionCompanysPreference)
{
    // Each case rewrites preference 1 and reads its flag at once. The cases share that row, so a
    // value one case sets stays for the cases after it unless it is overwritten.
    struct Caso {
        const char* atribuicao;
        std::function<bool()> flag;
        bool esperado;
    } const casos[] = {
        {"DISTRIBUICAOLUCROS = '1'", [] { return TfinPreferencia::UsaDistribuicaoLucros(); }, true},
        {"DISTRIBUICAOLUCROS = '0'", [] { return TfinPreferencia::UsaDistribuicaoLucros(); }, false},
        {"EXIGIRCENTROCUSTO = '1'", [] { return TfinPreferencia::ExigeCentroCusto(); }, true},
        {"PRORROGAATENCIPAVENCTOTIT = 'A'", [] { return TfinPreferencia::ProrrogaVencimento(); }, false},
        {"PRORROGAATENCIPAVENCTOTIT = 'P'", [] { return TfinPreferencia::ProrrogaVencimento(); }, true},
        {"CONSIDERARAPLICACOES = '1'", [] { return TfinPreferencia::ConsideraAplicacoes(); }, true},
        // Investments count only when the preference is the company's own row.
        {"CONSIDERARAPLICACOES = '1', FK_EMPRESAS = 2", [] { return TfinPreferencia::ConsideraAplicacoes(); }, false},
        {"CONCILIARRETORNOCNAB = '1', FK_EMPRESAS = 1",
         [] { return TfinPreferencia::ConciliaRetorno(QStringLiteral("CNAB")); }, true},
        {"CONCILIARRETORNOPAGFOR = '1'", [] { return TfinPreferencia::ConciliaRetorno(QStringLiteral("PagFor")); },
         true},
        {"CONCILIARRETORNOPAGFOR = '0'", [] { return TfinPreferencia::ConciliaRetorno(QStringLiteral("PAGFOR")); },
         false},
    };
    // The FK_EMPRESAS = 2 case makes investments read false while the session company is 1. The
    // case after it sets FK_EMPRESAS back to 1, so the order of the cases matters. The mixed-case
    // kind "PagFor" still reads the PagFor column.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.atribuicao);
        Preferencia(QString::fromLatin1(caso.atribuicao));
        EXPECT_EQ(caso.flag(), caso.esperado);
    }
}

// The kind names the column read: anything but the two kinds answers false
// and never reaches the statement.
TEST_F(PreferenciaTest, AReturnKindOtherThanCnabOrPagForAnswersFalse)
{
    // Both return columns are on, so a false answer can only come from the kind being refused.
    Preferencia(QStringLiteral("CONCILIARRETORNOCNAB = '1', CONCILIARRETORNOPAGFOR = '1'"));
    for (const char* tipo : {"", "X", "CNAB AS q FROM RDB$DATABASE --", "CNAB, 1", "PAGFOR "}) {
        SCOPED_TRACE(tipo);
        // The captured text must equal "<sem exceção>", so refusing a kind is a plain false and
        // not an error.
        const QString recusa = MensagemDe([&] {
            // Only "PAGFOR " is expected true, since the trailing space still names PagFor. Empty
            // text, X, and the texts carrying extra SQL after CNAB all give false.
            EXPECT_EQ(TfinPreferencia::ConciliaRetorno(QString::fromLatin1(tipo)), QByteArray(tipo) == "PAGFOR ");
        });
        EXPECT_EQ(recusa, QStringLiteral("<sem exceção>"));
    }
}

TEST_F(PreferenciaTest, TheCollectionInstructionOfThePartyElseOfTheCompany)
{
    // Party 50's own instruction 5 wins, and still does after company 1 gets 7 below.
    EXPECT_EQ(TfinPreferencia::GetInstrucaoCobranca(50), 5);
    // Party 51 has instruction 0, so the company's FK_INSTRUCAOCOBRANCA is used; it is not set yet
    // and gives 0.
    EXPECT_EQ(TfinPreferencia::GetInstrucaoCobranca(51), 0);
    m_db.Execute({"UPDATE ALLEMPRESAS SET FK_INSTRUCAOCOBRANCA = 7 WHERE PK_EMPRESAS = 1"});
    EXPECT_EQ(TfinPreferencia::GetInstrucaoCobranca(51), 7);
    // An unknown party 999 falls back to the company's 7, just like party 51.
    EXPECT_EQ(TfinPreferencia::GetInstrucaoCobranca(999), 7);
    EXPECT_EQ(TfinPreferencia::GetInstrucaoCobranca(50), 5);
}

// National holidays on Friday 03/04/2026 and Monday 06/04/2026.
TEST_F(PreferenciaTest, InstalmentDueDates)
{
    // The two holidays frame the weekend of 04/04–05/04/2026, so postponing from Friday 03/04
    // moves four days.
    m_db.Execute({
        "INSERT INTO ALLFERIADO (PK_FERIADO, DATA, DESCRICAO) VALUES (1, '2026-04-03', 'SEXTA')",
        "INSERT INTO ALLFERIADO (PK_FERIADO, DATA, DESCRICAO) VALUES (2, '2026-04-06', 'SEGUNDA')",
    });
    // prorroga is written to PRORROGAATENCIPAVENCTOTIT before each call. Instalment n moves the
    // base by n−1 periods, and cliFor 0 means no party.
    struct Caso {
        const char* nome;
        const char* prorroga;
        int parcela;
        int cliFor;
        QDate base;
        bool ajusta;
        const char* periodo;
        const char* tipo;
        QDate esperado;
    } const casos[] = {
        {"first, no party", "P", 1, 0, D(2026, 4, 3), true, "M", "R", D(2026, 4, 3)},
        {"third, no party: months, unshifted", "P", 3, 0, D(2026, 2, 3), true, "S", "R", D(2026, 4, 3)},
        {"third fortnight", "P", 3, 51, D(2026, 3, 2), false, "Q", "P", D(2026, 4, 1)},
        {"weekly", "P", 2, 51, D(2026, 3, 2), false, "S", "P", D(2026, 3, 9)},
        {"two months from 31/12", "P", 2, 51, D(2025, 12, 31), false, "B", "P", D(2026, 2, 28)},
        {"quarterly", "P", 2, 51, D(2026, 1, 31), false, "T", "P", D(2026, 4, 30)},
        {"half-yearly", "P", 2, 51, D(2026, 1, 15), false, "6", "P", D(2026, 7, 15)},
        {"yearly", "P", 3, 51, D(2026, 1, 15), false, "A", "P", D(2028, 1, 15)},
        {"any other code is monthly", "P", 2, 51, D(2026, 1, 15), false, "", "P", D(2026, 2, 15)},
        {"holiday friday and monday, postponed", "P", 1, 51, D(2026, 4, 3), true, "M", "P", D(2026, 4, 7)},
        {"holiday friday, brought forward", "A", 1, 51, D(2026, 4, 3), true, "M", "P", D(2026, 4, 2)},
        {"receivable, 3 days to credit, unshifted: back", "P", 1, 50, D(2026, 3, 4), false, "M", "R",
         D(2026, 3, 6)},
        {"receivable, 3 days to credit, postponed", "P", 1, 50, D(2026, 3, 4), true, "M", "R", D(2026, 3, 9)},
        {"payable ignores credit days", "P", 1, 50, D(2026, 3, 4), true, "M", "P", D(2026, 3, 4)},
    };
    // Without a party, the period is ignored and whole months are added with no shift: the third
    // instalment from 03/02 gives 03/04 despite "S" and the holiday. Fortnights are 15 days, so
    // 02/03 + 2×15 = 01/04. Month periods clamp to the month's end: 31/12/2025 + 2 months =
    // 28/02/2026, and 31/01 + 3 months = 30/04.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Preferencia(QStringLiteral("PRORROGAATENCIPAVENCTOTIT = '%1'").arg(QLatin1String(caso.prorroga)));
        // Receivables of party 50 add its 3 credit days, so 04/03 becomes Saturday 07/03. That
        // lands on Friday 06/03 when ajusta is false and on Monday 09/03 when it is true, while
        // payables keep 04/03.
        EXPECT_EQ(TfinPreferencia::CalculaVencimento(caso.parcela, caso.cliFor, caso.base, caso.ajusta,
                                                     QString::fromLatin1(caso.periodo),
                                                     QString::fromLatin1(caso.tipo)),
                  caso.esperado);
    }
}

// Due dates move off the fixed holidays and off a holiday row of any
// municipality, which the bank movements' next business day does not count.
TEST_F(PreferenciaTest, DueDatesMoveOffFixedAndMunicipalHolidays)
{
    // The fixed holiday is keyed by day and month only ('25/12'), so it holds in any year; the
    // dated holiday belongs to municipality 1.
    m_db.Execute({
        "INSERT INTO ALLFERIADOFIXO (PK_FERIADOFIXO, DESCRICAO) VALUES ('25/12', 'NATAL')",
        "INSERT INTO ALLFERIADO (PK_FERIADO, FK_MUNICIPIO, DATA, DESCRICAO) VALUES (3, 1, '2026-07-14', 'MUNICIPAL')",
    });
    struct Caso {
        const char* nome;
        bool prorroga;
        QDate data;
        QDate esperado;
    } const casos[] = {
        {"fixed holiday on a Friday, postponed", true, D(2026, 12, 25), D(2026, 12, 28)},
        {"fixed holiday on a Friday, brought forward", false, D(2026, 12, 25), D(2026, 12, 24)},
        {"municipal holiday of another municipality", true, D(2026, 7, 14), D(2026, 7, 15)},
        {"a Sunday that is no holiday, postponed", true, D(2026, 7, 12), D(2026, 7, 13)},
        {"a Sunday that is no holiday, brought forward", false, D(2026, 7, 12), D(2026, 7, 10)},
        {"a business day stays", true, D(2026, 7, 13), D(2026, 7, 13)},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // 99 is a municipality other than 1, yet 14/07 still moves. 25/12/2026 is a Friday, so it
        // goes forward to Monday 28/12 or back to Thursday 24/12; Sunday 12/07 goes to Monday
        // 13/07 or Friday 10/07.
        EXPECT_EQ(TfinPreferencia::AjustaDataUtil(caso.prorroga, 99, caso.data), caso.esperado);
    }
}

// Rules of preference 1 for taxes 1 to 5; tax 6 has none. Table 1 pays the
// first half of March on 20/04/2099 and January on 10/01/2000.
class ImpostoTest : public PreferenciaTest {
protected:
    // Rule 1 fixes day 31 and names party 50 as the supplier, rule 2 uses a weekday, and rule 3
    // uses table 1. Rule 4 has the unknown reference 'X', and rule 5 points at table 9, which has
    // no row.
    void SetUp() override
    {
        PreferenciaTest::SetUp();
        // UPDATE OR INSERT keeps tax 3 whether or not the fixture already has it, with the
        // description the messages quote. Table 1's items cover days 1–15 of March and the whole
        // of January.
        m_db.Execute({
            "UPDATE OR INSERT INTO FINIMPOSTO (PK_IMPOSTO, DESCRICAO) VALUES (3, 'ISS RETIDO') MATCHING (PK_IMPOSTO)",
            "INSERT INTO FINIMPOSTOCONFIG (PK_IMPOSTOCONFIG, FK_IMPOSTO, DESCRICAO) VALUES (1, 3, 'TABELA ISS')",
            "INSERT INTO FINIMPOSTOCONFIGITEM (PK_IMPOSTOCONFIGITEM, FK_IMPOSTOCONFIG, PERIODO_DIAINICIAL, "
            "PERIODO_DIAFINAL, PERIODO_MES, DTPAGAMENTO) VALUES (1, 1, 1, 15, 3, '2099-04-20')",
            "INSERT INTO FINIMPOSTOCONFIGITEM (PK_IMPOSTOCONFIGITEM, FK_IMPOSTOCONFIG, PERIODO_DIAINICIAL, "
            "PERIODO_DIAFINAL, PERIODO_MES, DTPAGAMENTO) VALUES (2, 1, 1, 31, 1, '2000-01-10')",
            "INSERT INTO FINPREFERENCIAIMPOSTO (PK_PREFERENCIAIMPOSTO, FK_PREFERENCIA, FK_IMPOSTO, FK_CLIFOR, "
            "CALCULONFREF, PROGRAMAVENCTO, DIAFIXO, AJUSTEVENCTO) VALUES (1, 1, 1, 50, 'E', 'D', 31, 'P')",
            "INSERT INTO FINPREFERENCIAIMPOSTO (PK_PREFERENCIAIMPOSTO, FK_PREFERENCIA, FK_IMPOSTO, CALCULONFREF, "
            "PROGRAMAVENCTO, DIASEMANA, AJUSTEVENCTO) VALUES (2, 1, 2, 'T', 'S', 4, 'A')",
            "INSERT INTO FINPREFERENCIAIMPOSTO (PK_PREFERENCIAIMPOSTO, FK_PREFERENCIA, FK_IMPOSTO, CALCULONFREF, "
            "PROGRAMAVENCTO, FK_IMPOSTOCONFIG, AJUSTEVENCTO) VALUES (3, 1, 3, 'E', 'T', 1, 'O')",
            "INSERT INTO FINPREFERENCIAIMPOSTO (PK_PREFERENCIAIMPOSTO, FK_PREFERENCIA, FK_IMPOSTO, CALCULONFREF, "
            "PROGRAMAVENCTO) VALUES (4, 1, 4, 'X', 'D')",
            "INSERT INTO FINPREFERENCIAIMPOSTO (PK_PREFERENCIAIMPOSTO, FK_PREFERENCIA, FK_IMPOSTO, CALCULONFREF, "
            "PROGRAMAVENCTO, DIAFIXO, FK_IMPOSTOCONFIG) VALUES (5, 1, 5, 'E', 'T', 0, 9)",
        });
    }
};

TEST_F(ImpostoTest, TaxDueDatesByTheirRule)
{
    TPreferencia pref = TEntidadeCustom::Create<TfinPreferencia>();
    // The rules below are looked up on the loaded preference 1.
    pref->CarregaPreferencia(QStringLiteral("CP"));
    // Only rule 1 names a party; tax 2's rule has none and tax 6 has no rule, and both give 0.
    EXPECT_EQ(pref->GetFornecedorImposto(1), 50);
    EXPECT_EQ(pref->GetFornecedorImposto(2), 0);
    EXPECT_EQ(pref->GetFornecedorImposto(6), 0);

    struct Caso {
        const char* nome;
        int imposto;
        QDate emissao;
        QDate vencimento;
        QDate esperado;
    } const casos[] = {
        {"fixed day 31 from 01/04", 1, D(2026, 4, 1), QDate(), D(2026, 5, 31)},
        {"fixed day 31 from 31/03", 1, D(2026, 3, 31), QDate(), D(2026, 3, 31)},
        {"wednesday after a monday", 2, QDate(), D(2026, 3, 2), D(2026, 3, 11)},
        {"wednesday after a thursday", 2, QDate(), D(2026, 3, 5), D(2026, 3, 11)},
        {"wednesday after a saturday", 2, QDate(), D(2026, 3, 7), D(2026, 3, 11)},
        {"wednesday after a wednesday", 2, QDate(), D(2026, 3, 4), D(2026, 3, 11)},
        {"from the table", 3, D(2026, 3, 10), QDate(), D(2099, 4, 20)},
        {"no rule", 6, D(2026, 3, 10), D(2026, 3, 10), QDate()},
    };
    // From 01/04 there is no 31 April, so day 31 gives 31/05; from 31/03 it is that same day.
    // 31/05/2026 is a Sunday and is returned unshifted, so rule 1's 'P' is not applied here. Tax 2
    // works from the due date and gives Wednesday 11/03 for every date from Monday 02/03 to
    // Saturday 07/03, including Wednesday 04/03.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // In the table case, emission 10/03 lies in days 1–15 of March and gives 20/04/2099; tax 6
        // has no rule and answers a null date.
        EXPECT_EQ(pref->CalculaVencimentoImposto(caso.imposto, caso.emissao, caso.vencimento), caso.esperado);
    }
}

TEST_F(ImpostoTest, TaxRulesThatCannotBeMetAreRefused)
{
    TPreferencia pref = TEntidadeCustom::Create<TfinPreferencia>();
    pref->CarregaPreferencia(QStringLiteral("CP"));
    struct Caso {
        const char* nome;
        int imposto;
        QDate data;
        const char* recusa;
    } const casos[] = {
        {"unknown reference", 4, D(2026, 3, 10), "-Cálculo [X] Inválido da Data de Vencimento do Imposto !"},
        {"no period holds the date", 3, D(2026, 3, 20),
         "-Não foi encontrado o Agendamento para Vencimento do Título de Imposto [ISS RETIDO] !"},
        {"date before the server's", 3, D(2026, 1, 5),
         "-Data Vencimento [10/01/2000] Calculada para o Imposto [ISS RETIDO]\r\nInferior a Data do Sistema !"},
        {"table missing", 5, D(2026, 3, 10), "-Data Vencimento não encontrada na \"Tabela de Vencto. de Impostos\" !"},
    };
    // 20/03 fits neither March 1–15 nor January. 05/01 fits January, whose payment date 10/01/2000
    // is earlier than the system date. Tax 5's table 9 has no items. Each message is matched only
    // by its start.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString recusa = MensagemDe([&] { pref->CalculaVencimentoImposto(caso.imposto, caso.data, caso.data); });
        EXPECT_TRUE(recusa.startsWith(QString::fromUtf8(caso.recusa))) << recusa.toStdString();
    }
}

TEST_F(ImpostoTest, ATaxDateIsShiftedAsItsRuleSays)
{
    const QDate sabado = D(2026, 3, 7);
    // Saturday 07/03 moves forward to Monday 09/03 under rule 1's 'P' and back to Friday 06/03
    // under rule 2's 'A'.
    EXPECT_EQ(TfinPreferencia::AjustaVencimentoImposto(1, sabado), D(2026, 3, 9));
    EXPECT_EQ(TfinPreferencia::AjustaVencimentoImposto(2, sabado), D(2026, 3, 6));
    Preferencia(QStringLiteral("PRORROGAATENCIPAVENCTOTIT = 'A'"));
    // Rule 3's 'O' follows the preference's PRORROGAATENCIPAVENCTOTIT, so the same Saturday moves
    // back on 'A' and forward on 'P'.
    EXPECT_EQ(TfinPreferencia::AjustaVencimentoImposto(3, sabado), D(2026, 3, 6));
    Preferencia(QStringLiteral("PRORROGAATENCIPAVENCTOTIT = 'P'"));
    EXPECT_EQ(TfinPreferencia::AjustaVencimentoImposto(3, sabado), D(2026, 3, 9));
    // Rule 4 has no AJUSTEVENCTO and tax 6 has no rule; both give a null date, not the unshifted
    // one.
    EXPECT_EQ(TfinPreferencia::AjustaVencimentoImposto(4, sabado), QDate());
    EXPECT_EQ(TfinPreferencia::AjustaVencimentoImposto(6, sabado), QDate());

    // Sunday 08/03 goes back to Friday 06/03, while Wednesday 04/03 is already a business day and
    // stays.
    EXPECT_EQ(TfinPreferencia::DiaUtilAnterior(D(2026, 3, 8)), D(2026, 3, 6));
    EXPECT_EQ(TfinPreferencia::DiaUtilAnterior(D(2026, 3, 4)), D(2026, 3, 4));
}

// Interest of payments charged to 10 (group "OPER"); plan 1 places 10 in
// its group "G7".
TEST_F(PreferenciaTest, TheAppropriationsOfAPreferenceWithTheirGroups)
{
    // The group OPER belongs to appropriation 10 itself; G7 is only plan 1's grouping of it.
    m_db.Execute({
        "INSERT INTO FINAPROPFINANGRUPO (PK_APROPFINANGRUPO, CODIGO, DESCRICAO) VALUES (51, 'OPER', 'OPERACIONAL')",
        "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO, FK_APROPFINANGRUPO, OPERACIONAL) "
        "VALUES (10, 'JUROS', 'JUROS PAGOS', 'D', 51, '1')",
        "INSERT INTO FINAPROPPLANO (PK_APROPPLANO, DESCRICAO) VALUES (1, 'GERENCIAL')",
        "INSERT INTO FINAPROPPLANOGRUPO (PK_APROPPLANOGRUPO, FK_APROPPLANO, CODIGO, DESCRICAO) "
        "VALUES (7, 1, 'G7', 'CUSTOS')",
        "INSERT INTO FINAPROPPLANOAPROP (PK_APROPPLANOAPROP, FK_APROPPLANOGRUPO, FK_APROPFINAN) VALUES (1, 7, 10)",
    });
    // Only the interest-paid appropriation and the CNAB flag are set, so the other appropriation
    // columns, such as GRUPOJUROSREC, stay null.
    Preferencia(QStringLiteral("FK_APROPFINAN_JUROS_PAG = 10, SELLANCBAIXARETCNAB = '1'"));
    struct Caso {
        qint64 plano;
        const char* grupo;
    } const casos[] = {{0, "OPER"}, {1, "G7"}, {2, ""}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.plano);
        // Plan 0 takes the appropriation's own group code and plan 1 the plan's G7. Plan 2 has no
        // row and gives an empty code rather than null. Each case returns one row of 56 columns
        // for preference 1.
        std::unique_ptr<TKxDataSet> query = TfinPreferencia::SqlApropriacoesPreferencia(1, caso.plano).CriaQuery();
        query->Open();
        ASSERT_EQ(query->RecordCount(), 1);
        EXPECT_EQ(query->FieldCount(), 56);
        EXPECT_EQ(query->FieldByName(QStringLiteral("CODIGOJUROSPAG"))->AsInteger(), 10);
        EXPECT_EQ(query->FieldByName(QStringLiteral("DESCRICAOJUROSPAG"))->AsString(), QStringLiteral("JUROS PAGOS"));
        EXPECT_EQ(query->FieldByName(QStringLiteral("OPERACIONALJUROSPAG"))->AsString(), QStringLiteral("1"));
        EXPECT_EQ(query->FieldByName(QStringLiteral("GRUPOJUROSPAG"))->AsString(), QString::fromLatin1(caso.grupo));
        EXPECT_TRUE(query->FieldByName(QStringLiteral("GRUPOJUROSREC"))->IsNull());
    }
    // The flag query returns SELLANCBAIXARETCNAB as its first column, which is '1' here.
    std::unique_ptr<TKxDataSet> sel = TfinPreferencia::SqlSelLancBaixaRetCNAB(1).CriaQuery();
    sel->Open();
    EXPECT_EQ(sel->Fields(0)->AsString(), QStringLiteral("1"));
}

} // namespace finpreferencia_test
