#include "manfinpreferencia.h"

#include "checkacess.h"
#include "dmfin.h"
#include "finpreferencia.h"
#include "finpreferenciahandle.h"
#include "finregistro.h"
#include "formlauncher.h"
#include "frmfinsimbolo.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbcheckbox.h"
#include "kxdbcombobox.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxerrorcheck.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsearchsql.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "manfinpreferenciaconfigimposto.h"
#include "manimportapreferenciafin.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace manfinpreferencia {

TKxDBEdit* Edit(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const char* campo)
{
    auto* edit = new TKxDBEdit(pai);
    edit->setObjectName(QString::fromLatin1(nome));
    edit->SetCaption(rotulo);
    edit->SetDataSource(ds);
    edit->SetDataField(QString::fromLatin1(campo));
    return edit;
}

TKxDbCheckBox* Marca(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& texto, const char* campo)
{
    auto* caixa = new TKxDbCheckBox(pai);
    caixa->setObjectName(QString::fromLatin1(nome));
    caixa->setText(texto);
    caixa->SetValueChecked(QStringLiteral("1"));
    caixa->SetValueUnchecked(QStringLiteral("0"));
    caixa->SetDataSource(ds);
    caixa->SetDataField(QString::fromLatin1(campo));
    return caixa;
}

TKxLocateCode* Busca(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const char* campo,
                     const QString& tabela, const QString& chave, const QString& exibe, const QString& onde = {})
{
    auto* busca = new TKxLocateCode(pai);
    busca->setObjectName(QString::fromLatin1(nome));
    busca->SetCaption(rotulo);
    busca->LocateTable = tabela;
    busca->SetLocateKeyField(chave);
    busca->SetLocateSearchFields(exibe);
    busca->SetLocateDisplayField(exibe);
    if (!onde.isEmpty())
        busca->SetLocateWhere(onde);
    busca->SetDataSource(ds);
    busca->SetDataField(QString::fromLatin1(campo));
    return busca;
}

TKxDBComboBox* Lista(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const char* campo,
                     const QStringList& itens, const QStringList& chaves)
{
    auto* lista = new TKxDBComboBox(pai);
    lista->setObjectName(QString::fromLatin1(nome));
    lista->SetCaption(rotulo);
    lista->SetItems(itens);
    lista->SetItemsKey(chaves);
    lista->SetDataSource(ds);
    lista->SetDataField(QString::fromLatin1(campo));
    return lista;
}

QWidget* Pagina(QTabWidget* abas, const char* nome, const QString& titulo)
{
    auto* pagina = new QWidget(abas);
    pagina->setObjectName(QString::fromLatin1(nome));
    abas->addTab(pagina, titulo);
    return pagina;
}

// The six appropriations of the deductions and additions of payments or receipts.
QWidget* Vinculos(QTabWidget* abas, TKxDataSource* ds, const char* nome, const QString& titulo, const char* sufixo,
                  const QString& tipo)
{
    QWidget* pagina = Pagina(abas, nome, titulo);
    auto* linha = new QHBoxLayout(pagina);
    const QString onde = QStringLiteral("tipo = '") + tipo + QStringLiteral("'");
    const struct {
        const char* grupo;
        const char* itens[3][2];
    } grupos[] = {
        {"Apropriações - Deduções", {{"desc", "Desconto"}, {"abat", "Abatimento"}, {"outdedu", "Outras Deduções"}}},
        {"Apropriações - Acréscimos", {{"juros", "Juros"}, {"multa", "Multa"}, {"outacre", "Outros Acréscimos"}}},
    };
    for (const auto& g : grupos) {
        auto* caixa = new QGroupBox(QString::fromUtf8(g.grupo), pagina);
        auto* coluna = new QVBoxLayout(caixa);
        coluna->setSpacing(18);
        coluna->setContentsMargins(8, 24, 8, 8);
        for (const auto& item : g.itens) {
            const QByteArray campo = QByteArray("FK_APROPFINAN_") + QByteArray(item[0]).toUpper() + "_" + sufixo;
            const QByteArray objeto = QByteArray("lc_") + item[0] + "_" + QByteArray(sufixo).toLower();
            coluna->addWidget(Busca(caixa, ds, objeto.constData(), QString::fromUtf8(item[1]), campo.constData(),
                                    QStringLiteral("FinApropFinan"), QStringLiteral("PK_ApropFinan"),
                                    QStringLiteral("Descricao"), onde));
        }
        coluna->addStretch(1);
        linha->addWidget(caixa);
    }
    return pagina;
}

}  // namespace manfinpreferencia

TmanFinPreferencia::TmanFinPreferencia(QWidget* parent)
    : TFormPadraoSql(parent)
{
    using namespace manfinpreferencia;
    setObjectName(QStringLiteral("manFinPreferencia"));
    SetCaption(QStringLiteral("Preferências do Financeiro"));
    qFinPreferencia = DmFin()->qFinPreferencia;
    qPreferenciaImposto = DmFin()->qPreferenciaImposto;
    TKxDataSource* ds = DmFin()->dsFinPreferencia;
    TKxDataSource* dsImposto = DmFin()->dsPreferenciaImposto;
    const QString empresa = QString::number(TFinRegistro::EmpresaDaSessao());

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral("Select PK_Preferencia as \"ID\", Descricao as \"Descrição\", FK_Indice as "
                                        "\"Índice\", ConciliarRetornoCNAB as \"Concilia Retorno CNAB\","),
                         QStringLiteral("ProrrogarVenctoParaTitulos as \"Prorroga Vencto. Títulos\", "
                                        "ProrrogarVenctoParaImpostos as \"Prorroga Vencto Impostos\", "
                                        "DistribuicaoLucros as \"Distribuição Lucros\","),
                         QStringLiteral("AceitaAdiantamento as \"Aceita Adiantamento\", ExigirCentroCusto as "
                                        "\"Exigir Centro Custo\" From FinPreferencia Where FK_Empresas = :PK_Empresas")});
    LookUpForm1->ReturnFromField = QStringLiteral("ID");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = false;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    // Header.
    pnlCabecalho = new QGroupBox(KxPagDados);
    pnlCabecalho->setObjectName(QStringLiteral("pnlCabecalho"));
    auto* cabecalho = new QHBoxLayout(pnlCabecalho);
    cabecalho->setContentsMargins(8, 22, 8, 6);
    edtCodigo = Edit(pnlCabecalho, ds, "edtCodigo", QStringLiteral("Código"), "PK_PREFERENCIA");
    edtCodigo->setEnabled(false);
    edtCodigo->setMaximumWidth(80);
    edtDescricao = Edit(pnlCabecalho, ds, "edtDescricao", QStringLiteral("Descricao"), "DESCRICAO");
    lcIndice = Busca(pnlCabecalho, ds, "lcIndice", QStringLiteral("Índice Padrão"), "FK_INDICE",
                     QStringLiteral("ViewAllIndice"), QStringLiteral("PK_Indice"), QStringLiteral("Descricao"));
    btnTabelaVencimentos = new QPushButton(QStringLiteral("&Tabela Vencimentos Impostos"), pnlCabecalho);
    btnTabelaVencimentos->setObjectName(QStringLiteral("btnTabelaVencimentos"));
    btnImportar = new QPushButton(QStringLiteral("&Importar Preferência"), pnlCabecalho);
    btnImportar->setObjectName(QStringLiteral("btnImportar"));
    cabecalho->addWidget(edtCodigo);
    cabecalho->addWidget(edtDescricao, 2);
    cabecalho->addWidget(lcIndice, 1);
    cabecalho->addWidget(btnTabelaVencimentos);
    cabecalho->addWidget(btnImportar);

    pgOpcoes = new QTabWidget(KxPagDados);
    pgOpcoes->setObjectName(QStringLiteral("pgOpcoes"));

    // "Opções Financeiras": receipts, payments and the options.
    QWidget* tsOpcoes = Pagina(pgOpcoes, "tsOpcoesFinanceiras", QStringLiteral("Opções Financeiras"));
    auto* opcoesLinha = new QHBoxLayout(tsOpcoes);
    auto* pgRecDesp = new QTabWidget(tsOpcoes);
    pgRecDesp->setObjectName(QStringLiteral("pgReceitasDespesas"));
    tsReceitas = Pagina(pgRecDesp, "tsReceitas", QStringLiteral("Receitas"));
    tsDespesas = Pagina(pgRecDesp, "tsDespesas", QStringLiteral("Despesas"));
    const QString contasDaEmpresa = QStringLiteral("FK_Empresas = ") + empresa;
    {
        auto* grade = new QVBoxLayout(tsReceitas);
        grade->setSpacing(18);
        grade->setContentsMargins(8, 22, 8, 8);
        auto* bancos = new QGroupBox(QStringLiteral(" Bancos "), tsReceitas);
        auto* bancosLinha = new QVBoxLayout(bancos);
        bancosLinha->setContentsMargins(8, 24, 8, 8);
        bancosLinha->addWidget(Busca(bancos, ds, "lcContaCrec", QStringLiteral("Conta Corrente para Crédito"),
                                     "FK_CONTACORRENTE_CREC", QStringLiteral("ViewAllContaCorrente"),
                                     QStringLiteral("PK_ContaCorrente"), QStringLiteral("Conta"), contasDaEmpresa));
        bancosLinha->addWidget(Edit(bancos, ds, "edtDiasProtesto", QStringLiteral("Qtde. Dias p/ Protesto"),
                                    "DIASPROTESTO"));
        auto* historicos = new QGroupBox(QStringLiteral(" Históricos do Documento "), tsReceitas);
        auto* historicosLinha = new QVBoxLayout(historicos);
        historicosLinha->setContentsMargins(8, 24, 8, 8);
        historicosLinha->addWidget(Busca(historicos, ds, "lcApropCrec", QStringLiteral("Apropriação"),
                                         "FK_APROPFINAN_CREC", QStringLiteral("FinApropFinan"),
                                         QStringLiteral("PK_ApropFinan"), QStringLiteral("Descricao"),
                                         QStringLiteral("Tipo = 'C'")));
        grade->addWidget(bancos);
        grade->addWidget(historicos);
        grade->addStretch(1);
    }
    {
        auto* grade = new QVBoxLayout(tsDespesas);
        grade->setSpacing(18);
        grade->setContentsMargins(8, 22, 8, 8);
        grade->addWidget(Busca(tsDespesas, ds, "lcContaCpag", QStringLiteral("Conta Corrente para Débito"),
                               "FK_CONTACORRENTE_CPAG", QStringLiteral("ViewAllContaCorrente"),
                               QStringLiteral("PK_ContaCorrente"), QStringLiteral("Conta"), contasDaEmpresa));
        grade->addWidget(Busca(tsDespesas, ds, "lcApropCpag", QStringLiteral("Apropriação"), "FK_APROPFINAN_CPAG",
                               QStringLiteral("FinApropFinan"), QStringLiteral("PK_ApropFinan"),
                               QStringLiteral("Descricao"), QStringLiteral("Tipo = 'D'")));
        grade->addStretch(1);
    }
    pnlOpcoes = new QWidget(tsOpcoes);
    pnlOpcoes->setObjectName(QStringLiteral("pnlOpcoes"));
    {
        auto* grade = new QGridLayout(pnlOpcoes);
        grade->setVerticalSpacing(4);
        const struct {
            const char* nome;
            const char* texto;
            const char* campo;
        } marcas[] = {
            {"chkConciliarCnab", "Conciliar Retorno CNAB", "CONCILIARRETORNOCNAB"},
            {"chkDistribuicaoLucros", "Controlar Distribuição de Lucros", "DISTRIBUICAOLUCROS"},
            {"chkAceitaAdiantamento", "Aceitar Adiantamentos", "ACEITAADIANTAMENTO"},
            {"chkExigirCentroCusto", "Exigir Lancto. Centro Custo nos Títulos", "EXIGIRCENTROCUSTO"},
            {"chkConsiderarAplicacoes", "Considerar Aplicações no Fluxo de Caixa", "CONSIDERARAPLICACOES"},
            {"chkConsiderarInadimplencia", "Considerar Inadimplência no Fluxo de Caixa", "CONSIDERARINADIMPLENCIA"},
            {"chkBaixaPelaDataVencimento", "Baixar Título Recebimento pela data de vencimento",
             "BAIXAPELADATAVENCIMENTO"},
            {"chkAprovaAlcada", "Pagar - Usar Aprovação de Alçada", "APROVAALCADA"},
            {"chkAprovaControladoria", "Pagar - Usar Aprovação da Controladoria", "APROVACONTROLADORIA"},
            {"chkAprovaFiscal", "Pagar - Usar Aprovação Fiscal", "APROVAFISCAL"},
            {"chkConciliarPagfor", "Conciliar Retorno PAGFOR", "CONCILIARRETORNOPAGFOR"},
            {"chkCentroCustoSemAprop", "Permite Cent. de Custo sem vinculo com Aprop.", "CENTROCUSTOSEMAPROP"},
            {"chkSomaTarifaRetCnab", "Somar Tarifa de Registro no Retorno CNAB", "SOMATARIFARETCNAB"},
        };
        // Two columns of boxes, so the options fit beside the accounts.
        int posicao = 0;
        for (const auto& m : marcas) {
            grade->addWidget(Marca(pnlOpcoes, ds, m.nome, QString::fromUtf8(m.texto), m.campo), posicao / 2,
                             posicao % 2);
            ++posicao;
        }
        chkSelLancBaixaRetCnab = Marca(pnlOpcoes, ds, "chkSelLancBaixaRetCnab",
                                       QStringLiteral("Selecionar Lançamentos para Baixa no Retorno CNAB"),
                                       "SELLANCBAIXARETCNAB");
        grade->addWidget(chkSelLancBaixaRetCnab, posicao / 2, posicao % 2);
        int linha = posicao / 2 + 1;
        grade->addWidget(Lista(pnlOpcoes, ds, "cbVencimentoTitulos", QStringLiteral(" Vencimento de Títulos "),
                               "PRORROGAATENCIPAVENCTOTIT", {QStringLiteral("Antecipar"), QStringLiteral("Prorrogar")},
                               {QStringLiteral("A"), QStringLiteral("P")}),
                         linha, 0);
        grade->addWidget(Busca(pnlOpcoes, ds, "lcTipoCobranca", QStringLiteral("Tipo de Cobrança Padrão"),
                               "FK_TIPOCOBRANCA", QStringLiteral("FINTIPOCOBRANCA"), QStringLiteral("PK_TIPOCOBRANCA"),
                               QStringLiteral("DESCRICAO")),
                         linha, 1);
        grade->setRowStretch(linha + 1, 1);
    }
    opcoesLinha->addWidget(pgRecDesp, 1);
    opcoesLinha->addWidget(pnlOpcoes, 1);

    // "Cheques / Outros".
    tsCheques = Pagina(pgOpcoes, "tsCheques", QStringLiteral("Cheques / Outros"));
    {
        auto* grade = new QGridLayout(tsCheques);
        grade->setVerticalSpacing(14);
        grade->addWidget(Marca(tsCheques, ds, "chkChequePrevisao",
                               QStringLiteral("Emitir Cheques com Data de Previsão de Pagamento"), "CHEQPREVPAGTO"),
                         0, 0, 1, 3);
        grade->addWidget(Marca(tsCheques, ds, "chkPreencheExtenso",
                               QStringLiteral("Preencher \"espaços\" em branco nos Extensos de Valores, com o Símbolo"),
                               "PREENCHEEXTENSOCHEQUE"),
                         1, 0);
        edtSimbolo = Edit(tsCheques, ds, "edtSimbolo", QString(), "SIMBOLOEXTENSOCHEQUE");
        edtSimbolo->setReadOnly(true);
        edtSimbolo->setMaximumWidth(40);
        btnSimbolo = new QPushButton(QStringLiteral("..."), tsCheques);
        btnSimbolo->setObjectName(QStringLiteral("btnSimbolo"));
        btnSimbolo->setMaximumWidth(30);
        grade->addWidget(edtSimbolo, 1, 1);
        grade->addWidget(btnSimbolo, 1, 2);
        grade->addWidget(Marca(tsCheques, ds, "chkCopiaInfoComple",
                               QStringLiteral("Cópia de Cheque com Informações Complementares"), "CHEQCOPIAINFOCOMPLE"),
                         2, 0, 1, 3);
        auto* transf = Busca(tsCheques, ds, "lcApropTransf", QStringLiteral("Apropriação Financeira para Transferências"),
                             "FK_APROPFINANTRANSF", QStringLiteral("FinApropFinan"), QStringLiteral("PK_ApropFinan"),
                             QStringLiteral("Descricao"), QStringLiteral("ativo = '1'"));
        grade->addWidget(transf, 3, 0, 1, 3);
        grade->setColumnStretch(3, 1);
        grade->setRowStretch(4, 1);
    }

    // "Impostos": the tax rows.
    tsImpostos = Pagina(pgOpcoes, "tsImpostos", QStringLiteral("Impostos"));
    {
        auto* coluna = new QVBoxLayout(tsImpostos);
        ToolNavigator2 = new TKxToolNavigator(tsImpostos);
        ToolNavigator2->setObjectName(QStringLiteral("ToolNavigator2"));
        coluna->addWidget(ToolNavigator2);
        auto* linha = new QHBoxLayout();
        grdImpostos = new TKxDbGrid(tsImpostos);
        grdImpostos->setObjectName(QStringLiteral("grdImpostos"));
        grdImpostos->SetDataSource(dsImposto);
        grdImpostos->setEditTriggers(QAbstractItemView::NoEditTriggers);
        const auto col = &TKxDbGridColumn::SomenteLeitura;
        grdImpostos->Columns() = {col(QStringLiteral("FK_IMPOSTO"), QStringLiteral("Imposto"), 70),
                                  col(QStringLiteral("FK_CLIFOR"), QStringLiteral("Fornecedor"), 80),
                                  col(QStringLiteral("PROGRAMAVENCTO"), QStringLiteral("Programação de Vencimentos"), 90),
                                  col(QStringLiteral("SEMANACORRENTE"), QStringLiteral("Semana"), 60),
                                  col(QStringLiteral("CALCULONFREF"), QStringLiteral("Cálculo"), 60)};
        grdImpostos->ColumnsChanged();
        linha->addWidget(grdImpostos, 1);

        grpConfigImpostos = new QGroupBox(QStringLiteral(" Configuração de Impostos "), tsImpostos);
        grpConfigImpostos->setObjectName(QStringLiteral("grpConfigImpostos"));
        auto* grade = new QGridLayout(grpConfigImpostos);
        grade->setContentsMargins(8, 24, 8, 8);
        grade->setVerticalSpacing(16);
        lcImposto = Busca(grpConfigImpostos, dsImposto, "lcImposto", QStringLiteral("Imposto"), "FK_IMPOSTO",
                          QStringLiteral("FinImposto"), QStringLiteral("PK_IMPOSTO"), QStringLiteral("Descricao"));
        rgProgramacao = new QGroupBox(QStringLiteral(" Programação para Venctos. "), grpConfigImpostos);
        rgProgramacao->setObjectName(QStringLiteral("rgProgramacao"));
        auto* programa = new QHBoxLayout(rgProgramacao);
        rbDiaFixoMes = new QRadioButton(QStringLiteral("Dia Fixo do Mês"), rgProgramacao);
        rbDiaFixoSemana = new QRadioButton(QStringLiteral("Dia Fixo da Semana"), rgProgramacao);
        rbTabela = new QRadioButton(QStringLiteral("Conf. Tabela de Venctos."), rgProgramacao);
        rbDiaFixoMes->setObjectName(QStringLiteral("rbDiaFixoMes"));
        rbDiaFixoSemana->setObjectName(QStringLiteral("rbDiaFixoSemana"));
        rbTabela->setObjectName(QStringLiteral("rbTabela"));
        programa->addWidget(rbDiaFixoMes);
        programa->addWidget(rbDiaFixoSemana);
        programa->addWidget(rbTabela);
        edtDiaFixo = Edit(grpConfigImpostos, dsImposto, "edtDiaFixo", QStringLiteral("Dia Fixo do Mês"), "DIAFIXO");
        cbDiaSemana = Lista(grpConfigImpostos, dsImposto, "cbDiaSemana", QStringLiteral("Dia Fixo da Semana"),
                            "DIASEMANA",
                            {QStringLiteral("Segunda"), QStringLiteral("Terça"), QStringLiteral("Quarta"),
                             QStringLiteral("Quinta"), QStringLiteral("Sexta")},
                            {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
                             QStringLiteral("6")});
        cbSemana = Lista(grpConfigImpostos, dsImposto, "cbSemana", QStringLiteral(" Semana "), "SEMANACORRENTE",
                         {QStringLiteral("Corrente"), QStringLiteral("Seguinte")},
                         {QStringLiteral("C"), QStringLiteral("S")});
        cbCalculo = Lista(grpConfigImpostos, dsImposto, "cbCalculo", QStringLiteral(" Cálculo Vencto. Imposto "),
                          "CALCULONFREF", {QStringLiteral("Data Emissão da NF."), QStringLiteral("Data Vencto. do Título")},
                          {QStringLiteral("E"), QStringLiteral("T")});
        cbTipoFornecedor = new QComboBox(grpConfigImpostos);
        cbTipoFornecedor->setObjectName(QStringLiteral("cbTipoFornecedor"));
        cbTipoFornecedor->addItems({QStringLiteral("FORNECEDOR"), QStringLiteral("DESPESA")});
        cbTipoFornecedor->setToolTip(QStringLiteral("Tipo de Despesa"));
        lcFornecedor = Busca(grpConfigImpostos, dsImposto, "lcFornecedor", QStringLiteral("Fornecedor"), "FK_CLIFOR",
                             QStringLiteral("AllCliFor"), QStringLiteral("PK_CliFor"), QStringLiteral("Nome"),
                             QStringLiteral("FORNECEDOR = '1'"));
        lcImpostoConfig = Busca(grpConfigImpostos, dsImposto, "lcImpostoConfig", QStringLiteral("Tabela de Vencimento"),
                                "FK_IMPOSTOCONFIG", QStringLiteral("FinImpostoConfig"),
                                QStringLiteral("PK_IMPOSTOCONFIG"), QStringLiteral("Descricao"));
        auto* parcelamento = Marca(grpConfigImpostos, dsImposto, "chkPermiteParcelamento",
                                   QStringLiteral("Permite Parcelamento"), "PERMITEPARCELAMENTO");
        auto* ajuste = Lista(grpConfigImpostos, dsImposto, "cbAjusteVencto", QStringLiteral("Dia Não Util"),
                             "AJUSTEVENCTO",
                             {QStringLiteral("Prorroga"), QStringLiteral("Antecipa"), QStringLiteral("Op. Financeiras")},
                             {QStringLiteral("P"), QStringLiteral("A"), QStringLiteral("O")});
        auto* apropriacao = Busca(grpConfigImpostos, dsImposto, "lcApropImposto", QStringLiteral("Apropriação"),
                                  "FK_APROPFINAN", QStringLiteral("FINAPROPFINAN"), QStringLiteral("PK_APROPFINAN"),
                                  QStringLiteral("DESCRICAO"));
        grade->addWidget(lcImposto, 0, 0, 1, 3);
        grade->addWidget(rgProgramacao, 1, 0, 1, 3);
        grade->addWidget(edtDiaFixo, 2, 0);
        grade->addWidget(cbDiaSemana, 2, 1);
        grade->addWidget(cbSemana, 2, 2);
        grade->addWidget(lcImpostoConfig, 3, 0, 1, 3);
        grade->addWidget(cbCalculo, 4, 0);
        grade->addWidget(ajuste, 4, 1);
        grade->addWidget(parcelamento, 4, 2);
        grade->addWidget(cbTipoFornecedor, 5, 0);
        grade->addWidget(lcFornecedor, 5, 1, 1, 2);
        grade->addWidget(apropriacao, 6, 0, 1, 3);
        linha->addWidget(grpConfigImpostos, 1);
        coluna->addLayout(linha, 1);
    }

    // "Opções de Impressão".
    QWidget* tsImpressao = Pagina(pgOpcoes, "tsImpressao", QStringLiteral("Opções de Impressão"));
    {
        auto* coluna = new QVBoxLayout(tsImpressao);
        grpLayoutDuplicata = new QGroupBox(QStringLiteral("Layout de Duplicata"), tsImpressao);
        grpLayoutDuplicata->setObjectName(QStringLiteral("grpLayoutDuplicata"));
        auto* linha = new QVBoxLayout(grpLayoutDuplicata);
        linha->setContentsMargins(8, 24, 8, 8);
        linha->addWidget(Busca(grpLayoutDuplicata, ds, "lcLayoutMatricial", QStringLiteral("Layout Matricial "),
                               "LAYOUTMATRICDUPLICATA", QStringLiteral("LAYOUTSXML"), QStringLiteral("PK_LAYOUTSXML"),
                               QStringLiteral("NOME")));
        coluna->addWidget(grpLayoutDuplicata);
        coluna->addStretch(1);
    }
    Vinculos(pgOpcoes, ds, "tsVinculoPagtos",
             QStringLiteral("Vinculo Deduções e Acréscimos c/ Apropriações - Pagtos."), "PAG", QStringLiteral("D"));
    Vinculos(pgOpcoes, ds, "tsVinculoRecebtos",
             QStringLiteral("Vinculo Deduções e Acréscimos c/ Apropriações - Recebtos."), "REC", QStringLiteral("C"));

    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados)) {
        layout->addWidget(pnlCabecalho);
        layout->addWidget(pgOpcoes, 1);
    }

    connect(btnTabelaVencimentos, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btnTabelaVencimentosClick();
        });
    });
    connect(btnImportar, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btnImportarClick();
        });
    });
    connect(btnSimbolo, &QPushButton::clicked, this, [this] { btnSimboloClick(); });
    connect(rbDiaFixoMes, &QRadioButton::clicked, this, [this] { EscolheProgramacao(QStringLiteral("D")); });
    connect(rbDiaFixoSemana, &QRadioButton::clicked, this, [this] { EscolheProgramacao(QStringLiteral("S")); });
    connect(rbTabela, &QRadioButton::clicked, this, [this] { EscolheProgramacao(QStringLiteral("T")); });
    connect(cbTipoFornecedor, &QComboBox::activated, this,
            [this] { DefineTipoFornecedor(cbTipoFornecedor->currentText()); });
    lcImpostoConfig->BeforeSearch = [this](QObject*) {
        const int imposto = qPreferenciaImposto->Active()
                                ? qPreferenciaImposto->FieldByName(QStringLiteral("FK_IMPOSTO"))->AsInteger()
                                : 0;
        lcImpostoConfig->SetLocateWhere(QStringLiteral("FK_IMPOSTO = ") + QString::number(imposto));
    };
    dsImposto->OnDataChange = [this](TKxDataSource*, TKxField* campo) {
        if (!campo || campo->FieldName().compare(QStringLiteral("PROGRAMAVENCTO"), Qt::CaseInsensitive) == 0)
            AtualizaProgramacao();
    };
    dsImposto->OnStateChange = [this](TKxDataSource*) {
        grdImpostos->setEnabled(!ImpostoEditando());
        grpConfigImpostos->setEnabled(ImpostoEditando());
    };
}

TmanFinPreferencia::~TmanFinPreferencia()
{
    DmFin()->dsPreferenciaImposto->OnDataChange = nullptr;
    DmFin()->dsPreferenciaImposto->OnStateChange = nullptr;
}

void TmanFinPreferencia::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qFinPreferencia);
    ToolNavigator2->SetKxDataSet(qPreferenciaImposto);
    // The tax rows follow the preference's edit and are saved with it.
    ToolNavigator2->SetDataSetDBMestre(qFinPreferencia);
    ToolNavigator2->ActionCommit = false;
    for (int botao : {nbPrimeiro, nbAnterior, nbProximo, nbUltimo})
        ToolNavigator2->Buttons(botao)->setVisible(false);
    ToolNavigator2->OnBeforeManagerRec = [this](int operation, bool& trap) {
        ToolNavigator2BeforeManagerRec(operation, trap);
    };
    ToolNavigator2->OnAfterManagerRec = [this](int operation, bool erroTrans) {
        ToolNavigator2AfterManagerRec(operation, erroTrans);
    };
    m_preferencia = TEntidadeCustom::Create<TfinPreferencia>();
    m_preferencia->SetValidQry(qFinPreferencia);
    TCheckAcess* acesso = CheckAcess();
    chkSelLancBaixaRetCnab->setVisible(acesso && acesso->Ativo() &&
                                       acesso->TemAcesso(QStringLiteral("actFinSelLancBaixaRetCNAB")));
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    HabilitaEdicao(false);
    grpConfigImpostos->setEnabled(false);
}

void TmanFinPreferencia::FormShow()
{
    TFormPadraoSql::FormShow();
    KxProtege([&] {
        TKxSearchParam& empresa = LookUpForm1->Parameters().ParamByName(QStringLiteral("PK_Empresas"));
        empresa.DataType = ftInteger;
        empresa.Value = TFinRegistro::EmpresaDaSessao();
        LookUpForm1->Execute();
        DmFin()->qLayouts->Close();
        DmFin()->qLayouts->Open();
    });
}

void TmanFinPreferencia::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar() || !PermiteSairEdicao(KxPageControl, ToolNavigator1)) {
        event->ignore();
        return;
    }
    qPreferenciaImposto->Close();
    qFinPreferencia->Close();
    TFormPadraoSql::closeEvent(event);
}

bool TmanFinPreferencia::PreferenciaEditando() const
{
    return qFinPreferencia->State() == dsEdit || qFinPreferencia->State() == dsInsert;
}

bool TmanFinPreferencia::ImpostoEditando() const
{
    return qPreferenciaImposto->State() == dsEdit || qPreferenciaImposto->State() == dsInsert;
}

void TmanFinPreferencia::HabilitaEdicao(bool ligado)
{
    for (QWidget* painel : {static_cast<QWidget*>(pnlCabecalho), pnlOpcoes, tsReceitas, tsDespesas, tsCheques,
                            tsImpostos, static_cast<QWidget*>(grpLayoutDuplicata)})
        painel->setEnabled(ligado);
    edtCodigo->setEnabled(false);
    if (!ligado)
        grpConfigImpostos->setEnabled(false);
    ToolNavigator2->setEnabled(ligado && PreferenciaEditando());
    if (ligado && PreferenciaEditando())
        edtDescricao->setFocus();
}

void TmanFinPreferencia::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    qPreferenciaImposto->Close();
    qFinPreferencia->Close();
    if (KxPageControl->currentWidget() == KxPagDados) {
        QString chave = LookUpForm1->GetFieldValue(QStringLiteral("ID")).trimmed();
        if (InclusaoPendente() && m_chaveGravada > 0)
            chave = QString::number(m_chaveGravada);
        qFinPreferencia->SetParamByName(QStringLiteral("PK_PREFERENCIA"), chave.isEmpty() ? QStringLiteral("-1") : chave);
        qFinPreferencia->SetParamByName(QStringLiteral("PK_EMPRESAS"), TFinRegistro::EmpresaDaSessao());
        qFinPreferencia->Open();
        if (!qPreferenciaImposto->Active())
            qPreferenciaImposto->Open();
        // The party kind follows the current tax row's party.
        const QVariant receitaDespesa =
            qPreferenciaImposto->IsEmpty()
                ? QVariant()
                : KxLocateInfo(nullptr, QStringLiteral("ALLCLIFOR"), {QStringLiteral("PK_CLIFOR")},
                               {qPreferenciaImposto->FieldByName(QStringLiteral("FK_CLIFOR"))->Value()},
                               {QStringLiteral("RECEITADESPESA")});
        const bool despesa = receitaDespesa.isValid() && !receitaDespesa.toList().isEmpty() &&
                             receitaDespesa.toList().first().toString().trimmed() == QLatin1String("D");
        DefineTipoFornecedor(despesa ? QStringLiteral("DESPESA") : QStringLiteral("FORNECEDOR"));
        btnImportar->setEnabled(false);
        AtualizaProgramacao();
    }
    HabilitaEdicao(false);
}

bool TmanFinPreferencia::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

bool TmanFinPreferencia::ValidaDados()
{
    m_preferencia->ClearErrors();
    m_preferencia->ValidateRecord();
    if (m_preferencia->Errors().isEmpty())
        return true;
    return CheckErrorList(m_preferencia->Errors(), this, DmFin()->dsFinPreferencia);
}

bool TmanFinPreferencia::ValidaImposto()
{
    const TFinPreferenciaHandle::TRecusa recusa = TFinPreferenciaHandle::ValidaImposto(qPreferenciaImposto);
    if (recusa.Aceita())
        return true;
    Mensagem(recusa.Mensagem);
    QWidget* campo = nullptr;
    if (recusa.Campo == QLatin1String("FK_IMPOSTO"))
        campo = lcImposto;
    else if (recusa.Campo == QLatin1String("PROGRAMAVENCTO"))
        campo = rbDiaFixoMes;
    else if (recusa.Campo == QLatin1String("DIAFIXO"))
        campo = edtDiaFixo;
    else if (recusa.Campo == QLatin1String("DIASEMANA"))
        campo = cbDiaSemana;
    else if (recusa.Campo == QLatin1String("SEMANACORRENTE"))
        campo = cbSemana;
    else if (recusa.Campo == QLatin1String("CALCULONFREF"))
        campo = cbCalculo;
    else
        campo = lcFornecedor;
    campo->setEnabled(true);
    campo->setFocus();
    return false;
}

void TmanFinPreferencia::DefineTipoFornecedor(const QString& tipo)
{
    const bool despesa = tipo == QLatin1String("DESPESA");
    if (cbTipoFornecedor->currentText() != tipo)
        cbTipoFornecedor->setCurrentIndex(despesa ? 1 : 0);
    lcFornecedor->SetLocateWhere(despesa ? QStringLiteral("RECEITADESPESA = 'D'") : QStringLiteral("FORNECEDOR = '1'"));
    lcFornecedor->SetCaption(despesa ? QStringLiteral("Despesa") : QStringLiteral("Fornecedor"));
}

void TmanFinPreferencia::AtualizaProgramacao()
{
    const QString tipo = qPreferenciaImposto->Active() && !qPreferenciaImposto->IsEmpty()
                             ? qPreferenciaImposto->FieldByName(QStringLiteral("PROGRAMAVENCTO"))->AsString().trimmed()
                             : QString();
    rbDiaFixoMes->setChecked(tipo == QLatin1String("D"));
    rbDiaFixoSemana->setChecked(tipo == QLatin1String("S"));
    rbTabela->setChecked(tipo == QLatin1String("T"));
    edtDiaFixo->setEnabled(tipo == QLatin1String("D"));
    cbDiaSemana->setEnabled(tipo == QLatin1String("S"));
    cbSemana->setEnabled(tipo == QLatin1String("S"));
    lcImpostoConfig->setEnabled(tipo == QLatin1String("T"));
}

void TmanFinPreferencia::EscolheProgramacao(const QString& tipo)
{
    if (!qPreferenciaImposto->Active())
        return;
    if (!ImpostoEditando()) {
        if (!PreferenciaEditando())
            return;
        qPreferenciaImposto->Edit();
    }
    auto campo = [this](const char* nome) { return qPreferenciaImposto->FieldByName(QString::fromLatin1(nome)); };
    campo("PROGRAMAVENCTO")->SetAsString(tipo);
    campo("DIAFIXO")->Clear();
    campo("DIASEMANA")->Clear();
    campo("SEMANACORRENTE")->SetAsString(tipo == QLatin1String("S") ? QStringLiteral("C") : QString());
    if (tipo != QLatin1String("T"))
        campo("FK_IMPOSTOCONFIG")->SetAsInteger(0);
    AtualizaProgramacao();
    if (tipo == QLatin1String("D"))
        edtDiaFixo->setFocus();
    else if (tipo == QLatin1String("S"))
        cbDiaSemana->setFocus();
    else
        lcImpostoConfig->setFocus();
}

void TmanFinPreferencia::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        if (ImpostoEditando()) {
            bool gravaImposto = true;
            ToolNavigator2BeforeManagerRec(kxNavGravar, gravaImposto);
            if (!gravaImposto) {
                trap = false;
                break;
            }
            qPreferenciaImposto->Post();
        }
        TFinRegistro::Maiusculas(qFinPreferencia, {"DESCRICAO"});
        trap = ValidaDados();
        if (trap)
            HabilitaEdicao(false);
        break;
    default:
        break;
    }
}

void TmanFinPreferencia::VinculaEmpresa()
{
    const int empresa = TFinRegistro::EmpresaDaSessao();
    const int chave = qFinPreferencia->FieldByName(QStringLiteral("PK_PREFERENCIA"))->AsInteger();
    const TFinPreferenciaHandle::TEmpresaVinculo vinculo = TFinPreferenciaHandle::VinculoEmpresa(empresa, chave);
    const QString pergunta = TFinPreferenciaHandle::PerguntaVinculo(vinculo);
    if (!pergunta.isEmpty() && Pergunta(pergunta) == IDYES)
        TFinPreferenciaHandle::VinculaEmpresa(empresa, chave);
}

void TmanFinPreferencia::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    TKxConnection* conexao = TFinRegistro::Conexao(qFinPreferencia);
    switch (operation) {
    case kxNavNovo:
        DefineTipoFornecedor(cbTipoFornecedor->currentText());
        pgOpcoes->setCurrentIndex(0);
        btnImportar->setEnabled(true);
        HabilitaEdicao(true);
        break;
    case kxNavEditar:
        btnImportar->setEnabled(true);
        HabilitaEdicao(true);
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavGravar) {
                MensagemErroGravar();
                HabilitaEdicao(true);
            } else {
                MensagemErroExcluir();
            }
            break;
        }
        // The company's link is written in the preference's own transaction.
        if (operation == kxNavGravar) {
            m_chaveGravada = qFinPreferencia->FieldByName(QStringLiteral("PK_PREFERENCIA"))->AsInteger();
            VinculaEmpresa();
        }
        if (conexao->InTransaction())
            conexao->Commit();
        btnImportar->setEnabled(false);
        pgOpcoes->setCurrentIndex(0);
        break;
    case kxNavCancelar:
        HabilitaEdicao(false);
        break;
    default:
        break;
    }
}

void TmanFinPreferencia::ToolNavigator2BeforeManagerRec(int operation, bool& trap)
{
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        trap = PreferenciaEditando();
        if (trap)
            grpConfigImpostos->setEnabled(true);
        break;
    case kxNavDeletar:
        trap = Pergunta(QStringLiteral("Confirma \"exclusão\" deste título ?")) == IDYES;
        break;
    case kxNavGravar: {
        TKxField* config = qPreferenciaImposto->FieldByName(QStringLiteral("FK_IMPOSTOCONFIG"));
        if (config->IsNull())
            config->SetAsInteger(0);
        trap = ValidaImposto();
        if (trap)
            grpConfigImpostos->setEnabled(false);
        break;
    }
    default:
        break;
    }
}

void TmanFinPreferencia::ToolNavigator2AfterManagerRec(int operation, bool erroTrans)
{
    switch (operation) {
    case kxNavNovo:
        qPreferenciaImposto->FieldByName(QStringLiteral("PROGRAMAVENCTO"))->SetAsString(QStringLiteral("D"));
        qPreferenciaImposto->FieldByName(QStringLiteral("DIAFIXO"))->Clear();
        qPreferenciaImposto->FieldByName(QStringLiteral("DIASEMANA"))->Clear();
        qPreferenciaImposto->FieldByName(QStringLiteral("SEMANACORRENTE"))->SetAsString(QString());
        qPreferenciaImposto->FieldByName(QStringLiteral("FK_IMPOSTOCONFIG"))->SetAsInteger(0);
        AtualizaProgramacao();
        grpConfigImpostos->setEnabled(true);
        lcImposto->setFocus();
        break;
    case kxNavDeletar:
        if (!erroTrans)
            Mensagem(QStringLiteral("Exclusão Realizada !"));
        break;
    case kxNavGravar:
    case kxNavCancelar:
        grpConfigImpostos->setEnabled(false);
        break;
    default:
        break;
    }
}

void TmanFinPreferencia::btnTabelaVencimentosClick()
{
    pgOpcoes->setCurrentWidget(tsImpostos);
    if (qFinPreferencia->Active() && qFinPreferencia->State() == dsBrowse && !qFinPreferencia->IsEmpty())
        ToolNavigator1->ButtonClick(nbEditar);
    if (qPreferenciaImposto->Active() && qPreferenciaImposto->State() == dsBrowse && !qPreferenciaImposto->IsEmpty() &&
        PreferenciaEditando())
        qPreferenciaImposto->Edit();
    auto tela = std::make_unique<TManFinPreferenciaConfigImposto>(window());
    tela->CreateForm();
    KxExecModal(tela.get());
}

void TmanFinPreferencia::btnImportarClick()
{
    pgOpcoes->setCurrentIndex(0);
    if (qFinPreferencia->State() == dsEdit) {
        Mensagem(QStringLiteral("Preferência em modo de edição, Processo não autorizado !\r\nSerá necessário incluir "
                                "uma nova preferência para importar\r\ndados de uma outra."));
        return;
    }
    auto tela = std::make_unique<TmanImportaPreferenciaFin>(window());
    tela->CreateForm();
    KxExecModal(tela.get());
    if (qFinPreferencia->State() == dsBrowse && !qFinPreferencia->IsEmpty()) {
        // The import saved the preference: it stays open for completing.
        qPreferenciaImposto->Close();
        qPreferenciaImposto->Open();
        ToolNavigator1->ButtonClick(nbEditar);
        edtDescricao->setFocus();
    }
}

void TmanFinPreferencia::btnSimboloClick()
{
    TFrmFinSimbolo simbolos(window());
    KxExecModal(&simbolos);
    if (!PreferenciaEditando())
        return;
    qFinPreferencia->FieldByName(QStringLiteral("SIMBOLOEXTENSOCHEQUE"))->SetAsString(simbolos.Simbolo());
}
