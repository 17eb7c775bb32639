#include "frmpadraobusiness.h"

#include "frapadraobusiness.h"

#include "business.h"
#include "cooperador.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"

#include <QLayout>
#include <QTabWidget>

TfrmPadraoBusiness::TfrmPadraoBusiness(QWidget* parent) : TFormPadraoSql(parent)
{
    ToolNavigator1->ActionCommit = false;
    LookUpForm = new TLookUpForm(KxPagPesquisa);
    LookUpForm->setObjectName(QStringLiteral("LookUpForm"));
    LookUpForm->Title = QStringLiteral("Pesquisar ...");
    LookUpForm->AgregateForm = true;
    LookUpForm->SetShowFilters(true);
    LookUpForm->ShowNavigator = true;
    LookUpForm->CheckBoxes = false;
    LookUpForm->SetConnection(TKxConnection::GetDefault());
    DS = new TKxDataSource(this);
    DS->setObjectName(QStringLiteral("DS"));
    DS->AutoEdit = false;
}

TfrmPadraoBusiness::~TfrmPadraoBusiness()
{
    DS->SetDataSet(nullptr);
}

void TfrmPadraoBusiness::FormCreate()
{
    TFormPadraoSql::FormCreate();
    SetPaginaAtiva(0);
    LookUpForm->SetConnection(TKxConnection::GetDefault());
    PermiteExcluir = false;
    LookUpForm->UsuarioConfig = GetCooperador()->Login();
}

void TfrmPadraoBusiness::FormShow()
{
    const bool primeira = PrimeiraExibicao();
    TFormPadraoSql::FormShow();
    // The search page holds the search itself, run once it has its size.
    if (primeira && !LookUpForm->Form() && !LookUpForm->SQL().join(QString()).trimmed().isEmpty()) {
        if (QLayout* layout = this->layout())
            layout->activate();
        KxProtege([&] {
            LookUpForm->Execute();
        });
    }
}

void TfrmPadraoBusiness::SetBusiness(TBusiness* business)
{
    m_business = business;
    m_businessDataSet = business ? business->GetInternalDataSet() : nullptr;
    DS->SetDataSet(m_businessDataSet);
    if (business)
        business->OnValidationError = [this](TBusiness* sender) { ShowValidationErrors(sender); };
    ToolNavigator1->SetKxDataSet(m_businessDataSet);
}

bool TfrmPadraoBusiness::CarregaBusiness(const QVariant& key)
{
    if (!m_business)
        return false;
    // The items' unsaved changes are dropped with the reload, and so are their log rows.
    for (TfraPadraoBusiness* frame : findChildren<TfraPadraoBusiness*>())
        frame->LimpaLogPendente();
    return m_business->LoadByPk(key);
}

QVariant TfrmPadraoBusiness::ChaveEscolhida() const
{
    const QString chosen = LookUpForm->ValorSelecionado.trimmed();
    return chosen.isEmpty() ? QVariant(-1) : QVariant(chosen);
}

QString TfrmPadraoBusiness::TabelaLogBusiness() const
{
    if (!TabelaLog().trimmed().isEmpty())
        return TabelaLog().trimmed();
    return m_business ? m_business->GetMainTableName() : QString();
}

void TfrmPadraoBusiness::KxPagPesquisaShow()
{
    TFormPadraoSql::KxPagPesquisaShow();
    if (m_business)
        m_business->Close();
}

void TfrmPadraoBusiness::KxPagDadosShow()
{
    TFormPadraoSql::KxPagDadosShow();
    PKAtual = ChaveEscolhida();
    CarregaBusiness(PKAtual);
}

bool TfrmPadraoBusiness::KxPageControlChanging()
{
    if (!PermiteSairEdicao(KxPageControl, ToolNavigator1))
        return false;
    // A capture returns the record chosen in the search.
    if (ModoCaptura())
        CarregaBusiness(ChaveEscolhida());
    return true;
}

void TfrmPadraoBusiness::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavNovo:
        CarregaBusiness(-1);
        break;
    case kxNavEditar:
    case kxNavCancelar:
        CarregaBusiness(PKAtual);
        break;
    case kxNavDeletar:
        if (!PermiteExcluir)
            throw EKxError(QStringLiteral("-Operação não permitida!"));
        if (Pergunta(PerguntaExclusao) != IDYES)
            trap = false;
        else if (m_businessDataSet)
            GuardaRegistroExcluido(m_businessDataSet, TabelaLogBusiness());
        break;
    default:
        break;
    }
}

void TfrmPadraoBusiness::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    Q_UNUSED(erroTrans);
    // The log is written with the save, inside its transaction, so that a
    // failed save leaves none.
    AnotaOperacao(operation);
    if (operation == kxNavDeletar || operation == kxNavGravar)
        SalvaBusiness(operation);
}

void TfrmPadraoBusiness::SalvaBusiness(int operation)
{
    if (!m_business)
        return;
    if (operation == kxNavGravar && !VerificaFechamento(m_businessDataSet)) {
        try {
            m_business->Edit();
        } catch (...) {
        }
        throw EKxAbort();
    }
    try {
        TKxTransacao transacao(TKxConnection::GetDefault());
        m_business->Post();
        m_business->ApplyUpdates(0);
        GravaLogDados(m_businessDataSet, operation, TabelaLogBusiness());
        const auto frames = findChildren<TfraPadraoBusiness*>();
        for (TfraPadraoBusiness* frame : frames)
            frame->GravaLogPendente(TKxConnection::GetDefault());
        transacao.Commit();
        for (TfraPadraoBusiness* frame : frames)
            frame->LimpaLogPendente();
    } catch (...) {
        // The database kept what it had: a refused record goes back to editing
        // with the user's changes, a refused delete shows the record again.
        try {
            if (operation == kxNavGravar)
                m_business->Edit();
            else
                CarregaBusiness(PKAtual);
        } catch (...) {
        }
        throw;
    }
    PKAtual = m_business->PKValue();
}
