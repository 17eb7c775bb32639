#include "frmnotaentrada.h"

#include "calcimpostosfaturamento.h"

#include "franotaentradaimportacao.h"
#include "franotaentradaitem.h"
#include "frmeventosnfe.h"
#include "frmnotaentradaconsultapedidoorigem.h"
#include "frmajusteimpostosnota.h"
#include "frmconsultafinnotasnnf.h"
#include "frmnotasaidatotais.h"
#include "frmpreviewnf.h"
#include "importarnotaexcelhandle.h"
#include "notasaidaajustehandle.h"
#include "nfeentrada.h"
#include "notaentradadao.h"
#include "notaentradafacade.h"
#include "notaentradahandle.h"
#include "osbeneficiamentoservico.h"

#include "framensagenscfop.h"
#include "frapedidonotaimposto.h"
#include "frmpedidonotacondpagto.h"
#include "frmpedidonotanaturezaextra.h"
#include "manfollowup.h"
#include "telasdocumento.h"

#include "businessguards.h"
#include "checkacess.h"
#include "condpagto.h"
#include "empresa.h"
#include "environmentpesist.h"
#include "eventodestinatario.h"
#include "fechamentosistema.h"
#include "dm.h"
#include "kxboundedit.h"
#include "kxchecklist.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdatautils.h"
#include "kxdbcombobox.h"
#include "kxdbcheckbox.h"
#include "kxdbedit.h"
#include "kxeditnum.h"
#include "kxexitcontrol.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "msgstack.h"
#include "kxwaitsink.h"
#include "lookupform.h"
#include "notaentrada.h"
#include "opernota.h"
#include "pedidoentradahandle.h"
#include "pedidonotahandle.h"
#include "pedidonotacondpagto.h"
#include "pedidonotaimposto.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "sqlcomando.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileDialog>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace frmnotaentrada {

using telasdocumento::Protegido;

// The " Somente status " boxes, the settings that keep them (the fourth is
// not kept) and the statuses each lists.
struct TCaixaStatus {
    const char* legenda;
    const char* nome;
    QVector<int> codigos;
};

const QVector<TCaixaStatus>& Caixas()
{
    static const QVector<TCaixaStatus> caixas{
        {"Em Aberto", "StatusAberto", {1}},
        {"Recebido", "StatusRecebida", {3, 4}},
        {"Recebido Físico", "StatusCancelada", {2}},
        {"Cancelada", nullptr, {5}},
    };
    return caixas;
}

int Parametro(const QObject* nota)
{
    return nota ? nota->property("Parametro").toInt() : 0;
}

bool Em(int valor, std::initializer_list<int> valores)
{
    return std::find(valores.begin(), valores.end(), valor) != valores.end();
}

const QString kSemNumero = QStringLiteral("######");

TKxDbCheckBox* Marca(QWidget* pai, const char* nome, const QString& legenda, TKxDataSource* ds, const char* campo)
{
    auto* marca = new TKxDbCheckBox(pai);
    marca->setObjectName(QString::fromLatin1(nome));
    marca->setText(legenda);
    marca->SetDataSource(ds);
    marca->SetDataField(QString::fromLatin1(campo));
    marca->SetValueChecked(QStringLiteral("1"));
    marca->SetValueUnchecked(QStringLiteral("0"));
    return marca;
}

// A typed value: 0 when it is not a number.
TKxDecimal ValorDigitado(const QString& texto)
{
    TKxDecimal valor(0, 2);
    if (!TKxDecimal::TryParse(texto.trimmed(), &valor))
        return TKxDecimal(0, 2);
    return valor;
}

bool CalculoOnLine()
{
    return telasdocumento::Preferencia(TPrefComercial::calculoOnLinePedidoNota) == QLatin1String("1");
}

// The note's scrolled data page asks its window for the width its header rows
// need: the window opens that wide where the work area has the room, and the
// form never scrolls sideways as the focus moves along a row (a scroll area
// hides its content's width from the window's layout).
class TLarguraDoConteudo final : public QObject {
public:
    explicit TLarguraDoConteudo(QScrollArea* area) : QObject(area), m_area(area) {}

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        QWidget* conteudo = m_area->widget();
        if (objeto == conteudo && (evento->type() == QEvent::LayoutRequest || evento->type() == QEvent::Show)) {
            const int largura = conteudo->minimumSizeHint().width()
                + m_area->verticalScrollBar()->sizeHint().width() + 2 * m_area->frameWidth();
            if (largura != m_area->minimumWidth())
                m_area->setMinimumWidth(largura);
        }
        return false;
    }

private:
    QScrollArea* m_area;
};


} // namespace frmnotaentrada

namespace fne = frmnotaentrada;

const QString TfrmNotaEntrada::MsgFornecedorBloqueado = QStringLiteral("O Fornecedor pode estar bloqueado. Verifique!");
const QString TfrmNotaEntrada::MsgTolerancia = QStringLiteral("Excedido o total de dias de tolerância!");
const QString TfrmNotaEntrada::MsgDataEntrada =
    QStringLiteral("Data de Entrada não pode ser menor que a data de Emissão. Verifique.");
const QString TfrmNotaEntrada::MsgPeriodoFechado = QStringLiteral("Período contábil fechado, impossível continuar");
const QString TfrmNotaEntrada::MsgEmissaoFutura =
    QStringLiteral("Atenção, Data de Emissão informada está maior que a data de corrente.");
const QString TfrmNotaEntrada::MsgEntradaFutura =
    QStringLiteral("Atenção, Data de Entrada informada está maior que a data de corrente.");
const QString TfrmNotaEntrada::MsgImportaEmEdicao =
    QStringLiteral("-Grave ou cancele a nota em edição antes de importar a planilha.");
const QString TfrmNotaEntrada::MsgTotaisIndisponiveis =
    QStringLiteral("Totais não disponíveis no momento dê um click duplo para recalcular");

std::function<QString(QWidget*)> TfrmNotaEntrada::EscolhePlanilha = [](QWidget* pai) {
    return QFileDialog::getOpenFileName(pai, QStringLiteral("Importar do Excell"), QString(),
                                        QStringLiteral("Planilha (*.xlsx);;Planilha CSV (*.csv);;Planilha (*.xls)"));
};

TfrmNotaEntrada::TPassos TfrmNotaEntrada::Passos{
    [](TNotaEntrada* nota) { TNotaEntradaFacade::ProcessaRecebimentoFisico(nota); },
    [](TNotaEntrada* nota) { TNotaEntradaFacade::ProcessaRecebimentoFiscal(nota); },
    [](TNotaEntrada* nota) { TNotaEntradaFacade::CancelaRecebimentoFisico(nota); },
    [](TNotaEntrada* nota) { TNotaEntradaFacade::CancelaRecebimentoFiscal(nota); },
    [](TNotaEntrada* nota) { TNotaEntradaHandle::TransmiteCancelamentoNFe(nota); },
    [](TNotaEntrada* nota) { TNotaEntradaFacade::Imprimir(nota); },
    [](TNotaEntrada* nota, bool preview) { TNotaEntradaFacade::Reimprimir(nota, preview); },
    [](qint64 fornecedor) { return TPedidoEntradaHandle::FornecedorBloqueado(fornecedor); },
    [](const QString& atividade) { return CheckAcess()->TemAcesso(atividade); },
    [] { return FechamentoSistema()->UltimoFechamento(); },
};

TfrmNotaEntrada::TfrmNotaEntrada(QWidget* parent) : TfrmPadraoBusiness(parent)
{
    using telasdocumento::Busca;
    using telasdocumento::Edit;
    setObjectName(QStringLiteral("FrmNotaEntrada"));
    SetCaption(QStringLiteral("Nota de Entrada @"));
    m_propria = new TNotaEntrada(this);
    m_nota = m_propria;
    LookUpForm->ReturnFromField = QStringLiteral("ID");

    BtnCopiaNota = new QPushButton(QStringLiteral("Copiar Nota"), this);
    BtnCopiaNota->setObjectName(QStringLiteral("BtnCopiaNota"));
    BtnCopiaNota->setEnabled(false);
    ToolNavigator1->addWidget(BtnCopiaNota);
    btnImportExcel = new QPushButton(QStringLiteral("Importar"), this);
    btnImportExcel->setObjectName(QStringLiteral("btnImportExcel"));
    btnImportExcel->setToolTip(QStringLiteral("Importar do Excell"));
    btnImportExcel->setEnabled(false);
    ToolNavigator1->addWidget(btnImportExcel);

    grpStatus = new QGroupBox(QStringLiteral(" Somente status "), KxPagPesquisa);
    grpStatus->setObjectName(QStringLiteral("grpStatus"));
    cbStatus = new TKxCheckList(grpStatus);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    cbStatus->setFlow(QListView::LeftToRight);
    cbStatus->setMaximumHeight(48);
    for (const auto& caixa : fne::Caixas())
        cbStatus->AddItem(QString::fromUtf8(caixa.legenda));
    (new QVBoxLayout(grpStatus))->addWidget(cbStatus);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->insertWidget(0, grpStatus);

    dsImpTot = new TKxDataSource(this);
    dsImpTot->setObjectName(QStringLiteral("dsImpTot"));
    QWidget* dados = telasdocumento::ConteudoRolavel(KxPagDados);
    if (auto* area = KxPagDados->findChild<QScrollArea*>(QStringLiteral("scrDados")))
        dados->installEventFilter(new fne::TLarguraDoConteudo(area));
    PagePedido = new QTabWidget(dados);
    PagePedido->setObjectName(QStringLiteral("PagePedido"));
    if (auto* layout = qobject_cast<QVBoxLayout*>(dados->layout()))
        layout->addWidget(PagePedido, 1);
    auto aba = [this](const char* nome, const QString& legenda) {
        return telasdocumento::AbaDocumento(PagePedido, nome, legenda);
    };
    tbsNota = aba("tbsNota", QStringLiteral("&Notas"));
    tsItens = aba("tsItens", QStringLiteral("&Itens"));
    TbsDadosImport = aba("TbsDadosImport", QStringLiteral("Dados Importação"));
    tsbTotalImpostos = aba("tsbTotalImpostos", QStringLiteral("&Total Impostos / Mensagens"));
    tbsFollowUp = aba("tbsFollowUp", QStringLiteral("Follow-Up"));
    TabSheet1 = aba("TabSheet1", QStringLiteral("&Operações"));

    // Header.
    grPedidoA = new QGroupBox(tbsNota);
    grPedidoA->setObjectName(QStringLiteral("grPedidoA"));
    fk_opernota = Busca(grPedidoA, "fk_opernota", QStringLiteral("Finalidade da Nota"), DS, "FK_OPERNOTA",
                        "FatOperNota", "PK_OPERNOTA", "DESCRICAO", "Sentido = 'E'");
    FK_Empresa = Busca(grPedidoA, "FK_Empresa", QStringLiteral("Empresa"), DS, "FK_EMPRESA", "VIEWALLEMPRESAS",
                       "PK_EMPRESAS", "NOME");
    FK_Empresa->setEnabled(false);
    FK_CLIFOR = Busca(grPedidoA, "FK_CLIFOR", QStringLiteral("Fornecedor"), DS, "FK_CLIFOR", "AllCliFor", "PK_CLIFOR",
                      "NOME", "Fornecedor = '1' and  Situacao = 'A'");
    edtCHV_NFE = Edit(grPedidoA, "edtCHV_NFE", QStringLiteral("Chave da NF-e"), DS, "ID_NFE");
    auto* gradeA = new QHBoxLayout(grPedidoA);
    for (QWidget* w : std::initializer_list<QWidget*>{fk_opernota, FK_Empresa, FK_CLIFOR, edtCHV_NFE})
        gradeA->addWidget(w);

    grPedidoB = new QGroupBox(tbsNota);
    grPedidoB->setObjectName(QStringLiteral("grPedidoB"));
    CartaCorrecao = new QLabel(grPedidoB);
    CartaCorrecao->setObjectName(QStringLiteral("CartaCorrecao"));
    Numero = Edit(grPedidoB, "Numero", QStringLiteral("Número Nota"), DS, "NUMERO");
    FK_NOTAENTRADASTATUS = Busca(grPedidoB, "FK_NOTAENTRADASTATUS", QStringLiteral(" Status"), DS,
                                 "FK_NOTAENTRADASTATUS", "NOTAENTRADASTATUS", "PK_NOTAENTRADASTATUS", "DESCRICAO");
    FK_NOTAENTRADASTATUS->setEnabled(false);
    dataEmissao = Edit(grPedidoB, "dataEmissao", QStringLiteral("Data Emissão"), DS, "DATAEMISSAO");
    FK_SERIENOTA = Busca(grPedidoB, "FK_SERIENOTA", QStringLiteral("Série"), DS, "FK_SERIENOTA", "FatSerieNota",
                         "PK_SERIENOTA", "DESCRICAO");
    DATAENTRADA = Edit(grPedidoB, "DATAENTRADA", QStringLiteral("Data Entrada"), DS, "DATAENTRADA");
    emissaoPropria = fne::Marca(grPedidoB, "emissaoPropria", QStringLiteral("Emissão Própria"), DS, "EMISSAOPROPRIA");
    auto* gradeB = new QHBoxLayout(grPedidoB);
    for (QWidget* w : std::initializer_list<QWidget*>{CartaCorrecao, Numero, FK_NOTAENTRADASTATUS, dataEmissao,
                                                      FK_SERIENOTA, DATAENTRADA, emissaoPropria})
        gradeB->addWidget(w);

    PageDados = new QTabWidget(tbsNota);
    PageDados->setObjectName(QStringLiteral("PageDados"));
    auto abaDados = [this](const char* nome, const QString& legenda) {
        auto* pagina = new QWidget;
        pagina->setObjectName(QString::fromLatin1(nome));
        new QVBoxLayout(pagina);
        PageDados->addTab(pagina, legenda);
        return pagina;
    };
    tbsPagamento = abaDados("tbsPagamento", QStringLiteral("Pagamento"));
    FK_CONDPAGTO = Busca(tbsPagamento, "KxLocateCode2", QStringLiteral("Condição de Pagamento"), DS, "FK_CONDPAGTO",
                         "FatCondPagto", "PK_CONDPAGTO", "DESCRICAO");
    btPagamentoCustomizavel = new QPushButton(QStringLiteral("Pagamento Customizável"), tbsPagamento);
    btPagamentoCustomizavel->setObjectName(QStringLiteral("btPagamentoCustomizavel"));
    DESDOBRAMENTOIPI = telasdocumento::Combo(tbsPagamento, "DESDOBRAMENTOIPI", QStringLiteral("Desdobramento de IPI"),
                                             DS, "DESDOBRAMENTOIPI",
                                             {QStringLiteral("1 - IPI DISTRIBUIDO NAS PARCELAS"),
                                              QStringLiteral("2 - IPI EM PARCELA SEPARADA"),
                                              QStringLiteral("3 - IPI ADICIONADO SOMENTE NA 1º PARCELA")});
    FK_EndComercial = Busca(tbsPagamento, "FK_EndComercial", QStringLiteral("Endereço Comercial (faturamento)"), DS,
                            "FK_ENDCOMERCIAL", "AllEndCliFor", "PK_ENDCLIFOR", "ENDERECO");
    IdDest = telasdocumento::Combo(tbsPagamento, "IdDest", QStringLiteral("Ident. de Destino da Operação"), DS,
                                   "IDDEST",
                                   {QStringLiteral("1 - Operação Interna"), QStringLiteral("2 - Operação Interestadual"),
                                    QStringLiteral("3 - Operação com exterior")});
    {
        auto* gradePag = new QGridLayout;
        gradePag->addWidget(FK_CONDPAGTO, 0, 0);
        gradePag->addWidget(btPagamentoCustomizavel, 0, 1);
        gradePag->addWidget(DESDOBRAMENTOIPI, 0, 2);
        gradePag->addWidget(FK_EndComercial, 1, 0, 1, 2);
        gradePag->addWidget(IdDest, 1, 2);
        qobject_cast<QVBoxLayout*>(tbsPagamento->layout())->addLayout(gradePag);
    }
    tsEnderecos = abaDados("tsEnderecos", QStringLiteral("Entrega"));
    grTransportadoras = new QGroupBox(QStringLiteral(" Transportadoras "), tsEnderecos);
    grTransportadoras->setObjectName(QStringLiteral("grTransportadoras"));
    FK_TRANSP = Busca(grTransportadoras, "FK_TRANSP", QStringLiteral("Transportadora"), DS, "FK_TRANSP", "AllCliFor",
                      "PK_CLIFOR", "NOME", "Transportadora = '1'");
    FK_TranspRedesp = Busca(grTransportadoras, "FK_TranspRedesp", QStringLiteral("Transportadora Redespacho"), DS,
                            "FK_TRANSPREDESP", "AllCliFor", "PK_CLIFOR", "NOME", "Transportadora = '1'");
    auto* gradeT = new QVBoxLayout(grTransportadoras);
    gradeT->addWidget(FK_TRANSP);
    gradeT->addWidget(FK_TranspRedesp);
    tsEnderecos->layout()->addWidget(grTransportadoras);
    tbsFrete = abaDados("tbsFrete", QStringLiteral("Frete/Seguro/Outros/Características"));
    {
        // The characteristics make this the tallest tab: it scrolls rather
        // than stretching the header's tabs on a small screen.
        auto* rolagem = new QScrollArea(tbsFrete);
        rolagem->setObjectName(QStringLiteral("sbFrete"));
        rolagem->setWidgetResizable(true);
        rolagem->setFrameShape(QFrame::NoFrame);
        auto* frete = new QWidget;
        frete->setObjectName(QStringLiteral("pnlFrete"));
        TipoFrete = telasdocumento::Combo(
            frete, "TipoFrete", QStringLiteral("Tipo Frete"), DS, "TIPOFRETE",
            {QStringLiteral("1 - REMETENTE"), QStringLiteral("2 - DESTINATÁRIO"), QStringLiteral("3 - TERCEIROS"),
             QStringLiteral("4 - TRANSP. PRÓP. POR CONTA DO REM."), QStringLiteral("5 - TRANSP. PRÓP. POR CONTA DO DEST."),
             QStringLiteral("9 - SEM FRETE")});
        vlrSeguro = Edit(frete, "vlrSeguro", QStringLiteral("Valor Seguro"), DS, "VLRSEGURO");
        VlrFrete = Edit(frete, "VlrFrete", QStringLiteral("Valor Frete"), DS, "VLRFRETE");
        vlrOutrasDesp = Edit(frete, "vlrOutrasDesp", QStringLiteral("Outras Despesas"), DS, "VLROUTRASDESP");
        vlrCustoBeneficiamento = Edit(frete, "vlrCustoBeneficiamento", QStringLiteral("Custo Beneficiamento"), DS,
                                      "VLRCUSTOBENEFICIAMENTO");
        grCaracteristicas = new QGroupBox(QStringLiteral(" Características "), frete);
        grCaracteristicas->setObjectName(QStringLiteral("grCaracteristicas"));
        CARACESPECIE = Edit(grCaracteristicas, "CARACESPECIE", QStringLiteral("Espécie"), DS, "CARACESPECIE");
        CARACPLACA = Edit(grCaracteristicas, "CARACPLACA", QStringLiteral("Placa"), DS, "CARACPLACA");
        CARACMARCA = Edit(grCaracteristicas, "CARACMARCA", QStringLiteral("Marca"), DS, "CARACMARCA");
        CARACNUMERO = Edit(grCaracteristicas, "CARACNUMERO", QStringLiteral("Número"), DS, "CARACNUMERO");
        CARACVOLUMES = Edit(grCaracteristicas, "CARACVOLUMES", QStringLiteral("Volumes"), DS, "CARACVOLUMES");
        PESOLIQUIDO = Edit(grCaracteristicas, "PESOLIQUIDO", QStringLiteral("Peso Líquido"), DS, "PESOLIQUIDO");
        PESOBRUTO = Edit(grCaracteristicas, "PESOBRUTO", QStringLiteral("Peso Bruto"), DS, "PESOBRUTO");
        informouPesoManualmente = fne::Marca(grCaracteristicas, "informouPesoManualmente", QStringLiteral("Peso"), DS,
                                             "INFORMOUPESOMANUALMENTE");
        informouVolumeManualmente = fne::Marca(grCaracteristicas, "informouVolumeManualmente",
                                               QStringLiteral("Volume"), DS, "INFORMOUVOLUMEMANUALMENTE");
        auto* gradeCarac = telasdocumento::Grade(grCaracteristicas);
        gradeCarac->addWidget(CARACESPECIE, 0, 0);
        gradeCarac->addWidget(CARACPLACA, 0, 1);
        gradeCarac->addWidget(CARACMARCA, 0, 2);
        gradeCarac->addWidget(CARACNUMERO, 0, 3);
        gradeCarac->addWidget(CARACVOLUMES, 1, 0);
        gradeCarac->addWidget(PESOLIQUIDO, 1, 1);
        gradeCarac->addWidget(PESOBRUTO, 1, 2);
        auto* manual = new QLabel(QStringLiteral("Informações lançadas manualmente ------>"), grCaracteristicas);
        manual->setObjectName(QStringLiteral("lblInformadoManual"));
        gradeCarac->addWidget(manual, 2, 0, 1, 2);
        gradeCarac->addWidget(informouPesoManualmente, 2, 2);
        gradeCarac->addWidget(informouVolumeManualmente, 2, 3);
        auto* gradeFrete = telasdocumento::Grade(frete);
        gradeFrete->addWidget(TipoFrete, 0, 0);
        gradeFrete->addWidget(vlrSeguro, 0, 1);
        gradeFrete->addWidget(VlrFrete, 0, 2);
        gradeFrete->addWidget(vlrOutrasDesp, 0, 3);
        gradeFrete->addWidget(vlrCustoBeneficiamento, 0, 4);
        gradeFrete->addWidget(grCaracteristicas, 1, 0, 1, 5);
        gradeFrete->setRowStretch(2, 1);
        rolagem->setWidget(frete);
        tbsFrete->layout()->addWidget(rolagem);
    }
    TbsComplemeto = abaDados("TbsComplemeto", QStringLiteral("NF-e Complementar / Outras Infos."));
    DbEdtChaveNFeOrig = Edit(TbsComplemeto, "DbEdtChaveNFeOrig", QStringLiteral("Chave da NF-e de Origem"), DS,
                             "CHV_NFEORIGEM");
    LookUpForm1 = new TLookUpForm(TbsComplemeto);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetConnection(GetDefaultConnection());
    LookUpForm1->ReturnFromField = QStringLiteral("Chave da NF-e");
    LookUpForm1->SetSQL({TNotaEntradaDAO::SqlNotasComChaveNFe().Sql});
    {
        auto* linha = new QHBoxLayout;
        linha->addWidget(DbEdtChaveNFeOrig, 1);
        linha->addWidget(LookUpForm1);
        qobject_cast<QVBoxLayout*>(TbsComplemeto->layout())->addLayout(linha);
        qobject_cast<QVBoxLayout*>(TbsComplemeto->layout())->addStretch(1);
    }
    PageDados->setTabVisible(PageDados->indexOf(TbsComplemeto), false);
    auto* nota = qobject_cast<QVBoxLayout*>(tbsNota->layout());
    nota->addWidget(grPedidoA);
    nota->addWidget(grPedidoB);
    nota->addWidget(PageDados, 1);

    fraItens = new TfraNotaEntradaItem(tsItens);
    tsItens->layout()->addWidget(fraItens);
    fraImpostos = new TfraPedidoNotaImposto(tsbTotalImpostos);
    tsbTotalImpostos->layout()->addWidget(fraImpostos);
    fraMensagens = new TfraMensagensCfop(tsbTotalImpostos);
    tsbTotalImpostos->layout()->addWidget(fraMensagens);
    fraFollowUp = new TmanFollowUp(tbsFollowUp);
    tbsFollowUp->layout()->addWidget(fraFollowUp);
    fraImportacao = new TfraNotaEntradaImportacao(DS, dsImpTot, TbsDadosImport);
    TbsDadosImport->layout()->addWidget(fraImportacao);
    fraMensagensImport = new TfraMensagensCfop(TbsDadosImport);
    fraMensagensImport->setObjectName(QStringLiteral("fraMensagensImport"));
    TbsDadosImport->layout()->addWidget(fraMensagensImport);
    PagePedido->setTabVisible(PagePedido->indexOf(TbsDadosImport), false);

    pnlTotGeral = new TfraNotaSaidaTotais(DS, dsImpTot, dados);
    pnlTotGeral->PercDesconto->SetCaption(QStringLiteral("Desconto Pedido"));
    pnlTotGeral->TotalGeral->SetCaption(QStringLiteral("Total Nota"));
    pnlTotGeral->lblTotaisIndisponiveis->setText(MsgTotaisIndisponiveis);
    // The percentages are typed here; their values follow them.
    pnlTotGeral->PercDesconto->setReadOnly(false);
    pnlTotGeral->PercEncargoFinan->setReadOnly(false);
    if (auto* layout = qobject_cast<QVBoxLayout*>(dados->layout()))
        layout->addWidget(pnlTotGeral);
    pnlTotGeral->installEventFilter(this);

    ToolBarNotaEntrada = new QToolBar(TabSheet1);
    ToolBarNotaEntrada->setObjectName(QStringLiteral("ToolBarNotaEntrada"));
    ToolBarNotaEntrada->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBarNotaEntrada->setOrientation(Qt::Vertical);
    TabSheet1->layout()->addWidget(ToolBarNotaEntrada);
    auto nota_ = [this] { return m_nota; };
    actProcessarRecebimentoFisico = NovaAcao("actProcessarRecebimentoFisico", QStringLiteral("Processar Recebimento Fisico"),
                                             [this] { ProcessarRecebimentoFisico(); });
    actCancelarRecebimentoFisico = NovaAcao("actCancelarRecebimentoFisico", QStringLiteral("Cancelar Recebimento Fisico"),
                                            [this] { CancelarRecebimentoFisico(); });
    actConsultaNotaFin = NovaAcao("actConsultaNotaFin", QStringLiteral("Consulta Financeiro"), [nota_] {
        TFrmConsultaFinNotasNNF::Executa(nota_()->PKValue().toLongLong(), 220);
    });
    actAjustesImpostos = NovaAcao("actAjustesImpostos", QStringLiteral("Ajustes Impostos"), [this, nota_] {
        TFrmAjusteImpostosNota::Executa(nota_());
        RecarregaNota();
    });
    ActConsultaPedidoOrigem = NovaAcao("ActConsultaPedidoOrigem", QStringLiteral("Consulta Pedido Origem"),
                                       [this, nota_] { TFrmNotaEntradaConsultaPedidoOrigem::Executa(nota_(), this); });
    actProcessarRecebimentoFiscal = NovaAcao("actProcessarRecebimentoFiscal",
                                             QStringLiteral("Processar Recebimento Fiscal"),
                                             [this] { ProcessarRecebimentoFiscal(); });
    actCancelarRecebimentoFiscal = NovaAcao("actCancelarRecebimentoFiscal", QStringLiteral("Cancelar Recebimento Fiscal"),
                                            [this] { CancelarRecebimentoFiscal(); });
    actNaturezaExtraNotaEntrada = NovaAcao("actNaturezaExtraNotaEntrada", QStringLiteral("Natureza Extras"),
                                           [nota_] { TFrmPedidoNotaNaturezaExtra::Executa(nota_()); });
    actPreviewNF = NovaAcao("actPreviewNF", QStringLiteral("Preview DANFE / Nota"), [this] { Preview(); });
    actEnviaNfeSped = NovaAcao("actEnviaNfeSped", QStringLiteral("Enviar NF-e"), [this] { EnviaNFe(); });
    actRetornoNfeSped = NovaAcao("actRetornoNfeSped", QStringLiteral("Retorno NF-e"), [this] { RetornoNFe(); });
    actImprimeDanfe = NovaAcao("actImprimeDanfe", QStringLiteral("Imprimir Danfe"), [nota_] {
        ImprimeDanfeNota(nota_()->PKValue().toLongLong(), nota_()->GetFieldAsDateTime(TNota::dataEmissao).date());
    });
    actGeraOsBenef = NovaAcao("actGeraOsBenef", QStringLiteral("Gerar O.S. Beneficiamento"),
                              [nota_] { TOsBeneficiamentoServico::GeraOS(nota_()); });
    ActCCe = NovaAcao("ActCCe", QStringLiteral("Carta Correção - CC-e"),
                      [nota_] { ExecutaCCe(nota_()->PKValue().toLongLong()); });
    actEventosNFe = NovaAcao("actEventosNFe", QStringLiteral("Eventos da NF-e"),
                             [this, nota_] { TFrmEventosNFe::Executa(nota_(), this); });
    actImprimirNota = NovaAcao("actImprimirNota", QStringLiteral("Imprimir"), [this] { Imprimir(); });
    actReimprimir = NovaAcao("actReimprimir", QStringLiteral("Reimprimir"), [this] { Reimprimir(); });
    actCancelarNFe = NovaAcao("actCancelarNFe", QStringLiteral("Cancelar NF-e"), [this] { CancelarNFe(); });
    actInfoNFe = NovaAcao("actInfoNFe", QStringLiteral("Informações da NF-e"),
                          [nota_] { ExecutaInfoNFe(nota_()->PKValue().toLongLong(), false); });

    LookUpForm->BeforeExecute = [this](TLookUpForm*) { MontaPesquisa(); };
    LookUpForm1->AfterExecute = [this](TLookUpForm* busca) {
        if (busca->ValorSelecionado.trimmed().isEmpty() || !Editando())
            return;
        m_nota->SetFieldAsString(TNota::Chv_NFeOrigem, busca->ValorSelecionado.trimmed());
    };
    connect(btnImportExcel, &QPushButton::clicked, this, fne::Protegido([this] { btnImportExcelClick(); }));
    connect(btPagamentoCustomizavel, &QPushButton::clicked, this,
            fne::Protegido([this] { btPagamentoCustomizavelClick(); }));
    pnlTotGeral->vlrDesconto->OnExit = [this](QWidget*) { vlrDescontoExit(); };
    pnlTotGeral->vlrEncargoFinan->OnExit = [this](QWidget*) { vlrEncargoFinanExit(); };
    dataEmissao->OnExit = [this](QWidget*) { dataEmissaoExit(); };
    DATAENTRADA->OnExit = [this](QWidget*) { DATAENTRADAExit(); };
    fk_opernota->OnExit = [this](QWidget*) { AtualizaAbasOperacao(); };
    FK_EndComercial->BeforeSearch = [this](QObject*) {
        FK_EndComercial->SetLocateWhere(
            QStringLiteral("fk_clifor=%1").arg(NotaAtiva() ? m_nota->GetFieldAsLargeInt(TPedidoNota::fk_clifor) : 0));
    };
    FK_EndComercial->SubEdit()->SetOnBeforeLink([this](QWidget*) { FK_EndComercialBeforeLink(); });
    // Each look-up's link opens the register of what it looks up.
    if (TDM* dm = DM()) {
        const std::pair<TKxLocateCode*, const char*> links[] = {
            {FK_CLIFOR, "ACTTABGERCLICLIFOR"},     {FK_CONDPAGTO, "ACTCOMTABCONPAG"},
            {FK_EndComercial, "ACTTABGERCLICLIFOR"}, {FK_TRANSP, "ACTCOMSAITABTRA"},
            {FK_TranspRedesp, "ACTCOMSAITABTRA"},
        };
        for (const auto& [busca, acao] : links)
            busca->SetLocateAction(dm->FindAction(QString::fromLatin1(acao)));
    }
    fraItens->OnItemGravado = [this](TfraNotaEntradaItem*) { ItemGravado(); };
    DS->OnDataChange = [this](TKxDataSource*, TKxField* campo) {
        fne::Protegido([this, campo] { DSDataChange(campo ? campo->FieldName().toUpper() : QString()); })();
    };
    cbStatus->OnClickCheck = [this](int) { fne::Protegido([this] { MontaPesquisa(); LookUpForm->Execute(); })(); };
    connect(BtnCopiaNota, &QPushButton::clicked, this, fne::Protegido([this] { BtnCopiaNotaClick(); }));
    connect(emissaoPropria, &QCheckBox::clicked, this, fne::Protegido([this] { emissaoPropriaClick(); }));
    FK_CLIFOR->BeforeSearch = [this](QObject*) { FK_CLIFOR->SetLocateWhere(CliForFilter(Editando(), 2)); };
    DS->OnStateChange = [this](TKxDataSource*) { AtualizaEstado(); };
    connect(PagePedido, &QTabWidget::currentChanged, this, [this](int) {
        fne::Protegido([this] {
            if (PagePedido->currentWidget() == tsItens)
                tsItensShow();
            if (PagePedido->currentWidget() == tbsFollowUp && NotaAtiva()) {
                fraFollowUp->SetDocumento(QStringLiteral("CP"), 220, m_nota->PKValue().toLongLong(),
                                          m_nota->GetFieldAsLargeInt(TPedidoNota::fk_clifor));
                fraFollowUp->Atualizar();
            }
        })();
    });
}

TfrmNotaEntrada::~TfrmNotaEntrada()
{
    DS->OnStateChange = nullptr;
    DS->OnDataChange = nullptr;
    dsImpTot->SetDataSet(nullptr);
}

QAction* TfrmNotaEntrada::NovaAcao(const char* nome, const QString& legenda, std::function<void()> executa)
{
    auto* acao = new QAction(legenda, this);
    acao->setObjectName(QString::fromLatin1(nome));
    ToolBarNotaEntrada->addAction(acao);
    if (executa)
        connect(acao, &QAction::triggered, this, [executa] {
            KxProtege([&] {
                executa();
            });
        });
    return acao;
}

QList<QAction*> TfrmNotaEntrada::Acoes() const
{
    return {actProcessarRecebimentoFisico, actCancelarRecebimentoFisico, actConsultaNotaFin, actAjustesImpostos,
            ActConsultaPedidoOrigem, actProcessarRecebimentoFiscal, actCancelarRecebimentoFiscal,
            actNaturezaExtraNotaEntrada, actPreviewNF, actEnviaNfeSped, actRetornoNfeSped, actImprimeDanfe,
            actGeraOsBenef, ActCCe, actEventosNFe, actImprimirNota, actReimprimir, actCancelarNFe, actInfoNFe};
}

void TfrmNotaEntrada::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    m_ambiente = std::make_unique<TEnvironmentPesist>(this);
    LigaNota(m_propria);
}

void TfrmNotaEntrada::LigaNota(TNotaEntrada* nota)
{
    m_nota = nota;
    SetBusiness(nota);
    fraItens->SetItens(nota->GetItems());
    fraItens->SetDataSetMestre(nota->GetInternalDataSet());
    TPedidoNotaImposto* imposto = nota->GetImposto();
    dsImpTot->SetDataSet(imposto ? imposto->GetInternalDataSet() : nullptr);
    fraImpostos->SetImposto(imposto);
    fraMensagens->SetDataSetMestre(nota->GetInternalDataSet());
    fraMensagens->SetPedidoNota(nota);
    fraMensagensImport->SetDataSetMestre(nota->GetInternalDataSet());
    fraMensagensImport->SetPedidoNota(nota);
}

void TfrmNotaEntrada::FormShow()
{
    if (PrimeiraExibicao()) {
        for (QAction* acao : {actProcessarRecebimentoFisico, actProcessarRecebimentoFiscal,
                              actCancelarRecebimentoFisico, actCancelarRecebimentoFiscal, actAjustesImpostos,
                              actNaturezaExtraNotaEntrada})
            acao->setProperty("direito", Passos.TemAcesso(acao->objectName()));
        const auto& caixas = fne::Caixas();
        for (int i = 0; i < caixas.size(); ++i) {
            if (!caixas[i].nome)
                continue;
            const QVariant valor = m_ambiente->ReadValue(QString::fromLatin1(caixas[i].nome));
            if (!valor.isNull())
                cbStatus->SetChecked(i, valor.toBool());
        }
        RecebeNota();
        if (!m_recebida)
            MontaPesquisa();
    }
    TfrmPadraoBusiness::FormShow();
}

void TfrmNotaEntrada::closeEvent(QCloseEvent* event)
{
    if (!m_devolucao && !PermiteSairEdicao(KxPageControl, ToolNavigator1)) {
        event->ignore();
        return;
    }
    KxProtege([&] {
        const auto& caixas = fne::Caixas();
        for (int i = 0; i < caixas.size(); ++i)
            if (caixas[i].nome)
                m_ambiente->SetValue(QString::fromLatin1(caixas[i].nome), QStringLiteral("Boolean"),
                                     cbStatus->Checked(i));
        m_ambiente->Save();
    });
    TfrmPadraoBusiness::closeEvent(event);
}

void TfrmNotaEntrada::PopMessage(const TMsgObject& object, const TParamsArray& params)
{
    Q_UNUSED(object);
    if (!params.isEmpty() && params.first().toString().toUpper() == QLatin1String("RECEBIMENTODEVOLUCAO"))
        m_devolucao = true;
}

// A note handed over by another screen through the opening action.
void TfrmNotaEntrada::RecebeNota()
{
    auto* recebida = Acao() ? qobject_cast<TNotaEntrada*>(Acao()->data().value<QObject*>()) : nullptr;
    if (!recebida)
        return;
    m_recebida = true;
    LookUpForm->ValorSelecionado.clear();
    SetDireitos(QStringLiteral("00110"));
    KxPageControl->setTabVisible(KxPageControl->indexOf(KxPagPesquisa), false);
    SetCaption(QStringLiteral("Nota gerada a partir de Pedido..."));
    LigaNota(recebida);
    SetPaginaAtiva(1);
    PKAtual = recebida->PKValue();
    if (!m_restrita) {
        FK_CLIFOR->SetLocateWhere(QStringLiteral(" Situacao = 'A'"));
        for (QWidget* w : std::initializer_list<QWidget*>{FK_Empresa, FK_CLIFOR, fk_opernota})
            w->setEnabled(false);
    }
    switch (fne::Parametro(recebida)) {
    case 2:
        SetDireitos(QStringLiteral("01000"));
        for (QWidget* w : std::initializer_list<QWidget*>{tbsNota, tsItens, tbsFollowUp, TabSheet1})
            w->setEnabled(false);
        m_restrita = true;
        break;
    case 3:
        SetDireitos(QStringLiteral("01000"));
        m_restrita = true;
        break;
    case 4:
        SetDireitos(QStringLiteral("01000"));
        FK_CLIFOR->SetLocateWhere(QString());
        for (QWidget* w : std::initializer_list<QWidget*>{FK_Empresa, FK_CLIFOR, fk_opernota})
            w->setEnabled(true);
        m_restrita = true;
        break;
    default:
        break;
    }
    AtualizaEstado();
}

bool TfrmNotaEntrada::NotaAtiva() const
{
    return m_nota && m_nota->Active() && !m_nota->IsEmpty();
}

bool TfrmNotaEntrada::Editando() const
{
    TKxDataSet* dados = BusinessDataSet();
    return dados && (dados->State() == dsEdit || dados->State() == dsInsert);
}

QVector<int> TfrmNotaEntrada::StatusMarcados(const QVector<bool>& marcados)
{
    QVector<int> codigos;
    const auto& caixas = fne::Caixas();
    for (int i = 0; i < caixas.size() && i < marcados.size(); ++i)
        if (marcados[i])
            codigos += caixas[i].codigos;
    return codigos;
}

void TfrmNotaEntrada::MontaPesquisa()
{
    QVector<bool> marcados;
    for (int i = 0; i < cbStatus->count(); ++i)
        marcados << cbStatus->Checked(i);
    TSqlComando sql = TNotaEntradaFacade::SQLNotas();
    // The status codes are the screen's own constants, never typed text.
    const QVector<int> status = StatusMarcados(marcados);
    if (!status.isEmpty()) {
        QStringList codigos;
        for (int codigo : status)
            codigos << QStringLiteral("'%1'").arg(codigo);
        sql.Sql += QStringLiteral(" AND (ne.fk_NotaEntradaStatus IN (%1))").arg(codigos.join(QLatin1Char(',')));
    }
    LookUpForm->SetSQL({sql.Sql});
    for (auto it = sql.Params.constBegin(); it != sql.Params.constEnd(); ++it) {
        TKxSearchParam& parametro = LookUpForm->Parameters().ParamByName(it.key());
        parametro.DataType = it.value().typeId() == QMetaType::QString ? ftString : ftLargeint;
        parametro.Value = it.value();
    }
    LookUpForm->ColumnsCaptions = {QStringLiteral("Status;") + TNotaEntradaFacade::GetStatusList()};
}

void TfrmNotaEntrada::KxPagPesquisaShow()
{
    TfrmPadraoBusiness::KxPagPesquisaShow();
    btnImportExcel->setEnabled(false);
    AtualizaEstado();
}

void TfrmNotaEntrada::KxPagDadosShow()
{
    if (!m_recebida) {
        TfrmPadraoBusiness::KxPagDadosShow();
        bool ok = false;
        const qint64 chave = LookUpForm->ValorSelecionado.trimmed().toLongLong(&ok);
        PKAtual = LookUpForm->ValorSelecionado.trimmed().isEmpty() ? -1 : (ok ? chave : 0);
        CarregaBusiness(PKAtual);
    } else {
        TFormPadraoSql::KxPagDadosShow();
    }
    BtnCopiaNota->setEnabled(!m_recebida);
    btnImportExcel->setEnabled(!m_recebida);
    PagePedido->setCurrentWidget(tbsNota);
    const bool carta = NotaAtiva() && !kxsql::Select(GetDefaultConnection(),
                                                     QStringLiteral("SELECT FIRST 1 CC.PK_CARTACORRECAO FROM "
                                                                    "CARTACORRECAO CC WHERE CC.FK_NOTA = :NOTA"),
                                                     {{QStringLiteral("NOTA"), m_nota->PKValue()}})
                                           .isEmpty();
    CartaCorrecao->setText(carta ? QStringLiteral("Nota Possui Carta de Correção") : QString());
    AtualizaEstado();
}

TEstadoNotaEntrada TfrmNotaEntrada::Estado() const
{
    TEstadoNotaEntrada e;
    e.Editando = Editando();
    e.Modo = fne::Parametro(m_nota);
    e.EnviaEventos = bool(TEventoDestinatario::Envia);
    e.OsBeneficiamento = TOsBeneficiamentoServico::Disponivel();
    if (!NotaAtiva())
        return e;
    e.Ativa = BusinessDataSet() && BusinessDataSet()->State() != dsInsert;
    e.Status = m_nota->GetFieldAsInteger(TNotaEntrada::fk_NotaEntradaStatus);
    e.EmissaoPropria = m_nota->GetFieldAsBoolean(TNotaEntrada::emissaoPropria);
    e.SemNumero = m_nota->GetFieldAsString(TPedidoNota::numero).trimmed() == fne::kSemNumero;
    TOperNota* operacao = m_nota->GetOperNota();
    if (operacao && !operacao->IsEmpty()) {
        e.Importacao = operacao->GetFieldAsBoolean(TOperNota::NOTAIMPORTACAO);
        e.Beneficiamento = operacao->GetFieldAsBoolean(TOperNota::beneficiamento);
    }
    const int protocolo = m_nota->IndexOfColumn(QStringLiteral("PROTOCOLOCANCELAMENTO"));
    e.ProtocoloCancelamento = protocolo > 0 && !m_nota->GetFieldAsString(protocolo).trimmed().isEmpty();
    e.SerieNFe = TNotaHandle::GetModeloDocto(m_nota->GetFieldAsString(TNota::fk_serieNota).trimmed()) == 55;
    if (e.SerieNFe && !e.Editando && e.Ativa) {
        std::unique_ptr<TKxDataSet> nfe = TNotaHandle::GetDadosNFe(m_nota->PKValue().toInt());
        if (!nfe->IsEmpty()) {
            const QString retorno = nfe->FieldByName(QStringLiteral("TEXTORETORNO"))->AsString().toUpper();
            e.Recibo = !nfe->FieldByName(QStringLiteral("NUMERORECIBO"))->AsString().trimmed().isEmpty();
            e.Protocolo = !nfe->FieldByName(QStringLiteral("NUMPROTOCOLOREC"))->AsString().trimmed().isEmpty();
            e.Autorizada = retorno.contains(QStringLiteral("AUTORIZAD"));
            e.Rejeitada = retorno.contains(QStringLiteral("REJEI"));
        }
    }
    return e;
}

QHash<QString, TRegraAcao> TfrmNotaEntrada::Regras(const TEstadoNotaEntrada& e)
{
    using fne::Em;
    QHash<QString, TRegraAcao> r;
    auto habilita = [&r](const char* nome, bool valor) { r[QString::fromLatin1(nome)].Habilitada = valor; };
    auto mostra = [&r](const char* nome, bool valor) { r[QString::fromLatin1(nome)].Visivel = valor; };
    const bool pronta = e.Ativa && !e.Editando;
    const bool restrita = e.Modo == 3;
    // An import note is received fiscally first; a model-55 one physically
    // only once its NF-e is authorised.
    if (e.Importacao) {
        habilita("actProcessarRecebimentoFisico",
                 pronta && e.Status == 3 && !restrita && (!e.SerieNFe || e.Autorizada));
        habilita("actProcessarRecebimentoFiscal", pronta && e.Status == 1 && !restrita);
    } else {
        habilita("actProcessarRecebimentoFisico", pronta && e.Status == 1 && !restrita);
        habilita("actProcessarRecebimentoFiscal", pronta && e.Status == 2 && !restrita);
    }
    habilita("actCancelarRecebimentoFiscal", pronta && e.Status == 4 && !e.Autorizada && !restrita);
    habilita("actCancelarRecebimentoFisico", pronta && e.Status == 2 && !restrita);
    habilita("actAjustesImpostos", pronta && Em(e.Status, {1, 2}));
    habilita("actNaturezaExtraNotaEntrada", e.Editando && Em(e.Status, {1, 2}));
    const bool impressa = pronta && e.EmissaoPropria && (e.Status == 4 || e.Importacao);
    habilita("actImprimirNota", impressa && e.SemNumero);
    habilita("actReimprimir", impressa && !e.SemNumero);
    for (const char* nome : {"actConsultaNotaFin", "actPreviewNF", "ActCCe", "actEnviaNfeSped", "actRetornoNfeSped",
                             "actImprimeDanfe", "actCancelarNFe", "actInfoNFe"})
        habilita(nome, pronta);
    mostra("ActCCe", pronta && Em(e.Status, {3, 4}) && e.EmissaoPropria);
    // Shown once the recipient-event sender is installed.
    habilita("actEventosNFe", pronta && e.EnviaEventos);
    mostra("actEventosNFe", pronta && e.EnviaEventos);
    // Processing orders come from a received note of a processing operation.
    const bool geraOs = pronta && e.Status == 4 && e.Beneficiamento && e.OsBeneficiamento;
    habilita("actGeraOsBenef", geraOs);
    mostra("actGeraOsBenef", geraOs);
    habilita("ActConsultaPedidoOrigem", pronta);
    const bool nfe = pronta && e.SerieNFe;
    mostra("actImprimeDanfe", nfe);
    mostra("actInfoNFe", nfe);
    // Only a note of the company's own issue is the company's to send: a
    // supplier's note came with its NF-e authorised already.
    mostra("actEnviaNfeSped",
           nfe && e.EmissaoPropria && (e.Status == 4 || (e.Status == 3 && (!e.Recibo || e.Rejeitada))));
    mostra("actRetornoNfeSped", nfe && e.Recibo && !e.Protocolo && e.Status != 5);
    mostra("actCancelarNFe",
           nfe && (e.Protocolo || e.Rejeitada) && !(e.Status == 5 && e.ProtocoloCancelamento));
    return r;
}

void TfrmNotaEntrada::HabilitaEdicao(bool editando)
{
    for (QWidget* w : std::initializer_list<QWidget*>{grPedidoA, grPedidoB, tsEnderecos, tbsPagamento, tbsFrete,
                                                      TbsDadosImport, pnlTotGeral})
        w->setEnabled(editando);
    if (!editando || !NotaAtiva())
        return;
    const int status = m_nota->GetFieldAsInteger(TNotaEntrada::fk_NotaEntradaStatus);
    // A note received physically keeps its header; so does a note handed over
    // for its carriers and fiscal class only.
    if (status == 2 || fne::Parametro(m_nota) == 3) {
        grPedidoA->setEnabled(false);
        grPedidoB->setEnabled(false);
    }
    if (fne::Parametro(m_nota) == 3) {
        for (QWidget* w : std::initializer_list<QWidget*>{tbsPagamento, tbsFrete, TbsDadosImport, pnlTotGeral})
            w->setEnabled(false);
        grTransportadoras->setEnabled(true);
    }
}

void TfrmNotaEntrada::AtualizaEstado()
{
    if (!m_nota || !actInfoNFe)
        return;
    HabilitaEdicao(Editando());
    AtualizaAbasOperacao();
    // The number is typed unless the note is of the company's own issue (the
    // receipt numbers it); a note shown before may have left it locked.
    if (Editando())
        Numero->setReadOnly(m_nota->GetFieldAsBoolean(TNotaEntrada::emissaoPropria));
    const QHash<QString, TRegraAcao> regras = Regras(Estado());
    for (QAction* acao : Acoes()) {
        const TRegraAcao regra = regras.value(acao->objectName());
        acao->setEnabled(regra.Habilitada);
        // The steps the user's rights deny stay hidden whatever the note.
        const QVariant direito = acao->property("direito");
        acao->setVisible(regra.Visivel && (!direito.isValid() || direito.toBool()));
    }
    // Tax adjustments belong to the operations whose taxes are typed.
    if (!m_ajustesPorOperacao)
        actAjustesImpostos->setVisible(false);
    HabilitaMensagens();
    if (!Editando())
        AtualizaValores();
}

void TfrmNotaEntrada::RecarregaNota()
{
    if (m_nota && PKAtual.toLongLong() > 0)
        m_nota->LoadByPk(PKAtual);
    AtualizaEstado();
}

void TfrmNotaEntrada::emissaoPropriaClick()
{
    if (!Editando())
        return;
    const bool propria = emissaoPropria->isChecked();
    Numero->setReadOnly(propria);
    if (propria) {
        // The placeholder of a note the receipt will number, kept as it is
        // (the number's own formatting would make it six zeros).
        TBusinessSemValidacao semValidacao(m_nota);
        m_nota->SetFieldAsString(TPedidoNota::numero, fne::kSemNumero);
    }
}

void TfrmNotaEntrada::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    if (operation == kxNavDeletar)
        throw EKxError(QStringLiteral("-Operação não permitida!"));
    if (operation == kxNavGravar) {
        if (!TPedidoNotaHandle::ValidaRateioCondPagto(m_nota)) {
            trap = false;
            return;
        }
        if (Passos.FornecedorBloqueado(m_nota->GetFieldAsLargeInt(TPedidoNota::fk_clifor))) {
            Mensagem(MsgFornecedorBloqueado);
            trap = false;
            return;
        }
        // An item whose ICMS cannot be computed is told before the save.
        if (!TCalcImpostosFaturamento::ConfirmaGravacaoSemIcms(m_nota)) {
            trap = false;
            return;
        }
    }
    // A handed-over note is the caller's: never read again from the database.
    if (m_restrita && (operation == kxNavEditar || operation == kxNavCancelar)) {
        TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
        return;
    }
    TfrmPadraoBusiness::ToolNavigator1BeforeManagerRec(operation, trap);
}

void TfrmNotaEntrada::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    if (m_devolucao && (operation == kxNavGravar || operation == kxNavCancelar)) {
        if (operation == kxNavGravar) {
            // The caller saves the note: here it is only posted.
            TPedidoNotaHandle::PostaItens(m_nota);
            if (m_nota->property("OperacaoRealizar").toInt() == 2 && TPedidoNotaHandle::SemNaturezaExtra(m_nota))
                TFrmPedidoNotaNaturezaExtra::Executa(m_nota);
            if (m_nota->property("OperacaoRealizar").toInt() == 2 && TPedidoNotaHandle::SemNaturezaExtra(m_nota)) {
                m_nota->Edit();
                Mensagem(QStringLiteral("Atenção, não foi informada nenhuma CFOP para a Nota."));
                return;
            }
            if (m_nota->IsEditing())
                m_nota->Post();
        }
        if (Acao())
            Acao()->setData(operation == kxNavGravar ? -1 : -2);
        close();
        return;
    }
    if (operation == kxNavGravar) {
        TOperNota* operacao = m_nota->GetOperNota();
        if (operacao && !operacao->IsEmpty()) {
            const bool importacao = operacao->GetFieldAsBoolean(TOperNota::NOTAIMPORTACAO);
            const bool sempre = operacao->GetFieldAsBoolean(TOperNota::complICMS) ||
                                (operacao->GetFieldAsBoolean(TOperNota::complIPI) && !importacao);
            const bool conhecimento = operacao->GetFieldAsBoolean(TOperNota::ConhecimentoTransporte);
            if (sempre || (conhecimento && TPedidoNotaHandle::SemNaturezaExtra(m_nota))) {
                TFrmPedidoNotaNaturezaExtra::Executa(m_nota);
                if (TPedidoNotaHandle::SemNaturezaExtra(m_nota)) {
                    if (!Editando())
                        m_nota->Edit();
                    Mensagem(QStringLiteral("Atenção, não foi informada nenhuma CFOP para a Nota."));
                    return;
                }
            }
        }
    }
    TfrmPadraoBusiness::ToolNavigator1AfterManagerRec(operation, erroTrans);
    if (operation == kxNavGravar)
        PKAtual = m_nota->PKValue();
    if (operation == kxNavNovo) {
        TPrefComercial* pref = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
        if (pref && pref->GetFieldAsInteger(TPrefComercial::Fk_OperNotaEntrada) > 0)
            m_nota->SetFieldAsInteger(TPedidoNota::fk_operNota,
                                      pref->GetFieldAsInteger(TPrefComercial::Fk_OperNotaEntrada));
        m_nota->SetFieldAsString(TPedidoNota::ConsumidorFinal, QStringLiteral("0"));
        const auto manual = [](int coluna) {
            return telasdocumento::Preferencia(coluna) == QLatin1String("1") ? QStringLiteral("0")
                                                                              : QStringLiteral("1");
        };
        m_nota->SetFieldAsString(TPedidoNota::informouPesoManualmente, manual(TPrefComercial::PesoInfAutomatico));
        m_nota->SetFieldAsString(TPedidoNota::informouVolumeManualmente, manual(TPrefComercial::VolumeInfAutomatico));
    }
    if (!fne::CalculoOnLine())
        pnlTotGeral->MostraTotais(!Editando(), MsgTotaisIndisponiveis);
    AtualizaEstado();
}

void TfrmNotaEntrada::Passo(const std::function<void()>& passo)
{
    try {
        passo();
    } catch (...) {
        RecarregaNota();
        throw;
    }
    RecarregaNota();
}

bool TfrmNotaEntrada::PodeReceber()
{
    if (Passos.FornecedorBloqueado(m_nota->GetFieldAsLargeInt(TPedidoNota::fk_clifor))) {
        Mensagem(MsgFornecedorBloqueado);
        return false;
    }
    const int dias = telasdocumento::Preferencia(TPrefComercial::DiasToleranciaFisicoFiscal).toInt();
    const QDate entrada = m_nota->GetFieldAsDateTime(TNotaEntrada::DataEntrada).date();
    if (entrada.isValid() && entrada.addDays(dias) < GetDefaultConnection()->DATE()) {
        Mensagem(MsgTolerancia);
        return false;
    }
    return true;
}

void TfrmNotaEntrada::ProcessarRecebimentoFisico()
{
    if (!NotaAtiva() || !PodeReceber())
        return;
    const QDate emissao = m_nota->GetFieldAsDateTime(TNota::dataEmissao).date();
    const QDate entrada = m_nota->GetFieldAsDateTime(TNotaEntrada::DataEntrada).date();
    if (emissao.isValid() && entrada.isValid() && emissao > entrada) {
        Mensagem(MsgDataEntrada);
        return;
    }
    const int status = m_nota->GetFieldAsInteger(TNotaEntrada::fk_NotaEntradaStatus);
    Passo([this] { Passos.RecebeFisico(m_nota); });
    if (status != 3 && Passos.TemAcesso(QStringLiteral("actProcessarRecebimentoFiscal")) &&
        Pergunta(QStringLiteral("Deseja processar o Recebimento Fiscal ?")) == IDYES)
        Passo([this] { Passos.RecebeFiscal(m_nota); });
}

void TfrmNotaEntrada::ProcessarRecebimentoFiscal()
{
    if (!NotaAtiva() || !PodeReceber())
        return;
    Passo([this] { Passos.RecebeFiscal(m_nota); });
}

void TfrmNotaEntrada::CancelarRecebimentoFisico()
{
    if (!NotaAtiva())
        return;
    const QDate fechamento = Passos.UltimoFechamento();
    if (fechamento.isValid() && fechamento >= m_nota->GetFieldAsDateTime(TNota::dataEmissao).date()) {
        Mensagem(MsgPeriodoFechado);
        return;
    }
    if (Pergunta(QStringLiteral("Deseja Cancelar o Recebimento Físico ?")) != IDYES)
        return;
    Passo([this] { Passos.CancelaFisico(m_nota); });
}

void TfrmNotaEntrada::CancelarRecebimentoFiscal()
{
    if (!NotaAtiva() || Pergunta(QStringLiteral("Deseja Cancelar o Recebimento Fiscal?")) != IDYES)
        return;
    Passo([this] { Passos.CancelaFiscal(m_nota); });
}

void TfrmNotaEntrada::CancelarNFe()
{
    if (!NotaAtiva() || Pergunta(QStringLiteral("Deseja Cancelar a NF-e ?")) != IDYES)
        return;
    Passo([this] { Passos.CancelaNFe(m_nota); });
}

void TfrmNotaEntrada::Imprimir()
{
    if (NotaAtiva())
        Passo([this] { Passos.Imprimir(m_nota); });
}

void TfrmNotaEntrada::Reimprimir()
{
    if (NotaAtiva())
        Passos.Reimprimir(m_nota, false);
}

void TfrmNotaEntrada::Preview()
{
    if (!NotaAtiva())
        return;
    if (TNotaHandle::GetModeloDocto(m_nota->GetFieldAsString(TNota::fk_serieNota).trimmed()) == 55) {
        VisualizaDanfeNFe(m_nota->PKValue().toLongLong());
        return;
    }
    Passos.Reimprimir(m_nota, true);
    TFrmPreviewNF::Executa();
}

void TfrmNotaEntrada::EnviaNFe()
{
    if (!NotaAtiva())
        return;
    ExecutaEnvioNFe(m_nota->PKValue().toLongLong());
    RecarregaNota();
}

void TfrmNotaEntrada::RetornoNFe()
{
    if (!NotaAtiva())
        return;
    ExecutaRetornoNFe(m_nota->PKValue().toLongLong());
    RecarregaNota();
}

void TfrmNotaEntrada::BtnCopiaNotaClick()
{
    BtnCopiaNota->setEnabled(false);
    try {
        TKxWaitGuard espera(QStringLiteral("Aguarde, gerando copia da nota."));
        const QString escolhida = LookUpForm->ValorSelecionado.trimmed();
        if (escolhida.isEmpty())
            throw EKxError(QStringLiteral("Nenhuma nota escolhida na pesquisa."));
        m_nota->LoadByPk(-1);
        TNotaEntradaHandle::CopiaNota(escolhida.toLongLong(), m_nota);
    } catch (const std::exception& erro) {
        BtnCopiaNota->setEnabled(true);
        Mensagem(QStringLiteral("Houve um erro na tentatica da Cópia. ") + QString::fromUtf8(erro.what()));
        return;
    }
    AtualizaEstado();
    Mensagem(QStringLiteral("Cópia da Nota gerada com sucesso!\r\nNão se esqueça de revisar os Dados Copiados."));
}

void TfrmNotaEntrada::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    pnlTotGeral->PercDesconto->SetDecimais(5);
    pnlTotGeral->PercEncargoFinan->SetDecimais(5);
    // Only the incoming operations of every company or of the session's own.
    if (TNotaSaidaAjusteHandle::ConfiguracaoLigada(QStringLiteral("RESPEITAROPNFEMPRESA")))
        fk_opernota->SetLocateWhere(
            QStringLiteral(" Sentido = 'E' and (fk_empresa is null or fk_empresa=0 or fk_empresa=%1) ")
                .arg(RunTimeSession()->GetSession()->GetEmpresa()->PKValue().toLongLong()));
}

bool TfrmNotaEntrada::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pnlTotGeral && event->type() == QEvent::MouseButtonDblClick) {
        fne::Protegido([this] { pnlTotGeralDblClick(); })();
        return true;
    }
    return TfrmPadraoBusiness::eventFilter(watched, event);
}

bool TfrmNotaEntrada::OperacaoImportacao() const
{
    TOperNota* operacao = NotaAtiva() || Editando() ? m_nota->GetOperNota() : nullptr;
    return operacao && !operacao->IsEmpty() && operacao->GetFieldAsBoolean(TOperNota::NOTAIMPORTACAO);
}

void TfrmNotaEntrada::tsItensShow()
{
    fraItens->SetNotaImportacao(OperacaoImportacao());
}

void TfrmNotaEntrada::FK_EndComercialBeforeLink()
{
    const qint64 fornecedor = NotaAtiva() || Editando() ? m_nota->GetFieldAsLargeInt(TPedidoNota::fk_clifor) : 0;
    // Without a supplier the register opens as from its menu.
    if (fornecedor <= 0)
        return;
    if (TMsgStack* pilha = PilhaMensagens ? PilhaMensagens() : nullptr)
        pilha->Push(TMsgObject(), QStringLiteral("ManCliFor"), {QStringLiteral("ENDERECOS"), fornecedor});
}

void TfrmNotaEntrada::AtualizaAbasOperacao()
{
    if (!m_nota || !PagePedido)
        return;
    bool importacao = false;
    bool entregaFutura = false;
    bool complemento = false;
    TOperNota* operacao = NotaAtiva() || Editando() ? m_nota->GetOperNota() : nullptr;
    if (operacao && !operacao->IsEmpty()) {
        importacao = operacao->GetFieldAsBoolean(TOperNota::NOTAIMPORTACAO);
        entregaFutura = operacao->GetFieldAsBoolean(TOperNota::entregaFutura);
        for (int coluna : {int(TOperNota::complICMS), int(TOperNota::complIPI), int(TOperNota::complFrete),
                           int(TOperNota::complDespesa), int(TOperNota::devolucao)})
            complemento = complemento || operacao->GetFieldAsBoolean(coluna);
    }
    PagePedido->setTabVisible(PagePedido->indexOf(TbsDadosImport), importacao);
    PagePedido->setTabVisible(PagePedido->indexOf(tsbTotalImpostos), !importacao);
    PageDados->setTabVisible(PageDados->indexOf(tbsFrete), !importacao);
    const bool nfe = (NotaAtiva() || Editando()) &&
                     TNotaHandle::GetModeloDocto(m_nota->GetFieldAsString(TNota::fk_serieNota).trimmed()) == 55;
    PageDados->setTabVisible(PageDados->indexOf(TbsComplemeto), nfe && complemento);
    m_ajustesPorOperacao = importacao || entregaFutura;
}

void TfrmNotaEntrada::DSDataChange(const QString& campo)
{
    if (!m_nota || !pnlTotGeral)
        return;
    if (campo.isEmpty() || campo == QLatin1String("FK_OPERNOTA") || campo == QLatin1String("FK_SERIENOTA"))
        AtualizaAbasOperacao();
    if (campo.isEmpty() || campo == QLatin1String("PERCDESCONTO") || campo == QLatin1String("PERCENCARGOFINAN"))
        AtualizaValores();
    HabilitaMensagens();
}

void TfrmNotaEntrada::HabilitaMensagens()
{
    const bool editando = Editando();
    for (TfraMensagensCfop* mensagens : {fraMensagens, fraMensagensImport})
        if (mensagens->btnIncluirMensagem)
            mensagens->btnIncluirMensagem->setEnabled(editando);
}

void TfrmNotaEntrada::AtualizaValores()
{
    if (!NotaAtiva() && !Editando()) {
        pnlTotGeral->vlrDesconto->clear();
        pnlTotGeral->vlrEncargoFinan->clear();
        return;
    }
    pnlTotGeral->vlrDesconto->setText(
        FormatMoney(m_nota->GetValorDesconto().Rescaled(2).ToDouble()));
    pnlTotGeral->vlrEncargoFinan->setText(
        FormatMoney(m_nota->GetValorEncargoFinan().Rescaled(2).ToDouble()));
}

void TfrmNotaEntrada::vlrDescontoExit()
{
    if (Editando())
        m_nota->SetValorDesconto(fne::ValorDigitado(pnlTotGeral->vlrDesconto->text()));
}

void TfrmNotaEntrada::vlrEncargoFinanExit()
{
    if (Editando())
        m_nota->SetValorEncargoFinan(fne::ValorDigitado(pnlTotGeral->vlrEncargoFinan->text()));
}

void TfrmNotaEntrada::ItemGravado()
{
    if (!fne::CalculoOnLine())
        pnlTotGeral->MostraTotais(false, MsgTotaisIndisponiveis);
}

void TfrmNotaEntrada::pnlTotGeralDblClick()
{
    TKxClientDataSet* itens = fraItens->DataSetItens();
    if (fne::CalculoOnLine() || (itens && (itens->State() == dsEdit || itens->State() == dsInsert)) ||
        !(NotaAtiva() || Editando()))
        return;
    // An import note keeps the sheet's or the clerk's own figures.
    TOperNota* operacao = m_nota->GetOperNota();
    if (!(operacao && !operacao->IsEmpty() && operacao->GetFieldAsBoolean(TOperNota::NOTAIMPORTACAO)))
        m_nota->CalculaTotais();
    pnlTotGeral->MostraTotais(true);
    AtualizaValores();
}

void TfrmNotaEntrada::btPagamentoCustomizavelClick()
{
    if (!NotaAtiva() && !Editando())
        return;
    TCondPagto* condicao = m_nota->GetCondPagto();
    const int especial =
        condicao && !condicao->IsEmpty() ? condicao->GetFieldAsInteger(TCondPagto::fk_condpagtoEspec) : 0;
    TPedidoNotaCondPagto* parcelas = m_nota->GetCondPagtoCustom();
    if (especial != 5 && parcelas && (!parcelas->Active() || parcelas->IsEmpty()))
        TNotaEntradaFacade::GeraPagamentoCustomizado(m_nota);
    TfrmPedidoNotaCondPagto::EditaPagamentoCustomizado(BusinessDataSet(), m_nota);
}

namespace frmnotaentrada {

bool AvisaDataFutura(TNotaEntrada* nota, int coluna, const QString& aviso)
{
    if (!nota || !nota->Active() || nota->IsEmpty() || nota->IsFieldNull(coluna))
        return false;
    if (nota->GetFieldAsDateTime(coluna).date() <= QDate::currentDate())
        return false;
    Mensagem(aviso);
    return true;
}

} // namespace frmnotaentrada

bool TfrmNotaEntrada::dataEmissaoExit()
{
    return fne::AvisaDataFutura(m_nota, TNota::dataEmissao, MsgEmissaoFutura);
}

bool TfrmNotaEntrada::DATAENTRADAExit()
{
    return fne::AvisaDataFutura(m_nota, TNotaEntrada::DataEntrada, MsgEntradaFutura);
}

void TfrmNotaEntrada::btnImportExcelClick()
{
    // The import replaces the screen's note: changes not saved would be lost.
    if (Editando())
        throw EKxError(MsgImportaEmEdicao);
    const QString arquivo = EscolhePlanilha ? EscolhePlanilha(this) : QString();
    if (arquivo.trimmed().isEmpty())
        return;
    TImportarNotaExcelHandle importacao;
    importacao.SetNota(m_nota);
    importacao.SetArquivo(arquivo);
    importacao.Importa();
    AtualizaEstado();
}
