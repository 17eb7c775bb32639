#include "frmconfignfesefaz.h"

#include "cooperador.h"
#include "empresa.h"
#include "formlauncher.h"
#include "frmselectcertificate.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxversion.h"
#include "manchaveconsultor.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <exception>

namespace frmconfignfe {

const QList<QPair<QString, QString>> Tags = {
    {QStringLiteral("Nome do Cliente"), QStringLiteral("<NomeCliente>")},
    {QStringLiteral("Numero da NF"), QStringLiteral("<NumeroNF>")},
    {QStringLiteral("Data Emissão"), QStringLiteral("<DtEmissao>")},
    {QStringLiteral("Valor Total"), QStringLiteral("<ValorTotalNF>")},
    {QStringLiteral("Chave NFe"), QStringLiteral("<ChaveNFe>")},
};

}  // namespace frmconfignfe

std::function<bool()> TFrmConfigNFeSefaz::ChaveConsultor = [] { return PedeChaveConsultor(); };

std::function<int(QWidget*, QString*, QString*)> TFrmConfigNFeSefaz::SelecionaCertificado =
    [](QWidget* parent, QString* nome, QString* serie) {
        TfrmSelectCertificate lista(parent);
        lista.CreateForm();
        const int resultado = KxExecModal(&lista);
        *nome = lista.Selecionado();
        *serie = lista.SerieSelecionada();
        return resultado;
    };

std::function<QString(QWidget*, const QString&, const QString&)> TFrmConfigNFeSefaz::EscolheArquivo =
    [](QWidget* parent, const QString& filtro, const QString& extensao) {
        QFileDialog dialogo(parent, QString(), QString(), filtro);
        dialogo.setDefaultSuffix(extensao);
        dialogo.setFileMode(QFileDialog::ExistingFile);
        return dialogo.exec() == QDialog::Accepted && !dialogo.selectedFiles().isEmpty() ? dialogo.selectedFiles().first()
                                                                                         : QString();
    };

TFrmConfigNFeSefaz::TFrmConfigNFeSefaz(QWidget* parent) : TGRFrmPadrao(parent)
{
    setObjectName(QStringLiteral("FrmConfigNFeSefaz"));
    setWindowTitle(QStringLiteral("Configurações da NF-e - Preferencias Comerciais"));
    setAttribute(Qt::WA_DeleteOnClose, parent != nullptr);

    auto* layout = new QVBoxLayout(ClientArea());
    auto* formulario = new QFormLayout;
    layout->addLayout(formulario);

    cbAmbiente = new QComboBox(this);
    cbAmbiente->setObjectName(QStringLiteral("cbAmbiente"));
    cbAmbiente->addItems({QStringLiteral("Homologação"), QStringLiteral("Produção")});
    formulario->addRow(QStringLiteral("Ambiente"), cbAmbiente);

    auto* grupoDanfe = new QGroupBox(QStringLiteral("Impressão do DANFE"), this);
    auto* linhaDanfe = new QHBoxLayout(grupoDanfe);
    rbRetrato = new QRadioButton(QStringLiteral("Retrato"), grupoDanfe);
    rbPaisagem = new QRadioButton(QStringLiteral("Paisagem"), grupoDanfe);
    m_tipoDanfe = new QButtonGroup(this);
    m_tipoDanfe->addButton(rbRetrato, 1);
    m_tipoDanfe->addButton(rbPaisagem, 2);
    linhaDanfe->addWidget(rbRetrato);
    linhaDanfe->addWidget(rbPaisagem);
    formulario->addRow(grupoDanfe);

    auto arquivo = [this, formulario](const QString& rotulo, QLineEdit*& edit, const char* nome) {
        auto* linha = new QHBoxLayout;
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(nome));
        auto* botao = new QPushButton(QStringLiteral("..."), this);
        botao->setFixedWidth(30);
        linha->addWidget(edit);
        linha->addWidget(botao);
        formulario->addRow(rotulo, linha);
        return botao;
    };
    QPushButton* btnLogo = arquivo(QStringLiteral("Logo para Impressão no Danfe"), edLogo, "edLogo");
    connect(btnLogo, &QPushButton::clicked, this, [this] { KxProtege([this] { LogoClick(); }); });

    edAssunto = new QLineEdit(this);
    edAssunto->setObjectName(QStringLiteral("edAssunto"));
    formulario->addRow(QStringLiteral("Assunto E-mail XML / DANFE"), edAssunto);
    mmCorpoEmail = new QPlainTextEdit(this);
    mmCorpoEmail->setObjectName(QStringLiteral("mmCorpoEmail"));
    formulario->addRow(QStringLiteral("Corpo E-mail  XML / DANFE"), mmCorpoEmail);
    for (QWidget* campo : {static_cast<QWidget*>(edAssunto), static_cast<QWidget*>(mmCorpoEmail)}) {
        campo->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(campo, &QWidget::customContextMenuRequested, this, [this, campo] { MenuTags(campo); });
    }
    ckCopiaEmail = new QCheckBox(QStringLiteral("Receber Cópia E-mail XML / DANFE"), this);
    formulario->addRow(ckCopiaEmail);

    cbVersao = new QComboBox(this);
    cbVersao->addItems({QStringLiteral("vm40"), QStringLiteral("vm30")});
    formulario->addRow(QStringLiteral("Versão da NF-e"), cbVersao);
    ckDescricaoReduzida = new QCheckBox(QStringLiteral("Utilizar Descrição Reduzida do Item"), this);
    formulario->addRow(ckDescricaoReduzida);
    QPushButton* btnRelatorio = arquivo(QStringLiteral("Relatório adicional Anexo"), edRelAdicional, "edRelAdicional");
    connect(btnRelatorio, &QPushButton::clicked, this, [this] { KxProtege([this] { RelatorioClick(); }); });

    edCertificado = new QLineEdit(this);
    edCertificado->setReadOnly(true);
    btnCertificadoNFe = new QPushButton(QStringLiteral("Selecionar Certificado Digital NF-e"), this);
    auto* linhaNFe = new QHBoxLayout;
    linhaNFe->addWidget(edCertificado);
    linhaNFe->addWidget(btnCertificadoNFe);
    formulario->addRow(QStringLiteral("Certificado NF-e"), linhaNFe);
    edSerialCert = new QLineEdit(this);
    edSerialCert->setReadOnly(true);
    btnCertificadoMDFe = new QPushButton(QStringLiteral("Selecionar Certificado Digital MDF-e"), this);
    auto* linhaMDFe = new QHBoxLayout;
    linhaMDFe->addWidget(edSerialCert);
    linhaMDFe->addWidget(btnCertificadoMDFe);
    formulario->addRow(QStringLiteral("Certificado MDF-e"), linhaMDFe);
    QPushButton* btnArquivoCa =
        arquivo(QStringLiteral("Autoridades Certificadoras da SEFAZ (PEM)"), edArquivoCa, "edArquivoCa");
    connect(btnArquivoCa, &QPushButton::clicked, this, [this] { KxProtege([this] { ArquivoCaClick(); }); });

    auto* paginaNFSe = new QGroupBox(QStringLiteral("NFS-e"), this);
    auto* formularioNFSe = new QFormLayout(paginaNFSe);
    edSenhaNFSe = new QLineEdit(paginaNFSe);
    edSenhaNFSe->setObjectName(QStringLiteral("edSenhaNFSe"));
    edSenhaNFSe->setEchoMode(QLineEdit::Password);
    formularioNFSe->addRow(QStringLiteral("Senha do serviço da prefeitura"), edSenhaNFSe);
    formulario->addRow(paginaNFSe);

    // The bottom bar comes with its own row layout: the buttons go into it.
    auto* barra = static_cast<QHBoxLayout*>(pnlTop->layout());
    btnDestravar = new QPushButton(QStringLiteral("Destravar Envio da NF-e"), this);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btnVer = new QPushButton(QStringLiteral("Versão"), this);
    barra->addWidget(btnDestravar);
    barra->addWidget(btnVer);
    barra->addStretch(1);
    barra->addWidget(BitBtn1);
    barra->addWidget(btnFechar);
    resize(640, 560);

    connect(btnCertificadoNFe, &QPushButton::clicked, this, [this] { KxProtege([this] { CertificadoNFeClick(); }); });
    connect(btnCertificadoMDFe, &QPushButton::clicked, this, [this] { KxProtege([this] { CertificadoMDFeClick(); }); });
    connect(btnDestravar, &QPushButton::clicked, this, [this] { KxProtege([this] { DestravarEnvioClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { KxProtege([this] { OkClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnVer, &QPushButton::clicked, this, [this] { KxProtege([this] { btnVerClick(); }); });
}

TFrmConfigNFeSefaz::~TFrmConfigNFeSefaz() = default;

void TFrmConfigNFeSefaz::FormShow()
{
    TGRFrmPadrao::FormShow();
    KxProtege([this] { Carrega(); });
}

void TFrmConfigNFeSefaz::Carrega()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    m_pkPreferencia = empresa->GetFieldAsInteger(TEmpresa::Fk_Preferencia);
    m_original = TNfeConfiguracao::Carrega(m_pkPreferencia);
    const TNfeConfiguracao& c = m_original;
    // A company without the setting works in homologation; another value the
    // list does not know stays unchosen and is kept as stored.
    cbAmbiente->setCurrentIndex(c.AmbienteNFe.isEmpty() || c.AmbienteNFe == QLatin1String("2") ? 0
                                : c.AmbienteNFe == QLatin1String("1")                         ? 1
                                                                                              : -1);
    // Only an administrator moves the company to production (saving checks it again).
    auto* itens = qobject_cast<QStandardItemModel*>(cbAmbiente->model());
    if (itens)
        itens->item(1)->setEnabled(!TNfeConfiguracao::Homologacao(c.AmbienteNFe) || GetCooperador()->IsAdmin());
    m_tipoDanfe->setExclusive(false);
    rbRetrato->setChecked(c.TipoDanfe == QLatin1String("1"));
    rbPaisagem->setChecked(c.TipoDanfe == QLatin1String("2"));
    m_tipoDanfe->setExclusive(true);
    edLogo->setText(c.PathLogoDanfe);
    mmCorpoEmail->setPlainText(c.MsgEmailNFe);
    edAssunto->setText(c.AssuntoNFe);
    ckCopiaEmail->setChecked(c.CopiarEmailDanfe == QLatin1String("1"));
    cbVersao->setCurrentIndex(cbVersao->findText(c.VersaoNFe));
    ckDescricaoReduzida->setChecked(c.UtilizaDescricaoRedNf == QLatin1String("1"));
    edRelAdicional->setText(c.RelAdicionalDanfe);
    edCertificado->setText(c.CertificadoNfe);
    edSerialCert->setText(c.SerialCert);
    edArquivoCa->setText(c.ArquivoCaNFe);
    edSenhaNFSe->clear();
    if (TNfeConfiguracao::SenhaNFSeIlegivel())
        edSenhaNFSe->setPlaceholderText(
            QStringLiteral("(a senha gravada não pode ser aberta com a chave desta instalação: digite-a novamente)"));
    else
        edSenhaNFSe->setPlaceholderText(TNfeConfiguracao::SenhaNFSeGravada() ? QStringLiteral("(senha gravada)")
                                                                              : QString());
}

TNfeConfiguracao TFrmConfigNFeSefaz::Valores() const
{
    TNfeConfiguracao c = m_original;
    if (cbAmbiente->currentIndex() >= 0)
        c.AmbienteNFe = cbAmbiente->currentIndex() == 0 ? QStringLiteral("2") : QStringLiteral("1");
    if (m_tipoDanfe->checkedId() > 0)
        c.TipoDanfe = QString::number(m_tipoDanfe->checkedId());
    c.PathLogoDanfe = edLogo->text();
    c.MsgEmailNFe = mmCorpoEmail->toPlainText();
    c.AssuntoNFe = edAssunto->text();
    c.CopiarEmailDanfe = ckCopiaEmail->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (cbVersao->currentIndex() >= 0)
        c.VersaoNFe = cbVersao->currentText();
    c.UtilizaDescricaoRedNf = ckDescricaoReduzida->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    c.RelAdicionalDanfe = edRelAdicional->text();
    c.CertificadoNfe = edCertificado->text();
    c.SerialCert = edSerialCert->text();
    c.ArquivoCaNFe = edArquivoCa->text().trimmed();
    c.SenhaNFSe = edSenhaNFSe->text();
    return c;
}

void TFrmConfigNFeSefaz::OkClick()
{
    Valores().Grava(m_pkPreferencia);
    edSenhaNFSe->clear();
    // The session's copy of the preferences is read again, so the NF-e
    // screens see the new values at once.
    RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(m_pkPreferencia);
    accept();
}

void TFrmConfigNFeSefaz::CertificadoNFeClick()
{
    QString nome, serie;
    const int resultado = SelecionaCertificado(this, &nome, &serie);
    if (resultado == QDialog::Accepted || resultado == TfrmSelectCertificate::Ignore)
        edCertificado->setText(nome);
}

void TFrmConfigNFeSefaz::CertificadoMDFeClick()
{
    QString nome, serie;
    const int resultado = SelecionaCertificado(this, &nome, &serie);
    if (resultado == QDialog::Accepted || resultado == TfrmSelectCertificate::Ignore)
        edSerialCert->setText(serie);
}

void TFrmConfigNFeSefaz::DestravarEnvioClick()
{
    if (!ChaveConsultor())
        return;
    TNfeConfiguracao::LiberaSemaforoEnvio();
    Mensagem(QStringLiteral("Tela de Envio liberada."), 0);
}

void TFrmConfigNFeSefaz::btnVerClick()
{
    TKovaVersion versao;
    GetKovaVersion(versao);
    Mensagem(QStringLiteral("Versão Dep.:") + versao.FullVersion, 0);
}

void TFrmConfigNFeSefaz::LogoClick()
{
    const QString arquivo = EscolheArquivo(this, QStringLiteral("*.bmp (*.bmp)"), QStringLiteral("bmp"));
    if (!arquivo.isEmpty())
        edLogo->setText(arquivo);
}

void TFrmConfigNFeSefaz::RelatorioClick()
{
    const QString arquivo = EscolheArquivo(this, QStringLiteral("Kova Report (*.kr)"), QStringLiteral("kr"));
    if (!arquivo.isEmpty())
        edRelAdicional->setText(arquivo);
}

void TFrmConfigNFeSefaz::ArquivoCaClick()
{
    const QString arquivo =
        EscolheArquivo(this, QStringLiteral("Certificados (*.pem *.crt *.cer)"), QStringLiteral("pem"));
    if (!arquivo.isEmpty())
        edArquivoCa->setText(arquivo);
}

void TFrmConfigNFeSefaz::InsereTag(QWidget* campo, const QString& tag)
{
    if (campo == edAssunto)
        edAssunto->insert(tag);
    else if (campo == mmCorpoEmail)
        mmCorpoEmail->insertPlainText(tag);
}

void TFrmConfigNFeSefaz::MenuTags(QWidget* campo)
{
    QMenu menu(this);
    for (const auto& [rotulo, tag] : frmconfignfe::Tags) {
        const QString t = tag;
        menu.addAction(rotulo, this, [this, campo, t] { InsereTag(campo, t); });
    }
    menu.exec(QCursor::pos());
}
