#include "frmcobrancaemail.h"

#include "cobrancaemailtexto.h"
#include "cobrancatelas.h"
#include "crecdao.h"

#include "chequeterceirotelas.h"
#include "clifordao.h"
#include "empresa.h"
#include "environmentpesist.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmemo.h"
#include "kxsendmail.h"
#include "notasaidadao.h"
#include "runtimesession.h"
#include "session.h"
#include "sqlcomando.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmcobrancaemail {

QString Texto(TKxDataSet* ds, const char* coluna)
{
    TKxField* campo = ds->FindField(QLatin1String(coluna));
    return campo && !campo->IsNull() ? campo->AsString().trimmed() : QString();
}

const QString Tracos(106, QLatin1Char('-'));

} // namespace frmcobrancaemail

std::function<void(TKxSendMail& mail)> TFrmCobrancaEmail::EnviaEmail;

TFrmCobrancaEmail::TFrmCobrancaEmail(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("FrmCobrancaEmail"));
    setWindowTitle(QStringLiteral("Notificação de Titulos via E-mail"));
    resize(820, 600);
    m_ds = new TKxDataSource(this);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Notificação de Titulos vencidos ou não, por e-mail"));
    Label2->hide();
    auto* inicio = static_cast<QVBoxLayout*>(tsBegin->layout());
    CkbCopia = new QCheckBox(QStringLiteral("Receber uma cópia."), tsBegin);
    CkbCopia->setChecked(true);
    CkbContato = new QCheckBox(QStringLiteral("Utilizar e-mail do contato da Nota Fiscal. (Se houver)"), tsBegin);
    ChkPapel = new QCheckBox(QStringLiteral("Usar papel de carta"), tsBegin);
    ChkPapel->setChecked(true);
    FK_DPTO = new QComboBox(tsBegin);
    FK_DPTO->setObjectName(QStringLiteral("FK_DPTO"));
    auto* opcoes = new QFormLayout;
    opcoes->addRow(CkbCopia);
    opcoes->addRow(CkbContato);
    opcoes->addRow(QStringLiteral("Utilizar e-mail do contato no Departamento"), FK_DPTO);
    opcoes->addRow(ChkPapel);
    inicio->addLayout(opcoes);

    auto* filtro = new QGroupBox(QStringLiteral("Filtro por data"), tsBegin);
    auto* linha = new QHBoxLayout(filtro);
    RbVencimento = new QRadioButton(QStringLiteral("Vencimento"), filtro);
    RbVencimento->setChecked(true);
    RbPrevisao = new QRadioButton(QStringLiteral("Previsão"), filtro);
    RbEmissao = new QRadioButton(QStringLiteral("Emissão"), filtro);
    DtIni = new QDateEdit(QDate::currentDate(), filtro);
    DtFin = new QDateEdit(QDate::currentDate(), filtro);
    for (QDateEdit* data : {DtIni, DtFin})
        data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    for (QWidget* w : std::initializer_list<QWidget*>{RbVencimento, RbPrevisao, RbEmissao, DtIni})
        linha->addWidget(w);
    linha->addWidget(new QLabel(QStringLiteral("a"), filtro));
    linha->addWidget(DtFin);
    inicio->addWidget(filtro);

    auto* textos = new QTabWidget(tsBegin);
    const auto folha = [this, textos](const QString& titulo, QLineEdit** assunto, QPlainTextEdit** corpo) {
        auto* pagina = new QWidget;
        auto* layout = new QVBoxLayout(pagina);
        layout->addWidget(new QLabel(QStringLiteral("Assunto do E-mail"), pagina));
        *assunto = new QLineEdit(pagina);
        layout->addWidget(*assunto);
        layout->addWidget(new QLabel(
            QStringLiteral("Corpo do e-mail (Clique com o botão direito do mouse para usar as macros)"), pagina));
        *corpo = CriaCorpo(pagina);
        layout->addWidget(*corpo, 1);
        textos->addTab(pagina, titulo);
    };
    folha(QStringLiteral("E-mail para Titulos a Vencer"), &EdtAssuntoAberto, &MAberto);
    folha(QStringLiteral("E-mail para Titulos Vencidos"), &EdtAssuntoVenc, &MVencidos);
    inicio->addWidget(textos, 1);

    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    const cobrancatelas::TPaginaTitulos pagina = cobrancatelas::CriaPaginaTitulos(
        Pages, QStringLiteral("Titulos Localizados no Periodo"), m_ds,
        {coluna(QStringLiteral("NUMDOCTO"), QStringLiteral("Titulo"), 90),
         coluna(QStringLiteral("CLI"), QStringLiteral("Cliente"), 260),
         coluna(QStringLiteral("DTVENCIMENTO"), QStringLiteral("Vencimento"), 90),
         coluna(QStringLiteral("VALORPARCELA"), QStringLiteral("Valor"), 90)},
        QStringLiteral("Marcar Todos"));
    TabSheet1 = pagina.Pagina;
    DbgCli = pagina.Grade;
    CkbTodos = pagina.Todos;
    Memo = cobrancatelas::CriaPaginaLog(Pages, QStringLiteral("Enviando e-mail's"), &TbsEnvio);
}

TFrmCobrancaEmail::~TFrmCobrancaEmail()
{
    m_ds->SetDataSet(nullptr);
}

QPlainTextEdit* TFrmCobrancaEmail::CriaCorpo(QWidget* pagina)
{
    auto* corpo = new QPlainTextEdit(pagina);
    corpo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(corpo, &QWidget::customContextMenuRequested, corpo, [corpo] {
        QMenu menu(corpo);
        const std::pair<const char*, const char*> macros[] = {{"Nome do Cliente", "<Cliente>"},
                                                               {"Numero do Titulo", "<NumTitulo>"},
                                                               {"Data Vencimento", "<DtVencto>"},
                                                               {"Valor do Titulo", "<VlrTitulo>"}};
        for (const auto& [rotulo, macro] : macros) {
            const QString texto = QString::fromLatin1(macro);
            menu.addAction(QString::fromUtf8(rotulo), corpo, [corpo, texto] { corpo->insertPlainText(texto); });
        }
        menu.exec(QCursor::pos());
    });
    return corpo;
}

void TFrmCobrancaEmail::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    FK_DPTO->clear();
    FK_DPTO->addItem(QString(), 0);
    std::unique_ptr<TKxDataSet> departamentos = TCRecDAO::SqlDepartamentosContato().CriaQuery();
    departamentos->Open();
    for (departamentos->First(); !departamentos->Eof(); departamentos->Next())
        FK_DPTO->addItem(frmcobrancaemail::Texto(departamentos.get(), "DESCRICAO"),
                         departamentos->FieldByName(QStringLiteral("PK_DEPARTAMENTO"))->AsLargeInt());
    m_ambiente = std::make_unique<TEnvironmentPesist>(this);
    const auto le = [this](const char* nome, auto aplica) {
        const QVariant valor = m_ambiente->ReadValue(QLatin1String(nome));
        if (!valor.isNull())
            aplica(valor.toString());
    };
    le("AssuntoVencer", [this](const QString& v) { EdtAssuntoAberto->setText(v); });
    le("MsgVencer", [this](const QString& v) { MAberto->setPlainText(v); });
    le("AssuntoVencido", [this](const QString& v) { EdtAssuntoVenc->setText(v); });
    le("MsgVencido", [this](const QString& v) { MVencidos->setPlainText(v); });
    le("PapelCarta", [this](const QString& v) { ChkPapel->setChecked(v == QLatin1String("1")); });
    const QDate hoje = GetDefaultConnection()->DATE();
    DtIni->setDate(hoje);
    DtFin->setDate(hoje);
    m_criado = true;
}

void TFrmCobrancaEmail::PaginaExibida(QWidget* sheet)
{
    if (!m_criado)
        return;
    if (sheet == TabSheet1)
        chequeterceirotelas::Protegido([this] { TabSheet1Show(); });
    else if (sheet == TbsEnvio)
        chequeterceirotelas::Protegido([this] { TbsEnvioShow(); });
}

void TFrmCobrancaEmail::SalvaTextos()
{
    const QString tipo = QStringLiteral("string");
    m_ambiente->SetValue(QStringLiteral("AssuntoVencer"), tipo, EdtAssuntoAberto->text());
    m_ambiente->SetValue(QStringLiteral("MsgVencer"), tipo, MAberto->toPlainText());
    m_ambiente->SetValue(QStringLiteral("AssuntoVencido"), tipo, EdtAssuntoVenc->text());
    m_ambiente->SetValue(QStringLiteral("MsgVencido"), tipo, MVencidos->toPlainText());
    m_ambiente->SetValue(QStringLiteral("PapelCarta"), tipo,
                         ChkPapel->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    m_ambiente->Save();
}

void TFrmCobrancaEmail::TabSheet1Show()
{
    SalvaTextos();
    const int empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    const int tipoData = RbPrevisao->isChecked() ? 1 : RbEmissao->isChecked() ? 2 : 0;
    m_ds->SetDataSet(nullptr);
    m_titulos = TCRecDAO::SqlTitulosNotificacao(empresa, tipoData, DtIni->date(), DtFin->date()).CriaQuery();
    m_titulos->Open();
    cobrancatelas::MostraLista(DbgCli, m_ds, m_titulos.get());
    CkbTodos->setChecked(false);
}

void TFrmCobrancaEmail::TbsEnvioShow()
{
    Memo->clear();
    if (!m_titulos)
        return;
    DesabilitaBotoes({bwVoltar, bwAvancar});
    try {
        for (TKxBookmark marca : cobrancatelas::MarcadasEmOrdem(DbgCli)) {
            m_titulos->GotoBookmark(marca);
            EnviaTitulo();
        }
    } catch (...) {
        AtualizaBotoes();
        throw;
    }
    Memo->appendPlainText(QString());
    Memo->appendPlainText(QStringLiteral("Processo finalizado."));
    AtualizaBotoes();
}

void TFrmCobrancaEmail::EnviaTitulo()
{
    using frmcobrancaemail::Texto;
    TKxDataSet* ds = m_titulos.get();
    const QString cli = Texto(ds, "CLI");
    const QString emailCliente = Texto(ds, "EMAIL");
    if (emailCliente.isEmpty()) {
        Memo->appendPlainText(QStringLiteral("Cliente: ") + cli + QStringLiteral(" - Sem E-mail cadastrado."));
        return;
    }
    const qint64 titulo = ds->FieldByName(QStringLiteral("PK_CREC"))->AsLargeInt();
    const qint64 cliente = ds->FieldByName(QStringLiteral("PK_CLIFOR"))->AsLargeInt();
    QString destino = emailCliente;
    if (CkbContato->isChecked())
        destino = TNotaSaidaDAO::GetEmailContatoTitulo(static_cast<int>(titulo)).trimmed();
    if (const qint64 departamento = FK_DPTO->currentData().toLongLong(); departamento > 0)
        destino = TCliForDAO::GetEmailContatoDepto(cliente, departamento).trimmed();
    if (destino.isEmpty())
        destino = emailCliente;

    const TKxMailUserSettings usuario = TKxSendMail::UserSettings();
    TKxSendMail mail;
    mail.SetHost(usuario.MailHost);
    mail.SetPorta(usuario.MailPort);
    mail.SetUsuario(usuario.MailUserName);
    mail.SetSenha(usuario.MailPassword);
    mail.SetEmailRemetente(usuario.Email);
    mail.SetNomeRemetente(usuario.Nome);
    mail.SetAutenticacao(usuario.MailAutentic);
    if (CkbCopia->isChecked())
        mail.CC = usuario.Email;
    mail.SetEmailDestinatario(destino);

    const QDate vencimento = ds->FieldByName(QStringLiteral("DTVENCIMENTO"))->AsDate();
    const bool vencido = TCobrancaEmailTexto::Vencido(GetDefaultConnection()->DATE(), vencimento);
    const QString assunto = vencido ? EdtAssuntoVenc->text() : EdtAssuntoAberto->text();
    const QString corpo = vencido ? MVencidos->toPlainText() : MAberto->toPlainText();
    const auto substitui = [&](const QString& texto) {
        return TCobrancaEmailTexto::Substitui(texto, cli, Texto(ds, "NUMDOCTO"), vencimento,
                                              ds->FieldByName(QStringLiteral("VALORPARCELA"))->AsBCD());
    };
    mail.SetAssunto(substitui(assunto));
    mail.SetCorpo(substitui(corpo));
    mail.Html = ChkPapel->isChecked();
    Memo->appendPlainText(QStringLiteral("Enviando e-mail para o cliente: ") + cli);
    Memo->appendPlainText(frmcobrancaemail::Tracos);
    // A failure ends the run here; the mails already sent stay sent.
    if (EnviaEmail)
        EnviaEmail(mail);
    else
        mail.Send();
}
