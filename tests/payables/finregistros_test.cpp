// The finance registers' processes: the company's link to a preference, the
// overlap test of the tax schedules, the copy of a preference with its tax
// rows, the document kinds and the generator moved past a typed code.
#include "finpreferenciahandle.h"
#include "fintipodoc.h"
#include "fintipodocparcelas.h"

#include "dmfin.h"
#include "fintestes.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxgerador.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QDate>

#include <gtest/gtest.h>

#include <memory>

namespace finregistros_test {

// Opens the query with OpenSQL and returns the first column of its first row, or a null QVariant
// when the query yields no rows. A missing row therefore reads like a NULL column, and toInt on
// either gives 0. The unique_ptr frees the query when the function returns.
QVariant Valor(const QString& sql)
{
    std::unique_ptr<TKxDataSet> query = OpenSQL(sql);
    return query->IsEmpty() ? QVariant() : query->Fields(0)->Value();
}

// Company 1 (preference 1) and company 2 ("FILIAL NORTE", no preference);
// tax 1 and 2; supplier 300; bank accounts 1 (company 1) and 2 (company 2).
class FinRegistrosTest : public ::testing::Test {
protected:
    // The shared session from fintestes::SessaoPadrao comes first, and these rows are added on top
    // of it. Company 2 is inserted and then has FK_FINPREFERENCIA set to NULL, so it starts with
    // no preference. UPDATE OR INSERT ... MATCHING lets the tax rows go in whether or not the
    // session already holds keys 1 to 3. Restarting the three sequences at 100 keeps generated
    // keys clear of the small keys (1 to 8) the tests insert by hand.
    void SetUp() override
    {
        fintestes::SessaoPadrao();
        m_db.Execute({
            "INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, NomeReduzido, Fk_Municipio, Fk_Preferencia, fk_uf) "
            "VALUES (2, 'FILIAL NORTE', 'FILIAL', 1, 1, 'SP')",
            "UPDATE ALLEMPRESAS SET FK_FINPREFERENCIA = NULL WHERE PK_EMPRESAS = 2",
            "UPDATE OR INSERT INTO FINIMPOSTO (PK_IMPOSTO, DESCRICAO) VALUES (1, 'IRRF') MATCHING (PK_IMPOSTO)",
            "UPDATE OR INSERT INTO FINIMPOSTO (PK_IMPOSTO, DESCRICAO) VALUES (2, 'PIS') MATCHING (PK_IMPOSTO)",
            "UPDATE OR INSERT INTO FINIMPOSTO (PK_IMPOSTO, DESCRICAO) VALUES (3, 'COFINS') MATCHING (PK_IMPOSTO)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR) VALUES (300, 'RECEITA FEDERAL', '1')",
            "ALTER SEQUENCE FINPREFERENCIA RESTART WITH 100",
            "ALTER SEQUENCE FINPREFERENCIAIMPOSTO RESTART WITH 100",
            "ALTER SEQUENCE FINIMPOSTOCONFIGITEM RESTART WITH 100",
        });
    }

    // Every fixture and test statement goes through m_db.Execute, one string per statement.
    TKxTestDatabase m_db;
};

TEST_F(FinRegistrosTest, CompanyLinkQuestionFollowsWhereTheCompanyPoints)
{
    // Company 2 is pointed at 0 instead of NULL, and its case below expects Nenhum, so a zero link
    // reads the same as no link. Preference 5 belongs to company 1, but company 1 still points at
    // preference 1.
    m_db.Execute({"INSERT INTO FINPREFERENCIA (PK_PREFERENCIA, FK_EMPRESAS, DESCRICAO) VALUES (5, 1, 'OUTRA')",
                  "UPDATE ALLEMPRESAS SET FK_FINPREFERENCIA = 0 WHERE PK_EMPRESAS = 2"});
    using V = TFinPreferenciaHandle::TVinculo;
    // Each case names a company, the preference being saved, the expected link and the opening of
    // the question. The Mesma case has an empty opening because no question is built for it.
    struct Caso {
        int empresa;
        int preferencia;
        V esperado;
        const char* inicioPergunta;
    };
    const Caso casos[] = {
        {2, 5, V::Nenhum, "Não existe nenhuma configuração de preferência financeira,\r\nassociada à Empresa [FILIAL NORTE]"},
        {1, 5, V::Outra, "A preferência financeira da Empresa ["},
        {1, 1, V::Mesma, ""},
    };
    for (const Caso& caso : casos) {
        // Each case is labelled as company times 100 plus preference, so company 2 with preference
        // 5 prints 205.
        SCOPED_TRACE(caso.empresa * 100 + caso.preferencia);
        const auto vinculo = TFinPreferenciaHandle::VinculoEmpresa(caso.empresa, caso.preferencia);
        EXPECT_EQ(vinculo.Vinculo, caso.esperado);
        const QString pergunta = TFinPreferenciaHandle::PerguntaVinculo(vinculo);
        // The question is empty exactly when the company already points at this preference, so a
        // caller can skip asking the user.
        EXPECT_EQ(pergunta.isEmpty(), caso.esperado == V::Mesma);
        if (!pergunta.isEmpty()) {
            EXPECT_TRUE(pergunta.startsWith(QString::fromUtf8(caso.inicioPergunta))) << pergunta.toStdString();
        }
    }
    // For the Nenhum case only the start is listed in the table, so the tail of the question,
    // which asks whether to link, is checked here on its own.
    EXPECT_TRUE(TFinPreferenciaHandle::PerguntaVinculo(TFinPreferenciaHandle::VinculoEmpresa(2, 5))
                    .endsWith(QStringLiteral("]\r\nDeseja associá-la a esta preferência?")));
}

TEST_F(FinRegistrosTest, CompanyLinkGoesWithTheCallersTransaction)
{
    m_db.Execute({"INSERT INTO FINPREFERENCIA (PK_PREFERENCIA, FK_EMPRESAS, DESCRICAO) VALUES (5, 2, 'FILIAL')"});
    {
        // VinculaEmpresa opens no transaction of its own here. The update runs inside this one, so
        // whatever the caller does with the transaction decides the link.
        TKxTransacao transacao(GetDefaultConnection());
        TFinPreferenciaHandle::VinculaEmpresa(2, 5);
        // No commit: the link goes with the rollback.
    }
    // The scope ended without Commit, and the column is still the NULL that SetUp left. This shows
    // VinculaEmpresa does not commit by itself.
    EXPECT_TRUE(Valor(QStringLiteral("SELECT FK_FINPREFERENCIA FROM ALLEMPRESAS WHERE PK_EMPRESAS = 2")).isNull());
    {
        TKxTransacao transacao(GetDefaultConnection());
        TFinPreferenciaHandle::VinculaEmpresa(2, 5);
        transacao.Commit();
    }
    // The same call followed by Commit leaves company 2 pointing at preference 5.
    EXPECT_EQ(Valor(QStringLiteral("SELECT FK_FINPREFERENCIA FROM ALLEMPRESAS WHERE PK_EMPRESAS = 2")).toInt(), 5);
}

// A stored row of January 5 to 10 paid on 15/01, and one of 16 to 31 of
// January paid on 05/02, both of this year.
TEST_F(FinRegistrosTest, ScheduleOverlapIsAnySharedDayOfTheSameMonth)
{
    // The date comes from the connection, and the same value is handed to PeriodoSobreposto. The
    // stored rows and every case are therefore built in that date's year.
    const QDate hoje = GetDefaultConnection()->DATE();
    const int ano = hoje.year();
    m_db.Execute({
        "INSERT INTO FINIMPOSTOCONFIG (PK_IMPOSTOCONFIG, FK_IMPOSTO, DESCRICAO) VALUES (1, 1, 'IRRF')",
        QStringLiteral("INSERT INTO FINIMPOSTOCONFIGITEM (PK_IMPOSTOCONFIGITEM, FK_IMPOSTOCONFIG, PERIODO_DIAINICIAL, "
                       "PERIODO_DIAFINAL, PERIODO_MES, DTPAGAMENTO) VALUES (1, 1, 5, 10, 1, '%1-01-15')")
            .arg(ano),
        QStringLiteral("INSERT INTO FINIMPOSTOCONFIGITEM (PK_IMPOSTOCONFIGITEM, FK_IMPOSTOCONFIG, PERIODO_DIAINICIAL, "
                       "PERIODO_DIAFINAL, PERIODO_MES, DTPAGAMENTO) VALUES (2, 1, 16, 31, 1, '%1-02-05')")
            .arg(ano),
    });
    // item is the key of the row being checked, 0 for a new one. inicial and final are days, mes
    // is the interval's month, and pagamento is the payment date.
    struct Caso {
        const char* nome;
        int item, inicial, final, mes;
        QDate pagamento;
        bool sobreposto;
    };
    // As the cases show, a clash needs three things: the same interval month, at least one shared
    // day, and a payment in the same month as the stored row's payment. For example, 20-25 of
    // January paid on 10/02 shares days 20-25 with 16-31, whose payment is 05/02, so it clashes.
    // Days 5-10 paid on 01/03 share every day with 5-10 paid on 15/01, yet they do not clash.
    const Caso casos[] = {
        // The old test found only a stored interval holding the whole new one.
        {"stored 5-10 and new 10-20", 0, 10, 20, 1, QDate(ano, 1, 25), true},
        {"new 1-15 holds the stored 5-10", 0, 1, 15, 1, QDate(ano, 1, 20), true},
        {"new 6-8 inside the stored 5-10", 0, 6, 8, 1, QDate(ano, 1, 20), true},
        {"new 1-4 before it", 0, 1, 4, 1, QDate(ano, 1, 20), false},
        {"new 11-15 between the two", 0, 11, 15, 1, QDate(ano, 1, 20), false},
        {"new 20-25 paid in February meets 16-31", 0, 20, 25, 1, QDate(ano, 2, 10), true},
        {"the same days of another month", 0, 5, 10, 2, QDate(ano, 2, 20), false},
        {"paid in another month than the stored row", 0, 5, 10, 1, QDate(ano, 3, 1), false},
        {"the row itself is not compared", 1, 5, 10, 1, QDate(ano, 1, 15), false},
    };
    // Every case is checked against schedule table 1, which owns both stored rows. The last
    // argument is the date the year is read from.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(TFinPreferenciaHandle::PeriodoSobreposto(1, caso.item, caso.inicial, caso.final, caso.mes,
                                                           caso.pagamento, hoje),
                  caso.sobreposto);
    }
}

// Preference 7 of company 2 with bank account 2 and three tax rows, one of
// them on a schedule table.
class ImportaPreferenciaTest : public FinRegistrosTest {
protected:
    // Preference 7 belongs to company 2 and sets non-default values (11, 5, '1', '*', '1') so the
    // copy can be checked field by field. Preference 8 belongs to company 1 with account 1. Tax
    // row 1 carries AJUSTEVENCTO 'P', and tax row 3 points at schedule table 1.
    void SetUp() override
    {
        FinRegistrosTest::SetUp();
        m_db.Execute({
            "INSERT INTO FINPREFERENCIA (PK_PREFERENCIA, FK_EMPRESAS, DESCRICAO, FK_CONTACORRENTE_CREC, "
            "FK_CONTACORRENTE_CPAG, FK_APROPFINAN_CREC, DIASPROTESTO, EXIGIRCENTROCUSTO, SIMBOLOEXTENSOCHEQUE, "
            "PRORROGARVENCTOPARAIMPOSTOS) VALUES (7, 2, 'DA FILIAL', 2, 2, 11, 5, '1', '*', '1')",
            "INSERT INTO FINPREFERENCIA (PK_PREFERENCIA, FK_EMPRESAS, DESCRICAO, FK_CONTACORRENTE_CREC, "
            "FK_CONTACORRENTE_CPAG) VALUES (8, 1, 'DA MATRIZ', 1, 1)",
            "INSERT INTO FINIMPOSTOCONFIG (PK_IMPOSTOCONFIG, FK_IMPOSTO, DESCRICAO) VALUES (1, 3, 'COFINS')",
            "INSERT INTO FINPREFERENCIAIMPOSTO (PK_PREFERENCIAIMPOSTO, FK_PREFERENCIA, FK_IMPOSTO, FK_CLIFOR, "
            "PROGRAMAVENCTO, DIAFIXO, CALCULONFREF, AJUSTEVENCTO) VALUES (1, 7, 1, 300, 'D', 20, 'E', 'P')",
            "INSERT INTO FINPREFERENCIAIMPOSTO (PK_PREFERENCIAIMPOSTO, FK_PREFERENCIA, FK_IMPOSTO, FK_CLIFOR, "
            "PROGRAMAVENCTO, DIASEMANA, SEMANACORRENTE, CALCULONFREF) VALUES (2, 7, 2, 300, 'S', 3, 'C', 'T')",
            "INSERT INTO FINPREFERENCIAIMPOSTO (PK_PREFERENCIAIMPOSTO, FK_PREFERENCIA, FK_IMPOSTO, FK_CLIFOR, "
            "PROGRAMAVENCTO, FK_IMPOSTOCONFIG, CALCULONFREF) VALUES (3, 7, 3, 300, 'T', 1, 'E')",
        });
        // These are the data module's shared data sets, the ones Importa writes into. The fixture
        // only borrows them.
        m_preferencia = DmFin()->qFinPreferencia;
        m_impostos = DmFin()->qPreferenciaImposto;
        m_preferencia->Close();
        // PK_PREFERENCIA -1 is a key no row has, so the preference data set opens empty and ready
        // for Append. PK_EMPRESAS 1 gives it company 1.
        m_preferencia->SetParamByName(QStringLiteral("PK_PREFERENCIA"), -1);
        m_preferencia->SetParamByName(QStringLiteral("PK_EMPRESAS"), 1);
        m_preferencia->Open();
        m_impostos->Close();
        m_impostos->Open();
    }

    // The data sets belong to the data module, so they are closed here rather than freed. This
    // keeps the next test from finding them still open on this test's rows.
    void TearDown() override
    {
        m_impostos->Close();
        m_preferencia->Close();
    }

    // These are borrowed from DmFin() and are never deleted by the fixture.
    TKxDataSet* m_preferencia = nullptr;
    TKxDataSet* m_impostos = nullptr;
};

TEST_F(ImportaPreferenciaTest, CopyOfAnotherCompanysPreferenceKeepsNeitherBankAccount)
{
    // Append puts the data set in insert state. The refusal test below shows Importa rejects a
    // data set that is editing an existing row.
    m_preferencia->Append();
    // This copies preference 7 into the appended row for company 1. Because 7 belongs to company
    // 2, this is the case where the bank accounts are dropped.
    TFinPreferenciaHandle::Importa(7, m_preferencia, m_impostos, 1);
    // Reading the key back shows Importa posted the row and that it received a generated key, so
    // it must be above 0.
    const int chave = m_preferencia->FieldByName(QStringLiteral("PK_PREFERENCIA"))->AsInteger();
    ASSERT_GT(chave, 0);
    std::unique_ptr<TKxDataSet> nova = OpenSQL(
        QStringLiteral("SELECT * FROM FINPREFERENCIA WHERE PK_PREFERENCIA = %1").arg(chave));
    ASSERT_FALSE(nova->IsEmpty());
    // Company 1 had preference 1 and 8: this is its third.
    EXPECT_EQ(nova->FieldByName(QStringLiteral("DESCRICAO"))->AsString(), QStringLiteral("PREFERENCIA FINANCEIRA 003"));
    EXPECT_EQ(nova->FieldByName(QStringLiteral("FK_EMPRESAS"))->AsInteger(), 1);
    // Both accounts are cleared because they are company 2's accounts (account 2) and cannot serve
    // company 1.
    EXPECT_TRUE(nova->FieldByName(QStringLiteral("FK_CONTACORRENTE_CREC"))->IsNull());
    EXPECT_TRUE(nova->FieldByName(QStringLiteral("FK_CONTACORRENTE_CPAG"))->IsNull());
    // The non-account fields of preference 7 come across unchanged.
    EXPECT_EQ(nova->FieldByName(QStringLiteral("FK_APROPFINAN_CREC"))->AsInteger(), 11);
    EXPECT_EQ(nova->FieldByName(QStringLiteral("DIASPROTESTO"))->AsInteger(), 5);
    EXPECT_EQ(nova->FieldByName(QStringLiteral("SIMBOLOEXTENSOCHEQUE"))->AsString(), QStringLiteral("*"));
    EXPECT_EQ(nova->FieldByName(QStringLiteral("PRORROGARVENCTOPARAIMPOSTOS"))->AsString(), QStringLiteral("1"));

    std::unique_ptr<TKxDataSet> impostos = OpenSQL(
        QStringLiteral("SELECT FK_IMPOSTO, FK_CLIFOR, PROGRAMAVENCTO, FK_IMPOSTOCONFIG, AJUSTEVENCTO "
                       "FROM FINPREFERENCIAIMPOSTO WHERE FK_PREFERENCIA = %1 ORDER BY FK_IMPOSTO")
            .arg(chave));
    // All three tax rows of preference 7 are copied. Ordering by FK_IMPOSTO lines them up with the
    // D, S and T programs of rows 1 to 3.
    ASSERT_EQ(impostos->RecordCount(), 3);
    const QStringList programas = {QStringLiteral("D"), QStringLiteral("S"), QStringLiteral("T")};
    for (int i = 0; i < 3; ++i, impostos->Next()) {
        SCOPED_TRACE(i);
        EXPECT_EQ(impostos->FieldByName(QStringLiteral("FK_IMPOSTO"))->AsInteger(), i + 1);
        EXPECT_EQ(impostos->FieldByName(QStringLiteral("FK_CLIFOR"))->AsInteger(), 300);
        EXPECT_EQ(impostos->FieldByName(QStringLiteral("PROGRAMAVENCTO"))->AsString(), programas[i]);
        // The copied rows carry neither the schedule table that row 3 had nor the AJUSTEVENCTO 'P'
        // of row 1, and the test expects both to be NULL.
        EXPECT_TRUE(impostos->FieldByName(QStringLiteral("FK_IMPOSTOCONFIG"))->IsNull());
        EXPECT_TRUE(impostos->FieldByName(QStringLiteral("AJUSTEVENCTO"))->IsNull());
    }
    // The import links no company.
    EXPECT_EQ(Valor(QStringLiteral("SELECT FK_FINPREFERENCIA FROM ALLEMPRESAS WHERE PK_EMPRESAS = 1")).toInt(), 1);
}

TEST_F(ImportaPreferenciaTest, CopyOfTheSessionCompanysPreferenceKeepsItsBankAccounts)
{
    // Preference 8 already belongs to company 1, the company given here, so its account 1 is kept
    // in the copy.
    TFinPreferenciaHandle::Importa(8, m_preferencia, m_impostos, 1);
    const int chave = m_preferencia->FieldByName(QStringLiteral("PK_PREFERENCIA"))->AsInteger();
    EXPECT_EQ(Valor(QStringLiteral("SELECT FK_CONTACORRENTE_CREC FROM FINPREFERENCIA WHERE PK_PREFERENCIA = %1")
                        .arg(chave))
                  .toInt(),
              1);
}

TEST_F(ImportaPreferenciaTest, ExistingPreferenceBeingEditedIsRefused)
{
    m_preferencia->Close();
    // Reopening on key 8 and calling Edit puts an existing preference in edit state, the case
    // Importa must refuse.
    m_preferencia->SetParamByName(QStringLiteral("PK_PREFERENCIA"), 8);
    m_preferencia->Open();
    m_preferencia->Edit();
    try {
        TFinPreferenciaHandle::Importa(7, m_preferencia, m_impostos, 1);
        FAIL() << "the import of an existing preference passed";
    } catch (const EKxError& erro) {
        // The message begins with '-', the same form as the fixed document-kind refusal below.
        EXPECT_EQ(erro.Message(),
                  QStringLiteral("-Processo somente autorizado na inclusão de uma nova preferência financeira !"));
    }
    // Cancel drops the edit state. The count of 3 (preferences 1, 7 and 8) shows the refused
    // import wrote nothing.
    m_preferencia->Cancel();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FINPREFERENCIA")).toInt(), 3);
}

TEST_F(ImportaPreferenciaTest, FailureOnATaxRowLeavesNoPreference)
{
    // The trigger fails only on FK_IMPOSTO 3, the last tax row. By then the preference and two tax
    // rows have already been sent.
    m_db.Execute({"CREATE EXCEPTION E_TESTE 'imposto recusado'",
                  "CREATE TRIGGER T_TESTE FOR FINPREFERENCIAIMPOSTO BEFORE INSERT AS "
                  "BEGIN IF (NEW.FK_IMPOSTO = 3) THEN EXCEPTION E_TESTE; END"});
    m_preferencia->Append();
    try {
        TFinPreferenciaHandle::Importa(7, m_preferencia, m_impostos, 1);
        FAIL() << "the import passed";
    } catch (const EKxError& erro) {
        // The import wraps the database error under its own heading and keeps the database text
        // after the line break.
        EXPECT_TRUE(erro.Message().startsWith(
            QStringLiteral("Erro na importação dos dados de \"Preferência Financeira\"\r\n")));
    }
    // Both counts are unchanged: 3 preferences, and the 3 tax rows of preference 7. The preference
    // and the tax rows are undone together.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FINPREFERENCIA")).toInt(), 3);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FINPREFERENCIAIMPOSTO")).toInt(), 3);
}

TEST_F(FinRegistrosTest, DocumentKindFixedRowRefusesEditAndNewRowStartsActive)
{
    // Setting FIXO to '1' on kind 100 makes it a fixed kind, which TFinTipoDoc refuses to edit.
    m_db.Execute({"UPDATE FINTIPODOC SET FIXO = '1' WHERE PK_TIPODOC = 100"});
    TFinTipoDoc tipo;
    ASSERT_TRUE(tipo.LoadByPk(100));
    try {
        tipo.Edit();
        FAIL() << "a fixed kind went into edit";
    } catch (const EKxError& erro) {
        // The refusal is an exception, and the object stays out of edit state, as the next check
        // shows.
        EXPECT_EQ(erro.Message(), QStringLiteral("-Alteração não permitida!"));
    }
    EXPECT_FALSE(tipo.IsEditing());

    // A kind that is not fixed edits even when the system refers to its code.
    ASSERT_TRUE(tipo.LoadByPk(40));
    tipo.Edit();
    EXPECT_TRUE(tipo.IsEditing());
    tipo.Cancel();

    // LoadNew followed by Append gives a fresh row whose defaults are ATIVO '1' and FIXO '0'.
    tipo.LoadNew();
    tipo.Append();
    EXPECT_EQ(tipo.GetFieldAsString(TFinTipoDoc::ativo), QStringLiteral("1"));
    EXPECT_EQ(tipo.GetFieldAsString(TFinTipoDoc::fixo), QStringLiteral("0"));
    tipo.Cancel();
}

TEST_F(FinRegistrosTest, DocumentKindSavesChequeApartFromDebitCardWithItsInstalments)
{
    TFinTipoDoc tipo;
    tipo.LoadNew();
    tipo.Append();
    tipo.SetFieldAsString(TFinTipoDoc::descricao, QStringLiteral("CHEQUE A VISTA"));
    tipo.SetFieldAsString(TFinTipoDoc::tipo, QStringLiteral("A"));
    tipo.SetFieldAsString(TFinTipoDoc::formapagto, QStringLiteral("1"));
    tipo.SetFieldAsString(TFinTipoDoc::cheque, QStringLiteral("1"));
    tipo.SetFieldAsString(TFinTipoDoc::cartaodeb, QStringLiteral("0"));
    // The instalment rows belong to tipo. They are posted here and then saved by tipo.ApplyUpdates
    // under the parent's key.
    TFinTipoDocParcelas* parcelas = tipo.GetParcelas();
    ASSERT_NE(parcelas, nullptr);
    // This adds two instalment rows, value 100 with 2 instalments and value 200 with 3.
    for (int i = 1; i <= 2; ++i) {
        parcelas->Append();
        parcelas->SetFieldDecimal(TFinTipoDocParcelas::valor, 100.0 * i);
        parcelas->SetFieldAsInteger(TFinTipoDocParcelas::parcelas, i + 1);
        parcelas->Post();
    }
    ASSERT_TRUE(tipo.IsValid());
    tipo.ApplyUpdates();
    const qint64 chave = tipo.GetFieldAsLargeInt(TFinTipoDoc::pk_tipodoc);
    // Concatenating the four flag columns checks them in one query: CHEQUE 1, CARTAODEB 0, ATIVO
    // 1, FIXO 0, which gives "1010".
    EXPECT_EQ(Valor(QStringLiteral("SELECT CHEQUE || CARTAODEB || ATIVO || FIXO FROM FINTIPODOC WHERE PK_TIPODOC = %1")
                        .arg(chave))
                  .toString(),
              QStringLiteral("1010"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FINTIPODOCPARCELAS WHERE FK_TIPODOC = %1").arg(chave)).toInt(),
              2);
}

TEST_F(FinRegistrosTest, DocumentKindMissingDescriptionIsNotSaved)
{
    TFinTipoDoc tipo;
    tipo.LoadNew();
    tipo.Append();
    tipo.SetFieldAsString(TFinTipoDoc::tipo, QStringLiteral("A"));
    tipo.SetFieldAsString(TFinTipoDoc::formapagto, QStringLiteral("0"));
    // Without DESCRICAO, IsValid is false. Cancel then discards the row without writing it.
    EXPECT_FALSE(tipo.IsValid());
    tipo.Cancel();
}

// A typed code became the row's key while the generator stayed below it, so
// a later generated key met it and that save failed.
TEST_F(FinRegistrosTest, TypedDocumentKindCodeNoLongerCollidesWithGeneratedKeys)
{
    TFinTipoDoc tipo;
    tipo.LoadNew();
    tipo.Append();
    // Append already fills PK_TIPODOC from the generator, so the typed code is placed 5 above it.
    // For example, a generated 120 gives 125.
    const qint64 gerada = tipo.GetFieldAsLargeInt(TFinTipoDoc::pk_tipodoc);
    const qint64 digitada = gerada + 5;
    tipo.SetFieldAsInteger(TFinTipoDoc::pk_tipodoc, digitada);
    tipo.SetFieldAsString(TFinTipoDoc::descricao, QStringLiteral("DIGITADO"));
    tipo.SetFieldAsString(TFinTipoDoc::tipo, QStringLiteral("P"));
    tipo.SetFieldAsString(TFinTipoDoc::formapagto, QStringLiteral("0"));
    tipo.ApplyUpdates();

    TFinTipoDoc outro;
    outro.LoadNew();
    outro.Append();
    // The next generated key must come out above the typed one. Saving 125 therefore has to move
    // the generator past 125.
    EXPECT_GT(outro.GetFieldAsLargeInt(TFinTipoDoc::pk_tipodoc), digitada);
    outro.Cancel();
}

TEST_F(FinRegistrosTest, GeneratorMovesPastATypedKeyOnlyWhenBelowIt)
{
    // Restarting at 50 puts the generator well below the 900 used next.
    m_db.Execute({"ALTER SEQUENCE FINIMPOSTO RESTART WITH 50"});
    TKxConnection* conexao = GetDefaultConnection();
    // 900 is above the generator, so it is moved, and the next ID comes out past 900.
    KxAvancaGerador(conexao, QStringLiteral("FINIMPOSTO"), 900, false);
    EXPECT_GT(conexao->NextID(QStringLiteral("FINIMPOSTO"), false), 900);
    // A step of 0 reads the current value without advancing it.
    const qint64 atual = conexao->GenId(QStringLiteral("FINIMPOSTO"), 0);
    // 10 is below the current value, so the generator stays where it was, with room for at most
    // one step.
    KxAvancaGerador(conexao, QStringLiteral("FINIMPOSTO"), 10, false);
    EXPECT_LE(conexao->GenId(QStringLiteral("FINIMPOSTO"), 0), atual + 1);
    // A sequence name carrying SQL text is refused with EKxError.
    EXPECT_THROW(KxAvancaGerador(conexao, QStringLiteral("FINIMPOSTO; DROP"), 10, false), EKxError);
}

}  // namespace finregistros_test

namespace finregistros_test {

// A row of the preference's tax data set, opened without rows and appended.
class ValidacoesTest : public FinRegistrosTest {
protected:
    // The WHERE 1 = 0 queries open with the tables' columns and no rows. This lets validation run
    // on appended rows without reading stored data. m_item is opened but not appended, so the
    // schedule test first sees a table with no rows.
    void SetUp() override
    {
        FinRegistrosTest::SetUp();
        m_imposto.reset(TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM FINPREFERENCIAIMPOSTO WHERE 1 = 0")));
        m_imposto->Open();
        m_imposto->Append();
        m_config.reset(TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM FINIMPOSTOCONFIG WHERE 1 = 0")));
        m_config->Open();
        m_config->Append();
        m_item.reset(TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM FINIMPOSTOCONFIGITEM WHERE 1 = 0")));
        m_item->Open();
    }

    // Each key must be a field name of the data set. QVariantMap applies the keys in sorted order.
    void Preenche(TKxDataSet* dataSet, const QVariantMap& valores)
    {
        for (auto it = valores.cbegin(); it != valores.cend(); ++it)
            dataSet->FieldByName(it.key())->SetValue(it.value());
    }

    std::unique_ptr<TKxDataSet> m_imposto;
    std::unique_ptr<TKxDataSet> m_config;
    std::unique_ptr<TKxDataSet> m_item;
};

TEST_F(ValidacoesTest, TaxRowRefusalsInOrder)
{
    // This is a valid weekly ("S") row with every field that kind needs. FK_IMPOSTO and FK_CLIFOR
    // point at rows made in SetUp.
    const QVariantMap completa = {{QStringLiteral("FK_IMPOSTO"), 1},       {QStringLiteral("PROGRAMAVENCTO"), "S"},
                                  {QStringLiteral("DIASEMANA"), 3},        {QStringLiteral("SEMANACORRENTE"), "C"},
                                  {QStringLiteral("CALCULONFREF"), "E"},   {QStringLiteral("FK_CLIFOR"), 300}};
    struct Caso {
        QVariantMap mudanca;
        const char* campo;
        const char* mensagem;
    };
    // The cases are listed in the order ValidaImposto checks them. Each refusal names the field to
    // focus and the message, and both are empty when the row is accepted. A key of 0 counts as
    // missing, DIAFIXO is required for "D", and "X" is not an accepted week value.
    const Caso casos[] = {
        {{{QStringLiteral("FK_IMPOSTO"), 0}}, "FK_IMPOSTO", "Obrigatório informar o campo \"Imposto\" !"},
        {{{QStringLiteral("PROGRAMAVENCTO"), QVariant()}}, "PROGRAMAVENCTO",
         "Obrigatório informar o campo \"Programação Vencto.\" !"},
        {{{QStringLiteral("PROGRAMAVENCTO"), "D"}, {QStringLiteral("DIAFIXO"), QVariant()}}, "DIAFIXO",
         "Obrigatório informar o \"Dia Fixo do Mês\" !"},
        {{{QStringLiteral("DIASEMANA"), QVariant()}}, "DIASEMANA", "Obrigatório informar o \"Dia Fixo da Semana\" !"},
        {{{QStringLiteral("SEMANACORRENTE"), "X"}}, "SEMANACORRENTE", "Obrigatório informar o \"Semana\" !"},
        {{{QStringLiteral("CALCULONFREF"), QVariant()}}, "CALCULONFREF",
         "Obrigatório informar o \"Cálculo Vencto. Imposto\" !"},
        {{{QStringLiteral("FK_CLIFOR"), 0}}, "FK_CLIFOR", "Obrigatório informar o \"Fornecedor\" para o Imposto !"},
        // A table is not required for the kind "T".
        {{{QStringLiteral("PROGRAMAVENCTO"), "T"}, {QStringLiteral("FK_IMPOSTOCONFIG"), QVariant()}}, "", ""},
        {{}, "", ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.mensagem);
        // Restoring the full row first means each case differs from a valid row only by its own
        // change.
        Preenche(m_imposto.get(), completa);
        Preenche(m_imposto.get(), caso.mudanca);
        const auto recusa = TFinPreferenciaHandle::ValidaImposto(m_imposto.get());
        EXPECT_EQ(recusa.Campo, QString::fromUtf8(caso.campo));
        EXPECT_EQ(recusa.Mensagem, QString::fromUtf8(caso.mensagem));
    }
}

TEST_F(ValidacoesTest, ScheduleTableChecks)
{
    const QDate hoje = GetDefaultConnection()->DATE();
    const int ano = hoje.year();
    Preenche(m_config.get(), {{QStringLiteral("DESCRICAO"), "IRRF MENSAL"}, {QStringLiteral("FK_IMPOSTO"), 1}});
    // With no row the table cannot be saved.
    EXPECT_EQ(TFinPreferenciaHandle::ValidaConfiguracao(m_config.get(), m_item.get(), hoje).Mensagem,
              QStringLiteral("Obrigatório informar o campo \"Dia Inicial\""));
    // From here one item row exists, and each case rewrites all four of its fields.
    m_item->Append();
    struct Caso {
        int inicial, final, mes;
        QDate pagamento;
        const char* mensagem;
    };
    // Day 32 is still accepted as a final day, but 33 is not, and an initial day of 0 or 33 is
    // refused. For days 10-15 of March, a payment on 09/03 is refused while 10/03 passes, so the
    // payment may not come before the interval's first day. Month 0 and a null date both count as
    // missing.
    const Caso casos[] = {
        {1, 32, 1, QDate(ano, 1, 20), ""},
        {1, 33, 1, QDate(ano, 1, 20), "\"Dia Final\" Inválido !"},
        {0, 15, 1, QDate(ano, 1, 20), "\"Dia Inicial\" Inválido !"},
        {33, 15, 1, QDate(ano, 1, 20), "\"Dia Inicial\" Inválido !"},
        {10, 15, 3, QDate(ano, 3, 9), "\"Data Pagamento\" inferior ao \"Mês do Intervalo\""},
        {10, 15, 3, QDate(ano, 3, 10), ""},
        {10, 15, 0, QDate(ano, 3, 10), "Obrigatório informar o campo \"Mês do Pagamento\""},
        {10, 15, 3, QDate(), "Obrigatório informar o campo \"Data Pagamento\""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.inicial << "-" << caso.final << "/" << caso.mes);
        Preenche(m_item.get(), {{QStringLiteral("PERIODO_DIAINICIAL"), caso.inicial},
                                {QStringLiteral("PERIODO_DIAFINAL"), caso.final},
                                {QStringLiteral("PERIODO_MES"), caso.mes},
                                {QStringLiteral("DTPAGAMENTO"), caso.pagamento.isValid() ? QVariant(caso.pagamento)
                                                                                        : QVariant()}});
        EXPECT_EQ(TFinPreferenciaHandle::ValidaConfiguracao(m_config.get(), m_item.get(), hoje).Mensagem,
                  QString::fromUtf8(caso.mensagem));
    }
    // The row alone is checked without the date's lower bound.
    Preenche(m_item.get(), {{QStringLiteral("FK_IMPOSTOCONFIG"), 1},
                            {QStringLiteral("PERIODO_DIAINICIAL"), 10},
                            {QStringLiteral("PERIODO_DIAFINAL"), 15},
                            {QStringLiteral("PERIODO_MES"), 3},
                            {QStringLiteral("DTPAGAMENTO"), QDate(ano, 3, 9)}});
    // The date of 09/03, refused by ValidaConfiguracao above, is accepted here by
    // ValidaAgendamento.
    EXPECT_TRUE(TFinPreferenciaHandle::ValidaAgendamento(m_item.get(), hoje).Aceita());
}

TEST_F(ValidacoesTest, ScheduleRowOverlappingAStoredOneIsRefused)
{
    const QDate hoje = GetDefaultConnection()->DATE();
    const int ano = hoje.year();
    // The stored row covers days 1-15 of January, paid on 20/01, in table 1.
    m_db.Execute({
        "INSERT INTO FINIMPOSTOCONFIG (PK_IMPOSTOCONFIG, FK_IMPOSTO, DESCRICAO) VALUES (1, 1, 'IRRF')",
        QStringLiteral("INSERT INTO FINIMPOSTOCONFIGITEM (PK_IMPOSTOCONFIGITEM, FK_IMPOSTOCONFIG, PERIODO_DIAINICIAL, "
                       "PERIODO_DIAFINAL, PERIODO_MES, DTPAGAMENTO) VALUES (1, 1, 1, 15, 1, '%1-01-20')")
            .arg(ano),
    });
    m_item->Append();
    struct Caso {
        int inicial, final;
        QDate pagamento;
        bool aceito;
    };
    const Caso casos[] = {
        {16, 31, QDate(ano, 2, 5), true},
        {5, 10, QDate(ano, 1, 25), false},
        {10, 20, QDate(ano, 1, 25), false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.inicial << "-" << caso.final);
        // 200 is a key no stored row has, so stored row 1 is compared rather than skipped as the
        // row itself.
        Preenche(m_item.get(), {{QStringLiteral("FK_IMPOSTOCONFIG"), 1},
                                {QStringLiteral("PK_IMPOSTOCONFIGITEM"), 200},
                                {QStringLiteral("PERIODO_DIAINICIAL"), caso.inicial},
                                {QStringLiteral("PERIODO_DIAFINAL"), caso.final},
                                {QStringLiteral("PERIODO_MES"), 1},
                                {QStringLiteral("DTPAGAMENTO"), caso.pagamento}});
        // 16-31 paid in February shares no day with 1-15 and is accepted. 5-10 and 10-20 paid in
        // January share days with 1-15 and are refused.
        const auto recusa = TFinPreferenciaHandle::ValidaAgendamento(m_item.get(), hoje);
        EXPECT_EQ(recusa.Aceita(), caso.aceito);
        if (!caso.aceito) {
            EXPECT_EQ(recusa.Mensagem, QStringLiteral("Período de Agendamento já Informado !"));
        }
    }
}

}  // namespace finregistros_test
