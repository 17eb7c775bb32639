// The thermal label screen offscreen: an order's items and a product range
// found, marked and written to a pseudo-terminal the test opens.
#include "frmimprimiretqtermica.h"

#include "config.h"
#include "etiqueta.h"
#include "imprimiretqtermicahandle.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxdatasource.h"
#include "kxmessagesink.h"
#include "testdatabase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// The test's pseudo-terminal stands in for the device "COMTESTE".
class HandleTela : public TImprimirEtqTermicaHandle {
public:
    QString Escravo;
    QString Dispositivo(const QString& porta) const override
    {
        return porta == QLatin1String("COMTESTE") ? Escravo : TImprimirEtqTermicaHandle::Dispositivo(porta);
    }
};

class EtiquetaTermicaTelaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_mestre = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(m_mestre, 0);
        ASSERT_EQ(::grantpt(m_mestre), 0);
        ASSERT_EQ(::unlockpt(m_mestre), 0);
        Modelo("PEQUENA", "<%NumPedido%>|<%CodProd%>|<%NomeProdLn1%>|<%ClienteLn1%>", "COMTESTE");
        Modelo("ZZ FORA", "X", "/tmp/etiqueta");
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (500, 'MERCADO CENTRAL', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAORED, CODIGOBARRA, PRODATIVO) VALUES ('P1', 'PARAFUSO', "
            "'7890001', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAORED, CODIGOBARRA, PRODATIVO) VALUES ('P2', 'PORCA', "
            "'7890002', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAORED, CODIGOBARRA, PRODATIVO) VALUES ('P3', 'ARRUELA', "
            "'7890003', '1')",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, NUMERO, FK_CLIFOR, FK_EMPRESA, TIPODOCUMENTO) "
            "VALUES (900, '4711', 500, 1, '1')",
            "INSERT INTO PEDIDOSAIDA (PK_PEDIDONOTA) VALUES (900)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE) "
            "VALUES (901, 900, 'P1', 2)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE) "
            "VALUES (902, 900, 'P2', 1.5)",
        });
        m_tela.CreateForm();
        auto handle = std::make_unique<HandleTela>();
        handle->Escravo = QString::fromLocal8Bit(::ptsname(m_mestre));
        m_tela.Handle = std::move(handle);
    }
    void TearDown() override
    {
        m_tela.Handle->FechaPorta();
        if (m_mestre >= 0)
            ::close(m_mestre);
    }

    void Modelo(const char* nome, const char* layout, const char* porta)
    {
        TConfig config(TEtiqueta::Prefixo + QString::fromLatin1(nome));
        config.Load();
        config.SetValue("TamanhoPapel", "String", TEtiqueta::PapelTermico);
        config.SetValue("LayoutZebra", "String", QString::fromLatin1(layout));
        config.SetValue("PortaImpressora", "String", QString::fromLatin1(porta));
        config.Save();
    }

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
    TFrmImprimirEtqTermica m_tela;
};

TEST_F(EtiquetaTermicaTelaTest, PedidoImprimeCadaItemMarcadoPelaQuantidadeArredondadaParaCima)
{
    EXPECT_EQ(m_tela.cbModeloPedido->currentText(), "PEQUENA");
    // A product search first: the order search takes the shared result over.
    m_tela.lcProdutoInicial->SetValorCampo("P1");
    m_tela.btnBuscarProdutosClick();
    m_tela.edtNumeroPedido->setText("4711");
    m_tela.btnBuscarPedidoClick();
    ASSERT_EQ(m_tela.Resultado()->RecordCount(), 2);
    EXPECT_EQ(m_tela.grdPedido->DataSource()->DataSet(), m_tela.Resultado());
    EXPECT_EQ(m_tela.grdProdutos->DataSource(), nullptr);
    EXPECT_EQ(m_tela.edtQuantidade->text(), "2.0000");

    m_tela.Todos(m_tela.grdPedido);
    m_tela.btnImprimirPedidoClick();
    const QByteArray p1 = "4711|7890001|PARAFUSO|MERCADO CENTRAL\r\n";
    const QByteArray p2 = "4711|7890002|PORCA|MERCADO CENTRAL\r\n";
    EXPECT_EQ(Recebido(), p1 + p1 + p2 + p2);

    // The quantity typed for the current row is what prints; only the marked row.
    m_tela.Todos(m_tela.grdPedido);
    m_tela.Resultado()->First();
    m_tela.edtQuantidade->setText("1");
    m_tela.edtQuantidadeExit();
    m_tela.grdPedido->SetRowSelected(true);
    m_tela.btnImprimirPedidoClick();
    EXPECT_EQ(Recebido(), p1);
}

TEST_F(EtiquetaTermicaTelaTest, FaixaDeProdutosUmaEtiquetaPorProdutoMarcado)
{
    m_tela.cbModeloProdutos->setCurrentText("PEQUENA");
    m_tela.Resultado();
    m_tela.btnBuscarProdutosClick();  // no range: nothing found
    EXPECT_EQ(m_tela.Resultado()->RecordCount(), 0);
    m_tela.lcProdutoInicial->SetValorCampo("P2");
    m_tela.lcProdutoFinal->SetValorCampo("P3");
    m_tela.btnBuscarProdutosClick();
    ASSERT_EQ(m_tela.Resultado()->RecordCount(), 2);
    m_tela.Todos(m_tela.grdProdutos);
    m_tela.btnImprimirProdutosClick();
    EXPECT_EQ(Recebido(), QByteArray("<%NumPedido%>|<%CodProd%>|PORCA|<%ClienteLn1%>\r\n"
                                     "<%NumPedido%>|<%CodProd%>|ARRUELA|<%ClienteLn1%>\r\n"));
}

TEST_F(EtiquetaTermicaTelaTest, PortaForaDosDispositivosRecusadaSemEscrever)
{
    m_tela.edtNumeroPedido->setText("4711");
    m_tela.btnBuscarPedidoClick();
    m_tela.Todos(m_tela.grdPedido);
    m_tela.cbModeloPedido->setCurrentText("ZZ FORA");
    TKxScriptedMessageSink caixas;
    m_tela.btnImprimirPedido->click();
    EXPECT_EQ(caixas.Texts(), QStringList{"-Não foi possível abrir a porta /tmp/etiqueta."});
    EXPECT_TRUE(Recebido().isEmpty());
    EXPECT_FALSE(m_tela.Handle->PortaAberta());
}

}  // namespace
