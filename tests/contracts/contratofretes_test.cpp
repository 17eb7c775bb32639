// Freight contracts: the creation date, the required description and the
// authorisation that only an administrator gives or reverses and that locks
// the contract to the authorising user.
#include "contratofretes.h"
#include "contratos_fixture.h"

#include "erpinfo.h"

namespace contratostest {
namespace {

class ContratoFretesTest : public ContratosTest {
protected:
    // Saves the session's user so TearDown can restore it, and adds regions 1 and 2 and vehicle
    // brand 3 for the item's keys.
    void SetUp() override
    {
        ContratosTest::SetUp();
        m_usuario = RunTimeSession()->GetERPInfo()->IdCooperador;
        m_db.Execute({"INSERT INTO FATREGIAO (PK_REGIAO, DESCRICAO) VALUES (1, 'SUL')",
                      "INSERT INTO FATREGIAO (PK_REGIAO, DESCRICAO) VALUES (2, 'NORTE')",
                      "INSERT INTO VEICULOSMARCA (PK_MARCA, DESCRICAO) VALUES (3, 'TRUCK')"});
    }

    // Puts the saved user back, because the tests switch the session user with Usuario.
    void TearDown() override { RunTimeSession()->GetERPInfo()->IdCooperador = m_usuario; }

    // Sets the session user that authorisation and the edit lock are checked against.
    static void Usuario(int chave) { RunTimeSession()->GetERPInfo()->IdCooperador = chave; }

    // Writes a freight contract with a description and transporter 101, plus one value row from
    // region 1 to region 2 for vehicle type 3. Returns the new key.
    qint64 Novo()
    {
        TCTRFrete frete;
        frete.LoadNew();
        frete.Append();
        frete.SetFieldAsString(TCTRFrete::DESCRICAO, QStringLiteral("TABELA SUL"));
        frete.SetFieldAsInteger(TCTRFrete::Fk_transp, 101);
        frete.Post();
        TCTRFreteItem* item = frete.GetItens();
        item->Append();
        item->SetFieldDecimal(TCTRFreteItem::Valor, 1500.0);
        item->SetFieldDecimal(TCTRFreteItem::Percgris, 0.3);
        item->SetFieldAsInteger(TCTRFreteItem::Fk_RegiaoOrigem, 1);
        item->SetFieldAsInteger(TCTRFreteItem::Fk_RegiaoDestino, 2);
        item->SetFieldAsInteger(TCTRFreteItem::Fk_tipoveiculo, 3);
        item->Post();
        Grava(frete);
        return frete.GetFieldAsLargeInt(TCTRFrete::PK_ContratoFretes);
    }

    int m_usuario = 0;
};

TEST_F(ContratoFretesTest, NovoContratoGravaDataEValores)
{
    // The server clock less one second, so a generation date set on the server during saving still
    // compares as not earlier.
    const QDateTime antes = GetDefaultConnection()->DATETIME().addSecs(-1);
    const qint64 chave = Novo();
    EXPECT_EQ(Texto(QStringLiteral("SELECT DESCRICAO, FK_TRANSP, COALESCE(FK_COOPAUTORIZACAO, 0) FROM CONTRATOFRETES "
                                   "WHERE PK_CONTRATOFRETES = %1")
                        .arg(chave)),
              "TABELA SUL 101 0");
    TCTRFrete frete;
    ASSERT_TRUE(frete.LoadByPk(chave));
    // The VALOR and PERCGRIS columns are read back with two and four decimal places.
    EXPECT_GE(frete.GetFieldAsDateTime(TCTRFrete::Datageracao), antes);
    EXPECT_EQ(Texto("SELECT VALOR, PERCGRIS, FK_REGIAOORIGEM, FK_REGIAODESTINO, FK_TIPOVEICULO "
                    "FROM CONTRATOFRETESVALORES"),
              "1500.00 0.3000 1 2 3");

    TCTRFrete semDescricao;
    semDescricao.LoadNew();
    semDescricao.Append();
    // Saving without a description raises an exception, and the contract count stays at the one
    // written earlier.
    EXPECT_NE(MensagemDe([&] { Grava(semDescricao); }), "<no exception>");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM CONTRATOFRETES"), "1");
}

TEST_F(ContratoFretesTest, AutorizacaoSoDeAdministradorETravaOsOutros)
{
    const qint64 chave = Novo();
    Usuario(10);
    {
        TCTRFrete frete;
        ASSERT_TRUE(frete.LoadByPk(chave));
        // The second argument decides whether the user counts as an administrator. With false the
        // call is refused with MsgSomenteAdministrador.
        EXPECT_EQ(MensagemDe([&] { frete.Autoriza(10, false); }), TCTRFrete::MsgSomenteAdministrador);
        frete.Autoriza(10, true);
        Grava(frete);
    }
    // Authorising stores the user key and a date.
    EXPECT_EQ(Texto(QStringLiteral("SELECT COALESCE(FK_COOPAUTORIZACAO, 0), IIF(DATAAUTORIZACAO IS NULL, 'sem', 'com') FROM "
                                   "CONTRATOFRETES WHERE PK_CONTRATOFRETES = %1")
                        .arg(chave)),
              "10 com");

    // Another user may not change it.
    Usuario(20);
    {
        TCTRFrete frete;
        ASSERT_TRUE(frete.LoadByPk(chave));
        // While authorised, a user other than the authoriser cannot even start editing.
        EXPECT_EQ(MensagemDe([&] { frete.Edit(); }), "Alteração não permitida!");
    }

    // The one who authorised reverses it: no user, no date.
    Usuario(10);
    {
        TCTRFrete frete;
        ASSERT_TRUE(frete.LoadByPk(chave));
        // Reversal is also refused without the administrator flag.
        EXPECT_EQ(MensagemDe([&] { frete.Estorna(false); }), TCTRFrete::MsgSomenteAdministrador);
        frete.Estorna(true);
        Grava(frete);
    }
    EXPECT_EQ(Texto(QStringLiteral("SELECT COALESCE(FK_COOPAUTORIZACAO, 0), IIF(DATAAUTORIZACAO IS NULL, 'sem', 'com') FROM "
                                   "CONTRATOFRETES WHERE PK_CONTRATOFRETES = %1")
                        .arg(chave)),
              "0 sem");
    Usuario(20);
    TCTRFrete frete;
    ASSERT_TRUE(frete.LoadByPk(chave));
    // Once reversed, the contract has no authoriser and any user may edit it again.
    EXPECT_EQ(MensagemDe([&] { frete.Edit(); }), "<no exception>");
}

} // namespace
} // namespace contratostest
