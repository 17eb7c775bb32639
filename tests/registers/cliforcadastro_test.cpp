/*
 * Tests the client/supplier register rules that TCliForCadastro exposes as static helpers, against
 * a test database seeded with three parties. Field validation runs on a TDadosCliFor that starts
 * as a valid legal-person record and is changed once per case. The outcome comes back as a
 * TFalhaCliFor holding the failing field, a blank flag and a message. Address and contact checks
 * run on datasets filled in memory and never posted to their tables. Configuration and
 * credit-limit writes use the caller's connection, so the surrounding TKxTransacao decides by
 * commit or rollback what is kept.
 */
#include "cliforcadastro.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Party 1 a client and 3 a supplier with valid CNPJs; party 2 a pre-client
// (neither client nor supplier) holding another valid CNPJ.
class CliForCadastroTest : public ::testing::Test {
protected:
    // Runs before each test, so every test sees the same three parties and the duplicate-document
    // cases can name them by key and name.
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, TIPOPESSOA, CPF, CLIENTE, FORNECEDOR, PRECLIENTE) "
            "VALUES (1, 'ALFA', 'J', '11222333000181', '1', '0', '0')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, TIPOPESSOA, CPF, CLIENTE, FORNECEDOR, PRECLIENTE) "
            "VALUES (2, 'BETA', 'J', '11444777000161', '0', '0', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, TIPOPESSOA, CPF, CLIENTE, FORNECEDOR, PRECLIENTE) "
            "VALUES (3, 'GAMA', 'F', '52998224725', '0', '1', '0')",
        });
    }

    // Baseline record that passes every check: an insertion of code 10 with activity 5, type "J",
    // a document none of the seeded parties hold, situation "A" and the client role. Each case
    // changes only what it tests, so any failure comes from that change.
    static TDadosCliFor Juridica()
    {
        TDadosCliFor dados;
        dados.Codigo = QStringLiteral("10");
        dados.Nome = QStringLiteral("NOVA");
        dados.Atividade = QStringLiteral("5");
        dados.NomeFantasia = QStringLiteral("NOVA");
        dados.TipoPessoa = QStringLiteral("J");
        dados.Documento = QStringLiteral("45723174000110");
        dados.DataCadastro = QStringLiteral("15/12/2026");
        dados.Situacao = QStringLiteral("A");
        dados.Cliente = true;
        dados.Inserindo = true;
        return dados;
    }

    // Addresses in memory only, as the screen holds them before the save.
    std::unique_ptr<TKxDataSet> Enderecos(const QList<QStringList>& linhas)
    {
        // Key -1 matches no row, so the query opens empty but with the table's columns, and the
        // rows appended below live only in the dataset.
        std::unique_ptr<TKxDataSet> q(TKxDataSet::CreateQuery(
            QStringLiteral("SELECT * FROM ALLENDCLIFOR WHERE FK_CLIFOR = -1")));
        q->Open();
        for (const QStringList& flags : linhas) {
            q->Append();
            // Flags come in this column order. A shorter row leaves the remaining columns as "0"
            // through value(i, default), so {"1"} sets only ENDDEFAULT.
            const char* colunas[] = {"ENDDEFAULT", "ENTREGA", "COMERCIAL", "COBRANCA", "FATURAMENTO"};
            for (int i = 0; i < 5; ++i)
                q->FieldByName(QString::fromLatin1(colunas[i]))->SetAsString(flags.value(i, QStringLiteral("0")));
            q->Post();
        }
        return q;
    }

    // Per-test database. SetUp writes to it, ValidaDados and the writers receive its connection,
    // and the OpenSQL reads query it.
    TKxTestDatabase m_db;
};

// Every case validates with TCampoCliFor::Nenhum, so all rules run and the first broken one is
// reported. EmBranco marks a required field left empty, which carries no message. PermiteBranco
// lets a blank or wrong-digit document through.
TEST_F(CliForCadastroTest, FieldChecksStopAtTheFirstBrokenRuleInScreenOrder)
{
    // A CNPJ with letters, which the case expects to be accepted with no failure.
    const QString cnpjAlfanumerico = QStringLiteral("12ABC34501DE35");
    const struct Caso {
        const char* Nome;
        std::function<void(TDadosCliFor&)> Ajusta;
        bool PermiteBranco;
        TCampoCliFor Campo;
        bool EmBranco;
        QString Mensagem;
    } casos[] = {
        {"valid legal person", [](TDadosCliFor&) {}, false, TCampoCliFor::Nenhum, false, {}},
        {"code 0", [](TDadosCliFor& d) { d.Codigo = QStringLiteral("0"); }, false, TCampoCliFor::Codigo, true, {}},
        {"no name", [](TDadosCliFor& d) { d.Nome.clear(); }, false, TCampoCliFor::Nome, true, {}},
        {"legal person without activity", [](TDadosCliFor& d) { d.Atividade = QStringLiteral("0"); }, false,
         TCampoCliFor::Atividade, true, {}},
        {"natural person without activity",
         [](TDadosCliFor& d) {
             // A natural person with no activity passes, so the activity rule in this table
             // applies to type "J" only.
             d.TipoPessoa = QStringLiteral("F");
             d.Documento = QStringLiteral("39053344705");
             d.Atividade.clear();
         },
         false, TCampoCliFor::Nenhum, false, {}},
        {"blank CNPJ", [](TDadosCliFor& d) { d.Documento.clear(); }, false, TCampoCliFor::Documento, false,
         QStringLiteral("CNPJ da empresa deve ser preenchido!")},
        {"blank CNPJ allowed", [](TDadosCliFor& d) { d.Documento.clear(); }, true, TCampoCliFor::Nenhum, false, {}},
        {"wrong CPF",
         [](TDadosCliFor& d) {
             // The same eleven-digit CPF as the passing case above except for its last digit,
             // which makes it fail as incorrect.
             d.TipoPessoa = QStringLiteral("F");
             d.Documento = QStringLiteral("39053344700");
         },
         false, TCampoCliFor::Documento, false, QStringLiteral("CPF não esta correto.")},
        {"wrong CPF allowed",
         [](TDadosCliFor& d) {
             d.TipoPessoa = QStringLiteral("F");
             d.Documento = QStringLiteral("39053344700");
         },
         true, TCampoCliFor::Nenhum, false, {}},
        {"foreigner without document",
         [](TDadosCliFor& d) {
             // Type "E" with no document passes, so neither the blank-CNPJ nor the CPF rule is
             // raised for it.
             d.TipoPessoa = QStringLiteral("E");
             d.Documento.clear();
         },
         false, TCampoCliFor::Nenhum, false, {}},
        {"alphanumeric CNPJ", [cnpjAlfanumerico](TDadosCliFor& d) { d.Documento = cnpjAlfanumerico; }, false,
         TCampoCliFor::Nenhum, false, {}},
        {"CNPJ of a client",
         [](TDadosCliFor& d) { d.Documento = QStringLiteral("11222333000181"); }, false, TCampoCliFor::Documento,
         false, QStringLiteral("CNPJ já cadastrado. \rCliente/Fornecedor -> 1 - ALFA")},
        {"CPF of a supplier",
         [](TDadosCliFor& d) {
             // Document of seeded party 3. The message gives the document kind, then the key and
             // name of the party that holds it, after a carriage return.
             d.TipoPessoa = QStringLiteral("F");
             d.Documento = QStringLiteral("52998224725");
         },
         false, TCampoCliFor::Documento, false, QStringLiteral("CPF já cadastrado. \rCliente/Fornecedor -> 3 - GAMA")},
        {"CNPJ of a pre-client", [](TDadosCliFor& d) { d.Documento = QStringLiteral("11444777000161"); }, false,
         TCampoCliFor::Nenhum, false, {}},
        {"the party's own stored CNPJ on edit",
         [](TDadosCliFor& d) {
             // Editing party 1 with DocumentoGravado equal to its current document. The match with
             // its own stored row is not reported as a duplicate.
             d.Codigo = QStringLiteral("1");
             d.Inserindo = false;
             d.Documento = QStringLiteral("11222333000181");
             d.DocumentoGravado = d.Documento;
         },
         false, TCampoCliFor::Nenhum, false, {}},
        {"no situation", [](TDadosCliFor& d) { d.Situacao.clear(); }, false, TCampoCliFor::Situacao, true, {}},
        {"neither client nor supplier", [](TDadosCliFor& d) { d.Cliente = false; }, false, TCampoCliFor::Papel, false,
         QStringLiteral("É preciso escolher pelo menos uma das opções(Cliente, Fornecedor)!")},
    };
    // A fresh copy of the baseline for each case keeps one case's change from leaking into the
    // next.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TDadosCliFor dados = Juridica();
        caso.Ajusta(dados);
        // Created per case and expected to stay at zero messages, so ValidaDados reports only
        // through its return value.
        TKxScriptedMessageSink mensagens;
        const TFalhaCliFor falha =
            TCliForCadastro::ValidaDados(dados, TCampoCliFor::Nenhum, caso.PermiteBranco, m_db.Connection());
        EXPECT_EQ(falha.Campo, caso.Campo);
        EXPECT_EQ(falha.EmBranco, caso.EmBranco);
        EXPECT_EQ(falha.Mensagem, caso.Mensagem);
        EXPECT_EQ(mensagens.Count(), 0);
    }
}

// Naming the field being left restricts the check to that field's rule. With a blank name and no
// role, leaving NomeFantasia finds nothing, while leaving Nome reports Nome.
TEST_F(CliForCadastroTest, AFieldExitChecksOnlyItsOwnRule)
{
    TDadosCliFor dados = Juridica();
    dados.Nome.clear();
    dados.Cliente = false;
    EXPECT_FALSE(TCliForCadastro::ValidaDados(dados, TCampoCliFor::NomeFantasia, false, m_db.Connection()).Falhou());
    EXPECT_EQ(TCliForCadastro::ValidaDados(dados, TCampoCliFor::Nome, false, m_db.Connection()).Campo,
              TCampoCliFor::Nome);
    // A wrong digit is told apart from a duplicate: leaving the field only warns of it.
    dados.Documento = QStringLiteral("45723174000111");
    // The baseline document with its last digit changed. ChecaDocumento flags the failure as
    // SoDigito.
    const TFalhaCliFor digito = TCliForCadastro::ChecaDocumento(dados, false, m_db.Connection());
    EXPECT_TRUE(digito.SoDigito);
    // Party 1's document fails as a duplicate with SoDigito false, which is how a caller tells the
    // two cases apart.
    dados.Documento = QStringLiteral("11222333000181");
    const TFalhaCliFor duplicado = TCliForCadastro::ChecaDocumento(dados, false, m_db.Connection());
    EXPECT_TRUE(duplicado.Falhou());
    EXPECT_FALSE(duplicado.SoDigito);
}

// ChecaEnderecosPadrao returns a list of warnings, empty when the address set is accepted.
TEST_F(CliForCadastroTest, DefaultAddressCheckOnTheRowsInMemory)
{
    // Flags: default, delivery, commercial, collection, billing.
    const QStringList entregaPadrao{"1", "1", "0", "0", "0"};
    // An empty set warns that there is no default address. A single non-default billing row raises
    // nothing, so that warning here depends on there being no rows.
    const struct Caso {
        const char* Nome;
        QList<QStringList> Linhas;
        QStringList Avisos;
    } casos[] = {
        {"no address", {}, {QStringLiteral("Não Existe endereço padrão cadastrado!")}},
        {"billing without default", {{"0", "0", "0", "0", "1"}}, {}},
        {"one default of each kind", {{"1", "1", "1", "1", "1"}, {"0", "1", "1", "1", "1"}}, {}},
        {"two default deliveries",
         {entregaPadrao, entregaPadrao},
         {QStringLiteral("Existe mais de um endereço do tipo entrega definido como padrão!")}},
        {"two defaults of every kind: every kind warned, in order",
         {{"1", "1", "1", "1", "1"}, {"1", "1", "1", "1", "1"}},
         {QStringLiteral("Existe mais de um endereço do tipo entrega definido como padrão!"),
          QStringLiteral("Existe mais de um endereço do tipo comercial definido como padrão!"),
          QStringLiteral("Existe mais de um endereço do tipo cobranca definido como padrão!"),
          QStringLiteral("Existe mais de um endereço do tipo faturamento definido como padrão!")}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        auto enderecos = Enderecos(caso.Linhas);
        // The whole list is compared, so the order of the kind warnings is checked too: delivery,
        // commercial, collection, billing.
        EXPECT_EQ(TCliForCadastro::ChecaEnderecosPadrao(enderecos.get()), caso.Avisos);
    }
}

// Uses a contacts dataset opened empty on key -1, so every row below stays in memory.
TEST_F(CliForCadastroTest, DefaultContactCheckAddsTheDefaultContactInMemory)
{
    std::unique_ptr<TKxDataSet> contatos(
        TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM ALLCONTATOCLIFOR WHERE FK_CLIFOR = -1")));
    contatos->Open();
    // An empty set counts as having no contacts and gives an empty warning from
    // ChecaContatosPadrao.
    EXPECT_TRUE(TCliForCadastro::SemContatos(contatos.get()));
    EXPECT_EQ(TCliForCadastro::ChecaContatosPadrao(contatos.get()), QString());
    // Appends one contact named "Contato Padrão" with PADRAO "1". The second call below makes two
    // default contacts, which the check then reports.
    TCliForCadastro::AdicionaContatoPadrao(contatos.get());
    EXPECT_EQ(contatos->RecordCount(), 1);
    EXPECT_EQ(contatos->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Contato Padrão"));
    EXPECT_EQ(contatos->FieldByName(QStringLiteral("PADRAO"))->AsString(), QStringLiteral("1"));
    EXPECT_EQ(TCliForCadastro::ChecaContatosPadrao(contatos.get()), QString());
    TCliForCadastro::AdicionaContatoPadrao(contatos.get());
    EXPECT_EQ(TCliForCadastro::ChecaContatosPadrao(contatos.get()),
              QStringLiteral("Existe mais de um contato definido como padrão!"));
    // Nothing reached the table.
    EXPECT_EQ(OpenSQL(QStringLiteral("SELECT COUNT(*) FROM ALLCONTATOCLIFOR"))->Fields(0)->AsInteger(), 0);
}

// Natural persons, and legal persons whose registration is blank or "Isento", get contributor "0"
// and consumer "1". A legal person with a numbered registration gets "1" and "0". Type "E" leaves
// both variants null.
TEST_F(CliForCadastroTest, ConfigurationDefaultsByPersonTypeAndStateRegistration)
{
    const struct Caso {
        const char* Tipo;
        const char* Ie;
        QVariant Contribuinte;
        QVariant Consumidor;
    } casos[] = {
        {"F", "123456", QStringLiteral("0"), QStringLiteral("1")},
        {"J", "", QStringLiteral("0"), QStringLiteral("1")},
        {"J", "Isento", QStringLiteral("0"), QStringLiteral("1")},
        {"J", "110.042.490.114", QStringLiteral("1"), QStringLiteral("0")},
        {"E", "", QVariant(), QVariant()},
    };
    for (const Caso& caso : casos) {
        // Trace label such as "J/Isento", joining type and registration with a slash.
        SCOPED_TRACE(std::string(caso.Tipo) + "/" + caso.Ie);
        QVariant contribuinte, consumidor;
        TCliForCadastro::ConfiguracaoPadrao(QString::fromLatin1(caso.Tipo), QString::fromLatin1(caso.Ie), contribuinte,
                                            consumidor);
        EXPECT_EQ(contribuinte, caso.Contribuinte);
        EXPECT_EQ(consumidor, caso.Consumidor);
    }
}

// The two writers neither begin nor commit a transaction. Whether their rows stay is decided by
// the TKxTransacao scope around them.
TEST_F(CliForCadastroTest, ConfigurationAndCreditLimitRowsFollowTheCallersTransaction)
{
    TKxConnection* conexao = m_db.Connection();
    // The two flags are concatenated into one string, so "01" reads contributor "0" and consumer
    // "1", the defaults for type "J" with "ISENTO".
    auto config = [] {
        return OpenSQL(QStringLiteral("SELECT CONTRIBUINTE || CONSUMIDORFINAL FROM ALLCLIFORCONFIG WHERE PK_CLIFOR = 1"));
    };
    auto limites = [] {
        return OpenSQL(QStringLiteral("SELECT COUNT(*), MAX(LIMITECREDITO) FROM ALLCLIFORLIMITECREDITO WHERE PK_CLIFOR = 1"));
    };
    {
        // The transaction is left without Commit, so its writes are undone when the scope ends.
        TKxTransacao tx(conexao);
        EXPECT_TRUE(TCliForCadastro::GravaConfiguracaoPadrao(conexao, 1, QStringLiteral("J"), QStringLiteral("ISENTO")));
        // TKxDecimal(150000, 2) stands for 1500.00, as LeLimiteCredito reads back after the
        // commit.
        TCliForCadastro::GravaLimiteCredito(conexao, 1, 1, TKxDecimal(150000, 2));
        // Rolled back: neither row is left behind.
    }
    EXPECT_TRUE(config()->IsEmpty());
    EXPECT_EQ(limites()->Fields(0)->AsInteger(), 0);

    {
        TKxTransacao tx(conexao);
        EXPECT_TRUE(TCliForCadastro::GravaConfiguracaoPadrao(conexao, 1, QStringLiteral("J"), QStringLiteral("ISENTO")));
        TCliForCadastro::GravaLimiteCredito(conexao, 1, 1, TKxDecimal(150000, 2));
        tx.Commit();
    }
    EXPECT_EQ(config()->Fields(0)->AsString(), QStringLiteral("01"));
    EXPECT_EQ(TCliForCadastro::LeLimiteCredito(conexao, 1, 1).Rescaled(2).ToString(), QStringLiteral("1500.00"));

    // A second save keeps the configuration the user may have changed and
    // updates the one limit row.
    {
        TKxTransacao tx(conexao);
        // Returns false because a configuration row already exists for party 1. The stored "01"
        // stays even though type "F" is now given.
        EXPECT_FALSE(TCliForCadastro::GravaConfiguracaoPadrao(conexao, 1, QStringLiteral("F"), QString()));
        // Scale 0 here, so 2000 means 2000. The same party and company pair updates its one row
        // instead of adding a second.
        TCliForCadastro::GravaLimiteCredito(conexao, 1, 1, TKxDecimal(2000, 0));
        tx.Commit();
    }
    EXPECT_EQ(config()->Fields(0)->AsString(), QStringLiteral("01"));
    auto l = limites();
    EXPECT_EQ(l->Fields(0)->AsInteger(), 1);
    EXPECT_EQ(l->Fields(1)->AsBCD().Rescaled(2).ToString(), QStringLiteral("2000.00"));
    // Company 2 has no limit row for party 1, and LeLimiteCredito reads it as zero.
    EXPECT_EQ(TCliForCadastro::LeLimiteCredito(conexao, 1, 2).Rescaled(2).ToString(), QStringLiteral("0.00"));
}

TEST(CliForCadastroFiltros, MandatoryFilterNumbers)
{
    // Worked example: " 2; 4 ;x;11;2;;10" yields 2, 4 and 10 in first-seen order. Blanks around
    // numbers are trimmed, while "x", the empty item, 11 and the repeated 2 are dropped.
    EXPECT_EQ(TCliForCadastro::FiltrosObrigatorios(QStringLiteral(" 2; 4 ;x;11;2;;10")), (QList<int>{2, 4, 10}));
    EXPECT_TRUE(TCliForCadastro::FiltrosObrigatorios(QString()).isEmpty());
}

}  // namespace
