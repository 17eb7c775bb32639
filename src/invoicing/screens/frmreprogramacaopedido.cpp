#include "frmreprogramacaopedido.h"

#include "frmreprogramacaopedidoitem.h"

#include "pedidoentradadao.h"
#include "pedidosaidadao.h"
#include "reprogramacaopedidohandle.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxsearchsql.h"
#include "lookupform.h"
#include "runtimesession.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

std::function<void(TFrmReprogramacaoPedidoItem*)> TFrmReprogramacaoPedido::ExecutaItem =
    [](TFrmReprogramacaoPedidoItem* form) { form->exec(); };

TFrmReprogramacaoPedido::TFrmReprogramacaoPedido(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_handle(std::make_unique<TReprogramacaoPedidoHandle>()),
      m_dsItens(new TKxDataSource(this)), m_dsProgramacoes(new TKxDataSource(this))
{
    setObjectName(QStringLiteral("FrmReprogramacaoPedido"));
    setWindowTitle(QString::fromUtf8("Reprogramação de Pedido de Compra"));
    resize(820, 560);

    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Informe o Pedido"));
    Label2->setText(QStringLiteral("Esta rotina faz a reprogramação de  entrega dos Pedidos de Compra"));
    auto* inicio = static_cast<QVBoxLayout*>(tsBegin->layout());
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Pedido de Compra"), tsBegin));
    numeroPedidoCompra = new QLineEdit(tsBegin);
    numeroPedidoCompra->setObjectName(QStringLiteral("numeroPedidoCompra"));
    numeroPedidoCompra->setMaximumWidth(160);
    linha->addWidget(numeroPedidoCompra);
    lkfPedidoCompra = new TLookUpForm(tsBegin);
    lkfPedidoCompra->setObjectName(QStringLiteral("lkfPedidoCompra"));
    lkfPedidoCompra->Title = QStringLiteral("Pesquisar ...");
    lkfPedidoCompra->SetConnection(TKxConnection::GetDefault());
    lkfPedidoCompra->ReturnFromField = QStringLiteral("Numero");
    lkfPedidoCompra->SetReturnToEdit(numeroPedidoCompra);
    lkfPedidoCompra->UseOrderBy = false;
    lkfPedidoCompra->AfterExecute = [this](TLookUpForm*) {
        KxProtege([&] {
            lkfPedidoCompraAfterExecute();
        });
    };
    lkfPedidoCompra->BeforeExecute = [](TLookUpForm* busca) {
        const TSqlComando comando =
            TPedidoSaidaDAO::SqlPedidosEntradaAtendiveis(RunTimeSession()->GetERPInfo()->IdEmpresa, QString(), false);
        busca->SetSQL({comando.Sql});
        for (auto it = comando.Params.constBegin(); it != comando.Params.constEnd(); ++it) {
            TKxSearchParam& parametro = busca->Parameters().ParamByName(it.key());
            parametro.DataType = ftInteger;
            parametro.Value = it.value();
        }
    };
    lkfPedidoCompra->BeforeExecute(lkfPedidoCompra);
    linha->addWidget(lkfPedidoCompra);
    linha->addStretch(1);
    inicio->addLayout(linha);
    inicio->addStretch(1);
    // Only a number chosen in the search names an order.
    connect(numeroPedidoCompra, &QLineEdit::textEdited, this, [this] { m_pedido = 0; });

    TbsItens = new QWidget;
    TbsItens->setObjectName(QStringLiteral("TbsItens"));
    auto* itens = new QVBoxLayout(TbsItens);
    auto* grupoItens = new QGroupBox(QStringLiteral("Itens do Pedidos"), TbsItens);
    auto* layoutItens = new QVBoxLayout(grupoItens);
    grdItens = new TKxDbGrid(grupoItens);
    grdItens->setObjectName(QStringLiteral("grdItens"));
    grdItens->SetDataSource(m_dsItens);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdItens->Columns() = {coluna(QStringLiteral("fk_produto"), QString::fromUtf8("Cód. Produto"), 100),
                           coluna(QStringLiteral("descricao"), QString::fromUtf8("Descrição"), 260),
                           coluna(QStringLiteral("quantidade"), QStringLiteral("Quandade "), 80),
                           coluna(QStringLiteral("vlrunitario"), QStringLiteral("Valor Uni."), 90),
                           coluna(QStringLiteral("totalbruto"), QStringLiteral("Valor Total"), 90)};
    grdItens->ColumnsChanged();
    grdItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layoutItens->addWidget(grdItens);
    SpeedButton1 = new QPushButton(QStringLiteral("Reprogramar Item "), grupoItens);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    layoutItens->addWidget(SpeedButton1, 0, Qt::AlignLeft);
    itens->addWidget(grupoItens, 3);
    auto* grupoProg = new QGroupBox(QString::fromUtf8("Programações"), TbsItens);
    auto* layoutProg = new QVBoxLayout(grupoProg);
    grdProgramacoes = new TKxDbGrid(grupoProg);
    grdProgramacoes->setObjectName(QStringLiteral("grdProgramacoes"));
    grdProgramacoes->SetDataSource(m_dsProgramacoes);
    grdProgramacoes->Columns() = {coluna(QStringLiteral("quantidade"), QStringLiteral("Quantidade"), 90),
                                  coluna(QStringLiteral("quantEntregue"), QStringLiteral("Quantidade Entregue"), 120),
                                  coluna(QStringLiteral("dataPrevEntrega"), QString::fromUtf8("Previsão de Entrega"), 120)};
    grdProgramacoes->ColumnsChanged();
    grdProgramacoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layoutProg->addWidget(grdProgramacoes);
    itens->addWidget(grupoProg, 2);
    Pages->addTab(TbsItens, QStringLiteral("Itens do Pedido"));

    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            SpeedButton1Click();
        });
    });
}

TFrmReprogramacaoPedido::~TFrmReprogramacaoPedido()
{
    m_dsItens->SetDataSet(nullptr);
    m_dsProgramacoes->SetDataSet(nullptr);
}

void TFrmReprogramacaoPedido::lkfPedidoCompraAfterExecute()
{
    const QVariant chave = TPedidoEntradaDAO::SqlPedidoPorNumero(numeroPedidoCompra->text().trimmed(),
                                                                 RunTimeSession()->GetERPInfo()->IdEmpresa)
                               .PrimeiroValor();
    m_pedido = chave.isValid() ? chave.toLongLong() : 0;
}

void TFrmReprogramacaoPedido::PaginaExibida(QWidget* sheet)
{
    if (sheet != TbsItens)
        return;
    KxProtege([&] {
        CarregaPedido();
    });
}

void TFrmReprogramacaoPedido::CarregaPedido()
{
    m_dsItens->SetDataSet(nullptr);
    m_dsProgramacoes->SetDataSet(nullptr);
    m_handle->CarregaPedido(m_pedido);
    m_handle->LigaItens(m_dsItens);
    m_handle->LigaProgramacoes(m_dsProgramacoes);
    grdItens->Rebind();
    grdProgramacoes->Rebind();
    m_handle->Itens()->First();
}

void TFrmReprogramacaoPedido::SpeedButton1Click()
{
    TKxDataSet* itens = m_handle->Itens();
    if (!itens || !itens->Active() || itens->IsEmpty())
        return;
    TFrmReprogramacaoPedidoItem form(this);
    form.CodigoPedido = m_pedido;
    form.CodigoItem = itens->FieldByName(QStringLiteral("pk_ItemPedidoNota"))->AsLargeInt();
    // The order is read again however the form ends.
    try {
        ExecutaItem(&form);
    } catch (...) {
        CarregaPedido();
        throw;
    }
    CarregaPedido();
}
