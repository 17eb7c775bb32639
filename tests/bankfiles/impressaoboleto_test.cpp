// The new model's slip page: its variables, the PDF a run writes (text and
// bar code read back by outside tools) and where the DANFE mail finds it.
#include "../finance/bancos_fixture.h"

#include "bankfiles.h"
#include "danfelotehandle.h"
#include "enviarboletohandle.h"
#include "impressaoboleto.h"

#include "freeboleto.h"
#include "kxdataset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace impressaoboleto_test {
namespace {

QString Executa(const QString& programa, const QStringList& argumentos)
{
    QProcess processo;
    processo.start(programa, argumentos);
    processo.waitForFinished(60000);
    return QString::fromUtf8(processo.readAllStandardOutput());
}

bool Disponivel(const char* programa)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(programa)).isEmpty();
}

TEST(ImpressaoBoletoVariaveis, InstructionsPaddedToSevenMessagesCutAtSeventeenTextsUpperCased)
{
    TFreeBoleto boleto;
    boleto.Valor = TKxDecimal(100000, 2);
    boleto.Vencimento = QDate(2025, 2, 23);
    boleto.Sacado.Nome = QStringLiteral("zulu comercio");
    boleto.LocalPagamento = QStringLiteral("Pagável em qualquer banco");
    boleto.Instrucoes = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    for (int i = 1; i <= 20; ++i)
        boleto.Mensagens << QStringLiteral("m%1").arg(i);
    const TImpressaoBoleto::TVariaveis v = TImpressaoBoleto::Variaveis(boleto);
    QStringList instrucoes;
    QStringList mensagens;
    for (const auto& [nome, valor] : v) {
        if (nome.startsWith(QLatin1String("Instrucao")))
            instrucoes << valor;
        if (nome.startsWith(QLatin1String("Mensagem")))
            mensagens << nome;
    }
    EXPECT_EQ(instrucoes, (QStringList{"a", "b", "c", " ", " ", " ", " "}));
    ASSERT_EQ(mensagens.size(), 17);
    EXPECT_EQ(mensagens.last(), QStringLiteral("Mensagem17"));
    EXPECT_EQ(TImpressaoBoleto::Valor(v, QStringLiteral("Mensagem17")), QStringLiteral("m17"));
    EXPECT_EQ(TImpressaoBoleto::Valor(v, QStringLiteral("Valor")), QStringLiteral("1.000,00"));
    EXPECT_EQ(TImpressaoBoleto::Valor(v, QStringLiteral("Desconto")), QStringLiteral("0,00"));
    EXPECT_EQ(TImpressaoBoleto::Valor(v, QStringLiteral("Vencimento")), QStringLiteral("23/02/2025"));
    EXPECT_EQ(TImpressaoBoleto::Valor(v, QStringLiteral("NomeSacado")), QStringLiteral("ZULU COMERCIO"));
    // The place of payment is shown as typed.
    EXPECT_EQ(TImpressaoBoleto::Valor(v, QStringLiteral("LocalPagamento")), boleto.LocalPagamento);

    // Seven or more lines are kept as they are.
    boleto.Instrucoes.clear();
    for (int i = 1; i <= 8; ++i)
        boleto.Instrucoes << QStringLiteral("i%1").arg(i);
    const TImpressaoBoleto::TVariaveis oito = TImpressaoBoleto::Variaveis(boleto);
    EXPECT_EQ(TImpressaoBoleto::Valor(oito, QStringLiteral("Instrucao8")), QStringLiteral("i8"));
}

TEST(ImpressaoBoletoSaida, PreviewAndPrintAreRefusedUntilInstalled)
{
    TImpressaoBoleto::SetVisualizador(nullptr);
    TImpressaoBoleto::SetImpressora(nullptr);
    TFreeBoleto boleto;
    EXPECT_EQ(bancos_fixture::MensagemDe([&] { TImpressaoBoleto::VisualizaBoletos({&boleto}); }),
              QString::fromUtf8("-A visualização de boletos não está disponível."));
    EXPECT_EQ(bancos_fixture::MensagemDe([&] { TImpressaoBoleto::ImprimeBoletos({&boleto}); }),
              QString::fromUtf8("-A impressão de boletos não está disponível."));
    int mostrados = 0;
    TImpressaoBoleto::SetVisualizador([&mostrados](const QList<const TFreeBoleto*>& b) { mostrados += b.size(); });
    TImpressaoBoleto::VisualizaBoletos({&boleto, &boleto});
    EXPECT_EQ(mostrados, 2);
    TImpressaoBoleto::SetVisualizador(nullptr);
}

class ImpressaoBoletoPdfTest : public bancos_fixture::BancosTest {
protected:
    void SetUp() override
    {
        BancosTest::SetUp();
        // One folder per test program: the shards of a run share the work folder and run at once.
        m_pasta = TKxTestDatabase::WorkDir() + QStringLiteral("/boletos_pdf-")
                  + QString::number(QCoreApplication::applicationPid());
        QDir(m_pasta).removeRecursively();
        QDir().mkpath(m_pasta);
        m_tmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_pasta.toLocal8Bit());
        InstalaBankfiles();
        CriaBancoEAgencia();
        Conta(7, 1, QStringLiteral("C7"), QStringLiteral("12345"));
        m_db.Execute({
            "UPDATE ALLCONTACORRENTE SET CODIGOCEDENTE = '00012345', CONVENIO = '7654', DIGITO = '6' "
            "WHERE PK_CONTACORRENTE = 7",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CPF, TIPOPESSOA) VALUES (101, 'ZULU COMERCIO', '12345678000195', 'J')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENDDEFAULT, COBRANCA, ENDERECO) "
            "VALUES (1001, 101, 1, '1', '1', 'RUA A')",
            "INSERT INTO FINCNABDEF (PK_CNABDEF, FK_EMPRESAS, DESCRICAO, NROBANCO, NOSSONUMERO_SEQUENCIA) "
            "VALUES (1, 1, 'BB', 1, 100)",
        });
        int chave = 0;
        for (const char* numero : {"000123/01", "000123/02", "000124/01"})
            kxsql::Exec(Db(),
                        QStringLiteral("INSERT INTO FINCREC (PK_CREC, FK_CLIFOR, FK_EMPRESAS, FK_SITUACAO, NUMDOCTO, "
                                       "DTEMISSAO, DTVENCIMENTO, FK_CONTACORRENTE, VALORPARCELA) "
                                       "VALUES (:K, 101, 1, 1, :D, '2025-02-01', '2025-02-23', 7, 1000)"),
                        {{"K", ++chave}, {"D", QString::fromLatin1(numero)}});
    }

    void TearDown() override
    {
        if (m_tmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_tmp);
    }

    // A new-model run over the given titles.
    void Gera(TEnviarBoletoHandle& handle, const QVector<qint64>& chaves)
    {
        handle.EnviarPorEmail = false;
        handle.TipoModelo = TEnviarBoletoHandle::ModeloNovo;
        handle.SelecionaTitulos(QStringLiteral("V"), 7, false, QString(), QDate(2025, 2, 1), QDate(2025, 2, 28));
        for (qint64 chave : chaves)
            handle.MarcaTitulo(chave, true);
        TEnviarBoletoHandle::TParametros parametros;
        parametros.DataProcessamento = QDate(2025, 2, 1);
        parametros.Regra = TEnviarBoletoHandle::RegraSequencialPerfil;
        parametros.Perfil = 1;
        parametros.Instrucoes = {QStringLiteral("Protestar após 5 dias")};
        QStringList log;
        handle.GeraBoletos(parametros, log);
    }

    QString m_pasta;
    QByteArray m_tmp;
};

TEST_F(ImpressaoBoletoPdfTest, PdfShowsTheTypedLineAndItsBarCodeReadsBack)
{
    if (!Disponivel("pdftotext") || !Disponivel("pdftoppm") || !Disponivel("zbarimg"))
        GTEST_SKIP() << "pdftotext, pdftoppm or zbarimg missing";
    TEnviarBoletoHandle handle;
    Gera(handle, {1});
    const QString emp = QDir(m_pasta).filePath(QStringLiteral("Emp1"));
    const QString arquivo = QDir(emp).filePath(QStringLiteral("00012301.pdf"));
    ASSERT_EQ(handle.Arquivos(), QStringList{arquivo});
    // Only the finished file is left: no temporary one beside it.
    EXPECT_EQ(QDir(emp).entryList(QDir::Files), QStringList{QStringLiteral("00012301.pdf")});
    ASSERT_EQ(handle.Boletos().size(), 1);
    const TDadosGerados& dados = handle.Boletos().first()->DadosGerados();
    ASSERT_EQ(dados.CodigoBarras.size(), 44);

    const QString texto = Executa(QStringLiteral("pdftotext"), {arquivo, QStringLiteral("-")});
    EXPECT_TRUE(texto.contains(dados.LinhaDigitavel)) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("RECIBO DO PAGADOR")));
    EXPECT_TRUE(texto.contains(QString::fromUtf8("Protestar após 5 dias")));
    EXPECT_TRUE(texto.contains(QStringLiteral("1.000,00")));

    const QString imagem = QDir(m_pasta).filePath(QStringLiteral("pagina"));
    Executa(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                         QStringLiteral("-singlefile"), arquivo, imagem});
    const QString lido =
        Executa(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), imagem + QStringLiteral(".pgm")})
            .trimmed();
    EXPECT_EQ(lido, dados.CodigoBarras);
}

TEST_F(ImpressaoBoletoPdfTest, TheNotesMailFindsTheSlipsOfItsInstalments)
{
    TEnviarBoletoHandle handle;
    Gera(handle, {1, 2, 3});
    ASSERT_EQ(handle.Arquivos().size(), 3);
    TDanfeNota nota;
    nota.Numero = QStringLiteral("000123");
    nota.Parcelas = 3;
    TDanfeOpcoes opcoes;
    opcoes.AnexarBoletos = true;
    opcoes.Empresa = 1;
    const QDir emp(QDir(m_pasta).filePath(QStringLiteral("Emp1")));
    EXPECT_EQ(TDanfeLoteHandle::Boletos(nota, opcoes),
              (QStringList{emp.filePath(QStringLiteral("00012301.pdf")), emp.filePath(QStringLiteral("00012302.pdf"))}));
}

TEST_F(ImpressaoBoletoPdfTest, SlipsDrawnTogetherMakeOneDocumentOfAPageEach)
{
    if (!Disponivel("pdfinfo"))
        GTEST_SKIP() << "pdfinfo missing";
    TEnviarBoletoHandle handle;
    Gera(handle, {1, 2, 3});
    const QString arquivo = QDir(m_pasta).filePath(QStringLiteral("tres.pdf"));
    {
        QPdfWriter pdf(arquivo);
        TImpressaoBoleto::Desenha(pdf, handle.Boletos());
    }
    EXPECT_TRUE(Executa(QStringLiteral("pdfinfo"), {arquivo}).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b"))));
}

} // namespace
} // namespace impressaoboleto_test
