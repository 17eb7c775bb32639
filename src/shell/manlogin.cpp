#include "manlogin.h"

#include "conexaoini.h"
#include "cooperador.h"
#include "formlauncher.h"
#include "runtimeinfo.h"
#include "tools.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxversion.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace manlogin {

const QString kInvalida = QStringLiteral("Login e/ou Senha Inválida ou desativada !");
const QString kTrocaObrigatoria = QStringLiteral(
    "A senha atual precisa ser trocada antes do primeiro acesso.\r\nInforme a nova senha, confirme-a e clique em OK.");

// The password fields keep Enter, which means OK there, whatever order the
// application's key filters were installed in (on the first start the focus
// guard comes after the dialog and would move on to the next field).
class TSenhaEdit final : public TKxEdit {
public:
    using TKxEdit::TKxEdit;
    bool KxKeepsEnter() const override { return true; }
};

TKxEdit* NovoEdit(QWidget* parent, const QString& name, const QString& caption, bool mascarado,
                  TKxEdit* edit = nullptr)
{
    if (!edit)
        edit = new TKxEdit(parent);
    edit->setObjectName(name);
    edit->SetCaption(caption);
    edit->SetCaptionPosition(lpAbove);
    if (mascarado)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QLabel* NovoLink(QWidget* parent, const QString& name, const QString& caption)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    label->setCursor(Qt::PointingHandCursor);
    label->setAttribute(Qt::WA_Hover);
    return label;
}

void PintaLink(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

}  // namespace manlogin

TLoginSwitches KxLeSwitchesLogin(const QStringList& arguments)
{
    TLoginSwitches switches;
    for (const QString& argument : arguments) {
        const QString upper = argument.toUpper();
        if (upper.contains(QLatin1String("-L:")))
            switches.Login = argument.mid(3, 15);
        if (upper.contains(QLatin1String("-P:")))
            switches.Senha = argument.mid(3, 15);
        if (upper.contains(QLatin1String("-A:")))
            switches.ClearAdminLogin = argument.size() > 3 && argument.at(3) == QLatin1Char('0');
        if (upper.contains(QLatin1String("-TRACE"))) {
            switches.TemTrace = true;
            switches.Trace = argument.size() > 7 && argument.at(7) == QLatin1Char('1');
        }
    }
    return switches;
}

TmanLogin::TmanLogin(QWidget* parent) : TFormPadraoGeral(parent)
{
    using namespace manlogin;
    setObjectName(QStringLiteral("manLogin"));
    setWindowTitle(QStringLiteral("@Autenticação"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(8);
    setFont(font);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setMinimumHeight(80);
    Image1->setStyleSheet(QStringLiteral("background-color: #1f3f6f; color: white; font-size: 20pt; font-weight: bold;"));
    Image1->setText(QStringLiteral("Kova ERP"));
    layout->addWidget(Image1);

    lbVersao = new QLabel(this);
    lbVersao->setObjectName(QStringLiteral("lbVersao"));
    lbVersao->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(lbVersao);

    auto* campos = new QVBoxLayout;
    // Room above each edit for its caption.
    campos->setContentsMargins(24, 22, 24, 0);
    campos->setSpacing(24);
    kxeUsuario = NovoEdit(this, QStringLiteral("kxeUsuario"), QStringLiteral("Usuário"), false);
    kxeSenha = NovoEdit(this, QStringLiteral("kxeSenha"), QStringLiteral("Senha"), true, new TSenhaEdit(this));
    campos->addWidget(kxeUsuario);
    campos->addWidget(kxeSenha);
    layout->addLayout(campos);

    lbMudarSenha = NovoLink(this, QStringLiteral("lbMudarSenha"), QStringLiteral("Mudar Senha"));
    lbMudarSenha->setVisible(false);
    auto* linhaMudar = new QHBoxLayout;
    linhaMudar->setContentsMargins(24, 0, 24, 0);
    linhaMudar->addStretch(1);
    linhaMudar->addWidget(lbMudarSenha);
    layout->addLayout(linhaMudar);

    pnlNovaSenha = new QFrame(this);
    pnlNovaSenha->setObjectName(QStringLiteral("pnlNovaSenha"));
    auto* painel = new QHBoxLayout(pnlNovaSenha);
    painel->setContentsMargins(24, 22, 24, 0);
    kxeNovaSenha = NovoEdit(pnlNovaSenha, QStringLiteral("kxeNovaSenha"), QStringLiteral("Nova Senha"), true,
                            new TSenhaEdit(pnlNovaSenha));
    kxeConfirmar = NovoEdit(pnlNovaSenha, QStringLiteral("kxeConfirmar"), QStringLiteral("Confirmar"), true,
                            new TSenhaEdit(pnlNovaSenha));
    painel->addWidget(kxeNovaSenha);
    painel->addWidget(kxeConfirmar);
    pnlNovaSenha->setVisible(false);
    layout->addWidget(pnlNovaSenha);
    layout->addStretch(1);

    lbOk = NovoLink(this, QStringLiteral("lbOk"), QStringLiteral("OK"));
    Label2 = NovoLink(this, QStringLiteral("Label2"), QStringLiteral("Cancelar"));
    auto* botoes = new QHBoxLayout;
    botoes->setContentsMargins(24, 0, 24, 0);
    botoes->addStretch(1);
    botoes->addWidget(lbOk);
    botoes->addSpacing(24);
    botoes->addWidget(Label2);
    layout->addLayout(botoes);

    for (QLabel* link : {lbMudarSenha, lbOk, Label2})
        link->installEventFilter(this);
    for (TKxEdit* edit : {kxeUsuario, kxeSenha})
        connect(edit, &QLineEdit::textChanged, this, [this] { AtualizaMudarSenha(); });

    setMinimumWidth(380);
    setFixedHeight(AlturaNormal);
    resize(380, AlturaNormal);
}

TmanLogin::~TmanLogin() = default;

void TmanLogin::FormCreate()
{
    TFormPadraoGeral::FormCreate();
    m_clearAdminLogin = false;
    setFixedHeight(AlturaNormal);
}

void TmanLogin::FormShow()
{
    TFormPadraoGeral::FormShow();
    TKovaVersion version;
    GetKovaVersion(version);
    lbVersao->setText(QStringLiteral("Versão ") + version.FullVersion + QStringLiteral(" - NF-e 4.00"));
}

void TmanLogin::ConfiguraConexao()
{
    if (!ShowConnectionForm(GetDefaultConnection()))
        reject();  // "Finalizar": the program ends without a login
}

void TmanLogin::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TFormPadraoGeral::FormKeyDown(key, shift);
    if (key == Qt::Key_D && shift.testFlag(Qt::AltModifier) && shift.testFlag(Qt::ShiftModifier)) {
        key = 0;
        Protegido([this] { ConfiguraConexao(); });
        return;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    QWidget* foco = focusWidget();
    // The new password typed and its confirmation still empty: on to it.
    if (foco == kxeNovaSenha && kxeConfirmar->text().isEmpty()) {
        key = 0;
        kxeConfirmar->setFocus(Qt::TabFocusReason);
        return;
    }
    if (foco == kxeSenha || foco == kxeNovaSenha || foco == kxeConfirmar) {
        key = 0;
        Protegido([this] { Ok(); });
    }
}

bool TmanLogin::eventFilter(QObject* watched, QEvent* event)
{
    auto* link = qobject_cast<QLabel*>(watched);
    if (link && (link == lbMudarSenha || link == lbOk || link == Label2)) {
        switch (event->type()) {
        case QEvent::Enter:
            manlogin::PintaLink(link, Qt::blue);
            break;
        case QEvent::Leave:
            manlogin::PintaLink(link, Qt::black);
            break;
        case QEvent::MouseButtonRelease:
            if (link == lbOk)
                Protegido([this] { Ok(); });
            else if (link == Label2)
                Cancelar();
            else
                Protegido([this] { MudarSenha(); });
            return true;
        default:
            break;
        }
    }
    return TFormPadraoGeral::eventFilter(watched, event);
}

void TmanLogin::Protegido(const std::function<void()>& handler)
{
    KxProtege([&] {
        handler();
    });
}

void TmanLogin::AtualizaMudarSenha()
{
    lbMudarSenha->setVisible(!kxeUsuario->text().isEmpty() && !kxeSenha->text().isEmpty());
}

bool TmanLogin::NovaSenhaVisivel() const
{
    return !pnlNovaSenha->isHidden();
}

bool TmanLogin::ValidaLogin()
{
    {
        TCooperador teste;
        teste.SetLogin(kxeUsuario->text());
        teste.SetSenha(kxeSenha->text());
        if (!teste.ValidaLogin())
            return false;
    }
    TCooperador* user = GetCooperador();
    user->SetLogin(kxeUsuario->text());
    user->SetSenha(kxeSenha->text());
    if (!user->ValidaLogin())
        return false;
    if (m_clearAdminLogin)
        user->SetAdminLogin(false);
    return true;
}

bool TmanLogin::ValidaLoginCargo(QString& cargo)
{
    TCooperador teste;
    teste.SetLogin(kxeUsuario->text());
    teste.SetSenha(kxeSenha->text());
    // A password everybody knows authorises nothing.
    if (!teste.ValidaLogin() || teste.TrocarSenha())
        return false;
    cargo = teste.Cargo();
    return true;
}

void TmanLogin::Ok()
{
    setResult(0);
    if (!ValidaLogin()) {
        Mensagem(manlogin::kInvalida, 0);
        if (++m_falhas >= 3)
            reject();
        return;
    }
    if (!NovaSenhaVisivel()) {
        // A known password lets nobody in: the main window waits for a new one.
        if (GetCooperador()->TrocarSenha()) {
            Mensagem(manlogin::kTrocaObrigatoria, 0);
            AbreNovaSenha();
            return;
        }
        accept();
        return;
    }
    if (kxeNovaSenha->text() != kxeConfirmar->text()) {
        Mensagem(QStringLiteral("A nova senha não foi confirmada !"), 0);
        return;
    }
    // Refuses a blank password, and the known one that must be changed; on a
    // server also changes the user's database login and gives the default
    // connection its new password.
    GetCooperador()->AlteraSenha(kxeNovaSenha->text());
    Mensagem(QStringLiteral("Senha alterada com sucesso !"), 0);
    accept();
}

void TmanLogin::MudarSenha()
{
    if (!ValidaLogin()) {
        Mensagem(manlogin::kInvalida, 0);
        return;
    }
    AbreNovaSenha();
}

void TmanLogin::AbreNovaSenha()
{
    pnlNovaSenha->setVisible(true);
    kxeNovaSenha->setFocus();
    setFixedHeight(AlturaNovaSenha);
}

void TmanLogin::Cancelar()
{
    reject();
}

bool ExecuteLogin(bool allowSwitches, const std::function<void()>& afterLogin)
{
    LoadConnectionFromIni(GetDefaultConnection());
    auto dialog = std::make_unique<TmanLogin>();
    dialog->CreateForm();

    bool logado = false;
    if (allowSwitches) {
        const TLoginSwitches switches = KxLeSwitchesLogin(TTools::Argumentos());
        if (!switches.Login.isEmpty())
            dialog->kxeUsuario->setText(switches.Login);
        if (!switches.Senha.isEmpty())
            dialog->kxeSenha->setText(switches.Senha);
        dialog->SetClearAdminLogin(switches.ClearAdminLogin);
        if (switches.TemTrace)
            GetTracer()->Active = switches.Trace;
        // A password that must be changed goes through the dialog's change.
        if (!dialog->kxeUsuario->text().isEmpty() && !dialog->kxeSenha->text().isEmpty())
            logado = dialog->ValidaLogin() && !GetCooperador()->TrocarSenha();
    }
    if (!logado) {
        // The connection set-up comes before the dialog shows. The embedded
        // engine needs no server: only a missing database asks for it.
        if (GetDefaultConnection()->DataBase().trimmed().isEmpty() && !ShowConnectionForm(GetDefaultConnection()))
            return false;
        logado = KxExecModal(dialog.get()) == QDialog::Accepted;
    }
    if (logado && afterLogin)
        afterLogin();
    return logado;
}

void InstallLogin()
{
    TRunTimeInfo::ExecuteLogin = [](bool allowSwitches, const std::function<void()>& afterLogin) {
        return ExecuteLogin(allowSwitches, afterLogin);
    };
}
