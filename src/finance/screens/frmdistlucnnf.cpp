#include "frmdistlucnnf.h"

#include "distlucbufferhandle.h"
#include "empresadao.h"

#include "frmvisualizarelatorio.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "kxconnection.h"
#include "relatorio.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace frmdistlucnnf {

QString Valor(double v, int casas = 2)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', casas);
}

QFont Negrito(double pontos = 9)
{
    QFont fonte;
    fonte.setPointSizeF(pontos);
    fonte.setBold(true);
    return fonte;
}

const auto kDireita = Qt::AlignRight | Qt::AlignVCenter;

} // namespace frmdistlucnnf

TFrmDistLucNNF::TFrmDistLucNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_handle(std::make_unique<TDistLucBufferHandle>())
{
    setObjectName(QStringLiteral("FrmDistLucNNF"));
    setWindowTitle(QStringLiteral("Distribuição de Lucros"));
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Filtros"));
    Label2->setText(QStringLiteral("Informe o período e as empresas e pressione &Avançar."));
    auto* filtros = new QFormLayout;
    const QDate hoje = QDate::currentDate();
    for (auto [edit, nome, rotulo, data] :
         {std::tuple{&edPeriodoInicial, "edPeriodoInicial", "Período Inicial", QDate(hoje.year(), hoje.month(), 1)},
          std::tuple{&edPeriodoFinal, "edPeriodoFinal", "Período Final", hoje}}) {
        *edit = new QDateEdit(data, tsBegin);
        (*edit)->setObjectName(QString::fromLatin1(nome));
        (*edit)->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        (*edit)->setCalendarPopup(true);
        filtros->addRow(QString::fromLatin1(rotulo), *edit);
    }
    grdEmpresas = new QTableWidget(0, 3, tsBegin);
    grdEmpresas->setObjectName(QStringLiteral("grdEmpresas"));
    grdEmpresas->setHorizontalHeaderLabels(
        {QStringLiteral("Seleciona"), QStringLiteral("Código"), QStringLiteral("Razão Social")});
    grdEmpresas->horizontalHeader()->setStretchLastSection(true);
    grdEmpresas->verticalHeader()->hide();
    grdEmpresas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* inicio = qobject_cast<QBoxLayout*>(tsBegin->layout());
    if (!inicio)
        inicio = new QVBoxLayout(tsBegin);
    inicio->addLayout(filtros);
    inicio->addWidget(grdEmpresas, 1);

    tsProcessando = new QWidget;
    tsProcessando->setObjectName(QStringLiteral("tsProcessando"));
    auto* proc = new QVBoxLayout(tsProcessando);
    proc->addWidget(new QLabel(QStringLiteral("Distribuição calculada. Pressione \"Imprimir\" para ver o relatório."),
                               tsProcessando));
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), tsProcessando);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    proc->addWidget(btnImprimir);
    proc->addStretch(1);
    Pages->addTab(tsProcessando, QStringLiteral("Processando"));
    SetPaginas({tsBegin, tsProcessando});
}

TFrmDistLucNNF::~TFrmDistLucNNF() = default;

void TFrmDistLucNNF::CarregaEmpresas()
{
    grdEmpresas->setRowCount(0);
    const TSqlComando comando = TEmpresaDAO::SqlEmpresas(0);
    const auto linhas = kxsql::Select(TKxConnection::GetDefault(), comando.Sql + QStringLiteral(" ORDER BY 1"),
                                      comando.Params);
    for (const auto& l : linhas) {
        const int r = grdEmpresas->rowCount();
        grdEmpresas->insertRow(r);
        auto* marca = new QTableWidgetItem;
        marca->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        marca->setCheckState(Qt::Unchecked);
        grdEmpresas->setItem(r, 0, marca);
        grdEmpresas->setItem(r, 1, new QTableWidgetItem(l[0].toString()));
        grdEmpresas->setItem(r, 2, new QTableWidgetItem(l[1].toString().trimmed()));
    }
}

QString TFrmDistLucNNF::EmpresasMarcadas() const
{
    QStringList chaves;
    for (int r = 0; r < grdEmpresas->rowCount(); ++r)
        if (grdEmpresas->item(r, 0)->checkState() == Qt::Checked)
            chaves << grdEmpresas->item(r, 1)->text();
    return chaves.join(QLatin1Char(','));
}

void TFrmDistLucNNF::Processa()
{
    TKxDataSet* empresas = m_handle->Empresas();
    empresas->EmptyDataSet();
    for (int r = 0; r < grdEmpresas->rowCount(); ++r) {
        if (grdEmpresas->item(r, 0)->checkState() != Qt::Checked)
            continue;
        empresas->Append();
        empresas->FieldByName(QStringLiteral("Codigo"))->SetAsInteger(grdEmpresas->item(r, 1)->text().toInt());
        empresas->FieldByName(QStringLiteral("Nome"))->SetAsString(grdEmpresas->item(r, 2)->text().left(100));
        empresas->Post();
    }
    m_handle->DataInicial = edPeriodoInicial->date();
    m_handle->DataFinal = edPeriodoFinal->date();
    btnImprimir->hide();
    m_handle->Processa(EmpresasMarcadas());
    btnImprimir->show();
}

void TFrmDistLucNNF::PaginaExibida(QWidget* sheet)
{
    if (sheet == tsBegin)
        CarregaEmpresas();
    else if (sheet == tsProcessando && PaginaAnterior() == tsBegin)
        Processa();
}

std::unique_ptr<TRelatorio> TFrmDistLucNNF::Relatorio() const
{
    using namespace frmdistlucnnf;
    auto relatorio = std::make_unique<TRelatorio>(QStringLiteral("DistribuicaoLucros"));
    relatorio->Titulo = QStringLiteral("Distribuição de Lucros");
    relatorio->Visao().Nome = QStringLiteral("Rateio");
    relatorio->Visao().Dados = m_handle->Rateio();
    relatorio->Visao().SetFormato(QStringLiteral("Percentual"), QStringLiteral("#,##0.00"));
    relatorio->Visao().SetFormato(QStringLiteral("VlrPartic"), QStringLiteral("#,##0.00"));
    relatorio->Visao().SetFormato(QStringLiteral("VlrAcum"), QStringLiteral("#,##0.00"));

    TKxDataSet* totais = m_handle->Totais();
    totais->First();
    const auto total = [totais](const char* campo) {
        return totais->IsEmpty() ? 0.0 : totais->FieldByName(QString::fromLatin1(campo))->AsFloat();
    };
    const double pagamentos = total("Pagamentos");
    const double recebimentos = total("Recebimentos");
    const double diferenca = RoundByMask(QStringLiteral("########0.0000"), recebimentos - pagamentos);
    // The first three companies chosen.
    QStringList empresas;
    TKxDataSet* e = m_handle->Empresas();
    for (e->First(); !e->Eof() && empresas.size() < 3; e->Next())
        empresas << e->FieldByName(QStringLiteral("Codigo"))->AsString() + QStringLiteral(" - ") +
                        e->FieldByName(QStringLiteral("Nome"))->AsString();

    TRelatorioPagina* pagina = relatorio->AdicionaPagina(QStringLiteral("DistribuicaoLucros"));
    // A4 portrait with 10 mm margins: 190 mm of width.
    TRelatorioBanda* cab = pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("Cabecalho"),
                                                 26 + 5 * empresas.size());
    cab->Texto(QStringLiteral("lblTitulo"), QRectF(0, 0, 190, 7), QStringLiteral("DISTRIBUIÇÃO DE LUCROS"),
               Qt::AlignCenter)
        ->Fonte = Negrito(12);
    cab->Texto(QStringLiteral("lblPeriodo"), QRectF(0, 9, 190, 5),
               QStringLiteral("Período: ") + m_handle->DataInicial.toString(QStringLiteral("dd/MM/yyyy")) +
                   QStringLiteral(" a ") + m_handle->DataFinal.toString(QStringLiteral("dd/MM/yyyy")));
    double y = 14;
    for (int i = 0; i < empresas.size(); ++i, y += 5)
        cab->Texto(QStringLiteral("lblEmpresa%1").arg(i + 1), QRectF(0, y, 190, 5),
                   QStringLiteral("Empresa: ") + empresas[i]);
    const auto linhaTotal = [&](const char* nome, const QString& rotulo, double valor, double x, double yy) {
        cab->Texto(QStringLiteral("lbl") + QString::fromLatin1(nome), QRectF(x, yy, 60, 5), rotulo);
        cab->Texto(QStringLiteral("txt") + QString::fromLatin1(nome), QRectF(x + 60, yy, 30, 5), Valor(valor), kDireita);
    };
    linhaTotal("Recebimentos", QStringLiteral("Recebimentos:"), recebimentos, 0, y);
    linhaTotal("Pagamentos", QStringLiteral("Pagamentos:"), pagamentos, 0, y + 5);
    linhaTotal("Diferenca", QStringLiteral("Diferença:"), diferenca, 0, y + 10);
    linhaTotal("RecebimentosSemDist", QStringLiteral("Recebimentos sem distribuição:"), total("RecebimentosSemDist"),
               100, y);
    linhaTotal("PagamentosSemDist", QStringLiteral("Pagamentos sem distribuição:"), total("PagamentosSemDist"), 100,
               y + 5);

    TRelatorioBanda* titulos = pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("Titulos"), 7);
    titulos->Texto(QStringLiteral("lblOrdem"), QRectF(0, 1, 15, 5), QStringLiteral("Ordem"))->Fonte = Negrito();
    titulos->Texto(QStringLiteral("lblDescritivo"), QRectF(17, 1, 85, 5), QStringLiteral("Descritivo"))->Fonte = Negrito();
    titulos->Texto(QStringLiteral("lblPercentual"), QRectF(104, 1, 22, 5), QStringLiteral("%"), kDireita)->Fonte =
        Negrito();
    titulos->Texto(QStringLiteral("lblVlrPartic"), QRectF(128, 1, 30, 5), QStringLiteral("Participação"), kDireita)
        ->Fonte = Negrito();
    titulos->Texto(QStringLiteral("lblVlrAcum"), QRectF(160, 1, 30, 5), QStringLiteral("Base"), kDireita)->Fonte =
        Negrito();
    titulos->Linha(QStringLiteral("linTitulos"), QRectF(0, 6.5, 190, 0));

    TRelatorioBanda* det = pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("Detalhe"), 5);
    det->Dado(QStringLiteral("txtOrdem"), QRectF(0, 0, 15, 5), QStringLiteral("Ordem"));
    det->Dado(QStringLiteral("txtDescritivo"), QRectF(17, 0, 85, 5), QStringLiteral("Descritivo"))->Reticencias = true;
    det->Dado(QStringLiteral("txtPercentual"), QRectF(104, 0, 22, 5), QStringLiteral("Percentual"), kDireita);
    det->Dado(QStringLiteral("txtVlrPartic"), QRectF(128, 0, 30, 5), QStringLiteral("VlrPartic"), kDireita);
    det->Dado(QStringLiteral("txtVlrAcum"), QRectF(160, 0, 30, 5), QStringLiteral("VlrAcum"), kDireita);
    return relatorio;
}

void TFrmDistLucNNF::btnImprimirClick()
{
    const std::unique_ptr<TRelatorio> relatorio = Relatorio();
    Visualiza(relatorio->Gera());
}

std::function<void(const TRelatorioDocumento&)> TFrmDistLucNNF::Visualiza = [](const TRelatorioDocumento& documento) {
    auto* tela = new TFrmVisualizaRelatorio(QApplication::activeWindow());
    tela->setWindowFlag(Qt::Window);
    tela->setAttribute(Qt::WA_DeleteOnClose);
    tela->setWindowTitle(QStringLiteral("Distribuição de Lucros"));
    tela->SetDocumento(documento);
    tela->show();
};
