#include "frmitemosarvoreproduto.h"

#include "formlauncher.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxfield.h"
#include "kxlocatecode.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFrmItemOSArvoreProduto::TFrmItemOSArvoreProduto(QWidget* parent)
    : TGRFrmPadrao(parent), m_produto(std::make_unique<TKxDataSet>())
{
    setObjectName(QStringLiteral("FrmItemOSArvoreProduto"));
    setWindowTitle(QStringLiteral("Explosão da Arvore do Produto"));
    resize(520, 130);
    m_ds = new TKxDataSource(this);
    auto* layout = new QVBoxLayout(ClientArea());
    FK_PRODUTO = new TKxLocateCode(ClientArea());
    FK_PRODUTO->setObjectName(QStringLiteral("FK_PRODUTO"));
    FK_PRODUTO->SetCaption(QStringLiteral("Produto"));
    FK_PRODUTO->LocateTable = QStringLiteral("FatProduto");
    FK_PRODUTO->SetLocateKeyField(QStringLiteral("Pk_Produto"));
    FK_PRODUTO->SetLocateDisplayField(QStringLiteral("Descricao"));
    FK_PRODUTO->SetLocateSearchFields(QStringLiteral("Descricao;CodigoAlternativo"));
    FK_PRODUTO->SetLocateWhere(QStringLiteral("PRODATIVO='1'"));
    FK_PRODUTO->SetDataSource(m_ds);
    FK_PRODUTO->SetDataField(QStringLiteral("FK_PRODUTO"));
    layout->addWidget(FK_PRODUTO);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), ClientArea());
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("Cancelar"), ClientArea());
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BitBtn2);
    layout->addLayout(botoes);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmItemOSArvoreProduto::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrmItemOSArvoreProduto::BitBtn2Click);
}

TFrmItemOSArvoreProduto::~TFrmItemOSArvoreProduto()
{
    m_ds->SetDataSet(nullptr);
}

QString TFrmItemOSArvoreProduto::Executa(QWidget* parent)
{
    TFrmItemOSArvoreProduto tela(parent);
    tela.CreateForm();
    return KxExecModal(&tela) == QDialog::Accepted ? tela.Retorno() : QString();
}

void TFrmItemOSArvoreProduto::FormCreate()
{
    TGRFrmPadrao::FormCreate();
    m_produto->FieldDefs().push_back({QStringLiteral("FK_PRODUTO"), ftString, 60, 0, false, {}});
    m_produto->CreateDataSet();
    m_produto->Append();
    m_ds->SetDataSet(m_produto.get());
}

void TFrmItemOSArvoreProduto::FormShow()
{
    TGRFrmPadrao::FormShow();
    m_retorno.clear();
    FK_PRODUTO->setFocus();
}

void TFrmItemOSArvoreProduto::BitBtn1Click()
{
    m_retorno = m_produto->FieldByName(QStringLiteral("FK_PRODUTO"))->AsString().trimmed();
    accept();
}

void TFrmItemOSArvoreProduto::BitBtn2Click()
{
    m_retorno.clear();
    reject();
}
