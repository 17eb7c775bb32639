#include "frmretornonfseabrasf.h"

#include "nfsetelas.h"

#include "certificadoa1.h"
#include "empresa.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "municipio.h"
#include "nfseabrasfdao.h"
#include "nfsehandle.h"
#include "nfseretorno.h"
#include "nfseservico.h"
#include "runtimesession.h"
#include "screenregistry.h"
#include "session.h"
#include "sqlcomando.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include <memory>

using namespace nfsetelas;

namespace {

const QString kImpressao = QStringLiteral("TFrmImprimeNFSeAbrasf");

} // namespace

TFrmRetornoNFSeAbrasf::TFrmRetornoNFSeAbrasf(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("FrmRetornoNFSeAbrasf"));
    setWindowTitle(QStringLiteral("Retorno NFS-e"));
    resize(760, 520);
    Label2->setText(QStringLiteral("Verifica o retorno das NFS-e's Enviadas para a Prefeitura"));

    TbsRetorno = new QWidget(Pages);
    TbsRetorno->setObjectName(QStringLiteral("TbsRetorno"));
    Pages->addTab(TbsRetorno, QStringLiteral("Notas aguardando retorno"));
    auto* notas = new QVBoxLayout(TbsRetorno);
    DbgNotas = new TKxDbGrid(TbsRetorno);
    DbgNotas->setObjectName(QStringLiteral("DbgNotas"));
    DbgNotas->SetCheckField(true);
    notas->addWidget(DbgNotas);
    CkbTodos = new QCheckBox(QStringLiteral("Marcar todas"), TbsRetorno);
    CkbTodos->setObjectName(QStringLiteral("CkbTodos"));
    notas->addWidget(CkbTodos);
    m_notas = new TKxDataSet(this);
    m_dsNotas = new TKxDataSource(this);

    TbsProcesso = new QWidget(Pages);
    TbsProcesso->setObjectName(QStringLiteral("TbsProcesso"));
    Pages->addTab(TbsProcesso, QStringLiteral("Processando..."));
    auto* processo = new QVBoxLayout(TbsProcesso);
    Memo = new QPlainTextEdit(TbsProcesso);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    processo->addWidget(Memo);
    SetPaginas({tsBegin, TbsRetorno, TbsProcesso});

    imprimirNFSe = new QPushButton(QStringLiteral("Imprimir NFSe"), this);
    imprimirNFSe->setObjectName(QStringLiteral("imprimirNFSe"));
    imprimirNFSe->setVisible(false);
    if (auto* barra = btnBack->parentWidget(); barra && barra->layout())
        barra->layout()->addWidget(imprimirNFSe);

    connect(CkbTodos, &QCheckBox::clicked, this, [this] { Protegido([this] { CkbTodosClick(); }); });
    connect(imprimirNFSe, &QPushButton::clicked, this, [this] { Protegido([this] { imprimirNFSeClick(); }); });
}

TFrmRetornoNFSeAbrasf::~TFrmRetornoNFSeAbrasf()
{
    DbgNotas->SetDataSource(nullptr);
    m_dsNotas->SetDataSet(nullptr);
}

void TFrmRetornoNFSeAbrasf::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_ibge = TNFSeHandle::IbgeCidade().toInt();
    TMunicipio* cidade = RunTimeSession()->GetSession()->GetEmpresa()->GetMunicipio();
    const QString nome = cidade && !cidade->IsEmpty() ? cidade->GetFieldAsString(TMunicipio::Municipio).trimmed()
                                                       : QString();
    setWindowTitle(QStringLiteral("Retorno NFS-e - ") + nome);
    // The list is read once: notes stored during the run stay listed until
    // the screen is opened again.
    TNFSeAbrasfDao::SqlNotasRetorno().AplicaEm(m_notas);
    m_notas->Open();
    m_dsNotas->SetDataSet(m_notas);
    DbgNotas->SetDataSource(m_dsNotas);
    DbgNotas->RebuildColumns();
}

void TFrmRetornoNFSeAbrasf::Log(const QString& linha)
{
    Memo->appendPlainText(linha);
}

void TFrmRetornoNFSeAbrasf::LogErro(const QString& linha)
{
    QTextCharFormat vermelho;
    vermelho.setForeground(Qt::red);
    const QTextCharFormat antes = Memo->currentCharFormat();
    Memo->setCurrentCharFormat(vermelho);
    Memo->appendPlainText(linha);
    QTextCharFormat preto;
    preto.setForeground(Qt::black);
    Memo->setCurrentCharFormat(preto);
}

void TFrmRetornoNFSeAbrasf::CkbTodosClick()
{
    if (!m_notas->Active())
        return;
    DbgNotas->setEnabled(false);
    DbgNotas->SelectAllRows(CkbTodos->isChecked());
    DbgNotas->setEnabled(true);
}

void TFrmRetornoNFSeAbrasf::PaginaExibida(QWidget* sheet)
{
    TGRFrmPadraoWizard::PaginaExibida(sheet);
    if (sheet == tsBegin || sheet == TbsRetorno)
        imprimirNFSe->setVisible(false);
    else if (sheet == TbsProcesso)
        Protegido([this] { TbsProcessoShow(); });
}

void TFrmRetornoNFSeAbrasf::TbsProcessoShow()
{
    imprimirNFSe->setVisible(TScreenRegistry::IsRegistered(kImpressao));
    if (!m_notas->Active())
        return;
    TNFSeRetorno retorno(
        m_ibge, [this](const QString& l) { Log(l); }, [this](const QString& l) { LogErro(l); },
        [this](const QString& l) { Mensagem(l, 0); });
    std::unique_ptr<TCertificadoA1> certificado;
    std::unique_ptr<TNFSeServico> servico;
    DbgNotas->setEnabled(false);
    const struct TReabilita {
        TKxDbGrid* g;
        ~TReabilita() { g->setEnabled(true); }
    } reabilita{DbgNotas};
    for (m_notas->First(); !m_notas->Eof(); m_notas->Next()) {
        if (!DbgNotas->GetRowSelected())
            continue;
        TNFSeRetorno::TLinha linha;
        linha.PedidoNota = m_notas->FieldByName(QStringLiteral("PK_PEDIDONOTA"))->AsInteger();
        linha.Numero = m_notas->FieldByName(QStringLiteral("NUMERO"))->AsString().trimmed();
        linha.DataEmissao = m_notas->FieldByName(QStringLiteral("DATAEMISSAO"))->AsDate();
        linha.PkNotaEletronica = m_notas->FieldByName(QStringLiteral("PK_NOTAELETRONICA"))->AsInteger();
        linha.Protocolo = m_notas->FieldByName(QStringLiteral("PROTOCOLOLOTE"))->AsString().trimmed();
        LogErro(QString(64, QLatin1Char('-')));
        Log(QStringLiteral("Consultando Nota/Rps Núm: ") + linha.Numero + QStringLiteral("..."));
        if (!TNFSeRetorno::LeCidade(m_ibge)) {
            // Uberlândia's answer is not read, nor that of a city outside the table.
            Log(QStringLiteral("Analisando retorno..."));
            continue;
        }
        if (!servico) {
            certificado = std::make_unique<TCertificadoA1>();
            TNFSeServico::AbreCertificadoDaSessao(*certificado);
            servico = std::make_unique<TNFSeServico>(*certificado, TNFSeServico::ConfiguracaoDaSessao());
        }
        retorno.Consulta(*servico, linha);
        QCoreApplication::processEvents();
    }
}

void TFrmRetornoNFSeAbrasf::imprimirNFSeClick()
{
    if (const TScreenRegistry::TEntry* entrada = TScreenRegistry::Find(kImpressao)) {
        QWidget* tela = entrada->Create(nullptr);
        tela->setAttribute(Qt::WA_DeleteOnClose);
        tela->show();
    }
}
