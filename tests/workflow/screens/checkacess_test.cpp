#include "checkacess.h"

#include "cadastro_fixture.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxexception.h"
#include "testdatabase.h"

#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

namespace {

using cadastro::Direitos;

QString Sql(const QString& text)
{
    QString quoted = text;
    return QLatin1Char('\'') + quoted.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Users 10 (no cell), 11 (cell 101), 12 (cells 101 and 102); activities below the
// module actTeste (100): a leaf ACTCLIENTES (101), a group (102) with a leaf
// ACTPRODUTOS (103), a removed activity (104).
class CheckAcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'SEMCELULA', 'SEM CELULA', '0')",
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (11, 'UMA', 'UMA CELULA', '0')",
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (12, 'DUAS', 'DUAS CELULAS', '0')",
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (13, 'INATIVO', 'INATIVO', '1')",
            "INSERT INTO WFATIVIDADE (PK_ATIVIDADE, FK_ATIVIDADE, APELIDO, NOME, GRUPO, ORDEM, STATUS, PARAMETROS) "
            "VALUES (100, NULL, 'actTeste', 'Teste', '1', 1, '0', NULL)",
            "INSERT INTO WFATIVIDADE (PK_ATIVIDADE, FK_ATIVIDADE, APELIDO, NOME, GRUPO, ORDEM, STATUS, HELP, PARAMETROS) "
            "VALUES (101, 100, 'ACTCLIENTES', 'Clientes', '0', 2, '0', 'ajuda\\clientes.chm', "
            "'<ROOT><Definicoes><ShowMenu ValueType=\"String\" Value=\"Sim\"/></Definicoes></ROOT>')",
            "INSERT INTO WFATIVIDADE (PK_ATIVIDADE, FK_ATIVIDADE, APELIDO, NOME, GRUPO, ORDEM, STATUS) "
            "VALUES (102, 100, 'actGrupo', 'Cadastros', '1', 1, '0')",
            "INSERT INTO WFATIVIDADE (PK_ATIVIDADE, FK_ATIVIDADE, APELIDO, NOME, GRUPO, ORDEM, STATUS) "
            "VALUES (103, 102, 'actProdutos', 'Produtos', '0', 1, '0')",
            "INSERT INTO WFATIVIDADE (PK_ATIVIDADE, FK_ATIVIDADE, APELIDO, NOME, GRUPO, ORDEM, STATUS) "
            "VALUES (104, 100, 'actRemovida', 'Removida', '0', 3, '3')",
            "INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (101, 'VENDAS')",
            "INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (102, 'COMPRAS')",
            "INSERT INTO WFCELULACOOPERADOR (PK_CELULACOOPERADOR, FK_CELULA, FK_COOPERADOR) VALUES (101, 101, 11)",
            "INSERT INTO WFCELULACOOPERADOR (PK_CELULACOOPERADOR, FK_CELULA, FK_COOPERADOR) VALUES (102, 101, 12)",
            "INSERT INTO WFCELULACOOPERADOR (PK_CELULACOOPERADOR, FK_CELULA, FK_COOPERADOR) VALUES (103, 102, 12)",
        });
    }

    void Grant(int key, int celula, int atividade, const QString& parametros)
    {
        m_db.Execute({QStringLiteral("INSERT INTO WFCELULAATIVIDADE (PK_CELULAATIVIDADE, FK_CELULA, FK_ATIVIDADE, "
                                     "PARAMETROS) VALUES (%1, %2, %3, %4)")
                          .arg(key)
                          .arg(celula)
                          .arg(atividade)
                          .arg(parametros.isNull() ? QStringLiteral("NULL") : Sql(parametros))});
    }

    QVariant Value(const QString& sql)
    {
        std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(sql));
        query->Open();
        return query->IsEmpty() ? QVariant() : query->Fields(0)->Value();
    }

    TKxTestDatabase m_db;
    TCheckAcess m_check;
};

struct TRightsCase {
    const char* Name;
    qint64 User;
    bool AcessoTotal;
    bool SomenteLeitura;
    // Grants of cells 101 and 102 on ACTCLIENTES ("" none, "-" empty parameters).
    QString Cell1;
    QString Cell2;
    bool Access;
    const char* Rights;
};

class CheckAcessRights : public CheckAcessTest, public ::testing::WithParamInterface<TRightsCase> {};

TEST_P(CheckAcessRights, RightsStringFromCells)
{
    const TRightsCase& c = GetParam();
    if (!c.Cell1.isEmpty())
        Grant(101, 101, 101, c.Cell1 == QLatin1String("-") ? QString() : c.Cell1);
    if (!c.Cell2.isEmpty())
        Grant(102, 102, 101, c.Cell2 == QLatin1String("-") ? QString() : c.Cell2);
    m_check.Carrega(c.User, c.AcessoTotal, c.SomenteLeitura);
    EXPECT_EQ(m_check.TemAcesso(QStringLiteral("ActClientes")), c.Access);
    if (c.Access) {
        EXPECT_EQ(m_check.GetDireitos().toStdString(), c.Rights);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cells, CheckAcessRights,
    ::testing::Values(
        TRightsCase{"OneCell", 11, false, false, Direitos("Sim", "Não", "Sim"), {}, true, "1011"},
        TRightsCase{"OneCellNothing", 11, false, false, Direitos("Não", "Não", "Não"), {}, true, "0001"},
        TRightsCase{"EmptyParameters", 11, false, false, QStringLiteral("-"), {}, true, "0001"},
        // A user in two cells gets the union, whichever cell comes first.
        TRightsCase{"TwoCellsUnion", 12, false, false, Direitos("Sim", "Não", "Não"), Direitos("Não", "Não", "Sim"),
                    true, "1011"},
        TRightsCase{"TwoCellsFirstEmpty", 12, false, false, QStringLiteral("-"), Direitos("Sim", "Sim", "Sim"), true,
                    "1111"},
        TRightsCase{"OtherCellOnly", 11, false, false, {}, Direitos("Sim", "Sim", "Sim"), false, ""},
        TRightsCase{"NoCell", 10, false, false, Direitos("Sim", "Sim", "Sim"), {}, false, ""},
        TRightsCase{"Admin", 10, true, false, {}, {}, true, "1111"},
        TRightsCase{"AdminLoginReadOnly", -1, true, true, {}, {}, true, "0000"}),
    [](const ::testing::TestParamInfo<TRightsCase>& info) { return std::string(info.param.Name); });

TEST_F(CheckAcessTest, NotLoadedRefusesEveryQuestion)
{
    try {
        m_check.TemAcesso(QStringLiteral("ACTCLIENTES"));
        FAIL() << "no exception";
    } catch (const EKxError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("-TCheckAcess não está Ativo!"));
    }
    EXPECT_THROW(m_check.GetIdAtividade(QStringLiteral("ACTCLIENTES")), EKxError);
    EXPECT_THROW(m_check.IniciaLogAtividade(QStringLiteral("ACTCLIENTES")), EKxError);
}

TEST_F(CheckAcessTest, AdminHasEveryNameEvenUnknownOnes)
{
    m_check.Carrega(10, true, false);
    EXPECT_TRUE(m_check.TemAcesso(QStringLiteral("NAOEXISTE")));
    EXPECT_EQ(m_check.GetDireitos(), QStringLiteral("1111"));
}

TEST_F(CheckAcessTest, LookupsByNicknameAndKey)
{
    Grant(101, 101, 101, Direitos("Sim", "Sim", "Não"));
    m_check.Carrega(11, false, false);
    EXPECT_EQ(m_check.GetIdAtividade(QStringLiteral("actclientes")), 101);
    EXPECT_EQ(m_check.GetIdAtividade(QStringLiteral("actRemovida")), -1);
    EXPECT_EQ(m_check.GetIdAtividade(QStringLiteral("nada")), -1);
    EXPECT_EQ(m_check.GetApelido(101), QStringLiteral("ACTCLIENTES"));
    EXPECT_EQ(m_check.GetApelido(103), QString());  // not among the user's rights
    EXPECT_TRUE(m_check.TemAcessoId(101));
    EXPECT_EQ(m_check.GetDireitos(), QStringLiteral("1101"));
    EXPECT_FALSE(m_check.TemAcessoId(0));
    EXPECT_FALSE(m_check.TemAcessoId(103));
    // Help compares the nickname exactly.
    EXPECT_EQ(m_check.GetHelp(QStringLiteral("ACTCLIENTES")), QStringLiteral("ajuda\\clientes.chm"));
    EXPECT_EQ(m_check.GetHelp(QStringLiteral("actClientes")), QString());

    TActivityReg reg;
    m_check.GetAtividadePorApelido(QStringLiteral("actProdutos"), reg);
    EXPECT_EQ(reg.Key, 103);
    EXPECT_EQ(reg.Apelido, QStringLiteral("ACTPRODUTOS"));
    m_check.GetAtividade(999, reg);
    EXPECT_EQ(reg.Key, -1);
    EXPECT_EQ(reg.Nome, QStringLiteral("Atividade 999 não encontrada! "));
}

TEST_F(CheckAcessTest, ExigeAcessoNamesTheActivity)
{
    m_check.Carrega(11, false, false);
    try {
        m_check.ExigeAcesso(QStringLiteral("actProdutos"));
        FAIL() << "no exception";
    } catch (const EKxError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("-Acesso Negado à atividade: Produtos"));
    }
    try {
        m_check.ExigeAcesso(QStringLiteral("nada"));
        FAIL() << "no exception";
    } catch (const EKxError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("-Acesso Negado à atividade: Atividade -1 não encontrada! "));
    }
}

TEST_F(CheckAcessTest, MenuWalkReportsTheTreeInOrderWithGroupParents)
{
    m_check.Carrega(11, false, false);
    QMenu module;
    QMenu group;
    QStringList seen;
    m_check.OnAdicionaAtividade = [&](const TActivityReg& reg, QMenu*& parent) {
        seen << reg.Apelido + QLatin1Char('@') + (parent == &group ? QStringLiteral("group") : parent ? QStringLiteral("?") : QStringLiteral("top"))
                    + (reg.ShowMenu ? QStringLiteral("+menu") : QString());
        if (reg.Grupo)
            parent = &group;
    };
    m_check.MontaMenu(QStringLiteral("actTeste"));
    EXPECT_EQ(seen, QStringList({QStringLiteral("ACTGRUPO@top"), QStringLiteral("ACTPRODUTOS@group"),
                                 QStringLiteral("ACTCLIENTES@top+menu")}));
    seen.clear();
    m_check.MontaMenu(QStringLiteral("ACTTESTE"));  // exact comparison
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(CheckAcessTest, ActivityLogAndPresenceRow)
{
    m_check.Carrega(11, false, false);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM WFCOOPERADORLOGGED WHERE FK_COOPERADOR = 11")).toInt(), 1);

    const qint64 key = m_check.IniciaLogAtividade(QStringLiteral("actclientes"));
    const QString row = QStringLiteral(" FROM WFLOGATIVIDADE WHERE PK_LOGATIVIDADE = %1").arg(key);
    EXPECT_EQ(Value(QStringLiteral("SELECT FK_ATIVIDADE") + row).toInt(), 101);
    EXPECT_EQ(Value(QStringLiteral("SELECT FK_COOPERADOR") + row).toInt(), 11);
    EXPECT_EQ(Value(QStringLiteral("SELECT INICIO") + row).toDate(), QDate::currentDate());
    EXPECT_TRUE(Value(QStringLiteral("SELECT FINAL") + row).isNull());
    EXPECT_TRUE(m_check.AtividadeEmAndamento(QStringLiteral("ACTCLIENTES")));

    m_check.FinalizaLogAtividade(key);
    EXPECT_FALSE(Value(QStringLiteral("SELECT FINAL") + row).isNull());
    EXPECT_FALSE(m_check.AtividadeEmAndamento(QStringLiteral("ACTCLIENTES")));

    const qint64 unknown = m_check.IniciaLogAtividade(QStringLiteral("nada"));
    EXPECT_EQ(Value(QStringLiteral("SELECT FK_ATIVIDADE FROM WFLOGATIVIDADE WHERE PK_LOGATIVIDADE = %1").arg(unknown))
                  .toInt(),
              -1);
    m_check.FinalizaLogAtividade(999999);  // no such row: nothing changes
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM WFLOGATIVIDADE")).toInt(), 2);
    // Still one presence row per user.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM WFCOOPERADORLOGGED WHERE FK_COOPERADOR = 11")).toInt(), 1);
}

TEST_F(CheckAcessTest, UnendedRowFromAnEarlierDayIsNotInProgress)
{
    m_check.Carrega(11, false, false);
    m_db.Execute({"INSERT INTO WFLOGATIVIDADE (PK_LOGATIVIDADE, FK_COOPERADOR, FK_ATIVIDADE, INICIO) "
                  "VALUES (900, 11, 101, CURRENT_DATE - 1)"});
    EXPECT_FALSE(m_check.AtividadeEmAndamento(QStringLiteral("ACTCLIENTES")));
}

TEST_F(CheckAcessTest, UserAndCellLists)
{
    Grant(101, 101, 101, {});
    Grant(102, 102, 101, {});
    m_check.Carrega(12, false, false);
    TListaNomeChave lista;
    m_check.ListaCooperadores(lista);
    EXPECT_EQ(lista.size(), 4);  // the inactive user is left out; the first administrator is in
    m_check.ListaCooperadoresAtividade(101, lista);
    EXPECT_EQ(lista.size(), 3);  // one entry per cell and member: 11, 12 (cell 1), 12 (cell 2)
    m_check.ListaCooperadoresAtividade(101, lista, 0, {11});
    ASSERT_EQ(lista.size(), 1);
    EXPECT_EQ(lista[0].Key, 11);
    m_check.ListaCelulasAtividade(101, lista);
    EXPECT_EQ(lista.size(), 2);
    m_check.ListaCelulasCooperador(lista);
    EXPECT_EQ(lista.size(), 2);
    // Every other active user, without repeats, even with every option off.
    m_check.ListaCooperadoresDestino(lista, false, false, false);
    EXPECT_EQ(lista.size(), 3);
    m_check.ListaCooperadoresDestino(lista, true, true, true);
    EXPECT_EQ(lista.size(), 3);
    for (const TNomeChave& item : lista)
        EXPECT_NE(item.Key, 12);
}

} // namespace
