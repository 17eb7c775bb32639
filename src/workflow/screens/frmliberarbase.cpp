#include "frmliberarbase.h"

#include "erpinfo.h"
#include "grfrmmsg.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxfield.h"
#include "kxprotege.h"
#include "kxmessagesink.h"
#include "runtimesession.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace frmliberarbase {

// The rows of the grid in the approval colours.
class TCorDaLinha final : public QStyledItemDelegate {
public:
    TCorDaLinha(QObject* parent, std::function<QColor(int)> cor) : QStyledItemDelegate(parent), m_cor(std::move(cor))
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QColor cor = m_cor(index.row());
        if (cor.isValid())
            option->palette.setColor(QPalette::Text, cor);
    }

private:
    std::function<QColor(int)> m_cor;
};

QPushButton* Botao(const QString& texto, const QString& nome, QWidget* pai)
{
    auto* botao = new QPushButton(texto, pai);
    botao->setObjectName(nome);
    return botao;
}

QLabel* Legenda(const QString& texto, const QColor& cor, QWidget* pai)
{
    auto* rotulo = new QLabel(texto, pai);
    QPalette paleta = rotulo->palette();
    paleta.setColor(QPalette::WindowText, cor);
    rotulo->setPalette(paleta);
    return rotulo;
}

// The grid's controls off while a batch walks the list, back on however it ends.
class TControlesDesligados final {
public:
    explicit TControlesDesligados(TKxClientDataSet* dados) : m_dados(dados) { m_dados->DisableControls(); }
    ~TControlesDesligados() { m_dados->EnableControls(); }
    TControlesDesligados(const TControlesDesligados&) = delete;
    TControlesDesligados& operator=(const TControlesDesligados&) = delete;

private:
    TKxClientDataSet* m_dados;
};

} // namespace frmliberarbase

TFrmLiberarBase::TFrmLiberarBase(QWidget* parent) : TGRFrmPadraoWizard(parent), m_dsDocumentos(new TKxDataSource(this))
{
    m_alcada.DataSource = m_dsDocumentos;
}

TFrmLiberarBase::~TFrmLiberarBase()
{
    m_dsDocumentos->SetDataSet(nullptr);
}

TKxDbGridColumn TFrmLiberarBase::ColunaMarca(const QString& titulo, int largura)
{
    TKxDbGridColumn marca;
    marca.FieldName = QStringLiteral("Check");
    marca.Title = titulo;
    marca.Width = largura;
    marca.Alignment = Qt::AlignCenter;
    return marca;
}

void TFrmLiberarBase::Monta(const TDesenho& desenho)
{
    using namespace frmliberarbase;
    m_desenho = desenho;

    Pages->setTabText(Pages->indexOf(tsBegin), desenho.Introducao);
    Label2->setText(desenho.TextoIntroducao.isEmpty() ? desenho.Introducao : desenho.TextoIntroducao);
    auto* inicio = static_cast<QVBoxLayout*>(tsBegin->layout());
    auto* filtros = new QGroupBox(desenho.TituloFiltros, tsBegin);
    auto* campos = new QFormLayout(filtros);
    if (!desenho.NomeEmpresa.isEmpty()) {
        m_edtEmpresa = new QLineEdit(filtros);
        m_edtEmpresa->setObjectName(desenho.NomeEmpresa);
        m_edtEmpresa->setReadOnly(true);
        m_edtEmpresa->setEnabled(false);
        campos->addRow(QStringLiteral("Empresa"), m_edtEmpresa);
    }
    m_dtpData = new QDateEdit(filtros);
    m_dtpData->setObjectName(desenho.NomeData);
    m_dtpData->setCalendarPopup(true);
    m_dtpData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    campos->addRow(QString::fromUtf8("Emissão até"), m_dtpData);
    inicio->addWidget(filtros);
    inicio->addStretch(1);

    m_paginaDocumentos = new QWidget;
    m_paginaDocumentos->setObjectName(desenho.NomePagina);
    m_layoutDocumentos = new QVBoxLayout(m_paginaDocumentos);
    m_grade = new TKxDbGrid(m_paginaDocumentos);
    m_grade->setObjectName(desenho.NomeGrade);
    m_grade->SetDataSource(m_dsDocumentos);
    m_grade->Columns() = QVector<TKxDbGridColumn>{ColunaMarca(desenho.TituloMarca, desenho.LarguraMarca)}
                         + desenho.Colunas;
    m_grade->ColumnsChanged();
    m_grade->SetCheckField(true);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (desenho.Cores)
        m_grade->setItemDelegate(new TCorDaLinha(m_grade, [this](int linha) { return CorDaLinha(linha); }));
    m_layoutDocumentos->addWidget(m_grade, 1);

    if (desenho.PainelAlcada) {
        m_pnlAlcada = new QGroupBox(QString::fromUtf8("Alçada"), m_paginaDocumentos);
        m_pnlAlcada->setObjectName(QStringLiteral("pnlAlcada"));
        m_pnlAlcada->setVisible(false);
        auto* alcada = new QHBoxLayout(m_pnlAlcada);
        alcada->addWidget(Legenda(QString::fromUtf8("Aguardando Autorização"), QColor(0, 0, 255), m_pnlAlcada));
        alcada->addWidget(Legenda(QString::fromUtf8("Fora da Alçada"), QColor(255, 0, 0), m_pnlAlcada));
        alcada->addWidget(
            Legenda(QString::fromUtf8("Liberados ou dentro da Alçada"), QColor(0, 128, 0), m_pnlAlcada));
        alcada->addStretch(1);
        m_btnSolicitar = Botao(QString::fromUtf8("&Solicitar Autorização"), QStringLiteral("btnSolicitar"), m_pnlAlcada);
        m_btnRever = Botao(QString::fromUtf8("&Rever Autorização"), QStringLiteral("btnRever"), m_pnlAlcada);
        alcada->addWidget(m_btnSolicitar);
        alcada->addWidget(m_btnRever);
        if (!desenho.PainelDepoisDosBotoes)
            m_layoutDocumentos->addWidget(m_pnlAlcada);
        connect(m_btnSolicitar, &QPushButton::clicked, this, [this] { KxProtege([this] { SolicitarAutorizacao(); }); });
        connect(m_btnRever, &QPushButton::clicked, this, [this] { KxProtege([this] { ReverAutorizacao(); }); });
    }

    auto* botoes = new QHBoxLayout;
    m_btnLiberar = Botao(desenho.Liberar.Texto, desenho.Liberar.Nome, m_paginaDocumentos);
    m_btnDetalhes = Botao(desenho.Detalhes.Texto, desenho.Detalhes.Nome, m_paginaDocumentos);
    m_btnMarcar = Botao(desenho.Marcar.Texto, desenho.Marcar.Nome, m_paginaDocumentos);
    m_btnDesmarcar = Botao(desenho.Desmarcar.Texto, desenho.Desmarcar.Nome, m_paginaDocumentos);
    QVector<QPushButton*> ordem = desenho.MarcarPrimeiro
                                      ? QVector<QPushButton*>{m_btnMarcar, m_btnDesmarcar, m_btnLiberar, m_btnDetalhes}
                                      : QVector<QPushButton*>{m_btnLiberar, m_btnDetalhes, m_btnMarcar, m_btnDesmarcar};
    for (const TBotao& extra : desenho.Extras) {
        m_extras << Botao(extra.Texto, extra.Nome, m_paginaDocumentos);
        ordem << m_extras.last();
    }
    for (QPushButton* botao : ordem)
        botoes->addWidget(botao);
    botoes->addStretch(1);
    m_layoutDocumentos->addLayout(botoes);
    if (m_pnlAlcada && desenho.PainelDepoisDosBotoes)
        m_layoutDocumentos->addWidget(m_pnlAlcada);
    Pages->addTab(m_paginaDocumentos, desenho.TituloPagina);

    connect(m_btnLiberar, &QPushButton::clicked, this, [this] { KxProtege([this] { LiberaMarcados(); }); });
    connect(m_btnMarcar, &QPushButton::clicked, this, [this] { KxProtege([this] { MarcaTodos(true); }); });
    connect(m_btnDesmarcar, &QPushButton::clicked, this, [this] { KxProtege([this] { MarcaTodos(false); }); });
}

TFrmLiberarBase::TPaginaParticipantes TFrmLiberarBase::MontaParticipantes(const QString& nomePagina,
                                                                         const QString& tituloPagina,
                                                                         const QString& nomeTodos,
                                                                         const QString& textoTodos,
                                                                         const QString& nomeGrade,
                                                                         TKxDataSource* fonte)
{
    TPaginaParticipantes pagina;
    pagina.Pagina = new QWidget;
    pagina.Pagina->setObjectName(nomePagina);
    pagina.Layout = new QVBoxLayout(pagina.Pagina);
    pagina.Todos = new QCheckBox(textoTodos, pagina.Pagina);
    pagina.Todos->setObjectName(nomeTodos);
    pagina.Todos->setChecked(true);
    pagina.Layout->addWidget(pagina.Todos);
    pagina.Grade = new TKxDbGrid(pagina.Pagina);
    pagina.Grade->setObjectName(nomeGrade);
    pagina.Grade->SetDataSource(fonte);
    pagina.Grade->Columns() = {ColunaMarca(QStringLiteral("Seleciona")),
                               TKxDbGridColumn::SomenteLeitura(QStringLiteral("pk_cliFor"), QString::fromUtf8("Código"), 70),
                               TKxDbGridColumn::SomenteLeitura(QStringLiteral("nome"), QStringLiteral("Nome"), 400)};
    pagina.Grade->ColumnsChanged();
    pagina.Grade->SetCheckField(true);
    pagina.Grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pagina.Grade->setEnabled(false);
    pagina.Layout->addWidget(pagina.Grade, 1);
    Pages->addTab(pagina.Pagina, tituloPagina);
    TKxDbGrid* grade = pagina.Grade;
    connect(pagina.Todos, &QCheckBox::toggled, this, [grade](bool todos) { grade->setEnabled(!todos); });
    return pagina;
}

void TFrmLiberarBase::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_dtpData->setDate(GetDefaultConnection()->DATE());
    if (m_edtEmpresa) {
        const TERPInfo* info = RunTimeSession()->GetERPInfo();
        m_edtEmpresa->setText(QString::number(info->IdEmpresa) + QStringLiteral(" - ") + info->NomeEmpresa);
    }
    ConfiguraAlcada(m_alcada);
    if (m_pnlAlcada)
        m_pnlAlcada->setVisible(m_alcada.EmUso());
}

QColor TFrmLiberarBase::CorDaLinha(int linha) const
{
    TKxClientDataSet* dados = m_dsDocumentos->DataSet();
    if (!m_alcada.EmUso() || !dados || !dados->Active() || linha < 0 || linha >= dados->RecordCount())
        return {};
    // The current row keeps the grid's own colours.
    if (linha == dados->RecNo() - 1)
        return {};
    const QString id =
        dados->ValueAt(linha, dados->FieldByName(m_alcada.CampoId)->Index()).toString().trimmed();
    if (m_alcada.DentroDoLimite(id))
        return QColor(0, 128, 0);
    return m_alcada.AutorizacaoSolicitada(id) ? QColor(0, 0, 255) : QColor(255, 0, 0);
}

void TFrmLiberarBase::MarcaTodos(bool marcar)
{
    TKxClientDataSet* dados = m_dsDocumentos->DataSet();
    if (!dados || !dados->Active())
        return;
    frmliberarbase::TControlesDesligados desligados(dados);
    m_grade->SelectAllRows(marcar);
    dados->First();
}

QVector<qint64> TFrmLiberarBase::ChavesMarcadas(TKxClientDataSet* dados) const
{
    QVector<qint64> chaves;
    TKxField* chave = dados->FieldByName(m_desenho.CampoChave);
    if (m_desenho.Ordem == TOrdemDasChaves::Marcacao) {
        const TKxBookmark atual = dados->GetBookmark();
        for (TKxBookmark marca : m_grade->SelectedBookmarks()) {
            dados->GotoBookmark(marca);
            chaves << chave->AsLargeInt();
        }
        if (atual != 0 && dados->BookmarkValid(atual))
            dados->GotoBookmark(atual);
        return chaves;
    }
    // Read before the first release changes anything.
    const int posicao = dados->RecNo();
    frmliberarbase::TControlesDesligados desligados(dados);
    for (int linha = 0; linha < dados->RecordCount(); ++linha)
        if (m_grade->RowTicked(linha)) {
            dados->SetRecNo(linha + 1);
            chaves << chave->AsLargeInt();
        }
    if (m_desenho.Ordem == TOrdemDasChaves::ListaDoInicio)
        dados->First();
    else if (posicao > 0)
        dados->SetRecNo(posicao);
    return chaves;
}

void TFrmLiberarBase::LiberaMarcados()
{
    TKxClientDataSet* dados = m_dsDocumentos->DataSet();
    if (!dados || !dados->Active() || m_grade->SelectedCount() == 0) {
        Mensagem(m_desenho.NenhumMarcado);
        return;
    }
    if (m_alcada.EmUso() && !m_alcada.TodosDentroDoLimite(m_grade)) {
        Mensagem(m_desenho.ForaDaAlcada);
        return;
    }
    if (Pergunta(m_desenho.Confirmacao) != IDYES)
        return;

    const QVector<qint64> chaves = ChavesMarcadas(dados);
    const bool aguarde = !m_desenho.Aguarde.isEmpty();
    if (aguarde)
        TMessage::Show(m_desenho.Aguarde, dados->RecordCount());
    // A refusal stops the run: the documents released before it stay released,
    // and the error is shown once the wait box is gone.
    try {
        Libera(chaves, [aguarde] {
            if (aguarde)
                TMessage::Step();
        });
    } catch (...) {
        if (aguarde)
            TMessage::Hide();
        DepoisDeFalhar();
        throw;
    }
    if (aguarde)
        TMessage::Hide();
    ReleLista();
}

void TFrmLiberarBase::SolicitarAutorizacao()
{
    if (!m_alcada.EmUso())
        return;
    if (m_alcada.SolicitaAutorizacao(m_grade))
        m_alcada.VerificaDocumentos(m_grade);
}

void TFrmLiberarBase::ReverAutorizacao()
{
    m_alcada.VerificaDocumentos(m_grade);
    m_grade->viewport()->update();
}
