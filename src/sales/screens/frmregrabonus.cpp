#include "frmregrabonus.h"

#include "fraregrabonusitem.h"
#include "fraregraitemhist.h"
#include "regrabonus.h"
#include "regrabonusitem.h"
#include "regrabonusitemhist.h"

#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxfield.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"

#include <QButtonGroup>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmRegraBonus::TFrmRegraBonus(QWidget* parent) : TfrmPadraoBusiness(parent), m_regra(new TRegrabonus(this))
{
    setObjectName(QStringLiteral("FrmRegraBonus"));
    setWindowTitle(QStringLiteral("Regras de Bonificação"));
    PermiteExcluir = true;
    LookUpForm->SetSQL({QStringLiteral("SELECT PK_REGRABONUS AS \"ID\", DESCRICAO AS \"Descrição\", "
                                       "DATAGERACAO AS \"Data Geração\", DATAVALIDADE AS \"Data Validade\" "
                                       "FROM REGRABONUS ORDER BY PK_REGRABONUS")});
    LookUpForm->ReturnFromField = QStringLiteral("ID");
    LookUpForm->AutoExec = true;
    if (KxPageControl)
        KxPageControl->setTabText(KxPageControl->indexOf(KxPagDados), QStringLiteral("&Dados Cadastrais"));

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* grade = new QGridLayout(pnlDados);
    auto campo = [this](const char* nome, const QString& rotulo, const char* coluna) {
        auto* edit = new TKxDBEdit(pnlDados);
        edit->setObjectName(QString::fromLatin1(nome));
        edit->SetCaption(rotulo);
        edit->SetDataSource(DS);
        edit->SetDataField(QString::fromLatin1(coluna));
        return edit;
    };
    edCodigo = campo("edCodigo", QStringLiteral("Código"), "PK_REGRABONUS");
    edCodigo->setReadOnly(true);
    edDescricao = campo("edDescricao", QStringLiteral("Descrição"), "DESCRICAO");
    edDataGeracao = campo("edDataGeracao", QStringLiteral("Data Geração"), "DATAGERACAO");
    edDataValidade = campo("edDataValidade", QStringLiteral("Data Validade"), "DATAVALIDADE");
    auto* tipo = new QGroupBox(QStringLiteral("Tipo de análise"), pnlDados);
    tipo->setObjectName(QStringLiteral("rgTipoAnalise"));
    auto* botoes = new QHBoxLayout(tipo);
    rbGeral = new QRadioButton(QStringLiteral("Vendas em geral"), tipo);
    rbGrupo = new QRadioButton(QStringLiteral("Por Grupo de Produtos"), tipo);
    rbProduto = new QRadioButton(QStringLiteral("Por Código de Produto"), tipo);
    m_tipo = new QButtonGroup(this);
    m_tipo->addButton(rbGeral, 0);
    m_tipo->addButton(rbGrupo, 1);
    m_tipo->addButton(rbProduto, 2);
    for (QRadioButton* botao : {rbGeral, rbGrupo, rbProduto})
        botoes->addWidget(botao);
    grade->addWidget(edCodigo, 0, 0);
    grade->addWidget(edDescricao, 0, 1, 1, 2);
    grade->addWidget(edDataGeracao, 1, 0);
    grade->addWidget(edDataValidade, 1, 1);
    grade->addWidget(tipo, 2, 0, 1, 3);
    grade->setColumnStretch(2, 1);
    pgDetalhes = new QTabWidget(KxPagDados);
    pgDetalhes->setObjectName(QStringLiteral("pgDetalhes"));
    fraItens = new TFraRegraBonusItem(pgDetalhes);
    fraHistorico = new TFraRegraItemHist(pgDetalhes);
    pgDetalhes->addTab(fraItens, QStringLiteral("Definições"));
    pgDetalhes->addTab(fraHistorico, QStringLiteral("Histórico"));
    pagina->addWidget(pnlDados);
    pagina->addWidget(pgDetalhes, 1);

    connect(m_tipo, &QButtonGroup::idClicked, this, [this](int id) { TipoClick(id); });
    DS->OnStateChange = [this](TKxDataSource*) { DSStateChange(); };
    DS->OnDataChange = [this](TKxDataSource*, TKxField*) { MostraTipo(); };
    DSStateChange();
}

TFrmRegraBonus::~TFrmRegraBonus()
{
    DS->OnStateChange = nullptr;
    DS->OnDataChange = nullptr;
}

void TFrmRegraBonus::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_regra);
    TRegrabonusitem* itens = m_regra->GetRegraItens();
    fraItens->SetBusiness(itens, BusinessDataSet());
    fraHistorico->SetBusiness(itens->GetRegraItemHistorico(), itens->GetInternalDataSet());
}

void TFrmRegraBonus::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TfrmPadraoBusiness::ToolNavigator1AfterManagerRec(operation, erroTrans);
    if (operation == kxNavNovo && m_regra->IsEditing()) {
        m_regra->SetFieldAsDateTime(TRegrabonus::Datageracao, QDateTime(QDate::currentDate(), QTime(0, 0)));
        m_regra->SetFieldAsInteger(TRegrabonus::Fk_tiporegra, 0);
        MostraTipo();
    }
}

void TFrmRegraBonus::DSStateChange()
{
    const TDataSetState estado = DS->State();
    const bool editando = estado == dsEdit || estado == dsInsert;
    pnlDados->setEnabled(editando);
}

void TFrmRegraBonus::MostraTipo()
{
    int tipo = 0;
    if (m_regra->Active() && !m_regra->IsEmpty())
        tipo = m_regra->GetFieldAsInteger(TRegrabonus::Fk_tiporegra);
    if (QAbstractButton* botao = m_tipo->button(tipo))
        botao->setChecked(true);
    fraItens->SetTipoRegra(tipo);
}

void TFrmRegraBonus::TipoClick(int tipo)
{
    if (m_regra->IsEditing())
        m_regra->SetFieldAsInteger(TRegrabonus::Fk_tiporegra, tipo);
    fraItens->SetTipoRegra(tipo);
}
