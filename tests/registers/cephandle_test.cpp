/*
 * Tests the CEP look-up (TCepHandle) and the importer that fills it from the text of two tables
 * (TCepImport). The importer reads CEP and city text, stores rows in CEP and CIDADE, and adds a
 * CEPIMPORTACAO row per load. The handle looks a code up and maps its city to a municipality. When
 * the configured file is newer than the last load, the handle imports it first. The fixture swaps
 * the exporter for a lambda writing in-memory texts and records the wait messages, and TearDown
 * puts both back.
 */
#include "cephandle.h"
#include "cepimport.h"

#include "fbstatement.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxwaitsink.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

namespace {

// mdb-export's text of the two tables: a header line, text fields quoted,
// quotes doubled, commas and line breaks inside quotes.
const QByteArray kCidades = "CidCod,CidNome,ufSigla\n"
                            "1,\"São Paulo\",\"SP\"\n"
                            "2,\"SAO PAULO\",\"MG\"\n"
                            "3,\"Vila Sem Cadastro\",\"SP\"\n"
                            "4,\"Santa Bárbara d'Oeste\",\"sp\"\n"
                            "4,\"Repetida\",\"SP\"\n";
// The seven CEP rows include one with a dash kept in the key and quotes doubled around a comma.
// Others have a CRLF line end, a line break inside quotes, city 77 absent from the city table, and
// the three-digit "123", which is ignored. Six rows are kept.
const QByteArray kCeps = "CepCod,CepLograd,CepEnderLoc,CepBair1,cidcod\n"
                         "\"01001000\",\"Praça\",\"da Sé\",\"Sé\",1\n"
                         "\"01001-001\",\"Rua\",\"\"\"Dez\"\", de Janeiro, lado par\",\"Centro\",1\n"
                         "\"30000000\",\"Rua\",\"Um\",\"Centro\",2\r\n"
                         "\"13000000\",\"Avenida\",\"Dois\nlinha\",\"Bosque\",3\n"
                         "\"13450000\",\"Rua\",\"Três\",\"Centro\",4\n"
                         "\"99999999\",\"Rua\",\"Sem Cidade\",\"\",77\n"
                         "\"123\",\"Rua\",\"Curta\",\"\",1\n";

class CepHandleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // UPDATE OR INSERT keeps the seeding valid whether or not the states and municipalities
        // already exist. The two 'São Paulo' rows differ only by state, and Santa Bárbara is
        // stored in capitals without accents.
        m_db.Execute({
            "UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado) VALUES ('SP', 'São Paulo') MATCHING (Pk_UF)",
            "UPDATE OR INSERT INTO ALLUF (Pk_UF, Estado) VALUES ('MG', 'Minas Gerais') MATCHING (Pk_UF)",
            "UPDATE OR INSERT INTO ALLMUNICIPIO (Pk_Municipio, Municipio, Fk_UF) VALUES (1, 'São Paulo', 'SP') "
            "MATCHING (Pk_Municipio)",
            "UPDATE OR INSERT INTO ALLMUNICIPIO (Pk_Municipio, Municipio, Fk_UF) VALUES (990002, 'São Paulo', 'MG') "
            "MATCHING (Pk_Municipio)",
            "UPDATE OR INSERT INTO ALLMUNICIPIO (Pk_Municipio, Municipio, Fk_UF) VALUES (990003, 'SANTA BARBARA "
            "D''OESTE', 'SP') MATCHING (Pk_Municipio)",
        });
        // The file name under the temporary folder; it exists only once GravaArquivo writes it.
        m_arquivo = m_pasta.filePath(QStringLiteral("KovaCep.mdb"));
        TCepImport::SetArquivo(m_arquivo);
        // Stands in for mdb-export. It records each table asked for and checks it was given the
        // configured file. It writes the CEP text for the "CEP" table and the city text for any
        // other.
        TCepImport::Exportador = [this](const QString& arquivo, const QString& tabela, const QString& destino) {
            m_exportados << tabela;
            EXPECT_EQ(arquivo, m_arquivo);
            QFile saida(destino);
            ASSERT_TRUE(saida.open(QIODevice::WriteOnly));
            saida.write(tabela == QLatin1String("CEP") ? m_ceps : m_cidades);
        };
        // Records each wait text and a "hide" marker when the wait is closed; the previous sink is
        // kept for TearDown.
        m_previousWait = KxSetWaitSink({[this](const QString& text, int) { m_espera << text; }, [] {},
                                        [this] { m_espera << QStringLiteral("hide"); }});
    }

    void TearDown() override
    {
        TCepImport::SetArquivo(QString());
        TCepImport::Exportador = nullptr;
        KxSetWaitSink(m_previousWait);
    }

    // Writes placeholder bytes, then reopens the file to set its modification time. That time is
    // what decides whether the handle imports the file again.
    void GravaArquivo(const QDateTime& data)
    {
        QFile file(m_arquivo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Standard Jet DB");
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(data, QFileDevice::FileModificationTime));
    }

    // Counts a table's rows in a transaction of its own on the test connection, independent of the
    // code under test.
    int Conta(const QString& tabela)
    {
        int count = 0;
        m_db.Connection()->RunInTransaction([&](TFbTransaction& transaction) {
            TFbStatement statement(m_db.Connection()->Database(), transaction);
            statement.Prepare(QStringLiteral("SELECT COUNT(*) FROM ") + tabela);
            statement.Execute();
            statement.Fetch();
            count = statement.Value(0).toInt();
        });
        return count;
    }

    TKxTestDatabase m_db;
    QTemporaryDir m_pasta;
    QString m_arquivo;
    // Members rather than constants, so a test can swap the CEP text before the next import.
    QByteArray m_ceps = kCeps;
    QByteArray m_cidades = kCidades;
    QStringList m_exportados;
    QStringList m_espera;
    TKxWaitSink m_previousWait;
};

TEST_F(CepHandleTest, ImportReadsMdbExportText)
{
    QBuffer ceps(&m_ceps);
    QBuffer cidades(&m_cidades);
    ceps.open(QIODevice::ReadOnly);
    cidades.open(QIODevice::ReadOnly);
    TCepImport importa;
    // Imports straight from the buffers with a given file name and date, so the exporter is not
    // involved here.
    importa.Importa(ceps, cidades, QStringLiteral("KovaCep.mdb"), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(importa.Ceps(), 6);
    EXPECT_EQ(importa.Cidades(), 4);
    // Of the eight city rows and seven CEP rows read, the repeated city key 4 and the short "123"
    // are dropped: 6 CEPs, 4 cities.
    EXPECT_EQ(importa.Ignorados(), 2); // the short CEP and the repeated city key
    EXPECT_EQ(Conta(QStringLiteral("CEP")), 6);
    EXPECT_EQ(Conta(QStringLiteral("CIDADE")), 4);
    EXPECT_EQ(Conta(QStringLiteral("CEPIMPORTACAO")), 1);

    struct Caso {
        const char* cep;
        bool naoLocalizado;
        QString logradouro, bairro;
        // The municipality is 0 when the city has no matching municipality row (city 3) or no city
        // row at all (77).
        qint64 municipio;
    } casos[] = {
        {"01001000", false, QStringLiteral("Praça da Sé"), QStringLiteral("Sé"), 1},
        {"01001-001", false, QStringLiteral("Rua \"Dez\", de Janeiro, lado par"), QStringLiteral("Centro"), 1},
        // The same city name in another state is that state's municipality.
        {"30000000", false, QStringLiteral("Rua Um"), QStringLiteral("Centro"), 990002},
        {"13000000", false, QStringLiteral("Avenida Dois\nlinha"), QStringLiteral("Bosque"), 0},
        // Stored without accents, in upper case; the state came in lower case.
        {"13450000", false, QStringLiteral("Rua Três"), QStringLiteral("Centro"), 990003},
        {"99999999", false, QStringLiteral("Rua Sem Cidade"), QString(), 0},
        {"01001002", true, QString(), QString(), 0},
        {"0100100", true, QString(), QString(), 0},
        {"' OR 1=1 --", true, QString(), QString(), 0},
    };
    // A fresh message sink per case must catch the not-found message exactly once, and only for
    // the not-found codes.
    for (const Caso& caso : casos) {
        TKxScriptedMessageSink sink;
        TCepHandle handle(QString::fromUtf8(caso.cep));
        EXPECT_EQ(handle.NaoLocalizado(), caso.naoLocalizado) << caso.cep;
        EXPECT_EQ(handle.Logradouro(), caso.logradouro) << caso.cep;
        EXPECT_EQ(handle.Bairro(), caso.bairro) << caso.cep;
        EXPECT_EQ(handle.Municipio(), caso.municipio) << caso.cep;
        // The country comes out as 1058 exactly when a municipality was found, and 0 otherwise.
        EXPECT_EQ(handle.Pais(), caso.municipio ? 1058 : 0) << caso.cep;
        EXPECT_EQ(sink.Texts(), caso.naoLocalizado ? QStringList{TCepHandle::MensagemNaoLocalizado} : QStringList())
            << caso.cep;
    }
}

// The look-up keeps its statement prepared between calls: it must follow the
// connection through a reconnect and into a caller's transaction.
TEST_F(CepHandleTest, LookUpFollowsReconnectsAndTransactions)
{
    QBuffer ceps(&m_ceps);
    QBuffer cidades(&m_cidades);
    ceps.open(QIODevice::ReadOnly);
    cidades.open(QIODevice::ReadOnly);
    TCepImport().Importa(ceps, cidades, QStringLiteral("KovaCep.mdb"), QDateTime::currentDateTime());
    TKxScriptedMessageSink sink;
    // The same look-up is repeated across a close and reopen, inside a transaction that is rolled
    // back, and on a second connection. No message may be shown along the way.
    EXPECT_EQ(TCepHandle(QStringLiteral("01001000")).Municipio(), 1);
    m_db.Connection()->Close();
    m_db.Connection()->Open();
    EXPECT_EQ(TCepHandle(QStringLiteral("01001000")).Municipio(), 1);
    {
        TKxTransacao transacao(m_db.Connection());
        EXPECT_EQ(TCepHandle(QStringLiteral("30000000")).Municipio(), 990002);
        transacao.Rollback();
    }
    // Another workstation's connection on the same base.
    TKxConnection* outra = m_db.NewConnection();
    EXPECT_EQ(TCepHandle(QStringLiteral("13450000"), outra).Municipio(), 990003);
    EXPECT_EQ(TCepHandle(QStringLiteral("01001000")).Logradouro(), QStringLiteral("Praça da Sé"));
    EXPECT_EQ(sink.Count(), 0);
}

TEST_F(CepHandleTest, FileIsLoadedOnceAndAgainWhenNewer)
{
    // A file dated yesterday is newer than any import, since none has run yet.
    const QDateTime ontem = QDateTime::currentDateTime().addDays(-1);
    GravaArquivo(ontem);
    {
        TKxScriptedMessageSink sink;
        TCepHandle handle(QStringLiteral("01001000"));
        EXPECT_FALSE(handle.NaoLocalizado());
        EXPECT_EQ(handle.Municipio(), 1);
    }
    // The first look-up exported both tables, in this order, behind the wait message, and the wait
    // was hidden last.
    EXPECT_EQ(m_exportados, (QStringList{QStringLiteral("CEP"), QStringLiteral("Cidade")}));
    EXPECT_TRUE(m_espera.contains(QStringLiteral("Aguarde, importando a base local de CEP...")));
    EXPECT_EQ(m_espera.last(), QStringLiteral("hide"));

    // The same file again, even from a fresh start of the check: not loaded again.
    TCepImport::SetArquivo(m_arquivo);
    m_exportados.clear();
    // Atualiza returns false and runs no export when the file is no newer than the recorded
    // import.
    EXPECT_FALSE(TCepImport().Atualiza());
    EXPECT_TRUE(m_exportados.isEmpty());

    // A newer file replaces the rows.
    m_ceps = "CepCod,CepLograd,CepEnderLoc,CepBair1,cidcod\n\"01001000\",\"Praça\",\"Nova\",\"Sé\",1\n";
    GravaArquivo(QDateTime::currentDateTime());
    {
        TKxScriptedMessageSink sink;
        TCepHandle handle(QStringLiteral("01001000"));
        EXPECT_EQ(handle.Logradouro(), QStringLiteral("Praça Nova"));
    }
    EXPECT_EQ(m_exportados.size(), 2);
    EXPECT_EQ(Conta(QStringLiteral("CEP")), 1);
    // Each load adds one row to CEPIMPORTACAO, so two loads give 2.
    EXPECT_EQ(Conta(QStringLiteral("CEPIMPORTACAO")), 2);
}

TEST_F(CepHandleTest, UnreadableFileLeavesTheRowsAsTheyWere)
{
    GravaArquivo(QDateTime::currentDateTime().addDays(-2));
    {
        TKxScriptedMessageSink sink;
        TCepHandle handle(QStringLiteral("01001000"));
    }
    // A newer file whose CEP table lacks its key column: refused whole.
    m_ceps = "Codigo,Rua\n\"01001000\",\"X\"\n";
    GravaArquivo(QDateTime::currentDateTime());
    TKxScriptedMessageSink sink;
    EXPECT_THROW(TCepHandle(QStringLiteral("01001000")), EKxError);
    EXPECT_EQ(Conta(QStringLiteral("CEP")), 6);
    EXPECT_EQ(Conta(QStringLiteral("CEPIMPORTACAO")), 1);
    EXPECT_EQ(m_espera.last(), QStringLiteral("hide"));

    // Without mdb-export the user is told what is missing. The setup installs
    // it, so the search path is pointed at an empty folder to take it away.
    TCepImport::Exportador = nullptr;
    TCepImport::SetArquivo(m_arquivo);
    const QByteArray caminho = qgetenv("PATH");
    // PATH is pointed at a folder that does not exist so no real mdb-export can be found. It is
    // restored before the assertion, so later tests see the usual search path.
    qputenv("PATH", QFile::encodeName(m_pasta.filePath(QStringLiteral("sem-programas"))));
    QString mensagem;
    try {
        TCepHandle handle(QStringLiteral("01001000"));
    } catch (const EKxError& e) {
        mensagem = e.Message();
    }
    qputenv("PATH", caminho);
    EXPECT_TRUE(mensagem.contains(QStringLiteral("mdb-export"))) << qPrintable(mensagem);
}

TEST_F(CepHandleTest, NoFileAndNoRowsIsAClearMessage)
{
    TKxScriptedMessageSink sink;
    QString mensagem;
    try {
        // SetUp sets the file path but never writes the file, and the CEP table is empty. The
        // handle throws MensagemSemBase and never calls the exporter.
        TCepHandle handle(QStringLiteral("01001000"));
    } catch (const EKxError& e) {
        mensagem = e.Message();
    }
    EXPECT_EQ(mensagem, TCepHandle::MensagemSemBase);
    EXPECT_TRUE(m_exportados.isEmpty());
}

} // namespace
