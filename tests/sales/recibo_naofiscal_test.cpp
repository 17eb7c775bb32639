// The counter receipt of a quotation: its ESC/POS bytes against a kept file,
// alignment in the three letter widths, the port of "ConfigPDV.ini" and the
// failures of the port.
#include "vendas_fixture.h"

#include "impressoranaofiscal.h"

#include "empresa.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

namespace recibo_naofiscal_test {
namespace {

// Set KOVA_REGRAVA_RECIBO=1 to write the kept file again after a deliberate
// change of the receipt (and read it before committing it).
const QString kRecibo = QStringLiteral(KOVA_SALES_TEST_DATA "/recibo_orcamento.bin");

// Returns the file's bytes, or an empty array when the file cannot be opened; the receipt test
// treats that as a missing kept file.
QByteArray Le(const QString& arquivo)
{
    QFile file(arquivo);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Any earlier content is truncated. The ASSERT returns from this helper only, so the calling test
// goes on with the failure recorded.
void Grava(const QString& arquivo, const QByteArray& dados)
{
    QFile file(arquivo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << arquivo.toStdString();
    file.write(dados);
}

// The bytes of one line as the printer gets them, for messages that point at
// the first difference.
std::string Visivel(const QByteArray& bytes)
{
    std::string texto;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n')
            texto += "\\n\n";
        else if (u < 0x20 || u >= 0x7F)
            texto += QStringLiteral("<%1>").arg(u, 2, 16, QLatin1Char('0')).toStdString();
        else
            texto += c;
    }
    return texto;
}

class ReciboTest : public VendasTest {
protected:
    // Gives company 1 and client 100 the fixed data the receipt prints, clears the counter message
    // so no such line appears, and adds a product whose key is longer than its column.
    void SetUp() override
    {
        VendasTest::SetUp();
        m_db.Execute({
            "UPDATE ALLEMPRESAS SET NOMEEMPRESA = 'LOJA MODELO LTDA', IE = '110042490114', "
            "CNPJ = '12.345.678/0001-95', ENDERECO = 'RUA DAS FLORES', NUMERO = '100', COMPLEMENTO = NULL, "
            "CEP = '01001-000', TELEFONE = '(11) 3333-4444', FK_MUNICIPIO = 1 WHERE PK_EMPRESAS = 1",
            "UPDATE ALLCLIFOR SET CPF = '123.456.789-09' WHERE PK_CLIFOR = 100",
            "UPDATE ALLENDCLIFOR SET NUMERO = '45', COMPLEMENTO = 'SALA 2' WHERE FK_CLIFOR = 100",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, PRODATIVO) "
            "VALUES ('PARAFUSO-INOX-10MM', 'PARAFUSO INOX 10MM', 'PARAF INOX', 'P', '1')",
            "UPDATE FATPREFERENCIA SET MENSAGEMPDV = NULL",
            // Goods of formula M1 add to the goods total.
            "UPDATE FATMACRO SET TOTALIZADOR = '1', GERAFINANCEIRO = '1' WHERE PK_MACRO = 'M1'",
        });
        // Reloads company 1 so the session sees the updated row; the preferences reload picks up
        // the cleared message.
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        RecarregaPreferencias();
        // A fresh directory per test holds ConfigPDV.ini and the port files the tests write to.
        m_pasta = std::make_unique<QTemporaryDir>(TKxTestDatabase::WorkDir() + QStringLiteral("/recibo-XXXXXX"));
        ASSERT_TRUE(m_pasta->isValid());
    }

    void TearDown() override
    {
        // SetArquivoConfig is called on the class, so the path is reset here, before the directory
        // goes away, keeping it from reaching the next test.
        TImpressoraNaoFiscal::SetArquivoConfig(QString());
        VendasTest::TearDown();
    }

    // Quotation of client 100 sold by 200: 2 x P1 at 82,00 and 3 x a product
    // whose key is longer than its column, at 10,50 less 10 %; 5 % off the whole.
    qint64 Orcamento()
    {
        TPedidoSaida orcamento;
        NovoPedido(orcamento, "5");
        orcamento.SetFieldAsInteger(TPedidoNota::fk_vendedororcamento, 200);
        orcamento.SetFieldAsDateTime(TPedidoSaida::dataValidade, QDateTime(QDate(2026, 12, 31), QTime()));
        // Adds the long-key product; the item GetItems returns is then edited for a 10 % discount
        // and its short description.
        NovoItem(orcamento, "PARAFUSO-INOX-10MM", "3", "10.5");
        TItemPedidoNota* item = orcamento.GetItems();
        item->Edit();
        item->SetFieldDecimal(TItemPedidoNota::percDesconto, Dec("10"));
        item->SetFieldAsString(TItemPedidoNota::descricaoRed, QStringLiteral("PARAF INOX"));
        item->Post();
        orcamento.SetFieldDecimal(TPedidoNota::percDesconto, Dec("5"));
        Salva(orcamento);
        // Returns the key so each receipt reloads the saved quotation instead of reusing this
        // object.
        return orcamento.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    }

    // Builds the receipt from the saved quotation with a fixed time and terminal name, so its
    // bytes repeat from run to run.
    QByteArray Recibo(qint64 chave, const QDateTime& quando, const QString& terminal)
    {
        TPedidoSaida orcamento;
        orcamento.LoadByPk(chave);
        return TPedidoSaidaHandle::ReciboNaoFiscal(orcamento, quando, terminal);
    }

    // "ConfigPDV.ini" of the test naming the port.
    void ConfiguraPorta(const QString& porta)
    {
        // Written with CRLF line ends under [Config], then set as the file the printer class
        // reads.
        const QString arquivo = m_pasta->filePath(QStringLiteral("ConfigPDV.ini"));
        Grava(arquivo, (QStringLiteral("[Config]\r\nPortaNaoFiscal=") + porta + QStringLiteral("\r\n")).toUtf8());
        TImpressoraNaoFiscal::SetArquivoConfig(arquivo);
    }

    QString Imprime(qint64 chave)
    {
        TPedidoSaida orcamento;
        orcamento.LoadByPk(chave);
        // MensagemDe gives the text of what the call raised; the tests expect '<no exception>'
        // when printing goes through.
        return MensagemDe([&] { TPedidoSaidaHandle::ImprimirOrcamentoNaoFiscal(orcamento); });
    }

    std::unique_ptr<QTemporaryDir> m_pasta;
};

TEST_F(ReciboTest, TwoItemQuotationMatchesTheKeptBytes)
{
    const QByteArray bytes =
        Recibo(Orcamento(), QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7)), QStringLiteral("CAIXA-01"));
    // With KOVA_REGRAVA_RECIBO set, the kept file is rewritten before the comparison, so this run
    // passes by construction.
    if (qEnvironmentVariableIsSet("KOVA_REGRAVA_RECIBO"))
        Grava(kRecibo, bytes);
    const QByteArray esperado = Le(kRecibo);
    ASSERT_FALSE(esperado.isEmpty()) << kRecibo.toStdString();
    // The readable form is compared first, for a diff that points at the line; the raw comparison
    // is the real check.
    EXPECT_EQ(Visivel(bytes), Visivel(esperado));
    EXPECT_EQ(bytes, esperado);
}

TEST_F(ReciboTest, CounterMessageIsCentredInTheNormalLetter)
{
    // The normal letter is 48 columns wide: (48 - 12) / 2 = 18 blanks on each side of VOLTE
    // SEMPRE.
    m_db.Execute({"UPDATE FATPREFERENCIA SET MENSAGEMPDV = 'VOLTE SEMPRE'"});
    RecarregaPreferencias();
    const QByteArray bytes = Recibo(Orcamento(), QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7)), QStringLiteral("X"));
    // Underlined normal letter, 18 blanks either side of the 12 characters.
    const QByteArray linha = QByteArray("\x1b!\x80") + QByteArray(18, ' ') + "VOLTE SEMPRE" + QByteArray(18, ' ') + "\r\n";
    EXPECT_TRUE(bytes.contains(linha)) << Visivel(bytes);
}

// One alignment case: the input text, the letter and alignment codes, and the blanks expected
// before and after.
struct TAlinhamentoCaso {
    const char* Texto;
    int Fonte;
    int Alinhamento;
    int BrancosAntes;
    int BrancosDepois;
};

// Centring puts half the spare width, rounded down, on each side, so 'ABC' in 48 columns gets 22 +
// 22 and the line is 47 wide. Right alignment puts 61 blanks before 'ABC' in the condensed letter
// and 20 in the expanded one.
TEST(ImpressoraNaoFiscal, AlignsInTheWidthOfEachLetter)
{
    using I = TImpressoraNaoFiscal;
    const TAlinhamentoCaso casos[] = {
        {"", I::FonteNormal, I::AlinhaCentro, 24, 24},
        {"ABC", I::FonteNormal, I::AlinhaCentro, 22, 22},  // (48 - 3) div 2
        {"ABC", I::FonteCondensada, I::AlinhaDireita, 61, 0},
        {"ABC", I::FonteExpandida, I::AlinhaDireita, 20, 0},
        {"ABC", I::FonteExpandida, I::AlinhaEsquerda, 0, 0},
        {"ABC", I::FonteNormal, 7, 0, 0},  // any other code is left, unpadded
        // A text past the width is neither cut nor padded.
        {"0123456789012345678901234", I::FonteExpandida, I::AlinhaDireita, 0, 0},
        {"0123456789012345678901234", I::FonteExpandida, I::AlinhaCentro, 0, 0},
    };
    for (const TAlinhamentoCaso& caso : casos) {
        SCOPED_TRACE(std::string(caso.Texto) + " / " + std::to_string(caso.Fonte) + " / " +
                     std::to_string(caso.Alinhamento));
        const QString texto = QString::fromLatin1(caso.Texto);
        EXPECT_EQ(I::Alinha(texto, caso.Fonte, caso.Alinhamento),
                  QString(caso.BrancosAntes, QLatin1Char(' ')) + texto + QString(caso.BrancosDepois, QLatin1Char(' ')));
    }
}

TEST(ImpressoraNaoFiscal, EachLineSetsAllItsModesAndEndsInCrLf)
{
    using I = TImpressoraNaoFiscal;
    I impressora;
    const QByteArray inicio = impressora.Bytes();
    // ESC @ resets the printer and ESC t selects the code table before any line.
    EXPECT_EQ(inicio, QByteArray("\x1b@\x1bt\x10"));
    // Each line starts with ESC ! and its mode bits: 0x09 for condensed and bold, 0xA0 for double
    // width and underline, 0x00 when no mode is on.
    impressora.ImprimeLinhaNaoFiscal(QStringLiteral("Ação"), I::FonteCondensada, true, false, true, I::AlinhaEsquerda);
    impressora.ImprimeLinhaNaoFiscal(QStringLiteral("X"), I::FonteExpandida, false, true, false, I::AlinhaEsquerda);
    impressora.ImprimeLinhaNaoFiscal(I::FimDeLinha, I::FonteExpandida, true, true, true, I::AlinhaCentro);
    impressora.ImprimeLinhaNaoFiscal(QStringLiteral("€Ω"), I::FonteNormal, false, false, false, I::AlinhaEsquerda);
    // Finaliza adds five line ends and then the GS V paper-cut command.
    impressora.Finaliza();
    // Condensed + bold (italic has no command), the text in Windows-1252;
    // double width + underline; the line end alone only moves the paper; a
    // character the code page lacks prints as "?".
    const QByteArray esperado = QByteArray("\x1b!\x09") + "A\xe7\xe3o\r\n" + QByteArray("\x1b!\xa0") + "X\r\n" + "\r\n"
                                + QByteArray("\x1b!\x00", 3) + "\x80?\r\n" + "\r\n\r\n\r\n\r\n\r\n"
                                + QByteArray("\x1dV\x42\x00", 4);
    // Only the bytes after the start sequence are compared.
    EXPECT_EQ(Visivel(impressora.Bytes().mid(inicio.size())), Visivel(esperado));
}

// A COMn name maps to /dev/ttyS(n-1) in any letter case, and blanks around a path are dropped.
// COM0, a name with more after the number, and a plain name all give an empty device.
TEST(ImpressoraNaoFiscal, PortNamesADeviceOrAQueue)
{
    const struct {
        const char* Porta;
        const char* Dispositivo;
    } casos[] = {
        {"COM1", "/dev/ttyS0"}, {"com3", "/dev/ttyS2"}, {" /dev/usb/lp0 ", "/dev/usb/lp0"},
        {"TERMICA", ""},        {"COM0", ""},          {"COM1.txt", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Porta);
        EXPECT_EQ(TImpressoraNaoFiscal::Dispositivo(QString::fromLatin1(caso.Porta)), QString::fromLatin1(caso.Dispositivo));
    }
}

// Section and key match in any letter case, and blanks around '=' are dropped. A key outside
// [Config], a missing key or a missing file all give COM1.
TEST(ImpressoraNaoFiscal, ReadsThePortOfTheConfigSection)
{
    QTemporaryDir pasta(TKxTestDatabase::WorkDir() + QStringLiteral("/pdv-XXXXXX"));
    ASSERT_TRUE(pasta.isValid());
    const QString arquivo = pasta.filePath(QStringLiteral("ConfigPDV.ini"));
    const struct {
        const char* Nome;
        const char* Texto;
        const char* Porta;
    } casos[] = {
        {"section and key in any case", "[outra]\nPortaNaoFiscal=X\n[CONFIG]\nportanaofiscal = /dev/usb/lp1\n", "/dev/usb/lp1"},
        {"key only in another section", "[Outra]\nPortaNaoFiscal=/dev/usb/lp1\n", "COM1"},
        {"no key", "[Config]\nVelocidade=9600\n", "COM1"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        // The same file is rewritten for each case.
        Grava(arquivo, caso.Texto);
        EXPECT_EQ(TImpressoraNaoFiscal::PortaConfigurada(arquivo), QString::fromLatin1(caso.Porta));
    }
    EXPECT_EQ(TImpressoraNaoFiscal::PortaConfigurada(pasta.filePath(QStringLiteral("nenhum.ini"))), QStringLiteral("COM1"));
}

TEST_F(ReciboTest, PrintsTheReceiptOnTheConfiguredPort)
{
    const qint64 chave = Orcamento();
    const QString porta = m_pasta->filePath(QStringLiteral("porta.prn"));
    // An empty file is the configured port, so the written bytes can be read back.
    Grava(porta, QByteArray());
    ConfiguraPorta(porta);
    const QDateTime antes = QDateTime::currentDateTime();
    EXPECT_EQ(Imprime(chave), QStringLiteral("<no exception>"));
    const QDateTime depois = QDateTime::currentDateTime();
    const QByteArray escrito = Le(porta);
    bool confere = false;
    // The receipt stamps the current time to the second and the host name. The test therefore
    // rebuilds it for each whole second from before to after, with milliseconds dropped from the
    // start, and accepts any match.
    for (QDateTime t = antes.addMSecs(-antes.time().msec()); t <= depois && !confere; t = t.addSecs(1))
        confere = escrito == Recibo(chave, t, QSysInfo::machineHostName());
    EXPECT_TRUE(confere) << Visivel(escrito);
}

TEST_F(ReciboTest, WithoutConfigPdvTheUserIsToldAndNothingIsPrinted)
{
    const qint64 chave = Orcamento();
    const QString arquivo = m_pasta->filePath(QStringLiteral("ConfigPDV.ini"));
    // The path is set but the file is never written. The user gets one error message with the hand
    // icon, and no exception escapes.
    TImpressoraNaoFiscal::SetArquivoConfig(arquivo);
    TKxScriptedMessageSink mensagens;
    EXPECT_EQ(Imprime(chave), QStringLiteral("<no exception>"));
    ASSERT_EQ(mensagens.Count(), 1);
    EXPECT_EQ(mensagens.Last().Text, QStringLiteral("Arquivo [") + arquivo + QStringLiteral("] não localizado!"));
    EXPECT_EQ(mensagens.Last().Caption, QStringLiteral("Erro!"));
    EXPECT_EQ(mensagens.Last().Flags & MB_ICONHAND, MB_ICONHAND);
}

TEST_F(ReciboTest, APortThatFailsIsReportedNamingIt)
{
    const qint64 chave = Orcamento();
    // A port inside a directory that does not exist cannot be opened.
    const QString semPasta = m_pasta->filePath(QStringLiteral("nao-existe/lp0"));
    const struct {
        QString Porta;
        const char* Nome;
    } casos[] = {
        {semPasta, "cannot be opened"},
        // Every write to /dev/full fails: the receipt is not taken as printed.
        {QStringLiteral("/dev/full"), "write fails"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        ConfiguraPorta(caso.Porta);
        const QString mensagem = Imprime(chave);
        // Both failures are reported by a message that starts by naming the port in quotes.
        EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Não foi possível imprimir na impressora não fiscal da porta \"")
                                        + caso.Porta + QStringLiteral("\".")))
            << mensagem.toStdString();
    }
    // The failed open creates neither the directory nor the file.
    EXPECT_FALSE(QFileInfo::exists(semPasta));
}

} // namespace
} // namespace recibo_naofiscal_test
