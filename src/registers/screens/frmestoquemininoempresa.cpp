#include "frmestoquemininoempresa.h"

#include "fatprodestqminempresa.h"
#include "produtodao.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxlocatecode.h"

#include <QGridLayout>

TFrmEstoqueMininoEmpresa::TFrmEstoqueMininoEmpresa(QWidget* parent)
    : TFrmSubRegistroProduto(parent), m_estoqueMinimo(new TFatProdEstqMinEmpresa(this))
{
    setObjectName(QStringLiteral("FrmEstoqueMininoEmpresa"));
    setWindowTitle(QStringLiteral("Estoque Minino por Empresa"));
    DefineObjeto(m_estoqueMinimo);
    FK_Empresa = new TKxLocateCode(pnlDados);
    FK_Empresa->setObjectName(QStringLiteral("FK_Empresa"));
    FK_Empresa->SetCaption(QStringLiteral("Empresa"));
    FK_Empresa->LocateTable = QStringLiteral("VIEWALLEMPRESAS");
    FK_Empresa->SetLocateKeyField(QStringLiteral("PK_EMPRESAS"));
    FK_Empresa->SetLocateSearchFields(QStringLiteral("NOME"));
    FK_Empresa->SetLocateDisplayField(QStringLiteral("NOME"));
    FK_Empresa->SetDataSource(DS);
    FK_Empresa->SetDataField(QStringLiteral("FK_EMPRESA"));
    EstoqueMin = new TKxDBEdit(pnlDados);
    EstoqueMin->setObjectName(QStringLiteral("EstoqueMin"));
    EstoqueMin->SetCaption(QStringLiteral("Quantidade Minima"));
    EstoqueMin->SetDataSource(DS);
    EstoqueMin->SetDataField(QStringLiteral("ESTOQUEMIN"));
    EstoqueMin->SetDecimais(4);
    Grade->addWidget(FK_Empresa, 0, 0, 1, 2);
    Grade->addWidget(EstoqueMin, 1, 0);
    Grade->setColumnStretch(1, 1);
}

TFrmEstoqueMininoEmpresa::~TFrmEstoqueMininoEmpresa() = default;

void TFrmEstoqueMininoEmpresa::Executa(const QString& produto, const QString& direitos)
{
    auto* tela = new TFrmEstoqueMininoEmpresa();
    tela->SetProduto(produto);
    ExecutaTela(tela, direitos);
}

TSqlComando TFrmEstoqueMininoEmpresa::Pesquisa() const
{
    return TProdutoDAO::SqlEstoqueMinimoEmpresa(Produto());
}

void TFrmEstoqueMininoEmpresa::NovaLinha()
{
    m_estoqueMinimo->SetFieldAsString(TFatProdEstqMinEmpresa::fk_produto, Produto());
    m_estoqueMinimo->SetFieldAsInteger(TFatProdEstqMinEmpresa::EstoqueMin, 1);
}
