#include "manlocalpadrao.h"

#include "dmlocal.h"
#include "kxcampodigitado.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"

#include <QCloseEvent>
#include <QTabWidget>
#include <QVBoxLayout>

TManLocalPadrao::TManLocalPadrao(QWidget* parent, TKxDataSet* TDmLocal::*dataSet, const QString& parametro,
                                 const QString& campoRetorno)
    : TFormPadraoSql(parent), m_dm(new TDmLocal(this)), m_parametro(parametro), m_campoRetorno(campoRetorno)
{
    m_dataSet = m_dm->*dataSet;
    CriaComponentes(campoRetorno);
}

TManLocalPadrao::TManLocalPadrao(QWidget* parent, TKxDataSet* dataSet, const QString& parametro,
                                 const QString& campoRetorno)
    : TFormPadraoSql(parent), m_dm(nullptr), m_dataSet(dataSet), m_parametro(parametro), m_campoRetorno(campoRetorno)
{
    CriaComponentes(campoRetorno);
}

void TManLocalPadrao::CriaComponentes(const QString& campoRetorno)
{
    DS = new TKxDataSource(this);
    DS->setObjectName(QStringLiteral("DS"));
    DS->SetDataSet(m_dataSet);

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->ReturnFromField = campoRetorno;
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = true;
    LookUpForm1->ShowButtons = false;
    if (auto* layout = qobject_cast<QVBoxLayout*>(KxPagPesquisa->layout()))
        layout->addWidget(LookUpForm1);

    pnlEdit = new QWidget(KxPagDados);
    pnlEdit->setObjectName(QStringLiteral("pnlEdit"));
    auto* dados = new QVBoxLayout(KxPagDados);
    dados->setContentsMargins(12, 12, 12, 12);
    dados->addWidget(pnlEdit, 1);
}

TManLocalPadrao::~TManLocalPadrao() = default;

void TManLocalPadrao::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(m_dataSet);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    pnlEdit->setEnabled(false);
}

void TManLocalPadrao::FormShow()
{
    TFormPadraoSql::FormShow();
    // Every showing lists the records again.
    KxProtege([&] {
        if (LookUpForm1->Form())
            LookUpForm1->RefreshSearch();
        else
            LookUpForm1->Execute();
    });
}

void TManLocalPadrao::FormDestroy()
{
    TFormPadraoSql::FormDestroy();
    FechaDados();
}

void TManLocalPadrao::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    TFormPadraoSql::closeEvent(event);
}

QString TManLocalPadrao::ChaveEscolhida() const
{
    const QString key = LookUpForm1->GetFieldValue(m_campoRetorno).trimmed();
    return key.isEmpty() ? QStringLiteral("-1") : key;
}

QVariant TManLocalPadrao::ValorParametro(const QString& chave) const
{
    bool ok = false;
    const int id = chave.toInt(&ok);
    return ok ? id : -1;
}

void TManLocalPadrao::AbreDados(const QString& chave)
{
    m_dataSet->Close();
    m_dataSet->SetParamByName(m_parametro, ValorParametro(chave));
    m_dataSet->Open();
}

void TManLocalPadrao::FechaDados()
{
    m_dataSet->Close();
}

void TManLocalPadrao::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() == KxPagPesquisa) {
        FechaDados();
        if (LookUpForm1->Form())
            LookUpForm1->RefreshSearch();
    } else {
        AbreDados(ChaveEscolhida());
        pnlEdit->setEnabled(false);
    }
}

bool TManLocalPadrao::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

bool TManLocalPadrao::Inserindo() const
{
    return m_dataSet->Active() && m_dataSet->State() == dsInsert;
}

bool TManLocalPadrao::CampoVazio(const QString& fieldName) const
{
    TKxField* field = m_dataSet->FieldByName(fieldName);
    if (field->IsNull() || field->AsString().trimmed().isEmpty())
        return true;
    // An integer key of another table shows 0 when empty, and is written as no reference at all.
    const bool chave = fieldName.startsWith(QLatin1String("FK_"), Qt::CaseInsensitive);
    const TFieldType type = field->DataType();
    return chave && (type == ftSmallint || type == ftInteger || type == ftLargeint) && field->AsLargeInt() == 0;
}

TManLocalPadrao::TRegra TManLocalPadrao::RegraVazio(QWidget* control, const QString& fieldName,
                                                    const QString& caption) const
{
    return {control, [this, fieldName] { return CampoVazio(fieldName); },
            [caption] { MensagemCampoEmBranco(caption); }};
}

void TManLocalPadrao::Foca(QWidget* control)
{
    if (control && control->isEnabled() && control->isVisible())
        control->setFocus();
}

bool TManLocalPadrao::ValidaDados(QWidget* control)
{
    // A field is checked as the user leaves it after typing; else on saving.
    if (control != nullptr && KxSoPassou(control))
        return true;
    for (const TRegra& regra : Regras()) {
        if (control && control != regra.Control)
            continue;
        if (!regra.Falha())
            continue;
        if (KxPageControl->currentWidget() != KxPagDados)
            KxPageControl->setCurrentWidget(KxPagDados);
        regra.Mostra();
        Foca(regra.Control);
        return false;
    }
    return true;
}

void TManLocalPadrao::ValidaAoSair(QWidget* control)
{
    auto* exit = dynamic_cast<TKxExitControl*>(control);
    if (!exit)
        return;
    exit->OnExit = [this](QWidget* sender) {
        // Cancelling drops the record: its checks would only keep the user in it.
        if (ToolNavigator1->hasFocus() && ToolNavigator1->UltimaOperacao() == kxNavCancelar)
            return;
        const TDataSetState state = m_dataSet->Active() ? m_dataSet->State() : dsInactive;
        if ((state == dsInsert || state == dsEdit) && !ValidaDados(sender))
            throw EKxAbort();
    };
}

void TManLocalPadrao::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        trap = ValidaDados();
        break;
    default:
        break;
    }
}

void TManLocalPadrao::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        pnlEdit->setEnabled(true);
        IniciouEdicao(operation == kxNavNovo);
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavDeletar && AvisaErroExcluir())
                MensagemErroExcluir();
            else if (operation == kxNavGravar && AvisaErroGravar())
                MensagemErroGravar();
            break;
        }
        {
            TKxConnection* connection = m_dataSet->Connection() ? m_dataSet->Connection() : TKxConnection::GetDefault();
            if (connection->InTransaction())
                connection->Commit();
        }
        pnlEdit->setEnabled(false);
        TerminouEdicao();
        break;
    case kxNavCancelar:
        pnlEdit->setEnabled(false);
        TerminouEdicao();
        break;
    default:
        break;
    }
}
