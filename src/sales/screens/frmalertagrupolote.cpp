#include "frmalertagrupolote.h"

#include "grupoloteregistroalerta.h"

#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbmemo.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "lookupform.h"

#include <QGridLayout>
#include <QVBoxLayout>

TFrmAlertaGrupoLote::TFrmAlertaGrupoLote(QWidget* parent)
    : TfrmPadraoBusiness(parent), m_alerta(new TGrupoLoteRegistroAlerta(this))
{
    setObjectName(QStringLiteral("FrmAlertaGrupoLote"));
    SetCaption(QStringLiteral("Controle de alertas"));
    LookUpForm->ReturnFromField = QStringLiteral("ID");
    LookUpForm->SetSQL({TGrupoLoteRegistroAlerta::SqlPesquisa()});
    LookUpForm->BeforeExecute = [](TLookUpForm* busca) { busca->SetSQL({TGrupoLoteRegistroAlerta::SqlPesquisa()}); };

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* grade = new QGridLayout(pnlDados);
    grade->setContentsMargins(8, 24, 8, 8);
    grade->setVerticalSpacing(24);
    auto edit = [this](const char* nome, const QString& rotulo, const char* campo) {
        auto* e = new TKxDBEdit(pnlDados);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(rotulo);
        e->SetDataSource(DS);
        e->SetDataField(QString::fromLatin1(campo));
        return e;
    };
    ldbPK_GrupoProd = edit("ldbPK_GrupoProd", QStringLiteral("Código"), "PK_GRUPOLOTEREGISTROALERTA");
    ldbPK_GrupoProd->SetReadOnly(true);
    ldbPK_GrupoProd->setMaximumWidth(120);
    KxLocateCode1 = new TKxLocateCode(pnlDados);
    KxLocateCode1->setObjectName(QStringLiteral("KxLocateCode1"));
    KxLocateCode1->SetCaption(QStringLiteral("Lote de registros"));
    KxLocateCode1->LocateTable = QStringLiteral("GRUPOLOTE");
    KxLocateCode1->SetLocateKeyField(QStringLiteral("PK_GRUPOLOTE"));
    KxLocateCode1->SetLocateSearchFields(QStringLiteral("DATAENTRADA"));
    KxLocateCode1->SetLocateDisplayField(QStringLiteral("DATAENTRADA"));
    KxLocateCode1->SetDataSource(DS);
    KxLocateCode1->SetDataField(QStringLiteral("FK_GRUPOLOTE"));
    QTDPEDIDA = edit("QTDPEDIDA", QStringLiteral("Quantidade minima"), "QTDEMINIMA");
    QTDPEDIDA->setMaximumWidth(160);
    LabelDBEdit2 = edit("LabelDBEdit2", QStringLiteral("Assunto do Email"), "ASSUNTOEMAIL");
    OBSERVACOES = new TKxDBMemo(pnlDados);
    OBSERVACOES->setObjectName(QStringLiteral("OBSERVACOES"));
    OBSERVACOES->SetDataSource(DS);
    OBSERVACOES->SetDataField(QStringLiteral("CORPOEMAIL"));
    OBSERVACOES->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grade->addWidget(ldbPK_GrupoProd, 0, 0);
    grade->addWidget(KxLocateCode1, 1, 0, 1, 2);
    grade->addWidget(QTDPEDIDA, 2, 0);
    grade->addWidget(LabelDBEdit2, 3, 0, 1, 2);
    grade->addWidget(OBSERVACOES, 4, 0, 1, 2);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(4, 1);
    pagina->addWidget(pnlDados, 1);

    DS->OnStateChange = [this](TKxDataSource*) { DSDataChange(); };
    DS->OnDataChange = [this](TKxDataSource*, TKxField*) { DSDataChange(); };
    DSDataChange();
}

TFrmAlertaGrupoLote::~TFrmAlertaGrupoLote()
{
    DS->OnStateChange = nullptr;
    DS->OnDataChange = nullptr;
    LookUpForm->BeforeExecute = nullptr;
}

void TFrmAlertaGrupoLote::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_alerta);
    PermiteExcluir = true;
}

void TFrmAlertaGrupoLote::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    KxProtege([&] {
        if (LookUpForm->Form())
            LookUpForm->RefreshSearch();
    });
}

void TFrmAlertaGrupoLote::DSDataChange()
{
    const TDataSetState estado = DS->State();
    pnlDados->setEnabled(estado == dsEdit || estado == dsInsert);
}
