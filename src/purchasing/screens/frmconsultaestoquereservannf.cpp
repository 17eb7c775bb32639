#include "frmconsultaestoquereservannf.h"

#include "grfrmpadraowizardpaginas.h"

#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxprotege.h"
#include "reservaprodutohandle.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmconsultaestoquereserva {

TKxFieldDef Campo(const QString& nome, TFieldType tipo, int tamanho = 0)
{
    TKxFieldDef def;
    def.Name = nome;
    def.DataType = tipo;
    def.Size = tamanho;
    return def;
}

TKxLocateCode* Produto(QWidget* pai, const char* nome, const QString& legenda)
{
    auto* lc = new TKxLocateCode(pai);
    lc->setObjectName(QLatin1String(nome));
    lc->SetCaption(legenda);
    lc->LocateTable = QStringLiteral("FatProduto");
    lc->SetLocateKeyField(QStringLiteral("PK_Produto"));
    lc->SetLocateSearchFields(QStringLiteral("DescricaoRed;CodigoAlternativo"));
    lc->SetLocateDisplayField(QStringLiteral("DescricaoRed"));
    lc->SetLocateWhere(QStringLiteral("PRODATIVO='1'"));
    return lc;
}

QWidget* Grupo(QWidget* pai, const QString& titulo, const QList<QWidget*>& filhos)
{
    auto* grupo = new QGroupBox(titulo, pai);
    auto* layout = new QVBoxLayout(grupo);
    for (QWidget* filho : filhos)
        layout->addWidget(filho);
    return grupo;
}

}  // namespace frmconsultaestoquereserva

namespace fcer = frmconsultaestoquereserva;
namespace wzer = wizardpaginas;

TFrmConsultaEstoqueReservaNNF::TFrmConsultaEstoqueReservaNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_parametros(std::make_unique<TKxClientDataSet>())
{
    setObjectName(QStringLiteral("FrmConsultaEstoqueReservaNNF"));
    setWindowTitle(QStringLiteral("Consulta Reserva de Estoque"));
    resize(820, 560);
    Label2->hide();
    m_dsParametros = new TKxDataSource(this);
    m_dsReservas = new TKxDataSource(this);
    m_dsPedidos = new TKxDataSource(this);
    m_dsRms = new TKxDataSource(this);

    tsParametros = tsBegin;
    Pages->setTabText(Pages->indexOf(tsParametros), QStringLiteral("Parametros"));
    fk_ProdIni = fcer::Produto(tsParametros, "fk_ProdIni", QStringLiteral("Produto Inicial"));
    fk_ProdFin = fcer::Produto(tsParametros, "fk_ProdFin", QStringLiteral("Produto Final"));
    fk_LocalEstoque = new TKxLocateCode(tsParametros);
    fk_LocalEstoque->setObjectName(QStringLiteral("fk_LocalEstoque"));
    fk_LocalEstoque->SetCaption(QStringLiteral("Local de Estoque"));
    fk_LocalEstoque->LocateTable = QStringLiteral("FatLocalEstoque");
    fk_LocalEstoque->SetLocateKeyField(QStringLiteral("PK_LocalEstoque"));
    fk_LocalEstoque->SetLocateSearchFields(QStringLiteral("Descricao"));
    fk_LocalEstoque->SetLocateDisplayField(QStringLiteral("Descricao"));
    QVBoxLayout* parametros = wzer::Layout(tsParametros);
    parametros->addWidget(fcer::Grupo(tsParametros, QStringLiteral("Produtos"), {fk_ProdIni, fk_ProdFin}));
    parametros->addWidget(fcer::Grupo(tsParametros, QStringLiteral("Local de Esroque"), {fk_LocalEstoque}));
    parametros->addStretch(1);

    tsProdutos = wzer::NovaPagina(Pages, QStringLiteral("Produtos em Reserva"), "tsProdutos");
    dbgReservas = wzer::Grade(tsProdutos, "dbgReservas", m_dsReservas,
                              {wzer::Coluna("Cód. Produto", "Cód. Produto ", 110),
                               wzer::Coluna("Desc. Produto", "Desc. Produto ", 300),
                               wzer::Coluna("Quantidade Reservada", "Qtde Reservada", 110),
                               wzer::Coluna("Local Estoque", "Local Estoque ", 180)});
    wzer::Layout(tsProdutos)->addWidget(dbgReservas, 1);
    lblDetalhes = new QLabel(QStringLiteral("Para saber detalhes do produto selecionado, clique em avançar"), tsProdutos);
    wzer::Layout(tsProdutos)->addWidget(lblDetalhes);

    tsDetalhes = wzer::NovaPagina(Pages, QStringLiteral("Detalhes do Produto Reservado"), "tsDetalhes");
    dbgVendas = wzer::Grade(tsDetalhes, "dbgVendas", m_dsPedidos,
                            {wzer::Coluna("NUMERO", "Pedido", 90), wzer::Coluna("DATAGERACAO", "Data", 90),
                             wzer::Coluna("FK_CLIFOR", "Cód. Cliente", 80), wzer::Coluna("NOME", "Cliente", 250),
                             wzer::Coluna("QTDRESERVA", "Reservado", 90), wzer::Coluna("QTDBAIXADO", "Baixado", 90)});
    dbgEstoque = wzer::Grade(tsDetalhes, "dbgEstoque", m_dsRms,
                             {wzer::Coluna("PK_RM", "RM", 80), wzer::Coluna("Status", "Situação", 160),
                              wzer::Coluna("DATA", "Data", 90), wzer::Coluna("QTDRESERVA", "Reservado", 90),
                              wzer::Coluna("QTDBAIXADO", "Baixado", 90)});
    auto* divisao = new QSplitter(Qt::Vertical, tsDetalhes);
    divisao->addWidget(fcer::Grupo(divisao, QStringLiteral("VENDAS"), {dbgVendas}));
    divisao->addWidget(fcer::Grupo(divisao, QStringLiteral("ESTOQUE"), {dbgEstoque}));
    chkSomenteLocal = new QCheckBox(QStringLiteral("Somente do Local de Estoque informado"), tsDetalhes);
    chkSomenteLocal->setObjectName(QStringLiteral("chkSomenteLocal"));
    wzer::Layout(tsDetalhes)->addWidget(divisao, 1);
    wzer::Layout(tsDetalhes)->addWidget(chkSomenteLocal);
    connect(chkSomenteLocal, &QCheckBox::clicked, this, [this] { KxProtege([this] { chkSomenteLocalClick(); }); });
    SetPaginas({tsParametros, tsProdutos, tsDetalhes});
}

TFrmConsultaEstoqueReservaNNF::~TFrmConsultaEstoqueReservaNNF()
{
    for (TKxDataSource* ds : {m_dsParametros, m_dsReservas, m_dsPedidos, m_dsRms})
        ds->SetDataSet(nullptr);
}

void TFrmConsultaEstoqueReservaNNF::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_parametros->FieldDefs() = {fcer::Campo(QStringLiteral("fk_ProdIni"), ftString, 30),
                                 fcer::Campo(QStringLiteral("fk_ProdFin"), ftString, 30),
                                 fcer::Campo(QStringLiteral("fk_LocalEstoque"), ftInteger)};
    m_parametros->CreateDataSet();
    m_parametros->Append();
    m_dsParametros->SetDataSet(m_parametros.get());
    for (TKxLocateCode* lc : {fk_ProdIni, fk_ProdFin, fk_LocalEstoque}) {
        lc->SetDataSource(m_dsParametros);
        lc->SetDataField(lc->objectName());
    }
}

QString TFrmConsultaEstoqueReservaNNF::ProdutoInicial() const
{
    if (!m_parametros->Active())
        return {};
    m_parametros->CheckBrowseMode();
    return m_parametros->FieldByName(QStringLiteral("fk_ProdIni"))->AsString().trimmed();
}

QString TFrmConsultaEstoqueReservaNNF::ProdutoFinal() const
{
    if (!m_parametros->Active())
        return {};
    m_parametros->CheckBrowseMode();
    return m_parametros->FieldByName(QStringLiteral("fk_ProdFin"))->AsString().trimmed();
}

int TFrmConsultaEstoqueReservaNNF::LocalEstoque() const
{
    if (!m_parametros->Active())
        return 0;
    m_parametros->CheckBrowseMode();
    const TKxField* local = m_parametros->FieldByName(QStringLiteral("fk_LocalEstoque"));
    return local->IsNull() ? 0 : local->AsInteger();
}

void TFrmConsultaEstoqueReservaNNF::SetParametros(const QString& inicial, const QString& final_, int local)
{
    m_parametros->Edit();
    m_parametros->FieldByName(QStringLiteral("fk_ProdIni"))->SetAsString(inicial);
    m_parametros->FieldByName(QStringLiteral("fk_ProdFin"))->SetAsString(final_);
    if (local != 0)
        m_parametros->FieldByName(QStringLiteral("fk_LocalEstoque"))->SetAsInteger(local);
    else
        m_parametros->FieldByName(QStringLiteral("fk_LocalEstoque"))->Clear();
    m_parametros->Post();
}

void TFrmConsultaEstoqueReservaNNF::PaginaExibida(QWidget* sheet)
{
    if (sheet == tsProdutos)
        KxProtege([this] { tsProdutosShow(); });
    else if (sheet == tsDetalhes)
        KxProtege([this] { tsDetalhesShow(); });
}

void TFrmConsultaEstoqueReservaNNF::tsProdutosShow()
{
    m_dsReservas->SetDataSet(nullptr);
    m_reservas = TReservaProdutoHandle::ConsultaReservas(ProdutoInicial(), ProdutoFinal(), LocalEstoque());
    m_dsReservas->SetDataSet(m_reservas.get());
    dbgReservas->Rebind();
}

QString TFrmConsultaEstoqueReservaNNF::ProdutoAtual() const
{
    if (!m_reservas || !m_reservas->Active() || m_reservas->IsEmpty())
        return {};
    return m_reservas->FieldByName(QStringLiteral("Cód. Produto"))->AsString().trimmed();
}

void TFrmConsultaEstoqueReservaNNF::AbreDetalhes(int localPedidos, int localRM)
{
    m_dsPedidos->SetDataSet(nullptr);
    m_dsRms->SetDataSet(nullptr);
    const QString produto = ProdutoAtual();
    m_pedidos = TReservaProdutoHandle::ConsultaReservasPedidos(produto, localPedidos);
    m_rms = TReservaProdutoHandle::ConsultaReservasRM(produto, localRM);
    m_dsPedidos->SetDataSet(m_pedidos.get());
    m_dsRms->SetDataSet(m_rms.get());
    dbgVendas->Rebind();
    dbgEstoque->Rebind();
}

void TFrmConsultaEstoqueReservaNNF::tsDetalhesShow()
{
    // As the page opens the orders come from every place and the
    // requisitions from the chosen one; the box then narrows both or neither.
    AbreDetalhes(0, LocalEstoque());
}

void TFrmConsultaEstoqueReservaNNF::chkSomenteLocalClick()
{
    const int local = chkSomenteLocal->isChecked() ? LocalEstoque() : 0;
    AbreDetalhes(local, local);
}
