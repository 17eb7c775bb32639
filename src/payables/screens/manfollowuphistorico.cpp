#include "manfollowuphistorico.h"

#include "dmfin.h"
#include "kxcampodigitado.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace manfollowuphistorico {

TLabelDbCheckBox* Marca(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& texto, const char* campo)
{
    auto* caixa = new TLabelDbCheckBox(pai);
    caixa->setObjectName(QString::fromLatin1(nome));
    caixa->setText(texto);
    caixa->SetValueChecked(QStringLiteral("1"));
    caixa->SetValueUnchecked(QStringLiteral("0"));
    caixa->SetDataSource(ds);
    caixa->SetDataField(QString::fromLatin1(campo));
    return caixa;
}

}  // namespace manfollowuphistorico

TmanFollowUpHistorico::TmanFollowUpHistorico(QWidget* parent)
    : TFormPadraoSql(parent)
{
    using namespace manfollowuphistorico;
    setObjectName(QStringLiteral("manFollowUpHistorico"));
    // "@": the company's name stays out of the title.
    SetCaption(QStringLiteral("@Histórico de Follow-Up"));
    qFollowUpHist = DmFin()->qFollowUpHist;

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral("Select PK_FollowUpHist as \"Código\", Descricao as \"Descrição\","),
                         QStringLiteral("Finaliza as \"Finaliza\", FollowUp as \"Exige Data\""),
                         QStringLiteral("From AllFollowUpHist")});
    LookUpForm1->ReturnFromField = QStringLiteral("Código");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = false;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    TKxDataSource* ds = DmFin()->dsFollowUpHist;
    pnlEdicao = new QGroupBox(KxPagDados);
    pnlEdicao->setObjectName(QStringLiteral("pnlEdicao"));
    auto* grade = new QGridLayout(pnlEdicao);
    grade->setContentsMargins(12, 24, 12, 12);
    grade->setVerticalSpacing(18);
    edtCodigo = new TLabelDBEdit(pnlEdicao);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->SetCaption(QStringLiteral("Código"));
    edtCodigo->SetDataSource(ds);
    edtCodigo->SetDataField(QStringLiteral("PK_FOLLOWUPHIST"));
    edtCodigo->setEnabled(false);  // the key is the generator's
    edtCodigo->setMaximumWidth(100);
    edtDescricao = new TLabelDBEdit(pnlEdicao);
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    edtDescricao->SetCaption(QStringLiteral("Descrição"));
    edtDescricao->SetDataSource(ds);
    edtDescricao->SetDataField(QStringLiteral("DESCRICAO"));
    edtDescricao->setMaxLength(40);
    chkFinaliza = Marca(pnlEdicao, ds, "chkFinaliza", QStringLiteral("Histórico de Finalização"), "FINALIZA");
    chkFollowUp = Marca(pnlEdicao, ds, "chkFollowUp", QStringLiteral("Exige Data de Novo Contato"), "FOLLOWUP");
    chkEnviarWorkflow =
        Marca(pnlEdicao, ds, "chkEnviarWorkflow", QStringLiteral("Enviar para WorkFlow"), "ENVIARWORKFLOW");
    chkEnviarWorkflow->setToolTip(QStringLiteral("Ao marcar esta opção, todas as informação cadastradas no "
                                                 "followUp serão enviadas para o WorkFlow."));
    grade->addWidget(edtCodigo, 0, 0);
    grade->addWidget(edtDescricao, 0, 1);
    grade->addWidget(chkFinaliza, 1, 0, 1, 2);
    grade->addWidget(chkFollowUp, 2, 0, 1, 2);
    grade->addWidget(chkEnviarWorkflow, 3, 0, 1, 2);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(4, 1);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(pnlEdicao);

    // The description is checked when the user leaves it after typing while
    // editing; one the focus merely passed through waits for the save.
    edtDescricao->OnExit = [this](QWidget* controle) {
        if (KxSoPassou(controle))
            return;
        if ((qFollowUpHist->State() == dsInsert || qFollowUpHist->State() == dsEdit) && !ValidaDados())
            throw EKxAbort();
    };
}

TmanFollowUpHistorico::~TmanFollowUpHistorico() = default;

void TmanFollowUpHistorico::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qFollowUpHist);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    HabilitaEdicao(false);
}

void TmanFollowUpHistorico::FormShow()
{
    TFormPadraoSql::FormShow();
    KxProtege([&] {
        LookUpForm1->Execute();
    });
}

void TmanFollowUpHistorico::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar() || !PermiteSairEdicao(KxPageControl, ToolNavigator1)) {
        event->ignore();
        return;
    }
    qFollowUpHist->Close();
    TFormPadraoSql::closeEvent(event);
}

void TmanFollowUpHistorico::HabilitaEdicao(bool ligado)
{
    pnlEdicao->setEnabled(ligado);
    if (ligado && (qFollowUpHist->State() == dsEdit || qFollowUpHist->State() == dsInsert))
        edtDescricao->setFocus();
}

void TmanFollowUpHistorico::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    qFollowUpHist->Close();
    if (KxPageControl->currentWidget() == KxPagDados) {
        QString chave = LookUpForm1->GetFieldValue(QStringLiteral("Código")).trimmed();
        if (InclusaoPendente() && m_chaveGravada > 0)
            chave = QString::number(m_chaveGravada);
        qFollowUpHist->SetParamByName(QStringLiteral("PK_FOLLOWUPHIST"),
                                      chave.isEmpty() ? QStringLiteral("-1") : chave);
        qFollowUpHist->Open();
    }
    HabilitaEdicao(false);
}

bool TmanFollowUpHistorico::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

bool TmanFollowUpHistorico::ValidaDados()
{
    if (qFollowUpHist->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Obrigatório informar o campo \"Descrição\" !"));
        if (edtDescricao->isEnabled())
            edtDescricao->setFocus();
        return false;
    }
    return true;
}

void TmanFollowUpHistorico::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar: {
        trap = ValidaDados();
        if (trap) {
            TKxField* descricao = qFollowUpHist->FieldByName(QStringLiteral("DESCRICAO"));
            if (descricao->AsString() != descricao->AsString().toUpper())
                descricao->SetAsString(descricao->AsString().toUpper());
            HabilitaEdicao(false);
        }
        break;
    }
    default:
        break;
    }
}

void TmanFollowUpHistorico::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    TKxConnection* conexao =
        qFollowUpHist->Connection() ? qFollowUpHist->Connection() : TKxConnection::GetDefault();
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        HabilitaEdicao(true);
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavGravar) {
                MensagemErroGravar();
                HabilitaEdicao(true);
            } else {
                MensagemErroExcluir();
            }
            break;
        }
        if (operation == kxNavGravar)
            m_chaveGravada = qFollowUpHist->FieldByName(QStringLiteral("PK_FOLLOWUPHIST"))->AsLargeInt();
        if (conexao->InTransaction())
            conexao->Commit();
        break;
    case kxNavCancelar:
        HabilitaEdicao(false);
        break;
    default:
        break;
    }
}
