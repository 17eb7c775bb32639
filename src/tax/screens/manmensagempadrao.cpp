#include "manmensagempadrao.h"

#include "dmfatfis.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace manmensagempadrao {

QString Texto(TKxDataSet* dataSet, const QString& campo)
{
    TKxField* field = dataSet->FieldByName(campo);
    return field->IsNull() ? QString() : field->AsString().trimmed();
}

void Maiusculas(TKxDataSet* dataSet, const QString& campo)
{
    TKxField* field = dataSet->FieldByName(campo);
    const QString valor = field->AsString().toUpper();
    if (!field->IsNull() && field->AsString() != valor)
        field->SetAsString(valor);
}

QString CampoLinha(int linha)
{
    return QStringLiteral("MENSAGEM") + QString::number(linha);
}

TKxConnection* Conexao(TKxDataSet* dataSet)
{
    return dataSet->Connection() ? dataSet->Connection() : TKxConnection::GetDefault();
}

}  // namespace manmensagempadrao

TManMensagemPadrao::TManMensagemPadrao(QWidget* parent)
    : TFormPadraoSql(parent)
{
    using namespace manmensagempadrao;
    setObjectName(QStringLiteral("ManMensagemPadrao"));
    SetCaption(QStringLiteral("Mensagens Padrão"));
    qFatMensPadrao = DmFatFis()->qFatMensPadrao;

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral("SELECT PK_MENSPADRAO, PK_MENSPADRAO AS CODIGO, DESCRICAO, MENSAGEM1, "
                                        "MENSAGEM2, MENSAGEM3 FROM FATMENSPADRAO")});
    LookUpForm1->VisibleColumns = QStringLiteral("CODIGO,DESCRICAO,MENSAGEM1,MENSAGEM2,MENSAGEM3");
    LookUpForm1->TitulosColunas = QStringLiteral("CODIGO\"Código\",DESCRICAO\"Descrição\"");
    LookUpForm1->ReturnFromField = QStringLiteral("PK_MENSPADRAO");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = true;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    TKxDataSource* ds = DmFatFis()->dsFatMensPadrao;
    grpDados = new QGroupBox(QStringLiteral("Dados"), KxPagDados);
    grpDados->setObjectName(QStringLiteral("grpDados"));
    auto* grid = new QGridLayout(grpDados);
    grid->setVerticalSpacing(12);
    grid->setContentsMargins(12, 28, 12, 12);
    auto edit = [this, ds](const QString& name, const QString& caption, const QString& field) {
        auto* e = new TLabelDBEdit(grpDados);
        e->setObjectName(name);
        e->SetCaption(caption);
        e->SetDataSource(ds);
        e->SetDataField(field);
        return e;
    };
    edtCodigo = edit(QStringLiteral("edtCodigo"), QStringLiteral("Código"), QStringLiteral("PK_MENSPADRAO"));
    // The key is the generator's.
    edtCodigo->setReadOnly(true);
    edtCodigo->setFocusPolicy(Qt::NoFocus);
    edtDescricao = edit(QStringLiteral("edtDescricao"), QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"));

    cmbTipoMsg = new TLabelDBComboBox(grpDados);
    cmbTipoMsg->setObjectName(QStringLiteral("cmbTipoMsg"));
    cmbTipoMsg->SetItems({QStringLiteral("Mensagem"), QStringLiteral("Observação"),
                          QStringLiteral("Observação Exclusiva Pedido"),
                          QStringLiteral("Observação Exclusiva Orçamento")});
    cmbTipoMsg->SetItemsKey({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("6")});
    cmbTipoMsg->SetDataSource(ds);
    cmbTipoMsg->SetDataField(QStringLiteral("TIPOMSG"));
    auto* lblTipo = new QLabel(QStringLiteral("Observação/Mensagem"), grpDados);
    lblTipo->setBuddy(cmbTipoMsg);

    grid->addWidget(edtCodigo, 0, 0);
    grid->addWidget(edtDescricao, 0, 1);
    grid->addWidget(lblTipo, 1, 0);
    grid->addWidget(cmbTipoMsg, 1, 1);
    for (int linha = 1; linha <= 10; ++linha) {
        TLabelDBEdit* e = edit(QStringLiteral("edtMensagem") + QString::number(linha), QString::number(linha),
                               CampoLinha(linha));
        edtMensagens << e;
        grid->addWidget(e, linha + 1, 0, 1, 2);
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(12, 1);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(grpDados);
}

TManMensagemPadrao::~TManMensagemPadrao() = default;

void TManMensagemPadrao::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qFatMensPadrao);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    grpDados->setEnabled(false);
}

void TManMensagemPadrao::FormActivate()
{
    TFormPadraoSql::FormActivate();
    if (!m_pesquisaFeita && KxPageControl->currentWidget() == KxPagPesquisa) {
        m_pesquisaFeita = true;
        KxProtege([&] {
            LookUpForm1->Execute();
        });
    }
}

void TManMensagemPadrao::FormDestroy()
{
    qFatMensPadrao->Close();
    TFormPadraoSql::FormDestroy();
}

void TManMensagemPadrao::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    qFatMensPadrao->Close();
    TFormPadraoSql::closeEvent(event);
}

QString TManMensagemPadrao::ChaveEscolhida() const
{
    const QString key = LookUpForm1->GetFieldValue(QStringLiteral("PK_MENSPADRAO")).trimmed();
    return key.isEmpty() ? QStringLiteral("-1") : key;
}

void TManMensagemPadrao::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    qFatMensPadrao->Close();
    if (KxPageControl->currentWidget() == KxPagDados) {
        bool ok = false;
        const int chave = ChaveEscolhida().toInt(&ok);
        qFatMensPadrao->SetParamByName(QStringLiteral("PK_MENSPADRAO"), ok ? chave : -1);
        qFatMensPadrao->Open();
        grpDados->setEnabled(false);
    } else if (LookUpForm1->Form()) {
        LookUpForm1->RefreshSearch();
    }
}

bool TManMensagemPadrao::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

bool TManMensagemPadrao::ValidaMensagem()
{
    using namespace manmensagempadrao;
    if (Texto(qFatMensPadrao, QStringLiteral("DESCRICAO")).isEmpty()) {
        MensagemCampoEmBranco(QStringLiteral("Descrição"));
        edtDescricao->setFocus();
        return false;
    }
    if (Texto(qFatMensPadrao, CampoLinha(1)).isEmpty()) {
        MensagemCampoEmBranco(QStringLiteral("Mensagem 1"));
        edtMensagens.first()->setFocus();
        return false;
    }
    return true;
}

void TManMensagemPadrao::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    using namespace manmensagempadrao;
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        trap = ValidaMensagem();
        if (trap) {
            // Printed as kept: in capitals, whatever was typed.
            Maiusculas(qFatMensPadrao, QStringLiteral("DESCRICAO"));
            for (int linha = 1; linha <= 10; ++linha)
                Maiusculas(qFatMensPadrao, CampoLinha(linha));
        }
        break;
    default:
        break;
    }
}

void TManMensagemPadrao::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    using namespace manmensagempadrao;
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        grpDados->setEnabled(true);
        edtDescricao->setFocus();
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavGravar)
                MensagemErroGravar();
            else
                MensagemErroExcluir();
        } else {
            TKxConnection* connection = Conexao(qFatMensPadrao);
            if (connection->InTransaction())
                connection->Commit();
        }
        if (operation == kxNavGravar)
            grpDados->setEnabled(qFatMensPadrao->State() == dsInsert || qFatMensPadrao->State() == dsEdit);
        break;
    case kxNavCancelar:
        grpDados->setEnabled(false);
        break;
    default:
        break;
    }
}
