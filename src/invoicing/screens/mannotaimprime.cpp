#include "mannotaimprime.h"

#include "contratoexportacaohandle.h"
#include "notasaidafacade.h"

#include "erpinfo.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxsysutils.h"
#include "kxwaitsink.h"
#include "nfelistatela.h"
#include "notasaida.h"
#include "pedidonotamensagem.h"
#include "runtimesession.h"
#include "selecionaimpressaonota.h"
#include "sqlcomando.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace mannotaimprime {

const QString kPosicione = QString::fromUtf8("Posicione o Formulário de Nota.\r\nContinuar?");

TKxDbGridColumn Coluna(const char* campo, const QString& titulo, int largura)
{
    return TKxDbGridColumn::SomenteLeitura(QString::fromLatin1(campo), titulo, largura);
}

QVector<TKxDbGridColumn> ColunasNotas()
{
    return {Coluna("FK_CLIFOR", QString::fromUtf8("Cód.Cliente"), 80), Coluna("NOME", QStringLiteral("Nome"), 300),
            Coluna("DATAGERACAO", QString::fromUtf8("Dt.Geração"), 90),
            Coluna("HORAGERACAO", QString::fromUtf8("Hr. Geração"), 80)};
}

TKxLocateCode* Localizador(QWidget* pai, const char* nome, const QString& rotulo, const QString& tabela,
                           const QString& chave, const QString& busca)
{
    auto* campo = new TKxLocateCode(pai);
    campo->setObjectName(QString::fromLatin1(nome));
    campo->SetCaption(rotulo);
    campo->LocateTable = tabela;
    campo->SetLocateKeyField(chave);
    campo->SetLocateSearchFields(busca);
    return campo;
}

// The notes list copied into memory: the issued notes leave the pending list
// the moment they are billed, and the last page still shows them.
std::unique_ptr<TKxClientDataSet> Copia(TKxClientDataSet* origem)
{
    auto copia = std::make_unique<TKxClientDataSet>();
    for (int i = 0; i < origem->FieldCount(); ++i) {
        TKxFieldDef def;
        def.Name = origem->Fields(i)->FieldName();
        def.DataType = origem->Fields(i)->DataType();
        def.Size = origem->Fields(i)->Size();
        copia->FieldDefs().append(def);
    }
    copia->CreateDataSet();
    const TKxBookmark atual = origem->GetBookmark();
    for (origem->First(); !origem->Eof(); origem->Next()) {
        copia->Append();
        for (int i = 0; i < origem->FieldCount(); ++i)
            copia->Fields(i)->SetValue(origem->Fields(i)->Value());
        copia->Post();
    }
    origem->GotoBookmark(atual);
    copia->MergeChangeLog();
    return copia;
}

// Notes brought in from the outside order system go back to it once issued.
void ExportaSeImportada(TNotaSaida& nota)
{
    TPedidoNotaMensagem* mensagens = nota.GetMensagens();
    if (!mensagens || mensagens->IsEmpty())
        return;
    mensagens->First();
    if (mensagens->GetFieldAsString(TPedidoNotaMensagem::obs).trimmed() != QLatin1String("1") ||
        mensagens->GetFieldAsString(TPedidoNotaMensagem::mensagem).trimmed() != QLatin1String("Nota Importada") ||
        mensagens->GetFieldAsInteger(TPedidoNotaMensagem::ordem) != 1)
        return;
    TContratoExportacaoHandle::ExportaRegistro(
        QStringLiteral("NotaVenda"), {QStringLiteral("codcli"), QStringLiteral("ordemVenda"), QStringLiteral("numeroNota")},
        {nota.GetFieldAsString(TPedidoNota::fk_clifor), nota.GetFieldAsString(TNotaSaida::seuPedido).trimmed(),
         nota.GetFieldAsString(TPedidoNota::numero).trimmed()},
        20);
}

}  // namespace mannotaimprime

using namespace mannotaimprime;

TmanNotaImprime::TEmissor TmanNotaImprime::Emissor;

TmanNotaImprime::TmanNotaImprime(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_registro(std::make_unique<TKxClientDataSet>())
{
    setObjectName(QStringLiteral("manNotaImprime"));
    setWindowTitle(QStringLiteral("Imprimir Nota"));
    resize(760, 560);
    m_dsRegistro = new TKxDataSource(this);
    m_dsNotas = new TKxDataSource(this);
    m_dsImpressa = new TKxDataSource(this);
    // The program's default printer before the print dialog changes it.
    m_impressoraPadrao = GetDefaultPrinterName();

    for (const auto& [nome, tipo, tamanho] :
         {std::tuple{"pk_empresa", ftInteger, 0}, std::tuple{"FK_CLIFORInicio", ftInteger, 0},
          std::tuple{"FK_CLIFORFinal", ftInteger, 0}, std::tuple{"fk_serienota", ftString, 5}}) {
        TKxFieldDef def;
        def.Name = QString::fromLatin1(nome);
        def.DataType = tipo;
        def.Size = tamanho;
        m_registro->FieldDefs().append(def);
    }

    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Emissão de Notas Fiscais"));
    auto* campos = new QGridLayout;
    pk_Empresa = Localizador(tsBegin, "pk_Empresa", QStringLiteral("Empresa"), QStringLiteral("AllEmpresas"),
                             QStringLiteral("PK_Empresas"), QStringLiteral("Nome"));
    pk_Empresa->SetLocateSearchFields(QStringLiteral("NomeEmpresa"));
    pk_Empresa->setEnabled(false);
    campos->addWidget(pk_Empresa, 0, 0, 1, 2);

    chkFiltroGeracao = new QCheckBox(QString::fromUtf8("Filtrar por Data de Geração"), tsBegin);
    chkFiltroGeracao->setObjectName(QStringLiteral("chkFiltroGeracao"));
    grbGeracao = new QGroupBox(QString::fromUtf8(" Intervalo de Data de Geração "), tsBegin);
    auto* geracao = new QHBoxLayout(grbGeracao);
    for (auto [edit, nome, rotulo] : {std::tuple{&dtGeracaoInicio, "dtGeracaoInicio", "Inicio"},
                                      std::tuple{&dtGeracaoFinal, "dtGeracaoFinal", "Final"}}) {
        *edit = new QDateEdit(grbGeracao);
        (*edit)->setObjectName(QString::fromLatin1(nome));
        (*edit)->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        (*edit)->setCalendarPopup(true);
        geracao->addWidget(new QLabel(QString::fromLatin1(rotulo), grbGeracao));
        geracao->addWidget(*edit);
    }
    campos->addWidget(chkFiltroGeracao, 1, 0);
    campos->addWidget(grbGeracao, 2, 0);

    chkbFiltroCliente = new QCheckBox(QStringLiteral("Filtrar por Cliente"), tsBegin);
    chkbFiltroCliente->setObjectName(QStringLiteral("chkbFiltroCliente"));
    grbCliente = new QGroupBox(QStringLiteral(" Intervalo de Clientes "), tsBegin);
    auto* clientes = new QVBoxLayout(grbCliente);
    const QString condicaoCliente = QStringLiteral("Cliente = '1' and  Situacao = 'A'");
    FK_CLIFORInicio = Localizador(grbCliente, "FK_CLIFORInicio", QStringLiteral("Inicio"), QStringLiteral("AllCliFor"),
                                  QStringLiteral("Pk_CliFor"), QStringLiteral("Nome"));
    FK_CLIFORFinal = Localizador(grbCliente, "FK_CLIFORFinal", QStringLiteral("Final"), QStringLiteral("AllCliFor"),
                                 QStringLiteral("Pk_CliFor"), QStringLiteral("Nome"));
    for (TKxLocateCode* cliente : {FK_CLIFORInicio, FK_CLIFORFinal}) {
        cliente->SetLocateWhere(condicaoCliente);
        clientes->addWidget(cliente);
    }
    campos->addWidget(chkbFiltroCliente, 1, 1);
    campos->addWidget(grbCliente, 2, 1);

    fk_serie = Localizador(tsBegin, "fk_serie", QString::fromUtf8("Série das Notas Fiscais a Serem Geradas"),
                           QStringLiteral("FatSerieNota"), QStringLiteral("pk_serienota"), QStringLiteral("Descricao"));
    campos->addWidget(fk_serie, 3, 0, 1, 2);
    Ordem = new QComboBox(tsBegin);
    Ordem->setObjectName(QStringLiteral("Ordem"));
    Ordem->addItem(QString::fromUtf8("Data de Geração"), QStringLiteral("dataGeracao,horaGeracao"));
    Ordem->addItem(QString::fromUtf8("Código de Cliente"), QStringLiteral("pk_cliFor"));
    Ordem->addItem(QStringLiteral("Nome de Cliente"), QStringLiteral("nome"));
    TipoImpressao = new QComboBox(tsBegin);
    TipoImpressao->setObjectName(QStringLiteral("TipoImpressao"));
    TipoImpressao->addItem(QStringLiteral("Com pausa a cada nota"), QStringLiteral("pausada"));
    TipoImpressao->addItem(QString::fromUtf8("Contínua"), QStringLiteral("continua"));
    campos->addWidget(new QLabel(QString::fromUtf8("Ordenação"), tsBegin), 4, 0);
    campos->addWidget(new QLabel(QString::fromUtf8("Tipo de Impressão"), tsBegin), 4, 1);
    campos->addWidget(Ordem, 5, 0);
    campos->addWidget(TipoImpressao, 5, 1);
    btnSelecionar = new QPushButton(QString::fromUtf8("Selecionar Layout de Impressão"), tsBegin);
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    ChkImprimirRPS = new QCheckBox(QStringLiteral("Imprimir RPS"), tsBegin);
    ChkImprimirRPS->setObjectName(QStringLiteral("ChkImprimirRPS"));
    ChkImprimirRPS->hide();
    campos->addWidget(btnSelecionar, 6, 0);
    campos->addWidget(ChkImprimirRPS, 6, 1);
    auto* inicio = static_cast<QVBoxLayout*>(tsBegin->layout());
    inicio->addLayout(campos);
    inicio->addStretch(1);

    tbsNotasEmitir = new QWidget;
    tbsNotasEmitir->setObjectName(QStringLiteral("tbsNotasEmitir"));
    auto* emitir = new QVBoxLayout(tbsNotasEmitir);
    dbg = new TKxDbGrid(tbsNotasEmitir);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->SetDataSource(m_dsNotas);
    TKxDbGridColumn marca;
    marca.FieldName = QStringLiteral("Check");
    marca.Title = QStringLiteral("Seleciona");
    marca.Width = 60;
    marca.Alignment = Qt::AlignCenter;
    dbg->Columns() = QVector<TKxDbGridColumn>{marca} + ColunasNotas();
    dbg->ColumnsChanged();
    dbg->SetCheckField(true);
    dbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    emitir->addWidget(dbg, 1);
    auto* rodape = new QHBoxLayout;
    btTodas = new QPushButton(QStringLiteral("Selecionar Todas"), tbsNotasEmitir);
    btTodas->setObjectName(QStringLiteral("btTodas"));
    ProximaNota = new QLineEdit(tbsNotasEmitir);
    ProximaNota->setObjectName(QStringLiteral("ProximaNota"));
    ProximaNota->setReadOnly(true);
    ProximaNota->setMaximumWidth(120);
    rodape->addWidget(btTodas);
    rodape->addStretch(1);
    rodape->addWidget(new QLabel(QString::fromUtf8("Próxima Seqüencia"), tbsNotasEmitir));
    rodape->addWidget(ProximaNota);
    emitir->addLayout(rodape);
    Pages->addTab(tbsNotasEmitir, QStringLiteral("Selecione as Notas a Emitir"));

    tbsImpressao = new QWidget;
    tbsImpressao->setObjectName(QStringLiteral("tbsImpressao"));
    auto* impressao = new QVBoxLayout(tbsImpressao);
    dbgImpressa = new TKxDbGrid(tbsImpressao);
    dbgImpressa->setObjectName(QStringLiteral("dbgImpressa"));
    dbgImpressa->SetDataSource(m_dsImpressa);
    dbgImpressa->Columns() = ColunasNotas();
    dbgImpressa->ColumnsChanged();
    dbgImpressa->setEditTriggers(QAbstractItemView::NoEditTriggers);
    impressao->addWidget(dbgImpressa, 1);
    lblErro = new QLabel(tbsImpressao);
    lblErro->setObjectName(QStringLiteral("lblErro"));
    lblErro->setWordWrap(true);
    lblErro->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    lblErro->hide();
    impressao->addWidget(lblErro);
    Pages->addTab(tbsImpressao, QString::fromUtf8("Impressão"));

    const auto filtro = [](QCheckBox* caixa, QGroupBox* grupo) {
        grupo->setEnabled(caixa->isChecked());
    };
    connect(chkFiltroGeracao, &QCheckBox::toggled, this, [=, this] { filtro(chkFiltroGeracao, grbGeracao); });
    connect(chkbFiltroCliente, &QCheckBox::toggled, this, [=, this] { filtro(chkbFiltroCliente, grbCliente); });
    filtro(chkFiltroGeracao, grbGeracao);
    filtro(chkbFiltroCliente, grbCliente);
    connect(btnSelecionar, &QPushButton::clicked, this,
            [this] { KxProtege([this] { btnSelecionarClick(); }); });
    connect(btTodas, &QPushButton::clicked, this, [this] { KxProtege([this] { MarcaTodas(); }); });
}

TmanNotaImprime::~TmanNotaImprime()
{
    m_dsNotas->SetDataSet(nullptr);
    m_dsImpressa->SetDataSet(nullptr);
    m_dsRegistro->SetDataSet(nullptr);
    SetDefaultPrinter(m_impressoraPadrao);
}

void TmanNotaImprime::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_registro->CreateDataSet();
    m_registro->Append();
    m_registro->FieldByName(QStringLiteral("pk_empresa"))->SetAsInteger(RunTimeSession()->GetERPInfo()->IdEmpresa);
    m_dsRegistro->SetDataSet(m_registro.get());
    pk_Empresa->SetDataSource(m_dsRegistro);
    pk_Empresa->SetDataField(QStringLiteral("pk_empresa"));
    FK_CLIFORInicio->SetDataSource(m_dsRegistro);
    FK_CLIFORInicio->SetDataField(QStringLiteral("FK_CLIFORInicio"));
    FK_CLIFORFinal->SetDataSource(m_dsRegistro);
    FK_CLIFORFinal->SetDataField(QStringLiteral("FK_CLIFORFinal"));
    fk_serie->SetDataSource(m_dsRegistro);
    fk_serie->SetDataField(QStringLiteral("fk_serienota"));
}

void TmanNotaImprime::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    if (ModoServico()) {
        btnSelecionar->setText(QStringLiteral("Selecionar Impressora"));
        ProximaNota->hide();
        ChkImprimirRPS->show();
    }
    m_ativado = true;
}

bool TmanNotaImprime::ModoServico() const
{
    return Acao && Acao->objectName() == QLatin1String("actEmissaoNotaEletronica");
}

TKxClientDataSet* TmanNotaImprime::Notas() const
{
    return m_notas.get();
}

QString TmanNotaImprime::Serie() const
{
    return m_registro->Active() ? m_registro->FieldByName(QStringLiteral("fk_serienota"))->AsString().trimmed()
                                : QString();
}

qint64 TmanNotaImprime::Cliente(const char* campo) const
{
    return m_registro->Active() ? m_registro->FieldByName(QString::fromLatin1(campo))->AsLargeInt() : 0;
}

void TmanNotaImprime::btnSelecionarClick()
{
    const QString serie = Serie();
    if (serie.isEmpty()) {
        Mensagem(QString::fromUtf8("Informe a Série!"), 0);
        fk_serie->setFocus();
        return;
    }
    const int empresa = m_registro->FieldByName(QStringLiteral("pk_empresa"))->AsInteger();
    TSelecaoImpressaoNota selecao;
    selecao.IssueDate = GetDefaultConnection()->DATETIME().date();
    m_dataLimite = TNotaSaidaDAO::GetDataLimiteSerie(empresa, serie);
    m_proximoNumero = TNotaSaidaFacade::GetProximoNumeroNota(empresa, serie);
    selecao.NextNumber = m_proximoNumero;
    selecao.GroupName = QStringLiteral("NF SAIDA (COMPLETO)");
    selecao.EnablePrinter = true;
    selecao.CheckDate = true;
    selecao.LastIssueDate = m_dataLimite;
    if (!SelecionaImpressaoNota(selecao))
        return;
    m_escolha.Layout = selecao.LayoutKey;
    m_escolha.Impressora = selecao.PrinterName;
    m_escolha.TipoImpressora = selecao.PrinterKind;
    m_escolha.IndiceImpressora = selecao.PrinterIndex;
    m_escolha.DataEmissao = selecao.IssueDate;
}

bool TmanNotaImprime::PodeAvancar(QWidget* nextPage)
{
    if (nextPage == tbsNotasEmitir) {
        m_registro->CheckBrowseMode();
        m_registro->Edit();
        bool pode = true;
        const auto recusa = [&pode](const char* texto) {
            Mensagem(QString::fromUtf8(texto), 0);
            pode = false;
        };
        if (m_escolha.Layout.isEmpty() && !ModoServico())
            recusa("Informe o Layout e demais dados para Impressão !");
        if (m_registro->FieldByName(QStringLiteral("pk_empresa"))->AsInteger() == 0)
            recusa("Informe a Empresa!");
        if (Serie().isEmpty())
            recusa("Informe a Série!");
        if (chkFiltroGeracao->isChecked()) {
            if (!dtGeracaoInicio->date().isValid())
                recusa("Data inicial inválida!");
            else if (!dtGeracaoFinal->date().isValid() || dtGeracaoInicio->date() > dtGeracaoFinal->date())
                recusa("Data final inválida!");
        }
        if (chkbFiltroCliente->isChecked()) {
            const qint64 inicio = Cliente("FK_CLIFORInicio");
            const qint64 final = Cliente("FK_CLIFORFinal");
            if (inicio == 0)
                recusa("Cliente inicial inválido!");
            else if (final == 0 || final < inicio)
                recusa("Cliente final inválido!");
        }
        return pode;
    }
    if (nextPage == tbsImpressao && dbg->SelectedCount() == 0) {
        Mensagem(QStringLiteral("Selecione as notas a serem impressas!"), 0);
        return false;
    }
    return true;
}

void TmanNotaImprime::PaginaExibida(QWidget* sheet)
{
    if (!m_ativado)
        return;
    if (sheet == tbsNotasEmitir && PaginaAnterior() == tsBegin)
        KxProtege([this] { tbsNotasEmitirShow(); });
    else if (sheet == tbsImpressao)
        tbsImpressaoShow();
}

void TmanNotaImprime::tbsNotasEmitirShow()
{
    const bool porData = chkFiltroGeracao->isChecked();
    const bool porCliente = chkbFiltroCliente->isChecked();
    m_dsNotas->SetDataSet(nullptr);
    m_notas = TNotaSaidaFacade::SqlNotasEmitir(m_registro->FieldByName(QStringLiteral("pk_empresa"))->AsInteger(),
                                               Serie(), porCliente ? int(Cliente("FK_CLIFORInicio")) : 0,
                                               porCliente ? int(Cliente("FK_CLIFORFinal")) : 0,
                                               porData ? dtGeracaoInicio->date() : QDate(),
                                               porData ? dtGeracaoFinal->date() : QDate())
                  .CriaQuery();
    m_notas->Open();
    QString ordem = Ordem->currentData().toString();
    ordem.replace(QLatin1String("pk_cliFor"), QLatin1String("FK_CLIFOR"));
    m_notas->SetIndexFieldNames(ordem.replace(QLatin1Char(','), QLatin1Char(';')));
    m_notas->First();
    m_dsNotas->SetDataSet(m_notas.get());
    dbg->Rebind();
    dbg->SelectAllRows(false);
    ProximaNota->setText(m_proximoNumero);
}

void TmanNotaImprime::MarcaTodas()
{
    TKxClientDataSet* lista = dbg->DataSet();
    if (!lista || !lista->Active())
        return;
    const TKxBookmark atual = lista->GetBookmark();
    dbg->SelectAllRows(true);
    lista->GotoBookmark(atual);
}

void TmanNotaImprime::Emite(qint64 chave)
{
    TNotaSaida nota;
    nota.LoadByPk(chave);
    if (Emissor) {
        Emissor(&nota, m_escolha, ModoServico(), ChkImprimirRPS->isChecked());
    } else if (ModoServico()) {
        TNotaSaidaFacade::FaturarComNumero(&nota, m_escolha.Layout, m_escolha.Impressora, m_escolha.TipoImpressora,
                                           m_escolha.IndiceImpressora, m_escolha.DataEmissao,
                                           ChkImprimirRPS->isChecked());
    } else {
        TNotaSaidaFacade::ImprimirComData(&nota, m_escolha.Layout, m_escolha.Impressora, m_escolha.TipoImpressora,
                                          m_escolha.IndiceImpressora, m_escolha.DataEmissao);
    }
    // The note counts as issued only once its own transaction committed.
    m_impressas << chave;
    ExportaSeImportada(nota);
}

void TmanNotaImprime::MostraImpressas()
{
    if (!m_copia)
        return;
    m_copia->SetFiltered(false);
    m_copia->OnFilterRecord = [this](TKxClientDataSet* linha) {
        return m_impressas.contains(linha->FieldByName(QStringLiteral("PK_PEDIDONOTA"))->AsLargeInt());
    };
    m_copia->SetFiltered(true);
    // In the order the notes were issued.
    m_copia->SetIndexFieldNames(QStringLiteral("PK_PEDIDONOTA"));
    m_copia->First();
    m_dsImpressa->SetDataSet(m_copia.get());
    dbgImpressa->Rebind();
}

void TmanNotaImprime::tbsImpressaoShow()
{
    // Only a list of notes to issue starts a run.
    if (!m_notas || !m_notas->Active())
        return;
    DesabilitaBotoes({bwVoltar, bwCancelar});
    m_impressas.clear();
    lblErro->clear();
    lblErro->hide();
    m_dsImpressa->SetDataSet(nullptr);
    m_copia = Copia(m_notas.get());
    MostraImpressas();
    if (Pergunta(kPosicione) != IDYES)
        return;

    QList<qint64> chaves;
    const TKxBookmark atual = m_notas->GetBookmark();
    for (const TKxBookmark marca : dbg->SelectedBookmarks()) {
        m_notas->GotoBookmark(marca);
        chaves << m_notas->FieldByName(QStringLiteral("PK_PEDIDONOTA"))->AsLargeInt();
    }
    m_notas->GotoBookmark(atual);
    // Issued in ascending key order whatever order the list was shown in.
    std::sort(chaves.begin(), chaves.end());

    TKxWaitGuard espera(QStringLiteral("Imprimindo..."), chaves.size());
    try {
        for (int i = 0; i < chaves.size(); ++i) {
            Emite(chaves[i]);
            if (TipoImpressao->currentData().toString() == QLatin1String("pausada") && i + 1 < chaves.size() &&
                Pergunta(kPosicione) != IDYES)
                break;
            KxWaitStep();
        }
    } catch (...) {
        espera.Hide();
        MostraImpressas();
        try {
            std::rethrow_exception(std::current_exception());
        } catch (const EKxError& erro) {
            lblErro->setText(erro.Message().startsWith(QLatin1Char('-')) ? erro.Message().mid(1) : erro.Message());
            lblErro->show();
        } catch (...) {
        }
        KxShowError(std::current_exception());
        return;
    }
    espera.Hide();
    MostraImpressas();
}
