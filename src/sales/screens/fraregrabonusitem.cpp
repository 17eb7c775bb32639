#include "fraregrabonusitem.h"

#include "kxdatasource.h"
#include "kxdbcheckbox.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxlocatecode.h"

#include <QGridLayout>

namespace fraregrabonusitem {

TKxLocateCode* Busca(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const char* coluna,
                     const QString& tabela, const QString& chave, const QString& onde = {})
{
    auto* campo = new TKxLocateCode(pai);
    campo->setObjectName(QString::fromLatin1(nome));
    campo->SetCaption(rotulo);
    campo->LocateTable = tabela;
    campo->SetLocateKeyField(chave);
    campo->SetLocateSearchFields(QStringLiteral("Descricao"));
    if (!onde.isEmpty())
        campo->SetLocateWhere(onde);
    campo->SetDataSource(ds);
    campo->SetDataField(QString::fromLatin1(coluna));
    return campo;
}

} // namespace fraregrabonusitem

TFraRegraBonusItem::TFraRegraBonusItem(QWidget* owner) : TfraPadraoBusiness(owner)
{
    using namespace fraregrabonusitem;
    setObjectName(QStringLiteral("FraRegraBonusItem"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("FK_VENDEDOR"), QStringLiteral("Vendedor"), 80),
                             coluna(QStringLiteral("FK_PRODUTO"), QStringLiteral("Produto"), 100),
                             coluna(QStringLiteral("FK_GRUPOPROD"), QStringLiteral("Grupo de Produtos"), 110),
                             coluna(QStringLiteral("META"), QStringLiteral("Meta "), 100),
                             coluna(QStringLiteral("PERCBONUS"), QStringLiteral("% Bonus"), 80)};
    kxdbgItens->ColumnsChanged();

    pnlEdit->setFixedHeight(130);
    auto* grade = new QGridLayout(pnlEdit);
    grade->setContentsMargins(4, 20, 4, 4);
    lcVendedor = Busca(pnlEdit, ds, "lcVendedor", QStringLiteral("Vendedor"), "FK_VENDEDOR",
                       QStringLiteral("AllCliFor"), QStringLiteral("Pk_CliFor"), QStringLiteral("Vendedor = '1'"));
    lcVendedor->SetLocateSearchFields(QStringLiteral("Nome"));
    lcProduto = Busca(pnlEdit, ds, "lcProduto", QStringLiteral("Produto"), "FK_PRODUTO",
                      QStringLiteral("VIEW_FATPRODUTO"), QStringLiteral("Pk_Produto"), QStringLiteral("PRODATIVO='1'"));
    lcGrupoProd = Busca(pnlEdit, ds, "lcGrupoProd", QStringLiteral("Grupo de Produtos"), "FK_GRUPOPROD",
                        QStringLiteral("FatGrupoProd"), QStringLiteral("Pk_GrupoProd"));
    edMeta = new TKxDBEdit(pnlEdit);
    edMeta->setObjectName(QStringLiteral("edMeta"));
    edMeta->SetCaption(QStringLiteral("Meta em R$"));
    edMeta->SetDataSource(ds);
    edMeta->SetDataField(QStringLiteral("META"));
    edPercBonus = new TKxDBEdit(pnlEdit);
    edPercBonus->setObjectName(QStringLiteral("edPercBonus"));
    edPercBonus->SetCaption(QStringLiteral("Alíquota sobre Faturamento"));
    edPercBonus->SetDataSource(ds);
    edPercBonus->SetDataField(QStringLiteral("PERCBONUS"));
    cbValorFixo = new TKxDbCheckBox(pnlEdit);
    cbValorFixo->setObjectName(QStringLiteral("cbValorFixo"));
    cbValorFixo->setText(QStringLiteral("Bônus por Valor Fixo"));
    cbValorFixo->SetValueChecked(QStringLiteral("1"));
    cbValorFixo->SetValueUnchecked(QStringLiteral("0"));
    cbValorFixo->SetDataSource(ds);
    cbValorFixo->SetDataField(QStringLiteral("VALORFIXO"));
    grade->addWidget(lcVendedor, 0, 0);
    grade->addWidget(lcProduto, 0, 1);
    grade->addWidget(lcGrupoProd, 0, 2);
    grade->addWidget(edMeta, 1, 0);
    grade->addWidget(edPercBonus, 1, 1);
    grade->addWidget(cbValorFixo, 1, 2);
    connect(cbValorFixo, &QAbstractButton::clicked, this, [this] { AtualizaRotuloBonus(); });
    ds->OnDataChange = [this](TKxDataSource*, TKxField*) { AtualizaRotuloBonus(); };
    AtualizaRotuloBonus();
    SetTipoRegra(0);
}

TFraRegraBonusItem::~TFraRegraBonusItem()
{
    ds->OnDataChange = nullptr;
}

void TFraRegraBonusItem::SetTipoRegra(int tipo)
{
    lcProduto->setEnabled(tipo == 2);
    lcGrupoProd->setEnabled(tipo == 1);
}

void TFraRegraBonusItem::AtualizaRotuloBonus()
{
    edPercBonus->SetCaption(cbValorFixo->isChecked() ? QStringLiteral("Valor em R$ para Bônus")
                                                     : QStringLiteral("Alíquota sobre Faturamento"));
}
