#include "frmmunicipioproduto.h"

#include "municipioproduto.h"
#include "municipioprodutodao.h"

#include "dm.h"
#include "formlauncher.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "lookupform.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <memory>

TfrmMunicipioProduto::TfrmMunicipioProduto(QWidget* parent)
    : TfrmPadraoBusiness(parent)
    , m_municipioProduto(new TMunicipioProduto(this))
{
    setObjectName(QStringLiteral("frmMunicipioProduto"));
    setWindowTitle(QStringLiteral("Definição de alíquota de ISS por serviços prestados no munícipio"));
    LookUpForm->ReturnFromField = QStringLiteral("Código");

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));

    FK_PRODUTO = new TKxLocateCode(pnlDados);
    FK_PRODUTO->setObjectName(QStringLiteral("FK_PRODUTO"));
    FK_PRODUTO->SetCaption(QStringLiteral("Produto"));
    FK_PRODUTO->LocateTable = QStringLiteral("FATPRODUTO");
    FK_PRODUTO->SetLocateKeyField(QStringLiteral("PK_PRODUTO"));
    FK_PRODUTO->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    FK_PRODUTO->LocateListFields = QStringLiteral("Descricao, DescricaoRed, ProdutoServico");
    FK_PRODUTO->SetLocateWhere(QStringLiteral("PRODATIVO='1'"));
    FK_PRODUTO->SetDataSource(DS);
    FK_PRODUTO->SetDataField(QStringLiteral("FK_PRODUTO"));

    aliquotaIss = new TKxDBEdit(pnlDados);
    aliquotaIss->setObjectName(QStringLiteral("aliquotaIss"));
    aliquotaIss->SetCaption(QStringLiteral("Aliquota ISS"));
    aliquotaIss->SetDataSource(DS);
    aliquotaIss->SetDataField(QStringLiteral("ALIQUOTAISS"));
    aliquotaIss->SetDecimais(2);

    auto* dados = new QGridLayout(pnlDados);
    dados->setContentsMargins(8, 24, 8, 8);
    dados->setVerticalSpacing(24);
    dados->addWidget(FK_PRODUTO, 0, 0, 1, 2);
    dados->addWidget(aliquotaIss, 1, 0);
    dados->setColumnStretch(1, 1);
    dados->setRowStretch(2, 1);
    pagina->addWidget(pnlDados);

    DS->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    AtualizaPainel();
    AplicaPesquisa();
}

TfrmMunicipioProduto::~TfrmMunicipioProduto()
{
    DS->OnStateChange = nullptr;
}

void TfrmMunicipioProduto::Abrir(int municipio)
{
    auto form = std::make_unique<TfrmMunicipioProduto>();
    form->SetMunicipio(municipio);
    form->CreateForm();
    KxExecModal(form.get());
    form->DestroyForm();
}

void TfrmMunicipioProduto::SetMunicipio(int municipio)
{
    m_municipio = municipio;
    AplicaPesquisa();
}

void TfrmMunicipioProduto::AplicaPesquisa()
{
    const TSqlComando comando = TMunicipioProdutoDAO::GetSqlPesquisa(m_municipio);
    LookUpForm->SetSQL({comando.Sql});
    for (auto it = comando.Params.constBegin(); it != comando.Params.constEnd(); ++it) {
        TKxSearchParam& param = LookUpForm->Parameters().ParamByName(it.key());
        param.DataType = ftInteger;
        param.Value = it.value();
    }
}

void TfrmMunicipioProduto::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_municipioProduto);
    if (TDM* dm = DM())
        FK_PRODUTO->SetLocateAction(dm->FindAction(QStringLiteral("ACTCOMTABPROPRO")));
}

void TfrmMunicipioProduto::AtualizaPainel()
{
    const TDataSetState state = DS->State();
    const bool editando = state == dsEdit || state == dsInsert;
    pnlDados->setEnabled(editando);
    if (editando && !m_editando) {
        // Every row written here is the municipality's: the key is set on each
        // edit, so a row cannot be moved to another municipality.
        if (m_municipioProduto->GetFieldAsInteger(TMunicipioProduto::fk_municipio) != m_municipio)
            m_municipioProduto->SetFieldAsInteger(TMunicipioProduto::fk_municipio, m_municipio);
        if (isVisible())
            FK_PRODUTO->setFocus();
    }
    m_editando = editando;
}
