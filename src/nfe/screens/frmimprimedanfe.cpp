#include "frmimprimedanfe.h"

#include "frmenvianfesped.h"
#include "nfeemail.h"
#include "nfeentrada.h"
#include "nfelistatela.h"

#include "danfe.h"
#include "danfelotehandle.h"
#include "nfespedhandle.h"

#include "cliforgeneric.h"
#include "kxclientdataset.h"
#include <QFileInfo>
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxmemo.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsendmail.h"
#include "formlauncher.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace frmimprimedanfe {

const QString Tracos = QString(57, QLatin1Char('-'));

QString Arquivo(const QString& numero)
{
    QString nome;
    for (const QChar c : numero.trimmed())
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            nome += c;
    return nome.isEmpty() ? QStringLiteral("nfe") : nome;
}

QString EmailDoCliente(qint64 pkCliFor)
{
    TCliForGeneric cliente;
    if (!pkCliFor || !cliente.LoadByPk(pkCliFor) || cliente.IsEmpty())
        return {};
    return cliente.GetFieldAsString(TCliForGeneric::email).trimmed();
}

// Whether the client takes the extra report with a single e-mail.
bool RecebeResumo(qint64 pkCliFor)
{
    TCliForGeneric cliente;
    if (!pkCliFor || !cliente.LoadByPk(pkCliFor) || cliente.IsEmpty())
        return false;
    return cliente.GetRecebeEmailResumoFat().trimmed() == QLatin1String("1");
}

}  // namespace frmimprimedanfe

std::function<bool(QWidget*, QPrinter&)> TFrmImprimeDanfe::EscolheImpressora = [](QWidget* parent, QPrinter& impressora) {
    QPrintDialog dialogo(&impressora, parent);
    return dialogo.exec() == QDialog::Accepted;
};

std::function<QString(QWidget*)> TFrmImprimeDanfe::PedeEmail = [](QWidget* parent) {
    return QInputDialog::getText(parent, QStringLiteral("E-mail não cadastrado no cliente."),
                                 QStringLiteral("Informe o e-mail de destino."))
        .trimmed();
};

TFrmImprimeDanfe::TFrmImprimeDanfe(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_opcoes(std::make_unique<TDanfeOpcoes>()),
      m_construtor(std::make_unique<TNfeSpedHandle>())
{
    setObjectName(QStringLiteral("FrmImprimeDanfe"));
    setWindowTitle(QStringLiteral("Impressão de DANFE's"));
    resize(820, 600);
    m_dsLista = new TKxDataSource(this);

    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Impressão de Danfe"));
    Label2->setText(QStringLiteral("Impressão/Envio de DANFE, Antes de continuar verifique se o certificado digital "
                                   "esta preparado."));
    auto* inicio = static_cast<QVBoxLayout*>(tsBegin->layout());
    nfelistatela::CriaPeriodo(tsBegin, QStringLiteral("Informe um periodo"), QStringLiteral("Data Emissão Inicial"),
                              QStringLiteral("Data Emissão Final"), &DataIni, &DataFim);
    inicio->addStretch(1);

    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    const nfelistatela::TPaginaLista pagina = nfelistatela::CriaPaginaLista(
        Pages, QStringLiteral("Notas Liberadas para Impressão de Danfe"), m_dsLista, QStringLiteral("Seleciona"),
        {coluna(QStringLiteral("NUMERO"), QStringLiteral("Número"), 80),
         coluna(QStringLiteral("NOME"), QStringLiteral("Cliente / Fornecedor"), 300),
         coluna(QStringLiteral("NUMPROTOCOLOREC"), QStringLiteral("Protocolo"), 140)});
    TabSheet1 = pagina.Pagina;
    gridNf = pagina.Grade;
    BtnTodas = pagina.Todas;
    SpeedButton2 = pagina.Nenhuma;
    pagina.FiltrarEmissao->hide();
    auto* lista = static_cast<QVBoxLayout*>(TabSheet1->layout());
    auto* acoes = new QHBoxLayout;
    const auto botao = [this](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, TabSheet1);
        b->setObjectName(QString::fromLatin1(nome));
        return b;
    };
    BtnView = botao("BtnView", QStringLiteral("Visualizar"));
    BtnMail = botao("BtnMail", QStringLiteral("Enviar por E-mail"));
    BtnPrint = botao("BtnPrint", QStringLiteral("Imprimir"));
    SpeedButton3 = botao("SpeedButton3", QStringLiteral("Salvar PDF"));
    for (QPushButton* b : {BtnView, BtnMail, BtnPrint, SpeedButton3})
        acoes->addWidget(b);
    acoes->addStretch(1);
    auto* lote = new QGroupBox(QStringLiteral("Opções em Lote"), TabSheet1);
    auto* opcoes = new QHBoxLayout(lote);
    rbEmail = new QRadioButton(QStringLiteral("E-mail"), lote);
    rbImprimir = new QRadioButton(QStringLiteral("Imprimir"), lote);
    rbImprimir->setChecked(true);
    opcoes->addWidget(rbEmail);
    opcoes->addWidget(rbImprimir);
    acoes->addWidget(lote);
    lista->addLayout(acoes);
    lblContingencia = new QLabel(QStringLiteral("NF-e Emitida em Contingência."), TabSheet1);
    lblContingencia->setStyleSheet(QStringLiteral("QLabel { border-left: 14px solid red; padding-left: 4px; }"));
    lblContingencia->hide();
    lista->addWidget(lblContingencia);
    Memo1 = nfelistatela::CriaPaginaLog(Pages, QStringLiteral("Processando"), &TabSheet2);

    connect(BtnTodas, &QPushButton::clicked, this, [this] { KxProtege([this] { MarcaTodas(true); }); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { KxProtege([this] { MarcaTodas(false); }); });
    connect(BtnView, &QPushButton::clicked, this, [this] { KxProtege([this] { BtnViewClick(); }); });
    connect(BtnMail, &QPushButton::clicked, this, [this] { KxProtege([this] { BtnMailClick(); }); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { KxProtege([this] { BtnPrintClick(); }); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { KxProtege([this] { SalvarPdfClick(); }); });
}

TFrmImprimeDanfe::~TFrmImprimeDanfe() = default;

void TFrmImprimeDanfe::SetNota(qint64 pkNota, const QDate& emissao)
{
    m_pkNota = pkNota;
    m_emissao = emissao;
}

void TFrmImprimeDanfe::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    *m_opcoes = TDanfeOpcoes::DaSessao();
    const QString logo = m_opcoes->PathLogoDanfe;
    if (!logo.isEmpty() && !QFileInfo::exists(logo)) {
        Mensagem(QStringLiteral("ATENÇÃO, Arquivo de logo não encontrado.\r\nVerifique o caminho: ") + logo, 0);
        m_opcoes->PathLogoDanfe.clear();
    }
    m_configurada = true;
}

void TFrmImprimeDanfe::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    if (m_pkNota && m_emissao.isValid()) {
        DataIni->setDate(m_emissao);
        DataFim->setDate(m_emissao);
    }
    if (m_pkNota && Pages->currentWidget() == tsBegin)
        Navega(2);
}

TKxClientDataSet* TFrmImprimeDanfe::Lista() const
{
    return gridNf->DataSet();
}

void TFrmImprimeDanfe::Escreve(const QString& linha)
{
    Memo1->appendPlainText(linha);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFrmImprimeDanfe::PaginaExibida(QWidget* sheet)
{
    if (sheet == tsBegin)
        lblContingencia->hide();
    if (!m_configurada)
        return;
    if (sheet == TabSheet1)
        KxProtege([this] { TabSheet1Show(); });
    else if (sheet == TabSheet2)
        ProcessaLote();
}

void TFrmImprimeDanfe::TabSheet1Show()
{
    TKxDataSet* lista = m_construtor->ListaNotasDanfe(m_pkNota, 0, DataIni->date(), DataFim->date());
    nfelistatela::MostraLista(gridNf, m_dsLista, lista, m_pkNota);
    lblContingencia->show();
}

bool TFrmImprimeDanfe::PodeAvancar(QWidget* nextPage)
{
    if (nextPage == TabSheet2 && gridNf->SelectedCount() == 0) {
        Mensagem(QStringLiteral("Nenhuma Nota foi selecionada, Verifique!"), 0);
        return false;
    }
    return true;
}

void TFrmImprimeDanfe::MarcaTodas(bool marcar)
{
    nfelistatela::MarcaTodas(gridNf, marcar);
}

TDanfeNota TFrmImprimeDanfe::NotaAtual() const
{
    TKxClientDataSet* lista = Lista();
    if (!lista || lista->IsEmpty())
        throw EKxError(QStringLiteral("-Nenhuma nota na lista."));
    return TDanfeNota::DaLista(static_cast<TKxDataSet*>(lista));
}

void TFrmImprimeDanfe::Prepara(TDanfe& danfe, const TDanfeNota& nota) const
{
    TDanfeLoteHandle::Prepara(danfe, nota, *m_opcoes);
}

void TFrmImprimeDanfe::BtnViewClick()
{
    const TDanfeNota nota = NotaAtual();
    TDanfe danfe;
    Prepara(danfe, nota);
    TFrmEnviaNfeSped::MostraDanfe(this, danfe);
}

void TFrmImprimeDanfe::Imprime(QPrinter& impressora, const TDanfeNota& nota)
{
    TDanfe danfe;
    Prepara(danfe, nota);
    impressora.setPageOrientation(danfe.Orientacao() == TDanfe::TOrientacao::Retrato ? QPageLayout::Portrait
                                                                                      : QPageLayout::Landscape);
    danfe.Imprime(&impressora);
}

void TFrmImprimeDanfe::BtnPrintClick()
{
    const TDanfeNota nota = NotaAtual();
    QPrinter impressora(QPrinter::HighResolution);
    if (!EscolheImpressora(this, impressora))
        return;
    Imprime(impressora, nota);
}

void TFrmImprimeDanfe::BtnMailClick()
{
    const TDanfeNota nota = NotaAtual();
    EnviaEmail(nota, frmimprimedanfe::EmailDoCliente(nota.PkCliFor), frmimprimedanfe::RecebeResumo(nota.PkCliFor));
    KxShowMessage(QStringLiteral("E-mail enviado."));
}

void TFrmImprimeDanfe::EnviaEmail(const TDanfeNota& nota, const QString& para, bool adicional)
{
    if (para.trimmed().isEmpty())
        throw EKxError(QStringLiteral("-O cliente da nota %1 não tem e-mail cadastrado.").arg(nota.Numero));
    nfeemail::ConfereConta();
    const QString base = TDanfeLoteHandle::PastaTemporaria(*m_opcoes);
    QDir().mkpath(base);
    QTemporaryDir pasta(QDir(base).filePath(QStringLiteral("danfe-XXXXXX")));
    if (!pasta.isValid())
        throw EKxError(QStringLiteral("Não foi possível criar a pasta temporária dos anexos: ") + pasta.errorString());
    const QString numero = frmimprimedanfe::Arquivo(nota.Numero);
    const QString pdf = pasta.filePath(numero + QStringLiteral(".pdf"));
    const QString xml = pasta.filePath(numero + QStringLiteral(".xml"));
    TDanfe danfe;
    Prepara(danfe, nota);
    danfe.ExportaPdf(pdf);
    TGravacaoArquivos(pasta.path()).Grava(numero + QStringLiteral(".xml"), nota.Xml);

    TKxSendMail mail;
    mail.SetEmailDestinatario(para.trimmed());
    mail.SetAssunto(QStringLiteral("DANFE"));
    mail.SetCorpo(m_opcoes->MsgEmailNFe.trimmed().isEmpty() ? QStringLiteral("Segue anexo arquivo Danfe")
                                                            : m_opcoes->MsgEmailNFe);
    if (m_opcoes->CopiarEmailDanfe)
        mail.CC = nfeemail::EmailRemetente();
    mail.AddAnexo(pdf);
    mail.AddAnexo(xml);
    for (const QString& boleto : TDanfeLoteHandle::Boletos(nota, *m_opcoes))
        mail.AddAnexo(boleto);
    // In the temporary folder of this mail: deleted with it after the send.
    if (adicional) {
        const QString relatorio = TDanfeLoteHandle::RelatorioAdicional(*m_opcoes, nota, pasta.path());
        if (!relatorio.isEmpty())
            mail.AddAnexo(relatorio);
    }
    nfeemail::Envia(mail);
}

void TFrmImprimeDanfe::SalvarPdfClick()
{
    const QString pasta = TNfeTelasSefaz::EscolhePasta(this, QStringLiteral("Salvar PDF"));
    if (pasta.isEmpty())
        return;
    TKxClientDataSet* lista = Lista();
    const TKxBookmark atual = lista->GetBookmark();
    TGravacaoArquivos arquivos(pasta);
    QTemporaryDir temporaria;
    QStringList falhas;
    for (TKxBookmark marca : nfelistatela::MarcadasEmOrdem(gridNf)) {
        lista->GotoBookmark(marca);
        const TDanfeNota nota = NotaAtual();
        const QString nome = QStringLiteral("NFe") + frmimprimedanfe::Arquivo(nota.Numero) + QStringLiteral(".pdf");
        if (arquivos.JaGravado(nome)) {
            falhas << nota.Numero;
            continue;
        }
        TDanfe danfe;
        Prepara(danfe, nota);
        const QString gerado = temporaria.filePath(nome);
        danfe.ExportaPdf(gerado);
        arquivos.Copia(gerado, nome);
        QFile::remove(gerado);
    }
    lista->GotoBookmark(atual);
    if (!falhas.isEmpty())
        Mensagem(QStringLiteral("ATENÇÃO, o DANFE das notas %1 não foi salvo: outra nota com o mesmo número já foi "
                                "salva nesta pasta.")
                     .arg(falhas.join(QStringLiteral(", "))),
                 0);
    if (Pergunta(QStringLiteral("Deseja abrir a pasta dos arquvios salvos ??")) == IDYES)
        TNfeTelasSefaz::AbreUrl(QUrl::fromLocalFile(pasta));
}

void TFrmImprimeDanfe::ProcessaLote()
{
    if (m_processando)
        return;
    m_processando = true;
    DesabilitaBotoes({bwVoltar, bwAvancar});
    TKxClientDataSet* lista = Lista();
    try {
        if (rbImprimir->isChecked()) {
            Memo1->clear();
            QPrinter impressora(QPrinter::HighResolution);
            if (!EscolheImpressora(this, impressora)) {
                Escreve(QStringLiteral("Impressão Cancelada."));
            } else {
                Escreve(QStringLiteral("Imprimindo DANFES"));
                Escreve(frmimprimedanfe::Tracos);
                for (TKxBookmark marca : nfelistatela::MarcadasEmOrdem(gridNf)) {
                    lista->GotoBookmark(marca);
                    const TDanfeNota nota = NotaAtual();
                    Escreve(QStringLiteral("Imprimindo DANFE referente a Nota ") + nota.Numero);
                    Imprime(impressora, nota);
                    Escreve(frmimprimedanfe::Tracos);
                }
                Escreve(QStringLiteral("Processo Finalizado."));
            }
        } else {
            Escreve(QStringLiteral("Enviando DANFES por e-mail"));
            Escreve(frmimprimedanfe::Tracos);
            for (TKxBookmark marca : nfelistatela::MarcadasEmOrdem(gridNf)) {
                lista->GotoBookmark(marca);
                const TDanfeNota nota = NotaAtual();
                Escreve(QStringLiteral("Enviando DANFE referente a Nota %1 para o Cliente %2").arg(nota.Numero, nota.Nome));
                QString para = frmimprimedanfe::EmailDoCliente(nota.PkCliFor);
                if (para.isEmpty())
                    para = PedeEmail(this);
                if (para.isEmpty()) {
                    Escreve(QStringLiteral("Falha no envio, E-mail não informado."));
                } else {
                    EnviaEmail(nota, para);
                    Escreve(QStringLiteral("E-mail enviado."));
                }
                Escreve(frmimprimedanfe::Tracos);
            }
            Escreve(QStringLiteral("Processo Finalizado."));
        }
    } catch (...) {
        // A failure ends the batch with its message; the notes before it are done.
        try {
            std::rethrow_exception(std::current_exception());
        } catch (const EKxError& erro) {
            Escreve(erro.Message());
        } catch (...) {
        }
        KxShowError(std::current_exception());
    }
    HabilitaBotoes({bwVoltar});
    m_processando = false;
}

void ImprimeDanfeNota(qint64 pkNota, const QDate& emissao)
{
    TFrmImprimeDanfe tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.SetNota(pkNota, emissao);
    tela.CreateForm();
    KxExecModal(&tela);
}
