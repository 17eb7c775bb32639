#include "frmfaturamentonnf.h"

#include "faturamentoclienteanaliticobhandle.h"
#include "faturamentoclientebhandle.h"
#include "faturamentodiabhandle.h"
#include "faturamentoprodutobhandle.h"
#include "frmvisualizarelatorio.h"

#include "erpinfo.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdateutils.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "runtimesession.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace frmfaturamento {

const QString kMascaraData = QStringLiteral("!99/99/9999;1; ");
const QString kAtencao = QStringLiteral("Atenção");

bool DataEmBranco(const TKxEdit* edit)
{
    QString texto = edit->text();
    texto.remove(QLatin1Char('/'));
    return texto.trimmed().isEmpty();
}

QDate DataDoTexto(const QString& texto)
{
    QDate data;
    if (!KxTryStrToDate(texto.trimmed(), &data))
        return QDate();
    return data;
}

int Numero(const QString& texto, int inicio)
{
    bool ok = false;
    const int valor = texto.mid(inicio, 2).trimmed().toInt(&ok);
    return ok ? valor : -1;
}

TKxFieldDef Campo(const QString& nome, TFieldType tipo, int tamanho = 0)
{
    TKxFieldDef def;
    def.Name = nome;
    def.DataType = tipo;
    def.Size = tamanho;
    return def;
}

QDateEdit* Picker(QWidget* parent, const char* nome)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(QLatin1String(nome));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return picker;
}

TKxEdit* EditData(QWidget* parent, const char* nome, const QString& caption)
{
    auto* edit = new TKxEdit(parent);
    edit->setObjectName(QLatin1String(nome));
    edit->SetCaption(caption);
    edit->SetMascara(kMascaraData);
    edit->setMaxLength(10);
    return edit;
}

QCheckBox* Caixa(QWidget* parent, const char* nome, const QString& caption)
{
    auto* caixa = new QCheckBox(caption, parent);
    caixa->setObjectName(QLatin1String(nome));
    return caixa;
}

QString Captions(TTipoFaturamento tipo)
{
    switch (tipo) {
    case TTipoFaturamento::Produto:
        return QStringLiteral("Faturamento por Produto");
    case TTipoFaturamento::Cliente:
        return QStringLiteral("Relatório Faturamento por Cliente");
    case TTipoFaturamento::ClienteAnalitico:
        return QStringLiteral("Relatorio Faturamento por Cliente Analítico");
    case TTipoFaturamento::Dia:
        break;
    }
    return QStringLiteral("Faturamento por Dia ");
}

std::unique_ptr<TFaturamentoBHandle> CriaHandle(TTipoFaturamento tipo)
{
    switch (tipo) {
    case TTipoFaturamento::Produto:
        return std::make_unique<TFaturamentoProdutoBHandle>();
    case TTipoFaturamento::Cliente:
        return std::make_unique<TFaturamentoClienteBHandle>();
    case TTipoFaturamento::ClienteAnalitico:
        return std::make_unique<TFaturamentoClienteAnaliticoBHandle>();
    case TTipoFaturamento::Dia:
        break;
    }
    return std::make_unique<TFaturamentoDiaBHandle>();
}

// Runs a control's handler without letting an exception reach the event loop.
template <typename F>
void Protegido(F&& f)
{
    KxProtege([&] {
        f();
    });
}

} // namespace frmfaturamento

namespace ffat = frmfaturamento;

std::function<void(const TRelatorioDocumento&, const QString&)> TFrmFaturamentoNNF::Visualiza =
    [](const TRelatorioDocumento& documento, const QString& titulo) {
        auto* tela = new TFrmVisualizaRelatorio(QApplication::activeWindow());
        tela->setWindowFlag(Qt::Window);
        tela->setAttribute(Qt::WA_DeleteOnClose);
        tela->setWindowTitle(titulo);
        tela->SetDocumento(documento);
        tela->show();
    };

TFrmFaturamentoNNF::TFrmFaturamentoNNF(TTipoFaturamento tipo, QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_tipo(tipo)
    , m_relatorio(std::make_unique<TFaturamentoRelatorio>(tipo))
    , m_filtros(std::make_unique<TKxClientDataSet>())
{
    setWindowTitle(ffat::Captions(tipo));
    resize(800, 560);
    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Filtros"));
    m_dsFiltros = new TKxDataSource(this);
    m_dsOperacoes = new TKxDataSource(this);
    m_dsDados = new TKxDataSource(this);
    MontaFiltros();

    tbsDados = new QWidget(Pages);
    tbsDados->setObjectName(QStringLiteral("tbsDados"));
    Pages->addTab(tbsDados, QStringLiteral("Processando"));
    auto* dados = new QVBoxLayout(tbsDados);
    dbgResultado = new TKxDbGrid(tbsDados);
    dbgResultado->setObjectName(tipo == TTipoFaturamento::Produto ? QStringLiteral("dbgProdutos")
                                : tipo == TTipoFaturamento::Dia   ? QStringLiteral("dbgDia")
                                                                  : QStringLiteral("dbgNotas"));
    dados->addWidget(dbgResultado);
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), tbsDados);
    btnImprimir->setObjectName(tipo == TTipoFaturamento::Produto ? QStringLiteral("ImpFatProduto")
                               : tipo == TTipoFaturamento::Dia   ? QStringLiteral("ImpFatDia")
                                                                 : QStringLiteral("btnImprimir"));
    btnImprimir->hide();
    dados->addWidget(btnImprimir, 0, Qt::AlignRight);
    SetPaginas({tsBegin, tbsDados});
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ffat::Protegido([this] { ImprimirClick(); }); });
}

TFrmFaturamentoNNF::~TFrmFaturamentoNNF()
{
    m_dsDados->SetDataSet(nullptr);
    m_dsOperacoes->SetDataSet(nullptr);
    m_dsFiltros->SetDataSet(nullptr);
}

void TFrmFaturamentoNNF::MontaFiltros()
{
    QWidget* pagina = tsBegin;
    auto* grade = new QGridLayout();

    dataI = ffat::EditData(pagina, ClienteWizard() ? "dataInicial" : "dataI", QStringLiteral("Data Inicial"));
    DTInicial = ffat::Picker(pagina, ClienteWizard() ? "dtpDataInicial" : "DTInicial");
    dataF = ffat::EditData(pagina, ClienteWizard() ? "dataFinal" : "dataF", QStringLiteral("Data Final"));
    DTFinal = ffat::Picker(pagina, ClienteWizard() ? "dtpDataFinal" : "DTFinal");
    auto* datas = new QHBoxLayout();
    for (QWidget* w : {static_cast<QWidget*>(dataI), static_cast<QWidget*>(DTInicial), static_cast<QWidget*>(dataF),
                       static_cast<QWidget*>(DTFinal)})
        datas->addWidget(w);
    datas->addStretch(1);
    grade->addLayout(datas, 0, 0, 1, 2);

    auto* opcoes = new QGroupBox(QStringLiteral("Opções de Exibição"), pagina);
    auto* opcoesLayout = new QVBoxLayout(opcoes);
    if (ClienteWizard()) {
        Vendedor = ffat::Caixa(opcoes, "chkVendedor", QStringLiteral("Demonstrar Vendedores"));
        Pedido = ffat::Caixa(opcoes, "chkPedidos", QStringLiteral("Demonstrar Pedidos"));
        Canceladas = ffat::Caixa(opcoes, "chkNotasCanceladas", QStringLiteral("Demonstrar Notas Canceladas"));
        ChkTodosClientes = ffat::Caixa(opcoes, "ChkTodosClientes", QStringLiteral("Todos os Clientes"));
        for (QCheckBox* c : {Vendedor, Pedido, Canceladas, ChkTodosClientes})
            opcoesLayout->addWidget(c);
    } else {
        Pedido = ffat::Caixa(opcoes, "Pedido", QStringLiteral("Exibir Pedido"));
        Vendedor = ffat::Caixa(opcoes, "Vendedor", QStringLiteral("Exibir Vendedor"));
        Canceladas = ffat::Caixa(opcoes, "Canceladas", QStringLiteral("Exibir Notas Canceladas"));
        for (QCheckBox* c : {Pedido, Vendedor, Canceladas})
            opcoesLayout->addWidget(c);
    }
    grade->addWidget(opcoes, 1, 0);

    auto* codigos = new QVBoxLayout();
    if (m_tipo == TTipoFaturamento::Produto) {
        m_filtros->FieldDefs() = {ffat::Campo(QStringLiteral("fk_produtoInicial"), ftString, 30),
                                  ffat::Campo(QStringLiteral("fk_produtoFinal"), ftString, 30)};
        auto lookup = [pagina](const char* nome, const QString& caption) {
            auto* lc = new TKxLocateCode(pagina);
            lc->setObjectName(QLatin1String(nome));
            lc->SetCaption(caption);
            lc->LocateTable = QStringLiteral("FatProduto");
            lc->SetLocateKeyField(QStringLiteral("pk_produto"));
            lc->LocateKeyFieldAlias = QStringLiteral("Código");
            lc->SetLocateSearchFields(QStringLiteral("DescricaoRed"));
            lc->SetLocateDisplayField(QStringLiteral("DescricaoRed"));
            lc->LocateColumnGrid = QStringLiteral("Descrição");
            return lc;
        };
        fk_produtoinicial = lookup("fk_produtoinicial", QStringLiteral("Produto Inicial"));
        fk_produtofinal = lookup("fk_produtofinal", QStringLiteral("Produto Final"));
        codigos->addWidget(fk_produtoinicial);
        codigos->addWidget(fk_produtofinal);
    } else {
        m_filtros->FieldDefs() = {ffat::Campo(QStringLiteral("fk_clienteInicial"), ftInteger),
                                  ffat::Campo(QStringLiteral("fk_clienteFinal"), ftInteger)};
        if (ClienteWizard()) {
            fk_clienteInicial = new TKxLocateCode(pagina);
            fk_clienteInicial->setObjectName(QStringLiteral("fk_clienteInicial"));
            fk_clienteInicial->SetCaption(m_tipo == TTipoFaturamento::Cliente ? QStringLiteral("Cliente")
                                                                              : QStringLiteral("Cliente inicial"));
            fk_clienteInicial->LocateTable = QStringLiteral("AllCliFor");
            fk_clienteInicial->SetLocateKeyField(QStringLiteral("pk_clifor"));
            fk_clienteInicial->SetLocateSearchFields(QStringLiteral("Nome;CPF"));
            fk_clienteInicial->SetLocateDisplayField(QStringLiteral("Nome"));
            fk_clienteInicial->SetLocateWhere(QStringLiteral("Cliente = '1'"));
            codigos->addWidget(fk_clienteInicial);
        }
    }
    codigos->addStretch(1);
    grade->addLayout(codigos, 1, 1);

    const bool todas = m_tipo == TTipoFaturamento::Produto || m_tipo == TTipoFaturamento::ClienteAnalitico;
    cbOperacoes = ffat::Caixa(pagina, "cbOperacoes", todas ? QStringLiteral("Todas as Operações")
                                                     : QStringLiteral("Todos as Operações"));
    grade->addWidget(cbOperacoes, 2, 0, 1, 2);
    dbgFatOperNota = new TKxDbGrid(pagina);
    dbgFatOperNota->setObjectName(QStringLiteral("dbgFatOperNota"));
    dbgFatOperNota->setMinimumHeight(120);
    grade->addWidget(dbgFatOperNota, 3, 0, 1, 2);
    grade->setRowStretch(3, 1);
    grade->setColumnStretch(1, 1);

    auto* inicio = qobject_cast<QVBoxLayout*>(pagina->layout());
    if (!inicio)
        inicio = new QVBoxLayout(pagina);
    inicio->addLayout(grade, 1);

    // A choice shown on the screen is never ignored: the day wizard too
    // restricts its report to the operations ticked.
    connect(cbOperacoes, &QCheckBox::toggled, this, [this](bool marcado) { dbgFatOperNota->setEnabled(!marcado); });
    connect(DTInicial, &QDateEdit::dateChanged, this,
            [this](const QDate& data) { dataI->setText(data.toString(QStringLiteral("dd/MM/yyyy"))); });
    connect(DTFinal, &QDateEdit::dateChanged, this,
            [this](const QDate& data) { dataF->setText(data.toString(QStringLiteral("dd/MM/yyyy"))); });
    dataI->OnExit = [this](QWidget*) { SaiData(dataI, DTInicial, true); };
    dataF->OnExit = [this](QWidget*) { SaiData(dataF, DTFinal, false); };
}

void TFrmFaturamentoNNF::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    const QDate hoje = TKxConnection::GetDefault()->DATE();
    DTInicial->setDate(hoje);
    DTFinal->setDate(hoje);
    dataI->setText(hoje.toString(QStringLiteral("dd/MM/yyyy")));
    dataF->setText(hoje.toString(QStringLiteral("dd/MM/yyyy")));
    m_filtros->CreateDataSet();
    m_filtros->Append();
    m_dsFiltros->SetDataSet(m_filtros.get());
    if (fk_produtoinicial) {
        fk_produtoinicial->SetDataSource(m_dsFiltros);
        fk_produtoinicial->SetDataField(QStringLiteral("fk_produtoInicial"));
        fk_produtofinal->SetDataSource(m_dsFiltros);
        fk_produtofinal->SetDataField(QStringLiteral("fk_produtoFinal"));
    }
    if (fk_clienteInicial) {
        fk_clienteInicial->SetDataSource(m_dsFiltros);
        fk_clienteInicial->SetDataField(QStringLiteral("fk_clienteInicial"));
    }
    m_handle = ffat::CriaHandle(m_tipo);
}

void TFrmFaturamentoNNF::FormShow()
{
    m_ativado = true;
    TGRFrmPadraoWizard::FormShow();
}

void TFrmFaturamentoNNF::Aviso(const QString& texto, QWidget* foco)
{
    CaixaMensagem(texto, ffat::kAtencao, MB_ICONEXCLAMATION, MB_OK);
    if (foco && foco->isVisible())
        foco->setFocus();
}

void TFrmFaturamentoNNF::SaiData(TKxEdit* edit, QDateEdit* picker, bool inicial)
{
    if (ffat::DataEmBranco(edit))
        return;
    const QString texto = edit->text();
    const int dia = ffat::Numero(texto, 0);
    const int mes = ffat::Numero(texto, 3);
    const QDate data = ffat::DataDoTexto(texto);
    // A day or month out of range, and a day the month does not have, are
    // refused alike: the picker would keep its old date without a word.
    if (dia < 1 || dia > 31 || mes < 1 || mes > 12 || !data.isValid()) {
        QString mensagem;
        if (ClienteWizard())
            mensagem = inicial ? QStringLiteral("Data inicial inválida.") : QStringLiteral("Data final inválida.");
        else
            mensagem = inicial ? QStringLiteral("Data Inicicial Inválida") : QStringLiteral("Data final inválida.");
        CaixaMensagem(mensagem, ffat::kAtencao, MB_ICONEXCLAMATION, MB_OK);
        throw EKxAbort();
    }
    if (ClienteWizard())
        edit->setText(data.toString(QStringLiteral("dd/MM/yyyy")));
    const QSignalBlocker bloqueio(picker);
    picker->setDate(data);
}

bool TFrmFaturamentoNNF::Verifica()
{
    const bool cliente = ClienteWizard();
    if (ffat::DataEmBranco(dataI)) {
        Aviso(cliente ? QStringLiteral("Insira a Data inicial.") : QStringLiteral("Data Inicial não pode estar em branco"),
              dataI);
        return false;
    }
    if (ffat::DataEmBranco(dataF)) {
        Aviso(cliente ? QStringLiteral("Insira a Data final.") : QStringLiteral("Data Final não pode estar em branco"),
              dataF);
        return false;
    }
    const QDate inicio = ffat::DataDoTexto(dataI->text());
    const QDate fim = ffat::DataDoTexto(dataF->text());
    if (!inicio.isValid()) {
        Aviso(cliente ? QStringLiteral("Data inicial inválida.") : QStringLiteral("Data Inicicial Inválida"), dataI);
        return false;
    }
    if (!fim.isValid()) {
        Aviso(QStringLiteral("Data final inválida."), dataF);
        return false;
    }
    if (inicio > fim) {
        Aviso(cliente ? QStringLiteral("Data final não pode ser menor que a data inicial.")
                      : QStringLiteral("Data Final não pode ser menor que Data Inicial"),
              dataI);
        return false;
    }
    if (m_tipo == TTipoFaturamento::Produto) {
        const QString primeiro = ProdutoInicial().trimmed();
        const QString ultimo = ProdutoFinal().trimmed();
        if (primeiro.isEmpty()) {
            Aviso(QStringLiteral("Produto Inicial não pode estar em branco"), fk_produtoinicial);
            return false;
        }
        if (ultimo.isEmpty()) {
            Aviso(QStringLiteral("Produto Final não pode estar em branco"), fk_produtofinal);
            return false;
        }
        // The range is a text range, as the statement reads it.
        if (ultimo < primeiro) {
            Aviso(QStringLiteral("Produto Final não pode ser menor que Produto Inicial"), fk_produtofinal);
            return false;
        }
    }
    if (cliente && ClienteInicial() <= 0 && !ChkTodosClientes->isChecked()) {
        Aviso(QStringLiteral("Selecione o código do cliente inicial."), fk_clienteInicial);
        return false;
    }
    return true;
}

bool TFrmFaturamentoNNF::PodeAvancar(QWidget* nextPage)
{
    if (nextPage != tbsDados)
        return true;
    if (m_filtros->Active())
        m_filtros->CheckBrowseMode();
    return Verifica();
}

void TFrmFaturamentoNNF::PaginaExibida(QWidget* sheet)
{
    if (!m_ativado)
        return;
    ffat::Protegido([&] {
        if (sheet == tsBegin)
            tsBeginShow();
        else if (sheet == tbsDados)
            tbsDadosShow();
    });
}

void TFrmFaturamentoNNF::tsBeginShow()
{
    m_dsOperacoes->SetDataSet(nullptr);
    m_handle->CarregaOperacoes();
    m_dsOperacoes->SetDataSet(m_handle->ListaOperacoes());
    dbgFatOperNota->SetDataSource(m_dsOperacoes);
    dbgFatOperNota->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("DESCRICAO"),
                                                                 QStringLiteral("Descrição"), 400)};
    dbgFatOperNota->ColumnsChanged();
    dbgFatOperNota->SetCheckField(true);
    if (dbgFatOperNota->CheckColumnIndex() >= 0)
        dbgFatOperNota->Columns()[dbgFatOperNota->CheckColumnIndex()].Title = QStringLiteral("Seleciona");
    dbgFatOperNota->ColumnsChanged();
    dbgFatOperNota->setEnabled(!cbOperacoes->isChecked());
}

QString TFrmFaturamentoNNF::Operacoes() const
{
    TKxClientDataSet* lista = m_handle ? m_handle->ListaOperacoes() : nullptr;
    if (!lista || !lista->Active())
        return QString();
    const int chave = lista->FieldByName(QStringLiteral("PK_OPERNOTA"))->Index();
    QStringList chaves;
    for (int linha = 0; linha < lista->RecordCount(); ++linha) {
        if (cbOperacoes->isChecked() || dbgFatOperNota->RowTicked(linha))
            chaves << QString::number(lista->ValueAt(linha, chave).toLongLong());
    }
    return chaves.join(QLatin1Char(','));
}

int TFrmFaturamentoNNF::ClienteInicial() const
{
    if (!m_filtros->Active())
        return 0;
    const TKxField* campo = m_filtros->FieldByName(QStringLiteral("fk_clienteInicial"));
    return campo->IsNull() ? 0 : campo->AsInteger();
}

QString TFrmFaturamentoNNF::ProdutoInicial() const
{
    const TKxField* campo = m_filtros->Active() ? m_filtros->FindField(QStringLiteral("fk_produtoInicial")) : nullptr;
    return campo ? campo->AsString() : QString();
}

QString TFrmFaturamentoNNF::ProdutoFinal() const
{
    const TKxField* campo = m_filtros->Active() ? m_filtros->FindField(QStringLiteral("fk_produtoFinal")) : nullptr;
    return campo ? campo->AsString() : QString();
}

void TFrmFaturamentoNNF::SetProdutos(const QString& inicial, const QString& ultimo)
{
    m_filtros->Edit();
    m_filtros->FieldByName(QStringLiteral("fk_produtoInicial"))->SetAsString(inicial);
    m_filtros->FieldByName(QStringLiteral("fk_produtoFinal"))->SetAsString(ultimo);
    m_filtros->Post();
}

void TFrmFaturamentoNNF::SetCliente(int cliente)
{
    m_filtros->Edit();
    TKxField* campo = m_filtros->FieldByName(QStringLiteral("fk_clienteInicial"));
    if (cliente > 0)
        campo->SetAsInteger(cliente);
    else
        campo->Clear();
    m_filtros->Post();
}

void TFrmFaturamentoNNF::MontaColunas()
{
    using C = TKxDbGridColumn;
    QVector<C> colunas;
    auto col = [&colunas](const char* campo, const char* titulo, int largura) {
        colunas.append(C::SomenteLeitura(QLatin1String(campo), QString::fromUtf8(titulo), largura));
    };
    switch (m_tipo) {
    case TTipoFaturamento::Produto:
        col("FK_PRODUTO", "Código Produto", 90);
        col("DESCRICAORED", "Produto", 200);
        col("NUMERONOTA", "Nota", 70);
        col("DATABASE", "Emitidas/Canceladas", 110);
        col("TOTALGERAL", "Valor", 90);
        col("VALORICMS", "ICMS", 80);
        col("VLRIPI", "IPI", 80);
        break;
    case TTipoFaturamento::Cliente:
        col("FK_CLIFOR", "Código", 70);
        col("NOMECLIENTE", "Nome Cliente", 240);
        col("NUMERONOTA", "Nota", 70);
        col("DATABASE", "Emitida/Cancelada", 110);
        col("TOTALGERAL", "Total", 90);
        break;
    case TTipoFaturamento::ClienteAnalitico:
        col("FK_CLIFOR", "Código", 60);
        col("NOMECLIENTE", "Nome Cliente", 180);
        col("NUMERONOTA", "Nota", 60);
        col("DATABASE", "Emitida/Cancelada", 100);
        col("FK_PRODUTO", "Código Produto", 80);
        col("DESCRICAORED", "Produto", 150);
        col("QUANTIDADE", "Quantidade", 70);
        col("PRECOMIL", "Valor Unitário", 80);
        col("TOTALITEM", "Total", 80);
        col("VALORICMS", "ICMS", 70);
        col("VLRIPI", "IPI", 70);
        break;
    case TTipoFaturamento::Dia:
        col("DATABASE", "Data Emissão", 100);
        col("DATABASE", "Emitidas/Canceladas", 110);
        col("NUMERONOTA", "Nota", 70);
        col("TOTALGERAL", "Valor", 90);
        col("VALORICMS", "ICMS", 80);
        col("VLRIPI", "IPI", 80);
        break;
    }
    // The order and seller columns, shown as their options ask.
    TKxClientDataSet* dados = m_handle->Dados();
    const bool cliente = ClienteWizard();
    struct TOpcional {
        const char* Campo;
        const char* Titulo;
        bool Visivel;
    };
    QVector<TOpcional> opcionais;
    const TOpcional pedido{"NUMEROPEDIDO", "Pedido", Pedido->isChecked()};
    const TOpcional codigo{"FK_VENDEDOR", cliente ? "Código Vendedor" : "Código  Vendedor", Vendedor->isChecked()};
    const TOpcional nome{"NOMEVENDEDOR", "Vendedor", Vendedor->isChecked()};
    if (cliente)
        opcionais = {codigo, nome, pedido};
    else
        opcionais = {pedido, codigo, nome};
    for (const TOpcional& opcional : opcionais) {
        if (!dados->FindField(QLatin1String(opcional.Campo)))
            continue;
        C coluna = C::SomenteLeitura(QLatin1String(opcional.Campo), QString::fromUtf8(opcional.Titulo), 90);
        coluna.Visible = opcional.Visivel;
        colunas.append(coluna);
    }
    dbgResultado->Columns() = colunas;
    dbgResultado->ColumnsChanged();
}

void TFrmFaturamentoNNF::tbsDadosShow()
{
    btnImprimir->hide();
    TKxDataSet* dados = m_handle->Dados();
    m_dsDados->SetDataSet(nullptr);
    if (m_filtros->Active())
        m_filtros->CheckBrowseMode();
    const QString operacoes = Operacoes();
    const int empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
    const QDate inicio = DTInicial->date();
    const QDate fim = DTFinal->date();
    switch (m_tipo) {
    case TTipoFaturamento::Produto:
        static_cast<TFaturamentoProdutoBHandle*>(m_handle.get())
            ->Processa(empresa, ProdutoInicial(), inicio, fim, ProdutoFinal(), Pedido->isChecked(),
                       Vendedor->isChecked(), Canceladas->isChecked(), operacoes);
        break;
    case TTipoFaturamento::Cliente:
        static_cast<TFaturamentoClienteBHandle*>(m_handle.get())
            ->Processa(empresa, ClienteInicial(), inicio, fim, 0, Vendedor->isChecked(), Pedido->isChecked(),
                       Canceladas->isChecked(), ChkTodosClientes->isChecked(), operacoes);
        break;
    case TTipoFaturamento::ClienteAnalitico:
        static_cast<TFaturamentoClienteAnaliticoBHandle*>(m_handle.get())
            ->Processa(empresa, ClienteInicial(), inicio, fim, 0, Vendedor->isChecked(), Pedido->isChecked(),
                       Canceladas->isChecked(), ChkTodosClientes->isChecked(), operacoes);
        break;
    case TTipoFaturamento::Dia:
        static_cast<TFaturamentoDiaBHandle*>(m_handle.get())
            ->Processa(empresa, Pedido->isChecked(), inicio, fim, Vendedor->isChecked(), Canceladas->isChecked(),
                       operacoes);
        break;
    }
    if (dados->IsEmpty())
        return;
    m_dsDados->SetDataSet(dados);
    dbgResultado->SetDataSource(m_dsDados);
    MontaColunas();
    btnImprimir->show();
}

bool TFrmFaturamentoNNF::PreparaImpressao()
{
    if (!m_relatorio->Conecta(m_handle->Dados()))
        return false;
    const TERPInfo* info = RunTimeSession()->GetERPInfo();
    m_relatorio->Prepara(dataI->text(), dataF->text(), info->NomeCooperador, info->NomeEmpresa);
    return true;
}

void TFrmFaturamentoNNF::ImprimirClick()
{
    if (!PreparaImpressao())
        return;
    if (Visualiza)
        Visualiza(m_relatorio->Gera(), TFaturamentoRelatorio::TituloImpressora(m_tipo));
}
