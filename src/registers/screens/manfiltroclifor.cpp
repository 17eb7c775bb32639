#include "manfiltroclifor.h"

#include "dmcli.h"
#include "kxcampodigitado.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

TManFiltroCliFor::TManFiltroCliFor(QWidget* parent)
    : TFormPadraoSql(parent), m_dm(CriaDmCli(QCoreApplication::instance()))
{
    setObjectName(QStringLiteral("ManFiltroCliFor"));
    SetCaption(QStringLiteral("Filtros de Clientes e Fornecedores"));

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral("select PK_FiltroCliFor as Codigo, Descricao  from FatFiltroCliFor")});
    LookUpForm1->ReturnFromField = QStringLiteral("Codigo");
    LookUpForm1->Title = QStringLiteral("Pesquisar...");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = true;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* linha = new QHBoxLayout(pnlDados);
    linha->setContentsMargins(12, 28, 12, 8);
    edtCodigo = new TLabelDBEdit(pnlDados);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->SetCaption(QStringLiteral("Código"));
    edtCodigo->SetDataSource(m_dm->dsFiltroCliFor);
    edtCodigo->SetDataField(QStringLiteral("PK_FILTROCLIFOR"));
    edtDescricao = new TLabelDBEdit(pnlDados);
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    edtDescricao->SetCaption(QStringLiteral("Descrição"));
    edtDescricao->SetDataSource(m_dm->dsFiltroCliFor);
    edtDescricao->SetDataField(QStringLiteral("DESCRICAO"));
    linha->addWidget(edtCodigo, 1);
    linha->addWidget(edtDescricao, 4);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados)) {
        layout->addWidget(pnlDados);
        layout->addStretch(1);
    }

    edtCodigo->OnExit = [this](QWidget*) { ValidaDados(edtCodigo); };
    edtDescricao->OnExit = [this](QWidget*) { ValidaDados(edtDescricao); };
}

TManFiltroCliFor::~TManFiltroCliFor() = default;

void TManFiltroCliFor::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(m_dm->qFiltroCliFor);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    pnlDados->setEnabled(false);
}

void TManFiltroCliFor::FormShow()
{
    TFormPadraoSql::FormShow();
    // The search runs when the screen is first shown.
    if (!m_pesquisaFeita && KxPageControl->currentWidget() == KxPagPesquisa) {
        m_pesquisaFeita = true;
        KxProtege([&] {
            LookUpForm1->Execute();
        });
    }
}

void TManFiltroCliFor::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    if (m_dm->qFiltroCliFor->Active())
        m_dm->qFiltroCliFor->Close();
    TFormPadraoSql::closeEvent(event);
}

void TManFiltroCliFor::ValidaDados(QWidget* campo)
{
    TKxDataSet* filtro = m_dm->qFiltroCliFor;
    if (!filtro->Active())
        return;
    // A field is checked as the user leaves it after typing; else on saving.
    if (campo != nullptr && KxSoPassou(campo))
        return;
    const QString codigo = filtro->FieldByName(QStringLiteral("PK_FILTROCLIFOR"))->AsString().trimmed();
    auto recusa = [](QWidget* controle, const QString& mensagem, bool emBranco) {
        if (emBranco)
            MensagemCampoEmBranco(mensagem);
        else
            Mensagem(mensagem, 0);
        controle->setFocus();
        throw EKxAbort();
    };
    if (campo == nullptr || campo == edtCodigo) {
        if (codigo.isEmpty())
            recusa(edtCodigo, QStringLiteral("Codigo"), true);
        if (filtro->State() == dsInsert
            && RecordExistsByValues(TKxConnection::GetDefault(), QStringLiteral("FATFILTROCLIFOR"),
                                    {QStringLiteral("PK_FILTROCLIFOR")}, {codigo}))
            recusa(edtCodigo, QStringLiteral("O Codigo ") + codigo + QStringLiteral(" já existe!"), false);
    }
    if (campo == nullptr || campo == edtDescricao) {
        if (filtro->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed().isEmpty())
            recusa(edtDescricao, QStringLiteral("Descricao"), true);
    }
}

void TManFiltroCliFor::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    TKxDataSet* filtro = m_dm->qFiltroCliFor;
    if (KxPageControl->currentWidget() == KxPagPesquisa) {
        filtro->Close();
        if (LookUpForm1->Form())
            LookUpForm1->RefreshSearch();
        return;
    }
    const QString codigo = LookUpForm1->GetFieldValue(QStringLiteral("Codigo")).trimmed();
    filtro->Close();
    filtro->SetParamByName(QStringLiteral("PK_FILTROCLIFOR"), codigo.isEmpty() ? QStringLiteral("-1") : codigo);
    filtro->Open();
    pnlDados->setEnabled(false);
}

bool TManFiltroCliFor::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TManFiltroCliFor::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        pnlDados->setEnabled(true);
        break;
    case kxNavDeletar:
        trap = Pergunta(QStringLiteral("Você deseja excluir esse Registro?")) == IDYES;
        break;
    case kxNavGravar:
        try {
            ValidaDados(nullptr);
        } catch (const EKxAbort&) {
            trap = false;
        }
        break;
    default:
        break;
    }
}

void TManFiltroCliFor::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
        edtCodigo->setEnabled(true);
        edtCodigo->setFocus();
        return;
    case kxNavEditar:
        edtCodigo->setEnabled(false);
        edtDescricao->setFocus();
        return;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            MensagemErroGravar();
        } else {
            TKxConnection* conexao = TKxConnection::GetDefault();
            if (conexao->InTransaction())
                conexao->Commit();
        }
        break;
    default:
        break;
    }
    edtCodigo->setEnabled(true);
    pnlDados->setEnabled(false);
}
