#include "frmnfseabrasf.h"

#include "nfsetelas.h"

#include "certificadoa1.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "nfseabrasfdao.h"
#include "nfsecidades.h"
#include "nfseenvio.h"
#include "nfsehandle.h"
#include "nfseservico.h"
#include "runtimesession.h"
#include "screenregistry.h"
#include "session.h"
#include "sqlcomando.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

using namespace nfsetelas;

std::function<void(TFrmNFSeAbrasf*)> TFrmNFSeAbrasf::Exibe = [](TFrmNFSeAbrasf* tela) { tela->exec(); };

namespace {

const QString kRetorno = QStringLiteral("TFrmRetornoNFSeAbrasf");

} // namespace

TFrmNFSeAbrasf::TFrmNFSeAbrasf(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("FrmNFSeAbrasf"));
    setWindowTitle(QStringLiteral("Envio de NFS-e"));
    resize(760, 520);
    Label2->setText(QStringLiteral("Está opção faz o envio das NFS-e's para prefeituras que adotaram o padrão ABRASF"));
    Label2->setVisible(false);

    CriaSerie(this, m_serie, m_dsSerie);

    // The first page holds the period and the series.
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Envio de NFS-e"));
    auto* form = new QFormLayout;
    if (auto* layout = qobject_cast<QBoxLayout*>(tsBegin->layout()))
        layout->addLayout(form);
    else
        tsBegin->setLayout(form);
    const QDate hoje = GetDefaultConnection()->Connected() ? GetDefaultConnection()->DATE() : QDate::currentDate();
    CriaData(tsBegin, form, QStringLiteral("Data Inicial"), DtIni, dtpIni, hoje);
    CriaData(tsBegin, form, QStringLiteral("Data Final"), DtFin, dtpFin, hoje);
    DtIni->setObjectName(QStringLiteral("DtIni"));
    DtFin->setObjectName(QStringLiteral("DtFin"));
    fk_serie = CriaLocalizaSerie(tsBegin, QStringLiteral("fk_serie"), m_dsSerie);
    form->addRow(QStringLiteral("Série das RPS's "), fk_serie);
    CkbEnviar = new QCheckBox(QStringLiteral("Enviar Automaticamento (Cert. Digital)"), tsBegin);
    CkbEnviar->setObjectName(QStringLiteral("CkbEnviar"));
    CkbEnviar->setVisible(false);

    TbsNotas = new QWidget(Pages);
    TbsNotas->setObjectName(QStringLiteral("TbsNotas"));
    Pages->addTab(TbsNotas, QStringLiteral("Notas no Periodo"));
    auto* notas = new QVBoxLayout(TbsNotas);
    DbgNotas = new TKxDbGrid(TbsNotas);
    DbgNotas->setObjectName(QStringLiteral("DbgNotas"));
    DbgNotas->SetCheckField(true);
    notas->addWidget(DbgNotas);
    CkbTodos = new QCheckBox(QStringLiteral("Marcar todas"), TbsNotas);
    CkbTodos->setObjectName(QStringLiteral("CkbTodos"));
    notas->addWidget(CkbTodos);
    m_notas = new TKxDataSet(this);
    m_dsNotas = new TKxDataSource(this);

    TbsEnvio = new QWidget(Pages);
    TbsEnvio->setObjectName(QStringLiteral("TbsEnvio"));
    Pages->addTab(TbsEnvio, QStringLiteral("Processando e enviando Notas"));
    auto* envio = new QVBoxLayout(TbsEnvio);
    Memo = new QPlainTextEdit(TbsEnvio);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    envio->addWidget(Memo);
    SetPaginas({tsBegin, TbsNotas, TbsEnvio});

    btnRetornoNFSe = new QPushButton(QStringLiteral("Retorno NFSe"), this);
    btnRetornoNFSe->setObjectName(QStringLiteral("btnRetornoNFSe"));
    btnRetornoNFSe->setVisible(false);
    if (auto* barra = btnBack->parentWidget(); barra && barra->layout())
        barra->layout()->addWidget(btnRetornoNFSe);

    connect(CkbTodos, &QCheckBox::clicked, this, [this] { Protegido([this] { MarcaTodas(); }); });
    connect(btnRetornoNFSe, &QPushButton::clicked, this, [this] { Protegido([this] { btnRetornoNFSeClick(); }); });
}

TFrmNFSeAbrasf::~TFrmNFSeAbrasf()
{
    DbgNotas->SetDataSource(nullptr);
    m_dsNotas->SetDataSet(nullptr);
    m_dsSerie->SetDataSet(nullptr);
}

void TFrmNFSeAbrasf::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    const QString ibge = TNFSeHandle::IbgeCidade();
    bool ok = false;
    m_ibge = ibge.toInt(&ok);
    const TNFSeCidades::TCidade* cidade = TNFSeCidades::PorIbge(ibge);
    m_cidade = cidade ? QString::fromLatin1(cidade->nomeEnvio) : QString();
    setWindowTitle(QStringLiteral("Envio NFS-e - ") + m_cidade);
}

void TFrmNFSeAbrasf::Log(const QString& linha)
{
    Memo->appendPlainText(linha);
}

void TFrmNFSeAbrasf::MarcaTodas()
{
    if (!m_notas->Active())
        return;
    DbgNotas->setEnabled(false);
    DbgNotas->SelectAllRows(CkbTodos->isChecked());
    DbgNotas->setEnabled(true);
}

void TFrmNFSeAbrasf::PaginaExibida(QWidget* sheet)
{
    TGRFrmPadraoWizard::PaginaExibida(sheet);
    if (sheet == TbsNotas)
        Protegido([this] { TbsNotasShow(); });
    else if (sheet == TbsEnvio)
        Protegido([this] { TbsEnvioShow(); });
}

void TFrmNFSeAbrasf::TbsNotasShow()
{
    DbgNotas->SetDataSource(nullptr);
    m_dsNotas->SetDataSet(nullptr);
    TNFSeAbrasfDao::SqlNotasEnvio(m_serie->FieldByName(QStringLiteral("FK_SERIENOTA"))->AsString().trimmed(),
                                  DataDe(DtIni), DataDe(DtFin))
        .AplicaEm(m_notas);
    m_notas->Open();
    m_dsNotas->SetDataSet(m_notas);
    DbgNotas->SetDataSource(m_dsNotas);
    DbgNotas->RebuildColumns();
    const int empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    if (TNFSeAbrasfDao::GetAutomatizaEnvio(empresa) == QLatin1String("1")) {
        CkbTodos->setChecked(true);
        MarcaTodas();
    }
}

void TFrmNFSeAbrasf::TbsEnvioShow()
{
    if (!m_notas->Active())
        return;
    const TNFSeCidades::TCidade* cidade = TNFSeCidades::PorIbge(QString::number(m_ibge));
    std::unique_ptr<TCertificadoA1> certificado;
    std::unique_ptr<TNFSeServico> servico;
    std::unique_ptr<TNFSeEnvio> envio;
    DbgNotas->setEnabled(false);
    const struct TReabilita {
        TKxDbGrid* g;
        ~TReabilita() { g->setEnabled(true); }
    } reabilita{DbgNotas};
    for (m_notas->First(); !m_notas->Eof(); m_notas->Next()) {
        if (!DbgNotas->GetRowSelected())
            continue;
        const int nota = m_notas->FieldByName(QStringLiteral("PK_PEDIDONOTA"))->AsInteger();
        const QString numero = m_notas->FieldByName(QStringLiteral("NUMERO"))->AsString();
        if (!cidade || cidade->familia == TNFSeCidades::fmNenhuma) {
            Mensagem(QStringLiteral("Cidade não suportada."), 0);
            continue;
        }
        if (!envio) {
            certificado = std::make_unique<TCertificadoA1>();
            TNFSeServico::AbreCertificadoDaSessao(*certificado);
            servico = std::make_unique<TNFSeServico>(*certificado, TNFSeServico::ConfiguracaoDaSessao());
            // A city without a service address is refused by name before any
            // note is built.
            servico->Endereco();
            envio = std::make_unique<TNFSeEnvio>(*servico, [this](const QString& l) { Log(l); });
        }
        envio->EnviaNota(nota, numero);
    }
    Log(QStringLiteral("Processo concluido, aguarde alguns instantes antes de processar o retorno;"));
    btnRetornoNFSe->setVisible(TScreenRegistry::IsRegistered(kRetorno));
}

void TFrmNFSeAbrasf::btnRetornoNFSeClick()
{
    if (Pergunta(QStringLiteral("A tela de ENVIO NFSe será fechado, deseja continuar?")) != IDYES)
        return;
    btnFinish->click();
    if (const TScreenRegistry::TEntry* entrada = TScreenRegistry::Find(kRetorno)) {
        QWidget* tela = entrada->Create(nullptr);
        tela->setAttribute(Qt::WA_DeleteOnClose);
        tela->show();
    }
}

void TFrmNFSeAbrasf::EnviaAutomatico(TNotaSaida*)
{
    TFrmNFSeAbrasf tela;
    Exibe(&tela);
}
