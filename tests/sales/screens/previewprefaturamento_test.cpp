// The pre-billing preview (shows a text file, saves a copy, deletes the file
// on closing) and the report host that order printing reaches, which opens
// templates only from the reports folder.
#include "frmpreviewprefaturamentonnf.h"
#include "impressaopedidos.h"

#include "geradorrelatorio.h"
#include "kxmemo.h"
#include "pedidosaidahandle.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace previewprefaturamento_test {
namespace {

void Grava(const QString& arquivo, const QByteArray& dados)
{
    QFile file(arquivo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(dados);
}

QByteArray Le(const QString& arquivo)
{
    QFile file(arquivo);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(PreviewPreFaturamento, ShowsTheFileSavesACopyAndDeletesItOnClose)
{
    QTemporaryDir pasta(TKxTestDatabase::WorkDir() + QStringLiteral("/preview-XXXXXX"));
    ASSERT_TRUE(pasta.isValid());
    const QString arquivo = pasta.filePath(QStringLiteral("prefat.txt"));
    const QString copia = pasta.filePath(QStringLiteral("copia.txt"));
    Grava(arquivo, "CONTRATO CT-40\r\n  1.234,56\r\n");
    const auto pedeArquivo = TFrmPreviewPreFaturamentoNNF::PedeArquivo;
    QString titulo;
    TFrmPreviewPreFaturamentoNNF::PedeArquivo = [&](QWidget*, const QString& t) {
        titulo = t;
        return copia;
    };
    {
        TFrmPreviewPreFaturamentoNNF form;
        form.SetArquivo(arquivo);
        form.CreateForm();
        form.show();
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Preview do Pre-Faturamento"));
        EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("CONTRATO CT-40\n  1.234,56\n"));
        form.SalvarEmArquivo();
        EXPECT_EQ(titulo, QStringLiteral("Salvar Preview em aquivo."));
        EXPECT_EQ(Le(copia), QByteArray("CONTRATO CT-40\r\n  1.234,56\r\n"));
        EXPECT_TRUE(QFileInfo::exists(arquivo));
        form.reject();
        EXPECT_FALSE(QFileInfo::exists(arquivo));
    }
    EXPECT_TRUE(QFileInfo::exists(copia));
    TFrmPreviewPreFaturamentoNNF::PedeArquivo = pedeArquivo;
}

// Screens of other areas open the preview by its class name and hand it the
// file through its property.
TEST(PreviewPreFaturamento, TakesItsFileThroughThePropertyAndDeletesIt)
{
    QTemporaryDir pasta(TKxTestDatabase::WorkDir() + QStringLiteral("/preview-XXXXXX"));
    ASSERT_TRUE(pasta.isValid());
    const QString arquivo = pasta.filePath(QStringLiteral("prefat.txt"));
    Grava(arquivo, "CONTRATO CT-41\r\n");
    TFrmPreviewPreFaturamentoNNF form;
    ASSERT_TRUE(form.setProperty("Arquivo", arquivo));
    EXPECT_EQ(form.Arquivo(), arquivo);
    form.CreateForm();
    form.show();
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("CONTRATO CT-41\n"));
    form.reject();
    EXPECT_FALSE(QFileInfo::exists(arquivo));
}

TEST(ImpressaoPedidos, TemplatesOpenOnlyFromTheReportsFolder)
{
    QTemporaryDir pasta(TKxTestDatabase::WorkDir() + QStringLiteral("/relatorios-XXXXXX"));
    ASSERT_TRUE(pasta.isValid());
    QDir(pasta.path()).mkdir(QStringLiteral("Relatorios"));
    const QString relatorios = pasta.filePath(QStringLiteral("Relatorios"));
    Grava(relatorios + QStringLiteral("/pedido.fr3"), "<xml/>");
    Grava(pasta.filePath(QStringLiteral("fora.fr3")), "<xml/>");
    TGeradorRelatorio::SetPastaRelatorios(relatorios);
    const auto hooksGerador = TGeradorRelatorio::Hooks;
    const auto hooksImpressao = TPedidoSaidaHandle::HooksImpressao;
    InstalaImpressaoPedidos();
    const auto mensagem = [](const QString& modelo) {
        try {
            TPedidoSaidaHandle::HooksImpressao.ExibeModelo(modelo, QStringLiteral("77"));
        } catch (const EKxError& erro) {
            return erro.Message();
        }
        return QString();
    };

    EXPECT_EQ(mensagem(QStringLiteral("pedido.fr3")), TGeradorRelatorio::MsgIndisponivel);

    QStringList abertos;
    TGeradorRelatorio::Hooks.ExibeModelo = [&](const QString& arquivo, const QString& pk) {
        abertos << arquivo + QLatin1Char(' ') + pk;
    };
    EXPECT_EQ(mensagem(QStringLiteral("pedido.fr3")), QString());
    EXPECT_EQ(mensagem(QStringLiteral("../fora.fr3")),
              QStringLiteral("-O modelo de relatório desta consulta não está na pasta de relatórios do sistema."));
    EXPECT_EQ(abertos, QStringList{QFileInfo(relatorios + QStringLiteral("/pedido.fr3")).canonicalFilePath()
                                   + QStringLiteral(" 77")});

    TGeradorRelatorio::Hooks = hooksGerador;
    TPedidoSaidaHandle::HooksImpressao = hooksImpressao;
    TGeradorRelatorio::SetPastaRelatorios(QString());
}

} // namespace
} // namespace previewprefaturamento_test
