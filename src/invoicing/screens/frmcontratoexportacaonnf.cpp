#include "frmcontratoexportacaonnf.h"

#include "contratoexportacaohandle.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmContratoExportacaoNNF::TFrmContratoExportacaoNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_ds(new TKxDataSource(this))
{
    setObjectName(QStringLiteral("FrmContratoExportacaoNNF"));
    setWindowTitle(QString::fromUtf8("Contrato de Exportação"));
    resize(560, 440);
    // One page: the kinds themselves.
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Editar Contratos"));
    tsEditar = tsBegin;
    Label2->setText(QStringLiteral("Editar Contratos"));
    auto* pagina = static_cast<QVBoxLayout*>(tsBegin->layout());
    KxDbGrid1 = new TKxDbGrid(tsBegin);
    KxDbGrid1->setObjectName(QStringLiteral("KxDbGrid1"));
    KxDbGrid1->SetDataSource(m_ds);
    TKxDbGridColumn ativo;
    ativo.FieldName = QStringLiteral("Check");
    ativo.Title = QStringLiteral("Ativo");
    ativo.Width = 50;
    ativo.Alignment = Qt::AlignCenter;
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    KxDbGrid1->Columns() = {ativo, coluna(QStringLiteral("PK_CONTRATOEXPORTACAO"), QString::fromUtf8("Código"), 70),
                            coluna(QStringLiteral("DESCRICAO"), QString::fromUtf8("Descrição"), 250)};
    KxDbGrid1->ColumnsChanged();
    KxDbGrid1->SetCheckField(true);
    KxDbGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pagina->addWidget(KxDbGrid1, 1);

    // Finish writes first and closes only when the kinds were saved.
    disconnect(btnFinish, &QPushButton::clicked, this, nullptr);
    connect(btnFinish, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            Finaliza();
        });
    });
}

TFrmContratoExportacaoNNF::~TFrmContratoExportacaoNNF()
{
    m_ds->SetDataSet(nullptr);
}

void TFrmContratoExportacaoNNF::FormActivate()
{
    const bool primeira = !FormAtivado();
    TGRFrmPadraoWizard::FormActivate();
    if (!primeira)
        return;
    KxProtege([&] {
        CarregaContratos();
    });
}

void TFrmContratoExportacaoNNF::CarregaContratos()
{
    m_ds->SetDataSet(nullptr);
    m_contratos = TContratoExportacaoHandle::GetExportacoes();
    m_ds->SetDataSet(m_contratos.get());
    KxDbGrid1->Rebind();
    KxDbGrid1->SelectAllRows(false);
    TKxField* ativo = m_contratos->FieldByName(QStringLiteral("STATUS"));
    for (m_contratos->First(); !m_contratos->Eof(); m_contratos->Next())
        if (ativo->AsString().trimmed() == QLatin1String("1"))
            KxDbGrid1->SetRowSelected(true);
    m_contratos->First();
}

void TFrmContratoExportacaoNNF::Finaliza()
{
    if (m_contratos && m_contratos->Active()) {
        const QVector<TKxBookmark> marcados = KxDbGrid1->SelectedBookmarks();
        QVector<TContratoExportacaoHandle::TEstado> estados;
        TKxField* chave = m_contratos->FieldByName(QStringLiteral("PK_CONTRATOEXPORTACAO"));
        for (m_contratos->First(); !m_contratos->Eof(); m_contratos->Next())
            estados << TContratoExportacaoHandle::TEstado{chave->AsInteger(),
                                                         marcados.contains(m_contratos->GetBookmark())};
        m_contratos->First();
        TContratoExportacaoHandle::GravaContratos(estados);
    }
    btnFinishClick();
}
