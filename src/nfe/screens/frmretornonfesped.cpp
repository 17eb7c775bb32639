#include "frmretornonfesped.h"

#include "nfeentrada.h"
#include "nfelistatela.h"

#include "certificadoa1.h"
#include "danfe.h"
#include "nfeconfiguracao.h"
#include "nfespeddao.h"
#include "nfespedhandle.h"
#include "nfewebservice.h"
#include "retornonfehandle.h"

#include "empresa.h"
#include "formlauncher.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxmemo.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsendmail.h"
#include "runtimesession.h"
#include "session.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <exception>

namespace frmretornonfe {

// A file name made of the note number alone, whatever the column holds.
QString NomeArquivo(const QString& numero)
{
    QString nome;
    for (const QChar c : numero.trimmed())
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            nome += c;
    return nome.isEmpty() ? QStringLiteral("nfe") : nome;
}

void GravaArquivo(const QString& arquivo, const QByteArray& conteudo)
{
    QSaveFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly) || saida.write(conteudo) != conteudo.size() || !saida.commit())
        throw EKxError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, saida.errorString()));
}

const QString Tracos = QString(79, QLatin1Char('-'));

}  // namespace frmretornonfe

std::function<void(TKxSendMail&)> TFrmRetornoNfeSped::EnviaEmail = [](TKxSendMail& mail) { mail.Send(); };

TFrmRetornoNfeSped::TFrmRetornoNfeSped(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_construtor(std::make_unique<TNfeSpedHandle>())
{
    setObjectName(QStringLiteral("FrmRetornoNfeSped"));
    setWindowTitle(QStringLiteral("Retorno das NF-e's"));
    resize(820, 600);
    m_dsLista = new TKxDataSource(this);

    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Retorno das NF-e's"));
    Label2->setText(QStringLiteral("Retorno das Notas Fiscais Eletronicas, Antes de continuar verifique se o "
                                   "certificado digital esta preparado."));
    auto* inicio = static_cast<QVBoxLayout*>(tsBegin->layout());
    LblAmbiente = new QLabel(tsBegin);
    LblAmbiente->setObjectName(QStringLiteral("LblAmbiente"));
    inicio->addWidget(LblAmbiente);
    inicio->addStretch(1);

    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    const nfelistatela::TPaginaLista pagina = nfelistatela::CriaPaginaLista(
        Pages, QStringLiteral("Notas Aguardando retorno"), m_dsLista, QStringLiteral("Verificar"),
        {coluna(QStringLiteral("NUMERO"), QStringLiteral("Número"), 80),
         coluna(QStringLiteral("SERIE"), QStringLiteral("Série"), 50),
         coluna(QStringLiteral("DATAEMISSAO"), QStringLiteral("Emissão"), 80),
         coluna(QStringLiteral("NOME"), QStringLiteral("Cliente"), 260),
         coluna(QStringLiteral("NUMERORECIBO"), QStringLiteral("Recibo"), 140)});
    TabSheet1 = pagina.Pagina;
    gridNf = pagina.Grade;
    SpeedButton1 = pagina.Todas;
    SpeedButton2 = pagina.Nenhuma;
    btnFiltrarEmissao = pagina.FiltrarEmissao;
    Memo1 = nfelistatela::CriaPaginaLog(Pages, QStringLiteral("Verificando retorno"), &TabSheet2);

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { KxProtege([this] { MarcaTodas(true); }); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { KxProtege([this] { MarcaTodas(false); }); });
    connect(btnFiltrarEmissao, &QPushButton::clicked, this,
            [this] { KxProtege([this] { FiltrarEmissao(); }); });
    connect(gridNf, &QWidget::customContextMenuRequested, this, [this] {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Filtrar Emissão"), this,
                       [this] { KxProtege([this] { FiltrarEmissao(); }); });
        menu.exec(QCursor::pos());
    });
}

TFrmRetornoNfeSped::~TFrmRetornoNfeSped() = default;

void TFrmRetornoNfeSped::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    const TNfeConfiguracao configuracao = TNfeConfiguracao::Carrega(empresa->GetFieldAsInteger(TEmpresa::Fk_Preferencia));
    m_tipoDanfe = configuracao.TipoDanfe;
    m_msgEmail = configuracao.MsgEmailNFe;
    LblAmbiente->setText(nfelistatela::RotuloAmbiente(configuracao.AmbienteNFe));
    // No path is no logo, as on the DANFE printing screen: only a path that
    // leads nowhere is worth a warning.
    const QString logo = configuracao.PathLogoDanfe.trimmed();
    if (QFileInfo::exists(logo))
        m_pathLogo = logo;
    else if (!logo.isEmpty())
        Mensagem(QStringLiteral("ATENÇÃO, Arquivo de logo não encontrado.\r\nVerifique o caminho: ") + logo, 0);
    m_configurada = true;
}

void TFrmRetornoNfeSped::Escreve(const QString& linha)
{
    Memo1->appendPlainText(linha);
}

TKxClientDataSet* TFrmRetornoNfeSped::Lista() const
{
    return gridNf->DataSet();
}

void TFrmRetornoNfeSped::PaginaExibida(QWidget* sheet)
{
    if (!m_configurada)
        return;
    if (sheet == TabSheet1)
        KxProtege([this] { TabSheet1Show(); });
    else if (sheet == TabSheet2)
        VerificaRetorno();
}

void TFrmRetornoNfeSped::TabSheet1Show()
{
    nfelistatela::MostraLista(gridNf, m_dsLista, m_construtor->ListaNotasRetorno(m_pkNota), m_pkNota);
}

bool TFrmRetornoNfeSped::PodeAvancar(QWidget* nextPage)
{
    if (nextPage == TabSheet2 && gridNf->SelectedCount() == 0) {
        Mensagem(QStringLiteral("Nenhuma Nota foi selecionada, Verifique!"), 0);
        return false;
    }
    return true;
}

void TFrmRetornoNfeSped::MarcaTodas(bool marcar)
{
    nfelistatela::MarcaTodas(gridNf, marcar);
}

void TFrmRetornoNfeSped::FiltrarEmissao()
{
    nfelistatela::FiltraEmissao(this, gridNf);
}

void TFrmRetornoNfeSped::VerificaRetorno()
{
    if (m_verificando)
        return;
    m_verificando = true;
    Memo1->clear();
    m_notasEmail.clear();
    DesabilitaBotoes({bwVoltar, bwAvancar});
    try {
        QList<TNotaRetornoNfe> notas;
        TKxClientDataSet* lista = Lista();
        for (TKxBookmark marca : nfelistatela::MarcadasEmOrdem(gridNf)) {
            lista->GotoBookmark(marca);
            notas << TNotaRetornoNfe{lista->FieldByName(QStringLiteral("PK_PEDIDONOTA"))->AsLargeInt(),
                                     lista->FieldByName(QStringLiteral("NUMERO"))->AsString().trimmed()};
        }
        TCertificadoA1 certificado;
        TNfeTelasSefaz::AbreCertificado(certificado);
        TNfeWebService servico(certificado, TNfeTelasSefaz::Configuracao());
        TRetornoNfeHandle retorno(servico);
        retorno.Log = [this](const QString& linha) {
            Escreve(linha);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        const TRetornoNfeHandle::TResultado resultado = retorno.VerificaRetorno(notas);
        m_notasEmail = resultado.Autorizadas;
    } catch (const EKxError& erro) {
        // The run ends with the error itself; notes handled before it keep their records.
        Escreve(frmretornonfe::Tracos);
        Escreve(erro.Message());
        KxShowError(std::current_exception());
    } catch (...) {
        KxShowError(std::current_exception());
    }
    if (!m_notasEmail.isEmpty() && Pergunta(QStringLiteral("Deseja enviar e-mail com Danfe/XML para o Cliente ?")) == IDYES)
        KxProtege([this] { EnviaEmails(); });
    Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
    HabilitaBotoes({bwVoltar});
    m_verificando = false;
}

void TFrmRetornoNfeSped::EnviaEmails()
{
    QTemporaryDir pasta;
    if (!pasta.isValid())
        throw EKxError(QStringLiteral("Não foi possível criar a pasta temporária dos anexos: ") + pasta.errorString());
    bool falhou = false;
    for (const qint64 pkNota : m_notasEmail) {
        std::unique_ptr<TKxDataSet> dados = TNfeSpedDao::DadosEmail(pkNota);
        dados->Open();
        if (dados->IsEmpty())
            continue;
        const QString email = dados->FieldByName(QStringLiteral("EMAIL"))->AsString().trimmed();
        const QByteArray xml = dados->FieldByName(QStringLiteral("XMLNFE"))->AsString().toUtf8();
        const QString numero = dados->FieldByName(QStringLiteral("NUMERO"))->AsString().trimmed();
        if (email.isEmpty()) {
            Escreve(QStringLiteral("NF-e: %1 não enviada por e-mail: o cliente não tem e-mail cadastrado.").arg(numero));
            continue;
        }
        const QString pdf = pasta.filePath(frmretornonfe::NomeArquivo(numero) + QStringLiteral(".pdf"));
        const QString arquivoXml = pasta.filePath(frmretornonfe::NomeArquivo(numero) + QStringLiteral(".xml"));
        try {
            TDanfe danfe;
            danfe.CarregaXml(xml);
            nfelistatela::PreparaDanfe(danfe, m_tipoDanfe, m_pathLogo);
            danfe.ExportaPdf(pdf);
            frmretornonfe::GravaArquivo(arquivoXml, xml);
            TKxSendMail mail;
            mail.SetEmailDestinatario(email);
            mail.SetAssunto(QStringLiteral("DANFE"));
            mail.SetCorpo(m_msgEmail.trimmed().isEmpty() ? QStringLiteral("Segue anexo arquivo Danfe") : m_msgEmail);
            mail.AddAnexo(pdf);
            mail.AddAnexo(arquivoXml);
            EnviaEmail(mail);
            Escreve(QStringLiteral("E-mail enviado. NF-e: ") + numero);
        } catch (const EKxError& erro) {
            falhou = true;
            Escreve(QStringLiteral("Falha ao enviar o e-mail da NF-e: %1: %2").arg(numero, erro.Message()));
        }
        QFile::remove(pdf);
        QFile::remove(arquivoXml);
    }
    if (falhou)
        Mensagem(QStringLiteral("ATENÇÃO, o e-mail de uma ou mais NF-e não foi enviado, verifique acima."), 0);
}

void ExecutaRetornoNFe(qint64 pkNota)
{
    TFrmRetornoNfeSped tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.SetPkNota(pkNota);
    tela.CreateForm();
    KxExecModal(&tela);
}
