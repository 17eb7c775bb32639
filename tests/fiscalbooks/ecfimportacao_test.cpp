#include "ecfimportacaobufferhandle.h"
#include "ecfimportacaohandle.h"
#include "ecflistadao.h"

#include "kxconnection.h"
#include "kxcp1252.h"
#include "kxexception.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <QDir>
#include <QUuid>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QString N(qint64 v, int largura)
{
    return QStringLiteral("%1").arg(v, largura, 10, QLatin1Char('0'));
}

QString Cabecalho()
{
    return QStringLiteral("01001002310320162359590");
}

// A day record of a printer: serial, COO, and its three amounts in cents.
QString Dia(const QString& mfd, int coo, qint64 cancelado = 987, qint64 descontos = 0, qint64 iss = 0)
{
    return u'1' + mfd.leftJustified(15, u' ') + N(55, 10) + N(cancelado, 16) + N(descontos, 16) + N(iss, 16) +
           N(coo, 6) + N(coo - 5, 6) + N(coo - 1, 6) + N(3, 3) + QStringLiteral("00001");
}

// A rate line: the amounts in cents, the rate's digits as the file writes them.
QString Aliquota(const QString& data, qint64 liquido, const QString& aliq = QStringLiteral("01800"),
                 qint64 subst = 0, const QString& movimento = QStringLiteral("10032016 "))
{
    return u'2' + data + N(liquido, 16) + N(liquido, 16) + aliq + N(liquido * 18 / 100, 16) + N(0, 16) + N(0, 16) +
           N(subst, 16) + movimento;
}

QString Trailer(int dias, int total)
{
    return u'6' + N(dias, 7) + N(total, 7);
}

} // namespace

class EcfImportacao : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO ECFCONFIGIMPORT (PK_CONFIGIMPORT, FK_EMPRESAS, FK_CFOP, FK_CFOPSUBST) "
            "VALUES (1, 1, '5.102', '5.405')",
            "INSERT INTO ECFLISTA (PK_ECFLISTA, CODMFD, FK_CONFIGIMPORT, CODFISCALMFD, NUMEROPRIMEIROMAPA, "
            "NUMEROMAQUINA) VALUES (1, 'MFDA', 1, 7, 1, 11)",
            "INSERT INTO ECFLISTA (PK_ECFLISTA, CODMFD, FK_CONFIGIMPORT, CODFISCALMFD, NUMEROPRIMEIROMAPA, "
            "NUMEROMAQUINA) VALUES (2, 'MFDB', 1, 8, NULL, 12)",
        });
        // A folder of this test's own: the day files of another process never mix in.
        m_pasta = QDir(TKxTestDatabase::WorkDir())
                      .filePath(QStringLiteral("ecf-") + QUuid::createUuid().toString(QUuid::Id128));
        QDir().mkpath(m_pasta);
    }

    QString Arquivo(const QString& nome, const QStringList& linhas)
    {
        const QString caminho = QDir(m_pasta).filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QString& l : linhas)
            f.write(KxCp1252Encode(l) + "\r\n");
        return caminho;
    }

    static QVector<kxsql::TRow> Le(const QString& sql)
    {
        return kxsql::Select(GetDefaultConnection(), sql);
    }

    static int Conta(const char* tabela)
    {
        return Le(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela))).value(0).value(0).toInt();
    }

    // Printer A with substitution on its first rate line and a zero DATA;
    // printer B whose substitution comes only on its second line.
    QStringList DoisDias()
    {
        return {Cabecalho(),
                Dia(QStringLiteral("MFDB"), 20, 100),
                Aliquota(QStringLiteral("11032016"), 500, QStringLiteral("01200")),
                Aliquota(QStringLiteral("11032016"), 300, QStringLiteral("01800"), 300),
                Dia(QStringLiteral("MFDA"), 12),
                Aliquota(QStringLiteral("00000000"), 987, QStringLiteral("01800"), 50),
                QStringLiteral("X linha que nenhum leiaute lê"),
                QStringLiteral("50000003"),
                Trailer(2, 8)};
    }

    TKxTestDatabase m_db;
    QString m_pasta;
};

TEST_F(EcfImportacao, DuasImpressorasGravadasEArquivoMarcado)
{
    const QString arquivo = Arquivo(QStringLiteral("dia.ECF"), DoisDias());
    EXPECT_EQ(TECFImportacaoHandle::ImportaArquivos({arquivo}), QStringLiteral("Importação realizada com sucesso."));
    EXPECT_FALSE(QFileInfo::exists(arquivo));
    EXPECT_TRUE(QFileInfo::exists(TECFImportacaoHandle::TrocaExtensao(arquivo, QStringLiteral("BCK"))));

    const auto dias = Le(QStringLiteral(
        "SELECT MFD, COO, CONTADORCF, VLR_CANCELAMENTO, CF_INICIAL, CF_FINAL, CRO, FK_EMPRESA, CASE WHEN NUMEROMAPA IS NULL THEN 1 ELSE 0 END, "
        "FK_NATOPERPADRAO, FK_NATOPERSUBST, ECF FROM ECF ORDER BY MFD"));
    ASSERT_EQ(dias.size(), 2);
    const auto texto = [](const QVariant& v) { return kxsql::Text(v).trimmed(); };
    // MFDA: 987 cents are 9,87; substitution on its first line gives the CFOP.
    EXPECT_EQ(texto(dias[0][0]), QStringLiteral("MFDA"));
    EXPECT_EQ(dias[0][1].toInt(), 12);
    EXPECT_EQ(dias[0][2].toInt(), 55);
    EXPECT_EQ(texto(dias[0][3]), QStringLiteral("9.87"));
    EXPECT_EQ(dias[0][4].toInt(), 7);
    EXPECT_EQ(dias[0][5].toInt(), 11);
    EXPECT_EQ(dias[0][6].toInt(), 3);
    EXPECT_EQ(dias[0][7].toInt(), 1);
    EXPECT_EQ(dias[0][8].toInt(), 1);  // no map number until the map numbers the day
    EXPECT_EQ(texto(dias[0][9]), QStringLiteral("5.102"));
    EXPECT_EQ(texto(dias[0][10]), QStringLiteral("5.405"));
    EXPECT_EQ(dias[0][11].toInt(), 11);
    // MFDB: substitution only on a later line leaves it empty.
    EXPECT_EQ(texto(dias[1][3]), QStringLiteral("1.00"));
    EXPECT_EQ(texto(dias[1][10]), QString());
    EXPECT_EQ(dias[1][11].toInt(), 12);

    const auto linhas = Le(QStringLiteral(
        "SELECT E.MFD, F.DATA, F.VLR_LIQUIDO, F.ALIQ_ICMS, F.VLR_SUBTRIB, F.DTMOVDIA FROM ECFFISCAL F "
        "INNER JOIN ECF E ON (E.PK_ECF = F.FK_ECF) ORDER BY E.MFD, F.VLR_LIQUIDO"));
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(texto(linhas[0][0]), QStringLiteral("MFDA"));
    EXPECT_EQ(linhas[0][1].toDate(), QDate(2016, 3, 10));  // DATA of zeros: the movement day
    EXPECT_EQ(texto(linhas[0][2]), QStringLiteral("9.87"));
    EXPECT_EQ(texto(linhas[0][3]), QStringLiteral("18.0000"));
    EXPECT_EQ(texto(linhas[0][4]), QStringLiteral("0.50"));
    EXPECT_EQ(linhas[1][1].toDate(), QDate(2016, 3, 11));
    EXPECT_EQ(texto(linhas[1][3]), QStringLiteral("18.0000"));
    EXPECT_EQ(texto(linhas[2][3]), QStringLiteral("12.0000"));
}

TEST_F(EcfImportacao, MaquinaNaoCadastradaRecusaOArquivoInteiro)
{
    const QString arquivo =
        Arquivo(QStringLiteral("misto.ecf"), {Cabecalho(), Dia(QStringLiteral("MFDA"), 12),
                                              Aliquota(QStringLiteral("10032016"), 100),
                                              Dia(QStringLiteral("DESCONHECIDA"), 30),
                                              Aliquota(QStringLiteral("10032016"), 200), Trailer(2, 6)});
    const QString log = TECFImportacaoHandle::TrocaExtensao(arquivo, QStringLiteral("LOG"));
    EXPECT_EQ(TECFImportacaoHandle::ImportaArquivos({arquivo}),
              QStringLiteral("Gerados arquivos de log:\r") + log + u'\r');
    EXPECT_TRUE(QFileInfo::exists(arquivo));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), KxCp1252Encode(QStringLiteral("Mensagem              MFD            COO  \r\n"
                                                         "Máquina deve ser cadastrada.\r\n"
                                                         "Número de registros tipo 1 diferente do total informado\r\n"
                                                         "Número total de registros diferente do total informado\r\n")));
    EXPECT_EQ(Conta("ECF"), 0);
    EXPECT_EQ(Conta("ECFFISCAL"), 0);
    QStringList sobras = QDir(m_pasta).entryList(QDir::Files);
    sobras.sort();
    EXPECT_EQ(sobras, QStringList({"misto.LOG", "misto.ecf"})) << sobras.join(u' ').toStdString();
}

TEST_F(EcfImportacao, DiaImportadoDuasVezesRecusadoPorRegistro)
{
    const QString arquivo = Arquivo(QStringLiteral("dia.ECF"), DoisDias());
    TECFImportacaoHandle::ImportaArquivos({arquivo});
    const QString denovo = Arquivo(QStringLiteral("dia.ECF"), DoisDias());
    const QString resultado = TECFImportacaoHandle::ImportaArquivos({denovo});
    EXPECT_TRUE(resultado.startsWith(QStringLiteral("Gerados arquivos de log:\r")));
    QFile f(TECFImportacaoHandle::TrocaExtensao(arquivo, QStringLiteral("LOG")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), KxCp1252Encode(QStringLiteral("Mensagem              MFD            COO  \r\n"
                                                         "Registro já importado MFDA  12\r\n"
                                                         "Registro já importado MFDB  20\r\n")));
    EXPECT_EQ(Conta("ECF"), 2);
}

TEST_F(EcfImportacao, TrailerErradoOuAusente)
{
    const struct {
        const char* nome;
        QStringList fim;
        QStringList erros;
    } casos[] = {
        {"certo", {Trailer(1, 4)}, {}},
        {"dias", {Trailer(2, 4)}, {"Número de registros tipo 1 diferente do total informado"}},
        {"total", {Trailer(1, 5)}, {"Número total de registros diferente do total informado"}},
        {"ausente",
         {},
         {"Número de registros tipo 1 diferente do total informado",
          "Número total de registros diferente do total informado"}},
    };
    for (const auto& c : casos) {
        const QString arquivo = Arquivo(QString::fromLatin1(c.nome) + QStringLiteral(".ECF"),
                                        QStringList{Cabecalho(), Dia(QStringLiteral("MFDA"), 12),
                                                    Aliquota(QStringLiteral("10032016"), 100)} +
                                            c.fim);
        TECFImportacaoBufferHandle buffer;
        TECFImportacaoHandle handle(arquivo, buffer);
        handle.Importa();
        EXPECT_EQ(buffer.Erros, c.erros) << c.nome;
    }
}

TEST_F(EcfImportacao, DoisDiasDaMesmaSerieCadaUmComSuasAliquotas)
{
    const QString arquivo = Arquivo(
        QStringLiteral("semana.ECF"),
        {Cabecalho(), Dia(QStringLiteral("MFDA"), 12), Aliquota(QStringLiteral("10032016"), 100),
         Aliquota(QStringLiteral("10032016"), 200, QStringLiteral("01200")), Dia(QStringLiteral("MFDA"), 40),
         Aliquota(QStringLiteral("11032016"), 700, QStringLiteral("01800"), 0, QStringLiteral("11032016 ")),
         Trailer(2, 7)});
    EXPECT_EQ(TECFImportacaoHandle::ImportaArquivos({arquivo}), QStringLiteral("Importação realizada com sucesso."));
    const auto linhas = Le(QStringLiteral("SELECT E.COO, COUNT(*), SUM(F.VLR_LIQUIDO) FROM ECFFISCAL F "
                                          "INNER JOIN ECF E ON (E.PK_ECF = F.FK_ECF) GROUP BY E.COO ORDER BY E.COO"));
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0][0].toInt(), 12);
    EXPECT_EQ(linhas[0][1].toInt(), 2);
    EXPECT_EQ(kxsql::Text(linhas[0][2]).trimmed(), QStringLiteral("3.00"));
    EXPECT_EQ(linhas[1][0].toInt(), 40);
    EXPECT_EQ(linhas[1][1].toInt(), 1);
    EXPECT_EQ(kxsql::Text(linhas[1][2]).trimmed(), QStringLiteral("7.00"));
}

TEST_F(EcfImportacao, CommitQueFalhaDeixaOArquivoParaImportar)
{
    const QString arquivo = Arquivo(QStringLiteral("falha.ECF"), DoisDias());
    TECFImportacaoHandle::AntesDoCommit = [] { throw EKxError(QStringLiteral("falha simulada do commit")); };
    EXPECT_THROW(TECFImportacaoHandle::ImportaArquivos({arquivo}), EKxError);
    TECFImportacaoHandle::AntesDoCommit = nullptr;
    EXPECT_TRUE(QFileInfo::exists(arquivo));
    EXPECT_FALSE(QFileInfo::exists(TECFImportacaoHandle::TrocaExtensao(arquivo, QStringLiteral("BCK"))));
    EXPECT_EQ(Conta("ECF"), 0);
    // And the same file goes in whole afterwards.
    EXPECT_EQ(TECFImportacaoHandle::ImportaArquivos({arquivo}), QStringLiteral("Importação realizada com sucesso."));
    EXPECT_EQ(Conta("ECF"), 2);
}

TEST_F(EcfImportacao, RenomearQueFalhaMantemOsDados)
{
    const QString arquivo = Arquivo(QStringLiteral("preso.ECF"), DoisDias());
    // A folder under the backup's name: the rename cannot take it.
    QDir().mkpath(TECFImportacaoHandle::TrocaExtensao(arquivo, QStringLiteral("BCK")));
    EXPECT_EQ(TECFImportacaoHandle::ImportaArquivos({arquivo}),
              QStringLiteral("Gerados arquivos de log:\rArquivo Importado com sucesso. Erro renomeando arquivo!\r"));
    EXPECT_EQ(Conta("ECF"), 2);
}

TEST_F(EcfImportacao, ListaSoArquivosEcfEmQualquerCaixa)
{
    for (const char* nome : {"a.ECF", "b.ecf", "c.Ecf", "d.BCK", "e.LOG", "fECF"})
        Arquivo(QString::fromLatin1(nome), {Cabecalho()});
    EXPECT_EQ(TECFImportacaoHandle::ListaArquivos(m_pasta), QStringList({"a.ECF", "b.ecf", "c.Ecf"}));
    EXPECT_TRUE(TECFImportacaoHandle::ListaArquivos(QString()).isEmpty());
    EXPECT_EQ(TECFImportacaoHandle::ImportaArquivos({}), QStringLiteral("Nenhum arquivo foi importado."));
}

TEST_F(EcfImportacao, SerieDaMaquinaUnicaAoIncluirEAoEditar)
{
    const struct {
        const char* mapa;
        const char* serie;
        int pk;
        const char* erro;
    } casos[] = {
        {"0", "NOVA", 0, "O número do primeiro mapa deve ser preenchido"},
        {"", "NOVA", 0, ""},
        {"3", "MFDA", 0, "Máquina já cadastrada"},
        {"3", "MFDA", 2, "Máquina já cadastrada"},  // B edited to A's serial
        {"3", "MFDA", 1, ""},                       // A keeps its own
        {"3", "  ", 0, "Código Inválido"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TECFListaDAO::ValidaMaquina(QString::fromLatin1(c.mapa), QString::fromLatin1(c.serie), c.pk),
                  QString::fromUtf8(c.erro))
            << c.serie << " " << c.pk;
    // The database holds the rule too.
    EXPECT_THROW(m_db.Execute({"UPDATE ECFLISTA SET CODMFD = 'MFDA' WHERE PK_ECFLISTA = 2"}), std::exception);
}
