#include "frmmanifesto.h"

#include "frmenvianfesped.h"

#include "certificadoa1.h"
#include "danfe.h"
#include "manifestohandle.h"
#include "manifestonfe.h"
#include "nfewebservice.h"
#include "nfelistatela.h"

#include "empresa.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxinputboxtext.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxwaitsink.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

std::function<QString(QWidget*)> TFrmManifesto::PedeJustificativa = [](QWidget*) {
    return InputBoxText(QStringLiteral("Justificativa"), QStringLiteral("Informe a justificativa:"), QString());
};

std::function<std::unique_ptr<TNfeWebService>(std::unique_ptr<TCertificadoA1>&)> TFrmManifesto::CriaServico =
    [](std::unique_ptr<TCertificadoA1>& certificado) {
        certificado = std::make_unique<TCertificadoA1>();
        TNfeWebService::AbreCertificadoDaSessao(*certificado);
        return std::make_unique<TNfeWebService>(*certificado, TNfeWebService::ConfiguracaoDaSessao());
    };

TFrmManifesto::TFrmManifesto(QWidget* parent)
    : TGRFrmPadrao(parent)
    , m_handle(std::make_unique<TManifestoHandle>(nullptr))
{
    setObjectName(QStringLiteral("FrmManifesto"));
    resize(1000, 620);
    m_dsLista = new TKxDataSource(this);
    auto* layout = new QVBoxLayout(ClientArea());

    auto* filtros = new QHBoxLayout;
    edtDe = new QDateEdit(ClientArea());
    edtDe->setObjectName(QStringLiteral("edtDe"));
    edtDe->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edtDe->setCalendarPopup(true);
    edtAte = new QDateEdit(ClientArea());
    edtAte->setObjectName(QStringLiteral("edtAte"));
    edtAte->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edtAte->setCalendarPopup(true);
    cbSituacao = new QComboBox(ClientArea());
    cbSituacao->setObjectName(QStringLiteral("cbSituacao"));
    for (int situacao = 0; situacao <= TManifestoHandle::Todos; ++situacao)
        cbSituacao->addItem(TManifestoHandle::DescricaoSituacao(situacao));
    edtNumero = new QLineEdit(ClientArea());
    edtNumero->setObjectName(QStringLiteral("edtNumero"));
    edtNumero->setMaxLength(9);
    btnReload = new QPushButton(QStringLiteral("Filtrar"), ClientArea());
    btnReload->setObjectName(QStringLiteral("btnReload"));
    Buscar = new QPushButton(QStringLiteral("Procurar NF-e's na SEFAZ"), ClientArea());
    Buscar->setObjectName(QStringLiteral("Buscar"));
    filtros->addWidget(new QLabel(QStringLiteral("Período"), ClientArea()));
    filtros->addWidget(edtDe);
    filtros->addWidget(new QLabel(QStringLiteral("a"), ClientArea()));
    filtros->addWidget(edtAte);
    filtros->addWidget(new QLabel(QStringLiteral("Situação"), ClientArea()));
    filtros->addWidget(cbSituacao);
    filtros->addWidget(new QLabel(QStringLiteral("Número NF-e"), ClientArea()));
    filtros->addWidget(edtNumero);
    filtros->addWidget(btnReload);
    filtros->addStretch();
    filtros->addWidget(Buscar);
    layout->addLayout(filtros);

    DBGrid = new TKxDbGrid(ClientArea());
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->SetDataSource(m_dsLista);
    DBGrid->Columns() = {
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("STATUS"), QStringLiteral("Status"), 140),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("DTEMISS"), QStringLiteral("Emissão"), 120),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("CNPJEMIT"), QStringLiteral("Cnpj"), 120),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("NOMEEMIT"), QStringLiteral("Emitente"), 260),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("CHAVENFE"), QStringLiteral("Chave NFe"), 320),
    };
    DBGrid->ColumnsChanged();
    DBGrid->SetCheckField(true);
    layout->addWidget(DBGrid, 1);
    lblChave = new QLabel(ClientArea());
    lblChave->setObjectName(QStringLiteral("lblChave"));
    lblChave->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblDetalhe = new QLabel(ClientArea());
    lblDetalhe->setObjectName(QStringLiteral("lblDetalhe"));
    layout->addWidget(lblChave);
    layout->addWidget(lblDetalhe);

    auto* botoes = new QHBoxLayout;
    const auto botao = [this, botoes](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, ClientArea());
        b->setObjectName(QString::fromLatin1(nome));
        botoes->addWidget(b);
        return b;
    };
    btnCiencia = botao("btnCiencia", QStringLiteral("Ciencia da Oper."));
    btnManisfesto = botao("btnManisfesto", QStringLiteral("Confirmação da Oper."));
    btnDesconhecimento = botao("btnDesconhecimento", QStringLiteral("Desconhecimento da Oper."));
    btnNaoRealizada = botao("btnNaoRealizada", QStringLiteral("Oper. Não realizada"));
    botoes->addStretch();
    btnDonwload = botao("btnDonwload", QStringLiteral("Download XML"));
    btnDanfe = botao("btnDanfe", QStringLiteral("DANFE"));
    btnDel = botao("btnDel", QStringLiteral("Excluir"));
    layout->addLayout(botoes);

    connect(btnReload, &QPushButton::clicked, this, [this] { KxProtege([this] { btnReloadClick(); }); });
    connect(Buscar, &QPushButton::clicked, this, [this] { KxProtege([this] { BuscarClick(); }); });
    connect(btnCiencia, &QPushButton::clicked, this, [this] { KxProtege([this] { btnCienciaClick(); }); });
    connect(btnManisfesto, &QPushButton::clicked, this, [this] { KxProtege([this] { btnManisfestoClick(); }); });
    connect(btnDesconhecimento, &QPushButton::clicked, this, [this] { KxProtege([this] { btnDesconhecimentoClick(); }); });
    connect(btnNaoRealizada, &QPushButton::clicked, this, [this] { KxProtege([this] { btnNaoRealizadaClick(); }); });
    connect(btnDonwload, &QPushButton::clicked, this, [this] { KxProtege([this] { btnDonwloadClick(); }); });
    connect(btnDanfe, &QPushButton::clicked, this, [this] { KxProtege([this] { btnDanfeClick(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { KxProtege([this] { btnDelClick(); }); });
    DBGrid->OnAfterSelect = [this](TKxDbGrid*) { AtualizaDetalhe(); };
}

TFrmManifesto::~TFrmManifesto() = default;

void TFrmManifesto::FormCreate()
{
    TGRFrmPadrao::FormCreate();
    const QDate hoje = QDate::currentDate();
    edtDe->setDate(hoje.addDays(-30));
    edtAte->setDate(hoje);
    cbSituacao->setCurrentIndex(0);
    setWindowTitle(QStringLiteral("Manifesto NF-e") +
                   (TNfeWebService::ConfiguracaoDaSessao().Homologacao
                        ? QStringLiteral(" - Voce está utilizando o Ambiente de HOMOLOGAÇÃO")
                        : QStringLiteral(" - Voce está utilizando o Ambiente de PRODUÇÃO")));
    KxProtege([this] { btnReloadClick(); });
}

TNfeWebService& TFrmManifesto::Servico()
{
    if (!m_servico) {
        m_servico = CriaServico(m_certificado);
        m_handle->SetServico(m_servico.get());
    }
    return *m_servico;
}

void TFrmManifesto::btnReloadClick()
{
    m_handle->Filtro.De = edtDe->date();
    m_handle->Filtro.Ate = edtAte->date();
    m_handle->Filtro.Situacao = cbSituacao->currentIndex();
    m_handle->Filtro.Numero = edtNumero->text();
    m_dsLista->SetDataSet(nullptr);
    m_dsLista->SetDataSet(m_handle->Lista());
    DBGrid->SelectAllRows(false);
    AtualizaDetalhe();
}

void TFrmManifesto::AtualizaDetalhe()
{
    TKxDataSet* lista = m_handle->Dados();
    if (!lista || lista->IsEmpty()) {
        lblChave->clear();
        lblDetalhe->clear();
        return;
    }
    const auto campo = [lista](const char* nome) {
        return lista->FieldByName(QString::fromLatin1(nome))->AsString().trimmed();
    };
    lblChave->setText(QStringLiteral("Chave NF-e: ") + campo("CHAVENFE") + QStringLiteral("   NSU: ") + campo("NSU"));
    lblDetalhe->setText(QStringLiteral("Situaçao: ") + TManifestoHandle::DescricaoSituacao(campo("SITUACAO").toInt()) +
                        QStringLiteral("   Valor: ") + campo("VALOR") + QStringLiteral("   Série: ") + campo("SER") +
                        QStringLiteral("   Número: ") + campo("NUMERO") + QStringLiteral("   Emitente: ") +
                        campo("NOMEEMIT"));
}

void TFrmManifesto::BuscarClick()
{
    Servico();
    {
        TKxWaitGuard espera(QStringLiteral("Processando, aguarde..."));
        m_handle->BuscaDocumentos();
    }
    btnReloadClick();
    // The documents skipped are the clerk's to know, each by its NSU: the
    // search went on past them.
    if (!m_handle->Descartados().isEmpty())
        Mensagem(QStringLiteral("Documentos da SEFAZ que não puderam ser lidos e foram deixados de lado:\n") +
                 m_handle->Descartados().join(QLatin1Char('\n')));
}

QList<qint64> TFrmManifesto::Selecionados() const
{
    QList<qint64> chaves;
    TKxDataSet* lista = m_handle->Dados();
    if (!lista || lista->IsEmpty())
        return chaves;
    const TKxBookmark atual = lista->GetBookmark();
    for (const TKxBookmark& marca : DBGrid->SelectedBookmarks()) {
        lista->GotoBookmark(marca);
        chaves << lista->FieldByName(QStringLiteral("PK_MANIFESTO"))->AsLargeInt();
    }
    lista->GotoBookmark(atual);
    if (chaves.isEmpty())
        chaves << lista->FieldByName(QStringLiteral("PK_MANIFESTO"))->AsLargeInt();
    return chaves;
}

void TFrmManifesto::Manifesta(int evento, const QString& pergunta, bool concluido)
{
    QString justificativa;
    if (evento == TManifestoHandle::NaoRealizada) {
        justificativa = PedeJustificativa(this);
        if (!TManifestoHandle::JustificativaValida(justificativa)) {
            Mensagem(TManifestoHandle::MsgJustificativa);
            return;
        }
    }
    if (Pergunta(pergunta) != IDYES)
        return;
    const QList<qint64> linhas = Selecionados();
    Servico();
    for (qint64 linha : linhas) {
        // A refusal of one note does not stop the others.
        const QString recusa = m_handle->Manifesta(linha, evento, justificativa);
        if (!recusa.isEmpty())
            Mensagem(recusa);
    }
    btnReloadClick();
    // Only after events were really sent.
    if (concluido && !linhas.isEmpty())
        Mensagem(QStringLiteral("Concluido."));
}

void TFrmManifesto::btnCienciaClick()
{
    Manifesta(TManifestoHandle::Ciencia,
              QStringLiteral("Deseja realmente Manifestar Ciencia nas operaçoes selecinadas ?"), false);
}

void TFrmManifesto::btnManisfestoClick()
{
    Manifesta(TManifestoHandle::Confirmacao, QStringLiteral("Deseja realmente Confirmar as operaçoes selecinadas ?"),
              true);
}

void TFrmManifesto::btnDesconhecimentoClick()
{
    Manifesta(TManifestoHandle::Desconhecimento,
              QStringLiteral("Deseja realmente manifestar o Desconhecimento das operaçoes selecinadas ?"), true);
}

void TFrmManifesto::btnNaoRealizadaClick()
{
    Manifesta(TManifestoHandle::NaoRealizada,
              QStringLiteral("Deseja realmente manifestar que as operaçoes selecinadas Nao Foram Realizadas ?"), true);
}

void TFrmManifesto::btnDonwloadClick()
{
    if (Pergunta(QStringLiteral("Deseja Baixar XML's das Notas Selecinadas ?")) != IDYES)
        return;
    const QList<qint64> linhas = Selecionados();
    Servico();
    for (qint64 linha : linhas)
        m_handle->BaixaXML(linha);
    btnReloadClick();
}

void TFrmManifesto::btnDanfeClick()
{
    TKxDataSet* lista = m_handle->Dados();
    if (!lista || lista->IsEmpty())
        return;
    for (qint64 linha : Selecionados()) {
        if (!lista->Locate(QStringLiteral("PK_MANIFESTO"), linha))
            continue;
        const QByteArray xml = lista->FieldByName(QStringLiteral("XML"))->AsString().toUtf8();
        if (xml.trimmed().isEmpty())
            continue;
        TDanfe danfe;
        danfe.CarregaXml(xml);
        // Portrait or landscape as the company prints its own DANFE.
        nfelistatela::PreparaDanfe(danfe,
                                   RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->GetFieldAsString(
                                       TPrefComercial::TipoDanfe),
                                   QString());
        TFrmEnviaNfeSped::MostraDanfe(this, danfe);
    }
}

void TFrmManifesto::btnDelClick()
{
    if (Pergunta(QStringLiteral("Confirma e exclusão dos itens selecionados ?")) != IDYES)
        return;
    for (qint64 linha : Selecionados())
        if (!m_handle->Exclui(linha))
            Mensagem(TManifestoHandle::MsgNaoExclui);
    btnReloadClick();
}
