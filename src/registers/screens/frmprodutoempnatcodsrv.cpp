#include "frmprodutoempnatcodsrv.h"

#include "produtoempnatcodsrv.h"
#include "produtoempnatcodsrvdao.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxlocatecode.h"

#include <QGridLayout>

TfrmProdutoEmpNatCodSrv::TfrmProdutoEmpNatCodSrv(QWidget* parent)
    : TFrmSubRegistroProduto(parent), m_codigoServico(new TProdutoEmpNatCodSrv(this))
{
    setObjectName(QStringLiteral("frmProdutoEmpNatCodSrv"));
    setWindowTitle(QStringLiteral("Definição de código de serviço por Empresa / Produto / Cfop"));
    DefineObjeto(m_codigoServico);
    fk_codigoServico = new TKxLocateCode(pnlDados);
    fk_codigoServico->setObjectName(QStringLiteral("fk_codigoServico"));
    fk_codigoServico->SetCaption(QStringLiteral("Código Serviço"));
    fk_codigoServico->LocateTable = QStringLiteral("LFCODIGOSERVICO");
    fk_codigoServico->SetLocateKeyField(QStringLiteral("PK_CODIGOSERVICO"));
    fk_codigoServico->SetLocateSearchFields(QStringLiteral("DESCRICAO;DESCRICAORED"));
    fk_codigoServico->SetLocateDisplayField(QStringLiteral("DESCRICAORED"));
    fk_codigoServico->SetDataSource(DS);
    fk_codigoServico->SetDataField(QStringLiteral("FK_CODSRV"));
    fk_cfop = new TKxLocateCode(pnlDados);
    fk_cfop->setObjectName(QStringLiteral("fk_cfop"));
    fk_cfop->SetCaption(QStringLiteral("Natureza de Operação"));
    fk_cfop->LocateTable = QStringLiteral("FATCFOP");
    fk_cfop->SetLocateKeyField(QStringLiteral("PK_CFOP"));
    fk_cfop->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    fk_cfop->SetLocateDisplayField(QStringLiteral("DESCRICAO"));
    fk_cfop->SetDataSource(DS);
    fk_cfop->SetDataField(QStringLiteral("FK_CFOP"));
    Grade->addWidget(fk_codigoServico, 0, 0, 1, 2);
    Grade->addWidget(fk_cfop, 1, 0, 1, 2);
    Grade->setColumnStretch(1, 1);
}

TfrmProdutoEmpNatCodSrv::~TfrmProdutoEmpNatCodSrv() = default;

void TfrmProdutoEmpNatCodSrv::Executa(int empresa, const QString& produto, const QString& direitos)
{
    auto* tela = new TfrmProdutoEmpNatCodSrv();
    tela->SetEmpresa(empresa);
    tela->SetProduto(produto);
    ExecutaTela(tela, direitos);
}

TSqlComando TfrmProdutoEmpNatCodSrv::Pesquisa() const
{
    return TProdutoEmpNatCodSrvDAO::SqlCodigosServico(Empresa(), Produto());
}

void TfrmProdutoEmpNatCodSrv::EntrouEdicao()
{
    // Every row written here is the company's and the product's.
    if (m_codigoServico->GetFieldAsInteger(TProdutoEmpNatCodSrv::fk_empresa) != Empresa())
        m_codigoServico->SetFieldAsInteger(TProdutoEmpNatCodSrv::fk_empresa, Empresa());
    if (m_codigoServico->GetFieldAsString(TProdutoEmpNatCodSrv::fk_produto) != Produto())
        m_codigoServico->SetFieldAsString(TProdutoEmpNatCodSrv::fk_produto, Produto());
    if (isVisible())
        fk_codigoServico->setFocus();
}
