// The lot registration dialog of an order or note item, offscreen: the
// registrations pre-marked from the quantity, the warning when fewer are
// free, the quantity check at "&Finalizar"; and the image search, which
// hands only existing document and picture files to the desktop.
#include "frmbuscaimagensnnf.h"
#include "frmitemnotaprodutoloteregistro.h"

#include "itemloteregistrohandle.h"
#include "kxmessagesink.h"
#include "testdatabase.h"
#include "kxsql.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace test_frames_lotes {
namespace {

class LoteDialogoTest : public ::testing::Test {
protected:
    // Product P1 with five free registrations, one lot; order 1 of client 100, item 11.
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_CLIFOR) VALUES (1, 100)",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO) VALUES (11, 1, 'P1')",
            "INSERT INTO PRODUTOLOTE (PK_PRODUTOLOTE, FK_PRODUTO, DATAENTRADA) VALUES (1, 'P1', '2026-01-01')",
        });
        QStringList registros;
        for (int n = 1; n <= 5; ++n)
            registros << QStringLiteral("INSERT INTO PRODUTOLOTEREGISTRO (PK_PRODUTOLOTEREGISTRO, FK_PRODUTOLOTE, "
                                        "REGISTRO) VALUES (%1, 1, 'S%1')")
                             .arg(100 + n);
        m_db.Execute(registros);
    }

    TfrmItemNotaProdutoLoteRegistro::TParametros Parametros(const char* quantidade)
    {
        TfrmItemNotaProdutoLoteRegistro::TParametros parametros;
        parametros.Item = 11;
        parametros.Produto = QStringLiteral("P1");
        parametros.CliFor = 100;
        TKxDecimal::TryParse(QString::fromLatin1(quantidade), &parametros.Quantidade);
        parametros.PedidoNota = 1;
        parametros.Status = 1;
        parametros.TipoDocumento = TItemLoteRegistroHandle::TipoPedidoSaida;
        return parametros;
    }

    static QList<int> Marcados(const TfrmItemNotaProdutoLoteRegistro& dialogo)
    {
        QList<int> linhas;
        for (int linha = 0; linha < dialogo.gdDisponiveis->rowCount(); ++linha)
            if (dialogo.DisponivelMarcado(linha))
                linhas << linha;
        return linhas;
    }

    TKxTestDatabase m_db;
    TKxScriptedMessageSink m_caixas;
};

TEST_F(LoteDialogoTest, OpeningMarksOneRegistrationPerWholeUnitOrWarns)
{
    const struct {
        const char* quantidade;
        int livres;  // registrations left free
        QList<int> marcados;
        bool finalizar;
        const char* aviso;
    } casos[] = {
        {"3", 5, {0, 1, 2}, true, nullptr},
        {"2.5", 5, {0, 1}, true, nullptr},
        {"6", 5, {}, true, "A quantidade solicitada: 6 é MAIOR QUE a quatidade disponível: 5\r\nCancele a operação!"},
        {"1", 0, {}, false, "A quantidade solicitada: 1 é MAIOR QUE a quatidade disponível: 0\r\nCancele a operação!"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.quantidade);
        m_caixas.Clear();
        m_db.Execute({QStringLiteral("UPDATE PRODUTOLOTEREGISTRO SET FK_PRODUTOLOTEREGISTROSTATUS = "
                                     "CASE WHEN PK_PRODUTOLOTEREGISTRO <= %1 THEN 1 ELSE 2 END")
                          .arg(100 + caso.livres)});
        TfrmItemNotaProdutoLoteRegistro dialogo(Parametros(caso.quantidade));
        dialogo.Carrega();
        EXPECT_EQ(dialogo.Ativa(), !caso.marcados.isEmpty());
        EXPECT_EQ(Marcados(dialogo), caso.marcados);
        EXPECT_EQ(dialogo.Handle()->QtdeInclusao(), caso.marcados.size());
        EXPECT_EQ(dialogo.btnFinish->isEnabled(), caso.finalizar);
        EXPECT_EQ(m_caixas.Texts(),
                  caso.aviso ? QStringList{QString::fromUtf8(caso.aviso)} : QStringList());
        EXPECT_TRUE(dialogo.grpItem->title().endsWith(QStringLiteral("P1")));
    }
}

TEST_F(LoteDialogoTest, FinishRefusesMoreRegistrationsThanTheQuantityThenSaves)
{
    TfrmItemNotaProdutoLoteRegistro dialogo(Parametros("2"));
    dialogo.Carrega();
    ASSERT_TRUE(dialogo.Ativa());
    dialogo.MarcaDisponivel(4, true);
    EXPECT_FALSE(dialogo.Finaliza());
    EXPECT_EQ(m_caixas.Texts(),
              QStringList{QStringLiteral("Erro na quatidade solicitada: [2]. Veja a quantidade selecionada!")});
    EXPECT_TRUE(kxsql::Select(m_db.Connection(), QStringLiteral("SELECT 1 FROM ITEMPEDIDOPRODLOTEREGISTRO")).isEmpty());

    dialogo.MarcaDisponivel(4, false);
    EXPECT_TRUE(dialogo.Finaliza());
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    const QVector<kxsql::TRow> baixados = kxsql::Select(
        m_db.Connection(), QStringLiteral("SELECT PK_PRODUTOLOTEREGISTRO FROM PRODUTOLOTEREGISTRO "
                                          "WHERE FK_PRODUTOLOTEREGISTROSTATUS = 2 ORDER BY 1"));
    ASSERT_EQ(baixados.size(), 2);
    EXPECT_EQ(baixados[0][0].toInt(), 101);
    EXPECT_EQ(baixados[1][0].toInt(), 102);

    // Opened again, the item's two registrations are listed and nothing is pre-marked.
    TfrmItemNotaProdutoLoteRegistro reaberto(Parametros("2"));
    reaberto.Carrega();
    EXPECT_FALSE(reaberto.Ativa());
    EXPECT_EQ(reaberto.gdItem->rowCount(), 2);
}

TEST_F(LoteDialogoTest, ASaveFailureIsToldAndNothingChanges)
{
    m_db.Execute({"CREATE EXCEPTION E_LOTE_DIALOGO 'registro travado'",
                  "CREATE TRIGGER T_LOTE_DIALOGO FOR PRODUTOLOTEREGISTRO BEFORE UPDATE AS BEGIN "
                  "IF (NEW.PK_PRODUTOLOTEREGISTRO = 102) THEN EXCEPTION E_LOTE_DIALOGO; END"});
    TfrmItemNotaProdutoLoteRegistro dialogo(Parametros("2"));
    dialogo.Carrega();
    dialogo.Ativa();
    EXPECT_TRUE(dialogo.Finaliza());
    EXPECT_EQ(m_caixas.Texts(), QStringList{QString::fromUtf8("Erro na execução de mudança de status!")});
    EXPECT_TRUE(kxsql::Select(m_db.Connection(), QStringLiteral("SELECT 1 FROM ITEMPEDIDOPRODLOTEREGISTRO")).isEmpty());
    EXPECT_TRUE(kxsql::Select(m_db.Connection(),
                              QStringLiteral("SELECT 1 FROM PRODUTOLOTEREGISTRO WHERE FK_PRODUTOLOTEREGISTROSTATUS = 2"))
                    .isEmpty());
}

TEST(BuscaImagensTest, OnlyExistingDocumentAndPictureFilesAreOpened)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const auto cria = [&pasta](const QString& nome, bool executavel) {
        const QString caminho = pasta.filePath(nome);
        QFile arquivo(caminho);
        arquivo.open(QIODevice::WriteOnly);
        arquivo.write("x");
        arquivo.close();
        if (executavel)
            arquivo.setPermissions(arquivo.permissions() | QFileDevice::ExeOwner);
        return caminho;
    };
    const QString foto = cria(QStringLiteral("foto.JPG"), false);
    const QString laudo = cria(QStringLiteral("laudo.pdf"), false);
    const QString script = cria(QStringLiteral("abre.sh"), true);
    const QString pdfExecutavel = cria(QStringLiteral("falso.pdf"), true);
    const QString programa = cria(QStringLiteral("setup.exe"), false);
    QFile::link(script, pasta.filePath(QStringLiteral("atalho.pdf")));
    const struct {
        QString caminho;
        bool permitido;
    } casos[] = {
        {foto, true},
        {laudo, true},
        {script, false},
        {pdfExecutavel, false},
        {programa, false},
        {pasta.filePath(QStringLiteral("atalho.pdf")), false},
        {pasta.filePath(QStringLiteral("sumiu.pdf")), false},
        {pasta.path(), false},
        {QString(), false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TfrmBuscaImagensNNF::ArquivoPermitido(caso.caminho), caso.permitido) << caso.caminho.toStdString();
}

TEST(BuscaImagensTest, AProgramPathIsRefusedAndNeverReachesTheDesktop)
{
    TKxTestDatabase db;
    QTemporaryDir pasta;
    const QString script = pasta.filePath(QStringLiteral("abre.sh"));
    QFile arquivo(script);
    arquivo.open(QIODevice::WriteOnly);
    arquivo.close();
    arquivo.setPermissions(arquivo.permissions() | QFileDevice::ExeOwner);
    const QString foto = pasta.filePath(QStringLiteral("foto.png"));
    QFile imagem(foto);
    imagem.open(QIODevice::WriteOnly);
    imagem.close();
    db.Execute({
        "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_CLIFOR) VALUES (1, 100)",
        "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO) VALUES (11, 1, 'P1')",
        "INSERT INTO GRUPOLOTE (PK_GRUPOLOTE, FK_GRUPOPROD) VALUES (1, 5)",
        "INSERT INTO GRUPOLOTEREGISTRO (PK_GRUPOLOTEREGISTRO, FK_GRUPOLOTE, REGISTRO) VALUES (301, 1, 'G1')",
        "INSERT INTO ITEMPEDIDOGRUPOLOTEREGISTRO (PK_ITEMPEDIDOGRUPOLOTEREGISTRO, FK_ITEMPEDIDO, "
        "FK_GRUPOLOTEREGISTRO) VALUES (1, 11, 301)",
        QStringLiteral("INSERT INTO GRUPOLOTEREGISTROIMAGENS (PK_GRUPOLOTEREGISTROIMAGENS, FK_GRUPOLOTEREGISTRO, "
                       "CAMINHOIMAGEM) VALUES (1, 301, '%1')")
            .arg(script),
    });
    TKxScriptedMessageSink caixas;
    QStringList abertos;
    const auto abridor = TfrmBuscaImagensNNF::AbreArquivo;
    TfrmBuscaImagensNNF::AbreArquivo = [&abertos](const QString& caminho) {
        abertos << caminho;
        return true;
    };
    TfrmBuscaImagensNNF dialogo;
    EXPECT_FALSE(dialogo.Carrega(QStringLiteral("OUTRO"), 1));
    EXPECT_EQ(caixas.Texts(), QStringList{QString::fromUtf8("Não existem dados com esse filtro!")});
    EXPECT_FALSE(dialogo.btnAbrirArquivo->isEnabled());
    ASSERT_TRUE(dialogo.Carrega(QStringLiteral("P1"), 1));
    EXPECT_TRUE(dialogo.btnAbrirArquivo->isEnabled());
    EXPECT_ANY_THROW(dialogo.btnAbrirArquivoClick());
    EXPECT_TRUE(abertos.isEmpty());

    db.Execute({QStringLiteral("UPDATE GRUPOLOTEREGISTROIMAGENS SET CAMINHOIMAGEM = '%1'").arg(foto)});
    ASSERT_TRUE(dialogo.Carrega(QStringLiteral("P1"), 1));
    dialogo.btnAbrirArquivoClick();
    EXPECT_EQ(abertos, QStringList{foto});
    TfrmBuscaImagensNNF::AbreArquivo = abridor;
}

} // namespace
} // namespace test_frames_lotes
