#include "frmpedidodocumentoligado.h"

#include "telasdocumento.h"

#include "business.h"
#include "dm.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>

TFrmPedidoDocumentoLigado::TFrmPedidoDocumentoLigado(const QString& titulo, const TSqlComando& comando,
                                                     QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_dados(comando.CriaQuery()), m_ds(new TKxDataSource(this))
{
    setWindowTitle(titulo);
    Pages->setTabText(Pages->indexOf(tsBegin), titulo);
    Label2->setVisible(false);
    for (QPushButton* botao : {btnBack, btnNext, btnCancFinish})
        botao->setVisible(false);
    m_dados->Open();
    m_ds->SetDataSet(m_dados.get());
    auto* pagina = new QWidget(tsBegin);
    tsBegin->layout()->addWidget(pagina);
    KxDbGrid1 = telasdocumento::GradeConsulta(pagina, m_ds, [this] { KxDbGrid1DblClick(); });
    KxDbGrid1->setObjectName(QStringLiteral("KxDbGrid1"));
    KxDbGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

TFrmPedidoDocumentoLigado::~TFrmPedidoDocumentoLigado() = default;

void TFrmPedidoDocumentoLigado::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    HabilitaBotoes({bwFinalizar});
}

void TFrmPedidoDocumentoLigado::KxDbGrid1DblClick()
{
    if (!m_dados->Active() || m_dados->IsEmpty())
        return;
    QString nomeAcao;
    std::unique_ptr<TBusiness> documento = Documento(nomeAcao);
    QAction* acao = documento ? telasdocumento::AcaoHabilitada(nomeAcao) : nullptr;
    if (!acao)
        return;
    telasdocumento::AbreNaAcao(acao, documento.get());
    // A screen that took the document as its own leaves nothing to free here.
    if (documento->parent())
        (void)documento.release();
}
