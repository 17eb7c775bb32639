#include "frmmodelop7nnf.h"

#include "frmconfiguracaoterceirosnnf.h"
#include "frmvisualizarelatorio.h"
#include "relatoriomodelop7.h"

#include "empresa.h"
#include "inventariohandle.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "runtimesession.h"
#include "session.h"

#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

TEmpresa* EmpresaDaSessao()
{
    return RunTimeSession()->GetSession()->GetEmpresa();
}

} // namespace

std::function<void(const TRelatorioDocumento&)> TFrmModeloP7NNF::Visualiza = [](const TRelatorioDocumento& documento) {
    auto* tela = new TFrmVisualizaRelatorio(QApplication::activeWindow());
    tela->setWindowFlag(Qt::Window);
    tela->setAttribute(Qt::WA_DeleteOnClose);
    tela->setWindowTitle(QStringLiteral("Relatório Modelo P7"));
    tela->SetDocumento(documento);
    tela->show();
};

TFrmModeloP7NNF::TFrmModeloP7NNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_handle(std::make_unique<TInventarioHandle>())
    , m_ds(new TKxDataSource(this))
{
    setObjectName(QStringLiteral("FrmModeloP7NNF"));
    setWindowTitle(QStringLiteral("Livro de Registro de Inventário Modelo P7"));
    resize(760, 480);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Seleção de Dados"));
    btnTerceiros = new QPushButton(QStringLiteral("Definir Produtos De/Em Terceiros"), tsBegin);
    btnTerceiros->setObjectName(QStringLiteral("btnTerceiros"));
    edtEmpresa = new QLineEdit(tsBegin);
    edtEmpresa->setObjectName(QStringLiteral("edtEmpresa"));
    edtEmpresa->setReadOnly(true);
    edtData = new QDateEdit(tsBegin);
    edtData->setObjectName(QStringLiteral("edtData"));
    edtData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edtData->setCalendarPopup(true);
    auto* campos = new QFormLayout;
    campos->addRow(btnTerceiros);
    campos->addRow(QStringLiteral("Empresa"), edtEmpresa);
    campos->addRow(QStringLiteral("Data de Movimentacao"), edtData);
    static_cast<QVBoxLayout*>(tsBegin->layout())->addLayout(campos);
    static_cast<QVBoxLayout*>(tsBegin->layout())->addStretch(1);

    tsInventario = new QWidget(Pages);
    tsInventario->setObjectName(QStringLiteral("tsInventario"));
    auto* coluna = new QVBoxLayout(tsInventario);
    grdInventario = new TKxDbGrid(tsInventario);
    grdInventario->setObjectName(QStringLiteral("grdInventario"));
    grdInventario->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto col = &TKxDbGridColumn::SomenteLeitura;
    grdInventario->Columns() = {col(QStringLiteral("Classificacao"), QStringLiteral("Classificação"), 90),
                                col(QStringLiteral("DescricaoRed"), QStringLiteral("Discriminação"), 250),
                                col(QStringLiteral("UnidadeEstoque"), QStringLiteral("Unidade"), 60),
                                col(QStringLiteral("Quantidade"), QStringLiteral("Quantidade "), 90),
                                col(QStringLiteral("ValorUnitario"), QStringLiteral("Unitário"), 90),
                                col(QStringLiteral("ValorTotal"), QStringLiteral("Total"), 90)};
    grdInventario->ColumnsChanged();
    m_handle->SetDataSourceP7(m_ds);
    grdInventario->SetDataSource(m_ds);
    coluna->addWidget(grdInventario);
    btnImprimir = new QPushButton(QStringLiteral("Imprimir Movimentação"), tsInventario);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    coluna->addWidget(btnImprimir, 0, Qt::AlignRight);
    Pages->addTab(tsInventario, QStringLiteral("Registro de Inventário"));
    SetPaginas({tsBegin, tsInventario});

    connect(btnTerceiros, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            TFrmConfiguracaoTerceirosNNF::Executa(this);
        });
    });
    connect(btnImprimir, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            ImprimirMovimentacao();
        });
    });
}

TFrmModeloP7NNF::~TFrmModeloP7NNF()
{
    m_ds->SetDataSet(nullptr);
}

void TFrmModeloP7NNF::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    edtData->setDate(GetDefaultConnection()->DATE());
    edtEmpresa->setText(EmpresaDaSessao()->GetFieldAsString(TEmpresa::NomeEmpresa));
}

void TFrmModeloP7NNF::PaginaExibida(QWidget* sheet)
{
    if (sheet != tsInventario)
        return;
    KxProtege([&] {
        m_handle->GeraModeloP7(EmpresaDaSessao()->GetFieldAsInteger(TEmpresa::PK_Empresas), edtData->date());
    });
}

void TFrmModeloP7NNF::ImprimirMovimentacao()
{
    TKxClientDataSet* livro = m_handle->ModeloP7();
    if (!livro->Active())
        return;
    const std::unique_ptr<TRelatorio> relatorio = TRelatorioModeloP7::Cria(livro);
    if (Visualiza)
        Visualiza(TRelatorioModeloP7::Gera(*relatorio));
}
