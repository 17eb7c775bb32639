#include "frmdespesa.h"

#include "despesa.h"
#include "despesaaproprateio.h"
#include "despesadao.h"
#include "fradespesaaproprateio.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "lookupform.h"

#include <QGridLayout>
#include <QVBoxLayout>

TFrmDespesa::TFrmDespesa(QWidget* parent)
    : TfrmPadraoBusiness(parent)
{
    setObjectName(QStringLiteral("FrmDespesa"));
    setWindowTitle(QStringLiteral("Despesas"));

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* grade = new QGridLayout(pnlDados);
    grade->setContentsMargins(8, 24, 8, 8);
    grade->setVerticalSpacing(22);
    auto edit = [this](const char* nome, const QString& rotulo, const char* campo) {
        auto* e = new TKxDBEdit(pnlDados);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(rotulo);
        e->SetDataSource(DS);
        e->SetDataField(QString::fromLatin1(campo));
        return e;
    };
    edtCodigo = edit("edtCodigo", QStringLiteral("Código"), "PK_DESPESA");
    edtCodigo->setEnabled(false);
    edtData = edit("edtData", QStringLiteral("Data"), "DATA");
    lcDespesa = new TKxLocateCode(pnlDados);
    lcDespesa->setObjectName(QStringLiteral("lcDespesa"));
    lcDespesa->SetCaption(QStringLiteral("Despesa"));
    lcDespesa->LocateTable = QStringLiteral("AllClifor");
    lcDespesa->SetLocateKeyField(QStringLiteral("pk_clifor"));
    lcDespesa->SetLocateSearchFields(QStringLiteral("Nome"));
    lcDespesa->SetLocateDisplayField(QStringLiteral("Nome"));
    lcDespesa->SetLocateWhere(QStringLiteral("RECEITADESPESA = 'D'"));
    lcDespesa->SetDataSource(DS);
    lcDespesa->SetDataField(QStringLiteral("FK_CLIFOR"));
    edtValor = edit("edtValor", QStringLiteral("Valor"), "VALOR");
    lcStatus = new TKxLocateCode(pnlDados);
    lcStatus->setObjectName(QStringLiteral("lcStatus"));
    lcStatus->SetCaption(QStringLiteral("  Status"));
    lcStatus->LocateTable = QStringLiteral("DespesaStatus");
    lcStatus->SetLocateKeyField(QStringLiteral("pk_DespesaStatus"));
    lcStatus->SetLocateSearchFields(QStringLiteral("Descricao"));
    lcStatus->SetLocateDisplayField(QStringLiteral("Descricao"));
    lcStatus->SetDataSource(DS);
    lcStatus->SetDataField(QStringLiteral("FK_DESPESASTATUS"));
    lcStatus->setEnabled(false);
    edtObs = edit("edtObs", QStringLiteral("Observação"), "OBS");
    grade->addWidget(edtCodigo, 0, 0);
    grade->addWidget(edtData, 0, 1);
    grade->addWidget(lcDespesa, 0, 2, 1, 2);
    grade->addWidget(edtValor, 1, 0);
    grade->addWidget(lcStatus, 1, 1);
    grade->addWidget(edtObs, 1, 2, 1, 2);
    grade->setColumnStretch(3, 1);
    fraRateio = new TFraDespesaApropRateio(KxPagDados);
    pagina->addWidget(pnlDados);
    pagina->addWidget(fraRateio, 1);
    DS->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    AtualizaPainel();
}

TFrmDespesa::~TFrmDespesa()
{
    DS->OnStateChange = nullptr;
}

void TFrmDespesa::FormCreate()
{
    m_despesa = new TDespesa(this);
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_despesa);
    fraRateio->SetDespesa(m_despesa);
    fraRateio->SetBusiness(m_despesa->GetApropRateio(), BusinessDataSet());
}

void TFrmDespesa::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    KxProtege([&] {
        if (!m_pesquisaPronta) {
            m_pesquisaPronta = true;
            LookUpForm->SetSQL({TDespesaDAO::SqlPesquisa()});
            LookUpForm->ReturnFromField = QStringLiteral("Codigo");
        }
        if (LookUpForm->Form())
            LookUpForm->RefreshSearch();
        else
            LookUpForm->Execute();
    });
}

void TFrmDespesa::AtualizaPainel()
{
    const TDataSetState state = DS->State();
    const bool editando = state == dsEdit || state == dsInsert;
    pnlDados->setEnabled(editando);
    if (editando && isVisible())
        edtData->setFocus();
}
