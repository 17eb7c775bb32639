#include "frmgerarsc.h"

#include "scdao.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "runtimesession.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace frmgerarsc {

// The date edit shows this as blank: no date given.
const QDate kSemData(1900, 1, 1);

QWidget* NovaPagina(QTabWidget* paginas, const QString& legenda, const char* nome)
{
    auto* pagina = new QWidget;
    pagina->setObjectName(QString::fromLatin1(nome));
    new QVBoxLayout(pagina);
    paginas->addTab(pagina, legenda);
    return pagina;
}

QVBoxLayout* Layout(QWidget* pagina)
{
    auto* layout = qobject_cast<QVBoxLayout*>(pagina->layout());
    return layout ? layout : new QVBoxLayout(pagina);
}

QTableWidgetItem* Marca(bool marcada)
{
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setCheckState(marcada ? Qt::Checked : Qt::Unchecked);
    return item;
}

QTableWidgetItem* Texto(const QString& texto)
{
    auto* item = new QTableWidgetItem(texto);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace frmgerarsc

TFrmGerarSC::TFrmGerarSC(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    using namespace frmgerarsc;
    setObjectName(QStringLiteral("FrmGerarSC"));
    setWindowTitle(QStringLiteral("Gerar Solicitação de compras"));
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Filtros"));

    auto* simulacao = new QGroupBox(
        QStringLiteral("... ou Gerar simulação pelo Estoque disponível x Estoque Mínimo "), tsBegin);
    auto* layoutSimulacao = new QVBoxLayout(simulacao);
    layoutSimulacao->addWidget(new QLabel(QStringLiteral("Data de Entrega necessária"), simulacao));
    edtDataPrevEntrega = new QDateEdit(simulacao);
    edtDataPrevEntrega->setObjectName(QStringLiteral("edtDataPrevEntrega"));
    edtDataPrevEntrega->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edtDataPrevEntrega->setMinimumDate(kSemData);
    edtDataPrevEntrega->setSpecialValueText(QStringLiteral(" "));
    edtDataPrevEntrega->setDate(kSemData);
    layoutSimulacao->addWidget(edtDataPrevEntrega);
    grdLocais = new QTableWidget(simulacao);
    grdLocais->setObjectName(QStringLiteral("grdLocais"));
    grdLocais->setColumnCount(3);
    grdLocais->setHorizontalHeaderLabels({QStringLiteral("Seleciona"), QStringLiteral("Descrição"), QString()});
    grdLocais->setColumnHidden(2, true);
    grdLocais->horizontalHeader()->setStretchLastSection(true);
    grdLocais->setMaximumHeight(110);
    layoutSimulacao->addWidget(grdLocais);
    layoutSimulacao->addWidget(new QLabel(QStringLiteral("Grupo de Produto Específico"), simulacao));
    cbGrupo = new QComboBox(simulacao);
    cbGrupo->setObjectName(QStringLiteral("cbGrupo"));
    layoutSimulacao->addWidget(cbGrupo);
    Layout(tsBegin)->addWidget(simulacao);

    auto* importar = new QGroupBox(QStringLiteral("Importar EXCEL"), tsBegin);
    auto* layoutImportar = new QHBoxLayout(importar);
    btnPlanilha = new QPushButton(QStringLiteral("Carregar planilha de planejamento  "), importar);
    btnPlanilha->setObjectName(QStringLiteral("btnPlanilha"));
    edtCaminho = new QLineEdit(importar);
    edtCaminho->setObjectName(QStringLiteral("edtCaminho"));
    edtCaminho->setMaxLength(1024);
    layoutImportar->addWidget(btnPlanilha);
    layoutImportar->addWidget(edtCaminho);
    Layout(tsBegin)->addWidget(importar);
    connect(btnPlanilha, &QPushButton::clicked, this, &TFrmGerarSC::EscolhePlanilha);

    TabSelecionados = NovaPagina(Pages, QStringLiteral("Selecionados"), "TabSelecionados");
    Layout(TabSelecionados)->addWidget(new QLabel(QStringLiteral("Quantidade que será solicitada"), TabSelecionados));
    grdNecessidades = new QTableWidget(TabSelecionados);
    grdNecessidades->setObjectName(QStringLiteral("grdNecessidades"));
    grdNecessidades->setColumnCount(8);
    grdNecessidades->setHorizontalHeaderLabels({QString(), QStringLiteral("Produto"), QStringLiteral("Descrição"),
                                                QStringLiteral("Unid."), QStringLiteral("Grupo"),
                                                QStringLiteral("Mínimo"), QStringLiteral("Saldo"),
                                                QStringLiteral("Solicitar")});
    grdNecessidades->horizontalHeader()->setStretchLastSection(true);
    Layout(TabSelecionados)->addWidget(grdNecessidades);
    auto* botoes = new QHBoxLayout;
    btnTodos = new QPushButton(QStringLiteral("Todas"), TabSelecionados);
    btnTodos->setObjectName(QStringLiteral("btnTodos"));
    btnNenhum = new QPushButton(QStringLiteral("Nenhuma"), TabSelecionados);
    btnNenhum->setObjectName(QStringLiteral("btnNenhum"));
    botoes->addWidget(btnTodos);
    botoes->addWidget(btnNenhum);
    botoes->addStretch();
    Layout(TabSelecionados)->addLayout(botoes);
    connect(btnTodos, &QPushButton::clicked, this, [this] { MarcaTodos(true); });
    connect(btnNenhum, &QPushButton::clicked, this, [this] { MarcaTodos(false); });
    // The quantity to ask is typed in its column.
    connect(grdNecessidades, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() != 7 || item->row() >= m_necessidades.size())
            return;
        TKxDecimal quantidade;
        if (TKxDecimal::TryParse(item->text().replace(QLatin1Char(','), QLatin1Char('.')), &quantidade))
            m_necessidades[item->row()].QtdeSolic = quantidade;
    });

    tabProcesso = NovaPagina(Pages, QStringLiteral("Processo"), "tabProcesso");
    lblProcesso = new QLabel(tabProcesso);
    lblProcesso->setObjectName(QStringLiteral("lblProcesso"));
    Layout(tabProcesso)->addWidget(lblProcesso);
    Layout(tabProcesso)->addStretch();

    KxProtege([&] {
        CarregaFiltros();
    });
}

TFrmGerarSC::~TFrmGerarSC() = default;

void TFrmGerarSC::CarregaFiltros()
{
    using namespace frmgerarsc;
    const TSqlComando locais = TScDAO::SQLLocaisSaldoFisico(RunTimeSession()->GetERPInfo()->IdEmpresa);
    grdLocais->setRowCount(0);
    for (const kxsql::TRow& linha : kxsql::Select(GetDefaultConnection(), locais.Sql, locais.Params)) {
        const int n = grdLocais->rowCount();
        grdLocais->insertRow(n);
        grdLocais->setItem(n, 0, Marca(false));
        grdLocais->setItem(n, 1, Texto(kxsql::Text(linha[1])));
        grdLocais->setItem(n, 2, Texto(kxsql::Text(linha[0])));
    }
    cbGrupo->clear();
    cbGrupo->addItem(QString(), 0);
    for (const kxsql::TRow& linha : kxsql::Select(GetDefaultConnection(), TScDAO::SQLGruposProduto()))
        cbGrupo->addItem(kxsql::Text(linha[1]), linha[0].toInt());
}

QDate TFrmGerarSC::DataPrevEntrega() const
{
    const QDate data = edtDataPrevEntrega->date();
    return data == frmgerarsc::kSemData ? QDate() : data;
}

void TFrmGerarSC::EscolhePlanilha()
{
    const QString arquivo = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                         QStringLiteral("Planilhas (*.xlsx *.csv)"));
    if (!arquivo.isEmpty())
        edtCaminho->setText(arquivo);
}

bool TFrmGerarSC::PodeAvancar(QWidget* nextPage)
{
    if (nextPage == TabSelecionados && edtCaminho->text().trimmed().isEmpty() && !DataPrevEntrega().isValid()) {
        Mensagem(QStringLiteral("DATA DE PREVISÃO DE ENTREGA não informada, verifique!"));
        return false;
    }
    return true;
}

void TFrmGerarSC::PaginaExibida(QWidget* sheet)
{
    KxProtege([&] {
        if (sheet == TabSelecionados && PaginaAnterior() == tsBegin) {
            QList<int> locais;
            for (int i = 0; i < grdLocais->rowCount(); ++i) {
                if (grdLocais->item(i, 0)->checkState() == Qt::Checked)
                    locais << grdLocais->item(i, 2)->text().toInt();
            }
            // Made anew: coming back and forward again must not ask twice.
            m_necessidades.clear();
            TScHandle::GeraNecessidadeCompra(m_necessidades, locais, edtCaminho->text().trimmed(),
                                             cbGrupo->currentData().toInt());
            MostraNecessidades();
        } else if (sheet == tabProcesso && PaginaAnterior() == TabSelecionados) {
            m_solicitacao = TScHandle::GeraSC(m_necessidades, ProdutosMarcados(), DataPrevEntrega());
            // Written: going back would only write it again.
            DesabilitaBotoes({bwVoltar, bwAvancar});
            lblProcesso->setText(QStringLiteral("Processo efetuado com sucesso."));
        }
    });
}

void TFrmGerarSC::MostraNecessidades()
{
    using namespace frmgerarsc;
    const QSignalBlocker bloqueio(grdNecessidades);
    grdNecessidades->setRowCount(0);
    for (const TNecessidadeCompra& n : m_necessidades) {
        const int linha = grdNecessidades->rowCount();
        grdNecessidades->insertRow(linha);
        grdNecessidades->setItem(linha, 0, Marca(false));
        grdNecessidades->setItem(linha, 1, Texto(n.Produto));
        grdNecessidades->setItem(linha, 2, Texto(n.DescricaoRed));
        grdNecessidades->setItem(linha, 3, Texto(n.UnidadeCompra));
        grdNecessidades->setItem(linha, 4, Texto(n.Grupo ? QString::number(n.Grupo) : QString()));
        grdNecessidades->setItem(linha, 5, Texto(n.EstoqueMin.ToString()));
        grdNecessidades->setItem(linha, 6, Texto(n.Saldo.ToString()));
        grdNecessidades->setItem(linha, 7, new QTableWidgetItem(n.QtdeSolic.ToString()));
    }
    if (grdNecessidades->rowCount() > 0)
        grdNecessidades->setCurrentCell(0, 7);
}

QStringList TFrmGerarSC::ProdutosMarcados() const
{
    QStringList produtos;
    for (int i = 0; i < grdNecessidades->rowCount(); ++i) {
        if (grdNecessidades->item(i, 0)->checkState() == Qt::Checked)
            produtos << grdNecessidades->item(i, 1)->text();
    }
    return produtos;
}

void TFrmGerarSC::MarcaTodos(bool marcados)
{
    for (int i = 0; i < grdNecessidades->rowCount(); ++i)
        grdNecessidades->item(i, 0)->setCheckState(marcados ? Qt::Checked : Qt::Unchecked);
}
