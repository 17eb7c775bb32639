#include "manconnection.h"

#include "conexaoini.h"
#include "kxbutton.h"
#include "kxcombobox.h"
#include "kxconnection.h"
#include "kxedit.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxversion.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <exception>

namespace manconnection {

TKxEdit* NovoEdit(QWidget* parent, const QString& name, const QString& caption)
{
    auto* edit = new TKxEdit(parent);
    edit->setObjectName(name);
    edit->SetCaption(caption);
    edit->SetCaptionPosition(lpAbove);
    return edit;
}

TKxButton* NovoBotao(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new TKxButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    return button;
}

}  // namespace manconnection

TmanConnection::TmanConnection(QWidget* parent) : TFormPadraoGeral(parent)
{
    using namespace manconnection;
    setObjectName(QStringLiteral("manConnection"));
    setWindowTitle(QStringLiteral("Configuração de Conexão."));

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // Room above each edit for its caption.
    grid->setVerticalSpacing(24);
    grid->setContentsMargins(12, 28, 12, 8);

    ServerType = new TKxComboBox(this);
    ServerType->setObjectName(QStringLiteral("ServerType"));
    ServerType->SetCaption(QStringLiteral("Tipo de Conexão"));
    ServerType->SetCaptionPosition(lpAbove);
    ServerType->SetStyle(csDropDownList);
    ServerType->addItems({QStringLiteral("Firebird "), QStringLiteral("SQLServer"), QStringLiteral("Oracle")});
    Server = NovoEdit(this, QStringLiteral("Server"), QStringLiteral("Servidor"));
    DataBase = NovoEdit(this, QStringLiteral("DataBase"), QStringLiteral("Banco de Dados"));
    UserName = NovoEdit(this, QStringLiteral("UserName"), QStringLiteral("Usuario"));
    Password = NovoEdit(this, QStringLiteral("Password"), QStringLiteral("Senha"));
    Password->setEchoMode(QLineEdit::Password);

    grid->addWidget(ServerType, 0, 0);
    grid->addWidget(Server, 0, 1);
    grid->addWidget(DataBase, 1, 0, 1, 2);
    grid->addWidget(UserName, 2, 0);
    grid->addWidget(Password, 2, 1);
    layout->addLayout(grid);

    Build = new QLabel(this);
    Build->setObjectName(QStringLiteral("Build"));
    Build->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(Build);

    auto* bar = new QHBoxLayout;
    btTeste = NovoBotao(this, QStringLiteral("btTeste"), QStringLiteral("&Teste"));
    btOk = NovoBotao(this, QStringLiteral("btOk"), QStringLiteral("&OK"));
    btCance = NovoBotao(this, QStringLiteral("btCance"), QStringLiteral("&Cancelar"));
    KxButton1 = NovoBotao(this, QStringLiteral("KxButton1"), QStringLiteral("&Finalizar"));
    bar->addWidget(btTeste);
    bar->addStretch(1);
    bar->addWidget(btOk);
    bar->addWidget(btCance);
    bar->addWidget(KxButton1);
    layout->addLayout(bar);
    resize(460, 260);

    for (TKxEdit* edit : {Server, DataBase, UserName, Password})
        connect(edit, &QLineEdit::textChanged, this, [this] { Valida(); });
    // No exception may cross the event loop.
    auto guarded = [](auto handler) {
        return [handler] {
            KxProtege([&] {
                handler();
            });
        };
    };
    connect(btTeste, &QPushButton::clicked, this, guarded([this] { Testa(); }));
    connect(btOk, &QPushButton::clicked, this, guarded([this] { Confirma(); }));
    connect(btCance, &QPushButton::clicked, this, guarded([this] { Cancela(); }));
    connect(KxButton1, &QPushButton::clicked, this, guarded([this] { Finaliza(); }));
}

TmanConnection::~TmanConnection() = default;

void TmanConnection::FormCreate()
{
    TFormPadraoGeral::FormCreate();
    TKovaVersion version;
    GetKovaVersion(version);
    Build->setText(QStringLiteral("Build ") + version.FullVersion + QStringLiteral(" - NF-e 4.00"));
}

void TmanConnection::FormShow()
{
    TFormPadraoGeral::FormShow();
    Preenche();
}

void TmanConnection::Preenche()
{
    if (m_connection) {
        ServerType->setCurrentIndex(int(m_connection->ServerType()));
        Server->setText(m_connection->Server());
        DataBase->setText(m_connection->DataBase());
        UserName->setText(m_connection->UserName());
        Password->clear();
        m_senhaGuardada = m_connection->Password();
        m_servidorGuardado = m_connection->Server().trimmed();
        m_usuarioGuardado = m_connection->UserName().trimmed();
    }
    Valida();
}

bool TmanConnection::UsaSenhaGuardada() const
{
    return Password->text().trimmed().isEmpty() && !m_senhaGuardada.isEmpty()
           && Server->text().trimmed() == m_servidorGuardado
           && UserName->text().trimmed().compare(m_usuarioGuardado, Qt::CaseInsensitive) == 0;
}

void TmanConnection::Valida()
{
    // The embedded engine (blank server) opens the file as its owner and asks
    // no password; a server needs one.
    const bool embarcado = Server->text().trimmed().isEmpty();
    const bool completo = !DataBase->text().trimmed().isEmpty() && !UserName->text().trimmed().isEmpty()
                          && (embarcado || !Password->text().trimmed().isEmpty() || UsaSenhaGuardada());
    btTeste->setEnabled(completo);
    btOk->setEnabled(btTeste->isEnabled());
}

void TmanConnection::CopiaPara(TKxConnection* connection) const
{
    const int index = ServerType->currentIndex();
    connection->SetServerType(index == 1 ? KxConSQLServer : index == 2 ? KxConOracle : KxConFireBiard);
    // A blank server stays blank: it means the embedded engine, never an address.
    connection->SetServer(Server->text().trimmed());
    connection->SetDataBase(DataBase->text().trimmed());
    connection->SetUserName(UserName->text().trimmed());
    connection->SetPassword(UsaSenhaGuardada() ? m_senhaGuardada : Password->text().trimmed());
}

void TmanConnection::Testa()
{
    if (!btTeste->isEnabled())
        return;
    TKxConnection teste;
    CopiaPara(&teste);
    teste.SetConnected(true);
    Mensagem(teste.Connected() ? QStringLiteral("Conexão efetuada com sucesso!") : QStringLiteral("Falha na Conexão!"),
             0);
    teste.SetConnected(false);
}

void TmanConnection::Confirma()
{
    if (!btOk->isEnabled() || !m_connection)
        return;
    CopiaPara(m_connection);
    SaveConnectionToIni(m_connection);
    accept();
}

void TmanConnection::Cancela()
{
    reject();
}

void TmanConnection::Finaliza()
{
    m_finalizado = true;
    reject();
    QCoreApplication::quit();
    QCoreApplication::processEvents();
}
