// The bank registers, offscreen: a bank's number typed once and never
// repeated, its short name from the full name, a branch's address and state
// from its postal code, account codes unique as typed (case counts), a new
// account on the session company, and the online interface's secret kept
// encoded and never shown back.
#include "managenciabancaria.h"
#include "manbanco.h"
#include "mancheque.h"
#include "mancontascorrentes.h"

#include "cofresegredos.h"
#include "dcmetamanager.h"
#include "dmbco.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbcheckbox.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "runtimesession.h"
#include "chavesegredosteste.h"
#include "testdatabase.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace bancos_screens_test {

// Reads the first column of the first row of the query, or a null QVariant when the query returns
// no rows.
QVariant Valor(const QString& sql)
{
    std::unique_ptr<TKxDataSet> query = OpenSQL(sql);
    return query->IsEmpty() ? QVariant() : query->Fields(0)->Value();
}

// Clicks a toolbar button and returns the text of each message shown during the click. Message
// boxes take the scripted answers in order. The sink is active only for this click.
QStringList Clica(TKxToolNavigator* navigator, int button, std::initializer_list<int> respostas = {})
{
    TKxScriptedMessageSink sink(respostas);
    navigator->ButtonClick(button);
    return sink.Texts();
}

// Bank 001 with branch 10 "CENTRO" (São Paulo, SP); company 2; account 1
// "ITAU1" of company 1 and account 2 "MATRIZ" of company 2.
class BancosScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        // The account and branch sequences restart at 100, so new records get keys apart from the
        // fixed 1, 2 and 10. The city and postal-code rows feed the branch lookup by postal code.
        m_db.Execute({
            // The banks these tests type are new: only Banco do Brasil of the
            // list a new database ships is kept.
            "DELETE FROM ALLBANCOS WHERE PK_BANCOS <> '001'",
            "INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, NomeReduzido, Fk_Municipio, Fk_Preferencia, fk_uf) "
            "VALUES (2, 'Filial Norte', 'FILIAL', 1, 1, 'SP')",
            "UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado) VALUES ('SP', 'São Paulo') MATCHING (Pk_UF)",
            "UPDATE OR INSERT INTO ALLMUNICIPIO (Pk_Municipio, Municipio, Fk_UF) VALUES (1, 'São Paulo', 'SP') "
            "MATCHING (Pk_Municipio)",
            "UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO, NOMEREDUZIDO) VALUES ('001', 'BANCO DO BRASIL S.A.', 'BB')",
            "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA, NOME, FK_MUNICIPIO, FK_UF) "
            "VALUES (10, '001', '1234', 'CENTRO', 1, 'SP')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, CODIGO, FK_AGENCIABANCARIA, NUMERO, DIGITO, "
            "DESCRICAO) VALUES (1, 1, 'ITAU1', 10, '5555', '1', 'EMPRESA UM')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, CODIGO, FK_AGENCIABANCARIA, NUMERO, DIGITO, "
            "DESCRICAO) VALUES (2, 2, 'MATRIZ', 10, '7777', '2', 'EMPRESA DOIS')",
            "ALTER SEQUENCE ALLCONTACORRENTE RESTART WITH 100",
            "ALTER SEQUENCE ALLAGENCIABANCARIA RESTART WITH 100",
            "INSERT INTO CIDADE (CidCod, CidNome, ufSigla) VALUES (1, 'São Paulo', 'SP')",
            "INSERT INTO CEP (CepCod, CepLograd, CepEnderLoc, CepBair1, cidcod) "
            "VALUES ('01310100', 'Avenida', 'Paulista', 'Bela Vista', 1)",
        });
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }

    void TearDown() override
    {
        // Undoes Cria for each screen: hide, then DestroyForm, then free. TearDown also runs after
        // a failed ASSERT in the test body, so screens are freed in that case too.
        for (TFormPadraoSql* screen : m_telas) {
            screen->hide();
            screen->DestroyForm();
            delete screen;
        }
    }

    template <typename T>
    T* Cria()
    {
        // The screen is owned by m_telas until TearDown. CreateForm runs before show.
        auto* screen = new T;
        m_telas << screen;
        screen->CreateForm();
        screen->show();
        return screen;
    }

    // Static void so that ASSERT_NE can be used. A failed assertion returns from this helper only,
    // not from the calling test. Search fills the lookup's query, which the tests then search with
    // Locate.
    static void Pesquisa(TLookUpForm* lookUp)
    {
        ASSERT_NE(lookUp->Form(), nullptr);
        lookUp->Form()->Search();
    }

    TKxTestDatabase m_db;
    // Lives for the whole test, alongside the screens that read and write the account secret.
    TChaveSegredosTeste m_chave;
    QList<TFormPadraoSql*> m_telas;
};

TEST_F(BancosScreensTest, BankNumberIsTypedOnceAndNeverRepeated)
{
    auto* tela = Cria<TManBanco>();
    tela->FormActivate();
    EXPECT_EQ(tela->CaptionBase(), QStringLiteral("Bancos"));
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    // A new bank is typed with code 001. SetUp kept 001 in the table, so the save is refused with
    // a message and the record stays in insert.
    Clica(tela->ToolNavigator1, nbNovo);
    TKxDataSet* banco = tela->qBanco;
    banco->FieldByName(QStringLiteral("PK_BANCOS"))->SetAsString(QStringLiteral("001"));
    banco->FieldByName(QStringLiteral("NOMECOMPLETO"))->SetAsString(QStringLiteral("outro banco"));
    QStringList textos = Clica(tela->ToolNavigator1, nbGravar);
    ASSERT_EQ(textos.size(), 1);
    EXPECT_EQ(textos[0], QStringLiteral("O Codigo 001 já existe!"));
    EXPECT_EQ(banco->State(), dsInsert);

    // During an insert the short name follows the full name each time it is left.
    banco->FieldByName(QStringLiteral("PK_BANCOS"))->SetAsString(QStringLiteral("237"));
    // The typed short name is overwritten when the full name is left. The first 20 characters of
    // the full name are taken, trailing space included: "banco bradesco s.a. ".
    banco->FieldByName(QStringLiteral("NOMEREDUZIDO"))->SetAsString(QStringLiteral("DIGITADO"));
    banco->FieldByName(QStringLiteral("NOMECOMPLETO"))->SetAsString(QStringLiteral("banco bradesco s.a. da cidade de deus"));
    EXPECT_TRUE(tela->ValidaDados(tela->lDbNomeCompleto));
    EXPECT_EQ(banco->FieldByName(QStringLiteral("NOMEREDUZIDO"))->AsString(), QStringLiteral("banco bradesco s.a. "));
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    // After the save the dataset holds only the new bank. The database stores the full name in
    // upper case.
    EXPECT_EQ(banco->State(), dsBrowse);
    EXPECT_EQ(banco->RecordCount(), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT NOMECOMPLETO FROM ALLBANCOS WHERE PK_BANCOS = '237'")).toString(),
              QStringLiteral("BANCO BRADESCO S.A. DA CIDADE DE DEUS"));

    // Editing never offers the number again.
    tela->KxPageControl->setCurrentWidget(tela->KxPagPesquisa);
    Pesquisa(tela->LookUpForm1);
    ASSERT_TRUE(tela->LookUpForm1->Form()->Query->Locate(QStringLiteral("CODIGO"), QStringLiteral("237")));
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    // Reopened from the search page, the short name comes back in upper case with its trailing
    // space.
    EXPECT_EQ(banco->FieldByName(QStringLiteral("NOMEREDUZIDO"))->AsString(), QStringLiteral("BANCO BRADESCO S.A. "));
    const QStringList editar = Clica(tela->ToolNavigator1, nbEditar);
    EXPECT_TRUE(editar.isEmpty()) << editar.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(banco->State(), dsEdit);
    EXPECT_TRUE(tela->grpDados->isEnabled());
    // In edit mode the data group is enabled, but the bank number is not.
    EXPECT_FALSE(tela->lDbPkBanco->isEnabled());
    Clica(tela->ToolNavigator1, nbCancelar, {IDYES});
    // After the cancel, the number field is again enabled relative to its group.
    EXPECT_TRUE(tela->lDbPkBanco->isEnabledTo(tela->grpDados));
}

TEST_F(BancosScreensTest, BranchTakesItsAddressAndStateFromThePostalCode)
{
    auto* tela = Cria<TManAgenciaBancaria>();
    tela->FormActivate();
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    Clica(tela->ToolNavigator1, nbNovo);
    TKxDataSet* agencia = tela->qAgenciaBancaria;
    // This postal code exists in the CEP table. Leaving the field joins street type and name into
    // ENDERECO ("Avenida Paulista"), and takes the district, the city and the city's state.
    agencia->FieldByName(QStringLiteral("CEP"))->SetAsString(QStringLiteral("01310100"));
    {
        TKxScriptedMessageSink sink({});
        tela->DbCepExit();
        EXPECT_TRUE(sink.Texts().isEmpty());
    }
    EXPECT_EQ(agencia->FieldByName(QStringLiteral("ENDERECO"))->AsString(), QStringLiteral("Avenida Paulista"));
    EXPECT_EQ(agencia->FieldByName(QStringLiteral("BAIRRO"))->AsString(), QStringLiteral("Bela Vista"));
    EXPECT_EQ(agencia->FieldByName(QStringLiteral("FK_MUNICIPIO"))->AsInteger(), 1);
    EXPECT_EQ(agencia->FieldByName(QStringLiteral("FK_UF"))->AsString(), QStringLiteral("SP"));

    // An empty code is not found: the municipality and the state are cleared,
    // the street stays.
    agencia->FieldByName(QStringLiteral("CEP"))->Clear();
    {
        TKxScriptedMessageSink sink({});
        tela->DbCepExit();
        EXPECT_EQ(sink.Texts(), QStringList({QStringLiteral("Atenção, CEP digitado não localizado.")}));
    }
    // A cleared integer field reads as 0 through AsInteger, and FK_UF reads as null.
    EXPECT_EQ(agencia->FieldByName(QStringLiteral("FK_MUNICIPIO"))->AsInteger(), 0);
    EXPECT_TRUE(agencia->FieldByName(QStringLiteral("FK_UF"))->IsNull());
    EXPECT_EQ(agencia->FieldByName(QStringLiteral("ENDERECO"))->AsString(), QStringLiteral("Avenida Paulista"));

    // The branch number carries its own message.
    agencia->FieldByName(QStringLiteral("FK_BANCO"))->SetAsString(QStringLiteral("001"));
    {
        TKxScriptedMessageSink sink({});
        EXPECT_THROW(tela->ToolNavigator1->ButtonClick(nbGravar), EKxAbort);
        // with the other fields the unknown postal code left empty, in one message
        EXPECT_EQ(sink.Texts(), QStringList({QStringLiteral("O campo 'Número da Agência' deve ser preenchido!\n"
                                                            "O campo Município não pode estar em branco!\n"
                                                            "O campo Estado não pode estar em branco!")}));
    }
    EXPECT_EQ(agencia->State(), dsInsert);
}

TEST_F(BancosScreensTest, AccountCodesAreUniqueAsTypedAndNewAccountsAreTheSessionCompanys)
{
    auto* tela = Cria<TManContasCorrentes>();
    // Only the session company's accounts are listed.
    ASSERT_NE(tela->lkfContaCorrente->Form(), nullptr);
    // The list shows account ITAU1 of company 1 only. MATRIZ belongs to company 2.
    TKxDataSet* lista = tela->lkfContaCorrente->Form()->Query;
    ASSERT_TRUE(lista->Active());
    EXPECT_EQ(lista->RecordCount(), 1);
    EXPECT_EQ(lista->FieldByName(QStringLiteral("CODIGO"))->AsString(), QStringLiteral("ITAU1"));

    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    Clica(tela->ToolNavigator1, nbNovo);
    TKxDataSet* conta = tela->qContaCorrente;
    // A new account takes the session company, 1, as its company.
    EXPECT_EQ(conta->FieldByName(QStringLiteral("FK_EMPRESAS"))->AsInteger(), 1);
    conta->FieldByName(QStringLiteral("CODIGO"))->SetAsString(QStringLiteral("MATRIZ"));
    conta->FieldByName(QStringLiteral("FK_AGENCIABANCARIA"))->SetAsInteger(10);
    conta->FieldByName(QStringLiteral("NUMERO"))->SetAsString(QStringLiteral("8888"));
    conta->FieldByName(QStringLiteral("DIGITO"))->SetAsString(QStringLiteral("3"));
    conta->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("titular"));
    // Another company's account holds the same code in the same case.
    QStringList textos = Clica(tela->ToolNavigator1, nbGravar);
    ASSERT_EQ(textos.size(), 1);
    // The code check spans companies: MATRIZ of company 2 blocks MATRIZ for company 1.
    EXPECT_EQ(textos[0], QStringLiteral("Código não permitido! Já está sendo utilizado por outra Conta."));
    EXPECT_EQ(conta->State(), dsInsert);

    // The same letters in another case are another code.
    conta->FieldByName(QStringLiteral("CODIGO"))->SetAsString(QStringLiteral("matriz"));
    // The secret is typed before the save so it can be checked in the database below.
    tela->edtClientSecret->setText(QStringLiteral("s3gr3d0"));
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    // The key comes from the sequence restarted at 100, so a missing row shows up as 0 and fails
    // the check.
    const int nova = Valor(QStringLiteral("SELECT PK_CONTACORRENTE FROM ALLCONTACORRENTE WHERE CODIGO = 'matriz'")).toInt();
    ASSERT_GT(nova, 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT FK_EMPRESAS FROM ALLCONTACORRENTE WHERE PK_CONTACORRENTE = %1").arg(nova))
                  .toInt(),
              1);
    // The description typed as "titular" is stored in upper case.
    EXPECT_EQ(Valor(QStringLiteral("SELECT DESCRICAO FROM ALLCONTACORRENTE WHERE PK_CONTACORRENTE = %1").arg(nova))
                  .toString(),
              QStringLiteral("TITULAR"));

    // The secret is stored encrypted and not shown back; saving with the edit
    // left blank keeps it.
    const QString gravado =
        Valor(QStringLiteral("SELECT CLIENT_SECRET FROM ALLCONTACORRENTE WHERE PK_CONTACORRENTE = %1").arg(nova))
            .toString();
    EXPECT_NE(gravado, QStringLiteral("s3gr3d0"));
    EXPECT_TRUE(gravado.startsWith(TCofreSegredos::Prefixo));
    // The stored value starts with the vault's prefix and decodes back to the typed secret.
    EXPECT_EQ(TCofreSegredos::Decifra(gravado, TCofreSegredos::TFormaAntiga::Codificada), QStringLiteral("s3gr3d0"));
    EXPECT_TRUE(tela->edtClientSecret->text().isEmpty());
    Clica(tela->ToolNavigator1, nbEditar);
    EXPECT_TRUE(tela->edtClientSecret->text().isEmpty());
    conta->FieldByName(QStringLiteral("NUMERO"))->SetAsString(QStringLiteral("9999"));
    // Saving an edit with the secret edit left blank keeps the stored value unchanged.
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT CLIENT_SECRET FROM ALLCONTACORRENTE WHERE PK_CONTACORRENTE = %1").arg(nova))
                  .toString(),
              gravado);

    // Editing the first account to the code it already has is no repeat.
    EXPECT_TRUE(tela->ValidaDados());
}

// A cheque model: its code from the generator, its description in upper
// case and required, the check boxes stored as "1"/"0"; found again from the
// search page.
TEST_F(BancosScreensTest, ChequeModelTakesItsCodeAndKeepsItsFields)
{
    // The generator restarts at 40. The model saved below is expected with code 41.
    m_db.Execute({"ALTER SEQUENCE ALLMODELOCHEQUES RESTART WITH 40"});
    auto* tela = Cria<TManCheque>();
    tela->FormActivate();
    EXPECT_EQ(tela->CaptionBase(), QString::fromUtf8("Manutenção de Modelos de Cheques"));
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    Clica(tela->ToolNavigator1, nbNovo);
    TKxDataSet* modelo = tela->qModCheque;
    // Saving with no description is refused with one message, and the record stays in insert.
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar),
              QStringList{QString::fromUtf8("O campo Descrição não pode estar em branco!")});
    EXPECT_EQ(modelo->State(), dsInsert);
    modelo->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("formulario continuo"));
    modelo->FieldByName(QStringLiteral("LINHAVALOR"))->SetAsInteger(3);
    // Clicking ticks the parallel-cheque box. The stored fields read "1" for the ticked box and
    // "0" for the other, giving "10".
    tela->ChequeParalelo->click();
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(modelo->State(), dsBrowse);
    EXPECT_EQ(Valor(QStringLiteral("SELECT PK_MODELOCHEQUES || '/' || DESCRICAO || '/' || LINHAVALOR || '/' || "
                                   "CHEQUEPARALELO || CHEQUEAVULSO FROM ALLMODELOCHEQUES"))
                  .toString(),
              QStringLiteral("41/FORMULARIO CONTINUO/3/10"));

    tela->KxPageControl->setCurrentWidget(tela->KxPagPesquisa);
    Pesquisa(tela->LookUpForm1);
    // The new model is found on the search page by code 41. The data page shows its description in
    // upper case.
    ASSERT_TRUE(tela->LookUpForm1->Form()->Query->Locate(QStringLiteral("CODIGO"), 41));
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    EXPECT_EQ(modelo->FieldByName(QStringLiteral("DESCRICAO"))->AsString(), QStringLiteral("FORMULARIO CONTINUO"));
}

// The account's cheque layout is chosen by the layout's text key; layouts of
// other groups are not offered.
TEST_F(BancosScreensTest, AccountKeepsTheChequeLayoutsTextKey)
{
    const QString chave = QStringLiteral("{0B0C6D1E-3C2A-4F6B-9D1E-2A7C5E8F9A10}");
    // One layout in the CHEQUE group and one in ETIQUETA. Only the first may be offered for the
    // account.
    m_db.Execute({QStringLiteral("INSERT INTO GRLAYOUT (PK_LAYOUT, DESCRICAO, GRUPO) VALUES ('%1', 'CHEQUE ITAU', "
                                 "'CHEQUE')")
                      .arg(chave),
                  "INSERT INTO GRLAYOUT (PK_LAYOUT, DESCRICAO, GRUPO) VALUES ('{OUTRO}', 'ETIQUETA', 'ETIQUETA')"});
    auto* tela = Cria<TManContasCorrentes>();
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    // The screen opens on account 1, the only account of the session company.
    ASSERT_EQ(tela->qContaCorrente->FieldByName(QStringLiteral("PK_CONTACORRENTE"))->AsInteger(), 1);
    Clica(tela->ToolNavigator1, nbEditar);
    EXPECT_EQ(tela->FK_LAYOUT->findData(QStringLiteral("{OUTRO}")), -1);
    const int indice = tela->FK_LAYOUT->findData(chave);
    ASSERT_GE(indice, 0);
    tela->FK_LAYOUT->setCurrentIndex(indice);
    // Qt emits activated only on user interaction, not from setCurrentIndex, so the signal is sent
    // by hand to reach the screen's handler.
    emit tela->FK_LAYOUT->activated(indice);
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    // The account stores the layout's text key exactly as it is in GRLAYOUT.
    EXPECT_EQ(Valor(QStringLiteral("SELECT FK_LAYOUT FROM ALLCONTACORRENTE WHERE PK_CONTACORRENTE = 1")).toString(),
              chave);
}

} // namespace bancos_screens_test
