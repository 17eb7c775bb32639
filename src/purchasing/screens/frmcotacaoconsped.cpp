#include "frmcotacaoconsped.h"

#include "cotacaofacade.h"

#include "dm.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "pedidoentrada.h"

#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

TfrmCotacaoConsPed::TfrmCotacaoConsPed(qint64 cotacao, QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_cotacao(cotacao)
{
    setObjectName(QStringLiteral("frmCotacaoConsPed"));
    setWindowTitle(QString::fromUtf8("Consulta Pedido / Cotação"));
    btnCancFinish->setVisible(false);
    KxDbGrid1 = new QTableWidget(tsBegin);
    KxDbGrid1->setObjectName(QStringLiteral("KxDbGrid1"));
    KxDbGrid1->setColumnCount(4);
    KxDbGrid1->setHorizontalHeaderLabels(
        {QString::fromUtf8("Número "), QStringLiteral("Data "), QStringLiteral("Fornecedor"), QStringLiteral("Pk")});
    KxDbGrid1->setColumnHidden(3, true);
    KxDbGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    KxDbGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    KxDbGrid1->horizontalHeader()->setStretchLastSection(true);
    auto* layout = qobject_cast<QVBoxLayout*>(tsBegin->layout());
    if (!layout)
        layout = new QVBoxLayout(tsBegin);
    layout->addWidget(KxDbGrid1, 1);
    connect(KxDbGrid1, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) {
        KxProtege([&] {
            KxDbGrid1DblClick(linha);
        });
    });
}

TfrmCotacaoConsPed::~TfrmCotacaoConsPed() = default;

void TfrmCotacaoConsPed::Executa(qint64 cotacao)
{
    TfrmCotacaoConsPed form(cotacao);
    form.exec();
}

void TfrmCotacaoConsPed::FormActivate()
{
    TGRFrmPadraoWizard::FormActivate();
    CarregaLinhas();
}

void TfrmCotacaoConsPed::CarregaLinhas()
{
    const TSqlComando comando = TCotacaoFacade::SQLPedidosCotacao(m_cotacao);
    const QVector<kxsql::TRow> linhas = kxsql::Select(TKxConnection::GetDefault(), comando.Sql, comando.Params);
    KxDbGrid1->setRowCount(0);
    KxDbGrid1->setRowCount(int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        // DATA, NUMERO, DESCRICAO, PK
        const kxsql::TRow& linha = linhas[i];
        const QStringList textos = {kxsql::Text(linha.value(1)).trimmed(),
                                    linha.value(0).toDate().toString(QStringLiteral("dd/MM/yyyy")),
                                    kxsql::Text(linha.value(2)).trimmed(), kxsql::Text(linha.value(3)).trimmed()};
        for (int c = 0; c < textos.size(); ++c)
            KxDbGrid1->setItem(i, c, new QTableWidgetItem(textos[c]));
    }
}

void TfrmCotacaoConsPed::KxDbGrid1DblClick(int linha)
{
    if (linha < 0 || linha >= KxDbGrid1->rowCount())
        return;
    const qint64 pk = KxDbGrid1->item(linha, 3)->text().toLongLong();
    if (pk == 0)
        return;
    TDM* dm = DM();
    QAction* acao = dm ? dm->FindAction(QStringLiteral("actPedidoCompra")) : nullptr;
    if (!acao)
        throw EKxError(QString::fromUtf8("-A tela do documento não está disponível."));
    auto pedido = std::make_unique<TPedidoEntrada>();
    if (!pedido->LoadByPk(pk))
        return;
    // The order screen shows it modally, then the action is left as it was.
    acao->setData(QVariant::fromValue(static_cast<QObject*>(pedido.get())));
    acao->setToolTip(QStringLiteral("MODAL"));
    try {
        acao->trigger();
    } catch (...) {
        acao->setToolTip(QString());
        acao->setData(0);
        throw;
    }
    acao->setToolTip(QString());
    acao->setData(0);
    if (pedido->parent())
        (void)pedido.release();
}
