/*
 * Checks the send e-mail form and the mail client helper it hands messages to. The fixture
 * replaces three hooks. TKxSendMail::UserSource supplies the sender's settings,
 * TEnviaEmailCliente::Launcher records the program and arguments instead of starting anything, and
 * the form's EnviaDireto copies what the direct sender holds into TSentMail. TearDown restores
 * UserSource and Launcher. Sending directly keeps the form open, while handing the message to the
 * mail client accepts and hides it.
 */
#include "frmenviaremail.h"

#include "enviaemailcliente.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxsendmail.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// What the fake sender saw when the form handed it over.
struct TSentMail {
    QString Host, Porta, Usuario, Senha, EmailRemetente, NomeRemetente, EmailDestinatario, Assunto, Corpo, CC, CCO;
    bool Html = false;
    bool Autenticacao = false;
    QStringList Anexos;
};

class EnviarEmailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxSendMail::UserSource = [] {
            TKxMailUserSettings user;
            user.Nome = QStringLiteral("João Silva");
            user.Email = QStringLiteral("joao@empresa.com.br");
            user.MailHost = QStringLiteral("smtp.empresa.com.br");
            user.MailPort = QStringLiteral("587");
            user.MailUserName = QStringLiteral("joao");
            user.MailPassword = QStringLiteral("segredo");
            user.MailAutentic = true;
            return user;
        };
        // The real launcher is saved here and restored in TearDown.
        m_launcher = TEnviaEmailCliente::Launcher;
        TEnviaEmailCliente::Launcher = [this](const QString& program, const QStringList& arguments) {
            m_program = program;
            m_arguments = arguments;
            ++m_launches;
            return 0;
        };
        // Records what the sender holds, and how many boxes the sink had shown at that moment.
        m_form.EnviaDireto = [this](TKxSendMail& mail) {
            m_sent.push_back({mail.Host(), mail.Porta(), mail.Usuario(), mail.Senha(), mail.EmailRemetente(),
                              mail.NomeRemetente(), mail.EmailDestinatario(), mail.Assunto(), mail.Corpo(), mail.CC,
                              mail.CCO, mail.Html, mail.Autenticacao(), mail.Anexos()});
            // The sender has been shown no box yet when it runs.
            m_boxesBeforeSend = m_sink.Count();
        };
    }
    void TearDown() override
    {
        TKxSendMail::UserSource = nullptr;
        TEnviaEmailCliente::Launcher = m_launcher;
    }

    void SelectContact(int row) { m_form.Contatos->setCurrentRow(row); }

    TKxScriptedMessageSink m_sink;
    TfrmEnviarEmail m_form;
    std::vector<TSentMail> m_sent;
    int m_boxesBeforeSend = -1;
    TEnviaEmailCliente::TLauncher m_launcher;
    QString m_program;
    QStringList m_arguments;
    int m_launches = 0;
};

TEST_F(EnviarEmailTest, PickingContactsIntoTheAddressFields)
{
    // Each contact is a display name and an address. The list shows the name followed by the
    // address in angle brackets, sorted by that text.
    m_form.AddContatos({{QStringLiteral("Vendas"), QStringLiteral("vendas")},
                        {QStringLiteral("Ana Souza"), QStringLiteral("ana@x.com")}});
    ASSERT_EQ(m_form.Contatos->count(), 2);
    // Sorted by text: «Ana Souza <ana@x.com>» first.
    EXPECT_EQ(m_form.Contatos->item(0)->text(), QStringLiteral("Ana Souza <ana@x.com>"));

    // With no contact selected, the pick button does nothing.
    m_form.addPara->click();
    EXPECT_EQ(m_form.edPara->text(), QString()) << "nothing selected, nothing picked";

    SelectContact(1);
    // Picking the same contact twice adds it twice, with a semicolon between.
    m_form.addPara->click();
    m_form.addPara->click();
    EXPECT_EQ(m_form.edPara->text(), QStringLiteral("vendas;vendas"));

    m_form.edCC->setText(QStringLiteral("x"));
    // A field holding a single character gets the address appended with no separator, while a
    // longer text gets a semicolon first.
    m_form.AddCC->click();
    EXPECT_EQ(m_form.edCC->text(), QStringLiteral("xvendas")) << "one character takes no separator";

    SelectContact(0);
    m_form.AddCCO->click();
    EXPECT_EQ(m_form.edCCO->text(), QStringLiteral("ana@x.com"));

    // A double click on a contact picks into "Para:".
    QListWidgetItem* ana = m_form.Contatos->item(0);
    emit m_form.Contatos->itemDoubleClicked(ana);
    EXPECT_EQ(m_form.edPara->text(), QStringLiteral("vendas;vendas;ana@x.com"));
}

TEST_F(EnviarEmailTest, ContactWithoutAddressMarkIsNotPicked)
{
    // An item added straight to the list has no address in angle brackets, so nothing is picked
    // from it.
    m_form.Contatos->addItem(QStringLiteral("sem endereço"));
    SelectContact(0);
    m_form.addPara->click();
    EXPECT_TRUE(m_form.edPara->text().isEmpty());
}

TEST_F(EnviarEmailTest, ShowingWithOneContactFillsTheRecipient)
{
    // With exactly one contact, showing the form fills the recipient field with its address.
    m_form.AddContato({QStringLiteral("Compras"), QStringLiteral("compras@x.com")});
    m_form.show();
    EXPECT_EQ(m_form.edPara->text(), QStringLiteral("compras@x.com"));
    m_form.close();
}

TEST_F(EnviarEmailTest, ShowingWithSeveralContactsPicksNone)
{
    m_form.AddContatos({{QStringLiteral("A"), QStringLiteral("a@x.com")}, {QStringLiteral("B"), QStringLiteral("b@x.com")}});
    m_form.show();
    EXPECT_TRUE(m_form.edPara->text().isEmpty());
    m_form.close();
}

TEST_F(EnviarEmailTest, AttachmentsAreAddedAndRemoved)
{
    // Replaces the file dialog. The paths come back unsorted and the list shows them sorted.
    m_form.SelecionaArquivos = [](QWidget*) {
        return QStringList{QStringLiteral("/tmp/b.xml"), QStringLiteral("/tmp/a.pdf")};
    };
    m_form.show();
    EXPECT_TRUE(m_form.btnRemover->isHidden());
    m_form.btnIncluirAnexo->click();
    EXPECT_EQ(m_form.AnexoPaths(), (QStringList{QStringLiteral("/tmp/a.pdf"), QStringLiteral("/tmp/b.xml")}));
    EXPECT_TRUE(m_form.btnRemover->isHidden()) << "nothing selected yet";

    // The remove button shows only while an attachment is selected, and hides again once the
    // selection is cleared.
    m_form.Anexos->setCurrentRow(1);
    EXPECT_FALSE(m_form.btnRemover->isHidden());
    m_form.btnRemover->click();
    EXPECT_EQ(m_form.AnexoPaths(), QStringList{QStringLiteral("/tmp/a.pdf")});
    m_form.Anexos->clearSelection();
    EXPECT_TRUE(m_form.btnRemover->isHidden());
    m_form.close();
}

TEST_F(EnviarEmailTest, SendingDirectlyFillsTheSenderFromTheFormAndTheUser)
{
    m_form.AddAnexo(QStringLiteral("/tmp/relatorio.pdf"));
    m_form.edPara->setText(QStringLiteral("cliente@x.com;outro@x.com"));
    m_form.edCC->setText(QStringLiteral("copia@x.com"));
    m_form.edAssunto->setText(QStringLiteral("Relatório"));
    m_form.mMensagem->setPlainText(QStringLiteral("Linha 1\nLinha 2"));
    m_form.show();
    m_form.btnEnviarDireto->click();

    ASSERT_EQ(m_sent.size(), 1u);
    const TSentMail& mail = m_sent.front();
    // The only box shown before the send is the wait notice.
    EXPECT_EQ(m_boxesBeforeSend, 1);
    EXPECT_EQ(m_sink.Asked().value(0).Text, QStringLiteral("Enviando e-mail, Aguarde..."));
    EXPECT_EQ(mail.Host, QStringLiteral("smtp.empresa.com.br"));
    // Left empty even though the user's settings carry a port.
    EXPECT_EQ(mail.Porta, QString()) << "the port is the sender's to complete";
    EXPECT_EQ(mail.Usuario, QStringLiteral("joao"));
    EXPECT_EQ(mail.Senha, QStringLiteral("segredo"));
    EXPECT_EQ(mail.EmailRemetente, QStringLiteral("joao@empresa.com.br"));
    EXPECT_EQ(mail.NomeRemetente, QStringLiteral("João Silva"));
    EXPECT_EQ(mail.EmailDestinatario, QStringLiteral("cliente@x.com;outro@x.com"));
    EXPECT_EQ(mail.Assunto, QStringLiteral("Relatório"));
    EXPECT_EQ(mail.Corpo, QStringLiteral("Linha 1\nLinha 2"));
    EXPECT_EQ(mail.CC, QStringLiteral("copia@x.com"));
    EXPECT_EQ(mail.CCO, QString());
    // HTML is set, and authentication follows the user's MailAutentic setting.
    EXPECT_TRUE(mail.Html);
    EXPECT_TRUE(mail.Autenticacao);
    EXPECT_EQ(mail.Anexos, QStringList{QStringLiteral("/tmp/relatorio.pdf")});
    EXPECT_TRUE(m_form.isVisible()) << "the form stays open after sending directly";
    m_form.close();
}

TEST_F(EnviarEmailTest, DirectSendingFailureIsShown)
{
    // The sender's error message is shown as a second box, after the wait notice.
    m_form.EnviaDireto = [](TKxSendMail&) { throw EKxError(QStringLiteral("-Falha ao enviar o e-mail: recusado6")); };
    m_form.edPara->setText(QStringLiteral("a@x.com"));
    m_form.btnEnviarDireto->click();
    EXPECT_EQ(m_sink.Texts(), (QStringList{QStringLiteral("Enviando e-mail, Aguarde..."),
                                           QStringLiteral("-Falha ao enviar o e-mail: recusado6")}));
}

TEST_F(EnviarEmailTest, MailClientGetsTheMessageAsAnArgumentListAndTheFormCloses)
{
    m_form.AddAnexo(QStringLiteral("/tmp/nota; fiscal.xml"));
    m_form.edPara->setText(QStringLiteral("A; B;"));
    m_form.edCC->setText(QStringLiteral("c@x.com"));
    m_form.edCCO->setText(QStringLiteral("oculto@x.com"));
    // Shell-looking text in the subject and body, and a semicolon in an attachment path, pass
    // through unchanged as single arguments, because the client receives a list rather than a
    // command line.
    m_form.edAssunto->setText(QStringLiteral("Nota $(rm -rf ~)"));
    m_form.mMensagem->setPlainText(QStringLiteral("Segue a nota.\n'; echo x"));
    m_form.show();
    m_form.btnEnviarOutlook->click();

    // Options come first: --utf8, then cc, bcc, subject, body and each attachment with its value.
    // The recipients follow, split on semicolons, trimmed, with the empty trailing piece dropped.
    EXPECT_EQ(m_launches, 1);
    EXPECT_EQ(m_program, QStringLiteral("xdg-email"));
    EXPECT_EQ(m_arguments, (QStringList{QStringLiteral("--utf8"), QStringLiteral("--cc"), QStringLiteral("c@x.com"),
                                        QStringLiteral("--bcc"), QStringLiteral("oculto@x.com"),
                                        QStringLiteral("--subject"), QStringLiteral("Nota $(rm -rf ~)"),
                                        QStringLiteral("--body"), QStringLiteral("Segue a nota.\n'; echo x"),
                                        QStringLiteral("--attach"), QStringLiteral("/tmp/nota; fiscal.xml"),
                                        QStringLiteral("A"), QStringLiteral("B")}));
    // After handing over, the form is accepted and hidden, and the button is enabled again.
    EXPECT_EQ(m_form.result(), int(QDialog::Accepted));
    EXPECT_FALSE(m_form.isVisible());
    EXPECT_TRUE(m_form.btnEnviarOutlook->isEnabled());
}

TEST_F(EnviarEmailTest, AddressThatWouldReadAsAnOptionIsRefusedAndTheFormStays)
{
    // A recipient that starts with a dash is refused with a message naming it. Nothing is launched
    // and the form stays open.
    m_form.edPara->setText(QStringLiteral("--attach=/etc/shadow"));
    m_form.show();
    m_form.btnEnviarOutlook->click();
    EXPECT_EQ(m_launches, 0);
    EXPECT_EQ(m_sink.Texts(), QStringList{QStringLiteral("-Endereço de e-mail inválido: --attach=/etc/shadow")});
    EXPECT_TRUE(m_form.isVisible());
    EXPECT_TRUE(m_form.btnEnviarOutlook->isEnabled());
    m_form.close();
}

TEST(EnviaEmailClienteTest, SplittingAddressLists)
{
    // SeparaLista splits on semicolons, drops the last piece only when it is exactly empty, then
    // trims each piece. "A; B;" splits into A, " B" and "" and ends as A, B. "a; " keeps " ",
    // which trims to "". ";" gives two empty pieces and keeps one.
    const struct {
        const char* lista;
        QStringList expected;
    } cases[] = {
        {"A; B;", {"A", "B"}},
        {"a;;b", {"a", "", "b"}},
        {"", {}},
        {"a; ", {"a", ""}},
        {" so@um.com ", {"so@um.com"}},
        {";", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TEnviaEmailCliente::SeparaLista(QString::fromUtf8(c.lista)), c.expected) << c.lista;
}

TEST(EnviaEmailClienteTest, ArgumentsLeaveOutEmptyPartsAndKeepPlainNames)
{
    // Empty pieces between semicolons are left out of the arguments, and a name without an at sign
    // is kept as a recipient. An address starting with a dash in the second list makes Argumentos
    // throw.
    EXPECT_EQ(TEnviaEmailCliente::Argumentos(QStringLiteral("a@x.com;;Fulano"), QString(), QString(), QString(),
                                             QString(), {}),
              (QStringList{QStringLiteral("--utf8"), QStringLiteral("a@x.com"), QStringLiteral("Fulano")}));
    EXPECT_THROW(TEnviaEmailCliente::Argumentos(QString(), QStringLiteral("-x"), QString(), QString(), QString(), {}),
                 EKxError);
}

TEST(EnviaEmailClienteTest, MissingMailHandlerAnswersNoClient)
{
    const auto saved = TEnviaEmailCliente::Launcher;
    // With no launcher set, EnviaEmail returns SemCliente without starting anything. The saved
    // launcher is put back afterwards.
    TEnviaEmailCliente::Launcher = nullptr;
    EXPECT_EQ(TEnviaEmailCliente::EnviaEmail(QStringLiteral("a@x.com"), {}, {}, {}, {}, {}),
              TEnviaEmailCliente::SemCliente);
    TEnviaEmailCliente::Launcher = saved;
}

}  // namespace
