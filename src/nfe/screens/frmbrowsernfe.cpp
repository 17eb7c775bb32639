#include "frmbrowsernfe.h"

#include "nfeentrada.h"

#include "nfeconfiguracao.h"

#include "empresa.h"
#include "formlauncher.h"
#include "kxmessagesink.h"
#include "runtimesession.h"
#include "session.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>

QString TFrmBrowserNFe::ArquivoSites;

TFrmBrowserNFe::TFrmBrowserNFe(QWidget* parent) : TGRFrmPadrao(parent)
{
    setObjectName(QStringLiteral("FrmBrowserNFe"));
    setWindowTitle(QStringLiteral("Kova NF-e Browser"));
    auto* layout = new QVBoxLayout(ClientArea());
    lblChave = new QLabel(ClientArea());
    lblChave->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblAviso1 = new QLabel(QStringLiteral("ATENÇÃO: O cancelamento pode não ser imediato. Caso a nota ainda conste como "
                                          "AUTORIZADA, aguarde alguns minutos e tente novamente."),
                           ClientArea());
    lblAviso2 = new QLabel(QStringLiteral("Caso a NF-e permaneça como AUTORIZADA, entre em contato com o Suporte do Kova "
                                          "ERP."),
                           ClientArea());
    for (QLabel* l : {lblAviso1, lblAviso2})
        l->setWordWrap(true);
    SpeedButton7 = new QPushButton(QStringLiteral("Fechar"), ClientArea());
    layout->addWidget(lblChave);
    layout->addWidget(lblAviso1);
    layout->addWidget(lblAviso2);
    layout->addWidget(SpeedButton7, 0, Qt::AlignRight);
    connect(SpeedButton7, &QPushButton::clicked, this, &QDialog::accept);
}

TFrmBrowserNFe::~TFrmBrowserNFe() = default;

void TFrmBrowserNFe::FormCreate()
{
    TGRFrmPadrao::FormCreate();
    LeSites();
}

void TFrmBrowserNFe::LeSites()
{
    QString ambiente;
    try {
        TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
        ambiente = TNfeConfiguracao::Carrega(empresa->GetFieldAsInteger(TEmpresa::Fk_Preferencia)).AmbienteNFe.trimmed();
    } catch (const std::exception&) {
        // Without preferences the homologation page is the one consulted.
    }
    const QString arquivo = ArquivoSites.isEmpty()
                                ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Sites.ini"))
                                : ArquivoSites;
    m_site.clear();
    m_campoChv.clear();
    if (!QFileInfo::exists(arquivo))
        return;
    QSettings sites(arquivo, QSettings::IniFormat);
    const QString secao = TNfeConfiguracao::Homologacao(ambiente) ? QStringLiteral("Homologacao") : QStringLiteral("Producao");
    m_site = sites.value(secao + QStringLiteral("/Site")).toString().trimmed();
    m_campoChv = sites.value(secao + QStringLiteral("/CampoChv")).toString().trimmed();
}

void TFrmBrowserNFe::Abre()
{
    lblChave->setText(QStringLiteral("Chave de acesso (copiada, cole no campo da página): ") + m_chave);
    if (!m_chave.isEmpty())
        QGuiApplication::clipboard()->setText(m_chave);
    // Only a web page goes to the desktop: the file is outside input.
    const QUrl endereco(m_site);
    if (m_site.isEmpty() || !endereco.isValid()
        || (endereco.scheme() != QLatin1String("https") && endereco.scheme() != QLatin1String("http"))) {
        if (!m_site.isEmpty())
            Mensagem(QStringLiteral("O endereço de consulta de Sites.ini não é uma página da web: ") + m_site, 0);
        return;
    }
    TNfeTelasSefaz::AbreUrl(endereco);
}

void TFrmBrowserNFe::Executa(QWidget* parent, const QString& chave)
{
    TFrmBrowserNFe tela(parent);
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.SetChave(chave);
    tela.CreateForm();
    tela.Abre();
    KxExecModal(&tela);
}
