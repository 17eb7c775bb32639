#include "migracaosegredos.h"

#include "chavesegredosteste.h"
#include "codifica.h"
#include "kxexception.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

using F = TCofreSegredos::TFormaAntiga;

// A database whose secrets were saved before the store: the company's mail
// password as typed, the others in the reversible encoding (the users' mail
// passwords also as typed, from before they were encoded).
class MigracaoSegredosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_adulterado = Codifica(QStringLiteral("perdida"));
        m_adulterado[3] = QChar('0' + (m_adulterado.at(3).digitValue() + 5) % 10);
        if (DecodificaIntegro(m_adulterado))
            m_adulterado[4] = QChar('0' + (m_adulterado.at(4).digitValue() + 5) % 10);
        ASSERT_FALSE(DecodificaIntegro(m_adulterado));
        Exec(QStringLiteral("UPDATE CONFIGGERAL SET INTERCHANGESENHA = :A, TRESVELSENHA = :B"),
             {{"A", m_senhaLonga}, {"B", Codifica(QStringLiteral("ftp-senha"))}});
        Exec(QStringLiteral("UPDATE ALLEMPRESAS SET SENHAWSNFSE = :A WHERE PK_EMPRESAS = 1"),
             {{"A", Codifica(QStringLiteral("prefeitura"))}});
        const struct {
            int Id;
            QString Senha;
        } usuarios[] = {
            {9101, Codifica(QStringLiteral("mesma"))},
            {9102, Codifica(QStringLiteral("mesma"))},
            {9103, QStringLiteral("clara-antiga")},
            {9104, QString()},
        };
        for (const auto& u : usuarios)
            Exec(QStringLiteral("INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS, MAILPASSWORD) "
                                "VALUES (:K, :L, :L, '0', :S)"),
                 {{"K", u.Id}, {"L", QStringLiteral("U%1").arg(u.Id)}, {"S", u.Senha.isEmpty() ? QVariant() : u.Senha}});
        Exec(QStringLiteral("INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DIGITO, DESCRICAO, "
                            "CLIENT_SECRET, CHAVE) VALUES (9201, 1, '1', '1', 'A', :S, :C)"),
             {{"S", Codifica(QStringLiteral("client-secret"))}, {"C", Codifica(QStringLiteral("api-key"))}});
        // Another key's secret, saved already encrypted, and a damaged encoding:
        // neither can be read, both are left for the administrator to type again.
        Exec(QStringLiteral("INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DIGITO, DESCRICAO, "
                            "CLIENT_SECRET, CHAVE) VALUES (9202, 1, '2', '2', 'B', :S, :C)"),
             {{"S", m_adulterado}, {"C", m_outraChave}});
    }

    void Exec(const QString& sql, const QVariantMap& params)
    {
        kxsql::Exec(m_db.Connection(), sql, params);
    }
    QString Valor(const QString& sql)
    {
        return kxsql::Text(kxsql::Select(m_db.Connection(), sql).value(0).value(0));
    }
    std::optional<QString> Lido(const QString& sql, F antiga)
    {
        const QString guardado = Valor(sql);
        EXPECT_TRUE(TCofreSegredos::FormaAtual(guardado)) << sql.toStdString();
        return TCofreSegredos::Decifra(guardado, antiga);
    }

    TKxTestDatabase m_db;
    // A password as long as the screen took when it was kept as typed.
    const QString m_senhaLonga = QString(100, QChar(0x00E7));
    QString m_adulterado;
    const QString m_outraChave = [] {
        TChaveSegredosTeste outra;
        return TCofreSegredos::Cifra(QStringLiteral("de outra instalação"));
    }();
    TChaveSegredosTeste m_chave;
};

TEST_F(MigracaoSegredosTest, OlderFormsAreRewrittenOnceAndReadTheSame)
{
    const QString mesmaAntes = Valor(QStringLiteral("SELECT MAILPASSWORD FROM WFCOOPERADOR WHERE PK_COOPERADOR = 9101"));
    // 2 in CONFIGGERAL, 1 company, 3 users (two sharing one value), 2 in the account.
    EXPECT_EQ(TMigracaoSegredos::Executa(m_db.Connection()), 8);

    EXPECT_EQ(Lido(QStringLiteral("SELECT INTERCHANGESENHA FROM CONFIGGERAL"), F::Clara), m_senhaLonga);
    EXPECT_EQ(Lido(QStringLiteral("SELECT TRESVELSENHA FROM CONFIGGERAL"), F::Codificada), QStringLiteral("ftp-senha"));
    EXPECT_EQ(Lido(QStringLiteral("SELECT SENHAWSNFSE FROM ALLEMPRESAS WHERE PK_EMPRESAS = 1"), F::Codificada),
              QStringLiteral("prefeitura"));
    for (int id : {9101, 9102})
        EXPECT_EQ(Lido(QStringLiteral("SELECT MAILPASSWORD FROM WFCOOPERADOR WHERE PK_COOPERADOR = %1").arg(id),
                       F::CodificadaOuClara),
                  QStringLiteral("mesma"));
    EXPECT_EQ(Lido(QStringLiteral("SELECT MAILPASSWORD FROM WFCOOPERADOR WHERE PK_COOPERADOR = 9103"), F::CodificadaOuClara),
              QStringLiteral("clara-antiga"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT MAILPASSWORD FROM WFCOOPERADOR WHERE PK_COOPERADOR = 9104")), QString());
    EXPECT_EQ(Lido(QStringLiteral("SELECT CLIENT_SECRET FROM ALLCONTACORRENTE WHERE PK_CONTACORRENTE = 9201"), F::Codificada),
              QStringLiteral("client-secret"));
    EXPECT_EQ(Lido(QStringLiteral("SELECT CHAVE FROM ALLCONTACORRENTE WHERE PK_CONTACORRENTE = 9201"), F::Codificada),
              QStringLiteral("api-key"));
    EXPECT_NE(Valor(QStringLiteral("SELECT MAILPASSWORD FROM WFCOOPERADOR WHERE PK_COOPERADOR = 9101")), mesmaAntes);

    // What could not be read is left as it was, to be typed again.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CLIENT_SECRET FROM ALLCONTACORRENTE WHERE PK_CONTACORRENTE = 9202")),
              m_adulterado);
    EXPECT_EQ(Valor(QStringLiteral("SELECT CHAVE FROM ALLCONTACORRENTE WHERE PK_CONTACORRENTE = 9202")), m_outraChave);

    // A second start finds nothing more to do and changes nothing.
    const QString antes = Valor(QStringLiteral("SELECT INTERCHANGESENHA FROM CONFIGGERAL"));
    EXPECT_EQ(TMigracaoSegredos::Executa(m_db.Connection()), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT INTERCHANGESENHA FROM CONFIGGERAL")), antes);
}

// Without a key it can make, nothing is rewritten: every value stays in the
// form it had, still read as before.
TEST_F(MigracaoSegredosTest, WithoutAKeyNothingChanges)
{
    const QString consulta = QStringLiteral(
        "SELECT C.INTERCHANGESENHA || '|' || C.TRESVELSENHA || '|' || E.SENHAWSNFSE || '|' || A.CLIENT_SECRET "
        "FROM CONFIGGERAL C, ALLEMPRESAS E, ALLCONTACORRENTE A WHERE E.PK_EMPRESAS = 1 AND A.PK_CONTACORRENTE = 9201");
    const QString antes = Valor(consulta);
    TCofreSegredos::SetArquivoChave(QStringLiteral("/proc/kova-sem-chave/kova.chave"));
    EXPECT_THROW(TMigracaoSegredos::Executa(m_db.Connection()), EKxError);
    TCofreSegredos::SetArquivoChave(m_chave.Arquivo());
    EXPECT_EQ(Valor(consulta), antes);
}

}  // namespace
