#include "frmenviaxmlnfesefaz.h"

#include "nfeemail.h"
#include "nfeentrada.h"
#include "nfelistatela.h"

#include "danfe.h"
#include "danfelotehandle.h"
#include "nfespedhandle.h"
#include "repositorioxmlhandle.h"

#include "cliforgeneric.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxmemo.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsendmail.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "cooperador.h"
#include "runtimesession.h"
#include "session.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace frmenviaxml {

const QString Tracos = QString(57, QLatin1Char('-'));

struct TParte {
    QString Email;
    QString Nome;
};

TParte Parte(qint64 pk)
{
    TCliForGeneric parte;
    if (!pk || !parte.LoadByPk(pk) || parte.IsEmpty())
        return {};
    return {parte.GetFieldAsString(TCliForGeneric::email).trimmed(), parte.GetFieldAsString(TCliForGeneric::nome).trimmed()};
}

// The user's settings file ("Confs" + login + ".ini"), where the tick of
// the carrier copy is kept under "XMLLote".
QString ArquivoUsuario()
{
    TCooperador* cooperador = RunTimeSession()->GetSession()->GetCooperador();
    QString login = cooperador ? cooperador->Login().trimmed() : QString();
    for (QChar& c : login)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    return QDir(TLookUpFrm::PastaConfig()).filePath((login.isEmpty() ? QStringLiteral("usuario") : login) + QStringLiteral(".ini"));
}

const char* const ChaveTransportadora = "XMLLote/EnviarTransportadora";

}  // namespace frmenviaxml

TFrmEnviaXmlNfeSefaz::TFrmEnviaXmlNfeSefaz(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_opcoes(std::make_unique<TDanfeOpcoes>()),
      m_construtor(std::make_unique<TNfeSpedHandle>())
{
    setObjectName(QStringLiteral("FrmEnviaXmlNfeSefaz"));
    setWindowTitle(QStringLiteral("Envio em Lote de XML da NF-e"));
    resize(820, 600);
    m_dsLista = new TKxDataSource(this);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Informe os Filtros"));
    Label2->setText(QStringLiteral("Envio em Lote de XML da NF-e"));
    auto* inicio = static_cast<QVBoxLayout*>(tsBegin->layout());
    nfelistatela::CriaPeriodo(tsBegin, QStringLiteral("Informe os Filtros"), QStringLiteral("Data Emissão Inicial"),
                              QStringLiteral("Data Emissão Final"), &DataIni, &DataFim);
    auto* filtros = new QWidget(tsBegin);
    auto* form = new QFormLayout(filtros);
    auto* destinatario = new QHBoxLayout;
    edDestinatario = new QLineEdit(filtros);
    edDestinatario->setObjectName(QStringLiteral("edDestinatario"));
    lkDestinatario = new TLookUpForm(filtros);
    lkDestinatario->SetSQL({QStringLiteral("SELECT Pk_CliFor, Nome, CPF FROM AllCliFor")});
    lkDestinatario->ReturnFromField = QStringLiteral("Pk_CliFor");
    lkDestinatario->SetReturnToEdit(edDestinatario);
    destinatario->addWidget(edDestinatario);
    destinatario->addWidget(lkDestinatario);
    form->addRow(QStringLiteral("Destinatário"), destinatario);
    inicio->addWidget(filtros);
    inicio->addStretch(1);

    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    const nfelistatela::TPaginaLista pagina = nfelistatela::CriaPaginaLista(
        Pages, QStringLiteral("NF-e's Disponíveis"), m_dsLista, QStringLiteral("Enviar"),
        {coluna(QStringLiteral("NUMERO"), QStringLiteral("Número"), 80),
         coluna(QStringLiteral("DATAEMISSAO"), QStringLiteral("Emissão"), 90),
         coluna(QStringLiteral("NOME"), QStringLiteral("Cliente"), 300)});
    TabSheet1 = pagina.Pagina;
    gridNf = pagina.Grade;
    BtnTodas = pagina.Todas;
    BtnNenhuma = pagina.Nenhuma;
    pagina.FiltrarEmissao->hide();
    auto* lista = static_cast<QVBoxLayout*>(TabSheet1->layout());
    auto* opcoes = new QGroupBox(QStringLiteral("Opções"), TabSheet1);
    auto* linha = new QHBoxLayout(opcoes);
    rbEmail = new QRadioButton(QStringLiteral("Enviar por e-mail"), opcoes);
    rbArquivo = new QRadioButton(QStringLiteral("Salvar em Aquivo"), opcoes);
    rbRepositorio = new QRadioButton(QStringLiteral("Repositório de XML"), opcoes);
    rbEmail->setChecked(true);
    for (QRadioButton* r : {rbEmail, rbArquivo, rbRepositorio})
        linha->addWidget(r);
    lista->addWidget(opcoes);
    ckTransportadora = new QCheckBox(QStringLiteral("Enviar também para a transportadora"), TabSheet1);
    ckTransportadora->setChecked(true);
    lista->addWidget(ckTransportadora);
    Memo1 = nfelistatela::CriaPaginaLog(Pages, QStringLiteral("Enviando"), &TabSheet2);

    connect(BtnTodas, &QPushButton::clicked, this, [this] { KxProtege([this] { MarcaTodas(true); }); });
    connect(BtnNenhuma, &QPushButton::clicked, this, [this] { KxProtege([this] { MarcaTodas(false); }); });
}

TFrmEnviaXmlNfeSefaz::~TFrmEnviaXmlNfeSefaz() = default;

void TFrmEnviaXmlNfeSefaz::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    lkDestinatario->SetConnection(GetDefaultConnection());
    *m_opcoes = TDanfeOpcoes::DaSessao();
    ckTransportadora->setChecked(QSettings(frmenviaxml::ArquivoUsuario(), QSettings::IniFormat)
                                     .value(QString::fromLatin1(frmenviaxml::ChaveTransportadora), true)
                                     .toBool());
    if (!m_opcoes->PathLogoDanfe.isEmpty() && !QFileInfo::exists(m_opcoes->PathLogoDanfe))
        m_opcoes->PathLogoDanfe.clear();
    m_configurada = true;
}

TKxClientDataSet* TFrmEnviaXmlNfeSefaz::Lista() const
{
    return gridNf->DataSet();
}

void TFrmEnviaXmlNfeSefaz::Escreve(const QString& linha)
{
    Memo1->appendPlainText(linha);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFrmEnviaXmlNfeSefaz::PaginaExibida(QWidget* sheet)
{
    if (!m_configurada)
        return;
    if (sheet == TabSheet1)
        KxProtege([this] { TabSheet1Show(); });
    else if (sheet == TabSheet2)
        Executa();
}

void TFrmEnviaXmlNfeSefaz::TabSheet1Show()
{
    // The recipient is a key typed or picked: only a number reaches the query.
    bool ok = false;
    const int destinatario = edDestinatario->text().trimmed().toInt(&ok);
    if (!edDestinatario->text().trimmed().isEmpty() && !ok)
        throw EKxError(QStringLiteral("-Destinatário inválido: \"%1\".").arg(edDestinatario->text().trimmed()));
    nfelistatela::MostraLista(gridNf, m_dsLista,
                              m_construtor->ListaNotasDanfe(0, ok ? destinatario : 0, DataIni->date(), DataFim->date()),
                              0);
}

bool TFrmEnviaXmlNfeSefaz::PodeAvancar(QWidget* nextPage)
{
    if (nextPage == TabSheet2 && gridNf->SelectedCount() == 0) {
        Mensagem(QStringLiteral("Nenhuma Nota foi selecionada, Verifique!"), 0);
        return false;
    }
    return true;
}

void TFrmEnviaXmlNfeSefaz::MarcaTodas(bool marcar)
{
    nfelistatela::MarcaTodas(gridNf, marcar);
}

QList<TDanfeNota> TFrmEnviaXmlNfeSefaz::Marcadas()
{
    QList<TDanfeNota> notas;
    TKxClientDataSet* lista = Lista();
    for (TKxBookmark marca : nfelistatela::MarcadasEmOrdem(gridNf)) {
        lista->GotoBookmark(marca);
        notas << TDanfeNota::DaLista(static_cast<TKxDataSet*>(lista));
    }
    return notas;
}

void TFrmEnviaXmlNfeSefaz::Executa()
{
    if (m_executando)
        return;
    m_executando = true;
    {
        QSettings usuario(frmenviaxml::ArquivoUsuario(), QSettings::IniFormat);
        usuario.setValue(QString::fromLatin1(frmenviaxml::ChaveTransportadora), ckTransportadora->isChecked());
    }
    DesabilitaBotoes({bwVoltar, bwAvancar});
    try {
        if (rbEmail->isChecked())
            EnviaEmails();
        else if (rbArquivo->isChecked())
            SalvaArquivos();
        else
            ArquivaRepositorio();
    } catch (...) {
        try {
            std::rethrow_exception(std::current_exception());
        } catch (const EKxError& erro) {
            Escreve(erro.Message());
        } catch (...) {
        }
        KxShowError(std::current_exception());
    }
    HabilitaBotoes({bwVoltar});
    m_executando = false;
}

void TFrmEnviaXmlNfeSefaz::Envia(TKxSendMail& mail)
{
    // A server that refused the first way of logging in gets the other one,
    // and keeps it for the notes that follow.
    const bool autenticacao = TKxSendMail::UserSettings().MailAutentic;
    mail.SetAutenticacao(m_inverteAutenticacao ? !autenticacao : autenticacao);
    try {
        nfeemail::Envia(mail);
        return;
    } catch (const EKxError&) {
    }
    m_inverteAutenticacao = !m_inverteAutenticacao;
    mail.SetAutenticacao(m_inverteAutenticacao ? !autenticacao : autenticacao);
    nfeemail::Envia(mail);
}

void TFrmEnviaXmlNfeSefaz::EnviaEmailNota(const TDanfeNota& nota)
{
    const QString curto = TDanfeLoteHandle::NumeroCurto(nota.IdNfe);
    Escreve(QStringLiteral("Enviando XML referente a Nota %1 para o Cliente %2").arg(curto, nota.Nome));
    const frmenviaxml::TParte cliente = frmenviaxml::Parte(nota.PkCliFor);
    if (cliente.Email.isEmpty()) {
        Escreve(QStringLiteral("Falha no envio, E-mail não definido no cadastro do Cliente"));
        return;
    }
    const QString base = TDanfeLoteHandle::PastaTemporaria(*m_opcoes);
    QDir().mkpath(base);
    QTemporaryDir pasta(QDir(base).filePath(QStringLiteral("xmllote-XXXXXX")));
    if (!pasta.isValid())
        throw EKxError(QStringLiteral("Não foi possível criar a pasta temporária dos anexos: ") + pasta.errorString());
    const QString nome = curto.isEmpty() ? QStringLiteral("nfe") : curto;
    TGravacaoArquivos arquivos(pasta.path());
    arquivos.Grava(nome + QStringLiteral(".xml"), nota.Xml);
    TDanfe danfe;
    TDanfeLoteHandle::Prepara(danfe, nota, *m_opcoes);
    danfe.ExportaPdf(arquivos.Caminho(nome + QStringLiteral(".pdf")));

    QString assunto = QStringLiteral("DANFE / XML NFe - ") + curto;
    QStringList extras;
    if (nota.Cancelada()) {
        const QString evento = TDanfeLoteHandle::ArquivoCancelamento(nota);
        if (!evento.isEmpty())
            extras << evento;
    }
    const QStringList boletos = TDanfeLoteHandle::Boletos(nota, *m_opcoes);
    if (!boletos.isEmpty()) {
        extras << boletos;
        assunto = QStringLiteral("DANFE / XML NFe e Boletos - ") + curto;
    }
    // In the temporary folder of this mail: deleted with it after the send.
    const QString adicional = TDanfeLoteHandle::RelatorioAdicional(*m_opcoes, nota, pasta.path());
    if (!adicional.isEmpty())
        extras << adicional;
    if (!m_opcoes->AssuntoNFe.trimmed().isEmpty())
        assunto = TDanfeLoteHandle::SubstituiTags(m_opcoes->AssuntoNFe, nota);
    const QString corpo = m_opcoes->MsgEmailNFe.trimmed().isEmpty()
                              ? QStringLiteral("Segue anexo arquivo Danfe e XML\r\n\r\nChave de Acesso da Nota Fiscal: ")
                                    + nota.IdNfe
                              : TDanfeLoteHandle::SubstituiTags(m_opcoes->MsgEmailNFe + QStringLiteral("\r\n"), nota);
    const QString copia = m_opcoes->CopiarEmailDanfe ? nfeemail::EmailRemetente() : QString();

    TKxSendMail mail;
    mail.SetEmailDestinatario(cliente.Email);
    mail.CC = copia;
    mail.SetAssunto(assunto);
    mail.SetCorpo(corpo);
    mail.AddAnexo(arquivos.Caminho(nome + QStringLiteral(".xml")));
    mail.AddAnexo(arquivos.Caminho(nome + QStringLiteral(".pdf")));
    for (const QString& extra : extras)
        mail.AddAnexo(extra);
    Envia(mail);

    if (ckTransportadora->isChecked() && nota.FkTransp) {
        const frmenviaxml::TParte transportadora = frmenviaxml::Parte(nota.FkTransp);
        if (!transportadora.Email.isEmpty()) {
            Escreve(QStringLiteral("Enviando XML referente a Nota %1 para a transportadora %2")
                        .arg(nota.Numero, transportadora.Nome));
            TKxSendMail carrier;
            carrier.SetEmailDestinatario(transportadora.Email);
            carrier.CC = copia;
            carrier.SetAssunto(QStringLiteral("DANFE / XML NF-e ") + nota.Numero);
            carrier.SetCorpo(corpo);
            carrier.AddAnexo(arquivos.Caminho(nome + QStringLiteral(".pdf")));
            carrier.AddAnexo(arquivos.Caminho(nome + QStringLiteral(".xml")));
            Envia(carrier);
        }
    }
    Escreve(QStringLiteral("E-mail enviado."));
}

void TFrmEnviaXmlNfeSefaz::EnviaEmails()
{
    nfeemail::ConfereConta();
    Escreve(QStringLiteral("Enviando XMLs por e-mail"));
    Escreve(frmenviaxml::Tracos);
    for (const TDanfeNota& nota : Marcadas()) {
        EnviaEmailNota(nota);
        Escreve(frmenviaxml::Tracos);
    }
    Escreve(QStringLiteral("Processo Finalizado."));
}

void TFrmEnviaXmlNfeSefaz::SalvaArquivos()
{
    Escreve(QStringLiteral("Preparando arquivos..."));
    Escreve(frmenviaxml::Tracos);
    const QString pasta = TNfeTelasSefaz::EscolhePasta(this, QStringLiteral("Salvar em Aquivo"));
    if (pasta.isEmpty())
        return;
    TExportaXmlNfe exporta(pasta);
    int falhas = 0;
    for (const TDanfeNota& nota : Marcadas()) {
        QStringList linhas;
        if (!exporta.Exporta(nota, &linhas))
            ++falhas;
        for (const QString& linha : linhas)
            Escreve(linha);
    }
    if (falhas)
        Mensagem(QStringLiteral("ATENÇÃO, %1 nota(s) não foram salvas, verifique o log.").arg(falhas), 0);
    if (Pergunta(QStringLiteral("Deseja abrir a pasta dos arquvios salvos ??")) == IDYES)
        TNfeTelasSefaz::AbreUrl(QUrl::fromLocalFile(pasta));
    Escreve(QStringLiteral("Processo Finalizado."));
}

void TFrmEnviaXmlNfeSefaz::ArquivaRepositorio()
{
    Escreve(QStringLiteral("Preparando arquivos..."));
    Escreve(frmenviaxml::Tracos);
    for (const TDanfeNota& nota : Marcadas()) {
        Escreve(QStringLiteral("Adicionando XML referente a Nota %1 para o arquivo. ").arg(nota.Numero));
        TRepositorioXmlHandle::SalvaXml(nota.IdNfe, QString::fromUtf8(nota.Xml), nota.Emissao);
    }
    Escreve(QStringLiteral("Processo Finalizado."));
}
