#include "frmrelatorioimplantacaosaldo.h"

#include "datamascarada.h"
#include "grfrmpadraowizardpaginas.h"
#include "paginahtmlcompras.h"
#include "relatorioimplantacaosaldo.h"

#include "kxconnection.h"
#include "kxprotege.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace wzis = wizardpaginas;

TFrmRelatorioImplantacaoSaldo::TFrmRelatorioImplantacaoSaldo(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("FrmRelatorioImplantacaoSaldo"));
    setWindowTitle(QStringLiteral("Relatorio de Implantação de Saldo."));
    resize(860, 560);
    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Período"));
    dtInicial = new TDataMascarada(QStringLiteral("Data Inicial"), QStringLiteral("DataInicial"), tsBegin);
    dtFinal = new TDataMascarada(QStringLiteral("Data Final"), QStringLiteral("DataFinal"), tsBegin);
    auto* datas = new QHBoxLayout();
    datas->addWidget(dtInicial);
    datas->addWidget(dtFinal);
    datas->addStretch(1);
    wzis::Layout(tsBegin)->addLayout(datas);
    wzis::Layout(tsBegin)->addStretch(1);

    tsRelatorio = wzis::NovaPagina(Pages, QStringLiteral("Relatório de Implantação de Saldo do Estoque."), "tsRelatorio");
    Browser = new QTextBrowser(tsRelatorio);
    Browser->setObjectName(QStringLiteral("Browser"));
    wzis::Layout(tsRelatorio)->addWidget(Browser, 1);
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), tsRelatorio);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    wzis::Layout(tsRelatorio)->addWidget(btnImprimir, 0, Qt::AlignRight);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { KxProtege([this] { btnImprimirClick(); }); });
    SetPaginas({tsBegin, tsRelatorio});
}

TFrmRelatorioImplantacaoSaldo::~TFrmRelatorioImplantacaoSaldo() = default;

void TFrmRelatorioImplantacaoSaldo::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    const QDate hoje = GetDefaultConnection()->DATE();
    dtInicial->SetData(hoje);
    dtFinal->SetData(hoje);
    paginahtmlcompras::AjustaBotaoImprimir(btnImprimir);
}

void TFrmRelatorioImplantacaoSaldo::PaginaExibida(QWidget* sheet)
{
    if (sheet == tsRelatorio)
        KxProtege([this] { tsRelatorioShow(); });
}

void TFrmRelatorioImplantacaoSaldo::tsRelatorioShow()
{
    // A date still being typed counts as typed.
    dtInicial->EdtExit();
    dtFinal->EdtExit();
    m_arquivo = RelatorioImplantacaoSaldo(dtInicial->Data(), dtFinal->Data(), PastaPrograma, PastaDados);
    paginahtmlcompras::Mostra(Browser, m_arquivo);
}

void TFrmRelatorioImplantacaoSaldo::btnImprimirClick()
{
    if (!m_arquivo.isEmpty())
        paginahtmlcompras::Imprime(Browser, m_arquivo);
}
