#include "frmconsultafinnotasnnf.h"

#include "notasaidafacade.h"

#include "dm.h"
#include "formlauncher.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "fincpag.h"
#include "kxprotege.h"
#include "msgstack.h"
#include "notasaida.h"
#include "pedidosaida.h"

#include <QAction>
#include <QVBoxLayout>

namespace frmconsultafinnotasnnf {

// Runs a main-module action as a modal screen, the hint and tag put back after.
void ExecutaModal(const QString& nome, const QVariant& tag = QVariant())
{
    QAction* acao = DM() ? DM()->FindAction(nome) : nullptr;
    if (!acao)
        return;
    const QString dica = acao->toolTip();
    const QVariant dado = acao->data();
    acao->setToolTip(QStringLiteral("MODAL"));
    if (tag.isValid())
        acao->setData(tag);
    struct TRestaura {
        QAction* acao;
        QString dica;
        QVariant dado;
        ~TRestaura()
        {
            acao->setToolTip(dica);
            acao->setData(dado);
        }
    } restaura{acao, dica, dado};
    acao->trigger();
}

// The one grid of a consult dialog; a double click runs `aoDuploClique`, its
// fault shown rather than thrown out of the event loop.
template <typename Acao>
TKxDbGrid* Grade(QDialog* tela, TKxDataSource* origem, Acao aoDuploClique)
{
    auto* grade = new TKxDbGrid(tela);
    grade->setObjectName(QStringLiteral("grid"));
    grade->SetDataSource(origem);
    (new QVBoxLayout(tela))->addWidget(grade);
    QObject::connect(grade, &QAbstractItemView::doubleClicked, tela, [aoDuploClique] {
        KxProtege([&] {
            aoDuploClique();
        });
    });
    return grade;
}

} // namespace frmconsultafinnotasnnf

TFrmConsultaFinNotasNNF::TFrmConsultaFinNotasNNF(QWidget* parent) : TFrmConsultaFinNotasNNF(0, 0, parent) {}

TFrmConsultaFinNotasNNF::TFrmConsultaFinNotasNNF(qint64 nota, int tipoDocumento, QWidget* parent)
    : QDialog(parent), m_nota(nota), m_tipo(tipoDocumento)
{
    setObjectName(QStringLiteral("FrmConsultaFinNotasNNF"));
    setWindowTitle(QString::fromUtf8("Consulta de Títulos gerados"));
    m_ds = new TKxDataSource(this);
    grid = frmconsultafinnotasnnf::Grade(this, m_ds, [this] { GridDblClick(); });
    // Room for the seven columns of a few titles.
    resize(760, 360);
}

TFrmConsultaFinNotasNNF::~TFrmConsultaFinNotasNNF()
{
    m_ds->SetDataSet(nullptr);
}

void TFrmConsultaFinNotasNNF::Executa(qint64 nota, int tipoDocumento)
{
    TFrmConsultaFinNotasNNF consulta(nota, tipoDocumento);
    consulta.Consulta();
}

void TFrmConsultaFinNotasNNF::Consulta()
{
    Abre();
    KxExecModal(this);
}

void TFrmConsultaFinNotasNNF::Abre()
{
    m_ds->SetDataSet(nullptr);
    if (m_tipo == 215) {
        m_dados = TNotaSaidaFacade::SqlTitulosDaNota(int(m_nota)).CriaQuery();
        m_dados->Open();
    } else {
        m_dados = TfinCPag::SqlTitulosNota(m_nota, m_tipo);
    }
    m_ds->SetDataSet(m_dados.get());
    // The grid was bound to the source while it had no data set.
    grid->Rebind();
}

void TFrmConsultaFinNotasNNF::GridDblClick()
{
    if (m_tipo != 215 || !m_dados || m_dados->IsEmpty())
        return;
    TKxField* id = m_dados->FindField(QStringLiteral("ID"));
    if (!id)
        return;
    if (DM() && DM()->MsgStack())
        DM()->MsgStack()->Push(nullptr, QStringLiteral("manCRec"),
                               {QStringLiteral("ConsultaCReceber"), id->AsLargeInt()});
    frmconsultafinnotasnnf::ExecutaModal(QStringLiteral("actFinRecTitulos"));
}

TFrmNotaSaidaPedidosNNF::TFrmNotaSaidaPedidosNNF(TNotaSaida* nota, QWidget* parent) : QDialog(parent), m_nota(nota)
{
    setObjectName(QStringLiteral("FrmNotaSaidaPedidosNNF"));
    setWindowTitle(QStringLiteral("Consulta de Pedidos de Origem"));
    m_ds = new TKxDataSource(this);
    grid = frmconsultafinnotasnnf::Grade(this, m_ds, [this] { GridDblClick(); });
}

TFrmNotaSaidaPedidosNNF::~TFrmNotaSaidaPedidosNNF()
{
    m_ds->SetDataSet(nullptr);
}

void TFrmNotaSaidaPedidosNNF::Executa(TNotaSaida* nota)
{
    TFrmNotaSaidaPedidosNNF consulta(nota);
    consulta.Abre();
    KxExecModal(&consulta);
}

void TFrmNotaSaidaPedidosNNF::Abre()
{
    m_ds->SetDataSet(nullptr);
    m_dados = TNotaSaidaFacade::SqlPedidosDaNota(m_nota->PKValue().toInt()).CriaQuery();
    m_dados->Open();
    m_ds->SetDataSet(m_dados.get());
    grid->Rebind();
}

void TFrmNotaSaidaPedidosNNF::GridDblClick()
{
    if (!m_dados || m_dados->IsEmpty())
        return;
    TKxField* id = m_dados->FindField(QStringLiteral("ID"));
    if (!id || id->AsLargeInt() == 0)
        return;
    TPedidoSaida pedido;
    pedido.LoadByPk(id->AsLargeInt());
    frmconsultafinnotasnnf::ExecutaModal(QStringLiteral("actPedidoSaida"),
                                         QVariant::fromValue(static_cast<QObject*>(&pedido)));
}
