// A title's apportionment when its value changes, its withheld taxes, and the
// checks of a collection instruction.
#include "crec_fixture.h"

#include "fincrecrateio.h"
#include "fininstrucaocobranca.h"

#include <gtest/gtest.h>

namespace {

using namespace crectest;

QString Rateio(TKxConnection* c, qint64 titulo)
{
    const auto linhas = kxsql::Select(c,
                                      "SELECT CAST(VALORRATEIO AS NUMERIC(18,2)) FROM FINCRECAPROPRATEIO "
                                      "WHERE FK_CREC = :K ORDER BY PK_CRECAPROPRATEIO",
                                      {{"K", titulo}});
    QStringList r;
    for (const auto& l : linhas)
        r << l[0].toString();
    return r.join('/');
}

TEST_F(CRecTest, ApportionmentFollowsTheValueInCentsAndAddsUpToIt)
{
    struct Caso {
        const char* nome;
        const char* valor;
        QStringList linhas;
        const char* esperado;
    };
    const Caso casos[] = {
        {"60/40 rescaled", "103.50", {"60", "40"}, "62.10/41.40"},
        {"thirds: the remainder on the last row", "100.00", {"1", "1", "1"}, "33.33/33.33/33.34"},
        {"rounding up and down still adds up", "100.01", {"50", "50"}, "50.01/50.00"},
        {"an only row of 0 takes the whole value", "80.00", {"0"}, "80.00"},
        {"an only row takes the whole value", "80.00", {"30"}, "80.00"},
        {"a row of 0 among others keeps 0", "120.00", {"50", "0", "50"}, "60.00/0.00/60.00"},
        {"a negative row among others becomes 0", "90.00", {"60", "-5", "30"}, "60.00/0.00/30.00"},
        {"a 0 on the last row: the remainder on the last positive", "10.00", {"1", "2", "0"}, "3.33/6.67/0.00"},
        {"no rows", "100.00", {}, ""},
    };
    qint64 chave = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Titulo t;
        t.chave = ++chave;
        t.numero = QString("R-%1").arg(chave);
        t.valor = caso.valor;
        NovoTitulo(t);
        for (const QString& v : caso.linhas)
            kxsql::Exec(C(),
                        "INSERT INTO FINCRECAPROPRATEIO (FK_CREC, FK_APROPFINAN, VALORRATEIO) "
                        "VALUES (:T, 10, CAST(:V AS NUMERIC(18,4)))",
                        {{"T", chave}, {"V", v}});
        auto titulo = TEntidadeCustom::Create<TfinCRec>();
        titulo->RecalculaRateio(chave);
        EXPECT_EQ(Rateio(C(), chave), QString::fromLatin1(caso.esperado));
    }
}

TEST_F(CRecTest, ApportionmentRowChecks)
{
    NovoTitulo({});
    auto titulo = Carrega(1);
    TfinCRecApropFinanRateio* rateio = titulo->Rateio();
    rateio->Insert();
    TKxDataSet* ds = rateio->DataSet();
    EXPECT_EQ(ds->FieldByName("FK_CREC")->AsInteger(), 1);  // a detail of the loaded title
    EXPECT_FALSE(rateio->ValidateRecord());
    EXPECT_EQ(rateio->Errors().size(), 2) << rateio->ErrorText().toStdString();  // appropriation and value

    m_db.Execute({"UPDATE FINPREFERENCIA SET EXIGIRCENTROCUSTO = '1'"});
    ds->FieldByName("FK_APROPFINAN")->SetAsInteger(10);
    ds->FieldByName("VALORRATEIO")->SetAsBCD(Dec("100"));
    EXPECT_FALSE(rateio->ValidateRecord());
    EXPECT_TRUE(rateio->ErrorText().contains("Obrigatório informar o Campo \"Código do Centro de Custo\" !!"));
    ds->FieldByName("FK_CENTROCUSTO")->SetAsInteger(3);
    EXPECT_TRUE(rateio->Save()) << rateio->ErrorText().toStdString();
    rateio->Commit();
    EXPECT_EQ(Rateio(C(), 1), "100.00");
}

TEST_F(CRecTest, TaxRowIsCheckedAgainstThePostedTitle)
{
    NovoTitulo({});
    m_db.Execute({"INSERT INTO FINIMPOSTO (PK_IMPOSTO, DESCRICAO) VALUES (1, 'IRRF')",
                  "UPDATE FINCREC SET VALORABATIMENTO = 5, FK_TIPODOC = NULL, DESCRICAO = '' WHERE PK_CREC = 1"});
    struct Caso {
        const char* nome;
        int imposto;
        const char* valor;
        const char* erro;
    };
    const Caso casos[] = {
        {"zero", 1, "0", "-O valor do imposto do título não poderá ser zero ou negativo !"},
        {"unknown tax", 9, "1.50", "-Imposto ID \"9\" lançado não foi encontrado na tabela de impostos !"},
        {"above the title", 1, "100.01", "-O valor do imposto não poderá ser maior do que o valor do título !"},
        {"valid", 1, "1.50", "<sem exceção>"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto titulo = Carrega(1);
        TfinCRecImposto* impostos = titulo->Impostos();
        const QString msg = MensagemDe([&] {
            TKxTransacao tx(C());
            impostos->Insert();
            impostos->DataSet()->FieldByName("FK_CREC")->SetAsInteger(1);
            impostos->DataSet()->FieldByName("FK_IMPOSTO")->SetAsInteger(caso.imposto);
            impostos->DataSet()->FieldByName("VALOR")->SetAsBCD(Dec(caso.valor));
            impostos->Save();
            impostos->Commit();
            tx.Commit();
        });
        EXPECT_EQ(msg.toStdString(), caso.erro);
    }
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCRECIMPOSTO"), "1");
    EXPECT_EQ(Coluna("SELECT VALORABATIMENTO || '|' || FK_TIPODOC || '|' || DESCRICAO FROM FINCREC"),
              "0.0000|100|ENTRADA DE TÍTULO");
}

TEST_F(CRecTest, InstructionRatesUpToAHundredAndTheirDays)
{
    struct Caso {
        const char* nome;
        const char* juros;
        int diasJuros;
        const char* multa;
        const char* campo;  // checked alone; nullptr = the whole row
        const char* erro;   // nullptr = valid
        int diasJurosDepois;
        int diasMultaDepois;
    };
    const Caso casos[] = {
        {"100 is accepted", "100", 3, "0", nullptr, nullptr, 3, 0},
        {"100.01 is refused", "100.01", 3, "0", nullptr, "Percentual de juros não poderá ultrapassar a 100% !", 3, 0},
        {"a rate without days starts on day 1", "1", 0, "0", nullptr, nullptr, 1, 0},
        {"no rate keeps 0 days", "0", 0, "0", nullptr, nullptr, 0, 0},
        {"checking the fine alone runs every rate rule", "1", 0, "100.5", "MultaPercCob",
         "Percentual de Multa não poderá ultrapassar a 100% !", 1, 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto instrucao = TEntidadeCustom::Create<TFinInstrucaoCobranca>();
        instrucao->Insert();
        TKxDataSet* ds = instrucao->DataSet();
        ds->FieldByName("DESCRICAO")->SetAsString("PADRAO");
        ds->FieldByName("JUROSPERCCOB")->SetAsBCD(Dec(caso.juros));
        ds->FieldByName("JUROSDIASCOB")->SetAsInteger(caso.diasJuros);
        ds->FieldByName("MULTAPERCCOB")->SetAsBCD(Dec(caso.multa));
        ds->FieldByName("MULTADIASCOB")->SetAsInteger(0);
        const bool falhou = caso.campo ? instrucao->CheckField(caso.campo) : !instrucao->ValidateRecord();
        EXPECT_EQ(falhou, caso.erro != nullptr) << instrucao->ErrorText().toStdString();
        if (caso.erro) {
            EXPECT_TRUE(instrucao->ErrorText().startsWith(QString::fromUtf8(caso.erro)));
        }
        EXPECT_EQ(ds->FieldByName("JUROSDIASCOB")->AsInteger(), caso.diasJurosDepois);
        EXPECT_EQ(ds->FieldByName("MULTADIASCOB")->AsInteger(), caso.diasMultaDepois);
    }
    auto semNome = TEntidadeCustom::Create<TFinInstrucaoCobranca>();
    semNome->Insert();
    EXPECT_FALSE(semNome->ValidateRecord());
    EXPECT_EQ(semNome->Errors().first(), "Obrigatório informar o campo \"Descrição\" ! [Descricao,Descricao,Error]");
    EXPECT_TRUE(semNome->CheckField("Descricao"));
    EXPECT_FALSE(semNome->CheckField("JurosPercCob"));
}

} // namespace
