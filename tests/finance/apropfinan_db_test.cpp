// Appropriation codes and their groups as the registers save them, the
// cost centres an appropriation allows, and the statements of the
// appropriation lists, ranges and alternative plans.
#include "apropfinandao.h"
#include "bancos_fixture.h"
#include "configuracaoinicial.h"
#include "finapropfinan.h"
#include "finapropfinangrupo.h"

#include "kxdataset.h"
#include "kxfield.h"

#include <memory>

namespace apropfinan_test {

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

// Groups 51 "OPER" and 52 "FIN"; appropriations 10 "DESP" (group 51, allowed
// with cost centre 100), 11 "D'ANGELO" (group 52) and 12 "RECEITA" (no group).
// Cost centres: 100 and 101 of company 1, 102 of company 1 inactive.
class ApropFinanTest : public BancosTest {
protected:
    void SetUp() override
    {
        BancosTest::SetUp();
        SemConfiguracaoInicial(m_db);
        m_db.Execute({
            // Only the appropriations below: the ones a new database ships go.
            "DELETE FROM FINAPROPFINAN",
            "INSERT INTO FINAPROPFINANGRUPO (PK_APROPFINANGRUPO, CODIGO, DESCRICAO, ATIVO) "
            "VALUES (51, 'OPER', 'OPERACIONAL', '1')",
            "INSERT INTO FINAPROPFINANGRUPO (PK_APROPFINANGRUPO, CODIGO, DESCRICAO, ATIVO) "
            "VALUES (52, 'FIN', 'FINANCEIRO', '1')",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO, FK_APROPFINANGRUPO) "
            "VALUES (10, 'DESP', 'DESPESAS', 'D', 51)",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO, FK_APROPFINANGRUPO) "
            "VALUES (11, 'D''ANGELO', 'FORNECEDOR D''ANGELO', 'D', 52)",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) "
            "VALUES (12, 'RECEITA', 'RECEITAS', 'C')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, FK_EMPRESAS, ATIVO) "
            "VALUES (100, 'ADM', 'ADMINISTRACAO', 1, '1')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, FK_EMPRESAS, ATIVO) "
            "VALUES (101, 'FAB', 'FABRICA', 1, '1')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, FK_EMPRESAS, ATIVO) "
            "VALUES (102, 'ANT', 'ANTIGO', 1, '0')",
            "INSERT INTO FINAPROPFINANCCUSTO (PK_APROPFINANCCUSTO, FK_APROPFINAN, FK_CENTROCUSTO) VALUES (1, 10, 100)",
        });
    }

    using TEntidade = TEntidadeCustom::Ptr<TFinApropFinan>;
    using TGrupo = TEntidadeCustom::Ptr<TFinApropFinanGrupo>;

    static void Preenche(TEntidadeCustom& entidade, const QVariantMap& valores)
    {
        for (auto it = valores.constBegin(); it != valores.constEnd(); ++it)
            entidade.DataSet()->FieldByName(it.key())->SetValue(it.value());
    }

    int Conta(const QString& sql) const { return kxsql::Select(Db(), sql).first().first().toInt(); }
};

TEST_F(ApropFinanTest, ANewAppropriationIsSavedWithAGeneratedKeyAndATypedCode)
{
    TEntidade aprop = TEntidadeCustom::Create<TFinApropFinan>();
    aprop->Insert();
    const qint64 chave = aprop->DataSet()->FieldByName(QStringLiteral("PK_APROPFINAN"))->AsLargeInt();
    EXPECT_GT(chave, 0);
    Preenche(*aprop, {{"APELIDO", "O'HARA"}, {"DESCRICAO", "SERVIÇOS O'HARA"}, {"TIPO", "D"}});
    ASSERT_TRUE(aprop->Save()) << aprop->ErrorText().toStdString();
    aprop->Commit();

    EXPECT_EQ(Coluna(TApropFinanDAO::SqlApropriacao(chave), "APELIDO"), QStringList{"O'HARA"});
    struct Caso {
        const char* codigo;
        bool existe;
    } const casos[] = {{"O'HARA", true}, {"D'ANGELO", true}, {"d'angelo", false},
                       {"UM CODIGO MAIS LONGO QUE A COLUNA", false}, {"", false}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.codigo);
        EXPECT_EQ(TFinApropFinan::ApelidoExiste(QString::fromUtf8(caso.codigo)), caso.existe);
    }
}

TEST_F(ApropFinanTest, AnAppropriationIsRefusedForWhatItLacksOrRepeats)
{
    struct Caso {
        const char* nome;
        QVariantMap valores;
        const char* erro; // nullptr: saved
    } const casos[] = {
        {"complete", {{"APELIDO", "NOVA"}, {"DESCRICAO", "NOVA"}, {"TIPO", "C"}}, nullptr},
        {"no kind", {{"APELIDO", "NOVA"}, {"DESCRICAO", "NOVA"}}, "Tipo deve ser Débito ou Crédito!"},
        {"no code", {{"DESCRICAO", "NOVA"}, {"TIPO", "D"}}, "Obrigatório informar o campo \"Código\" !"},
        {"no description", {{"APELIDO", "NOVA"}, {"TIPO", "D"}}, "Obrigatório informar o campo \"Descrição\" !"},
        {"code of another", {{"APELIDO", "D'ANGELO"}, {"DESCRICAO", "NOVA"}, {"TIPO", "D"}},
         "Código de Apropriação já Existente ! (FORNECEDOR D'ANGELO)"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TEntidade aprop = TEntidadeCustom::Create<TFinApropFinan>();
        aprop->Insert();
        Preenche(*aprop, caso.valores);
        const bool salvo = aprop->Save();
        if (!caso.erro) {
            EXPECT_TRUE(salvo) << aprop->ErrorText().toStdString();
            continue;
        }
        EXPECT_FALSE(salvo);
        EXPECT_TRUE(aprop->ErrorText().contains(QString::fromUtf8(caso.erro))) << aprop->ErrorText().toStdString();
    }
    // Nothing refused reached the table.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FINAPROPFINAN")), 3);
}

TEST_F(ApropFinanTest, EditingKeepsItsOwnCodeAndDeletingRemovesTheRow)
{
    TEntidade aprop = TEntidadeCustom::Create<TFinApropFinan>();
    ASSERT_TRUE(aprop->Load(11));
    aprop->Edit();
    Preenche(*aprop, {{"DESCRICAO", "D'ANGELO E FILHOS"}});
    ASSERT_TRUE(aprop->Save()) << aprop->ErrorText().toStdString();
    aprop->Commit();
    EXPECT_EQ(Coluna(TApropFinanDAO::SqlApropriacao(11), "DESCRICAO"), QStringList{"D'ANGELO E FILHOS"});

    // Taking another row's code while editing is refused like on insert.
    ASSERT_TRUE(aprop->Load(12));
    aprop->Edit();
    Preenche(*aprop, {{"APELIDO", "DESP"}});
    EXPECT_FALSE(aprop->Save());
    EXPECT_TRUE(aprop->ErrorText().contains(QStringLiteral("(DESPESAS)")));

    ASSERT_TRUE(aprop->Load(12));
    aprop->DataSet()->Delete();
    aprop->Commit();
    EXPECT_TRUE(Coluna(TApropFinanDAO::SqlApropriacao(12), "APELIDO").isEmpty());
}

// A new group used to be refused for having no key: it takes one from the generator.
TEST_F(ApropFinanTest, ANewGroupTakesItsKeyAndSaves)
{
    TGrupo grupo = TEntidadeCustom::Create<TFinApropFinanGrupo>();
    grupo->Insert();
    const qint64 chave = grupo->DataSet()->FieldByName(QStringLiteral("PK_APROPFINANGRUPO"))->AsLargeInt();
    EXPECT_GT(chave, 0);
    Preenche(*grupo, {{"CODIGO", "D'ANGELO"}, {"DESCRICAO", "GRUPO D'ANGELO"}});
    ASSERT_TRUE(grupo->Save()) << grupo->ErrorText().toStdString();
    grupo->Commit();
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FINAPROPFINANGRUPO WHERE CODIGO = 'D''ANGELO'")), 1);
}

TEST_F(ApropFinanTest, AGroupIsRefusedForWhatItLacksOrRepeats)
{
    struct Caso {
        const char* nome;
        int chave; // 0: a new group
        QVariantMap valores;
        const char* erro; // nullptr: saved
    } const casos[] = {
        {"its own code", 51, {{"DESCRICAO", "OPERAÇÕES"}}, nullptr},
        {"code of another", 0, {{"CODIGO", "FIN"}, {"DESCRICAO", "OUTRO"}},
         "Código do Grupo de Apropriação já Existente ! (FINANCEIRO)"},
        {"code of another when edited", 51, {{"CODIGO", "FIN"}},
         "Código do Grupo de Apropriação já Existente ! (FINANCEIRO)"},
        {"no code", 0, {{"DESCRICAO", "OUTRO"}}, "Obrigatório informar o campo \"Código\" !"},
        {"no description", 0, {{"CODIGO", "OUTRO"}}, "Obrigatório informar o campo \"Descrição\" !"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TGrupo grupo = TEntidadeCustom::Create<TFinApropFinanGrupo>();
        if (caso.chave) {
            ASSERT_TRUE(grupo->Load(caso.chave));
            grupo->Edit();
        } else {
            grupo->Insert();
        }
        Preenche(*grupo, caso.valores);
        const bool salvo = grupo->Save();
        if (!caso.erro) {
            EXPECT_TRUE(salvo) << grupo->ErrorText().toStdString();
            continue;
        }
        EXPECT_FALSE(salvo);
        EXPECT_TRUE(grupo->ErrorText().contains(QString::fromUtf8(caso.erro))) << grupo->ErrorText().toStdString();
        EXPECT_FALSE(grupo->ErrorText().contains(QStringLiteral("Código é Obrigatório")));
    }
}

// A group that appropriations still name stays; the failed delete leaves it whole.
TEST_F(ApropFinanTest, AGroupInUseIsNotDeleted)
{
    TGrupo grupo = TEntidadeCustom::Create<TFinApropFinanGrupo>();
    ASSERT_TRUE(grupo->Load(52));
    grupo->DataSet()->Delete();
    const QString erro = MensagemDe([&] { grupo->Commit(); });
    EXPECT_TRUE(erro.contains(QStringLiteral("Registro já está em uso"))) << erro.toStdString();
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FINAPROPFINANGRUPO WHERE PK_APROPFINANGRUPO = 52")), 1);
}

TEST_F(ApropFinanTest, ACostCentreIsAllowedOnlyWhereLinked)
{
    struct Caso {
        qint64 apropriacao;
        qint64 centroCusto;
        bool permitido;
    } const casos[] = {{10, 100, true}, {10, 101, false}, {11, 100, false}, {99, 100, false}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.apropriacao << "/" << caso.centroCusto);
        EXPECT_EQ(TFinApropFinan::CentroCustoPermitido(caso.apropriacao, caso.centroCusto), caso.permitido);
    }
}

TEST_F(ApropFinanTest, ListsRangesAndCostCentres)
{
    EXPECT_EQ(Coluna(TApropFinanDAO::SqlListaApropriacoes(), "PK_APROPFINAN").size(), 3);
    EXPECT_EQ(Coluna(TApropFinanDAO::SqlPesquisa(), "ID").size(), 3);

    TKxDataSet param;
    TApropFinanDAO::SqlApropriacaoParam().AplicaEm(&param);
    param.SetParamByName(QStringLiteral("PK_APROPFINAN"), 10);
    param.Open();
    EXPECT_EQ(param.FieldByName(QStringLiteral("APELIDO"))->AsString(), QStringLiteral("DESP"));

    struct Faixa {
        const char* primeiro;
        const char* ultimo;
        QStringList codigos;
    } const faixas[] = {
        {"D", "E", {"D'ANGELO", "DESP"}},
        {" D'ANGELO ", "D'ANGELO", {"D'ANGELO"}},
        {"A", "UM CODIGO MAIS LONGO QUE A COLUNA", {"D'ANGELO", "DESP", "RECEITA"}},
        {"X", "Z", {}},
    };
    for (const Faixa& faixa : faixas) {
        SCOPED_TRACE(faixa.primeiro);
        EXPECT_EQ(Coluna(TApropFinanDAO::SqlApropriacoesFaixa(QString::fromUtf8(faixa.primeiro),
                                                              QString::fromUtf8(faixa.ultimo)),
                         "APELIDO"),
                  faixa.codigos);
    }

    EXPECT_EQ(Coluna(TApropFinanDAO::SqlCentrosCusto(QStringLiteral("1"), false), "CODIGO"),
              (QStringList{"ADM", "ANT", "FAB"}));
    EXPECT_EQ(Coluna(TApropFinanDAO::SqlCentrosCusto(QStringLiteral("1"), true), "CODIGO"),
              (QStringList{"ADM", "FAB"}));
    EXPECT_TRUE(Coluna(TApropFinanDAO::SqlCentrosCusto(QStringLiteral("2"), false), "CODIGO").isEmpty());
    const QString recusa = MensagemDe([] { TApropFinanDAO::SqlCentrosCusto(QStringLiteral("1) OR (1=1"), false); });
    EXPECT_TRUE(recusa.startsWith(QLatin1Char('-'))) << recusa.toStdString();
}

TEST_F(ApropFinanTest, ApportionmentTemplateRows)
{
    m_db.Execute({
        "INSERT INTO FATRATEIOCC (PK_RATEIOCC, DESCRICAO, FK_APROPFINAN) VALUES (5, 'METADE', 10)",
        "INSERT INTO FATRATEIOCCADJ (PK_RATEIOCCADJ, FK_RATEIOCC, FK_CENTROCUSTO, PERCRATEIO) VALUES (1, 5, 100, 50)",
        "INSERT INTO FATRATEIOCCADJ (PK_RATEIOCCADJ, FK_RATEIOCC, FK_CENTROCUSTO, PERCRATEIO) VALUES (2, 5, 101, 50)",
    });
    QStringList centros = Coluna(TApropFinanDAO::SqlRateioCentroCusto(5), "FK_CENTROCUSTO");
    centros.sort();
    EXPECT_EQ(centros, (QStringList{"100", "101"}));
    EXPECT_EQ(Coluna(TApropFinanDAO::SqlRateioCentroCusto(5), "FK_APROPFINAN"), (QStringList{"10", "10"}));
}

// Plan 1 puts group "OPER" (appropriation 10) in plan group 7 and places 11
// by itself in plan group 8, although its own group is placed in 7 too.
TEST_F(ApropFinanTest, APlanPlacesAnAppropriationByItselfBeforeItsGroup)
{
    m_db.Execute({
        "INSERT INTO FINAPROPPLANO (PK_APROPPLANO, DESCRICAO) VALUES (1, 'GERENCIAL')",
        "INSERT INTO FINAPROPPLANOGRUPO (PK_APROPPLANOGRUPO, FK_APROPPLANO, CODIGO, DESCRICAO) "
        "VALUES (7, 1, 'G7', 'CUSTOS')",
        "INSERT INTO FINAPROPPLANOGRUPO (PK_APROPPLANOGRUPO, FK_APROPPLANO, CODIGO, DESCRICAO) "
        "VALUES (8, 1, 'G8', 'TERCEIROS')",
        "INSERT INTO FINAPROPPLANOAPROPGRUPO (PK_APROPPLANOAPROPGRUPO, FK_APROPPLANOGRUPO, FK_APROPFINANGRUPO) "
        "VALUES (1, 7, 51)",
        "INSERT INTO FINAPROPPLANOAPROPGRUPO (PK_APROPPLANOAPROPGRUPO, FK_APROPPLANOGRUPO, FK_APROPFINANGRUPO) "
        "VALUES (2, 7, 52)",
        "INSERT INTO FINAPROPPLANOAPROP (PK_APROPPLANOAPROP, FK_APROPPLANOGRUPO, FK_APROPFINAN) VALUES (1, 8, 11)",
    });
    EXPECT_EQ(Coluna(TApropFinanDAO::SqlPlanos(), "DESCRICAO"), QStringList{"GERENCIAL"});
    QStringList grupos = Coluna(TApropFinanDAO::SqlGruposPlano(1), "CODIGO");
    grupos.sort();
    EXPECT_EQ(grupos, (QStringList{"G7", "G8"}));

    const auto linhas = kxsql::Select(Db(), QStringLiteral("SELECT FK_APROPFINAN, FK_APROPPLANOGRUPO "
                                                           "FROM VIEW_APROPPLANOALTERNATIVO WHERE FK_APROPPLANO = 1 "
                                                           "ORDER BY FK_APROPFINAN"));
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0][0].toInt(), 10);
    EXPECT_EQ(linhas[0][1].toInt(), 7);
    EXPECT_EQ(linhas[1][0].toInt(), 11);
    EXPECT_EQ(linhas[1][1].toInt(), 8);
}

} // namespace apropfinan_test
