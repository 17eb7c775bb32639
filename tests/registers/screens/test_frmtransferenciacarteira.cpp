#include "frmtransferenciacarteirannf.h"

#include "dcmetamanager.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// User 10's seller 101 holds clients 1 and 2; user 20's seller is 201; user 30 has none.
class FrmTransferenciaCarteiraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        RunTimeSession()->SetCompany(1);
        m_db.Execute({
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME) VALUES (10, 'ORIGEM', 'ORIGEM')",
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME) VALUES (20, 'DESTINO', 'DESTINO')",
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME) VALUES (30, 'SEMVENDEDOR', 'SEM VENDEDOR')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, FK_COOPERADORVENDEDOR) VALUES (101, 'VEND A', '1', 10)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, FK_COOPERADORVENDEDOR) VALUES (201, 'VEND C', '1', 20)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (1, 'UM', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (2, 'DOIS', '1')",
            "INSERT INTO FATVENDEDORCLIENTE (PK_VENDEDORCLIENTE, FK_VENDEDOR, FK_CLIFOR) VALUES (1, 101, 1)",
            "INSERT INTO FATVENDEDORCLIENTE (PK_VENDEDORCLIENTE, FK_VENDEDOR, FK_CLIFOR) VALUES (2, 101, 2)",
            "ALTER SEQUENCE FATVENDEDORCLIENTE RESTART WITH 100",
        });
        tela.CreateForm();
        tela.show();
    }
    void TearDown() override
    {
        tela.hide();
    }

    void Usuarios(const QVariant& origem, const QVariant& destino)
    {
        TKxClientDataSet* filtro = tela.Filtro();
        if (filtro->State() == dsBrowse)
            filtro->Edit();
        filtro->FieldByName(QStringLiteral("PK_COOPERADORORIGEM"))->SetValue(origem);
        filtro->FieldByName(QStringLiteral("PK_COOPERADORDESTINO"))->SetValue(destino);
    }
    QStringList Avanca(std::initializer_list<int> respostas = {})
    {
        TKxScriptedMessageSink sink(respostas);
        tela.Navega(2);
        return sink.Texts();
    }
    static int Conta(const QString& sql) { return OpenSQL(sql)->Fields(0)->AsInteger(); }

    TKxTestDatabase m_db;
    TFrmTransferenciaCarteiraNNF tela;
};

TEST_F(FrmTransferenciaCarteiraTest, BothUsersAreAskedForInOneMessage)
{
    const QStringList mensagens = Avanca();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens.first(), QStringLiteral("Foi(ram) encontrada(s) inconsistência(s), apontada(s) abaixo.\r"
                                                 "Informe o Cooperador Origem.\rInforme o Cooperador Destino.\r"
                                                 "É necessário resolve-la(s) antes de continuar."));
    EXPECT_EQ(tela.Pages->currentWidget(), tela.tsBegin);
}

TEST_F(FrmTransferenciaCarteiraTest, ADestinationWithoutSellerIsRefusedBeforeAnythingIsChosen)
{
    Usuarios(10, 30);
    EXPECT_EQ(Avanca(), QStringList{QStringLiteral("-O Cooperador Destino não possui Vendedor cadastrado.")});
    EXPECT_EQ(tela.Pages->currentWidget(), tela.tsBegin);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FATVENDEDORCLIENTE")), 2);
}

TEST_F(FrmTransferenciaCarteiraTest, OnlyTheTickedPartiesMoveAfterTheConfirmation)
{
    Usuarios(10, 20);
    EXPECT_TRUE(Avanca().isEmpty());
    ASSERT_EQ(tela.Pages->currentWidget(), tela.tsClientes);
    ASSERT_EQ(tela.Vinculos()->RecordCount(), 2);
    EXPECT_EQ(Avanca(), QStringList{QStringLiteral("Selecione ao menos um Cliente/Pré-Cliente.")});
    tela.btnMarcarTodos->click();
    EXPECT_EQ(tela.grdVinculos->SelectedCount(), 2);
    tela.btnDesmarcarTodos->click();
    EXPECT_EQ(tela.grdVinculos->SelectedCount(), 0);
    ASSERT_TRUE(tela.Vinculos()->Locate(QStringLiteral("FK_CLIFOR"), 2));
    tela.grdVinculos->SetRowSelected(true);
    // No to the question: nothing moves.
    EXPECT_EQ(Avanca({IDNO}), QStringList{QStringLiteral("Confirma Operação ?")});
    EXPECT_EQ(tela.Pages->currentWidget(), tela.tsClientes);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FATVENDEDORCLIENTE")), 2);
    EXPECT_EQ(Avanca({IDYES}), QStringList{QStringLiteral("Confirma Operação ?")});
    EXPECT_EQ(tela.Pages->currentWidget(), tela.tsProcesso);
    EXPECT_EQ(tela.lblConcluida->text(), QStringLiteral("Transferência Concluída"));
    // The parties moved are not offered again.
    EXPECT_FALSE(tela.btnBack->isEnabled());
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FATVENDEDORCLIENTE WHERE FK_VENDEDOR = 201 AND FK_CLIFOR = 2")), 1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FATVENDEDORCLIENTE WHERE FK_VENDEDOR = 201")), 1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FATVENDEDORCLIENTE WHERE PK_VENDEDORCLIENTE = 1 "
                                   "AND DATATERMINO IS NULL")),
              1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLTRANSFERENCIACARTEIRA WHERE FK_CLIFOR = 2")), 1);
}

} // namespace
