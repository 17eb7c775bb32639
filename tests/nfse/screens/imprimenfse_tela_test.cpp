// The issued NFS-e from the menu: listed for the period, the marked ones
// mailed as PDF to the loopback server with the copy to the user, a client
// without e-mail skipped while the next is mailed, nothing left behind.
#include "nfse_fixture.h"

#include "frmimprimenfseabrasf.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kovareports.h"
#include "kxsendmail.h"
#include "relatorio.h"
#include "menutestes.h"
#include "nfsescreens.h"
#include "screenregistry.h"
#include "smtpservidorteste.h"

#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kXml = QStringLiteral(
    "<CompNfse><Nfse><InfNfse><Numero>%1</Numero><CodigoVerificacao>C%1</CodigoVerificacao><DataEmissao>"
    "2014-05-21T10:30:00</DataEmissao><Servico><Valores><ValorServicos>150.00</ValorServicos></Valores>"
    "</Servico><TomadorServico><RazaoSocial>Tomador %1</RazaoSocial></TomadorServico></InfNfse></Nfse></CompNfse>");

class ImprimeNFSeTelaTest : public nfseteste::NfseTest {
protected:
    ImprimeNFSeTelaTest() : m_menu(m_banco, RegisterNfseScreens)
    {
        m_usuario = TKxSendMail::UserSource;
        m_envia = NfseEnviaEmail;
        TKxSendMail::UserSource = [this] {
            TKxMailUserSettings conta;
            conta.Nome = QStringLiteral("ANA LIMA");
            conta.Email = QStringLiteral("ana@empresa.com.br");
            conta.MailUserName = QStringLiteral("ana");
            conta.MailPassword = QStringLiteral("senha-teste");
            conta.MailHost = QStringLiteral("127.0.0.1");
            conta.MailPort = QString::number(m_smtp.Port());
            return conta;
        };
        // The loopback server offers no TLS.
        NfseEnviaEmail = [](TKxSendMail& mail) {
            mail.RequireTls = false;
            mail.Send();
        };
        m_banco.Execute({QStringLiteral("Update ConfigGeral Set DiretorioTemporarioPadrao = '%1'").arg(m_pasta.path())});
        // 101 has no e-mail; 100 and 102 have.
        InsereNota({1, "000101", "A", 101, 2, 0, "2014-05-20", 1, {{11, "SRV1", 1, 150, "Consultoria"}}});
        InsereNota({2, "000102", "A", 100, 2, 0, "2014-05-20", 1, {{21, "SRV1", 1, 150, "Consultoria"}}});
        InsereNota({3, "000103", "A", 102, 2, 0, "2014-05-20", 1, {{31, "SRV1", 1, 150, "Consultoria"}}});
        InsereNota({4, "000104", "A", 102, 2, 0, "2014-05-20", 1, {{41, "SRV1", 1, 150, "Consultoria"}}});
        QStringList sql;
        for (int n = 1; n <= 3; ++n)
            sql << QStringLiteral("Insert Into NotaEletronica (Pk_NotaEletronica, Fk_PedidoNota, ProtocoloLote, NumeroNfe, "
                                  "CodVerificacao) Values (9%1, %1, 'PRT', '20140%1', 'C20140%1')").arg(n)
                << QStringLiteral("Update Nota Set XmlNFe = '%1' Where Pk_PedidoNota = %2")
                       .arg(kXml.arg(QStringLiteral("20140%1").arg(n)))
                       .arg(n);
        // Note 4 was sent but has no NFS-e yet: not listed.
        sql << "Insert Into NotaEletronica (Pk_NotaEletronica, Fk_PedidoNota, ProtocoloLote) Values (94, 4, 'PRT')";
        m_banco.Execute(sql);
    }
    ~ImprimeNFSeTelaTest() override
    {
        m_menu.FechaTelas();
        TKxSendMail::UserSource = m_usuario;
        NfseEnviaEmail = m_envia;
    }

    QTemporaryDir m_pasta;
    kovateste::TLoopbackSmtpServer m_smtp;
    TKxMenuTeste m_menu;
    std::function<TKxMailUserSettings()> m_usuario;
    std::function<void(TKxSendMail&)> m_envia;
};

TEST_F(ImprimeNFSeTelaTest, EnviaMarcadasPeloMenu)
{
    EXPECT_TRUE(TScreenRegistry::IsRegistered(QStringLiteral("TFrmImprimeNFSeAbrasf")));
    TKxScriptedMessageSink mensagens;
    QWidget* janela = nullptr;
    ASSERT_NO_FATAL_FAILURE(m_menu.AbreFolha("actImprimeAbrasf", QStringLiteral("actFiscal"),
                                             QStringLiteral("Imprimir NFS-e"), mensagens, janela));
    auto* tela = qobject_cast<TFrmImprimeNFSeAbrasf*>(janela);
    ASSERT_NE(tela, nullptr);
    tela->DtIni->setText(QStringLiteral("01/05/2014"));
    tela->DtFin->setText(QStringLiteral("31/05/2014"));
    tela->CkbCopia->setChecked(true);
    tela->Navega(2);
    ASSERT_EQ(tela->Pages->currentWidget(), tela->TabSheet1) << mensagens.Texts().join('|').toStdString();
    ASSERT_EQ(tela->Notas()->RecordCount(), 3) << "only the notes with an NFS-e";

    // Nothing marked: nothing sent.
    tela->BtnMailClick();
    EXPECT_TRUE(m_smtp.Sessions().empty());

    // "Marcar todas" marks every row and clears them again.
    const auto marcadas = [tela] {
        int n = 0;
        for (tela->Notas()->First(); !tela->Notas()->Eof(); tela->Notas()->Next())
            n += tela->DbgNotas->GetRowSelected() ? 1 : 0;
        return n;
    };
    tela->CkbTodos->click();
    EXPECT_EQ(marcadas(), 3);
    tela->CkbTodos->click();
    EXPECT_EQ(marcadas(), 0);
    tela->CkbTodos->click();

    tela->BtnMailClick();
    const auto entregues = m_smtp.Delivered();
    ASSERT_EQ(entregues.size(), 2u) << mensagens.Texts().join('|').toStdString();
    for (const auto& e : entregues) {
        EXPECT_TRUE(e.Rcpt.contains("<ana@empresa.com.br>")) << e.Rcpt.join(',').toStdString();
        EXPECT_TRUE(e.Data.contains("application/pdf"));
    }
    EXPECT_TRUE(entregues[0].Rcpt.contains("<contato@acao.com.br>"));
    EXPECT_TRUE(entregues[0].Data.contains("201402.pdf") || entregues[0].Data.contains("000102.pdf"));
    EXPECT_TRUE(entregues[1].Rcpt.contains("<fiscal@campos.com.br>"));
    EXPECT_TRUE(mensagens.Texts().join('|').contains(
        QStringLiteral("Não Enviado: Endereço de e-mail não definido para: José da Silva")))
        << mensagens.Texts().join('|').toStdString();
    EXPECT_TRUE(QDir(m_pasta.path()).entryList(QDir::Files).isEmpty()) << "no PDF left behind";
    EXPECT_EQ(tela->Notas()->RecNo(), 1);
}

// "Visualizar" shows the current row, marked or not; "Imprimir" prints every
// marked row and returns to the first.
TEST_F(ImprimeNFSeTelaTest, VisualizaEImprime)
{
    const struct TRestaura {
        decltype(TRelatorio::ImprimeHook) imprime = TRelatorio::ImprimeHook;
        decltype(TKovaReports::PreviewHook) preview = TKovaReports::PreviewHook;
        ~TRestaura()
        {
            TRelatorio::ImprimeHook = imprime;
            TKovaReports::PreviewHook = preview;
        }
    } restaura;
    QStringList impressas, vistas;
    const auto numero = [](const TRelatorioDocumento& d) {
        // The note's number as its printout shows it.
        for (const TRelatorioFolha& f : d.Folhas)
            for (const TRelatorioItem& i : f.Itens)
                if (i.Texto.startsWith(QStringLiteral("20140")))
                    return i.Texto;
        return QString();
    };
    TRelatorio::ImprimeHook = [&](const TRelatorioDocumento& d) { impressas << numero(d); };
    TKovaReports::PreviewHook = [&](const TRelatorioDocumento& d, const QString&) { vistas << numero(d); };
    TFrmImprimeNFSeAbrasf tela;
    tela.CreateForm();
    tela.DtIni->setText(QStringLiteral("01/05/2014"));
    tela.DtFin->setText(QStringLiteral("31/05/2014"));
    tela.Navega(2);
    ASSERT_EQ(tela.Notas()->RecordCount(), 3);
    tela.BtnPrintClick();
    EXPECT_TRUE(impressas.isEmpty()) << "nothing marked";
    tela.Notas()->First();
    tela.Notas()->Next();
    tela.BtnViewClick();
    EXPECT_EQ(vistas, QStringList{"201402"});
    tela.DbgNotas->SetRowSelected(true);
    tela.Notas()->Next();
    tela.DbgNotas->SetRowSelected(true);
    tela.BtnPrintClick();
    EXPECT_EQ(impressas, (QStringList{"201402", "201403"}));
    EXPECT_EQ(tela.Notas()->RecNo(), 1);
}

} // namespace
