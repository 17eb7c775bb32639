#include "frmdespesagerartitulonnf.h"

#include "despesagerartitulohandle.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "runtimesession.h"
#include "session.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmdespesagerartitulonnf {

int EmpresaDaSessao()
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

QDateEdit* Data(QWidget* pai, const char* nome)
{
    auto* data = new QDateEdit(pai);
    data->setObjectName(QString::fromLatin1(nome));
    data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    data->setCalendarPopup(true);
    return data;
}

}  // namespace frmdespesagerartitulonnf

TFrmDespesaGerarTituloNNF::TFrmDespesaGerarTituloNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_handle(new TDespesaGerarTituloHandle(this))
    , m_ds(new TKxDataSource(this))
{
    using namespace frmdespesagerartitulonnf;
    setObjectName(QStringLiteral("FrmDespesaGerarTituloNNF"));
    setWindowTitle(QStringLiteral("GerarTitulos"));
    resize(620, 420);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Filtros"));
    Label2->setText(QStringLiteral("Escolha o periodo de Despesas para geração do Titulo"));
    auto* campos = new QFormLayout;
    edtDataInicial = Data(tsBegin, "edtDataInicial");
    edtDataFinal = Data(tsBegin, "edtDataFinal");
    campos->addRow(QStringLiteral("Data Inicial"), edtDataInicial);
    campos->addRow(QStringLiteral("Data Final"), edtDataFinal);
    static_cast<QVBoxLayout*>(tsBegin->layout())->addLayout(campos);
    static_cast<QVBoxLayout*>(tsBegin->layout())->addStretch(1);

    tsDespesas = new QWidget(Pages);
    tsDespesas->setObjectName(QStringLiteral("tsDespesas"));
    auto* coluna = new QVBoxLayout(tsDespesas);
    grdDespesas = new TKxDbGrid(tsDespesas);
    grdDespesas->setObjectName(QStringLiteral("grdDespesas"));
    grdDespesas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_handle->SetDataSource(m_ds);
    grdDespesas->SetDataSource(m_ds);
    const auto col = &TKxDbGridColumn::SomenteLeitura;
    grdDespesas->Columns() = {col(QStringLiteral("Nome"), QStringLiteral("Nome"), 200),
                              col(QStringLiteral("Valor"), QStringLiteral("Valor"), 100),
                              col(QStringLiteral("Obs"), QStringLiteral("Obs"), 200)};
    grdDespesas->ColumnsChanged();
    coluna->addWidget(grdDespesas);
    Pages->addTab(tsDespesas, QStringLiteral("Depesas em Aberto"));

    tsGerar = new QWidget(Pages);
    tsGerar->setObjectName(QStringLiteral("tsGerar"));
    auto* gerar = new QVBoxLayout(tsGerar);
    gerar->addWidget(new QLabel(QStringLiteral("Clique em Finalizar para Concluir a Geração de Titulos a Pagar."),
                                tsGerar));
    lblResultado = new QLabel(tsGerar);
    lblResultado->setObjectName(QStringLiteral("lblResultado"));
    gerar->addWidget(lblResultado);
    gerar->addStretch(1);
    Pages->addTab(tsGerar, QStringLiteral("Gerar Titulo"));
    SetPaginas({tsBegin, tsDespesas, tsGerar});
}

TFrmDespesaGerarTituloNNF::~TFrmDespesaGerarTituloNNF() = default;

void TFrmDespesaGerarTituloNNF::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    const QDate hoje = GetDefaultConnection()->DATE();
    edtDataInicial->setDate(hoje);
    edtDataFinal->setDate(hoje);
}

void TFrmDespesaGerarTituloNNF::PaginaExibida(QWidget* sheet)
{
    using namespace frmdespesagerartitulonnf;
    KxProtege([&] {
        if (sheet == tsDespesas) {
            m_handle->AbreDespesas(EmpresaDaSessao(), edtDataInicial->date(), edtDataFinal->date());
        } else if (sheet == tsGerar) {
            lblResultado->clear();
            if (m_handle->Despesas()->Active() && !m_handle->Despesas()->IsEmpty()) {
                const auto resultado =
                    m_handle->GeraTitulos(EmpresaDaSessao(), edtDataInicial->date(), edtDataFinal->date());
                lblResultado->setText(QStringLiteral("%1 título(s) gerado(s) de %2 despesa(s).")
                                          .arg(resultado.Titulos)
                                          .arg(resultado.Despesas));
            }
        }
    });
}
