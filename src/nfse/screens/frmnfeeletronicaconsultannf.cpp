#include "frmnfeeletronicaconsultannf.h"

#include "nfsetelas.h"

#include "empresa.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "nfeeletronicaconsultahandle.h"
#include "runtimesession.h"
#include "session.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace nfsetelas;

TfrmNFEEletronicaConsultaNNF::TfrmNFEEletronicaConsultaNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_handle(std::make_unique<TNFEEletronicaConsultaHandle>())
{
    setObjectName(QStringLiteral("frmNFEEletronicaConsultaNNF"));
    setWindowTitle(QStringLiteral("Consulta RPS / Nota Fiscal Eletrônica"));
    resize(780, 520);
    Label2->setText(QStringLiteral("Serão pesquisados os RPS enviados no período de transmissão acima. Selecione os RPS "
                                   "para reenvio na próxima pasta."));
    Label2->setWordWrap(true);
    auto* inicio = qobject_cast<QVBoxLayout*>(tsBegin->layout());
    if (!inicio)
        inicio = new QVBoxLayout(tsBegin);
    auto* form = new QFormLayout;
    const QDate hoje = GetDefaultConnection()->Connected() ? GetDefaultConnection()->DATE() : QDate::currentDate();
    CriaData(tsBegin, form, QStringLiteral("Data Inicial"), dataInicial, dtpDataInicial, hoje);
    CriaData(tsBegin, form, QStringLiteral("Data Final"), dataFinal, dtpDataFinal, hoje);
    dataInicial->setObjectName(QStringLiteral("dataInicial"));
    dataFinal->setObjectName(QStringLiteral("dataFinal"));
    inicio->insertLayout(0, form);

    TabSheet1 = new QWidget(Pages);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    Pages->addTab(TabSheet1, QStringLiteral("RPS Pesquisadas"));
    auto* notas = new QVBoxLayout(TabSheet1);
    dbgNotas = new TKxDbGrid(TabSheet1);
    dbgNotas->setObjectName(QStringLiteral("dbgNotas"));
    dbgNotas->SetCheckField(true);
    notas->addWidget(dbgNotas);
    auto* botoes = new QHBoxLayout;
    btnMarcarTodos = new QPushButton(QStringLiteral("&Marcar Todos"), TabSheet1);
    btnDesmarcarTodos = new QPushButton(QStringLiteral("&Desmarcar Todos"), TabSheet1);
    btnMarcarTodos->hide();
    btnDesmarcarTodos->hide();
    botoes->addWidget(btnMarcarTodos);
    botoes->addWidget(btnDesmarcarTodos);
    botoes->addStretch(1);
    notas->addLayout(botoes);
    m_dsNotas = new TKxDataSource(this);

    TabSheet2 = new QWidget(Pages);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    Pages->addTab(TabSheet2, QStringLiteral("Reenvio"));
    auto* reenvio = new QVBoxLayout(TabSheet2);
    lblMarcadasReenvio = new QLabel(TabSheet2);
    lblMarcadasReenvio->setObjectName(QStringLiteral("lblMarcadasReenvio"));
    reenvio->addWidget(lblMarcadasReenvio);
    reenvio->addStretch(1);
    SetPaginas({tsBegin, TabSheet1, TabSheet2});

    connect(btnMarcarTodos, &QPushButton::clicked, this, [this] { Protegido([this] { btnMarcarTodosClick(); }); });
    connect(btnDesmarcarTodos, &QPushButton::clicked, this,
            [this] { Protegido([this] { btnDesmarcarTodosClick(); }); });
}

TfrmNFEEletronicaConsultaNNF::~TfrmNFEEletronicaConsultaNNF()
{
    m_dsNotas->SetDataSet(nullptr);
}

void TfrmNFEEletronicaConsultaNNF::PaginaExibida(QWidget* sheet)
{
    TGRFrmPadraoWizard::PaginaExibida(sheet);
    if (sheet == TabSheet1)
        Protegido([this] { TabSheet1Show(); });
    else if (sheet == TabSheet2)
        Protegido([this] { TabSheet2Show(); });
}

void TfrmNFEEletronicaConsultaNNF::TabSheet1Show()
{
    m_handle->DataInicial = DataDe(dataInicial);
    m_handle->DataFinal = DataDe(dataFinal);
    m_handle->Empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    m_dsNotas->SetDataSet(nullptr);
    m_handle->Consulta();
    TKxDataSet* consulta = m_handle->GetConsulta();
    consulta->FieldByName(QStringLiteral("VLRCREDITO"))->DisplayFormat = ValueMask();
    consulta->FieldByName(QStringLiteral("VLRISSLIDO"))->DisplayFormat = ValueMask();
    m_dsNotas->SetDataSet(consulta);
    dbgNotas->SetDataSource(m_dsNotas);
    dbgNotas->RebuildColumns();
    const bool vazio = consulta->IsEmpty();
    btnMarcarTodos->setVisible(!vazio);
    btnDesmarcarTodos->setVisible(!vazio);
    btnMarcarTodos->setEnabled(!vazio);
    btnDesmarcarTodos->setEnabled(false);
}

void TfrmNFEEletronicaConsultaNNF::btnMarcarTodosClick()
{
    dbgNotas->SelectAllRows(true);
    m_handle->GetConsulta()->First();
    btnDesmarcarTodos->setEnabled(true);
    btnMarcarTodos->setEnabled(false);
}

void TfrmNFEEletronicaConsultaNNF::btnDesmarcarTodosClick()
{
    dbgNotas->SelectAllRows(false);
    m_handle->GetConsulta()->First();
    btnMarcarTodos->setEnabled(true);
    btnDesmarcarTodos->setEnabled(false);
}

void TfrmNFEEletronicaConsultaNNF::TabSheet2Show()
{
    TKxDataSet* consulta = m_handle->GetConsulta();
    QList<int> marcadas;
    if (consulta->Active()) {
        for (TKxBookmark b : dbgNotas->SelectedBookmarks()) {
            consulta->GotoBookmark(b);
            marcadas << consulta->FieldByName(QStringLiteral("PK_NOTAELETRONICA"))->AsInteger();
        }
    }
    const int liberadas = TNFEEletronicaConsultaHandle::LiberaReenvio(marcadas);
    lblMarcadasReenvio->setText(QStringLiteral("Disponível para reenvio %1 RPS.").arg(liberadas));
}
