#include "frmenviaremail.h"

#include "enviaemailcliente.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxsendmail.h"

#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace frmenviaremail {

QStringList OpenDialog(QWidget* parent)
{
    return QFileDialog::getOpenFileNames(
        parent, QString(), QString(),
        QStringLiteral("Todos os Arquivos (*.*);;Arquivos JPEG (*.jpg *.jpeg);;Arquivos XML (*.xml);;"
                       "Paginas WEB (*.htm *.html)"));
}

QToolButton* PickButton(QWidget* parent, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(QStringLiteral(">"));
    return button;
}

QLineEdit* LabelledEdit(QGridLayout* grid, int row, const QString& caption, const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    auto* label = new QLabel(caption, parent);
    label->setBuddy(edit);
    grid->addWidget(label, row, 1);
    grid->addWidget(edit, row, 2);
    return edit;
}

QListWidget* SortedList(const QString& name, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setSortingEnabled(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

}  // namespace frmenviaremail

TfrmEnviarEmail::TfrmEnviarEmail(QWidget* parent) : TFormPadraoGeral(parent)
{
    setObjectName(QStringLiteral("frmEnviarEmail"));
    setWindowTitle(QStringLiteral("Enviar email"));
    setModal(true);
    resize(700, 480);  // within the base form's largest size
    EnviaDireto = [](TKxSendMail& mail) { mail.Send(); };
    SelecionaArquivos = &frmenviaremail::OpenDialog;

    QWidget* area = this;
    auto* form = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    form->addLayout(columns, 1);

    // Left: contacts and attachments.
    auto* lists = new QVBoxLayout;
    lists->addWidget(new QLabel(QStringLiteral("Contatos"), area));
    Contatos = frmenviaremail::SortedList(QStringLiteral("Contatos"), area);
    lists->addWidget(Contatos, 1);
    lists->addWidget(new QLabel(QStringLiteral("Anexos"), area));
    Anexos = frmenviaremail::SortedList(QStringLiteral("Anexos"), area);
    lists->addWidget(Anexos, 1);
    auto* anexoBar = new QHBoxLayout;
    btnIncluirAnexo = new QPushButton(QStringLiteral("Incluir Anexo"), area);
    btnIncluirAnexo->setObjectName(QStringLiteral("btnIncluirAnexo"));
    btnRemover = new QPushButton(QStringLiteral("Remover"), area);
    btnRemover->setObjectName(QStringLiteral("btnRemover"));
    anexoBar->addWidget(btnIncluirAnexo);
    anexoBar->addWidget(btnRemover);
    anexoBar->addStretch(1);
    lists->addLayout(anexoBar);
    columns->addLayout(lists, 2);

    // Right: the message.
    auto* grid = new QGridLayout;
    addPara = frmenviaremail::PickButton(area, QStringLiteral("addPara"));
    AddCC = frmenviaremail::PickButton(area, QStringLiteral("AddCC"));
    AddCCO = frmenviaremail::PickButton(area, QStringLiteral("AddCCO"));
    grid->addWidget(addPara, 0, 0);
    grid->addWidget(AddCC, 1, 0);
    grid->addWidget(AddCCO, 2, 0);
    edPara = frmenviaremail::LabelledEdit(grid, 0, QStringLiteral("Para:"), QStringLiteral("edPara"), area);
    edCC = frmenviaremail::LabelledEdit(grid, 1, QStringLiteral("CC:"), QStringLiteral("edCC"), area);
    edCCO = frmenviaremail::LabelledEdit(grid, 2, QStringLiteral("CCO:"), QStringLiteral("edCCO"), area);
    edAssunto = frmenviaremail::LabelledEdit(grid, 3, QStringLiteral("Assunto:"), QStringLiteral("edAssunto"), area);
    auto* mensagemLabel = new QLabel(QStringLiteral("Mensagem:"), area);
    mMensagem = new QPlainTextEdit(area);
    mMensagem->setObjectName(QStringLiteral("mMensagem"));
    mensagemLabel->setBuddy(mMensagem);
    grid->addWidget(mensagemLabel, 4, 1, 1, 2);
    grid->addWidget(mMensagem, 5, 0, 1, 3);
    grid->setRowStretch(5, 1);
    columns->addLayout(grid, 3);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    form->addWidget(line);
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    form->addLayout(bar);
    btnEnviarDireto = new QPushButton(QStringLiteral("Enviar &Direto"), this);
    btnEnviarDireto->setObjectName(QStringLiteral("btnEnviarDireto"));
    btnEnviarOutlook = new QPushButton(QStringLiteral("&Enviar Outlook"), this);
    btnEnviarOutlook->setObjectName(QStringLiteral("btnEnviarOutlook"));
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    bar->addWidget(btnEnviarDireto);
    bar->addWidget(btnEnviarOutlook);
    bar->addWidget(btnFechar);

    connect(addPara, &QToolButton::clicked, this, [this] { PegaEndereco(edPara); });
    connect(AddCC, &QToolButton::clicked, this, [this] { PegaEndereco(edCC); });
    connect(AddCCO, &QToolButton::clicked, this, [this] { PegaEndereco(edCCO); });
    connect(Contatos, &QListWidget::itemDoubleClicked, this, [this] { PegaEndereco(edPara); });
    connect(Anexos, &QListWidget::itemDoubleClicked, this, [this] { PegaEndereco(edPara); });
    connect(Anexos, &QListWidget::itemSelectionChanged, this, &TfrmEnviarEmail::AtualizaRemover);
    connect(btnIncluirAnexo, &QPushButton::clicked, this, &TfrmEnviarEmail::IncluirAnexoClick);
    connect(btnRemover, &QPushButton::clicked, this, &TfrmEnviarEmail::RemoverClick);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnEnviarDireto, &QPushButton::clicked, this, &TfrmEnviarEmail::EnviarDiretoClick);
    connect(btnEnviarOutlook, &QPushButton::clicked, this, &TfrmEnviarEmail::EnviarOutlookClick);
}

TfrmEnviarEmail::~TfrmEnviarEmail() = default;

void TfrmEnviarEmail::AddContatos(const TEmailContactArray& contatos)
{
    for (const TEmailContact& contato : contatos)
        AddContato(contato);
}

void TfrmEnviarEmail::AddContato(const TEmailContact& contato)
{
    Contatos->addItem(contato.Nome + QLatin1String(" <") + contato.Email + QLatin1Char('>'));
}

void TfrmEnviarEmail::AddAnexo(const QString& fileName)
{
    Anexos->addItem(fileName);
    AtualizaRemover();
}

QStringList TfrmEnviarEmail::AnexoPaths() const
{
    QStringList paths;
    for (int row = 0; row < Anexos->count(); ++row)
        paths << Anexos->item(row)->text();
    return paths;
}

void TfrmEnviarEmail::FormShow()
{
    TFormPadraoGeral::FormShow();
    AtualizaRemover();
    if (Contatos->count() == 1) {
        Contatos->setCurrentRow(0);
        PegaEndereco(edPara);
    }
}

void TfrmEnviarEmail::PegaEndereco(QLineEdit* target)
{
    const QListWidgetItem* item = Contatos->currentItem();
    if (!item || !item->isSelected())
        return;
    const QString text = item->text();
    const qsizetype open = text.lastIndexOf(QLatin1Char('<'));
    if (open < 0)
        return;
    QString address = text.mid(open + 1);
    address.chop(1);
    QString value = target->text();
    if (value.size() > 1)
        value += QLatin1Char(';');
    target->setText(value + address);
}

void TfrmEnviarEmail::AtualizaRemover()
{
    btnRemover->setVisible(!Anexos->selectedItems().isEmpty());
}

void TfrmEnviarEmail::IncluirAnexoClick()
{
    const QStringList files = SelecionaArquivos ? SelecionaArquivos(this) : QStringList();
    for (const QString& file : files)
        Anexos->addItem(file);
    AtualizaRemover();
}

void TfrmEnviarEmail::RemoverClick()
{
    delete Anexos->currentItem();
    AtualizaRemover();
}

void TfrmEnviarEmail::EnviarDiretoClick()
{
    Mensagem(QStringLiteral("Enviando e-mail, Aguarde..."), 0);
    KxProtege([&] {
        const TKxMailUserSettings user = TKxSendMail::UserSettings();
        TKxSendMail mail;
        mail.SetHost(user.MailHost);
        mail.SetUsuario(user.MailUserName);
        mail.SetSenha(user.MailPassword);
        mail.SetEmailRemetente(user.Email);
        mail.SetNomeRemetente(user.Nome);
        mail.SetEmailDestinatario(edPara->text());
        mail.SetAssunto(edAssunto->text());
        mail.SetCorpo(mMensagem->toPlainText());
        mail.Html = true;
        mail.SetAutenticacao(user.MailAutentic);
        for (const QString& anexo : AnexoPaths())
            mail.AddAnexo(anexo);
        if (!edCC->text().isEmpty())
            mail.CC = edCC->text();
        if (!edCCO->text().isEmpty())
            mail.CCO = edCCO->text();
        EnviaDireto(mail);
    });
}

void TfrmEnviarEmail::EnviarOutlookClick()
{
    btnEnviarOutlook->setEnabled(false);
    try {
        // The client's result is not shown: the user saw the compose window.
        TEnviaEmailCliente::EnviaEmail(edPara->text(), edCC->text(), edCCO->text(), edAssunto->text(),
                                       mMensagem->toPlainText(), AnexoPaths());
    } catch (...) {
        btnEnviarOutlook->setEnabled(true);
        KxShowError(std::current_exception());
        return;
    }
    btnEnviarOutlook->setEnabled(true);
    accept();
}
