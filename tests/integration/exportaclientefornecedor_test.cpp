// The party exports against lines written by hand from the record tables:
// a client line of 563 and a supplier line of 429 characters, the check
// digits, the masks (an overlong value cut to its piece), the e-mail list
// and the accounting package's party file with a foreign supplier.
#include "exportaclientefornecedorhandle.h"

#include "kxcp1252.h"
#include "kxmessagesink.h"
#include "kxwaitsink.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Prints a QString as quoted text in googletest failure messages.
inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

QString B(int n)
{
    // A run of n blanks, for empty fixed-width fields.
    return QString(n, u' ');
}

QString P(const QString& t, int n)
{
    // Pads to exactly n characters and cuts a longer text, as fixed-width fields require.
    return t.leftJustified(n, u' ', true);
}

class ExportaCliFor : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_espera = KxSetWaitSink({[](const QString&, int) {}, [] {}, [] {}});
        ASSERT_TRUE(m_pasta.isValid());
        // UPDATE OR INSERT with MATCHING, Firebird's upsert, reuses rows the starting database may
        // already hold instead of failing on them.
        m_db.Execute({
            "UPDATE OR INSERT INTO ALLUF (PK_UF, ESTADO) VALUES ('EX', 'Exterior') MATCHING (PK_UF)",
            "UPDATE OR INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF) VALUES (1, 'Municipio Um', 'SP') "
            "MATCHING (PK_MUNICIPIO)",
            "INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF, CODIBGE) VALUES (800001, 'Cidade Kova', 'SP', "
            "'3550308')",
            "INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF, CODIBGE) VALUES (800003, ' Exterior ', 'EX', "
            "'99999-99')",
            // A client with every address but the delivery one.
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, EMAIL, TIPOPESSOA, CTACTB_CLI_REC, DATACADASTRO, "
            "CLIENTE, SITUACAO) VALUES (7101, 'Padaria Kova', 'Kova', 'pad@kova.com.br', 'J', '2101', "
            "'2026-11-05', '1', 'A')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FATURAMENTO, ENDDEFAULT, ENDERECO, NUMERO, BAIRRO, "
            "FK_MUNICIPIO, FK_UF, CEP, CNPJ_CPF, IE, CCM) VALUES (71011, 7101, '1', '1', '  Rua das Flores ', '123', "
            "'Centro', 800001, 'SP', '01001-000', '11.222.333/0001-81', '110042490114', '998877')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, COBRANCA, ENDERECO, NUMERO, BAIRRO, FK_MUNICIPIO, "
            "FK_UF, CEP) VALUES (71012, 7101, '1', 'Av. Brasil', '1000A99', 'Jardim', 800001, 'SP', '02002000')",
            "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME, FONE, EMAIL, ATIVO) VALUES (710101, 7101, "
            "'Ana', '11-3333-4444', 'ana@kova.com.br', '1')",
            "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME, FONE, FAX, EMAIL, ATIVO) VALUES (710102, "
            "7101, 'Zed', '1', '2', 'zed@kova.com.br', '0')",
            // A supplier without address or contact, account 0.
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, TIPOPESSOA, CTACTB_FOR_DES, DATACADASTRO, FORNECEDOR, SITUACAO) "
            "VALUES (7102, 'Fornecedor Ltda', 'F', '0', '2026-11-06', '1', 'A')",
            // A client without e-mail and two contacts with one.
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, SITUACAO) VALUES (7104, 'Sem Email', '1', 'A')",
            "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME, EMAIL) VALUES (710401, 7104, 'C1', "
            "' c1@x.com ')",
            "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME, EMAIL) VALUES (710402, 7104, 'C2', "
            "'c2@x.com')",
            // A supplier abroad, for the accounting package.
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, CPF, FONE, TIPOPESSOA, DATACADASTRO, EMAIL, "
            "FORNECEDOR, TRANSPORTADORA) VALUES (7105, 'Foreign Co, Ltd', 'Foreign', '12.345.678/0001-95', "
            "'5551234', 'E', '2026-11-07', 'f@x.com', '1', '0')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FATURAMENTO, ENDDEFAULT, ENDERECO, NUMERO, "
            "COMPLEMENTO, BAIRRO, CEP, IE, FK_MUNICIPIO, FK_UF) VALUES (71051, 7105, '1', '1', 'Main St, 5', "
            "' 12,3 ', 'Suite, 4', 'Down', '99.999', '1.2', 800003, 'EX')",
        });
    }
    void TearDown() override { KxSetWaitSink(m_espera); }

    QString Caminho(const QString& nome) const { return QDir(m_pasta.path()).filePath(nome); }

    // Reads a written file, or a marker text when there is none, so a missing file never matches
    // an expected line.
    static QByteArray Le(const QString& caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
    }

    TKxTestDatabase m_db;
    TKxWaitSink m_espera;
    QTemporaryDir m_pasta;
};

TEST_F(ExportaCliFor, LinhaDeClienteCom563Posicoes)
{
    // The line is built from the rows in SetUp. It holds key 7101 with its digit, the billing
    // address with its blanks trimmed, and the CEP and phone put through their masks, giving
    // (0011)3333-4444. Then come the collection address, the active contact Ana, and account 2101
    // with its digit, 021011.
    const QString esperada = QStringLiteral("071010") + B(5) + P("Padaria Kova", 40) + P("Kova", 20) +
                             P("Rua das Flores,123", 40) + P("Centro", 25) + P("Cidade Kova", 20) + "SP " +
                             "01001-000" + "(0011)3333-4444" + "11.222.333/0001-81" + P("110042490114", 20) +
                             P("998877", 12) + P("Av. Brasil,1000A", 40) + P("Jardim", 25) + P("Cidade Kova", 20) +
                             "SP " + "02002-000" + "," + B(39) + "00" + "N" + P("Ana", 30) + B(20) + B(3) + "N" +
                             "0000000000000000" + "N" + P("pad@kova.com.br", 40) + B(5) + B(5) + "N" + B(5) + B(3) +
                             "S" + "(    )    -    " + B(15) + B(15) + "021011" + "20261105";
    // Checks the expected string itself before the file is compared.
    ASSERT_EQ(esperada.size(), 563);
    TExportaClienteFornecedorHandle h;
    h.Caminho = Caminho(QStringLiteral("clientes.txt"));
    h.Tipo = TExportaClienteFornecedorHandle::tpClientes;
    h.SelecionaCliFor(7101, true);
    TKxScriptedMessageSink caixas;
    // One party is written and the finishing box is shown once.
    EXPECT_EQ(h.Exporta(), 1);
    EXPECT_EQ(caixas.Texts(), QStringList({"Exportação concluída!"}));
    // The file holds the line in Windows-1252, closed by CRLF.
    EXPECT_EQ(Le(h.Caminho), KxCp1252Encode(esperada) + "\r\n");
}

TEST_F(ExportaCliFor, FornecedorSemEnderecoNemContatoCom429Posicoes)
{
    // A missing address is written as a comma followed by 39 blanks, 40 columns in all.
    const QString semEndereco = QStringLiteral(",") + B(39);
    // Masks with no value keep their literals, so the empty CEP, phone and document fields still
    // show their dash, brackets, dots and slash.
    const QString esperada = QStringLiteral("071026") + B(5) + P("Fornecedor Ltda", 40) + semEndereco + B(25) +
                             P("Municipio Um", 20) + B(3) + "     -   " + "(    )    -    " + "   .   .   -      " +
                             B(20) + semEndereco + P("Municipio Um", 20) + B(3) + semEndereco + "00" + B(30) + B(3) +
                             B(30) + "A" + "(    )    -    " + B(15) + B(15) + "000000" + "20261106";
    ASSERT_EQ(esperada.size(), 429);
    TExportaClienteFornecedorHandle h;
    h.Caminho = Caminho(QStringLiteral("fornecedores.txt"));
    h.Tipo = TExportaClienteFornecedorHandle::tpFornecedores;
    h.CodigoContaContabil = true;  // account 0: the party's key
    h.SelecionaCliFor(7102, true);
    h.SelecionaCliFor(7105, true);
    // Selecting with false takes 7105 back out, so only 7102 is exported.
    h.SelecionaCliFor(7105, false);
    EXPECT_EQ(h.ListaSelecionados(), QStringLiteral("7102"));
    TKxScriptedMessageSink caixas;
    EXPECT_EQ(h.Exporta(), 1);
    EXPECT_EQ(Le(h.Caminho), KxCp1252Encode(esperada) + "\r\n");
}

TEST_F(ExportaCliFor, EmailComDoisContatos)
{
    TExportaClienteFornecedorHandle h;
    h.Caminho = Caminho(QStringLiteral("emails.txt"));
    h.Conteudo = TExportaClienteFornecedorHandle::ctEmail;
    h.SelecionaCliFor(7104, true);
    // 7104 is selected first, yet 7101's addresses come first, so the output does not follow
    // selection order. The inactive contact Zed is left out, and c1's blanks are trimmed.
    h.SelecionaCliFor(7101, true);
    TKxScriptedMessageSink caixas;
    h.Exporta();
    // 7101: its own address and the active contact's; 7104: its two contacts.
    EXPECT_EQ(Le(h.Caminho), QByteArray("pad@kova.com.br\r\nana@kova.com.br\r\nc1@x.com\r\nc2@x.com\r\n"));
}

TEST_F(ExportaCliFor, ArquivoSCIComFornecedorDoExterior)
{
    TExportaClienteFornecedorHandle h;
    const QString caminho = Caminho(QStringLiteral("sci.txt"));
    // ExportaSCI returns the success text around the path. In the line, commas are dropped from
    // the name and street and turned into dots in the number and complement. Dots are stripped
    // from the CEP, IE and document, the IBGE code loses its dash, and the municipality is
    // trimmed.
    EXPECT_EQ(h.ExportaSCI(QStringLiteral("Fornecedores"), caminho),
              QStringLiteral("Arquivo: [") + caminho + QStringLiteral("].\n\r Gerado com sucesso."));
    EXPECT_EQ(Le(caminho), QByteArray("7105,1,\"12345678/0001-95\",\"Foreign\",\"Foreign Co Ltd\",\"Main St 5 12.3\","
                                      "\"Suite. 4\",\"Down\",\"99999\",9999999,\"Exterior\",\"EX\",\"5551234\",\"\","
                                      "\"12\",\"Foreign\",\"N\",\"20261107\",\"\",\"f@x.com\",\"2\",2,\"\"\r\n"));
}

TEST(ExportaCliForFormas, DigitosEMascaras)
{
    using H = TExportaClienteFornecedorHandle;
    // The code is padded to five digits and a check digit is appended: 7101 gives 07101 followed
    // by 0. A longer code such as 123456 stays whole.
    EXPECT_EQ(H::CodigoComDigito(7101), QStringLiteral("071010"));
    EXPECT_EQ(H::CodigoComDigito(2101), QStringLiteral("021011"));  // remainder 10 is written 1
    EXPECT_EQ(H::CodigoComDigito(123456), QStringLiteral("1234568"));
    EXPECT_EQ(H::DigitoConta(QStringLiteral("00001")), 6);
    // FormataMascara puts the value's characters into the mask's 9 positions before the first ";"
    // and keeps its literals. A short value leaves blanks, and a long one is cut at the mask's
    // width.
    const struct {
        const char* Valor;
        const char* Mascara;
        const char* Texto;
    } casos[] = {
        {"01001000", "99999-999;0;", "01001-000"},
        {"0100", "99999-999;0;", "0100 -   "},
        {"0100100099", "99999-999;0;", "01001-000"},  // cut to its width
        {"112223330001819999", "99.999.999/9999-99;0;", "11.222.333/0001-81"},
        {"12345678909", "999.999.999-99    ;0;", "123.456.789-09    "},
        {"", "(9999)9999-9999;0;", "(    )    -    "},
    };
    for (const auto& c : casos)
        EXPECT_EQ(H::FormataMascara(QLatin1String(c.Valor), QLatin1String(c.Mascara)), QLatin1String(c.Texto));
}

}  // namespace
