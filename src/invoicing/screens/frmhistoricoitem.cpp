#include "frmhistoricoitem.h"

#include "historicoitem.h"

#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbmemo.h"
#include "kxlocatecode.h"
#include "lookupform.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

TFrmHistoricoItem::TFrmHistoricoItem(QWidget* parent)
    : TfrmPadraoBusiness(parent), m_historico(new THistoricoItem(this))
{
    setObjectName(QStringLiteral("FrmHistoricoItem"));
    SetCaption(QStringLiteral("Historico do Item"));
    LookUpForm->ReturnFromField = QStringLiteral("Código");
    LookUpForm->SetSQL({QStringLiteral(
        "Select Pk_Historico as \"Código\", Descricao as \"Descrição\" From HistoricoItem")});

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnl = new QWidget(KxPagDados);
    pnl->setObjectName(QStringLiteral("pnl"));
    auto* grade = new QGridLayout(pnl);
    grade->setContentsMargins(8, 24, 8, 8);
    grade->setVerticalSpacing(24);
    Pk_Historico = new TKxDBEdit(pnl);
    Pk_Historico->setObjectName(QStringLiteral("Pk_Historico"));
    Pk_Historico->SetCaption(QStringLiteral("Código"));
    Pk_Historico->SetDataSource(DS);
    Pk_Historico->SetDataField(QStringLiteral("PK_historico"));
    Pk_Historico->SetReadOnly(true);
    Pk_Historico->setMaximumWidth(100);
    LabelDBEdit1 = new TKxDBEdit(pnl);
    LabelDBEdit1->setObjectName(QStringLiteral("LabelDBEdit1"));
    LabelDBEdit1->SetCaption(QStringLiteral("Descrição"));
    LabelDBEdit1->SetDataSource(DS);
    LabelDBEdit1->SetDataField(QStringLiteral("Descricao"));
    FK_PRODUTO = new TKxLocateCode(pnl);
    FK_PRODUTO->setObjectName(QStringLiteral("FK_PRODUTO"));
    FK_PRODUTO->SetCaption(QStringLiteral("Produto"));
    FK_PRODUTO->LocateTable = QStringLiteral("FatProduto");
    FK_PRODUTO->SetLocateKeyField(QStringLiteral("PK_PRODUTO"));
    FK_PRODUTO->SetLocateSearchFields(QStringLiteral("Descricao"));
    FK_PRODUTO->SetLocateWhere(QStringLiteral("PRODATIVO='1'"));
    FK_PRODUTO->SetDataSource(DS);
    FK_PRODUTO->SetDataField(QStringLiteral("FK_PRODUTO"));
    auto* rotulo = new QLabel(QString::fromUtf8("Observação"), pnl);
    OBSERVACAO = new TKxDBMemo(pnl);
    OBSERVACAO->setObjectName(QStringLiteral("OBSERVACAO"));
    OBSERVACAO->SetDataSource(DS);
    OBSERVACAO->SetDataField(QStringLiteral("OBSERVACAO"));
    grade->addWidget(Pk_Historico, 0, 0);
    grade->addWidget(LabelDBEdit1, 1, 0, 1, 2);
    grade->addWidget(FK_PRODUTO, 2, 0, 1, 2);
    grade->addWidget(rotulo, 3, 0);
    grade->addWidget(OBSERVACAO, 4, 0, 1, 2);
    grade->setColumnStretch(1, 1);
    pagina->addWidget(pnl, 1);

    DS->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    AtualizaPainel();
}

TFrmHistoricoItem::~TFrmHistoricoItem()
{
    DS->OnStateChange = nullptr;
}

void TFrmHistoricoItem::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_historico);
}

void TFrmHistoricoItem::AtualizaPainel()
{
    const TDataSetState state = DS->State();
    pnl->setEnabled(state == dsEdit || state == dsInsert);
}
