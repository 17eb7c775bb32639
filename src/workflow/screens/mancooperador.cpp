#include "mancooperador.h"

#include "cofresegredos.h"
#include "cooperador.h"
#include "formlauncher.h"
#include "gradechaves.h"
#include "reldireitosusuarios.h"
#include "runtimeinfo.h"
#include "shellsettings.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxsendmail.h"
#include "labeldbedit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace mancooperador {

const QString kNaoLocalizado = QStringLiteral("Não localizado.");
const QString kAssuntoTeste = QStringLiteral("Kova ERP: Envio de e-mail teste");

TLabelDBEdit* NovoDBEdit(QWidget* parent, const char* name, const QString& caption, TKxDataSource* source,
                         const QString& field, int maxLength = 0)
{
    auto* edit = new TLabelDBEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetCaption(caption);
    edit->SetCaptionPosition(lpAbove);
    edit->SetDataSource(source);
    edit->SetDataField(field);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

TLabelDbCheckBox* NovoCheck(QWidget* parent, const char* name, const QString& caption, TKxDataSource* source,
                            const QString& field)
{
    auto* check = new TLabelDbCheckBox(parent);
    check->setObjectName(QString::fromLatin1(name));
    check->setText(caption);
    check->SetDataSource(source);
    check->SetDataField(field);
    return check;
}

QPushButton* NovoBotao(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QWidget* NovaPagina(QTabWidget* pages, const char* name, const QString& caption)
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QString::fromLatin1(name));
    pages->addTab(sheet, caption);
    return sheet;
}

QLabel* NovoTexto(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QString Texto(TKxDataSet* ds, const QString& field)
{
    TKxField* f = ds->FindField(field);
    return f && !f->IsNull() ? f->AsString() : QString();
}

// key -> text of every row of a query of the program's own.
QHash<int, QString> Nomes(const QString& sql)
{
    QHash<int, QString> nomes;
    std::unique_ptr<TKxDataSet> ds(TKxDataSet::CreateQuery(sql));
    ds->Open();
    for (ds->First(); !ds->Eof(); ds->Next())
        nomes.insert(ds->Fields(0)->AsInteger(), ds->Fields(1)->AsString().trimmed());
    return nomes;
}

}  // namespace mancooperador

TmanCooperador::TmanCooperador(int idCooperador, const QString& login, QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_idCooperador(idCooperador), m_login(login)
{
    using namespace mancooperador;
    setObjectName(QStringLiteral("manCooperador"));
    setWindowTitle(QStringLiteral("Manutenção de Colaboradores"));
    Label2->setText(QStringLiteral("Este assistente mantém os dados de um colaborador: suas informações, "
                                   "células, subordinados e alçadas."));

    qCooperador = TKxDataSet::CreateQuery(
        QStringLiteral("SELECT * FROM WFCOOPERADOR WHERE PK_COOPERADOR = :PK_COOPERADOR"), this);
    qCooperador->Name = QStringLiteral("qCooperador");
    qSubordinados = TKxDataSet::CreateQuery(
        QStringLiteral("SELECT * FROM WFCOOPERADORSUB WHERE FK_COOPERADOR = :FK_COOPERADOR"), this);
    qSubordinados->Name = QStringLiteral("qSubordinados");
    qCelulas = TKxDataSet::CreateQuery(
        QStringLiteral("SELECT * FROM WFCELULACOOPERADOR WHERE FK_COOPERADOR = :FK_COOPERADOR"), this);
    qCelulas->Name = QStringLiteral("qCelulas");
    qAlcadas = TKxDataSet::CreateQuery(
        QStringLiteral("SELECT * FROM WFALCADACOOPERADOR WHERE FK_COOPERADOR = :FK_COOPERADOR"), this);
    qAlcadas->Name = QStringLiteral("qAlcadas");

    // Every row added to a list belongs to this user.
    for (TKxDataSet* detail : {qSubordinados, qCelulas, qAlcadas})
        detail->OnNewRecord = [this](TKxClientDataSet* ds) {
            ds->FieldByName(QStringLiteral("FK_COOPERADOR"))->SetAsInteger(m_idCooperador);
        };
    qCooperador->AfterScroll = [this](TKxClientDataSet*) { MostraSenhas(); };
    qCooperador->BeforePost = [this](TKxClientDataSet*) { AntesDeGravar(); };

    m_dsCooperador = new TKxDataSource(this);
    m_dsCooperador->SetDataSet(qCooperador);
    m_dsCelulas = new TKxDataSource(this);
    m_dsCelulas->SetDataSet(qCelulas);
    m_dsSubordinados = new TKxDataSource(this);
    m_dsSubordinados->SetDataSet(qSubordinados);
    m_dsAlcadas = new TKxDataSource(this);
    m_dsAlcadas->SetDataSet(qAlcadas);

    // --- Informações
    tsInformacoes = NovaPagina(Pages, "tsInformacoes", QStringLiteral("Informações"));
    {
        auto* grid = new QGridLayout(tsInformacoes);
        // Room above each edit for its caption.
        grid->setContentsMargins(8, 20, 8, 4);
        grid->setVerticalSpacing(22);
        grid->setHorizontalSpacing(10);
        edNome = NovoDBEdit(tsInformacoes, "edNome", QStringLiteral("Nome"), m_dsCooperador,
                            QStringLiteral("NOME"), 40);
        edNascimento = NovoDBEdit(tsInformacoes, "edNascimento", QStringLiteral("Nascimento"), m_dsCooperador,
                                  QStringLiteral("NASCIMENTO"));
        edCargo = NovoDBEdit(tsInformacoes, "edCargo", QStringLiteral("Cargo"), m_dsCooperador,
                             QStringLiteral("CARGO"), 20);
        edLogin = NovoDBEdit(tsInformacoes, "edLogin", QStringLiteral("Login"), m_dsCooperador,
                             QStringLiteral("LOGIN"), 15);
        edLogin->SetReadOnly(true);
        edSenha = new TKxEdit(tsInformacoes);
        edSenha->setObjectName(QStringLiteral("edSenha"));
        edSenha->SetCaption(QStringLiteral("Senha"));
        edSenha->SetCaptionPosition(lpAbove);
        edSenha->setEchoMode(QLineEdit::Password);
        edSenha->setPlaceholderText(QStringLiteral("(não alterada)"));
        connect(edSenha, &QLineEdit::textEdited, this, [this](const QString& text) {
            const int cursor = edSenha->cursorPosition();
            edSenha->setText(text.toUpper());
            edSenha->setCursorPosition(cursor);
            m_senhaAlterada = true;
            m_dsCooperador->Edit();
        });
        cbStatus = new TLabelDBComboBox(tsInformacoes);
        cbStatus->setObjectName(QStringLiteral("cbStatus"));
        cbStatus->SetCaption(QStringLiteral("Status"));
        cbStatus->SetCaptionPosition(lpAbove);
        cbStatus->SetItemsKey({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
        cbStatus->SetItems(
            {QStringLiteral("Ativo"), QStringLiteral("Inativo"), QStringLiteral("Administrador Sistema")});
        cbStatus->SetDataSource(m_dsCooperador);
        cbStatus->SetDataField(QStringLiteral("STATUS"));

        grid->addWidget(edNome, 0, 0, 1, 2);
        grid->addWidget(edNascimento, 0, 2);
        grid->addWidget(edCargo, 1, 0);
        grid->addWidget(edLogin, 1, 1);
        grid->addWidget(edSenha, 1, 2);
        grid->addWidget(cbStatus, 2, 0);

        gbEmail = new QGroupBox(QStringLiteral("Configurações de E-mail"), tsInformacoes);
        gbEmail->setObjectName(QStringLiteral("gbEmail"));
        auto* mail = new QGridLayout(gbEmail);
        mail->setContentsMargins(8, 22, 8, 6);
        mail->setVerticalSpacing(22);
        LabelDBEdit1 = NovoDBEdit(gbEmail, "LabelDBEdit1", QStringLiteral("Login"), m_dsCooperador,
                                  QStringLiteral("MAILUSERNAME"), 30);
        LabelDBEdit2 = new TKxEdit(gbEmail);
        LabelDBEdit2->setObjectName(QStringLiteral("LabelDBEdit2"));
        LabelDBEdit2->SetCaption(QStringLiteral("Senha"));
        LabelDBEdit2->SetCaptionPosition(lpAbove);
        LabelDBEdit2->setEchoMode(QLineEdit::Password);
        LabelDBEdit2->setMaxLength(30);
        connect(LabelDBEdit2, &QLineEdit::textEdited, this, [this] { m_dsCooperador->Edit(); });
        LabelDBEdit3 = NovoDBEdit(gbEmail, "LabelDBEdit3", QStringLiteral("E-mail"), m_dsCooperador,
                                  QStringLiteral("EMAIL"), 60);
        LabelDBEdit4 = NovoDBEdit(gbEmail, "LabelDBEdit4", QStringLiteral("SMTP"), m_dsCooperador,
                                  QStringLiteral("MAILHOST"), 60);
        LabelDBEdit6 = NovoDBEdit(gbEmail, "LabelDBEdit6", QStringLiteral("Porta"), m_dsCooperador,
                                  QStringLiteral("MAILPORT"), 10);
        ckAutenticacao = NovoCheck(gbEmail, "ckAutenticacao", QStringLiteral("Requer autenticação"), m_dsCooperador,
                                   QStringLiteral("MAILAUTENTIC"));
        Button1 = NovoBotao(gbEmail, "Button1", QStringLiteral("Testar"));
        connect(Button1, &QPushButton::clicked, this, [this] {
            KxProtege([&] {
                Button1Click();
            });
        });
        mail->addWidget(LabelDBEdit1, 0, 0);
        mail->addWidget(LabelDBEdit2, 0, 1);
        mail->addWidget(LabelDBEdit3, 0, 2);
        mail->addWidget(LabelDBEdit4, 1, 0);
        mail->addWidget(LabelDBEdit6, 1, 1);
        auto* teste = new QHBoxLayout;
        teste->addWidget(ckAutenticacao);
        teste->addWidget(Button1);
        mail->addLayout(teste, 1, 2);
        grid->addWidget(gbEmail, 3, 0, 1, 3);

        ckLembrete = NovoCheck(tsInformacoes, "ckLembrete", QStringLiteral("Exibir Lembrete de Novas Mensagens do Workflow"),
                               m_dsCooperador, QStringLiteral("LEMBRETENOVASMSGWORKFLOW"));
        ckMultiTela = NovoCheck(tsInformacoes, "ckMultiTela", QStringLiteral("Utilizar Multi-tela"), m_dsCooperador,
                                QStringLiteral("UTILIZARMDI"));
        ckControlador = NovoCheck(tsInformacoes, "ckControlador", QStringLiteral("Controlador do Workflow"),
                                  m_dsCooperador, QStringLiteral("CONTROLADORWORKFLOW"));
        edRamal = NovoDBEdit(tsInformacoes, "edRamal", QStringLiteral("Telefone/Ramal"), m_dsCooperador,
                             QStringLiteral("RAMAL"), 10);
        auto* checks = new QVBoxLayout;
        checks->setSpacing(2);
        checks->addWidget(ckLembrete);
        checks->addWidget(ckMultiTela);
        checks->addWidget(ckControlador);
        grid->addLayout(checks, 4, 0, 1, 2);
        grid->addWidget(edRamal, 4, 2, Qt::AlignBottom);
        grid->setRowStretch(5, 1);
    }

    // --- Células do Colaborador
    tsCelulas = NovaPagina(Pages, "tsCelulas", QStringLiteral("Células do Colaborador"));
    {
        auto* layout = new QVBoxLayout(tsCelulas);
        layout->addWidget(NovoTexto(tsCelulas, QStringLiteral("Células a que o colaborador pertence: ele recebe "
                                                               "os direitos e as empresas de cada uma.")));
        grdCelulas = NovaGrade(tsCelulas, qCelulas, QStringLiteral("FK_CELULA"), QStringLiteral("Celula"), &m_nomesCelula);
        layout->addWidget(grdCelulas, 1);
        btnSelCelulas = NovoBotao(tsCelulas, "btnSelCelulas", QStringLiteral("&Selecionar"));
        connect(btnSelCelulas, &QPushButton::clicked, this, [this] {
            KxProtege([&] {
                SelecionaCelulas();
            });
        });
        layout->addWidget(btnSelCelulas, 0, Qt::AlignRight);

        pnlLocais = new QWidget(tsCelulas);
        pnlLocais->setObjectName(QStringLiteral("pnlLocais"));
        auto* locais = new QHBoxLayout(pnlLocais);
        locais->setContentsMargins(0, 20, 0, 0);
        edLocais = new TKxEdit(pnlLocais);
        edLocais->setObjectName(QStringLiteral("edLocais"));
        edLocais->SetCaption(QStringLiteral("Locais de Estoque"));
        edLocais->SetCaptionPosition(lpAbove);
        edLocais->setReadOnly(true);
        btnLocais = NovoBotao(pnlLocais, "btnLocais", QStringLiteral("..."));
        btnLocais->setFixedWidth(30);
        connect(btnLocais, &QPushButton::clicked, this, [this] {
            KxProtege([&] {
                SelecionaLocais();
            });
        });
        locais->addWidget(edLocais, 1);
        locais->addWidget(btnLocais);
        layout->addWidget(pnlLocais);
        // Stock places per user exist only on SQL Server databases.
        pnlLocais->setVisible(GetDefaultConnection()->ServerType() == KxConSQLServer);
    }

    // --- Subordinados
    tsSubordinados = NovaPagina(Pages, "tsSubordinados", QStringLiteral("Subordinados"));
    {
        auto* layout = new QVBoxLayout(tsSubordinados);
        layout->addWidget(NovoTexto(tsSubordinados, QStringLiteral("Colaboradores subordinados a este colaborador.")));
        grdSubordinados = NovaGrade(tsSubordinados, qSubordinados, QStringLiteral("FK_COOPERADORSUB"),
                                    QStringLiteral("Cooperador"), &m_nomesCooperador);
        layout->addWidget(grdSubordinados, 1);
        btnSelSubordinados = NovoBotao(tsSubordinados, "btnSelSubordinados", QStringLiteral("&Selecionar"));
        connect(btnSelSubordinados, &QPushButton::clicked, this, [this] {
            KxProtege([&] {
                SelecionaSubordinados();
            });
        });
        layout->addWidget(btnSelSubordinados, 0, Qt::AlignRight);
    }

    // --- Alçada
    tsAlcada = NovaPagina(Pages, "tsAlcada", QStringLiteral("Alçada"));
    {
        auto* layout = new QVBoxLayout(tsAlcada);
        layout->addWidget(NovoTexto(tsAlcada, QStringLiteral("Alçadas de valores que o colaborador pode aprovar.")));
        grdAlcadas = NovaGrade(tsAlcada, qAlcadas, QStringLiteral("FK_ALCADA"), QStringLiteral("Alcada"), &m_nomesAlcada);
        layout->addWidget(grdAlcadas, 1);
        btnSelAlcadas = NovoBotao(tsAlcada, "btnSelAlcadas", QStringLiteral("&Selecionar"));
        connect(btnSelAlcadas, &QPushButton::clicked, this, [this] {
            KxProtege([&] {
                SelecionaAlcadas();
            });
        });
        layout->addWidget(btnSelAlcadas, 0, Qt::AlignRight);
    }

    // --- Atualização das Informações
    tsFim = NovaPagina(Pages, "tsFim", QStringLiteral("Atualização das Informações"));
    {
        auto* layout = new QVBoxLayout(tsFim);
        layout->addWidget(NovoTexto(tsFim, QStringLiteral("As informações do colaborador foram gravadas. As mudanças "
                                                           "de direitos valem a partir do próximo login do colaborador.")));
        btnImprimir = NovoBotao(tsFim, "btnImprimir", QStringLiteral("Imprimir Resumo das Permissões do Usuário"));
        connect(btnImprimir, &QPushButton::clicked, this, [this] {
            KxProtege([&] {
                ImprimeDireitosClick();
            });
        });
        layout->addWidget(btnImprimir, 0, Qt::AlignLeft);
        layout->addStretch(1);
    }

    SetPaginas({tsInformacoes, tsCelulas, tsSubordinados, tsAlcada, tsFim});
}

TmanCooperador::~TmanCooperador() = default;

bool TmanCooperador::Executa(int idCooperador, const QString& login, QWidget* parent)
{
    TmanCooperador form(idCooperador, login, parent);
    form.CreateForm();
    KxExecModal(&form);
    return form.Salvo();
}

const QString TmanCooperador::SenhaEmailIlegivel =
    QStringLiteral("A senha gravada não pode ser aberta com a chave desta instalação: digite-a novamente");

QString TmanCooperador::SenhaPadrao()
{
    // The same default a blank password stands for at the login.
    return TShellSettings::SenhaPadrao().toUpper();
}

TKxDbGrid* TmanCooperador::NovaGrade(QWidget* parent, TKxDataSet* dataSet, const QString& field, const QString& title,
                                     const QHash<int, QString>* nomes)
{
    auto* grid = new TKxDbGrid(parent);
    grid->setObjectName(QStringLiteral("grd") + dataSet->Name.mid(1));
    auto* source = dataSet == qCelulas ? m_dsCelulas : dataSet == qSubordinados ? m_dsSubordinados : m_dsAlcadas;
    grid->SetDataSource(source);
    TKxDbGridColumn column;
    column.FieldName = field;
    column.Title = title;
    column.Width = 400;
    column.ReadOnly = true;
    grid->Columns() = {column};
    grid->ColumnsChanged();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->OnBeforeMask = [nomes, field](TKxField* f, QColor&, QString& text, bool, const TKxDbGridColumn&) {
        if (!f || f->FieldName().compare(field, Qt::CaseInsensitive) != 0)
            return;
        // The field stands on the current row; the text is the painted row's key.
        bool ok = false;
        const int key = QString(text).remove(QLatin1Char('.')).trimmed().toInt(&ok);
        const auto it = ok ? nomes->constFind(key) : nomes->constEnd();
        text = it == nomes->constEnd() ? mancooperador::kNaoLocalizado : it.value();
    };
    grid->installEventFilter(this);
    return grid;
}

void TmanCooperador::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    if (m_aberto)
        return;
    m_aberto = true;
    try {
        Abre();
    } catch (...) {
        KxShowError(std::current_exception());
        QMetaObject::invokeMethod(this, "reject", Qt::QueuedConnection);
    }
}

void TmanCooperador::Abre()
{
    AtualizaNomes();
    qCooperador->SetParamByName(QStringLiteral("PK_COOPERADOR"), m_idCooperador);
    qCooperador->Open();
    if (m_idCooperador == -1) {
        NovoCooperador();
    } else if (qCooperador->IsEmpty()) {
        throw EKxError(QStringLiteral("-Colaborador não localizado!"));
    }
    if (qCooperador->State() != dsEdit && qCooperador->State() != dsInsert)
        qCooperador->Edit();
    for (TKxDataSet* detail : {qSubordinados, qCelulas, qAlcadas}) {
        detail->SetParamByName(QStringLiteral("FK_COOPERADOR"), m_idCooperador);
        detail->Open();
    }
    MostraSenhas();
}

void TmanCooperador::NovoCooperador()
{
    qCooperador->Append();
    // Keys 0 and below are reserved: draw again until one above 0 comes.
    TKxField* key = qCooperador->FieldByName(QStringLiteral("PK_COOPERADOR"));
    while (key->IsNull() || key->AsLargeInt() <= 0)
        key->SetAsLargeInt(GetDefaultConnection()->NextID(QStringLiteral("WFCOOPERADOR"), true));
    const QString login = QString(m_login).remove(QLatin1Char(' '));
    qCooperador->FieldByName(QStringLiteral("NOME"))->SetAsString(login);
    qCooperador->FieldByName(QStringLiteral("LOGIN"))->SetAsString(login.toUpper());
    qCooperador->FieldByName(QStringLiteral("STATUS"))->SetAsString(QStringLiteral("0"));
    m_senhaAlterada = true;
    edSenha->setText(SenhaPadrao());
    qCooperador->Post();
    m_idCooperador = key->AsInteger();
}

void TmanCooperador::AtualizaNomes()
{
    using mancooperador::Nomes;
    m_nomesCooperador = Nomes(QStringLiteral("SELECT PK_COOPERADOR, LOGIN FROM WFCOOPERADOR WHERE PK_COOPERADOR > 0"));
    m_nomesCelula = Nomes(QStringLiteral("SELECT PK_CELULA, NOME FROM WFCELULA"));
    m_nomesAlcada = Nomes(QStringLiteral("SELECT PK_ALCADA, DESCRICAO FROM WFALCADA"));
}

void TmanCooperador::MostraSenhas()
{
    if (!qCooperador->Active())
        return;
    // SENHA holds a hash: there is nothing to show, a blank edit keeps it.
    if (!m_senhaAlterada)
        edSenha->clear();
    const std::optional<QString> senhaEmail =
        KxDecodificaSenhaEmail(mancooperador::Texto(qCooperador, QStringLiteral("MAILPASSWORD")));
    // A password this installation's key cannot open is not shown as anything:
    // the edit stays blank, says so, and keeps the stored value until one is typed.
    m_senhaEmailGravada = senhaEmail.value_or(QString());
    LabelDBEdit2->setText(m_senhaEmailGravada);
    LabelDBEdit2->setPlaceholderText(senhaEmail ? QString() : SenhaEmailIlegivel);
    if (TKxField* locais = qCooperador->FindField(QStringLiteral("LOCAIS")))
        edLocais->setText(locais->IsNull() ? QString() : locais->AsString());
}

void TmanCooperador::AntesDeGravar()
{
    if (m_senhaAlterada) {
        const QString senha = edSenha->text().trimmed();
        qCooperador->FieldByName(QStringLiteral("SENHA"))
            ->SetAsString(TCooperador::HashSenha(senha.isEmpty() ? SenhaPadrao() : senha));
    }
    // The mail sender must replay this password: it is kept encrypted under
    // the installation's key, never as typed.
    const QString senhaEmail = LabelDBEdit2->text().trimmed();
    if (senhaEmail != m_senhaEmailGravada) {
        TKxField* field = qCooperador->FieldByName(QStringLiteral("MAILPASSWORD"));
        if (senhaEmail.isEmpty()) {
            field->Clear();
        } else {
            if (field->Size() > 0 && TCofreSegredos::TamanhoCifrado(senhaEmail) > field->Size())
                throw EKxError(QStringLiteral("-A senha do e-mail é longa demais!"));
            field->SetAsString(TCofreSegredos::Cifra(senhaEmail));
        }
        m_senhaEmailGravada = senhaEmail;
    }
    if (TKxField* locais = qCooperador->FindField(QStringLiteral("LOCAIS"))) {
        if (locais->AsString() != edLocais->text())
            locais->SetAsString(edLocais->text());
    }
}

void TmanCooperador::Salva()
{
    // The password edits are not bound: the row is posted even when no bound field changed.
    if (qCooperador->State() == dsEdit || qCooperador->State() == dsInsert)
        qCooperador->Post();
    for (TKxDataSet* ds : {qSubordinados, qCelulas, qAlcadas})
        ds->CheckBrowseMode();
    const QString login = mancooperador::Texto(qCooperador, QStringLiteral("LOGIN")).trimmed().toUpper();
    const QString senha = edSenha->text().trimmed();
    const bool senhaNova = m_senhaAlterada;
    {
        TKxTransacao tx(GetDefaultConnection());
        std::unique_ptr<TKxDataSet> outro(TKxDataSet::CreateQuery(
            QStringLiteral("SELECT PK_COOPERADOR FROM WFCOOPERADOR WHERE LOGIN = :LOGIN AND PK_COOPERADOR <> :PK")));
        outro->SetParamByName(QStringLiteral("LOGIN"), login);
        outro->SetParamByName(QStringLiteral("PK"), m_idCooperador);
        outro->Open();
        if (!outro->IsEmpty())
            throw EKxError(QStringLiteral("-Já existe Colaborador com este Login!"));
        TCooperador::VerificaUltimoAdministrador(m_idCooperador,
                                                 mancooperador::Texto(qCooperador, QStringLiteral("STATUS")));
        for (TKxDataSet* ds : {qCooperador, qSubordinados, qCelulas, qAlcadas})
            ds->ApplyChanges();
        tx.Commit();
    }
    m_salvo = true;
    m_senhaAlterada = false;

    // A server keeps a login per user; only a new password can be given to it
    // (the stored one is a hash).
    if (senhaNova) {
        TCooperador user;
        user.SetId(m_idCooperador);
        user.Carrega();
        user.SetSenha(senha.isEmpty() ? SenhaPadrao() : senha);
        user.AtualizaUsuarioBanco(user.Login(), user.Senha());
    }
}

bool TmanCooperador::PodeAvancar(QWidget* nextPage)
{
    if (nextPage != tsFim || m_salvo)
        return TGRFrmPadraoWizard::PodeAvancar(nextPage);
    // Reaching the last page saves. A failed save keeps the wizard where it
    // is, with the edits in memory, so the user can mend them and try again.
    try {
        Salva();
    } catch (...) {
        KxShowError(std::current_exception());
        return false;
    }
    return true;
}

void TmanCooperador::PaginaExibida(QWidget* sheet)
{
    TGRFrmPadraoWizard::PaginaExibida(sheet);
    // Saved: there is nothing to go back to or to cancel.
    if (sheet == tsFim && m_salvo)
        DesabilitaBotoes({bwVoltar, bwCancelar});
}

void TmanCooperador::Button1Click()
{
    // The account as it stands on the screen, saved or not.
    const QString host = LabelDBEdit4->text().trimmed();
    const QString usuario = LabelDBEdit1->text().trimmed();
    const QString email = LabelDBEdit3->text().trimmed();
    const QString senha = LabelDBEdit2->text().trimmed();
    const QString porta = LabelDBEdit6->text().trimmed();
    // The sender completes blank settings from the logged user's own account:
    // the test would prove nothing about this one, and could hand the logged
    // user's password to this account's server.
    if (host.isEmpty() || porta.isEmpty() || usuario.isEmpty() || senha.isEmpty() || email.isEmpty())
        throw EKxError(QStringLiteral("-Informe o Login, a Senha, o E-mail, o SMTP e a Porta antes de testar o envio!"));
    auto mail = std::make_unique<TKxSendMail>();
    mail->SetHost(host);
    mail->SetPorta(porta);
    mail->SetUsuario(usuario);
    mail->SetSenha(senha);
    mail->SetAutenticacao(ckAutenticacao->isChecked());
    mail->SetEmailRemetente(usuario);
    mail->SetEmailDestinatario(email);
    mail->SetAssunto(mancooperador::kAssuntoTeste);
    mail->SetCorpo(mancooperador::kAssuntoTeste);
    mail->Send();
}

void TmanCooperador::Seleciona(const QString& titulo, const QString& sql, const QString& campos,
                               const QString& titulos, const QString& origem, const QString& destino,
                               TKxDataSet* dataSet)
{
    gradechaves::Seleciona(this, titulo, sql, campos, titulos, origem, destino, dataSet);
}

void TmanCooperador::SelecionaCelulas()
{
    Seleciona(QStringLiteral("Seleção de Células para Cooperadores"), QStringLiteral("Select PK_CELULA, NOME From WFCELULA "),
              QStringLiteral("NOME"), QStringLiteral("Nome"), QStringLiteral("PK_CELULA"), QStringLiteral("FK_CELULA"),
              qCelulas);
}

void TmanCooperador::SelecionaSubordinados()
{
    // The user himself is never offered as his own subordinate.
    Seleciona(QStringLiteral("Seleção de Cooperadores Subordinados"),
              QStringLiteral("Select PK_COOPERADOR, NOME, LOGIN From WFCOOPERADOR Where PK_COOPERADOR > 0 AND "
                             "PK_COOPERADOR <> ")
                  + QString::number(m_idCooperador),
              QStringLiteral("NOME,LOGIN"), QStringLiteral("Cooperador, Login"), QStringLiteral("PK_COOPERADOR"),
              QStringLiteral("FK_COOPERADORSUB"), qSubordinados);
}

void TmanCooperador::SelecionaAlcadas()
{
    Seleciona(QStringLiteral("Seleção de Alçadas do Colaborador"),
              QStringLiteral("Select PK_ALCADA, DESCRICAO, APELIDO FROM WFALCADA"), QStringLiteral("DESCRICAO,APELIDO"),
              QStringLiteral("Descrição,Apelido"), QStringLiteral("PK_ALCADA"), QStringLiteral("FK_ALCADA"), qAlcadas);
}

void TmanCooperador::SelecionaLocais()
{
    // The ticked stock places travel as their keys joined by commas.
    TKxClientDataSet escolhidos;
    TKxFieldDef chave;
    chave.Name = QStringLiteral("PK_LOCALESTOQUE");
    chave.DataType = ftInteger;
    escolhidos.FieldDefs().append(chave);
    escolhidos.CreateDataSet();
    for (const QString& key : edLocais->text().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int value = key.trimmed().toInt(&ok);
        if (!ok)
            continue;
        escolhidos.Append();
        escolhidos.Fields(0)->SetAsInteger(value);
        escolhidos.Post();
    }
    if (gradechaves::Seleciona(this, QStringLiteral("Locais de Estoque"),
                               QStringLiteral("Select Pk_LocalEstoque, Descricao from FatLocalEstoque"),
                               QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"),
                               QStringLiteral("PK_LOCALESTOQUE"), QStringLiteral("PK_LOCALESTOQUE"), &escolhidos)
        != QDialog::Accepted)
        return;
    QStringList keys;
    for (escolhidos.First(); !escolhidos.Eof(); escolhidos.Next())
        keys.append(escolhidos.Fields(0)->AsString());
    m_dsCooperador->Edit();
    edLocais->setText(keys.join(QLatin1Char(',')));
}

void TmanCooperador::RemoveLinha(TKxDbGrid* grid)
{
    TKxClientDataSet* ds = grid->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    if (ConfirmaExclusao())
        ds->Delete();
}

bool TmanCooperador::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        if (auto* grid = qobject_cast<TKxDbGrid*>(watched)) {
            KxProtege([&] {
                RemoveLinha(grid);
            });
            return true;
        }
    }
    return TGRFrmPadraoWizard::eventFilter(watched, event);
}

void TmanCooperador::ImprimeDireitosClick()
{
    TRelDireitosUsuarios relatorio;
    relatorio.SetIdCooperador(m_idCooperador);
    relatorio.SetPreview(true);
    relatorio.Execute();
}
