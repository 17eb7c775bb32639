#include "manperfildef.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "manperfildefinicao.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace manperfildef {
TKxConnection* Conexao(TKxDataSet* dataSet)
{
    return dataSet->Connection() ? dataSet->Connection() : TKxConnection::GetDefault();
}

void Maiusculas(TKxDataSet* dataSet, const char* campo)
{
    TKxField* field = dataSet->FieldByName(QString::fromLatin1(campo));
    if (field->IsNull())
        return;
    const QString valor = field->AsString().toUpper();
    if (field->AsString() != valor)
        field->SetAsString(valor);
}
}  // namespace manperfildef

TmanPerfilDef::TmanPerfilDef(TKxDataSet* perfil, const QString& campoChave, QWidget* parent)
    : TFormPadraoSql(parent)
    , qPerfil(perfil)
    , m_campoChave(campoChave)
{
    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->VisibleColumns = QStringLiteral("CODIGO,DESCRICAO");
    LookUpForm1->TitulosColunas = QStringLiteral("CODIGO\"Código\",DESCRICAO\"Descrição\"");
    LookUpForm1->ReturnFromField = QStringLiteral("CODIGO");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = true;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);
}

TmanPerfilDef::~TmanPerfilDef() = default;

void TmanPerfilDef::SetFrame(TmanPerfilDefinicao* frame)
{
    m_frame = frame;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(frame);
}

void TmanPerfilDef::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qPerfil);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    m_frame->SetModoEdicao(false);
}

void TmanPerfilDef::FormShow()
{
    TFormPadraoSql::FormShow();
    if (m_pesquisaFeita)
        return;
    m_pesquisaFeita = true;
    LookUpForm1->SetSQL({SqlPesquisa()});
    KxProtege([&] {
        LookUpForm1->Execute();
    });
}

void TmanPerfilDef::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    m_frame->Links()->Close();
    qPerfil->Close();
    TFormPadraoSql::closeEvent(event);
}

QString TmanPerfilDef::ChaveEscolhida() const
{
    const QString key = LookUpForm1->GetFieldValue(QStringLiteral("CODIGO")).trimmed();
    return key.isEmpty() ? QStringLiteral("-1") : key;
}

void TmanPerfilDef::ReabreContas()
{
    m_frame->CarregaContasPerfil();
    m_frame->MontaGradeMacros(false);
}

void TmanPerfilDef::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    m_frame->Links()->Close();
    qPerfil->Close();
    if (KxPageControl->currentWidget() != KxPagDados) {
        m_chaveGravada = 0;
        return;
    }
    // Editing right after a new profile was saved reopens that profile.
    const int chave = m_chaveGravada > 0 ? m_chaveGravada : ChaveEscolhida().toInt();
    qPerfil->SetParamByName(m_campoChave, chave);
    qPerfil->Open();
    PerfilAberto(chave);
    ReabreContas();
    m_frame->SetModoEdicao(false);
}

bool TmanPerfilDef::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TmanPerfilDef::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    if (operation == kxNavDeletar) {
        trap = ConfirmaExclusao();
    } else if (operation == kxNavGravar) {
        trap = m_frame->ValidaDados(nullptr);
        if (trap) {
            m_frame->GetDefinicoes();
            manperfildef::Maiusculas(qPerfil, "DESCRICAO");
            manperfildef::Maiusculas(qPerfil, "EMPRESAEXTERNA");
        }
    }
}

void TmanPerfilDef::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
        qPerfil->FieldByName(QStringLiteral("FK_EMPRESAS"))->SetAsInteger(TmanPerfilDefinicao::EmpresaDaSessao());
        // A new profile starts without accounts; those chosen now are written with it.
        m_frame->CarregaContasPerfil();
        m_frame->MontaGradeMacros(false);
        m_frame->SetModoEdicao(true);
        break;
    case kxNavEditar:
        m_frame->MontaGradeMacros(false);
        m_frame->SetModoEdicao(true);
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (!erroTrans && manperfildef::Conexao(qPerfil)->InTransaction())
            manperfildef::Conexao(qPerfil)->Commit();
        if (!erroTrans && operation == kxNavGravar && qPerfil->Active() && !qPerfil->IsEmpty())
            m_chaveGravada = qPerfil->FieldByName(m_campoChave)->AsInteger();
        m_frame->SetModoEdicao(false);
        if (!erroTrans)
            ReabreContas();
        break;
    case kxNavCancelar:
        m_frame->SetModoEdicao(false);
        ReabreContas();
        break;
    default:
        m_frame->SetModoEdicao(false);
        break;
    }
}
