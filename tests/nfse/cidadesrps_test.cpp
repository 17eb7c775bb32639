// The cities' RPS batches of a service note: value formats and text cleaning,
// the per-city rules, the refusals, the lote numbers and each lote/item city's
// batch against its reference file.
#include "nfse_fixture.h"

#include "nfseabrasfdao.h"
#include "nfsecascavelhandle.h"
#include "nfsecidades.h"
#include "nfseconversor.h"
#include "nfsedataset.h"
#include "nfseesquema.h"
#include "nfsefortalezahandle.h"
#include "nfseduquecaxiashandle.h"
#include "nfseguarulhoshandle.h"
#include "nfsehandle.h"
#include "nfseitajaihandle.h"
#include "nfsemauahandle.h"
#include "nfseriodejaneirohandle.h"
#include "nfsesantoandrehandle.h"
#include "nfsesaovicentehandle.h"

#include "kxcp1252.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "sqlcomando.h"
#include "kxmessagesink.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

using nfseteste::NfseTest;

TEST(NFSeValores, TrataTextoFormatosEPrimeiroEmail)
{
    struct {
        const char* texto;
        const char* tratado;
    } textos[] = {
        {"Silva & Filhos", "SILVA   FILHOS"},  // " & " keeps three blanks
        {"Ação <b>\"única\"</b> d'água", "ACAO B UNICA /B D AGUA"},
        {"Nº 1ª   via!", "N 1  VIA "},  // one pass over double blanks,
        {"crédito", "CREDITO"},
    };
    for (const auto& c : textos)
        EXPECT_EQ(TNFSeHandle::TrataTexto(QString::fromUtf8(c.texto)), QString::fromUtf8(c.tratado)) << c.texto;

    EXPECT_EQ(TNFSeHandle::Dinheiro(2750.5), "2750.50");
    EXPECT_EQ(TNFSeHandle::Dinheiro(0), "0.00");
    EXPECT_EQ(TNFSeHandle::Dinheiro(-0.05), "-0.05");
    EXPECT_EQ(TNFSeHandle::Taxa(5), "5");
    EXPECT_EQ(TNFSeHandle::Taxa(0.05), "0.05");
    EXPECT_EQ(TNFSeHandle::Taxa(2.5), "2.5");
    EXPECT_EQ(TNFSeHandle::DataHora(QDate(2025, 3, 7)), "2025-03-07T00:00:00");
    EXPECT_EQ(TNFSeHandle::SemTraco("35-13504"), "3513504");
    EXPECT_EQ(TNFSeHandle::SemTraco("09876540"), "09876540");

    EXPECT_EQ(TNFSeHandle::PrimeiroEmail("a@x.com, b@y.com; c@z.com"), "a@x.com");
    EXPECT_EQ(TNFSeHandle::PrimeiroEmail("a@x.com;b@y.com"), "a@x.com");
    EXPECT_EQ(TNFSeHandle::PrimeiroEmail("a@x.com"), "a@x.com");
    EXPECT_EQ(TNFSeHandle::NomeSeguro("11.222.333/0001-81"), "112223330001-81");
    EXPECT_EQ(TNFSeHandle::NomeSeguro("../../etc"), "etc");
}

TEST(NFSeValores, NaturezaDeOperacaoDeItajai)
{
    struct {
        bool simples;
        int local;
        double retido;
        const char* linha;
    } casos[] = {
        {true, 2, 10, "NaturezaOperacao=601"},  {true, 1, 10, "NaturezaOperacao=601"},
        {true, 2, 0, "NaturezaOperacao= 511"},  {true, 1, 0, "NaturezaOperacao=501"},
        {true, 1, -1, "NaturezaOperacao=501"},  {false, 2, 10, "NaturezaOperacao=13"},
        {false, 1, 10, "NaturezaOperacao=12"},  {false, 2, 0, "NaturezaOperacao=15"},
        {false, 1, 0, "NaturezaOperacao=101"},  {false, 2, -1, ""},
        {true, 3, 10, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TNFSeItajaiHandle::NaturezaOperacao(c.simples, c.local, c.retido), c.linha)
            << c.simples << " " << c.local << " " << c.retido;
}

TEST(NFSeValores, NaturezaDeOperacaoDeMauaEGuarulhos)
{
    EXPECT_EQ(TNFSeMauaHandle::NaturezaOperacao("3550308", 10), "NaturezaOperacao=2");
    EXPECT_EQ(TNFSeMauaHandle::NaturezaOperacao("3529401", 10), "NaturezaOperacao=1");
    EXPECT_EQ(TNFSeMauaHandle::NaturezaOperacao("3550308", 0), "NaturezaOperacao=1");
    EXPECT_EQ(TNFSeGuarulhosHandle::NaturezaOperacao("3518800", 10), "NaturezaOperacao=1");
    EXPECT_EQ(TNFSeGuarulhosHandle::NaturezaOperacao("3529401", 10), "NaturezaOperacao=2");
}

TEST(NFSeCidades, TabelaPorCodigoIbge)
{
    ASSERT_NE(TNFSeCidades::PorIbge("35-50308"), nullptr);
    EXPECT_STREQ(TNFSeCidades::PorIbge("3550308")->nomeEnvio, "SaoPaulo");
    EXPECT_STREQ(TNFSeCidades::PorIbge("3513504")->nomeRetorno, "Cubatao");
    EXPECT_EQ(TNFSeCidades::PorIbge("4115200")->modo, TNFSeCidades::meSincrono);
    EXPECT_EQ(TNFSeCidades::PorIbge("1234567"), nullptr);
    EXPECT_EQ(TNFSeCidades::Todas().size(), 17u);
}

// Fixture for every TEST_F in this file. It points XDG_DATA_HOME at a temporary folder, adjusts
// the base rows, reloads the session's company and inserts note 1 (number 000101) with one service
// item.
class CidadesRpsTest : public NfseTest {
protected:
    // The old XDG_DATA_HOME is read in the initializer list, before the body overrides it, so the
    // destructor can write that value back.
    CidadesRpsTest() : m_xdgAntigo(qgetenv("XDG_DATA_HOME"))
    {
        // Data written under the data home while a test runs lands in m_pasta, which QTemporaryDir
        // removes with the fixture.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_pasta.path()));
        // The company gets a formatted CNPJ, and later tests expect it as bare digits
        // (11222333000181) in lotes and file names. Macro 1 gets LocalPrestacao 2, the value
        // LocalDePrestacaoNaoDefinidoRecusaANota later sets to 0.
        m_banco.Execute({
            "Update AllEmpresas Set Cnpj = '11.222.333/0001-81', Cnae = '6201500', OptanteSimples = '0', "
            "CodigoAtividadePrefeitura = '0107' Where Pk_Empresas = 1",
            "Update AllMunicipio Set AliqIss = 5 Where Pk_Municipio = 1",
            "Update AllEndCliFor Set Fk_Pais = 1058",
            "Insert Into FatMacro (Pk_Macro, LocalPrestacao) Values (1, 2)",
            "Insert Into AllContatoCliFor (Pk_ContatoCliFor, Fk_CliFor, Fone) Values (1, 100, '(11) 3333-4444')",
            "Insert Into LfCodigoServico (Pk_CodigoServico, Descricao, CodTribMunicipio) "
            "Values ('02917', 'Consultoria', '620150001')",
            "Update FatProduto Set AliqTributos = 13.5",
        });
        // The session's company is reloaded after the Update so the generators read the new CNPJ
        // and Simples flag. Tests that change AllEmpresas reload it the same way.
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        // The item description holds a CRLF, which the reference test checks never splits a lote
        // line.
        InsereNota({1, "000101", "A", 100, 2, 15, "2026-11-03", 1,
                    {{11, "SRV1", 2, 150, "Consultoria em processos\r\nfiscais", 9.75, 15}}});
        // The tax values, the withheld-tax row and the receivable of note 1 feed the retention and
        // title parts of the lote. TomadorPessoaFisicaESemRetencoesFederais deletes these rows to
        // see those parts change.
        m_banco.Execute({
            "Update ItemPedidoNota Set Fk_Macro = 1, DescricaoRed = 'Consultoria'",
            "Update PedidoNotaImposto Set VlrIss = 15, VlrPis = 1.95, VlrCofins = 9, VlrCsll = 3, VlrIr = 4.5, "
            "VlrInss = 0 Where Pk_PedidoNotaImposto = 100",
            "Insert Into ImpostoAcum (Pk_ImpostoAcum, Fk_NotaFiscal) Values (1, 1)",
            "Insert Into ImpostoRetido (Pk_ImpostoRetido, Fk_NotaFiscal, Fk_ImpostoAcum) Values (1, 1, 1)",
            "Insert Into FinCRec (Pk_CRec, Fk_Empresas, Fk_OrigemDoc, Fk_OrigemDocId, NumDocto, DtVencimento, "
            "DtEmissao, ValorParcela) Values (1, 1, 215, 1, '000101/1', '2026-12-03', '2026-11-03', 300)",
        });
    }

    // Writes back the value captured at construction, so tests run afterwards see the original
    // data home.
    ~CidadesRpsTest() override { qputenv("XDG_DATA_HOME", m_xdgAntigo); }

    QTemporaryDir m_pasta;
    QByteArray m_xdgAntigo;
};

// One row per lote/item city. Both generators take the note key. erroSemDados tells whether a note
// without service data throws (true) or yields an empty path (false).
struct TCidadeTeste {
    const char* nome;
    std::function<QString(int)> gera;
    bool erroSemDados;
    std::function<QByteArray(int)> xml;
};

// Several tests loop over this table. A city added here also needs tx2/<nome>.txt and
// xml/<nome>.xml reference files. São Vicente's false selects production rather than homologação.
const TCidadeTeste kCidades[] = {
    {"saovicente", [](int n) { return TNFSeSaoVicenteHandle::GerarTx2(n, false); }, false,
     [](int n) { return TNFSeSaoVicenteHandle::GerarXml(n, false); }},
    {"duquecaxias", [](int n) { return TNFSeDuqueCaxiasHandle::GerarTx2(n); }, false,
     [](int n) { return TNFSeDuqueCaxiasHandle::GerarXml(n); }},
    {"itajai", [](int n) { return TNFSeItajaiHandle::GerarTx2(n); }, false,
     [](int n) { return TNFSeItajaiHandle::GerarXml(n); }},
    {"cascavel", [](int n) { return TNFSeCascavelHandle::GerarTx2(n); }, false,
     [](int n) { return TNFSeCascavelHandle::GerarXml(n); }},
    {"maua", [](int n) { return TNFSeMauaHandle::GerarTx2(n); }, true,
     [](int n) { return TNFSeMauaHandle::GerarXml(n); }},
    {"santoandre", [](int n) { return TNFSeSantoAndreHandle::GerarTx2(n); }, true,
     [](int n) { return TNFSeSantoAndreHandle::GerarXml(n); }},
    {"guarulhos", [](int n) { return TNFSeGuarulhosHandle::GerarTx2(n); }, true,
     [](int n) { return TNFSeGuarulhosHandle::GerarXml(n); }},
    {"riodejaneiro", [](int n) { return TNFSeRioDeJaneiroHandle::GerarTx2(n); }, true,
     [](int n) { return TNFSeRioDeJaneiroHandle::GerarXml(n); }},
};

TEST_F(CidadesRpsTest, LoteDeCadaCidadeIgualAoArquivoDeReferencia)
{
    for (const TCidadeTeste& c : kCidades) {
        SCOPED_TRACE(c.nome);
        // The generator returns the path of the file it wrote. The bytes are compared whole, so
        // encoding and CRLF line ends must match the reference exactly.
        const QString caminho = c.gera(1);
        QFile gerado(caminho);
        ASSERT_TRUE(gerado.open(QIODevice::ReadOnly)) << caminho.toStdString();
        const QByteArray bytes = gerado.readAll();
        QFile referencia(QStringLiteral(KOVA_NFSE_TEST_DATA "/tx2/") + QString::fromLatin1(c.nome) + QStringLiteral(".txt"));
        ASSERT_TRUE(referencia.open(QIODevice::ReadOnly));
        EXPECT_EQ(bytes, referencia.readAll());
        // Besides equality, the frame is checked: the header is formato=tx2, the last record is
        // SALVARITEM, and both end in CRLF.
        EXPECT_TRUE(bytes.startsWith("formato=tx2\r\n"));
        EXPECT_TRUE(bytes.endsWith("SALVARITEM\r\n"));
        // The item text ends in "processos" before its CRLF. After upper-casing, PROCESSOS
        // followed by a line end would mean the break leaked into the file.
        EXPECT_FALSE(bytes.contains("PROCESSOS\r\n")) << "a description's line break does not split its line";
    }
}

TEST_F(CidadesRpsTest, NotaSemDadosCaminhoVazioOuErro)
{
    // A note of goods has no RPS data.
    InsereNota({2, "000102", "A", 100, 2, 0, "2026-11-03", 2, {{21, "SRV1", 1, 10, "Venda"}}});
    // Cities flagged erroSemDados must throw the standard message; the rest return an empty
    // QString.
    for (const TCidadeTeste& c : kCidades) {
        SCOPED_TRACE(c.nome);
        if (c.erroSemDados) {
            try {
                c.gera(2);
                // Reached only if the generator returned instead of throwing.
                ADD_FAILURE() << "no error";
            } catch (const EKxError& e) {
                // Only the prefix and suffix are fixed, so the text between them may vary.
                EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Erro ao tentar gerar a nota: ")));
                EXPECT_TRUE(e.Message().endsWith(QStringLiteral("se a Operação é de Serviço.")));
            }
        } else {
            EXPECT_EQ(c.gera(2), QString());
        }
    }
}

TEST_F(CidadesRpsTest, LocalDePrestacaoNaoDefinidoRecusaANota)
{
    // With LocalPrestacao 0 the place of service is undefined. Each of the three cities whose
    // nature of operation depends on the place must refuse with MsgLocalPrestacao.
    m_banco.Execute({"Update FatMacro Set LocalPrestacao = 0"});
    // The static generators are wrapped in std::function so one loop can call each in turn.
    for (const auto& gera : {std::function<QString(int)>(&TNFSeItajaiHandle::GerarTx2),
                             std::function<QString(int)>(&TNFSeMauaHandle::GerarTx2),
                             std::function<QString(int)>(&TNFSeGuarulhosHandle::GerarTx2)}) {
        try {
            gera(1);
            ADD_FAILURE() << "no error";
        } catch (const EKxError& e) {
            EXPECT_EQ(e.Message(), TNFSeHandle::MsgLocalPrestacao);
        }
    }
}

TEST_F(CidadesRpsTest, CascavelSemTotalDeServicoRecusaANota)
{
    // Cascavel refuses a note whose TotalServico is 0, and the message begins with the note
    // number.
    m_banco.Execute({"Update PedidoNota Set TotalServico = 0 Where Pk_PedidoNota = 1"});
    try {
        TNFSeCascavelHandle::GerarTx2(1);
        ADD_FAILURE() << "no error";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("-A nota 000101 ")));
    }
    // The refusal also leaves no .txs file behind. The name would be the CNPJ digits, the series
    // and the number, joined by underscores.
    EXPECT_FALSE(QFileInfo::exists(TNFSeHandle::PastaLotes(false) + QStringLiteral("/11222333000181_A_000101.txs")));
}

// Returns the first line of the file that starts with chave, trimmed, or empty when no line
// matches. Because the test is a prefix match, "CnpjTomador=" never matches a CpfTomador line. The
// key is compared as Latin-1 bytes, so it should be ASCII.
QString Linha(const QString& caminho, const QString& chave)
{
    QFile f(caminho);
    f.open(QIODevice::ReadOnly);
    // Splitting on LF leaves the CR of each CRLF line attached, and trimmed() then removes it.
    for (const QByteArray& l : f.readAll().split('\n')) {
        if (l.startsWith(chave.toLatin1()))
            return QString::fromLatin1(l).trimmed();
    }
    return {};
}

TEST_F(CidadesRpsTest, NumerosDeLoteMauaESantoAndreNoMesmoGerador)
{
    // Mauá and Santo André draw lote numbers from one generator, so each call gets a larger number
    // than the call before it, whichever city made it.
    const QString um = Linha(TNFSeMauaHandle::GerarTx2(1), QStringLiteral("NumeroLote="));
    const QString dois = Linha(TNFSeSantoAndreHandle::GerarTx2(1), QStringLiteral("NumeroLote="));
    const QString tres = Linha(TNFSeMauaHandle::GerarTx2(1), QStringLiteral("NumeroLote="));
    EXPECT_NE(um, dois);
    EXPECT_NE(dois, tres);
    // mid(11) drops "NumeroLote=", which is 11 characters, so only the number is compared.
    EXPECT_LT(um.mid(11).toLongLong(), dois.mid(11).toLongLong());
    EXPECT_LT(dois.mid(11).toLongLong(), tres.mid(11).toLongLong());
    // Rio de Janeiro's lote is the note itself.
    EXPECT_EQ(Linha(TNFSeRioDeJaneiroHandle::GerarTx2(1), QStringLiteral("NumeroLote=")), "NumeroLote=1");
}

TEST_F(CidadesRpsTest, SaoVicenteCodigosDeHomologacao)
{
    // Passing true selects homologação, which changes the municipality and service item codes.
    // Passing false keeps the note's own municipality code.
    const QString homologacao = TNFSeSaoVicenteHandle::GerarTx2(1, true);
    EXPECT_EQ(Linha(homologacao, QStringLiteral("CodigoMunicipio=")), "CodigoMunicipio=999");
    EXPECT_EQ(Linha(homologacao, QStringLiteral("ItemListaServico=")), "ItemListaServico=1");
    const QString producao = TNFSeSaoVicenteHandle::GerarTx2(1, false);
    EXPECT_EQ(Linha(producao, QStringLiteral("CodigoMunicipio=")), "CodigoMunicipio=3551009");
}

TEST_F(CidadesRpsTest, TomadorPessoaFisicaESemRetencoesFederais)
{
    // Client 101 with address 1010 stands in as the pessoa física tomador. Deleting ImpostoRetido
    // and FinCRec removes the retentions and the titles.
    m_banco.Execute({"Update PedidoNota Set Fk_CliFor = 101, Fk_EndComercial = 1010 Where Pk_PedidoNota = 1",
                     "Delete From ImpostoRetido", "Delete From FinCRec"});
    const QString caminho = TNFSeDuqueCaxiasHandle::GerarTx2(1);
    // CpfTomador is written with an empty value, while no CnpjTomador line exists at all, so Linha
    // returns empty for it.
    EXPECT_EQ(Linha(caminho, QStringLiteral("CpfTomador=")), "CpfTomador=");
    EXPECT_EQ(Linha(caminho, QStringLiteral("CnpjTomador=")), "");
    // With no withheld row, federal values are written as 0.00 even though PedidoNotaImposto still
    // holds 1.95 of PIS and 3 of CSLL.
    EXPECT_EQ(Linha(caminho, QStringLiteral("ValorPis=")), "ValorPis=0.00");
    EXPECT_EQ(Linha(caminho, QStringLiteral("ValorCsll=")), "ValorCsll=0.00");
    // With FinCRec emptied, the description carries no title text.
    EXPECT_FALSE(Linha(caminho, QStringLiteral("Discriminacao=")).contains(QStringLiteral("Titulo")));
}

TEST_F(CidadesRpsTest, DescricoesDaNota)
{
    // Note 3 has three items of 600, 250 and 50, which total 900.
    InsereNota({3, "000103", "A", 100, 2, 0, "2026-11-03", 1,
                {{31, "SRV1", 1, 600, "Consultoria"}, {32, "SRV1", 1, 250, "Suporte"}, {33, "SRV1", 1, 50, "Suporte"}}});
    // With AliqTributos 10 the approximate tax text reads 10% of 900 = 90,00.
    m_banco.Execute({"Update FatProduto Set AliqTributos = 10"});
    QString d;
    TNFSeAbrasfDao::GetDiscriminacao(3, d);
    // Items appear with comma-decimal values joined by " | ". The tax text follows after two
    // blanks and a dash.
    EXPECT_EQ(d, "Consultoria R$: 600,00 | Suporte R$: 250,00 | Suporte R$: 50,00  - Valor Aproximado de Tributos R$: "
                 "90,00 (10,00 %.)");
    QString agrupada;
    // The grouped form merges the two Suporte items: 250 + 50 = 300,00.
    TNFSeAbrasfDao::GetDiscriminacaoAgrupada(3, agrupada);
    EXPECT_TRUE(agrupada.contains(QStringLiteral("Suporte R$: 300,00 "))) << agrupada.toStdString();
    QString bruto;
    // The raw form keeps only item names, joined by | with no spaces, and then appends the tax
    // text.
    TNFSeAbrasfDao::GetDiscriminacaoBruto(3, bruto);
    EXPECT_EQ(bruto, "Consultoria|Suporte|Suporte|Valor Aproximado de Tributos R$: 90,00 (10,00 %.)");
    // Note 3 has no NotaEletronica row, so its key is empty. Compare note 2 in
    // ListasDeEnvioRetornoEImpressao.
    EXPECT_EQ(TNFSeAbrasfDao::GetPkNotaEletronica(3), QString());
    // The rate comes from the municipality's AliqIss, set to 5 in the fixture.
    EXPECT_EQ(TNFSeAbrasfDao::GetAliqIss(3), 5.0);
    // The phone comes from AllContatoCliFor of client 100 and keeps its punctuation.
    EXPECT_EQ(TNFSeAbrasfDao::GetFoneCliente(100), "(11) 3333-4444");
}

} // namespace

namespace {

TEST_F(CidadesRpsTest, XmlDoLoteDeCadaCidadeIgualAoDeReferencia)
{
    for (const TCidadeTeste& c : kCidades) {
        SCOPED_TRACE(c.nome);
        // GerarXml takes the same note through each city's XML path. Both sides are trimmed, so
        // only leading and trailing whitespace may differ.
        const QByteArray xml = c.xml(1);
        QFile referencia(QStringLiteral(KOVA_NFSE_TEST_DATA "/xml/") + QString::fromLatin1(c.nome) + QStringLiteral(".xml"));
        ASSERT_TRUE(referencia.open(QIODevice::ReadOnly));
        EXPECT_EQ(xml.trimmed(), referencia.readAll().trimmed());
        // The formatted CNPJ of the fixture must reach the XML as digits only.
        EXPECT_TRUE(xml.contains("<Cnpj>11222333000181</Cnpj>")) << "CNPJ as digits";
    }
}

// Mauá's batch of the fixture note with some of its lines replaced, written
// beside it; returns the copy's path.
QString LoteDeMauaCom(const QString& pasta, const QList<QPair<QString, QString>>& linhas)
{
    // Each call generates a fresh Mauá lote of note 1. An unreadable result gives an empty path,
    // which callers assert against.
    QFile gerado(TNFSeMauaHandle::GerarTx2(1));
    if (!gerado.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = gerado.readAll();
    // The lote is CP1252, so it is decoded for editing and re-encoded on write, and accented
    // values survive the round trip.
    QString texto = KxCp1252Decode(bytes.constData(), bytes.size());
    for (const auto& [chave, valor] : linhas) {
        // The pattern matches "chave=" at the start of the text or after an LF, up to the CR, so
        // the CR stays in place and \1 puts the LF back. The '=' keeps "Art" from matching longer
        // keys. A key absent from the lote leaves the text unchanged, and chave is used as a raw
        // regex fragment.
        const QRegularExpression linha(QStringLiteral("(^|\n)") + chave + QStringLiteral("=[^\r]*"));
        texto.replace(linha, QStringLiteral("\\1") + chave + QLatin1Char('=') + valor);
    }
    // The copy is always named lote.txs and overwrites any earlier copy in pasta.
    const QString caminho = pasta + QStringLiteral("/lote.txs");
    QFile copia(caminho);
    if (!copia.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    copia.write(KxCp1252Encode(texto));
    return caminho;
}

TEST_F(CidadesRpsTest, ConversorEscapaERecusaChaveDesconhecida)
{
    // One value carries XML-special characters and another is emptied.
    const QString caminho = LoteDeMauaCom(m_pasta.path(), {{QStringLiteral("RazaoSocialTomador"), QStringLiteral("A<B & C")},
                                                           {QStringLiteral("ComplementoTomador"), QString()}});
    ASSERT_FALSE(caminho.isEmpty());
    const QByteArray xml = TNFSeConversor::Converte(caminho, TNFSeCidades::fmAbrasf100, QStringLiteral("Mauá"));
    EXPECT_TRUE(xml.contains("<RazaoSocial>A&lt;B &amp; C</RazaoSocial>")) << xml.constData();
    EXPECT_FALSE(xml.contains("Complemento")) << "an empty value leaves its element out";
    // Overwrites the copy with raw bytes, without CP1252 encoding; the texts passed here are
    // ASCII.
    const auto grava = [&caminho](const QByteArray& texto) {
        QFile f(caminho);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(texto);
    };
    // A minimal lote: the header, one INCLUIR/SALVAR block with NumeroLote, and an item block
    // holding a key the Mauá layout does not know.
    grava("formato=tx2\r\nINCLUIR\r\nNumeroLote=7\r\nSALVAR\r\nINCLUIRITEM\r\nChaveNova=1\r\nSALVARITEM\r\n");
    try {
        TNFSeConversor::Converte(caminho, TNFSeCidades::fmAbrasf100, QStringLiteral("Mauá"));
        ADD_FAILURE() << "no error";
    } catch (const EKxError& e) {
        // The unknown key is reported upper-cased, and the message names the city passed to
        // Converte.
        EXPECT_EQ(e.Message(), QStringLiteral("-A chave \"CHAVENOVA\" do lote não é conhecida no padrão de Mauá."));
    }
}

} // namespace

namespace {

TEST_F(CidadesRpsTest, FortalezaPeloDataSetIgualAoDeReferencia)
{
    // The caller owns the dataset, and the same one is reused for the second generation below.
    TNFSeDataSet ds;
    const QByteArray xml = TNFSeFortalezaHandle::GerarXml(ds, 1);
    QFile referencia(QStringLiteral(KOVA_NFSE_TEST_DATA "/xml/fortaleza.xml"));
    ASSERT_TRUE(referencia.open(QIODevice::ReadOnly));
    EXPECT_EQ(xml.trimmed(), referencia.readAll().trimmed());
    // With ISS withheld: the withheld value and no ISS value.
    EXPECT_EQ(ds.Campo(QStringLiteral("ValorIssRetido")), "15.00");
    EXPECT_EQ(ds.Campo(QStringLiteral("ValorIss")), "");
    // GerarXml closes the record it opened. Otherwise the second call below would hit the
    // open-record refusal shown in FortalezaRecusas.
    EXPECT_FALSE(ds.Aberto()) << "left saved for the next note";

    // Without it, a Simples company writes no ISS value whatever the note holds.
    m_banco.Execute({"Update PedidoNotaImposto Set VlrIssRetido = 0 Where Pk_PedidoNotaImposto = 100",
                     "Update AllEmpresas Set OptanteSimples = '1' Where Pk_Empresas = 1",
                     "Update AllCliFor Set Email = 'a@acao.com.br;b@acao.com.br' Where Pk_CliFor = 100"});
    // The reload makes the generator see the company's new Simples flag.
    RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
    TNFSeFortalezaHandle::GerarXml(ds, 1);
    EXPECT_EQ(ds.Campo(QStringLiteral("ValorIss")), "0.00");
    // Only the first address of the semicolon list is written.
    EXPECT_EQ(ds.Campo(QStringLiteral("EmailTomador")), "a@acao.com.br");
}

TEST_F(CidadesRpsTest, FortalezaRecusas)
{
    // The scripted sink collects the messages raised while it lives, so they can be compared.
    TKxScriptedMessageSink mensagens;
    TNFSeDataSet ds;
    // An unknown note key gives empty XML and one message rather than an exception.
    EXPECT_TRUE(TNFSeFortalezaHandle::GerarXml(ds, 999).isEmpty());
    EXPECT_EQ(mensagens.Texts(), QStringList{TNFSeFortalezaHandle::MsgNotaNaoEncontrada});
    // Incluir opens a record. A second Incluir while it is open throws MsgDataSetAberto.
    ds.Incluir();
    try {
        ds.Incluir();
        ADD_FAILURE() << "no error";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), TNFSeDataSet::MsgDataSetAberto);
    }
    // Only known field names can be set; an unknown one throws.
    EXPECT_THROW(ds.SetCampo(QStringLiteral("CampoNovo"), QStringLiteral("1")), EKxError);
}

} // namespace

namespace {

// Runs the query and returns each row as NUMERO:<coluna>, sorted so that database order does not
// matter. coluna defaults to SITUACAO.
QStringList Numeros(const TSqlComando& comando, const char* coluna = "SITUACAO")
{
    const auto q = comando.CriaQuery();
    q->Open();
    QStringList r;
    for (q->First(); !q->Eof(); q->Next())
        r << q->FieldByName(QStringLiteral("NUMERO"))->AsString() + QLatin1Char(':') +
                 q->FieldByName(QString::fromLatin1(coluna))->AsString();
    r.sort();
    return r;
}

TEST_F(CidadesRpsTest, ListasDeEnvioRetornoEImpressao)
{
    // Series N with model 55 makes note 4 belong to an NF-e series.
    m_banco.Execute({"Insert Into FatSerieNota (Pk_SerieNota, Serie, ModeloDocto, Especie) Values ('N', 'N', '55', 'NF')"});
    InsereNota({2, "000102", "A", 100, 2, 0, "2026-11-04", 1, {{21, "SRV1", 1, 10, "Dois"}}});
    InsereNota({3, "000103", "A", 100, 2, 0, "2026-11-05", 1, {{31, "SRV1", 1, 10, "Tres"}}});
    InsereNota({4, "000104", "N", 100, 2, 0, "2026-11-05", 1, {{41, "SRV1", 1, 10, "NF-e"}}});
    InsereNota({5, "000105", "A", 100, 4, 0, "2026-11-05", 1, {{51, "SRV1", 1, 10, "Cancelada"}}});
    // Note 2 gets a protocol but no NFS-e number, and note 3 gets both.
    m_banco.Execute({
        // 2 waits for the city's answer; 3 was issued.
        "Insert Into NotaEletronica (Pk_NotaEletronica, Fk_PedidoNota, ProtocoloLote) Values (GEN_ID(NOTAELETRONICA, 1), 2, 'P2')",
        "Insert Into NotaEletronica (Pk_NotaEletronica, Fk_PedidoNota, ProtocoloLote, NumeroNfe) "
        "Values (GEN_ID(NOTAELETRONICA, 1), 3, 'P3', '55')",
    });
    const QDate de(2026, 11, 1), ate(2026, 11, 30);
    // Only notes 101 and 102 are listed for sending. Note 3 already has a number, note 4 is of
    // series N, and note 5 carries 4 where the others carry 2. Note 2's protocol turns its status
    // into "Nota já Enviada."
    EXPECT_EQ(Numeros(TNFSeAbrasfDao::SqlNotasEnvio(QString(), de, ate)),
              (QStringList{"000101:Liberada para o Envio.", "000102:Nota já Enviada."}));
    // A series holding quotes and an OR clause matches no note, so it is taken as a value and does
    // not widen the filter.
    EXPECT_EQ(Numeros(TNFSeAbrasfDao::SqlNotasEnvio(QStringLiteral("A' OR '1'='1"), de, ate)), QStringList());
    // Only note 2 waits for an answer: it has a protocol and no number.
    EXPECT_EQ(Numeros(TNFSeAbrasfDao::SqlNotasRetorno(), "PROTOCOLOLOTE"), QStringList{"000102:P2"});
    // Only note 3, which has a number, is listed for printing.
    EXPECT_EQ(Numeros(TNFSeAbrasfDao::SqlNotasImpressao(de, ate), "NUMERONFE"), QStringList{"000103:55"});
    // Note 2 has a NotaEletronica row, so its key is not empty.
    EXPECT_EQ(TNFSeAbrasfDao::GetPkNotaEletronica(2).isEmpty(), false);
}

} // namespace

namespace {

QByteArray Referencia(const char* nome)
{
    QFile arquivo(QStringLiteral(KOVA_NFSE_TEST_DATA "/xml/") + QString::fromLatin1(nome) + QStringLiteral(".xml"));
    // A missing reference yields an empty array, which the callers assert against.
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

// The message of the schema's refusal, or empty when the XML passes.
QString Recusa(const QByteArray& xml, const QString& cidade = QStringLiteral("Mauá"))
{
    try {
        // Valida throws EKxError on refusal, so returning normally means the XML passed.
        TNFSeEsquema::Valida(xml, TNFSeCidades::fmAbrasf100, cidade);
    } catch (const EKxError& e) {
        return e.Message();
    }
    return {};
}

TEST(NFSeEsquema, LoteDeCadaCidadeAceitoPeloEsquemaDoPadrao)
{
    // Every reference except Itajaí's is checked against the Abrasf 1.00 schema under the default
    // city name.
    for (const char* nome : {"saovicente", "duquecaxias", "cascavel", "maua", "santoandre", "guarulhos",
                             "riodejaneiro", "fortaleza"}) {
        SCOPED_TRACE(nome);
        const QByteArray xml = Referencia(nome);
        ASSERT_FALSE(xml.isEmpty());
        EXPECT_EQ(Recusa(xml), QString());
    }
    // Itajaí's own natures of operation lie outside the published list: the
    // reason its lote is written unchecked.
    EXPECT_TRUE(Recusa(Referencia("itajai"), QStringLiteral("Itajaí")).contains(QStringLiteral("NaturezaOperacao")));
    // The Abrasf, São Paulo and Campinas formats have a schema, and Cubatão's does not.
    EXPECT_TRUE(TNFSeEsquema::PossuiEsquema(TNFSeCidades::fmAbrasf100));
    EXPECT_TRUE(TNFSeEsquema::PossuiEsquema(TNFSeCidades::fmSaoPaulo));
    EXPECT_TRUE(TNFSeEsquema::PossuiEsquema(TNFSeCidades::fmCampinas));
    EXPECT_FALSE(TNFSeEsquema::PossuiEsquema(TNFSeCidades::fmCubatao));
}

TEST(NFSeEsquema, ArquivoPublicadoGuardaONamespaceDeUmaBarraELoteVaiNoDeDuas)
{
    // The shipped file keeps the publication's one-slash namespace; the check
    // still takes the lotes in the two-slash one the cities use.
    QFile publicado(QStringLiteral(":/nfse/esquemas/abrasf/nfse.xsd"));
    ASSERT_TRUE(publicado.open(QIODevice::ReadOnly));
    const QByteArray arquivo = publicado.readAll();
    EXPECT_TRUE(arquivo.contains("targetNamespace=\"http:/www.abrasf.org.br/nfse.xsd\""));
    EXPECT_TRUE(arquivo.contains("xmlns=\"http:/www.abrasf.org.br/nfse.xsd\""));
    // The converter's constant holds the two-slash namespace, the one the lotes carry.
    EXPECT_EQ(QByteArray(TNFSeConversor::NamespaceAbrasf), QByteArray("http://www.abrasf.org.br/nfse.xsd"));
    const QByteArray xml = Referencia("maua");
    ASSERT_TRUE(xml.contains("<EnviarLoteRpsEnvio xmlns=\"http://www.abrasf.org.br/nfse.xsd\">"));
    EXPECT_EQ(Recusa(xml), QString());
}

TEST(NFSeEsquema, LoteQuebradoRecusadoNomeandoOElemento)
{
    const QByteArray valido = Referencia("maua");
    ASSERT_FALSE(valido.isEmpty());
    struct TCaso {
        const char* de;
        const char* para;
        const char* elemento;
    };
    // Each case swaps one fragment of Mauá's valid reference for a broken or missing one. The
    // refusal must carry Mauá's header and name the element.
    const TCaso casos[] = {
        {"<ValorServicos>300.00</ValorServicos>", "<ValorServicos>-300.00</ValorServicos>", "ValorServicos"},
        {"<Cnpj>12345678000195</Cnpj>", "<Cnpj>1234567800019</Cnpj>", "Cnpj"},
        {"<NaturezaOperacao>2</NaturezaOperacao>", "<NaturezaOperacao>7</NaturezaOperacao>", "NaturezaOperacao"},
        {"<Uf>SP</Uf>", "<Uf>SAO</Uf>", "Uf"},
        {"<DataEmissao>2026-11-03T00:00:00</DataEmissao>", "<DataEmissao>03/11/2026</DataEmissao>", "DataEmissao"},
        {"<Aliquota>0.05</Aliquota>", "<Aliquota>0.123456</Aliquota>", "Aliquota"},
        {"<ItemListaServico>02917</ItemListaServico>", "", "ItemListaServico"},  // required, left out
        {" versao=\"1.00\"", "", "versao"},
        {"<Status>1</Status>", "<Status>1</Status><Extra>1</Extra>", "Extra"},
        // The published file's one-slash spelling is not the namespace the
        // cities take.
        {"xmlns=\"http://www.abrasf.org.br/nfse.xsd\"", "xmlns=\"http:/www.abrasf.org.br/nfse.xsd\"",
         "EnviarLoteRpsEnvio"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.elemento);
        QByteArray xml = valido;
        // Guards against a changed reference file silently turning a case into a no-op.
        ASSERT_TRUE(xml.contains(c.de));
        xml.replace(c.de, c.para);
        const QString recusa = Recusa(xml);
        EXPECT_TRUE(recusa.startsWith(QStringLiteral("-O XML do lote de Mauá não passou na validação do esquema:\n")))
            << recusa.toStdString();
        EXPECT_TRUE(recusa.contains(QString::fromLatin1(c.elemento))) << recusa.toStdString();
    }
    // Cutting the document in half leaves it malformed, and it is still refused under the same
    // header.
    EXPECT_TRUE(Recusa(valido.left(valido.size() / 2)).startsWith(QStringLiteral("-O XML do lote de Mauá")));
}

TEST_F(CidadesRpsTest, ConversorConfereOEsquemaAntesDeDevolverOXml)
{
    // A value the schema refuses stops the lote in the converter, by name.
    QString caminho = LoteDeMauaCom(m_pasta.path(), {{QStringLiteral("SerieRps"), QStringLiteral("SERIE1")}});
    try {
        TNFSeConversor::Converte(caminho, TNFSeCidades::fmAbrasf100, QStringLiteral("Mauá"));
        ADD_FAILURE() << "no error";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("'Serie'"))) << e.Message().toStdString();
    }
    // The same lote unchecked, as Itajaí's is written.
    EXPECT_FALSE(TNFSeConversor::Converte(caminho, TNFSeCidades::fmAbrasf100, QStringLiteral("Mauá"), false).isEmpty());
}

TEST_F(CidadesRpsTest, ObraDeConstrucaoCivilNoGrupoQueOEsquemaNomeia)
{
    // CodigoObra and Art go into the group spelled ContrucaoCivil, the name the schema uses.
    const QString caminho = LoteDeMauaCom(m_pasta.path(), {{QStringLiteral("CodigoObra"), QStringLiteral("OB-77")},
                                                           {QStringLiteral("Art"), QStringLiteral("ART-9")}});
    const QByteArray xml = TNFSeConversor::Converte(caminho, TNFSeCidades::fmAbrasf100, QStringLiteral("Mauá"));
    EXPECT_TRUE(xml.contains("<ContrucaoCivil><CodigoObra>OB-77</CodigoObra><Art>ART-9</Art></ContrucaoCivil>"))
        << xml.constData();
}

TEST_F(CidadesRpsTest, TelefoneECepComPontuacaoViajamComoDigitos)
{
    // The converter strips the punctuation: "(11) 9 8765-4321" becomes 11987654321 and "01310-100"
    // becomes 01310100.
    const QString caminho = LoteDeMauaCom(m_pasta.path(), {{QStringLiteral("TelefoneTomador"), QStringLiteral("(11) 9 8765-4321")},
                                                           {QStringLiteral("CepTomador"), QStringLiteral("01310-100")}});
    const QByteArray xml = TNFSeConversor::Converte(caminho, TNFSeCidades::fmAbrasf100, QStringLiteral("Mauá"));
    EXPECT_TRUE(xml.contains("<Telefone>11987654321</Telefone>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<Cep>01310100</Cep>"));
}

} // namespace

namespace {

// Other notes of the fixture set, taken in turn on the same database: each
// lote/item city's XML still passes the schema check inside GerarXml.
TEST_F(CidadesRpsTest, LoteDeCadaCidadeAceitoParaOutrasNotas)
{
    const struct {
        const char* nome;
        QStringList sql;
    } variantes[] = {
        {"ISS não retido", {"Update PedidoNotaImposto Set VlrIssRetido = 0 Where Pk_PedidoNotaImposto = 100"}},
        {"empresa do Simples", {"Update AllEmpresas Set OptanteSimples = '1' Where Pk_Empresas = 1"}},
        {"tomador pessoa física, sem retenções nem títulos",
         {"Update PedidoNota Set Fk_CliFor = 101, Fk_EndComercial = 1010 Where Pk_PedidoNota = 1",
          "Delete From ImpostoRetido", "Delete From FinCRec"}},
    };
    // The variants add up, since each runs its SQL on top of the previous one. The last pass
    // therefore combines ISS not withheld, Simples and pessoa física.
    for (const auto& v : variantes) {
        SCOPED_TRACE(v.nome);
        m_banco.Execute(v.sql);
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        for (const TCidadeTeste& c : kCidades) {
            SCOPED_TRACE(c.nome);
            // GerarXml throws on a schema refusal. The catch turns that into a failure carrying
            // the message, so the loop still tries the remaining cities.
            try {
                EXPECT_TRUE(c.xml(1).contains("<EnviarLoteRpsEnvio"));
            } catch (const EKxError& e) {
                ADD_FAILURE() << e.Message().toStdString();
            }
        }
    }
}

} // namespace
