// The RPS road from the menu: the file of a month written from "Envio", the
// city's return imported from "Retorno" and an RPS released from "Consulta".
#include "nfse_fixture.h"

#include "frmnfeeletronicaconsultannf.h"
#include "frmnfeeletronicaimportnnf.h"
#include "frmnfeeletronicannf.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "menutestes.h"
#include "nfeeletronicabufferhandle.h"
#include "nfeeletronicaconsultahandle.h"
#include "nfsescreens.h"
#include "sqlcomando.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class RpsTelasTest : public nfseteste::NfseTest {
protected:
    RpsTelasTest() : m_menu(m_banco, RegisterNfseScreens) {}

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

    QVariant Valor(const QString& sql)
    {
        return TSqlComando{sql, {}}.PrimeiroValor();
    }

    TKxMenuTeste m_menu;
};

TEST_F(RpsTelasTest, ArquivoDoMesRetornoEReenvioPeloMenu)
{
    InsereNota({1, "000101", "A", 100, 2, 0, "2026-11-03", 1, {{11, "SRV1", 1, 400, "Consultoria"}}});
    const QString caminho = Pasta() + QStringLiteral("/rps_tela.txt");
    QFile::remove(caminho);

    auto* envio = Abre<TfrmNFEEletronicaNNF>("actNotaFiscalEletronicaEnvio", "Envio");
    ASSERT_NE(envio, nullptr);
    {
        TKxScriptedMessageSink mensagens;
        envio->Navega(2);
        envio->edPath->clear();
        envio->dataInicial->setText(QStringLiteral("01/11/2026"));
        envio->dataFinal->setText(QStringLiteral("30/11/2026"));
        // Without a path the filters page holds, after asking about the month.
        mensagens.Answer(IDYES);
        envio->Navega(2);
        EXPECT_EQ(envio->Pages->currentWidget(), envio->Selecionar);
        EXPECT_TRUE(mensagens.Texts().contains(QStringLiteral("Diretório / Nome do arquivo está em branco.")));
        mensagens.Clear();
        envio->edPath->setText(caminho);
        mensagens.Answer(IDYES);
        envio->Navega(2);
        ASSERT_EQ(envio->Pages->currentWidget(), envio->NotasSelecionadas) << mensagens.Texts().join('|').toStdString();
        EXPECT_EQ(envio->Buffer()->Notas()->RecordCount(), 1);
        envio->Navega(2);
        EXPECT_EQ(envio->lblExportar->text(), QStringLiteral("Arquivo gerado com 1 registro(s)"));
        envio->Navega(1);
        EXPECT_FALSE(envio->btnNext->isEnabled()) << "a written file is not written again without reloading";
        EXPECT_EQ(mensagens.Unscripted(), 0);
    }
    EXPECT_TRUE(QFile::exists(caminho));
    EXPECT_FALSE(Valor(QStringLiteral("SELECT DTTRANSMISSAO FROM NOTAELETRONICA WHERE FK_PEDIDONOTA = 1")).isNull());
    m_menu.FechaTelas();

    const QString retorno = Pasta() + QStringLiteral("/retorno_tela.txt");
    {
        QFile f(retorno);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray detalhe(1516, ' ');
        detalhe.replace(0, 39, "21234567800000887202611121430000AB12CD34");
        detalhe.replace(39, 22, "RPS-MA    000000000101");
        f.write("1001123456782026110120261130\r\n" + detalhe + "\r\n");
    }
    auto* importacao = Abre<TfrmNFEEletronicaImportNNF>("actNotaFiscalEletronicaRetorno", "Retorno");
    ASSERT_NE(importacao, nullptr);
    {
        TKxScriptedMessageSink mensagens;
        importacao->NomeArquivo->setText(Pasta() + QStringLiteral("/nao_existe.txt"));
        importacao->Navega(2);
        EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("Arquivo não localizado ou não informado.")});
        importacao->NomeArquivo->setText(retorno);
        importacao->Navega(2);
        ASSERT_EQ(importacao->Pages->currentWidget(), importacao->TabSheet1);
        EXPECT_EQ(importacao->Buffer()->Detalhe()->RecordCount(), 1);
        importacao->Navega(2);
        EXPECT_EQ(importacao->lblFinal1->text(), QStringLiteral("Foram importadas 1 notas."));
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT NUMERONFE FROM NOTAELETRONICA WHERE FK_PEDIDONOTA = 1")).toString(), "887");
    m_menu.FechaTelas();

    auto* consulta = Abre<TfrmNFEEletronicaConsultaNNF>("actNotaFiscalEletronicaConsulta", "Consulta");
    ASSERT_NE(consulta, nullptr);
    {
        TKxScriptedMessageSink mensagens;
        consulta->dataInicial->setText(QStringLiteral("01/01/2026"));
        consulta->dataFinal->setText(QStringLiteral("31/12/2027"));
        consulta->Navega(2);
        ASSERT_EQ(consulta->Handle()->GetConsulta()->RecordCount(), 1);
        EXPECT_TRUE(consulta->btnMarcarTodos->isEnabled());
        EXPECT_FALSE(consulta->btnDesmarcarTodos->isEnabled());
        consulta->btnMarcarTodosClick();
        consulta->Navega(2);
        EXPECT_EQ(consulta->lblMarcadasReenvio->text(), QStringLiteral("Disponível para reenvio 1 RPS."));
        EXPECT_EQ(mensagens.Count(), 0) << mensagens.Texts().join('|').toStdString();
    }
    EXPECT_TRUE(Valor(QStringLiteral("SELECT DTTRANSMISSAO FROM NOTAELETRONICA WHERE FK_PEDIDONOTA = 1")).isNull());
    EXPECT_EQ(Valor(QStringLiteral("SELECT NUMERONFE FROM NOTAELETRONICA WHERE FK_PEDIDONOTA = 1")).toString(), "887")
        << "releasing keeps what the city returned";
}

TEST_F(RpsTelasTest, ConsultaSemRpsNoPeriodoEscondeOsBotoes)
{
    auto* consulta = Abre<TfrmNFEEletronicaConsultaNNF>("actNotaFiscalEletronicaConsulta", "Consulta");
    ASSERT_NE(consulta, nullptr);
    TKxScriptedMessageSink mensagens;
    consulta->Navega(2);
    EXPECT_FALSE(consulta->btnMarcarTodos->isVisible());
    EXPECT_FALSE(consulta->btnDesmarcarTodos->isVisible());
    consulta->Navega(2);
    EXPECT_EQ(consulta->lblMarcadasReenvio->text(), QStringLiteral("Disponível para reenvio 0 RPS."));
}

} // namespace
