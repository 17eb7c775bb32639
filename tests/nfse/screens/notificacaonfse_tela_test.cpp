// Clients told of their service note from the menu: the notes listed for the
// period and kind, "Todas" and "Nenhuma" from the current row, each marked
// note mailed to the loopback server with its RPS printed through the
// company's layout as PDF, the log of the sending, nothing left behind.
#include "nfse_fixture.h"

#include "dmimpressaofiscalprint.h"
#include "fraperiodo.h"
#include "frmimprimenfseabrasf.h"
#include "frmnotificacaonfeletronica.h"
#include "kovareports.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxeditnum.h"
#include "kxfield.h"
#include "kxsendmail.h"
#include "kxsql.h"
#include "menutestes.h"
#include "nfsescreens.h"
#include "prefcomercial.h"
#include "screenregistry.h"
#include "smtpservidorteste.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The note's RPS print as an installation lays it out: the note and its
// service items, by the names the RPS print reads.
const char* kGrupo =
    "<DataSetGroup Name=\"RPS NOTIFICACAO\">"
    "<DataSet DataSetName=\"Dados da Nota\" SQL=\"SELECT PN.PK_PEDIDONOTA, PN.NUMERO, CLI.NOME AS NOME_CLIENTE, "
    "PN.TOTALGERAL AS TOTAL_GERAL FROM PEDIDONOTA PN JOIN ALLCLIFOR CLI ON CLI.PK_CLIFOR = PN.FK_CLIFOR "
    "WHERE PN.PK_PEDIDONOTA = :NOTA\"><Fields/></DataSet>"
    "<DataSet DataSetName=\"ITENS_SERVICOS\" SQL=\"SELECT I.PK_ITEMPEDIDONOTA AS PKITEM, I.GRUPOIMPRESSAO, "
    "CAST('S' AS CHAR(1)) AS TIPOPROD, I.FK_PRODUTO AS PRODUTO, I.DESCRICAO, I.DESCRICAO AS IMPRESSAO_DESC, "
    "CAST(0 AS NUMERIC(9,2)) AS ALIQUOTA_IR, I.ALIQISS AS ALIQUOTA_ISS, CAST(0 AS NUMERIC(9,2)) AS ALIQUOTA_ICMS, "
    "CAST(0 AS NUMERIC(9,2)) AS ALIQUOTA_IPI, CAST(0 AS NUMERIC(9,2)) AS ALIQUOTA_INSS, "
    "CAST(0 AS NUMERIC(9,2)) AS ALIQUOTA_COFINS, CAST(0 AS NUMERIC(9,2)) AS ALIQUOTA_PIS, "
    "CAST(0 AS NUMERIC(9,2)) AS ALIQUOTA_CSLL, CAST(0 AS NUMERIC(9,2)) AS ALIQUOTA_REDUCAO_ICMS, "
    "I.FK_CFOP AS CFOP, I.FK_UNIDADEFISICA AS UNIDADE_FISICA, CAST('000' AS VARCHAR(3)) AS SITUACAO_TRIBUTARIA, "
    "CAST('01' AS VARCHAR(10)) AS CLASSIFICACAO_REDUZIDO, I.VLRUNITARIO AS VALOR_UNITARIO, "
    "I.VLRUNITARIO AS VLR_UNIT_LIQ, I.TOTALBRUTO AS VALOR_TOTAL_BRUTO, I.TOTALLIQUIDO AS VALOR_TOTAL_LIQUIDO, "
    "I.QUANTIDADE, CAST('' AS VARCHAR(30)) AS CLASSIFICACAO, CAST(NULL AS CHAR(1)) AS CODIGO_AUTOMATICO "
    "FROM ITEMPEDIDONOTA I WHERE I.FK_PEDIDONOTA = :NOTA ORDER BY I.NUMEROITEM\"><Fields/></DataSet>"
    "</DataSetGroup>";

const char* kLayout =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Layout Left=\"0\" Top=\"0\" Text=\"RPS\" Width=\"80\" Height=\"10\" DataSetName=\"\" LineForInch=\"1/8\" "
    "LoopDirection=\"0\" LayoutID=\"RPS_NOTIFICACAO\" DataSetGroup=\"RPS NOTIFICACAO\"><Objects/><Bands>"
    "<Band Left=\"0\" Top=\"0\" Text=\"\" Width=\"80\" Height=\"2\" DataSetName=\"Dados da Nota\" LineForInch=\"1/8\" "
    "LoopDirection=\"0\"><Objects><Field Left=\"1\" Top=\"0\" Text=\"NUMERO\" Width=\"10\" Height=\"1\" HorzAlign=\"0\" "
    "VertAlign=\"0\" PrintMode=\"0\" PMString=\"\" FontName=\"Courier New\" FontSize=\"10\" FontColor=\"clBlack\" "
    "FontStyle=\"\" Format=\"\" Wrap=\"False\"/></Objects></Band>"
    "<Band Left=\"0\" Top=\"3\" Text=\"\" Width=\"80\" Height=\"1\" DataSetName=\"ITENS_SERVICOS\" LineForInch=\"1/8\" "
    "LoopDirection=\"0\"><Objects><Field Left=\"1\" Top=\"0\" Text=\"DESCRICAO\" Width=\"40\" Height=\"1\" "
    "HorzAlign=\"0\" VertAlign=\"0\" PrintMode=\"0\" PMString=\"\" FontName=\"Courier New\" FontSize=\"10\" "
    "FontColor=\"clBlack\" FontStyle=\"\" Format=\"\" Wrap=\"False\"/></Objects></Band>"
    "</Bands></Layout>";

class NotificacaoTelaTest : public nfseteste::NfseTest {
protected:
    NotificacaoTelaTest() : m_menu(m_banco, RegisterNfseScreens)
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
        RegistraRelatoriosImpressao();
        kxsql::Exec(m_banco.Connection(),
                    QStringLiteral("INSERT INTO LAYOUTSXML (PK_LAYOUTSXML, NOME, FK_TIPOLAYOUTXML, XML) "
                                   "VALUES ('RPS_NOTIFICACAO', 'RPS', 'NFS', :X)"),
                    {{QStringLiteral("X"), QString::fromUtf8(kLayout)}});
        kxsql::Exec(m_banco.Connection(), QStringLiteral("INSERT INTO DATALOADERS (NOME, XML) VALUES ('RPS NOTIFICACAO', :X)"),
                    {{QStringLiteral("X"), QString::fromUtf8(kGrupo)}});
        m_banco.Execute({QStringLiteral("Update ConfigGeral Set DiretorioTemporarioPadrao = '%1'").arg(m_pasta.path()),
                         "Update FatPreferencia Set LayoutMatricPedVenda = 'RPS_NOTIFICACAO', LayoutRPS = Null"});
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        // 101 has no e-mail; 100 and 102 have. Note 4 has no NFS-e yet.
        InsereNota({1, "000101", "A", 101, 2, 0, "2014-05-20", 1, {{11, "SRV1", 1, 150, "Consultoria"}}});
        InsereNota({2, "000102", "A", 100, 2, 0, "2014-05-20", 1, {{21, "SRV1", 1, 150, "Consultoria mensal"}}});
        InsereNota({3, "000103", "A", 102, 3, 0, "2014-05-21", 1, {{31, "SRV2", 2, 75, "Manutenção preventiva"}}});
        InsereNota({4, "000104", "A", 102, 2, 0, "2014-05-22", 1, {{41, "SRV2", 1, 90, "Visita técnica"}}});
        QStringList sql;
        for (int n = 1; n <= 3; ++n)
            sql << QStringLiteral("Insert Into NotaEletronica (Pk_NotaEletronica, Fk_PedidoNota, NumeroNfe, "
                                  "CodVerificacao) Values (9%1, %1, '20140%1', 'C%1')")
                       .arg(n);
        m_banco.Execute(sql);
    }
    ~NotificacaoTelaTest() override
    {
        m_menu.FechaTelas();
        TKxSendMail::UserSource = m_usuario;
        NfseEnviaEmail = m_envia;
    }

    TFrmNotificacaoNFEletronica* AbreTela(TKxScriptedMessageSink& mensagens)
    {
        QWidget* janela = nullptr;
        m_menu.AbreFolha("actNotificacaoEmailNfe", QStringLiteral("actFiscal"),
                         QStringLiteral("Notificação de NFE por e-mail"), mensagens, janela);
        auto* tela = qobject_cast<TFrmNotificacaoNFEletronica*>(janela);
        if (tela) {
            tela->FraPeriodo->SetDataInicial(QDate(2014, 5, 1));
            tela->FraPeriodo->SetDataFinal(QDate(2014, 5, 31));
        }
        return tela;
    }

    static QStringList Marcadas(TFrmNotificacaoNFEletronica* tela)
    {
        QStringList rps;
        TKxDataSet* lista = tela->Lista();
        const int atual = lista->RecNo();
        for (lista->First(); !lista->Eof(); lista->Next())
            if (tela->KxDbGrid1->GetRowSelected())
                rps << lista->FieldByName(QStringLiteral("RPS"))->AsString().trimmed();
        lista->SetRecNo(atual);
        return rps;
    }

    // The text of the PDF attached under that name.
    QString TextoAnexo(const QByteArray& mensagem, const QByteArray& nome) const
    {
        const qsizetype parte = mensagem.indexOf(nome);
        const qsizetype inicio = parte < 0 ? -1 : mensagem.indexOf("\r\n\r\n", parte);
        if (inicio < 0)
            return QString();
        const qsizetype fim = mensagem.indexOf("\r\n--", inicio);
        const QString arquivo = QDir(m_leitura.path()).filePath(QString::fromLatin1(nome));
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(QByteArray::fromBase64(mensagem.mid(inicio + 4, fim - inicio - 4)));
        f.close();
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {arquivo, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    static QStringList Log(TFrmNotificacaoNFEletronica* tela)
    {
        return tela->MemoLog->toPlainText().split(QLatin1Char('\n'));
    }

    QTemporaryDir m_pasta;
    QTemporaryDir m_leitura;
    kovateste::TLoopbackSmtpServer m_smtp;
    TKxMenuTeste m_menu;
    std::function<TKxMailUserSettings()> m_usuario;
    std::function<void(TKxSendMail&)> m_envia;
};

TEST_F(NotificacaoTelaTest, NFSeMarcadasEnviadasPeloMenu)
{
    EXPECT_TRUE(TScreenRegistry::IsRegistered(QStringLiteral("TFrmNotificacaoNFEletronica")));
    TKxScriptedMessageSink mensagens;
    TFrmNotificacaoNFEletronica* tela = nullptr;
    ASSERT_NO_FATAL_FAILURE(tela = AbreTela(mensagens));
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->windowTitle(), "Notificação de NF Eletronica / RPS");
    EXPECT_EQ(tela->Tipo(), 0) << "NF Eletrônica by default";
    tela->CkbCopia->setChecked(true);
    tela->Navega(2);
    ASSERT_EQ(tela->Pages->currentWidget(), tela->TabSheet1) << mensagens.Texts().join('|').toStdString();
    ASSERT_EQ(tela->Lista()->RecordCount(), 3);

    // With nothing marked the log holds only its opening and closing.
    tela->Navega(2);
    ASSERT_EQ(tela->Pages->currentWidget(), tela->TabSheet2);
    EXPECT_EQ(Log(tela), (QStringList{"Iniciando envio dos e-mails", " ", " ", "Finalizado o envio do e-mails"}));
    EXPECT_TRUE(m_smtp.Sessions().empty());

    // Back on the list (asked anew): "Todas" on the middle row marks it and
    // those after it and leaves it current; "Nenhuma" on the last clears it.
    tela->Navega(1);
    ASSERT_EQ(tela->Pages->currentWidget(), tela->TabSheet1);
    tela->Lista()->First();
    tela->Lista()->Next();
    tela->btnTodos->click();
    EXPECT_EQ(Marcadas(tela), (QStringList{"000102", "000103"}));
    EXPECT_EQ(tela->Lista()->RecNo(), 2);
    tela->Lista()->Last();
    tela->btnNenhum->click();
    EXPECT_EQ(Marcadas(tela), QStringList{"000102"});
    tela->Lista()->First();
    tela->btnTodos->click();
    EXPECT_EQ(Marcadas(tela), (QStringList{"000101", "000102", "000103"}));

    // The client without e-mail is skipped and the next rows are mailed.
    tela->Navega(2);
    EXPECT_EQ(Log(tela), (QStringList{"Iniciando envio dos e-mails",
                                      "Não Enviado: Endereço de e-mail não definido para: José da Silva",
                                      "E-mail enviado com sucesso para: Ação Consultores Ltda",
                                      "E-mail enviado com sucesso para: Campos Serviços S/A", " ", " ",
                                      "Finalizado o envio do e-mails"}))
        << mensagens.Texts().join('|').toStdString();
    const auto entregues = m_smtp.Delivered();
    ASSERT_EQ(entregues.size(), 2u);
    EXPECT_TRUE(entregues[0].Rcpt.contains("<contato@acao.com.br>"));
    EXPECT_TRUE(entregues[1].Rcpt.contains("<fiscal@campos.com.br>"));
    for (const auto& e : entregues) {
        EXPECT_TRUE(e.Rcpt.contains("<ana@empresa.com.br>")) << "the copy to the user";
        EXPECT_TRUE(e.Data.contains("application/pdf"));
    }
    // The RPS printed through the company's layout.
    EXPECT_TRUE(TextoAnexo(entregues[0].Data, "201402.pdf").contains("Consultoria mensal"));
    EXPECT_TRUE(TextoAnexo(entregues[1].Data, "201403.pdf").contains("Manutenção preventiva"));
    EXPECT_TRUE(QDir(m_pasta.path()).entryList(QDir::Files).isEmpty())
        << QDir(m_pasta.path()).entryList(QDir::Files).join(',').toStdString();
}

// The RPS kind lists the notes without an NFS-e and mails the registered RPS
// print of the note (LayoutRPS blank) as Doc_ + number.
TEST_F(NotificacaoTelaTest, RpsSemNFSe)
{
    TKxScriptedMessageSink mensagens;
    TFrmNotificacaoNFEletronica* tela = nullptr;
    ASSERT_NO_FATAL_FAILURE(tela = AbreTela(mensagens));
    ASSERT_NE(tela, nullptr);
    tela->rdTipo->button(1)->click();
    tela->Navega(2);
    ASSERT_EQ(tela->Lista()->RecordCount(), 1) << mensagens.Texts().join('|').toStdString();
    EXPECT_EQ(tela->Lista()->FieldByName(QStringLiteral("Nº NFE"))->AsString().trimmed(), "000104");
    tela->btnTodos->click();
    tela->Navega(2);
    EXPECT_EQ(Log(tela).value(1), "E-mail enviado com sucesso para: Campos Serviços S/A")
        << Log(tela).join('|').toStdString() << mensagens.Texts().join('|').toStdString();
    const auto entregues = m_smtp.Delivered();
    ASSERT_EQ(entregues.size(), 1u);
    EXPECT_EQ(entregues[0].Rcpt, QByteArrayList{"<fiscal@campos.com.br>"});
    EXPECT_TRUE(TextoAnexo(entregues[0].Data, "Doc_000104.pdf").contains("Visita técnica"));
    EXPECT_TRUE(QDir(m_pasta.path()).entryList(QDir::Files).isEmpty());
}

// The first page's filters reach the list: client, NF-e and RPS numbers,
// kind; each arrival on the list asks again.
TEST_F(NotificacaoTelaTest, FiltrosDaPrimeiraPagina)
{
    TKxScriptedMessageSink mensagens;
    TFrmNotificacaoNFEletronica* tela = nullptr;
    ASSERT_NO_FATAL_FAILURE(tela = AbreTela(mensagens));
    ASSERT_NE(tela, nullptr);
    const struct {
        int cliente;
        const char* nfse;
        const char* rps;
        int tipo;
        QStringList esperadas;
    } casos[] = {
        {0, "", "", 0, {"000101", "000102", "000103"}},
        {102, "", "", 0, {"000103"}},
        {0, "201402", "", 0, {"000102"}},
        {0, "", "101", 0, {"000101"}},
        {102, "", "", 1, {"000104"}},
        {100, "", "", 1, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("cliente %1 nfse '%2' rps '%3' tipo %4")
                         .arg(c.cliente)
                         .arg(QLatin1String(c.nfse), QLatin1String(c.rps))
                         .arg(c.tipo)
                         .toStdString());
        tela->Filtros()->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsInteger(c.cliente);
        tela->NumNota->setText(QString::fromLatin1(c.nfse));
        tela->Rps->setText(QString::fromLatin1(c.rps));
        tela->rdTipo->button(c.tipo)->click();
        tela->Navega(2);
        ASSERT_EQ(tela->Pages->currentWidget(), tela->TabSheet1) << mensagens.Texts().join('|').toStdString();
        QStringList rps;
        for (tela->Lista()->First(); !tela->Lista()->Eof(); tela->Lista()->Next())
            rps << tela->Lista()->FieldByName(QStringLiteral("RPS"))->AsString().trimmed();
        EXPECT_EQ(rps, c.esperadas);
        tela->Navega(1);
    }
}

// The printing of the issued NFS-e opens from each of its leaves.
TEST_F(NotificacaoTelaTest, FolhasDaImpressaoDasNFSe)
{
    const struct {
        const char* apelido;
        const char* nome;
    } folhas[] = {{"actImprimeNFSeSp", "Imprimir NFS-e São Paulo"},
                  {"actImprimeNFSeFortaleza", "Imprimir NFS-e Fortaleza"}};
    for (const auto& f : folhas) {
        SCOPED_TRACE(f.apelido);
        TKxScriptedMessageSink mensagens;
        QWidget* janela = nullptr;
        ASSERT_NO_FATAL_FAILURE(m_menu.AbreFolha(f.apelido, QStringLiteral("actFiscal"), QString::fromUtf8(f.nome),
                                                 mensagens, janela));
        EXPECT_NE(qobject_cast<TFrmImprimeNFSeAbrasf*>(janela), nullptr);
        m_menu.FechaTelas();
    }
}

} // namespace
