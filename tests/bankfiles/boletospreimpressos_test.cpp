// Slips on pre-printed forms, without the screen: the bank numbers and their
// check character, the typed initial number, the per-bank layout files, the
// branch and name look-ups, and bank numbers that never repeat within an
// account, however many runs or workstations number it.
#include "boletospreimpressos.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace boletospreimpressos_test {

using B = TBoletosPreImpressos;

TEST(BoletosPreImpressosNumeracao, NumbersAndCheckCharacters)
{
    const struct {
        const char* atual;
        const char* inicial;
        const char* agencia;
        const char* esperado;
    } casos[] = {
        {"0000350", "0000350", "1234", "3502"},  // the run starts at the typed number
        {"3502", "0000350", "1234", "3510"},     // the next one: remainder 0 gives "0"
        {"0000004", "0000004", "1234", "4X"},    // remainder 1 gives "X"
        {"0000005", "0000005", "12", "53"},      // a short branch is zero-filled
    };
    for (const auto& c : casos)
        EXPECT_EQ(B::ProximoNumBancario(QString::fromLatin1(c.atual), QString::fromLatin1(c.inicial),
                                        QString::fromLatin1(c.agencia)),
                  QString::fromLatin1(c.esperado))
            << c.atual;
}

TEST(BoletosPreImpressosNumeracao, InitialNumberIsSevenDigits)
{
    const struct {
        const char* numero;
        bool aceito;
    } casos[] = {{"0000350", true}, {"", false}, {"0", false}, {"000035", false}, {"00003500", false},
                 {"00003A0", false}, {" 0000350 ", true}};
    for (const auto& c : casos) {
        if (c.aceito)
            EXPECT_NO_THROW(B::ValidaNumeroInicial(QString::fromLatin1(c.numero))) << c.numero;
        else
            EXPECT_THROW(B::ValidaNumeroInicial(QString::fromLatin1(c.numero)), EKxError) << c.numero;
    }
    try {
        B::ValidaNumeroInicial(QStringLiteral("0"));
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("-Entre c/ o número inicial do boleto bancário p/ impressão !"));
    }
}

TEST(BoletosPreImpressosLayout, DefaultFilesOfBradescoAndOtherBanksDiffer)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QMap<QString, int> bradesco = B::CarregaLayout(QStringLiteral("237"), pasta.path());
    const QMap<QString, int> outro = B::CarregaLayout(QStringLiteral("341"), pasta.path());
    EXPECT_TRUE(QFile::exists(QDir(pasta.path()).filePath(QStringLiteral("b237_bol.lay"))));
    EXPECT_TRUE(QFile::exists(QDir(pasta.path()).filePath(QStringLiteral("b341_bol.lay"))));
    const struct {
        const char* chave;
        int bradesco;
        int outro;
    } casos[] = {{"AlturaDaFolhaEmCC", 25, 25}, {"l_Vencimento", 1, 1},    {"c_Vencimento", 50, 84},
                 {"c_LocalPagamento1", 1, 11},  {"c_ValorDesconto", 54, 31}, {"c_Quantidade", 40, 40},
                 {"l_SacadoLogradouro2", 17, 17}, {"c_SacadoNome", 1, 31}};
    for (const auto& c : casos) {
        EXPECT_EQ(bradesco.value(QString::fromLatin1(c.chave), -1), c.bradesco) << c.chave;
        EXPECT_EQ(outro.value(QString::fromLatin1(c.chave), -1), c.outro) << c.chave;
    }
    EXPECT_FALSE(bradesco.contains(QStringLiteral("l_Cnpj")));

    // A file already there is read as it is: absent or non-numeric keys read 0.
    QFile editado(QDir(pasta.path()).filePath(QStringLiteral("b001_bol.lay")));
    ASSERT_TRUE(editado.open(QIODevice::WriteOnly));
    editado.write("AlturaDaFolhaEmCC=30\r\nl_NumDocto=x\r\n");
    editado.close();
    const QMap<QString, int> lido = B::CarregaLayout(QStringLiteral("001"), pasta.path());
    EXPECT_EQ(lido.value(QStringLiteral("AlturaDaFolhaEmCC")), 30);
    EXPECT_EQ(lido.value(QStringLiteral("l_NumDocto"), -1), 0);
    EXPECT_EQ(lido.value(QStringLiteral("c_NumDocto")), 0);

    for (const char* banco : {"", "0", "../x", "23 7"})
        EXPECT_THROW(B::CarregaLayout(QString::fromLatin1(banco), pasta.path()), EKxError) << banco;
}

// Account 7 (branch 1234-5 "CENTRO", Rua A, 10, São Paulo, SP) with titles
// 1 to 3; title 1 already holds 3502; account 8 has no branch; account 9
// (branch 99) holds 3502 too, on title 4.
class BoletosPreImpressosDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado) VALUES ('SP', 'São Paulo') MATCHING (Pk_UF)",
            "UPDATE OR INSERT INTO ALLMUNICIPIO (Pk_Municipio, Municipio, Fk_UF) VALUES (1, 'São Paulo', 'SP') "
            "MATCHING (Pk_Municipio)",
            "INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO, NOMEREDUZIDO) VALUES ('237', 'BRADESCO', 'BRADESCO')",
            "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA, DIGITO, NOME, ENDERECO, "
            "NUMERO, FK_MUNICIPIO, FK_UF) VALUES (10, '237', '1234', '5', 'CENTRO', 'RUA A', '10', 1, 'SP')",
            "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA, NOME) "
            "VALUES (11, '237', '99', 'NORTE')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, CODIGO, FK_AGENCIABANCARIA, NUMERO) "
            "VALUES (7, 1, 'BRA', 10, '555')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, CODIGO, NUMERO) VALUES (8, 1, 'SEM', '1')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, CODIGO, FK_AGENCIABANCARIA, NUMERO) "
            "VALUES (9, 1, 'NOR', 11, '777')",
            "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, NUMDOCTO, FK_SITUACAO, FK_CONTACORRENTE, NUMBANCARIO) "
            "VALUES (1, 1, 'NF-1', 1, 7, '3502')",
            "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, NUMDOCTO, FK_SITUACAO, FK_CONTACORRENTE) "
            "VALUES (2, 1, 'NF-2', 1, 7)",
            "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, NUMDOCTO, FK_SITUACAO, FK_CONTACORRENTE) "
            "VALUES (3, 1, 'NF-3', 1, 7)",
            "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, NUMDOCTO, FK_SITUACAO, FK_CONTACORRENTE, NUMBANCARIO) "
            "VALUES (4, 1, 'NF-4', 1, 9, '3502')",
        });
    }

    static TTituloNumerado Titulo(qint64 chave, qint64 conta, const char* numero = "")
    {
        TTituloNumerado t;
        t.Titulo = chave;
        t.NumDocto = QStringLiteral("NF-%1").arg(chave);
        t.Conta = conta;
        t.Numero = QString::fromLatin1(numero);
        return t;
    }

    static QString Numero(TKxConnection* c, qint64 titulo)
    {
        const auto linhas = kxsql::Select(c, QStringLiteral("SELECT NUMBANCARIO FROM FINCREC WHERE PK_CREC = :T"),
                                          {{QStringLiteral("T"), titulo}});
        return linhas.isEmpty() ? QString() : kxsql::Text(linhas.first()[0]).trimmed();
    }

    TKxTestDatabase m_db;
};

TEST_F(BoletosPreImpressosDb, BranchAndNamesOfTheSlip)
{
    B boletos(m_db.Connection());
    EXPECT_EQ(boletos.DadosAgencia(7, 0), QStringLiteral("1234.5 CENTRO"));
    EXPECT_EQ(boletos.DadosAgencia(7, 1), QString::fromUtf8("RUA A, 10 São Paulo, SP"));
    EXPECT_EQ(boletos.NumeroAgencia(7), QStringLiteral("1234"));
    EXPECT_EQ(boletos.NomeMunicipio(1), QString::fromUtf8("São Paulo"));
    EXPECT_EQ(boletos.NomeMunicipio(999), QString());
    EXPECT_FALSE(boletos.NomeEmpresa(1).isEmpty());
    EXPECT_EQ(boletos.NomeEmpresa(999), QString());
}

TEST_F(BoletosPreImpressosDb, RunNumbersInOrderAndStopsAtAnAccountWithoutBranch)
{
    B boletos(m_db.Connection());
    const QVector<TTituloNumerado> lote = boletos.NumeraLote({Titulo(2, 7), Titulo(3, 7)}, QStringLiteral("0000351"));
    ASSERT_EQ(lote.size(), 2);
    EXPECT_EQ(lote[0].Numero, QStringLiteral("3510"));
    EXPECT_EQ(lote[1].Numero, B::NumBancarioComDigito(QStringLiteral("352"), QStringLiteral("1234")));
    // Nothing is stored by numbering a run.
    EXPECT_EQ(Numero(m_db.Connection(), 2), QString());

    EXPECT_THROW(boletos.NumeraLote({Titulo(2, 7), Titulo(3, 8)}, QStringLiteral("0000351")), EKxError);
}

TEST_F(BoletosPreImpressosDb, NumberHeldByAnotherTitleOfTheAccountIsRefusedBeforePrinting)
{
    B boletos(m_db.Connection());
    // A second run from 0000350 would give title 2 the number title 1 holds.
    const QVector<TTituloNumerado> repetido = boletos.NumeraLote({Titulo(2, 7)}, QStringLiteral("0000350"));
    try {
        boletos.VerificaNumeros(repetido);
        FAIL() << "a repeated number was accepted";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().startsWith(QLatin1Char('-')));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("NF-1"))) << e.Message().toStdString();
    }
    // The same number in another account, and a re-issue of the holder itself, are free.
    EXPECT_NO_THROW(boletos.VerificaNumeros({Titulo(1, 7, "3502")}));
    EXPECT_NO_THROW(boletos.VerificaNumeros({Titulo(2, 7, "3510")}));
    EXPECT_NO_THROW(boletos.VerificaNumeros({Titulo(3, 9, "3510")}));
}

TEST_F(BoletosPreImpressosDb, TwoWorkstationsNeverStoreOneNumber)
{
    TKxConnection* outra = m_db.NewConnection();
    B aqui(m_db.Connection());
    B ali(outra);
    ASSERT_NO_THROW(aqui.GravaNumero(Titulo(2, 7, "3510"), false));
    EXPECT_EQ(Numero(outra, 2), QStringLiteral("3510"));
    try {
        ali.GravaNumero(Titulo(3, 7, "3510"), false);
        FAIL() << "the second workstation stored the same number";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("NF-2"))) << e.Message().toStdString();
    }
    EXPECT_EQ(Numero(m_db.Connection(), 3), QString());
    EXPECT_FALSE(outra->InTransaction());

    // Changing the account stores it with the number.
    ASSERT_NO_THROW(ali.GravaNumero(Titulo(3, 9, "3510"), true));
    const auto linhas = kxsql::Select(m_db.Connection(),
                                      QStringLiteral("SELECT FK_CONTACORRENTE, NUMBANCARIO FROM FINCREC WHERE PK_CREC = 3"));
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(kxsql::Key(linhas.first()[0]), 9);
    EXPECT_EQ(kxsql::Text(linhas.first()[1]).trimmed(), QStringLiteral("3510"));
}

}  // namespace boletospreimpressos_test
