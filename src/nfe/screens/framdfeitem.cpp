#include "framdfeitem.h"

#include "mdfeitem.h"

#include "empresa.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxclientdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "runtimesession.h"
#include "selpadrao.h"
#include "session.h"
#include "sqlcomando.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace framdfeitem {

QString ChaveDaNota(const QVariant& nota)
{
    return TSqlComando{QStringLiteral("SELECT ID_NFE FROM VIEW_MDFE_NOTAS WHERE PK_PEDIDONOTA = :NOTA"),
                       {{QStringLiteral("NOTA"), nota}}}
        .PrimeiroValor()
        .toString()
        .trimmed();
}

} // namespace framdfeitem

TFraMDFeItem::TFraMDFeItem(QWidget* owner)
    : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("FraMDFeItem"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    kxdbgItens->Columns() = {
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("CHV_NFE"), QStringLiteral("Chave da NF-e"), 330)};
    kxdbgItens->ColumnsChanged();
    auto* layout = new QHBoxLayout(pnlEdit);
    Fk_PedidoNota = new TKxLocateCode(pnlEdit);
    Fk_PedidoNota->setObjectName(QStringLiteral("Fk_PedidoNota"));
    Fk_PedidoNota->SetCaption(QStringLiteral("NF-e"));
    Fk_PedidoNota->LocateTable = QStringLiteral("VIEW_MDFE_NOTAS");
    Fk_PedidoNota->SetLocateKeyField(QStringLiteral("PK_PEDIDONOTA"));
    Fk_PedidoNota->SetLocateSearchFields(QStringLiteral("ID_NFE"));
    Fk_PedidoNota->SetLocateDisplayField(QStringLiteral("ID_NFE"));
    Fk_PedidoNota->SetLocateWhere(CondicaoNotas());
    Fk_PedidoNota->SetDataSource(ds);
    Fk_PedidoNota->SetDataField(QStringLiteral("FK_PEDIDONOTA"));
    SpeedButton1 = new QPushButton(QStringLiteral("Varios"), pnlEdit);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    layout->addWidget(Fk_PedidoNota, 1);
    layout->addWidget(SpeedButton1);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            SpeedButton1Click();
        });
    });
    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
    dsStateChange();
}

TFraMDFeItem::~TFraMDFeItem()
{
    ds->OnStateChange = nullptr;
}

QString TFraMDFeItem::CondicaoNotas()
{
    const qint64 empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsLargeInt(TEmpresa::PK_Empresas);
    return QStringLiteral("( FK_NOTASAIDASTATUS = 2 ) and (Id_NFe Is not Null ) and (FK_EMPRESA = %1)")
        .arg(empresa);
}

void TFraMDFeItem::dsStateChange()
{
    const TDataSetState estado = ds->State();
    pnlEdit->setEnabled(estado == dsEdit || estado == dsInsert);
}

void TFraMDFeItem::ToolNavigatorBeforeManagerRec(int operation, bool& trap)
{
    // The key goes with the note chosen.
    if (operation == kxNavGravar && Business() && Business()->IsEditing())
        Business()->SetFieldAsString(TMDFeItem::Chv_nfe,
                                     framdfeitem::ChaveDaNota(Business()->GetFieldAsLargeInt(TMDFeItem::Fk_pedidonota)));
    TfraPadraoBusiness::ToolNavigatorBeforeManagerRec(operation, trap);
}

void TFraMDFeItem::PreencheChaves()
{
    TBusiness* itens = Business();
    if (!itens || !itens->Active())
        return;
    itens->PushBookmark();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        const QString chave = framdfeitem::ChaveDaNota(itens->GetFieldAsLargeInt(TMDFeItem::Fk_pedidonota));
        if (itens->GetFieldAsString(TMDFeItem::Chv_nfe) != chave) {
            itens->SetFieldAsString(TMDFeItem::Chv_nfe, chave);
            itens->Post();
        }
    }
    itens->PopBookmark();
}

void TFraMDFeItem::SpeedButton1Click()
{
    if (!Business() || !DataSetItens())
        throw EKxError(QStringLiteral("-Nenhum MDF-e em edição."));
    TSelPadrao selecao(this);
    selecao.Titulo = QStringLiteral("Seleção de NF-e(s)");
    selecao.Sql = QStringLiteral("SELECT First 100 n.pk_pedidonota as ID, n.numero, n.cliente as \"Cliente\", n.id_nfe "
                                 "FROM VIEW_MDFE_NOTAS n Where ")
                  + CondicaoNotas();
    selecao.Campos = QStringLiteral("numero,Cliente,ID,id_nfe");
    selecao.Titulos = QStringLiteral("Número,Cliente");
    selecao.CampoOrigem = QStringLiteral("ID");
    selecao.CampoDestino = QStringLiteral("FK_PEDIDONOTA");
    selecao.QueryDestino = DataSetItens();
    if (QWidget* pai = selecao.KxButton1->parentWidget())
        if (auto* botoes = qobject_cast<QBoxLayout*>(pai->layout()))
            botoes->insertWidget(0, new QLabel(QStringLiteral("Campo: "), pai));
    selecao.Prepara();
    selecao.exec();
    PreencheChaves();
}
