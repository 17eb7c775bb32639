// What the DANFE printing, the batch e-mail and the XML export share: the
// phrase across a voided or test note given to the drawing with the XML
// untouched, the bank-slip files of a note, the mail tags and port, and an
// export run that never writes one file name twice.
#include "danfelotehandle.h"

#include "danfe_dados.h"

#include "danfe.h"
#include "erpinfo.h"
#include "kxexception.h"
#include "repositorioxmlhandle.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using nfeteste::ChaveDaNota;
using nfeteste::MensagemDe;
using nfeteste::NotaAutorizada;
using nfeteste::TextoPdf;
using nfeteste::TNotaXml;

// Fixture that points XDG_DATA_HOME at a temporary folder and sets the session's company to 1 for
// each test, then puts both back. Both are process-wide, so a test that skipped the restore would
// carry its folder and company into later tests.
class DanfeLoteTest : public ::testing::Test {
protected:
    // The old values are taken in the initializer list, before the body changes them, so the
    // destructor restores exactly what was there before.
    DanfeLoteTest() : m_xdgAntigo(qgetenv("XDG_DATA_HOME")), m_empresaAntiga(RunTimeSession()->GetERPInfo()->IdEmpresa)
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_pasta.filePath("dados")));
        RunTimeSession()->GetERPInfo()->IdEmpresa = 1;
    }
    ~DanfeLoteTest() override
    {
        // An empty old value is taken to mean the variable was unset, so it is removed instead of
        // being set to an empty string.
        if (m_xdgAntigo.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_xdgAntigo);
        RunTimeSession()->GetERPInfo()->IdEmpresa = m_empresaAntiga;
    }

    // Builds an authorised note whose XML carries the given tpAmb. The tests pass "0" as cancel
    // for a note that is not voided and a protocol number for a voided one. Total 370350 at scale
    // 2 is 3703.50, which the tag test expects as "3.703,50".
    TDanfeNota Nota(const QString& tpAmb, const QString& cancel, const QString& numero = QStringLiteral("1234"))
    {
        TNotaXml xml;
        xml.tpAmb = tpAmb;
        TDanfeNota nota;
        nota.PkNota = 0;
        nota.Numero = numero;
        nota.Nome = QStringLiteral("CLIENTE & FILHOS LTDA");
        nota.IdNfe = ChaveDaNota();
        nota.Xml = NotaAutorizada(xml, nota.IdNfe);
        nota.Cancel = cancel;
        nota.Emissao = QDate(2026, 12, 14);
        nota.Total = TKxDecimal(370350, 2);
        return nota;
    }
    QString Arquivo(const QString& nome) const { return m_pasta.filePath(nome); }
    // Missing parent folders are created first, so tests can write straight into paths like
    // tmp/Emp1. A failed open stops only this helper, because ASSERT_TRUE returns from a void
    // function and does not end the test.
    void Escreve(const QString& arquivo, const QByteArray& conteudo)
    {
        QDir().mkpath(QFileInfo(arquivo).path());
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    // A file that cannot be opened reads as the marker "<ausente>", so a test can assert that a
    // file is absent with the same EXPECT_EQ it uses for content.
    QByteArray Le(const QString& arquivo)
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
    }

    // m_pasta is declared first, so it already exists when the constructor body builds the XDG
    // path from it. QTemporaryDir replaces XXXXXX with a unique suffix and removes the folder when
    // the fixture is destroyed.
    QTemporaryDir m_pasta{QDir(TKxTestDatabase::WorkDir()).filePath("danfe-lote-XXXXXX")};
    QByteArray m_xdgAntigo;
    int m_empresaAntiga;
    TKxTestDatabase m_banco;
};

TEST_F(DanfeLoteTest, FraseDaNotaCanceladaOuDeHomologacaoVaiAoDesenhoEOXmlNaoMuda)
{
    struct TCaso {
        const char* nome;
        const char* tpAmb;
        const char* cancel;
        const char* frase;      // expected across the page; nullptr = no phrase
    } casos[] = {
        {"autorizada em produção", "1", "0", nullptr},
        {"autorizada em homologação", "2", "0", "SEM VALOR FISCAL"},
        {"cancelada em produção", "1", "135260000099999", "NF-E CANCELADA"},
        {"cancelada em homologação", "2", "135260000099999", "SEM VALOR FISCAL / NF-E CANCELADA"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const TDanfeNota nota = Nota(QString::fromLatin1(caso.tpAmb), QString::fromLatin1(caso.cancel));
        const QByteArray antes = nota.Xml;
        TDanfe danfe;
        // Prepara must leave the note's XML as it is, so a copy taken beforehand is compared
        // afterwards.
        TDanfeLoteHandle::Prepara(danfe, nota, TDanfeOpcoes{});
        EXPECT_EQ(nota.Xml, antes);
        EXPECT_EQ(danfe.Campo(QStringLiteral("ide/tpAmb")), caso.tpAmb) << "the environment is the note's own";
        // The name joins tpAmb and cancel, so each case writes its own PDF: "2" and "0" give
        // "20.pdf".
        const QString pdf = Arquivo(QStringLiteral("%1.pdf").arg(caso.tpAmb + QString::fromLatin1(caso.cancel)));
        danfe.ExportaPdf(pdf);
        const QString texto = TextoPdf(pdf);
        // The client name contains "&". It must print as itself and must not be dropped, which
        // would leave the double space checked on the next line.
        EXPECT_TRUE(texto.contains("CLIENTE & FILHOS LTDA")) << "\"&\" prints as itself";
        EXPECT_FALSE(texto.contains("CLIENTE  FILHOS"));
        if (caso.frase)
            EXPECT_TRUE(texto.contains(QString::fromLatin1(caso.frase))) << texto.toStdString();
        else
            EXPECT_FALSE(texto.contains("SEM VALOR FISCAL") || texto.contains("CANCELADA")) << texto.toStdString();
    }
}

TEST_F(DanfeLoteTest, NotaEmContingenciaLevaAFraseDeContingencia)
{
    // Only tpEmis 3 must print the contingency phrase; tpEmis 1 is the control case that must not.
    for (const char* tpEmis : {"1", "3"}) {
        SCOPED_TRACE(tpEmis);
        TDanfeNota nota = Nota("1", "0");
        // tpEmis is added by plain text replacement, so this only works while the built XML
        // contains exactly "<tpAmb>1</tpAmb></ide>".
        nota.Xml.replace("<tpAmb>1</tpAmb></ide>", QByteArray("<tpAmb>1</tpAmb><tpEmis>") + tpEmis + "</tpEmis></ide>");
        TDanfe danfe;
        TDanfeLoteHandle::Prepara(danfe, nota, TDanfeOpcoes{});
        const QString pdf = Arquivo(QStringLiteral("contingencia%1.pdf").arg(tpEmis));
        danfe.ExportaPdf(pdf);
        // simplified() collapses line breaks and runs of spaces, so the phrase still matches when
        // the PDF wraps it across lines.
        EXPECT_EQ(TextoPdf(pdf).simplified().contains("Danfe em contingência - Impresso em decorrência de problemas "
                                                      "técnicos"),
                  QByteArray(tpEmis) == "3");
    }
}

TEST_F(DanfeLoteTest, NomeDoLoteENumeroNaChave)
{
    // Both cases match dropping the first character: "765432" gives "65432" and "12" gives "2".
    EXPECT_EQ(TDanfeLoteHandle::NomeLote("765432"), "65432");
    EXPECT_EQ(TDanfeLoteHandle::NomeLote("12"), "2");
    EXPECT_EQ(TDanfeLoteHandle::NumeroCurto(ChaveDaNota()), "000001234");
}

TEST_F(DanfeLoteTest, BoletosPresentesNaPastaDaEmpresa)
{
    TDanfeOpcoes opcoes;
    opcoes.AnexarBoletos = true;
    opcoes.PastaTemporaria = Arquivo("tmp");
    opcoes.Empresa = 1;
    // The file names are note number 1234 followed by installments 01, 02 and 03. Only the first
    // two are in Emp1, and 123403 sits under Emp2, so it must not be picked up for company 1.
    Escreve(Arquivo("tmp/Emp1/123401.pdf"), "%PDF boleto 1");
    Escreve(Arquivo("tmp/Emp1/123402.pdf"), "%PDF boleto 2");
    Escreve(Arquivo("tmp/Emp2/123403.pdf"), "%PDF de outra empresa");
    TDanfeNota nota = Nota("2", "0");
    nota.Parcelas = 3;
    EXPECT_EQ(TDanfeLoteHandle::Boletos(nota, opcoes),
              (QStringList{Arquivo("tmp/Emp1/123401.pdf"), Arquivo("tmp/Emp1/123402.pdf")}));
    // Zero installments, or AnexarBoletos turned off, each give an empty list even though matching
    // files exist.
    nota.Parcelas = 0;
    EXPECT_TRUE(TDanfeLoteHandle::Boletos(nota, opcoes).isEmpty());
    nota.Parcelas = 3;
    opcoes.AnexarBoletos = false;
    EXPECT_TRUE(TDanfeLoteHandle::Boletos(nota, opcoes).isEmpty());
}

TEST_F(DanfeLoteTest, TagsEmQualquerCaixaEPortaDoEmail)
{
    const TDanfeNota nota = Nota("2", "0");
    // The tags are written in mixed case and must all be replaced. The date comes out as
    // dd/MM/yyyy and the total with Brazilian separators.
    EXPECT_EQ(TDanfeLoteHandle::SubstituiTags("<nomecliente>, NF <NUMERONF> de <DtEmissao>: R$ <ValorTotalNf> "
                                              "<ChaveNFe>",
                                              nota)
                  .toStdString(),
              ("CLIENTE & FILHOS LTDA, NF 1234 de 14/12/2026: R$ 3.703,50 " + nota.IdNfe).toStdString());

    struct TPorta {
        const char* texto;
        int porta;  // 0 = refused
    } portas[] = {{"587", 587}, {" 25 ", 25}, {"65535", 65535}, {"", 0}, {"abc", 0}, {"0", 0}, {"65536", 0}, {"-1", 0}};
    for (const TPorta& p : portas) {
        SCOPED_TRACE(p.texto);
        if (p.porta)
            EXPECT_EQ(TDanfeLoteHandle::PortaEmail(p.texto), p.porta);
        else
            EXPECT_TRUE(MensagemDe([&] { TDanfeLoteHandle::PortaEmail(p.texto); }).contains("1 a 65535"));
    }
}

TEST_F(DanfeLoteTest, ExportacaoNaoSobrescreveMesmoNomeNaMesmaExecucao)
{
    const QString pasta = Arquivo("exportados");
    QDir().mkpath(pasta);
    // serie1 and serie2 share number 77 and differ only in XML text and PkNota, so both map to
    // S_NFe77.xml. The second export in the same run must return false and leave the first file in
    // place.
    TDanfeNota serie1 = Nota("1", "0", "77");
    TDanfeNota serie2 = Nota("1", "0", "77");
    serie2.Xml.replace("PEDIDO 778", "PEDIDO 999");
    serie2.PkNota = 2;
    // This note is voided, and tpNF 0 switches the file prefix from S_ to E_, which gives
    // E_NFe78.xml.
    TDanfeNota entrada = Nota("1", "135260000099999", "78");
    entrada.Xml.replace("<tpNF>1</tpNF>", "<tpNF>0</tpNF>");
    entrada.PkNota = 3;
    // The letters are inserted out of Seq order, and Seq 3 has no Xml. The expected files are
    // named by Seq (E_NFe78_CCe_1, _2), and the letter without XML produces no file.
    m_banco.Execute({"Insert Into Cce (Pk_Cce, Fk_PedidoNota, Seq, Xml) Values (1, 3, 2, '<procEventoNFe>carta 2</procEventoNFe>')",
                     "Insert Into Cce (Pk_Cce, Fk_PedidoNota, Seq, Xml) Values (2, 3, 1, '<procEventoNFe>carta 1</procEventoNFe>')",
                     "Insert Into Cce (Pk_Cce, Fk_PedidoNota, Seq) Values (3, 3, 3)"});
    // The cancellation event is read from the XML repository folder as key + "-caneve.xml" and is
    // expected in the export folder under the same name.
    Escreve(QDir(TRepositorioXmlHandle::PastaXmlNFe()).filePath(entrada.IdNfe + "-caneve.xml"), "<procEventoNFe>cancelada</procEventoNFe>");

    QStringList log;
    // All three exports go through this one exporter object, and it must refuse the repeated name
    // within that run.
    TExportaXmlNfe exporta(pasta);
    EXPECT_TRUE(exporta.Exporta(serie1, &log));
    EXPECT_FALSE(exporta.Exporta(serie2, &log));
    EXPECT_TRUE(exporta.Exporta(entrada, &log));

    EXPECT_EQ(Le(pasta + "/S_NFe77.xml"), serie1.Xml) << "the first note's file stays";
    EXPECT_TRUE(log.join('\n').contains("Falha: o arquivo S_NFe77.xml já foi gravado")) << log.join('\n').toStdString();
    EXPECT_EQ(Le(pasta + "/E_NFe78.xml"), entrada.Xml);
    EXPECT_EQ(Le(pasta + "/E_NFe78_CCe_1.xml"), "<procEventoNFe>carta 1</procEventoNFe>");
    EXPECT_EQ(Le(pasta + "/E_NFe78_CCe_2.xml"), "<procEventoNFe>carta 2</procEventoNFe>");
    EXPECT_EQ(Le(pasta + "/E_NFe78_CCe_3.xml"), "<ausente>") << "a letter never registered has no XML";
    EXPECT_EQ(Le(pasta + "/" + entrada.IdNfe + "-caneve.xml"), "<procEventoNFe>cancelada</procEventoNFe>");
}

}  // namespace
