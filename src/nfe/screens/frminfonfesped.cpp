#include "frminfonfesped.h"

#include "frmbrowsernfe.h"
#include "nfeentrada.h"
#include "nfelistatela.h"

#include "nfe.h"
#include "repositorioxmlhandle.h"

#include "erpinfo.h"
#include "formlauncher.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmemo.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "runtimesession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QVBoxLayout>
#include <QXmlStreamReader>

namespace frminfonfe {

struct TProtocolo {
    QString chNFe;
    QString nProt;
    QString xMotivo;
};

// infProt of an authorised file, read as XML.
TProtocolo LeProtocolo(const QByteArray& xml)
{
    TProtocolo p;
    QXmlStreamReader leitor(xml);
    bool dentro = false;
    while (!leitor.atEnd()) {
        leitor.readNext();
        if (leitor.isStartElement()) {
            const auto nome = leitor.name();
            if (nome == QLatin1String("infProt"))
                dentro = true;
            else if (dentro && nome == QLatin1String("chNFe"))
                p.chNFe = leitor.readElementText().trimmed();
            else if (dentro && nome == QLatin1String("nProt"))
                p.nProt = leitor.readElementText().trimmed();
            else if (dentro && nome == QLatin1String("xMotivo"))
                p.xMotivo = leitor.readElementText().trimmed();
        } else if (leitor.isEndElement() && leitor.name() == QLatin1String("infProt")) {
            break;
        }
    }
    if (leitor.hasError() && p.chNFe.isEmpty())
        throw EKxError(QStringLiteral("-O arquivo não é um XML válido: ") + leitor.errorString());
    return p;
}

}  // namespace frminfonfe

std::function<bool(QWidget*, const QString&, const QString&, QString*)> TFrmInfoNFeSped::PedeTexto =
    [](QWidget* parent, const QString& titulo, const QString& proposto, QString* texto) {
        bool ok = false;
        *texto = QInputDialog::getText(parent, titulo, titulo, QLineEdit::Normal, proposto, &ok);
        return ok;
    };

TFrmInfoNFeSped::TFrmInfoNFeSped(QWidget* parent) : TGRFrmPadrao(parent), m_nfe(std::make_unique<TNfe>())
{
    setObjectName(QStringLiteral("FrmInfoNFeSped"));
    setWindowTitle(QStringLiteral("Informações da NF-e"));
    resize(760, 480);
    auto* layout = new QVBoxLayout(ClientArea());
    auto* campos = new QFormLayout;
    const auto campo = [this, campos](const char* nome, const QString& rotulo) {
        auto* edit = new QLineEdit(ClientArea());
        edit->setObjectName(QString::fromLatin1(nome));
        edit->setReadOnly(true);
        campos->addRow(rotulo, edit);
        return edit;
    };
    edIdNfe = campo("edIdNfe", QStringLiteral("ID da NF-e"));
    edRecibo = campo("edRecibo", QStringLiteral("Recibo"));
    edProtocolo = campo("edProtocolo", QStringLiteral("Protocolo"));
    layout->addLayout(campos);
    Memo1 = new TKxMemo(ClientArea());
    Memo1->setReadOnly(true);
    layout->addWidget(Memo1, 1);
    auto* botoes = new QHBoxLayout;
    const auto botao = [this, botoes](const char* nome, const QString& rotulo) {
        auto* b = new QPushButton(rotulo, ClientArea());
        b->setObjectName(QString::fromLatin1(nome));
        botoes->addWidget(b);
        return b;
    };
    btnExportar = botao("btnExportar", QStringLiteral("Exportar XML da NF-e"));
    btnConsulta = botao("btnConsulta", QStringLiteral("Consulta na SEFAZ"));
    btnEditar = botao("btnEditar", QStringLiteral("Editar ID / Recibo"));
    btnCarregarXml = botao("btnCarregarXml", QStringLiteral("Carregar XML"));
    botoes->addStretch(1);
    btnOk = botao("btnOk", QStringLiteral("OK"));
    layout->addLayout(botoes);

    connect(btnExportar, &QPushButton::clicked, this, [this] { KxProtege([this] { ExportarClick(); }); });
    connect(btnConsulta, &QPushButton::clicked, this, [this] { KxProtege([this] { ConsultaClick(); }); });
    connect(btnEditar, &QPushButton::clicked, this, [this] { KxProtege([this] { EditarClick(); }); });
    connect(btnCarregarXml, &QPushButton::clicked, this, [this] { KxProtege([this] { CarregarXmlClick(); }); });
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

TFrmInfoNFeSped::~TFrmInfoNFeSped() = default;

void TFrmInfoNFeSped::FormShow()
{
    TGRFrmPadrao::FormShow();
    KxProtege([this] { Carrega(); });
}

void TFrmInfoNFeSped::Carrega()
{
    // Only a session opened with the administrator login may replace the XML.
    btnCarregarXml->setVisible(RunTimeSession()->GetERPInfo()->AdminLogin);
    m_nfe->LoadByPk(m_pkNota);
    if (m_nfe->IsEmpty()) {
        edIdNfe->clear();
        edRecibo->clear();
        edProtocolo->clear();
        Memo1->clear();
        return;
    }
    edIdNfe->setText(m_nfe->GetFieldAsString(TNfe::Id_nfe));
    edRecibo->setText(m_nfe->GetFieldAsString(TNfe::Numerorecibo));
    edProtocolo->setText(m_nfe->GetFieldAsString(TNfe::Numprotocolorec));
    Memo1->setPlainText(m_nfe->GetFieldAsString(TNfe::Textoretorno) + QStringLiteral("\n") + QString(108, u'-')
                        + QStringLiteral("\n") + m_nfe->GetFieldAsString(TNfe::Protocolocancelamento));
}

void TFrmInfoNFeSped::Grava()
{
    TKxTransacao transacao(GetDefaultConnection());
    m_nfe->Post();
    m_nfe->ApplyUpdates(0);
    transacao.Commit();
}

void TFrmInfoNFeSped::ExportarClick()
{
    if (m_nfe->IsEmpty())
        throw EKxError(QStringLiteral("-A nota não tem NF-e registrada."));
    const QString chave = m_nfe->GetFieldAsString(TNfe::Id_nfe).trimmed();
    const QString arquivo = TNfeTelasSefaz::SalvaArquivo(this, chave + QStringLiteral("-nfe.xml"), QStringLiteral("Xml (*.xml)"));
    if (arquivo.isEmpty())
        return;
    nfelistatela::GravaArquivo(arquivo, m_nfe->GetFieldAsString(TNfe::Xmlnfe).toUtf8());
    static const QRegularExpression formato(QStringLiteral("^[0-9]{44}$"));
    if (!formato.match(chave).hasMatch())
        return;
    QFile evento(QDir(TRepositorioXmlHandle::PastaXmlNFe()).filePath(chave + QStringLiteral("-caneve.xml")));
    if (evento.open(QIODevice::ReadOnly))
        nfelistatela::GravaArquivo(QDir(QFileInfo(arquivo).path()).filePath(chave + QStringLiteral("-caneve.xml")), evento.readAll());
}

void TFrmInfoNFeSped::ConsultaClick()
{
    TFrmBrowserNFe::Executa(this, m_nfe->IsEmpty() ? QString() : m_nfe->GetFieldAsString(TNfe::Id_nfe));
}

void TFrmInfoNFeSped::EditarClick()
{
    if (m_nfe->IsEmpty())
        throw EKxError(QStringLiteral("-A nota não tem NF-e registrada."));
    if (Pergunta(QStringLiteral("Essa opção só deve ser utilizada nos casos de Duplicidade ou falha de XML.\r\n"
                                "Deseja continuar ?"))
        != IDYES)
        return;
    QString chave;
    QString recibo;
    if (!PedeTexto(this, QStringLiteral("Informe o ID da NF-e"), m_nfe->GetFieldAsString(TNfe::Id_nfe), &chave))
        return;
    if (!PedeTexto(this, QStringLiteral("Informe o Recibo da NF-e"), QString(), &recibo))
        return;
    if (chave.trimmed().isEmpty() && recibo.trimmed().isEmpty())
        return;
    m_nfe->Edit();
    m_nfe->SetFieldAsString(TNfe::Id_nfe, chave.trimmed());
    m_nfe->SetFieldAsString(TNfe::Numerorecibo, recibo.trimmed());
    Grava();
    Carrega();
}

void TFrmInfoNFeSped::CarregarXmlClick()
{
    if (!RunTimeSession()->GetERPInfo()->AdminLogin)
        throw EKxError(QStringLiteral("-Somente o login do administrador pode carregar o XML da NF-e."));
    if (m_nfe->IsEmpty())
        throw EKxError(QStringLiteral("-A nota não tem NF-e registrada."));
    if (Pergunta(QStringLiteral("Atenção, esse procedimento ira substituir o XML da NF-e no banco de dados. Dejesa "
                                "continuar ??"))
        != IDYES)
        return;
    const QString arquivo = TNfeTelasSefaz::AbreArquivo(this, QStringLiteral("XML (*.xml)"));
    if (arquivo.isEmpty())
        return;
    QFile entrada(arquivo);
    if (!entrada.open(QIODevice::ReadOnly))
        throw EKxError(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(arquivo, entrada.errorString()));
    const QByteArray xml = entrada.readAll();
    const frminfonfe::TProtocolo protocolo = frminfonfe::LeProtocolo(xml);
    // A file without the authority's protocol is not an authorised NF-e:
    // taking it would leave the note without key or protocol.
    if (protocolo.chNFe.isEmpty() || protocolo.nProt.isEmpty())
        throw EKxError(QStringLiteral("-O arquivo não tem o protocolo de autorização da NF-e (infProt)."));
    m_nfe->Edit();
    m_nfe->SetFieldAsString(TNfe::Xmlnfe, QString::fromUtf8(xml));
    m_nfe->SetFieldAsString(TNfe::Id_nfe, protocolo.chNFe);
    m_nfe->SetFieldAsString(TNfe::Numprotocolorec, protocolo.nProt);
    m_nfe->SetFieldAsString(TNfe::Textoretorno, protocolo.xMotivo);
    Grava();
    Carrega();
    KxShowMessage(QStringLiteral("Concluido, volte a aba de pesquisa, e abra novamente a nota!!"));
}

void ExecutaInfoNFe(qint64 pkNota, bool flag)
{
    Q_UNUSED(flag);
    TFrmInfoNFeSped tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.SetNota(pkNota);
    tela.CreateForm();
    KxExecModal(&tela);
}
