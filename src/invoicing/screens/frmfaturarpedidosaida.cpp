#include "frmfaturarpedidosaida.h"

#include "arquivoexclusivo.h"
#include "notahandle.h"
#include "notasaidafacade.h"

#include "checkacess.h"
#include "config.h"
#include "dm.h"
#include "empresa.h"
#include "formlauncher.h"
#include "grfrmpadraowizardpaginas.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmemo.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxwaitsink.h"
#include "nfeentrada.h"
#include "notadao.h"
#include "notasaida.h"
#include "pedidosaidaatendimentohandle.h"
#include "pedidosaidaatendimentoparanotahandle.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace frmfaturarpedidosaida {

using wizardpaginas::Coluna;
using wizardpaginas::Grade;

QString ConfigTexto(const QString& nome)
{
    return GetConfigGeral()->GetValue(nome).toString().trimmed();
}

// The question of a quantity beyond the schedule, as the system words it.
const QString kExcedeProgramacao =
    QStringLiteral("Quantidade informada excede a programação para até esta data. Deseja prosseguir utilizando\r\n"
                   "programações futuras ?");
const QString kNotasNaoSalvas = QStringLiteral(
    "Foi gerada uma ou mais Notas de Saída, se o processo for abandonado sem ser finalizado a(s) Nota(s) não "
    "será(ão) salva(s) . Confirma?");

// The note screen on a note in memory, as every screen opens another on an
// object: the object in the action's tag, "MODAL" in its hint.
void AbreNotaNaTela(TNotaSaida* nota)
{
    QAction* acao = DM() ? DM()->FindAction(QStringLiteral("actNotaSaida")) : nullptr;
    if (!acao)
        throw EKxError(QStringLiteral("-A tela de notas de saída não está disponível."));
    // Mode 2: a note made here, to be looked over before the wizard saves it.
    nota->setProperty("Parametro", 2);
    const QVariant tag = acao->data();
    const QString dica = acao->toolTip();
    acao->setData(QVariant::fromValue(static_cast<QObject*>(nota)));
    acao->setToolTip(QStringLiteral("MODAL"));
    try {
        acao->trigger();
    } catch (...) {
        acao->setData(tag);
        acao->setToolTip(dica);
        throw;
    }
    acao->setData(tag);
    acao->setToolTip(dica);
}

} // namespace frmfaturarpedidosaida

TfrmFaturarPedidoSaida::THooks TfrmFaturarPedidoSaida::Hooks{
    &frmfaturarpedidosaida::AbreNotaNaTela,
    [](TNotaSaida* nota) { TNotaSaidaFacade::Reimprimir(nota, true, true, nullptr, true); },
    [](qint64 nota) { VisualizaDanfeNFe(nota); },
};

void InstalaFaturarPedidoSaida()
{
    TPedidoSaidaAtendimentoParaNotaHandle::Hooks.AbreEnvioNFe = [](qint64 nota) { ExecutaEnvioNFe(nota); };
}

TfrmFaturarPedidoSaida::TfrmFaturarPedidoSaida(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_handle(std::make_unique<TPedidoSaidaAtendimentoHandle>())
    , m_filtro(std::make_unique<TKxClientDataSet>())
{
    setObjectName(QStringLiteral("frmFaturarPedidoSaida"));
    setWindowTitle(QStringLiteral("Atendimento de Pedidos Pendentes"));
    resize(900, 640);
    m_dsFiltro = new TKxDataSource(this);
    m_dsClientes = new TKxDataSource(this);
    m_dsPedidos = new TKxDataSource(this);
    m_dsItens = new TKxDataSource(this);
    m_dsNotas = new TKxDataSource(this);
    CriaPaginaInicial();
    CriaPaginaClientes();
    CriaPaginaPedidos();
    CriaPaginasNotas();
}

TfrmFaturarPedidoSaida::~TfrmFaturarPedidoSaida() = default;

QWidget* TfrmFaturarPedidoSaida::NovaPagina(const QString& caption, const char* nome)
{
    auto* pagina = new QWidget;
    pagina->setObjectName(QString::fromLatin1(nome));
    Pages->addTab(pagina, caption);
    return pagina;
}

void TfrmFaturarPedidoSaida::CriaPaginaInicial()
{
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Faturamento de Pedidos Pendentes"));
    Label2->setText(QStringLiteral(
        "Este processo efetua o atendimento de Pedidos Pendentes, gerando Notas, imprimindo e faturando."));
    auto* inicio = qobject_cast<QVBoxLayout*>(tsBegin->layout());
    if (!inicio)
        inicio = new QVBoxLayout(tsBegin);
    auto* filtros = new QGroupBox(QStringLiteral(" Filtros "), tsBegin);
    auto* campos = new QFormLayout(filtros);
    lcEmpresa = new TKxLocateCode(filtros);
    lcEmpresa->setObjectName(QStringLiteral("lcEmpresa"));
    lcEmpresa->SetCaption(QStringLiteral("Empresa"));
    lcEmpresa->LocateTable = QStringLiteral("AllEmpresas");
    lcEmpresa->SetLocateKeyField(QStringLiteral("PK_Empresas"));
    lcEmpresa->SetLocateSearchFields(QStringLiteral("NomeEmpresa"));
    campos->addRow(lcEmpresa);
    dtProgramados = new QDateEdit(filtros);
    dtProgramados->setObjectName(QStringLiteral("dtProgramados"));
    dtProgramados->setCalendarPopup(true);
    dtProgramados->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    campos->addRow(QStringLiteral("Programados Até"), dtProgramados);
    chkPedidoEspecifico = new QCheckBox(QStringLiteral("Pedido Específico"), filtros);
    chkPedidoEspecifico->setObjectName(QStringLiteral("chkPedidoEspecifico"));
    edtNumeroPedido = new QLineEdit(filtros);
    edtNumeroPedido->setObjectName(QStringLiteral("edtNumeroPedido"));
    edtNumeroPedido->setMaxLength(10);
    edtNumeroPedido->setEnabled(false);
    auto* pedido = new QHBoxLayout;
    pedido->addWidget(edtNumeroPedido);
    pedido->addWidget(chkPedidoEspecifico);
    campos->addRow(QStringLiteral("Número Pedido"), pedido);
    inicio->addWidget(filtros);
    lcSerie = new TKxLocateCode(tsBegin);
    lcSerie->setObjectName(QStringLiteral("lcSerie"));
    lcSerie->SetCaption(QStringLiteral("Série das Notas Fiscais a Serem Geradas"));
    lcSerie->LocateTable = QStringLiteral("FatSerieNota");
    lcSerie->SetLocateKeyField(QStringLiteral("PK_SerieNota"));
    lcSerie->SetLocateSearchFields(QStringLiteral("Descricao"));
    inicio->addWidget(lcSerie);
    chkAtendimentoAutomatico = new QCheckBox(QStringLiteral("Atendimento Automática"), tsBegin);
    chkAtendimentoAutomatico->setObjectName(QStringLiteral("chkAtendimentoAutomatico"));
    chkAtendimentoAutomatico->setChecked(true);
    inicio->addWidget(chkAtendimentoAutomatico);
    inicio->addStretch(1);
    connect(chkPedidoEspecifico, &QCheckBox::toggled, this,
            [this] { KxProtege([this] { PedidoEspecificoClick(); }); });
}

void TfrmFaturarPedidoSaida::CriaPaginaClientes()
{
    namespace ff = frmfaturarpedidosaida;
    tbsSelClientes = NovaPagina(QStringLiteral("Selecione os Clientes"), "tbsSelClientes");
    auto* layout = new QVBoxLayout(tbsSelClientes);
    grdClientes = ff::Grade(tbsSelClientes, "grdClientes", m_dsClientes,
                            {ff::Coluna("pk_CliFor", "Código", 70), ff::Coluna("nome", "Nome", 300),
                             ff::Coluna("CPF", "CNPJ", 130), ff::Coluna("CONDPAGTO", "Cond. Pagamento", 160)});
    grdClientes->SetCheckField(true);
    grdClientes->setEnabled(false);
    layout->addWidget(grdClientes, 1);
    auto* linha = new QHBoxLayout;
    chkTodosClientes = new QCheckBox(QStringLiteral("Todos os Clientes"), tbsSelClientes);
    chkTodosClientes->setObjectName(QStringLiteral("chkTodosClientes"));
    chkTodosClientes->setChecked(true);
    linha->addWidget(chkTodosClientes);
    edtLetraInicial = new QLineEdit(tbsSelClientes);
    edtLetraInicial->setObjectName(QStringLiteral("edtLetraInicial"));
    edtLetraInicial->setMaxLength(1);
    edtLetraInicial->setPlaceholderText(QStringLiteral("Letra Inicial"));
    edtLetraFinal = new QLineEdit(tbsSelClientes);
    edtLetraFinal->setObjectName(QStringLiteral("edtLetraFinal"));
    edtLetraFinal->setMaxLength(1);
    edtLetraFinal->setPlaceholderText(QStringLiteral("Letra Final"));
    btnFiltrar = new QPushButton(QStringLiteral("Filtrar"), tbsSelClientes);
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    for (QWidget* w : std::initializer_list<QWidget*>{edtLetraInicial, edtLetraFinal, btnFiltrar}) {
        w->setVisible(false);
        linha->addWidget(w);
    }
    linha->addStretch(1);
    lblQtdClientes = new QLabel(tbsSelClientes);
    lblQtdClientes->setObjectName(QStringLiteral("lblQtdClientes"));
    linha->addWidget(lblQtdClientes);
    layout->addLayout(linha);
    connect(chkTodosClientes, &QCheckBox::toggled, this, [this] { KxProtege([this] { TodosClientesClick(); }); });
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { KxProtege([this] { Filtrar(); }); });
    connect(edtLetraFinal, &QLineEdit::editingFinished, this, [this] { KxProtege([this] { Filtrar(); }); });
    grdClientes->OnAfterSelect = [this](TKxDbGrid* grade) {
        KxProtege([this, grade] {
            TKxClientDataSet* clientes = grade->DataSet();
            if (!clientes || clientes->IsEmpty())
                return;
            m_handle->SelecionaCliente(clientes->FieldByName(QStringLiteral("pk_cliFor"))->AsLargeInt(),
                                       grade->GetRowSelected());
        });
    };
}

void TfrmFaturarPedidoSaida::CriaPaginaPedidos()
{
    namespace ff = frmfaturarpedidosaida;
    tbsPedidos = NovaPagina(QStringLiteral("Pedidos Pendentes"), "tbsPedidos");
    auto* layout = new QVBoxLayout(tbsPedidos);
    grdPedidos = ff::Grade(tbsPedidos, "grdPedidos", m_dsPedidos,
                           {ff::Coluna("numero", "Número", 80), ff::Coluna("seuPedido", "Seu Pedido", 80),
                            ff::Coluna("nome", "Cliente", 200), ff::Coluna("CPF", "CNPJ", 120),
                            ff::Coluna("TotalGeral", "Total Pedido", 90),
                            ff::Coluna("StatusDescricao", "Status", 100), ff::Coluna("SLOT", "Estoque", 100),
                            ff::Coluna("dataGeracao", "Data Geração", 90)});
    layout->addWidget(grdPedidos, 1);
    grdItens = ff::Grade(tbsPedidos, "grdItens", m_dsItens,
                         {ff::Coluna("numeroItem", "Item", 40), ff::Coluna("fk_produto", "Produto", 100),
                          ff::Coluna("CodigoAlternativo", "Código Alternativo", 100),
                          ff::Coluna("quantProgramada", "Qtd. Programada", 90),
                          ff::Coluna("quantPendente", "Qtd. Pendente", 90),
                          ff::Coluna("quantAtendidaEst", "Qtd. Atend. Estoque", 90),
                          ff::Coluna("quantFaturar", "Qtd. Faturar", 90),
                          ff::Coluna("vlrUnitarioLiquido", "Vrl. Unitário", 90),
                          ff::Coluna("quantNecessaria", "Qtd. Necessária", 90),
                          ff::Coluna("quantidade", "Qtd. Pedida", 90),
                          ff::Coluna("quantFaturada", "Qtd. Já Faturada", 90)});
    layout->addWidget(grdItens, 1);
    auto* campos = new QHBoxLayout;
    edtUnidade = new QLineEdit(tbsPedidos);
    edtUnidade->setObjectName(QStringLiteral("edtUnidade"));
    edtUnidade->setReadOnly(true);
    edtUnidade->setMaximumWidth(60);
    edtQtdFaturar = new QLineEdit(tbsPedidos);
    edtQtdFaturar->setObjectName(QStringLiteral("edtQtdFaturar"));
    edtValorUnitario = new QLineEdit(tbsPedidos);
    edtValorUnitario->setObjectName(QStringLiteral("edtValorUnitario"));
    const auto rotulado = [this](const QString& texto, QWidget* w) {
        auto* caixa = new QVBoxLayout;
        caixa->addWidget(new QLabel(texto, tbsPedidos));
        caixa->addWidget(w);
        return caixa;
    };
    campos->addLayout(rotulado(QStringLiteral("Unidade"), edtUnidade));
    campos->addLayout(rotulado(QStringLiteral("Qtd. Faturar"), edtQtdFaturar));
    campos->addLayout(rotulado(QStringLiteral("Valor Unitário"), edtValorUnitario));
    memDescricao = new TKxMemo(tbsPedidos);
    memDescricao->setObjectName(QStringLiteral("memDescricao"));
    memDescricao->setReadOnly(true);
    memDescricao->setMaximumHeight(60);
    campos->addLayout(rotulado(QStringLiteral("Descrição do Produto"), memDescricao), 1);
    layout->addLayout(campos);
    auto* botoes = new QHBoxLayout;
    chkAgrupar = new QCheckBox(QStringLiteral("Tentar Agrupar Pedido"), tbsPedidos);
    chkAgrupar->setObjectName(QStringLiteral("chkAgrupar"));
    btnTentarAtender = new QPushButton(QStringLiteral("Tentar Atender"), tbsPedidos);
    btnTentarAtender->setObjectName(QStringLiteral("btnTentarAtender"));
    btnCancelarAtendimento = new QPushButton(QStringLiteral("Cancelar Atendimento"), tbsPedidos);
    btnCancelarAtendimento->setObjectName(QStringLiteral("btnCancelarAtendimento"));
    botoes->addWidget(chkAgrupar);
    botoes->addWidget(btnTentarAtender);
    botoes->addWidget(btnCancelarAtendimento);
    // The legend of the serving situations.
    const struct {
        const char* Texto;
        QColor Cor;
    } legendas[] = {{"Não Atendido Pelo Estoque", Qt::red},
                    {"Estoque Atende Parcialmente", Qt::blue},
                    {"Estoque Suficiente", Qt::darkGreen},
                    {"Serviço", QColor(64, 128, 128)},
                    {"Não Movimenta Estoque", QColor(0, 0, 128)}};
    for (const auto& legenda : legendas) {
        auto* rotulo = new QLabel(QString::fromUtf8(legenda.Texto), tbsPedidos);
        rotulo->setStyleSheet(QStringLiteral("color: %1").arg(legenda.Cor.name()));
        botoes->addWidget(rotulo);
    }
    // Each item row in the colour of its situation, as the legend reads.
    grdItens->OnRowTextColor = [this, legendas](int linha) {
        TKxDataSet* itens = m_handle ? m_handle->Itens() : nullptr;
        if (!itens || !itens->Active() || linha < 0 || linha >= itens->RecordCount())
            return QColor();
        switch (m_handle->SituacaoItem(linha)) {
        case TPedidoSaidaAtendimentoHandle::SituacaoNaoAtendido: return legendas[0].Cor;
        case TPedidoSaidaAtendimentoHandle::SituacaoParcial: return legendas[1].Cor;
        case TPedidoSaidaAtendimentoHandle::SituacaoSuficiente: return legendas[2].Cor;
        case TPedidoSaidaAtendimentoHandle::SituacaoServico: return legendas[3].Cor;
        default: return legendas[4].Cor;
        }
    };
    botoes->addStretch(1);
    lblQtdPedidos = new QLabel(tbsPedidos);
    lblQtdPedidos->setObjectName(QStringLiteral("lblQtdPedidos"));
    botoes->addWidget(lblQtdPedidos);
    layout->addLayout(botoes);

    connect(edtQtdFaturar, &QLineEdit::editingFinished, this, [this] { KxProtege([this] { QtdFaturarExit(); }); });
    connect(edtValorUnitario, &QLineEdit::editingFinished, this, [this] {
        KxProtege([this] {
            TKxDecimal valor;
            TKxDataSet* itens = m_handle->Itens();
            if (itens->IsEmpty() || !TKxDecimal::TryParse(edtValorUnitario->text(), &valor))
                return;
            itens->Edit();
            itens->FieldByName(QStringLiteral("vlrUnitarioLiquido"))->SetAsBCD(valor.Rescaled(6));
            m_handle->PostItem();
        });
    });
    connect(chkAgrupar, &QCheckBox::clicked, this, [this](bool marcado) {
        KxProtege([this, marcado] {
            TKxDataSet* pedidos = m_handle->Pedidos();
            if (!pedidos->Active() || pedidos->IsEmpty())
                return;
            pedidos->Edit();
            pedidos->FieldByName(QStringLiteral("Agrupado"))->SetAsString(marcado ? QStringLiteral("A")
                                                                                  : QStringLiteral("N"));
            pedidos->Post();
        });
    });
    connect(btnTentarAtender, &QPushButton::clicked, this, [this] { KxProtege([this] { TentarAtender(); }); });
    connect(btnCancelarAtendimento, &QPushButton::clicked, this,
            [this] { KxProtege([this] { CancelarAtendimento(); }); });
    grdItens->OnCellClick = [this](const TKxDbGridColumn&) { edtQtdFaturar->setFocus(); };

    // The screen follows the handle's sets: the order's grouping flag and the
    // item's fields, after the handle's own reaction to the move.
    TKxDataSet* pedidos = m_handle->Pedidos();
    auto rolagemPedidos = pedidos->AfterScroll;
    pedidos->AfterScroll = [this, rolagemPedidos](TKxClientDataSet* dados) {
        if (rolagemPedidos)
            rolagemPedidos(dados);
        if (!dados->Active() || dados->IsEmpty())
            return;
        chkAgrupar->setEnabled(dados->FieldByName(QStringLiteral("fk_condpagtoEspec"))->AsInteger() != 5);
        chkAgrupar->setChecked(dados->FieldByName(QStringLiteral("Agrupado"))->AsString() == QLatin1String("A"));
        MostraItem();
    };
    TKxDataSet* itens = m_handle->Itens();
    auto rolagemItens = itens->AfterScroll;
    itens->AfterScroll = [this, rolagemItens](TKxClientDataSet* dados) {
        if (rolagemItens)
            rolagemItens(dados);
        MostraItem();
    };
}

void TfrmFaturarPedidoSaida::CriaPaginasNotas()
{
    namespace ff = frmfaturarpedidosaida;
    const QVector<TKxDbGridColumn> colunas{ff::Coluna("nome", "Cliente", 300), ff::Coluna("CondPagto", "Cond. Pagto", 180),
                                           ff::Coluna("totalGeral", "Total Nota", 110)};
    tbsFaturando = NovaPagina(QStringLiteral("Notas Geradas"), "tbsFaturando");
    auto* layout = new QVBoxLayout(tbsFaturando);
    grdNotas = ff::Grade(tbsFaturando, "grdNotas", m_dsNotas, colunas);
    layout->addWidget(grdNotas, 1);
    layout->addWidget(new QLabel(QStringLiteral("As notas são agrupadas por:     Cliente, Desconto, Cond. Pagto, Cond. "
                                                "Pagto Especial, Desdobramento IPI, Op. Nota,\n"
                                                "Endereço de Entrega, Tipo Frete, Transportadora e Transp. Redespacho"),
                                 tbsFaturando));
    btnDetalhesNota = new QPushButton(QStringLiteral("Detalhes da Nota"), tbsFaturando);
    btnDetalhesNota->setObjectName(QStringLiteral("btnDetalhesNota"));
    layout->addWidget(btnDetalhesNota, 0, Qt::AlignRight);

    tbsImprimir = NovaPagina(QStringLiteral("Notas a Imprimir"), "tbsImprimir");
    auto* imprimir = new QVBoxLayout(tbsImprimir);
    grdNotasImprimir = ff::Grade(tbsImprimir, "grdNotasImprimir", m_dsNotas, colunas);
    imprimir->addWidget(grdNotasImprimir, 1);
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Próxima Nota:"), tbsImprimir));
    lblProximaNota = new QLabel(tbsImprimir);
    lblProximaNota->setObjectName(QStringLiteral("lblProximaNota"));
    linha->addWidget(lblProximaNota);
    chkImprimirNotas = new QCheckBox(QStringLiteral("Imprimir Notas"), tbsImprimir);
    chkImprimirNotas->setObjectName(QStringLiteral("chkImprimirNotas"));
    chkImprimirNotas->setChecked(true);
    linha->addWidget(chkImprimirNotas);
    linha->addStretch(1);
    btnPreviewNota = new QPushButton(QStringLiteral("Preview da Nota"), tbsImprimir);
    btnPreviewNota->setObjectName(QStringLiteral("btnPreviewNota"));
    linha->addWidget(btnPreviewNota);
    imprimir->addLayout(linha);

    tbsFinal = NovaPagina(QStringLiteral("Processo Terminado"), "tbsFinal");
    auto* fim = new QVBoxLayout(tbsFinal);
    lblTerminado = new QLabel(QStringLiteral("Processamento Terminado"), tbsFinal);
    lblTerminado->setObjectName(QStringLiteral("lblTerminado"));
    lblTerminado->setVisible(false);
    fim->addWidget(lblTerminado, 0, Qt::AlignCenter);

    connect(btnDetalhesNota, &QPushButton::clicked, this, [this] { KxProtege([this] { DetalhesNota(); }); });
    connect(btnPreviewNota, &QPushButton::clicked, this, [this] { KxProtege([this] { PreviewNota(); }); });
}

void TfrmFaturarPedidoSaida::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    for (const auto& [nome, tipo, tamanho] :
         {std::tuple<const char*, TFieldType, int>{"FK_EMPRESA", ftInteger, 0}, {"FK_SERIENOTA", ftString, 5}}) {
        TKxFieldDef campo;
        campo.Name = QString::fromLatin1(nome);
        campo.DataType = tipo;
        campo.Size = tamanho;
        m_filtro->FieldDefs().append(campo);
    }
    m_filtro->CreateDataSet();
    m_filtro->Append();
    m_filtro->FieldByName(QStringLiteral("FK_EMPRESA"))->SetAsInteger(empresa->GetFieldAsInteger(TEmpresa::PK_Empresas));
    const QString serie =
        empresa->GetPrefComercial()->GetFieldAsString(TPrefComercial::Fk_SerieNotaSaida).trimmed();
    if (!serie.isEmpty())
        m_filtro->FieldByName(QStringLiteral("FK_SERIENOTA"))->SetAsString(serie);
    m_dsFiltro->SetDataSet(m_filtro.get());
    lcEmpresa->SetDataSource(m_dsFiltro);
    lcEmpresa->SetDataField(QStringLiteral("FK_EMPRESA"));
    lcSerie->SetDataSource(m_dsFiltro);
    lcSerie->SetDataField(QStringLiteral("FK_SERIENOTA"));
    dtProgramados->setDate(GetDefaultConnection()->DATE());

    TCheckAcess* acesso = CheckAcess();
    m_podeImprimir = !acesso || !acesso->Ativo() || acesso->TemAcesso(QStringLiteral("actNotaSaidaEmissao"));
    chkImprimirNotas->setChecked(m_podeImprimir);
    chkImprimirNotas->setEnabled(m_podeImprimir);
    edtValorUnitario->setEnabled(frmfaturarpedidosaida::ConfigTexto(QStringLiteral("AlteraPrecoAtendPedVenda")) != QLatin1String("0"));
}

void TfrmFaturarPedidoSaida::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    m_notasNaoSalvas = false;
    if (frmfaturarpedidosaida::ConfigTexto(QStringLiteral("AutomatizaAtendPedVenda")) != QLatin1String("0")
        && !edtNumeroPedido->text().trimmed().isEmpty() && !Serie().isEmpty())
        KxProtege([this] { AutomatizaPedido(); });
}

void TfrmFaturarPedidoSaida::AutomatizaPedido()
{
    Navega(2);
    if (Pages->currentWidget() != tbsSelClientes)
        return;
    Navega(2);
}

QString TfrmFaturarPedidoSaida::Serie() const
{
    if (!m_filtro->Active())
        return {};
    m_filtro->CheckBrowseMode();
    return m_filtro->FieldByName(QStringLiteral("FK_SERIENOTA"))->AsString().trimmed();
}

void TfrmFaturarPedidoSaida::PedidoEspecificoClick()
{
    edtNumeroPedido->setEnabled(chkPedidoEspecifico->isChecked());
    if (!chkPedidoEspecifico->isChecked())
        edtNumeroPedido->clear();
}

void TfrmFaturarPedidoSaida::TodosClientesClick()
{
    const bool todos = chkTodosClientes->isChecked();
    grdClientes->setEnabled(!todos);
    for (QWidget* w : std::initializer_list<QWidget*>{edtLetraInicial, edtLetraFinal, btnFiltrar})
        w->setVisible(!todos);
    TKxDataSet* clientes = m_handle->Clientes();
    if (todos) {
        clientes->SetFiltered(false);
        clientes->OnFilterRecord = nullptr;
    } else if (clientes->Active()) {
        Filtrar();
    }
}

void TfrmFaturarPedidoSaida::Filtrar()
{
    // Names starting with either letter; the letters never reach a filter text.
    const QString inicial = edtLetraInicial->text().trimmed().left(1).toUpper();
    const QString ultima = edtLetraFinal->text().trimmed().left(1).toUpper();
    TKxDataSet* clientes = m_handle->Clientes();
    if (!clientes->Active())
        return;
    if (inicial.isEmpty() && ultima.isEmpty()) {
        clientes->SetFiltered(false);
        return;
    }
    clientes->OnFilterRecord = [inicial, ultima](TKxClientDataSet* dados) {
        const QString nome = dados->FieldByName(QStringLiteral("nome"))->AsString().trimmed().toUpper();
        return (!inicial.isEmpty() && nome.startsWith(inicial)) || (!ultima.isEmpty() && nome.startsWith(ultima));
    };
    clientes->SetFiltered(false);
    clientes->SetFiltered(true);
}

bool TfrmFaturarPedidoSaida::PodeAvancar(QWidget* nextPage)
{
    try {
        if (nextPage == tbsSelClientes) {
            m_handle->SetUsaProgramacao(true);
            m_handle->SetDataProgramacao(dtProgramados->date());
            m_filtro->CheckBrowseMode();
            m_handle->SetEmpresa(m_filtro->FieldByName(QStringLiteral("FK_EMPRESA"))->AsInteger());
            m_handle->SetAtendimentoAutomatico(chkAtendimentoAutomatico->isChecked());
            m_handle->SetPedidoEspecifico(0);
            if (Serie().isEmpty()) {
                Mensagem(QStringLiteral("Série inválida!"));
                return false;
            }
            if (chkPedidoEspecifico->isChecked()) {
                if (edtNumeroPedido->text().trimmed().isEmpty()) {
                    Mensagem(QStringLiteral("Informe o número do pedido específico!"));
                    return false;
                }
                if (!m_handle->LocalizaPedido(edtNumeroPedido->text())) {
                    Mensagem(QStringLiteral("Pedido específicado não encontrado!"));
                    return false;
                }
            }
            EntraClientes();
        } else if (nextPage == tbsPedidos) {
            if (!chkTodosClientes->isChecked() && m_handle->QtdClientesSelecionados() == 0) {
                Mensagem(QStringLiteral("Selecione os Clientes!"));
                return false;
            }
            EntraPedidos();
        } else if (nextPage == tbsFaturando) {
            m_handle->PostItem();
            if (!m_handle->ExisteItemAFaturar()) {
                Mensagem(QStringLiteral("Não existe Item a Faturar!"));
                return false;
            }
            EntraNotas();
        } else if (nextPage == tbsImprimir) {
            EntraImprimir();
        } else if (nextPage == tbsFinal) {
            EntraFinal();
        }
    } catch (...) {
        KxShowError(std::current_exception());
        return false;
    }
    return true;
}

void TfrmFaturarPedidoSaida::PaginaExibida(QWidget* sheet)
{
    if (sheet == tbsImprimir)
        DesabilitaBotoes({bwVoltar, bwCancelar});
    else if (sheet == tbsFinal)
        lblTerminado->setVisible(true);
}

void TfrmFaturarPedidoSaida::EntraClientes()
{
    m_handle->SetModeloDocto(TNotaDAO::GetModeloSerie(Serie()));
    m_handle->PesquisarClientes();
    m_dsClientes->SetDataSet(m_handle->Clientes());
    grdClientes->Rebind();
    lblQtdClientes->setText(QString::number(m_handle->Clientes()->RecordCount()) + QStringLiteral(" cliente(s)"));
}

void TfrmFaturarPedidoSaida::EntraPedidos()
{
    m_handle->SetTodosClientes(chkTodosClientes->isChecked());
    m_handle->PesquisarPedidos();
    m_dsPedidos->SetDataSet(m_handle->Pedidos());
    m_dsItens->SetDataSet(m_handle->Itens());
    grdPedidos->Rebind();
    grdItens->Rebind();
    lblQtdPedidos->setText(QString::number(m_handle->Pedidos()->RecordCount()) + QStringLiteral(" pedido(s)"));
    m_handle->Pedidos()->First();
}

void TfrmFaturarPedidoSaida::EntraNotas()
{
    m_handle->GeraItensNotas(Serie());
    m_dsNotas->SetDataSet(m_handle->ParaNota()->Notas());
    grdNotas->Rebind();
    grdNotasImprimir->Rebind();
    m_notasNaoSalvas = m_handle->ParaNota()->QtdNotas() > 0;
}

void TfrmFaturarPedidoSaida::EntraImprimir()
{
    lblProximaNota->setText(TNotaSaidaFacade::GetProximoNumeroNota(m_handle->Empresa(), Serie()));
    m_handle->ParaNota()->SalvaNotas();
    m_notasNaoSalvas = false;
}

void TfrmFaturarPedidoSaida::EntraFinal()
{
    // The lock is held from before the first note is issued until the last is done.
    std::unique_ptr<TArquivoExclusivo> trava = TNotaHandle::AbreArquivoExclusivo(Serie());
    if (trava && chkImprimirNotas->isChecked()) {
        try {
            m_handle->ParaNota()->ImprimeNotas();
        } catch (...) {
            trava.reset();
            KxShowError(std::current_exception());
        }
    }
}

void TfrmFaturarPedidoSaida::MostraItem()
{
    TKxDataSet* itens = m_handle->Itens();
    if (!itens->Active() || itens->IsEmpty()) {
        edtUnidade->clear();
        memDescricao->clear();
        edtQtdFaturar->clear();
        edtValorUnitario->clear();
        return;
    }
    edtUnidade->setText(itens->FieldByName(QStringLiteral("fk_unidadeFisica"))->AsString());
    memDescricao->setPlainText(itens->FieldByName(QStringLiteral("descricao"))->AsString());
    edtQtdFaturar->setText(itens->FieldByName(QStringLiteral("quantFaturar"))->DisplayText());
    edtValorUnitario->setText(itens->FieldByName(QStringLiteral("vlrUnitarioLiquido"))->DisplayText());
}

void TfrmFaturarPedidoSaida::QtdFaturarExit()
{
    TKxDataSet* itens = m_handle->Itens();
    TKxDecimal quantidade;
    if (!itens->Active() || itens->IsEmpty() || !TKxDecimal::TryParse(edtQtdFaturar->text(), &quantidade))
        return;
    if (quantidade == itens->FieldByName(QStringLiteral("quantFaturar"))->AsBCD())
        return;
    itens->Edit();
    itens->FieldByName(QStringLiteral("quantFaturar"))->SetAsBCD(quantidade.Rescaled(6));
    m_handle->ReatendeItem();
    MostraItem();
    if (itens->FieldByName(QStringLiteral("quantFaturar"))->AsBCD()
            > itens->FieldByName(QStringLiteral("quantProgramada"))->AsBCD()
        && Pergunta(frmfaturarpedidosaida::kExcedeProgramacao) == IDNO)
        edtQtdFaturar->setFocus();
}

void TfrmFaturarPedidoSaida::TentarAtender()
{
    int atendidos = 0;
    {
        TKxWaitGuard espera(QStringLiteral("Aguarde..."));
        atendidos = m_handle->TentaAtenderPedido();
    }
    MostraItem();
    // Said plainly, so that an order the stock cannot serve is not taken for served.
    Mensagem(atendidos > 0
                 ? QStringLiteral("Tentativa de Atendimento efetuada: %1 item(ns) atendido(s).").arg(atendidos)
                 : QStringLiteral("Tentativa de Atendimento efetuada: nenhum item pôde ser atendido."));
}

void TfrmFaturarPedidoSaida::CancelarAtendimento()
{
    m_handle->CancelaAtendimento();
    MostraItem();
    Mensagem(QStringLiteral("Atendimento Cancelado"));
}

void TfrmFaturarPedidoSaida::DetalhesNota()
{
    TNotaSaida* nota = m_handle->ParaNota()->NotaAtual();
    if (nota && Hooks.DetalhesNota)
        Hooks.DetalhesNota(nota);
}

void TfrmFaturarPedidoSaida::PreviewNota()
{
    TNotaSaida* atual = m_handle->ParaNota()->NotaAtual();
    if (!atual)
        return;
    const qint64 chave = atual->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    if (TNotaDAO::GetModeloSerie(Serie()) == QLatin1String("55")) {
        if (Hooks.PreviewNFe)
            Hooks.PreviewNFe(chave);
        return;
    }
    TNotaSaida nota;
    if (!nota.LoadByPk(chave) || nota.IsEmpty())
        throw EKxError(QStringLiteral("-Nota %1 não encontrada.").arg(chave));
    if (Hooks.PreviewNota)
        Hooks.PreviewNota(&nota);
}

void TfrmFaturarPedidoSaida::closeEvent(QCloseEvent* event)
{
    if (m_notasNaoSalvas && Pergunta(frmfaturarpedidosaida::kNotasNaoSalvas) != IDYES) {
        event->ignore();
        return;
    }
    TGRFrmPadraoWizard::closeEvent(event);
}

void TfrmFaturarPedidoSaida::Executa(int empresa, const QString& numeroPedido)
{
    TfrmFaturarPedidoSaida form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.CreateForm();
    if (empresa > 0) {
        form.m_filtro->Edit();
        form.m_filtro->FieldByName(QStringLiteral("FK_EMPRESA"))->SetAsInteger(empresa);
    }
    if (!numeroPedido.trimmed().isEmpty()) {
        form.chkPedidoEspecifico->setChecked(true);
        form.edtNumeroPedido->setText(numeroPedido.trimmed());
    }
    KxExecModal(&form);
}
