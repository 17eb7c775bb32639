#include "frmpedidoconsomeprog.h"

#include "erpinfo.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "runtimesession.h"
#include "sqlcomando.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmPedidoConsomeProg::TFrmPedidoConsomeProg(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("FrmPedidoConsomeProg"));
    setWindowTitle(QStringLiteral("Pedidos / Itens"));
    resize(720, 420);
    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Pedidos / Itens"));
    m_ds = new TKxDataSource(this);
    Dbg = new TKxDbGrid(tsBegin);
    Dbg->setObjectName(QStringLiteral("Dbg"));
    Dbg->setSelectionBehavior(QAbstractItemView::SelectRows);
    Dbg->SetDataSource(m_ds);
    (new QVBoxLayout(tsBegin))->addWidget(Dbg);
    Dbg->OnDblClick = [this](TKxDbGrid*) {
        KxProtege([&] {
            DbgDblClick();
        });
    };
}

TFrmPedidoConsomeProg::~TFrmPedidoConsomeProg()
{
    m_ds->SetDataSet(nullptr);
}

void TFrmPedidoConsomeProg::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    MontaSQL();
}

void TFrmPedidoConsomeProg::MontaSQL()
{
    const QString cabecalho = NotaSaida ? QStringLiteral("PedidoSaida") : QStringLiteral("PedidoEntrada");
    const QString status = NotaSaida ? QStringLiteral("fk_pedidosaidastatus") : QStringLiteral("fk_pedidoEntradastatus");
    TSqlComando sql;
    sql.Sql = QStringLiteral(
                  "SELECT p.numero AS \"Número\", i.Fk_Produto AS Produto, i.quantidade AS Quantidade, "
                  "i.vlrUnitario AS Valor, ip.quantfaturada AS \"Qtde Faturada\", ps.pk_pedidonota AS ID, "
                  "i.Pk_ItemPedidoNota AS \"ID Item\" FROM PedidoNota p "
                  "INNER JOIN %1 ps ON (ps.pk_pedidonota = p.pk_pedidonota) "
                  "INNER JOIN itempedidonota i ON (i.fk_pedidonota = p.pk_pedidonota) "
                  "INNER JOIN itempedido ip ON (ip.pk_itempedidonota = i.pk_itempedidonota) "
                  "INNER JOIN fatopernota op ON (op.pk_opernota = i.fk_opernota) "
                  "WHERE p.fk_empresa = :EMPRESA AND p.fk_clifor = :CLIFOR AND op.beneficiamento = '1' "
                  "AND ps.%2 IN (3, 5) ORDER BY p.numero, i.numeroItem")
                  .arg(cabecalho, status);
    sql.Params = {{QStringLiteral("EMPRESA"), RunTimeSession()->GetERPInfo()->IdEmpresa},
                  {QStringLiteral("CLIFOR"), CliFor}};
    m_ds->SetDataSet(nullptr);
    m_dados = sql.CriaQuery();
    m_dados->Open();
    m_ds->SetDataSet(m_dados.get());
}

void TFrmPedidoConsomeProg::DbgDblClick()
{
    if (!m_dados || !m_dados->Active() || m_dados->IsEmpty())
        return;
    Pedido = m_dados->FieldByName(QStringLiteral("ID"))->AsLargeInt();
    Produto = m_dados->FieldByName(QStringLiteral("Produto"))->AsString().trimmed();
    ItemPedido = m_dados->FieldByName(QStringLiteral("ID Item"))->AsLargeInt();
    VlrUnitario = m_dados->FieldByName(QStringLiteral("Valor"))->AsFloat();
    done(QDialog::Accepted);
}

void TFrmPedidoConsomeProg::btnFinishClick()
{
    done(QDialog::Accepted);
}
