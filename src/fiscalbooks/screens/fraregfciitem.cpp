#include "fraregfciitem.h"

#include "camposfiscais.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "kxtoolnavigator.h"

#include <QEvent>
#include <QGridLayout>
#include <QSizePolicy>

TFraRegFciItem::TFraRegFciItem(QWidget* owner)
    : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("FraRegFciItem"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("PK_REGCFIITEM"), QStringLiteral("Códido"), 70),
                             coluna(QStringLiteral("FK_PRODUTO"), QStringLiteral("Cód. Produto"), 110),
                             coluna(QStringLiteral("CODIGOFCI"), QStringLiteral("Cód. FCI"), 260)};
    kxdbgItens->ColumnsChanged();

    pnlEdit->setObjectName(QStringLiteral("pnlEdtItem"));
    auto* grade = new QGridLayout(pnlEdit);
    grade->setContentsMargins(4, 20, 4, 4);
    FK_PRODUTO = NovoLocateFiscal(pnlEdit, ds, QStringLiteral("FK_PRODUTO"), QStringLiteral("Produto"),
                                  QStringLiteral("FK_PRODUTO"), QStringLiteral("FATPRODUTO"),
                                  QStringLiteral("PK_PRODUTO"), QStringLiteral("descricao;codigoAlternativo"));
    FK_PRODUTO->SetLocateDisplayField(QStringLiteral("DESCRICAO"));
    FK_PRODUTO->SetLocateWhere(QStringLiteral("CST1DIGITO in ( '3','5','8')"));
    edtVlrVendas = NovoCampoFiscal(pnlEdit, ds, QStringLiteral("edtVlrVendas"),
                                   QStringLiteral("Vlr Vendas Interestadual"), QStringLiteral("VLRVENDAS"));
    edtVlrParcImport = NovoCampoFiscal(pnlEdit, ds, QStringLiteral("edtVlrParcImport"),
                                       QStringLiteral("Valor Parc. Importada"), QStringLiteral("VLRPARCIMPORT"));
    edtPercImportado = NovoCampoFiscal(pnlEdit, ds, QStringLiteral("edtPercImportado"),
                                       QStringLiteral("% Conteudo Import"), QStringLiteral("PERCIMPORTADO"));
    edtCodigoFci = NovoCampoFiscal(pnlEdit, ds, QStringLiteral("edtCodigoFci"), QStringLiteral("Código FCI"),
                                   QStringLiteral("CODIGOFCI"));
    grade->addWidget(FK_PRODUTO, 0, 0, 1, 3);
    grade->addWidget(edtVlrVendas, 1, 0);
    grade->addWidget(edtVlrParcImport, 1, 1);
    grade->addWidget(edtPercImportado, 1, 2);
    grade->addWidget(edtCodigoFci, 2, 0, 1, 3);
    // The base frame fixes the edit panel at 120 px; let the three rows of edits take the height they need.
    pnlEdit->setMinimumHeight(0);
    pnlEdit->setMaximumHeight(QWIDGETSIZE_MAX);
    pnlEdit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    edtPercImportado->installEventFilter(this);
}

TFraRegFciItem::~TFraRegFciItem() = default;

bool TFraRegFciItem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtPercImportado && event->type() == QEvent::FocusIn)
        CalculaPercentual();
    return TfraPadraoBusiness::eventFilter(watched, event);
}

void TFraRegFciItem::CalculaPercentual()
{
    TKxClientDataSet* itens = DataSetItens();
    if (!itens || (itens->State() != dsEdit && itens->State() != dsInsert))
        return;
    TKxField* vendas = itens->FieldByName(QStringLiteral("VLRVENDAS"));
    const TKxDecimal totalVendas = vendas->IsNull() ? TKxDecimal() : vendas->AsBCD();
    if (totalVendas <= TKxDecimal())
        return;
    TKxField* parte = itens->FieldByName(QStringLiteral("VLRPARCIMPORT"));
    const TKxDecimal importada = parte->IsNull() ? TKxDecimal() : parte->AsBCD();
    const TKxDecimal percentual = (importada * TKxDecimal::FromInt(100)).Dividido(totalVendas, 6);
    itens->FieldByName(QStringLiteral("PERCIMPORTADO"))->SetAsBCD(RoundByMask(QStringLiteral("0,.00"), percentual));
}

void TFraRegFciItem::SetIndustrializacao(bool industrializacao)
{
    edtVlrVendas->setEnabled(industrializacao);
    edtVlrParcImport->setEnabled(industrializacao);
}

void TFraRegFciItem::ToolNavigatorAfterManagerRec(int operation, bool erroTrans)
{
    TfraPadraoBusiness::ToolNavigatorAfterManagerRec(operation, erroTrans);
    if (operation == kxNavNovo || operation == kxNavEditar)
        FK_PRODUTO->setFocus();
}
