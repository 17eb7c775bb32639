#include "frmscconsultapedcotac.h"

#include "cotacao.h"
#include "scfacade.h"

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
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace frmscconsultapedcotac {

// Opens the document on the screen of the action, modally, and frees it after.
void AbreNaAcao(const QString& nomeAcao, std::unique_ptr<TBusiness> documento)
{
    TDM* dm = DM();
    QAction* acao = dm ? dm->FindAction(nomeAcao) : nullptr;
    if (!acao)
        throw EKxError(QString::fromUtf8("-A tela do documento não está disponível."));
    acao->setData(QVariant::fromValue(static_cast<QObject*>(documento.get())));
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
    // A screen that took it as its own leaves nothing to free here.
    if (documento->parent())
        (void)documento.release();
}

} // namespace frmscconsultapedcotac

TFrmScConsultaPedCotac::TFrmScConsultaPedCotac(qint64 sc, QWidget* parent) : TGRFrmPadraoWizard(parent), m_sc(sc)
{
    setObjectName(QStringLiteral("FrmScConsultaPedCotac"));
    setWindowTitle(QString::fromUtf8("Consulta Pedido / Cotação"));
    btnCancFinish->setVisible(false);
    KxDbGrid1 = new QTableWidget(tsBegin);
    KxDbGrid1->setObjectName(QStringLiteral("KxDbGrid1"));
    KxDbGrid1->setColumnCount(5);
    KxDbGrid1->setHorizontalHeaderLabels({QString::fromUtf8("Número "), QStringLiteral("Data "),
                                          QStringLiteral("Status"), QStringLiteral("Destino "), QStringLiteral("Pk")});
    KxDbGrid1->setColumnHidden(4, true);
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

TFrmScConsultaPedCotac::~TFrmScConsultaPedCotac() = default;

void TFrmScConsultaPedCotac::Consulta(qint64 sc)
{
    TFrmScConsultaPedCotac form(sc);
    form.exec();
}

void TFrmScConsultaPedCotac::FormActivate()
{
    TGRFrmPadraoWizard::FormActivate();
    CarregaLinhas();
}

void TFrmScConsultaPedCotac::CarregaLinhas()
{
    const TSqlComando comando = TScFacade::SQLPedidosCotacoes(m_sc);
    const QVector<kxsql::TRow> linhas = kxsql::Select(TKxConnection::GetDefault(), comando.Sql, comando.Params);
    KxDbGrid1->setRowCount(0);
    KxDbGrid1->setRowCount(int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        const kxsql::TRow& linha = linhas[i];
        // PK, DATA, DESCRICAO, Destino, NUMERO
        const QStringList textos = {kxsql::Text(linha.value(4)).trimmed(), linha.value(1).toDate().toString(
                                                                               QStringLiteral("dd/MM/yyyy")),
                                    kxsql::Text(linha.value(2)).trimmed(), kxsql::Text(linha.value(3)).trimmed(),
                                    kxsql::Text(linha.value(0)).trimmed()};
        for (int c = 0; c < textos.size(); ++c)
            KxDbGrid1->setItem(i, c, new QTableWidgetItem(textos[c]));
    }
}

void TFrmScConsultaPedCotac::KxDbGrid1DblClick(int linha)
{
    if (linha < 0 || linha >= KxDbGrid1->rowCount())
        return;
    const qint64 pk = KxDbGrid1->item(linha, 4)->text().toLongLong();
    if (pk == 0)
        return;
    const QString destino = KxDbGrid1->item(linha, 3)->text().trimmed().toUpper();
    if (destino == QString::fromUtf8("COTAÇÃO")) {
        auto cotacao = std::make_unique<TCotacao>();
        cotacao->LoadByPk(pk);
        frmscconsultapedcotac::AbreNaAcao(QStringLiteral("actCotacao"), std::move(cotacao));
    } else if (destino == QLatin1String("PEDIDO")) {
        auto pedido = std::make_unique<TPedidoEntrada>();
        pedido->LoadByPk(pk);
        frmscconsultapedcotac::AbreNaAcao(QStringLiteral("actPedidoCompra"), std::move(pedido));
    }
}
