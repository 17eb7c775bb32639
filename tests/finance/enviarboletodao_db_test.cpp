// The titles whose slips are sent: the statements' dates, account and company
// travel as parameters, the Oracle form of the one-address condition, and on
// a small database which titles and which address come back; the e-mail
// texts of an account.
#include "enviarboletodao.h"
#include "enviarboletofacade.h"

#include "bancos_fixture.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxsql.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace enviarboletodao_test {

// February bounds go with the due-date type "V" and January bounds with any other type, since most
// fixture titles are issued in January and fall due in February.
const QDate Jan1(2026, 1, 1), Jan31(2026, 1, 31), Fev1(2026, 2, 1), Fev28(2026, 2, 28);

// SelecionaTitulos only builds a TSqlComando (text plus named parameters), so these cases check
// the text and the parameters without a database.
TEST(EnviarBoletoDAOTexto, ParametrosEFiltrosConformeOsArgumentos)
{
    struct Caso {
        const char* tipo;
        qint64 conta;
        bool comNossoNumero;
        const char* coluna;
    };
    // Any type other than "V", empty included, filters on the issue date. Account 0 drops the
    // account filter.
    const Caso casos[] = {
        {"V", 7, false, "cRec.dtVencimento"},
        {"E", 7, true, "cRec.dtEmissao"},
        {"v", 0, false, "cRec.dtEmissao"},  // only "V" means the due date
        {"", 0, true, "cRec.dtEmissao"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.tipo << " " << c.conta << " " << c.comNossoNumero);
        const TSqlComando s = TEnviarBoletoDAO::SelecionaTitulos(QString::fromLatin1(c.tipo), c.conta, Fev1, Fev28,
                                                                 QString(), c.comNossoNumero, 3, KxConFireBiard);
        const QString coluna = QString::fromLatin1(c.coluna);
        EXPECT_TRUE(s.Sql.contains(QStringLiteral(" WHERE ") + coluna + QStringLiteral(" >= :DATAINICIAL AND ")
                                   + coluna + QStringLiteral(" <= :DATAFINAL")));
        EXPECT_EQ(s.Params.value(QStringLiteral("DATAINICIAL")).toDate(), Fev1);
        EXPECT_EQ(s.Params.value(QStringLiteral("DATAFINAL")).toDate(), Fev28);
        EXPECT_EQ(s.Params.value(QStringLiteral("EMPRESA")).toLongLong(), 3);
        // Situations 1, 2, 4 and 5 are written into the text, while the company always travels as
        // :EMPRESA.
        EXPECT_TRUE(s.Sql.contains(QStringLiteral(" AND cRec.fk_Situacao IN (1,2,4,5) AND cRec.fk_empresas = :EMPRESA")));
        EXPECT_EQ(s.Sql.contains(QStringLiteral(":CONTACORRENTE")), c.conta != 0);
        EXPECT_EQ(s.Params.contains(QStringLiteral("CONTACORRENTE")), c.conta != 0);
        // Without the our-number flag the text demands numBancario IS NULL. With the flag set,
        // titles that already have an our-number come back too.
        EXPECT_EQ(s.Sql.contains(QStringLiteral("cRec.numBancario IS NULL")), !c.comNossoNumero);
        // Counting parameters: DATAINICIAL, DATAFINAL and EMPRESA make 3, and a nonzero account
        // adds CONTACORRENTE for 4.
        EXPECT_EQ(s.Params.size(), c.conta != 0 ? 4 : 3);
        EXPECT_TRUE(s.Sql.endsWith(QStringLiteral(" ORDER BY NUMDOCTO")));
        // Nothing typed reaches the text: no date literal, no quote but the flags'.
        EXPECT_FALSE(s.Sql.contains(QStringLiteral("2026")));
    }
}

// The caller's extra condition goes after the address subquery closes and before ORDER BY
// NUMDOCTO, so it narrows the outer select and not the subquery.
TEST(EnviarBoletoDAOTexto, CondicaoVaiAntesDaOrdem)
{
    const TSqlComando s = TEnviarBoletoDAO::SelecionaTitulos(QStringLiteral("V"), 0, Fev1, Fev28,
                                                             QStringLiteral(" AND cRec.pk_cRec <> 1"), true, 1,
                                                             KxConFireBiard);
    EXPECT_TRUE(s.Sql.endsWith(QStringLiteral(" ORDER BY E.Cobranca DESC) AND cRec.pk_cRec <> 1 ORDER BY NUMDOCTO")));
}

// The one-address subquery keeps a client's default addresses. Through ORDER BY E.Cobranca DESC it
// takes a billing address ('1') before a plain one ('0'). KxConFireBiard and KxConSQLServer share
// the FIRST 1 text, while KxConOracle wraps the ordered select and keeps its first row with RowNum
// <= 1.
TEST(EnviarBoletoDAOTexto, UmEnderecoPorClienteEmCadaServidor)
{
    const QString condicao =
        QStringLiteral("((E.Cobranca = '1' AND E.EndDefault = '1') OR E.EndDefault = '1') AND E.Fk_CliFor = cRec.Fk_CliFor");
    struct Caso {
        TKxServerType servidor;
        QString esperado;
    };
    const Caso casos[] = {
        {KxConFireBiard, QStringLiteral(" AND en.PK_EndCliFor = (SELECT FIRST 1 E.PK_EndCliFor FROM AllEndCliFor E WHERE ")
                             + condicao + QStringLiteral(" ORDER BY E.Cobranca DESC)")},
        {KxConSQLServer, QStringLiteral(" AND en.PK_EndCliFor = (SELECT FIRST 1 E.PK_EndCliFor FROM AllEndCliFor E WHERE ")
                             + condicao + QStringLiteral(" ORDER BY E.Cobranca DESC)")},
        {KxConOracle, QStringLiteral(" AND en.PK_EndCliFor = (SELECT PK_EndCliFor FROM (SELECT E.PK_EndCliFor FROM "
                                     "AllEndCliFor E WHERE ")
                          + condicao + QStringLiteral(" ORDER BY E.Cobranca DESC) WHERE RowNum <= 1)")},
    };
    for (const Caso& c : casos) {
        // Each server's fragment is checked on its own and also inside the full statement built
        // for that server.
        EXPECT_EQ(TEnviarBoletoDAO::UmEnderecoPorCliente(c.servidor), c.esperado) << int(c.servidor);
        const TSqlComando s =
            TEnviarBoletoDAO::SelecionaTitulos(QStringLiteral("V"), 0, Fev1, Fev28, QString(), true, 1, c.servidor);
        EXPECT_TRUE(s.Sql.contains(c.esperado)) << int(c.servidor);
    }
}

// Builds on BancosTest's database and adds accounts 7 and 8, three clients with their addresses,
// and thirteen titles.
class EnviarBoletoDAOTest : public bancos_fixture::BancosTest {
protected:
    void SetUp() override
    {
        BancosTest::SetUp();
        CriaBancoEAgencia();
        // Account 7's number holds a quote; TextosDoEmailPorNumeroDaConta looks the account up by
        // that number.
        Conta(7, 1, QStringLiteral("C7"), QStringLiteral("12'34-5"));
        Conta(8, 1, QStringLiteral("C8"), QStringLiteral("999"));
        // The doubled quote in the subject is SQL for a single quote, so the subject is stored as
        // Boleto de 'Maio'. Client 103's only address is not a default one, so the address
        // subquery finds nothing for it and title D08 never comes back.
        m_db.Execute({
            "UPDATE ALLCONTACORRENTE SET ASSUNTOMAIL = 'Boleto de ''Maio''', CORPOMAIL = 'Segue o boleto.', "
            "CLIENT_ID = 'aWQ=', CLIENT_SECRET = 'c2VncmVkbw==', CHAVE = 'Y2hhdmU=' WHERE PK_CONTACORRENTE = 7",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CPF, TIPOPESSOA) VALUES (101, 'ZULU COMERCIO', '111', 'J')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CPF, TIPOPESSOA) VALUES (102, 'ALFA LTDA', '222', 'J')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CPF, TIPOPESSOA) VALUES (103, 'SEM PADRAO', '333', 'F')",
            // Client 101: a default address, a default billing one (the one to use), a billing one not default.
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENDDEFAULT, COBRANCA, ENDERECO) "
            "VALUES (1001, 101, 1, '1', '0', 'PADRAO')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENDDEFAULT, COBRANCA, ENDERECO) "
            "VALUES (1002, 101, 1, '1', '1', 'COBRANCA PADRAO')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENDDEFAULT, COBRANCA, ENDERECO) "
            "VALUES (1003, 101, 1, '0', '1', 'COBRANCA')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENDDEFAULT, COBRANCA, ENDERECO) "
            "VALUES (1004, 102, 1, '1', '0', 'UNICO')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENDDEFAULT, COBRANCA, ENDERECO) "
            "VALUES (1005, 103, 1, '0', '1', 'SO COBRANCA')",
        });
        // key, client, company, situation, document, issued, due, account, our number
        Titulo(1, 101, 1, 1, "D01", "2026-01-10", "2026-02-10", 7, nullptr);
        // An empty our-number still comes back with the flag off, unlike the 12345 on D09.
        Titulo(2, 102, 1, 2, "D02", "2026-01-10", "2026-02-10", 7, "");
        Titulo(3, 101, 1, 3, "D03", "2026-01-10", "2026-02-10", 7, nullptr);
        Titulo(4, 102, 1, 4, "D04", "2026-01-10", "2026-02-10", 7, nullptr);
        Titulo(5, 101, 1, 5, "D05", "2026-01-10", "2026-02-10", 7, nullptr);
        Titulo(6, 101, 1, 6, "D06", "2026-01-10", "2026-02-10", 7, nullptr);
        Titulo(7, 101, 2, 1, "D07", "2026-01-10", "2026-02-10", 7, nullptr);
        Titulo(8, 103, 1, 1, "D08", "2026-01-10", "2026-02-10", 7, nullptr);
        Titulo(9, 101, 1, 1, "D09", "2026-01-10", "2026-02-10", 7, "12345");
        // Account 8 is returned only when no account is asked for (conta 0).
        Titulo(10, 102, 1, 1, "D10", "2026-01-10", "2026-02-10", 8, nullptr);
        // Due in March, so only the issue-date case picks it.
        Titulo(11, 101, 1, 1, "D11", "2026-01-10", "2026-03-15", 7, nullptr);
        // Issued in December, so only the due-date case picks it.
        Titulo(12, 102, 1, 1, "D12", "2025-12-20", "2026-02-15", 7, nullptr);
        Titulo(13, 102, 1, 1, "D13", "2026-01-20", "2026-02-20", 7, nullptr);
    }

    // Inserts one FINCREC row with bound parameters. A null nossoNumero binds NULL and "" binds an
    // empty string. Every title is worth 100.
    void Titulo(int chave, int cliente, int empresa, int situacao, const char* documento, const char* emissao,
                const char* vencimento, int conta, const char* nossoNumero)
    {
        kxsql::Exec(Db(),
                    QStringLiteral("INSERT INTO FINCREC (PK_CREC, FK_CLIFOR, FK_EMPRESAS, FK_SITUACAO, NUMDOCTO, "
                                   "DTEMISSAO, DTVENCIMENTO, FK_CONTACORRENTE, NUMBANCARIO, VALORPARCELA) "
                                   "VALUES (:K, :C, :E, :S, :D, :EM, :V, :CC, :N, 100)"),
                    {{"K", chave},
                     {"C", cliente},
                     {"E", empresa},
                     {"S", situacao},
                     {"D", QString::fromLatin1(documento)},
                     {"EM", QDate::fromString(QString::fromLatin1(emissao), Qt::ISODate)},
                     {"V", QDate::fromString(QString::fromLatin1(vencimento), Qt::ISODate)},
                     {"CC", conta},
                     {"N", nossoNumero ? QVariant(QString::fromLatin1(nossoNumero)) : QVariant()}});
    }

    // Each row as "document:address key".
    static QStringList Linhas(const TSqlComando& comando)
    {
        // CriaQuery turns the statement into a dataset, and the unique_ptr owns it and frees it on
        // return.
        std::unique_ptr<TKxDataSet> q = comando.CriaQuery();
        q->Open();
        QStringList linhas;
        for (q->First(); !q->Eof(); q->Next())
            linhas << q->FieldByName(QStringLiteral("NUMDOCTO"))->AsString() + QLatin1Char(':')
                          + q->FieldByName(QStringLiteral("PK_ENDCLIFOR"))->AsString();
        return linhas;
    }
};

// Trace of the first case: situations 3 and 6 drop D03 and D06, and company 2 drops D07. The
// missing address drops D08, the our-number drops D09, account 8 drops D10 and the March due date
// drops D11. Client 101's rows carry address 1002 and client 102's carry 1004.
TEST_F(EnviarBoletoDAOTest, TitulosDaEmpresaNasSituacoesComUmEnderecoPorCliente)
{
    struct Caso {
        const char* tipo;
        qint64 conta;
        bool comNossoNumero;
        QStringList esperado;
    };
    const Caso casos[] = {
        {"V", 7, false, {"D01:1002", "D02:1004", "D04:1004", "D05:1002", "D12:1004", "D13:1004"}},
        {"V", 7, true, {"D01:1002", "D02:1004", "D04:1004", "D05:1002", "D09:1002", "D12:1004", "D13:1004"}},
        {"V", 0, false, {"D01:1002", "D02:1004", "D04:1004", "D05:1002", "D10:1004", "D12:1004", "D13:1004"}},
        {"E", 7, false, {"D01:1002", "D02:1004", "D04:1004", "D05:1002", "D11:1002", "D13:1004"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.tipo << " " << c.conta << " " << c.comNossoNumero);
        const bool vencimento = QLatin1String(c.tipo) == QLatin1String("V");
        // The facade takes no company or server, and only company 1's titles come back: D07, of
        // company 2, never appears.
        const TSqlComando s = TEnviarBoletoFacade::SelecionaTitulos(
            QString::fromLatin1(c.tipo), c.conta, vencimento ? Fev1 : Jan1, vencimento ? Fev28 : Jan31, QString(),
            c.comNossoNumero);
        EXPECT_EQ(Linhas(s), c.esperado);
    }
    // A condition the caller built from keys narrows the same statement.
    EXPECT_EQ(Linhas(TEnviarBoletoFacade::SelecionaTitulos(QStringLiteral("V"), 7, Fev1, Fev28,
                                                           QStringLiteral(" AND cRec.pk_cRec <> 1"), false)),
              QStringList({"D02:1004", "D04:1004", "D05:1002", "D12:1004", "D13:1004"}));
}

// Of account 7's January titles, only those in situation 1 come back (D01, D09, D11, D13), whether
// or not they have an our-number. D12 is dropped because it was issued in December, D07 because it
// belongs to company 2, and D08 because it has no default address.
TEST_F(EnviarBoletoDAOTest, TitulosDoRegistroEmAbertoPorNome)
{
    std::unique_ptr<TKxDataSet> q = TEnviarBoletoDAO::SelecionaTitulosRegistro(7, Jan1, Jan31).CriaQuery();
    q->Open();
    QStringList linhas;
    for (q->First(); !q->Eof(); q->Next()) {
        linhas << q->FieldByName(QStringLiteral("NUMDOCTO"))->AsString();
        // Kept as the account screen stores them.
        EXPECT_EQ(q->FieldByName(QStringLiteral("CLIENT_SECRET"))->AsString(), QStringLiteral("c2VncmVkbw=="));
        // Addresses follow the same rule as the other query: ALFA LTDA (client 102) gets 1004 and
        // ZULU COMERCIO (client 101) gets 1002.
        EXPECT_EQ(q->FieldByName(QStringLiteral("PK_ENDCLIFOR"))->AsString(),
                  q->FieldByName(QStringLiteral("NOME"))->AsString() == QLatin1String("ALFA LTDA") ? "1004" : "1002");
    }
    ASSERT_EQ(linhas.size(), 4);
    EXPECT_EQ(linhas.first(), QStringLiteral("D13"));  // ALFA before ZULU
    // The order of one client's rows is not asserted, so the three ZULU titles are sorted before
    // the comparison.
    std::sort(linhas.begin() + 1, linhas.end());
    EXPECT_EQ(linhas, QStringList({"D13", "D01", "D09", "D11"}));
}

// AssuntoMail and CorpoMail read an account's texts by its number. The quoted number finds account
// 7. 999 is account 8, whose texts were never set, and 000 matches no account, so both give empty.
// The number shaped like a SQL condition also gives empty, so it is taken as a value.
TEST_F(EnviarBoletoDAOTest, TextosDoEmailPorNumeroDaConta)
{
    struct Caso {
        const char* numero;
        const char* assunto;
        const char* corpo;
    };
    const Caso casos[] = {
        {"12'34-5", "Boleto de 'Maio'", "Segue o boleto."},
        {"999", "", ""},
        {"000", "", ""},
        {"' OR '1'='1", "", ""},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(TEnviarBoletoDAO::AssuntoMail(QString::fromUtf8(c.numero)), QString::fromUtf8(c.assunto)) << c.numero;
        EXPECT_EQ(TEnviarBoletoDAO::CorpoMail(QString::fromUtf8(c.numero)), QString::fromUtf8(c.corpo)) << c.numero;
    }
}

}  // namespace enviarboletodao_test
