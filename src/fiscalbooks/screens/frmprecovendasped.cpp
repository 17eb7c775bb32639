#include "frmprecovendasped.h"

#include "camposfiscais.h"
#include "precovendasped.h"
#include "precovendaspedhandle.h"

#include "empresa.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxexception.h"
#include "kxmessages.h"
#include "kxinputboxtext.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "runtimesession.h"

#include <QAction>
#include <QGridLayout>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmPrecoVendaSped::TFrmPrecoVendaSped(QWidget* parent)
    : TfrmPadraoBusiness(parent)
    , m_preco(new TPrecoVendaSped(this))
{
    setObjectName(QStringLiteral("FrmPrecoVendaSped"));
    SetCaption(QStringLiteral("Preço de Venda para SPED"));
    LookUpForm->ReturnFromField = QStringLiteral("Código");

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlEdit = new QWidget(KxPagDados);
    pnlEdit->setObjectName(QStringLiteral("pnlEdit"));
    auto* grade = new QGridLayout(pnlEdit);
    grade->setContentsMargins(8, 24, 8, 8);
    grade->setVerticalSpacing(24);
    Fk_produto = NovoLocateFiscal(pnlEdit, DS, QStringLiteral("Fk_produto"), QStringLiteral("Produto"),
                                  QStringLiteral("FK_PRODUTO"), QStringLiteral("VIEW_FATPRODUTO"),
                                  QStringLiteral("PK_PRODUTO"), QStringLiteral("DESCRICAO;CODIGOALTERNATIVO"));
    Fk_produto->SetLocateDisplayField(QStringLiteral("DESCRICAO"));
    Fk_produto->SetLocateWhere(QStringLiteral("produtoServico = 'P' and PRODATIVO='1' "));
    EdtVlr = NovoCampoFiscal(pnlEdit, DS, QStringLiteral("EdtVlr"), QStringLiteral("Valor"), QStringLiteral("VLR"));
    EdtVlr->SetDecimais(5);
    EdtData = NovoCampoFiscal(pnlEdit, DS, QStringLiteral("EdtData"), QStringLiteral("Data"), QStringLiteral("DATA"));
    EdtData->setMaximumWidth(120);
    grade->addWidget(Fk_produto, 0, 0, 1, 3);
    grade->addWidget(EdtVlr, 1, 0);
    grade->addWidget(EdtData, 1, 1);
    grade->setColumnStretch(2, 1);
    pagina->addWidget(pnlEdit);
    pagina->addStretch(1);

    BtnGerar = new QAction(QStringLiteral("Gerar Periodo"), this);
    BtnGerar->setObjectName(QStringLiteral("BtnGerar"));
    ToolNavigator1->AddButton(BtnGerar);
    connect(BtnGerar, &QAction::triggered, this, [this] {
        KxProtege([&] {
            BtnGerarClick();
        });
    });

    if (!TPrecoVendaSpedHandle::Pergunta)
        TPrecoVendaSpedHandle::Pergunta = [](const QString& pergunta, const QString& proposto) {
            const QString resposta = InputBoxText(QStringLiteral("Geração de dados"), pergunta, proposto);
            return InputBoxConfirmado() ? resposta : proposto;
        };

    DS->OnStateChange = [this](TKxDataSource*) {
        pnlEdit->setEnabled(DS->State() == dsEdit || DS->State() == dsInsert);
    };
    pnlEdit->setEnabled(false);
    BtnGerar->setEnabled(false);
}

TFrmPrecoVendaSped::~TFrmPrecoVendaSped()
{
    DS->OnStateChange = nullptr;
}

void TFrmPrecoVendaSped::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_preco);
    PermiteExcluir = true;
    const int empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    LookUpForm->SetSQL({QStringLiteral("Select v.pk_precovendasped as \"Código\", v.fk_produto as \"Cod Prod\", "
                                       "p.descricao as \"Produto\", v.data From precovendasped v "
                                       "inner join FatProduto p on p.pk_produto = v.fk_produto "
                                       "where v.fk_empresa = %1")
                            .arg(empresa)});
}

void TFrmPrecoVendaSped::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    KxProtege([&] {
        if (LookUpForm->Form())
            LookUpForm->RefreshSearch();
    });
}

void TFrmPrecoVendaSped::KxPageControlChange()
{
    TfrmPadraoBusiness::KxPageControlChange();
    BtnGerar->setEnabled(KxPageControl->currentWidget() == KxPagDados);
}

void TFrmPrecoVendaSped::BtnGerarClick()
{
    TPrecoVendaSpedHandle handle;
    handle.GeraPrecos();
}
