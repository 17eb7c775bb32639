#include "frmnotasaidatotais.h"

#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxeditnum.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace frmnotasaidatotais {

TKxDBEdit* Total(QWidget* pai, const char* nome, const QString& legenda, TKxDataSource* ds, const char* campo)
{
    auto* edit = new TKxDBEdit(pai);
    edit->setObjectName(QString::fromLatin1(nome));
    edit->SetCaption(legenda);
    edit->SetDataSource(ds);
    edit->SetDataField(QString::fromLatin1(campo));
    edit->setReadOnly(true);
    return edit;
}

} // namespace frmnotasaidatotais

TfraNotaSaidaTotais::TfraNotaSaidaTotais(TKxDataSource* ds, TKxDataSource* dsImpTot, QWidget* parent)
    : QGroupBox(parent)
{
    using frmnotasaidatotais::Total;
    setObjectName(QStringLiteral("pnlTotGeral"));
    auto* layout = new QVBoxLayout(this);
    lblTotaisIndisponiveis = new QLabel(this);
    lblTotaisIndisponiveis->setObjectName(QStringLiteral("lblTotaisIndisponiveis"));
    lblTotaisIndisponiveis->hide();
    layout->addWidget(lblTotaisIndisponiveis);
    pnlTotais = new QWidget(this);
    pnlTotais->setObjectName(QStringLiteral("pnlTotais"));
    layout->addWidget(pnlTotais);
    TotalProduto = Total(pnlTotais, "TotalProduto", QStringLiteral("Total Produto"), ds, "TOTALPRODUTO");
    TotalServico = Total(pnlTotais, "TotalServico", QString::fromUtf8("Total Serviço"), ds, "TOTALSERVICO");
    TotalICMS = Total(pnlTotais, "TotalICMS", QStringLiteral("Total ICMS"), dsImpTot, "VLRICMS");
    TotalIPI = Total(pnlTotais, "TotalIPI", QStringLiteral("Total IPI"), dsImpTot, "VLRIPI");
    PercDesconto = Total(pnlTotais, "PercDesconto", QStringLiteral("Percentual Desconto"), ds, "PERCDESCONTO");
    vlrDesconto = new TKxEditNum(pnlTotais);
    vlrDesconto->setObjectName(QStringLiteral("vlrDesconto"));
    PercEncargoFinan = Total(pnlTotais, "PercEncargoFinan", QStringLiteral("Encargo Financeiro"), ds, "PERCENCARGOFINAN");
    vlrEncargoFinan = new TKxEditNum(pnlTotais);
    vlrEncargoFinan->setObjectName(QStringLiteral("vlrEncargoFinan"));
    TotalGeral = Total(pnlTotais, "TotalGeral", QStringLiteral("Total"), ds, "TOTALGERAL");
    TotDescItem = Total(pnlTotais, "TotDescItem", QStringLiteral("Tot. Desc.Item"), ds, "TOTALDESCONTOITEM");
    auto* grade = new QGridLayout(pnlTotais);
    grade->setContentsMargins(4, 20, 4, 4);
    grade->setVerticalSpacing(20);
    grade->addWidget(TotalProduto, 0, 0);
    grade->addWidget(TotalServico, 0, 1);
    grade->addWidget(TotalICMS, 0, 2);
    grade->addWidget(TotalIPI, 0, 3);
    grade->addWidget(PercDesconto, 0, 4);
    grade->addWidget(vlrDesconto, 0, 5);
    grade->addWidget(PercEncargoFinan, 1, 0);
    grade->addWidget(vlrEncargoFinan, 1, 1);
    grade->addWidget(TotDescItem, 1, 2);
    grade->addWidget(TotalGeral, 1, 3);
}

TfraNotaSaidaTotais::~TfraNotaSaidaTotais() = default;

void TfraNotaSaidaTotais::MostraTotais(bool disponiveis, const QString& aviso)
{
    pnlTotais->setVisible(disponiveis);
    lblTotaisIndisponiveis->setVisible(!disponiveis);
    if (!aviso.isEmpty())
        lblTotaisIndisponiveis->setText(aviso);
}

bool TfraNotaSaidaTotais::TotaisVisiveis() const
{
    return !pnlTotais->isHidden();
}
