#include "frmrelatoriotitulosporconsultora.h"

#include "relcarteiravendedor.h"

#include "config.h"
#include "erpinfo.h"
#include "fraperiodo.h"
#include "frmvisualizahtml.h"
#include "kxdatautils.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "runtimesession.h"

#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

namespace frmrelatoriotitulosporconsultora {

// A ticked list with its two buttons under it.
QGroupBox* Grupo(QWidget* pai, const QString& titulo, TKxDbGrid*& grade, const char* nomeGrade, QPushButton*& todos,
                 QPushButton*& nenhum)
{
    auto* grupo = new QGroupBox(titulo, pai);
    auto* layout = new QVBoxLayout(grupo);
    grade = new TKxDbGrid(grupo);
    grade->setObjectName(QString::fromLatin1(nomeGrade));
    layout->addWidget(grade);
    auto* botoes = new QHBoxLayout();
    todos = new QPushButton(QStringLiteral("&Todos"), grupo);
    nenhum = new QPushButton(QStringLiteral("Nenhum"), grupo);
    botoes->addWidget(todos);
    botoes->addWidget(nenhum);
    botoes->addStretch(1);
    layout->addLayout(botoes);
    return grupo;
}

}  // namespace frmrelatoriotitulosporconsultora

TFrmRelatorioTitulosPorConsultora::TFrmRelatorioTitulosPorConsultora(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("FrmRelatorioTitulosPorConsultora"));
    setWindowTitle(QString::fromUtf8("Relatório de Carteira Realizada de Pedidos por Vendedor"));
    resize(820, 600);
    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Filtros"));
    m_dsVendedores = new TKxDataSource(this);
    m_dsEmpresas = new TKxDataSource(this);

    auto* inicio = qobject_cast<QVBoxLayout*>(tsBegin->layout());
    if (!inicio)
        inicio = new QVBoxLayout(tsBegin);
    QGroupBox* vendedores = frmrelatoriotitulosporconsultora::Grupo(tsBegin, QStringLiteral("Selecione o(s) Vendedor(es)"), grdVendedores,
                                  "grdVendedores", btnTodosVendedores, btnNenhumVendedor);
    btnTodosVendedores->setObjectName(QStringLiteral("btnTodosVendedores"));
    btnNenhumVendedor->setObjectName(QStringLiteral("btnNenhumVendedor"));
    inicio->addWidget(vendedores, 3);
    auto* periodo = new QGroupBox(QStringLiteral("Periodo"), tsBegin);
    fraPeriodo = new TfraPeriodo(periodo);
    (new QVBoxLayout(periodo))->addWidget(fraPeriodo);
    inicio->addWidget(periodo);
    QGroupBox* empresas = frmrelatoriotitulosporconsultora::Grupo(tsBegin, QStringLiteral("Selecione as empresas para agrupamento"), grdEmpresas,
                                "grdEmpresas", btnTodasEmpresas, btnNenhumaEmpresa);
    btnTodasEmpresas->setObjectName(QStringLiteral("btnTodasEmpresas"));
    btnNenhumaEmpresa->setObjectName(QStringLiteral("btnNenhumaEmpresa"));
    inicio->addWidget(empresas, 2);

    tsRelatorio = new QWidget(Pages);
    tsRelatorio->setObjectName(QStringLiteral("tsRelatorio"));
    Pages->addTab(tsRelatorio, QString::fromUtf8("Relatório"));
    auto* relatorio = new QVBoxLayout(tsRelatorio);
    Browser = new QTextBrowser(tsRelatorio);
    Browser->setObjectName(QStringLiteral("Browser"));
    relatorio->addWidget(Browser);
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), tsRelatorio);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    relatorio->addWidget(btnImprimir, 0, Qt::AlignRight);
    SetPaginas({tsBegin, tsRelatorio});

    grdVendedores->OnAfterSelect = [this](TKxDbGrid* grade) { Marca(grade, m_vendedores); };
    grdEmpresas->OnAfterSelect = [this](TKxDbGrid* grade) { Marca(grade, m_empresas); };
    connect(btnTodosVendedores, &QPushButton::clicked, this, [this] { KxProtege([this] { btnTodosVendedoresClick(true); }); });
    connect(btnNenhumVendedor, &QPushButton::clicked, this, [this] { KxProtege([this] { btnTodosVendedoresClick(false); }); });
    connect(btnTodasEmpresas, &QPushButton::clicked, this, [this] { KxProtege([this] { btnTodasEmpresasClick(true); }); });
    connect(btnNenhumaEmpresa, &QPushButton::clicked, this, [this] { KxProtege([this] { btnTodasEmpresasClick(false); }); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { KxProtege([this] { btnImprimirClick(); }); });
}

TFrmRelatorioTitulosPorConsultora::~TFrmRelatorioTitulosPorConsultora()
{
    ApagaArquivo();
    m_dsVendedores->SetDataSet(nullptr);
    m_dsEmpresas->SetDataSet(nullptr);
}

void TFrmRelatorioTitulosPorConsultora::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_qVendedores = OpenSQL(QStringLiteral(
        "SELECT PK_CLIFOR, NOMERESUMIDO FROM ALLCLIFOR WHERE VENDEDOR = '1' AND SITUACAO = 'A' ORDER BY NOMERESUMIDO"));
    m_qEmpresas = OpenSQL(
        QStringLiteral("SELECT PK_EMPRESAS AS CODIGO, NOMEEMPRESA AS NOME FROM ALLEMPRESAS ORDER BY PK_EMPRESAS"));
    m_dsVendedores->SetDataSet(m_qVendedores.get());
    m_dsEmpresas->SetDataSet(m_qEmpresas.get());
    grdVendedores->SetDataSource(m_dsVendedores);
    grdVendedores->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("PK_CLIFOR"), QString::fromUtf8("Código"), 70),
                                TKxDbGridColumn::SomenteLeitura(QStringLiteral("NOMERESUMIDO"), QStringLiteral("Nome"), 300)};
    grdVendedores->ColumnsChanged();
    grdVendedores->SetCheckField(true);
    grdEmpresas->SetDataSource(m_dsEmpresas);
    grdEmpresas->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("CODIGO"), QString::fromUtf8("Código"), 70),
                              TKxDbGridColumn::SomenteLeitura(QStringLiteral("NOME"), QStringLiteral("Nome"), 300)};
    grdEmpresas->ColumnsChanged();
    grdEmpresas->SetCheckField(true);
    if (m_qEmpresas->Locate(QStringLiteral("CODIGO"), RunTimeSession()->GetERPInfo()->IdEmpresa))
        grdEmpresas->SetRowSelected(true);
    fraPeriodo->Inicializa();
    if (GetConfigGeral()->GetValue(QStringLiteral("KovaPlataforma")).toString().trimmed() == QLatin1String("1"))
        btnImprimir->setText(QStringLiteral("Carregar no Browser"));
}

void TFrmRelatorioTitulosPorConsultora::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    m_ativado = true;
}

void TFrmRelatorioTitulosPorConsultora::Marca(TKxDbGrid* grid, QStringList& chaves)
{
    TKxClientDataSet* dados = grid->DataSet();
    if (!dados || dados->IsEmpty())
        return;
    const QString chave = QString::number(dados->Fields(0)->AsLargeInt());
    const bool marcada = grid->GetRowSelected();
    if (marcada && !chaves.contains(chave))
        chaves << chave;
    else if (!marcada)
        chaves.removeAll(chave);
}

void TFrmRelatorioTitulosPorConsultora::MarcaTodos(TKxDbGrid* grid, bool marca)
{
    TKxClientDataSet* dados = grid->DataSet();
    if (!dados || !dados->Active())
        return;
    dados->DisableControls();
    try {
        for (dados->First(); !dados->Eof(); dados->Next())
            grid->SetRowSelected(marca);
    } catch (...) {
        dados->EnableControls();
        throw;
    }
    dados->EnableControls();
    dados->First();
}

void TFrmRelatorioTitulosPorConsultora::btnTodosVendedoresClick(bool marca)
{
    MarcaTodos(grdVendedores, marca);
}

void TFrmRelatorioTitulosPorConsultora::btnTodasEmpresasClick(bool marca)
{
    MarcaTodos(grdEmpresas, marca);
}

bool TFrmRelatorioTitulosPorConsultora::PodeAvancar(QWidget* nextPage)
{
    if (nextPage != tsRelatorio)
        return true;
    if (m_vendedores.isEmpty()) {
        Mensagem(QString::fromUtf8("É necessario escolher ao menos um Vendedor."));
        return false;
    }
    if (m_empresas.isEmpty()) {
        Mensagem(QString::fromUtf8("É necessario escolher ao menos uma Empresa."));
        return false;
    }
    return true;
}

void TFrmRelatorioTitulosPorConsultora::PaginaExibida(QWidget* sheet)
{
    if (!m_ativado || sheet != tsRelatorio)
        return;
    KxProtege([this] { tsRelatorioShow(); });
}

void TFrmRelatorioTitulosPorConsultora::tsRelatorioShow()
{
    // The keys travel as plain numbers; the report routine checks each one.
    m_arquivo = RelCarteiraVendedor(m_vendedores.join(QLatin1Char(',')), m_empresas.join(QLatin1Char(',')),
                                    m_qEmpresas.get(), fraPeriodo->GetDataInicial(), fraPeriodo->GetDataFinal());
    Browser->setSource(QUrl::fromLocalFile(m_arquivo));
    Browser->reload();
}

void TFrmRelatorioTitulosPorConsultora::btnImprimirClick()
{
    if (m_arquivo.isEmpty())
        return;
    TFrmVisualizaHtml::PrintBrowser(Browser);
}

void TFrmRelatorioTitulosPorConsultora::closeEvent(QCloseEvent* event)
{
    TGRFrmPadraoWizard::closeEvent(event);
    if (event->isAccepted())
        ApagaArquivo();
}

void TFrmRelatorioTitulosPorConsultora::ApagaArquivo()
{
    if (m_arquivo.isEmpty())
        return;
    Browser->setSource(QUrl());
    QFile::remove(m_arquivo);
    m_arquivo.clear();
}
