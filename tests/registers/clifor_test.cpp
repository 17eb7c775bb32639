/*
 * Tests the party register, ALLCLIFOR with its address and contact child sets, against a test
 * database. The Party helper writes a party and its addresses straight into the tables with chosen
 * keys and flags. Each test then loads that party through TCliForGeneric and checks defaults,
 * lookup of addresses by kind, the municipality of an address, configuration reads, document
 * validation, and saves that write everything or nothing. Save posts, applies and commits in one
 * transaction, and Count reads the first column of a query as an integer.
 */
#include "cliforcontato.h"
#include "clifordao.h"
#include "cliforendereco.h"
#include "cliforgeneric.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxnumberutils.h"
#include "municipio.h"
#include "testdatabase.h"
#include "positions.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The first test checks these pairs against the columns and also pins four of the positions by
// number.
const TPosition kCliForPositions[] = {
    {TCliForGeneric::pk_clifor, "pk_clifor"},
    {TCliForGeneric::nome, "nome"},
    {TCliForGeneric::fk_condPagto, "fk_condPagto"},
    {TCliForGeneric::diaFixoVenc, "diaFixoVenc"},
    {TCliForGeneric::percEncargo, "percEncargo"},
    {TCliForGeneric::cliente, "cliente"},
    {TCliForGeneric::fornecedor, "fornecedor"},
    {TCliForGeneric::transportadora, "transportadora"},
    {TCliForGeneric::vendedor, "vendedor"},
    {TCliForGeneric::representante, "representante"},
    {TCliForGeneric::receitaDespesa, "receitaDespesa"},
    {TCliForGeneric::preCliente, "preCliente"},
    {TCliForGeneric::tipoPessoa, "tipoPessoa"},
    {TCliForGeneric::CPF, "CPF"},
    {TCliForGeneric::RG, "RG"},
    {TCliForGeneric::fk_tabPreco, "fk_tabPreco"},
    {TCliForGeneric::fk_matriz, "fk_matriz"},
    {TCliForGeneric::transportadorapropria, "transportadorapropria"},
    {TCliForGeneric::situacao, "situacao"},
    {TCliForGeneric::ZFM, "ZFM"},
    {TCliForGeneric::desdobramentoIpi, "desdobramentoIpi"},
    {TCliForGeneric::diaFixoVencimentoSemana, "diaFixoVencimentoSemana"},
    {TCliForGeneric::fk_atividadeEmpresa, "fk_atividadeEmpresa"},
    {TCliForGeneric::nomeresumido, "nomeresumido"},
    {TCliForGeneric::datacadastro, "datacadastro"},
    {TCliForGeneric::fk_perfil, "fk_perfil"},
    {TCliForGeneric::referencia, "referencia"},
    {TCliForGeneric::email, "email"},
    {TCliForGeneric::subtributaria, "subtributaria"},
    {TCliForGeneric::cadempresa, "cadempresa"},
    {TCliForGeneric::orgaoPublico, "orgaoPublico"},
    {TCliForGeneric::homePage, "homePage"},
    {TCliForGeneric::fone, "fone"},
    {TCliForGeneric::fk_filtro1, "fk_filtro1"},
    {TCliForGeneric::fk_filtro2, "fk_filtro2"},
    {TCliForGeneric::fk_filtro3, "fk_filtro3"},
    {TCliForGeneric::fk_filtro4, "fk_filtro4"},
    {TCliForGeneric::fk_filtro5, "fk_filtro5"},
    {TCliForGeneric::fk_filtro6, "fk_filtro6"},
    {TCliForGeneric::fk_filtro7, "fk_filtro7"},
    {TCliForGeneric::fk_filtro8, "fk_filtro8"},
    {TCliForGeneric::fk_filtro9, "fk_filtro9"},
    {TCliForGeneric::fk_filtro10, "fk_filtro10"},
    {TCliForGeneric::desdobramentoSubsTrib, "desdobramentoSubsTrib"},
    {TCliForGeneric::AliqBeneficiamento, "AliqBeneficiamento"},
    {TCliForGeneric::OptanteSimples, "OptanteSimples"},
    {TCliForGeneric::DescontoNegociado, "DescontoNegociado"},
};

const TPosition kEnderecoPositions[] = {
    {TCliForEndereco::pk_endCliFor, "pk_endCliFor"},
    {TCliForEndereco::fk_cliFor, "fk_cliFor"},
    {TCliForEndereco::fk_municipio, "fk_municipio"},
    {TCliForEndereco::Entrega, "Entrega"},
    {TCliForEndereco::Comercial, "Comercial"},
    {TCliForEndereco::EndDefault, "EndDefault"},
    {TCliForEndereco::Faturamento, "Faturamento"},
    {TCliForEndereco::Cobranca, "Cobranca"},
    {TCliForEndereco::Endereco, "Endereco"},
    {TCliForEndereco::Complemento, "Complemento"},
    {TCliForEndereco::Bairro, "Bairro"},
    {TCliForEndereco::CEP, "CEP"},
    {TCliForEndereco::fk_uf, "fk_uf"},
    {TCliForEndereco::Numero, "Numero"},
    {TCliForEndereco::fk_transp, "fk_transp"},
    {TCliForEndereco::fk_transpRedesp, "fk_transpRedesp"},
    {TCliForEndereco::zfmcodmunicipio, "zfmcodmunicipio"},
    {TCliForEndereco::codigosuframa, "codigosuframa"},
    {TCliForEndereco::ie, "ie"},
    {TCliForEndereco::cnpj_cpf, "cnpj_cpf"},
    {TCliForEndereco::fk_pais, "fk_pais"},
    {TCliForEndereco::pontoRef, "pontoRef"},
    {TCliForEndereco::ccm, "ccm"},
};

const TPosition kContatoPositions[] = {
    {TCliForContato::pk_contatoCliFor, "pk_contatoCliFor"},
    {TCliForContato::fone, "fone"},
    {TCliForContato::padrao, "padrao"},
    {TCliForContato::fk_cliFor, "fk_cliFor"},
    {TCliForContato::nome, "nome"},
    {TCliForContato::email, "email"},
    {TCliForContato::fax, "fax"},
    {TCliForContato::depto, "depto"},
    {TCliForContato::ramal, "ramal"},
    {TCliForContato::ativo, "ativo"},
    {TCliForContato::indicacao, "indicacao"},
    {TCliForContato::dataaniversario, "dataaniversario"},
    {TCliForContato::im, "im"},
    {TCliForContato::celular, "celular"},
};

// There is no check for an empty result; every caller passes a COUNT(*), which always returns one
// row.
int Count(const QString& sql)
{
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(sql));
    query->Open();
    return query->Fields(0)->AsInteger();
}

// Post, apply and commit in one transaction, as every caller saves.
void Save(TBusiness& object)
{
    // The transaction is opened before Post so that the party, its addresses and its contacts
    // commit together or not at all.
    TKxTransacao transaction(GetDefaultConnection());
    object.Post();
    object.ApplyUpdates(0);
    transaction.Commit();
}

class CliForTest : public ::testing::Test {
protected:
    // A party with addresses of the given flags, in key order; the flags are
    // entrega, comercial, faturamento, cobranca and enddefault ("1"/"0").
    void Party(int key, const QStringList& addresses)
    {
        // Each party is inserted as a legal person ('J') marked as a client, and its key is the
        // base for its address keys.
        m_db.Execute({QStringLiteral("INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA) "
                                     "VALUES (%1, 'PARTE %1', '1', 'J')")
                          .arg(key)});
        int n = 0;
        for (const QString& flags : addresses) {
            ++n;
            // The n-th address of party key gets key*10+n, so party 101's second address is 1012;
            // flags[0] to flags[4] go to ENTREGA, COMERCIAL, FATURAMENTO, COBRANCA and ENDDEFAULT,
            // in that order.
            m_db.Execute({QStringLiteral("INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENTREGA, COMERCIAL, "
                                         "FATURAMENTO, COBRANCA, ENDDEFAULT, ENDERECO) "
                                         "VALUES (%1, %2, '%3', '%4', '%5', '%6', '%7', 'RUA %1')")
                              .arg(key * 10 + n)
                              .arg(key)
                              .arg(flags[0])
                              .arg(flags[1])
                              .arg(flags[2])
                              .arg(flags[3])
                              .arg(flags[4])});
        }
    }

    TKxTestDatabase m_db;
};

TEST_F(CliForTest, PositionConstantsMatchTheColumnLists)
{
    ExpectPositions<TCliForGeneric>(kCliForPositions);
    ExpectPositions<TCliForEndereco>(kEnderecoPositions);
    ExpectPositions<TCliForContato>(kContatoPositions);
    // Positions other areas read by number.
    EXPECT_EQ(TCliForGeneric::situacao, 19);
    EXPECT_EQ(TCliForGeneric::DescontoNegociado, 47);
    EXPECT_EQ(TCliForEndereco::fk_pais, 21);
    EXPECT_EQ(TCliForContato::celular, 14);

    TCliForGeneric party;
    ASSERT_NE(party.GetEnderecos(), nullptr);
    ASSERT_NE(party.GetContatos(), nullptr);
    // The child sets can also be found by the names "enderecos" and "CONTATO", and these must be
    // the same objects the getters return.
    EXPECT_EQ(party.GetEnderecos(), party.FindChild(QStringLiteral("enderecos")));
    EXPECT_EQ(party.GetContatos(), party.FindChild(QStringLiteral("CONTATO")));
    EXPECT_TRUE(party.GetEnderecos()->IsChild());
}

TEST_F(CliForTest, NewRowsTakeTheirDefaults)
{
    TCliForGeneric party;
    // Key -1 loads nothing, so LoadByPk returns false, yet Append still works on the empty
    // dataset.
    ASSERT_FALSE(party.LoadByPk(-1));
    party.Append();
    EXPECT_EQ(party.GetFieldAsString(TCliForGeneric::situacao), QStringLiteral("A"));
    EXPECT_EQ(party.GetFieldAsString(TCliForGeneric::tipoPessoa), QStringLiteral("J"));
    EXPECT_FALSE(party.IsFieldNull(TCliForGeneric::diaFixoVencimentoSemana));
    EXPECT_EQ(party.GetFieldAsInteger(TCliForGeneric::diaFixoVencimentoSemana), 0);
    // The key is given at Append, before any save, so the children appended below can take it as
    // their foreign key.
    const int key = party.GetFieldAsInteger(TCliForGeneric::pk_clifor);
    EXPECT_GT(key, 0);
    party.SetFieldAsString(TCliForGeneric::nome, QStringLiteral("NOVA"));
    party.Post();

    // A new address starts in Brazil (1058), never in country 1, and belongs to the party.
    TCliForEndereco* enderecos = party.GetEnderecos();
    enderecos->Append();
    EXPECT_EQ(enderecos->GetFieldAsInteger(TCliForEndereco::fk_pais), TCliForEndereco::PaisBrasil);
    EXPECT_EQ(enderecos->GetFieldAsInteger(TCliForEndereco::fk_pais), 1058);
    // The test never sets fk_cliFor; it comes from the posted parent row when the address is
    // appended.
    EXPECT_EQ(enderecos->GetFieldAsInteger(TCliForEndereco::fk_cliFor), key);
    EXPECT_GT(enderecos->GetFieldAsInteger(TCliForEndereco::pk_endCliFor), 0);
    enderecos->Post();

    // A contact takes nothing but its keys.
    TCliForContato* contatos = party.GetContatos();
    contatos->Append();
    EXPECT_EQ(contatos->GetFieldAsInteger(TCliForContato::fk_cliFor), key);
    EXPECT_TRUE(contatos->IsFieldNull(TCliForContato::padrao));
    EXPECT_TRUE(contatos->IsFieldNull(TCliForContato::ativo));
    contatos->SetFieldAsString(TCliForContato::nome, QStringLiteral("ANA"));
    contatos->Post();

    Save(party);
    TCliForGeneric lido;
    ASSERT_TRUE(lido.LoadByPk(key));
    // After reloading, the default situacao and the country are read from the stored rows, not
    // from memory.
    EXPECT_EQ(lido.GetFieldAsString(TCliForGeneric::situacao), QStringLiteral("A"));
    EXPECT_EQ(lido.GetEnderecos()->RecordCount(), 1);
    EXPECT_EQ(lido.GetEnderecos()->GetFieldAsInteger(TCliForEndereco::fk_pais), 1058);
    EXPECT_EQ(lido.GetContatos()->GetFieldAsString(TCliForContato::nome), QStringLiteral("ANA"));
}

TEST_F(CliForTest, AddressesByKind)
{
    // Flags: entrega, comercial, faturamento, cobranca, enddefault.
    struct Case {
        const char* what;
        QStringList addresses;
        // Rows count from 1; 0 is used only for the case with no address.
        int startRow;  // 1-based row the list is on before the call
        int kind;
        bool found;
        // n means the address with key key * 10 + n.
        int rowAfter;  // 0: the list is empty
    } const cases[] = {
        {"delivery flag without default: not found, position kept", {"10000", "01001"}, 2, 0, false, 2},
        {"two commercial defaults: the first wins", {"01001", "01001"}, 2, 1, true, 1},
        {"billing default on the second row", {"00000", "00101"}, 1, 2, true, 2},
        {"collection only through the kind code", {"00011", "00000"}, 2, 3, true, 1},
        {"a default of another kind does not count", {"01001", "00000"}, 2, 0, false, 2},
        {"unknown kind finds nothing", {"11111"}, 1, 7, false, 1},
        {"no address at all", {}, 0, 0, false, 0},
    };
    // Each case gets a new party from 101 upward, so its addresses never collide with those of an
    // earlier case.
    int key = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Party(++key, c.addresses);
        TCliForGeneric party;
        ASSERT_TRUE(party.LoadByPk(key));
        TCliForEndereco* enderecos = party.GetEnderecos();
        ASSERT_EQ(enderecos->RecordCount(), c.addresses.size());
        enderecos->First();
        // Moving to startRow first lets each case check that a failed lookup leaves the cursor
        // where it was.
        for (int i = 1; i < c.startRow; ++i)
            enderecos->Next();
        // Going by the cases, a lookup finds the first address that has both the kind's flag and
        // enddefault set: kind 0 is entrega, 1 comercial, 2 faturamento and 3 cobranca. Any other
        // kind finds nothing, even when every flag is set.
        EXPECT_EQ(enderecos->LocateTipo(c.kind), c.found);
        if (c.rowAfter > 0)
            EXPECT_EQ(enderecos->GetFieldAsInteger(TCliForEndereco::pk_endCliFor), key * 10 + c.rowAfter);
        else
            EXPECT_TRUE(enderecos->IsEmpty());
    }

    // The shortcuts are the kinds 0, 1 and 2.
    Party(200, {"00001", "10001", "01001", "00101"});
    TCliForGeneric party;
    ASSERT_TRUE(party.LoadByPk(200));
    TCliForEndereco* enderecos = party.GetEnderecos();
    // Address 2001 has only the default flag set, so no shortcut stops on it.
    ASSERT_TRUE(enderecos->LocateEntrega());
    EXPECT_EQ(enderecos->GetFieldAsInteger(TCliForEndereco::pk_endCliFor), 2002);
    ASSERT_TRUE(enderecos->LocateComercial());
    EXPECT_EQ(enderecos->GetFieldAsInteger(TCliForEndereco::pk_endCliFor), 2003);
    ASSERT_TRUE(enderecos->LocateFaturamento());
    EXPECT_EQ(enderecos->GetFieldAsInteger(TCliForEndereco::pk_endCliFor), 2004);
    // Kind 3 has no shortcut, and since no address has cobranca set the cursor stays on 2004.
    EXPECT_FALSE(enderecos->LocateTipo(TCliForEndereco::teCobranca));
    EXPECT_EQ(enderecos->GetFieldAsInteger(TCliForEndereco::pk_endCliFor), 2004);
}

TEST_F(CliForTest, AddressesFollowThePartyLoaded)
{
    Party(1, {"10001"});
    Party(2, {"01001", "00101"});
    TCliForGeneric party;
    ASSERT_TRUE(party.LoadByPk(2));
    EXPECT_EQ(party.GetEnderecos()->RecordCount(), 2);
    EXPECT_FALSE(party.GetEnderecos()->LocateEntrega());
    // Reloading the same object with another key must refresh its address set, dropping party 2's
    // two rows for party 1's one.
    ASSERT_TRUE(party.LoadByPk(1));
    EXPECT_EQ(party.GetEnderecos()->RecordCount(), 1);
    EXPECT_TRUE(party.GetEnderecos()->LocateEntrega());
    EXPECT_EQ(party.GetEnderecos()->GetFieldAsInteger(TCliForEndereco::pk_endCliFor), 11);
}

TEST_F(CliForTest, MunicipalityOfAnAddress)
{
    // Municipality 2 is added here; municipality 1 is expected among the base rows, as the São
    // Paulo check below reads it.
    m_db.Execute({QStringLiteral("INSERT INTO ALLMUNICIPIO (Pk_Municipio, Municipio, Fk_UF) VALUES (2, 'Santos', 'SP')")});
    Party(1, {"10001", "01001"});
    // Only address 11, the delivery one, gets a municipality; address 12 keeps none.
    m_db.Execute({QStringLiteral("UPDATE ALLENDCLIFOR SET FK_MUNICIPIO = 1 WHERE PK_ENDCLIFOR = 11")});
    TCliForGeneric party;
    ASSERT_TRUE(party.LoadByPk(1));
    TCliForEndereco* enderecos = party.GetEnderecos();
    ASSERT_TRUE(enderecos->LocateEntrega());
    TMunicipio* municipio = enderecos->GetMunicipio();
    ASSERT_NE(municipio, nullptr);
    EXPECT_EQ(municipio->GetFieldAsString(TMunicipio::Municipio), QStringLiteral("São Paulo"));
    // A second call returns the same object rather than a new one.
    EXPECT_EQ(enderecos->GetMunicipio(), municipio);

    // A changed key reloads the same object; an address without one has none.
    enderecos->SetFieldAsInteger(TCliForEndereco::fk_municipio, 2);
    EXPECT_EQ(enderecos->GetMunicipio(), municipio);
    EXPECT_EQ(municipio->GetFieldAsString(TMunicipio::Municipio), QStringLiteral("Santos"));
    // Cancel drops the unsaved change to fk_municipio before the cursor moves to the commercial
    // address.
    enderecos->Cancel();
    ASSERT_TRUE(enderecos->LocateComercial());
    // Address 12 has no municipality key, so nullptr comes back instead of an object.
    EXPECT_EQ(enderecos->GetMunicipio(), nullptr);
}

TEST_F(CliForTest, ConfigurationReadsWithoutARow)
{
    // Parties 1 to 4 have no addresses; only 2, 3 and 4 get a configuration row, and row 4 leaves
    // every column null.
    Party(1, {});
    Party(2, {});
    Party(3, {});
    Party(4, {});
    m_db.Execute({
        QStringLiteral("INSERT INTO ALLCLIFORCONFIG (PK_CLIFOR, CONSUMIDORFINAL, RECEBEEMAILRESUMOFAT, CONTRIBUINTE) "
                       "VALUES (2, '1', '0', '1')"),
        QStringLiteral("INSERT INTO ALLCLIFORCONFIG (PK_CLIFOR, CONSUMIDORFINAL, RECEBEEMAILRESUMOFAT, CONTRIBUINTE) "
                       "VALUES (3, '0', '1', '0')"),
        QStringLiteral("INSERT INTO ALLCLIFORCONFIG (PK_CLIFOR) VALUES (4)"),
    });
    struct Case {
        int key;
        const char* consumidorFinal;
        const char* recebeEmail;
        bool contribuinte;
    } const cases[] = {
        {1, "", "", false},  // never configured
        {2, "1", "0", true},
        {3, "0", "1", false},
        {4, "", "", false},  // a row with nothing set
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TCliForGeneric party;
        ASSERT_TRUE(party.LoadByPk(c.key));
        // A missing row and null columns both read as an empty string, and IsContribuinte returns
        // true only when CONTRIBUINTE is '1'.
        EXPECT_EQ(party.GetConsumidorFinal(), QLatin1String(c.consumidorFinal));
        EXPECT_EQ(party.GetRecebeEmailResumoFat(), QLatin1String(c.recebeEmail));
        EXPECT_EQ(TCliForDAO::IsContribuinte(c.key), c.contribuinte);
    }
}

TEST_F(CliForTest, AlphanumericCnpjIsValidatedAndSavedOnAClient)
{
    struct Case {
        const char* document;
        const char* type;
        bool valid;
    } const cases[] = {
        {"12.ABC.345/01DE-35", "J", true},  // the Federal Revenue's own example
        {"12ABC34501DE35", "J", true},
        {"AB12CD34EF5602", "J", true},
        {"11.222.333/0001-81", "J", true},   // numeric ones go on passing
        {"12ABC34501DE36", "J", false},      // a changed check digit
        {"12ABC34501DE3A", "J", false},      // a letter in a check position
        {"12ABC34501DEA5", "J", false},
        {"12ABC34501DE3", "J", false},       // 13 characters
        {"12abc34501de35", "J", false},      // only capital letters
        {"12ABC3450$DE35", "J", false},
        {"AAAAAAAAAAAA00", "J", false},      // one letter repeated, wrong check digits
        {"ABC4567890123", "F", false},       // a CPF stays all digits
        {"5299822472A", "F", false},
        {"12ABC34501DE35", "E", false},      // a foreigner's number too
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidaCPFCNPJ(QString::fromLatin1(c.document), QString::fromLatin1(c.type)), c.valid) << c.document;

    TCliForGeneric party;
    party.LoadByPk(-1);
    party.Append();
    const int key = party.GetFieldAsInteger(TCliForGeneric::pk_clifor);
    party.SetFieldAsString(TCliForGeneric::nome, QStringLiteral("EMPRESA ALFANUMERICA"));
    party.SetFieldAsString(TCliForGeneric::cliente, QStringLiteral("1"));
    // The CNPJ goes into the CPF column, and tipoPessoa keeps its default J, which the validation
    // after reloading depends on.
    party.SetFieldAsString(TCliForGeneric::CPF, QStringLiteral("12ABC34501DE35"));
    party.GetEnderecos()->Append();
    party.GetEnderecos()->SetFieldAsString(TCliForEndereco::cnpj_cpf, QStringLiteral("12ABC34501DE35"));
    party.GetEnderecos()->SetFieldAsString(TCliForEndereco::Endereco, QStringLiteral("RUA A"));
    Save(party);

    TCliForGeneric lido;
    ASSERT_TRUE(lido.LoadByPk(key));
    EXPECT_EQ(lido.GetFieldAsString(TCliForGeneric::CPF), QStringLiteral("12ABC34501DE35"));
    EXPECT_TRUE(ValidaCPFCNPJ(lido.GetFieldAsString(TCliForGeneric::CPF),
                              lido.GetFieldAsString(TCliForGeneric::tipoPessoa)));
    EXPECT_EQ(lido.GetEnderecos()->GetFieldAsString(TCliForEndereco::cnpj_cpf), QStringLiteral("12ABC34501DE35"));
    // The party can be found by the alphanumeric document exactly as it was stored.
    EXPECT_EQ(TCliForDAO::GetCliForPorCPF(QStringLiteral("12ABC34501DE35")), key);
}

TEST_F(CliForTest, PartySavesWithItsChildrenOrNotAtAll)
{
    TCliForGeneric party;
    party.LoadByPk(-1);
    party.Append();
    const int key = party.GetFieldAsInteger(TCliForGeneric::pk_clifor);
    party.SetFieldAsString(TCliForGeneric::nome, QStringLiteral("COMPLETA"));
    party.GetEnderecos()->Append();
    party.GetEnderecos()->SetFieldAsString(TCliForEndereco::Endereco, QStringLiteral("RUA BOA"));
    party.GetEnderecos()->SetFieldAsInteger(TCliForEndereco::fk_municipio, 1);
    party.GetEnderecos()->Append();
    party.GetEnderecos()->SetFieldAsString(TCliForEndereco::Endereco, QStringLiteral("RUA RUIM"));
    // No such municipality: the whole save fails.
    party.GetEnderecos()->SetFieldAsInteger(TCliForEndereco::fk_municipio, 99999);
    party.GetContatos()->Append();
    party.GetContatos()->SetFieldAsString(TCliForContato::nome, QStringLiteral("JOSE"));
    // The refused address also undoes the party row and the contact, so all three tables stay
    // empty.
    EXPECT_THROW(Save(party), EKxError);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ALLCLIFOR WHERE PK_CLIFOR = %1").arg(key)), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ALLENDCLIFOR")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ALLCONTATOCLIFOR")), 0);

    // The user's rows are still there: corrected, the same object saves whole.
    party.GetEnderecos()->Last();
    party.GetEnderecos()->SetFieldAsInteger(TCliForEndereco::fk_municipio, 1);
    Save(party);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ALLCLIFOR WHERE PK_CLIFOR = %1").arg(key)), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ALLENDCLIFOR WHERE FK_CLIFOR = %1").arg(key)), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ALLCONTATOCLIFOR WHERE FK_CLIFOR = %1").arg(key)), 1);

    // Deleting the party takes its addresses and contacts with it.
    TCliForGeneric lido;
    ASSERT_TRUE(lido.LoadByPk(key));
    lido.Delete();
    // The deletion goes through Save, so it is applied and committed in one transaction; the three
    // zero counts show that the children go with the party.
    Save(lido);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ALLCLIFOR")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ALLENDCLIFOR")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM ALLCONTATOCLIFOR")), 0);
}

} // namespace
