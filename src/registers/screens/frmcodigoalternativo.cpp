#include "frmcodigoalternativo.h"

#include "fatprodutocodalternativo.h"
#include "produtodao.h"

#include "kxdatasource.h"
#include "kxdbedit.h"
#include "labeldbedit.h"

#include <QGridLayout>

TFrmCodigoAlternativo::TFrmCodigoAlternativo(QWidget* parent)
    : TFrmSubRegistroProduto(parent), m_codAlternativo(new TFatProdutoCodAlternativo(this))
{
    setObjectName(QStringLiteral("FrmCodigoAlternativo"));
    setWindowTitle(QStringLiteral("Códigos Alternativos"));
    DefineObjeto(m_codAlternativo);
    edtCodigo = new TKxDBEdit(pnlDados);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->SetCaption(QStringLiteral("Código"));
    edtCodigo->SetDataSource(DS);
    edtCodigo->SetDataField(QStringLiteral("PK_PRODUTOCODALTERNATIVO"));
    edtCodigo->setEnabled(false);
    edtCodigo->setMaximumWidth(100);
    edtCodigoAlternativo = new TLabelDBEdit(pnlDados);
    edtCodigoAlternativo->setObjectName(QStringLiteral("edtCodigoAlternativo"));
    edtCodigoAlternativo->SetCaption(QStringLiteral("Código Alternativo"));
    edtCodigoAlternativo->SetDataSource(DS);
    edtCodigoAlternativo->SetDataField(QStringLiteral("CODIGOALTERNATIVO"));
    Grade->addWidget(edtCodigo, 0, 0);
    Grade->addWidget(edtCodigoAlternativo, 1, 0, 1, 2);
    Grade->setColumnStretch(1, 1);
}

TFrmCodigoAlternativo::~TFrmCodigoAlternativo() = default;

void TFrmCodigoAlternativo::Executa(const QString& produto, const QString& direitos)
{
    auto* tela = new TFrmCodigoAlternativo();
    tela->SetProduto(produto);
    ExecutaTela(tela, direitos);
}

TSqlComando TFrmCodigoAlternativo::Pesquisa() const
{
    return TProdutoDAO::SqlCodigosAlternativos(Produto());
}

void TFrmCodigoAlternativo::NovaLinha()
{
    m_codAlternativo->SetFieldAsString(TFatProdutoCodAlternativo::fk_produto, Produto());
}
