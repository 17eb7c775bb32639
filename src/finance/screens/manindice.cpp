#include "manindice.h"

#include "dmcom.h"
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
#include <QGridLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace manindice {

QString Texto(TKxDataSet* dataSet, const char* campo)
{
    TKxField* field = dataSet->FieldByName(QString::fromLatin1(campo));
    return field->IsNull() ? QString() : field->AsString().trimmed();
}

TKxConnection* Conexao(TKxDataSet* dataSet)
{
    return dataSet->Connection() ? dataSet->Connection() : TKxConnection::GetDefault();
}

}  // namespace manindice

TManIndice::TManIndice(QWidget* parent)
    : TFormPadraoSql(parent)
{
    setObjectName(QStringLiteral("ManIndice"));
    SetCaption(QStringLiteral("Índices"));
    qAllIndice = DmCom()->qAllIndice;

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral("SELECT DISTINCT PK_INDICE AS CODIGO, DESCRICAO FROM ALLINDICE")});
    LookUpForm1->VisibleColumns = QStringLiteral("CODIGO,DESCRICAO");
    LookUpForm1->TitulosColunas = QStringLiteral("CODIGO\"Código\",DESCRICAO\"Descrição\"");
    LookUpForm1->ReturnFromField = QStringLiteral("CODIGO");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = false;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    TKxDataSource* ds = DmCom()->DsAllIndice;
    grpDados = new QGroupBox(QStringLiteral("Dados"), KxPagDados);
    grpDados->setObjectName(QStringLiteral("grpDados"));
    auto* grid = new QGridLayout(grpDados);
    grid->setVerticalSpacing(24);
    grid->setContentsMargins(12, 28, 12, 12);
    auto edit = [this, ds](const char* name, const QString& caption, const QString& field) {
        auto* e = new TLabelDBEdit(grpDados);
        e->setObjectName(QString::fromLatin1(name));
        e->SetCaption(caption);
        e->SetDataSource(ds);
        e->SetDataField(field);
        e->SetMascara(QStringLiteral(">"));
        return e;
    };
    auto check = [this, ds](const char* name, const QString& caption, const QString& field) {
        auto* c = new TLabelDbCheckBox(grpDados);
        c->setObjectName(QString::fromLatin1(name));
        c->setText(caption);
        c->SetDataSource(ds);
        c->SetDataField(field);
        c->SetValueChecked(QStringLiteral("1"));
        c->SetValueUnchecked(QStringLiteral("0"));
        return c;
    };
    ldbIndice = edit("ldbIndice", QStringLiteral("Código"), QStringLiteral("PK_INDICE"));
    ldbDescricao = edit("ldbDescricao", QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"));
    LabelDBEdit1 = edit("LabelDBEdit1", QStringLiteral("Sigla Internacional"), QStringLiteral("SIGLAMUNDIAL"));
    ldbcbValorMes = check("ldbcbValorMes", QStringLiteral("Requer informação de Valor Mensal"),
                          QStringLiteral("VLRMENSAL"));
    chkMultiplicavel =
        check("chkMultiplicavel", QStringLiteral("Processar atualização mensal"), QStringLiteral("MULTIPLICAVEL"));
    grid->addWidget(ldbIndice, 0, 0);
    grid->addWidget(ldbDescricao, 0, 1, 1, 2);
    grid->addWidget(LabelDBEdit1, 1, 0);
    grid->addWidget(ldbcbValorMes, 2, 0, 1, 2);
    grid->addWidget(chkMultiplicavel, 3, 0, 1, 2);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(4, 1);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(grpDados);
}

TManIndice::~TManIndice() = default;

void TManIndice::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qAllIndice);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    grpDados->setEnabled(false);
}

void TManIndice::FormActivate()
{
    TFormPadraoSql::FormActivate();
    // The search is made ready here; the user runs it.
    if (!m_pesquisaCriada) {
        m_pesquisaCriada = true;
        KxProtege([&] {
            LookUpForm1->Execute();
        });
    }
}

void TManIndice::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    if (KxPageControl->currentWidget() == KxPagDados)
        qAllIndice->Close();
    TFormPadraoSql::closeEvent(event);
}

QString TManIndice::ChaveEscolhida() const
{
    const QString key = LookUpForm1->GetFieldValue(QStringLiteral("CODIGO")).trimmed();
    return key.isEmpty() ? QStringLiteral("-1") : key;
}

void TManIndice::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    qAllIndice->Close();
    if (KxPageControl->currentWidget() == KxPagDados) {
        qAllIndice->SetParamByName(QStringLiteral("PK_INDICE"), ChaveEscolhida());
        qAllIndice->Open();
        grpDados->setEnabled(false);
        ldbIndice->setEnabled(true);
    }
}

bool TManIndice::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

bool TManIndice::ValidaDados()
{
    using namespace manindice;
    const QString codigo = Texto(qAllIndice, "PK_INDICE");
    if (codigo.isEmpty()) {
        MensagemCampoEmBranco(ldbIndice->Caption());
        ldbIndice->setFocus();
        return false;
    }
    if (qAllIndice->State() == dsInsert &&
        RecordExistsByValues(Conexao(qAllIndice), QStringLiteral("ALLINDICE"), {QStringLiteral("PK_INDICE")},
                             {codigo})) {
        Mensagem(QStringLiteral("Este código já existe."), 0);
        ldbIndice->setFocus();
        return false;
    }
    if (Texto(qAllIndice, "DESCRICAO").isEmpty()) {
        MensagemCampoEmBranco(ldbDescricao->Caption());
        ldbDescricao->setFocus();
        return false;
    }
    return true;
}

void TManIndice::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        grpDados->setEnabled(true);
        break;
    case kxNavDeletar:
        trap = Pergunta(QStringLiteral("Você deseja excluir esse Registro?")) == IDYES;
        break;
    case kxNavGravar:
        trap = ValidaDados();
        break;
    default:
        break;
    }
}

void TManIndice::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    using namespace manindice;
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
        grpDados->setEnabled(true);
        ldbIndice->setEnabled(true);
        ldbIndice->setFocus();
        break;
    case kxNavEditar:
        // An index code never changes: orders and titles carry it.
        grpDados->setEnabled(true);
        ldbIndice->setEnabled(false);
        ldbDescricao->setFocus();
        break;
    case kxNavDeletar:
    case kxNavGravar:
        ldbIndice->setEnabled(true);
        if (erroTrans) {
            MensagemErroGravar();
            break;
        }
        if (Conexao(qAllIndice)->InTransaction())
            Conexao(qAllIndice)->Commit();
        grpDados->setEnabled(false);
        break;
    case kxNavCancelar:
        ldbIndice->setEnabled(true);
        grpDados->setEnabled(false);
        break;
    default:
        break;
    }
}
