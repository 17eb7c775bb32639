#include "frmconsultasimples.h"

#include "fraselemp.h"

#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmConsultaSimples::TFrmConsultaSimples(QWidget* parent) : TFormPadraoGeral(parent)
{
    setObjectName(QStringLiteral("FrmConsultaSimples"));
    SetCaption(QStringLiteral("Consulta"));
    resize(640, 480);

    auto* layout = new QVBoxLayout(this);
    page = new QTabWidget(this);
    page->setObjectName(QStringLiteral("page"));
    layout->addWidget(page, 1);

    tsParams = new QWidget;
    tsParams->setObjectName(QStringLiteral("tsParams"));
    auto* params = new QVBoxLayout(tsParams);
    fraSelEmp1 = new TfraSelEmp(tsParams);
    fraSelEmp1->setObjectName(QStringLiteral("fraSelEmp1"));
    params->addWidget(fraSelEmp1);
    gbParametros = new QGroupBox(QStringLiteral("Parâmetros"), tsParams);
    gbParametros->setObjectName(QStringLiteral("gbParametros"));
    params->addWidget(gbParametros, 1);
    page->addTab(tsParams, QStringLiteral("&Parâmetros"));

    tsResult = new QWidget;
    tsResult->setObjectName(QStringLiteral("tsResult"));
    auto* result = new QVBoxLayout(tsResult);
    dsMaster = new TKxDataSource(this);
    dsMaster->setObjectName(QStringLiteral("dsMaster"));
    MasterGrid = new TKxDbGrid(tsResult);
    MasterGrid->setObjectName(QStringLiteral("MasterGrid"));
    MasterGrid->SetColorTitle(QColor(0xA6, 0xCA, 0xF0));
    MasterGrid->SetColorOdd(Qt::white);
    MasterGrid->SetColorPair(QColor(0xFF, 0xFF, 0xE1));
    MasterGrid->SetDataSource(dsMaster);
    result->addWidget(MasterGrid);
    page->addTab(tsResult, QStringLiteral("&Resultados"));

    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    btnRes = new QPushButton(QStringLiteral("  &Executar"), this);
    btnRes->setObjectName(QStringLiteral("btnRes"));
    bar->addWidget(btnRes);
    layout->addLayout(bar);

    connect(btnRes, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btnResClick();
        });
    });
}

TFrmConsultaSimples::~TFrmConsultaSimples() = default;

void TFrmConsultaSimples::FormCreate()
{
    TFormPadraoGeral::FormCreate();
    m_variasEmpresas = true;
    EmpresasSelecionadas.clear();
    const TKxEmpresaSessao empresa = EmpresaSessao ? EmpresaSessao() : TKxEmpresaSessao();
    if (empresa.IdEmpresa != 0)
        EmpresasSelecionadas << QString::number(empresa.IdEmpresa);
    fraSelEmp1->ListaEmpresas = &EmpresasSelecionadas;
    fraSelEmp1->AtualizaTexto();
    page->setTabVisible(page->indexOf(tsResult), false);
    page->setCurrentWidget(tsParams);
}

void TFrmConsultaSimples::FormShow()
{
    TFormPadraoGeral::FormShow();
    btnRes->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
}

void TFrmConsultaSimples::SetVariasEmpresas(bool value)
{
    m_variasEmpresas = value;
    fraSelEmp1->SomenteUma = !value;
}

QString TFrmConsultaSimples::GetEmpresasSelecionadas() const
{
    QStringList keys;
    for (const QString& key : EmpresasSelecionadas) {
        const QString formatted = TfraSelEmp::FormataChave(key);
        if (formatted.isEmpty())
            throw EKxError(QStringLiteral("-Código de empresa inválido na seleção: \"%1\".").arg(key.trimmed()));
        keys << formatted;
    }
    return QStringLiteral("(") + keys.join(QStringLiteral(", ")) + QStringLiteral(")");
}

void TFrmConsultaSimples::btnResClick()
{
    page->setTabVisible(page->indexOf(tsResult), true);
    page->setCurrentWidget(tsResult);
}
