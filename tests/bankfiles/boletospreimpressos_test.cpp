// Slips on pre-printed forms, without the screen: the bank numbers and their
// check character, the typed initial number, the per-bank layout files, the
// branch and name look-ups, and bank numbers that never repeat within an
// account, however many runs or workstations number it.
#include "boletospreimpressos.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxprintertext.h"
#include "kxexception.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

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
            "UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO, NOMEREDUZIDO) VALUES ('237', 'BRADESCO', 'BRADESCO')",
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

    std::unique_ptr<TKxDataSet> Abre(const QString& sql, const QVariantMap& params)
    {
        auto q = std::make_unique<TKxDataSet>();
        q->SetConnection(m_db.Connection());
        q->SetCommandText(sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            q->SetParamByName(it.key(), it.value());
        q->Open();
        return q;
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

// The second workstation waits on the account while the first stores its
// number, then sees that number and stops, naming the title.
TEST_F(BoletosPreImpressosDb, WorkstationWaitingOnTheAccountSeesTheNumberStoredMeanwhile)
{
    TKxConnection* primeira = m_db.NewConnection();
    TKxConnection* segunda = m_db.NewConnection();
    std::optional<kxsql::TTransacaoPropria> transacao(std::in_place, primeira);
    kxsql::Select(primeira, QStringLiteral("SELECT PK_CONTACORRENTE FROM ALLCONTACORRENTE "
                                           "WHERE PK_CONTACORRENTE = 7 WITH LOCK"));
    kxsql::Exec(primeira, QStringLiteral("UPDATE FINCREC SET NUMBANCARIO = '3510' WHERE PK_CREC = 2"));

    QString recusa;
    std::thread outra([&] {
        try {
            B(segunda).GravaNumero(Titulo(3, 7, "3510"), false);
        } catch (const EKxError& e) {
            recusa = e.Message();
        } catch (...) {
            recusa = QStringLiteral("?");
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    transacao->Commit();
    transacao.reset();
    outra.join();
    EXPECT_TRUE(recusa.contains(QStringLiteral("NF-2"))) << recusa.toStdString();
    EXPECT_EQ(Numero(m_db.Connection(), 3), QString());
}

// Titles 2 and 3 of account 7 for client 57 "ACME" (a collection address and
// an earlier plain one) and client 58 "BETA" (one plain address).
class BoletosPreImpressosRun : public BoletosPreImpressosDb {
protected:
    void SetUp() override
    {
        BoletosPreImpressosDb::SetUp();
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME) VALUES (57, 'ACME')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME) VALUES (58, 'BETA')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, FK_UF, ENDERECO, NUMERO, COMPLEMENTO, "
            "CEP, COBRANCA) VALUES (1, 57, 1, 'SP', 'RUA VELHA', '1', 'A', '01000-000', '0')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, FK_UF, ENDERECO, NUMERO, COMPLEMENTO, "
            "CEP, COBRANCA) VALUES (2, 57, 1, 'SP', 'RUA DA COBRANCA, FUNDOS', '99', 'SALA 2', '01310100', '1')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, FK_UF, ENDERECO, NUMERO, COMPLEMENTO, "
            "CEP, COBRANCA) VALUES (3, 58, 1, 'SP', 'AV BETA', '7', 'B', '02000000', '0')",
            "UPDATE FINCREC SET FK_CLIFOR = 57, VALORPARCELA = 1234.5, DTVENCIMENTO = '2026-12-20', "
            "DTEMISSAO = '2026-12-01', DTPREVISAOREC = '2026-12-20' WHERE PK_CREC IN (1, 2)",
            "UPDATE FINCREC SET FK_CLIFOR = 58, VALORPARCELA = 10, DTVENCIMENTO = '2026-12-21', "
            "DTEMISSAO = '2026-12-01', DTPREVISAOREC = '2026-12-21', DIASPROTESTO = 5 WHERE PK_CREC = 3",
        });
        m_impressora.FileName = m_pasta.filePath(QStringLiteral("saida.prn"));
        m_opcoes.NumBancarioInicial = QStringLiteral("0000351");
    }

    QVector<QVariantMap> Titulos(bool reemissao = false)
    {
        TFiltroBoletos filtro;
        filtro.Empresa = 1;
        filtro.Banco = QStringLiteral("237");
        filtro.Reemissao = reemissao;
        QVariantMap params;
        const QString sql = B::SqlTitulos(filtro, params);
        QVector<QVariantMap> titulos;
        std::unique_ptr<TKxDataSet> q = Abre(sql, params);
        for (q->First(); !q->Eof(); q->Next()) {
            QVariantMap t;
            for (int i = 0; i < q->FieldCount(); ++i)
                t.insert(q->Fields(i)->FieldName().toUpper(), q->Fields(i)->Value());
            titulos << t;
        }
        return titulos;
    }

    int Imprime(const QVector<QVariantMap>& titulos, bool teste, bool escolhe = true)
    {
        B boletos(m_db.Connection());
        return boletos.ImprimeBoletos(titulos, QStringLiteral("237"), m_opcoes, teste, m_impressora,
                                      [escolhe] { return escolhe; }, m_pasta.path(), &m_avisos);
    }

    QTemporaryDir m_pasta;
    TKxPrinterText m_impressora;
    TOpcoesBoletos m_opcoes;
    QStringList m_avisos;
};

TEST_F(BoletosPreImpressosRun, TitleQueryBindsEveryValue)
{
    EXPECT_EQ(Titulos().size(), 2);       // 2 and 3: title 1 already has its number
    EXPECT_EQ(Titulos(true).size(), 1);   // a re-issue lists title 1
    TFiltroBoletos filtro;
    filtro.Empresa = 1;
    // A quote typed in the bank field is a value, never part of the statement.
    filtro.Banco = QStringLiteral("23'");
    QVariantMap params;
    const QString sql = B::SqlTitulos(filtro, params);
    EXPECT_FALSE(sql.contains(QStringLiteral("23'")));
    EXPECT_TRUE(Abre(sql, params)->IsEmpty());
}

TEST_F(BoletosPreImpressosRun, SlipPageCarriesItsTextsAtTheBradescoPositions)
{
    const QVector<QVariantMap> titulos = Titulos();
    ASSERT_EQ(Imprime({titulos[0]}, false), 1);
    const QStringList pagina = m_impressora.Pagina();
    ASSERT_EQ(pagina.size(), 25);
    const auto em = [&pagina](int linha, int coluna, const QString& texto) {
        return pagina.value(linha).mid(coluna - 1, texto.size()) == texto;
    };
    EXPECT_TRUE(em(1, 1, QStringLiteral("1234.5 CENTRO"))) << pagina.value(1).toStdString();
    EXPECT_TRUE(em(1, 50, QStringLiteral("20/12/2026"))) << pagina.value(1).toStdString();
    EXPECT_TRUE(em(5, 13, QStringLiteral("NF-2"))) << pagina.value(5).toStdString();
    // The number stored is the one printed.
    EXPECT_TRUE(em(5, 50, QStringLiteral("3510"))) << pagina.value(5).toStdString();
    EXPECT_TRUE(em(6, 54, QStringLiteral("1.234,50"))) << pagina.value(6).toStdString();
    EXPECT_TRUE(em(15, 1, QStringLiteral("ACME")));
    EXPECT_TRUE(em(16, 1, QStringLiteral("RUA DA COBRANCA, 99 - SALA 2"))) << pagina.value(16).toStdString();
    EXPECT_TRUE(em(17, 1, QString::fromUtf8("01310-100 São Paulo - SP"))) << pagina.value(17).toStdString();
    EXPECT_EQ(Numero(m_db.Connection(), 2), QStringLiteral("3510"));
    EXPECT_TRUE(QFile::exists(m_impressora.FileName));

    // The whole page, as the form receives it.
    QStringList esperada(25);
    esperada[1] = QStringLiteral("1234.5 CENTRO") + QString(36, QLatin1Char(' ')) + QStringLiteral("20/12/2026");
    esperada[5] = QStringLiteral("01/12/2026  NF-2") + QString(23, QLatin1Char(' ')) + QStringLiteral("01/12/20263510");
    esperada[6] = QString(53, QLatin1Char(' ')) + QStringLiteral("1.234,50");
    esperada[8] = QString(53, QLatin1Char(' ')) + QStringLiteral("0,00");
    esperada[15] = QStringLiteral("ACME");
    esperada[16] = QStringLiteral("RUA DA COBRANCA, 99 - SALA 2");
    esperada[17] = QString::fromUtf8("01310-100 São Paulo - SP");
    EXPECT_EQ(pagina, esperada);
}

TEST_F(BoletosPreImpressosRun, ClientWithoutCollectionAddressTakesItsFirstAddress)
{
    const QVector<QVariantMap> titulos = Titulos();
    ASSERT_EQ(Imprime({titulos[1]}, true), 1);
    const QStringList pagina = m_impressora.Pagina();
    EXPECT_EQ(pagina.value(16).mid(0, 7), QStringLiteral("AV BETA"));
    EXPECT_FALSE(pagina.value(16).contains(QStringLiteral("7 B")));
    EXPECT_TRUE(pagina.value(10).contains(QString::fromUtf8("ENVIAR P/ CARTÓRIO"))) << pagina.value(10).toStdString();
    EXPECT_TRUE(m_avisos.isEmpty());
}

TEST_F(BoletosPreImpressosRun, TestPrintsWithoutNumberingAndStillNeedsTheInitialNumber)
{
    const QVector<QVariantMap> titulos = Titulos();
    EXPECT_EQ(Imprime(titulos, true), 2);
    EXPECT_EQ(Numero(m_db.Connection(), 2), QString());
    EXPECT_EQ(Numero(m_db.Connection(), 3), QString());
    for (const char* inicial : {"", "0", "351"}) {
        m_opcoes.NumBancarioInicial = QString::fromLatin1(inicial);
        EXPECT_THROW(Imprime(titulos, true), EKxError) << inicial;
    }
}

TEST_F(BoletosPreImpressosRun, CancelledPrinterDialogNumbersNothing)
{
    EXPECT_EQ(Imprime(Titulos(), false, false), 0);
    EXPECT_EQ(Numero(m_db.Connection(), 2), QString());
    EXPECT_FALSE(QFile::exists(m_impressora.FileName));
}

TEST_F(BoletosPreImpressosRun, ReissueGivesNewNumbersAndARepeatIsRefused)
{
    EXPECT_EQ(Imprime(Titulos(), false), 2);
    EXPECT_EQ(Numero(m_db.Connection(), 2), QStringLiteral("3510"));
    // The same run again would hand 3510 to another title of the account.
    m_opcoes.NumBancarioInicial = QStringLiteral("0000351");
    m_db.Execute({"UPDATE FINCREC SET NUMBANCARIO = NULL WHERE PK_CREC = 3"});
    EXPECT_THROW(Imprime(Titulos(), false), EKxError);
    EXPECT_EQ(Numero(m_db.Connection(), 3), QString());

    m_opcoes.NumBancarioInicial = QStringLiteral("0000400");
    const QVector<QVariantMap> reemissao = Titulos(true);
    ASSERT_EQ(reemissao.size(), 2);  // titles 1 and 2
    EXPECT_EQ(Imprime(reemissao, false), 2);
    EXPECT_EQ(Numero(m_db.Connection(), 1), B::NumBancarioComDigito(QStringLiteral("400"), QStringLiteral("1234")));
    EXPECT_EQ(Numero(m_db.Connection(), 2), B::NumBancarioComDigito(QStringLiteral("401"), QStringLiteral("1234")));
}

TEST_F(BoletosPreImpressosRun, AccountWithoutBranchStopsBeforeItsSlipPrints)
{
    m_db.Execute({"UPDATE FINCREC SET FK_CONTACORRENTE = 8 WHERE PK_CREC = 3"});
    QVector<QVariantMap> titulos = Titulos();
    // The account has no branch, so the query no longer lists the title: hand it in as a stale list would.
    ASSERT_EQ(titulos.size(), 1);
    QVariantMap semAgencia = titulos[0];
    semAgencia[QStringLiteral("PK_CREC")] = 3;
    semAgencia[QStringLiteral("FK_CONTACORRENTE")] = 8;
    titulos << semAgencia;
    EXPECT_THROW(Imprime(titulos, false), EKxError);
    EXPECT_FALSE(QFile::exists(m_impressora.FileName));
    EXPECT_EQ(Numero(m_db.Connection(), 2), QString());
}

}  // namespace boletospreimpressos_test
