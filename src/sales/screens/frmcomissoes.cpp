#include "frmcomissoes.h"

#include "comissoes.h"
#include "comissoesdao.h"
#include "comissoeshandle.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdbcheckbox.h"
#include "kxdbedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "kxsearchsql.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "runtimesession.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmcomissoes {

TKxDBEdit* Campo(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const char* coluna)
{
    auto* campo = new TKxDBEdit(pai);
    campo->setObjectName(QString::fromLatin1(nome));
    campo->SetCaption(rotulo);
    campo->SetDataSource(ds);
    campo->SetDataField(QString::fromLatin1(coluna));
    return campo;
}

TKxLocateCode* Busca(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const char* coluna,
                     const QString& tabela, const QString& chave, const QString& campos, const QString& onde = {})
{
    auto* campo = new TKxLocateCode(pai);
    campo->setObjectName(QString::fromLatin1(nome));
    campo->SetCaption(rotulo);
    campo->LocateTable = tabela;
    campo->SetLocateKeyField(chave);
    campo->SetLocateSearchFields(campos);
    if (!onde.isEmpty())
        campo->SetLocateWhere(onde);
    campo->SetDataSource(ds);
    campo->SetDataField(QString::fromLatin1(coluna));
    return campo;
}

} // namespace frmcomissoes

using namespace frmcomissoes;

TfrmComissoes::TfrmComissoes(QWidget* parent) : TfrmPadraoBusiness(parent), m_comissao(new TComissoes(this))
{
    setObjectName(QStringLiteral("frmComissoes"));
    setWindowTitle(QStringLiteral("Comissões"));
    PermiteExcluir = true;
    const TSqlComando pesquisa = TComissoesDAO::SqlComissoesEmpresa();
    LookUpForm->SetSQL({pesquisa.Sql});
    TKxSearchParam& empresa = LookUpForm->Parameters().ParamByName(QStringLiteral("EMPRESA"));
    empresa.DataType = ftInteger;
    empresa.Value = pesquisa.Params.value(QStringLiteral("EMPRESA"));
    LookUpForm->ReturnFromField = QStringLiteral("Código");
    LookUpForm->AutoExec = true;
    if (KxPageControl)
        KxPageControl->setTabText(KxPageControl->indexOf(KxPagDados), QStringLiteral("&Dados Cadastrais"));

    auto* pagina = new QVBoxLayout(KxPagDados);
    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* colunas = new QVBoxLayout(pnlDados);
    grpDados = new QGroupBox(QStringLiteral(" Dados da comissão "), pnlDados);
    auto* dados = new QGridLayout(grpDados);
    lcVendedor = Busca(grpDados, DS, "lcVendedor", QStringLiteral("Vendedor"), "FK_VENDEDOR",
                       QStringLiteral("ViewFatVendedores"), QStringLiteral("Pk_CliFor"), QStringLiteral("Nome"));
    lcProduto = Busca(grpDados, DS, "lcProduto", QStringLiteral("Produto"), "FK_PRODUTO", QStringLiteral("FatProduto"),
                      QStringLiteral("Pk_Produto"), QStringLiteral("Descricao"), QStringLiteral("PRODATIVO='1'"));
    edReferencia = Campo(grpDados, DS, "edReferencia", QStringLiteral("Referência"), "REFERENCIA");
    edDataCobranca = Campo(grpDados, DS, "edDataCobranca", QStringLiteral("Data de Emissão"), "DATACOBRANCA");
    edDataGeracao = Campo(grpDados, DS, "edDataGeracao", QStringLiteral("Data Geração"), "DATAGERACAO");
    edDataGeracao->setReadOnly(true);
    lcGrupoProd = Busca(grpDados, DS, "lcGrupoProd", QStringLiteral("Grupo de Produtos"), "FK_GRUPOPROD",
                        QStringLiteral("FatGrupoProd"), QStringLiteral("Pk_GrupoProd"), QStringLiteral("Descricao"));
    dados->addWidget(lcVendedor, 0, 0, 1, 2);
    dados->addWidget(lcProduto, 1, 0, 1, 2);
    dados->addWidget(edReferencia, 2, 0, 1, 2);
    dados->addWidget(edDataCobranca, 3, 0);
    dados->addWidget(edDataGeracao, 3, 1);
    dados->addWidget(lcGrupoProd, 4, 0, 1, 2);
    grpValores = new QGroupBox(QStringLiteral(" Valores "), pnlDados);
    auto* valores = new QGridLayout(grpValores);
    edValorCobranca = Campo(grpValores, DS, "edValorCobranca", QStringLiteral("Valor cobrança"), "VALORCOBRANCA");
    edValorBase = Campo(grpValores, DS, "edValorBase", QStringLiteral("Valor base comissão"), "VALORBASECOMISSAO");
    edPercComissao = Campo(grpValores, DS, "edPercComissao", QStringLiteral("% Comissão"), "PERCCOMISSAO");
    edValorComissao = Campo(grpValores, DS, "edValorComissao", QStringLiteral("Valor comissão"), "VALORCOMISSAO");
    edParcela = Campo(grpValores, DS, "edParcela", QStringLiteral("Nr.parcela de origem (finan)."), "PARCELA");
    edDataVencimento = Campo(grpValores, DS, "edDataVencimento", QStringLiteral("Data vencimento"), "DATAVENCIMENTO");
    edMeta = Campo(grpValores, DS, "edMeta", QStringLiteral("Valor base Meta"), "META");
    edMeta->setEnabled(false);
    cbValorFixo = new TKxDbCheckBox(grpValores);
    cbValorFixo->setObjectName(QStringLiteral("cbValorFixo"));
    cbValorFixo->setText(QStringLiteral("Valor Fixo"));
    cbValorFixo->SetValueChecked(QStringLiteral("1"));
    cbValorFixo->SetValueUnchecked(QStringLiteral("0"));
    cbValorFixo->SetDataSource(DS);
    cbValorFixo->SetDataField(QStringLiteral("VALORFIXO"));
    cbValorFixo->setEnabled(false);
    valores->addWidget(edValorCobranca, 0, 0);
    valores->addWidget(edValorBase, 0, 1);
    valores->addWidget(edPercComissao, 1, 0);
    valores->addWidget(edValorComissao, 1, 1);
    valores->addWidget(edParcela, 2, 0);
    valores->addWidget(edDataVencimento, 2, 1);
    valores->addWidget(edMeta, 3, 0);
    valores->addWidget(cbValorFixo, 3, 1);
    colunas->addWidget(grpDados);
    colunas->addWidget(grpValores);
    pagina->addWidget(pnlDados);
    pagina->addStretch(1);

    edPercComissao->OnExit = [this](QWidget*) { PercComissaoExit(); };
    actComissoesPDV = new QAction(QStringLiteral("Comissões PDV"), this);
    actComissoesPDV->setObjectName(QStringLiteral("actComissoesPDV"));
    connect(actComissoesPDV, &QAction::triggered, this, [this] {
        KxProtege([&] {
            ComissoesPDV();
        });
    });
    if (ToolNavigator1)
        ToolNavigator1->AddButton(actComissoesPDV);
    DS->OnStateChange = [this](TKxDataSource*) { DSStateChange(); };
    DSStateChange();
}

TfrmComissoes::~TfrmComissoes()
{
    DS->OnStateChange = nullptr;
}

void TfrmComissoes::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_comissao);
}

void TfrmComissoes::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TfrmPadraoBusiness::ToolNavigator1AfterManagerRec(operation, erroTrans);
    if (operation == kxNavNovo && m_comissao->IsEditing())
        m_comissao->SetFieldAsInteger(TComissoes::fk_empresa, RunTimeSession()->GetERPInfo()->IdEmpresa);
}

void TfrmComissoes::DSStateChange()
{
    const TDataSetState estado = DS->State();
    const bool editando = estado == dsEdit || estado == dsInsert;
    pnlDados->setEnabled(editando);
    if (editando && isVisible())
        lcVendedor->setFocus();
}

void TfrmComissoes::PercComissaoExit()
{
    if (!m_comissao->IsEditing())
        return;
    const TKxDecimal valor = (m_comissao->GetFieldAsDecimal(TComissoes::percComissao).Rescaled(6)
                              * m_comissao->GetFieldAsDecimal(TComissoes::valorBaseComissao).Rescaled(6))
                                 .Rescaled(6)
                                 .Dividido(TKxDecimal::FromInt(100), 6);
    m_comissao->SetFieldMoney(TComissoes::valorComissao, RoundByMask(QStringLiteral("0,.00"), valor));
}

void TfrmComissoes::ComissoesPDV()
{
    TComissoesHandle handle;
    handle.SetEmpresa(RunTimeSession()->GetERPInfo()->IdEmpresa);
    handle.GeraComissoesPDV();
    handle.GravaComissoes();
}
