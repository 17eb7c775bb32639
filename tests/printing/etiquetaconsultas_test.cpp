// The label queries run on a small fixture: parties with their default
// contact and default addresses, products at their default place, a note's
// items and billed notes. Each case lists the rows (print mark dropped).
#include "etiquetadata.h"

#include "kxexception.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

// Each test starts from the fixture that SetUp builds in a fresh m_db. The query builders are
// static calls on TEtiquetaDataDAO, and Linhas runs the command they return on the same
// connection, so saved configurations and inserted rows are visible to it.
class EtiquetaConsultasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The three parties cover the filters. BETA (101) is an active legal-person client, ALFA
        // (102) an inactive natural-person client and GAMA (103) a supplier only, so a Cliente
        // label leaves GAMA out and a Fornecedor label lists only GAMA. The non-default rows, the
        // RUA VELHA address and the contact MARIA, are here to show that they do not appear in the
        // results.
        m_db.Execute({
            "INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF) VALUES (9001, 'CAMPINAS', 'SP')",
            "INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF) VALUES (9002, 'ARARAQUARA', 'SP')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, SITUACAO, TIPOPESSOA) VALUES (101, 'BETA', '1', 'A', 'J')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, SITUACAO, TIPOPESSOA) VALUES (102, 'ALFA', '1', 'I', 'F')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR, SITUACAO, TIPOPESSOA) "
            "VALUES (103, 'GAMA', '0', '1', 'A', 'J')",
            // BETA: default delivery, an old delivery address and a billing one.
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENDERECO, NUMERO, ENTREGA, COBRANCA, "
            "COMERCIAL, ENDDEFAULT) VALUES (1, 101, 9001, 'AVENIDA Z', '5', '1', '0', '0', '1')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENDERECO, NUMERO, ENTREGA, COBRANCA, "
            "COMERCIAL, ENDDEFAULT) VALUES (2, 101, 9001, 'RUA VELHA', '1', '1', '0', '0', '0')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENDERECO, NUMERO, ENTREGA, COBRANCA, "
            "COMERCIAL, ENDDEFAULT) VALUES (3, 101, 9001, 'RUA COBRANCA', '9', '0', '1', '0', '1')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENDERECO, NUMERO, ENTREGA, COBRANCA, "
            "COMERCIAL, ENDDEFAULT) VALUES (4, 102, 9002, 'RUA A', '10', '1', '0', '0', '1')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENDERECO, NUMERO, ENTREGA, COBRANCA, "
            "COMERCIAL, ENDDEFAULT) VALUES (5, 103, 9002, 'RUA G', '7', '0', '0', '1', '1')",
            "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME, PADRAO) VALUES (1, 101, 'JOAO', '1')",
            "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME, PADRAO) VALUES (2, 101, 'MARIA', '0')",
            "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME, PADRAO) VALUES (3, 102, 'ANA', '1')",
            "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME, PADRAO) VALUES (4, 103, 'PEDRO', '1')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (901, 'DEP', 1)",
        });
        // The first argument sets only the stock-place key, which is 9000 plus that argument, so
        // Produto(3, ...) gets 9003. The product key is the code, so a code such as "X-9" tests
        // text keys. REBITE is the one inactive product.
        Produto(1, "A1", "PARAFUSO", "1", "R01-P1");
        Produto(2, "B2", "PORCA", "1", "R02-P1");
        Produto(3, "X-9", "ARRUELA", "1", "R01-P2");
        Produto(4, "C3", "REBITE", "0", "R03-P1");
        // Each configuration names its columns in the stored vocabulary. "intrusa" also carries
        // "cf.senha", a column outside that vocabulary, which the refusal test relies on.
        Configuracao("correio", "Cliente", "nome,enderecoEntrega,municipio+estado,contato");
        Configuracao("cobranca", "Cliente", "nome,enderecoCobranca");
        Configuracao("compras", "Fornecedor", "nome,enderecoComercial,contato");
        Configuracao("gondola", "Produto", "Codigo,Descricao,EnderecoFisico");
        Configuracao("intrusa", "Cliente", "nome,cf.senha");
    }

    // Inserts the product with its code as the key and the description in both description
    // columns. It then adds one default stock row for company 1 at place 901, holding the given
    // physical address, which the enderecoFisico range and order read.
    void Produto(int chave, const char* codigo, const char* descricao, const char* ativo, const char* endereco)
    {
        kxsql::Exec(m_db.Connection(),
                    "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO) VALUES (:P, :D, :D, :A)",
                    {{"P", QString::fromLatin1(codigo)}, {"D", QString::fromLatin1(descricao)},
                     {"A", QString::fromLatin1(ativo)}});
        kxsql::Exec(m_db.Connection(),
                    "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, "
                    "ENDERECOFISICO, ESTOQUEDEFAULT) VALUES (:K, :P, 1, 901, :E, '1')",
                    {{"K", 9000 + chave}, {"P", QString::fromLatin1(codigo)}, {"E", QString::fromLatin1(endereco)}});
    }

    void Configuracao(const char* nome, const char* tipo, const char* colunas)
    {
        // The key is built from name and type in the same way the tests build it when they query,
        // so each query finds the configuration saved here.
        TEtiquetaData dados(TEtiquetaData::Chave(QString::fromLatin1(nome), QString::fromLatin1(tipo)));
        dados.TipoEtiqueta = QString::fromLatin1(tipo);
        dados.ModeloEtiqueta = QStringLiteral("A4");
        dados.Colunas = QString::fromLatin1(colunas);
        dados.Save();
    }

    // The rows, columns after the print mark joined by "|", rows by "/".
    std::string Linhas(const TSqlComando& comando)
    {
        // Column 0 is skipped. Each value is trimmed so that padded text still compares equal. For
        // example, a row (mark, 'ALFA ', 'RUA A,10-') becomes "ALFA|RUA A,10-".
        QStringList linhas;
        for (const kxsql::TRow& r : kxsql::Select(m_db.Connection(), comando.Sql, comando.Params)) {
            QStringList colunas;
            for (int i = 1; i < r.size(); ++i)
                colunas << r[i].toString().trimmed();
            linhas << colunas.join('|');
        }
        return linhas.join('/').toStdString();
    }

    TKxTestDatabase m_db;
};

TEST_F(EtiquetaConsultasTest, PessoasPorFaixaFiltroEOrdem)
{
    struct Caso {
        const char* config;
        const char* tipo;
        const char* ordem;
        const char* situacao;
        const char* pessoa;
        const char* linhas;
    } casos[] = {
        // Default delivery address and default contact only.
        {"correio", "Cliente", "Nome", "T", "T",
         "ALFA|RUA A,10-|ARARAQUARA - SP|ANA/BETA|AVENIDA Z,5-|CAMPINAS - SP|JOAO"},
        {"correio", "Cliente", "Endereco", "T", "T",
         "BETA|AVENIDA Z,5-|CAMPINAS - SP|JOAO/ALFA|RUA A,10-|ARARAQUARA - SP|ANA"},
        // By the municipality, not by the street.
        {"correio", "Cliente", "Municipio", "T", "T",
         "ALFA|RUA A,10-|ARARAQUARA - SP|ANA/BETA|AVENIDA Z,5-|CAMPINAS - SP|JOAO"},
        {"correio", "Cliente", "Nome", "A", "T", "BETA|AVENIDA Z,5-|CAMPINAS - SP|JOAO"},
        {"correio", "Cliente", "Nome", "T", "F", "ALFA|RUA A,10-|ARARAQUARA - SP|ANA"},
        {"cobranca", "Cliente", "Nome", "T", "T", "BETA|RUA COBRANCA,9-"},
        {"compras", "Fornecedor", "Nome", "T", "T", "GAMA|RUA G,7-|PEDRO"},
    };
    // The range 100..200 holds all three parties, so only the label type, the situation, the
    // person type and the order decide the rows. With "Endereco", AVENIDA Z sorts before RUA A and
    // BETA comes first. With "Municipio", ARARAQUARA sorts before CAMPINAS and ALFA comes first.
    // Situation "A" keeps only BETA, and person "F" keeps only ALFA. The billing configuration
    // lists BETA alone, because it is the only party with a billing address.
    for (const Caso& c : casos) {
        // The trace prints the configuration, the order and both filters, so a failing case can be
        // told apart from the others.
        SCOPED_TRACE(std::string(c.config) + " " + c.ordem + " " + c.situacao + c.pessoa);
        const TSqlComando sql = TEtiquetaDataDAO::SqlCliFor(
            100, 200, QString::fromLatin1(c.ordem),
            TEtiquetaData::Chave(QString::fromLatin1(c.config), QString::fromLatin1(c.tipo)),
            QString::fromLatin1(c.situacao), QString::fromLatin1(c.pessoa));
        EXPECT_EQ(Linhas(sql), c.linhas);
    }
}

TEST_F(EtiquetaConsultasTest, ColunaOuOrdemForaDaListaRecusadas)
{
    // The first call uses a valid order but the stored column "cf.senha" of "intrusa". The second
    // uses a valid configuration but "cf.senha" as the order. The third passes a product order
    // that is not a column name. All three must throw before any statement runs.
    EXPECT_THROW(TEtiquetaDataDAO::SqlCliFor(1, 999, "Nome", TEtiquetaData::Chave("intrusa", "Cliente"), "T", "T"),
                 EKxError);
    EXPECT_THROW(TEtiquetaDataDAO::SqlCliFor(1, 999, "cf.senha", TEtiquetaData::Chave("correio", "Cliente"), "T", "T"),
                 EKxError);
    EXPECT_THROW(TEtiquetaDataDAO::SqlProdutos("", "", "1; DROP", TEtiquetaData::Chave("gondola", "Produto"), "T",
                                               "T", 0, 0, "", ""),
                 EKxError);
}

TEST_F(EtiquetaConsultasTest, ProdutosPorCodigoEnderecoFisicoESituacao)
{
    struct Caso {
        const char* de;
        const char* ate;
        const char* ordem;
        const char* situacao;
        const char* endDe;
        const char* endAte;
        const char* linhas;
    } casos[] = {
        // Both codes empty: every code, letters too.
        {"", "", "pk_Produto", "T", "", "", "A1|PARAFUSO|R01-P1/B2|PORCA|R02-P1/C3|REBITE|R03-P1/X-9|ARRUELA|R01-P2"},
        {"", "", "enderecoFisico", "T", "R01", "R01-Z", "A1|PARAFUSO|R01-P1/X-9|ARRUELA|R01-P2"},
        {"", "", "Descricao", "1", "", "", "X-9|ARRUELA|R01-P2/A1|PARAFUSO|R01-P1/B2|PORCA|R02-P1"},
        {"A1", "B2", "pk_Produto", "T", "", "", "A1|PARAFUSO|R01-P1/B2|PORCA|R02-P1"},
    };
    // With no code range, all four products come back in key order, with X-9 after C3. The range
    // R01..R01-Z keeps R01-P1 and R01-P2 and drops R02-P1. Situation "1" drops the inactive REBITE
    // and orders by description: ARRUELA, PARAFUSO, PORCA. The range A1..B2 keeps two products.
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.de) + ".." + c.ate + " " + c.ordem);
        const TSqlComando sql = TEtiquetaDataDAO::SqlProdutos(
            QString::fromLatin1(c.de), QString::fromLatin1(c.ate), QString::fromLatin1(c.ordem),
            TEtiquetaData::Chave("gondola", "Produto"), QString::fromLatin1(c.situacao), "T", 0, 0,
            QString::fromLatin1(c.endDe), QString::fromLatin1(c.endAte));
        // The order column rides last; the label columns come first.
        std::string linhas = Linhas(sql);
        // section(0, 2) keeps the first three columns (code, description and place) and drops the
        // order column that follows them.
        QStringList semOrdem;
        for (const QString& l : QString::fromStdString(linhas).split('/', Qt::SkipEmptyParts))
            semOrdem << l.section('|', 0, 2);
        EXPECT_EQ(semOrdem.join('/').toStdString(), c.linhas);
    }
}

TEST_F(EtiquetaConsultasTest, ItensDaNotaENotasFaturadas)
{
    // Note 801 (number 000010, BETA, March 10) and note 802 (000011, ALFA, April 10) both belong
    // to company 1 and have status 2. The upsert creates the status row whether or not the
    // database already holds it.
    m_db.Execute({
        "UPDATE OR INSERT INTO NOTASAIDASTATUS (PK_NOTASAIDASTATUS, DESCRICAO) VALUES (2, 'Emitida') "
        "MATCHING (PK_NOTASAIDASTATUS)",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR, FK_EMPRESA, TIPODOCUMENTO) "
        "VALUES (801, '000010', 101, 1, '4')",
        "INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (801, '2026-03-10')",
        "INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (801, 2)",
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR, FK_EMPRESA, TIPODOCUMENTO) "
        "VALUES (802, '000011', 102, 1, '4')",
        "INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (802, '2026-04-10')",
        "INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS) VALUES (802, 2)",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE) VALUES (1, 801, 'B2', 1)",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE) VALUES (2, 801, 'A1', 2)",
    });
    // The items are inserted B2 first, yet the rows come back in product-key order, A1 then B2.
    EXPECT_EQ(Linhas(TEtiquetaDataDAO::SqlProdutosNota(801, "pk_Produto", TEtiquetaData::Chave("gondola", "Produto"))),
              "A1|PARAFUSO|R01-P1/B2|PORCA|R02-P1");

    // The billing queries take the configuration key only for the label columns, and the correio
    // columns are enough for them.
    const QString correio = TEtiquetaData::Chave("correio", "Cliente");
    struct Caso {
        const char* de;
        const char* ate;
        QDate dataDe, dataAte;
        const char* clientes;
        const char* notas;
    } casos[] = {
        // A last number of 0 or no number adds no number filter.
        {"", "0", {}, {}, "ALFA/BETA", "BETA/ALFA"},
        {"", "abc", {}, {}, "ALFA/BETA", "BETA/ALFA"},
        {"000011", "000011", {}, {}, "ALFA", "ALFA"},
        // No final date: no date filter, whatever the initial one.
        {"", "", QDate(2026, 4, 1), {}, "ALFA/BETA", "BETA/ALFA"},
        {"", "", QDate(2026, 3, 1), QDate(2026, 3, 31), "BETA", "BETA"},
    };
    // The client list comes back by name, ALFA then BETA, while the note list puts BETA's 000010
    // before ALFA's 000011. The range 000011..000011 keeps only ALFA. March 1..31 keeps only
    // BETA's March 10 note. An end of "0" or "abc" keeps both notes.
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.de) + ".." + c.ate);
        QStringList clientes;
        // Only the first column, the party's name, is kept for comparison, because the address and
        // contact columns are already covered by the first test.
        for (const QString& l : QString::fromStdString(Linhas(TEtiquetaDataDAO::SqlCliForFaturamento(
                 QString::fromLatin1(c.de), QString::fromLatin1(c.ate), 1, c.dataDe, c.dataAte, correio)))
                                    .split('/', Qt::SkipEmptyParts))
            clientes << l.section('|', 0, 0);
        EXPECT_EQ(clientes.join('/').toStdString(), c.clientes);
        QStringList notas;
        for (const QString& l : QString::fromStdString(Linhas(TEtiquetaDataDAO::SqlNotasFaturamento(
                 QString::fromLatin1(c.de), QString::fromLatin1(c.ate), 1, c.dataDe, c.dataAte, correio)))
                                    .split('/', Qt::SkipEmptyParts))
            notas << l.section('|', 0, 0);
        EXPECT_EQ(notas.join('/').toStdString(), c.notas);
    }
    // Contract pre-billing has no rows here; the statement runs.
    EXPECT_EQ(Linhas(TEtiquetaDataDAO::SqlNotasContrato("", "", 1, {}, {}, correio)), "");
}

}  // namespace
