// Barueri's remittance file written and its return stored from the menu, and
// Cubatão's file written from its screen with the file name kept per user.
#include "nfse_fixture.h"

#include "frmnfsecubataonnf.h"
#include "frmnotaeletronicabarueri.h"
#include "frmretornonotaeletronicabarueri.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "menutestes.h"
#include "nfsecubataohandle.h"
#include "nfsescreens.h"
#include "notaeletronicabaruerihandle.h"
#include "sqlcomando.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class BarueriTelasTest : public nfseteste::NfseTest {
protected:
    BarueriTelasTest() : m_menu(m_banco, RegisterNfseScreens)
    {
        m_banco.Execute({
            "Update AllEndCliFor Set Faturamento = '1' Where Pk_EndCliFor In (1000, 1010, 1020, 1030)",
            "Update AllEndCliFor Set Fk_Pais = 1058",
        });
    }

    template <class T>
    T* Abre(const char* apelido, const char* nome)
    {
        TKxScriptedMessageSink mensagens;
        QWidget* janela = nullptr;
        m_menu.AbreFolha(apelido, QStringLiteral("actVendasNotaFiscalEletronica"), QString::fromUtf8(nome), mensagens,
                         janela);
        EXPECT_EQ(mensagens.Count(), 0) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
        return qobject_cast<T*>(janela);
    }

    static void Serie(TKxLocateCode* serie, const char* valor)
    {
        serie->DataSource()->DataSet()->FieldByName(QStringLiteral("FK_SERIENOTA"))->SetAsString(QString::fromLatin1(valor));
    }

    QVariant Valor(const QString& sql) { return TSqlComando{sql, {}}.PrimeiroValor(); }

    TKxMenuTeste m_menu;
};

TEST_F(BarueriTelasTest, RemessaEscritaERetornoGravadoPeloMenu)
{
    InsereNota({1, "000123", "A", 100, 2, 0, "2026-11-03", 1, {{11, "SRV1", 1, 400, "Consultoria"}}});
    const QString caminho = Pasta() + QStringLiteral("/barueri_tela.txt");
    QFile::remove(caminho);

    auto* envio = Abre<TFrmNotaEletronicaBarueri>("actEnvioNFeBarueri", "Envio Nota Eletronica - Barueri");
    ASSERT_NE(envio, nullptr);
    {
        TKxScriptedMessageSink mensagens;
        envio->Navega(2);
        envio->DtIni->setText(QStringLiteral("01/11/2026"));
        envio->DtFin->setText(QStringLiteral("30/11/2026"));
        envio->EdtFileName->setText(caminho);
        Serie(envio->fk_serie, "A");
        envio->Navega(2);
        ASSERT_EQ(envio->Pages->currentWidget(), envio->TbNotas) << mensagens.Texts().join('|').toStdString();
        ASSERT_EQ(envio->Handle()->Notas()->RecordCount(), 1);
        // Nothing ticked: said so, nothing written.
        envio->Navega(2);
        EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("Nenhuma nota foi seleciona")});
        EXPECT_FALSE(QFile::exists(caminho));
        envio->Navega(1);
        envio->BtnTodas->click();
        envio->Navega(2);
        EXPECT_EQ(envio->Handle()->Resultado()->RecordCount(), 1);
    }
    EXPECT_TRUE(QFile::exists(caminho));
    EXPECT_FALSE(Valor(QStringLiteral("SELECT DTTRANSMISSAO FROM NOTAELETRONICA WHERE FK_PEDIDONOTA = 1")).isNull());
    m_menu.FechaTelas();

    const QString retorno = Pasta() + QStringLiteral("/barueri_retorno_tela.txt");
    {
        QFile f(retorno);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray linha = "2XXXXX000888202611041015001234567890ABCDEFGHIJKLMNA   123       ";
        f.write("1CABECALHO\r\n" + linha.leftJustified(107, ' ') + "ACAO CONSULTORES\r\n9\r\n");
    }
    auto* leitura = Abre<TFrmRetornoNotaEletronicaBarueri>("actRetornoNFeBarueri", "Retorno Nota Eletronica - Barueri");
    ASSERT_NE(leitura, nullptr);
    {
        TKxScriptedMessageSink mensagens;
        leitura->Navega(2);
        leitura->EdtFileName->setText(retorno);
        leitura->Navega(2);
        ASSERT_EQ(leitura->Pages->currentWidget(), leitura->TabSheet1) << mensagens.Texts().join('|').toStdString();
        EXPECT_EQ(leitura->Handle()->Retorno()->RecordCount(), 1);
        leitura->Navega(2);
        EXPECT_EQ(mensagens.Count(), 0) << mensagens.Texts().join('|').toStdString();
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT NUMERONFE FROM NOTAELETRONICA WHERE FK_PEDIDONOTA = 1")).toString(), "000888");
    m_menu.FechaTelas();
}

TEST_F(BarueriTelasTest, CubataoEscreveOArquivoEGuardaONome)
{
    m_banco.Execute({"Update AllEmpresas Set CodigoAtividadePrefeitura = '701' Where Pk_Empresas = 1"});
    RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
    InsereNota({1, "000301", "A", 100, 2, 0, "2026-11-03", 1, {{11, "SRV1", 1, 100, "Consultoria"}}});
    const QString caminho = Pasta() + QStringLiteral("/cubatao_tela.txt");
    QFile::remove(caminho);
    {
        TFrmNFSeCubataoNNF tela;
        tela.show();
        TKxScriptedMessageSink mensagens;
        tela.Navega(2);
        tela.DtIni->setText(QStringLiteral("01/11/2026"));
        tela.DtFin->setText(QStringLiteral("30/11/2026"));
        tela.EdtFileName->setText(caminho);
        Serie(tela.fk_serie, "A");
        tela.Navega(2);
        ASSERT_EQ(tela.Pages->currentWidget(), tela.TbsNotas) << mensagens.Texts().join('|').toStdString();
        tela.CkbTodas->click();
        tela.Navega(2);
        EXPECT_EQ(mensagens.Count(), 0) << mensagens.Texts().join('|').toStdString();
        EXPECT_TRUE(tela.Memo->toPlainText().contains(QStringLiteral("Processando a RPS: 000301")));
    }
    EXPECT_TRUE(QFile::exists(caminho));
    TFrmNFSeCubataoNNF outra;
    EXPECT_EQ(outra.EdtFileName->text(), caminho);
}

} // namespace
