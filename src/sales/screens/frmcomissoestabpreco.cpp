#include "frmcomissoestabpreco.h"

#include "comissoestabpreco.h"
#include "comissoestabprecoitem.h"
#include "fracomissoestabpreco.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QGridLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmcomissoestabpreco {

const QStringList kPesquisa = {
    QStringLiteral("select pk_comissoestabpreco as ID, c.descricao, t.descricao as \"Tabela Preço\", "
                   "datageracao as \"Data Geração\" from comissoestabpreco c left join fattabpreco t on "
                   "t.pk_tabpreco=c.fk_tabpreco")};

} // namespace frmcomissoestabpreco

TfrmComissoesTabPreco::TfrmComissoesTabPreco(QWidget* parent)
    : TfrmPadraoBusiness(parent), m_comissoes(new TComissoesTabPreco(this))
{
    setObjectName(QStringLiteral("frmComissoesTabPreco"));
    SetCaption(QStringLiteral("Comissões por Tabela de preço"));
    LookUpForm->ReturnFromField = QStringLiteral("ID");
    LookUpForm->SetSQL(frmcomissoestabpreco::kPesquisa);

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* grade = new QGridLayout(pnlDados);
    grade->setContentsMargins(8, 24, 8, 8);
    grade->setVerticalSpacing(24);
    edtId = new TKxDBEdit(pnlDados);
    edtId->setObjectName(QStringLiteral("edtId"));
    edtId->SetCaption(QStringLiteral("Id"));
    edtId->SetDataSource(DS);
    edtId->SetDataField(QStringLiteral("PK_COMISSOESTABPRECO"));
    edtId->SetReadOnly(true);
    edtId->setMaximumWidth(100);
    edtTabPreco = new TKxLocateCode(pnlDados);
    edtTabPreco->setObjectName(QStringLiteral("edtTabPreco"));
    edtTabPreco->SetCaption(QStringLiteral("Tabela de Preço"));
    edtTabPreco->LocateTable = QStringLiteral("FATTABPRECO");
    edtTabPreco->SetLocateKeyField(QStringLiteral("PK_TABPRECO"));
    edtTabPreco->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    edtTabPreco->SetLocateDisplayField(QStringLiteral("DESCRICAO"));
    edtTabPreco->SetLocateWhere(QStringLiteral("ativo='1'"));
    edtTabPreco->SetDataSource(DS);
    edtTabPreco->SetDataField(QStringLiteral("FK_TABPRECO"));
    edtDescricao = new TLabelDBEdit(pnlDados);
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    edtDescricao->SetCaption(QStringLiteral("Descrição"));
    edtDescricao->SetDataSource(DS);
    edtDescricao->SetDataField(QStringLiteral("DESCRICAO"));
    connect(edtDescricao, &QLineEdit::textEdited, this, [this](const QString& texto) {
        const QString maiusculo = texto.toUpper();
        if (maiusculo != texto) {
            const int cursor = edtDescricao->cursorPosition();
            edtDescricao->setText(maiusculo);
            edtDescricao->setCursorPosition(cursor);
        }
    });
    chkAtivo = new TLabelDbCheckBox(pnlDados);
    chkAtivo->setObjectName(QStringLiteral("chkAtivo"));
    chkAtivo->setText(QStringLiteral("Ativo"));
    chkAtivo->SetValueChecked(QStringLiteral("1"));
    chkAtivo->SetValueUnchecked(QStringLiteral("0"));
    chkAtivo->SetDataSource(DS);
    chkAtivo->SetDataField(QStringLiteral("ATIVO"));
    grade->addWidget(edtId, 0, 0);
    grade->addWidget(edtTabPreco, 0, 1, 1, 2);
    grade->addWidget(edtDescricao, 1, 0, 1, 2);
    grade->addWidget(chkAtivo, 1, 2);
    grade->setColumnStretch(1, 1);
    pagina->addWidget(pnlDados);

    pcGrupos = new QTabWidget(KxPagDados);
    pcGrupos->setObjectName(QStringLiteral("pcGrupos"));
    tsGrupos = new QWidget;
    tsGrupos->setObjectName(QStringLiteral("tsGrupos"));
    new QVBoxLayout(tsGrupos);
    tsGrupos->layout()->setContentsMargins(0, 0, 0, 0);
    pcGrupos->addTab(tsGrupos, QStringLiteral("Grupos"));
    pagina->addWidget(pcGrupos, 1);
    FraComissoesTabPreco = new TFraComissoesTabPreco(tsGrupos);
    FraComissoesTabPreco->setObjectName(QStringLiteral("FraComissoesTabPreco"));
    tsGrupos->layout()->addWidget(FraComissoesTabPreco);

    DS->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    AtualizaPainel();
}

TfrmComissoesTabPreco::~TfrmComissoesTabPreco()
{
    DS->OnStateChange = nullptr;
}

void TfrmComissoesTabPreco::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_comissoes);
    FraComissoesTabPreco->SetBusiness(m_comissoes->GetItens(), BusinessDataSet());
}

void TfrmComissoesTabPreco::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    KxProtege([&] {
        if (LookUpForm->Form())
            LookUpForm->RefreshSearch();
    });
}

void TfrmComissoesTabPreco::KxPagDadosShow()
{
    TfrmPadraoBusiness::KxPagDadosShow();
    const TDataSetState state = DS->State();
    if (state == dsEdit || state == dsInsert)
        pcGrupos->setCurrentWidget(tsGrupos);
}

void TfrmComissoesTabPreco::AtualizaPainel()
{
    const TDataSetState state = DS->State();
    pnlDados->setEnabled(state == dsEdit || state == dsInsert);
}
