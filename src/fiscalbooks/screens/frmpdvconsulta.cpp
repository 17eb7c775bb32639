#include "frmpdvconsulta.h"

#include "pdvconsultadao.h"
#include "pdvconsultahandle.h"

#include "config.h"
#include "empresa.h"
#include "fraperiodo.h"
#include "frmvisualizahtml.h"
#include "kxconnection.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "runtimesession.h"
#include "session.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

int EmpresaDaConsultaMfd()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    return (empresa && empresa->Active() && !empresa->IsEmpty()) ? empresa->GetFieldAsInteger(TEmpresa::PK_Empresas)
                                                                 : 0;
}

bool NoNavegador()
{
    return GetConfigGeral()->GetValue(QStringLiteral("KovaPlataforma")).toString().trimmed() == QLatin1String("1");
}

} // namespace

TfrmPDVConsulta::TfrmPDVConsulta(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_handle(std::make_unique<TPDVConsultaHandle>())
{
    setObjectName(QStringLiteral("frmPDVConsulta"));
    setWindowTitle(QStringLiteral("Consulta Dados MFD"));
    resize(820, 560);
    Label2->hide();
    tsParametros = tsBegin;
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Parâmetros"));
    auto* form = new QFormLayout;
    static_cast<QVBoxLayout*>(tsBegin->layout())->addLayout(form);
    static_cast<QVBoxLayout*>(tsBegin->layout())->addStretch(1);
    pkEmpresa = new QSpinBox(tsBegin);
    pkEmpresa->setObjectName(QStringLiteral("pkEmpresa"));
    pkEmpresa->setRange(0, 999999);
    PK_ECFLISTA = new QComboBox(tsBegin);
    PK_ECFLISTA->setObjectName(QStringLiteral("PK_ECFLISTA"));
    Periodo = new TfraPeriodo(tsBegin);
    Periodo->setObjectName(QStringLiteral("Periodo"));
    form->addRow(QStringLiteral("Empresa"), pkEmpresa);
    form->addRow(QStringLiteral("Máquina"), PK_ECFLISTA);
    form->addRow(QString(), new QLabel(QStringLiteral("(em branco traz todas máquinas)"), tsBegin));
    form->addRow(Periodo);

    tsPesquisa = new QWidget(Pages);
    tsPesquisa->setObjectName(QStringLiteral("tsPesquisa"));
    auto* coluna = new QVBoxLayout(tsPesquisa);
    WebBrowser = new QTextBrowser(tsPesquisa);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    coluna->addWidget(WebBrowser, 1);
    btnImprimir = new QPushButton(QStringLiteral("Imprimir Consulta"), tsPesquisa);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    coluna->addWidget(btnImprimir, 0, Qt::AlignRight);
    Pages->addTab(tsPesquisa, QStringLiteral("Pesquisa"));
    SetPaginas({tsBegin, tsPesquisa});
    connect(btnImprimir, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btnImprimirClick();
        });
    });
}

TfrmPDVConsulta::~TfrmPDVConsulta() = default;

void TfrmPDVConsulta::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    Periodo->Inicializa();
    pkEmpresa->setValue(EmpresaDaConsultaMfd());
    if (NoNavegador())
        btnImprimir->setText(QStringLiteral("Carregar no Browser"));
    CarregaMaquinas();
}

void TfrmPDVConsulta::CarregaMaquinas()
{
    PK_ECFLISTA->clear();
    PK_ECFLISTA->addItem(QString(), QString());
    const TSqlComando c = TPDVConsultaDAO::GetSQLMaquinasEmpresa(EmpresaDaConsultaMfd());
    for (const auto& linha : kxsql::Select(GetDefaultConnection(), c.Sql, c.Params)) {
        const QString serie = kxsql::Text(linha.value(1)).trimmed();
        PK_ECFLISTA->addItem(serie.toUpper(), serie);
    }
}

void TfrmPDVConsulta::PaginaExibida(QWidget* sheet)
{
    if (!FormAtivado())
        return;
    try {
        if (sheet == tsBegin) {
            CarregaMaquinas();
            Periodo->Inicializa();
        } else if (sheet == tsPesquisa) {
            Pesquisa();
        }
    } catch (...) {
        WebBrowser->clear();
        KxShowError(std::current_exception());
    }
}

void TfrmPDVConsulta::Pesquisa()
{
    m_handle->Consulta(pkEmpresa->value(), PK_ECFLISTA->currentData().toString(), Periodo->GetDataInicial(),
                       Periodo->GetDataFinal());
    m_pagina = m_handle->GeraPagina(
        GetConfigGeral()->GetValue(QStringLiteral("DiretorioTemporarioPadrao")).toString().trimmed());
    WebBrowser->setSource(QUrl::fromLocalFile(m_pagina));
    WebBrowser->reload();
}

void TfrmPDVConsulta::btnImprimirClick()
{
    if (m_pagina.isEmpty())
        return;
    TKxWaitGuard espera(QStringLiteral("Processando..."));
    if (NoNavegador())
        TFrmVisualizaHtml::AbreNavegador(m_pagina);  // the file as the one argument
    else
        TFrmVisualizaHtml::PrintBrowser(WebBrowser);
}
