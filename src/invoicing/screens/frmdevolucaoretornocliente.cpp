#include "frmdevolucaoretornocliente.h"

#include "frmdevolucaoretornoeditaritem.h"
#include "frmdevolucaoretornoselfornecedores.h"

#include "arquivoexclusivo.h"
#include "notahandle.h"
#include "notasaidafacade.h"
#include "retornodevolucaoclientehandle.h"

#include "dm.h"
#include "empresa.h"
#include "grfrmpadraowizardpaginas.h"
#include "itemnotasaida.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxdbmemo.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "kxsearchsql.h"
#include "kxwaitsink.h"
#include "lookupform.h"
#include "msgstack.h"
#include "nfeentrada.h"
#include "notadao.h"
#include "notasaida.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmdevolucaoretornocliente {

const QString kPendente = QStringLiteral("-Quantidade a Faturar superior a quantidade pendente!");

// Runs actNotaSaida on the note: the object in its tag, the hint given; the
// tag's answer is read before both are cleared, whatever the screen did.
int ExecutaNotaSaida(TNotaSaida* nota, const QString& dica)
{
    QAction* acao = DM() ? DM()->FindAction(QStringLiteral("actNotaSaida")) : nullptr;
    if (!acao)
        throw EKxError(QStringLiteral("-A tela de notas de saída não está disponível."));
    acao->setData(QVariant::fromValue(static_cast<QObject*>(nota)));
    acao->setToolTip(dica);
    int resposta = -2;
    try {
        acao->trigger();
        bool ok = false;
        const int valor = acao->data().toInt(&ok);
        if (ok && acao->data().typeId() != QMetaType::QObjectStar)
            resposta = valor;
    } catch (...) {
        acao->setToolTip(QString());
        acao->setData(0);
        throw;
    }
    acao->setToolTip(QString());
    acao->setData(0);
    return resposta;
}

QDateEdit* Data(QWidget* pai, const char* nome)
{
    auto* data = new QDateEdit(pai);
    data->setObjectName(QString::fromLatin1(nome));
    data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    data->setCalendarPopup(true);
    return data;
}

TKxLocateCode* Busca(QWidget* pai, const char* nome, const QString& legenda, const char* tabela, const char* chave,
                     const char* exibe)
{
    auto* busca = new TKxLocateCode(pai);
    busca->setObjectName(QString::fromLatin1(nome));
    busca->SetCaption(legenda);
    busca->LocateTable = QString::fromLatin1(tabela);
    busca->SetLocateKeyField(QString::fromLatin1(chave));
    busca->SetLocateSearchFields(QString::fromLatin1(exibe));
    return busca;
}

const QString kCondicaoCliente = QStringLiteral("Cliente = '1' and  Situacao = 'A'");

} // namespace frmdevolucaoretornocliente

TfrmDevolucaoRetornoCliente::THooks TfrmDevolucaoRetornoCliente::Hooks{
    [](TNotaSaida* nota) {
        DM()->MsgStack()->Push(TMsgObject(nota), QStringLiteral("FrmNotaSaida"), {QStringLiteral("SAIDABENEFICIAMENTO")});
        nota->setProperty("Parametro", 2);
        return frmdevolucaoretornocliente::ExecutaNotaSaida(nota, QStringLiteral("MODAL"));
    },
    // Modal: the note read afresh lives only for the time of the call.
    [](TNotaSaida* nota) { frmdevolucaoretornocliente::ExecutaNotaSaida(nota, QStringLiteral("MODAL")); },
    [](qint64 nota) { ExecutaEnvioNFe(nota); },
    [](TNotaSaida* nota) { TNotaSaidaFacade::Imprimir(nota); },
    [](TNotaSaida* nota) { TNotaSaidaFacade::CancelaNota(nota); },
    [](int empresa, const QDate& inicio, const QDate& fim) {
        return TFrmDevolucaoRetornoSelFornecedores::Executa(empresa, inicio, fim);
    },
    [](TNota* nota, qint64 item, int modo) { return TFrmDevolucaoRetornoEditarItem::Executa(nota, item, modo); },
};

TfrmDevolucaoRetornoCliente::TfrmDevolucaoRetornoCliente(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_handle(std::make_unique<TRetornoDevolucaoClienteHandle>())
    , m_temp(std::make_unique<TKxDataSet>())
{
    setObjectName(QStringLiteral("frmDevolucaoRetornoCliente"));
    setWindowTitle(QStringLiteral("Devolução / Retorno Mercadorias para Clientes"));
    resize(860, 600);
    dsTemp = new TKxDataSource(this);
    dsNotaPendente = new TKxDataSource(this);
    dsItem = new TKxDataSource(this);
    dsNotaGeradas = new TKxDataSource(this);
    CriaPaginaInicial();
    CriaPaginaNotas();
    CriaPaginasFinais();
    disconnect(btnFinish, &QPushButton::clicked, this, nullptr);
    connect(btnFinish, &QPushButton::clicked, this, [this] { KxProtege([this] { Finalizar(); }); });
}

TfrmDevolucaoRetornoCliente::~TfrmDevolucaoRetornoCliente()
{
    m_handle->Itens()->AfterScroll = nullptr;
    for (TKxDataSource* fonte : {dsTemp, dsNotaPendente, dsItem, dsNotaGeradas})
        fonte->SetDataSet(nullptr);
}

void TfrmDevolucaoRetornoCliente::CriaPaginaInicial()
{
    namespace fr = frmdevolucaoretornocliente;
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Retorno/Devolução de Mercadorias para Clientes"));
    Label2->setText(
        QStringLiteral("Este processo efetua a devolução/Retorno de  Mercadorias para Cliente, gerando as Notas de Saída"));
    QVBoxLayout* inicio = wizardpaginas::Layout(tsBegin);
    grpFiltros = new QGroupBox(QStringLiteral(" Filtros "), tsBegin);
    grpFiltros->setObjectName(QStringLiteral("grpFiltros"));
    auto* grade = new QGridLayout(grpFiltros);
    grade->setVerticalSpacing(20);
    grade->setContentsMargins(8, 20, 8, 8);
    pkEmpresa = fr::Busca(grpFiltros, "pkEmpresa", QStringLiteral("Empresa"), "AllEmpresas", "PK_Empresas", "NomeEmpresa");
    pkEmpresa->setEnabled(false);
    grade->addWidget(pkEmpresa, 0, 0, 1, 2);
    FK_CLIFOR = fr::Busca(grpFiltros, "FK_CLIFOR", QStringLiteral("Cliente"), "AllCliFor", "PK_CliFor", "Nome");
    FK_CLIFOR->SetLocateWhere(fr::kCondicaoCliente);
    grade->addWidget(FK_CLIFOR, 1, 0);
    BtnVariosFor = new QPushButton(QStringLiteral("Varios"), grpFiltros);
    BtnVariosFor->setObjectName(QStringLiteral("BtnVariosFor"));
    BtnVariosFor->hide();
    grade->addWidget(BtnVariosFor, 1, 1, Qt::AlignBottom);
    fk_CliForTranferencia =
        fr::Busca(grpFiltros, "fk_CliForTranferencia", QStringLiteral("Cliente"), "AllCliFor", "PK_CliFor", "Nome");
    fk_CliForTranferencia->SetLocateWhere(fr::kCondicaoCliente);
    fk_CliForTranferencia->hide();
    grade->addWidget(fk_CliForTranferencia, 2, 0);
    PnlDatas = new QWidget(grpFiltros);
    PnlDatas->setObjectName(QStringLiteral("PnlDatas"));
    auto* datas = new QHBoxLayout(PnlDatas);
    datas->setContentsMargins(0, 0, 0, 0);
    dtEmissaoInicial = fr::Data(PnlDatas, "dtEmissaoInicial");
    dtEmissaoFinal = fr::Data(PnlDatas, "dtEmissaoFinal");
    datas->addWidget(new QLabel(QStringLiteral("Período de Emissão das Notas  de Entrada"), PnlDatas));
    datas->addWidget(dtEmissaoInicial);
    datas->addWidget(new QLabel(QStringLiteral(" Até "), PnlDatas));
    datas->addWidget(dtEmissaoFinal);
    datas->addStretch(1);
    grade->addWidget(PnlDatas, 3, 0, 1, 2);
    inicio->addWidget(grpFiltros);
    // The two dates keep in step: the end never before the start.
    connect(dtEmissaoInicial, &QDateEdit::dateChanged, this, [this](const QDate& data) {
        if (dtEmissaoFinal->date() < data)
            dtEmissaoFinal->setDate(data);
    });
    connect(dtEmissaoFinal, &QDateEdit::dateChanged, this, [this](const QDate& data) {
        if (dtEmissaoInicial->date() > data)
            dtEmissaoInicial->setDate(data);
    });

    auto* geracao = new QGridLayout;
    geracao->setVerticalSpacing(20);
    geracao->setContentsMargins(8, 20, 8, 0);
    fk_serie = fr::Busca(tsBegin, "fk_serie", QStringLiteral("Série das Notas Fiscais a Serem Geradas"), "FatSerieNota",
                         "PK_SerieNota", "Descricao");
    fk_operNota = fr::Busca(tsBegin, "fk_operNota", QStringLiteral("Finalidade"), "FatOperNota", "PK_OperNota", "Descricao");
    fk_operNota->SetLocateWhere(QStringLiteral("sentido = 'S'"));
    fk_operNota->BeforeSearch = [this](QObject*) {
        QString condicao = QStringLiteral("sentido = 'S'");
        if (m_modo == ModoTransferencia)
            condicao += QStringLiteral(" And Transferencia = '1'");
        else if (m_modo == ModoBeneficiamento)
            condicao += QStringLiteral(" And Beneficiamento = '1'");
        else
            condicao += QStringLiteral(" And Devolucao = '1'");
        fk_operNota->SetLocateWhere(condicao);
    };
    geracao->addWidget(fk_serie, 0, 0);
    geracao->addWidget(fk_operNota, 1, 0);
    RdoOperRealizar = new QGroupBox(QStringLiteral("Operação a Realizar"), tsBegin);
    RdoOperRealizar->setObjectName(QStringLiteral("RdoOperRealizar"));
    auto* opcoes = new QVBoxLayout(RdoOperRealizar);
    rdoRemessa = new QRadioButton(QStringLiteral("Remessa / Devolução Simples"), RdoOperRealizar);
    rdoCobranca = new QRadioButton(QStringLiteral("Somente Cobrança"), RdoOperRealizar);
    rdoAmbos = new QRadioButton(QStringLiteral("Ambos"), RdoOperRealizar);
    for (QRadioButton* opcao : {rdoRemessa, rdoCobranca, rdoAmbos}) {
        opcoes->addWidget(opcao);
        connect(opcao, &QRadioButton::toggled, this, [this] { AtualizaPanelNota(); });
    }
    geracao->addWidget(RdoOperRealizar, 0, 1, 2, 1);
    Panel4 = new QWidget(tsBegin);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setEnabled(false);
    auto* nota = new QHBoxLayout(Panel4);
    nota->setContentsMargins(0, 0, 0, 0);
    LocateFK_Nota = new TKxDBEdit(Panel4);
    LocateFK_Nota->setObjectName(QStringLiteral("LocateFK_Nota"));
    LocateFK_Nota->SetCaption(QStringLiteral("Nota"));
    LocateFK_Nota->SetReadOnly(true);
    lkup = new TLookUpForm(Panel4);
    lkup->setObjectName(QStringLiteral("lkup"));
    lkup->SetConnection(GetDefaultConnection());
    lkup->ReturnFromField = QStringLiteral("código");
    lkup->BeforeExecute = [this](TLookUpForm*) { LkupBeforeExecute(); };
    lkup->AfterExecute = [this](TLookUpForm*) { KxProtege([this] { LkupAfterExecute(); }); };
    nota->addWidget(LocateFK_Nota, 1);
    nota->addWidget(lkup, 0, Qt::AlignBottom);
    geracao->addWidget(Panel4, 2, 0);
    rdoAmbos->setChecked(true);
    inicio->addLayout(geracao);
    inicio->addStretch(1);
    connect(BtnVariosFor, &QPushButton::clicked, this, [this] { KxProtege([this] { BtnVariosForClick(); }); });
}

void TfrmDevolucaoRetornoCliente::CriaPaginaNotas()
{
    using wizardpaginas::Coluna;
    tbsNotasDeEntrada = wizardpaginas::NovaPagina(Pages, QStringLiteral("Notas de Entrada"), "tbsNotasDeEntrada");
    QVBoxLayout* layout = wizardpaginas::Layout(tbsNotasDeEntrada);
    dbgPedido = wizardpaginas::Grade(tbsNotasDeEntrada, "dbgPedido", dsNotaPendente,
                                     {Coluna("numero", "Número", 80), Coluna("nome", "Cliente", 260),
                                      Coluna("TotalGeral", "Total Nota", 100), Coluna("dataGeracao", "Data Geração", 100),
                                      Coluna("StatusDescricao", "Status", 120)});
    layout->addWidget(dbgPedido, 1);
    qtdNotas = new QLabel(tbsNotasDeEntrada);
    qtdNotas->setObjectName(QStringLiteral("qtdNotas"));
    layout->addWidget(qtdNotas, 0, Qt::AlignRight);
    dbgItem = wizardpaginas::Grade(tbsNotasDeEntrada, "dbgItem", dsItem,
                                   {Coluna("numeroItem", "Item", 40), Coluna("fk_produto", "Código", 100),
                                    Coluna("descricao", "Descrição", 260), Coluna("quantidade", "Quantidade", 90),
                                    Coluna("vlrUnitario", "Vrl. Unitário", 90),
                                    Coluna("qtdDevolvida", "Qtd. Devolvida", 90)});
    layout->addWidget(dbgItem, 1);
    auto* linha = new QHBoxLayout;
    memDescricao = new TKxDBMemo(tbsNotasDeEntrada);
    memDescricao->setObjectName(QStringLiteral("memDescricao"));
    memDescricao->SetDataSource(dsItem);
    memDescricao->SetDataField(QStringLiteral("descricao"));
    memDescricao->setReadOnly(true);
    memDescricao->setMaximumHeight(60);
    linha->addWidget(memDescricao, 1);
    quantDevolvida = new TKxDBEdit(tbsNotasDeEntrada);
    quantDevolvida->setObjectName(QStringLiteral("quantDevolvida"));
    quantDevolvida->SetCaption(QStringLiteral("Qtd. a Devolver"));
    quantDevolvida->SetDecimais(5);
    quantDevolvida->SetDataSource(dsItem);
    quantDevolvida->SetDataField(QStringLiteral("qtdDevolver"));
    quantDevolvida->OnExit = [this](QWidget*) { QuantDevolvidaExit(); };
    linha->addWidget(quantDevolvida, 0, Qt::AlignBottom);
    edtUnidade = new TKxDBEdit(tbsNotasDeEntrada);
    edtUnidade->setObjectName(QStringLiteral("edtUnidade"));
    edtUnidade->SetCaption(QStringLiteral("Unidade"));
    edtUnidade->SetDataSource(dsItem);
    edtUnidade->SetDataField(QStringLiteral("fk_unidadeFisica"));
    edtUnidade->SetReadOnly(true);
    edtUnidade->setMaximumWidth(70);
    linha->addWidget(edtUnidade, 0, Qt::AlignBottom);
    BtnEditarRetorno = new QPushButton(QStringLiteral("Material Transformado"), tbsNotasDeEntrada);
    BtnEditarRetorno->setObjectName(QStringLiteral("BtnEditarRetorno"));
    BtnEditarRetorno->setEnabled(false);
    linha->addWidget(BtnEditarRetorno, 0, Qt::AlignBottom);
    layout->addLayout(linha);
    connect(BtnEditarRetorno, &QPushButton::clicked, this,
            [this] { KxProtege([this] { BtnEditarRetornoClick(); }); });
    m_handle->Itens()->AfterScroll = [this](TKxClientDataSet*) { AtualizaBotaoTransformado(); };
}

void TfrmDevolucaoRetornoCliente::CriaPaginasFinais()
{
    using wizardpaginas::Coluna;
    TabSheet2 = wizardpaginas::NovaPagina(Pages, QStringLiteral("Notas Geradas"), "TabSheet2");
    dbgNotasGeradas = wizardpaginas::Grade(TabSheet2, "dbgNotasGeradas", dsNotaGeradas,
                                           {Coluna("pk_pedidoNota", "Nota", 90), Coluna("nome", "Cliente/Fornecedor", 400)});
    wizardpaginas::Layout(TabSheet2)->addWidget(dbgNotasGeradas, 1);
    btnAjustes = new QPushButton(QStringLiteral("&Ajustar Impostos"), TabSheet2);
    btnAjustes->setObjectName(QStringLiteral("btnAjustes"));
    wizardpaginas::Layout(TabSheet2)->addWidget(btnAjustes, 0, Qt::AlignRight);
    connect(btnAjustes, &QPushButton::clicked, this, [this] { KxProtege([this] { BtnAjustesClick(); }); });

    TabSheet3 = wizardpaginas::NovaPagina(Pages, QStringLiteral("Conclusão do Processo"), "TabSheet3");
    Label3 = new QLabel(QStringLiteral("Clique em Finalizar, para concluir o processo de Retorno/Devolução para "
                                       "Cliente, imprimindo a Nota de Saida."),
                        TabSheet3);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    wizardpaginas::Layout(TabSheet3)->addWidget(Label3);
    wizardpaginas::Layout(TabSheet3)->addStretch(1);
}

void TfrmDevolucaoRetornoCliente::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    for (const auto& [nome, tipo, tamanho] :
         {std::tuple<const char*, TFieldType, int>{"FK_EMPRESA", ftInteger, 0},
          {"fk_serienota", ftString, 5},
          {"fk_CliFor", ftInteger, 0},
          {"fk_CliForDestinatario", ftInteger, 0},
          {"fk_operNota", ftInteger, 0},
          {"Fk_Nota", ftInteger, 0}}) {
        TKxFieldDef campo;
        campo.Name = QString::fromLatin1(nome);
        campo.DataType = tipo;
        campo.Size = tamanho;
        m_temp->FieldDefs().append(campo);
    }
    m_temp->CreateDataSet();
    m_temp->Append();
    m_temp->FieldByName(QStringLiteral("FK_EMPRESA"))->SetAsInteger(empresa->GetFieldAsInteger(TEmpresa::PK_Empresas));
    TPrefComercial* preferencias = empresa->GetPrefComercial();
    if (preferencias && preferencias->Active() && !preferencias->IsEmpty()) {
        const QString serie = preferencias->GetFieldAsString(TPrefComercial::Fk_SerieNotaSaida).trimmed();
        if (!serie.isEmpty())
            m_temp->FieldByName(QStringLiteral("fk_serienota"))->SetAsString(serie);
    }
    dsTemp->SetDataSet(m_temp.get());
    const struct {
        TKxDBEdit* Controle;
        const char* Campo;
    } ligacoes[] = {{pkEmpresa, "FK_EMPRESA"},   {FK_CLIFOR, "fk_CliFor"},     {fk_CliForTranferencia, "fk_CliForDestinatario"},
                    {fk_serie, "fk_serienota"}, {fk_operNota, "fk_operNota"}, {LocateFK_Nota, "Fk_Nota"}};
    for (const auto& ligacao : ligacoes) {
        ligacao.Controle->SetDataSource(dsTemp);
        ligacao.Controle->SetDataField(QString::fromLatin1(ligacao.Campo));
    }
    const QDate hoje = GetDefaultConnection()->DATE();
    dtEmissaoFinal->setDate(hoje);
    dtEmissaoInicial->setDate(hoje.addDays(-60));
    m_notaGerada = false;
    m_handle->SetDataSourceNotas(dsNotaPendente);
    m_handle->SetDataSourceItens(dsItem);
    m_handle->SetDataSourceNotasGeradas(dsNotaGeradas);
    for (const char* campo : {"quantidade", "qtdDevolvida", "qtdDevolver"})
        m_handle->Itens()->FieldByName(QString::fromLatin1(campo))->DisplayFormat = QuantityMask();
}

void TfrmDevolucaoRetornoCliente::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    const QString acao = Acao ? Acao->objectName() : QString();
    if (acao.compare(QLatin1String("actEnvioBeneficiamento"), Qt::CaseInsensitive) == 0)
        m_modo = ModoBeneficiamento;
    else if (acao.compare(QLatin1String("actTransferenciaMaterial"), Qt::CaseInsensitive) == 0)
        m_modo = ModoTransferencia;
    else
        m_modo = ModoDevolucao;
    const QString legendaAcao = Acao ? Acao->text().remove(QLatin1Char('&')) : QString();
    if (m_modo == ModoBeneficiamento) {
        if (!legendaAcao.isEmpty()) {
            setWindowTitle(legendaAcao);
            lblTitulo->setText(legendaAcao);
        }
        rdoRemessa->setText(QStringLiteral("Remessa"));
        Label3->setText(QStringLiteral(
            "Clique em Finalizar, para concluir o processo de Beneficiamento, imprimindo a Nota de Saida."));
        Label2->hide();
        RdoOperRealizar->show();
        rdoAmbos->setChecked(true);
        // Waits for the transformed-material editor.
        BtnEditarRetorno->setVisible(bool(Hooks.EditaMaterialTransformado));
    } else {
        rdoRemessa->setChecked(true);
        RdoOperRealizar->hide();
        Panel4->hide();
        BtnEditarRetorno->hide();
    }
    if (m_modo == ModoTransferencia) {
        fk_CliForTranferencia->show();
        FK_CLIFOR->SetCaption(QStringLiteral("Fornecedor"));
        FK_CLIFOR->SetLocateWhere(QStringLiteral("Fornecedor = ") + QStringLiteral("'1'") +
                                  QStringLiteral(" and  Situacao = ") + QStringLiteral("'A'"));
        rdoRemessa->setChecked(true);
        if (!legendaAcao.isEmpty())
            setWindowTitle(legendaAcao);
        lblTitulo->setText(QStringLiteral("Tranferência de Materiais."));
        Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Tranferência de Materiais."));
        Label2->hide();
        BtnVariosFor->show();
        dbgPedido->Columns()[1].Title = QStringLiteral("Fornecedor");
        dbgPedido->ColumnsChanged();
        dbgItem->Columns()[5].Title = QStringLiteral("Qtde Transferida");
        dbgItem->ColumnsChanged();
        quantDevolvida->SetCaption(QStringLiteral("Qtd. Transferir"));
    }
    AtualizaPanelNota();
}

int TfrmDevolucaoRetornoCliente::OperacaoRealizar() const
{
    if (rdoCobranca->isChecked())
        return TRetornoDevolucaoClienteHandle::SomenteCobranca;
    if (rdoAmbos->isChecked())
        return TRetornoDevolucaoClienteHandle::Ambos;
    return TRetornoDevolucaoClienteHandle::RemessaDevolucao;
}

void TfrmDevolucaoRetornoCliente::SetOperacaoRealizar(int modo)
{
    (modo == 1 ? rdoCobranca : modo == 2 ? rdoAmbos : rdoRemessa)->setChecked(true);
}

void TfrmDevolucaoRetornoCliente::AtualizaPanelNota()
{
    Panel4->setEnabled(m_modo == ModoBeneficiamento && rdoCobranca->isChecked());
}

QString TfrmDevolucaoRetornoCliente::Serie() const
{
    return m_temp->FieldByName(QStringLiteral("fk_serienota"))->AsString().trimmed();
}

void TfrmDevolucaoRetornoCliente::PassaFiltros()
{
    const auto inteiro = [this](const char* campo) {
        return m_temp->FieldByName(QString::fromLatin1(campo))->AsLargeInt();
    };
    m_handle->SetEmpresa(int(inteiro("FK_EMPRESA")));
    m_handle->SetCliente(inteiro("fk_CliFor"));
    m_handle->SetSerie(Serie());
    m_handle->SetOperacao(int(inteiro("fk_operNota")));
    m_handle->SetDataInicial(dtEmissaoInicial->date());
    m_handle->SetDataFinal(dtEmissaoFinal->date());
    m_handle->SetOperacaoRealizar(OperacaoRealizar());
    m_handle->SetNotaVinculada(inteiro("Fk_Nota"));
    m_handle->SetTransferencia(m_modo == ModoTransferencia);
    m_handle->SetClienteDestino(inteiro("fk_CliForDestinatario"));
    // A supplier typed in the filter comes before the "Varios" list.
    m_handle->SetFornecedores(inteiro("fk_CliFor") > 0 ? QString::number(inteiro("fk_CliFor")) : m_fornecedoresVarios);
}

bool TfrmDevolucaoRetornoCliente::PodeAvancar(QWidget* nextPage)
{
    try {
        PassaFiltros();
        if (nextPage == tbsNotasDeEntrada)
            return EntraNotas();
        if (nextPage == TabSheet2)
            return EntraNotasGeradas();
    } catch (...) {
        KxShowError(std::current_exception());
        return false;
    }
    return true;
}

bool TfrmDevolucaoRetornoCliente::EntraNotas()
{
    const bool transferencia = m_modo == ModoTransferencia;
    const auto inteiro = [this](const char* campo) {
        return m_temp->FieldByName(QString::fromLatin1(campo))->AsLargeInt();
    };
    const auto recusa = [](const QString& texto) {
        Mensagem(texto);
        return false;
    };
    if (!transferencia && inteiro("fk_CliFor") <= 0)
        return recusa(QStringLiteral("-Selecione o Fornecedor!"));
    if (Serie().isEmpty())
        return recusa(QStringLiteral("-Série inválida!"));
    if (inteiro("fk_operNota") <= 0)
        return recusa(QStringLiteral("-Finalidade inválida!"));
    if (transferencia && inteiro("fk_CliForDestinatario") <= 0)
        return recusa(QStringLiteral("-Para realizar uma transferência é necessario selecionar um Cliente"));
    m_handle->CarregaNotasEntrada();
    dbgPedido->Rebind();
    dbgItem->Rebind();
    qtdNotas->setText(QString::number(m_handle->Notas()->RecordCount()) + QStringLiteral(" nota(s)"));
    AtualizaBotaoTransformado();
    if (inteiro("FK_EMPRESA") > 0 && m_handle->Notas()->RecordCount() > 0)
        return true;
    return recusa(QStringLiteral("-Não foram encontradas Notas para o filtro informado !"));
}

bool TfrmDevolucaoRetornoCliente::EntraNotasGeradas()
{
    if (OperacaoRealizar() != TRetornoDevolucaoClienteHandle::SomenteCobranca) {
        if (m_handle->ItemAcimaDoPendente() != 0) {
            Mensagem(frmdevolucaoretornocliente::kPendente);
            return false;
        }
    }
    m_handle->GeraNotaSaida();
    dbgNotasGeradas->Rebind();
    TNotaSaida* nota = m_handle->GetNotaSaida();
    TItemNotaSaida* itens = nota->GetItems();
    if (!itens->Active() || itens->IsEmpty()) {
        Mensagem(QStringLiteral("Não foram informados Itens !"));
        return false;
    }
    itens->Edit();
    itens->Post();
    const int resposta = Hooks.TelaNota ? Hooks.TelaNota(nota) : -2;
    if (resposta != -1) {
        m_handle->Notas()->First();
        return false;
    }
    TKxWaitGuard espera(QStringLiteral("Processando Nota(s). Aguarde..."));
    try {
        if (nota->IsEditing())
            nota->Post();
        nota->Edit();
        nota->Post();
        nota->ApplyUpdates(0);
        m_handle->AtualizaChaveNFeOrigem(nota);
        espera.Hide();
        m_handle->Confirma();
    } catch (...) {
        espera.Hide();
        m_handle->Desfaz();
        throw;
    }
    DesabilitaBotoes({bwVoltar});
    return true;
}

void TfrmDevolucaoRetornoCliente::PaginaExibida(QWidget* sheet)
{
    if (sheet == TabSheet2)
        m_notaGerada = true;
}

void TfrmDevolucaoRetornoCliente::AtualizaBotaoTransformado()
{
    TKxDataSet* itens = m_handle->Itens();
    const bool temQuantidade = itens->Active() && !itens->IsEmpty() &&
                               itens->FieldByName(QStringLiteral("qtdDevolver"))->AsBCD().Sign() > 0;
    BtnEditarRetorno->setEnabled(temQuantidade);
}

void TfrmDevolucaoRetornoCliente::QuantDevolvidaExit()
{
    TKxDataSet* itens = m_handle->Itens();
    if (!itens->Active() || itens->IsEmpty())
        return;
    ++m_contador;
    if (itens->State() == dsBrowse)
        itens->Edit();
    itens->FieldByName(QStringLiteral("Ordem"))->SetAsInteger(m_contador);
    itens->Post();
    AtualizaBotaoTransformado();
    if (OperacaoRealizar() != TRetornoDevolucaoClienteHandle::SomenteCobranca && !m_handle->ValidaQtdDevolver()) {
        quantDevolvida->setFocus();
        throw EKxError(frmdevolucaoretornocliente::kPendente);
    }
}

void TfrmDevolucaoRetornoCliente::BtnVariosForClick()
{
    if (Hooks.SelecionaFornecedores)
        m_fornecedoresVarios = Hooks.SelecionaFornecedores(
            int(m_temp->FieldByName(QStringLiteral("FK_EMPRESA"))->AsLargeInt()), dtEmissaoInicial->date(),
            dtEmissaoFinal->date());
}

void TfrmDevolucaoRetornoCliente::BtnEditarRetornoClick()
{
    if (!Hooks.EditaMaterialTransformado)
        return;
    PassaFiltros();
    m_handle->CriaNotaSaida();
    const bool transformado = Hooks.EditaMaterialTransformado(
        m_handle->GetNotaSaida(), m_handle->ItemFieldByName(QStringLiteral("pk_itemPedidoNota"))->AsLargeInt(),
        OperacaoRealizar());
    m_handle->SetMaterialTransformado(transformado);
}

std::unique_ptr<TNotaSaida> TfrmDevolucaoRetornoCliente::NotaSalva() const
{
    const qint64 chave = m_handle->GetPkNotaGerada();
    auto nota = std::make_unique<TNotaSaida>();
    if (chave <= 0 || !nota->LoadByPk(chave) || nota->IsEmpty())
        throw EKxError(QStringLiteral("-Nota %1 não encontrada.").arg(chave));
    return nota;
}

void TfrmDevolucaoRetornoCliente::BtnAjustesClick()
{
    std::unique_ptr<TNotaSaida> nota = NotaSalva();
    nota->setProperty("Parametro", 3);
    if (Hooks.AjustaImpostos)
        Hooks.AjustaImpostos(nota.get());
}

void TfrmDevolucaoRetornoCliente::Finalizar()
{
    std::unique_ptr<TNotaSaida> nota = NotaSalva();
    const QString serie = nota->GetFieldAsString(TNota::fk_serieNota).trimmed();
    if (TNotaDAO::GetModeloSerie(serie) == QLatin1String("55")) {
        if (Hooks.EnvioNFe)
            Hooks.EnvioNFe(nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
    } else {
        // Held from before the issue until it is done; none when the user gave up waiting.
        std::unique_ptr<TArquivoExclusivo> trava = TNotaHandle::AbreArquivoExclusivo(serie);
        if (!trava)
            return;
        if (Hooks.Imprime)
            Hooks.Imprime(nota.get());
    }
    m_notaGerada = false;
    close();
}

void TfrmDevolucaoRetornoCliente::LkupBeforeExecute()
{
    const TSqlComando sql = TRetornoDevolucaoClienteHandle::SqlNotasSaidaCliente(
        int(m_temp->FieldByName(QStringLiteral("FK_EMPRESA"))->AsLargeInt()),
        m_temp->FieldByName(QStringLiteral("fk_CliFor"))->AsLargeInt());
    lkup->SetSQL({sql.Sql});
    for (auto it = sql.Params.constBegin(); it != sql.Params.constEnd(); ++it) {
        TKxSearchParam& parametro = lkup->Parameters().ParamByName(it.key());
        parametro.DataType = ftLargeint;
        parametro.Value = it.value();
    }
}

void TfrmDevolucaoRetornoCliente::LkupAfterExecute()
{
    bool ok = false;
    const qint64 nota = lkup->ValorSelecionado.trimmed().toLongLong(&ok);
    if (m_temp->State() == dsBrowse)
        m_temp->Edit();
    m_temp->FieldByName(QStringLiteral("Fk_Nota"))->SetAsLargeInt(ok ? nota : 0);
}

void TfrmDevolucaoRetornoCliente::closeEvent(QCloseEvent* event)
{
    if (m_notaGerada) {
        if (Pergunta(QStringLiteral("Foi gerada uma nota de Saída, se o processo for abandonado sem ser finalizado a "
                                    "Nota será cancelada. Confirma?")) != IDYES) {
            event->ignore();
            return;
        }
        try {
            if (Hooks.CancelaNota)
                Hooks.CancelaNota(m_handle->GetNotaSaida());
        } catch (...) {
            KxShowError(std::current_exception());
            event->ignore();
            return;
        }
        m_notaGerada = false;
    }
    TGRFrmPadraoWizard::closeEvent(event);
    if (event->isAccepted() && m_handle->TransacaoAberta())
        m_handle->Desfaz();
}
