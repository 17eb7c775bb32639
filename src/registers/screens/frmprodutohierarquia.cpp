#include "frmprodutohierarquia.h"

#include "grproduto.h"
#include "produtohierarquia.h"
#include "produtohierarquiafacade.h"

#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxlocatecode.h"
#include "kxprotege.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace frmprodutohierarquia {

void RefazPesquisa(TLookUpForm* pesquisa)
{
    KxProtege([&] {
        if (pesquisa->Form())
            pesquisa->RefreshSearch();
    });
}

TLabelDBEdit* Campo(QWidget* parent, const char* nome, const QString& caption, TKxDataSource* ds, const char* campo)
{
    auto* edit = new TLabelDBEdit(parent);
    edit->setObjectName(QString::fromLatin1(nome));
    edit->SetCaption(caption);
    edit->SetDataSource(ds);
    edit->SetDataField(QString::fromLatin1(campo));
    return edit;
}

} // namespace frmprodutohierarquia


TFrmProdutoHierarquia::TFrmProdutoHierarquia(QWidget* parent)
    : TfrmPadraoBusiness(parent), m_hierarquia(new TProdutoHierarquia(this))
{
    setObjectName(QStringLiteral("FrmProdutoHierarquia"));
    SetCaption(QStringLiteral("Hierarquia de Produtos"));
    LookUpForm->ReturnFromField = QStringLiteral("Código");
    LookUpForm->SetSQL({TProdutoHierarquiaFacade::SqlHierarquias()});

    auto* pagina = new QVBoxLayout(KxPagDados);
    grbDados = new QGroupBox(KxPagDados);
    grbDados->setObjectName(QStringLiteral("grbDados"));
    auto* grade = new QGridLayout(grbDados);
    grade->setContentsMargins(8, 24, 8, 8);
    grade->setVerticalSpacing(24);
    edtCodigo = new TKxDBEdit(grbDados);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->SetCaption(QStringLiteral("Código do Plano Produto"));
    edtCodigo->SetDataSource(DS);
    edtCodigo->SetDataField(QStringLiteral("PK_PRODUTOHIERARQUIA"));
    edtCodigo->SetReadOnly(true);
    edtCodigo->setMaximumWidth(180);
    edtHierarquia = frmprodutohierarquia::Campo(grbDados, "edtHierarquia", QStringLiteral("Hierarquia"), DS, "HIERARQUIA");
    edtDescricao = frmprodutohierarquia::Campo(grbDados, "edtDescricao", QStringLiteral("Descrição"), DS, "DESCRICAO");
    grade->addWidget(edtCodigo, 0, 0);
    grade->addWidget(edtHierarquia, 1, 0);
    grade->addWidget(edtDescricao, 2, 0, 1, 2);
    grade->setColumnStretch(1, 1);
    pagina->addWidget(grbDados);
    pagina->addStretch(1);

    DS->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    AtualizaPainel();
}

TFrmProdutoHierarquia::~TFrmProdutoHierarquia()
{
    DS->OnStateChange = nullptr;
}

void TFrmProdutoHierarquia::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_hierarquia);
}

void TFrmProdutoHierarquia::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    frmprodutohierarquia::RefazPesquisa(LookUpForm);
}

void TFrmProdutoHierarquia::AtualizaPainel()
{
    const TDataSetState state = DS->State();
    grbDados->setEnabled(state == dsEdit || state == dsInsert);
}

TFrmGrProdutos::TFrmGrProdutos(QWidget* parent)
    : TfrmPadraoBusiness(parent), m_grupo(new TGrProduto(this))
{
    setObjectName(QStringLiteral("FrmGrProdutos"));
    SetCaption(QStringLiteral("Grupo de Produtos - Herdado de TBusiness"));
    LookUpForm->ReturnFromField = QStringLiteral("Código");
    LookUpForm->SetSQL({QStringLiteral("SELECT PK_GRUPOPROD as \"Código\", DESCRICAO as \"Descrição\", sigla "
                                       "FROM FATGRUPOPROD")});

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* grade = new QGridLayout(pnlDados);
    grade->setContentsMargins(8, 24, 8, 8);
    grade->setVerticalSpacing(24);
    auto* codigo = new TKxDBEdit(pnlDados);
    codigo->setObjectName(QStringLiteral("ldbPK_GrupoProd"));
    codigo->SetCaption(QStringLiteral("Código"));
    codigo->SetDataSource(DS);
    codigo->SetDataField(QStringLiteral("PK_GRUPOPROD"));
    codigo->SetReadOnly(true);
    codigo->setMaximumWidth(100);
    auto* descricao = frmprodutohierarquia::Campo(pnlDados, "ldbDescricao", QStringLiteral("Descrição"), DS, "DESCRICAO");
    auto* sigla = frmprodutohierarquia::Campo(pnlDados, "LabelDBEdit1", QStringLiteral("Sigla"), DS, "SIGLA");
    auto* centro = new TKxLocateCode(pnlDados);
    centro->setObjectName(QStringLiteral("ldblcbFK_CentroCusto"));
    centro->SetCaption(QStringLiteral("Centro de Custo"));
    centro->LocateTable = QStringLiteral("CONCENTROCUSTO");
    centro->SetLocateKeyField(QStringLiteral("PK_CENTROCUSTO"));
    centro->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    centro->SetDataSource(DS);
    centro->SetDataField(QStringLiteral("FK_CENTROCUSTO"));
    grade->addWidget(codigo, 0, 0);
    grade->addWidget(descricao, 1, 0, 1, 2);
    grade->addWidget(sigla, 2, 0);
    grade->addWidget(centro, 3, 0, 1, 2);
    grade->setColumnStretch(1, 1);
    pagina->addWidget(pnlDados);
    pagina->addStretch(1);

    DS->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    AtualizaPainel();
}

TFrmGrProdutos::~TFrmGrProdutos()
{
    DS->OnStateChange = nullptr;
}

void TFrmGrProdutos::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_grupo);
    // Product groups are never deleted from here.
    PermiteExcluir = false;
}

void TFrmGrProdutos::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    frmprodutohierarquia::RefazPesquisa(LookUpForm);
}

void TFrmGrProdutos::AtualizaPainel()
{
    const TDataSetState state = DS->State();
    pnlDados->setEnabled(state == dsEdit || state == dsInsert);
}
