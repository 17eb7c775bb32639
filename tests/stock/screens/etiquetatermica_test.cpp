// Thermal labels written to a pseudo-terminal the test opens, compared byte
// for byte, and the port names a model may hold.
#include "imprimiretqtermicahandle.h"

#include "config.h"
#include "etiqueta.h"
#include "kxexception.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// The test's own pseudo-terminal stands in for the serial device "COMTESTE".
class HandlePty : public TImprimirEtqTermicaHandle {
public:
    QString Escravo;
    QString Dispositivo(const QString& porta) const override
    {
        return porta == QLatin1String("COMTESTE") ? Escravo : TImprimirEtqTermicaHandle::Dispositivo(porta);
    }
};

const char* kLayout = "^XA<%NumPedido%>|<%codprod%>|<%CodBarra%>|<%ClienteLn1%>|<%ClienteLn2%>|"
                      "<%NomeProdLn1%>|<%NomeProdLn2%>^XZ";

class EtiquetaTermicaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_mestre = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(m_mestre, 0);
        ASSERT_EQ(::grantpt(m_mestre), 0);
        ASSERT_EQ(::unlockpt(m_mestre), 0);
        m_handle.Escravo = QString::fromLocal8Bit(::ptsname(m_mestre));
        Modelo("ZEBRA", "TERMICA (zebra)", kLayout, "COMTESTE");
        m_handle.Modelo = "ZEBRA";
    }
    void TearDown() override
    {
        m_handle.FechaPorta();
        if (m_mestre >= 0)
            ::close(m_mestre);
    }

    void Modelo(const char* nome, const char* papel, const char* layout, const char* porta)
    {
        TConfig config(TEtiqueta::Prefixo + QString::fromLatin1(nome));
        config.Load();
        config.SetValue("TamanhoPapel", "String", QString::fromLatin1(papel));
        config.SetValue("LayoutZebra", "String", QString::fromLatin1(layout));
        config.SetValue("PortaImpressora", "String", QString::fromLatin1(porta));
        config.Save();
    }

    // Everything the printer side has received so far.
    QByteArray Recebido()
    {
        QByteArray tudo;
        for (;;) {
            pollfd p{m_mestre, POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0)
                break;
            char buf[4096];
            const ssize_t n = ::read(m_mestre, buf, sizeof buf);
            if (n <= 0)
                break;
            tudo.append(buf, int(n));
        }
        return tudo;
    }

    TKxTestDatabase m_db;
    int m_mestre = -1;
    HandlePty m_handle;
};

TEST_F(EtiquetaTermicaTest, PedidoComQuantidadeTresEscreveTresVezes)
{
    m_handle.Inicia();
    m_handle.ImprimeEtiquetaPedido("123", "7891234", 3, "PARAFUSO", "CLIENTE");
    m_handle.FechaPorta();
    const QByteArray uma = "^XA123|7891234|7891234|CLIENTE||PARAFUSO|^XZ\r\n";
    EXPECT_EQ(Recebido(), uma + uma + uma);
}

TEST_F(EtiquetaTermicaTest, ProdutoNaoTrocaMarcadoresDoPedido)
{
    m_handle.Inicia();
    m_handle.ImprimeEtiquetaProduto("7891234", "PORCA");
    m_handle.FechaPorta();
    EXPECT_EQ(Recebido(), QByteArray("^XA<%NumPedido%>|<%codprod%>|7891234|<%ClienteLn1%>|<%ClienteLn2%>|"
                                     "PORCA|^XZ\r\n"));
}

TEST_F(EtiquetaTermicaTest, NomesCortadosEm38E76)
{
    struct Caso {
        int tamanho;
        int ln1, ln2;
    } casos[] = {{50, 38, 12}, {38, 38, 0}, {90, 38, 38}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tamanho);
        QString nome;
        for (int i = 0; i < c.tamanho; ++i)
            nome += QChar('A' + i % 26);
        const QString cheio = TImprimirEtqTermicaHandle::PreencheLayout("<%ClienteLn1%>|<%ClienteLn2%>|"
                                                                       "<%NomeProdLn1%>|<%NomeProdLn2%>",
                                                                       true, "1", "2", nome, nome);
        const QStringList partes = cheio.split('|');
        EXPECT_EQ(partes[0], nome.left(c.ln1));
        EXPECT_EQ(partes[1], nome.mid(38, c.ln2));
        EXPECT_EQ(partes[2], nome.left(c.ln1));
        EXPECT_EQ(partes[3], nome.mid(38, c.ln2));
    }
}

TEST_F(EtiquetaTermicaTest, PortaRecusadaAntesDeQualquerEtiqueta)
{
    struct Caso {
        const char* porta;
    } casos[] = {{"COM77"}, {"/etc/passwd"}, {"/dev/ttyS0/../../tmp/x"}, {"../x"}, {""}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.porta);
        Modelo("ZEBRA", "TERMICA (zebra)", kLayout, c.porta);
        try {
            m_handle.Inicia();
            FAIL() << "sem recusa";
        } catch (const EKxError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8("-Não foi possível abrir a porta ") + c.porta + ".");
        }
        EXPECT_FALSE(m_handle.PortaAberta());
        EXPECT_THROW(m_handle.ImprimeEtiquetaProduto("1", "X"), EKxError);
    }
    EXPECT_EQ(Recebido(), QByteArray());
}

TEST_F(EtiquetaTermicaTest, NomesDePortaPermitidos)
{
    TImprimirEtqTermicaHandle h;
    EXPECT_EQ(h.Dispositivo("COM1"), "/dev/ttyS0");
    EXPECT_EQ(h.Dispositivo("com3"), "/dev/ttyS2");
    EXPECT_EQ(h.Dispositivo("/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(h.Dispositivo("/dev/ttyACM12"), "/dev/ttyACM12");
    EXPECT_EQ(h.Dispositivo("/dev/sda"), "");
    EXPECT_EQ(h.Dispositivo("COM0"), "");
    EXPECT_EQ(h.Dispositivo("LPT1"), "");
}

TEST_F(EtiquetaTermicaTest, QuantidadeFracionadaArredondaParaCima)
{
    struct Caso {
        qint64 unidades;
        int escala;
        int etiquetas;
    } casos[] = {{3, 0, 3}, {25, 1, 3}, {21, 1, 3}, {2000, 3, 2}, {0, 0, 0}, {-1, 0, 0}};
    for (const Caso& c : casos)
        EXPECT_EQ(TImprimirEtqTermicaHandle::QuantidadeEtiquetas(TKxDecimal(c.unidades, c.escala)), c.etiquetas)
            << c.unidades << "/" << c.escala;
}

TEST_F(EtiquetaTermicaTest, ModelosListadosSemPrefixo)
{
    Modelo("A4", "A4", "", "");
    EXPECT_EQ(TEtiquetaDAO::Modelos(), QStringList({"A4", "ZEBRA"}));
    TEtiqueta comum;
    ASSERT_TRUE(comum.Carrega("A4"));
    EXPECT_FALSE(comum.Termica());
    EXPECT_EQ(comum.PortaImpressora, "");
}

} // namespace
