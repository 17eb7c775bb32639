#include "frmibptax.h"

#include "camposfiscais.h"
#include "ipbtax.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxexception.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "lookupform.h"

#include <QGridLayout>
#include <QVBoxLayout>

TFrmIbptax::TFrmIbptax(QWidget* parent)
    : TfrmPadraoBusiness(parent)
    , m_ipbtax(new TIpbtax(this))
{
    setObjectName(QStringLiteral("FrmIbptax"));
    SetCaption(QStringLiteral("FrmIbptax"));
    LookUpForm->ReturnFromField = QStringLiteral("PK_IPBTAX");
    LookUpForm->SetSQL({QStringLiteral("Select * From Ipbtax")});

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnl = new QWidget(KxPagDados);
    pnl->setObjectName(QStringLiteral("pnl"));
    auto* grade = new QGridLayout(pnl);
    grade->setContentsMargins(8, 24, 8, 8);
    grade->setVerticalSpacing(24);
    PK_IPBTAX =
        NovoCampoFiscal(pnl, DS, QStringLiteral("PK_IPBTAX"), QStringLiteral("Código"), QStringLiteral("PK_IPBTAX"));
    PK_IPBTAX->SetReadOnly(true);
    NCM = NovoCampoFiscal(pnl, DS, QStringLiteral("NCM"), QStringLiteral("NCM"), QStringLiteral("NCM"));
    Descricao =
        NovoCampoFiscal(pnl, DS, QStringLiteral("Descricao"), QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"));
    ALIQFED =
        NovoCampoFiscal(pnl, DS, QStringLiteral("ALIQFED"), QStringLiteral("% Federal"), QStringLiteral("ALIQFED"));
    ALIQEST =
        NovoCampoFiscal(pnl, DS, QStringLiteral("ALIQEST"), QStringLiteral("% Estadual"), QStringLiteral("ALIQEST"));
    ALIQMUN =
        NovoCampoFiscal(pnl, DS, QStringLiteral("ALIQMUN"), QStringLiteral("% Municipal"), QStringLiteral("ALIQMUN"));
    ALIQIMPORT = NovoCampoFiscal(pnl, DS, QStringLiteral("ALIQIMPORT"), QStringLiteral("% Importação"),
                                 QStringLiteral("ALIQIMPORT"));
    FK_UF = NovoLocateFiscal(pnl, DS, QStringLiteral("FK_UF"), QStringLiteral("Estado"), QStringLiteral("UF"),
                             QStringLiteral("AllUF"), QStringLiteral("Pk_UF"), QStringLiteral("Estado"));
    FK_UF->SetLocateDisplayField(QStringLiteral("Estado"));
    grade->addWidget(PK_IPBTAX, 0, 0);
    grade->addWidget(NCM, 0, 1);
    grade->addWidget(Descricao, 1, 0, 1, 4);
    grade->addWidget(ALIQFED, 2, 0);
    grade->addWidget(ALIQEST, 2, 1);
    grade->addWidget(ALIQMUN, 2, 2);
    grade->addWidget(ALIQIMPORT, 2, 3);
    grade->addWidget(FK_UF, 3, 0, 1, 2);
    pagina->addWidget(pnl);
    pagina->addStretch(1);

    DS->OnStateChange = [this](TKxDataSource*) { pnl->setEnabled(DS->State() == dsEdit || DS->State() == dsInsert); };
    pnl->setEnabled(false);
}

TFrmIbptax::~TFrmIbptax()
{
    DS->OnStateChange = nullptr;
}

void TFrmIbptax::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_ipbtax);
}

void TFrmIbptax::FormShow()
{
    TfrmPadraoBusiness::FormShow();
    KxProtege([&] {
        if (LookUpForm->Form())
            LookUpForm->RefreshSearch();
    });
}
