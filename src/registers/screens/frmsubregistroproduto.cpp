#include "frmsubregistroproduto.h"

#include "formlauncher.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxprotege.h"
#include "kxsearchsql.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <memory>

TFrmSubRegistroProduto::TFrmSubRegistroProduto(QWidget* parent)
    : TfrmPadraoBusiness(parent)
{
    LookUpForm->ReturnFromField = QStringLiteral("Código");
    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    Grade = new QGridLayout(pnlDados);
    Grade->setContentsMargins(8, 24, 8, 8);
    Grade->setVerticalSpacing(24);
    pagina->addWidget(pnlDados);
    pagina->addStretch(1);
    DS->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
}

TFrmSubRegistroProduto::~TFrmSubRegistroProduto()
{
    DS->OnStateChange = nullptr;
}

void TFrmSubRegistroProduto::ExecutaTela(TFrmSubRegistroProduto* tela, const QString& direitos)
{
    std::unique_ptr<TFrmSubRegistroProduto> dono(tela);
    tela->SetDireitos(direitos);
    tela->CreateForm();
    KxExecModal(tela);
    tela->DestroyForm();
}

void TFrmSubRegistroProduto::SetProduto(const QString& produto)
{
    m_produto = produto.trimmed();
    AplicaPesquisa();
}

void TFrmSubRegistroProduto::SetEmpresa(int empresa)
{
    m_empresa = empresa;
    AplicaPesquisa();
}

void TFrmSubRegistroProduto::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_objeto);
    AplicaPesquisa();
    AtualizaPainel();
}

void TFrmSubRegistroProduto::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    // Each activation lists the rows again.
    KxProtege([&] {
        AplicaPesquisa();
        if (LookUpForm->Form())
            LookUpForm->RefreshSearch();
    });
}

void TFrmSubRegistroProduto::AplicaPesquisa()
{
    const TSqlComando comando = Pesquisa();
    LookUpForm->SetSQL({comando.Sql});
    for (auto it = comando.Params.constBegin(); it != comando.Params.constEnd(); ++it) {
        TKxSearchParam& param = LookUpForm->Parameters().ParamByName(it.key());
        param.DataType = it.value().typeId() == QMetaType::QString ? ftString : ftInteger;
        param.Value = it.value();
    }
}

void TFrmSubRegistroProduto::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TfrmPadraoBusiness::ToolNavigator1AfterManagerRec(operation, erroTrans);
    if (operation == kxNavNovo)
        NovaLinha();
}

void TFrmSubRegistroProduto::AtualizaPainel()
{
    const TDataSetState state = DS->State();
    const bool editando = state == dsEdit || state == dsInsert;
    pnlDados->setEnabled(editando);
    if (editando && !m_editando)
        EntrouEdicao();
    m_editando = editando;
}
