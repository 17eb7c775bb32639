/*
 * Builds the data panel of the outgoing-note screen: two header group boxes above a tab widget of
 * pages, with every control bound to a field of the one data source passed in. The helpers in the
 * namespace wrap the shared document builders (Busca, Combo, Grade and the base Edit) or add
 * checkboxes and tab pages, and the constructor uses them to create, name and lay out each
 * control. HabilitaEdicao and MostraCancelamento only toggle widgets the constructor stored in
 * members, so they must not run before construction ends. The cancellation reason and date are
 * bound twice, on the delivery tab and on the freight tab, and MostraCancelamento decides which
 * copies show.
 */
#include "frmnotasaidadados.h"

#include "kxdatasource.h"
#include "kxdbcheckbox.h"
#include "kxdbcombobox.h"
#include "kxdbedit.h"
#include "kxlocatecode.h"
#include "telasdocumento.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmnotasaidadados {

using telasdocumento::Busca;
using telasdocumento::Combo;
using telasdocumento::Grade;

// Unlike the order's, every field of the note is set read-only or writable here.
TKxDBEdit* Edit(QWidget* pai, const char* nome, const QString& legenda, TKxDataSource* ds, const char* campo,
                bool leitura = false)
{
    // The base builder makes the bound edit; the flag is applied afterwards so that the caller's
    // choice decides whether it is read-only.
    TKxDBEdit* edit = telasdocumento::Edit(pai, nome, legenda, ds, campo);
    // Always called, so with the default false an edit ends up writable whatever state the base
    // builder left it in.
    edit->setReadOnly(leitura);
    return edit;
}

TKxDbCheckBox* Marca(QWidget* pai, const char* nome, const QString& legenda, TKxDataSource* ds, const char* campo)
{
    // Checkboxes are built here instead of through the shared builders, with the same naming and
    // binding steps as the other controls.
    auto* marca = new TKxDbCheckBox(pai);
    marca->setObjectName(QString::fromLatin1(nome));
    marca->setText(legenda);
    marca->SetDataSource(ds);
    marca->SetDataField(QString::fromLatin1(campo));
    // A checked box writes the text "1" to the field and an unchecked one writes "0", the same '1'
    // form the lookups' filters test, as in "Cliente = '1'".
    marca->SetValueChecked(QStringLiteral("1"));
    marca->SetValueUnchecked(QStringLiteral("0"));
    return marca;
}

// Adds a named, empty page to the tab widget and returns it, so the caller can parent controls to
// it and give it a grid.
QWidget* Aba(QTabWidget* abas, const char* nome, const QString& legenda)
{
    // Created without a parent; addTab below reparents it to the tab widget, which then owns and
    // deletes it.
    auto* pagina = new QWidget;
    pagina->setObjectName(QString::fromLatin1(nome));
    abas->addTab(pagina, legenda);
    return pagina;
}

} // namespace frmnotasaidadados

// Every control receives the same ds, so they all read and write the same current record; each
// widget gets a Qt parent, which owns it.
TfraNotaSaidaDados::TfraNotaSaidaDados(TKxDataSource* ds, QWidget* parent) : QWidget(parent)
{
    using namespace frmnotasaidadados;
    setObjectName(QStringLiteral("fraNotaSaidaDados"));
    auto* pagina = new QVBoxLayout(this);
    auto* cabecalho = new QHBoxLayout;
    pagina->addLayout(cabecalho);

    grPedidoA = new QGroupBox(this);
    grPedidoA->setObjectName(QStringLiteral("grPedidoA"));
    // The trailing condition limits the lookup to rows with Sentido = 'S'; lookups built without
    // one offer every row of their source.
    fk_opernota = Busca(grPedidoA, "fk_opernota", QStringLiteral("Finalidade da Nota"), ds, "FK_OPERNOTA",
                        "FatOperNota", "PK_OPERNOTA", "DESCRICAO", "Sentido = 'S'");
    FK_Empresa = Busca(grPedidoA, "FK_Empresa", QStringLiteral("Empresa"), ds, "FK_EMPRESA", "VIEWALLEMPRESAS",
                       "PK_EMPRESAS", "NOME");
    // The company is shown but cannot be chosen. An explicitly disabled child stays disabled in Qt
    // even when HabilitaEdicao later enables grPedidoA.
    FK_Empresa->setEnabled(false);
    // Only rows flagged as client and with Situacao 'A' can be picked.
    FK_CLIFOR = Busca(grPedidoA, "FK_CLIFOR", QStringLiteral("Cliente"), ds, "FK_CLIFOR", "AllCliFor", "PK_CLIFOR",
                      "NOME", "Cliente = '1' and  Situacao = 'A'");
    fk_ContatoCliFor = Busca(grPedidoA, "fk_ContatoCliFor", QStringLiteral("Contato"), ds, "FK_CONTATOCLIFOR",
                             "AllContatoCliFor", "PK_CONTATOCLIFOR", "NOME");
    // Each combo item starts with the code it stands for, as in "1 - Sim".
    ConsumidorFinal = Combo(grPedidoA, "ConsumidorFinal", QStringLiteral("Consumidor Final"), ds, "CONSUMIDORFINAL",
                            {QString::fromUtf8("0 - Não"), QStringLiteral("1 - Sim")});
    auto* gradeA = Grade(grPedidoA);
    gradeA->addWidget(fk_opernota, 0, 0, 1, 2);
    gradeA->addWidget(FK_Empresa, 1, 0, 1, 2);
    gradeA->addWidget(FK_CLIFOR, 2, 0, 1, 2);
    gradeA->addWidget(fk_ContatoCliFor, 3, 0);
    gradeA->addWidget(ConsumidorFinal, 3, 1);
    // The stretch factors split the header width 3 to 2 between this group and grPedidoB.
    cabecalho->addWidget(grPedidoA, 3);

    grPedidoB = new QGroupBox(this);
    grPedidoB->setObjectName(QStringLiteral("grPedidoB"));
    sbNatExtra = new QPushButton(QStringLiteral("Naturezas Extras"), grPedidoB);
    sbNatExtra->setObjectName(QStringLiteral("sbNatExtra"));
    CartaCorrecao = new QLabel(grPedidoB);
    CartaCorrecao->setObjectName(QStringLiteral("CartaCorrecao"));
    // Wraps and is drawn in red; it starts hidden and nothing in this file makes it visible.
    SituacaoNFe = new QLabel(grPedidoB);
    SituacaoNFe->setObjectName(QStringLiteral("SituacaoNFe"));
    SituacaoNFe->setWordWrap(true);
    SituacaoNFe->setStyleSheet(QStringLiteral("color: #b00000;"));
    SituacaoNFe->hide();
    // Number, emission date and emission time are read-only, so typing never changes them.
    Numero = Edit(grPedidoB, "Numero", QString::fromUtf8("Número Nota"), ds, "NUMERO", true);
    // Disabled like the company lookup, so the status stays visible but cannot be picked even
    // while editing.
    FK_NOTASAIDASTATUS = Busca(grPedidoB, "FK_NOTASAIDASTATUS", QStringLiteral(" Status"), ds, "FK_NOTASAIDASTATUS",
                               "NOTASAIDASTATUS", "PK_NOTASAIDASTATUS", "DESCRICAO");
    FK_NOTASAIDASTATUS->setEnabled(false);
    dataEmissao = Edit(grPedidoB, "dataEmissao", QString::fromUtf8("Data Emissão"), ds, "DATAEMISSAO", true);
    horaEmissao = Edit(grPedidoB, "horaEmissao", QString::fromUtf8("Hora Emissão"), ds, "HORAEMISSAO", true);
    KxLSerie = Busca(grPedidoB, "KxLSerie", QString::fromUtf8("Série"), ds, "FK_SERIENOTA", "FatSerieNota",
                     "PK_SERIENOTA", "DESCRICAO");
    ldbSeuPedido = Edit(grPedidoB, "ldbSeuPedido", QStringLiteral("Seu Pedido"), ds, "SEUPEDIDO");
    LdbNossoNumero = Edit(grPedidoB, "LdbNossoNumero", QStringLiteral("Nosso Pedido"), ds, "NOSSOPEDIDO");
    // Still bound to NOSSOPEDIDO, but hidden from the start.
    LdbNossoNumero->hide();
    // A plain label, bound to no field, and hidden from the start.
    EdtRps = new QLabel(grPedidoB);
    EdtRps->setObjectName(QStringLiteral("EdtRps"));
    EdtRps->hide();
    auto* gradeB = Grade(grPedidoB);
    gradeB->addWidget(Numero, 0, 0);
    gradeB->addWidget(FK_NOTASAIDASTATUS, 0, 1);
    gradeB->addWidget(KxLSerie, 0, 2);
    gradeB->addWidget(dataEmissao, 1, 0);
    gradeB->addWidget(horaEmissao, 1, 1);
    gradeB->addWidget(ldbSeuPedido, 1, 2);
    gradeB->addWidget(LdbNossoNumero, 2, 0);
    gradeB->addWidget(EdtRps, 2, 1);
    gradeB->addWidget(sbNatExtra, 2, 2);
    gradeB->addWidget(CartaCorrecao, 3, 0, 1, 3);
    gradeB->addWidget(SituacaoNFe, 4, 0, 1, 3);
    cabecalho->addWidget(grPedidoB, 2);

    // The tabs sit below the header row and take the rest of the vertical layout.
    PageDados = new QTabWidget(this);
    PageDados->setObjectName(QStringLiteral("PageDados"));
    pagina->addWidget(PageDados);

    tbsPagamento = Aba(PageDados, "tbsPagamento", QStringLiteral("Pagamento"));
    KxLocateCode2 = Busca(tbsPagamento, "KxLocateCode2", QString::fromUtf8("Condição de Pagamento"), ds,
                          "FK_CONDPAGTO", "FatCondPagto", "PK_CONDPAGTO", "DESCRICAO");
    btPagamentoCustomizavel = new QPushButton(QStringLiteral("Pagamento Customizavel"), tbsPagamento);
    btPagamentoCustomizavel->setObjectName(QStringLiteral("btPagamentoCustomizavel"));
    // Disabled explicitly, so enabling the payment tab through HabilitaEdicao leaves it disabled.
    btPagamentoCustomizavel->setEnabled(false);
    DESDOBRAMENTOIPI = Combo(tbsPagamento, "DESDOBRAMENTOIPI", QStringLiteral("Desdobramento de IPI"), ds,
                             "DESDOBRAMENTOIPI",
                             {QString::fromUtf8("1 - IPI DISTRIBUÍDO NAS PARCELAS"),
                              QStringLiteral("2 - IPI EM PARCELA SEPARADA"),
                              QString::fromUtf8("3 - IPI ADICIONADO SOMENTE NA 1ª PARCELA")});
    FK_EndComercial = Busca(tbsPagamento, "FK_EndComercial", QString::fromUtf8("Endereço Comercial (faturamento)"), ds,
                            "FK_ENDCOMERCIAL", "AllEndCliFor", "PK_ENDCLIFOR", "ENDERECO");
    DESDOBRAMENTOSUBSTRIB = Combo(tbsPagamento, "DESDOBRAMENTOSUBSTRIB",
                                  QString::fromUtf8("Desdobramento de Substituição Tributária"), ds,
                                  "DESDOBRAMENTOSUBSTRIB",
                                  {QString::fromUtf8("1 - ST DISTRIBUÍDA NAS PARCELAS"),
                                   QStringLiteral("2 - ST EM PARCELA SEPARADA"),
                                   QString::fromUtf8("3 - ST ADICIONADA SOMENTE NA 1ª PARCELA")});
    FK_TABPRECO = Busca(tbsPagamento, "FK_TABPRECO", QString::fromUtf8("Tabela de Preço"), ds, "FK_TABPRECO",
                        "FatTabPreco", "PK_TABPRECO", "DESCRICAO");
    IndPresenca = Combo(tbsPagamento, "IndPresenca", QString::fromUtf8("Indicador de Presença"), ds, "INDPRESENCA",
                        {QString::fromUtf8("0 - Não"), QStringLiteral("1 - Oper presencial"),
                         QString::fromUtf8("2 - Oper Não pres, Internet."),
                         QString::fromUtf8("3 - Oper Não pres, teleatendimento."),
                         QString::fromUtf8("5 - Operação presencial, fora do estab."),
                         QString::fromUtf8("9 - Oper Não pres, outros.")});
    auto* gradePag = Grade(tbsPagamento);
    gradePag->addWidget(KxLocateCode2, 0, 0);
    gradePag->addWidget(btPagamentoCustomizavel, 0, 1);
    gradePag->addWidget(DESDOBRAMENTOIPI, 0, 2);
    gradePag->addWidget(FK_EndComercial, 1, 0, 1, 2);
    gradePag->addWidget(DESDOBRAMENTOSUBSTRIB, 1, 2);
    gradePag->addWidget(FK_TABPRECO, 2, 0);
    gradePag->addWidget(IndPresenca, 2, 1);

    tsEnderecos = Aba(PageDados, "tsEnderecos", QStringLiteral("Entrega"));
    // Entry address and the transport lookups live on this tab; both carrier lookups offer only
    // rows with Transportadora = '1'.
    fk_endentrega = Busca(tsEnderecos, "fk_endentrega", QString::fromUtf8("Endereço Entrega"), ds, "FK_ENDENTREGA",
                          "AllEndCliFor", "PK_ENDCLIFOR", "ENDERECO");
    FK_TipoVeiculo = Busca(tsEnderecos, "FK_TipoVeiculo", QString::fromUtf8("Tipo Veículo"), ds, "FK_TIPOVEICULO",
                           "VEICULOSMARCA", "PK_MARCA", "DESCRICAO");
    FK_TRANSP = Busca(tsEnderecos, "FK_TRANSP", QStringLiteral("Transportadora"), ds, "FK_TRANSP", "AllCliFor",
                      "PK_CLIFOR", "NOME", "Transportadora = '1'");
    FK_TranspRedesp = Busca(tsEnderecos, "FK_TranspRedesp", QStringLiteral("Transportadora Redespacho"), ds,
                            "FK_TRANSPREDESP", "AllCliFor", "PK_CLIFOR", "NOME", "Transportadora = '1'");
    // Read-only copy of the cancellation reason and date, hidden at first; MostraCancelamento
    // shows it only for status 4.
    pnlNfCancelada = new QGroupBox(QStringLiteral("Nota Cancelada"), tsEnderecos);
    pnlNfCancelada->setObjectName(QStringLiteral("pnlNfCancelada"));
    MotivoCancelada = Edit(pnlNfCancelada, "MotivoCancelada", QStringLiteral("Motivo do Cancelamento"), ds,
                           "MOTIVOCANCELAMENTO", true);
    DataCancelada = Edit(pnlNfCancelada, "DataCancelada", QStringLiteral("Data"), ds, "DATACANCELAMENTO", true);
    auto* gradeCanc = Grade(pnlNfCancelada);
    gradeCanc->addWidget(MotivoCancelada, 0, 0);
    gradeCanc->addWidget(DataCancelada, 0, 1);
    pnlNfCancelada->hide();
    auto* gradeEnt = Grade(tsEnderecos);
    gradeEnt->addWidget(fk_endentrega, 0, 0, 1, 2);
    gradeEnt->addWidget(FK_TipoVeiculo, 0, 2);
    gradeEnt->addWidget(FK_TRANSP, 1, 0);
    gradeEnt->addWidget(FK_TranspRedesp, 1, 1);
    gradeEnt->addWidget(pnlNfCancelada, 2, 0, 1, 3);

    tbsFrete = Aba(PageDados, "tbsFrete", QString::fromUtf8("Frete/Seguro/Outros/Características"));
    ldbcbTipoFrete = Combo(tbsFrete, "ldbcbTipoFrete", QStringLiteral("Tipo Frete"), ds, "TIPOFRETE",
                           {QStringLiteral("1 - REMETENTE"), QString::fromUtf8("2 - DESTINATÁRIO"),
                            QStringLiteral("3 - TERCEIROS"), QString::fromUtf8("4 - TRANSP. PRÓP. POR CONTA DO REM."),
                            QString::fromUtf8("5 - TRANSP. PRÓP. POR CONTA DO DEST."), QStringLiteral("9 - SEM FRETE")});
    VlrSeguro = Edit(tbsFrete, "VlrSeguro", QStringLiteral("Valor Seguro"), ds, "VLRSEGURO");
    VlrFrete = Edit(tbsFrete, "VlrFrete", QStringLiteral("Valor Frete "), ds, "VLRFRETE");
    VlrOutrasDesp = Edit(tbsFrete, "VlrOutrasDesp", QStringLiteral("Valor Outros"), ds, "VLROUTRASDESP");
    // Second binding of MOTIVOCANCELAMENTO and DATACANCELAMENTO, read-only, on the freight tab;
    // MostraCancelamento sets both visibilities.
    motivoCancelamento = Edit(tbsFrete, "motivoCancelamento", QStringLiteral("Motivo do cancelamento"), ds,
                              "MOTIVOCANCELAMENTO", true);
    DtCancelamento = Edit(tbsFrete, "DtCancelamento", QStringLiteral("Data Cancelamento"), ds, "DATACANCELAMENTO", true);
    // Stores "1"/"0" through Marca.
    FreteRemetenteSomaFin = Marca(tbsFrete, "FreteRemetenteSomaFin",
                                  QStringLiteral("Somar Frete do Remetente no Financeiro"), ds, "FRETEREMETENTESOMAFIN");
    grValoresAdic = new QGroupBox(QString::fromUtf8(" Características "), tbsFrete);
    grValoresAdic->setObjectName(QStringLiteral("grValoresAdic"));
    caracEspecie = Edit(grValoresAdic, "caracEspecie", QString::fromUtf8("Espécie"), ds, "CARACESPECIE");
    caracPlaca = Edit(grValoresAdic, "caracPlaca", QStringLiteral("Placa"), ds, "CARACPLACA");
    caracMarca = Edit(grValoresAdic, "caracMarca", QStringLiteral("Marca"), ds, "CARACMARCA");
    caracNumero = Edit(grValoresAdic, "caracNumero", QString::fromUtf8("Número"), ds, "CARACNUMERO");
    caracVolumes = Edit(grValoresAdic, "caracVolumes", QStringLiteral("Volumes"), ds, "CARACVOLUMES");
    // Caps typed input for the volume count at 9 characters.
    caracVolumes->setMaxLength(9);
    pesoLiquido = Edit(grValoresAdic, "pesoLiquido", QString::fromUtf8("Peso Líquido"), ds, "PESOLIQUIDO");
    pesoBruto = Edit(grValoresAdic, "pesoBruto", QStringLiteral("Peso Bruto"), ds, "PESOBRUTO");
    // These two boxes record that the weight and the volume were entered by hand; the label placed
    // before them on row 2 points at them.
    informouPesoManualmente =
        Marca(grValoresAdic, "informouPesoManualmente", QStringLiteral("Peso"), ds, "INFORMOUPESOMANUALMENTE");
    informouVolumeManualmente =
        Marca(grValoresAdic, "informouVolumeManualmente", QStringLiteral("Volume"), ds, "INFORMOUVOLUMEMANUALMENTE");
    auto* gradeCarac = Grade(grValoresAdic);
    gradeCarac->addWidget(caracEspecie, 0, 0);
    gradeCarac->addWidget(caracPlaca, 0, 1);
    gradeCarac->addWidget(caracMarca, 0, 2);
    gradeCarac->addWidget(caracNumero, 0, 3);
    gradeCarac->addWidget(caracVolumes, 1, 0);
    gradeCarac->addWidget(pesoLiquido, 1, 1);
    gradeCarac->addWidget(pesoBruto, 1, 2);
    gradeCarac->addWidget(new QLabel(QStringLiteral("Informações lançadas manualmente ------>"), grValoresAdic), 2, 0, 1, 2);
    gradeCarac->addWidget(informouPesoManualmente, 2, 2);
    gradeCarac->addWidget(informouVolumeManualmente, 2, 3);
    auto* gradeFrete = Grade(tbsFrete);
    gradeFrete->addWidget(ldbcbTipoFrete, 0, 0);
    gradeFrete->addWidget(VlrSeguro, 0, 1);
    gradeFrete->addWidget(VlrFrete, 0, 2);
    gradeFrete->addWidget(VlrOutrasDesp, 0, 3);
    gradeFrete->addWidget(motivoCancelamento, 1, 0, 1, 2);
    gradeFrete->addWidget(DtCancelamento, 1, 2);
    gradeFrete->addWidget(FreteRemetenteSomaFin, 1, 3);
    gradeFrete->addWidget(grValoresAdic, 2, 0, 1, 4);

    // The tab name is used as it stands.
    TbsComplemeto = Aba(PageDados, "TbsComplemeto", QString::fromUtf8("NF-e Complementar / Exportação"));
    DbEdtChaveNFeOrig = Edit(TbsComplemeto, "DbEdtChaveNFeOrig", QStringLiteral("Chave da NF-e de Origem"), ds,
                             "CHV_NFEORIGEM");
    // Only created and placed here; no handler is connected to it in this file.
    LkpChvOrig = new QPushButton(QStringLiteral("..."), TbsComplemeto);
    LkpChvOrig->setObjectName(QStringLiteral("LkpChvOrig"));
    NumEcf = Edit(TbsComplemeto, "NumEcf", QString::fromUtf8("Num. Série ECF"), ds, "NUMECF");
    NumCOO = Edit(TbsComplemeto, "NumCOO", QStringLiteral("Num. COO"), ds, "NUMCOO");
    LocalEmbarque = Edit(TbsComplemeto, "LocalEmbarque", QStringLiteral("Local de Embarque"), ds, "LOCALEMBARQUE");
    UfEmbarque = Busca(TbsComplemeto, "UfEmbarque", QStringLiteral("UF Embarque"), ds, "UFEMBARQUE", "AllUF", "PK_UF",
                       "ESTADO");
    auto* gradeCompl = Grade(TbsComplemeto);
    gradeCompl->addWidget(DbEdtChaveNFeOrig, 0, 0, 1, 2);
    gradeCompl->addWidget(LkpChvOrig, 0, 2);
    gradeCompl->addWidget(NumEcf, 1, 0);
    gradeCompl->addWidget(NumCOO, 1, 1);
    gradeCompl->addWidget(LocalEmbarque, 2, 0);
    gradeCompl->addWidget(UfEmbarque, 2, 1);

    TbsAdicionais = Aba(PageDados, "TbsAdicionais", QStringLiteral("Adicionais"));
    // Exit date and time stay writable, unlike the emission pair in the header.
    DATASAIDA = Edit(TbsAdicionais, "DATASAIDA", QString::fromUtf8("Data Saída"), ds, "DATASAIDA");
    HORASAIDA = Edit(TbsAdicionais, "HORASAIDA", QString::fromUtf8("Hora Saída"), ds, "HORASAIDA");
    FK_MUNICIPIO_Prest = Busca(TbsAdicionais, "FK_MUNICIPIO_Prest", QString::fromUtf8("Município de Prestação"), ds,
                               "FK_MUNICIPIO_PREST", "AllMunicipio", "PK_MUNICIPIO", "MUNICIPIO");
    IdDest = Combo(TbsAdicionais, "IdDest", QString::fromUtf8("Ident. de Destino da Operação"), ds, "IDDEST",
                   {QString::fromUtf8("1 - Operação Interna"), QString::fromUtf8("2 - Operação Interestadual"),
                    QString::fromUtf8("3 - Operação com exterior")});
    // The event lookup is limited to filter rows with Tipo = 23.
    Fk_EventoFilto = Busca(TbsAdicionais, "Fk_EventoFilto", QStringLiteral("Evento"), ds, "FK_FILTRO", "AllFiltro",
                           "PK_FILTRO", "DESCRICAO", "Tipo = 23");
    DtEvento = Edit(TbsAdicionais, "DtEvento", QStringLiteral("Data Evento"), ds, "DTEVENTO");
    auto* gradeAdic = Grade(TbsAdicionais);
    gradeAdic->addWidget(DATASAIDA, 0, 0);
    gradeAdic->addWidget(HORASAIDA, 0, 1);
    gradeAdic->addWidget(FK_MUNICIPIO_Prest, 1, 0, 1, 2);
    gradeAdic->addWidget(IdDest, 2, 0);
    gradeAdic->addWidget(Fk_EventoFilto, 2, 1);
    gradeAdic->addWidget(DtEvento, 2, 2);
}

// Child widgets are deleted by their Qt parents, so nothing is released by hand.
TfraNotaSaidaDados::~TfraNotaSaidaDados() = default;

// Enables or disables five containers and, through Qt, their children. The complementary and
// additional tabs are not in the list, so their controls keep their enabled state whatever the
// editing state. Controls disabled explicitly, such as the company, status and custom-payment
// button, stay disabled when their container is enabled.
void TfraNotaSaidaDados::HabilitaEdicao(bool editando)
{
    for (QWidget* w : std::initializer_list<QWidget*>{tsEnderecos, tbsPagamento, tbsFrete, grPedidoA, grPedidoB})
        w->setEnabled(editando);
}

// Visibility depends on status and on a note being loaded. For an active status-4 note all three
// parts show; for an active status-10 note only the freight tab's reason shows; for any other
// status or with no note loaded all three are hidden.
void TfraNotaSaidaDados::MostraCancelamento(int status, bool ativa)
{
    // Shared by the reason field; the date and the panel below add the stricter status == 4 test.
    const bool cancelada = ativa && (status == 4 || status == 10);
    motivoCancelamento->setVisible(cancelada);
    DtCancelamento->setVisible(cancelada && status == 4);
    pnlNfCancelada->setVisible(ativa && status == 4);
}
