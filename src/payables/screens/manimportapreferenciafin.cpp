#include "manimportapreferenciafin.h"

#include "dmfin.h"
#include "finpreferenciahandle.h"
#include "finregistro.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TmanImportaPreferenciaFin::TmanImportaPreferenciaFin(QWidget* parent)
    : TFormPadraoGeral(parent)
{
    setObjectName(QStringLiteral("manImportaPreferenciaFin"));
    SetCaption(QStringLiteral("Importação de Preferência Financeira"));
    resize(900, 420);
    // The list shows the accounts and appropriations by name; a code not found shows empty.
    qOrigens.reset(TKxDataSet::CreateQuery(
        QStringLiteral("SELECT O.*, CC.CONTA AS CONTACREDITO, CD.CONTA AS CONTADEBITO, "
                       "AC.DESCRICAO AS APROPCREDITO, AD.DESCRICAO AS APROPDEBITO FROM (") +
        TFinPreferenciaHandle::SqlOrigensImportacao() +
        QStringLiteral(") O LEFT JOIN VIEWALLCONTACORRENTE CC ON CC.PK_CONTACORRENTE = O.FK_CONTACORRENTE_CREC "
                       "LEFT JOIN VIEWALLCONTACORRENTE CD ON CD.PK_CONTACORRENTE = O.FK_CONTACORRENTE_CPAG "
                       "LEFT JOIN FINAPROPFINAN AC ON AC.PK_APROPFINAN = O.FK_APROPFINAN_CREC "
                       "LEFT JOIN FINAPROPFINAN AD ON AD.PK_APROPFINAN = O.FK_APROPFINAN_CPAG"),
        this));
    dsOrigens = new TKxDataSource(this);
    dsOrigens->SetDataSet(qOrigens.get());

    auto* coluna = new QVBoxLayout(this);
    grdOrigens = new TKxDbGrid(this);
    grdOrigens->setObjectName(QStringLiteral("grdOrigens"));
    grdOrigens->SetDataSource(dsOrigens);
    grdOrigens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto col = &TKxDbGridColumn::SomenteLeitura;
    grdOrigens->Columns() = {
        col(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 180),
        col(QStringLiteral("FK_EMPRESAS"), QStringLiteral("Empresa"), 60),
        col(QStringLiteral("NOMEREDUZIDO"), QStringLiteral("Nome Empresa"), 120),
        col(QStringLiteral("FK_INDICE"), QStringLiteral("Índice"), 60),
        col(QStringLiteral("CONTACREDITO"), QStringLiteral("Conta Crédito"), 90),
        col(QStringLiteral("CONTADEBITO"), QStringLiteral("Conta Débito"), 90),
        col(QStringLiteral("APROPCREDITO"), QStringLiteral("Apropriação Crédito"), 120),
        col(QStringLiteral("APROPDEBITO"), QStringLiteral("Apropriação Débito"), 120),
        col(QStringLiteral("CONCILIARRETORNOCNAB"), QStringLiteral("Concilia Ret.CNAB"), 70),
        col(QStringLiteral("PRORROGARVENCTOPARATITULOS"), QStringLiteral("Prorroga Venc. Títulos"), 70),
        col(QStringLiteral("PRORROGARVENCTOPARAIMPOSTOS"), QStringLiteral("Prorroga Venc. Impostos"), 70),
        col(QStringLiteral("DISTRIBUICAOLUCROS"), QStringLiteral("Distribuição Lucros"), 70),
        col(QStringLiteral("ACEITAADIANTAMENTO"), QStringLiteral("Aceita Adiantamento"), 70),
        col(QStringLiteral("EXIGIRCENTROCUSTO"), QStringLiteral("Exigir Centro Custo"), 70),
        col(QStringLiteral("PK_PREFERENCIA"), QStringLiteral("Cód.Preferência"), 70)};
    grdOrigens->ColumnsChanged();
    coluna->addWidget(grdOrigens, 1);
    auto* botoes = new QHBoxLayout();
    btnImportar = new QPushButton(QStringLiteral("&Importar Dados"), this);
    btnImportar->setObjectName(QStringLiteral("btnImportar"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addStretch(1);
    botoes->addWidget(btnImportar);
    botoes->addWidget(btnCancelar);
    coluna->addLayout(botoes);
    connect(btnImportar, &QPushButton::clicked, this, [this] { btnImportarClick(); });
    connect(grdOrigens, &QAbstractItemView::doubleClicked, this, [this] { btnImportarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TmanImportaPreferenciaFin::~TmanImportaPreferenciaFin() = default;

void TmanImportaPreferenciaFin::FormShow()
{
    TFormPadraoGeral::FormShow();
    KxProtege([&] {
        qOrigens->Close();
        qOrigens->Open();
    });
}

void TmanImportaPreferenciaFin::btnImportarClick()
{
    TKxDataSet* preferencia = DmFin()->qFinPreferencia;
    if (preferencia->State() == dsEdit) {
        Mensagem(QStringLiteral("Processo somente autorizado na inclusão de uma nova preferência financeira !"));
        return;
    }
    if (!qOrigens->Active() || qOrigens->IsEmpty())
        return;
    try {
        TFinPreferenciaHandle::Importa(qOrigens->FieldByName(QStringLiteral("PK_PREFERENCIA"))->AsInteger(), preferencia,
                                       DmFin()->qPreferenciaImposto, TFinRegistro::EmpresaDaSessao());
    } catch (const EKxAbort&) {
        return;
    } catch (const EKxError& erro) {
        Mensagem(erro.Message());
    }
    accept();
}
