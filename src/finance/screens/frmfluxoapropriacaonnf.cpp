#include "frmfluxoapropriacaonnf.h"

#include "apropfinandao.h"
#include "environmentpesist.h"
#include "excelfluxo.h"
#include "fluxoapropriacaohandle.h"
#include "frmvisualizarelatorio.h"
#include "grfrmmsg.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdateutils.h"
#include "kxdbgrid.h"
#include "kxeditnum.h"
#include "kxfield.h"
#include "grfrmpadraowizardpaginas.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "ravereporthandle.h"
#include "relatorio.h"
#include "relatoriodocumento.h"
#include "relatorioprojeto.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSettings>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace frmfluxoapropriacao {

const QString kCaptionDiario = QStringLiteral("Fluxo por Apropriação Financeira Diário");
const QString kCaptionMensal = QStringLiteral("Fluxo por Apropriação Financeira Mensal");
const QString kMascara = QStringLiteral("###,###,##0.00");
const QString kGrupoIni = QStringLiteral("FrmFluxoApropriacaoNNF");

// Runs an action of the screen: no exception crosses the event loop.

QCheckBox* Caixa(QWidget* pai, const char* nome, const QString& texto, bool marcada = false)
{
    auto* c = new QCheckBox(texto, pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->setChecked(marcada);
    return c;
}

QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}

TKxDbGridColumn ColunaMarca()
{
    TKxDbGridColumn coluna;
    coluna.FieldName = QStringLiteral("Check");
    coluna.Title = QStringLiteral("Seleciona");
    coluna.Width = 60;
    return coluna;
}

TKxDbGrid* Grade(QWidget* pai, const char* nome, TKxDataSource* fonte, QVector<TKxDbGridColumn> colunas)
{
    auto* g = new TKxDbGrid(pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->SetDataSource(fonte);
    g->Columns() = colunas;
    g->ColumnsChanged();
    g->SetCheckField(true);
    return g;
}

// The text typed in a delay field as a whole number; 0 when it is none.
int Inteiro(const QString& texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

QDate LeData(const QString& texto)
{
    return QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

QString DataTexto(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

QWidget* Pagina(QTabWidget* pages, const char* nome, const QString& titulo)
{
    auto* w = new QWidget;
    w->setObjectName(QString::fromLatin1(nome));
    pages->addTab(w, titulo);
    return w;
}

// Bold summary rows and totals, italic columns first met in overdue titles.
class TDelegateDados final : public QStyledItemDelegate {
public:
    TDelegateDados(TFrmFluxoApropriacaoNNF* tela, TKxDbGrid* grade)
        : QStyledItemDelegate(grade), m_tela(tela), m_grade(grade)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() < 0 || index.column() >= m_grade->Columns().size())
            return;
        const QFont f = m_tela->FonteCelula(index.row(), m_grade->Columns()[index.column()].FieldName);
        option->font.setBold(f.bold());
        option->font.setItalic(f.italic());
    }

private:
    TFrmFluxoApropriacaoNNF* m_tela;
    TKxDbGrid* m_grade;
};

} // namespace frmfluxoapropriacao

namespace ffa = frmfluxoapropriacao;

// --- option box

TGrupoOpcoes::TGrupoOpcoes(const QString& nome, const QString& titulo, const QStringList& itens, QWidget* parent)
    : QGroupBox(titulo, parent), Grupo(new QButtonGroup(this))
{
    setObjectName(nome);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(1);
    for (int i = 0; i < itens.size(); ++i) {
        auto* r = new QRadioButton(itens[i], this);
        Grupo->addButton(r, i);
        layout->addWidget(r);
    }
}

int TGrupoOpcoes::ItemIndex() const
{
    return Grupo->checkedId();
}

void TGrupoOpcoes::SetItemIndex(int indice)
{
    if (QAbstractButton* b = Grupo->button(indice)) {
        b->setChecked(true);
        return;
    }
    Grupo->setExclusive(false);
    for (QAbstractButton* b : Grupo->buttons())
        b->setChecked(false);
    Grupo->setExclusive(true);
}

QString TGrupoOpcoes::Item(int indice) const
{
    QAbstractButton* b = Grupo->button(indice);
    return b ? b->text() : QString();
}

void TGrupoOpcoes::HabilitaItem(int indice, bool habilitado)
{
    if (QAbstractButton* b = Grupo->button(indice))
        b->setEnabled(habilitado);
}

// --- chart

TGraficoFluxo::TGraficoFluxo(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Grafico"));
    setMinimumSize(300, 200);
    Series = {{QStringLiteral("Entradas"), QColor(Qt::green), {}},
              {QStringLiteral("Saídas"), QColor(Qt::red), {}},
              {QStringLiteral("Não Operacional"), QColor(Qt::yellow), {}},
              {QStringLiteral("Saldo"), QColor(Qt::blue), {}}};
}

TGraficoFluxo::TSerie* TGraficoFluxo::Serie(const QString& nome)
{
    for (TSerie& s : Series)
        if (s.Nome == nome)
            return &s;
    return nullptr;
}

void TGraficoFluxo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics fm = p.fontMetrics();
    QFont titulo = p.font();
    titulo.setBold(true);
    p.setFont(titulo);
    p.drawText(QRect(0, 4, width(), fm.height()), Qt::AlignHCenter, Titulo);
    p.setFont(font());

    // Legend on the right, the plot on the rest.
    int larguraLegenda = 0;
    for (const TSerie& s : Series)
        larguraLegenda = std::max(larguraLegenda, fm.horizontalAdvance(s.Nome) + 24);
    const QRectF area(60, fm.height() + 12, std::max(40, width() - 80 - larguraLegenda),
                      std::max(40, height() - 2 * fm.height() - 36));
    int pontos = int(Rotulos.size());
    double minimo = 0, maximo = 0;
    for (const TSerie& s : Series)
        for (double v : s.Valores) {
            minimo = std::min(minimo, v);
            maximo = std::max(maximo, v);
        }
    if (maximo - minimo < 1e-9)
        maximo = minimo + 1;
    const auto y = [&](double v) { return area.bottom() - (v - minimo) / (maximo - minimo) * area.height(); };
    const auto x = [&](int i) { return pontos <= 1 ? area.center().x() : area.left() + i * area.width() / (pontos - 1); };

    p.setPen(QPen(Qt::gray, 0));
    p.drawRect(area);
    for (int k = 0; k <= 4; ++k) {
        const double v = minimo + (maximo - minimo) * k / 4;
        const double yy = y(v);
        p.setPen(QPen(QColor(225, 225, 225), 0));
        p.drawLine(QPointF(area.left(), yy), QPointF(area.right(), yy));
        p.setPen(Qt::black);
        p.drawText(QRectF(0, yy - fm.height() / 2.0, area.left() - 4, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   FormatByMask(QStringLiteral("###,###,##0"), v));
    }
    // Column labels, thinned out when they would overlap.
    const int passo = std::max(1, int(std::ceil(pontos * (fm.horizontalAdvance(QStringLiteral("00-mmm ")) + 2)
                                                / std::max(1.0, area.width()))));
    p.setPen(Qt::black);
    for (int i = 0; i < pontos; i += passo)
        p.drawText(QRectF(x(i) - 40, area.bottom() + 2, 80, fm.height()), Qt::AlignHCenter, Rotulos[i]);

    int legenda = int(area.top());
    for (const TSerie& s : Series) {
        p.setPen(QPen(s.Cor, 2));
        if (!s.Valores.isEmpty()) {
            QPainterPath linha;
            for (int i = 0; i < s.Valores.size() && i < pontos; ++i) {
                const QPointF ponto(x(i), y(s.Valores[i]));
                if (i == 0)
                    linha.moveTo(ponto);
                else
                    linha.lineTo(ponto);
            }
            p.drawPath(linha);
            p.setBrush(s.Cor);
            for (int i = 0; i < s.Valores.size() && i < pontos; ++i)
                p.drawEllipse(QPointF(x(i), y(s.Valores[i])), 2.5, 2.5);
            p.setBrush(Qt::NoBrush);
        }
        const int lx = int(area.right()) + 10;
        p.drawLine(lx, legenda + fm.height() / 2, lx + 14, legenda + fm.height() / 2);
        p.setPen(Qt::black);
        p.drawText(lx + 18, legenda + fm.ascent(), s.Nome);
        legenda += fm.height() + 4;
    }
}

// --- advanced options

std::function<void(TFrmFluxoApropriacaoAvancadoNNF&)> TFrmFluxoApropriacaoAvancadoNNF::Mostra =
    [](TFrmFluxoApropriacaoAvancadoNNF& form) { form.exec(); };

TFrmFluxoApropriacaoAvancadoNNF::TFrmFluxoApropriacaoAvancadoNNF(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("FrmFluxoApropriacaoAvancadoNNF"));
    setWindowTitle(QStringLiteral("Avançado"));
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Filtros"));
    Label2->hide();
    auto* pagina = static_cast<QVBoxLayout*>(tsBegin->layout());
    auto* inad = new QHBoxLayout;
    inad->addWidget(new QLabel(QStringLiteral("Inadimplência"), tsBegin));
    PercInadimplencia = new QLineEdit(tsBegin);
    PercInadimplencia->setObjectName(QStringLiteral("PercInadimplencia"));
    PercInadimplencia->setMaximumWidth(60);
    inad->addWidget(PercInadimplencia);
    inad->addWidget(new QLabel(QStringLiteral("%"), tsBegin));
    inad->addStretch(1);
    pagina->addLayout(inad);
    chkDesconsiderarTitulosRecVencidos = ffa::Caixa(tsBegin, "chkDesconsiderarTitulosRecVencidos",
                                                    QStringLiteral("Desconsiderar Títulos a Receber Vencidos"));
    chkDesconsiderarTitulosPagVencidos = ffa::Caixa(tsBegin, "chkDesconsiderarTitulosPagVencidos",
                                                    QStringLiteral("Desconsiderar Títulos a Pagar Vencidos"));
    chkPlanoApropriacaoFinanceiraAlternativo =
        ffa::Caixa(tsBegin, "chkPlanoApropriacaoFinanceiraAlternativo",
                   QStringLiteral("Utilizar Plano de Apropriação Financeira Alternativo"));
    PlanoAprop = new QComboBox(tsBegin);
    PlanoAprop->setObjectName(QStringLiteral("PlanoAprop"));
    chkSelCentroCustoFluxo =
        ffa::Caixa(tsBegin, "chkSelCentroCustoFluxo", QStringLiteral("Selecionar Centros de Custo no Fluxo"));
    chkCentroCustoAtivo = ffa::Caixa(tsBegin, "chkCentroCustoAtivo", QStringLiteral("Somente Centros de Custo Ativos"));
    pagina->addWidget(chkDesconsiderarTitulosRecVencidos);
    pagina->addWidget(chkDesconsiderarTitulosPagVencidos);
    pagina->addWidget(chkPlanoApropriacaoFinanceiraAlternativo);
    auto* plano = new QFormLayout;
    plano->addRow(QStringLiteral("Plano"), PlanoAprop);
    pagina->addLayout(plano);
    pagina->addWidget(chkSelCentroCustoFluxo);
    pagina->addWidget(chkCentroCustoAtivo);
    pagina->addStretch(1);
    connect(chkPlanoApropriacaoFinanceiraAlternativo, &QCheckBox::clicked, this, [this] { AtualizaHabilitados(); });
    connect(chkSelCentroCustoFluxo, &QCheckBox::clicked, this, [this] { AtualizaHabilitados(); });
    m_ambiente = new TEnvironmentPesist(this);
    connect(btnFinish, &QPushButton::clicked, this, [this] { KxProtege([this] { GravaParametros(); }); });
}

TFrmFluxoApropriacaoAvancadoNNF::~TFrmFluxoApropriacaoAvancadoNNF() = default;

void TFrmFluxoApropriacaoAvancadoNNF::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    CarregaPlanos();
    LeParametros();
}

void TFrmFluxoApropriacaoAvancadoNNF::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    m_ambiente->Load();
    LeParametros();
    AtualizaHabilitados();
}

void TFrmFluxoApropriacaoAvancadoNNF::CarregaPlanos()
{
    PlanoAprop->clear();
    std::unique_ptr<TKxDataSet> planos = TApropFinanDAO::SqlPlanos().CriaQuery();
    planos->Open();
    for (planos->First(); !planos->Eof(); planos->Next())
        PlanoAprop->addItem(planos->FieldByName(QStringLiteral("Descricao"))->AsString().trimmed(),
                            planos->FieldByName(QStringLiteral("pk_apropplano"))->AsInteger());
    if (PlanoAprop->count() > 0)
        PlanoAprop->setCurrentIndex(0);
}

void TFrmFluxoApropriacaoAvancadoNNF::LeParametros()
{
    const auto le = [this](const char* nome) { return m_ambiente->ReadValue(QLatin1String(nome)); };
    QVariant v = le("PercInadimplencia");
    if (!v.isNull())
        PercInadimplencia->setText(v.toString());
    for (auto [caixa, nome] : {std::pair{chkDesconsiderarTitulosRecVencidos, "DesconsiderarTitulosRecVencidos"},
                               std::pair{chkDesconsiderarTitulosPagVencidos, "DesconsiderarTitulosPagVencidos"},
                               std::pair{chkPlanoApropriacaoFinanceiraAlternativo, "PlanoApropriacaoFinanceiraAlternativo"},
                               std::pair{chkSelCentroCustoFluxo, "SelCentroCustoFluxo"},
                               std::pair{chkCentroCustoAtivo, "CentroCustoAtivo"}}) {
        v = le(nome);
        if (!v.isNull())
            caixa->setChecked(v.toBool());
    }
    v = le("PlanoAprop");
    // A stored index that no longer fits the list leaves the selection alone.
    if (!v.isNull() && v.toInt() >= 0 && v.toInt() < PlanoAprop->count())
        PlanoAprop->setCurrentIndex(v.toInt());
}

void TFrmFluxoApropriacaoAvancadoNNF::GravaParametros()
{
    m_ambiente->SetValue(QStringLiteral("PercInadimplencia"), QStringLiteral("string"), PercInadimplencia->text());
    for (auto [caixa, nome] : {std::pair{chkDesconsiderarTitulosRecVencidos, "DesconsiderarTitulosRecVencidos"},
                               std::pair{chkDesconsiderarTitulosPagVencidos, "DesconsiderarTitulosPagVencidos"},
                               std::pair{chkPlanoApropriacaoFinanceiraAlternativo, "PlanoApropriacaoFinanceiraAlternativo"},
                               std::pair{chkSelCentroCustoFluxo, "SelCentroCustoFluxo"},
                               std::pair{chkCentroCustoAtivo, "CentroCustoAtivo"}})
        m_ambiente->SetValue(QLatin1String(nome), QStringLiteral("boolean"), caixa->isChecked());
    m_ambiente->SetValue(QStringLiteral("PlanoAprop"), QStringLiteral("integer"), PlanoAprop->currentIndex());
    m_ambiente->Save();
}

void TFrmFluxoApropriacaoAvancadoNNF::AtualizaHabilitados()
{
    PlanoAprop->setEnabled(chkPlanoApropriacaoFinanceiraAlternativo->isChecked());
    chkCentroCustoAtivo->setEnabled(chkSelCentroCustoFluxo->isChecked());
}

int TFrmFluxoApropriacaoAvancadoNNF::PlanoEscolhido() const
{
    if (!chkPlanoApropriacaoFinanceiraAlternativo->isChecked() || PlanoAprop->currentIndex() < 0)
        return 0;
    return PlanoAprop->currentData().toInt();
}

// --- the wizard

QString TFrmFluxoApropriacaoNNF::PastaPreferencias;

std::function<QString(QWidget*)> TFrmFluxoApropriacaoNNF::EscolheArquivoExcel = [](QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Planilha Excel"), QString(),
                                        QStringLiteral("Planilha do Excel (*.xlsx)"));
};

std::function<void(const TRelatorioDocumento&)> TFrmFluxoApropriacaoNNF::Visualiza =
    [](const TRelatorioDocumento& documento) {
        auto* tela = new TFrmVisualizaRelatorio(QApplication::activeWindow());
        tela->setWindowFlag(Qt::Window);
        tela->setAttribute(Qt::WA_DeleteOnClose);
        tela->setWindowTitle(QStringLiteral("Fluxo de Caixa por Apropriação"));
        tela->SetDocumento(documento);
        tela->show();
    };

TFrmFluxoApropriacaoNNF::TFrmFluxoApropriacaoNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_handle(std::make_unique<TFluxoApropriacaoHandle>())
{
    setObjectName(QStringLiteral("FrmFluxoApropriacaoNNF"));
    setWindowTitle(ffa::kCaptionDiario);
    m_dsEmpresas = new TKxDataSource(this);
    m_dsContas = new TKxDataSource(this);
    m_dsCentros = new TKxDataSource(this);
    m_dsDados = new TKxDataSource(this);
    for (TKxDataSource* f : {m_dsEmpresas, m_dsContas, m_dsCentros, m_dsDados})
        f->AutoEdit = false;
    m_handle->LigaEmpresas(m_dsEmpresas);

    // Companies.
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Empresas"));
    Label2->setText(QStringLiteral("Selecione a(s) Empresa(s) que participará(ão) da impressão do Fluxo "));
    dbgEmpresa = ffa::Grade(tsBegin, "dbgEmpresa", m_dsEmpresas,
                            {ffa::ColunaMarca(), TKxDbGridColumn::SomenteLeitura(QStringLiteral("codigo"), QStringLiteral("Código"), 60),
                             TKxDbGridColumn::SomenteLeitura(QStringLiteral("Nome"), QStringLiteral("Nome"), 300)});
    static_cast<QBoxLayout*>(tsBegin->layout())->addWidget(dbgEmpresa, 1);

    // Accounts.
    tbContaCorrente = ffa::Pagina(Pages, "tbContaCorrente", QStringLiteral("Contas Correntes"));
    {
        auto* l = new QVBoxLayout(tbContaCorrente);
        l->addWidget(new QLabel(QStringLiteral("Selecione a(s) Conta(s) que participará(ão) do Fluxo"), tbContaCorrente));
        auto* botoes = new QHBoxLayout;
        btnMarcarContas = ffa::Botao(tbContaCorrente, "btnMarcarContas", QStringLiteral("Marcar Todas"));
        btnDesmarcarContas = ffa::Botao(tbContaCorrente, "btnDesmarcarContas", QStringLiteral("Desmarcar Todas"));
        btnAvancado = ffa::Botao(tbContaCorrente, "btnAvancado", QStringLiteral("Avançado"));
        botoes->addWidget(btnMarcarContas);
        botoes->addWidget(btnDesmarcarContas);
        botoes->addStretch(1);
        botoes->addWidget(btnAvancado);
        l->addLayout(botoes);
        dbgContaCorrente = ffa::Grade(
            tbContaCorrente, "dbgContaCorrente", m_dsContas,
            {ffa::ColunaMarca(), TKxDbGridColumn::SomenteLeitura(QStringLiteral("pk_banco"), QStringLiteral("Banco"), 60),
             TKxDbGridColumn::SomenteLeitura(QStringLiteral("Conta"), QStringLiteral("Conta Corrente"), 250),
             TKxDbGridColumn::SomenteLeitura(QStringLiteral("fk_empresas"), QStringLiteral("Empresa"), 60)});
        l->addWidget(dbgContaCorrente, 1);
    }

    // Cost centres.
    tbsCentroCusto = ffa::Pagina(Pages, "tbsCentroCusto", QStringLiteral("Centro de Custo"));
    {
        auto* l = new QVBoxLayout(tbsCentroCusto);
        l->addWidget(new QLabel(QStringLiteral("Selecione o(s) Centro(s) de Custo(s) que participará(ão) do Fluxo"),
                                tbsCentroCusto));
        auto* botoes = new QHBoxLayout;
        btnMarcarCentros = ffa::Botao(tbsCentroCusto, "btnMarcarCentros", QStringLiteral("Marcar Todas"));
        btnDesmarcarCentros = ffa::Botao(tbsCentroCusto, "btnDesmarcarCentros", QStringLiteral("Desmarcar Todas"));
        botoes->addWidget(btnMarcarCentros);
        botoes->addWidget(btnDesmarcarCentros);
        botoes->addStretch(1);
        l->addLayout(botoes);
        dbgCentroCusto = ffa::Grade(
            tbsCentroCusto, "dbgCentroCusto", m_dsCentros,
            {ffa::ColunaMarca(), TKxDbGridColumn::SomenteLeitura(QStringLiteral("codigo"), QStringLiteral("Código"), 80),
             TKxDbGridColumn::SomenteLeitura(QStringLiteral("descricao"), QStringLiteral("Nome"), 250),
             TKxDbGridColumn::SomenteLeitura(QStringLiteral("fk_empresas"), QStringLiteral("Empresa"), 60)});
        l->addWidget(dbgCentroCusto, 1);
    }

    // Other filters, in a scroll area: the options are many.
    tbsOutrosFiltros = ffa::Pagina(Pages, "tbsOutrosFiltros", QStringLiteral("Outros Filtros"));
    {
        auto* externo = new QVBoxLayout(tbsOutrosFiltros);
        externo->setContentsMargins(0, 0, 0, 0);
        auto* rolagem = new QScrollArea(tbsOutrosFiltros);
        rolagem->setWidgetResizable(true);
        rolagem->setFrameShape(QFrame::NoFrame);
        auto* painel = new QWidget;
        rolagem->setWidget(painel);
        externo->addWidget(rolagem);
        auto* grade = new QGridLayout(painel);

        // Period.
        auto* periodo = new QGroupBox(QStringLiteral(" Período "), painel);
        auto* lp = new QGridLayout(periodo);
        const auto data = [periodo](const char* nomeEdit, const char* nomePicker, QLineEdit** edit, QDateEdit** picker) {
            *edit = new QLineEdit(periodo);
            (*edit)->setObjectName(QString::fromLatin1(nomeEdit));
            (*edit)->setInputMask(QStringLiteral("99/99/9999;_"));
            (*edit)->setMaximumWidth(90);
            *picker = new QDateEdit(periodo);
            (*picker)->setObjectName(QString::fromLatin1(nomePicker));
            (*picker)->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            (*picker)->setCalendarPopup(true);
        };
        data("dtInicio", "dtpInicio", &dtInicio, &dtpInicio);
        data("dtFinal", "dtpFinal", &dtFinal, &dtpFinal);
        lp->addWidget(new QLabel(QStringLiteral("Data Inicial"), periodo), 0, 0);
        lp->addWidget(dtInicio, 1, 0);
        lp->addWidget(dtpInicio, 1, 1);
        lp->addWidget(new QLabel(QStringLiteral("à"), periodo), 1, 2);
        lp->addWidget(new QLabel(QStringLiteral("Data Final"), periodo), 0, 3);
        lp->addWidget(dtFinal, 1, 3);
        lp->addWidget(dtpFinal, 1, 4);
        chkSempreMesCheio = ffa::Caixa(periodo, "chkSempreMesCheio", QStringLiteral("Sempre mês atual completo"));
        lp->addWidget(chkSempreMesCheio, 2, 0, 1, 5);
        grade->addWidget(periodo, 0, 0, 1, 2);

        // Delays.
        auto* atrasos = new QGridLayout;
        const auto atraso = [painel, atrasos](const char* nome, const QString& texto, int linha) {
            auto* e = new QLineEdit(QStringLiteral("120"), painel);
            e->setObjectName(QString::fromLatin1(nome));
            e->setMaximumWidth(50);
            atrasos->addWidget(new QLabel(texto, painel), linha, 0);
            atrasos->addWidget(e, linha, 1);
            atrasos->addWidget(new QLabel(QStringLiteral("Dias de Atraso"), painel), linha, 2);
            return e;
        };
        diasAtrazoCortarRec = atraso("diasAtrazoCortarRec", QStringLiteral("Desconsiderar Títulos a Receber com mais de "), 0);
        diasAtrazoCortarPag = atraso("diasAtrazoCortarPag", QStringLiteral("Desconsiderar Títulos a Pagar com mais de "), 1);
        grade->addLayout(atrasos, 1, 0, 1, 2);

        auto* caixas = new QVBoxLayout;
        caixas->setSpacing(1);
        chkFluxoMensal = ffa::Caixa(painel, "chkFluxoMensal", QStringLiteral("Fluxo Mensal"));
        chkSuprimirCentavos = ffa::Caixa(painel, "chkSuprimirCentavos", QStringLiteral("Suprimir Centavos"));
        chkDescTransfBanc = ffa::Caixa(painel, "chkDescTransfBanc", QStringLiteral("Desconsiderar Transferências Bancárias"));
        chkSepararDeducoesAcrescimos = ffa::Caixa(painel, "chkSepararDeducoesAcrescimos",
                                                  QStringLiteral("Separar Deduções, Acréscimos e Abatimentos"), true);
        chkDemonstrarMovNaoRealizadoDataCorrente =
            ffa::Caixa(painel, "chkDemonstrarMovNaoRealizadoDataCorrente",
                       QStringLiteral("Demonstrar Movimento Não-Realizado referente a Data Corrente"));
        chkDesconsi = ffa::Caixa(painel, "chkDesconsi", QStringLiteral("Desconsiderar Títulos em Desconto / Caução"));
        chkPedCompra = ffa::Caixa(painel, "chkPedCompra", QStringLiteral("Considerar previsão Pedidos de compras"));
        chkPedVenda = ffa::Caixa(painel, "chkPedVenda", QStringLiteral("Considerar previsão Pedidos de vendas"));
        chkContratosServicos =
            ffa::Caixa(painel, "chkContratosServicos", QStringLiteral("Considerar previsão Contratos de serviços"));
        for (QCheckBox* c : {chkFluxoMensal, chkSuprimirCentavos, chkDescTransfBanc, chkSepararDeducoesAcrescimos,
                             chkDemonstrarMovNaoRealizadoDataCorrente, chkDesconsi, chkPedCompra, chkPedVenda,
                             chkContratosServicos})
            caixas->addWidget(c);
        auto* apartir = new QHBoxLayout;
        chkNaoConcApartir = ffa::Caixa(painel, "chkNaoConcApartir", QStringLiteral("Considerar Não conciliados à partir de "));
        dtNaoConcApartir = new QDateEdit(painel);
        dtNaoConcApartir->setObjectName(QStringLiteral("dtNaoConcApartir"));
        dtNaoConcApartir->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        dtNaoConcApartir->setCalendarPopup(true);
        dtNaoConcApartir->setVisible(false);
        apartir->addWidget(chkNaoConcApartir);
        apartir->addWidget(dtNaoConcApartir);
        apartir->addStretch(1);
        caixas->addLayout(apartir);
        grade->addLayout(caixas, 2, 0);

        auto* movimento = new QGroupBox(QStringLiteral("Movimento"), painel);
        auto* lm = new QVBoxLayout(movimento);
        chkConciliado = ffa::Caixa(movimento, "chkConciliado", QStringLiteral("Por Data de Conciliação"), true);
        chkMovConciliadoDataMovtoCtaCorr =
            ffa::Caixa(movimento, "chkMovConciliadoDataMovtoCtaCorr", QStringLiteral("Por Data de Movimento"));
        chkMovNaoConciliadoCtaCorr =
            ffa::Caixa(movimento, "chkMovNaoConciliadoCtaCorr", QStringLiteral("Apenas movimento não conciliado"));
        lm->addWidget(chkConciliado);
        lm->addWidget(chkMovConciliadoDataMovtoCtaCorr);
        lm->addWidget(chkMovNaoConciliadoCtaCorr);
        rgDemonstrarNaoConciliados = new TGrupoOpcoes(
            QStringLiteral("rgDemonstrarNaoConciliados"), QStringLiteral("Movimento Não Conciliado"),
            {QStringLiteral("Sumarizado"), QStringLiteral("Detalhado"), QStringLiteral("Não Demonstrar"),
             QStringLiteral("Sumarizado na coluna NCP")},
            painel);
        rgDemonstrarNaoConciliados->SetItemIndex(2);
        auto* direita = new QVBoxLayout;
        direita->addWidget(movimento);
        direita->addWidget(rgDemonstrarNaoConciliados);
        rgStilyInfo = new TGrupoOpcoes(QStringLiteral("rgStilyInfo"), QStringLiteral("Agrupamentos"),
                                       {QStringLiteral("Grupos e Apropriações"), QStringLiteral("Somente Grupos"),
                                        QStringLiteral("Somente Grupos Principais"), QStringLiteral("Somente Apropriações")},
                                       painel);
        rgStilyInfo->SetItemIndex(0);
        direita->addWidget(rgStilyInfo);
        rgSaldos = new TGrupoOpcoes(QStringLiteral("rgSaldos"), QStringLiteral("Saldo Inicial"),
                                    {QStringLiteral("Zerado"), QStringLiteral("Conciliado"), QStringLiteral("Não Conciliado"),
                                     QStringLiteral("Informado Manualmente")},
                                    painel);
        rgSaldos->SetItemIndex(1);
        direita->addWidget(rgSaldos);
        auto* saldo = new QHBoxLayout;
        EdtSaldo = new TKxEditNum(painel);
        EdtSaldo->setObjectName(QStringLiteral("EdtSaldo"));
        EdtSaldo->setEnabled(false);
        btnSaldoCCusto = ffa::Botao(painel, "btnSaldoCCusto", QStringLiteral("Saldo Centro Custo"));
        saldo->addWidget(EdtSaldo);
        saldo->addWidget(btnSaldoCCusto);
        direita->addLayout(saldo);
        direita->addStretch(1);
        grade->addLayout(direita, 2, 1);
        grade->setRowStretch(3, 1);
    }

    // Data.
    tbsDados = ffa::Pagina(Pages, "tbsDados", QStringLiteral("Dados"));
    {
        auto* l = new QVBoxLayout(tbsDados);
        auto* botoes = new QHBoxLayout;
        spExcel = ffa::Botao(tbsDados, "spExcel", QStringLiteral("Planilha Excel"));
        SpeedButton3 = ffa::Botao(tbsDados, "SpeedButton3", QStringLiteral("Impressão"));
        botoes->addWidget(spExcel);
        botoes->addWidget(SpeedButton3);
        botoes->addStretch(1);
        l->addLayout(botoes);
        dbgDados = new TKxDbGrid(tbsDados);
        dbgDados->setObjectName(QStringLiteral("dbgDados"));
        dbgDados->setItemDelegate(new ffa::TDelegateDados(this, dbgDados));
        l->addWidget(dbgDados, 1);
        EMPselecionadas = new QPlainTextEdit(tbsDados);
        EMPselecionadas->setObjectName(QStringLiteral("EMPselecionadas"));
        EMPselecionadas->hide();
        CCSelecionadas = new QPlainTextEdit(tbsDados);
        CCSelecionadas->setObjectName(QStringLiteral("CCSelecionadas"));
        CCSelecionadas->hide();
    }

    // Chart.
    tbsComportamento = ffa::Pagina(Pages, "tbsComportamento", QStringLiteral("Comportamento"));
    {
        auto* l = new QVBoxLayout(tbsComportamento);
        Grafico = new TGraficoFluxo(tbsComportamento);
        l->addWidget(Grafico, 1);
    }

    // Handlers.
    const auto ao = [this](QAbstractButton* b, void (TFrmFluxoApropriacaoNNF::*acao)()) {
        connect(b, &QAbstractButton::clicked, this, [this, acao] { KxProtege([this, acao] { (this->*acao)(); }); });
    };
    ao(chkConciliado, &TFrmFluxoApropriacaoNNF::chkConciliadoClick);
    ao(chkMovConciliadoDataMovtoCtaCorr, &TFrmFluxoApropriacaoNNF::chkMovConciliadoDataMovtoCtaCorrClick);
    ao(chkMovNaoConciliadoCtaCorr, &TFrmFluxoApropriacaoNNF::chkMovNaoConciliadoCtaCorrClick);
    ao(chkFluxoMensal, &TFrmFluxoApropriacaoNNF::chkFluxoMensalClick);
    ao(chkDescTransfBanc, &TFrmFluxoApropriacaoNNF::chkDescTransfBancClick);
    ao(chkSempreMesCheio, &TFrmFluxoApropriacaoNNF::chkSempreMesCheioClick);
    ao(chkNaoConcApartir, &TFrmFluxoApropriacaoNNF::chkNaoConcApartirClick);
    ao(btnSaldoCCusto, &TFrmFluxoApropriacaoNNF::btnSaldoCCustoClick);
    ao(btnAvancado, &TFrmFluxoApropriacaoNNF::btnAvancadoClick);
    ao(spExcel, &TFrmFluxoApropriacaoNNF::spExcelClick);
    ao(SpeedButton3, &TFrmFluxoApropriacaoNNF::SpeedButton3Click);
    connect(rgSaldos->Grupo, &QButtonGroup::idClicked, this, [this] { KxProtege([this] { rgSaldosClick(); }); });
    connect(rgDemonstrarNaoConciliados->Grupo, &QButtonGroup::idClicked, this,
            [this] { KxProtege([this] { rgDemonstrarNaoConciliadosClick(); }); });
    for (auto [botao, grade, valor] : {std::tuple{btnMarcarContas, dbgContaCorrente, true},
                                       std::tuple{btnDesmarcarContas, dbgContaCorrente, false},
                                       std::tuple{btnMarcarCentros, dbgCentroCusto, true},
                                       std::tuple{btnDesmarcarCentros, dbgCentroCusto, false}})
        connect(botao, &QPushButton::clicked, this, [g = grade, v = valor] { g->SelectAllRows(v); });
    connect(dtInicio, &QLineEdit::editingFinished, this, [this] { KxProtege([this] { dtInicioExit(); }); });
    connect(dtFinal, &QLineEdit::editingFinished, this, [this] { KxProtege([this] { dtFinalExit(); }); });
    connect(dtpInicio, &QDateEdit::dateChanged, this, [this] { KxProtege([this] { dtpInicioChange(); }); });
    connect(dtpFinal, &QDateEdit::dateChanged, this, [this] { KxProtege([this] { dtpFinalChange(); }); });
    for (QLineEdit* e : {diasAtrazoCortarRec, diasAtrazoCortarPag})
        connect(e, &QLineEdit::editingFinished, this, [e] { e->setText(QString::number(ffa::Inteiro(e->text()))); });

    m_avancado = std::make_unique<TFrmFluxoApropriacaoAvancadoNNF>(this);
    SetPaginas({tsBegin, tbContaCorrente, tbsOutrosFiltros, tbsDados, tbsComportamento});
}

TFrmFluxoApropriacaoNNF::~TFrmFluxoApropriacaoNNF() = default;

QDate TFrmFluxoApropriacaoNNF::Hoje() const
{
    return TKxConnection::GetDefault()->DATE();
}

void TFrmFluxoApropriacaoNNF::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_avancado->CreateForm();
    m_handle->CarregaEmpresas();
    const QDate hoje = Hoje();
    {
        const QSignalBlocker b1(dtpInicio), b2(dtpFinal);
        dtpInicio->setDate(hoje);
        dtpFinal->setDate(hoje);
    }
    dtInicio->setText(ffa::DataTexto(hoje));
    dtFinal->setText(ffa::DataTexto(hoje));
    dtNaoConcApartir->setDate(hoje);
    diasAtrazoCortarRec->setText(QStringLiteral("120"));
    diasAtrazoCortarPag->setText(QStringLiteral("120"));
    if (TKxConnection::GetDefault()->ServerType() == KxConOracle) {
        chkPedVenda->setEnabled(false);
        chkPedCompra->setEnabled(false);
    }
    m_filtroCentroCusto = false;
    LePreferencias();
    DefinePaginas();
    AjustaDemonstrarHoje();
}

void TFrmFluxoApropriacaoNNF::closeEvent(QCloseEvent* event)
{
    GravaPreferencias();
    TGRFrmPadraoWizard::closeEvent(event);
}

void TFrmFluxoApropriacaoNNF::DefinePaginas()
{
    if (m_avancado->chkSelCentroCustoFluxo->isChecked())
        SetPaginas({tsBegin, tbContaCorrente, tbsCentroCusto, tbsOutrosFiltros, tbsDados, tbsComportamento});
    else
        SetPaginas({tsBegin, tbContaCorrente, tbsOutrosFiltros, tbsDados, tbsComportamento});
    AtualizaBotoes();
}

// --- settings of the form

QString TFrmFluxoApropriacaoNNF::ArquivoPreferencias()
{
    QString pasta = PastaPreferencias;
    if (pasta.isEmpty()) {
        // Beside the program when its folder holds the file and takes writes,
        // else the user's configuration folder.
        const QFileInfo programa(QCoreApplication::applicationDirPath());
        const bool aoLado = programa.isDir() && programa.isWritable()
                            && QFileInfo::exists(QDir(programa.absoluteFilePath()).filePath(QStringLiteral("PrefFluxo.ini")));
        pasta = aoLado ? programa.absoluteFilePath() : QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    }
    QDir().mkpath(pasta);
    return QDir(pasta).filePath(QStringLiteral("PrefFluxo.ini"));
}

namespace frmfluxoapropriacao {

QList<QCheckBox*> CaixasGuardadas(const TFrmFluxoApropriacaoNNF* t)
{
    return {t->chkConciliado, t->chkDemonstrarMovNaoRealizadoDataCorrente, t->chkDesconsi, t->chkDescTransfBanc,
            t->chkFluxoMensal, t->chkMovConciliadoDataMovtoCtaCorr, t->chkSepararDeducoesAcrescimos,
            t->chkSuprimirCentavos, t->chkMovNaoConciliadoCtaCorr, t->chkSempreMesCheio, t->chkNaoConcApartir};
}

QList<TGrupoOpcoes*> GruposGuardados(const TFrmFluxoApropriacaoNNF* t)
{
    return {t->rgDemonstrarNaoConciliados, t->rgSaldos, t->rgStilyInfo};
}

} // namespace frmfluxoapropriacao

void TFrmFluxoApropriacaoNNF::LePreferencias()
{
    QSettings ini(ArquivoPreferencias(), QSettings::IniFormat);
    ini.beginGroup(ffa::kGrupoIni);
    for (QCheckBox* c : ffa::CaixasGuardadas(this)) {
        const QString chave = c->objectName() + QStringLiteral("_Checked");
        if (ini.contains(chave))
            c->setChecked(ini.value(chave).toBool());
    }
    for (TGrupoOpcoes* g : ffa::GruposGuardados(this)) {
        const QString chave = g->objectName() + QStringLiteral("_ItemIndex");
        if (ini.contains(chave))
            g->SetItemIndex(ini.value(chave).toInt());
    }
    for (QPlainTextEdit* m : {CCSelecionadas, EMPselecionadas}) {
        const QString chave = m->objectName() + QStringLiteral("_Lines");
        if (ini.contains(chave))
            m->setPlainText(ini.value(chave).toStringList().join(QLatin1Char('\n')));
    }
    const QDate apartir = ini.value(QStringLiteral("dtNaoConcApartir_Date")).toDate();
    if (apartir.isValid())
        dtNaoConcApartir->setDate(apartir);
    ini.endGroup();
    // The states that hang on the restored choices.
    dtNaoConcApartir->setVisible(chkNaoConcApartir->isChecked());
    rgDemonstrarNaoConciliados->setEnabled(chkConciliado->isChecked());
    const bool ncp = rgDemonstrarNaoConciliados->ItemIndex() == 3;
    chkNaoConcApartir->setEnabled(ncp);
    dtNaoConcApartir->setEnabled(ncp);
    EdtSaldo->setEnabled(rgSaldos->ItemIndex() == 3);
    setWindowTitle(chkFluxoMensal->isChecked() ? ffa::kCaptionMensal : ffa::kCaptionDiario);
    if (chkSempreMesCheio->isChecked())
        MesAtualCompleto();
}

void TFrmFluxoApropriacaoNNF::GravaPreferencias() const
{
    QSettings ini(ArquivoPreferencias(), QSettings::IniFormat);
    ini.beginGroup(ffa::kGrupoIni);
    for (QCheckBox* c : ffa::CaixasGuardadas(this))
        ini.setValue(c->objectName() + QStringLiteral("_Checked"), c->isChecked());
    for (TGrupoOpcoes* g : ffa::GruposGuardados(this))
        ini.setValue(g->objectName() + QStringLiteral("_ItemIndex"), g->ItemIndex());
    for (QPlainTextEdit* m : {CCSelecionadas, EMPselecionadas}) {
        const QString texto = m->toPlainText();
        ini.setValue(m->objectName() + QStringLiteral("_Lines"),
                     texto.isEmpty() ? QStringList() : texto.split(QLatin1Char('\n')));
    }
    ini.setValue(QStringLiteral("dtNaoConcApartir_Date"), dtNaoConcApartir->date());
    ini.endGroup();
    ini.sync();
}

// --- walking the pages

QList<qint64> TFrmFluxoApropriacaoNNF::Marcados(TKxDbGrid* grade, const QString& campo) const
{
    QList<qint64> chaves;
    TKxClientDataSet* ds = grade->DataSet();
    if (!ds || !ds->Active() || grade->SelectedCount() == 0)
        return chaves;
    const QVector<TKxBookmark> marcados = grade->SelectedBookmarks();
    const TKxBookmark atual = ds->GetBookmark();
    ds->DisableControls();
    for (ds->First(); !ds->Eof(); ds->Next())
        if (marcados.contains(ds->GetBookmark()))
            chaves << ds->FieldByName(campo)->AsLargeInt();
    if (atual > 0 && ds->BookmarkValid(atual))
        ds->GotoBookmark(atual);
    ds->EnableControls();
    return chaves;
}

void TFrmFluxoApropriacaoNNF::Remarca(TKxDbGrid* grade, const QString& campo, const QStringList& chaves)
{
    TKxClientDataSet* ds = grade->DataSet();
    if (!ds || !ds->Active())
        return;
    grade->SelectAllRows(false);
    const TKxBookmark atual = ds->GetBookmark();
    for (ds->First(); !ds->Eof(); ds->Next())
        if (chaves.contains(ds->FieldByName(campo)->AsString().trimmed()))
            grade->SetRowSelected(true);
    if (atual > 0 && ds->BookmarkValid(atual))
        ds->GotoBookmark(atual);
}

bool TFrmFluxoApropriacaoNNF::PodeAvancar(QWidget* nextPage)
{
    const char* erro = nullptr;
    if (nextPage == tbContaCorrente && dbgEmpresa->SelectedCount() == 0)
        erro = "É necessário selecionar pelo menos uma empresa!";
    else if (nextPage == tbsCentroCusto && dbgContaCorrente->SelectedCount() == 0)
        erro = "É necessário selecionar pelo menos uma conta corrente!";
    else if (nextPage == tbsOutrosFiltros) {
        if (m_avancado->chkSelCentroCustoFluxo->isChecked()) {
            if (dbgCentroCusto->SelectedCount() == 0)
                erro = "É necessário selecionar pelo menos um centro de custo!";
        } else if (dbgContaCorrente->SelectedCount() == 0) {
            erro = "É necessário selecionar pelo menos uma conta corrente!";
        }
    }
    if (!erro)
        return true;
    Mensagem(QString::fromUtf8(erro), 0);
    return false;
}

void TFrmFluxoApropriacaoNNF::PaginaExibida(QWidget* sheet)
{
    KxProtege([&] {
        QWidget* anterior = PaginaAnterior();
        if (sheet == tsBegin)
            tsBeginShow();
        else if (sheet == tbContaCorrente && anterior == tsBegin)
            tbContaCorrenteShow();
        else if (sheet == tbsCentroCusto && anterior == tbContaCorrente)
            tbsCentroCustoShow();
        else if (sheet == tbsOutrosFiltros)
            tbsOutrosFiltrosShow();
        else if (sheet == tbsDados && anterior == tbsOutrosFiltros)
            tbsDadosShow();
        else if (sheet == tbsComportamento)
            PreencheGrafico();
    });
}

void TFrmFluxoApropriacaoNNF::tsBeginShow()
{
    Remarca(dbgEmpresa, QStringLiteral("Codigo"), EMPselecionadas->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts));
}

void TFrmFluxoApropriacaoNNF::tbContaCorrenteShow()
{
    m_handle->LimpaEmpresas();
    QStringList codigos;
    for (qint64 c : Marcados(dbgEmpresa, QStringLiteral("Codigo"))) {
        m_handle->AdicionaEmpresa(c);
        codigos << QString::number(c);
    }
    EMPselecionadas->setPlainText(codigos.join(QLatin1Char('\n')));
    m_handle->LigaContas(m_dsContas);
    m_handle->CarregaContas();
    dbgContaCorrente->Rebind();
    DefinePaginas();
    Remarca(dbgContaCorrente, QStringLiteral("pk_ContaCorrente"),
            CCSelecionadas->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts));
}

void TFrmFluxoApropriacaoNNF::btnAvancadoClick()
{
    TFrmFluxoApropriacaoAvancadoNNF::Mostra(*m_avancado);
    DefinePaginas();
}

void TFrmFluxoApropriacaoNNF::tbsCentroCustoShow()
{
    m_handle->LigaCentrosCusto(m_dsCentros);
    m_handle->CarregaCentrosCusto(m_avancado->chkCentroCustoAtivo->isChecked());
    dbgCentroCusto->Rebind();
    dbgCentroCusto->SelectAllRows(true);
}

void TFrmFluxoApropriacaoNNF::tbsOutrosFiltrosShow()
{
    if (m_avancado->chkSelCentroCustoFluxo->isChecked()) {
        TKxClientDataSet* ds = dbgCentroCusto->DataSet();
        m_filtroCentroCusto = ds && ds->Active() && dbgCentroCusto->SelectedCount() < ds->RecordCount();
    } else {
        m_filtroCentroCusto = false;
    }
    if (m_filtroCentroCusto) {
        rgSaldos->SetItemIndex(0);
        rgSaldos->HabilitaItem(0, false);
    } else {
        rgSaldos->HabilitaItem(0, true);
    }
    EdtSaldo->setEnabled(rgSaldos->ItemIndex() == 3);
    diasAtrazoCortarRec->setEnabled(!m_avancado->chkDesconsiderarTitulosRecVencidos->isChecked());
    diasAtrazoCortarPag->setEnabled(!m_avancado->chkDesconsiderarTitulosPagVencidos->isChecked());
    if (chkSempreMesCheio->isChecked())
        MesAtualCompleto();
}

void TFrmFluxoApropriacaoNNF::tbsDadosShow()
{
    TEntradasFluxoApropriacao e;
    const int plano = m_avancado->PlanoEscolhido();
    m_handle->LimpaContas();
    QStringList contas;
    for (qint64 c : Marcados(dbgContaCorrente, QStringLiteral("pk_ContaCorrente"))) {
        m_handle->AdicionaConta(c);
        contas << QString::number(c);
    }
    CCSelecionadas->setPlainText(contas.join(QLatin1Char('\n')));
    m_handle->LimpaCentrosCusto();
    if (m_filtroCentroCusto)
        for (qint64 c : Marcados(dbgCentroCusto, QStringLiteral("pk_CentroCusto")))
            m_handle->AdicionaCentroCusto(c);
    m_handle->PrevisaoPedidos = chkPedVenda->isChecked() && chkPedVenda->isEnabled();
    m_handle->PrevisaoCompras = chkPedCompra->isChecked() && chkPedCompra->isEnabled();
    m_handle->PrevisaoContratos = chkContratosServicos->isChecked();
    m_handle->NaoConciliadosAnteriores = chkNaoConcApartir->isChecked() && chkNaoConcApartir->isEnabled();
    m_handle->NaoConciliadosAPartirDe = dtNaoConcApartir->date();

    e.PorDataConciliacao = chkConciliado->isChecked();
    e.NaoConciliados = rgDemonstrarNaoConciliados->ItemIndex();
    e.DataInicial = dtpInicio->date();
    e.DataFinal = dtpFinal->date();
    e.PorDataMovimento = chkMovConciliadoDataMovtoCtaCorr->isChecked();
    e.Mensal = chkFluxoMensal->isChecked();
    e.SuprimirCentavos = chkSuprimirCentavos->isChecked();
    e.DescTransfBanc = chkDescTransfBanc->isChecked();
    e.SepararDeducoesAcrescimos = chkSepararDeducoesAcrescimos->isChecked();
    e.SaldoZerado = rgSaldos->ItemIndex() == 0;
    e.DesconsiderarTitulosRecVencidos = m_avancado->chkDesconsiderarTitulosRecVencidos->isChecked();
    e.DesconsiderarTitulosPagVencidos = m_avancado->chkDesconsiderarTitulosPagVencidos->isChecked();
    e.DemonstrarMovNaoRealizadoDataCorrente = chkDemonstrarMovNaoRealizadoDataCorrente->isChecked();
    e.DiasAtrasoRec = ffa::Inteiro(diasAtrazoCortarRec->text());
    e.DiasAtrasoPag = ffa::Inteiro(diasAtrazoCortarPag->text());
    e.PercInadimplencia = ffa::Inteiro(m_avancado->PercInadimplencia->text());
    e.PlanoAprop = plano;
    e.Agrupamento = std::max(0, rgStilyInfo->ItemIndex());
    e.DesconsiderarDescontoCaucao = chkDesconsi->isChecked();
    e.SaldoConciliado = rgSaldos->ItemIndex() == 1;
    e.SaldoInformadoManual = rgSaldos->ItemIndex() == 3;
    e.SaldoInformado = e.SaldoInformadoManual ? QLocale(QLocale::Portuguese, QLocale::Brazil)
                                                    .toDouble(EdtSaldo->text().remove(QLatin1Char('.')))
                                              : 0.0;

    TMessage::Show(QStringLiteral("Aguarde... Carregando dados."));
    struct TEsconde {
        ~TEsconde() { TMessage::Hide(); }
    } esconde;
    m_handle->LigaDados(m_dsDados);
    try {
        m_handle->GeraFluxo(e);
    } catch (...) {
        MontaGradeDados();
        throw;
    }
    MontaGradeDados();
}

void TFrmFluxoApropriacaoNNF::MontaGradeDados()
{
    TKxDataSet* dados = m_handle->GetDados();
    dbgDados->SetDataSource(m_dsDados);
    if (!dados->Active())
        return;
    QVector<TKxDbGridColumn> colunas;
    for (int i = 0; i < dados->FieldCount(); ++i) {
        TKxField* f = dados->Fields(i);
        if (!f->Visible)
            continue;
        TKxDbGridColumn c = TKxDbGridColumn::SomenteLeitura(f->FieldName(), f->DisplayLabel.isEmpty() ? f->FieldName() : f->DisplayLabel,
                                                            f->FieldName() == QLatin1String("descricao") ? 230 : 90);
        if (f->DataType() == ftFloat)
            c.Alignment = Qt::AlignRight;
        colunas << c;
    }
    dbgDados->Columns() = colunas;
    dbgDados->ColumnsChanged();
    dbgDados->OnBeforeMask = [this](TKxField* f, QColor&, QString& texto, bool, const TKxDbGridColumn&) {
        texto = TextoCelula(dbgDados->MaskRow(), f);
    };
    dbgDados->OnCellTextColor = [this](int linha, const TKxDbGridColumn& coluna) {
        TKxClientDataSet* ds = dbgDados->DataSet();
        TKxField* f = ds ? ds->FindField(coluna.FieldName) : nullptr;
        if (!f || f->DataType() != ftFloat)
            return QColor();
        return ds->ValueAt(linha, f->Index()).toDouble() < 0 ? QColor(Qt::red) : QColor();
    };
}

QString TFrmFluxoApropriacaoNNF::TextoCelula(int linha, TKxField* campo) const
{
    TKxClientDataSet* ds = m_handle->GetDados();
    const QVariant v = linha >= 0 ? ds->ValueAt(linha, campo->Index()) : campo->Value();
    if (campo->DataType() != ftFloat)
        return v.toString();
    if (v.isNull())
        return QString();
    QString texto = FormatByMask(ffa::kMascara, v.toDouble());
    if (chkSuprimirCentavos->isChecked())
        texto.chop(3);
    return texto;
}

QFont TFrmFluxoApropriacaoNNF::FonteCelula(int linha, const QString& campo) const
{
    QFont fonte = dbgDados->font();
    TKxClientDataSet* ds = m_handle->GetDados();
    if (!ds->Active())
        return fonte;
    const auto valor = [&](const char* nome) {
        TKxField* f = ds->FindField(QLatin1String(nome));
        return f ? ds->ValueAt(linha, f->Index()).toString() : QString();
    };
    static const QStringList negritos{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("E"),
                                      QStringLiteral("F"), QStringLiteral("H"), QStringLiteral("I")};
    if (negritos.contains(valor("tipo")) || valor("codigo").isEmpty()
        || campo.compare(QLatin1String("Total"), Qt::CaseInsensitive) == 0)
        fonte.setBold(true);
    if (campo.startsWith(QLatin1String("dia_")) && m_handle->Marca(campo) == 1)
        fonte.setItalic(true);
    return fonte;
}

// --- the options

void TFrmFluxoApropriacaoNNF::UmaEscolha(QCheckBox* clicado)
{
    QCheckBox* caixas[] = {chkConciliado, chkMovConciliadoDataMovtoCtaCorr, chkMovNaoConciliadoCtaCorr};
    if (clicado->isChecked()) {
        for (QCheckBox* c : caixas)
            if (c != clicado)
                c->setChecked(false);
    } else if (clicado == chkMovNaoConciliadoCtaCorr) {
        chkMovConciliadoDataMovtoCtaCorr->setChecked(true);
    } else {
        chkMovNaoConciliadoCtaCorr->setChecked(true);
    }
}

void TFrmFluxoApropriacaoNNF::chkConciliadoClick()
{
    const bool marcado = chkConciliado->isChecked();
    rgDemonstrarNaoConciliados->SetItemIndex(marcado ? 0 : -1);
    rgDemonstrarNaoConciliados->setEnabled(marcado);
    rgDemonstrarNaoConciliadosClick();
    UmaEscolha(chkConciliado);
}

void TFrmFluxoApropriacaoNNF::chkMovConciliadoDataMovtoCtaCorrClick()
{
    UmaEscolha(chkMovConciliadoDataMovtoCtaCorr);
}

void TFrmFluxoApropriacaoNNF::chkMovNaoConciliadoCtaCorrClick()
{
    UmaEscolha(chkMovNaoConciliadoCtaCorr);
}

void TFrmFluxoApropriacaoNNF::AjustaDemonstrarHoje()
{
    chkDemonstrarMovNaoRealizadoDataCorrente->setEnabled(dtpFinal->date() == Hoje());
}

void TFrmFluxoApropriacaoNNF::AjustaPeriodoMensal()
{
    if (chkFluxoMensal->isChecked()) {
        const QDate ini = dtpInicio->date();
        const QDate fim = dtpFinal->date();
        const QDate novoIni(ini.year(), ini.month(), 1);
        const QDate novoFim(fim.year(), fim.month(), fim.daysInMonth());
        const QSignalBlocker b1(dtpInicio), b2(dtpFinal);
        dtpInicio->setDate(novoIni);
        dtpFinal->setDate(novoFim);
        dtInicio->setText(ffa::DataTexto(novoIni));
        dtFinal->setText(ffa::DataTexto(novoFim));
    }
    AjustaDemonstrarHoje();
}

void TFrmFluxoApropriacaoNNF::MesAtualCompleto()
{
    const QDate hoje = QDate::currentDate();
    const QDate ini(hoje.year(), hoje.month(), 1);
    const QDate fim(hoje.year(), hoje.month(), hoje.daysInMonth());
    const QSignalBlocker b1(dtpInicio), b2(dtpFinal);
    dtpInicio->setDate(ini);
    dtpFinal->setDate(fim);
    dtInicio->setText(ffa::DataTexto(ini));
    dtFinal->setText(ffa::DataTexto(fim));
    AjustaDemonstrarHoje();
}

void TFrmFluxoApropriacaoNNF::dtInicioExit()
{
    const QDate d = ffa::LeData(dtInicio->text());
    if (d.isValid()) {
        const QSignalBlocker b(dtpInicio);
        dtpInicio->setDate(d);
    }
    AjustaPeriodoMensal();
    chkSempreMesCheio->setChecked(false);
}

void TFrmFluxoApropriacaoNNF::dtFinalExit()
{
    const QDate d = ffa::LeData(dtFinal->text());
    if (d.isValid()) {
        const QSignalBlocker b(dtpFinal);
        dtpFinal->setDate(d);
    }
    AjustaPeriodoMensal();
    chkSempreMesCheio->setChecked(false);
}

void TFrmFluxoApropriacaoNNF::dtpInicioChange()
{
    dtInicio->setText(ffa::DataTexto(dtpInicio->date()));
    chkSempreMesCheio->setChecked(false);
}

void TFrmFluxoApropriacaoNNF::dtpFinalChange()
{
    dtFinal->setText(ffa::DataTexto(dtpFinal->date()));
    chkSempreMesCheio->setChecked(false);
    AjustaDemonstrarHoje();
}

void TFrmFluxoApropriacaoNNF::chkFluxoMensalClick()
{
    AjustaPeriodoMensal();
    setWindowTitle(chkFluxoMensal->isChecked() ? ffa::kCaptionMensal : ffa::kCaptionDiario);
}

void TFrmFluxoApropriacaoNNF::chkDescTransfBancClick()
{
    if (chkDescTransfBanc->isChecked())
        Mensagem(QStringLiteral("Ao marcar esta opção, torna-se necessário que o usuário tenha selecionado todas as "
                                "contas correntes envolvidas na(s) transferência(s) bancária(s). Se isto não for feito "
                                "poderá(ão) haver inconsistência(s) no(s) saldo(s)."),
                 0);
}

void TFrmFluxoApropriacaoNNF::chkSempreMesCheioClick()
{
    if (chkSempreMesCheio->isChecked())
        MesAtualCompleto();
}

void TFrmFluxoApropriacaoNNF::chkNaoConcApartirClick()
{
    dtNaoConcApartir->setVisible(chkNaoConcApartir->isChecked());
}

void TFrmFluxoApropriacaoNNF::rgSaldosClick()
{
    switch (rgSaldos->ItemIndex()) {
    case 1:
        chkConciliado->setChecked(true);
        UmaEscolha(chkConciliado);
        rgDemonstrarNaoConciliados->setEnabled(true);
        rgDemonstrarNaoConciliados->SetItemIndex(2);
        rgDemonstrarNaoConciliadosClick();
        break;
    case 2:
        chkConciliado->setChecked(false);
        rgDemonstrarNaoConciliados->SetItemIndex(-1);
        rgDemonstrarNaoConciliados->setEnabled(false);
        rgDemonstrarNaoConciliadosClick();
        chkMovConciliadoDataMovtoCtaCorr->setChecked(true);
        UmaEscolha(chkMovConciliadoDataMovtoCtaCorr);
        break;
    default:
        break;
    }
    EdtSaldo->setEnabled(rgSaldos->ItemIndex() == 3);
}

void TFrmFluxoApropriacaoNNF::rgDemonstrarNaoConciliadosClick()
{
    const bool ncp = rgDemonstrarNaoConciliados->ItemIndex() == 3;
    chkNaoConcApartir->setEnabled(ncp);
    dtNaoConcApartir->setEnabled(ncp);
}

void TFrmFluxoApropriacaoNNF::btnSaldoCCustoClick()
{
    m_handle->LimpaCentrosCusto();
    if (m_filtroCentroCusto)
        for (qint64 c : Marcados(dbgCentroCusto, QStringLiteral("pk_CentroCusto")))
            m_handle->AdicionaCentroCusto(c);
    rgSaldos->SetItemIndex(3);
    EdtSaldo->setEnabled(true);
    const QDate inicio = ffa::LeData(dtInicio->text()).isValid() ? ffa::LeData(dtInicio->text()) : dtpInicio->date();
    EdtSaldo->setText(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(m_handle->SaldoCentroCusto(inicio), 'f', 2));
}

// --- outputs

void TFrmFluxoApropriacaoNNF::ListaEmpresasSelecionadas(TKxDataSet* dados, TKxDbGrid* grade, QStringList& lista)
{
    if (!dados || !dados->Active())
        return;
    const QVector<TKxBookmark> marcados = grade->SelectedBookmarks();
    const TKxBookmark atual = dados->GetBookmark();
    dados->DisableControls();
    for (dados->First(); !dados->Eof() && lista.size() < 4; dados->Next())
        if (marcados.contains(dados->GetBookmark()))
            lista << dados->FieldByName(QStringLiteral("codigo"))->AsString() + QLatin1Char(' ')
                         + dados->FieldByName(QStringLiteral("nome"))->AsString().trimmed();
    if (atual > 0 && dados->BookmarkValid(atual))
        dados->GotoBookmark(atual);
    dados->EnableControls();
}

void TFrmFluxoApropriacaoNNF::ListaContasSelecionadas(TKxDataSet* dados, TKxDbGrid* grade, QStringList& lista)
{
    if (!dados || !dados->Active())
        return;
    const QVector<TKxBookmark> marcados = grade->SelectedBookmarks();
    const TKxBookmark atual = dados->GetBookmark();
    dados->DisableControls();
    for (dados->First(); !dados->Eof() && lista.size() < 4; dados->Next())
        if (marcados.contains(dados->GetBookmark()))
            lista << dados->FieldByName(QStringLiteral("conta"))->AsString().trimmed();
    if (atual > 0 && dados->BookmarkValid(atual))
        dados->GotoBookmark(atual);
    dados->EnableControls();
}

QStringList TFrmFluxoApropriacaoNNF::LinhasCabecalho() const
{
    QString l1 = QStringLiteral("Período:") + ffa::DataTexto(dtpInicio->date()) + QStringLiteral(" a ")
                 + ffa::DataTexto(dtpFinal->date());
    if (chkConciliado->isChecked()) {
        l1 += QStringLiteral(" * Fluxo Conciliado");
        const int modo = rgDemonstrarNaoConciliados->ItemIndex();
        if (modo == 0 || modo == 1)
            l1 += QStringLiteral(" * Demonstrativo de Movimento Não Conciliado: ") + rgDemonstrarNaoConciliados->Item(modo);
        else if (modo == 3) {
            l1 += QStringLiteral(" * NCP = Movimento Não Conciliado do Período");
            if (chkNaoConcApartir->isChecked())
                l1 += QStringLiteral(" * NCA = Movimento Não Conciliado Anterior ao Período");
        }
    }
    const int plano = m_avancado->PlanoEscolhido();
    if (m_avancado->chkPlanoApropriacaoFinanceiraAlternativo->isChecked() && m_avancado->PlanoAprop->currentIndex() >= 0)
        l1 += (QStringLiteral(" * Plano de Apropriação Financeira Alternativo: ") + QString::number(plano)
               + QStringLiteral(" - ") + m_avancado->PlanoAprop->currentText())
                  .trimmed();
    QString l2 = QStringLiteral("Desconsiderar:");
    if (chkDescTransfBanc->isChecked())
        l2 += QStringLiteral(" Transferências Bancárias * ");
    l2 += QStringLiteral("Títulos à Receber com mais de ") + diasAtrazoCortarRec->text()
          + QStringLiteral(" Dias de Atraso * ") + QStringLiteral("Títulos à Pagar com mais de ")
          + diasAtrazoCortarPag->text() + QStringLiteral(" Dias de Atraso * ") + QStringLiteral("Com Saldo Inicial: ")
          + (rgSaldos->ItemIndex() == 0 ? QStringLiteral("Não") : QStringLiteral("Sim"));
    QString l3;
    if (m_filtroCentroCusto) {
        l3 = QStringLiteral("Centros de Custo:");
        TKxClientDataSet* ds = dbgCentroCusto->DataSet();
        const QVector<TKxBookmark> marcados = dbgCentroCusto->SelectedBookmarks();
        const TKxBookmark atual = ds->GetBookmark();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            if (!marcados.contains(ds->GetBookmark()))
                continue;
            const QString item = ds->FieldByName(QStringLiteral("codigo"))->AsString().trimmed() + QLatin1Char('-')
                                 + ds->FieldByName(QStringLiteral("descricao"))->AsString().trimmed()
                                 + QStringLiteral(", ");
            if (l3.size() + item.size() > 180)
                break;
            l3 += item;
        }
        if (atual > 0 && ds->BookmarkValid(atual))
            ds->GotoBookmark(atual);
        if (l3.endsWith(QStringLiteral(", ")))
            l3.chop(2);
    }
    return {l1, l2, l3};
}

void TFrmFluxoApropriacaoNNF::spExcelClick()
{
    TKxDataSet* dados = m_handle->GetDados();
    if (!dados->Active())
        return;
    QString arquivo = EscolheArquivoExcel ? EscolheArquivoExcel(this) : QString();
    if (arquivo.trimmed().isEmpty())
        return;
    if (!arquivo.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        arquivo += QStringLiteral(".xlsx");
    QStringList linhas = LinhasCabecalho();
    QStringList empresas, contas;
    ListaEmpresasSelecionadas(m_handle->GetEmpresas(), dbgEmpresa, empresas);
    ListaContasSelecionadas(m_handle->GetContas(), dbgContaCorrente, contas);
    for (const QString& e : empresas)
        linhas << QStringLiteral("Empresa: ") + e;
    linhas << contas;
    ExportaExcel(*m_handle, windowTitle(), linhas, arquivo);
}

QStringList TFrmFluxoApropriacaoNNF::ColunasImpressao() const
{
    QStringList r;
    TKxDataSet* dados = m_handle->GetDados();
    if (!dados->Active())
        return r;
    for (QDate d = dtpInicio->date(); d <= dtpFinal->date(); d = d.addDays(1)) {
        const QString nome = QStringLiteral("dia_") + d.toString(QStringLiteral("yyyyMMdd"));
        if (dados->FindField(nome))
            r << nome;
    }
    return r;
}

namespace frmfluxoapropriacao {

QFont Fonte(double pontos, bool negrito = false)
{
    QFont f;
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    return f;
}

// A4 landscape with 10 mm margins: 277 mm of width; the description and
// 24 places for amounts.
constexpr double kLargura = 277;
constexpr double kDescricao = 49;
constexpr double kColuna = (kLargura - kDescricao) / 24;

} // namespace frmfluxoapropriacao

std::unique_ptr<TRelatorioProjeto> TFrmFluxoApropriacaoNNF::MontaRelatorio()
{
    TKxDataSet* dados = m_handle->GetDados();
    if (!dados->Active())
        return nullptr;
    QStringList colunas = ColunasImpressao();
    if (colunas.size() > 23
        && Pergunta(QStringLiteral("Quantidade de colunas excedida para o formulário.\r\nA Coluna \"Total\" não será "
                                   "impressa! Confirma?"))
               != IDYES)
        return nullptr;
    colunas << QStringLiteral("Total");

    auto projeto = std::make_unique<TRelatorioProjeto>();
    TRaveReportHandle::SetupSystem(projeto.get(), QStringLiteral("Fluxo de Caixa por Apropriação"));
    TRelatorio* relatorio = projeto->AdicionaRelatorio(QStringLiteral("Report1"));
    relatorio->Titulo = QStringLiteral("Fluxo de Caixa por Apropriação");
    relatorio->Visao().Nome = QStringLiteral("dv");
    TRelatorioPagina* pagina = relatorio->AdicionaPagina(QStringLiteral("Page1"));
    pagina->Papel = TRelatorioPapel::A4;
    pagina->Orientacao = QPageLayout::Landscape;

    // The standard header.
    TRelatorioBanda* cab = pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("Cab"), 40);
    cab->Adiciona(TRelatorioControleTipo::Figura, QStringLiteral("LogoEmpresa"), QRectF(0, 0, 30, 14));
    cab->Texto(QStringLiteral("NomeRelatorio"), QRectF(32, 0, 180, 7), QString(), Qt::AlignCenter)->Fonte = ffa::Fonte(12, true);
    cab->Texto(QStringLiteral("EmpresaDataHora"), QRectF(32, 7, 180, 4), QString(), Qt::AlignCenter)->Fonte = ffa::Fonte(7);
    cab->Texto(QStringLiteral("NomeUsuario"), QRectF(215, 0, 62, 4), QString(), Qt::AlignRight | Qt::AlignVCenter)->Fonte =
        ffa::Fonte(7);
    TRelatorioControle* folha = cab->Texto(QStringLiteral("Pagina"), QRectF(215, 4, 62, 4), QString(),
                                           Qt::AlignRight | Qt::AlignVCenter);
    folha->Sistema = TRelatorioSistema::NumeroFolha;
    folha->Fonte = ffa::Fonte(7);
    for (int i = 1; i <= 3; ++i)
        cab->Texto(QStringLiteral("TxtFiltros%1").arg(i), QRectF(0, 11 + 4 * i, ffa::kLargura, 4), QString())->Fonte =
            ffa::Fonte(6.5);
    cab->Adiciona(TRelatorioControleTipo::Memo, QStringLiteral("Memo1"), QRectF(0, 28, 135, 11))->Fonte = ffa::Fonte(6.5);
    cab->Adiciona(TRelatorioControleTipo::Memo, QStringLiteral("Memo2"), QRectF(140, 28, 137, 11))->Fonte = ffa::Fonte(6.5);
    cab->Linha(QStringLiteral("linhaCab"), QRectF(0, 39.5, ffa::kLargura, 0));

    // Column titles and the rows.
    TRelatorioBanda* band1 = pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("Band1"), 5);
    TRelatorioBanda* det = pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("DataBand1"), 3.6);
    band1->Texto(QStringLiteral("Text1"), QRectF(0, 0.5, ffa::kDescricao, 4), QStringLiteral("Apropriação"))->Fonte =
        ffa::Fonte(6, true);
    TRelatorioControle* descricao =
        det->Dado(QStringLiteral("DataText1"), QRectF(0, 0, ffa::kDescricao, 3.6), QStringLiteral("descricao"));
    descricao->Fonte = ffa::Fonte(5.5);
    descricao->Reticencias = true;
    for (int n = 2; n <= 25; ++n) {
        const QRectF lugar(ffa::kDescricao + (n - 2) * ffa::kColuna, 0, ffa::kColuna, 3.6);
        band1->Texto(QStringLiteral("Text%1").arg(n), lugar.translated(0, 0.5), QString(), Qt::AlignRight | Qt::AlignVCenter)
            ->Fonte = ffa::Fonte(5.5, true);
        det->Dado(QStringLiteral("DataText%1").arg(n), lugar, QString(), Qt::AlignRight | Qt::AlignVCenter)->Fonte =
            ffa::Fonte(5);
    }
    band1->Linha(QStringLiteral("linhaTitulos"), QRectF(0, 4.8, ffa::kLargura, 0));
    // Summary rows in bold.
    det->AntesImprimir = [dados](TRelatorioBanda& banda) {
        static const QStringList resumo{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("E"), QStringLiteral("F"),
                                        QStringLiteral("H"), QStringLiteral("I"), QStringLiteral("J"), QStringLiteral("K")};
        const bool negrito = resumo.contains(dados->FieldByName(QStringLiteral("tipo"))->AsString());
        for (const auto& controle : banda.Controles())
            controle->Fonte.setBold(negrito);
    };

    if (!TRaveReportHandle::ConnectDataSet(dados, &relatorio->Visao()))
        return nullptr;

    QString logo;
    TRaveReportHandle::LogotipoEmpresa(logo);
    TRaveReportHandle::PrepareReport(projeto.get(), QStringLiteral("dv"), true, logo);
    TRelatorioProjeto* p = projeto.get();
    TRaveReportHandle::SetText(QStringLiteral("NomeRelatorio"), QStringLiteral("Cab"),
                               QStringLiteral("Fluxo de Caixa por Apropriação"), p, 1);
    const QStringList linhas = LinhasCabecalho();
    if (m_filtroCentroCusto) {
        for (int i = 0; i < 3; ++i)
            TRaveReportHandle::SetText(QStringLiteral("TxtFiltros%1").arg(i + 1), QStringLiteral("Cab"), linhas[i], p, 1);
    } else {
        TRaveReportHandle::SetText(QStringLiteral("TxtFiltros2"), QStringLiteral("Cab"), linhas[0], p, 1);
        TRaveReportHandle::SetText(QStringLiteral("TxtFiltros3"), QStringLiteral("Cab"), linhas[1], p, 1);
        TRaveReportHandle::SetText(QStringLiteral("TxtFiltros1"), QStringLiteral("Cab"), linhas[2], p, 1);
    }
    QStringList empresas, contas;
    ListaEmpresasSelecionadas(m_handle->GetEmpresas(), dbgEmpresa, empresas);
    ListaContasSelecionadas(m_handle->GetContas(), dbgContaCorrente, contas);
    TRaveReportHandle::SetMemoLines(QStringLiteral("Memo1"), QStringLiteral("Cab"), empresas, p, 1);
    TRaveReportHandle::SetMemoLines(QStringLiteral("Memo2"), QStringLiteral("Cab"), contas, p, 1);
    for (int n = 2; n <= 25; ++n)
        TRaveReportHandle::SetDataText(QStringLiteral("DataText%1").arg(n), QStringLiteral("DataBand1"), QString(), p, 1,
                                       false);
    const QString formato = QStringLiteral("###,##0.") + (chkSuprimirCentavos->isChecked() ? QString() : QStringLiteral("00"));
    for (int n = 0; n < colunas.size() && n < 24; ++n) {
        const QString& campo = colunas[n];
        TRaveReportHandle::SetDataText(QStringLiteral("DataText%1").arg(n + 2), QStringLiteral("DataBand1"), campo, p, 1,
                                       true);
        TRaveReportHandle::SetFieldDisplayFormat(campo, formato, QStringLiteral("dv"), p);
        QString titulo = QStringLiteral("Total Linha");
        if (campo != QLatin1String("Total")) {
            const QDate d = QDate::fromString(campo.mid(4, 8), QStringLiteral("yyyyMMdd"));
            QString mes = MonthName(d.month()).left(3).toLower();
            if (!mes.isEmpty())
                mes[0] = mes[0].toUpper();
            titulo = d.toString(QStringLiteral("dd")) + QLatin1Char('/') + mes;
        }
        TRaveReportHandle::SetText(QStringLiteral("Text%1").arg(n + 2), QStringLiteral("Band1"), titulo, p, 1);
    }
    return projeto;
}

void TFrmFluxoApropriacaoNNF::SpeedButton3Click()
{
    const std::unique_ptr<TRelatorioProjeto> projeto = MontaRelatorio();
    if (!projeto)
        return;
    TRelatorio* relatorio = projeto->Relatorio(1);
    Visualiza(relatorio->Gera());
    // The standard preparation again, as after every print.
    TRaveReportHandle::PrepareReport(projeto.get(), QStringLiteral("dv"), false, QString());
}

void TFrmFluxoApropriacaoNNF::PreencheGrafico()
{
    TKxDataSet* dados = m_handle->GetDados();
    Grafico->Rotulos.clear();
    for (TGraficoFluxo::TSerie& s : Grafico->Series)
        s.Valores.clear();
    if (!dados->Active()) {
        Grafico->update();
        return;
    }
    QVector<TKxField*> colunas;
    for (int i = 0; i < dados->FieldCount(); ++i) {
        TKxField* f = dados->Fields(i);
        if (f->FieldName().startsWith(QLatin1String("dia_"))) {
            colunas << f;
            Grafico->Rotulos << f->DisplayLabel;
        }
    }
    const std::pair<const char*, const char*> series[] = {
        {"C", "Entradas"}, {"E", "Saídas"}, {"H", "Não Operacional"}, {"I", "Saldo"}};
    // Each row is looked up unfiltered: a grouping filter keeps summary rows anyway.
    const TKxBookmark atual = dados->GetBookmark();
    dados->DisableControls();
    for (auto [tipo, nome] : series) {
        TGraficoFluxo::TSerie* s = Grafico->Serie(QString::fromUtf8(nome));
        if (!dados->Locate(QStringLiteral("tipo"), QLatin1String(tipo)))
            continue;
        for (TKxField* f : colunas)
            s->Valores << f->AsFloat();
    }
    if (atual > 0 && dados->BookmarkValid(atual))
        dados->GotoBookmark(atual);
    dados->EnableControls();
    Grafico->update();
}
