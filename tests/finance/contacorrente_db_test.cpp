// Accounts as the bank registers, the cash flow and the receivables read
// them: the views, the account queries with typed codes, and the shared data
// sets of the bank area and of the movement screen.
#include "bancos_fixture.h"
#include "contacorrentedao.h"
#include "dmbco.h"
#include "dmfinmovctacorr.h"
#include "finmovctacorr.h"

#include "kxdataset.h"
#include "kxfield.h"

#include <QDate>

#include <memory>

namespace contacorrente_test {

using bancos_fixture::BancosTest;
using bancos_fixture::MensagemDe;

QStringList Coluna(const TSqlComando& comando, const char* coluna)
{
    std::unique_ptr<TKxDataSet> query = comando.CriaQuery();
    query->Open();
    QStringList valores;
    for (query->First(); !query->Eof(); query->Next())
        valores << query->FieldByName(QString::fromLatin1(coluna))->AsString();
    return valores;
}

// Company 1: 1 "ABC" and 2 "D'Angelo" in the cash flow, 3 "CAIXA" out of it;
// 2 and 3 are loss accounts. Company 2: 4 "abc", no loss account.
class ContaCorrenteTest : public BancosTest {
protected:
    void SetUp() override
    {
        BancosTest::SetUp();
        // These lists are of the accounts below only: the installation's own
        // cash account is taken out.
        m_db.Execute({"UPDATE FINPREFERENCIA SET FK_CONTACORRENTE_CREC = NULL, FK_CONTACORRENTE_CPAG = NULL",
                      "DELETE FROM ALLCONTACORRENTE"});
        CriaBancoEAgencia();
        Conta(3, 1, QStringLiteral("CAIXA"), QStringLiteral("300"), "0", "1");
        Conta(1, 1, QStringLiteral("ABC"), QStringLiteral("100"));
        Conta(2, 1, QStringLiteral("D'Angelo"), QStringLiteral("200"), "1", "1");
        Conta(4, 2, QStringLiteral("abc"), QStringLiteral("400"));
    }
};

TEST_F(ContaCorrenteTest, TheAccountViewCarriesCodeBankAndCompany)
{
    std::unique_ptr<TKxDataSet> conta = TSqlComando{QStringLiteral("SELECT * FROM VIEWALLCONTACORRENTE "
                                                                   "WHERE PK_CONTACORRENTE = 2"),
                                                    {}}
                                            .CriaQuery();
    conta->Open();
    ASSERT_EQ(conta->RecordCount(), 1);
    EXPECT_EQ(conta->FieldByName(QStringLiteral("CONTABANCO"))->AsString(), QStringLiteral("D'Angelo"));
    EXPECT_EQ(conta->FieldByName(QStringLiteral("CONTA"))->AsString(), QStringLiteral("200"));
    EXPECT_EQ(conta->FieldByName(QStringLiteral("PK_BANCOS"))->AsString(), QStringLiteral("001"));
    EXPECT_EQ(conta->FieldByName(QStringLiteral("NUMEROAGENCIA"))->AsString(), QStringLiteral("1234"));
    EXPECT_EQ(conta->FieldByName(QStringLiteral("FK_EMPRESAS"))->AsInteger(), 1);
}

TEST_F(ContaCorrenteTest, TheBankModuleListsTheAccountsOfACompanyAndOfAll)
{
    TDmBco dm;
    dm.qSelContaCorrente->SetParamByName(QStringLiteral("FK_EMPRESAS"), 2);
    dm.qSelContaCorrente->Open();
    ASSERT_EQ(dm.qSelContaCorrente->RecordCount(), 1);
    EXPECT_EQ(dm.qSelContaCorrente->FieldByName(QStringLiteral("PK_CONTACORRENTE"))->AsInteger(), 4);

    dm.qSelContaCorrenteGrupo->Open();
    QStringList ordem;
    for (dm.qSelContaCorrenteGrupo->First(); !dm.qSelContaCorrenteGrupo->Eof(); dm.qSelContaCorrenteGrupo->Next())
        ordem << dm.qSelContaCorrenteGrupo->FieldByName(QStringLiteral("PK_CONTACORRENTE"))->AsString();
    EXPECT_EQ(ordem, (QStringList{"1", "2", "3", "4"}));

    dm.qSelAgenciaBancariaConfConta->SetParamByName(QStringLiteral("PK_CONTACORRENTE"), 2);
    dm.qSelAgenciaBancariaConfConta->Open();
    ASSERT_EQ(dm.qSelAgenciaBancariaConfConta->RecordCount(), 1);
    EXPECT_EQ(dm.qSelAgenciaBancariaConfConta->FieldByName(QStringLiteral("FK_BANCO"))->AsString(),
              QStringLiteral("001"));
    EXPECT_EQ(dm.qSelAgenciaBancariaConfConta->FieldByName(QStringLiteral("MUNICIPIO"))->AsString(),
              QStringLiteral("São Paulo"));
}

// Typed codes travel bound: quotes, case and lengths beyond the column's
// neither break the statement nor reach other rows.
TEST_F(ContaCorrenteTest, AnAccountIsFoundByItsCodeWhateverTheCase)
{
    struct Caso {
        const char* codigo;
        QStringList contas;
    } const casos[] = {
        {"abc", {"1", "4"}},
        {"ABC", {"1", "4"}},
        {"D'ANGELO", {"2"}},
        {"d'angelo", {"2"}},
        {"x' OR '1' = '1", {}},
        {"UM CODIGO MAIS LONGO QUE A COLUNA", {}},
        {"", {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.codigo);
        QStringList contas = Coluna(TContaCorrenteDAO::SqlContaPorCodigo(QString::fromUtf8(caso.codigo)),
                                    "PK_CONTACORRENTE");
        contas.sort();
        EXPECT_EQ(contas, caso.contas);
    }
}

TEST_F(ContaCorrenteTest, TheLossAccountIsTheFirstMarkedOrNone)
{
    EXPECT_EQ(TContaCorrenteDAO::ContaPadraoPerda(1), 2);
    EXPECT_EQ(TContaCorrenteDAO::ContaPadraoPerda(2), 0);
    EXPECT_EQ(TContaCorrenteDAO::ContaPadraoPerda(99), 0);
}

TEST_F(ContaCorrenteTest, TheCashFlowTakesOnlyTheAccountsThatComposeIt)
{
    struct Caso {
        const char* empresas;
        QStringList contas;
    } const casos[] = {
        {"1", {"1", "2"}},
        {"1,2", {"1", "2", "4"}},
        {" 2 , 1 ", {"1", "2", "4"}},
        {"", {"1", "2", "4"}},
        {"3", {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.empresas);
        EXPECT_EQ(Coluna(TContaCorrenteDAO::SqlContasFluxoCaixa(QString::fromLatin1(caso.empresas)),
                         "PK_CONTACORRENTE"),
                  caso.contas);
    }
    // The list is pasted into the statement, so anything but keys is refused.
    const QString recusa =
        MensagemDe([] { TContaCorrenteDAO::SqlContasFluxoCaixa(QStringLiteral("1) OR (1=1")); });
    EXPECT_TRUE(recusa.startsWith(QLatin1Char('-'))) << recusa.toStdString();
}

TEST_F(ContaCorrenteTest, BankNamesAndPartyTownsAnswerEmptyWhenMissing)
{
    m_db.Execute({
        "INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF) VALUES (2, 'CAMPINAS', 'SP')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME) VALUES (50, 'COM DOIS ENDERECOS')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME) VALUES (51, 'SEM ENDERECO')",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO) VALUES (8, 50, 2)",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO) VALUES (9, 50, 1)",
    });
    EXPECT_EQ(TContaCorrenteDAO::NomeBanco(QStringLiteral("001")), QStringLiteral("BANCO DO BRASIL S.A."));
    EXPECT_EQ(TContaCorrenteDAO::NomeBanco(QStringLiteral("999")), QString());
    EXPECT_EQ(TContaCorrenteDAO::NomeBanco(QStringLiteral("D'ANGELO")), QString());
    EXPECT_EQ(TContaCorrenteDAO::MunicipioCliFor(50), 2);
    EXPECT_EQ(TContaCorrenteDAO::MunicipioCliFor(51), 0);
    // The movement entity answers the same, a typed code longer than the
    // column included.
    EXPECT_EQ(TfinMovCtaCorr::NomeBanco(QStringLiteral("001")), QStringLiteral("BANCO DO BRASIL S.A."));
    EXPECT_EQ(TfinMovCtaCorr::NomeBanco(QStringLiteral("999")), QString());
    EXPECT_EQ(TfinMovCtaCorr::NomeBanco(QStringLiteral("D'ANGELO")), QString());
    EXPECT_EQ(TfinMovCtaCorr::MunicipioCliFor(50), 2);
    EXPECT_EQ(TfinMovCtaCorr::MunicipioCliFor(51), 0);
}

// The movement and transfer tables belong to the ledger; here only the
// columns the data module reads or fills.
class DataModulesTest : public BancosTest {
protected:
    void SetUp() override
    {
        BancosTest::SetUp();
        GaranteTabela(QStringLiteral("FINMOVCTACORR"),
                      {"PK_MOVCTACORR INTEGER NOT NULL PRIMARY KEY", "FK_CONTACORRENTE INTEGER", "DTMOVTO DATE",
                       "FK_USUARIOS INTEGER", "FK_EMPRESAS INTEGER", "FK_ORIGEMDOC INTEGER", "FK_TIPODOC INTEGER",
                       "TIPOMOVTO CHAR(1)", "FK_INDICE VARCHAR(10)", "FK_SITUACAO INTEGER", "CONCILIADO INTEGER",
                       "VALORMOVTO NUMERIC(18,4)"});
        GaranteTabela(QStringLiteral("FINTRANSCTA"),
                      {"PK_TRANSCTA INTEGER NOT NULL PRIMARY KEY", "DATATRANSF DATE", "FK_INDICE VARCHAR(10)",
                       "FK_EMPRESAS INTEGER", "FK_SITUACAO INTEGER"});
        GaranteTabela(QStringLiteral("FINSITUACAOMOVCTACORR"),
                      {"PK_SITUACAOMOVCTACORR INTEGER NOT NULL PRIMARY KEY", "DESCRICAO VARCHAR(60)"});
        GaranteTabela(QStringLiteral("FINTIPODOC"), {"PK_TIPODOC INTEGER NOT NULL PRIMARY KEY",
                                                     "DESCRICAO VARCHAR(60)", "TIPO CHAR(1)", "ATIVO INTEGER"});
    }
};

TEST_F(DataModulesTest, EverySetOpensOnANewDatabase)
{
    TDmBco bco;
    TdmFinMovCtaCorr mov;
    QVector<TKxDataSet*> sets = bco.DataSets();
    sets += mov.DataSets();
    ASSERT_EQ(sets.size(), 14);
    for (TKxDataSet* set : sets) {
        SCOPED_TRACE(set->Name.toStdString());
        EXPECT_NO_THROW(set->Open());
        EXPECT_TRUE(set->Active());
        set->Close();
    }
}

TEST_F(DataModulesTest, AMovementTypedByHandStartsWithItsDefaults)
{
    RunTimeSession()->GetERPInfo()->IdCooperador = 7;
    TdmFinMovCtaCorr dm;
    dm.qMovCtaCorr->SetParamByName(QStringLiteral("PK_MOVCTACORR"), -1);
    dm.qMovCtaCorr->Open();
    dm.qMovCtaCorr->Insert();
    auto campo = [&](const char* nome) { return dm.qMovCtaCorr->FieldByName(QString::fromLatin1(nome)); };
    EXPECT_GT(campo("PK_MOVCTACORR")->AsInteger(), 0);
    EXPECT_EQ(campo("DTMOVTO")->AsDate(), Db()->DATE());
    EXPECT_EQ(campo("FK_USUARIOS")->AsInteger(), 7);
    EXPECT_EQ(campo("FK_EMPRESAS")->AsInteger(), 1);
    EXPECT_EQ(campo("FK_ORIGEMDOC")->AsInteger(), 1000);
    EXPECT_EQ(campo("FK_TIPODOC")->AsInteger(), 1000);
    EXPECT_EQ(campo("TIPOMOVTO")->AsString(), QStringLiteral("C"));
    EXPECT_EQ(campo("FK_INDICE")->AsString(), QStringLiteral("R$"));
    EXPECT_EQ(campo("FK_SITUACAO")->AsInteger(), 1);
    EXPECT_EQ(campo("CONCILIADO")->AsInteger(), 1);
    dm.qMovCtaCorr->Cancel();

    dm.qTransCta->SetParamByName(QStringLiteral("PK_TRANSCTA"), -1);
    dm.qTransCta->Open();
    dm.qTransCta->Insert();
    EXPECT_GT(dm.qTransCta->FieldByName(QStringLiteral("PK_TRANSCTA"))->AsInteger(), 0);
    EXPECT_EQ(dm.qTransCta->FieldByName(QStringLiteral("DATATRANSF"))->AsDate(), Db()->DATE());
    EXPECT_EQ(dm.qTransCta->FieldByName(QStringLiteral("FK_INDICE"))->AsString(), QStringLiteral("R$"));
    EXPECT_EQ(dm.qTransCta->FieldByName(QStringLiteral("FK_EMPRESAS"))->AsInteger(), 1);
    EXPECT_EQ(dm.qTransCta->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger(), 1);
    dm.qTransCta->Cancel();
    RunTimeSession()->GetERPInfo()->IdCooperador = 0;
}

// Branches and accounts take their keys from the generators; a bank's key
// is the number typed.
TEST_F(DataModulesTest, ANewAccountIsSavedWithAGeneratedKey)
{
    CriaBancoEAgencia();
    TDmBco dm;
    dm.qContaCorrente->SetParamByName(QStringLiteral("PK_CONTACORRENTE"), -1);
    dm.qContaCorrente->Open();
    dm.qContaCorrente->Insert();
    const int chave = dm.qContaCorrente->FieldByName(QStringLiteral("PK_CONTACORRENTE"))->AsInteger();
    EXPECT_GT(chave, 0);
    dm.qContaCorrente->FieldByName(QStringLiteral("FK_EMPRESAS"))->SetAsInteger(1);
    dm.qContaCorrente->FieldByName(QStringLiteral("CODIGO"))->SetAsString(QStringLiteral("NOVA"));
    dm.qContaCorrente->FieldByName(QStringLiteral("FK_AGENCIABANCARIA"))->SetAsInteger(10);
    dm.qContaCorrente->Post();
    dm.qContaCorrente->ApplyChanges();

    dm.qSelContaCorrente->SetParamByName(QStringLiteral("FK_EMPRESAS"), 1);
    dm.qSelContaCorrente->Open();
    ASSERT_TRUE(dm.qSelContaCorrente->Locate(QStringLiteral("PK_CONTACORRENTE"), chave));
    EXPECT_EQ(dm.qSelContaCorrente->FieldByName(QStringLiteral("CONTABANCO"))->AsString(), QStringLiteral("NOVA"));
    EXPECT_EQ(dm.qSelContaCorrente->FieldByName(QStringLiteral("NOMEBANCO"))->AsString(), QStringLiteral("BB"));
}

} // namespace contacorrente_test
