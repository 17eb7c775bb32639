// The payables data module: the defaults of a new title and template, the
// pick lists, the instructions that follow the title, and the template titles.
#include "cpag_fixture.h"

#include "cooperador.h"
#include "dmfincpag.h"

#include <QSet>

namespace {

using namespace cpagtest;

// Fixture over CPagTest that adds a shortcut for running raw SQL on the test connection.
class DmFinCPagTest : public CPagTest {
protected:
    // Runs the statement with named parameters through kxsql::Exec on C(); params defaults to
    // empty, so plain statements need none.
    void Executa(const QString& sql, const QVariantMap& params = {}) { kxsql::Exec(C(), sql, params); }
};

TEST_F(DmFinCPagTest, ANewTitleAndANewTemplateTakeTheirDefaults)
{
    TdmFinCPag dm;
    const QDate hoje = C()->DATE();
    // A key of -1 opens the title query with no row, so Append starts from an empty dataset and
    // the checks below see only the defaults the data module fills in.
    dm.qCPag->SetParamByName(QStringLiteral("PK_CPAG"), -1);
    dm.qCPag->Open();
    dm.qCPag->Append();
    auto titulo = [&](const char* campo) { return dm.qCPag->FieldByName(QString::fromLatin1(campo)); };
    EXPECT_EQ(titulo("DTEMISSAO")->AsDate(), hoje);
    EXPECT_EQ(titulo("DTOCORRENCIA")->AsDate(), hoje);
    EXPECT_EQ(titulo("FK_SITUACAO")->AsInteger(), 1);
    EXPECT_EQ(titulo("FK_EMPRESAS")->AsInteger(), 1);
    EXPECT_EQ(titulo("FK_ORIGEMDOC")->AsInteger(), 1000);
    EXPECT_EQ(titulo("FK_TIPODOC")->AsInteger(), 100);
    EXPECT_EQ(titulo("FK_INDICE")->AsString().trimmed(), QStringLiteral("R$"));
    // Month and year of reference are compared as text built from today's date, so a date in March
    // gives "03" and the four-digit year.
    EXPECT_EQ(titulo("MESREF")->AsString(), hoje.toString(QStringLiteral("MM")));
    EXPECT_EQ(titulo("ANOREF")->AsString(), hoje.toString(QStringLiteral("yyyy")));
    // Only a positive key is required, since the value handed out depends on what earlier tests
    // consumed.
    EXPECT_GT(titulo("PK_CPAG")->AsInteger(), 0);

    // The template query is opened without setting any key parameter, unlike the title query
    // above.
    dm.qCPagAuto->Open();
    dm.qCPagAuto->Append();
    auto modelo = [&](const char* campo) { return dm.qCPagAuto->FieldByName(QString::fromLatin1(campo)); };
    EXPECT_EQ(modelo("DTCADASTRO")->AsDate(), hoje);
    EXPECT_EQ(modelo("FK_EMPRESAS")->AsInteger(), 1);
    EXPECT_EQ(modelo("FK_ORIGEMDOC")->AsInteger(), 1000);
    EXPECT_EQ(modelo("TIPOMOVTO")->AsString(), QStringLiteral("D"));
    // The expected user is whatever GetCooperador returns, so the check follows the cooperator of
    // the running session.
    EXPECT_EQ(modelo("FK_USUARIOS")->AsInteger(), GetCooperador()->Id());
    EXPECT_EQ(modelo("FK_SITUACAO")->AsInteger(), 1);
    EXPECT_GT(modelo("PK_CPAGAUTO")->AsInteger(), 0);
}

TEST_F(DmFinCPagTest, PaymentFormsOfferOnlyActivePayableForms)
{
    // Four document types each cover one case: 901 is an active payable form, 902 is inactive, 903
    // is receivable only, and 904 is active but not a payment form; MATCHING on the key lets the
    // setup rerun over existing rows.
    Executa("UPDATE OR INSERT INTO FINTIPODOC (PK_TIPODOC, TIPO, DESCRICAO, ATIVO, FORMAPAGTO) "
            "VALUES (901, 'P', 'FORMA ATIVA', 1, 1) MATCHING (PK_TIPODOC)");
    Executa("UPDATE OR INSERT INTO FINTIPODOC (PK_TIPODOC, TIPO, DESCRICAO, ATIVO, FORMAPAGTO) "
            "VALUES (902, 'P', 'FORMA INATIVA', 0, 1) MATCHING (PK_TIPODOC)");
    Executa("UPDATE OR INSERT INTO FINTIPODOC (PK_TIPODOC, TIPO, DESCRICAO, ATIVO, FORMAPAGTO) "
            "VALUES (903, 'R', 'SÓ RECEBER', 1, 1) MATCHING (PK_TIPODOC)");
    Executa("UPDATE OR INSERT INTO FINTIPODOC (PK_TIPODOC, TIPO, DESCRICAO, ATIVO, FORMAPAGTO) "
            "VALUES (904, 'A', 'NÃO É FORMA', 1, 0) MATCHING (PK_TIPODOC)");
    TdmFinCPag dm;
    // Opens a list, checks that every row is active and not receivable only, and collects the row
    // keys into a set.
    auto chaves = [](TKxDataSet* ds) {
        ds->Open();
        QSet<int> r;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            EXPECT_EQ(ds->FieldByName(QStringLiteral("ATIVO"))->AsInteger(), 1);
            EXPECT_NE(ds->FieldByName(QStringLiteral("TIPO"))->AsString().trimmed(), QStringLiteral("R"));
            r.insert(ds->FieldByName(QStringLiteral("PK_TIPODOC"))->AsInteger());
        }
        return r;
    };
    const QSet<int> formas = chaves(dm.qSelFinTipoDocCPag_FormaPagto);
    const QSet<int> tipos = chaves(dm.qSelFinTipoDocCPag);
    EXPECT_TRUE(formas.contains(901));
    EXPECT_FALSE(formas.contains(902) || formas.contains(903) || formas.contains(904));
    EXPECT_TRUE(tipos.contains(904));
    // The payment-form list must be a subset of the full type list, which also admits 904.
    EXPECT_TRUE(tipos.contains(formas));

    // The situation list is only checked for the absence of receivable-only rows.
    dm.qSelFinSituacaoCPag->Open();
    for (dm.qSelFinSituacaoCPag->First(); !dm.qSelFinSituacaoCPag->Eof(); dm.qSelFinSituacaoCPag->Next())
        EXPECT_NE(dm.qSelFinSituacaoCPag->FieldByName(QStringLiteral("TIPO"))->AsString().trimmed(),
                  QStringLiteral("R"));
}

TEST_F(DmFinCPagTest, InstructionsFollowTheTitleAndTemplateTitlesLeaveOutTheCancelled)
{
    // Two titles get one payment instruction each, so with qCPag on key 2 only the instruction in
    // situation '1' should follow.
    NovoTitulo({.chave = 1});
    NovoTitulo({.chave = 2, .numero = QStringLiteral("P-2")});
    Executa("INSERT INTO FINCPAGINSTRPAGTO (FK_CPAG, SITUACAO) VALUES (1, '0')");
    Executa("INSERT INTO FINCPAGINSTRPAGTO (FK_CPAG, SITUACAO) VALUES (2, '1')");
    TdmFinCPag dm;
    dm.qCPag->SetParamByName(QStringLiteral("PK_CPAG"), 2);
    dm.qCPag->Open();
    // The instruction query is opened after qCPag so that it follows the current title row.
    dm.qCPagInstrPagto->Open();
    ASSERT_EQ(dm.qCPagInstrPagto->RecordCount(), 1);
    EXPECT_EQ(dm.qCPagInstrPagto->FieldByName(QStringLiteral("SITUACAO"))->AsString(), QStringLiteral("1"));
    dm.qSelFinCPagInstrPagto->Open();
    // This selection is not tied to the current title, so both instructions appear.
    EXPECT_EQ(dm.qSelFinCPagInstrPagto->RecordCount(), 2);
    dm.qCPagDocBaixa->Open();
    EXPECT_EQ(dm.qCPagDocBaixa->RecordCount(), 0);

    Executa("INSERT INTO FINCPAGAUTO (PK_CPAGAUTO, FK_EMPRESAS, FK_CLIFOR) VALUES (40, 1, 200)");
    NovoTitulo({.chave = 3, .numero = QStringLiteral("F-1"), .origem = 40});
    NovoTitulo({.chave = 4, .numero = QStringLiteral("F-2"), .situacao = 3, .origem = 40});
    NovoTitulo({.chave = 5, .numero = QStringLiteral("F-3"), .origem = 40});
    // Titles 3 to 5 share origin id 40, and title 4 carries situation 3.
    Executa("UPDATE FINCPAG SET FK_ORIGEMDOCID = 40 WHERE PK_CPAG IN (3, 4, 5)");
    TKxDataSet* gerados = dm.qCPagAutoTitulos;
    gerados->SetParamByName(QStringLiteral("FK_EMPRESAS"), 1);
    gerados->SetParamByName(QStringLiteral("FK_ORIGEMDOC"), 40);
    gerados->SetParamByName(QStringLiteral("NUMDOCTOINI"), QStringLiteral("F-1"));
    gerados->SetParamByName(QStringLiteral("NUMDOCTOFIM"), QStringLiteral("F-2"));
    gerados->SetParamByName(QStringLiteral("FK_CLIFOR"), 200);
    // The range F-1 to F-2 covers titles 3 and 4; passing 3 as the cancelled situation drops title
    // 4 and leaves only F-1.
    gerados->SetParamByName(QStringLiteral("FK_SITUACAOCANCELADO"), 3);
    gerados->Open();
    ASSERT_EQ(gerados->RecordCount(), 1);
    EXPECT_EQ(gerados->FieldByName(QStringLiteral("NUMDOCTO"))->AsString(), QStringLiteral("F-1"));
}

} // namespace
