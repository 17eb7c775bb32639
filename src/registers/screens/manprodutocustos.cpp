/*
 * Builds the product screen's extra pages (additional data, production, other data and commission)
 * from data-aware controls bound to the product data source of the screen's data module. The
 * panels are kept as members so Habilita can enable or disable them together. The commission page
 * adds two detail grids, one per salesperson and one per state, each with its own navigator tied
 * to the product set. Their hooks enable the edit group on new or edit, refuse saving a row with
 * an empty key or percentage, and fill the row's product key on insert. Grid key columns show a
 * name looked up for each painted row through MostraNome.
 */
#include "manprodutocustos.h"

#include "dmprod.h"
#include "errormanagehandle.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "manproduto.h"
#include "manprodutocampos.h"
#include "kxsql.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace manprodutocustos {

// The grid's key column shows the name found for the painted row's key.
void MostraNome(TKxDbGrid* grid, const char* campo, const QString& sql)
{
    // The hook runs for every painted cell. It leaves the text untouched unless the cell's field
    // is campo (compared case-insensitively) and the column is not titled Percentual. campo is
    // captured as a pointer, so it must point to storage that outlives the grid, as string
    // literals do.
    grid->OnBeforeMask = [campo, sql](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (!field || column.Title == QLatin1String("Percentual")
            || field->FieldName().compare(QLatin1String(campo), Qt::CaseInsensitive) != 0)
            return;
        // A null key shows a blank cell without running the query.
        if (field->IsNull()) {
            text.clear();
            return;
        }
        // Each call for a matching cell runs one query, with the key bound as parameter K.
        const QVector<kxsql::TRow> linhas =
            kxsql::Select(TKxConnection::GetDefault(), sql, {{QStringLiteral("K"), field->Value()}});
        // Only the first column of the first row is shown. A key that matches nothing leaves the
        // cell blank rather than showing the raw key.
        text = linhas.isEmpty() ? QString() : kxsql::Text(linhas.first().value(0));
    };
}

}  // namespace manprodutocustos

TManProdutoCustos::TManProdutoCustos(TManProduto* form)
    : m_form(form)
{
    using G = TManProdutoCampos;
    TDmProd* dm = form->Dm();
    pnlDadosAdicionais = new QWidget(form->tsDadosAdic);
    pnlDadosAdicionais->setObjectName(QStringLiteral("pnlDadosAdicionais"));
    // Two columns of groups, the wide ones with two columns of fields: the page
    // fits a 1366 x 768 display without sideways scrolling.
    auto* layout = new QGridLayout(pnlDadosAdicionais);
    // Every control this builder makes is registered with the form under its column, so a refused
    // save can focus it.
    const TManProdutoCampos c(form, pnlDadosAdicionais, dm->dsFatProduto);
    lblCustoMedioAtual = new QLabel(QStringLiteral("0,00"));
    lblCustoMedioAtual->setObjectName(QStringLiteral("lblCustoMedioAtual"));
    auto* custo = c.Edit("ldbPrecoCusto", QStringLiteral("Custo"), "PRECOCUSTO");
    auto* compra = c.Edit("ldbPrecoCompra", QStringLiteral("Compra"), "PRECOCOMPRA");
    // Cost and purchase prices are shown but cannot be typed into. The current average cost label
    // starts at 0,00 and changes only through MostraCustoMedio.
    custo->setEnabled(false);
    compra->setEnabled(false);
    // Two columns place caption and value side by side: the caption label and lblCustoMedioAtual
    // on row 0, the two price fields on row 1.
    layout->addWidget(G::Grupo(pnlDadosAdicionais, "grpPrecos", QStringLiteral(" Preços de Custo e Compra "),
                               {new QLabel(QStringLiteral("Custo Médio Atual")), lblCustoMedioAtual, custo, compra}, 2),
                      0, 0);
    // Seven controls in two columns fill four rows. The last row holds only the per-company
    // minimum stock button, at column 0.
    layout->addWidget(G::Grupo(pnlDadosAdicionais, "grpQuantidade", QStringLiteral(" Quantidade no estoque "),
                               {c.Edit("ldbEstoqueMax", QStringLiteral("Estoque Máximo"), "ESTOQUEMAX"),
                                c.Edit("ldbEstoqueMin", QStringLiteral("Estoque Mínimo"), "ESTOQUEMIN"),
                                c.Edit("ldbLoteCompra", QStringLiteral("Lote de Compra"), "LOTECOMPRA"),
                                c.Edit("ldbFatorEstoqueMin", QStringLiteral("Fator Estoque Mínimo"), "FATORESTOQUEMIN"),
                                c.Edit("ldbFatorLote", QStringLiteral("Fator Atual. Lote"), "FATORLOTE"),
                                c.Check("ldbckbBloqueiaMsg", QStringLiteral("Não enviar mensagem de Estoque Mínimo"),
                                        "BLOQUEIAMSGESTQMINIMO"),
                                form->BotaoTela("btnEstqMinEmpresa", QStringLiteral("Estq. Min. por Empresa"),
                                                "TFrmEstoqueMininoEmpresa")},
                               2),
                      0, 1);
    // The combo stores the keys 1, 2 and 3 for the shown items PRODUTO, ARVORE and AMBOS, in
    // matching order.
    layout->addWidget(
        G::Grupo(pnlDadosAdicionais, "grpOpcoes", QStringLiteral(" Opções "),
                 {c.Check("ldbckbQtdeNegat", QStringLiteral("Aceita Quantidade Negativa"), "QUANTIDADENEGAT"),
                  c.Check("ldbckbConstaLista", QStringLiteral("Consta na Lista de preços"), "CONSTALISTAPRECOS"),
                  c.Combo("ldbcbFormaBaixa", QStringLiteral("Forma de Baixa"), "FORMABAIXA",
                          {QStringLiteral("PRODUTO"), QStringLiteral("ARVORE"), QStringLiteral("AMBOS")},
                          {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}),
                  c.Check("ldbckbValorZero", QStringLiteral("Permite Valor Zerado"), "PERMITEVALORZERO"),
                  c.Check("ldbckbUsoConsumo", QStringLiteral("Uso/Consumo (Apenas Compras)"), "USOCONSUMO"),
                  c.Check("ldbckbControleLote", QStringLiteral("Controle por Num. Lote"), "CONTROLELOTE")},
                 2),
        1, 0);
    // Three controls in three columns make a single row.
    layout->addWidget(G::Grupo(pnlDadosAdicionais, "grpTolerancia", QStringLiteral("Tolerância para recebimento"),
                               {c.Edit("ldbToleranciaMin", QStringLiteral("Máxima"), "TOLERANCIAMIN"),
                                c.Edit("ldbToleranciaMax", QStringLiteral("Mínima"), "TOLERANCIAMAX"),
                                c.Edit("ldbPercBaseComissao", QStringLiteral("Pagar comissão sobre %"), "PERCBASECOMISSAO")},
                               3),
                      1, 1);
    layout->addWidget(G::Grupo(pnlDadosAdicionais, "grpFormacao", QStringLiteral(" Formação do Preço de Custo "),
                               {c.Edit("ldbPrecoInstalacao", QStringLiteral("Preço Instalação "), "PRECOINSTALACAO"),
                                c.Edit("ldbPrecoCustoRevenda", QStringLiteral("Preço Custo Revenda"), "PRECOCUSTOREVENDA"),
                                c.Edit("ldbMargemLucro", QStringLiteral("Margem Lucro"), "MARGEMLUCRO")},
                               3),
                      2, 0);
    // The ANP / COC group is kept in grpCoc so MostraCoc can show or hide it.
    grpCoc = G::Grupo(pnlDadosAdicionais, "grpCoc", QStringLiteral("ANP / COC"),
                      {c.Edit("ldbCoc", QStringLiteral("ANP / COC"), "COC")}, 1);
    layout->addWidget(grpCoc, 2, 1);
    // The bath look-up searches VIEW_FATPRODUTO by description and, through the where clause,
    // lists only products with PRODATIVO='1'.
    auto* banho = c.Locate("lcBanho", QStringLiteral("Banho"), "FK_BANHO", QStringLiteral("VIEW_FATPRODUTO"),
                           QStringLiteral("PK_PRODUTO"), QStringLiteral("DESCRICAO"), QStringLiteral("DESCRICAO"));
    banho->SetLocateWhere(QStringLiteral("PRODATIVO='1'"));
    // This group spans both layout columns (row 3, column span 2). Its seven controls in four
    // columns make two rows.
    layout->addWidget(G::Grupo(pnlDadosAdicionais, "grpGalvanica", QStringLiteral("Galvanica"),
                               {c.Edit("ldbCamada", QStringLiteral("Camada"), "CAMADA"), banho,
                                c.Edit("ldbTempoBanho", QStringLiteral("Tempo"), "TEMPOBANHO"),
                                c.Edit("ldbVoltagem", QStringLiteral("Voltagem"), "VOLTAGEM"),
                                c.Edit("ldbMatBase", QStringLiteral("Material Base"), "MATBASE"),
                                c.Edit("ldbPecasCarga", QStringLiteral("Peças Carga"), "PECASCARGA"),
                                c.Edit("ldbFatorConvBenef", QStringLiteral("Fator Conv."), "FATORCONVBENEF")},
                               4),
                      3, 0, 1, 2);
    layout->addWidget(G::Grupo(pnlDadosAdicionais, "grpCombustivel", QStringLiteral("Combustivel"),
                               {c.Edit("ldbAnp", QStringLiteral("Código na ANP"), "FK_ANP")}, 1),
                      4, 0);
    // The panel is added to the page's existing layout, so the tab page must already have one.
    form->tsDadosAdic->layout()->addWidget(pnlDadosAdicionais);

    pnlProducao = new QWidget(form->tsProducao);
    pnlProducao->setObjectName(QStringLiteral("pnlProducao"));
    const TManProdutoCampos p(form, pnlProducao, dm->dsFatProduto);
    QList<QWidget*> producao{
        p.Edit("ldbLoteProducao", QStringLiteral("Lote de produção"), "LOTEPRODUCAO"),
        p.Edit("ldbRoteiroPadrao", QStringLiteral("Roteiro Padrão"), "FK_ROTEIROPADRAO"),
        p.Edit("ldbRoteiroQualidade", QStringLiteral("Roteiro Qualidade"), "FK_ROTEIROQUALIDADE"),
        p.Edit("ldbLeadTime", QStringLiteral("Lead Time"), "LEADTIMEPRODUCAO"),
        p.Edit("ldbDataSinc", QStringLiteral("Última Sincronização"), "DATASINC"),
        p.Check("ldbckbSinc", QStringLiteral("Sinconiza"), "SINC"),
        p.Combo("ldbcbFamilia", QStringLiteral("Familia"), "FAMILIA",
                {QStringLiteral("13 - PORTA AUTOMATICA"), QStringLiteral("14 - PORTA SECCIONAL"),
                 QStringLiteral("15 - NIVELADOR DE DOCA"), QStringLiteral("16 - ABRIGO DE DOCA"),
                 QStringLiteral("17 - PEÇA"), QStringLiteral("18 - OPÇÃO - ESCOLJA"), QStringLiteral("19 - SERVIÇO")},
                {QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("15"), QStringLiteral("16"),
                 QStringLiteral("17"), QStringLiteral("18"), QStringLiteral("19")})};
    // Ten more fields are appended, each named ldb plus its column and captioned with the column
    // and a percent sign. For example, ALTMAX becomes ldbALTMAX with the caption ALTMAX %.
    for (const char* campo : {"ALTMAX", "ALTMIN", "LARGMIN", "LARGMAX", "FORNENTRADAS", "FORNPORTASEG", "FORNSAIDAS",
                              "USAENTRADAS", "USAPORTASEG", "USASAIDAS"})
        producao << p.Edit((QByteArray("ldb") + campo).constData(), QString::fromLatin1(campo) + QStringLiteral(" %"),
                           campo);
    // Production uses its own four-column grid instead of Grupo, so its controls sit directly on
    // pnlProducao with no group box. The 17 controls fill rows 0 to 4, and the last row holds one.
    auto* gridProducao = new QGridLayout(pnlProducao);
    gridProducao->setVerticalSpacing(20);
    for (int i = 0; i < producao.size(); ++i)
        gridProducao->addWidget(producao[i], i / 4, i % 4);
    form->tsProducao->layout()->addWidget(pnlProducao);

    pnlOutras = new QWidget(form->tsOutras);
    pnlOutras->setObjectName(QStringLiteral("pnlOutras"));
    auto* outras = new QVBoxLayout(pnlOutras);
    const TManProdutoCampos o(form, pnlOutras, dm->dsFatProduto);
    // Six controls in three columns make two rows. The type combo stores 0 for LINEAR and 1 for
    // ACELERADA.
    outras->addWidget(G::Grupo(pnlOutras, "grpDepreciacao", QStringLiteral("Depreciação"),
                               {o.Combo("ldbcbTipoDepreciacao", QStringLiteral("Tipo Depreciação"), "TIPODEPRECIACAO",
                                        {QStringLiteral("LINEAR"), QStringLiteral("ACELERADA")},
                                        {QStringLiteral("0"), QStringLiteral("1")}),
                                o.Edit("ldbTabDepreciacao", QStringLiteral("Tabela Depreciação"), "FK_TABDEPRECIACAO"),
                                o.Edit("ldbTaxaAnual", QStringLiteral("Taxa Anual (%)"), "TAXAANUAL"),
                                o.Edit("ldbPrazo", QStringLiteral("Prazo (anos)"), "PRAZO"),
                                o.Edit("ldbAtivoCredito", QStringLiteral("Conta Crédito"), "ATIVOCREDITO"),
                                o.Edit("ldbAtivoDebito", QStringLiteral("Conta Débito"), "ATIVODEBITO")},
                               3));
    // Two controls in two columns make one row.
    outras->addWidget(G::Grupo(pnlOutras, "grpAnvisa", QStringLiteral("Anvisa"),
                               {o.Edit("ldbRegAnvisa", QStringLiteral("Registro ANVISA"), "REGANVISA"),
                                o.Edit("ldbCodAnvisa", QStringLiteral("Código ANVISA"), "CODANVISA")},
                               2));
    form->tsOutras->layout()->addWidget(pnlOutras);
    CriaComissao();
}

// Builds the commission page: the product-wide percentage sits above a tab widget with one page
// per detail set, and both pages come from the same loop over a table of descriptors.
void TManProdutoCustos::CriaComissao()
{
    TDmProd* dm = m_form->Dm();
    pnlComissao = new QWidget(m_form->tsComissao);
    pnlComissao->setObjectName(QStringLiteral("pnlComissao"));
    auto* layout = new QVBoxLayout(pnlComissao);
    const TManProdutoCampos c(m_form, pnlComissao, dm->dsFatProduto);
    layout->addWidget(TManProdutoCampos::Grupo(pnlComissao, "grpComissao", QStringLiteral(" Percentual de comissão do Produto "),
                                               {c.Edit("ldbComissao", QStringLiteral("Comissão"), "COMISSAO")}, 1));
    PageComissao = new QTabWidget(m_form->tsComissao);
    PageComissao->setObjectName(QStringLiteral("PageComissao"));
    m_form->tsComissao->layout()->addWidget(pnlComissao);
    m_form->tsComissao->layout()->addWidget(PageComissao);

    // The reference members bind each descriptor to the class's own pointer fields. Assigning
    // through aba.navegador, aba.grade and the others therefore fills tnVendedor, grdVendedor,
    // tnUF and so on directly.
    struct TAba {
        TKxToolNavigator*& navegador;
        TKxDbGrid*& grade;
        QGroupBox*& grupo;
        TKxLocateCode*& chave;
        TLabelDBEdit*& percentual;
        TKxDataSet* dataSet;
        TKxDataSource* source;
        const char* nome;
        QString titulo;
        const char* campoChave;
        QString tituloChave;
    };
    TAba abas[] = {
        {tnVendedor, grdVendedor, grpVendedor, lcVendedor, ldbPercVendedor, dm->qFatComissaoVendedorProduto,
         dm->dsFatComissaoVendedorProduto, "Vendedor", QStringLiteral("Percentuais por Ve&ndedor"), "FK_CLIFOR",
         QStringLiteral("Vendedor")},
        {tnUF, grdUF, grpUF, lcUF, ldbPercUF, dm->qFatComissaoUFProduto, dm->dsFatComissaoUFProduto, "UF",
         QStringLiteral("Percentuais por &U.F."), "FK_UF", QStringLiteral("UF")},
    };
    for (TAba& aba : abas) {
        auto* pagina = new QWidget(PageComissao);
        auto* vbox = new QVBoxLayout(pagina);
        PageComissao->addTab(pagina, aba.titulo);
        // The navigator manages the detail set, and the product set qFatProduto is given as its
        // master.
        aba.navegador = new TToolNavigator(pagina);
        aba.navegador->setObjectName(QStringLiteral("tn") + QString::fromLatin1(aba.nome));
        aba.navegador->SetKxDataSet(aba.dataSet);
        aba.navegador->SetDataSetDBMestre(dm->qFatProduto);
        aba.grade = new TKxDbGrid(pagina);
        aba.grade->SetDataSource(aba.source);
        // Both columns are read-only and the grid has no edit triggers, so rows change only
        // through the navigator and the Dados group. The key column of the state page is titled
        // U.F. instead of UF.
        aba.grade->Columns() = {TKxDbGridColumn::SomenteLeitura(QString::fromLatin1(aba.campoChave),
                                                                aba.tituloChave == QLatin1String("UF") ? QStringLiteral("U.F.") : aba.tituloChave, 260),
                                TKxDbGridColumn::SomenteLeitura(QStringLiteral("PERCCOMISSAO"), QStringLiteral("Percentual"), 90)};
        aba.grade->ColumnsChanged();
        aba.grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // These controls are built with registration off, so the form does not know them by
        // column. This page checks its own rows in the save hook below.
        const TManProdutoCampos d(m_form, pagina, aba.source, false);
        aba.percentual = d.Edit((QByteArray("ldbPerc") + aba.nome).constData(), QStringLiteral("Percentual"), "PERCCOMISSAO");
        // The key column picks the look-up. FK_CLIFOR gives a salesperson look-up on ALLCLIFOR
        // limited to VENDEDOR = 1; anything else gives the state look-up on ALLUF. The test
        // compares text through QByteArray, not pointers.
        if (aba.campoChave == QByteArrayLiteral("FK_CLIFOR")) {
            aba.chave = d.Locate("lcVendedor", QStringLiteral("Vendedor"), "FK_CLIFOR", QStringLiteral("ALLCLIFOR"),
                                 QStringLiteral("PK_CLIFOR"), QStringLiteral("NOME"), QStringLiteral("NOME"));
            aba.chave->SetLocateWhere(QStringLiteral("VENDEDOR = 1"));
            manprodutocustos::MostraNome(aba.grade, "FK_CLIFOR",
                                         QStringLiteral("SELECT NOME FROM ALLCLIFOR WHERE PK_CLIFOR = :K"));
        } else {
            aba.chave = d.Locate("lcUF", QStringLiteral("UF"), "FK_UF", QStringLiteral("ALLUF"), QStringLiteral("PK_UF"),
                                 QStringLiteral("ESTADO"), QStringLiteral("ESTADO"));
            manprodutocustos::MostraNome(aba.grade, "FK_UF", QStringLiteral("SELECT ESTADO FROM ALLUF WHERE PK_UF = :K"));
        }
        aba.grupo = TManProdutoCampos::Grupo(pagina, (QByteArray("grp") + aba.nome).constData(), QStringLiteral(" Dados "),
                                             {aba.percentual, aba.chave}, 2);
        // The data group starts disabled; the navigator hooks enable it only while a row is new or
        // being edited.
        aba.grupo->setEnabled(false);
        vbox->addWidget(aba.navegador);
        vbox->addWidget(aba.grade, 1);
        vbox->addWidget(aba.grupo);

        // The lambdas capture these local copies by value, so they keep working after the loop's
        // descriptors and this function's locals are gone.
        TKxToolNavigator* navegador = aba.navegador;
        QGroupBox* grupo = aba.grupo;
        TKxLocateCode* chave = aba.chave;
        TLabelDBEdit* percentual = aba.percentual;
        TKxDataSet* dataSet = aba.dataSet;
        TManProduto* form = m_form;
        QWidget* tab = m_form->tsComissao;
        // Runs before the navigator acts. On delete, trap takes the answer of ConfirmaExclusao; on
        // save, setting trap to false is how the hook refuses the row.
        navegador->OnBeforeManagerRec = [=](int operacao, bool& trap) {
            switch (operacao) {
            case kxNavNovo:
            case kxNavEditar:
                grupo->setEnabled(true);
                break;
            case kxNavDeletar:
                trap = ConfirmaExclusao();
                break;
            case kxNavGravar:
                // A blank, null or zero value refuses the row.
                for (QWidget* controle : {static_cast<QWidget*>(percentual), static_cast<QWidget*>(chave)}) {
                    // Controls are checked one at a time, percentage first, so with both empty the
                    // percentage gets focus. On the first failure, signalled by EKxAbort, the
                    // commission page is brought forward, the control is focused and the save
                    // stops.
                    try {
                        CheckRequiredControls({controle});
                    } catch (const EKxAbort&) {
                        form->MostraAba(tab);
                        TManProduto::Foca(controle);
                        trap = false;
                        return;
                    }
                }
                break;
            default:
                break;
            }
        };
        // After any operation, the group is enabled only for new or edit. The key look-up is
        // locked only while editing, so an existing row's key cannot be changed. A new row gets
        // the product's code in FK_PRODUTO and focus on its key; an edited row focuses the
        // percentage.
        navegador->OnAfterManagerRec = [=](int operacao, bool) {
            grupo->setEnabled(operacao == kxNavNovo || operacao == kxNavEditar);
            chave->setEnabled(operacao != kxNavEditar);
            if (operacao == kxNavNovo) {
                dataSet->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(form->Codigo());
                TManProduto::Foca(chave);
            } else if (operacao == kxNavEditar)
                TManProduto::Foca(percentual);
        };
    }
}

// Switches the four built panels together; the commission tab widget PageComissao is not among
// them.
void TManProdutoCustos::Habilita(bool value)
{
    pnlDadosAdicionais->setEnabled(value);
    pnlProducao->setEnabled(value);
    pnlOutras->setEnabled(value);
    pnlComissao->setEnabled(value);
}

// Only the ANP / COC group changes visibility; the other groups stay as they are.
void TManProdutoCustos::MostraCoc(bool value) { grpCoc->setVisible(value); }

// The label shows the text exactly as given, without formatting it.
void TManProdutoCustos::MostraCustoMedio(const QString& texto) { lblCustoMedioAtual->setText(texto); }
