#include "frmenvianfesped.h"

#include "nfeentrada.h"
#include "nfelistatela.h"

#include "certificadoa1.h"
#include "danfe.h"
#include "envionfehandle.h"
#include "nfeconfiguracao.h"
#include "nfedocumento.h"
#include "nfespedhandle.h"
#include "nfewebservice.h"
#include "semaforonfe.h"

#include "empresa.h"
#include "erpinfo.h"
#include "formlauncher.h"
#include "kxclientdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxlocatecode.h"
#include "kxmemo.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "runtimesession.h"
#include "session.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QSet>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace frmenvianfe {

TNfeConfiguracao ConfiguracaoDaEmpresa()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    return TNfeConfiguracao::Carrega(empresa->GetFieldAsInteger(TEmpresa::Fk_Preferencia));
}

const QString Tracos = QString(81, QLatin1Char('-'));

// A user's name as part of a file name: nothing in it can leave the folder.
QString NomeSeguro(const QString& nome)
{
    QString seguro;
    for (const QChar c : nome.trimmed())
        seguro += (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')) ? c : QLatin1Char('_');
    return seguro;
}

}  // namespace frmenvianfe

std::function<QByteArray(qint64)> TFrmEnviaNfeSped::Monta;

std::function<void(QWidget*, const TDanfe&)> TFrmEnviaNfeSped::MostraDanfe = [](QWidget* parent, const TDanfe& danfe) {
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setPageOrientation(danfe.Orientacao() == TDanfe::TOrientacao::Retrato ? QPageLayout::Portrait
                                                                                      : QPageLayout::Landscape);
    QPrintPreviewDialog previa(&impressora, parent);
    previa.setWindowTitle(QStringLiteral("DANFE"));
    QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa,
                     [&danfe](QPrinter* destino) { danfe.Imprime(destino); });
    previa.exec();
};

std::function<void(qint64)> TFrmEnviaNfeSped::AbreRetorno = [](qint64 pkNota) { ExecutaRetornoNFe(pkNota); };

TFrmEnviaNfeSped::TFrmEnviaNfeSped(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_construtor(std::make_unique<TNfeSpedHandle>())
{
    setObjectName(QStringLiteral("FrmEnviaNfeSped"));
    setWindowTitle(QStringLiteral("Envio de NF-e - SEFAZ"));
    resize(820, 600);

    // The filter record the two look-ups of the first page are bound to.
    m_filtro = std::make_unique<TKxClientDataSet>();
    for (const char* nome : {"FK_FILTRO", "FK_CLIFOR"}) {
        TKxFieldDef campo;
        campo.Name = QString::fromLatin1(nome);
        campo.DataType = ftInteger;
        m_filtro->FieldDefs().append(campo);
    }
    m_dsFiltro = new TKxDataSource(this);
    m_dsLista = new TKxDataSource(this);

    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Envio de NF-e"));
    Label2->setText(QStringLiteral("Envio de Notas Fiscais Eletronicas, Antes de continuar verifique se o certificado "
                                   "digital esta preparado."));
    auto* inicio = static_cast<QVBoxLayout*>(tsBegin->layout());
    // A grid, so that the look-ups' captions above them get their room between the rows.
    auto* campos = new QGridLayout;
    DtIni = new QDateEdit(QDate::currentDate(), tsBegin);
    DtIni->setObjectName(QStringLiteral("DtIni"));
    DtIni->setCalendarPopup(true);
    DtIni->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DtFin = new QDateEdit(QDate::currentDate(), tsBegin);
    DtFin->setObjectName(QStringLiteral("DtFin"));
    DtFin->setCalendarPopup(true);
    DtFin->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    auto* datas = new QHBoxLayout;
    datas->addWidget(DtIni);
    datas->addWidget(new QLabel(QStringLiteral("até"), tsBegin));
    datas->addWidget(DtFin);
    datas->addStretch(1);
    campos->addWidget(new QLabel(QStringLiteral("Emissão de"), tsBegin), 0, 0);
    campos->addLayout(datas, 0, 1);
    kxlFiltro2 = new TKxLocateCode(tsBegin);
    kxlFiltro2->setObjectName(QStringLiteral("kxlFiltro2"));
    kxlFiltro2->SetCaption(QStringLiteral("Filtro 2 do Cadastro de Clientes"));
    kxlFiltro2->LocateTable = QStringLiteral("AllFiltro");
    kxlFiltro2->SetLocateKeyField(QStringLiteral("Pk_Filtro"));
    kxlFiltro2->SetLocateSearchFields(QStringLiteral("Descricao"));
    kxlFiltro2->SetLocateWhere(QStringLiteral("Tipo = '2'"));
    campos->addWidget(kxlFiltro2, 1, 0, 1, 2);
    FK_CLIFOR = new TKxLocateCode(tsBegin);
    FK_CLIFOR->setObjectName(QStringLiteral("FK_CLIFOR"));
    FK_CLIFOR->SetCaption(QStringLiteral("Destinatário"));
    FK_CLIFOR->LocateTable = QStringLiteral("AllCliFor");
    FK_CLIFOR->SetLocateKeyField(QStringLiteral("Pk_CliFor"));
    FK_CLIFOR->SetLocateSearchFields(QStringLiteral("Nome;CPF"));
    campos->addWidget(FK_CLIFOR, 2, 0, 1, 2);
    campos->setColumnStretch(1, 1);
    inicio->addLayout(campos);
    LblAmbiente = new QLabel(tsBegin);
    LblAmbiente->setObjectName(QStringLiteral("LblAmbiente"));
    inicio->addWidget(LblAmbiente);
    inicio->addStretch(1);

    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    const nfelistatela::TPaginaLista pagina = nfelistatela::CriaPaginaLista(
        Pages, QStringLiteral("Notas Disponiveis para o Faturamento / Envio"), m_dsLista, QStringLiteral("Enviar"),
        {coluna(QStringLiteral("NUMERO"), QStringLiteral("Número"), 80),
         coluna(QStringLiteral("DATAEMISSAO"), QStringLiteral("Emissão"), 80),
         coluna(QStringLiteral("PK_CLIFOR"), QStringLiteral("Cliente"), 60),
         coluna(QStringLiteral("NOME"), QStringLiteral("Nome"), 260),
         coluna(QStringLiteral("TEXTORETORNO"), QStringLiteral("Retorno"), 260)});
    TabSheet1 = pagina.Pagina;
    gridNf = pagina.Grade;
    SpeedButton1 = pagina.Todas;
    SpeedButton2 = pagina.Nenhuma;
    btnFiltrarEmissao = pagina.FiltrarEmissao;
    Memo1 = nfelistatela::CriaPaginaLog(Pages, QStringLiteral("Enviando"), &TabSheet2);

    SpeedButton3 = new QPushButton(QStringLiteral("Verificar Serviço"), pnlTop);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    if (auto* topo = qobject_cast<QBoxLayout*>(pnlTop->layout()))
        topo->insertWidget(0, SpeedButton3);

    TimerSemaforo = new QTimer(this);
    TimerSemaforo->setInterval(60 * 1000);

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { KxProtege([this] { MarcaTodas(true); }); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { KxProtege([this] { MarcaTodas(false); }); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { KxProtege([this] { VerificarServico(); }); });
    connect(btnFiltrarEmissao, &QPushButton::clicked, this,
            [this] { KxProtege([this] { FiltrarEmissao(); }); });
    connect(gridNf, &QWidget::customContextMenuRequested, this, [this] {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Salvar"), this, [this] { KxProtege([this] { ConfiguraColunas(true); }); });
        menu.addAction(QStringLiteral("Filtrar Emissão"), this,
                       [this] { KxProtege([this] { FiltrarEmissao(); }); });
        menu.exec(QCursor::pos());
    });
    connect(TimerSemaforo, &QTimer::timeout, this, [this] { KxProtege([this] { BatimentoSemaforo(); }); });
}

TFrmEnviaNfeSped::~TFrmEnviaNfeSped()
{
    try {
        LiberaSemaforo();
    } catch (...) {
        // A lock left behind goes stale on its own.
    }
}

bool TFrmEnviaNfeSped::SemaforoDetido() const
{
    return m_semaforo && m_semaforo->Detido();
}

bool TFrmEnviaNfeSped::TomaSemaforo()
{
    m_recusado = false;
    if (!m_semaforo)
        m_semaforo = std::make_unique<TSemaforoNfe>();
    const auto pergunta = [](const QString& nome, const QDateTime& batimento) {
        return Pergunta(QStringLiteral("O envio de NF-e está travado pelo usuario %1, sem atividade desde %2.")
                            .arg(nome, batimento.toString(QStringLiteral("dd/MM/yyyy hh:mm")))
                        + QStringLiteral("\r\nDeseja assumir o envio de NF-e nesta estação ?"))
               == IDYES;
    };
    if (m_semaforo->Toma(pergunta) == TSemaforoNfe::Recusado) {
        m_recusado = true;
        Mensagem(m_semaforo->Mensagem(), 0);
        return false;
    }
    m_acaoEnvio = Acao.data();
    if (m_acaoEnvio)
        m_acaoEnvio->setEnabled(false);
    TimerSemaforo->start();
    return true;
}

void TFrmEnviaNfeSped::LiberaSemaforo()
{
    TimerSemaforo->stop();
    if (m_acaoEnvio)
        m_acaoEnvio->setEnabled(true);
    if (m_semaforo)
        m_semaforo->Libera();
}

bool TFrmEnviaNfeSped::BatimentoSemaforo()
{
    if (!m_semaforo || !m_semaforo->Detido())
        return false;
    if (m_semaforo->Batimento())
        return true;
    TimerSemaforo->stop();
    Mensagem(QStringLiteral("O envio de NF-e foi liberado ou assumido por outra estação. Feche esta tela e "
                            "abra-a novamente para enviar."),
             0);
    return false;
}

void TFrmEnviaNfeSped::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    if (!TomaSemaforo())
        return;
    const TNfeConfiguracao configuracao = frmenvianfe::ConfiguracaoDaEmpresa();
    m_tipoDanfe = configuracao.TipoDanfe;
    m_pathLogo = configuracao.PathLogoDanfe;
    LblAmbiente->setText(nfelistatela::RotuloAmbiente(configuracao.AmbienteNFe));
    m_filtro->CreateDataSet();
    m_filtro->Append();
    m_dsFiltro->SetDataSet(m_filtro.get());
    kxlFiltro2->SetDataSource(m_dsFiltro);
    kxlFiltro2->SetDataField(QStringLiteral("FK_FILTRO"));
    FK_CLIFOR->SetDataSource(m_dsFiltro);
    FK_CLIFOR->SetDataField(QStringLiteral("FK_CLIFOR"));
    m_configurada = true;
}

void TFrmEnviaNfeSped::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    if (m_recusado)
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void TFrmEnviaNfeSped::done(int result)
{
    KxProtege([this] { LiberaSemaforo(); });
    TGRFrmPadraoWizard::done(result);
}

void TFrmEnviaNfeSped::Escreve(const QString& linha)
{
    Memo1->appendPlainText(linha);
}

TKxClientDataSet* TFrmEnviaNfeSped::Lista() const
{
    return gridNf->DataSet();
}

void TFrmEnviaNfeSped::PaginaExibida(QWidget* sheet)
{
    if (!m_configurada)
        return;
    if (sheet == TabSheet1)
        KxProtege([this] { TabSheet1Show(); });
    else if (sheet == TabSheet2)
        EnviaNotas();
}

void TFrmEnviaNfeSped::TabSheet1Show()
{
    if (m_filtro->State() != dsBrowse)
        m_filtro->Post();
    m_construtor->InicioLista = DtIni->date();
    m_construtor->FimLista = DtFin->date();
    m_construtor->DestinatarioLista = m_filtro->FieldByName(QStringLiteral("FK_CLIFOR"))->AsInteger();
    TKxClientDataSet* lista = m_construtor->ListaNotasEnvio(
        m_pkNota, m_filtro->FieldByName(QStringLiteral("FK_FILTRO"))->AsInteger());
    nfelistatela::MostraLista(gridNf, m_dsLista, lista, m_pkNota);
    m_filtro->Edit();
    ConfiguraColunas(false);
}

QString TFrmEnviaNfeSped::ArquivoColunas()
{
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return QDir(pasta).filePath(QStringLiteral("FrmEnvioNFe_")
                                + frmenvianfe::NomeSeguro(RunTimeSession()->GetERPInfo()->NomeCooperador)
                                + QStringLiteral(".cfg"));
}

void TFrmEnviaNfeSped::ConfiguraColunas(bool salvar)
{
    const QString arquivo = ArquivoColunas();
    if (salvar) {
        gridNf->StoreWidths();
        QByteArray texto;
        for (const TKxDbGridColumn& coluna : gridNf->Columns())
            texto += coluna.FieldName.toUtf8() + ';' + QByteArray::number(coluna.Width) + ';'
                     + (coluna.Visible ? "1" : "0") + '\n';
        QDir().mkpath(QFileInfo(arquivo).absolutePath());
        QSaveFile saida(arquivo);
        if (!saida.open(QIODevice::WriteOnly) || saida.write(texto) != texto.size() || !saida.commit())
            throw EKxError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, saida.errorString()));
        return;
    }
    QFile entrada(arquivo);
    if (!entrada.open(QIODevice::ReadOnly))
        return;
    // The columns the file names come first, in its order; a column it does
    // not know keeps its place after them, and a name the grid lacks is ignored.
    QVector<TKxDbGridColumn> antigas = gridNf->Columns();
    QVector<TKxDbGridColumn> novas;
    for (const QByteArray& linha : entrada.readAll().split('\n')) {
        const QList<QByteArray> partes = linha.trimmed().split(';');
        if (partes.size() != 3)
            continue;
        const QString campo = QString::fromUtf8(partes[0]);
        for (int i = 0; i < antigas.size(); ++i) {
            if (antigas[i].FieldName.compare(campo, Qt::CaseInsensitive) != 0)
                continue;
            TKxDbGridColumn coluna = antigas.takeAt(i);
            bool ok = false;
            const int largura = partes[1].toInt(&ok);
            if (ok && largura > 0 && largura < 5000)
                coluna.Width = largura;
            coluna.Visible = coluna.IsCheck() || partes[2] != "0";  // the tick column always shows
            novas << coluna;
            break;
        }
    }
    gridNf->Columns() = novas + antigas;
    gridNf->ColumnsChanged();
}

bool TFrmEnviaNfeSped::PodeAvancar(QWidget* nextPage)
{
    if (nextPage != TabSheet2)
        return true;
    if (!SemaforoDetido()) {
        Mensagem(QStringLiteral("O envio de NF-e foi liberado ou assumido por outra estação. Feche esta tela e "
                                "abra-a novamente para enviar."),
                 0);
        return false;
    }
    if (gridNf->SelectedCount() == 0) {
        Mensagem(QStringLiteral("Nenhuma Nota foi selecionada, Verifique!"), 0);
        return false;
    }
    return true;
}

void TFrmEnviaNfeSped::MarcaTodas(bool marcar)
{
    nfelistatela::MarcaTodas(gridNf, marcar);
}

void TFrmEnviaNfeSped::FiltrarEmissao()
{
    nfelistatela::FiltraEmissao(this, gridNf);
}

void TFrmEnviaNfeSped::VerificarServico()
{
    KxShowMessage(QStringLiteral("A consulta ao Status pode levar alguns instantes."));
    TCertificadoA1 certificado;
    TNfeTelasSefaz::AbreCertificado(certificado);
    TNfeWebService servico(certificado, TNfeTelasSefaz::Configuracao());
    KxShowMessage(servico.StatusServico().xMotivo);
}

void TFrmEnviaNfeSped::EnviaNotas()
{
    if (m_enviando)
        return;
    m_enviando = true;
    Memo1->clear();
    DesabilitaBotoes({bwVoltar, bwAvancar});
    TEnvioNfeHandle::TResultado resultado;
    bool terminou = false;
    try {
        QList<TNotaEnvioNfe> notas;
        TKxClientDataSet* lista = Lista();
        for (TKxBookmark marca : nfelistatela::MarcadasEmOrdem(gridNf)) {
            lista->GotoBookmark(marca);
            TNotaEnvioNfe nota;
            nota.PkPedidoNota = lista->FieldByName(QStringLiteral("PK_PEDIDONOTA"))->AsLargeInt();
            nota.PkCliFor = lista->FieldByName(QStringLiteral("PK_CLIFOR"))->AsLargeInt();
            nota.TipoDocumento = lista->FieldByName(QStringLiteral("TIPODOCUMENTO"))->AsString();
            nota.Numero = lista->FieldByName(QStringLiteral("NUMERO"))->AsString().trimmed();
            notas << nota;
        }
        TCertificadoA1 certificado;
        TNfeTelasSefaz::AbreCertificado(certificado);
        TNfeWebService servico(certificado, TNfeTelasSefaz::Configuracao());
        TEnvioNfeHandle envio(servico, certificado);
        envio.Log = [this](const QString& linha) {
            Escreve(linha);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        if (Monta)
            envio.Monta = Monta;
        else
            envio.Monta = [this](qint64 pkNota) {
                m_construtor->TipoEmissao = QStringLiteral("1");
                m_construtor->Visualizacao = false;
                TNfeDocumento documento;
                return m_construtor->MontaNFe(documento, pkNota);
            };
        // A lock lost during the run (taken over or cleared elsewhere) stops
        // it: another workstation may be sending the same notes.
        envio.Batimento = [this] {
            if (!m_semaforo->Batimento())
                throw EKxError(QStringLiteral("-O envio de NF-e foi liberado ou assumido por outra estação; o envio "
                                              "foi interrompido."));
        };
        resultado = envio.EnviaNotas(notas);
        terminou = true;
    } catch (const EKxError& erro) {
        // The error that ended the run stays in the log beside the notes it reached.
        Escreve(frmenvianfe::Tracos);
        Escreve(erro.Message());
        Escreve(frmenvianfe::Tracos);
        KxShowError(std::current_exception());
    } catch (...) {
        KxShowError(std::current_exception());
    }
    Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
    HabilitaBotoes({bwVoltar});
    m_enviando = false;
    if (!terminou)
        return;
    // The run ends with what became of each note, never with a bare "finished".
    const QString resumo = TEnvioNfeHandle::Resumo(resultado);
    Escreve(frmenvianfe::Tracos);
    for (const QString& linha : resumo.split(QStringLiteral("\r\n")))
        Escreve(linha);
    Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
    if (resultado.Falhou)
        Mensagem(QStringLiteral("ATENÇÃO, ocorrem erros em uma ou mais Notas.\r\n\r\n") + resumo, 0);
    if (resultado.Enviou) {
        m_pkNota = resultado.UltimaNota;
        if (Pergunta(QStringLiteral("Deseja processar o Retorno da NF-e ?")) == IDYES) {
            // The lock is not needed to fetch returns.
            KxProtege([this] { AbreRetorno(m_pkNota); });
            close();
        }
    }
}

void TFrmEnviaNfeSped::VisualizaDanfe()
{
    if (m_tipoDanfe.isEmpty() && m_pathLogo.isEmpty()) {
        const TNfeConfiguracao configuracao = frmenvianfe::ConfiguracaoDaEmpresa();
        m_tipoDanfe = configuracao.TipoDanfe;
        m_pathLogo = configuracao.PathLogoDanfe;
    }
    QByteArray xml;
    if (Monta) {
        xml = Monta(m_pkNota);
    } else {
        m_construtor->TipoEmissao = QStringLiteral("1");
        m_construtor->Visualizacao = true;
        TNfeDocumento documento;
        try {
            xml = m_construtor->MontaNFe(documento, m_pkNota);
        } catch (...) {
            m_construtor->Visualizacao = false;
            throw;
        }
        m_construtor->Visualizacao = false;
    }
    TDanfe danfe;
    danfe.CarregaXml(xml);
    nfelistatela::PreparaDanfe(danfe, m_tipoDanfe, m_pathLogo);
    MostraDanfe(this, danfe);
}

void TFrmEnviaNfeSped::ExecutaEnvio()
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    CreateForm();
    if (SemaforoRecusado())
        return;
    KxExecModal(this);
}

void ExecutaEnvioNFe(qint64 pkNota)
{
    TFrmEnviaNfeSped tela;
    tela.SetPkNota(pkNota);
    tela.ExecutaEnvio();
}

void VisualizaDanfeNFe(qint64 pkNota)
{
    // The preview builds and shows; it stores nothing, so it takes no lock.
    TFrmEnviaNfeSped tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.SetPkNota(pkNota);
    tela.VisualizaDanfe();
}
