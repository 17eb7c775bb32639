#include "frapadraobusiness.h"

#include "frmpadraobusiness.h"

#include "business.h"
#include "errormanagehandle.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxmessages.h"
#include "kxtoolnavigator.h"
#include "logkovahandle.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QVBoxLayout>

TfraPadraoBusiness::TfraPadraoBusiness(QWidget* owner) : QFrame(owner)
{
    resize(675, 240);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolNavigator = new TKxToolNavigator(this);
    ToolNavigator->setObjectName(QStringLiteral("ToolNavigator"));
    ToolNavigator->SetShowNavigator(true);
    ToolNavigator->ActiveUpRelation = true;
    ToolNavigator->OnBeforeManagerRec = [this](int operation, bool& trap) { ToolNavigatorBeforeManagerRec(operation, trap); };
    ToolNavigator->OnAfterManagerRec = [this](int operation, bool erroTrans) {
        ToolNavigatorAfterManagerRec(operation, erroTrans);
    };
    layout->addWidget(ToolNavigator);

    ds = new TKxDataSource(this);
    ds->setObjectName(QStringLiteral("ds"));
    ds->AutoEdit = false;

    kxdbgItens = new TKxDbGrid(this);
    kxdbgItens->setObjectName(QStringLiteral("kxdbgItens"));
    kxdbgItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    kxdbgItens->SetCheckField(false);
    kxdbgItens->SetColorTitle(QColor(0xA6, 0xCA, 0xF0));  // clSkyBlue
    kxdbgItens->SetColorOdd(Qt::white);
    kxdbgItens->SetColorPair(QColor(0xFF, 0xFF, 0xE1));   // clInfoBk
    QFont title = kxdbgItens->horizontalHeader()->font();
    title.setFamily(QStringLiteral("Tahoma"));
    kxdbgItens->horizontalHeader()->setFont(title);
    kxdbgItens->SetDataSource(ds);
    kxdbgItens->installEventFilter(this);
    layout->addWidget(kxdbgItens, 1);

    pnlEdit = new QWidget(this);
    pnlEdit->setObjectName(QStringLiteral("pnlEdit"));
    pnlEdit->setFixedHeight(120);
    layout->addWidget(pnlEdit);

    // The frame fills its owner.
    if (owner) {
        if (QLayout* ownerLayout = owner->layout())
            ownerLayout->addWidget(this);
        else {
            setGeometry(owner->rect());
            owner->installEventFilter(this);
        }
    }
}

TfraPadraoBusiness::~TfraPadraoBusiness()
{
    if (m_business && m_formErros)
        m_business->OnValidationError = nullptr;
    ToolNavigator->OnBeforeManagerRec = nullptr;
    ToolNavigator->OnAfterManagerRec = nullptr;
}

void TfraPadraoBusiness::SetBusiness(TBusiness* business, TKxDataSet* masterDataSet)
{
    ToolNavigator->SetDataSetDBMestre(masterDataSet);
    m_business = business;
    ds->SetDataSet(business ? business->GetInternalDataSet() : nullptr);
    if (business) {
        if (TBusiness* parent = business->GetParentBusiness())
            business->OnValidationError = parent->OnValidationError;
    }
    ToolNavigator->SetDataSet(ds->DataSet());
    m_dataSetItens = ds->DataSet();
    kxdbgItens->Rebind();
    AfterSetBusiness();
}

void TfraPadraoBusiness::SetFormErros(QWidget* form)
{
    m_formErros = form;
    if (m_business) {
        QPointer<QWidget> target(form);
        m_business->OnValidationError = [target](TBusiness* sender) { TErrorManageHandle::ShowErros(sender, target); };
    }
}

void TfraPadraoBusiness::AfterSetBusiness()
{
}

void TfraPadraoBusiness::ToolNavigatorBeforeManagerRec(int operation, bool& trap)
{
    m_logExclusao.reset();
    if (operation == kxNavDeletar && !ConfirmaExclusao()) {
        trap = false;
        return;
    }
    // After the delete the current row is another one: the deleted row's log
    // is taken while it is still current.
    if (operation == kxNavDeletar) {
        if (auto* dataSet = dynamic_cast<TKxDataSet*>(ds->DataSet()); dataSet && !dataSet->IsEmpty())
            m_logExclusao = LogKovaHandle()->Prepara(dataSet, kxNavDeletar, false, TabelaLog());
    }
}

void TfraPadraoBusiness::ToolNavigatorAfterManagerRec(int operation, bool erroTrans)
{
    Q_UNUSED(erroTrans);
    if (operation >= kxNavNovo && operation <= kxNavDeletar)
        m_ultimaOperacao = operation;
    if (operation != kxNavDeletar && operation != kxNavGravar)
        return;
    auto* dataSet = dynamic_cast<TKxDataSet*>(ds->DataSet());
    if (!dataSet)
        return;
    std::optional<TLogKovaHandle::TLinha> linha;
    if (operation == kxNavDeletar)
        linha = m_logExclusao;
    else
        linha = LogKovaHandle()->Prepara(dataSet, m_ultimaOperacao, false, TabelaLog());
    m_logExclusao.reset();
    if (!linha)
        return;
    // The item is only in memory until the business screen saves the parent.
    if (dynamic_cast<TfrmPadraoBusiness*>(window()))
        m_logPendente.push_back(*linha);
    else
        LogKovaHandle()->GravaLinha(*linha, dataSet->Connection());
}

// The items' data set joins other tables: the log goes under the object's own table.
QString TfraPadraoBusiness::TabelaLog() const
{
    return m_business ? m_business->GetMainTableName() : QString();
}

void TfraPadraoBusiness::GravaLogPendente(TKxConnection* connection)
{
    for (const TLogKovaHandle::TLinha& linha : m_logPendente)
        LogKovaHandle()->GravaLinha(linha, connection);
}

void TfraPadraoBusiness::kxdbgItensKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    if (key == Qt::Key_Delete && (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == Qt::ControlModifier)
        key = 0;
}

bool TfraPadraoBusiness::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == kxdbgItens && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        int key = keyEvent->key();
        kxdbgItensKeyDown(key, keyEvent->modifiers());
        if (key == 0) {
            event->accept();
            return true;
        }
    } else if (watched == parentWidget() && event->type() == QEvent::Resize && !parentWidget()->layout()) {
        setGeometry(parentWidget()->rect());
    }
    return QFrame::eventFilter(watched, event);
}
