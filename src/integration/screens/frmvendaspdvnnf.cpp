/*
 * Builds a three-page query wizard for PDV sales: an intro page, a filter page and a data page
 * with a grid. The filter page has four radio options with ids 0 to 3. They are added in the same
 * order as the four pages of a stacked widget: date, client, COO and sale. EscolheFiltro keeps the
 * checked option and the visible page in step. Each filter page holds a start value and an end
 * value.
 */
#include "frmvendaspdvnnf.h"

#include "grfrmpadraowizardpaginas.h"
#include "kxdbgrid.h"
#include "kxlocatecode.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>

namespace frmvendaspdvnnf {

QDateEdit* Data(QWidget* pai, const char* nome)
{
    // Starts on today's date, shown as dd/MM/yyyy with a calendar popup. Both ends of the date
    // range use it, so both start on the same day.
    auto* data = new QDateEdit(QDate::currentDate(), pai);
    data->setObjectName(QString::fromLatin1(nome));
    data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    data->setCalendarPopup(true);
    return data;
}

TKxLocateCode* Busca(QWidget* pai, const char* nome, const QString& legenda, const char* tabela, const char* chave,
                     const char* exibe)
{
    // Sets the table, key and search fields but no data source or data field here.
    auto* busca = new TKxLocateCode(pai);
    busca->setObjectName(QString::fromLatin1(nome));
    busca->SetCaption(legenda);
    busca->LocateTable = QString::fromLatin1(tabela);
    busca->SetLocateKeyField(QString::fromLatin1(chave));
    busca->SetLocateSearchFields(QString::fromLatin1(exibe));
    return busca;
}

} // namespace frmvendaspdvnnf

TFrmVendasPDVNNF::TFrmVendasPDVNNF(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    using namespace wizardpaginas;
    using namespace frmvendaspdvnnf;
    setObjectName(QStringLiteral("FrmVendasPDVNNF"));
    setWindowTitle(QStringLiteral("Consulta de Vendas PDV"));
    resize(640, 460);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Consulta Vendas PDV"));
    Label2->setText(QStringLiteral("Consulta das vendas dos terminais de ponto de venda."));

    tsFiltros = NovaPagina(Pages, QStringLiteral("Filtros"), "tsFiltros");
    auto* grupo = new QGroupBox(QStringLiteral("Filtros"), tsFiltros);
    auto* opcoes = new QHBoxLayout(grupo);
    rgFiltros = new QButtonGroup(this);
    const QStringList legendas{QStringLiteral("Data"), QStringLiteral("Cliente"), QStringLiteral("COO"),
                               QStringLiteral("Venda")};
    for (int i = 0; i < legendas.size(); ++i) {
        auto* opcao = new QRadioButton(legendas.at(i), grupo);
        opcao->setObjectName(QStringLiteral("rb") + legendas.at(i));
        // Each button's id is its caption index, which is also the index of the stacked page added
        // below in the same order. EscolheFiltro uses the id directly as the page index.
        rgFiltros->addButton(opcao, i);
        opcoes->addWidget(opcao);
    }
    Layout(tsFiltros)->addWidget(grupo);

    pgFiltros = new QStackedWidget(tsFiltros);
    pgFiltros->setObjectName(QStringLiteral("pgFiltros"));
    // Each call adds a page with a form layout. The static_casts below depend on that layout being
    // a QFormLayout.
    auto pagina = [this]() {
        auto* p = new QWidget(pgFiltros);
        new QFormLayout(p);
        pgFiltros->addWidget(p);
        return p;
    };
    QWidget* porData = pagina();
    edtDataInicial = Data(porData, "edtDataInicial");
    edtDataFinal = Data(porData, "edtDataFinal");
    static_cast<QFormLayout*>(porData->layout())->addRow(QStringLiteral("Data Inicial"), edtDataInicial);
    static_cast<QFormLayout*>(porData->layout())->addRow(QStringLiteral("Data Final"), edtDataFinal);
    QWidget* porCliente = pagina();
    edtClienteInicial = Busca(porCliente, "edtClienteInicial", QStringLiteral("Cliente inicial"), "AllCliFor",
                              "PK_CLIFOR", "NOME");
    edtClienteFinal =
        Busca(porCliente, "edtClienteFinal", QStringLiteral("Cliente Final"), "AllCliFor", "PK_CLIFOR", "NOME");
    // The lookups carry their own captions, so these rows have no separate label.
    static_cast<QFormLayout*>(porCliente->layout())->addRow(edtClienteInicial);
    static_cast<QFormLayout*>(porCliente->layout())->addRow(edtClienteFinal);
    QWidget* porCoo = pagina();
    edtCOOInicial = new QLineEdit(porCoo);
    edtCOOInicial->setObjectName(QStringLiteral("edtCOOInicial"));
    edtCOOFinal = new QLineEdit(porCoo);
    edtCOOFinal->setObjectName(QStringLiteral("edtCOOFinal"));
    static_cast<QFormLayout*>(porCoo->layout())->addRow(QStringLiteral("COO Inicial"), edtCOOInicial);
    static_cast<QFormLayout*>(porCoo->layout())->addRow(QStringLiteral("COO Final"), edtCOOFinal);
    QWidget* porVenda = pagina();
    edtVendaInicial = Busca(porVenda, "edtVendaInicial", QStringLiteral("Venda Inicial"), "ECFVenda", "VD_CODIGO",
                            "VD_DATA;VD_CUPOM");
    edtVendaFinal =
        Busca(porVenda, "edtVendaFinal", QStringLiteral("Venda Final"), "ECFVenda", "VD_CODIGO", "VD_DATA;VD_CUPOM");
    static_cast<QFormLayout*>(porVenda->layout())->addRow(edtVendaInicial);
    static_cast<QFormLayout*>(porVenda->layout())->addRow(edtVendaFinal);
    Layout(tsFiltros)->addWidget(pgFiltros, 1);
    // idClicked passes the clicked button's id, which is a filter number from 0 to 3.
    connect(rgFiltros, &QButtonGroup::idClicked, this, [this](int id) { EscolheFiltro(id); });

    tsDados = NovaPagina(Pages, QStringLiteral("Dados"), "tsDados");
    dbgDados = new TKxDbGrid(tsDados);
    dbgDados->setObjectName(QStringLiteral("dbgDados"));
    Layout(tsDados)->addWidget(dbgDados, 1);
    SetPaginas({tsBegin, tsFiltros, tsDados});
    // Starts on the date filter, with its radio checked and its page shown.
    EscolheFiltro(fData);
}

TFrmVendasPDVNNF::~TFrmVendasPDVNNF() = default;

void TFrmVendasPDVNNF::EscolheFiltro(int filtro)
{
    // Any id outside the range from fData to fVenda falls back to the date filter.
    if (filtro < fData || filtro > fVenda)
        filtro = fData;
    // The null check guards against an id with no button. setChecked does not emit idClicked, so
    // this call does not loop back into EscolheFiltro.
    if (QAbstractButton* botao = rgFiltros->button(filtro))
        botao->setChecked(true);
    // The page index equals the filter id.
    pgFiltros->setCurrentIndex(filtro);
}
