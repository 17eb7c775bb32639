// The lot-group search list (restricted to the manager's lot groups and to
// the session company when asked), the duplicate check of registrations
// within a product group, and the generation of serial sequences.
#include "grprodutodao.h"
#include "grupoloteregistroalerta.h"

#include "checkacess.h"
#include "cooperador.h"
#include "empresa.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "testdatabase.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Product groups 5 and 6. Lot group 1 (group 5, company 1) managed by
// seller 200 (user 1's) holds A1 (key 11); lot group 2 (group 5, company 2)
// without manager holds A2 (key 12); lot group 3 (group 6, company 1)
// managed by seller 201 (nobody's) holds A1 (key 13).
class GrProdutoDAOTest : public ::testing::Test {
protected:
    // Filter 70 is of type 15 and hangs only on lot group 1 through FK_FILTRO5, which the
    // filter-description column shows.
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO, SIGLA) VALUES (5, 'VACINAS', 'VAC')",
            "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO, SIGLA) VALUES (6, 'SERINGAS', 'SER')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, FK_COOPERADORVENDEDOR) VALUES (200, 'V1', '1', 1)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR) VALUES (201, 'V2', '1')",
            "INSERT INTO ALLFILTRO (PK_FILTRO, CODIGO, DESCRICAO, TIPO) VALUES (70, '1', 'REGIAO SUL', 15)",
            "INSERT INTO GRUPOLOTE (PK_GRUPOLOTE, FK_GRUPOPROD, DATAENTRADA, FK_VENDEDOR, FK_EMPRESAS, FK_FILTRO5) "
            "VALUES (1, 5, '2026-01-01', 200, 1, 70)",
            "INSERT INTO GRUPOLOTE (PK_GRUPOLOTE, FK_GRUPOPROD, DATAENTRADA, FK_EMPRESAS) "
            "VALUES (2, 5, '2026-01-02', 2)",
            "INSERT INTO GRUPOLOTE (PK_GRUPOLOTE, FK_GRUPOPROD, DATAENTRADA, FK_VENDEDOR, FK_EMPRESAS) "
            "VALUES (3, 6, '2026-01-03', 201, 1)",
            "INSERT INTO GRUPOLOTEREGISTRO (PK_GRUPOLOTEREGISTRO, REGISTRO, FK_GRUPOLOTE, "
            "FK_PRODUTOLOTEREGISTROSTATUS) VALUES (11, 'A1', 1, 1)",
            "INSERT INTO GRUPOLOTEREGISTRO (PK_GRUPOLOTEREGISTRO, REGISTRO, FK_GRUPOLOTE, "
            "FK_PRODUTOLOTEREGISTROSTATUS) VALUES (12, 'A2', 2, 1)",
            "INSERT INTO GRUPOLOTEREGISTRO (PK_GRUPOLOTEREGISTRO, REGISTRO, FK_GRUPOLOTE, "
            "FK_PRODUTOLOTEREGISTROSTATUS) VALUES (13, 'A1', 3, 1)",
        });
    }

    // Opens the command's query and collects one field from every row; the values are sorted
    // before joining with '|', so expectations do not depend on query order, and empty values sort
    // first, as in "|V1|V2".
    QString Coluna(const TSqlComando& comando, const char* campo)
    {
        QStringList valores;
        std::unique_ptr<TKxDataSet> consulta = comando.CriaQuery();
        consulta->Open();
        for (consulta->First(); !consulta->Eof(); consulta->Next())
            valores << consulta->FieldByName(QString::fromUtf8(campo))->AsString();
        valores.sort();
        return valores.join(QLatin1Char('|'));
    }

    TKxTestDatabase m_db;
};

TEST_F(GrProdutoDAOTest, TheLotGroupListKeepsToTheManagersAndTheCompanysWhenAsked)
{
    // Gerente and Cooperador ask for the manager restriction for that user, PorEmpresa and Empresa
    // for the company restriction; Lotes is the expected sorted key list.
    struct Caso {
        const char* Nome;
        bool Gerente;
        qint64 Cooperador;
        bool PorEmpresa;
        qint64 Empresa;
        const char* Lotes;
    };
    // Traced: user 1 is tied to seller 200, who manages only lot group 1, so the manager
    // restriction keeps 1; company 1 holds lot groups 1 and 3, company 2 only lot group 2, which
    // has no manager, so both restrictions with company 2 leave nothing.
    const Caso casos[] = {
        {"no restriction", false, 0, false, 0, "1|2|3"},
        {"the manager's", true, 1, false, 0, "1"},
        {"a user who manages none", true, 99, false, 0, ""},
        {"the company's", false, 0, true, 1, "1|3"},
        {"the other company's", false, 0, true, 2, "2"},
        {"both", true, 1, true, 2, ""},
        {"both, the manager's company", true, 1, true, 1, "1"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        EXPECT_EQ(Coluna(TGrProdutoDAO::SqlGruposLote(caso.Gerente, caso.Cooperador, caso.PorEmpresa, caso.Empresa),
                         "Codigo"),
                  QString::fromLatin1(caso.Lotes));
    }
}

TEST_F(GrProdutoDAOTest, TheLotGroupListShowsGroupManagerAndFilter)
{
    // Unrestricted list: lot groups 1 and 2 belong to VACINAS, 3 to SERINGAS.
    const TSqlComando lista = TGrProdutoDAO::SqlGruposLote(false, 0, false, 0);
    EXPECT_EQ(Coluna(lista, "Descricao"), "SERINGAS|VACINAS|VACINAS");
    // A lot group without manager is listed with an empty one.
    EXPECT_EQ(Coluna(lista, "GERENTE"), "|V1|V2");
    // Only lot group 1 has a filter, REGIAO SUL; the other two show an empty description.
    EXPECT_EQ(Coluna(lista, "DescricaoFiltro"), "||REGIAO SUL");
    // The product group list shows a Geral entry alongside the two seeded groups, under an
    // accented column heading.
    EXPECT_EQ(Coluna(TGrProdutoDAO::SqlGruposProduto(), "Descrição"), "Geral|SERINGAS|VACINAS");
}

TEST_F(GrProdutoDAOTest, ADuplicateIsLookedForInTheSameProductGroupOnly)
{
    // Chave is the key of the registration being checked (0 when not stored yet) and Grupo the
    // product group of the lot group being edited, which decides only when there is no key;
    // Duplicados is the expected key list.
    struct Caso {
        const char* Nome;
        const char* Registro;
        qint64 Chave;
        qint64 Grupo;
        const char* Duplicados;
    };
    // Traced: key 12 sits in lot group 2 of group 5, where 11 already holds A1; key 13 sits in
    // group 6 and the other A1 is in group 5, so nothing matches; a row never counts as its own
    // duplicate.
    const Caso casos[] = {
        {"a stored row of group 5 given a number its group has", "A1", 12, 0, "11"},
        {"the stored row itself is no duplicate", "A1", 11, 0, ""},
        {"another stored row of group 5", "A2", 11, 0, "12"},
        {"the same number in group 6 is no duplicate", "A1", 13, 0, ""},
        // A registration not stored yet has no key: the group of the lot
        // group being edited decides.
        {"a new row of a new lot group of group 5", "A1", 0, 5, "11"},
        {"a new row of a new lot group of group 6", "A2", 0, 6, ""},
        {"a new row, a number nobody has", "A9", 0, 5, ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        EXPECT_EQ(Coluna(TGrProdutoDAO::SqlRegistroDuplicado(QString::fromLatin1(caso.Registro), caso.Chave,
                                                             caso.Grupo),
                         "PK_GRUPOLOTEREGISTRO"),
                  QString::fromLatin1(caso.Duplicados));
    }
    // The typed text reaches the statement only as a value.
    EXPECT_EQ(Coluna(TGrProdutoDAO::SqlRegistroDuplicado("A1' OR '1'='1", 0, 5), "PK_GRUPOLOTEREGISTRO"), "");
}

TEST(SequenciaRegistros, GeneratesUntilTheFirstTakenNumber)
{
    // A check that finds every number free.
    const auto nenhum = [](const QString&) { return false; };
    // From 1 to 3 gives three numbers, each the prefix followed by the plain number.
    TSequenciaRegistros s = TSequenciaRegistros::Gera("A", 1, 3, nenhum);
    EXPECT_EQ(s.Registros, (QStringList{"A1", "A2", "A3"}));
    EXPECT_TRUE(s.Duplicado.isEmpty());
    EXPECT_EQ(TSequenciaRegistros::Descricao("A1"), QString::fromUtf8("Nº de Série: A1"));

    // Equal bounds and a start past the end both give an empty list.
    EXPECT_TRUE(TSequenciaRegistros::Gera("A", 5, 5, nenhum).Registros.isEmpty());
    EXPECT_TRUE(TSequenciaRegistros::Gera("A", 7, 5, nenhum).Registros.isEmpty());
    // No leading zeros, and an empty prefix.
    EXPECT_EQ(TSequenciaRegistros::Gera("", 8, 10, nenhum).Registros, (QStringList{"8", "9", "10"}));

    const QSet<QString> tomados{"B3"};
    // Generation stops at the first taken number: B1 and B2 are kept, B3 goes into Duplicado, and
    // B4 and B5 are never produced.
    s = TSequenciaRegistros::Gera("B", 1, 5, [&](const QString& r) { return tomados.contains(r); });
    EXPECT_EQ(s.Registros, (QStringList{"B1", "B2"}));
    EXPECT_EQ(s.Duplicado, "B3");
}

} // namespace

namespace {

TEST_F(GrProdutoDAOTest, AlertsAreKeptAndListedWithOrWithoutManager)
{
    // One alert each for lot group 1, which has a manager, and lot group 2, which has none.
    for (qint64 lote : {1, 2}) {
        TGrupoLoteRegistroAlerta alerta;
        // Loading by a key no row has opens the set empty before Append adds the new alert.
        alerta.LoadByPk(-1);
        alerta.Append();
        alerta.SetFieldAsInteger(TGrupoLoteRegistroAlerta::Fk_GrupoLote, lote);
        alerta.SetFieldAsInteger(TGrupoLoteRegistroAlerta::qtdeminima, 3);
        alerta.SetFieldAsString(TGrupoLoteRegistroAlerta::assuntoemail, QStringLiteral("Estoque baixo"));
        // Post and ApplyUpdates run inside the transaction so the row is committed before the
        // search list reads it.
        TKxTransacao transacao(GetDefaultConnection());
        alerta.Post();
        alerta.ApplyUpdates(0);
        transacao.Commit();
    }
    TSqlComando lista;
    lista.Sql = TGrupoLoteRegistroAlerta::SqlPesquisa();
    EXPECT_EQ(Coluna(lista, "GrupoLote"), "1|2");
    // The alert of lot group 2 shows an empty manager, so lot groups without a manager stay in the
    // list.
    EXPECT_EQ(Coluna(lista, "Gerente"), "|V1");
    EXPECT_EQ(Coluna(lista, "Grupo Produto"), "VACINAS|VACINAS");
}

} // namespace

namespace {

// The list as the screen asks for it: the logged user, the session company's
// preference and the general switch decide the restrictions.
TEST_F(GrProdutoDAOTest, TheLotGroupListFollowsTheLoggedUserAndTheSession)
{
    // Exibir sets the company preference that limits sellers to their own lot groups, PorEmpresa
    // the general switch for the company restriction, and Administrador whether the logged user is
    // an administrator.
    struct Caso {
        const char* Nome;
        bool Administrador;
        const char* Exibir;
        const char* PorEmpresa;
        const char* Lotes;
    };
    const Caso casos[] = {
        {"a seller's user sees the lot groups they manage", false, "1", "0", "1"},
        {"an administrator sees every one", true, "1", "0", "1|2|3"},
        {"without the preference nobody is restricted", false, "0", "0", "1|2|3"},
        {"per company: the session company's", false, "0", "1", "1|3"},
        {"both", false, "1", "1", "1"},
    };
    // Company 1 is the session company, so the company restriction keeps lot groups 1 and 3.
    RunTimeSession()->SetCompany(1);
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    ASSERT_TRUE(empresa->Active() && !empresa->IsEmpty());
    // The preference key of the session company, whose row each case updates.
    const qint64 preferencia = empresa->GetFieldAsInteger(TEmpresa::Fk_Preferencia);
    TCooperador* usuario = GetCooperador();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({QStringLiteral("UPDATE FATPREFERENCIA SET EXIBIRREGISTROVENDEDOR = '%1' WHERE PK_PREFERENCIA = %2")
                          .arg(QString::fromLatin1(caso.Exibir))
                          .arg(preferencia),
                      QStringLiteral("UPDATE CONFIGGERAL SET REGISTROPOREMPRESA = '%1'")
                          .arg(QString::fromLatin1(caso.PorEmpresa))});
        // Both switches are changed straight in the tables, so the preference is loaded again
        // before the list reads it.
        empresa->GetPrefComercial()->LoadByPk(preferencia);
        // The logged user is cooperator 1, tied to seller 200 and so manager of lot group 1 only;
        // status "2" makes the user an administrator, "0" not.
        usuario->SetId(1);
        usuario->SetStatus(caso.Administrador ? QStringLiteral("2") : QStringLiteral("0"));
        usuario->SetAdminLogin(false);
        FreeCheckAcess();
        // The access rights are freed and loaded again for user 1 with the case's administrator
        // flag, so no case sees the rights of the case before.
        CheckAcess()->Carrega(1, caso.Administrador, false);
        // With no arguments the list takes its restrictions from the session, the way the screen
        // asks for it.
        EXPECT_EQ(Coluna(TGrProdutoDAO::SqlGruposLote(), "Codigo"), QString::fromLatin1(caso.Lotes));
    }
    // Access rights and user status are reset so later tests do not start as this test's user.
    FreeCheckAcess();
    usuario->SetStatus(QString());
}

} // namespace
