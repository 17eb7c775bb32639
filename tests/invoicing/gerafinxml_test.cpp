// Payable and receivable titles from NF-e XML files: one per duplicate, the
// counterpart found or registered from the file, nothing made twice (also
// when the titles go to a receiving company), failures logged red and counted.
#include "gerafinxmlhandle.h"
#include "nfefornecedor_fixture.h"

#include "empresa.h"
#include "faturamento.h"
#include "fintestes.h"
#include "kxsql.h"
#include "nfeesquema.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

using namespace nfefornecedor;

const QString kCliente = QStringLiteral("55666777000188");

// The same NF-e issued by the company to client 55.666.777/0001-88.
QByteArray NotaDaEmpresa(QByteArray xml = NotaFornecedor(TFixture{.Destino = kCliente}))
{
    xml.replace("<emit><CNPJ>11222333000181</CNPJ>", "<emit><CNPJ>99888777000166</CNPJ>");
    return xml;
}

class GeraFinXmlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fintestes::SessaoPadrao();
        m_db.Execute({
            fintestes::kContaCaixa,
            "UPDATE FINPREFERENCIA SET FK_CONTACORRENTE_CREC = 1 WHERE PK_PREFERENCIA = 1",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, DESCRICAO) VALUES (7, 'COMPRAS')",
            "INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, Fk_Municipio, Fk_Preferencia, fk_uf) "
            "VALUES (2, 'MATRIZ', 1, 1, 'SP')",
            "UPDATE ALLEMPRESAS SET CNPJ = '99.888.777/0001-66' WHERE PK_EMPRESAS = 1",
        });
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        InstalaFaturamento();
        ASSERT_TRUE(m_pasta.isValid());
    }

    QString Arquivo(const QByteArray& conteudo)
    {
        const QString caminho = m_pasta.filePath(QStringLiteral("nfe%1.xml").arg(++m_arquivos));
        QFile arquivo(caminho);
        EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(conteudo);
        return caminho;
    }

    // Imports the files; the log lines, each prefixed by its colour.
    QStringList Importa(const QStringList& arquivos, int tipo, int apropriacao = 0, int* falhas = nullptr)
    {
        QStringList linhas;
        TGeraFinXmlHandle handle(
            [&linhas](const QString& linha, TGeraFinXmlHandle::TCor cor) {
                if (cor != TGeraFinXmlHandle::Separador)
                    linhas << (cor == TGeraFinXmlHandle::Erro ? QStringLiteral("R ") : QStringLiteral("G ")) + linha;
            },
            apropriacao);
        for (const QString& arquivo : arquivos)
            handle.ImportaArquivo(arquivo, tipo);
        if (falhas)
            *falhas = handle.Falhas();
        return linhas;
    }

    QString Texto(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql)) {
            QStringList partes;
            for (const QVariant& valor : linha)
                partes << kxsql::Text(valor).trimmed();
            linhas << partes.join(QLatin1Char(' '));
        }
        return linhas.join(QLatin1String(" | "));
    }

    TKxTestDatabase m_db;
    QTemporaryDir m_pasta;
    int m_arquivos = 0;
};

TEST_F(GeraFinXmlTest, TheFixturesAreValidAgainstTheOfficialSchema)
{
    EXPECT_NO_THROW(TNfeEsquema::Valida(NotaFornecedor(), "procNFe_v4.00.xsd"));
    EXPECT_NO_THROW(TNfeEsquema::Valida(NotaDaEmpresa(), "procNFe_v4.00.xsd"));
}

TEST_F(GeraFinXmlTest, EveryDuplicateOfASuppliersNoteBecomesAPayableOfTheNewSupplier)
{
    const QStringList log = Importa({Arquivo(NotaFornecedor())}, TGeraFinXmlHandle::Pagar);
    for (const QString& linha : log)
        EXPECT_FALSE(linha.startsWith(QLatin1String("R "))) << linha.toStdString();
    const QString fornecedor = Texto("SELECT PK_CLIFOR FROM ALLCLIFOR WHERE CPF = '11222333000181'");
    ASSERT_FALSE(fornecedor.isEmpty());
    EXPECT_EQ(Texto("SELECT NOME, FORNECEDOR, CLIENTE, RG FROM ALLCLIFOR WHERE PK_CLIFOR = " + fornecedor),
              "FORNECEDOR 1 1 111222333444");
    EXPECT_EQ(Texto("SELECT ENDERECO, NUMERO, BAIRRO, FK_UF, CEP FROM ALLENDCLIFOR WHERE FK_CLIFOR = " + fornecedor),
              "RUA A 1 CENTRO SP 01001000");
    EXPECT_EQ(Texto("SELECT NOME, FONE FROM ALLCONTATOCLIFOR WHERE FK_CLIFOR = " + fornecedor), QStringLiteral("PADRÃO 1133334444"));
    EXPECT_EQ(Texto("SELECT NUMDOCTO, FK_EMPRESAS, FK_EMPRESAORIGEM, FK_CLIFOR = " + fornecedor +
                    ", FK_INDICE, FK_TIPODOC, FK_ORIGEMDOC, DESCRICAO, DTVENCIMENTO, VALORPARCELA, "
                    "DTEMISSAO = CURRENT_DATE FROM FINCPAG ORDER BY NUMDOCTO"),
              QStringLiteral("001 1 1 true R$ 100 1000 GERADO VIA XML 2027-01-10 100.0000 true | "
                             "002 1 1 true R$ 100 1000 GERADO VIA XML 2027-02-10 300.0000 true"));
    EXPECT_TRUE(log.contains(QStringLiteral("G Titulo :002, importado com sucesso.")));
}

TEST_F(GeraFinXmlTest, DuplicatesOfZeroAndNotesWithoutBillingMakeNoTitle)
{
    QByteArray zero = NotaFornecedor();
    zero.replace("<vDup>100.00</vDup>", "<vDup>0.00</vDup>");
    QByteArray semCobranca = NotaFornecedor();
    const qsizetype inicio = semCobranca.indexOf("<cobr>");
    semCobranca.remove(inicio, semCobranca.indexOf("</cobr>") + 7 - inicio);
    struct Caso {
        const char* Nome;
        QByteArray Xml;
        QString Titulos;
    };
    for (const Caso& caso : {Caso{"vDup 0", zero, "002 300.0000"}, Caso{"no cobr", semCobranca, ""}}) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({"DELETE FROM FINCPAG"});
        Importa({Arquivo(caso.Xml)}, TGeraFinXmlHandle::Pagar);
        EXPECT_EQ(Texto("SELECT NUMDOCTO, VALORPARCELA FROM FINCPAG ORDER BY NUMDOCTO"), caso.Titulos);
        EXPECT_EQ(Texto("SELECT COUNT(*) FROM ALLCLIFOR WHERE CPF = '11222333000181'"), "1");
    }
}

TEST_F(GeraFinXmlTest, ReceivablesAreDatedByTheEmissionAndAClientOfAnUnknownCityGetsCityOne)
{
    QByteArray xml = NotaDaEmpresa();
    xml.replace("<indIEDest>9</indIEDest>",
                "<enderDest><xLgr>RUA B</xLgr><nro>2</nro><xBairro>CENTRO</xBairro><cMun>9999999</cMun>"
                "<xMun>NENHUMA</xMun><UF>MG</UF></enderDest><indIEDest>9</indIEDest>");
    EXPECT_NO_THROW(TNfeEsquema::Valida(xml, "procNFe_v4.00.xsd"));
    Importa({Arquivo(xml)}, TGeraFinXmlHandle::Receber);
    const QString cliente = Texto("SELECT PK_CLIFOR FROM ALLCLIFOR WHERE CPF = '" + kCliente + "'");
    ASSERT_FALSE(cliente.isEmpty());
    EXPECT_EQ(Texto("SELECT FK_MUNICIPIO, FK_UF FROM ALLENDCLIFOR WHERE FK_CLIFOR = " + cliente), "1 MG");
    EXPECT_EQ(Texto("SELECT NUMDOCTO, FK_CLIFOR = " + cliente + ", DTEMISSAO, VALORPARCELA FROM FINCREC "
                    "ORDER BY NUMDOCTO"),
              QStringLiteral("001 true 2026-12-10 100.0000 | 002 true 2026-12-10 300.0000"));
}

TEST_F(GeraFinXmlTest, AnotherCompanysFileIsRefusedWithNothingCreated)
{
    TFixture outra;
    outra.Destino = QStringLiteral("11111111000191");
    int falhas = 0;
    const QStringList log = Importa({Arquivo(NotaFornecedor(outra))}, TGeraFinXmlHandle::Pagar, 0, &falhas);
    EXPECT_TRUE(log.contains(QStringLiteral("R XML não pertence a empresa Selecionada.")));
    EXPECT_EQ(falhas, 1);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM FINCPAG"), "0");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM ALLCLIFOR WHERE CPF = '11222333000181'"), "0");
}

TEST_F(GeraFinXmlTest, ARerunCreatesNothingAlsoForAReceivingCompany)
{
    struct Caso {
        const char* Nome;
        const char* Destino;  // receiving company of payables
        const char* Empresa;
    };
    for (const Caso& caso : {Caso{"own company", "NULL", "1"}, Caso{"receiving company", "2", "2"}}) {
        SCOPED_TRACE(caso.Nome);
        m_db.Execute({"DELETE FROM FINCPAG", QStringLiteral("UPDATE ALLEMPRESAS SET FK_EMPDESTCPAG = %1 "
                                                            "WHERE PK_EMPRESAS = 1").arg(caso.Destino)});
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        const QString arquivo = Arquivo(NotaFornecedor());
        Importa({arquivo}, TGeraFinXmlHandle::Pagar);
        const QStringList log = Importa({arquivo}, TGeraFinXmlHandle::Pagar);
        EXPECT_TRUE(log.contains(QStringLiteral("R Titulo :001 já consta no sistema")));
        EXPECT_EQ(Texto("SELECT NUMDOCTO, FK_EMPRESAS FROM FINCPAG ORDER BY NUMDOCTO"),
                  QStringLiteral("001 %1 | 002 %1").arg(caso.Empresa));
    }
}

TEST_F(GeraFinXmlTest, TheApportionmentRowEqualsItsTitleAndAFailedTitleIsLoggedRedAndCounted)
{
    QByteArray xml = NotaFornecedor();
    // A duplicate without its number cannot become a title.
    xml.replace("<nDup>002</nDup>", "");
    int falhas = 0;
    const QString arquivo = Arquivo(xml);
    const QStringList log = Importa({arquivo}, TGeraFinXmlHandle::Pagar, 7, &falhas);
    EXPECT_EQ(Texto("SELECT P.NUMDOCTO, R.FK_APROPFINAN, R.VALORRATEIO FROM FINCPAGAPROPRATEIO R "
                    "JOIN FINCPAG P ON P.PK_CPAG = R.FK_CPAG"),
              QStringLiteral("001 7 100.0000"));
    EXPECT_EQ(falhas, 1);
    const QStringList erros = log.filter(QStringLiteral("R Erro ao tentar importar o Titulo: , Arquivo:") + arquivo);
    EXPECT_EQ(erros.size(), 1) << log.join('\n').toStdString();
}

} // namespace
