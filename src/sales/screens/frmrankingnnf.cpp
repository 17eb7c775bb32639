#include "frmrankingnnf.h"

#include "fraselempresa.h"
#include "frmvisualizahtml.h"
#include "rankingbufferhandle.h"

#include "config.h"
#include "htmlhandle.h"
#include "kxchecklist.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdateutils.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

namespace frmranking {

const QString kTitulo = QStringLiteral("Relatórios de Ranking de Faturamento");
const QString kEspaco = QString(QChar(0x00A0));

// Which filter groups each kind shows: representative, client, product,
// character, line of activity, state and city, line, positions.
struct TGrupos {
    bool Vendedor, Cliente, Produto, Personagem, Ramo, Municipio, Linha, Posicoes;
};
constexpr TGrupos kGrupos[14] = {
    {true, false, false, false, false, false, true, true},   // 0
    {true, false, false, false, false, false, true, true},   // 1
    {true, true, true, false, false, false, true, true},     // 2
    {true, true, false, false, false, false, true, true},    // 3
    {true, false, false, false, false, false, true, true},   // 4
    {false, false, false, true, false, false, true, true},   // 5
    {false, false, true, false, false, false, true, true},   // 6
    {false, false, false, false, true, false, true, true},   // 7
    {true, false, false, false, true, false, true, true},    // 8
    {false, false, false, false, false, false, true, true},  // 9
    {true, false, false, false, false, true, true, true},    // 10
    {true, true, false, false, false, true, true, true},     // 11
    {true, false, false, false, false, true, true, false},   // 12
    {false, false, true, false, false, true, false, false},  // 13
};

TKxLocateCode* Lookup(QWidget* parent, const char* nome, const QString& caption, const char* tabela,
                      const char* chave, const char* busca, const char* exibe, const char* condicao)
{
    auto* lc = new TKxLocateCode(parent);
    lc->setObjectName(QLatin1String(nome));
    lc->SetCaption(caption);
    lc->LocateTable = QLatin1String(tabela);
    lc->SetLocateKeyField(QLatin1String(chave));
    lc->SetLocateSearchFields(QLatin1String(busca));
    lc->SetLocateDisplayField(QLatin1String(exibe));
    if (condicao)
        lc->SetLocateWhere(QLatin1String(condicao));
    return lc;
}

QCheckBox* Todos(QWidget* parent, const char* nome)
{
    auto* caixa = new QCheckBox(QStringLiteral("Todos"), parent);
    caixa->setObjectName(QLatin1String(nome));
    caixa->setChecked(true);
    return caixa;
}

QDate Data(const QString& texto)
{
    QDate data;
    if (!KxTryStrToDate(texto.trimmed(), &data))
        throw EKxError(QStringLiteral("'%1' não é uma data válida").arg(texto.trimmed()));
    return data;
}

// The description of the record a look-up found; empty when it found none.
QString Descricao(TKxLocateCode* lookup, const char* campo)
{
    try {
        if (!lookup->Localiza())
            return QString();
        return lookup->FieldByName(QLatin1String(campo))->AsString().trimmed();
    } catch (const EKxError&) {
        return QString();
    }
}

QString Linha(const char* rotulo, const QString& valor)
{
    return QString::fromUtf8(rotulo) + QLatin1Char(':') + kEspaco + valor;
}

template <typename F>
void Protegido(F&& f)
{
    KxProtege([&] {
        f();
    });
}

} // namespace frmranking

namespace frank = frmranking;

TfrmRankingNNF::TfrmRankingNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_handle(std::make_unique<TRankingBufferHandle>()),
      m_filtros(std::make_unique<TKxClientDataSet>())
{
    setObjectName(QStringLiteral("frmRankingNNF"));
    setWindowTitle(frank::kTitulo);
    resize(770, 570);
    m_dsFiltros = new TKxDataSource(this);
    MontaPaginas();
}

TfrmRankingNNF::~TfrmRankingNNF()
{
    m_dsFiltros->SetDataSet(nullptr);
}

void TfrmRankingNNF::MontaPaginas()
{
    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Selecione o Relatórios Desejado"));
    auto* inicio = qobject_cast<QVBoxLayout*>(tsBegin->layout());
    if (!inicio)
        inicio = new QVBoxLayout(tsBegin);
    inicio->addWidget(new QLabel(QStringLiteral("Selecione o relatório desejado e pressione o botão Avançar para "
                                                "continuar."),
                                 tsBegin));
    lbRelatorios = new QListWidget(tsBegin);
    lbRelatorios->setObjectName(QStringLiteral("lbRelatorios"));
    inicio->addWidget(lbRelatorios, 1);
    auto* notas = new QLabel(QStringLiteral(
                                 "O tempo de processamento cresce com a abrangência dos filtros.\n"
                                 "Linha de produto é o filtro 5 do produto; Personagem é o filtro 6 do produto.\n"
                                 "Ramo de Atividade é o filtro 1 do cliente.\n"
                                 "Os resultados são tão exatos quanto o preenchimento desses cadastros."),
                             tsBegin);
    notas->setWordWrap(true);
    inicio->addWidget(notas);

    tbsFiltros = MontaFiltros();
    Pages->addTab(tbsFiltros, QStringLiteral("Informe os Filtros para Emissão do Relatório"));

    tbsExecute = new QWidget(Pages);
    tbsExecute->setObjectName(QStringLiteral("tbsExecute"));
    Pages->addTab(tbsExecute, QStringLiteral("Aguarde Processo"));
    auto* execute = new QVBoxLayout(tbsExecute);
    WebBrowser = new QTextBrowser(tbsExecute);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    execute->addWidget(WebBrowser, 1);
    Button1 = new QPushButton(QStringLiteral("&Imprimir"), tbsExecute);
    Button1->setObjectName(QStringLiteral("Button1"));
    execute->addWidget(Button1, 0, Qt::AlignRight);
    SetPaginas({tsBegin, tbsFiltros, tbsExecute});
    connect(Button1, &QPushButton::clicked, this, [this] { frank::Protegido([this] { Button1Click(); }); });
}

QWidget* TfrmRankingNNF::MontaFiltros()
{
    auto* pagina = new QWidget(Pages);
    pagina->setObjectName(QStringLiteral("tbsFiltros"));
    auto* grade = new QGridLayout(pagina);

    pnlEmpresa = new QWidget(pagina);
    pnlEmpresa->setObjectName(QStringLiteral("pnlEmpresa"));

    auto grupo = [pagina](QGroupBox*& caixa, const char* nome, const QString& titulo, QCheckBox*& todos,
                          const char* nomeTodos, TKxLocateCode* lookup) {
        caixa = new QGroupBox(titulo, pagina);
        caixa->setObjectName(QLatin1String(nome));
        lookup->setParent(caixa);
        todos = frank::Todos(caixa, nomeTodos);
        auto* layout = new QHBoxLayout(caixa);
        layout->addWidget(todos);
        layout->addWidget(lookup, 1);
        lookup->setEnabled(false);
    };
    fk_vendedor = frank::Lookup(pagina, "fk_vendedor", QStringLiteral("Representante Específico"), "ALLCLIFOR", "pk_cliFor",
                         "nome", "nome", "vendedor='1'");
    grupo(gbVendedor, "gbVendedor", QStringLiteral(" Representante "), ChkTodosVendedores, "ChkTodosVendedores",
          fk_vendedor);
    fk_cliente = frank::Lookup(pagina, "fk_cliente", QStringLiteral("Cliente Específico"), "ALLCLIFOR", "pk_cliFor", "nome",
                        "nome", "cliente='1'");
    grupo(gbCliente, "gbCliente", QStringLiteral(" Cliente "), ChkTodosClientes, "ChkTodosClientes", fk_cliente);
    FK_PRODUTO = frank::Lookup(pagina, "FK_PRODUTO", QStringLiteral("Produto Específico"), "FatProduto", "Pk_Produto",
                        "Descricao", "Descricao", nullptr);
    grupo(gbProduto, "gbProduto", QStringLiteral(" Produto "), ChkTodosProdutos, "ChkTodosProdutos", FK_PRODUTO);
    fk_personagem = frank::Lookup(pagina, "fk_personagem", QStringLiteral("Personagem Específico"), "ALLFILTRO", "pk_filtro",
                           "descricao", "descricao", "tipo=16");
    grupo(grPersonagem, "grPersonagem", QStringLiteral(" Personagem "), chkTodosPersonagens, "chkTodosPersonagens",
          fk_personagem);
    FK_RamoAtividade = frank::Lookup(pagina, "FK_RamoAtividade", QStringLiteral("Ramo Atividade Específica"), "ALLFILTRO",
                              "pk_filtro", "descricao", "descricao", "tipo=1");
    grupo(gbRamoAtividade, "gbRamoAtividade", QStringLiteral(" Ramo de Atividade "), chbTodosRamoAtividade,
          "chbTodosRamoAtividade", FK_RamoAtividade);
    pnlMunicipio = new QGroupBox(pagina);
    pnlMunicipio->setObjectName(QStringLiteral("pnlMunicipio"));
    fk_uf = frank::Lookup(pnlMunicipio, "fk_uf", QStringLiteral("Estado"), "AllUF", "pk_uf", "estado", "estado", nullptr);
    fk_municipio = frank::Lookup(pnlMunicipio, "fk_municipio", QStringLiteral("Município"), "AllMunicipio", "pk_municipio",
                          "municipio;codibge", "municipio", nullptr);
    chkTodosEstados = frank::Todos(pnlMunicipio, "chkTodosEstados");
    chkTodosMunicipios = frank::Todos(pnlMunicipio, "chkTodosMunicipios");
    fk_uf->setEnabled(false);
    fk_municipio->setEnabled(false);
    auto* municipio = new QGridLayout(pnlMunicipio);
    municipio->addWidget(chkTodosEstados, 0, 0);
    municipio->addWidget(fk_uf, 0, 1);
    municipio->addWidget(chkTodosMunicipios, 1, 0);
    municipio->addWidget(fk_municipio, 1, 1);
    municipio->setColumnStretch(1, 1);

    pnlPeriodo = new QGroupBox(pagina);
    pnlPeriodo->setObjectName(QStringLiteral("pnlPeriodo"));
    auto data = [this](const char* nome, const QString& caption) {
        auto* edit = new TKxEdit(pnlPeriodo);
        edit->setObjectName(QLatin1String(nome));
        edit->SetCaption(caption);
        edit->SetMascara(QStringLiteral("!99/99/9999;1; "));
        edit->setMaxLength(10);
        return edit;
    };
    auto picker = [this](const char* nome) {
        auto* p = new QDateEdit(pnlPeriodo);
        p->setObjectName(QLatin1String(nome));
        p->setCalendarPopup(true);
        p->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        return p;
    };
    dtInicio = data("dtInicio", QStringLiteral("Data Inicial"));
    dtpInicio = picker("dtpInicio");
    dtFinal = data("dtFinal", QStringLiteral("Data Final"));
    dtpFinal = picker("dtpFinal");
    dtInicio->setMinimumWidth(90);
    dtFinal->setMinimumWidth(90);
    auto* periodo = new QHBoxLayout(pnlPeriodo);
    for (QWidget* w : {static_cast<QWidget*>(dtInicio), static_cast<QWidget*>(dtpInicio),
                       static_cast<QWidget*>(dtFinal), static_cast<QWidget*>(dtpFinal)})
        periodo->addWidget(w);
    periodo->addStretch(1);
    gbQuantidade = new QGroupBox(QStringLiteral("Quantidade de Posições"), pagina);
    gbQuantidade->setObjectName(QStringLiteral("gbQuantidade"));
    qtdPosicoes = new QLineEdit(gbQuantidade);
    qtdPosicoes->setObjectName(QStringLiteral("qtdPosicoes"));
    qtdPosicoes->setMaximumWidth(60);
    auto* quantidade = new QGridLayout(gbQuantidade);
    quantidade->addWidget(new QLabel(QStringLiteral("Quantidade"), gbQuantidade), 0, 0);
    quantidade->addWidget(qtdPosicoes, 0, 1);
    quantidade->addWidget(new QLabel(QStringLiteral("(zero para todas)"), gbQuantidade), 1, 0, 1, 2);
    quantidade->setColumnStretch(2, 1);
    gbLinha = new QGroupBox(QStringLiteral("Linha"), pagina);
    gbLinha->setObjectName(QStringLiteral("gbLinha"));
    clbLinha = new TKxCheckList(gbLinha);
    clbLinha->setObjectName(QStringLiteral("clbLinha"));
    clbLinha->setMaximumHeight(50);
    (new QVBoxLayout(gbLinha))->addWidget(clbLinha);
    // Companies and period at the left; the filter groups in two columns,
    // each shown only when the chosen report uses it.
    grade->addWidget(pnlEmpresa, 0, 0, 4, 1);
    grade->addWidget(gbVendedor, 0, 1);
    grade->addWidget(gbCliente, 0, 2);
    grade->addWidget(gbProduto, 1, 1);
    grade->addWidget(grPersonagem, 1, 2);
    grade->addWidget(gbRamoAtividade, 2, 1);
    grade->addWidget(pnlMunicipio, 2, 2);
    grade->addWidget(gbQuantidade, 3, 1);
    grade->addWidget(gbLinha, 3, 2);
    grade->addWidget(pnlPeriodo, 4, 0, 1, 3);
    grade->setRowStretch(5, 1);
    grade->setColumnStretch(1, 1);
    grade->setColumnStretch(2, 1);

    // "Todos" ticked: the specific look-up is off and empty.
    const struct {
        QCheckBox* Caixa;
        TKxLocateCode* Lookup;
        const char* Campo;
    } pares[] = {{ChkTodosVendedores, fk_vendedor, "fk_vendedor"},   {ChkTodosClientes, fk_cliente, "fk_Cliente"},
                 {ChkTodosProdutos, FK_PRODUTO, "fk_Produto"},        {chkTodosPersonagens, fk_personagem, "fk_personagem"},
                 {chbTodosRamoAtividade, FK_RamoAtividade, "fk_ramoAtividade"}, {chkTodosEstados, fk_uf, "fk_uf"},
                 {chkTodosMunicipios, fk_municipio, "fk_municipio"}};
    for (const auto& par : pares) {
        TKxLocateCode* lookup = par.Lookup;
        const QString campo = QLatin1String(par.Campo);
        connect(par.Caixa, &QCheckBox::toggled, this, [this, lookup, campo](bool marcado) {
            lookup->setEnabled(!marcado);
            if (marcado && m_filtros->Active())
                frank::Protegido([&] { SetFiltro(campo, QVariant()); });
        });
    }
    fk_uf->OnExit = [this](QWidget*) {
        if (!Texto("fk_uf").isEmpty())
            chkTodosMunicipios->setChecked(true);
    };
    fk_municipio->OnExit = [this](QWidget*) {
        if (Chave("fk_municipio") > 0)
            chkTodosEstados->setChecked(true);
    };
    connect(dtpInicio, &QDateEdit::dateChanged, this,
            [this](const QDate& d) { dtInicio->setText(d.toString(QStringLiteral("dd/MM/yyyy"))); });
    connect(dtpFinal, &QDateEdit::dateChanged, this,
            [this](const QDate& d) { dtFinal->setText(d.toString(QStringLiteral("dd/MM/yyyy"))); });
    dtInicio->OnExit = [this](QWidget*) {
        const QSignalBlocker bloqueio(dtpInicio);
        dtpInicio->setDate(frank::Data(dtInicio->text()));
    };
    dtFinal->OnExit = [this](QWidget*) {
        const QSignalBlocker bloqueio(dtpFinal);
        dtpFinal->setDate(frank::Data(dtFinal->text()));
    };
    connect(qtdPosicoes, &QLineEdit::editingFinished, this,
            [this] { qtdPosicoes->setText(QString::number(Posicoes())); });
    return pagina;
}

void TfrmRankingNNF::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    setMaximumSize(770, 570);
    fraSelEmpresa = new TFraSelEmpresa(pnlEmpresa);
    auto* empresa = new QVBoxLayout(pnlEmpresa);
    empresa->setContentsMargins(0, 0, 0, 0);
    empresa->addWidget(fraSelEmpresa);

    const struct {
        const char* Nome;
        TFieldType Tipo;
        int Tamanho;
    } campos[] = {{"fk_vendedor", ftInteger, 0},      {"fk_Cliente", ftInteger, 0},
                  {"fk_Produto", ftString, 30},       {"fk_personagem", ftInteger, 0},
                  {"fk_ramoAtividade", ftInteger, 0}, {"fK_RamoAtividadeAx", ftInteger, 0},
                  {"fk_uf", ftString, 2},             {"fk_municipio", ftInteger, 0}};
    for (const auto& campo : campos) {
        TKxFieldDef def;
        def.Name = QLatin1String(campo.Nome);
        def.DataType = campo.Tipo;
        def.Size = campo.Tamanho;
        m_filtros->FieldDefs().append(def);
    }
    m_filtros->CreateDataSet();
    m_filtros->Append();
    m_dsFiltros->SetDataSet(m_filtros.get());
    const struct {
        TKxLocateCode* Lookup;
        const char* Campo;
    } ligacoes[] = {{fk_vendedor, "fk_vendedor"},     {fk_cliente, "fk_Cliente"},           {FK_PRODUTO, "fk_Produto"},
                    {fk_personagem, "fk_personagem"}, {FK_RamoAtividade, "fk_ramoAtividade"}, {fk_uf, "fk_uf"},
                    {fk_municipio, "fk_municipio"}};
    for (const auto& ligacao : ligacoes) {
        ligacao.Lookup->SetDataSource(m_dsFiltros);
        ligacao.Lookup->SetDataField(QLatin1String(ligacao.Campo));
    }
    connect(FK_PRODUTO, &QLineEdit::textEdited, FK_PRODUTO, [this](const QString& texto) {
        if (texto != texto.toUpper()) {
            const int cursor = FK_PRODUTO->cursorPosition();
            FK_PRODUTO->setText(texto.toUpper());
            FK_PRODUTO->setCursorPosition(cursor);
        }
    });

    const QDate hoje = QDate::currentDate();
    const QDate primeiro(hoje.year(), hoje.month(), 1);
    dtpInicio->setDate(primeiro);
    dtpFinal->setDate(primeiro.addMonths(1).addDays(-1));
    dtInicio->setText(primeiro.toString(QStringLiteral("dd/MM/yyyy")));
    dtFinal->setText(dtpFinal->date().toString(QStringLiteral("dd/MM/yyyy")));
    clbLinha->clear();
    clbLinha->AddItem(QStringLiteral("Festa"));
    clbLinha->AddItem(QStringLiteral("Dinner"));
    qtdPosicoes->setText(QStringLiteral("10"));
    SelecionaRelatorio(0);
    lbRelatorios->clear();
    for (int tipo = 0; tipo <= 13; ++tipo)
        lbRelatorios->addItem(QString::number(tipo + 1) + QStringLiteral(" - ") +
                              TRankingBufferHandle::TituloRelatorio(tipo));
    lbRelatorios->setCurrentRow(0);
    if (GetConfigGeral()->GetValue(QStringLiteral("KovaPlataforma")).toString().trimmed() == QLatin1String("1"))
        Button1->setText(QStringLiteral("Carregar no Browser"));
}

void TfrmRankingNNF::FormShow()
{
    m_ativado = true;
    TGRFrmPadraoWizard::FormShow();
    lbRelatorios->setFocus();
}

void TfrmRankingNNF::SelecionaRelatorio(int tipo)
{
    if (tipo < 0 || tipo > 13)
        return;
    m_tipo = tipo;
    m_consolidar = tipo == 1 || tipo == 9;
    const frank::TGrupos& grupos = frank::kGrupos[tipo];
    gbVendedor->setVisible(grupos.Vendedor);
    gbCliente->setVisible(grupos.Cliente);
    gbProduto->setVisible(grupos.Produto);
    grPersonagem->setVisible(grupos.Personagem);
    gbRamoAtividade->setVisible(grupos.Ramo);
    pnlMunicipio->setVisible(grupos.Municipio);
    gbLinha->setVisible(grupos.Linha);
    gbQuantidade->setVisible(grupos.Posicoes);
    pnlPeriodo->setVisible(true);
    setWindowTitle(TRankingBufferHandle::TituloRelatorio(tipo, windowTitle()));
}

QString TfrmRankingNNF::LinhasSelecionadas() const
{
    QStringList linhas;
    if (clbLinha->count() > 0 && clbLinha->Checked(0))
        linhas << QStringLiteral("204");
    if (clbLinha->count() > 1 && clbLinha->Checked(1))
        linhas << QStringLiteral("205");
    return linhas.join(QLatin1Char(','));
}

QString TfrmRankingNNF::DescricaoLinhas() const
{
    QStringList linhas;
    if (clbLinha->count() > 0 && clbLinha->Checked(0))
        linhas << QStringLiteral("Festa");
    if (clbLinha->count() > 1 && clbLinha->Checked(1))
        linhas << QStringLiteral("Dinner");
    return linhas.join(QStringLiteral(" / "));
}

int TfrmRankingNNF::Posicoes() const
{
    bool ok = false;
    const int valor = qtdPosicoes->text().trimmed().toInt(&ok);
    return ok ? valor : 0;
}

int TfrmRankingNNF::Chave(const char* campo) const
{
    if (!m_filtros->Active())
        return 0;
    const TKxField* field = m_filtros->FieldByName(QLatin1String(campo));
    return field->IsNull() ? 0 : field->AsInteger();
}

QString TfrmRankingNNF::Texto(const char* campo) const
{
    return m_filtros->Active() ? m_filtros->FieldByName(QLatin1String(campo))->AsString().trimmed() : QString();
}

void TfrmRankingNNF::SetFiltro(const QString& campo, const QVariant& valor)
{
    m_filtros->Edit();
    TKxField* field = m_filtros->FieldByName(campo);
    if (valor.isNull())
        field->Clear();
    else
        field->SetValue(valor);
    m_filtros->Post();
}

QString TfrmRankingNNF::ArquivoPagina() const
{
    const QString pasta =
        GetConfigGeral()->GetValue(QStringLiteral("DiretorioTemporarioPadrao")).toString().trimmed();
    return QDir(pasta).filePath(QStringLiteral("tempConsult.html"));
}

bool TfrmRankingNNF::Verifica()
{
    if (m_filtros->Active())
        m_filtros->CheckBrowseMode();
    const QString pasta =
        GetConfigGeral()->GetValue(QStringLiteral("DiretorioTemporarioPadrao")).toString().trimmed();
    const frank::TGrupos& grupos = frank::kGrupos[m_tipo];
    QString aviso;
    if (pasta.isEmpty() || !QDir(pasta).exists())
        aviso = QStringLiteral("Diretório temporário não configurado na configuração padrão!");
    else if (fraSelEmpresa->EmpresasSelecionadas().isEmpty())
        aviso = QStringLiteral("Selecione pelo menos uma Empresa!");
    else if (grupos.Vendedor && !ChkTodosVendedores->isChecked() && Chave("fk_vendedor") <= 0)
        aviso = QStringLiteral("É necessário escolher um representante ou todos!");
    else if (grupos.Cliente && !ChkTodosClientes->isChecked() && Chave("fk_Cliente") <= 0)
        aviso = QStringLiteral("É necessário escolher um cliente ou todos!");
    else if (grupos.Produto && !ChkTodosProdutos->isChecked() && Texto("fk_Produto").isEmpty())
        aviso = QStringLiteral("É necessário escolher um produto ou todos!");
    else if (grupos.Personagem && !chkTodosPersonagens->isChecked() && Chave("fk_personagem") <= 0)
        aviso = QStringLiteral("É necessário escolher um personagem ou todos!");
    else if (grupos.Municipio && !chkTodosEstados->isChecked() && Texto("fk_uf").isEmpty())
        aviso = QStringLiteral("É necessário escolher um estado ou todos!");
    else if (grupos.Municipio && !chkTodosMunicipios->isChecked() && Chave("fk_municipio") <= 0)
        aviso = QStringLiteral("É necessário escolher um municipio ou todos!");
    else if (grupos.Linha && LinhasSelecionadas().isEmpty())
        aviso = QStringLiteral("É necessário escolher uma linha!");
    if (aviso.isEmpty())
        return true;
    CaixaMensagem(aviso, QStringLiteral("Atenção"), MB_ICONEXCLAMATION, MB_OK);
    return false;
}

bool TfrmRankingNNF::PodeAvancar(QWidget* nextPage)
{
    if (nextPage != tbsExecute)
        return true;
    return Verifica();
}

void TfrmRankingNNF::PaginaExibida(QWidget* sheet)
{
    if (!m_ativado)
        return;
    frank::Protegido([&] {
        if (sheet == tsBegin) {
            setWindowTitle(frank::kTitulo);
        } else if (sheet == tbsFiltros && PaginaAnterior() == tsBegin) {
            SelecionaRelatorio(lbRelatorios->currentRow());
        } else if (sheet == tbsExecute && PaginaAnterior() == tbsFiltros) {
            tbsExecuteShow();
        }
    });
}

void TfrmRankingNNF::Roda()
{
    const QString empresas = fraSelEmpresa->EmpresasSelecionadas();
    const QString linhas = LinhasSelecionadas();
    const QDate inicio = dtpInicio->date();
    const QDate fim = dtpFinal->date();
    const int posicoes = Posicoes();
    const int vendedor = ChkTodosVendedores->isChecked() ? 0 : Chave("fk_vendedor");
    const int cliente = ChkTodosClientes->isChecked() ? 0 : Chave("fk_Cliente");
    const QString produto = ChkTodosProdutos->isChecked() ? QString() : Texto("fk_Produto");
    const int personagem = chkTodosPersonagens->isChecked() ? 0 : Chave("fk_personagem");
    const int ramo = chbTodosRamoAtividade->isChecked() ? 0 : Chave("fk_ramoAtividade");
    const QString uf = chkTodosEstados->isChecked() ? QString() : Texto("fk_uf");
    const int municipio = chkTodosMunicipios->isChecked() ? 0 : Chave("fk_municipio");
    TRankingBufferHandle* h = m_handle.get();
    switch (m_tipo) {
    case 0:
    case 1:
        h->RankingClienteRepresentante(empresas, linhas, inicio, fim, vendedor, posicoes, m_consolidar);
        break;
    case 2:
        h->RankingProdutoCliente(empresas, linhas, inicio, fim, vendedor, cliente, produto, posicoes);
        break;
    case 3:
        h->RankingPersonagemCliente(empresas, linhas, inicio, fim, vendedor, cliente, posicoes);
        break;
    case 4:
        h->RankingRepresentantePersonagem(empresas, linhas, inicio, fim, vendedor, posicoes);
        break;
    case 5:
        h->RankingGeralPersonagem(empresas, linhas, inicio, fim, personagem, posicoes);
        break;
    case 6:
        h->RankingGeralProduto(empresas, linhas, inicio, fim, produto, posicoes);
        break;
    case 7:
        h->RankingGeralRamoAtividade(empresas, linhas, inicio, fim, ramo, posicoes);
        break;
    case 8:
        h->RankingRepresentanteRamoAtividade(empresas, linhas, inicio, fim, vendedor, ramo, posicoes);
        break;
    case 9:
        h->RankingGeralCliente(empresas, linhas, inicio, fim, posicoes, m_consolidar);
        break;
    case 10:
        h->RankingRepresentanteCidade(empresas, linhas, inicio, fim, vendedor, uf, municipio, posicoes);
        break;
    case 11:
        h->RankingRepresentanteCidadeCliente(empresas, linhas, inicio, fim, vendedor, cliente, uf, municipio,
                                             posicoes);
        break;
    case 12:
        h->ListagemClientes(empresas, linhas, inicio, fim, vendedor, uf, municipio);
        break;
    default:
        h->ProdutoXCliente(empresas, inicio, fim, produto, uf, municipio);
        break;
    }
}

void TfrmRankingNNF::tbsExecuteShow()
{
    lblTitulo->setText(TRankingBufferHandle::TituloRelatorio(m_tipo));
    THtmlHandle html;
    html.Border = 0;
    html.FontSize = 10;
    Roda();
    const QStringList representante = {QStringLiteral("codVend")};
    const QStringList cabecalhoRepresentante = {QStringLiteral("codVend"), QStringLiteral("NomeVendedor")};
    const QStringList valor = {QStringLiteral("valor")};
    switch (m_tipo) {
    case 0:
    case 1:
    case 4:
    case 8:
    case 10:
        html.AddGroup(representante, QStringLiteral("Representante"), cabecalhoRepresentante, valor);
        break;
    case 2:
        html.AddGroup(representante, QStringLiteral("Representante"), cabecalhoRepresentante, valor);
        html.AddGroup({QStringLiteral("codVend"), QStringLiteral("NomeCliente")}, QStringLiteral("Cliente"),
                      {QStringLiteral("NomeCliente")}, valor);
        break;
    case 3:
        html.AddGroup(representante, QStringLiteral("Representante"), cabecalhoRepresentante, valor);
        html.AddGroup({QStringLiteral("codVend"), QStringLiteral("CodCli")}, QStringLiteral("Cliente"),
                      {QStringLiteral("NomeCliente")}, valor);
        break;
    case 11:
        html.AddGroup(representante, QStringLiteral("Representante"), cabecalhoRepresentante, valor);
        html.AddGroup({QStringLiteral("codVend"), QStringLiteral("fk_uf"), QStringLiteral("municipio")},
                      QStringLiteral("Cidade"), {QStringLiteral("fk_uf"), QStringLiteral("municipio")}, valor);
        break;
    case 12:
        html.AddGroup(representante, QStringLiteral("Representante"), cabecalhoRepresentante, {});
        html.FontSize = 9;
        break;
    case 13:
        html.AddGroup({QStringLiteral("pk_produto")}, QStringLiteral("Produto"),
                      {QStringLiteral("pk_produto"), QStringLiteral("descricao")}, {});
        html.FontSize = 9;
        break;
    default:
        html.TotalFields = valor;
        break;
    }
    MontaCabecalho(&html);
    html.BuildReport(m_handle->GetDados(), windowTitle());
    const QString arquivo = ArquivoPagina();
    html.SaveToFile(arquivo);
    WebBrowser->setSource(QUrl::fromLocalFile(arquivo));
    WebBrowser->reload();
}

void TfrmRankingNNF::MontaCabecalho(THtmlHandle* html)
{
    const QString esquerda = QStringLiteral("align=left");
    const frank::TGrupos& grupos = frank::kGrupos[m_tipo];
    html->AddHeaderLine(frank::Linha("Periodo", dtInicio->text() + QStringLiteral(" a ") + dtFinal->text()), esquerda);
    html->AddHeaderLine(frank::Linha("Empresa", fraSelEmpresa->EmpresasSelecionadas()), esquerda);
    if (grupos.Vendedor && !ChkTodosVendedores->isChecked() && Chave("fk_vendedor") > 0)
        html->AddHeaderLine(frank::Linha("Vendedor", frank::Descricao(fk_vendedor, "nome")), esquerda);
    else if (ChkTodosVendedores->isChecked())
        html->AddHeaderLine(frank::Linha("Vendedor", QStringLiteral("Todos")), esquerda);
    struct TFiltro {
        bool Mostrado;
        QCheckBox* TodosCaixa;
        TKxLocateCode* Lookup;
        const char* Rotulo;
        const char* Campo;
        const char* Todos;
    };
    const TFiltro filtros[] = {
        {grupos.Cliente, ChkTodosClientes, fk_cliente, "Cliente", "nome", "Todos"},
        {grupos.Produto, ChkTodosProdutos, FK_PRODUTO, "Produto", "descricao", "Todos"},
        {grupos.Personagem, chkTodosPersonagens, fk_personagem, "Personagem", "descricao", "Todos"},
        {grupos.Municipio, chkTodosEstados, fk_uf, "U.F", "estado", "Todas"},
        {grupos.Municipio, chkTodosMunicipios, fk_municipio, "Município", "municipio", "Todos"},
        {grupos.Ramo, chbTodosRamoAtividade, FK_RamoAtividade, "Ramo de Atividade", "descricao", "Todos"},
    };
    for (const TFiltro& filtro : filtros) {
        if (!filtro.Mostrado)
            continue;
        const QString texto = filtro.TodosCaixa->isChecked() ? QString::fromLatin1(filtro.Todos)
                                                             : frank::Descricao(filtro.Lookup, filtro.Campo);
        html->AddHeaderLine(frank::Linha(filtro.Rotulo, texto), esquerda);
    }
    if (grupos.Posicoes && Posicoes() != 0)
        html->AddHeaderLine(frank::Linha("Quantidade", QString::number(Posicoes())), esquerda);
    if (grupos.Linha)
        html->AddHeaderLine(frank::Linha("Linha", DescricaoLinhas()), esquerda);
}

void TfrmRankingNNF::Button1Click()
{
    TFrmVisualizaHtml::PrintBrowser(WebBrowser);
}
