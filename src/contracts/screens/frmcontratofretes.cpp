/*
 * Edits freight contracts through a TCTRFrete business object, with a search on first activation
 * and a button that authorises the current contract or reverses its authorisation. The data
 * source's state and data callbacks drive AtualizaPainel, which keeps the fields and the button in
 * step with edit mode and the user's admin rights. An authorisation or reversal is applied to the
 * business object first and then saved through the navigator's save button.
 */
#include "frmcontratofretes.h"

#include "contratotelas.h"
#include "fracontratofretesvalores.h"

#include "contratofretes.h"
#include "cooperador.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "runtimesession.h"

#include <QGridLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Default check: true only when a logged cooperador exists and reports IsAdmin; callers also treat
// an empty function as "not administrator".
std::function<bool()> TFrmContratoFretes::EhAdministrador = [] {
    TCooperador* usuario = GetCooperador();
    return usuario && usuario->IsAdmin();
};

TFrmContratoFretes::TFrmContratoFretes(QWidget* parent)
    : TfrmPadraoBusiness(parent), m_frete(nullptr)
{
    using namespace contratotelas;
    setObjectName(QStringLiteral("FrmContratoFretes"));
    SetCaption(QStringLiteral("Contratos de fretes"));
    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* grade = new QGridLayout(pnlDados);
    grade->setContentsMargins(8, 24, 8, 8);
    grade->setVerticalSpacing(20);
    PK_ContratoFretes = Edit(pnlDados, DS, "PK_ContratoFretes", QStringLiteral("Código"),
                             QStringLiteral("PK_ContratoFretes"));
    PK_ContratoFretes->setReadOnly(true);
    PK_ContratoFretes->setMaximumWidth(100);
    DESCRICAO = Edit(pnlDados, DS, "DESCRICAO", QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"));
    Fk_transp = Busca(pnlDados, DS, "Fk_transp", QStringLiteral("Transportadora"), QStringLiteral("Fk_transp"),
                      QStringLiteral("AllCliFor"), QStringLiteral("Pk_CliFor"), QStringLiteral("Nome"),
                      QStringLiteral("Transportadora = '1'"));
    Datageracao = Edit(pnlDados, DS, "Datageracao", QStringLiteral("Data Geração"), QStringLiteral("Datageracao"));
    Datageracao->setReadOnly(true);
    Datavalidade = Edit(pnlDados, DS, "Datavalidade", QStringLiteral("Data Validade"), QStringLiteral("Datavalidade"));
    Dataautorizacao =
        Edit(pnlDados, DS, "Dataautorizacao", QStringLiteral("Data Autorização"), QStringLiteral("Dataautorizacao"));
    Fk_coopautorizacao = Busca(pnlDados, DS, "Fk_coopautorizacao", QStringLiteral("Autorizado por"),
                               QStringLiteral("Fk_coopautorizacao"), QStringLiteral("wfcooperador"),
                               QStringLiteral("Pk_Cooperador"), QStringLiteral("nome"));
    btnAutorizar = new QPushButton(QStringLiteral("Autorizar"), pnlDados);
    btnAutorizar->setObjectName(QStringLiteral("btnAutorizar"));
    grade->addWidget(PK_ContratoFretes, 0, 0);
    grade->addWidget(DESCRICAO, 0, 1, 1, 2);
    grade->addWidget(Fk_transp, 1, 0, 1, 3);
    grade->addWidget(Datageracao, 2, 0);
    grade->addWidget(Datavalidade, 2, 1);
    grade->addWidget(Fk_coopautorizacao, 3, 0, 1, 2);
    grade->addWidget(Dataautorizacao, 3, 2);
    grade->addWidget(btnAutorizar, 4, 2, Qt::AlignRight);
    grade->setColumnStretch(1, 1);
    pagina->addWidget(pnlDados);
    pgDados = new QTabWidget(KxPagDados);
    pgDados->setObjectName(QStringLiteral("pgDados"));
    auto* valores = new QWidget(pgDados);
    valores->setObjectName(QStringLiteral("tsValores"));
    auto* colunaValores = new QVBoxLayout(valores);
    fraValores = new TfraContratoFretesValores(valores);
    colunaValores->addWidget(fraValores);
    pgDados->addTab(valores, QStringLiteral("Valores"));
    pagina->addWidget(pgDados, 1);

    // The click runs inside KxProtege, so an error raised while authorising is handled there and
    // does not escape the Qt slot.
    connect(btnAutorizar, &QPushButton::clicked, this, [this] { KxProtege([&] { btnAutorizarClick(); }); });
    // Both a state change (browse to edit or insert) and a move to another record can change what
    // the panel should allow or how the button is labelled.
    DS->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    DS->OnDataChange = [this](TKxDataSource*, TKxField*) { AtualizaPainel(); };
}

TFrmContratoFretes::~TFrmContratoFretes()
{
    // The callbacks capture this, so they are cleared before the base class tears down DS;
    // otherwise a late notification would call AtualizaPainel on a half-destroyed form.
    DS->OnStateChange = nullptr;
    DS->OnDataChange = nullptr;
}

QString TFrmContratoFretes::SQLPesquisa()
{
    // LEFT JOIN keeps contracts that have no carrier in the list. The ID alias is the column
    // FormActivate reads back as the chosen key.
    return QStringLiteral("SELECT CF.PK_CONTRATOFRETES AS ID, CF.DESCRICAO AS \"Descrição\", "
                          "CF.DATAGERACAO AS \"Data Geração\", CF.DATAVALIDADE AS \"Data Validade\", "
                          "C.NOME AS \"Transportadora\" FROM CONTRATOFRETES CF "
                          "LEFT JOIN ALLCLIFOR C ON C.PK_CLIFOR = CF.FK_TRANSP");
}

void TFrmContratoFretes::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    m_frete = new TCTRFrete(this);
    // The business object must be set before the values frame receives its item rows and the
    // business dataset.
    SetBusiness(m_frete);
    fraValores->SetItens(m_frete->GetItens(), BusinessDataSet());
    // Sets the initial enabled state, since no state change has fired yet.
    AtualizaPainel();
}

void TFrmContratoFretes::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    // m_pesquisou makes the search open only on the first activation, not each time the window
    // regains focus.
    if (m_pesquisou)
        return;
    m_pesquisou = true;
    LookUpForm->ReturnFromField = QStringLiteral("ID");
    LookUpForm->SetSQL({SQLPesquisa()});
    LookUpForm->Execute();
}

void TFrmContratoFretes::AtualizaPainel()
{
    const TDataSetState estado = DS->State();
    const bool editando = estado == dsEdit || estado == dsInsert;
    // Fields can be changed only in edit or insert mode.
    pnlDados->setEnabled(editando);
    const bool administrador = EhAdministrador && EhAdministrador();
    btnAutorizar->setEnabled(editando && administrador);
    // The authorisation fields follow the admin flag alone, but they sit inside pnlDados, so they
    // can still be edited only while editing.
    Fk_coopautorizacao->setEnabled(administrador);
    Dataautorizacao->setEnabled(administrador);
    // The caption is only refreshed when the business object has a current record; otherwise it
    // keeps its last text.
    if (m_frete && m_frete->Active() && !m_frete->IsEmpty())
        btnAutorizar->setText(m_frete->Autorizado() ? QStringLiteral("Estornar") : QStringLiteral("Autorizar"));
}

void TFrmContratoFretes::btnAutorizarClick()
{
    const bool administrador = EhAdministrador && EhAdministrador();
    if (m_frete->Autorizado()) {
        if (Pergunta(QStringLiteral("Estornar autorização deste contrato?")) != IDYES)
            return;
        m_frete->Estorna(administrador);
    } else {
        if (Pergunta(QStringLiteral("Liberar o uso dos valores deste contrato?")) != IDYES)
            return;
        // Authorisation records the session's cooperador as the person who authorised the
        // contract.
        m_frete->Autoriza(RunTimeSession()->GetERPInfo()->IdCooperador, administrador);
    }
    // Pressing the navigator's save button writes the change just made to the business object.
    // Leaving before this step (answer not Yes) changes nothing.
    ToolNavigator1->ButtonClick(nbGravar);
}
