#include "frmrelatoriosugestaocompra.h"

#include "grfrmpadraowizardpaginas.h"
#include "paginahtmlcompras.h"
#include "pedidoentradahandle.h"

#include "erpinfo.h"
#include "kxclientdataset.h"
#include "kxdatasource.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxwaitsink.h"
#include "runtimesession.h"

#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace wzsc = wizardpaginas;

TFrmRelatorioSugestaoCompra::TFrmRelatorioSugestaoCompra(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_parametros(std::make_unique<TKxClientDataSet>())
{
    setObjectName(QStringLiteral("FrmRelatorioSugestaoCompra"));
    setWindowTitle(QStringLiteral("Relatório de Sugestão de Compra"));
    resize(860, 560);
    Label2->hide();
    m_dsParametros = new TKxDataSource(this);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Local de Estoque"));
    fk_LocalEstoque = new TKxLocateCode(tsBegin);
    fk_LocalEstoque->setObjectName(QStringLiteral("fk_LocalEstoque"));
    fk_LocalEstoque->SetCaption(QStringLiteral("Local de Estoque"));
    fk_LocalEstoque->LocateTable = QStringLiteral("FatLocalEstoque");
    fk_LocalEstoque->SetLocateKeyField(QStringLiteral("PK_LocalEstoque"));
    fk_LocalEstoque->SetLocateSearchFields(QStringLiteral("Descricao"));
    fk_LocalEstoque->SetLocateDisplayField(QStringLiteral("Descricao"));
    auto* campos = new QGridLayout();
    campos->addWidget(fk_LocalEstoque, 0, 0);
    campos->setColumnStretch(1, 1);
    wzsc::Layout(tsBegin)->addLayout(campos);
    wzsc::Layout(tsBegin)->addStretch(1);

    tsRelatorio = wzsc::NovaPagina(Pages, QStringLiteral("Relatório"), "tsRelatorio");
    Browser = new QTextBrowser(tsRelatorio);
    Browser->setObjectName(QStringLiteral("Browser"));
    wzsc::Layout(tsRelatorio)->addWidget(Browser, 1);
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), tsRelatorio);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    wzsc::Layout(tsRelatorio)->addWidget(btnImprimir, 0, Qt::AlignRight);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { KxProtege([this] { btnImprimirClick(); }); });
    SetPaginas({tsBegin, tsRelatorio});
}

TFrmRelatorioSugestaoCompra::~TFrmRelatorioSugestaoCompra()
{
    ApagaArquivo();
    m_dsParametros->SetDataSet(nullptr);
}

void TFrmRelatorioSugestaoCompra::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    TKxFieldDef local;
    local.Name = QStringLiteral("fk_LocalEstoque");
    local.DataType = ftInteger;
    m_parametros->FieldDefs() = {local};
    m_parametros->CreateDataSet();
    m_parametros->Append();
    m_dsParametros->SetDataSet(m_parametros.get());
    fk_LocalEstoque->SetDataSource(m_dsParametros);
    fk_LocalEstoque->SetDataField(QStringLiteral("fk_LocalEstoque"));
    paginahtmlcompras::AjustaBotaoImprimir(btnImprimir);
}

int TFrmRelatorioSugestaoCompra::LocalEstoque() const
{
    if (!m_parametros->Active())
        return 0;
    m_parametros->CheckBrowseMode();
    const TKxField* local = m_parametros->FieldByName(QStringLiteral("fk_LocalEstoque"));
    return local->IsNull() ? 0 : local->AsInteger();
}

void TFrmRelatorioSugestaoCompra::SetLocalEstoque(int local)
{
    m_parametros->Edit();
    m_parametros->FieldByName(QStringLiteral("fk_LocalEstoque"))->SetAsInteger(local);
    m_parametros->Post();
}

bool TFrmRelatorioSugestaoCompra::PodeAvancar(QWidget* nextPage)
{
    if (nextPage == tsRelatorio && LocalEstoque() != 0)
        return true;
    CaixaMensagem(QStringLiteral("Atenção, É necessário informar ao menos um Local de Estoque."),
                  QStringLiteral("Atenção"), MB_ICONEXCLAMATION, MB_OK);
    if (fk_LocalEstoque->isVisible())
        fk_LocalEstoque->setFocus();
    return false;
}

void TFrmRelatorioSugestaoCompra::PaginaExibida(QWidget* sheet)
{
    if (sheet == tsRelatorio)
        KxProtege([this] { tsRelatorioShow(); });
}

void TFrmRelatorioSugestaoCompra::tsRelatorioShow()
{
    const int local = LocalEstoque();
    QString descricao;
    if (fk_LocalEstoque->LocalizaValor(local))
        descricao = fk_LocalEstoque->FieldByName(QStringLiteral("Descricao"))->AsString().trimmed();
    TKxWaitGuard espera(QStringLiteral("Carregando dados, isso pode levar alguns instantes..."));
    m_arquivo = TPedidoEntradaHandle::SugestaoCompra(RunTimeSession()->GetERPInfo()->IdEmpresa, local, descricao);
    espera.Hide();
    paginahtmlcompras::Mostra(Browser, m_arquivo);
}

void TFrmRelatorioSugestaoCompra::btnImprimirClick()
{
    if (!m_arquivo.isEmpty())
        paginahtmlcompras::Imprime(Browser, m_arquivo);
}

void TFrmRelatorioSugestaoCompra::ApagaArquivo()
{
    if (m_arquivo.isEmpty())
        return;
    Browser->clear();
    QFile::remove(m_arquivo);
    m_arquivo.clear();
}

void TFrmRelatorioSugestaoCompra::closeEvent(QCloseEvent* event)
{
    TGRFrmPadraoWizard::closeEvent(event);
    if (event->isAccepted())
        ApagaArquivo();
}
